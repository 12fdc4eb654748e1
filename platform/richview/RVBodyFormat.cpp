/*
 * Saves a rich-view document as a little-endian binary body and loads it back. A body is an 8-byte
 * mark and a u16 version, then chunks: a 4-byte id, a u32 payload length and the payload. Writer
 * appends fields, and Reader reads them with a sticky ok flag plus a clamped flag for values cut
 * into range. writeItems and readItems recurse through table cells and note text, and load
 * dispatches on chunk ids to set page, styles, background, header, footer and items.
 * TextRuns::Walk steps over the same item layout without building items, passing the text it finds
 * to a callback as runs.
 */
#include "platform/richview/RVBodyFormat.h"

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVLimits.h"
#include "platform/Utf8Text.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace RVBodyFormat {
namespace {

// The bytes every body starts with; isBody compares them, and the u16 version follows right after.
constexpr char kMagic[8] = {'V', 'M', 'R', 'V', 'B', 'O', 'D', 'Y'};
// Deepest item-list nesting that readItems and Walk accept; each table cell and each note's text
// is one level below its item, and depth 0 is a chunk's own list.
constexpr int kMaxDepth = 16;
using RVLimits::kMaxRule;
// Font sizes are stored in hundredths of a point, so 12.5 pt is written as 1250.
constexpr int kMaxFontSize = RVLimits::kMaxFontSizePt * 100; // 1/100 pt
using RVLimits::kMaxTwips;
// Beyond what the formatting dialogs offer, never a real document's.
constexpr int kMaxCharSpacing = 1440;   // twips
constexpr int kMaxBaselineShift = 100;  // percent of the font size
constexpr int kMinLineSpacing = 50;     // percent
constexpr int kMaxLineSpacing = 500;
constexpr int kMaxListLevel = 8;        // nine levels, 0..8
constexpr int kMaxListStart = 32767;
// Lists are grown as their items are read, never reserved beyond this from a count.
constexpr int kMaxReserve = 4096;

// Bits of an item's flag byte. Each of fTag, fCheckpoint, fName and fField says an optional field
// follows, in the order writeItems writes them. fRaiseEvent adds no bytes and is only set together
// with fCheckpoint.
enum ItemFlag : quint8 { fNewPara = 1, fTag = 2, fCheckpoint = 4, fRaiseEvent = 8, fName = 16, fPageBreak = 32, fField = 64 };
enum StyleFlag : quint8 { sBold = 1, sItalic = 2, sUnderline = 4, sStrike = 8, sJump = 16 };
// Second style flag byte, present in bodies from version 2 on.
enum StyleFlag2 : quint8 { sHidden = 1, sProtect = 2, sSmallCaps = 4, sDoubleUnderline = 8 };
enum ParaFlag : quint8 { pKeepTogether = 1 };

// Stores a cell's vertical alignment as 0 top, 1 center, 2 bottom; AlignVCenter is tested first,
// so an alignment holding both center and bottom bits maps to 1.
quint8 cellVAlignCode(Qt::Alignment a)
{
    return a & Qt::AlignVCenter ? 1 : a & Qt::AlignBottom ? 2 : 0;
}

// Inverse of cellVAlignCode; any code other than 1 or 2 reads as top.
Qt::Alignment cellVAlign(quint8 code)
{
    return code == 1 ? Qt::AlignVCenter : code == 2 ? Qt::AlignBottom : Qt::AlignTop;
}

// Builds a body in out: integers little-endian, strings and byte blocks as a u32 length then the
// bytes, colors as a u32 with 0 for an invalid color.
class Writer
{
public:
    QByteArray out;

    void u8(quint8 v) { out.append(char(v)); }
    void u16(quint16 v) { raw(qToLittleEndian(v)); }
    void u32(quint32 v) { raw(qToLittleEndian(v)); }
    void i32(qint32 v) { raw(qToLittleEndian(v)); }
    void bytes(const QByteArray &b)
    {
        u32(quint32(b.size()));
        out.append(b);
    }
    void str(const QString &s) { bytes(s.toUtf8()); }
    void color(const QColor &c) { u32(c.isValid() ? c.rgba() : 0u); }

    // Writes id and a length placeholder; returns where the payload starts.
    qsizetype beginChunk(const char id[4])
    {
        out.append(id, 4);
        u32(0);
        return out.size();
    }
    void endChunk(qsizetype start)
    {
        // The length counts only the payload, not the id or the length field; a PGHF chunk holding
        // two i32 gets 8. The placeholder sits in the 4 bytes just before start.
        const quint32 len = qToLittleEndian(quint32(out.size() - start));
        std::memcpy(out.data() + start - 4, &len, 4);
    }

private:
    // Copies the value's bytes as they lie in memory, so callers convert to little-endian first.
    template <typename T> void raw(T v) { out.append(reinterpret_cast<const char *>(&v), sizeof v); }
};

// Reads fields from [begin, end). The first short read clears ok, and every later read then
// returns zero or empty without moving, so a caller can read a whole record and check ok once.
// version chooses which fields a record holds.
class Reader
{
public:
    Reader(const char *begin, const char *end, quint16 bodyVersion = kVersion)
        : version(bodyVersion), p(begin), e(end) {}
    bool ok = true;
    // Set whenever a value out of range was cut or replaced; load reports it as Oversized.
    bool clamped = false;
    quint16 version;

    bool atEnd() const { return p >= e; }
    qint64 remaining() const { return e - p; }
    quint8 u8() { return take<quint8>(); }
    quint16 u16() { return qFromLittleEndian(take<quint16>()); }
    quint32 u32() { return qFromLittleEndian(take<quint32>()); }
    qint32 i32() { return qFromLittleEndian(take<qint32>()); }
    // A size that the body declares, cut down to [lo, hi]; cutting is noted.
    int bounded(int lo, int hi)
    {
        // bounded(0, 100) on 250 returns 100 and sets clamped; after a failed read the value is 0,
        // which is then cut into range.
        const qint32 v = i32();
        if (v >= lo && v <= hi)
            return v;
        clamped = true;
        return std::clamp<qint32>(v, lo, hi);
    }
    // A code of an enumeration 0..max; a larger one reads as max, noted as cut.
    quint8 code(quint8 max)
    {
        const quint8 v = u8();
        if (v <= max)
            return v;
        clamped = true;
        return max;
    }
    // A count of things each at least minSize bytes long; bounded by what is left.
    int count(int minSize)
    {
        // A count whose smallest encoding cannot fit in what is left fails the reader and returns
        // 0, so loops sized by it never run; count(6) with 10 bytes left allows at most 1. The
        // product is taken in 64 bits so it cannot overflow.
        const quint32 n = u32();
        if (!ok || quint64(n) * quint64(minSize) > quint64(e - p))
            return fail(), 0;
        return int(n);
    }
    // Returns a pointer into the read buffer, not a copy; it is usable only as long as that buffer
    // is.
    const char *span(quint32 len)
    {
        if (!ok || len > quint64(e - p))
            return fail(), nullptr;
        const char *s = p;
        p += len;
        return s;
    }
    QByteArray bytes()
    {
        const quint32 len = u32();
        const char *s = span(len);
        return s ? QByteArray(s, len) : QByteArray();
    }
    QString str()
    {
        const quint32 len = u32();
        const char *s = span(len);
        // The bytes are decoded by Utf8Text::Decode; a failed span yields an empty string.
        return s ? Utf8Text::Decode(s, len) : QString();
    }
    QColor color()
    {
        const quint32 v = u32();
        return v ? QColor::fromRgba(v) : QColor();
    }
    void fail() { ok = false; }

private:
    // memcpy reads values from any byte offset; on short input it returns a value-initialized T.
    template <typename T> T take()
    {
        T v{};
        if (!ok || e - p < qsizetype(sizeof v))
            return fail(), v;
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        return v;
    }
    const char *p;
    const char *e;
};

// Per item: kind, flags, paragraph number, the optional fields the flags announce, then the kind's
// payload. Table cells and note text recurse with their own count. The layout must match readItems
// and Walk::items field for field.
void writeItems(Writer &w, const RVItemList &items)
{
    w.u32(quint32(items.size()));
    for (const RVItem &it : items) {
        quint8 flags = 0;
        if (it.newPara) flags |= fNewPara;
        if (!it.tag.isEmpty()) flags |= fTag;
        if (it.checkpoint) flags |= fCheckpoint;
        if (it.checkpoint && it.checkpoint->raiseEvent) flags |= fRaiseEvent;
        if (!it.name.isEmpty()) flags |= fName;
        if (it.pageBreakBefore) flags |= fPageBreak;
        if (it.field != RVField::None) flags |= fField;
        w.u8(quint8(it.kind));
        w.u8(flags);
        w.i32(it.paraNo);
        if (flags & fTag) w.str(it.tag);
        if (flags & fCheckpoint) {
            w.str(it.checkpoint->name);
            w.str(it.checkpoint->tag);
        }
        if (flags & fName) w.str(it.name);
        if (flags & fField) w.u8(quint8(it.field));
        switch (it.kind) {
        case RVItemKind::Text:
            w.i32(it.textStyle);
            w.str(it.text);
            break;
        case RVItemKind::Picture: {
            // An item of kind Picture without a picture still writes a default one, so the reader
            // finds every field it expects.
            static const RVPicture none;
            const RVPicture &pic = it.picture ? *it.picture : none;
            w.bytes(pic.format);
            w.i32(pic.width);
            w.i32(pic.height);
            w.bytes(pic.data);
            w.u8(quint8(it.vAlign));
            break;
        }
        case RVItemKind::Bullet: w.i32(it.imageIndex); break;
        case RVItemKind::Break:
            w.i32(it.breakWidth);
            w.color(it.breakColor);
            break;
        case RVItemKind::Table: {
            static const RVTable none;
            const RVTable &t = it.table ? *it.table : none;
            w.i32(t.rows);
            w.i32(t.cols);
            w.i32(t.borderWidth);
            w.i32(t.cellPadding);
            w.color(t.borderColor);
            // Cells are written row by row with no count of their own; readers take rows × cols
            // cells, so the list must hold exactly that many.
            for (const RVTableCell &c : t.cells) {
                w.i32(c.bestWidth);
                w.color(c.color);
                w.i32(c.rowSpan);
                w.i32(c.colSpan);
                w.u8(cellVAlignCode(c.vAlign));
                w.i32(c.rotation);
                w.u8(c.borders);
                w.i32(c.borderWidth);
                w.color(c.borderColor);
                // 4 says four side lines follow and 0 says none; readItems rejects any other
                // value.
                w.u8(c.hasSideLines() ? 4 : 0);
                if (c.hasSideLines())
                    for (const RVCellLine &l : c.sideLines) {
                        w.i32(l.width);
                        w.color(l.color);
                    }
                writeItems(w, c.items);
            }
            break;
        }
        case RVItemKind::Note: {
            static const RVNote none;
            const RVNote &n = it.note ? *it.note : none;
            w.u8(n.endnote ? 1 : 0);
            w.i32(it.textStyle);
            writeItems(w, n.items);
            break;
        }
        }
    }
}

// A cell's row and column span as stored (row span 0: covered by a merged cell).
struct CellSpan {
    int rows = 1;
    int cols = 1;
    bool covered() const { return rows == 0; }
};

// Every slot belongs to exactly one cell: merged cells lie inside the table and
// cover only slots marked as covered. spanAt(k): the span of cell k, row by row.
template <typename SpanAt>
bool validSpans(int rows, int cols, SpanAt spanAt)
{
    // Callers cap rows × cols at kMaxTableCells before calling, which bounds this vector.
    std::vector<int> owner(size_t(rows) * size_t(cols), 0);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const CellSpan c = spanAt(row * cols + col);
            if (c.covered())
                continue;
            if (c.rows < 1 || c.cols < 1 || c.rows > rows - row || c.cols > cols - col)
                return false;
            for (int r = row; r < row + c.rows; ++r)
                for (int k = col; k < col + c.cols; ++k)
                    if (owner[size_t(r) * cols + k]++ || ((r != row || k != col) && !spanAt(r * cols + k).covered()))
                        return false;
        }
    }
    // A covered slot that no span reaches is still 0 here and fails the table.
    return std::find(owner.begin(), owner.end(), 0) == owner.end();
}

bool validSpans(const RVTable &t)
{
    // t.cells is indexed row by row; readItems passes only tables holding rows × cols cells.
    return validSpans(t.rows, t.cols, [&t](int k) {
        return CellSpan{t.cells[k].rowSpan, t.cells[k].colSpan};
    });
}

// Smallest encoding of one table cell: best width, color, (v2: spans, vertical
// alignment, rotation, borders), empty item list.
int minCellBytes(quint16 version) { return version >= 2 ? 26 : 12; }

// A rotation the view can draw (0, 90, 180 or 270 degrees); any other reads as 0.
int cellRotation(Reader &r)
{
    const qint32 v = r.i32();
    if (v == 0 || v == 90 || v == 180 || v == 270)
        return v;
    r.clamped = true;
    return 0;
}

// Reads one level. On a fault returns false with the items read before it kept.
// A note's text holds no notes of its own.
bool readItems(Reader &r, RVItemList &items, int depth, bool inNote = false)
{
    // Tables in cells and note text each add one level, so a body of tables nested beyond
    // kMaxDepth is rejected.
    if (depth > kMaxDepth)
        return false;
    // Each item takes at least 6 bytes: kind, flags and paragraph number.
    const int n = r.count(6);
    items.reserve(std::min(n, kMaxReserve));
    for (int i = 0; i < n && r.ok; ++i) {
        RVItem it;
        const quint8 kind = r.u8();
        const quint8 flags = r.u8();
        // Version 1 bodies stop at Table; Note kinds exist from version 2 on.
        if (kind > quint8(r.version >= 2 ? RVItemKind::Note : RVItemKind::Table)
            || (inNote && kind == quint8(RVItemKind::Note)))
            return false;
        it.kind = RVItemKind(kind);
        it.newPara = flags & fNewPara;
        it.pageBreakBefore = flags & fPageBreak;
        it.paraNo = r.i32();
        if (flags & fTag) it.tag = r.str();
        if (flags & fCheckpoint) {
            RVCheckpoint cp;
            cp.name = r.str();
            cp.tag = r.str();
            cp.raiseEvent = flags & fRaiseEvent;
            it.checkpoint = cp;
        }
        if (flags & fName) it.name = r.str();
        // A field code above PageCount reads as PageCount and marks the body clamped.
        if (flags & fField) it.field = RVField(r.code(quint8(RVField::PageCount)));
        switch (it.kind) {
        case RVItemKind::Text:
            it.textStyle = r.i32();
            it.text = r.str();
            break;
        case RVItemKind::Picture: {
            auto pic = std::make_shared<RVPicture>();
            pic->format = r.bytes();
            pic->width = r.bounded(0, kMaxPictureSide);
            pic->height = r.bounded(0, kMaxPictureSide);
            pic->data = r.bytes();
            it.picture = std::move(pic);
            // Version 1 pictures have no alignment byte and keep the default.
            if (r.version >= 2)
                it.vAlign = RVVAlign(r.code(quint8(RVVAlign::Bottom)));
            break;
        }
        case RVItemKind::Bullet: it.imageIndex = r.i32(); break;
        case RVItemKind::Break:
            it.breakWidth = r.bounded(0, kMaxRule);
            it.breakColor = r.color();
            break;
        case RVItemKind::Table: {
            auto t = std::make_shared<RVTable>();
            // Rows and columns are read unbounded and checked against the table limits and the
            // bytes left below.
            t->rows = r.i32();
            t->cols = r.i32();
            t->borderWidth = r.bounded(0, kMaxRule);
            t->cellPadding = r.bounded(0, kMaxRule);
            if (r.version >= 2)
                t->borderColor = r.color();
            // Computed in 64 bits so two large counts cannot overflow. In version 2, 3 rows and 4
            // columns make 12 cells, which need at least 12 × 26 = 312 bytes left.
            const qint64 cells = qint64(t->rows) * t->cols;
            if (!r.ok || t->rows < 0 || t->cols < 0 || cells > kMaxTableCells
                || cells * minCellBytes(r.version) > r.remaining())
                return false;
            // Cells are added as they are read: a table of nested tables that
            // declare more than they hold never takes memory for the rest.
            t->cells.reserve(std::min<qint64>(cells, kMaxReserve));
            for (qint64 k = 0; k < cells; ++k) {
                // The cell is added before its fields are read; a failure returns before the table
                // is kept.
                RVTableCell &c = t->cells.emplace_back();
                c.bestWidth = r.bounded(0, kMaxPictureSide);
                c.color = r.color();
                if (r.version >= 2) {
                    // Spans are only checked after every cell is read, by validSpans.
                    c.rowSpan = r.i32();
                    c.colSpan = r.i32();
                    c.vAlign = cellVAlign(r.code(2));
                    c.rotation = cellRotation(r);
                    // Border bits outside rvcsAll are dropped without marking the body clamped.
                    c.borders = r.u8() & rvcsAll;
                }
                if (r.version >= 4) {
                    c.borderWidth = r.bounded(-1, kMaxRule);
                    c.borderColor = r.color();
                }
                // Version 5 adds the side-line byte; older bodies have no side lines.
                if (const quint8 sides = r.version >= 5 ? r.u8() : 0; sides == 4) {
                    for (RVCellLine &l : c.sideLines) {
                        l.width = r.bounded(-1, kMaxRule);
                        l.color = r.color();
                    }
                } else if (sides != 0) {
                    return false;
                }
                // Cell items go one level deeper and keep inNote, so a table inside a note's text
                // still rejects notes.
                if (!r.ok || !readItems(r, c.items, depth + 1, inNote))
                    return false;
            }
            if (!validSpans(*t))
                return false;
            it.table = std::move(t);
            break;
        }
        case RVItemKind::Note: {
            auto note = std::make_shared<RVNote>();
            note->endnote = r.u8() != 0;
            it.textStyle = r.i32();
            // A note's text is read with inNote set, which rejects notes within it.
            if (!r.ok || !readItems(r, note->items, depth + 1, true))
                return false;
            it.note = std::move(note);
            break;
        }
        }
        // Only an item read whole is appended, so on failure items holds exactly the items before
        // it.
        if (!r.ok)
            return false;
        items.append(std::move(it));
    }
    return r.ok;
}

// Writes three chunks, TSTY, PSTY and LSTY; the text and paragraph chunks start with their base
// count, then the style count.
void writeStyles(Writer &w, const RVStyle &style)
{
    qsizetype c = w.beginChunk("TSTY");
    w.u32(quint32(style.baseTextCount()));
    w.u32(quint32(style.textStyles().size()));
    for (const RVTextStyle &s : style.textStyles()) {
        w.str(s.name);
        w.str(s.fontFamily);
        // A size of 10.5 pt is written as 1050.
        w.i32(qRound(s.sizePt * 100));
        w.u8(quint8((s.bold ? sBold : 0) | (s.italic ? sItalic : 0) | (s.underline ? sUnderline : 0)
                    | (s.strikeOut ? sStrike : 0) | (s.jump ? sJump : 0)));
        w.color(s.color);
        w.color(s.backColor);
        w.u8(quint8((s.hidden ? sHidden : 0) | (s.protect ? sProtect : 0) | (s.smallCaps ? sSmallCaps : 0)
                    | (s.doubleUnderline ? sDoubleUnderline : 0)));
        w.u8(quint8(s.vAlign));
        w.i32(s.charSpacing);
        w.i32(s.vShift);
    }
    w.endChunk(c);

    c = w.beginChunk("PSTY");
    w.u32(quint32(style.baseParaCount()));
    w.u32(quint32(style.paraStyles().size()));
    for (const RVParaStyle &s : style.paraStyles()) {
        w.str(s.name);
        w.u32(quint32(s.alignment.toInt()));
        w.i32(s.leftIndent);
        w.i32(s.firstIndent);
        w.i32(s.rightIndent);
        w.i32(s.spaceBefore);
        w.i32(s.spaceAfter);
        w.i32(s.lineSpacing);
        w.u8(s.keepTogether ? pKeepTogether : 0);
        w.color(s.backColor);
        w.i32(s.border.width);
        w.color(s.border.color);
        w.i32(s.border.padding);
        w.i32(s.listNo);
        w.i32(s.listLevel);
        w.u32(quint32(s.tabs.size()));
        for (const RVTabStop &t : s.tabs) {
            w.i32(t.position);
            w.u8(t.align);
        }
        w.u8(s.lineRule);
        w.i32(s.lineTwips);
    }
    w.endChunk(c);

    c = w.beginChunk("LSTY");
    w.u32(quint32(style.listStyles().size()));
    for (const RVListStyle &l : style.listStyles()) {
        w.u8(quint8(l.kind));
        w.i32(l.indent);
        w.i32(l.startFrom);
    }
    w.endChunk(c);
}

bool readTextStyles(Reader &r, RVStyle &style)
{
    // The style list is built apart and replaces the document's only when the whole chunk read, so
    // a failed chunk leaves the styles untouched.
    const int base = int(r.u32());
    const int n = r.count(19);
    QList<RVTextStyle> list;
    for (int i = 0; i < n && r.ok; ++i) {
        RVTextStyle s;
        s.name = r.str();
        s.fontFamily = r.str();
        // The size is at least 1 pt: the lowest accepted value, 100, divides to 1.0.
        s.sizePt = r.bounded(100, kMaxFontSize) / 100.0;
        const quint8 f = r.u8();
        s.bold = f & sBold;
        s.italic = f & sItalic;
        s.underline = f & sUnderline;
        s.strikeOut = f & sStrike;
        s.jump = f & sJump;
        s.color = r.color();
        s.backColor = r.color();
        if (r.version >= 2) {
            const quint8 f2 = r.u8();
            s.hidden = f2 & sHidden;
            s.protect = f2 & sProtect;
            s.smallCaps = f2 & sSmallCaps;
            s.doubleUnderline = f2 & sDoubleUnderline;
            s.vAlign = RVTextStyle::VAlign(r.code(RVTextStyle::Superscript));
            s.charSpacing = r.bounded(-kMaxCharSpacing, kMaxCharSpacing);
            s.vShift = r.bounded(-kMaxBaselineShift, kMaxBaselineShift);
        }
        list.append(s);
    }
    if (!r.ok)
        return false;
    style.textStyles() = list;
    // Only the text base count changes; the paragraph base count stays as it is.
    style.setBaseCounts(base, style.baseParaCount());
    return true;
}

QList<RVTabStop> readTabStops(Reader &r)
{
    // Every declared stop is read so the reader stays in step, but only the first kMaxCount are
    // kept; clamped is set when any is dropped or tidy changes the list.
    const int n = r.count(5);
    QList<RVTabStop> stops;
    stops.reserve(std::min(n, RVTabStop::kMaxCount));
    for (int i = 0; i < n && r.ok; ++i) {
        RVTabStop t;
        t.position = r.i32();
        t.align = RVTabStop::Align(r.u8());
        if (i < RVTabStop::kMaxCount)
            stops.append(t);
    }
    QList<RVTabStop> tidy = RVTabStop::tidy(stops);
    if (n > RVTabStop::kMaxCount || tidy != stops)
        r.clamped = true;
    return tidy;
}

bool readParaStyles(Reader &r, RVStyle &style)
{
    const int base = int(r.u32());
    // Like readTextStyles, the list replaces the document's only when the whole chunk read.
    const int n = r.count(28);
    QList<RVParaStyle> list;
    for (int i = 0; i < n && r.ok; ++i) {
        RVParaStyle s;
        s.name = r.str();
        const quint32 alignment = r.u32();
        // Only horizontal bits are kept; AlignLeft|AlignTop (0x21) reads as AlignLeft (0x1) and
        // marks the body clamped.
        s.alignment = Qt::Alignment(int(alignment & Qt::AlignHorizontal_Mask));
        if (quint32(s.alignment.toInt()) != alignment)
            r.clamped = true;
        s.leftIndent = r.bounded(-kMaxTwips, kMaxTwips);
        s.firstIndent = r.bounded(-kMaxTwips, kMaxTwips);
        s.rightIndent = r.bounded(-kMaxTwips, kMaxTwips);
        s.spaceBefore = r.bounded(-kMaxTwips, kMaxTwips);
        s.spaceAfter = r.bounded(-kMaxTwips, kMaxTwips);
        if (r.version >= 2) {
            s.lineSpacing = r.bounded(kMinLineSpacing, kMaxLineSpacing);
            s.keepTogether = r.u8() & pKeepTogether;
            s.backColor = r.color();
            s.border.width = r.bounded(0, kMaxRule);
            s.border.color = r.color();
            s.border.padding = r.bounded(0, kMaxTwips);
            s.listNo = r.bounded(-1, std::numeric_limits<qint32>::max()); // checked against the lists once read
            s.listLevel = r.bounded(0, kMaxListLevel);
        }
        // Tab stops exist from version 3, line rules from version 4; older bodies keep the
        // defaults.
        if (r.version >= 3)
            s.tabs = readTabStops(r);
        if (r.version >= 4) {
            s.lineRule = RVParaStyle::LineRule(r.code(RVParaStyle::Exactly));
            s.lineTwips = r.bounded(0, kMaxTwips);
        }
        list.append(s);
    }
    if (!r.ok)
        return false;
    style.paraStyles() = list;
    style.setBaseCounts(style.baseTextCount(), base);
    return true;
}

// A page the view can lay out: a size between an inch and a hundred inches, and
// margins that leave room for text.

bool readListStyles(Reader &r, RVStyle &style)
{
    // Each list style takes 9 bytes: kind 1, indent 4, start 4.
    const int n = r.count(9);
    QList<RVListStyle> list;
    for (int i = 0; i < n && r.ok; ++i) {
        RVListStyle l;
        l.kind = RVListStyle::Kind(r.code(RVListStyle::UpperRoman));
        l.indent = r.bounded(0, kMaxTwips);
        l.startFrom = r.bounded(0, kMaxListStart);
        list.append(l);
    }
    if (!r.ok)
        return false;
    style.listStyles() = list;
    return true;
}

// A chunk holding one item list; load reads HEAD, FOOT and ITEM chunks this way.
void writeLevel(Writer &w, const char id[4], const RVItemList &items)
{
    const qsizetype c = w.beginChunk(id);
    writeItems(w, items);
    w.endChunk(c);
}

// Skips a "str" or a byte block; false when the body ends first.
bool skipBytes(Reader &r) { return r.span(r.u32()) != nullptr; }

} // namespace

// Reads item lists as readItems does, with the same checks, but keeps only
// the texts, joined into runs.
class TextRuns::Walk
{
public:
    // Keeps references to the run and to visit, so both must outlive the walk; scan holds them for
    // its whole call.
    Walk(Run &run, const std::function<bool(const Run &)> &visit) : m_run(run), m_visit(visit) {}

    // False on a fault (where readItems fails) or when visit stopped.
    bool items(Reader &r, int depth, bool inNote)
    {
        if (depth > kMaxDepth)
            return false;
        // The same limits as readItems, so a body scan accepts whatever load reads without a
        // fault.
        const int n = r.count(6);
        for (int i = 0; i < n && r.ok; ++i) {
            const quint8 kind = r.u8();
            const quint8 flags = r.u8();
            if (kind > quint8(r.version >= 2 ? RVItemKind::Note : RVItemKind::Table)
                || (inNote && kind == quint8(RVItemKind::Note)))
                return false;
            // A non-text item, or a text item that starts a paragraph, first ends the current run.
            // Text "ab" and "cd" followed by a picture reach visit as one run "abcd".
            if ((kind != quint8(RVItemKind::Text) || (flags & fNewPara)) && !flush())
                return false;
            r.i32(); // paragraph style
            if (flags & fTag) skipBytes(r);
            if (flags & fCheckpoint) {
                skipBytes(r);
                skipBytes(r);
            }
            if (flags & fName) skipBytes(r);
            if (flags & fField) r.u8();
            switch (RVItemKind(kind)) {
            case RVItemKind::Text: {
                r.i32(); // text style
                const quint32 len = r.u32();
                const char *text = r.span(len);
                if (text && !inNote) { // a note's text is not searched where the note stands
                    // m_ends marks each item's end, so text() decodes each item's bytes on its
                    // own.
                    m_run.m_bytes.append(text, len);
                    m_run.m_ends.push_back(m_run.m_bytes.size());
                }
                break;
            }
            case RVItemKind::Picture:
                skipBytes(r); // format
                r.i32();
                r.i32();
                skipBytes(r); // the picture's bytes
                if (r.version >= 2)
                    r.u8();
                break;
            case RVItemKind::Bullet: r.i32(); break;
            case RVItemKind::Break:
                r.i32();
                r.u32();
                break;
            // Table cells are walked as their own lists; each cell's text ends its run at the
            // cell's end.
            case RVItemKind::Table:
                if (!table(r, depth, inNote))
                    return false;
                break;
            case RVItemKind::Note:
                r.u8();
                r.i32();
                if (!r.ok || !items(r, depth + 1, true))
                    return false;
                break;
            }
            if (!r.ok)
                return false;
        }
        // Flushing at the end of each list ends a cell's or a note's run there instead of joining
        // it with text after the table.
        return r.ok && flush();
    }

private:
    // Takes the same table checks as readItems, and keeps only the spans for validSpans.
    bool table(Reader &r, int depth, bool inNote)
    {
        const qint32 rows = r.i32();
        const qint32 cols = r.i32();
        r.i32(); // border width
        r.i32(); // cell padding
        if (r.version >= 2)
            r.u32();
        const qint64 cells = qint64(rows) * cols;
        if (!r.ok || rows < 0 || cols < 0 || cells > kMaxTableCells || cells * minCellBytes(r.version) > r.remaining())
            return false;
        std::vector<CellSpan> spans;
        spans.reserve(size_t(std::min<qint64>(cells, kMaxReserve)));
        for (qint64 k = 0; k < cells; ++k) {
            CellSpan &span = spans.emplace_back();
            r.i32(); // best width
            r.u32(); // color
            if (r.version >= 2) {
                span.rows = r.i32();
                span.cols = r.i32();
                r.u8();  // vertical alignment
                r.i32(); // rotation
                r.u8();  // borders
            }
            if (r.version >= 4) {
                r.i32();
                r.u32();
            }
            if (const quint8 sides = r.version >= 5 ? r.u8() : 0; sides == 4) {
                for (int side = 0; side < 4; ++side) {
                    r.i32();
                    r.u32();
                }
            } else if (sides != 0) {
                return false;
            }
            if (!r.ok || !items(r, depth + 1, inNote))
                return false;
        }
        return validSpans(rows, cols, [&spans](int k) { return spans[size_t(k)]; });
    }

    bool flush()
    {
        // An empty run is never passed to visit; visit returning false stops the walk, and the run
        // is cleared either way.
        const bool go = m_run.m_bytes.isEmpty() || m_visit(m_run);
        m_run.clear();
        return go;
    }

    Run &m_run;
    const std::function<bool(const Run &)> &m_visit;
};

void TextRuns::Run::clear()
{
    m_bytes.truncate(0); // the room is kept for the next run
    m_ends.clear();
    // The cached text is rebuilt on the next text() call.
    m_decoded = false;
}

const QString &TextRuns::Run::text() const
{
    // Decoded once per run and cached until clear; each item's bytes are decoded separately, as
    // readItems decodes each string.
    if (!m_decoded) {
        m_text.truncate(0);
        qsizetype from = 0;
        for (const qsizetype end : m_ends) {
            m_text += Utf8Text::Decode(m_bytes.constData() + from, end - from);
            from = end;
        }
        m_decoded = true;
    }
    return m_text;
}

// True when the walk ended or nothing could be loaded (not a body, or a newer version); false on a
// fault or when visit stopped.
bool TextRuns::scan(const QByteArray &body, const std::function<bool(const Run &run)> &visit)
{
    m_run.clear();
    if (!isBody(body))
        return true; // loads no items
    Reader head(body.constData() + sizeof kMagic, body.constData() + body.size());
    const quint16 version = head.u16();
    if (version > kVersion)
        return true; // loads no items
    const char *p = body.constData() + sizeof kMagic + 2;
    const char *end = body.constData() + body.size();
    Walk walk(m_run, visit);
    // The chunks as load() steps over them; only the item lists are read.
    while (p < end) {
        Reader chunk(p, end);
        const char *id = chunk.span(4);
        const quint32 len = chunk.u32();
        // A chunk whose declared length runs past the end fails the scan, where load keeps the
        // items of a cut ITEM chunk.
        if (!chunk.ok || len > chunk.remaining())
            return false;
        const char *payload = chunk.span(len);
        // Only ITEM chunks are walked; header, footer and other chunks are stepped over.
        if (std::memcmp(id, "ITEM", 4) == 0) {
            Reader r(payload, payload + len, version);
            if (!walk.items(r, 0, false))
                return false;
        }
        p = payload + len;
    }
    return true;
}

// A bare item list: the u16 version, then the items, with no mark and no chunks.
QByteArray saveItems(const RVItemList &items)
{
    Writer w;
    w.u16(kVersion);
    writeItems(w, items);
    return w.out;
}

// items is cleared first, so after a failure it holds the items read before it.
bool loadItems(const QByteArray &bytes, RVItemList &items)
{
    Reader head(bytes.constData(), bytes.constData() + bytes.size());
    const quint16 version = head.u16();
    if (!head.ok || version > kVersion)
        return false;
    Reader r(bytes.constData() + 2, bytes.constData() + bytes.size(), version);
    items.clear();
    // Bytes left after the list fail the load.
    return readItems(r, items, 0) && r.atEnd();
}

bool isBody(const QByteArray &bytes)
{
    // A body holds at least the mark plus the 2-byte version.
    return bytes.size() >= qsizetype(sizeof kMagic) + 2 && std::memcmp(bytes.constData(), kMagic, sizeof kMagic) == 0;
}

// Chunks go out as PAGE, PGHF, styles, BACK only for a valid background, HEAD and FOOT only when
// not empty, and ITEM last. PSTY comes before LSTY, which is why list numbers are checked after
// every chunk.
QByteArray save(const RVDocument &doc)
{
    Writer w;
    w.out.reserve(4096);
    w.out.append(kMagic, sizeof kMagic);
    w.u16(kVersion);

    qsizetype c = w.beginChunk("PAGE");
    const RVPageSetup &p = doc.pageSetup();
    for (int v : {p.width, p.height, p.leftMargin, p.topMargin, p.rightMargin, p.bottomMargin})
        w.i32(v);
    w.endChunk(c);
    c = w.beginChunk("PGHF");
    w.i32(p.headerDistance);
    w.i32(p.footerDistance);
    w.endChunk(c);

    writeStyles(w, doc.style());

    if (doc.background().isValid()) {
        c = w.beginChunk("BACK");
        w.color(doc.background());
        w.endChunk(c);
    }
    if (!doc.header().isEmpty())
        writeLevel(w, "HEAD", doc.header());
    if (!doc.footer().isEmpty())
        writeLevel(w, "FOOT", doc.footer());
    writeLevel(w, "ITEM", doc.items());
    return w.out;
}

// Reads chunks in any order and steps over unknown ids. Returns NotABody when no item list loaded,
// Damaged when items loaded before a fault, Oversized when any value was cut, and Loaded
// otherwise. The document may already be changed when a fault is found.
LoadStatus load(const QByteArray &body, RVDocument &doc)
{
    if (!isBody(body))
        return LoadStatus::NotABody;
    Reader head(body.constData() + sizeof kMagic, body.constData() + body.size());
    const quint16 version = head.u16();
    if (version > kVersion)
        return LoadStatus::NotABody;
    const char *p = body.constData() + sizeof kMagic + 2;
    const char *end = body.constData() + body.size();
    bool haveItems = false;
    bool oversized = false;
    // Items before a fault stay loaded, so a damaged body shows its sound part.
    auto cutShort = [&] { return haveItems && !doc.items().isEmpty() ? LoadStatus::Damaged : LoadStatus::NotABody; };
    while (p < end) {
        Reader chunk(p, end);
        const char *id = chunk.span(4);
        quint32 len = chunk.u32();
        if (!chunk.ok)
            return cutShort();
        // A body cut short still shows the items that are there.
        const bool truncated = len > chunk.remaining();
        // Only an ITEM chunk may run past the end: its payload is cut to what is left, the items
        // read before the cut stay, and the load ends as Damaged.
        if (truncated && std::memcmp(id, "ITEM", 4) != 0)
            return cutShort();
        len = std::min<qint64>(len, chunk.remaining());
        const char *payload = chunk.span(len);
        Reader r(payload, payload + len, version);
        if (std::memcmp(id, "PAGE", 4) == 0) {
            // The six page values replace the document's only when all pass isSanePage; otherwise
            // the old page stays and the body counts as clamped.
            RVPageSetup ps = doc.pageSetup();
            for (int *v : {&ps.width, &ps.height, &ps.leftMargin, &ps.topMargin, &ps.rightMargin, &ps.bottomMargin})
                *v = r.i32();
            if (RVLimits::isSanePage(ps))
                doc.pageSetup() = ps;
            else
                r.clamped = true;
        } else if (std::memcmp(id, "PGHF", 4) == 0) {
            doc.pageSetup().headerDistance = r.bounded(0, kMaxTwips);
            doc.pageSetup().footerDistance = r.bounded(0, kMaxTwips);
        } else if (std::memcmp(id, "TSTY", 4) == 0) {
            // A failed style read leaves r.ok false, and the check after the chunk ends the load.
            readTextStyles(r, doc.style());
        } else if (std::memcmp(id, "PSTY", 4) == 0) {
            readParaStyles(r, doc.style());
        } else if (std::memcmp(id, "LSTY", 4) == 0) {
            readListStyles(r, doc.style());
        } else if (std::memcmp(id, "BACK", 4) == 0) {
            doc.setBackground(r.color());
        } else if (std::memcmp(id, "HEAD", 4) == 0 || std::memcmp(id, "FOOT", 4) == 0) {
            // The ids differ in their first byte, so 'H' selects the header.
            RVItemList &level = id[0] == 'H' ? doc.header() : doc.footer();
            level.clear();
            if (!readItems(r, level, 0))
                return cutShort();
        } else if (std::memcmp(id, "ITEM", 4) == 0) {
            doc.items().clear();
            const bool whole = readItems(r, doc.items(), 0);
            haveItems = true;
            if (!whole || truncated)
                return cutShort();
            oversized = oversized || r.clamped;
        }
        // A chunk too short for its fixed fields ends the load.
        if (!r.ok)
            return cutShort();
        oversized = oversized || r.clamped;
        // Payload bytes beyond what was read are skipped, since the next chunk starts at the
        // declared length.
        p = payload + len;
    }
    // A body without an ITEM chunk does not load as a body.
    if (!haveItems)
        return LoadStatus::NotABody;
    // A paragraph style names a list the body does not hold: no list.
    const qsizetype lists = doc.style().listStyles().size();
    // A list number at or past the list count becomes -1 and marks the body oversized; with 2 list
    // styles, listNo 2 is reset.
    for (RVParaStyle &s : doc.style().paraStyles())
        if (s.listNo >= lists) {
            s.listNo = -1;
            oversized = true;
        }
    return oversized ? LoadStatus::Oversized : LoadStatus::Loaded;
}

} // namespace RVBodyFormat
