#pragma once

#include "mainwindow/FullTextSearch.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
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

// Document bodies in the order of a list of ids, read in chunks through one
// prepared statement (one transaction) instead of one statement per document.
// Only the body being handed out is held.
class TBodyStream {
public:
    TBodyStream(const DbConnection &connection, QList<int> ids);
    ~TBodyStream();
    TBodyStream(const TBodyStream &) = delete;
    TBodyStream &operator=(const TBodyStream &) = delete;

    // Runs the first chunk's statement: what it reads is what the database held then.
    void Start();
    // The next listed document's body (empty file name and body when it has no row);
    // false after the last id.
    bool Next(TStoredBodyReader::Body &body);

private:
    void openChunk();

    QList<int> m_ids;
    int m_next = 0;       // index into m_ids of the body Next hands out
    int m_chunkEnd = 0;   // first index after the open chunk
    std::unique_ptr<DbQuery> m_query;
};

// The search of a list of documents run ahead of the caller: a few threads
// read the bodies, stretch by stretch of the list, each on a connection of its
// own; the others load and search them on all cores. Take hands the results
// out in list order. Nothing is read further than a window ahead of the next
// result taken, so only a few bodies and results exist at any time, however
// far the searching gets ahead.
class TSearchPipeline {
public:
    struct Result {
        QString FileName;
        QList<TSearchHit> Hits; // in the order found, at most the per-document limit
        bool Cut = false;       // the document held more hits than that
    };

    // Returns once the first stretch is read, so the bodies searched are those
    // stored when the search started, whatever happens while it runs.
    TSearchPipeline(const DbConnection &connection, const TSearchOptions &options, int hitsPerDocument,
                    QList<int> ids, int searchThreads);
    ~TSearchPipeline(); // stops the threads and waits for them
    TSearchPipeline(const TSearchPipeline &) = delete;
    TSearchPipeline &operator=(const TSearchPipeline &) = delete;

    // The next document's result in list order, or nothing when it is not
    // ready within timeoutMs. Rethrows what reading that document threw.
    std::optional<Result> Take(int timeoutMs);

private:
    static constexpr int BatchBodies = 16;
    static constexpr qint64 BatchBytes = 1 << 20;
    static constexpr qint64 MaxBodyBytes = 64 << 20; // read and not yet searched
    // Reading may run this far ahead of the window's thread, which takes the
    // results in bursts between its screen updates; the hits searched and not
    // yet taken are bounded too.
    static constexpr int WindowBodies = 4096;
    static constexpr qint64 MaxHeldHits = 50000;

    struct Job {
        int first = 0; // list index of the first body
        std::vector<TStoredBodyReader::Body> bodies;
    };
    static constexpr int Stretch = 64; // list places a reader reads in a row
    static constexpr int MaxReaders = 3;

    // Reads the first stretch on the calling thread; the number of places it covers.
    int readFirstStretch(const DbConnection &connection, const QList<int> &ids);
    bool roomForBody(int index) const; // with the lock held
    // Reads the bodies of ids, which stand at these places of the list.
    void read(TConnectionTarget target, QList<int> ids, std::vector<int> places);
    void search();
    void fail(int index, std::exception_ptr error);
    void wakeAll();

    const TSearchOptions m_options;
    const int m_hitsPerDocument;
    const int m_window;  // bodies read at most this far ahead of the next one taken
    const int m_readers;

    std::mutex m_mutex;
    // Each waits for its own event, so no thread wakes for another's.
    std::condition_variable m_jobReady;    // a searching thread: a body was read
    std::condition_variable m_slotFree;    // the reading thread: a result was taken
    std::condition_variable m_resultReady; // Take: the result it waits for is searched
    bool m_stopping = false;
    int m_readersDone = 0;        // readers that read all their bodies (or failed)
    qint64 m_bodyBytes = 0;       // bodies read and not yet searched
    qint64 m_heldHits = 0;        // hits searched and not yet taken
    int m_nextTaken = 0;          // index of the next result Take hands out
    std::deque<Job> m_jobs;       // read, waiting for a searching thread
    std::map<int, Result> m_done; // searched, waiting for their turn
    int m_failedAt = -1;
    std::exception_ptr m_error;

    std::vector<std::thread> m_threads;
};
