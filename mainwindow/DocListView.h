#pragma once

#include "mainwindow/DocListModel.h"

#include <QTreeView>

// A document list: report style, one selected row, rows read as they are
// shown (TDocListModel). Ctrl+End, End, and the scroll bar let go at its
// bottom reach the list's last row in one go: a counted list reads only its
// last page (once the count has come), any other list reads the rest.
class TDocListView : public QTreeView {
public:
    explicit TDocListView(QWidget *parent = nullptr);

    TDocListModel &Rows() const { return *m_rows; }
    // The selected row: the current one when it is selected, else the first
    // selected; -1 when none is.
    int SelectedRow() const;
    // Makes the row current and selected.
    void SetCurrentRow(int row);
    // After a refill: makes row current now, or once the rows are counted
    // (read in order up to it when the count fails), unless a row was made
    // current meanwhile; nothing when the list is shorter.
    void KeepRow(int row);
    // Selects the row of document DocID among the rows read, or none when it
    // is not listed (DocID <= 0: nothing listed is open).
    void FollowDocument(int DocID);
    // The short columns as wide as their captions (and a few digits) need,
    // the name column the rest of the width, never narrower than NameMinWidth.
    void FitColumns();
    static constexpr int NameMinWidth = 140;

protected:
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    // The last rows read and shown; the last one current when asked for.
    void reachTheEnd(bool makeCurrent);
    // Width of a short column: its caption with room for the sort picture, or a
    // number of seven digits, whichever is wider.
    int shortColumnWidth(int column) const;

    TDocListModel *m_rows;
};
