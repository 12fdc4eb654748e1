#include "platform/richview/RVPdfFonts.h"

#include "platform/richview/RVPdfEdit.h"

#include <QHash>
#include <QRegularExpression>

namespace RVPdfFonts {

QByteArray tagSubsets(const QByteArray &pdf)
{
    // The subset names of the descriptors: "TAGTAG+Name" by "Name".
    static const QRegularExpression fontName(QStringLiteral("/FontName\\s*/([A-Z]{6})\\+([^\\s/<>\\[\\]()]+)"));
    QHash<QByteArray, QByteArray> tags;
    const QString text = QString::fromLatin1(pdf);
    for (auto it = fontName.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        tags.insert(m.captured(2).toLatin1(), m.captured(1).toLatin1() + '+');
    }
    const qsizetype xref = RVPdfEdit::xrefStart(pdf);
    if (tags.isEmpty() || xref < 0)
        return pdf;
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/([^\\s/<>\\[\\]()]+)"));
    QList<RVPdfEdit::Edit> edits;
    for (auto it = baseFont.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QByteArray name = m.captured(1).toLatin1();
        if (tags.contains(name) && m.capturedStart(1) < xref)
            edits.append({m.capturedStart(1), 0, tags.value(name)});
    }
    return RVPdfEdit::apply(pdf, edits);
}

} // namespace RVPdfFonts
