/*
 * Builds the English (US) table from the shared message list, registers it and makes it the
 * current language.
 */
#include "lang/Lang_EngUS.h"

#include "lang/LANG_Lokalize.h"

constexpr LangMessages EngUSMessages = {
#define MSG(id, engUS, czech, slovak) engUS,
#include "lang/Messages.def"
#undef MSG
};
static_assert(isCompleteMessageTable(EngUSMessages));

void Lang_EngUS_Initialization()
{
    RegisterLanguage(QStringLiteral("English (US)"), 0, EngUSMessages, QString());
    SetCurrentLanguage(QStringLiteral("English (US)"));
}
