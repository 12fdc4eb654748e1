#pragma once

#include "mainwindow/DocListRowStore.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QMap>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The number of rows a list's statement gives, counted apart from the reading
// of its rows; -1 until known. Written on the thread that counts.
struct TDocListCount {
    std::atomic<int> Rows{-1};
    std::atomic<bool> Done{false}; // counted, failed or stopped
};

// The rows of a document list. A fill reads only the first rows; the rest
// are read from the still open statement as the view scrolls to them, or all
// at once where every row is needed (a search over the list, a sort). Once
// the list's count is known the list has all its rows from the start: those
// not read yet show as placeholders, and the view's asking for them (always
// from a paint) has them read after the paint, up to the last one asked for.
// Without a count the list grows as the view scrolls down (canFetchMore and
// fetchMore, asked during a paint, read after it as well). Nothing waits
// inside a paint. The columns show the caption and the sub-items except the
// last, the document id, which has no column.
// A counted list reads rows far past those read in order at their places
// (TDocListCursor::ReadAt), so Ctrl+End or the scroll bar let go far down
// reads a page there, not every row before it: rows read so apart stand as
// islands among the placeholders until the reading in order reaches them
// and puts its own rows in their places.
// Further rows are read through the fill's runner (the worker thread whose
// connection holds the statement); without one, right here.
class TDocListModel : public QAbstractTableModel {
public:
    static constexpr int DocIdRole = Qt::UserRole;
    // Rows read at a fill and at each further step: a few screens.
    static constexpr int PageRows = 256;
    // A list of more rows than this is let go on another thread.
    static constexpr int PackRows = 4096;
    // A further read looks whether it is asked to stop after this many rows.
    static constexpr int StopCheckRows = 16;
    // Placeholders whose read found another one under way ask again after this.
    static constexpr int RetryMs = 50;

    // How a further read through the runner went.
    enum class ReadOutcome {
        Done,    // read to its end
        Stopped, // stopped half-way
        Later,   // another read is under way: asked again when the view needs rows
    };
    // Reads further rows; stopAsked is looked at between rows, and a read that
    // ends there leaves the statement where it can read on.
    using Read = std::function<void(const std::function<bool()> &stopAsked)>;
    using Runner = std::function<ReadOutcome(const Read &read)>;

    using QAbstractTableModel::QAbstractTableModel;
    ~TDocListModel() override;

    // The rows a fill reads first: a page, and at least up to row keepRow,
    // so that a position kept after the fill exists when the rows do.
    static qsizetype FirstRows(int keepRow) { return std::max<qsizetype>(PageRows, qsizetype(keepRow) + 1); }
    // Replaces the rows by first, the rows already read from cursor; further
    // rows come from cursor through runner.
    void Fill(std::unique_ptr<TDocListCursor> cursor, QList<TDocListRow> first, Runner runner = {});
    // Reads the first rows here, then as above. A failure leaves the list as it was.
    void Fill(std::unique_ptr<TDocListCursor> cursor, int keepRow = -1);
    // The count of the fill's rows, now or when it comes (CountArrived);
    // stopCounting ends a count still running once every row is read anyway.
    void ExpectRows(std::shared_ptr<const TDocListCount> count, std::function<void()> stopCounting = {});
    void CountArrived(const TDocListCount *count);
    // Reads rows until row exists or the statement has no more; in a counted
    // list, far down, the rows about it at their places.
    void FetchUpTo(int row);
    // The last page of rows: at their places in a counted list, else every row.
    // false when the reading was stopped or had to wait for another.
    // Where the statement reads backwards, the last page comes at once even
    // before the count: the list is then as long as the rows read, a
    // placeholder and that page, until the count puts the page where it
    // belongs (rows between come as the view asks for them).
    bool FetchEnd();
    // A count is under way (or done and not yet taken in, CountArrived):
    // the list does not know its length yet.
    bool CountComing() const { return m_cursor && m_count && !m_countSettled; }
    // The last page can be read before the count has come (FetchEnd).
    bool EndComesFirst() const { return m_cursor && m_cursor->ReadsLast(); }
    // f runs once the count has come (or failed), unless the list is filled anew first.
    void WhenCounted(std::function<void()> f) { m_whenCounted = std::move(f); }
    // Whether row holds a row read (not a placeholder).
    bool Known(int row) const { return row >= 0 && (row < m_rows.Size() || islandRow(row)); }
    // Every row; false when the reading was stopped (the rows read stay).
    // bodies: offered the body of each row read now, where the list's
    // statement gives them, on the thread that reads.
    bool FetchAll(const TDocListCursor::BodySink &bodies = {});
    bool FetchedAll() const { return !m_cursor; }
    // The rows read so far: rows from here on, up to rowCount(), are placeholders.
    int RowsRead() const { return int(m_rows.Size()); }
    // While held (the scroll bar dragged, say) placeholders shown ask for no
    // read; once let go, those shown next do.
    void HoldReads(bool hold);


    // A placeholder's row is empty, with document id 0.
    TDocListRow Row(int row) const;
    // The rows as they are now, for a reader that outlives a refill or a sort.
    const TDocListRowStore &Packed() const { return m_rows; }
    int DocID(int row) const;
    QString Text(int row, int column) const;

    // New column captions; the header pictures go unless keepPictures.
    void SetColumns(const QStringList &captions, bool keepPictures = false);
    QStringList Columns() const { return m_columns; }
    void SetHeaderIcon(int column, const QIcon &icon);
    QIcon HeaderIcon(int column) const { return m_headerIcons.value(column); }

    // A stable sort of the rows by the column's values by the list's rule
    // (the caller reads every row first).
    void Sort(int column, bool ascending);
    // The same in two steps. The order (row i of the sorted list is row
    // order[i] now) only reads the rows: it may be worked out on another
    // thread while this one changes no rows. Empty when stopped turned true
    // on the way (or the list is empty).
    std::vector<int> SortOrder(int column, bool ascending, const std::atomic<bool> *stopped = nullptr) const;
    // Puts the rows in that order; the selected row stays selected.
    void Reorder(const std::vector<int> &order);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The view tells while it paints: rows it asks for meanwhile come later.
    void SetPaintGoingOn(bool painting) { m_paintGoingOn = painting; }
    bool PaintGoingOn() const { return m_paintGoingOn; }
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    ReadOutcome append(qsizetype count, const TDocListCursor::BodySink &bodies = {});
    // The same for a read the view asks for; none after a failure, which the
    // error dialog shows from the event loop.
    std::optional<ReadOutcome> appendForTheView(qsizetype count);
    std::optional<ReadOutcome> forTheView(const std::function<ReadOutcome()> &read);
    // Rows from place first on read at their places, up to count.
    ReadOutcome readAt(int first, int count);
    // The last rows by the cursor's statement in the opposite order.
    ReadOutcome readLast();
    using ReadRows = std::function<QList<TDocListRow>(const TDocListCursor &, const std::function<bool()> &stopAsked)>;
    // Where rows read apart from those in order go.
    enum class Place {
        At,              // at the place asked for
        End,             // at the list's end
        EndBeforeCount,  // at the end of a list not counted yet: see FetchEnd
    };
    // Rows about place first (count asked for) read by readRows through the
    // runner and placed as told.
    ReadOutcome readPlaced(int first, int count, const ReadRows &readRows, Place place);
    // The end read before the count: the list as long as it is known to be
    // at least, then the count puts the end where it belongs.
    void placeEndBeforeCount(QList<TDocListRow> rows);
    // The count has come for a list whose end was placed before it.
    void moveEndForCount(int counted);
    // The length known so far goes: the rows read at places go with it.
    void dropUncountedEnd();
    // Whether rows at row and after are better read at their places than in order.
    bool farAhead(int row) const;
    // The rows about row that are neither read nor in an island, at most a
    // few pages: [first, end).
    std::pair<int, int> gapAbout(int row) const;
    void readAbout(int row);
    // The island row of a placeholder row, or null.
    const TDocListRow *islandRow(int row) const;
    // Islands below end go: the rows read in order have reached them.
    void dropIslandsBelow(int end);
    void placeIsland(int first, QList<TDocListRow> rows);
    // The statement has no more rows for the list (its end, a failure or a
    // stop that broke it off): placeholders left go.
    void dropCursor();
    // Rows up to the count shown as placeholders (none without a count).
    void showExpectedRows();
    // A placeholder was asked for: it is read after the paint.
    void wantRow(int row) const;
    void readWanted();
    // Runs f from the event loop once, however often asked before it ran.
    void later(bool &queued, const std::function<void()> &f);

    TDocListRowStore m_rows;
    std::unique_ptr<TDocListCursor> m_cursor; // null once every row was read
    Runner m_runner;
    int m_fills = 0;        // a read that finds a newer fill leaves its rows unused
    bool m_reading = false; // the view asks again while a read waits: once is enough
    bool m_paintGoingOn = false;
    bool m_fetchQueued = false; // a read the view asked for in a paint waits for the event loop
    // Rows read at their places past m_rows, by their first row; never next to each other.
    std::map<int, QList<TDocListRow>> m_islands;
    std::shared_ptr<const TDocListCount> m_count; // of the current fill
    bool m_countSettled = false;
    std::function<void()> m_whenCounted;
    std::function<void()> m_stopCounting;
    int m_expected = -1;                          // rows shown while the statement has more; -1: no count
    bool m_endBeforeCount = false;                // m_expected is a length put before the count came
    mutable int m_wanted = -1;                    // the last placeholder asked for since the last read
    mutable bool m_wantedQueued = false;
    bool m_held = false;
    QStringList m_columns;
    QMap<int, QIcon> m_headerIcons;
};
