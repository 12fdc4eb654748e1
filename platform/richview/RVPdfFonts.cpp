/*
 * Adds each font descriptor's subset tag to the matching /BaseFont names in a PDF, then moves the
 * cross-reference offsets to match. Tags are collected by font name, the table is found through
 * the last startxref, and insert points are gathered in file order. The body is copied with the
 * tags put in, then the table is copied with in-use offsets moved, and a new startxref is written.
 */
#include "platform/richview/RVPdfFonts.h"

#include <QList>
#include <QRegularExpression>
#include <QHash>

namespace RVPdfFonts {

QByteArray tagSubsets(const QByteArray &pdf)
{
    // The subset names of the descriptors: "TAGTAG+Name" by "Name".
    static const QRegularExpression fontName(QStringLiteral("/FontName\\s*/([A-Z]{6})\\+([^\\s/<>\\[\\]()]+)"));
    QHash<QByteArray, QByteArray> tags;
    // Latin-1 maps each byte to one character, so match positions in text are byte offsets in pdf.
    const QString text = QString::fromLatin1(pdf);
    for (auto it = fontName.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // A name with more than one descriptor keeps the last tag found.
        tags.insert(m.captured(2).toLatin1(), m.captured(1).toLatin1() + '+');
    }
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (tags.isEmpty() || startxref < 0)
        return pdf;
    bool ok = false;
    // The same test for a plain table as RVPdfEdit::xrefStart.
    const qsizetype xref = pdf.mid(startxref + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= startxref || !pdf.mid(xref).startsWith("xref"))
        return pdf;

    // Where each tag goes in, in file order.
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/([^\\s/<>\\[\\]()]+)"));
    QList<std::pair<qsizetype, QByteArray>> inserts;
    for (auto it = baseFont.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QByteArray name = m.captured(1).toLatin1();
        // The tag goes in at the start of the name, after its slash, so /BaseFont /Name becomes
        // /BaseFont /ABCDEF+Name. A name that is already tagged is captured with its tag and
        // matches no key, so it gets no second tag.
        if (tags.contains(name) && m.capturedStart(1) < xref)
            inserts.append({m.capturedStart(1), tags.value(name)});
    }
    if (inserts.isEmpty())
        return pdf;
    // An offset moves by the length of every tag inserted before it, 7 bytes each. For example,
    // two tags before offset 5000 move it to 5014. globalMatch yields the inserts in file order,
    // so no sorting is needed.
    const auto moved = [&](qsizetype offset) {
        qsizetype shift = 0;
        for (const auto &[at, tag] : inserts)
            if (at < offset)
                shift += tag.size();
        return offset + shift;
    };

    QByteArray out;
    out.reserve(pdf.size() + inserts.size() * 8);
    qsizetype from = 0;
    for (const auto &[at, tag] : inserts) {
        out += pdf.mid(from, at - from);
        out += tag;
        from = at;
    }
    out += pdf.mid(from, xref - from);
    // The table: "xref", then subsections of "first count" and entries of 20
    // bytes each, "offset(10) generation(5) n|f" and a two-byte line end.
    const QByteArray table = pdf.mid(xref, startxref - xref);
    QByteArray fixed;
    qsizetype p = 0;
    const auto line = [&]() {
        const qsizetype end = table.indexOf('\n', p);
        const QByteArray l = table.mid(p, end < 0 ? -1 : end - p + 1);
        p = end < 0 ? table.size() : end + 1;
        return l;
    };
    fixed += line(); // "xref"
    while (p < table.size()) {
        const QByteArray head = line();
        fixed += head;
        const QList<QByteArray> parts = head.simplified().split(' ');
        if (parts.size() != 2) // "trailer" and what follows
            break;
        const int count = parts[1].toInt();
        // Byte 17 holds the entry's type; only in-use entries have their 10-digit offset moved and
        // padded back to 10 digits.
        for (int i = 0; i < count && p + 20 <= table.size(); ++i) {
            QByteArray entry = table.mid(p, 20);
            p += 20;
            if (entry.at(17) == 'n') {
                const qsizetype offset = entry.left(10).toLongLong();
                entry.replace(0, 10, QByteArray::number(moved(offset)).rightJustified(10, '0'));
            }
            fixed += entry;
        }
    }
    // The trailer and everything up to the old startxref follow unchanged.
    fixed += table.mid(p);
    out += fixed;
    // The new startxref points to where the table moved.
    out += "startxref\n" + QByteArray::number(moved(xref)) + "\n%%EOF\n";
    return out;
}

} // namespace RVPdfFonts
