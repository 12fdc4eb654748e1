/*
 * Turns the descriptor's text into one entry per section, in file order; at the first section
 * whose name is not a number it returns an empty list naming that section instead.
 */
#include "update/UpdateDescriptor.h"

#include "platform/IniFile.h"

#include <QRegularExpression>

UpdateDescriptor UpdateDescriptor::parse(const QString &text)
{
    IniText ini;
    ini.setText(text);
    UpdateDescriptor d;
    // One to nine digits always fit in an int, so toInt cannot overflow; "007" passes and reads as
    // 7.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    for (const QString &section : ini.sections()) {
        if (!digits.match(section).hasMatch()) {
            d.Packages.clear();
            d.BadSection = section;
            return d;
        }
        UpdatePackageEntry e;
        e.Number = section.toInt();
        e.Datafile = ini.read(section, QStringLiteral("Datafile")).trimmed();
        e.Sha256 = ini.read(section, QStringLiteral("SHA256")).trimmed().toLatin1().toLower();
        d.Packages.append(e);
    }
    return d;
}
