#include "mainwindow/DocListModel.h"

#include "mainwindow/DocListSort.h"
#include "mainwindow/FreedMemory.h"
#include "mainwindow/Glyphs.h"
#include "platform/VelmarError.h"

#include <QMetaObject>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>

TDocListModel::~TDocListModel() = default;

void TDocListModel::Fill(std::unique_ptr<TDocListCursor> cursor, QList<TDocListRow> first, Runner runner)
{
    beginResetModel();
    ++m_fills;
    if (m_rows.Size() > PackRows)
        FreedMemory::GiveBack([old = std::make_shared<TDocListRowStore>(std::move(m_rows))]() mutable { old.reset(); });
    m_rows = {};
    m_rows.Append(first);
    m_cursor = cursor->AtEnd() ? nullptr : std::move(cursor);
    m_runner = std::move(runner);
    endResetModel();
}

void TDocListModel::Fill(std::unique_ptr<TDocListCursor> cursor, int keepRow)
{
    QList<TDocListRow> first = cursor->Read(FirstRows(keepRow));
    Fill(std::move(cursor), std::move(first));
}

bool TDocListModel::append(qsizetype count, const TDocListCursor::BodySink &bodies)
{
    if (!m_cursor)
        return true;
    if (m_reading)
        return false;
    const QScopedValueRollback<bool> reading(m_reading, true);
    const int fill = m_fills;
    TDocListCursor *cursor = m_cursor.get();
    TDocListRowStore rows;
    bool intact = false; // the read ended between rows: the statement can read on
    ReadOutcome outcome = ReadOutcome::Done;
    try {
        const Read read = [cursor, count, &rows, &intact, &bodies](const std::function<bool()> &stopAsked) {
            cursor->SetBodySink(bodies);
            const auto noMoreBodies = qScopeGuard([cursor] { cursor->SetBodySink({}); });
            TDocListRowStore packed;
            for (qsizetype left = count; left > 0 && !cursor->AtEnd() && !stopAsked();) {
                const QList<TDocListRow> some = cursor->Read(std::min<qsizetype>(left, StopCheckRows), stopAsked);
                if (some.isEmpty())
                    break;
                packed.Append(some); // packed as they come: rows as read take several times more
                left -= some.size();
            }
            rows = std::move(packed); // nothing of a read that failed half-way
            intact = true;
        };
        if (m_runner)
            outcome = m_runner(read);
        else
            read([] { return false; });
    } catch (const DbCancelledError &) {
        // A stop meant for another read of the worker reached this one.
        if (fill == m_fills)
            m_cursor.reset();
        return false;
    } catch (...) {
        if (fill == m_fills)
            m_cursor.reset(); // read no further after a failure
        throw;
    }
    if (fill != m_fills || outcome == ReadOutcome::Later) // refilled meanwhile, or not now
        return false;
    const bool done = outcome == ReadOutcome::Done;
    if ((!done && !intact) || cursor->AtEnd())
        m_cursor.reset(); // a statement cancelled half-way reads no further
    if (rows.Size() > 0) {
        beginInsertRows({}, int(m_rows.Size()), int(m_rows.Size() + rows.Size() - 1));
        m_rows.Append(std::move(rows));
        endInsertRows();
    }
    return done;
}

void TDocListModel::FetchUpTo(int row)
{
    if (row >= m_rows.Size())
        append(row + 1 - m_rows.Size());
}

bool TDocListModel::FetchAll(const TDocListCursor::BodySink &bodies)
{
    return append(std::numeric_limits<qsizetype>::max(), bodies) && !m_cursor;
}

QString TDocListModel::Text(int row, int column) const
{
    // Item 0 is the caption; the last sub-item, the id, has no column.
    return column == 0 || column < m_rows.Items(row) - 1 ? m_rows.Text(row, column) : QString();
}

void TDocListModel::SetColumns(const QStringList &captions, bool keepPictures)
{
    const bool countChanges = captions.size() != m_columns.size();
    if (countChanges)
        beginResetModel();
    m_columns = captions;
    if (!keepPictures || countChanges)
        m_headerIcons.clear();
    if (countChanges)
        endResetModel();
    else if (!m_columns.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

void TDocListModel::SetHeaderIcon(int column, const QIcon &icon)
{
    if (column < 0 || column >= m_columns.size())
        return;
    if (icon.isNull())
        m_headerIcons.remove(column);
    else
        m_headerIcons.insert(column, icon);
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void TDocListModel::Sort(int column, bool ascending) { Reorder(SortOrder(column, ascending)); }

std::vector<int> TDocListModel::SortOrder(int column, bool ascending, const std::atomic<bool> *stopped) const
{
    QList<DocListSort::Key> keys;
    keys.reserve(m_rows.Size());
    for (int row = 0; row < m_rows.Size(); ++row) {
        if (stopped && row % 4096 == 0 && stopped->load(std::memory_order_relaxed))
            return {};
        keys.append(DocListSort::MakeKey(m_rows.Text(row, 0), Text(row, column)));
    }
    return DocListSort::Order(keys, ascending, stopped);
}

void TDocListModel::Reorder(const std::vector<int> &order)
{
    if (order.empty() || qsizetype(order.size()) != m_rows.Size())
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRow(order.size());
    for (int i = 0; i < int(order.size()); ++i)
        newRow[order[i]] = i;
    m_rows.Reorder(order);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after.append(index(newRow[i.row()], i.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TDocListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.Size()); }

int TDocListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDocListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.Size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row(), index.column());
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(Glyphs::icon(m_rows.ImageIndex(index.row()))) : QVariant();
    case DocIdRole:
        return m_rows.DocID(index.row());
    default:
        return {};
    }
}

QVariant TDocListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section];
    if (role == Qt::DecorationRole && m_headerIcons.contains(section))
        return m_headerIcons.value(section);
    return {};
}

bool TDocListModel::canFetchMore(const QModelIndex &parent) const { return !parent.isValid() && m_cursor; }

void TDocListModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    // The view asks from its own event handling: a database error is shown
    // by the program's error dialog from the event loop, and the list keeps
    // the rows read so far.
    const auto readPage = [this] {
        try {
            append(PageRows);
        } catch (const DatabaseError &e) {
            const QString message = e.message();
            QMetaObject::invokeMethod(
                this, [message] { throw DatabaseError(message); }, Qt::QueuedConnection);
        }
    };
    if (!m_paintGoingOn) {
        readPage();
        return;
    }
    // Asked while the view paints (its layout runs there): a read would wait
    // in an event loop that paints again. The rows are read once the paint
    // is over, from the event loop, and arrive then.
    if (m_fetchQueued)
        return;
    m_fetchQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this, readPage] {
            m_fetchQueued = false;
            if (canFetchMore({}))
                readPage();
        },
        Qt::QueuedConnection);
}
