#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One section of the update descriptor "vel-ver.ini".
struct UpdatePackageEntry {
    int Number = 0;
    QString Datafile;   // the package's full address
    QByteArray Sha256;  // lower-case hex digest; empty when the section gives none
};

// The descriptor's sections in file order. A section name that is not a
// decimal update number makes the whole descriptor unusable: BadSection names it.
struct UpdateDescriptor {
    QList<UpdatePackageEntry> Packages;
    QString BadSection;
    bool ok() const { return BadSection.isNull(); }

    static UpdateDescriptor parse(const QString &text);
};
