#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Links inside a PDF as Qt's PDF writer makes it: Qt writes a link to "#name"
// as a web address, which goes nowhere. Each becomes a jump to the place of
// that name, given as a named destination of the document.
namespace RVPdfLinks {

struct Target {
    QString name;
    int page = 1;  // from 1
    double y = 0;  // points from the page's top
};

// The PDF with its links to the targets' names made live; the input as it is
// when it has none or is not a PDF as Qt writes it.
QByteArray linkInside(const QByteArray &pdf, const QList<Target> &targets, double pageHeight);

} // namespace RVPdfLinks
