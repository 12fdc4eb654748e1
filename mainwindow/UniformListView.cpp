/*
 * Lays out a one-column item view in which each row's rectangle follows from its row number and
 * one measured item size, so hit tests, scrolling, keyboard moves, rubber-band selection and
 * painting are all arithmetic on the scroll bar values. itemSize caches the delegate's size hint
 * for the model's first row in m_itemSize. forgetItemSize clears that cache on font or style
 * changes, on model reset and when rows arrive in an empty list, and updateGeometries then sizes
 * the scroll ranges as row count times row height. Painting visits only the rows the update
 * rectangle covers.
 */
#include "mainwindow/UniformListView.h"

#include <QCursor>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

TUniformListView::TUniformListView(QWidget *parent) : QAbstractItemView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

int TUniformListView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

QSize TUniformListView::itemSize() const
{
    // The fallback for an empty model or a missing delegate is not cached, so the first call after
    // rows appear measures the real first row.
    if (!m_itemSize.isValid()) {
        if (rowCount() == 0 || !itemDelegate())
            return QSize(0, std::max(1, fontMetrics().height()));
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex first = model()->index(0, 0, rootIndex());
        // The height is kept at least 1, so rowAt, moveCursor and setSelection, which divide by
        // RowHeight, never divide by zero.
        m_itemSize = itemDelegate()->sizeHint(option, first).expandedTo(QSize(0, 1));
    }
    return m_itemSize;
}

void TUniformListView::forgetItemSize() { m_itemSize = QSize(); }

int TUniformListView::RowHeight() const { return itemSize().height(); }

int TUniformListView::rowAt(int y) const
{
    // Viewport y plus the scroll offset gives content y: row height 20, offset 100, y 35 gives 135
    // / 20 = row 6.
    const int row = (y + verticalOffset()) / RowHeight();
    // Negative content y is tested on its own because division truncates toward zero: -5 / 20
    // would otherwise give row 0.
    return y + verticalOffset() >= 0 && row < rowCount() ? row : -1;
}

QRect TUniformListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0)
        return {};
    const QSize size = itemSize();
    // The rectangle is at least as wide as the viewport, so a selected row's highlight spans the
    // visible width even when the item is narrower.
    return QRect(-horizontalOffset(), index.row() * size.height() - verticalOffset(),
                 std::max(size.width(), viewport()->width()), size.height());
}

void TUniformListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int h = RowHeight();
    const int top = index.row() * h;
    const int visible = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    switch (hint) {
    case PositionAtTop: bar->setValue(top); break;
    case PositionAtBottom: bar->setValue(top + h - visible); break;
    case PositionAtCenter: bar->setValue(top - (visible - h) / 2); break;
    // With row height 20, row 10 (top 200), viewport 100 and bar at 50, the row ends below 150, so
    // the bar moves to 120 and the row's bottom meets the viewport's bottom.
    case EnsureVisible:
        if (top < bar->value())
            bar->setValue(top);
        else if (top + h > bar->value() + visible)
            bar->setValue(top + h - visible);
        break;
    }
}

QModelIndex TUniformListView::indexAt(const QPoint &point) const
{
    const int row = rowAt(point.y());
    return row < 0 ? QModelIndex() : model()->index(row, 0, rootIndex());
}

QModelIndex TUniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    // One row less than a screenful, at least 1: viewport 200 and rows of 20 give 9.
    const int page = std::max(1, viewport()->height() / RowHeight() - 1);
    int row = current;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: row = current - 1; break;
    case MoveDown:
    case MoveNext: row = current + 1; break;
    case MovePageUp: row = current - page; break;
    case MovePageDown: row = current + page; break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = rows - 1; break;
    default: break;
    }
    // With no current index, current is -1, so MoveDown lands on row 0; MoveUp gives -2, which the
    // clamp turns into row 0.
    return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
}

int TUniformListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int TUniformListView::verticalOffset() const { return verticalScrollBar()->value(); }

bool TUniformListView::isIndexHidden(const QModelIndex &) const { return false; }

void TUniformListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    const QRect r = rect.normalized();
    const int h = RowHeight();
    // Both ends are clamped, so a rubber band reaching above or below the rows selects up to the
    // first or last row.
    const int first = std::clamp((r.top() + verticalOffset()) / h, 0, rows - 1);
    const int last = std::clamp((r.bottom() + verticalOffset()) / h, 0, rows - 1);
    selectionModel()->select(QItemSelection(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex())),
                             command);
}

QRegion TUniformListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const QRect visible = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        // Ranges starting right of column 0 contain no row this view shows.
        if (range.parent() != rootIndex() || range.left() > 0)
            continue;
        const QRect top = visualRect(model()->index(range.top(), 0, rootIndex()));
        const QRect bottom = visualRect(model()->index(range.bottom(), 0, rootIndex()));
        // Rows of a range are contiguous and equally tall, so the union of its first and last
        // rectangles covers every row between.
        region += top.united(bottom).intersected(visible);
    }
    return region;
}

void TUniformListView::updateGeometries()
{
    const QSize size = itemSize();
    const QSize visible = viewport()->size();
    verticalScrollBar()->setSingleStep(size.height());
    verticalScrollBar()->setPageStep(visible.height());
    // The range is the content height less the viewport: 1000 rows of 20 in a 400-pixel viewport
    // give 0 to 19600.
    verticalScrollBar()->setRange(0, std::max(0, rowCount() * size.height() - visible.height()));
    horizontalScrollBar()->setSingleStep(std::max(1, size.height()));
    horizontalScrollBar()->setPageStep(visible.width());
    horizontalScrollBar()->setRange(0, rowCount() ? std::max(0, size.width() - visible.width()) : 0);
    QAbstractItemView::updateGeometries();
}

void TUniformListView::paintEvent(QPaintEvent *event)
{
    if (!model() || rowCount() == 0)
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    // rowAt gives -1 above the rows, where painting starts at row 0, and below them, where it ends
    // at the last row.
    const int first = std::max(0, rowAt(area.top()));
    int last = rowAt(area.bottom());
    if (last < 0)
        last = rowCount() - 1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const QModelIndex hover = indexAt(viewport()->mapFromGlobal(QCursor::pos()));
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        // The option is reused across rows, so its state is reset before each row's flags are
        // added.
        option.state = QStyle::State_Enabled;
        if (selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (index == current && hasFocus())
            option.state |= QStyle::State_HasFocus;
        if (index == hover && underMouse())
            option.state |= QStyle::State_MouseOver;
        itemDelegate(index)->paint(&painter, option, index);
    }
}

void TUniformListView::resizeEvent(QResizeEvent *event)
{
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

bool TUniformListView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // The delegate's size hint depends on font and style, so the cached size is dropped and
        // measured again.
        forgetItemSize();
        updateGeometries();
        break;
    default:
        break;
    }
    return QAbstractItemView::event(event);
}

void TUniformListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex())
        return;
    // The row count equals the batch size only when the list was empty before; a size kept from
    // earlier rows is dropped and the new first row is measured.
    if (rowCount() == end - start + 1)
        forgetItemSize(); // the first rows: measured now
    updateGeometries();
    viewport()->update();
}

void TUniformListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // Queued because the model still holds the rows while they are about to be removed; run later,
    // rowCount gives the remaining rows. With this as context, the call is dropped if the view is
    // destroyed first.
    QMetaObject::invokeMethod(this, [this] {
        updateGeometries();
        viewport()->update();
    }, Qt::QueuedConnection);
}

void TUniformListView::reset()
{
    // Cleared before the base reset, so updateGeometries measures the new model's first row.
    forgetItemSize();
    QAbstractItemView::reset();
    updateGeometries();
    viewport()->update();
}

void TUniformListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    viewport()->update();
}
