#pragma once

#include "mainwindow/FullTextSearch.h"
#include "mainwindow/SearchHitStore.h"

#include <QByteArray>
#include <QList>
#include <QString>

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
class TSearchPipeline {
public:
    struct Result {
        QString FileName;
        TPackedHits Hits; // in the order found, at most the per-document limit
        bool Cut = false;       // the document held more hits than that
    };

    using Limits = TSearchLimits;

    // Returns once the first stretch is read, so the bodies searched are those
    // stored when the search started, whatever happens while it runs.
    TSearchPipeline(const DbConnection &connection, const TSearchOptions &options, int hitsPerDocument,
                    QList<int> ids, int searchThreads, const Limits &limits = {});
    ~TSearchPipeline(); // stops the threads and waits for them
    TSearchPipeline(const TSearchPipeline &) = delete;
    TSearchPipeline &operator=(const TSearchPipeline &) = delete;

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
        std::vector<std::pair<int, TStoredBodyReader::Body>> bodies; // by list place
    };

    // Reads the first stretch on the calling thread; the number of places it covers.
    int readFirstStretch(const DbConnection &connection, const QList<int> &ids);
    // Bodies and hits held are under their bounds (with the lock held).
    bool underBounds() const { return m_bodyBytes < m_limits.BodyBytes && m_heldHits < m_limits.HeldHits; }
    // Reads the bodies of ids[first ...] on a connection of its own.
    void read(TConnectionTarget target, QList<int> ids, int first);
    void search();
    void fail(int index, std::exception_ptr error);
    void wakeAll();

    const TSearchOptions m_options;
    const int m_hitsPerDocument;
    const Limits m_limits;
    const int m_window; // bodies read at most this far ahead of the next one taken

    std::mutex m_mutex;
    // Each waits for its own event, so no thread wakes for another's.
    std::condition_variable m_jobReady;    // a searching thread: a body was read
    std::condition_variable m_slotFree;    // the reading thread: a result was taken
    std::condition_variable m_resultReady; // Take: the result it waits for is searched
    bool m_stopping = false;
    bool m_readerDone = true;     // every body read (or reading failed)
    qint64 m_bodyBytes = 0;       // bodies read and not yet searched
    qint64 m_heldHits = 0;        // hits searched and not yet taken
    int m_nextTaken = 0;          // index of the next result Take hands out
    std::deque<Job> m_jobs;       // read, waiting for a searching thread
    std::map<int, Result> m_done; // searched, waiting for their turn
    int m_failedAt = -1;
    std::exception_ptr m_error;
    std::deque<Result> m_taken; // out of the shared state, not yet handed out: the caller's own

    std::vector<std::thread> m_threads;
};
