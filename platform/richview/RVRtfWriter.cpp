/*
 * Turns an RVDocument into one RTF byte string. The Writer first writes page setup, header, footer
 * and body items into a separate body buffer. Along the way, charFormat, paraFormat and the table
 * and rule writers collect fonts, colours and list definitions. Only then does run() emit the
 * font, colour and list tables and append the body, because the body refers to those tables by
 * number. writeLevel drives the walk: it opens and ends paragraphs and hands tables to writeTable,
 * which calls back into writeLevel for cell contents.
 */
#include "platform/richview/RVRtfWriter.h"

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVRtfLists.h"
#include "platform/richview/RVUnits.h"

#include <QBuffer>
#include <QHash>
#include <QImage>

#include <cmath>

namespace RVRtfWriter {
namespace {

// Converts pixels to twips, rounded to the nearest whole twip, since RTF control words take
// integers.
int twips(double px) { return int(std::lround(RVUnits::pixelsToTwips(px))); }

// Holds the font, colour and list tables that fill up while the body is written; write() makes a
// fresh one for each document.
class Writer
{
public:
    explicit Writer(const RVDocument &doc) : m_doc(doc) {}

    QByteArray run()
    {
        // Tables of fonts and colours first: the body refers to them by number.
        QByteArray body;
        // Page size and margin words go ahead of the header and footer groups in the body.
        writePage(body);
        if (!m_doc.header().isEmpty()) {
            body += "{\\header ";
            writeLevel(body, m_doc.header(), false);
            body += "}\n";
        }
        if (!m_doc.footer().isEmpty()) {
            body += "{\\footer ";
            writeLevel(body, m_doc.footer(), false);
            body += "}\n";
        }
        writeLevel(body, m_doc.items(), false);

        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab" + QByteArray::number(kDefaultTabTwips) + "\\uc1\n{\\fonttbl";
        // Font number i here matches the \f number charFormat wrote, because font() appends
        // families in first-use order.
        for (int i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + escape(m_fonts[i]) + ";}";
        // The empty entry before the first ';' is colour 0 ("auto"), which is why color() returns
        // its index plus one.
        out += "}\n{\\colortbl;";
        for (const QColor &c : std::as_const(m_colors))
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                + QByteArray::number(c.blue()) + ';';
        out += "}\n";
        // List definitions come after the colour table; paraFormat filled them through m_lists.add
        // while the body was written.
        out += m_lists.tables();
        out += "{\\*\\generator VEL-MAR EDITOR;}\n";
        out += body;
        // The saved body goes out as hex, so none of its bytes can close the group or read as a
        // control word.
        out += "{\\*\\vmrvbody " + m_doc.saveBody().toHex() + "}\n}\n";
        return out;
    }

private:
    // Uses a linear search. A family seen before gets its old number and a new one gets the next.
    // Names compare exactly, so families differing only in case get separate entries.
    int font(const QString &family)
    {
        int i = int(m_fonts.indexOf(family));
        if (i < 0) {
            i = int(m_fonts.size());
            m_fonts.append(family);
        }
        return i;
    }
    // Colour table index (from 1; 0 is "auto").
    int color(const QColor &c)
    {
        // Going through QRgb forces the colour opaque and to plain RGB, so colours that differ
        // only in alpha or colour spec share one table entry.
        const QRgb rgb = c.rgb();
        int i = int(m_colors.indexOf(QColor(rgb)));
        if (i < 0) {
            i = int(m_colors.size());
            m_colors.append(QColor(rgb));
        }
        return i + 1;
    }

    static QByteArray escape(const QString &text)
    {
        QByteArray out;
        out.reserve(text.size());
        for (const QChar ch : text) {
            const ushort u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (u == 0x2028 || u == '\n') {
                out += "\\line ";
            } else if (u == '\r') {
                // paragraphs are separate items
            } else if (u >= 0x20 && u < 0x80) {
                out += char(u);
            } else {
                // The fallback as an escape: some readers drop a literal '?' with the next character.
                out += "\\u" + QByteArray::number(qint16(u)) + "\\'3f";
            }
        }
        return out;
    }

    // Writes page size, margins and header/footer distances as stored, with no conversion, since
    // the page setup holds twips (the ruler maps the same fields through toRuler).
    void writePage(QByteArray &out)
    {
        const RVPageSetup &p = m_doc.pageSetup();
        out += "\\paperw" + QByteArray::number(p.width) + "\\paperh" + QByteArray::number(p.height) + "\\margl"
            + QByteArray::number(p.leftMargin) + "\\margr" + QByteArray::number(p.rightMargin) + "\\margt"
            + QByteArray::number(p.topMargin) + "\\margb" + QByteArray::number(p.bottomMargin) + "\\headery"
            + QByteArray::number(p.headerDistance) + "\\footery" + QByteArray::number(p.footerDistance);
        if (p.isLandscape())
            out += "\\landscape";
        out += "\n";
    }

    // Builds the paragraph words from the style of the paragraph's first item. The leading
    // \pard\plain resets paragraph and character state, so nothing carries over from the previous
    // paragraph.
    QByteArray paraFormat(const RVItem &first, bool inTable)
    {
        const RVParaStyle &ps = m_doc.style().paraStyle(first.paraNo);
        QByteArray f = "\\pard\\plain";
        if (inTable)
            f += "\\intbl";
        // A list number outside the style sheet's list styles is written as an ordinary paragraph.
        const bool listed = ps.listNo >= 0 && ps.listNo < m_doc.style().listStyles().size();
        int leftIndent = ps.leftIndent, firstIndent = ps.firstIndent;
        if (listed) {
            // The marker as text for readers without lists, then the list itself;
            // the marker hangs in the level's indent as the view draws it.
            const RVRtfLists::Item item = m_lists.add(ps.listNo, ps.listLevel);
            f += "{\\listtext\\pard\\plain " + escape(item.marker) + "\\tab}";
            f += "\\ls" + QByteArray::number(item.override) + "\\ilvl" + QByteArray::number(item.level);
            // At level 1 with a left indent of 0, the text starts at 2 * kIndentTwips. The
            // negative first indent puts the marker kMarkerTwips to the left of that.
            leftIndent += (item.level + 1) * RVRtfLists::kIndentTwips;
            firstIndent = -RVRtfLists::kMarkerTwips;
        }
        // Centre is tested before right and justify, so an alignment with several of these bits
        // set takes the first match.
        if (ps.alignment & Qt::AlignHCenter)
            f += "\\qc";
        else if (ps.alignment & Qt::AlignRight)
            f += "\\qr";
        else if (ps.alignment & Qt::AlignJustify)
            f += "\\qj";
        else
            f += "\\ql";
        f += "\\li" + QByteArray::number(leftIndent) + "\\ri" + QByteArray::number(ps.rightIndent) + "\\fi"
            + QByteArray::number(firstIndent) + "\\sb" + QByteArray::number(ps.spaceBefore) + "\\sa"
            + QByteArray::number(ps.spaceAfter);
        // Exact or at-least spacing with a height goes out as \sl in twips, negative for exact.
        // Otherwise a percentage is scaled to 240 per single line, so 150 gives \sl360\slmult1. At
        // 100 no spacing word is written.
        if (ps.lineRule != RVParaStyle::Multiple && ps.lineTwips > 0)
            f += "\\sl" + QByteArray::number(ps.lineRule == RVParaStyle::Exactly ? -ps.lineTwips : ps.lineTwips) + "\\slmult0";
        else if (ps.lineSpacing != 100)
            f += "\\sl" + QByteArray::number(240 * ps.lineSpacing / 100) + "\\slmult1";
        if (ps.keepTogether)
            f += "\\keep";
        static const char *const tabKinds[] = {"", "\\tqc", "\\tqr", "\\tqdec"};
        for (const RVTabStop &t : ps.tabs)
            f += tabKinds[qMin<int>(t.align, 3)] + QByteArray("\\tx") + QByteArray::number(t.position);
        if (first.pageBreakBefore)
            f += "\\pagebb";
        if (ps.backColor.isValid())
            f += "\\cbpat" + QByteArray::number(color(ps.backColor));
        // The border width is in pixels and is converted to twips. One single-line \box border
        // covers all four sides.
        if (ps.border.width > 0) {
            const QByteArray b = "\\brdrs\\brdrw" + QByteArray::number(twips(ps.border.width)) + "\\brdrcf"
                + QByteArray::number(color(ps.border.color));
            f += "\\box" + b;
        }
        return f + ' ';
    }

    // Character words for one text style. Each run is its own group, so nothing set here has to be
    // undone after the run.
    QByteArray charFormat(int styleNo)
    {
        const RVTextStyle &t = m_doc.style().textStyle(styleNo);
        // \fs counts half points: 10.5 pt gives \fs21.
        QByteArray f = "\\f" + QByteArray::number(font(t.fontFamily)) + "\\fs"
            + QByteArray::number(int(std::lround(t.sizePt * 2)));
        if (t.bold)
            f += "\\b";
        if (t.italic)
            f += "\\i";
        if (t.underline)
            f += t.doubleUnderline ? "\\uldb" : "\\ul";
        if (t.smallCaps)
            f += "\\scaps";
        if (t.strikeOut)
            f += "\\strike";
        if (t.vAlign == RVTextStyle::Subscript)
            f += "\\sub";
        else if (t.vAlign == RVTextStyle::Superscript)
            f += "\\super";
        if (t.hidden)
            f += "\\v";
        if (t.charSpacing)
            f += "\\expndtw" + QByteArray::number(t.charSpacing);
        if (t.color.isValid())
            f += "\\cf" + QByteArray::number(color(t.color));
        // The background is written both as shading and as highlight, with the same colour-table
        // entry.
        if (t.backColor.isValid())
            f += "\\chcbpat" + QByteArray::number(color(t.backColor)) + "\\highlight"
                + QByteArray::number(color(t.backColor));
        return f + ' ';
    }

    // Field arguments sit in double quotes, so backslashes are doubled and quotes escaped first.
    // The result is then RTF-escaped, which doubles each backslash again: a\b becomes a\\b, then
    // a\\\\b in the file.
    static QByteArray fieldTarget(const QString &tag)
    {
        QString quoted = tag;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return escape(quoted);
    }

    // A checkpoint becomes an empty bookmark, with its start and end at the same spot.
    void writeCheckpoint(QByteArray &out, const RVItem &it)
    {
        if (!it.checkpoint)
            return;
        const QByteArray name = escape(it.checkpoint->name);
        out += "{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}";
    }

    // PNG and JPEG data go out unchanged; any other format is decoded and re-encoded as PNG.
    void writePicture(QByteArray &out, const RVPicture &pic)
    {
        QByteArray data = pic.data;
        QByteArray blip = "\\pngblip";
        if (pic.format == "jpeg" || pic.format == "jpg") {
            blip = "\\jpegblip";
        } else if (pic.format != "png") {
            QImage image;
            image.loadFromData(pic.data);
            // data is only a copy of pic.data, which loadFromData has already read, so it can be
            // emptied and refilled through the buffer.
            QBuffer buffer(&data);
            data.clear();
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        // \picw and \pich give the size in pixels, the goal words the shown size in twips.
        out += "{\\pict" + blip + "\\picw" + QByteArray::number(pic.width) + "\\pich" + QByteArray::number(pic.height)
            + "\\picwgoal" + QByteArray::number(twips(pic.width)) + "\\pichgoal" + QByteArray::number(twips(pic.height))
            + "\n";
        const QByteArray hex = data.toHex();
        // Writes the hex in lines of 128 characters, 64 bytes each.
        for (qsizetype i = 0; i < hex.size(); i += 128) {
            out += hex.mid(i, 128);
            out += '\n';
        }
        out += "}";
    }

    // Writes one item into the open paragraph. Bullets, rules and tables write nothing here;
    // writeLevel handles rules and tables itself.
    void writeItem(QByteArray &out, const RVItem &it)
    {
        writeCheckpoint(out, it);
        switch (it.kind) {
        case RVItemKind::Text: {
            const QByteArray run = "{" + charFormat(it.textStyle) + escape(it.text) + "}";
            // Any field other than None is written as PAGE when it is Page and as NUMPAGES
            // otherwise. The formatted run serves as the shown result.
            if (it.field != RVField::None)
                out += QByteArray("{\\field{\\*\\fldinst ") + (it.field == RVField::Page ? "PAGE" : "NUMPAGES") + "}{\\fldrslt" + run + "}}";
            else if (m_doc.style().isJump(it.textStyle) && !it.tag.isEmpty())
                out += "{\\field{\\*\\fldinst{HYPERLINK \"" + fieldTarget(it.tag) + "\"}}{\\fldrslt" + run + "}}";
            else
                out += run;
            break;
        }
        case RVItemKind::Picture:
            if (it.picture)
                writePicture(out, *it.picture);
            break;
        case RVItemKind::Note:
            if (it.note) {
                // The superscript reference mark appears in the text and again at the note's
                // start. \ftnalt turns the footnote into an endnote.
                out += "{" + charFormat(it.textStyle) + "\\super\\chftn}{\\footnote";
                if (it.note->endnote)
                    out += "\\ftnalt";
                out += "{\\super\\chftn} ";
                // inNote stops writeLevel from adding a final \par, so the note's last paragraph
                // ends at the closing brace.
                writeLevel(out, it.note->items, false, true);
                out += "}";
            }
            break;
        case RVItemKind::Bullet:
        case RVItemKind::Break:
        case RVItemKind::Table: break;
        }
    }

    // Writes a horizontal rule as an empty paragraph with a bottom border, at least 15 twips
    // thick.
    void writeBreak(QByteArray &out, const RVItem &it, bool inTable)
    {
        out += "\\pard\\plain";
        if (inTable)
            out += "\\intbl";
        out += "\\brdrb\\brdrs\\brdrw" + QByteArray::number(std::max(15, twips(it.breakWidth)));
        if (it.breakColor.isValid())
            out += "\\brdrcf" + QByteArray::number(color(it.breakColor));
        out += ' ';
        writeCheckpoint(out, it);
    }

    // Each row gets \trowd, then one cell definition per emitted cell with its right edge in
    // \cellx, then those cells' contents in the same order, then \row.
    void writeTable(QByteArray &out, const RVTable &t, const RVParaStyle &)
    {
        const RVPageSetup &p = m_doc.pageSetup();
        // The text width counts as at least one inch (1440 twips), and every column starts with an
        // equal share of it.
        const int textWidth = std::max(1440, p.width - p.leftMargin - p.rightMargin);
        QList<int> widths(t.cols, textWidth / std::max(1, t.cols));
        // A cell with its own best width and no column span sets its column's width. A later row
        // overwrites an earlier one.
        for (int c = 0; c < t.cols; ++c)
            for (int r = 0; r < t.rows; ++r)
                if (t.cell(r, c).colSpan == 1 && t.cell(r, c).bestWidth > 0)
                    widths[c] = twips(t.cell(r, c).bestWidth + 2 * t.cellPadding); // \cellx takes the gaps in
        const QByteArray pad = QByteArray::number(twips(t.cellPadding));
        for (int r = 0; r < t.rows; ++r) {
            out += "\\trowd\\trgaph" + pad + "\\trpaddl" + pad + "\\trpaddr" + pad + "\\trpaddfl3\\trpaddfr3\\trleft0\n";
            int right = 0;
            QList<int> emitted;
            for (int c = 0; c < t.cols; ++c) {
                const RVTableCell &cell = t.cell(r, c);
                // A covered slot counts as one column; a cell that is not covered spans its
                // colSpan, at least 1.
                const int span = cell.isCovered() ? 1 : std::max(1, cell.colSpan);
                // A covered slot whose merge does not start directly above it only widens the
                // running right edge and gets no cell of its own.
                if (cell.isCovered() && !coveredFromAbove(t, r, c)) {
                    right += widths[c];
                    continue; // part of a cell merged from the left
                }
                // \clvmgf starts a vertical merge and \clvmrg continues it in the rows below.
                if (coveredFromAbove(t, r, c))
                    out += "\\clvmrg";
                else if (cell.rowSpan > 1)
                    out += "\\clvmgf";
                if (cell.vAlign & Qt::AlignVCenter)
                    out += "\\clvertalc";
                else if (cell.vAlign & Qt::AlignBottom)
                    out += "\\clvertalb";
                // RTF turns text only onto its side.
                if (cell.rotation == 90)
                    out += "\\cltxbtlr";
                else if (cell.rotation == 270)
                    out += "\\cltxtbrl";
                // Covered slots take their borders from the merge's origin cell.
                const auto &src = cell.isCovered() ? originCell(t, r, c) : cell;
                static const std::pair<RVCellSide, const char *> sides[] = {
                    {rvcsTop, "\\clbrdrt"}, {rvcsLeft, "\\clbrdrl"}, {rvcsBottom, "\\clbrdrb"}, {rvcsRight, "\\clbrdrr"}};
                for (const auto &[side, word] : sides)
                    if (const RVCellLine line = cellLine(t, src, side); line.width > 0)
                        out += word + QByteArray("\\brdrs\\brdrw") + QByteArray::number(std::max(1, twips(line.width)))
                            + "\\brdrcf" + QByteArray::number(color(line.color));
                if (cell.color.isValid())
                    out += "\\clcbpat" + QByteArray::number(color(cell.color));
                // A continuation below a merged cell spans as many columns as its origin, so the
                // two line up. c then jumps past the spanned slots.
                const int spanEnd = std::min(t.cols, c + (coveredFromAbove(t, r, c) ? originCell(t, r, c).colSpan : span));
                for (int k = c; k < spanEnd; ++k)
                    right += widths[k];
                // \cellx is the cell's right edge from the row's start, not its width: columns of
                // 2000 and 3000 give \cellx2000 and then \cellx5000.
                out += "\\cellx" + QByteArray::number(right) + '\n';
                emitted.append(c);
                c = spanEnd - 1;
            }
            // Contents follow in the order the cells were defined. A vertical-merge continuation
            // also gets its own \cell.
            for (int c : std::as_const(emitted)) {
                const RVTableCell &cell = t.cell(r, c);
                // An empty cell still needs an in-table paragraph before its \cell.
                if (cell.items.isEmpty())
                    out += "\\pard\\plain\\intbl ";
                else
                    writeLevel(out, cell.items, true);
                out += "\\cell\n";
            }
            out += "\\row\n";
        }
        // Resets paragraph state so the text that follows is not taken as part of the table.
        out += "\\pard\\plain\n";
    }

    // A covered slot whose merge comes from a row above.
    static bool coveredFromAbove(const RVTable &t, int r, int c)
    {
        if (!t.cell(r, c).isCovered())
            return false;
        const auto [orow, ocol] = origin(t, r, c);
        // Only an origin in the same column counts; an origin above and to the left does not.
        return orow < r && ocol == c;
    }
    // Scans upward and leftward from (r, c) for the nearest uncovered cell whose span reaches (r,
    // c). It falls back to the slot itself if none does. For a 2x2 merge at (0,0), the scan from
    // (1,1) reaches (0,0), where 0 + 2 > 1 holds both ways.
    static std::pair<int, int> origin(const RVTable &t, int r, int c)
    {
        for (int rr = r; rr >= 0; --rr)
            for (int cc = c; cc >= 0; --cc) {
                const RVTableCell &o = t.cell(rr, cc);
                if (!o.isCovered() && rr + o.rowSpan > r && cc + o.colSpan > c)
                    return {rr, cc};
            }
        return {r, c};
    }
    static const RVTableCell &originCell(const RVTable &t, int r, int c)
    {
        const auto [rr, cc] = origin(t, r, c);
        return t.cell(rr, cc);
    }

    // One level of items; in a table cell the last paragraph ends with \cell,
    // in a note with the note's group.
    void writeLevel(QByteArray &out, const RVItemList &items, bool inTable, bool inNote = false)
    {
        // True once a paragraph has been started and not yet ended with \par.
        bool open = false;
        for (int i = 0; i < items.size(); ++i) {
            const RVItem &it = items[i];
            if (it.kind == RVItemKind::Table) {
                if (open)
                    out += "\\par\n";
                open = false;
                // Only tables outside a cell become RTF tables. A table inside a cell is flattened
                // into the paragraphs of its non-empty cells, one after another.
                if (it.table && !inTable) {
                    writeCheckpoint(out, it);
                    writeTable(out, *it.table, m_doc.style().paraStyle(it.paraNo));
                } else if (it.table) {
                    // Nested tables go out as their cells' paragraphs.
                    for (const RVTableCell &c : it.table->cells)
                        if (!c.items.isEmpty()) {
                            writeLevel(out, c.items, true);
                            out += "\\par\n";
                        }
                }
                continue;
            }
            // A new paragraph starts at an item marked newPara, at the level's first item, and
            // after a table.
            if (it.newPara || !open) {
                if (open)
                    out += "\\par\n";
                open = true;
                // A rule is a whole paragraph on its own; its item never goes through paraFormat
                // or writeItem.
                if (it.kind == RVItemKind::Break) {
                    writeBreak(out, it, inTable);
                    continue;
                }
                // The first item's paragraph style and page-break flag stand for the whole
                // paragraph.
                out += paraFormat(it, inTable);
            }
            writeItem(out, it);
        }
        // In a cell, the last paragraph is left open for the caller's \cell, and in a note for its
        // closing brace. A cell level that opened no paragraph still gets an empty in-table one.
        if (open && !inTable && !inNote)
            out += "\\par\n";
        else if (!open && inTable)
            out += "\\pard\\plain\\intbl ";
    }

    const RVDocument &m_doc;
    QStringList m_fonts;
    QList<QColor> m_colors;
    // Members are built in declaration order, so m_doc is already set when the list tables take
    // the style sheet here.
    RVRtfLists m_lists{m_doc.style()};
};
} // namespace

// Each call uses a fresh Writer, so font and colour numbering start over for every document.
QByteArray write(const RVDocument &doc) { return Writer(doc).run(); }

} // namespace RVRtfWriter
