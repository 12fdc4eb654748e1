#include "platform/richview/RVLimits.h"

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVPageLanguage.h"

#include <QRect>
#include <QStringList>

namespace RVLimits {
namespace {

// A cut this close to the limit may move back to a space.
constexpr int kWordSearch = 256;

qsizetype length(const RVItem &it) { return it.isText() ? it.text.size() : 1; }

bool needsSplit(const RVItemList &items)
{
    qsizetype len = 0, count = 0;
    for (const RVItem &it : items) {
        if (it.newPara)
            len = count = 0;
        len += length(it);
        if (len > kMaxParagraphChars || ++count > kMaxParagraphItems)
            return true;
        if (it.table)
            for (const RVTableCell &c : it.table->cells)
                if (needsSplit(c.items))
                    return true;
        if (it.note && needsSplit(it.note->items))
            return true;
    }
    return false;
}

// Where to end a piece of at most `room` characters of text from `from`.
qsizetype cutAt(QStringView text, qsizetype from, qsizetype room)
{
    qsizetype end = from + room;
    if (end >= text.size())
        return text.size();
    for (qsizetype i = end; i > end - kWordSearch && i > from; --i)
        if (text[i - 1] == u' ')
            return i;
    if (end > from && text[end - 1].isHighSurrogate())
        --end;
    return end;
}

} // namespace

bool isSanePage(const RVPageSetup &p)
{
    auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    return within(p.width, kMinPageTwips, kMaxPageTwips) && within(p.height, kMinPageTwips, kMaxPageTwips)
        && p.leftMargin >= 0 && p.rightMargin >= 0 && p.topMargin >= 0 && p.bottomMargin >= 0
        && qint64(p.leftMargin) + p.rightMargin <= p.width - kMinPageTwips / 2
        && qint64(p.topMargin) + p.bottomMargin <= p.height - kMinPageTwips / 2;
}

int splitLongParagraphs(RVItemList &items)
{
    if (!needsSplit(items))
        return 0;
    int split = 0;
    RVItemList out;
    out.reserve(items.size());
    qsizetype len = 0, count = 0;
    bool counted = false;
    for (RVItem &it : items) {
        if (it.newPara) {
            len = count = 0;
            counted = false;
        } else if (count >= kMaxParagraphItems) {
            it.newPara = true;
            it.pageBreakBefore = false;
            len = count = 0;
            if (!counted) {
                ++split;
                counted = true;
            }
        }
        ++count;
        if (it.table)
            for (RVTableCell &c : it.tableForEdit().cells)
                split += splitLongParagraphs(c.items);
        if (it.note && needsSplit(it.note->items)) {
            auto note = std::make_shared<RVNote>(*it.note);
            split += splitLongParagraphs(note->items);
            it.note = std::move(note);
        }
        if (!it.isText() || len + it.text.size() <= kMaxParagraphChars) {
            len += length(it);
            out.append(std::move(it));
            continue;
        }
        if (!counted) {
            ++split;
            counted = true;
        }
        const QString text = std::move(it.text);
        qsizetype from = 0;
        bool emitted = false, startPara = false;
        while (from < text.size()) {
            if (len >= kMaxParagraphChars) {
                len = 0;
                startPara = true;
            }
            const qsizetype end = cutAt(text, from, kMaxParagraphChars - len);
            if (end == from) { // nothing fits before the limit: the rest starts a paragraph
                len = kMaxParagraphChars;
                continue;
            }
            RVItem piece = it;
            piece.text = text.mid(from, end - from);
            if (startPara) {
                piece.newPara = true;
                piece.pageBreakBefore = false;
                count = 1;
            }
            if (emitted)
                piece.checkpoint.reset();
            out.append(std::move(piece));
            emitted = true;
            len += end - from;
            from = end;
            if (from < text.size())
                len = kMaxParagraphChars;
        }
    }
    items = std::move(out);
    return split;
}

namespace {

bool plainText(const RVItem &it)
{
    return it.isText() && !it.checkpoint && it.field == RVField::None;
}

// The items of a cell merged into `to`: the first paragraph of `from` goes on
// the last paragraph of `to` after a space (one text item where both are plain
// text of one style), so that merging keeps paragraphs and items few.
void appendCell(RVTableCell &to, const RVTableCell &from)
{
    if (from.items.isEmpty())
        return;
    if (to.items.isEmpty()) {
        to.items = from.items;
        return;
    }
    const RVItem &first = from.items.first();
    RVItem &last = to.items.last();
    qsizetype rest = 0;
    if (plainText(first) && plainText(last) && first.textStyle == last.textStyle && first.tag == last.tag) {
        last.text += u' ' + first.text;
        rest = 1;
    } else if (plainText(last) && (first.isText() || first.kind == RVItemKind::Picture)) {
        last.text += u' ';
        to.items.append(first);
        to.items.last().newPara = false;
        to.items.last().pageBreakBefore = false;
        rest = 1;
    }
    to.items.append(from.items.mid(rest));
}

// The cells of a table whose columns are merged in groups: each cell covers the
// groups of its columns (a span over merged columns spans the merged ones), and
// cells whose slots meet (neighbours in one group, a span starting inside a
// group) become one cell over the box around them all.
class ColumnMerge
{
public:
    explicit ColumnMerge(const RVTable &wide) : m_wide(wide), m_owner(qsizetype(wide.rows) * kMaxTableColumns, -1)
    {
        for (int row = 0; row < wide.rows; ++row)
            for (int col = 0; col < wide.cols; ++col) {
                const RVTableCell &cell = wide.cell(row, col);
                if (cell.isCovered() || cell.colSpan <= 0)
                    continue;
                const int lastRow = std::min(wide.rows - 1, row + std::max(1, cell.rowSpan) - 1);
                const int lastCol = std::min(wide.cols - 1, col + std::max(1, cell.colSpan) - 1);
                m_cells.append({row, col, QRect(QPoint(group(col), row), QPoint(group(lastCol), lastRow))});
            }
        m_parent.resize(m_cells.size());
        m_box.resize(m_cells.size());
        m_scanned.resize(m_cells.size());
        QList<int> work;
        work.reserve(m_cells.size());
        for (int i = 0; i < m_cells.size(); ++i) {
            m_parent[i] = i;
            m_box[i] = m_cells[i].area;
            work.append(i);
        }
        // A group's box claims its slots; meeting another group joins the two,
        // and the slots of the grown box not looked at yet are looked at. A
        // joined group keeps the larger of the two parts already looked at, so
        // that a box growing a row at a time is not walked whole each time.
        while (!work.isEmpty()) {
            int root = find(work.takeLast());
            const QRect box = m_box[root];
            if (m_scanned[root] == box)
                continue;
            const QList<QRect> parts = outside(box, m_scanned[root]);
            m_scanned[root] = box;
            for (const QRect &part : parts)
                for (int y = part.top(); y <= part.bottom(); ++y)
                    for (int x = part.left(); x <= part.right(); ++x) {
                        int &slot = m_owner[qsizetype(y) * kMaxTableColumns + x];
                        if (slot < 0) {
                            slot = root;
                            continue;
                        }
                        const int other = find(slot);
                        if (other == root)
                            continue;
                        const QRect joined = m_box[root] | m_box[other];
                        const QRect looked = area(m_scanned[root]) >= area(m_scanned[other]) ? m_scanned[root] : m_scanned[other];
                        m_parent[std::max(root, other)] = std::min(root, other);
                        root = std::min(root, other);
                        m_box[root] = joined;
                        m_scanned[root] = looked;
                    }
            if (m_scanned[root] != m_box[root])
                work.append(root);
        }
    }

    RVTable narrow() const
    {
        RVTable narrow(m_wide.rows, kMaxTableColumns);
        narrow.borderWidth = m_wide.borderWidth;
        narrow.cellPadding = m_wide.cellPadding;
        narrow.borderColor = m_wide.borderColor;
        for (RVTableCell &c : narrow.cells)
            c.items = {RVItem{}}; // a slot no cell covered (a table with holes)
        // Cells in reading order: a group's first gives the merged cell its look.
        for (int i = 0; i < m_cells.size(); ++i) {
            const int root = find(i);
            const QRect box = m_box[root];
            const RVTableCell &from = m_wide.cell(m_cells[i].row, m_cells[i].col);
            RVTableCell &to = narrow.cell(box.top(), box.left());
            if (root == i) {
                for (int y = box.top(); y <= box.bottom(); ++y)
                    for (int x = box.left(); x <= box.right(); ++x) {
                        RVTableCell &covered = narrow.cell(y, x);
                        covered.items.clear();
                        covered.rowSpan = covered.colSpan = 0;
                    }
                to = from;
                to.rowSpan = box.height();
                to.colSpan = box.width();
                to.bestWidth = 0;
            } else {
                appendCell(to, from);
            }
        }
        return narrow;
    }

private:
    struct Cell {
        int row, col;
        QRect area; // in the narrow table: x the merged column, y the row
    };

    int group(int col) const { return int(qint64(col) * kMaxTableColumns / m_wide.cols); }

    static qint64 area(const QRect &r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); }

    // The parts of box outside inner (empty, or inside box).
    static QList<QRect> outside(const QRect &box, const QRect &inner)
    {
        if (inner.isEmpty())
            return {box};
        QList<QRect> parts;
        if (inner.top() > box.top())
            parts.append(QRect(QPoint(box.left(), box.top()), QPoint(box.right(), inner.top() - 1)));
        if (inner.bottom() < box.bottom())
            parts.append(QRect(QPoint(box.left(), inner.bottom() + 1), QPoint(box.right(), box.bottom())));
        if (inner.left() > box.left())
            parts.append(QRect(QPoint(box.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())));
        if (inner.right() < box.right())
            parts.append(QRect(QPoint(inner.right() + 1, inner.top()), QPoint(box.right(), inner.bottom())));
        return parts;
    }

    int find(int i) const
    {
        while (m_parent[i] != i)
            i = m_parent[i] = m_parent[m_parent[i]];
        return i;
    }

    const RVTable &m_wide;
    QList<Cell> m_cells;
    mutable QList<int> m_parent; // union-find over m_cells; a group's root is its first cell in reading order
    QList<QRect> m_box;  // per root: the box of the group's slots
    QList<QRect> m_scanned; // per root: the part of its box whose slots were looked at
    QList<int> m_owner;  // per narrow slot: a cell of the group covering it, -1 for none yet
};

bool holdsTables(const RVTable &table)
{
    for (const RVTableCell &c : table.cells)
        for (const RVItem &it : c.items)
            if (it.table)
                return true;
    return false;
}

} // namespace

int mergeWideTables(RVItemList &items)
{
    int merged = 0;
    for (RVItem &it : items) {
        if (!it.table)
            continue;
        if (it.table->cols > kMaxTableColumns) {
            merged += it.table->cols - kMaxTableColumns;
            it.table = std::make_shared<RVTable>(ColumnMerge(*it.table).narrow());
        }
        if (holdsTables(*it.table))
            for (RVTableCell &c : it.tableForEdit().cells)
                merged += mergeWideTables(c.items);
    }
    return merged;
}

QString breakLongLines(const QString &text, int *split)
{
    QString out;
    qsizetype copied = 0, lineStart = 0;
    int broken = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n')
            continue;
        if (i - lineStart > kMaxParagraphChars) {
            ++broken;
            for (qsizetype from = lineStart; from < i;) {
                const qsizetype end = cutAt(QStringView(text).left(i), from, kMaxParagraphChars);
                out += QStringView(text).mid(copied, end - copied);
                if (end < i)
                    out += u'\n';
                copied = from = end;
            }
        }
        lineStart = i + 1;
    }
    if (split)
        *split = broken;
    if (broken == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

void edgeParagraphs(const RVItemList &items, ParaSize *first, ParaSize *last, bool *single)
{
    *first = *last = {};
    *single = true;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0 && items[i].newPara) {
            *single = false;
            *last = {};
        }
        *last = *last + ParaSize{length(items[i]), 1};
        if (*single)
            *first = *last;
    }
}

void edgeLines(const QString &text, ParaSize *first, ParaSize *last, bool *single)
{
    const qsizetype head = text.indexOf(u'\n');
    *single = head < 0;
    const qsizetype tail = *single ? text.size() : text.size() - text.lastIndexOf(u'\n') - 1;
    *first = {*single ? text.size() : head, (*single ? text.size() : head) > 0 ? 1 : 0};
    *last = {tail, tail > 0 ? 1 : 0};
}

PasteSeams pasteSeams(ParaSize before, ParaSize first, ParaSize last, bool single, ParaSize after)
{
    PasteSeams s;
    if (!single) {
        s.breakBefore = !(before + first).fits();
        s.breakAfter = !(last + after).fits();
    } else if (!(before + first + after).fits()) {
        // One paragraph: it ends where the parts still fit, or starts, or both.
        s.breakAfter = (before + first).fits();
        s.breakBefore = !s.breakAfter;
        if (s.breakBefore && !(first + after).fits())
            s.breakAfter = true;
    }
    // An empty part needs no paragraph of its own.
    s.breakBefore = s.breakBefore && before.chars > 0;
    s.breakAfter = s.breakAfter && after.chars > 0;
    return s;
}

} // namespace RVLimits

bool RVCuts::any() const
{
    return columnsMerged || cellsMerged || tablesSplit || formatsDropped || paragraphsSplit || picturesShrunk || levelsFlattened
        || valuesClamped || partsDropped || cellsAsText;
}

RVCuts &RVCuts::operator+=(const RVCuts &o)
{
    columnsMerged += o.columnsMerged;
    cellsMerged += o.cellsMerged;
    tablesSplit += o.tablesSplit;
    formatsDropped += o.formatsDropped;
    paragraphsSplit += o.paragraphsSplit;
    picturesShrunk += o.picturesShrunk;
    levelsFlattened += o.levelsFlattened;
    valuesClamped += o.valuesClamped;
    partsDropped += o.partsDropped;
    cellsAsText += o.cellsAsText;
    return *this;
}

QString RVCuts::describe() const
{
    using T = RVPageLanguage::Text;
    QStringList parts;
    const auto add = [&](int count, T text) {
        if (count > 0)
            parts << RVPageLanguage::text(text).arg(count);
    };
    add(columnsMerged, T::CutColumnsMerged);
    add(cellsMerged, T::CutCellsMerged);
    add(tablesSplit, T::CutTablesSplit);
    add(formatsDropped, T::CutFormatsDropped);
    add(paragraphsSplit, T::CutParagraphsSplit);
    add(picturesShrunk, T::CutPicturesShrunk);
    add(levelsFlattened, T::CutLevelsFlattened);
    add(valuesClamped, T::CutValuesClamped);
    add(partsDropped, T::CutPartsDropped);
    add(cellsAsText, T::CutCellsAsText);
    if (parts.isEmpty())
        return {};
    return RVPageLanguage::text(T::FileCut).arg(parts.join(QStringLiteral(", ")));
}
