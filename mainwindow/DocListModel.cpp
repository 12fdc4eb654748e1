#include "mainwindow/DocListModel.h"

#include "mainwindow/DocListSort.h"
#include "mainwindow/FreedMemory.h"
#include "mainwindow/Glyphs.h"
#include "platform/VelmarError.h"

#include <QMetaObject>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>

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
    m_islands.clear();
    m_count.reset();
    m_countSettled = false;
    m_whenCounted = nullptr;
    m_stopCounting = nullptr;
    m_expected = -1;
    m_endBeforeCount = false;
    m_wanted = -1;
    m_held = false;
    endResetModel();
}

void TDocListModel::ExpectRows(std::shared_ptr<const TDocListCount> count, std::function<void()> stopCounting)
{
    m_count = std::move(count);
    m_countSettled = m_count && m_count->Done.load(); // its arrival was taken in by an earlier fill
    m_stopCounting = std::move(stopCounting);
    showExpectedRows();
}

void TDocListModel::CountArrived(const TDocListCount *count)
{
    if (!count || count != m_count.get())
        return;
    m_countSettled = true;
    showExpectedRows();
    if (const std::function<void()> f = std::exchange(m_whenCounted, nullptr))
        f();
}

void TDocListModel::showExpectedRows()
{
    const int counted = m_count ? m_count->Rows.load() : -1;
    if (m_endBeforeCount && m_cursor) {
        if (counted >= 0 || (m_count && m_count->Done.load()))
            moveEndForCount(counted);
        return;
    }
    if (!m_cursor || counted < 0 || m_expected >= 0)
        return;
    const int shown = rowCount();
    if (counted > shown) {
        beginInsertRows({}, shown, counted - 1);
        m_expected = counted;
        endInsertRows();
    } else {
        m_expected = counted; // changes nothing shown: more rows were read already
    }
}

void TDocListModel::dropCursor()
{
    m_endBeforeCount = false;
    const int shown = rowCount();
    const int read = int(m_rows.Size());
    if (shown > read) {
        beginRemoveRows({}, read, shown - 1);
        m_cursor.reset();
        m_islands.clear();
        endRemoveRows();
    } else {
        m_cursor.reset();
        m_islands.clear();
    }
}

const TDocListRow *TDocListModel::islandRow(int row) const
{
    auto island = m_islands.upper_bound(row);
    if (island == m_islands.begin())
        return nullptr;
    --island;
    const qsizetype at = row - island->first;
    return at < island->second.size() ? &island->second[at] : nullptr;
}

TDocListRow TDocListModel::Row(int row) const
{
    if (row >= 0 && row < m_rows.Size())
        return m_rows.Row(row);
    const TDocListRow *placed = islandRow(row);
    return placed ? *placed : TDocListRow();
}

int TDocListModel::DocID(int row) const
{
    if (row >= 0 && row < m_rows.Size())
        return m_rows.DocID(row);
    const TDocListRow *placed = islandRow(row);
    return placed ? placed->DocID : 0;
}

void TDocListModel::dropIslandsBelow(int end)
{
    while (!m_islands.empty() && m_islands.begin()->first < end) {
        auto island = m_islands.extract(m_islands.begin());
        const qsizetype skip = end - island.key();
        if (skip < island.mapped().size()) // the rows past those read in order stay
            m_islands.emplace(end, island.mapped().sliced(skip));
    }
}

void TDocListModel::placeIsland(int first, QList<TDocListRow> rows)
{
    if (const qsizetype read = m_rows.Size() - first; read > 0) { // rows read in order stay
        if (read >= rows.size())
            return;
        rows = rows.sliced(read);
        first += int(read);
    }
    if (rows.isEmpty())
        return;
    const int end = first + int(rows.size());
    // Rows of other islands in their way give way to these (read later).
    for (auto island = m_islands.begin(); island != m_islands.end();) {
        const int from = island->first;
        const int to = from + int(island->second.size());
        if (to <= first || from >= end) {
            ++island;
            continue;
        }
        QList<TDocListRow> old = std::move(island->second);
        island = m_islands.erase(island);
        if (from < first)
            m_islands.emplace(from, old.first(first - from));
        if (to > end)
            island = m_islands.emplace(end, old.sliced(end - from)).first;
    }
    // Joined with the islands just before and after.
    auto next = m_islands.find(end);
    if (next != m_islands.end()) {
        rows += next->second;
        m_islands.erase(next);
    }
    auto before = m_islands.lower_bound(first);
    if (before != m_islands.begin() && std::prev(before)->first + std::prev(before)->second.size() == first)
        std::prev(before)->second += rows;
    else
        m_islands.emplace(first, std::move(rows));
    Q_EMIT dataChanged(index(first, 0), index(end - 1, std::max(0, columnCount() - 1)));
}

void TDocListModel::Fill(std::unique_ptr<TDocListCursor> cursor, int keepRow)
{
    QList<TDocListRow> first = cursor->Read(FirstRows(keepRow));
    Fill(std::move(cursor), std::move(first));
}

TDocListModel::ReadOutcome TDocListModel::append(qsizetype count, const TDocListCursor::BodySink &bodies)
{
    if (!m_cursor)
        return ReadOutcome::Done;
    if (m_reading)
        return ReadOutcome::Later;
    if (m_endBeforeCount) // read in order, the rows take their own places
        dropUncountedEnd();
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
            dropCursor();
        return ReadOutcome::Stopped;
    } catch (...) {
        if (fill == m_fills)
            dropCursor(); // read no further after a failure
        throw;
    }
    if (fill != m_fills || outcome == ReadOutcome::Later) // refilled meanwhile, or not now
        return ReadOutcome::Later;
    const bool done = outcome == ReadOutcome::Done;
    if (rows.Size() > 0) {
        // Rows read take the placeholders' places; rows beyond them are new.
        const int first = int(m_rows.Size());
        const int end = int(m_rows.Size() + rows.Size());
        const int shown = rowCount();
        if (end > shown) {
            beginInsertRows({}, shown, end - 1);
            m_rows.Append(std::move(rows));
            endInsertRows();
        } else {
            m_rows.Append(std::move(rows));
        }
        dropIslandsBelow(end); // the rows in order stand in their places now
        if (first < shown)
            Q_EMIT dataChanged(index(first, 0), index(std::min(end, shown) - 1, std::max(0, columnCount() - 1)));
    }
    if ((!done && !intact) || cursor->AtEnd())
        dropCursor(); // a statement cancelled half-way reads no further
    else if (!done)
        m_held = true; // Esc: placeholders shown ask for nothing until the view scrolls on
    return outcome;
}

void TDocListModel::FetchUpTo(int row)
{
    if (Known(row) || row < 0)
        return;
    if (farAhead(row)) {
        const auto [first, end] = gapAbout(row);
        readAt(first, end - first);
    } else if (row >= m_rows.Size()) {
        append(row + 1 - m_rows.Size());
    }
}

bool TDocListModel::FetchEnd()
{
    if (m_cursor && m_expected < 0 && m_cursor->ReadsLast() && CountComing())
        return readLast() == ReadOutcome::Done;
    const int last = rowCount() - 1;
    if (!m_cursor || Known(last))
        return true;
    if (m_expected >= 0 && m_cursor->ReadsLast() && last >= m_rows.Size() + PageRows)
        return readLast() == ReadOutcome::Done;
    if (farAhead(last)) {
        const auto [first, end] = gapAbout(last);
        return readAt(first, end - first) == ReadOutcome::Done;
    }
    return FetchAll();
}

bool TDocListModel::farAhead(int row) const
{
    // Read at its place, the engine still walks the rows before it, about
    // three times faster than they are read in order and made.
    const int ahead = row - int(m_rows.Size());
    return m_cursor && m_expected >= 0 && m_cursor->ReadsAt() && ahead > 2 * PageRows && qint64(ahead) * 3 > row;
}

std::pair<int, int> TDocListModel::gapAbout(int row) const
{
    int first = std::max<int>(int(m_rows.Size()), row - 2 * PageRows);
    int end = std::min(rowCount(), row + PageRows);
    auto next = m_islands.upper_bound(row);
    if (next != m_islands.end())
        end = std::min(end, next->first);
    if (next != m_islands.begin()) {
        const auto before = std::prev(next);
        first = std::max(first, before->first + int(before->second.size()));
    }
    return {first, std::max(first, end)};
}

TDocListModel::ReadOutcome TDocListModel::readAt(int first, int count)
{
    if (count <= 0)
        return ReadOutcome::Done;
    return readPlaced(first, count, [first, count](const TDocListCursor &cursor, const std::function<bool()> &stopAsked) {
        return cursor.ReadAt(first, count, stopAsked);
    }, Place::At);
}

TDocListModel::ReadOutcome TDocListModel::readPlaced(int first, int count, const ReadRows &readRows, Place place)
{
    if (!m_cursor)
        return ReadOutcome::Done;
    if (m_reading)
        return ReadOutcome::Later;
    const QScopedValueRollback<bool> reading(m_reading, true);
    const int fill = m_fills;
    const TDocListCursor *cursor = m_cursor.get();
    QList<TDocListRow> rows;
    bool whole = false;
    ReadOutcome outcome = ReadOutcome::Done;
    try {
        const Read read = [cursor, &readRows, &rows, &whole](const std::function<bool()> &stopAsked) {
            rows = readRows(*cursor, stopAsked);
            whole = !stopAsked || !stopAsked();
        };
        if (m_runner)
            outcome = m_runner(read);
        else
            read({});
    } catch (const DbCancelledError &) {
        // Its own statement was stopped: the list's statement reads on as before.
        if (fill == m_fills)
            m_held = true;
        return ReadOutcome::Stopped;
    }
    if (fill != m_fills || outcome == ReadOutcome::Later || !m_cursor)
        return ReadOutcome::Later;
    if (outcome != ReadOutcome::Done || !whole) {
        m_held = true; // Esc: as for a read in order
        return ReadOutcome::Stopped;
    }
    if (place == Place::EndBeforeCount) {
        placeEndBeforeCount(std::move(rows));
        return ReadOutcome::Done;
    }
    if (place == Place::End) {
        // The statement's last rows (a run of equal keys whole) end the list.
        const int end = rowCount();
        if (rows.size() > end)
            rows = rows.sliced(rows.size() - end);
        const int from = end - int(rows.size());
        placeIsland(from, std::move(rows));
        return ReadOutcome::Done;
    }
    const int end = first + int(rows.size());
    placeIsland(first, std::move(rows));
    if (end < first + count && end < rowCount()) {
        // The statement ends before the count said (another workstation took
        // rows away): the rows it no longer has go.
        beginRemoveRows({}, end, rowCount() - 1);
        m_expected = std::max(end, int(m_rows.Size()));
        for (auto island = m_islands.lower_bound(end); island != m_islands.end();)
            island = m_islands.erase(island);
        endRemoveRows();
    }
    return ReadOutcome::Done;
}

TDocListModel::ReadOutcome TDocListModel::readLast()
{
    return readPlaced(rowCount() - PageRows, PageRows,
                      [](const TDocListCursor &cursor, const std::function<bool()> &stopAsked) {
                          return cursor.ReadLast(PageRows, stopAsked);
                      },
                      m_expected >= 0 ? Place::End : Place::EndBeforeCount);
}

void TDocListModel::placeEndBeforeCount(QList<TDocListRow> rows)
{
    if (rows.isEmpty() || m_expected >= 0)
        return;
    // Where the last row read in order is among them, the list ends there.
    const int read = int(m_rows.Size());
    const int lastRead = read > 0 ? m_rows.DocID(read - 1) : 0;
    qsizetype after = 0;
    for (qsizetype i = rows.size(); i-- > 0;)
        if (rows[i].DocID == lastRead) {
            after = i + 1;
            break;
        }
    rows = rows.sliced(after);
    const int end = read + (after > 0 ? 0 : 1) + int(rows.size());
    if (end > rowCount()) {
        beginInsertRows({}, rowCount(), end - 1);
        m_expected = end;
        endInsertRows();
    } else {
        m_expected = end;
    }
    m_endBeforeCount = true;
    const int from = end - int(rows.size());
    placeIsland(from, std::move(rows));
}

void TDocListModel::moveEndForCount(int counted)
{
    m_endBeforeCount = false;
    if (m_islands.empty() || counted < 0) {
        dropUncountedEnd();
        return;
    }
    // The rows before the end's island that are neither read nor in another island.
    const int end = m_islands.rbegin()->first;
    int gapFrom = int(m_rows.Size());
    if (m_islands.size() > 1) {
        const auto before = std::next(m_islands.rbegin());
        gapFrom = std::max(gapFrom, before->first + int(before->second.size()));
    }
    const int delta = counted - rowCount();
    if (delta == 0 || (delta < 0 && end - gapFrom < -delta))
        return; // the count disagrees with what the statement gave: the rows stay as read
    const auto shiftEnd = [this, end, delta] {
        QList<TDocListRow> last = std::move(m_islands.rbegin()->second);
        m_islands.erase(end);
        m_islands.emplace(end + delta, std::move(last));
        m_expected += delta;
    };
    if (delta > 0) {
        beginInsertRows({}, end, end + delta - 1);
        shiftEnd();
        endInsertRows();
    } else {
        beginRemoveRows({}, end + delta, end - 1);
        shiftEnd();
        endRemoveRows();
    }
}

void TDocListModel::dropUncountedEnd()
{
    m_endBeforeCount = false;
    const int read = int(m_rows.Size());
    if (rowCount() > read) {
        beginRemoveRows({}, read, rowCount() - 1);
        m_expected = -1;
        m_islands.clear();
        endRemoveRows();
    } else {
        m_expected = -1;
        m_islands.clear();
    }
}

bool TDocListModel::FetchAll(const TDocListCursor::BodySink &bodies)
{
    // A count still running would only slow this read down.
    if (m_cursor && m_count && m_count->Rows.load() < 0 && m_stopCounting)
        m_stopCounting();
    return append(std::numeric_limits<qsizetype>::max(), bodies) == ReadOutcome::Done && !m_cursor;
}

QString TDocListModel::Text(int row, int column) const
{
    // Item 0 is the caption; the last sub-item, the id, has no column.
    if (row >= 0 && row < m_rows.Size())
        return column == 0 || column < m_rows.Items(row) - 1 ? m_rows.Text(row, column) : QString();
    const TDocListRow *placed = islandRow(row);
    return placed ? placed->Text(column) : QString(); // a placeholder's empty
}

void TDocListModel::HoldReads(bool hold)
{
    m_held = hold;
    m_wanted = -1; // what the view shows next is asked for again
}

void TDocListModel::later(bool &queued, const std::function<void()> &f)
{
    if (queued)
        return;
    queued = true;
    QMetaObject::invokeMethod(
        this,
        [&queued, f] {
            queued = false;
            f();
        },
        Qt::QueuedConnection);
}

void TDocListModel::wantRow(int row) const
{
    if (m_held || !m_cursor)
        return;
    m_wanted = std::max(m_wanted, row);
    auto *self = const_cast<TDocListModel *>(this); // data() is const; the read comes after the paint
    self->later(self->m_wantedQueued, [self] { self->readWanted(); });
}

std::optional<TDocListModel::ReadOutcome> TDocListModel::appendForTheView(qsizetype count)
{
    return forTheView([this, count] { return append(count); });
}

std::optional<TDocListModel::ReadOutcome> TDocListModel::forTheView(const std::function<ReadOutcome()> &read)
{
    // The view asks from its own event handling: a database error is shown
    // by the program's error dialog from the event loop, and the list keeps
    // the rows read so far.
    try {
        return read();
    } catch (const DatabaseError &e) {
        const QString message = e.message();
        QMetaObject::invokeMethod(
            this, [message] { throw DatabaseError(message); }, Qt::QueuedConnection);
        return std::nullopt;
    }
}

void TDocListModel::readWanted()
{
    if (m_held || !m_cursor || m_wanted < m_rows.Size())
        return;
    const int wanted = std::exchange(m_wanted, -1);
    if (Known(wanted))
        return;
    std::optional<ReadOutcome> outcome;
    if (m_endBeforeCount) {
        outcome = ReadOutcome::Later; // where the rows between go comes with the count
    } else if (farAhead(wanted)) {
        const auto [first, end] = gapAbout(wanted);
        outcome = forTheView([this, first, end] { return readAt(first, end - first); });
    } else {
        // A page beyond the last row shown: a few steps down read nothing more.
        outcome = appendForTheView(qsizetype(wanted) + PageRows - m_rows.Size());
    }
    if (outcome == ReadOutcome::Later) {
        // Another read is under way: asked again a moment later.
        const int fill = m_fills;
        QTimer::singleShot(RetryMs, this, [this, fill, wanted] {
            if (fill == m_fills)
                wantRow(wanted);
        });
    }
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
        keys.append(DocListSort::MakeKey(m_rows.Text(row, 0), Text(row, column), m_rows.DocID(row)));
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

int TDocListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_cursor ? std::max(int(m_rows.Size()), m_expected) : int(m_rows.Size());
}

int TDocListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDocListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    if (!Known(row)) { // a placeholder: its row comes later
        if (role != Qt::DisplayRole)
            return {};
        wantRow(row);
        return index.column() == 0 ? QStringLiteral("…") : QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
        return Text(row, index.column());
    case Qt::DecorationRole:
        if (index.column() != 0)
            return {};
        return Glyphs::icon(row < m_rows.Size() ? m_rows.ImageIndex(row) : islandRow(row)->ImageIndex);
    case DocIdRole:
        return DocID(row);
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

// With a count every row is in the list already, as a placeholder.
bool TDocListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_cursor && m_expected < 0;
}

void TDocListModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    const auto readPage = [this] { appendForTheView(PageRows); };
    if (!m_paintGoingOn) {
        readPage();
        return;
    }
    // Asked while the view paints (its layout runs there): a read would wait
    // in an event loop that paints again. The rows are read once the paint
    // is over, from the event loop, and arrive then.
    later(m_fetchQueued, [this, readPage] {
        if (canFetchMore({}))
            readPage();
    });
}
