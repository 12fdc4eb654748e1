#pragma once

#include "mainwindow/DocListRows.h"
#include "mainwindow/FullTextSearch.h"
#include "mainwindow/SearchHitStore.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class DbConnection;
class DbQuery;

// Where a connection of another thread connects to: the same database as the
// connection it is taken from.
struct TConnectionTarget {
    QString HostName;
    QString Database;
    QString User;
    QString Password;
    QString Protocol;

    static TConnectionTarget Of(const DbConnection &connection);
    void ApplyTo(DbConnection &connection) const;
};

// Reads the bodies of a stretch of listed documents by as few statements as
// its ids allow: one over the range of ids when they lie close together (as
// in a list in the order the documents are stored), else chunks of ids. The
// rows come in the order the database stores them, which reads each page once
// and needs no sort; the caller puts each body at its places in the list.
class TStretchReader {
public:
    using Body = TStoredBodyReader::Body;
    // Whether the body of the list place may be read now; otherwise it is left out.
    using Admit = std::function<bool(int place)>;
    // A body read for these places (ascending); a listed id without a row gives an empty body.
    using Deliver = std::function<void(const std::vector<int> &places, Body body)>;

    explicit TStretchReader(const DbConnection &connection);
    ~TStretchReader();
    TStretchReader(const TStretchReader &) = delete;
    TStretchReader &operator=(const TStretchReader &) = delete;

    // Reads the bodies of ids[first .. end), the list places of the same
    // numbers. Returns the places left out by admit, ascending. The places of
    // a listed id without a row are delivered last, with an empty body.
    std::vector<int> Read(const QList<int> &ids, int first, int end, const Admit &admit, const Deliver &deliver);
    // One body by id, for a place left out.
    Body ReadOne(int id) { return m_one.Read(id); }

private:
    const DbConnection &m_connection;
    std::unique_ptr<DbQuery> m_range;
    std::unique_ptr<DbQuery> m_chunk;
    TStoredBodyReader m_one;
};

// How far reading may run ahead of the results taken.
struct TSearchLimits {
    // Reading may run this far ahead of the window's thread, which takes
    // the results in bursts between its screen updates.
    int WindowBodies = 4096;
    qint64 BodyBytes = 64 << 20; // read and not yet searched
    qint64 HeldHits = 50000;     // searched and not yet taken
    int FirstStretch = 64;       // read on the caller's thread
    int Stretch = 512;           // list places the reader reads at once
};


// The search of a list of documents run ahead of the caller: one thread reads
// the bodies, stretch by stretch of the list, on a connection of its own; the
// others load and search them on all cores. Take hands the results out in
// list order. Nothing is read further than a window ahead of the next result
// taken, so only a few bodies and results exist at any time, however far the
// searching gets ahead. A single reader: attachments of the embedded engine
// reading at once slow each other down rather than adding up.
//
// It can also begin before the list's end, and so the search order, is
// known: the list's own read hands it each further row's body (Feed) while
// it reads the row, and the rows are searched at once. Start then names the
// list; only the rows not fed are read by the pipeline's reader: those read
// before the feeding began, and those after the fed rows once these hold
// more hits than the limit in all (the search may stop before reaching
// them). The results of fed rows wait for the list's end, except those that
// enough hits of later rows (which come first in the search order) keep
// from ever being reached under the limit in all.
class TSearchPipeline {
public:
    struct Result {
        QString FileName; // of a fed row, only where it has hits
        TPackedHits Hits; // in the order found, at most the per-document limit
        bool Cut = false;       // the document held more hits than that
    };

    using Limits = TSearchLimits;
    using Body = TStoredBodyReader::Body;

    // Searches the bodies fed, until Start names the list. A caller taking
    // the results stops after the document that brings them past hitsInAll.
    TSearchPipeline(const TSearchOptions &options, int hitsPerDocument, int hitsInAll, int searchThreads,
                    const Limits &limits = {});
    // Searches ids at once: the same as Start with nothing fed.
    TSearchPipeline(const DbConnection &connection, const TSearchOptions &options, int hitsPerDocument,
                    QList<int> ids, int searchThreads, const Limits &limits = {});
    ~TSearchPipeline(); // stops the threads and waits for them
    TSearchPipeline(const TSearchPipeline &) = delete;
    TSearchPipeline &operator=(const TSearchPipeline &) = delete;

    // From the thread reading the list, rows ascending and one after another,
    // before Start: the body of the document docId at list row `row`, or the
    // failure to read it (thrown when the search reaches it). Waits while the
    // bodies not yet searched are over their bounds.
    void Feed(int row, int docId, Body body);
    void FeedFailure(int row, int docId, std::exception_ptr error);
    // Feeds the bodies a list's read offers. A body that cannot be read fails
    // the search when it gets there, not the list.
    TDocListCursor::BodySink Feeding();
    // The list's documents in search order, from its last row up: the fed
    // row r is place ids.size() - 1 - r. Fed rows count only when they hold
    // the ids listed there; the rest is read here. Returns once the first stretch of it is read, on this
    // connection, so those bodies are the ones stored when the search
    // started, whatever happens while it runs.
    void Start(const DbConnection &connection, QList<int> ids);

    // The next document's result in list order, or nothing when it is not
    // ready within timeoutMs. Rethrows what reading that document threw.
    std::optional<Result> Take(int timeoutMs);

private:
    // Bodies handed to a searching thread at once. Each hand-over wakes a
    // sleeping thread, on the reading thread, which is the slowest of all:
    // 64 a time made the rare-word search at 250,000 documents about 10 % faster than 16.
    static constexpr int BatchBodies = 64;
    static constexpr qint64 BatchBytes = 1 << 20;
    static constexpr int TakenAtOnce = 256;      // results Take moves out of the shared state at once
    static constexpr qint64 MaxTakenHits = 1000; // and their hits, a document's own aside

    struct Job {
        std::vector<std::pair<int, Body>> bodies; // by list place, or by list row when fed
        bool fed = false;
    };
    // What the list's own read handed over, by list row.
    struct Fed {
        int first = -1;                // the first row fed
        std::vector<int> ids;          // of the rows from first on
        std::vector<char> searched;    // of the rows from first on
        std::map<int, Result> results; // by row: those with hits that may still be reached
        qint64 hits = 0;               // in results
        int failedRow = -1;            // the last row that failed: the first in search order
        std::exception_ptr error;
        Job batch; // the feeding thread's own until handed over
        qint64 batchBytes = 0;
    };

    // Reads ids[from ...] of the first stretch on the calling thread; the place after it.
    int readFirstStretch(const DbConnection &connection, const QList<int> &ids, int from);
    // Bodies and hits held are under their bounds (with the lock held).
    bool underBounds() const { return m_bodyBytes < m_limits.BodyBytes && m_heldHits < m_limits.HeldHits; }
    // Reads the bodies of ids[first ...] on a connection of its own.
    void read(TConnectionTarget target, QList<int> ids, int first);
    void search();
    // The results of a searched job, with the lock held.
    void keep(bool fed, std::vector<std::pair<int, Result>> &results);
    void keepFed(int row, Result &&result);
    void fail(int index, std::exception_ptr error);
    void failFed(int row, std::exception_ptr error); // with the lock held
    void handOverFed();                               // with the lock held
    // The result of a place is searched (with the lock held); take moves it out.
    bool ready(int place) const;
    Result take(int place);
    int fedRow(int place) const { return m_places - 1 - place; }
    // Once started: places fed, the first place from place on the reader
    // reads, the end of a stretch begun at from, and the places the reader
    // reads in [from, end).
    bool fedPlace(int place) const { return place >= m_fedLo && place < m_fedHi; }
    int nextRead(int place) const { return fedPlace(place) ? m_fedHi : place; }
    int stretchEnd(int from) const;
    int readPlaces(int from, int end) const;
    void wakeAll();

    const TSearchOptions m_options;
    const int m_hitsPerDocument;
    const int m_hitsInAll;
    const Limits m_limits;
    const int m_searchThreads;
    const int m_window; // bodies read at most this far ahead of the next one taken

    std::mutex m_mutex;
    // Each waits for its own event, so no thread wakes for another's.
    std::condition_variable m_jobReady;    // a searching thread: a body was read
    std::condition_variable m_slotFree;    // the reading or feeding thread: room was made
    std::condition_variable m_resultReady; // Take: the result it waits for is searched
    bool m_stopping = false;
    bool m_started = false;       // Start named the list
    bool m_readerDone = false;    // every body read (or reading failed), once started
    int m_places = 0;             // the list's length, once started
    int m_fedLo = 0, m_fedHi = 0; // places [m_fedLo, m_fedHi) are fed rows, once started
    std::atomic<bool> m_enoughFed{false}; // fed rows hold more hits than the search may list
    qint64 m_bodyBytes = 0;       // bodies read and not yet searched
    qint64 m_heldHits = 0;        // hits searched and not yet taken, fed rows aside
    int m_nextTaken = 0;          // index of the next result Take hands out
    std::deque<Job> m_jobs;       // read, waiting for a searching thread
    std::map<int, Result> m_done; // searched, waiting for their turn
    Fed m_fed;
    int m_failedAt = -1;
    std::exception_ptr m_error;
    std::deque<Result> m_taken; // out of the shared state, not yet handed out: the caller's own

    std::vector<std::thread> m_threads;
};
