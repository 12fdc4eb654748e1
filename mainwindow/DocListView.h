#pragma once

#include "mainwindow/DocListModel.h"

#include <QTreeView>

// A document list: report style, one selected row, rows read as they are
// shown (TDocListModel). Ctrl+End, End, and the scroll bar let go at its
// bottom read the rest of the list in one go and reach its last row.
class TDocListView : public QTreeView {
public:
    explicit TDocListView(QWidget *parent = nullptr);

    TDocListModel &Rows() const { return *m_rows; }
    // The selected row: the current one when it is selected, else the first
    // selected; -1 when none is.
    int SelectedRow() const;
    // Makes the row current and selected.
    void SetCurrentRow(int row);
    // Selects the row of document DocID among the rows read, or none when it
    // is not listed (DocID <= 0: nothing listed is open).
    void FollowDocument(int DocID);

protected:
    void paintEvent(QPaintEvent *event) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void readToTheEnd();

    TDocListModel *m_rows;
};
