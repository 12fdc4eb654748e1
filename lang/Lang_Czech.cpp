/*
 * Builds the Czech message table from the shared message list and registers it under "Czech".
 */
#include "lang/Lang_Czech.h"

#include "lang/LANG_Lokalize.h"

constexpr LangMessages CzechMessages = {
#define MSG(id, engUS, czech, slovak) czech,
#include "lang/Messages.def"
#undef MSG
};
static_assert(isCompleteMessageTable(CzechMessages));

void Lang_Czech_Initialization()
{
    RegisterLanguage(QStringLiteral("Czech"), 238, CzechMessages, QString());
}
