#pragma once

#include "platform/richview/RVDocument.h"

#include <QString>
#include <QStringList>

// A benchmark that measures each file in a process of its own (this program
// started again with --shape FILE), LibreOffice's conversion as the reference.
namespace ShapeProcess {

// The command line: --shape FILE (the measuring process), or [scale] [name...].
struct Command {
    QString shapeFile;
    double scale = 1; // 1 = full size
    QStringList names;
};
Command command(QStringList args);

// The most this process has held in memory since it started: the kernel's
// high-water mark of its own memory map (getrusage's maximum would also count
// the parent, which made the file, from before exec).
qint64 peakRssMb();

// Runs this program with --shape file; what it printed, or why it gave nothing.
QString figuresOf(const QString &file, int timeoutMs);

// Reads file into doc on a thread of its own, as Open does, with the window's
// events going on meanwhile; false, with the reason, when it is refused.
bool openOnThread(const QString &file, RVDocument &doc, QString *error);

// LibreOffice's headless conversion of file to PDF into folder/lo, in ms;
// "n/a" without LibreOffice or for our own body format, which it cannot read.
QString libreOfficeMs(const QString &file, const QString &folder, int timeoutMs);

} // namespace ShapeProcess
