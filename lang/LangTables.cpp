/*
 * Defines one message table for each of three languages, and for each a start-up function that
 * registers the table under the language's name. Only the English (US) function also makes its
 * language current.
 */
#include "lang/LANG_Lokalize.h"

namespace {
const char16_t *const EngUSMessages[LangMessageCount] = {u"About", u"Unable to connect to database"};
const char16_t *const CzechMessages[LangMessageCount] = {u"O programu", u"Nelze se připojit k databázi"};
const char16_t *const SlovakMessages[LangMessageCount] = {u"O programe", u"Nie je možné pripojiť sa k databáze"};
} // namespace

void Lang_EngUS_Initialization()
{
    RegisterLanguage(QStringLiteral("English (US)"), 0, EngUSMessages, QString());
    SetCurrentLanguage(QStringLiteral("English (US)"));
}

void Lang_Czech_Initialization() { RegisterLanguage(QStringLiteral("Czech"), 238, CzechMessages, QString()); }

void Lang_Slovak_Initialization() { RegisterLanguage(QStringLiteral("Slovak"), 238, SlovakMessages, QString()); }
