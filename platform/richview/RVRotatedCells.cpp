#include "platform/richview/RVRotatedCells.h"

#include "platform/richview/RVTextBridge.h"

#include <QPainter>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace RVTextBridge;

namespace RVRotatedCells {
namespace {

// Cells turned on their side never wrap: a turned line is as long as its text.
constexpr double kNoWrap = 1e6;

int rotationOf(const QTextTableCell &cell) { return cell.format().intProperty(CellRotation); }

bool onSide(int rotation) { return rotation == 90 || rotation == 270; }

bool near(double a, double b) { return std::abs(a - b) < 0.01; }

void forEachMarkedTable(QTextFrame *frame, const std::function<void(QTextTable *)> &visit)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(child); t && t->format().boolProperty(TableHasRotation))
            visit(t);
        forEachMarkedTable(child, visit);
    }
}

bool holdsMarkedTable(QTextFrame *frame)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(child); t && t->format().boolProperty(TableHasRotation))
            return true;
        if (holdsMarkedTable(child))
            return true;
    }
    return false;
}

// The cell's own paragraphs, those not inside a table of the cell.
QList<QTextBlock> ownBlocks(const QTextTableCell &cell, bool *holdsFrame = nullptr)
{
    QList<QTextBlock> blocks;
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
        if (it.currentFrame()) {
            if (holdsFrame)
                *holdsFrame = true;
            continue;
        }
        blocks.append(it.currentBlock());
    }
    return blocks;
}

// A rotated cell's paragraphs; false for a cell holding a table, drawn upright.
bool cellBlocks(const QTextTableCell &cell, QList<QTextBlock> &blocks)
{
    bool holdsFrame = false;
    blocks = ownBlocks(cell, &holdsFrame);
    return !holdsFrame && !blocks.isEmpty();
}

void forEachCell(QTextTable *t, const std::function<void(const QTextTableCell &)> &visit)
{
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() == r && cell.column() == c)
                visit(cell);
        }
}

// The cell's paragraphs laid out again, one under the other from y 0: lines
// as long as their text (width <= 0) or wrapped at width.
struct TurnedText {
    TurnedText() = default;
    TurnedText(TurnedText &&) = default;
    TurnedText &operator=(TurnedText &&) = default;
    TurnedText(const TurnedText &) = delete;

    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<double> widths; // each paragraph's longest line
    QSizeF size;
};

TurnedText layOut(const QList<QTextBlock> &blocks, const QFont &font, double width)
{
    TurnedText out;
    double y = 0;
    for (const QTextBlock &b : blocks) {
        auto layout = std::make_unique<QTextLayout>(b.text(), font);
        QList<QTextLayout::FormatRange> formats;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                formats.append({f.position() - b.position(), f.length(), f.charFormat()});
        }
        layout->setFormats(formats);
        QTextOption option;
        option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout->setTextOption(option);
        double widest = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width > 0 ? width : kNoWrap);
            line.setPosition(QPointF(0, y));
            y += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout->endLayout();
        out.widths.push_back(widest);
        out.size.setWidth(std::max(out.size.width(), widest));
        out.layouts.push_back(std::move(layout));
    }
    out.size.setHeight(y);
    return out;
}

QRectF blocksRect(QAbstractTextDocumentLayout *layout, const QList<QTextBlock> &blocks)
{
    QRectF r;
    for (const QTextBlock &b : blocks)
        r = r.united(layout->blockBoundingRect(b));
    return r;
}

// A rotated cell as it is shown.
struct Turned {
    QTextTable *table = nullptr;
    QTextTableCell cell;
    int rotation = 0;
    QList<QTextBlock> blocks;
    TurnedText text;
    QTransform toLayout; // turned text coordinates to layout coordinates
    QRectF box;          // the upright text's place and the turned text's: what drawing it touches

    // The turned line holding position (in block i), and the caret's x on it.
    QTextLine lineOf(int position, int *i, double *x) const
    {
        for (*i = int(blocks.size()) - 1; *i > 0 && blocks[*i].position() > position; --*i) {
        }
        const QTextLayout &l = *text.layouts[*i];
        const int rel = std::clamp(position - blocks[*i].position(), 0, int(l.text().size()));
        QTextLine line = l.lineForTextPosition(rel);
        if (!line.isValid())
            line = l.lineAt(l.lineCount() - 1);
        *x = line.isValid() ? line.cursorToX(rel) : 0;
        return line;
    }
};

Turned turn(QTextDocument *doc, QTextTable *table, const QTextTableCell &cell, int rotation,
            const QList<QTextBlock> &blocks)
{
    Turned t;
    t.table = table;
    t.cell = cell;
    t.rotation = rotation;
    t.blocks = blocks;
    const QRectF area = blocksRect(doc->documentLayout(), blocks);
    t.text = layOut(blocks, doc->defaultFont(), onSide(rotation) ? 0 : area.width());
    const double w = t.text.size.width(), h = t.text.size.height();
    const QPointF at = area.topLeft();
    switch (rotation) {
    case 90: // reads upwards
        t.toLayout.translate(at.x(), at.y() + w);
        t.toLayout.rotate(-90);
        break;
    case 270: // reads downwards
        t.toLayout.translate(at.x() + h, at.y());
        t.toLayout.rotate(90);
        break;
    default: // upside down in the cell's own width
        t.toLayout.translate(at.x() + area.width(), at.y() + h);
        t.toLayout.rotate(180);
        break;
    }
    // On its side the upright text runs on beyond the cell.
    t.box = area.united(t.toLayout.mapRect(QRectF(0, 0, onSide(rotation) ? w : area.width(), h)));
    return t;
}

// The rotated cell holding position, laid out turned.
std::optional<Turned> turnedAt(QTextDocument *doc, int position)
{
    if (position < 0 || position >= doc->characterCount())
        return std::nullopt;
    QTextCursor c(doc);
    c.setPosition(position);
    QTextTable *table = c.currentTable();
    if (!table || !table->format().boolProperty(TableHasRotation))
        return std::nullopt;
    const QTextTableCell cell = table->cellAt(c);
    const int rotation = rotationOf(cell);
    QList<QTextBlock> blocks;
    if (!rotation || !cellBlocks(cell, blocks))
        return std::nullopt;
    return turn(doc, table, cell, rotation, blocks);
}

// What of paragraph i of the cell the context's selections cover, in its own positions.
QList<QTextLayout::FormatRange> selectedIn(const Turned &t, int i, const QAbstractTextDocumentLayout::PaintContext &context)
{
    QList<QTextLayout::FormatRange> ranges;
    const QTextBlock &b = t.blocks[i];
    const int start = b.position(), end = start + int(b.text().size());
    for (const QAbstractTextDocumentLayout::Selection &sel : context.selections) {
        int from = std::max(sel.cursor.selectionStart(), start);
        int to = std::min(sel.cursor.selectionEnd(), end);
        if (sel.cursor.hasComplexSelection()) {
            // Whole cells are selected: this one with all its text, or not at all.
            int row = 0, rows = 0, col = 0, cols = 0;
            sel.cursor.selectedTableCells(&row, &rows, &col, &cols);
            const bool inside = sel.cursor.currentTable() == t.table && t.cell.row() >= row
                && t.cell.row() < row + rows && t.cell.column() >= col && t.cell.column() < col + cols;
            if (!inside)
                continue;
            from = start;
            to = end;
        }
        if (from < to)
            ranges.append({from - start, to - from, sel.format});
    }
    return ranges;
}

void paintTurned(QPainter *painter, const Turned &t, const QAbstractTextDocumentLayout::PaintContext &context)
{
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    painter->setTransform(t.toLayout, true);
    for (int i = 0; i < int(t.blocks.size()); ++i) {
        const QTextLayout &l = *t.text.layouts[i];
        l.draw(painter, QPointF(0, 0), selectedIn(t, i, context));
        const int rel = context.cursorPosition - t.blocks[i].position();
        if (rel >= 0 && rel <= l.text().size())
            l.drawCursor(painter, QPointF(0, 0), rel, 1);
    }
    painter->restore();
}

// The paragraph of a cell on its side counted, by the table, as wide as the
// turned text is thick (room), and kept on one line: its upright lines are as
// tall as the turned text is thick. Its own right margin and line breaking are
// kept beside. Changes go through change() first.
void flatten(const QTextBlock &block, double room, const std::function<void()> &change)
{
    QTextBlockFormat f = block.blockFormat();
    const bool known = f.hasProperty(TurnedOwnRightMargin);
    // A right margin set since the last fit (a paragraph style, say) is the paragraph's own now.
    if (!known || !near(f.rightMargin(), f.doubleProperty(TurnedFitRightMargin))) {
        f.setProperty(TurnedOwnRightMargin, f.rightMargin());
        f.setProperty(TurnedOwnNonBreakable, f.nonBreakableLines());
    }
    const double margin = room - f.leftMargin() - f.textIndent();
    f.setRightMargin(margin);
    f.setProperty(TurnedFitRightMargin, margin);
    f.setNonBreakableLines(true);
    if (f == block.blockFormat())
        return;
    change();
    QTextCursor(block).setBlockFormat(f);
}

// The paragraph's own formats back, once its cell is no longer on its side.
void unflatten(const QTextBlock &block, const std::function<void()> &change)
{
    QTextBlockFormat f = block.blockFormat();
    if (!f.hasProperty(TurnedOwnRightMargin))
        return;
    f.setRightMargin(f.doubleProperty(TurnedOwnRightMargin));
    f.setNonBreakableLines(f.boolProperty(TurnedOwnNonBreakable));
    for (int p : {TurnedOwnRightMargin, TurnedOwnNonBreakable, TurnedFitRightMargin})
        f.clearProperty(p);
    change();
    QTextCursor(block).setBlockFormat(f);
}

} // namespace

void markTable(QTextTable *table)
{
    QTextTableFormat f = table->format();
    if (!f.boolProperty(TableHasRotation)) {
        f.setProperty(TableHasRotation, true);
        table->setFormat(f);
    }
}

void draw(QPainter *painter, QTextDocument *doc, const QAbstractTextDocumentLayout::PaintContext &context)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    std::vector<Turned> turned;
    forEachMarkedTable(doc->rootFrame(), [&](QTextTable *t) {
        if (!layout->frameBoundingRect(t).intersects(context.clip))
            return;
        forEachCell(t, [&](const QTextTableCell &cell) {
            const int rotation = rotationOf(cell);
            QList<QTextBlock> blocks;
            if (!rotation || !cellBlocks(cell, blocks))
                return;
            Turned one = turn(doc, t, cell, rotation, blocks);
            if (one.box.intersects(context.clip))
                turned.push_back(std::move(one));
        });
    });
    if (turned.empty()) {
        layout->draw(painter, context);
        return;
    }
    // The upright text is laid out but not drawn, nor its caret and selection
    // (hiding a paragraph only keeps the layout from drawing it); the turned
    // text is drawn in its place. A PDF so holds each text once.
    std::vector<QTextBlock> hidden;
    for (const Turned &t : turned)
        for (QTextBlock b : t.blocks)
            if (b.isVisible()) {
                b.setVisible(false);
                hidden.push_back(b);
            }
    const auto showAgain = qScopeGuard([&hidden] {
        for (QTextBlock &b : hidden)
            b.setVisible(true);
    });
    layout->draw(painter, context);
    for (const Turned &t : turned)
        paintTurned(painter, t, context);
}

bool fitRows(QTextDocument *doc, QTextCursor *join)
{
    bool changed = false;
    const auto change = [&] {
        if (join && !changed)
            join->joinPreviousEditBlock();
        changed = true;
    };
    std::vector<QTextTable *> tables;
    forEachMarkedTable(doc->rootFrame(), [&](QTextTable *t) { tables.push_back(t); });
    // The widths first: they settle the columns, and so where the upright text wraps.
    for (QTextTable *t : tables)
        forEachCell(t, [&](const QTextTableCell &cell) {
            QList<QTextBlock> blocks;
            if (onSide(rotationOf(cell)) && cellBlocks(cell, blocks)) {
                const TurnedText text = layOut(blocks, doc->defaultFont(), 0);
                for (int i = 0; i < int(blocks.size()); ++i)
                    flatten(blocks[i], text.size.height() - text.widths[i], change);
            } else {
                for (const QTextBlock &b : ownBlocks(cell))
                    unflatten(b, change);
            }
        });
    // Then the rows: a cell on its side is as tall as its longest turned line.
    // A padding changes the table's layout, and the upright text's height with
    // it: the rows are fitted again until they stay.
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    bool again = true;
    for (int round = 0; again && round < 4; ++round) {
        again = false;
        for (QTextTable *t : tables) {
            const double padding = t->format().cellPadding();
            bool refit = false;
            forEachCell(t, [&](QTextTableCell cell) {
                QTextTableCellFormat f = cell.format().toTableCellFormat();
                QList<QTextBlock> blocks;
                int extra = 0;
                if (onSide(rotationOf(cell)) && cellBlocks(cell, blocks)) {
                    const double length = layOut(blocks, doc->defaultFont(), 0).size.width();
                    extra = std::max(0, int(std::ceil(length - blocksRect(layout, blocks).height())));
                }
                if (extra == f.intProperty(CellFitPadding) && (extra == 0 || f.bottomPadding() == padding + extra))
                    return;
                change();
                again = refit = true;
                if (extra > 0) {
                    f.setProperty(CellFitPadding, extra);
                    f.setBottomPadding(padding + extra);
                } else {
                    f.clearProperty(CellFitPadding);
                    f.clearProperty(QTextFormat::TableCellBottomPadding);
                }
                cell.setFormat(f);
            });
            // Qt lays out again from the changed cell's paragraph only, and
            // misses the row when that cell is the table's first.
            if (refit)
                doc->markContentsDirty(t->firstPosition(), t->lastPosition() - t->firstPosition() + 1);
        }
    }
    if (join && changed)
        join->endEditBlock();
    return changed;
}

std::optional<QRectF> caretRect(QTextDocument *doc, int position)
{
    const std::optional<Turned> t = turnedAt(doc, position);
    if (!t)
        return std::nullopt;
    int i = 0;
    double x = 0;
    const QTextLine line = t->lineOf(position, &i, &x);
    if (!line.isValid())
        return std::nullopt;
    return t->toLayout.mapRect(QRectF(x, line.y(), 1, line.height()));
}

namespace {
thread_local qint64 t_hitTests = 0;

int layoutHitTest(QTextDocument *doc, const QPointF &point, Qt::HitTestAccuracy accuracy)
{
    ++t_hitTests;
    return doc->documentLayout()->hitTest(point, accuracy);
}

// The position at point in the turned text of t (-1 for an exact hit beside it).
int turnedHit(const Turned &t, const QPointF &point, Qt::HitTestAccuracy accuracy)
{
    const QPointF q = t.toLayout.inverted().map(point);
    if (accuracy == Qt::ExactHit && !QRectF(QPointF(0, 0), t.text.size).contains(q))
        return -1;
    // The line across the point, or the nearest one.
    int block = 0;
    QTextLine line;
    for (int i = 0; i < int(t.blocks.size()); ++i) {
        const QTextLayout &l = *t.text.layouts[i];
        for (int j = 0; j < l.lineCount(); ++j) {
            const QTextLine candidate = l.lineAt(j);
            if (!line.isValid() || q.y() >= candidate.y()) {
                block = i;
                line = candidate;
            }
        }
    }
    return line.isValid() ? t.blocks[block].position() + line.xToCursor(q.x()) : -1;
}

// Whether point lies on the text of the line holding position, as Qt's exact hit asks.
bool onItsLine(QTextDocument *doc, int position, const QPointF &point)
{
    const QTextBlock block = doc->findBlock(position);
    const QTextLine line = block.layout() ? block.layout()->lineForTextPosition(position - block.position()) : QTextLine();
    return line.isValid()
        && line.naturalTextRect().translated(doc->documentLayout()->blockBoundingRect(block).topLeft()).contains(point);
}

// Whether point lies in a table that has rotated cells.
bool inMarkedTable(QTextDocument *doc, const QPointF &point)
{
    bool in = false;
    forEachMarkedTable(doc->rootFrame(), [&](QTextTable *t) {
        in = in || doc->documentLayout()->frameBoundingRect(t).contains(point);
    });
    return in;
}
} // namespace

int hitTest(QTextDocument *doc, const QPointF &point, Qt::HitTestAccuracy accuracy)
{
    // A mouse move hit-tests: outside tables with rotated cells, Qt's hit test as it is.
    if (!holdsMarkedTable(doc->rootFrame()) || !inMarkedTable(doc, point))
        return layoutHitTest(doc, point, accuracy);
    // Qt finds the cell under the point (or the nearest); the turned layout the place in it.
    const int hit = layoutHitTest(doc, point, Qt::FuzzyHit);
    if (const std::optional<Turned> t = turnedAt(doc, hit))
        return turnedHit(*t, point, accuracy);
    return accuracy == Qt::FuzzyHit || onItsLine(doc, hit, point) ? hit : -1;
}

qint64 layoutHitTests() { return t_hitTests; }

std::optional<int> arrowStep(QTextDocument *doc, int position, int key)
{
    QPointF screen;
    switch (key) {
    case Qt::Key_Left: screen = {-1, 0}; break;
    case Qt::Key_Right: screen = {1, 0}; break;
    case Qt::Key_Up: screen = {0, -1}; break;
    case Qt::Key_Down: screen = {0, 1}; break;
    default: return std::nullopt;
    }
    const std::optional<Turned> t = turnedAt(doc, position);
    if (!t)
        return std::nullopt;
    const QTransform back = t->toLayout.inverted();
    const QPointF along = back.map(screen) - back.map(QPointF(0, 0));
    QTextCursor c(doc);
    c.setPosition(position);
    if (std::abs(along.x()) > std::abs(along.y())) {
        c.movePosition(along.x() > 0 ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter);
        return c.position();
    }
    // Across the turned lines, keeping the caret's place along them.
    struct Place {
        int block, line;
    };
    std::vector<Place> lines;
    int current = 0, i = 0;
    double x = 0;
    const QTextLine here = t->lineOf(position, &i, &x);
    for (int b = 0; b < int(t->blocks.size()); ++b)
        for (int j = 0; j < t->text.layouts[b]->lineCount(); ++j) {
            if (b == i && here.isValid() && j == here.lineNumber())
                current = int(lines.size());
            lines.push_back({b, j});
        }
    const int next = current + (along.y() > 0 ? 1 : -1);
    if (next >= 0 && next < int(lines.size())) {
        const Place p = lines[next];
        return t->blocks[p.block].position() + t->text.layouts[p.block]->lineAt(p.line).xToCursor(x);
    }
    // Past the first or last line: out of the cell, as a step out of its text.
    if (along.y() > 0) {
        c = t->cell.lastCursorPosition();
        c.movePosition(QTextCursor::NextCharacter);
    } else {
        c = t->cell.firstCursorPosition();
        c.movePosition(QTextCursor::PreviousCharacter);
    }
    return c.position();
}

} // namespace RVRotatedCells
