/*
 * Splices byte edits into the body of a PDF and rewrites its cross-reference table so that the
 * offsets of in-use objects and the startxref value follow the moved bytes. The body is copied
 * with the edits put in, then the table is copied line by line with its offsets renumbered, and a
 * new startxref and %%EOF are written. When the layout doesn't fit or an edit doesn't either, the
 * input comes back unchanged.
 */
#include "platform/richview/RVPdfEdit.h"

#include <algorithm>

namespace RVPdfEdit {

qsizetype xrefStart(const QByteArray &pdf)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return -1;
    bool ok = false;
    // 9 is the length of "startxref". The offset is the first line of the next 24 bytes, and it
    // counts only if it is positive, lies before the keyword and has "xref" at that place.
    const qsizetype xref = pdf.mid(startxref + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    return ok && xref > 0 && xref < startxref && pdf.mid(xref).startsWith("xref") ? xref : -1;
}

QByteArray apply(const QByteArray &pdf, QList<Edit> edits)
{
    const qsizetype xref = xrefStart(pdf);
    if (xref < 0 || edits.isEmpty())
        return pdf;
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.at < b.at; });
    // An offset moves by the net size change of every edit that starts before it. For example,
    // with 3 bytes replaced by 10 at 100 and 5 removed at 500, offset 300 becomes 307 and offset
    // 600 becomes 602.
    const auto moved = [&](qsizetype offset) {
        qsizetype shift = 0;
        for (const Edit &e : std::as_const(edits))
            if (e.at < offset)
                shift += e.inserted.size() - e.removed;
        return offset + shift;
    };

    QByteArray out;
    out.reserve(pdf.size() + 4096);
    qsizetype from = 0;
    for (const Edit &e : std::as_const(edits)) {
        // An edit starting before the end of the previous one, or reaching into the table, drops
        // every edit.
        if (e.at < from || e.at + e.removed > xref)
            return pdf;
        out += pdf.mid(from, e.at - from);
        out += e.inserted;
        from = e.at + e.removed;
    }
    out += pdf.mid(from, xref - from);
    // The table: "xref", then subsections of "first count" and entries of 20
    // bytes each, "offset(10) generation(5) n|f" and a two-byte line end.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    // From "xref" up to the last "startxref", so the trailer is included and copied after the
    // entries.
    const QByteArray table = pdf.mid(xref, startxref - xref);
    qsizetype p = 0;
    const auto line = [&]() {
        const qsizetype end = table.indexOf('\n', p);
        const QByteArray l = table.mid(p, end < 0 ? -1 : end - p + 1);
        p = end < 0 ? table.size() : end + 1;
        return l;
    };
    out += line(); // "xref"
    // A header of two numbers opens a subsection of count entries. Byte 17 holds an entry's type,
    // and only in-use entries get their 10-digit offset moved, zero-padded back to 10 digits.
    while (p < table.size()) {
        const QByteArray head = line();
        out += head;
        const QList<QByteArray> parts = head.simplified().split(' ');
        if (parts.size() != 2) // "trailer" and what follows
            break;
        const int count = parts[1].toInt();
        for (int i = 0; i < count && p + 20 <= table.size(); ++i) {
            QByteArray entry = table.mid(p, 20);
            p += 20;
            if (entry.at(17) == 'n')
                entry.replace(0, 10, QByteArray::number(moved(entry.left(10).toLongLong())).rightJustified(10, '0'));
            out += entry;
        }
    }
    out += table.mid(p);
    // Everything after the old startxref is replaced, and the new value points to where the table
    // moved.
    out += "startxref\n" + QByteArray::number(moved(xref)) + "\n%%EOF\n";
    return out;
}

} // namespace RVPdfEdit
