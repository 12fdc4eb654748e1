#pragma once

#include <QAbstractItemView>

// A one-column list whose rows all have the size of the first (as the item
// delegate gives it). Where a row lies follows from its number alone, so
// rows inserted anywhere, in batches while the list is on screen, cost what
// the batch holds and what is visible, never a new layout of every row.
class TUniformListView : public QAbstractItemView {
public:
    explicit TUniformListView(QWidget *parent = nullptr);

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    // The height every row has.
    int RowHeight() const;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void reset() override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    int rowCount() const;
    QSize itemSize() const; // measured once per model, font and style
    int rowAt(int y) const; // y in the viewport; -1 past the rows
    void forgetItemSize();

    mutable QSize m_itemSize; // invalid until measured
};
