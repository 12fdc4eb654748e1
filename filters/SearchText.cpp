#include "filters/SearchText.h"

#include "lang/LANG_Lokalize.h"
#include "platform/VelmarError.h"

void RequireValidSearchText(const QString &Text)
{
    if (Text.contains(QChar(0)))
        throw VelmarError(GetLangMessage(Mess_InvalidCharacter));
}
