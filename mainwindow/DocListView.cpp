#include "mainwindow/DocListView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

TDocListView::TDocListView(QWidget *parent) : QTreeView(parent), m_rows(new TDocListModel(this))
{
    setModel(m_rows);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false); // the lists sort by their own rule on a header click
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    header()->setTextElideMode(Qt::ElideNone);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &TDocListView::FitColumns);
    connect(m_rows, &QAbstractItemModel::headerDataChanged, this, &TDocListView::FitColumns);
    // Rows the scroll bar passes while dragged are not read: those shown
    // where it is let go are.
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { m_rows->HoldReads(true); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        m_rows->HoldReads(false);
        if (verticalScrollBar()->value() == verticalScrollBar()->maximum() && !m_rows->FetchedAll())
            reachTheEnd(false);
        viewport()->update();
    });
    // Scrolling on after a read was stopped shows rows that are read again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!verticalScrollBar()->isSliderDown())
            m_rows->HoldReads(false);
    });
}

void TDocListView::reachTheEnd(bool makeCurrent)
{
    if (m_rows->CountComing()) {
        // The last rows now where they can be read backwards (the count then
        // moves them, and the marker, where they belong); else once the count
        // tells where the end is.
        if (!m_rows->EndComesFirst() || !m_rows->FetchEnd()) {
            m_rows->WhenCounted([this, makeCurrent] { reachTheEnd(makeCurrent); });
            return;
        }
        m_rows->WhenCounted([this] {
            if (currentIndex().row() == m_rows->rowCount() - 1)
                scrollToBottom();
        });
    }
    // Stopped by Esc: the rows read so far stay, the end is sought again at the next press.
    m_rows->FetchEnd();
    if (makeCurrent)
        SetCurrentRow(m_rows->rowCount() - 1);
    scrollToBottom();
}

QModelIndex TDocListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction == MoveEnd && !m_rows->FetchedAll()) {
        if (m_rows->CountComing()) {
            reachTheEnd(true);
            return currentIndex(); // stays until the count has come
        }
        m_rows->FetchEnd();
    }
    return QTreeView::moveCursor(cursorAction, modifiers);
}

void TDocListView::paintEvent(QPaintEvent *event)
{
    // The layout a paint runs may ask for rows: they are read after it.
    const bool before = m_rows->PaintGoingOn();
    m_rows->SetPaintGoingOn(true);
    const auto over = qScopeGuard([this, before] { m_rows->SetPaintGoingOn(before); });
    QTreeView::paintEvent(event);
}

void TDocListView::updateGeometries()
{
    // Geometries are worked out inside other widgets' events too (the header's
    // hide while the window closes): a read there would wait in an event loop
    // that runs while Qt walks a list of widgets that loop may delete. The rows
    // the layout asks for are read after it, as in a paint.
    const bool before = m_rows->PaintGoingOn();
    m_rows->SetPaintGoingOn(true);
    const auto over = qScopeGuard([this, before] { m_rows->SetPaintGoingOn(before); });
    QTreeView::updateGeometries();
}

int TDocListView::shortColumnWidth(int column) const
{
    const QHeaderView *h = header();
    const QFontMetrics metrics(h->font());
    const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const int sortPicture = iconSize().width() > 0 ? iconSize().width() + margin : 16 + margin;
    const QString caption = m_rows->headerData(column, Qt::Horizontal).toString();
    return std::max(metrics.horizontalAdvance(caption) + sortPicture,
                    fontMetrics().horizontalAdvance(QStringLiteral("0000000"))) + margin;
}

void TDocListView::FitColumns()
{
    QHeaderView *h = header();
    const int columns = m_rows->columnCount();
    if (columns == 0)
        return;
    int others = 0;
    for (int c = 1; c < columns; ++c) {
        h->resizeSection(c, shortColumnWidth(c));
        others += h->sectionSize(c);
    }
    h->resizeSection(0, std::max(NameMinWidth, viewport()->width() - others));
}

void TDocListView::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    FitColumns();
}

void TDocListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // Over a whole list of placeholders just read, the tree view would walk
    // every changed row (its height cache, children, the rectangle to
    // repaint) and pause the window. In a flat list of uniform rows only the
    // rows shown need it, and the first row, which gives every row its height.
    if (bottomRight.row() - topLeft.row() < TDocListModel::PageRows) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const int lastColumn = bottomRight.column();
    if (topLeft.row() == 0)
        QTreeView::dataChanged(topLeft, topLeft.siblingAtColumn(lastColumn), roles);
    const QModelIndex shownFirst = indexAt(QPoint(0, 0));
    if (!shownFirst.isValid())
        return; // nothing shown
    const QModelIndex shownLast = indexAt(QPoint(0, viewport()->height() - 1));
    const int first = std::max(topLeft.row(), shownFirst.row());
    const int last = std::min(bottomRight.row(), shownLast.isValid() ? shownLast.row() : bottomRight.row());
    if (first <= last)
        QTreeView::dataChanged(m_rows->index(first, topLeft.column()), m_rows->index(last, lastColumn), roles);
}

int TDocListView::SelectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty())
        return -1;
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isRowSelected(current.row(), {}) ? current.row()
                                                                                    : selected.first().row();
}

void TDocListView::SetCurrentRow(int row)
{
    setCurrentIndex(m_rows->index(row, 0));
}

void TDocListView::KeepRow(int row)
{
    if (row < 0)
        return;
    if (row < m_rows->rowCount() || !m_rows->CountComing()) {
        if (row < m_rows->rowCount())
            SetCurrentRow(row);
        return;
    }
    m_rows->WhenCounted([this, row] {
        if (currentIndex().isValid())
            return; // the user's choice meanwhile stays
        m_rows->FetchUpTo(row); // without a count the rows up to it are read
        if (row < m_rows->rowCount() && !currentIndex().isValid())
            SetCurrentRow(row);
    });
}

void TDocListView::FollowDocument(int DocID)
{
    const int selected = SelectedRow();
    if (DocID > 0 && selected >= 0 && m_rows->DocID(selected) == DocID)
        return;
    int row = -1;
    for (int r = 0; DocID > 0 && r < m_rows->RowsRead(); ++r)
        if (m_rows->DocID(r) == DocID) {
            row = r;
            break;
        }
    if (row >= 0) {
        SetCurrentRow(row);
        return;
    }
    selectionModel()->clearSelection();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}
