#pragma once

#include <QByteArray>
#include <QList>

// Small changes to a PDF as Qt's PDF writer makes it: bytes replaced before
// its cross-reference table, whose offsets then move to match.
namespace RVPdfEdit {

struct Edit {
    qsizetype at;       // where the change starts
    qsizetype removed;  // bytes replaced there
    QByteArray inserted;
};

// Where the cross-reference table starts; -1 when the PDF has no plain table.
qsizetype xrefStart(const QByteArray &pdf);

// The PDF with the edits made (sorted here; they must not overlap and must lie
// before the table); the input as it is when it has no plain table.
QByteArray apply(const QByteArray &pdf, QList<Edit> edits);

} // namespace RVPdfEdit
