#include "platform/richview/RVRotatedCells.h"

#include "platform/richview/RVTextBridge.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>
#include <functional>
#include <memory>

using namespace RVTextBridge;

namespace RVRotatedCells {
namespace {

// Cells turned on their side never wrap: a turned line is as long as its text.
constexpr double kNoWrap = 1e6;

int rotationOf(const QTextTableCell &cell) { return cell.format().intProperty(CellRotation); }

bool onSide(int rotation) { return rotation == 90 || rotation == 270; }

void forEachMarkedTable(QTextFrame *frame, const std::function<void(QTextTable *)> &visit)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(child); t && t->format().boolProperty(TableHasRotation))
            visit(t);
        forEachMarkedTable(child, visit);
    }
}

// A rotated cell's own paragraphs (a cell holding a table is drawn upright).
bool cellBlocks(const QTextTableCell &cell, QList<QTextBlock> &blocks)
{
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
        if (it.currentFrame())
            return false;
        blocks.append(it.currentBlock());
    }
    return !blocks.isEmpty();
}

void forEachRotatedCell(QTextTable *t, const std::function<void(const QTextTableCell &, int, const QList<QTextBlock> &)> &visit)
{
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            const int rotation = rotationOf(cell);
            QList<QTextBlock> blocks;
            if (rotation && cellBlocks(cell, blocks))
                visit(cell, rotation, blocks);
        }
}

// The cell's paragraphs laid out again, one under the other from y 0: lines
// as long as their text (width <= 0) or wrapped at width.
struct TurnedText {
    std::vector<std::unique_ptr<QTextLayout>> layouts;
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
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width > 0 ? width : kNoWrap);
            line.setPosition(QPointF(0, y));
            y += line.height();
            out.size.setWidth(std::max(out.size.width(), line.naturalTextWidth()));
        }
        layout->endLayout();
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
    struct Turned {
        QRectF area; // where the upright text lies
        int rotation;
        QBrush background;
        QList<QTextBlock> blocks;
    };
    QList<Turned> turned;
    forEachMarkedTable(doc->rootFrame(), [&](QTextTable *t) {
        if (!layout->frameBoundingRect(t).intersects(context.clip))
            return;
        forEachRotatedCell(t, [&](const QTextTableCell &cell, int rotation, const QList<QTextBlock> &blocks) {
            const QRectF area = blocksRect(layout, blocks);
            if (area.intersects(context.clip) || onSide(rotation))
                turned.append({area, rotation, cell.format().background(), blocks});
        });
    });
    if (turned.isEmpty()) {
        layout->draw(painter, context);
        return;
    }
    // The upright text is left out; the cell's background is painted in its place.
    QRegion upright(context.clip.toAlignedRect());
    for (const Turned &c : turned)
        upright -= QRegion(c.area.toAlignedRect());
    painter->save();
    painter->setClipRegion(upright, Qt::IntersectClip);
    layout->draw(painter, context);
    painter->restore();

    for (const Turned &c : turned) {
        const TurnedText text = layOut(c.blocks, doc->defaultFont(), onSide(c.rotation) ? 0 : c.area.width());
        const double w = text.size.width(), h = text.size.height();
        painter->save();
        if (c.background.style() != Qt::NoBrush)
            painter->fillRect(c.area.toAlignedRect(), c.background);
        painter->setPen(context.palette.color(QPalette::Text));
        const QPointF at = c.area.topLeft();
        switch (c.rotation) {
        case 90: // reads upwards
            painter->translate(at.x(), at.y() + w);
            painter->rotate(-90);
            break;
        case 270: // reads downwards
            painter->translate(at.x() + h, at.y());
            painter->rotate(90);
            break;
        default: // upside down in the cell's own width
            painter->translate(at.x() + c.area.width(), at.y() + h);
            painter->rotate(180);
            break;
        }
        for (const auto &l : text.layouts)
            l->draw(painter, QPointF(0, 0));
        painter->restore();
    }
}

bool fitRows(QTextDocument *doc, QTextCursor *join)
{
    bool changed = false;
    forEachMarkedTable(doc->rootFrame(), [&](QTextTable *t) {
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        const double padding = t->format().cellPadding();
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                QTextTableCell cell = t->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                QTextTableCellFormat f = cell.format().toTableCellFormat();
                QList<QTextBlock> blocks;
                int extra = 0;
                if (onSide(rotationOf(cell)) && cellBlocks(cell, blocks)) {
                    const double length = layOut(blocks, doc->defaultFont(), 0).size.width();
                    extra = std::max(0, int(std::ceil(length - blocksRect(layout, blocks).height())));
                }
                if (extra == f.intProperty(CellFitPadding) && (extra == 0 || f.bottomPadding() == padding + extra))
                    continue;
                if (join && !changed)
                    join->joinPreviousEditBlock();
                if (extra > 0) {
                    f.setProperty(CellFitPadding, extra);
                    f.setBottomPadding(padding + extra);
                } else {
                    f.clearProperty(CellFitPadding);
                    f.clearProperty(QTextFormat::TableCellBottomPadding);
                }
                cell.setFormat(f);
                changed = true;
            }
    });
    if (join && changed)
        join->endEditBlock();
    return changed;
}

} // namespace RVRotatedCells
