/*
 * Formats dates in the system locale's short format, widened to a four-digit year, and uses a
 * settable fallback locale when the system reports the C locale.
 */
#include "platform/DateText.h"

namespace {
QLocale fallbackLocale(QLocale::English, QLocale::UnitedStates);

QLocale dateLocale()
{
    const QLocale system;
    return system.language() == QLocale::C ? fallbackLocale : system;
}
} // namespace

QString ShortDateText(const QDate &date)
{
    QString format = dateLocale().dateFormat(QLocale::ShortFormat);
    // A two-digit pattern such as M/d/yy becomes M/d/yyyy; a format that already holds yyyy is
    // left alone.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return date.toString(format);
}

void SetDateFallbackLocale(const QLocale &locale) { fallbackLocale = locale; }
