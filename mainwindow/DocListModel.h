#pragma once

#include "mainwindow/DocListRows.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QMap>

#include <memory>

// The rows of a document list. A fill reads only the first rows; the rest
// are read from the still open statement as the view scrolls to them
// (canFetchMore/fetchMore), or all at once where every row is needed (a
// search over the list, a sort). The columns show the caption and the
// sub-items except the last, the document id, which has no column.
class TDocListModel : public QAbstractTableModel {
public:
    static constexpr int DocIdRole = Qt::UserRole;
    // Rows read at a fill and at each further step: a few screens.
    static constexpr int PageRows = 256;

    using QAbstractTableModel::QAbstractTableModel;
    ~TDocListModel() override;

    // Replaces the rows by those of cursor, reading at least up to row
    // keepRow (so that a position kept after the fill exists when the rows
    // do). The rows read here come from the cursor before anything changes:
    // a failure leaves the list as it was.
    void Fill(std::unique_ptr<TDocListCursor> cursor, int keepRow = -1);
    // Reads rows until row exists or the statement has no more.
    void FetchUpTo(int row);
    void FetchAll();
    bool FetchedAll() const { return !m_cursor; }

    const TDocListRow &Row(int row) const { return m_rows[row]; }
    int DocID(int row) const { return m_rows[row].DocID; }
    QString Text(int row, int column) const;

    // New column captions; the header pictures go unless keepPictures.
    void SetColumns(const QStringList &captions, bool keepPictures = false);
    QStringList Columns() const { return m_columns; }
    void SetHeaderIcon(int column, const QIcon &icon);
    QIcon HeaderIcon(int column) const { return m_headerIcons.value(column); }

    // Every row, then a stable sort by the column's values by the list's rule.
    void Sort(int column, bool ascending);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void append(qsizetype count);

    QList<TDocListRow> m_rows;
    std::unique_ptr<TDocListCursor> m_cursor; // null once every row was read
    QStringList m_columns;
    QMap<int, QIcon> m_headerIcons;
};
