/*
 * Turns the "#name" web links Qt writes into jumps within the PDF. The page references come from
 * the first /Kids array after "/Type /Pages". A /Dests dictionary with one destination per target
 * name goes in right after "/Type /Catalog". Each URI action whose name is a target becomes a GoTo
 * to it. RVPdfEdit::apply makes these byte edits and moves the cross-reference offsets.
 */
#include "platform/richview/RVPdfLinks.h"

#include "platform/richview/RVPdfEdit.h"

#include <QHash>
#include <QRegularExpression>

namespace RVPdfLinks {
namespace {
// A PDF name object: bytes outside the regular characters written as #xx.
QByteArray pdfName(const QString &name)
{
    // Works on the UTF-8 bytes: printable ASCII other than the delimiters stays, and any other
    // byte becomes #XX in upper-case hex, so "a b" becomes "/a#20b".
    QByteArray out = "/";
    for (const char c : name.toUtf8()) {
        const uchar u = uchar(c);
        if (u > 32 && u < 127 && !QByteArray("()<>[]{}/%#").contains(c))
            out += c;
        else
            out += '#' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
    }
    return out;
}

// The text of a PDF literal string as Qt writes it: backslash escapes only.
QString literal(const QByteArray &s)
{
    // A backslash followed by a character yields that character, so "\)" reads as ")". A backslash
    // at the very end stays.
    QByteArray out;
    for (qsizetype i = 0; i < s.size(); ++i)
        out += s[i] == '\\' && i + 1 < s.size() ? s[++i] : s[i];
    return QString::fromUtf8(out);
}
} // namespace

QByteArray linkInside(const QByteArray &pdf, const QList<Target> &targets, double pageHeight)
{
    const qsizetype xref = RVPdfEdit::xrefStart(pdf);
    const qsizetype catalog = pdf.indexOf("/Type /Catalog");
    // The catalog must lie before the table, because RVPdfEdit::apply only takes edits there.
    if (targets.isEmpty() || xref < 0 || catalog < 0 || catalog > xref)
        return pdf;
    // The pages in order, as the page tree's kids name them.
    const qsizetype pages = pdf.indexOf("/Type /Pages");
    const qsizetype kids = pdf.indexOf("/Kids", pages);
    const qsizetype kidsEnd = pdf.indexOf(']', kids);
    if (pages < 0 || kids < 0 || kidsEnd < 0)
        return pdf;
    static const QRegularExpression ref(QStringLiteral("(\\d+) (\\d+) R"));
    QList<QByteArray> pageRefs;
    // Each "N G R" in the kids array in order, such as "3 0 R", is one page; pageRefs[0] is page
    // 1.
    for (auto it = ref.globalMatch(QString::fromLatin1(pdf.mid(kids, kidsEnd - kids))); it.hasNext();)
        pageRefs.append(it.next().captured(0).toLatin1());

    QHash<QString, QByteArray> names;
    QByteArray dests;
    for (const Target &t : targets) {
        // Targets whose page is out of range are skipped, and for a repeated name only the first
        // target counts.
        if (t.page < 1 || t.page > pageRefs.size() || names.contains(t.name))
            continue;
        names.insert(t.name, pdfName(t.name));
        // PDF measures from the page's bottom, so y is turned around. On a page 842 points high, y
        // = 100 becomes 742.00, and /XYZ gives left 0 and zoom 0.
        dests += names[t.name] + " [" + pageRefs[t.page - 1] + " /XYZ 0 " + QByteArray::number(pageHeight - t.y, 'f', 2)
            + " 0]\n";
    }
    if (names.isEmpty())
        return pdf;
    // catalog + 14 is just past the 14 bytes of "/Type /Catalog"; nothing is removed there.
    QList<RVPdfEdit::Edit> edits{{catalog + 14, 0, "\n/Dests <<\n" + dests + ">>"}};
    // Matches a URI action whose string starts with '#', capturing the rest with its backslash
    // escapes. The whole action is replaced, and links to names that are not targets stay as web
    // addresses.
    static const QRegularExpression uri(QStringLiteral("/S /URI\\s*/URI \\(#((?:[^\\\\)]|\\\\.)*)\\)"));
    // Only the bytes before the table are searched, so every edit lies before it.
    const QString text = QString::fromLatin1(pdf.left(xref));
    for (auto it = uri.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString name = literal(m.captured(1).toLatin1());
        if (names.contains(name))
            edits.append({m.capturedStart(0), m.capturedLength(0), "/S /GoTo\n/D " + names[name]});
    }
    return RVPdfEdit::apply(pdf, edits);
}

} // namespace RVPdfLinks
