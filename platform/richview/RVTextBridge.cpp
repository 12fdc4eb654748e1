#include "platform/richview/RVTextBridge.h"

#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVTextWidths.h"
#include "platform/richview/RVUnits.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QScopeGuard>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <limits>
#include <unordered_map>

using namespace RVTextBridge;

const QList<int> *RVItemMap::find(const RVDataPath &path) const
{
    auto it = m_levels.constFind(RVPath::toString(path));
    return it == m_levels.constEnd() ? nullptr : &*it;
}

namespace {

// Parts of one text item that differ only in carrying layout breaks: a
// replacement or paste with zero-width spaces of its own inside a long run.
bool sameExceptLayoutBreak(QTextCharFormat a, QTextCharFormat b)
{
    if (!a.hasProperty(LayoutBreak) && !b.hasProperty(LayoutBreak))
        return false;
    a.clearProperty(LayoutBreak);
    b.clearProperty(LayoutBreak);
    return a == b;
}

double px(int twips) { return RVUnits::twipsToPixels(twips); }

void setItemProps(QTextFormat &f, const RVItem &it, int serial)
{
    f.setProperty(ItemSerial, serial);
    f.setProperty(ItemKindProp, int(it.kind));
    if (!it.tag.isEmpty())
        f.setProperty(ItemTag, it.tag);
    if (!it.name.isEmpty())
        f.setProperty(ItemName, it.name);
    if (it.field != RVField::None)
        f.setProperty(FieldKind, int(it.field));
    if (it.kind == RVItemKind::Note && it.note) {
        f.setProperty(NoteBody, RVBodyFormat::saveItems(it.note->items));
        f.setProperty(NoteEndnote, it.note->endnote);
    }
    if (it.checkpoint) {
        f.setProperty(HasCheckpoint, true);
        f.setProperty(CheckpointName, it.checkpoint->name);
        f.setProperty(CheckpointTag, it.checkpoint->tag);
        f.setProperty(CheckpointRaise, it.checkpoint->raiseEvent);
    }
}

void readItemProps(const QTextFormat &f, RVItem &it)
{
    it.tag = f.stringProperty(ItemTag);
    it.name = f.stringProperty(ItemName);
    it.field = RVField(qBound(0, f.intProperty(FieldKind), int(RVField::PageCount)));
    if (f.boolProperty(HasCheckpoint))
        it.checkpoint = RVCheckpoint{f.stringProperty(CheckpointName), f.stringProperty(CheckpointTag),
                                     f.boolProperty(CheckpointRaise)};
}

// Where the building of a level of items stands.
struct LevelState {
    QList<int> positions;
    bool fresh = true; // the cursor stands in an empty block no item uses yet
    bool afterTable = false;
    double spaceAfter = -1; // the space after the paragraph before, -1 when a table or nothing is before
};

class Builder
{
public:
    Builder(QTextDocument *doc, Context &ctx, RVItemMap &map) : m_doc(doc), m_ctx(ctx), m_map(map)
    {
        for (int i = 0; i < ctx.style->textStyles().size(); ++i)
            m_textFormats.append(textFormat(*ctx.style, i));
    }

    // c stands in an empty block that no item uses yet.
    void level(QTextCursor &c, const RVItemList &items, const RVDataPath &path)
    {
        // A local list: the map's hash may grow (and move) while cells are built.
        LevelState state;
        state.positions.reserve(items.size());
        markPlaceholder(c);
        for (int i = 0; i < items.size(); ++i)
            item(c, items, i, path, state);
        m_map.level(path) = state.positions;
    }

    // Item i of a level; tables are built whole.
    void item(QTextCursor &c, const RVItemList &items, int i, const RVDataPath &path, LevelState &state)
    {
        const RVItem &it = items[i];
        const int serial = serialOf(it, i);
        bool &fresh = state.fresh;
        QList<int> &positions = state.positions;
        if (it.kind == RVItemKind::Table) {
            const RVTable &t = *it.table;
            positions.append(tableRows(c, it, path, i, fresh, 0, t.rows, tableFormat(*m_ctx.style, it, serial)));
            fresh = true;
            state.afterTable = true;
            state.spaceAfter = -1;
            return;
        }
        // The text layout puts an empty block that directly follows a table
        // beside the table's last row: a rule or an empty paragraph there
        // gets a block of its own after the (empty) placeholder.
        if (state.afterTable && (it.kind == RVItemKind::Break || (it.isText() && it.text.isEmpty())))
            fresh = false;
        state.afterTable = false;
        if (it.newPara || fresh || it.kind == RVItemKind::Break || i == 0) {
            QTextBlockFormat bf = paraFormat(*m_ctx.style, it.paraNo);
            if (it.pageBreakBefore)
                bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCharFormat cf = charFormat(it, serial);
            if (it.kind == RVItemKind::Break)
                markBreak(bf, it);
            if (!fresh && state.spaceAfter > 0)
                addSpaceAbove(bf, state.spaceAfter);
            state.spaceAfter = bf.bottomMargin();
            if (fresh) {
                c.setBlockFormat(bf);
                c.setBlockCharFormat(cf);
            } else {
                c.insertBlock(bf, cf);
            }
            joinList(c, it.paraNo);
            fresh = false;
        }
        positions.append(c.position());
        switch (it.kind) {
        case RVItemKind::Text:
            if (!it.text.isEmpty())
                insertText(c, it.text, charFormat(it, serial));
            break;
        case RVItemKind::Picture:
        case RVItemKind::Bullet:
        case RVItemKind::Note: c.insertImage(imageFormat(it, serial)); break;
        case RVItemKind::Break:
            // A paragraph of its own: what follows starts a new one.
            break;
        case RVItemKind::Table: break;
        }
    }

    void markPlaceholder(QTextCursor &c)
    {
        QTextBlockFormat bf;
        bf.setProperty(Placeholder, true);
        c.setBlockFormat(bf);
        c.setBlockCharFormat(m_textFormats.value(0));
    }

    // The empty block between two parts of one table takes no height.
    void markSeam(QTextCursor &c)
    {
        QTextBlockFormat bf;
        bf.setProperty(Placeholder, true);
        bf.setLineHeight(0, QTextBlockFormat::FixedHeight);
        c.setBlockFormat(bf);
        c.setBlockCharFormat(m_textFormats.value(0));
    }

    // Rows from..to of a table item as one QTextTable of format tf; returns the
    // position of the table item (the table's first position - 1).
    int tableRows(QTextCursor &c, const RVItem &it, const RVDataPath &path, int itemNo, bool fresh, int from, int to,
                  const QTextTableFormat &tf)
    {
        const RVTable &t = *it.table;
        if (fresh) {
            // The empty block before the table stays as an unused placeholder.
            markPlaceholder(c);
        }
        const QTextBlockFormat before = c.blockFormat();
        const QTextCharFormat beforeChar = c.blockCharFormat();
        const int beforeBlock = c.block().blockNumber();
        QTextTable *table = c.insertTable(qMax(1, to - from), qMax(1, t.cols), tf);
        // Only when the table took them: a block's format is kept on the separator
        // before it, which after a part of a big table is that part's last
        // position, so setting it (even unchanged) lays the part out again.
        QTextCursor fix(m_doc->findBlockByNumber(beforeBlock));
        if (fix.blockFormat() != before)
            fix.setBlockFormat(before);
        if (fix.blockCharFormat() != beforeChar)
            fix.setBlockCharFormat(beforeChar);
        const int start = table->firstPosition() - 1;
        // Merged before filling, so no cell content has to move.
        for (int row = from; row < to; ++row)
            for (int col = 0; col < t.cols; ++col) {
                const RVTableCell &cell = t.cell(row, col);
                if (!cell.isCovered() && (cell.rowSpan > 1 || cell.colSpan > 1))
                    table->mergeCells(row - from, col, cell.rowSpan, cell.colSpan);
            }
        for (int row = from; row < to; ++row) {
            for (int col = 0; col < t.cols; ++col) {
                const RVTableCell &cell = t.cell(row, col);
                if (cell.isCovered())
                    continue;
                QTextCursor cc = table->cellAt(row - from, col).firstCursorPosition();
                const int cellStart = cc.position();
                level(cc, cell.items, path + RVDataPath{{itemNo, row, col}});
                if (cell.rowSpan > 1 || cell.colSpan > 1) {
                    // The cell's format is its first block's char format, which
                    // the content has just replaced: give it its spans back.
                    QTextCursor span(m_doc);
                    span.setPosition(cellStart);
                    QTextCharFormat spans;
                    spans.setTableCellRowSpan(cell.rowSpan);
                    spans.setTableCellColumnSpan(cell.colSpan);
                    span.mergeBlockCharFormat(spans);
                }
                // The cell's format is also its first block's char format: set it
                // after the content, keeping what the first paragraph put there.
                QTextTableCell tc = table->cellAt(row - from, col);
                QTextTableCellFormat cf = tc.format().toTableCellFormat();
                applyCellFormat(cf, cell, t);
                tc.setFormat(cf);
            }
        }
        c.setPosition(table->lastPosition() + 1);
        markPlaceholder(c);
        return start;
    }

    const RVStyle &style() const { return *m_ctx.style; }
    const QList<QTextCharFormat> &textFormats() const { return m_textFormats; }
    int nextSerial() { return m_ctx.nextSerial++; }
    // Inside the cells of a big table, items take serials shared with other
    // cells (see serialOf).
    void setSharedSerials(bool shared) { m_sharedSerials = shared; }

private:
    // A serial keeps an item apart from its neighbours in a paragraph, and
    // tables and checkpoints need their own. Any other serial may be shared
    // by items that are no neighbours: in a big table, a serial per cell would
    // give every cell formats of its own, kilobytes a cell in Qt's format
    // collection, so there neighbours alternate between two shared serials.
    int serialOf(const RVItem &it, int i)
    {
        if (!m_sharedSerials || it.kind == RVItemKind::Table || it.checkpoint)
            return m_ctx.nextSerial++;
        return -1 - (i % 2);
    }

    // Paragraphs of one list style share one QTextList, which numbers them; an
    // item ends the lists of the levels below it, so those count again from
    // their start under each item (1. a. b. 2. a.), as word processors do.
    void joinList(QTextCursor &c, int paraNo)
    {
        const RVParaStyle &p = m_ctx.style->paraStyle(paraNo);
        if (p.listNo < 0 || p.listNo >= m_ctx.style->listStyles().size())
            return;
        for (auto it = m_lists.begin(); it != m_lists.end();)
            it = int(quint32(it.key())) > p.listLevel ? m_lists.erase(it) : std::next(it);
        const quint64 key = (quint64(quint32(p.listNo)) << 32) | quint32(p.listLevel);
        if (QTextList *list = m_lists.value(key))
            list->add(c.block());
        else
            m_lists.insert(key, c.createList(listFormat(*m_ctx.style, p.listNo, p.listLevel)));
    }

    QTextCharFormat charFormat(const RVItem &it, int serial)
    {
        return itemCharFormat(m_textFormats, it, serial);
    }

    QTextImageFormat imageFormat(const RVItem &it, int serial)
    {
        if (it.kind != RVItemKind::Note)
            return objectFormat(m_doc, m_ctx, it, serial);
        // Footnotes and endnotes are numbered apart, as renumbering and the page foot number them.
        return objectFormat(m_doc, m_ctx, it, serial, ++m_noteNumbers[it.note && it.note->endnote ? 1 : 0]);
    }

    QTextDocument *m_doc;
    Context &m_ctx;
    RVItemMap &m_map;
    QList<QTextCharFormat> m_textFormats;
    QHash<quint64, QTextList *> m_lists;
    int m_noteNumbers[2] = {0, 0};
    bool m_sharedSerials = false;
};

// A table of more cells than kChunkFrom is built as consecutive tables of about
// kChunkCells cells each that share one item serial and one set of column
// widths: Qt lays a table out in one go, so one huge table would keep the first
// page from showing until all of it is laid out. Qt also lays out every cell of
// a table again when one cell's text changes, so a key typed in a cell costs
// the cells of its part: parts are a row or a few.
constexpr int kChunkCells = 100;
constexpr qint64 kChunkFrom = 2000;

bool isChunked(const RVItem &it)
{
    return it.kind == RVItemKind::Table && it.table && qint64(it.table->rows) * it.table->cols >= kChunkFrom;
}

// The first row after the part of t that starts at row from: about kChunkCells
// cells, never cutting a merged cell.
int chunkEnd(const RVTable &t, int from)
{
    int end = qMin(t.rows, from + qMax(1, kChunkCells / qMax(1, t.cols)));
    for (bool grown = true; grown;) {
        grown = false;
        for (int row = from; row < end; ++row)
            for (int col = 0; col < t.cols; ++col) {
                const RVTableCell &cell = t.cell(row, col);
                const int spanEnd = qMin(t.rows, row + cell.rowSpan);
                if (!cell.isCovered() && spanEnd > end) {
                    end = spanEnd;
                    grown = true;
                }
            }
    }
    return end;
}

// Fixed column widths for the parts of a chunked table, so that they line up as
// one table: each column as wide as its widest paragraph when the table fits the
// room, else a share of the room between its widest word and its widest
// paragraph; never wider than the room (a longer word wraps anywhere, as in a
// table of widths of its own). Only the first rows are measured (later text
// that is wider wraps). Fewer rows made a 200-row table cut by the HTML reader
// (the rest of its text joined into its last cell) a cell of one letter a line
// over a thousand pages.
QList<QTextLength> chunkColumnWidths(const RVTable &t, const QList<QTextCharFormat> &textFormats, double room)
{
    constexpr int kSampleRows = 200;
    std::unordered_map<int, RVTextWidths> measures;
    auto widthsOf = [&](int styleNo) -> RVTextWidths & {
        auto it = measures.find(styleNo);
        if (it == measures.end())
            it = measures.try_emplace(styleNo, textFormats.value(styleNo, textFormats.value(0)).font()).first;
        return it->second;
    };
    // Room for padding and borders on each side, and a pixel against rounding.
    const double extra = 2 * t.cellPadding + t.borderWidth + 1;
    const double widest = qMax(1.0, room - extra);
    QList<double> least(t.cols, 0), most(t.cols, 0);
    for (int row = 0; row < qMin(t.rows, kSampleRows); ++row)
        for (int col = 0; col < t.cols; ++col) {
            const RVTableCell &cell = t.cell(row, col);
            if (cell.isCovered() || cell.colSpan > 1)
                continue;
            double line = 0, widestLine = 0, widestWord = cell.bestWidth;
            for (const RVItem &it : cell.items) {
                if (it.newPara)
                    line = 0;
                double w = 0;
                if (it.isText()) {
                    const RVTextWidths::Width text = widthsOf(it.textStyle).of(it.text);
                    w = text.whole;
                    widestWord = qMax(widestWord, text.widestWord);
                } else if (it.kind == RVItemKind::Picture && it.picture) {
                    w = it.picture->width;
                    widestWord = qMax(widestWord, w);
                } else if (it.kind != RVItemKind::Table) {
                    w = 16;
                }
                line += w;
                widestLine = qMax(widestLine, line);
            }
            least[col] = qMin(widest, qMax(least[col], widestWord));
            most[col] = qMin(widest, qMax(most[col], qMax(widestLine, widestWord)));
        }
    double leastSum = 0, mostSum = 0;
    for (int col = 0; col < t.cols; ++col) {
        leastSum += least[col] + extra;
        mostSum += most[col] + extra;
    }
    const double share = mostSum <= room ? 1 : leastSum >= room ? 0 : (room - leastSum) / (mostSum - leastSum);
    QList<QTextLength> widths;
    for (int col = 0; col < t.cols; ++col)
        widths.append(QTextLength(QTextLength::FixedLength, least[col] + share * (most[col] - least[col]) + extra));
    return widths;
}

class Reader
{
public:
    Reader(const Context &ctx, RVItemMap &map) : m_ctx(ctx), m_map(map) {}

    void root(QTextFrame *rootFrame, RVItemList &items)
    {
        const RVDataPath path;
        QList<int> positions;
        frame(rootFrame, items, positions, path);
        m_map.level(path) = positions;
    }

private:
    void frame(QTextFrame *frame, RVItemList &items, QList<int> &positions, const RVDataPath &path)
    {
        for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                if (auto *t = qobject_cast<QTextTable *>(child))
                    table(t, items, positions, path);
                else
                    this->frame(child, items, positions, path);
            } else {
                block(it.currentBlock(), items, positions);
            }
        }
    }

    void block(const QTextBlock &b, RVItemList &items, QList<int> &positions)
    {
        const QTextBlockFormat bf = b.blockFormat();
        const int paraNo = bf.intProperty(ParaNo);
        bool newPara = true;
        const bool pageBreak = bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        const qsizetype firstItem = items.size();
        auto markPageBreak = qScopeGuard([&] {
            if (pageBreak && items.size() > firstItem)
                items[firstItem].pageBreakBefore = true;
        });
        if (bf.boolProperty(IsBreak)) {
            RVItem it;
            it.kind = RVItemKind::Break;
            it.breakWidth = bf.hasProperty(BreakWidth) ? bf.intProperty(BreakWidth) : 1;
            if (bf.hasProperty(BreakColor))
                it.breakColor = bf.colorProperty(BreakColor);
            readItemProps(b.charFormat(), it);
            it.newPara = true;
            dedupeCheckpoint(it, b.charFormat());
            positions.append(b.position());
            items.append(std::move(it));
        }
        int lastFormat = -1;
        QTextCharFormat lastCf;
        bool any = false;
        for (QTextBlock::iterator fi = b.begin(); !fi.atEnd(); ++fi) {
            const QTextFragment frag = fi.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat cf = frag.charFormat();
            if (cf.isImageFormat()) {
                const QString text = frag.text();
                for (int k = 0; k < text.size(); ++k) {
                    RVItem it = image(cf.toImageFormat());
                    it.newPara = newPara;
                    it.paraNo = paraNo;
                    newPara = false;
                    positions.append(frag.position() + k);
                    items.append(std::move(it));
                }
                lastFormat = -1;
                lastCf = QTextCharFormat();
                any = true;
                continue;
            }
            QString text = frag.text();
            if (cf.hasProperty(LayoutBreak))
                text.remove(QChar(0x200B)); // the layout's own breaks (see insertText)
            if ((frag.charFormatIndex() == lastFormat || sameExceptLayoutBreak(cf, lastCf)) && !items.isEmpty()
                && items.last().isText()) {
                items.last().text += text;
                continue;
            }
            RVItem it;
            it.kind = RVItemKind::Text;
            it.textStyle = cf.intProperty(TextStyleNo);
            it.text = text;
            readItemProps(cf, it);
            dedupeCheckpoint(it, cf);
            it.newPara = newPara;
            it.paraNo = paraNo;
            newPara = false;
            positions.append(frag.position());
            items.append(std::move(it));
            lastFormat = frag.charFormatIndex();
            lastCf = cf;
            any = true;
        }
        if (any || bf.boolProperty(IsBreak))
            return;
        const QTextCharFormat cf = b.charFormat();
        if (bf.boolProperty(Placeholder))
            return;
        RVItem it;
        it.kind = RVItemKind::Text;
        it.textStyle = cf.intProperty(TextStyleNo);
        readItemProps(cf, it);
        dedupeCheckpoint(it, cf);
        it.newPara = true;
        it.paraNo = paraNo;
        positions.append(b.position());
        items.append(std::move(it));
    }

    // An item split by editing (a paragraph break typed inside it) keeps its
    // checkpoint on the first part only.
    void dedupeCheckpoint(RVItem &it, const QTextFormat &f)
    {
        if (!it.checkpoint)
            return;
        const int serial = f.intProperty(ItemSerial);
        if (m_checkpointSerials.contains(serial))
            it.checkpoint.reset();
        else
            m_checkpointSerials.insert(serial);
    }

    RVItem image(const QTextImageFormat &f)
    {
        RVItem it;
        readItemProps(f, it);
        const RVItemKind kind = RVItemKind(f.intProperty(ItemKindProp));
        if (kind == RVItemKind::Bullet) {
            it.kind = RVItemKind::Bullet;
            it.imageIndex = f.intProperty(ImageIndex);
        } else if (kind == RVItemKind::Note) {
            it.kind = RVItemKind::Note;
            it.textStyle = f.intProperty(TextStyleNo);
            auto note = std::make_shared<RVNote>();
            note->endnote = f.boolProperty(NoteEndnote);
            RVBodyFormat::loadItems(f.property(NoteBody).toByteArray(), note->items);
            it.note = std::move(note);
        } else {
            it.vAlign = RVVAlign(qBound(0, f.intProperty(PicVAlign), int(RVVAlign::Bottom)));
            it.kind = RVItemKind::Picture;
            it.picture = m_ctx.pictures ? m_ctx.pictures->value(f.name()) : nullptr;
            if (!it.picture)
                it.picture = std::make_shared<const RVPicture>();
        }
        dedupeCheckpoint(it, f);
        return it;
    }

    void table(QTextTable *t, RVItemList &items, QList<int> &positions, const RVDataPath &path)
    {
        const QTextTableFormat tf = t->format();
        if (tf.boolProperty(TableContinued) && continueTable(t, items, path))
            return;
        RVItem it;
        it.kind = RVItemKind::Table;
        it.paraNo = tf.intProperty(ParaNo);
        it.newPara = true;
        readItemProps(tf, it);
        auto table = std::make_shared<RVTable>(t->rows(), t->columns());
        table->borderWidth = tf.hasProperty(TableBorder) ? tf.intProperty(TableBorder) : 1;
        table->cellPadding = tf.hasProperty(TablePadding) ? tf.intProperty(TablePadding) : 3;
        table->borderColor = tf.hasProperty(TableBorderColor) ? tf.colorProperty(TableBorderColor) : QColor(Qt::black);
        const int itemNo = int(items.size());
        positions.append(t->firstPosition() - 1);
        items.append(it);
        cells(t, *table, 0, path + RVDataPath{{itemNo, 0, 0}});
        // After the cells, whose own tables come first.
        m_lastTable = {&items, itemNo, tf.intProperty(ItemSerial), table};
        items[itemNo].table = std::move(table);
    }

    // A further part of the table just read (see chunkEnd): its rows are appended.
    bool continueTable(QTextTable *t, RVItemList &items, const RVDataPath &path)
    {
        const int itemNo = int(items.size()) - 1;
        if (m_lastTable.items != &items || m_lastTable.itemNo != itemNo || !m_lastTable.table
            || m_lastTable.serial != t->format().intProperty(ItemSerial) || m_lastTable.table->cols != t->columns())
            return false;
        const auto last = m_lastTable;
        RVTable &table = *last.table;
        const int first = table.rows;
        table.rows += t->rows();
        table.cells.resize(qsizetype(table.rows) * table.cols);
        cells(t, table, first, path + RVDataPath{{itemNo, 0, 0}});
        m_lastTable = last;
        return true;
    }

    // The cells of t as the rows from `first` on of table; cellPath leads to the
    // table's first cell.
    void cells(QTextTable *t, RVTable &table, int first, RVDataPath cellPath)
    {
        for (int row = 0; row < t->rows(); ++row) {
            for (int col = 0; col < t->columns(); ++col) {
                const QTextTableCell tc = t->cellAt(row, col);
                RVTableCell &cell = table.cell(first + row, col);
                if (tc.row() != row || tc.column() != col) {
                    cell.rowSpan = cell.colSpan = 0;
                    continue;
                }
                cell.rowSpan = tc.rowSpan();
                cell.colSpan = tc.columnSpan();
                const RVTableCell attributes = cellAttributes(tc.format().toTableCellFormat());
                cell.bestWidth = attributes.bestWidth;
                cell.color = attributes.color;
                cell.rotation = attributes.rotation;
                cell.borders = attributes.borders;
                cell.vAlign = attributes.vAlign;
                cellPath.last().row = first + row;
                cellPath.last().col = col;
                QList<int> cellPositions;
                for (QTextFrame::iterator fi = tc.begin(); !fi.atEnd(); ++fi) {
                    if (QTextFrame *child = fi.currentFrame()) {
                        if (auto *inner = qobject_cast<QTextTable *>(child))
                            this->table(inner, cell.items, cellPositions, cellPath);
                    } else {
                        block(fi.currentBlock(), cell.items, cellPositions);
                    }
                }
                m_map.level(cellPath) = cellPositions;
            }
        }
    }

    const Context &m_ctx;
    RVItemMap &m_map;
    struct {
        const RVItemList *items = nullptr;
        int itemNo = -1;
        int serial = 0;
        std::shared_ptr<RVTable> table;
    } m_lastTable;
    QSet<int> m_checkpointSerials;
};

} // namespace

namespace RVTextBridge {

QTextCharFormat textFormat(const RVStyle &style, int no)
{
    const RVTextStyle &s = style.textStyle(no);
    QTextCharFormat f;
    f.setFontFamilies({s.fontFamily});
    f.setFontPointSize(s.sizePt);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strikeOut);
    f.setFontCapitalization(s.smallCaps ? QFont::SmallCaps : QFont::MixedCase);
    f.setForeground(s.color);
    // Set even when off, so that merging a style onto text replaces the old one's.
    f.setBackground(s.backColor.isValid() ? QBrush(s.backColor) : QBrush(Qt::NoBrush));
    f.setAnchor(s.jump);
    f.setVerticalAlignment(s.vAlign == RVTextStyle::Subscript     ? QTextCharFormat::AlignSubScript
                           : s.vAlign == RVTextStyle::Superscript ? QTextCharFormat::AlignSuperScript
                                                                  : QTextCharFormat::AlignNormal);
    f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    f.setFontLetterSpacing(px(s.charSpacing));
    f.setBaselineOffset(s.vShift);
    f.setProperty(TextStyleNo, no);
    return f;
}

namespace {
constexpr QChar kZeroWidthSpace(0x200B);
// Characters of a run between two layout breaks: a line then ends at most
// this much short of the text width.
constexpr int kBreakEvery = 16;

bool breaksRun(QChar ch) { return ch.isSpace() || ch == u'-'; }
} // namespace

bool hasLongUnbreakableRun(const QString &text)
{
    // Line breaking at word boundaries looks ahead to the next break opportunity
    // for every line, so a run of n characters costs about n * n / line length.
    constexpr int kLongRun = 2000;
    if (text.size() < kLongRun)
        return false;
    int run = 0;
    for (const QChar ch : text) {
        if (breaksRun(ch))
            run = 0;
        else if (++run >= kLongRun)
            return true;
    }
    return false;
}

void insertText(QTextCursor &c, const QString &text, const QTextCharFormat &format)
{
    QTextCharFormat f = format;
    if (text.contains(kZeroWidthSpace)) {
        // Zero-width spaces of the text itself are kept: they never go into a
        // format whose zero-width spaces the reading leaves out.
        f.clearProperty(LayoutBreak);
        c.insertText(text, f);
        return;
    }
    if (!hasLongUnbreakableRun(text)) {
        c.insertText(text, f);
        return;
    }
    QString broken;
    broken.reserve(text.size() + text.size() / kBreakEvery);
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        broken += ch;
        if (breaksRun(ch)) {
            run = 0;
        } else if (++run == kBreakEvery && i + 1 < text.size() && !breaksRun(text[i + 1])) {
            broken += kZeroWidthSpace;
            run = 0;
        }
    }
    f.setProperty(LayoutBreak, true);
    c.insertText(broken, f);
}

QList<int> renumberNoteMarks(QTextDocument *doc, const RVStyle &style)
{
    QList<int> resized;
    forEachNoteMark(doc, [&](const QTextFragment &mark, bool, int number) {
        const QTextCharFormat f = mark.charFormat();
        const int styleNo = f.hasProperty(TextStyleNo) ? f.intProperty(TextStyleNo) : 0;
        const QUrl name(f.toImageFormat().name());
        const QImage image = noteMarkImage(number, textFormat(style, styleNo));
        const QSize old = doc->resource(QTextDocument::ImageResource, name).value<QImage>().size();
        doc->addResource(QTextDocument::ImageResource, name, image);
        if (image.size() != old)
            resized.append(mark.position());
    });
    // Outside an edit block this would lay the marks out at once and swallow the
    // change the block reports; inside a reported change it joins that change.
    for (int position : std::as_const(resized))
        doc->markContentsDirty(position, 1);
    return resized;
}

bool isNoteMark(const QTextCharFormat &f)
{
    return f.isImageFormat() && RVItemKind(f.intProperty(ItemKindProp)) == RVItemKind::Note;
}

void forEachNoteMark(const QTextDocument *doc,
                     const std::function<void(const QTextFragment &mark, bool endnote, int number)> &visit)
{
    int numbers[2] = {0, 0};
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!isNoteMark(f))
                continue;
            const bool endnote = f.boolProperty(NoteEndnote);
            visit(it.fragment(), endnote, ++numbers[endnote ? 1 : 0]);
        }
}

bool isLayoutBreak(const QTextDocument *doc, int position)
{
    if (position < 0 || position >= doc->characterCount() || doc->characterAt(position) != kZeroWidthSpace)
        return false;
    QTextCursor c(const_cast<QTextDocument *>(doc));
    c.setPosition(position + 1);
    return c.charFormat().hasProperty(LayoutBreak);
}

namespace {
// Walks the fragments of the paragraph of position from, counting text
// characters (layout breaks left out) until `chars` are passed or position
// `to` is reached; returns the position and the count reached.
std::pair<int, int> walkText(const QTextDocument *doc, int from, int chars, int to)
{
    int pos = from;
    int counted = 0;
    const QTextBlock block = doc->findBlock(from);
    for (QTextBlock::iterator fi = block.begin(); !fi.atEnd(); ++fi) {
        const QTextFragment frag = fi.fragment();
        const int end = frag.position() + frag.length();
        if (!frag.isValid() || end <= pos)
            continue;
        if (!frag.charFormat().hasProperty(LayoutBreak)) {
            const int n = std::min({end - pos, chars - counted, to - pos});
            pos += n;
            counted += n;
            if (counted == chars || pos == to)
                return {pos, counted};
            continue;
        }
        const QString t = frag.text();
        for (int k = pos - frag.position(); k < t.size(); ++k) {
            if (pos == to || (counted == chars && t[k] != kZeroWidthSpace))
                return {pos, counted};
            if (t[k] != kZeroWidthSpace)
                ++counted;
            ++pos;
        }
    }
    // Beyond the paragraph: plain characters.
    const int n = std::min(chars - counted, to - pos);
    return {pos + n, counted + n};
}
} // namespace

int layoutPosition(const QTextDocument *doc, int from, int chars)
{
    return walkText(doc, from, std::max(0, chars), std::numeric_limits<int>::max()).first;
}

int textLength(const QTextDocument *doc, int from, int to)
{
    return to <= from ? 0 : walkText(doc, from, std::numeric_limits<int>::max(), to).second;
}

QList<QTextOption::Tab> tabPositions(const RVParaStyle &p)
{
    // The layout measures stops from where a line starts, the model from the text
    // area's edge. Stops are placed for the first line, where tabs stand in
    // practice; a hanging first line also stops at the left indent.
    static const QTextOption::TabType types[] = {QTextOption::LeftTab, QTextOption::CenterTab,
                                                 QTextOption::RightTab, QTextOption::DelimiterTab};
    const int origin = p.leftIndent + p.firstIndent;
    QList<QTextOption::Tab> tabs;
    if (p.firstIndent < 0 && (p.tabs.isEmpty() || p.tabs.first().position > p.leftIndent))
        tabs.append(QTextOption::Tab(px(-p.firstIndent), QTextOption::LeftTab));
    for (const RVTabStop &t : p.tabs) {
        if (t.position <= origin)
            continue;
        const QChar delimiter = t.align == RVTabStop::Decimal ? QLocale().decimalPoint().front() : QChar();
        tabs.append(QTextOption::Tab(px(t.position - origin), types[qMin<int>(t.align, 3)], delimiter));
    }
    return tabs;
}

QTextBlockFormat paraFormat(const RVStyle &style, int paraNo)
{
    const RVParaStyle &p = style.paraStyle(paraNo);
    QTextBlockFormat f;
    f.setAlignment(p.alignment);
    f.setLeftMargin(px(p.leftIndent));
    f.setRightMargin(px(p.rightIndent));
    f.setTextIndent(px(p.firstIndent));
    f.setTopMargin(px(p.spaceBefore + p.border.padding));
    f.setBottomMargin(px(p.spaceAfter + p.border.padding));
    if (p.lineRule == RVParaStyle::Multiple || p.lineTwips <= 0)
        f.setLineHeight(p.lineSpacing, QTextBlockFormat::ProportionalHeight);
    else
        f.setLineHeight(px(p.lineTwips), p.lineRule == RVParaStyle::Exactly ? QTextBlockFormat::FixedHeight
                                                                           : QTextBlockFormat::MinimumHeight);
    f.setNonBreakableLines(p.keepTogether);
    f.setIndent(0); // a block taken out of a list keeps no list indent
    f.setBackground(p.backColor.isValid() ? QBrush(p.backColor) : QBrush(Qt::NoBrush));
    f.setProperty(ParaBorderWidth, p.border.width); // also when 0: merging clears an old border
    if (p.border.width > 0) {
        f.setProperty(ParaBorderColor, p.border.color);
        f.setProperty(ParaBorderPadding, px(p.border.padding));
    }
    f.setTabPositions(tabPositions(p)); // also when none: merging clears old stops
    f.setProperty(SpaceAbove, 0.0);       // also when none: merging clears an old one
    f.setProperty(ParaNo, paraNo);
    return f;
}

void addSpaceAbove(QTextBlockFormat &f, double above)
{
    f.setTopMargin(f.topMargin() - f.doubleProperty(SpaceAbove) + above);
    f.setProperty(SpaceAbove, above);
}

void addUpSpacing(const QTextBlock &b)
{
    if (!b.isValid())
        return;
    const QTextBlock prev = b.previous();
    const QTextCursor at(b), before(prev);
    bool adjacent = prev.isValid() && at.currentFrame() == before.currentFrame();
    if (const QTextTable *table = at.currentTable(); adjacent && table)
        adjacent = table->cellAt(b.position()) == table->cellAt(prev.position());
    const double above = adjacent ? prev.blockFormat().bottomMargin() : 0;
    QTextBlockFormat f = b.blockFormat();
    if (f.doubleProperty(SpaceAbove) == above)
        return;
    addSpaceAbove(f, above);
    QTextCursor(b).setBlockFormat(f);
}

QTextListFormat listFormat(const RVStyle &style, int listNo, int level)
{
    const RVListStyle l = listNo >= 0 && listNo < style.listStyles().size() ? style.listStyles()[listNo] : RVListStyle();
    QTextListFormat f;
    static const QTextListFormat::Style styles[] = {QTextListFormat::ListDisc, QTextListFormat::ListDecimal,
                                                    QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperAlpha,
                                                    QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperRoman};
    f.setStyle(styles[qBound(0, int(l.kind), 5)]);
    f.setIndent(level + 1);
    f.setProperty(ListNo, listNo);
    if (l.kind != RVListStyle::Bullet)
        f.setNumberSuffix(QStringLiteral("."));
    return f;
}

// The picture within the memory budget, decoded at no more than twice its
// shown size; a grey box when it cannot be decoded or is too large.
QImage decodePicture(const RVPicture &pic, Context &ctx)
{
    static const QImage box = [] {
        QImage i(16, 16, QImage::Format_RGB32);
        i.fill(Qt::lightGray);
        return i;
    }();
    QBuffer buffer;
    buffer.setData(pic.data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, pic.format);
    // The size comes from the header alone, before anything is allocated.
    QSize size = reader.size();
    const qint64 source = size.isValid() ? qint64(size.width()) * size.height() : 0;
    if (size.isValid() && pic.width > 0 && pic.height > 0
        && (size.width() > 2 * pic.width || size.height() > 2 * pic.height)) {
        const QSize scaled = size.scaled(2 * pic.width, 2 * pic.height, Qt::KeepAspectRatio);
        reader.setScaledSize(scaled);
        // Some decoders scale while decoding; the others hold the whole image first.
        if (reader.supportsOption(QImageIOHandler::ScaledSize))
            size = scaled;
    }
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
    // Even decoded smaller, a huge source takes long to read.
    if (pixels > ctx.pixelsLeft || pixels > kPicturePixelBudget / 4 || source > kPicturePixelBudget) {
        ++ctx.picturesNotShown;
        return box;
    }
    const QImage img = pic.data.isEmpty() ? QImage() : reader.read();
    if (img.isNull())
        return box;
    ctx.pixelsLeft -= qint64(img.width()) * img.height();
    return img;
}

QTextImageFormat objectFormat(QTextDocument *doc, Context &ctx, const RVItem &it, int serial, int noteNumber)
{
    QTextImageFormat f;
    QString name;
    if (it.kind == RVItemKind::Bullet) {
        name = QStringLiteral("rvbullet:%1").arg(it.imageIndex);
        f.setProperty(ImageIndex, it.imageIndex);
        if (doc->resource(QTextDocument::ImageResource, QUrl(name)).isNull()) {
            const QImage img = it.imageIndex >= 0 && it.imageIndex < ctx.bulletImages.size()
                ? ctx.bulletImages[it.imageIndex]
                : defaultBulletImage();
            doc->addResource(QTextDocument::ImageResource, QUrl(name), img);
        }
        f.setWidth(16);
        f.setHeight(16);
    } else if (it.kind == RVItemKind::Note) {
        name = noteMarkName(serial);
        // No size of its own: the mark takes its image's, which renumbering changes.
        doc->addResource(QTextDocument::ImageResource, QUrl(name),
                         noteMarkImage(noteNumber, textFormat(*ctx.style, it.textStyle)));
        f.setProperty(TextStyleNo, it.textStyle);
    } else {
        name = QStringLiteral("rvpic:%1").arg(serial);
        static const auto empty = std::make_shared<const RVPicture>();
        const auto pic = it.picture ? it.picture : empty;
        (*ctx.pictures)[name] = pic;
        const QImage img = decodePicture(*pic, ctx);
        doc->addResource(QTextDocument::ImageResource, QUrl(name), img);
        f.setWidth(pic->width > 0 ? pic->width : img.width());
        f.setHeight(pic->height > 0 ? pic->height : img.height());
    }
    f.setName(name);
    static const QTextCharFormat::VerticalAlignment align[] = {
        QTextCharFormat::AlignBaseline, QTextCharFormat::AlignMiddle, QTextCharFormat::AlignTop,
        QTextCharFormat::AlignBottom};
    f.setVerticalAlignment(it.kind == RVItemKind::Note ? QTextCharFormat::AlignBaseline : align[int(it.vAlign)]);
    if (it.vAlign != RVVAlign::Baseline)
        f.setProperty(PicVAlign, int(it.vAlign));
    setItemProps(f, it, serial);
    return f;
}

QTextTableFormat tableFormat(const RVStyle &style, const RVItem &it, int serial)
{
    static const RVTable none;
    const RVTable &t = it.table ? *it.table : none;
    QTextTableFormat tf;
    tf.setBorder(t.borderWidth);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderBrush(Qt::black);
    tf.setBorderCollapse(true);
    tf.setCellPadding(t.cellPadding);
    tf.setCellSpacing(0);
    tf.setAlignment(style.paraStyle(it.paraNo).alignment);
    tf.setProperty(ParaNo, it.paraNo);
    tf.setProperty(TableBorder, t.borderWidth);
    tf.setProperty(TablePadding, t.cellPadding);
    if (t.borderColor.isValid()) {
        tf.setBorderBrush(t.borderColor);
        tf.setProperty(TableBorderColor, t.borderColor);
    }
    if (std::any_of(t.cells.begin(), t.cells.end(), [](const RVTableCell &c) { return c.rotation != 0; }))
        tf.setProperty(TableHasRotation, true);
    QList<QTextLength> widths;
    for (int col = 0; col < t.cols; ++col) {
        int best = 0;
        for (int row = 0; row < t.rows; ++row)
            best = qMax(best, t.cell(row, col).bestWidth);
        widths.append(best > 0 ? QTextLength(QTextLength::FixedLength, best + 2 * t.cellPadding)
                               : QTextLength(QTextLength::VariableLength, 0));
    }
    tf.setColumnWidthConstraints(widths);
    setItemProps(tf, it, serial);
    return tf;
}

QTextCharFormat itemCharFormat(const QList<QTextCharFormat> &textFormats, const RVItem &it, int serial)
{
    QTextCharFormat f = it.isText() && it.textStyle >= 0 && it.textStyle < textFormats.size()
        ? textFormats[it.textStyle]
        : textFormats.value(0);
    if (it.isText())
        f.setProperty(TextStyleNo, it.textStyle);
    setItemProps(f, it, serial);
    if (f.isAnchor())
        f.setAnchorHref(it.tag);
    return f;
}

void markBreak(QTextBlockFormat &f, const RVItem &it)
{
    f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    f.setProperty(IsBreak, true);
    f.setProperty(BreakWidth, it.breakWidth);
    if (it.breakColor.isValid())
        f.setProperty(BreakColor, it.breakColor);
}

QString noteMarkName(int serial) { return QStringLiteral("rvnote:%1").arg(serial); }

QImage noteMarkImage(int number, const QTextCharFormat &textFormat)
{
    QFont font = textFormat.font();
    font.setPointSizeF(qMax(4.0, font.pointSizeF() * 0.65));
    const QString text = QString::number(number);
    const QFontMetrics fm(font);
    QImage img(qMax(1, fm.horizontalAdvance(text) + 1), fm.height() * 3 / 2, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(textFormat.foreground().color());
    p.drawText(0, fm.ascent(), text);
    return img;
}

void applyCellFormat(QTextTableCellFormat &f, const RVTableCell &cell, const RVTable &table)
{
    if (cell.color.isValid()) {
        f.setBackground(cell.color);
        f.setProperty(CellColor, cell.color);
    } else {
        f.clearBackground();
        f.clearProperty(CellColor);
    }
    f.setProperty(CellBestWidth, cell.bestWidth);
    f.setVerticalAlignment(cell.vAlign & Qt::AlignVCenter ? QTextCharFormat::AlignMiddle
                           : cell.vAlign & Qt::AlignBottom ? QTextCharFormat::AlignBottom
                                                           : QTextCharFormat::AlignTop);
    if (cell.rotation)
        f.setProperty(CellRotation, cell.rotation);
    else
        f.clearProperty(CellRotation);
    if (cell.borderWidth >= 0)
        f.setProperty(CellBorderWidth, cell.borderWidth);
    else
        f.clearProperty(CellBorderWidth);
    if (cell.borderColor.isValid())
        f.setProperty(CellBorderColor, cell.borderColor);
    else
        f.clearProperty(CellBorderColor);
    if (cell.hasSideLines()) {
        QVariantList lines;
        for (const RVCellLine &l : cell.sideLines)
            lines << l.width << l.color;
        f.setProperty(CellSideLines, lines);
    } else {
        f.clearProperty(CellSideLines);
    }
    using Side = std::tuple<RVCellSide, void (QTextTableCellFormat::*)(qreal),
                            void (QTextTableCellFormat::*)(const QBrush &),
                            void (QTextTableCellFormat::*)(QTextFrameFormat::BorderStyle), QTextFormat::Property>;
    static const Side sides[] = {
        {rvcsLeft, &QTextTableCellFormat::setLeftBorder, &QTextTableCellFormat::setLeftBorderBrush,
         &QTextTableCellFormat::setLeftBorderStyle, QTextFormat::TableCellLeftBorder},
        {rvcsTop, &QTextTableCellFormat::setTopBorder, &QTextTableCellFormat::setTopBorderBrush,
         &QTextTableCellFormat::setTopBorderStyle, QTextFormat::TableCellTopBorder},
        {rvcsRight, &QTextTableCellFormat::setRightBorder, &QTextTableCellFormat::setRightBorderBrush,
         &QTextTableCellFormat::setRightBorderStyle, QTextFormat::TableCellRightBorder},
        {rvcsBottom, &QTextTableCellFormat::setBottomBorder, &QTextTableCellFormat::setBottomBorderBrush,
         &QTextTableCellFormat::setBottomBorderStyle, QTextFormat::TableCellBottomBorder}};
    if (cell.hasOwnLines()) {
        f.setProperty(CellBorders, int(cell.borders));
        for (const auto &[side, setWidth, setBrush, setStyle, property] : sides) {
            const RVCellLine line = cellLine(table, cell, side);
            (f.*setWidth)(line.width);
            (f.*setBrush)(QBrush(line.color));
            (f.*setStyle)(QTextFrameFormat::BorderStyle_Solid);
        }
    } else {
        // The table's lines again: nothing of an earlier own line stays.
        f.clearProperty(CellBorders);
        for (const auto &[side, setWidth, setBrush, setStyle, property] : sides)
            for (int p = property; p < property + 3 * 4; p += 4) // width, style, brush
                f.clearProperty(p);
    }
}

QImage defaultBulletImage()
{
    static const QImage img = [] {
        QImage i(16, 16, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::transparent);
        QPainter p(&i);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(60, 110, 180));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(5, 5, 6, 6));
        return i;
    }();
    return img;
}

struct IncrementalBuild::State {
    State(const RVDocument &model, QTextDocument *doc, Context &ctx, RVItemMap &map)
        : model(model), doc(doc), map(map), builder(doc, ctx, map), cursor(doc)
    {
    }

    // About what an item costs to build and lay out: a unit per table cell, and
    // per short paragraph.
    qint64 cost(const RVItem &it) const
    {
        if (it.kind == RVItemKind::Table && it.table)
            return qMax<qint64>(1, qint64(it.table->rows) * it.table->cols);
        return 1 + it.text.size() / 256;
    }

    // The next part of the chunked table item `next`; true when it was the last.
    bool buildChunk(const RVItem &it)
    {
        const RVTable &t = *it.table;
        if (tableRow == 0) {
            const int serial = builder.nextSerial();
            tableFormat = RVTextBridge::tableFormat(builder.style(), it, serial);
            const QTextFrameFormat root = doc->rootFrame()->frameFormat();
            const double room = doc->pageSize().width() - root.leftMargin() - root.rightMargin() - 2 * t.borderWidth;
            tableFormat.setColumnWidthConstraints(chunkColumnWidths(t, builder.textFormats(), room));
        }
        const int end = chunkEnd(t, tableRow);
        QTextTableFormat tf = tableFormat;
        if (tableRow > 0) {
            tf.setProperty(TableContinued, true);
            // Drawn over the border of the part above, as one table would be.
            tf.setTopMargin(-2 * t.borderWidth);
        }
        builder.setSharedSerials(true);
        const int position = builder.tableRows(cursor, it, {}, next, tableRow == 0 && level.fresh, tableRow, end, tf);
        builder.setSharedSerials(false);
        if (tableRow == 0)
            level.positions.append(position);
        done += qint64(end - tableRow) * t.cols;
        tableRow = end;
        if (end < t.rows) {
            builder.markSeam(cursor);
            return false;
        }
        tableRow = 0;
        level.fresh = true;
        level.afterTable = true;
        return true;
    }

    const RVDocument &model;
    QTextDocument *doc;
    RVItemMap &map;
    Builder builder;
    QTextCursor cursor;
    LevelState level; // of the top level
    int next = 0;     // the next top-level item
    int tableRow = 0; // the next row of a chunked table at `next`
    QTextTableFormat tableFormat;
    bool finished = false;
    qint64 done = 0;
    qint64 total = 0;
};

IncrementalBuild::IncrementalBuild(const RVDocument &model, QTextDocument *doc, Context &ctx, RVItemMap &map)
{
    const RVPageSetup &page = model.pageSetup();
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(textFormat(model.style(), 0).font());
    // Left to right throughout: with the direction left open, every layout pass
    // after an edit scans the text of each later paragraph for its direction.
    QTextOption option = doc->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setTabStopDistance(px(kDefaultTabTwips));
    doc->setDefaultTextOption(option);
    doc->setPageSize(QSizeF(px(page.width), px(page.height)));
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setLeftMargin(px(page.leftMargin));
    root.setRightMargin(px(page.rightMargin));
    root.setTopMargin(px(page.topMargin));
    root.setBottomMargin(px(page.bottomMargin));
    // Kept with the text, so that changing them is an undoable edit like any other.
    root.setProperty(DocHeader, RVBodyFormat::saveItems(model.header()));
    root.setProperty(DocFooter, RVBodyFormat::saveItems(model.footer()));
    root.setProperty(DocBackground, model.background());
    doc->rootFrame()->setFrameFormat(root);

    map.clear();
    ctx.style = &model.style();
    ctx.pixelsLeft = kPicturePixelBudget;
    ctx.picturesNotShown = 0;
    d = std::make_unique<State>(model, doc, ctx, map);
    for (const RVItem &it : model.items())
        d->total += d->cost(it);
    d->builder.markPlaceholder(d->cursor);
    step(0);
}

IncrementalBuild::~IncrementalBuild() = default;

bool IncrementalBuild::step(qint64 units)
{
    State &s = *d;
    const RVItemList &items = s.model.items();
    if (s.finished)
        return true;
    // Nothing of the build is for undo (whoever changed the setting in between).
    if (s.doc->isUndoRedoEnabled())
        s.doc->setUndoRedoEnabled(false);
    const qint64 until = units >= std::numeric_limits<qint64>::max() - s.done ? units : s.done + units;
    s.cursor.beginEditBlock();
    // A step ends between paragraphs: the layout lays out a paragraph whole
    // each time it grows, and a paragraph of thousands of items (notes) built
    // over many steps would be laid out again for each.
    while (s.next < items.size() && (s.done < until || (s.next > 0 && !items[s.next].newPara && !s.tableRow))) {
        const RVItem &it = items[s.next];
        if (isChunked(it)) {
            if (s.buildChunk(it))
                ++s.next;
            continue;
        }
        s.builder.item(s.cursor, items, s.next, {}, s.level);
        s.done += s.cost(it);
        ++s.next;
    }
    s.map.level({}) = s.level.positions;
    s.cursor.endEditBlock();
    if (s.next < items.size())
        return false;
    s.finished = true;
    s.doc->setUndoRedoEnabled(true);
    s.doc->setModified(false);
    return true;
}

bool IncrementalBuild::isDone() const { return d->finished; }
qint64 IncrementalBuild::doneUnits() const { return d->done; }
qint64 IncrementalBuild::totalUnits() const { return d->total; }

void build(const RVDocument &model, QTextDocument *doc, Context &ctx, RVItemMap &map)
{
    IncrementalBuild(model, doc, ctx, map).step(std::numeric_limits<qint64>::max());
}

namespace {
// next continues the table item of prev.
bool continues(QTextTable *prev, QTextTable *next)
{
    const QTextTableFormat f = next->format();
    if (!f.boolProperty(TableContinued) || f.intProperty(ItemSerial) != prev->format().intProperty(ItemSerial))
        return false;
    const QTextDocument *doc = next->document();
    const int start = next->firstPosition() - 1;
    for (QTextBlock b = doc->findBlock(prev->lastPosition() + 1); b.isValid() && b.position() < start; b = b.next())
        if (b.length() > 1 || !b.blockFormat().boolProperty(Placeholder))
            return false;
    return true;
}

QTextTable *siblingTable(const QList<QTextFrame *> &frames, qsizetype index)
{
    return index >= 0 && index < frames.size() ? qobject_cast<QTextTable *>(frames[index]) : nullptr;
}
} // namespace

QList<QTextTable *> tableParts(QTextTable *t)
{
    if (!t || !t->parentFrame())
        return {t};
    const QList<QTextFrame *> frames = t->parentFrame()->childFrames();
    const qsizetype at = frames.indexOf(t);
    QList<QTextTable *> parts{t};
    for (qsizetype i = at - 1; QTextTable *prev = siblingTable(frames, i); --i) {
        if (!continues(prev, parts.first()))
            break;
        parts.prepend(prev);
    }
    for (qsizetype i = at + 1; QTextTable *next = siblingTable(frames, i); ++i) {
        if (!continues(parts.last(), next))
            break;
        parts.append(next);
    }
    return parts;
}

QList<QTextTable *> firstTableParts(QTextFrame *frame)
{
    QList<QTextTable *> out;
    QTextTable *last = nullptr;
    for (QTextFrame *f : frame->childFrames()) {
        auto *t = qobject_cast<QTextTable *>(f);
        if (t && !(last && continues(last, t)))
            out.append(t);
        last = t;
    }
    return out;
}

bool continuesTable(QTextTable *prev, QTextTable *next) { return prev && next && continues(prev, next); }

RVDocument read(const QTextDocument *doc, const RVDocument &base, const Context &ctx, RVItemMap &map)
{
    RVDocument out(base.style());
    out.pageSetup() = base.pageSetup();
    const QTextFrameFormat root = doc->rootFrame()->frameFormat();
    out.setBackground(root.hasProperty(DocBackground) ? root.colorProperty(DocBackground) : base.background());
    if (!root.hasProperty(DocHeader) || !RVBodyFormat::loadItems(root.property(DocHeader).toByteArray(), out.header()))
        out.header() = base.header();
    if (!root.hasProperty(DocFooter) || !RVBodyFormat::loadItems(root.property(DocFooter).toByteArray(), out.footer()))
        out.footer() = base.footer();
    map.clear();
    Reader(ctx, map).root(doc->rootFrame(), out.items());
    return out;
}

RVTableCell cellAttributes(const QTextTableCellFormat &f)
{
    RVTableCell cell;
    if (f.hasProperty(CellColor))
        cell.color = f.colorProperty(CellColor);
    cell.bestWidth = f.intProperty(CellBestWidth);
    cell.rotation = f.intProperty(CellRotation);
    if (f.hasProperty(CellBorders))
        cell.borders = quint8(f.intProperty(CellBorders));
    if (f.hasProperty(CellBorderWidth))
        cell.borderWidth = f.intProperty(CellBorderWidth);
    if (f.hasProperty(CellBorderColor))
        cell.borderColor = f.colorProperty(CellBorderColor);
    const QVariantList lines = f.property(CellSideLines).toList();
    for (int i = 0; i < 4 && 2 * i + 1 < lines.size(); ++i)
        cell.sideLines[i] = {lines[2 * i].toInt(), lines[2 * i + 1].value<QColor>()};
    const auto va = f.verticalAlignment();
    cell.vAlign = va == QTextCharFormat::AlignMiddle ? Qt::AlignVCenter
        : va == QTextCharFormat::AlignBottom        ? Qt::AlignBottom
                                                    : Qt::AlignTop;
    return cell;
}

} // namespace RVTextBridge
