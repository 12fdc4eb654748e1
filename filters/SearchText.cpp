/*
 * Rejects a search text holding a NUL first, then one over MaxChars characters as Utf8Text counts
 * them, each with a localized VelmarError.
 */
#include "filters/SearchText.h"

#include "lang/LANG_Lokalize.h"
#include "platform/Utf8Text.h"
#include "platform/VelmarError.h"

void RequireValidSearchText(const QString &Text, int MaxChars)
{
    if (Text.contains(QChar(0)))
        throw VelmarError(GetLangMessage(Mess_InvalidCharacter));
    if (Utf8Text::CharCount(Text) > MaxChars)
        throw VelmarError(GetLangMessage(Mess_SearchTextTooLong).arg(MaxChars));
}
