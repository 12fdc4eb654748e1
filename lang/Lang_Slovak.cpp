/*
 * Builds the Slovak message table from the shared message list and registers it under "Slovak".
 */
#include "lang/Lang_Slovak.h"

#include "lang/LANG_Lokalize.h"

constexpr LangMessages SlovakMessages = {
#define MSG(id, engUS, czech, slovak) slovak,
#include "lang/Messages.def"
#undef MSG
};
static_assert(isCompleteMessageTable(SlovakMessages));

void Lang_Slovak_Initialization()
{
    RegisterLanguage(QStringLiteral("Slovak"), 238, SlovakMessages, QString());
}
