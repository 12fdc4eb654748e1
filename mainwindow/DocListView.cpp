#include "mainwindow/DocListView.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QScrollBar>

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
    header()->setStretchLastSection(true);
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        if (verticalScrollBar()->value() == verticalScrollBar()->maximum() && !m_rows->FetchedAll()) {
            readToTheEnd();
            scrollToBottom();
        }
    });
}

void TDocListView::readToTheEnd()
{
    // Stopped by Esc: the rows read so far stay, the end is sought again at the next press.
    m_rows->FetchAll();
}

QModelIndex TDocListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction == MoveEnd && !m_rows->FetchedAll())
        readToTheEnd();
    return QTreeView::moveCursor(cursorAction, modifiers);
}

void TDocListView::paintEvent(QPaintEvent *event)
{
    // The layout a paint runs may ask for rows: they are read after it.
    m_rows->SetPaintGoingOn(true);
    const auto over = qScopeGuard([this] { m_rows->SetPaintGoingOn(false); });
    QTreeView::paintEvent(event);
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

void TDocListView::FollowDocument(int DocID)
{
    const int selected = SelectedRow();
    if (DocID > 0 && selected >= 0 && m_rows->DocID(selected) == DocID)
        return;
    int row = -1;
    for (int r = 0; DocID > 0 && r < m_rows->rowCount(); ++r)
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
