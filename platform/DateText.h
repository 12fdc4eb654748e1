#pragma once

#include <QDate>
#include <QString>

// A date in the system's short date format, always with a four-digit year
// (several locales' short formats carry two digits, which the pages must not).
QString ShortDateText(const QDate &date);
