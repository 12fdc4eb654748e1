#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// A date in the system's short date format, always with a four-digit year
// (several locales' short formats carry two digits, which the pages must not).
// A machine without a configured locale ("C") uses the program language's
// locale instead, so a Czech window does not show English month names.
QString ShortDateText(const QDate &date);
void SetDateFallbackLocale(const QLocale &locale);
