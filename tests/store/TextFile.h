#pragma once

#include <QFile>
#include <QString>

// Writes a fixture file as UTF-8, replacing it; false when it cannot be written.
inline bool writeTextFile(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}
