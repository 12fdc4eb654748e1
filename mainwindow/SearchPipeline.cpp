#include "mainwindow/SearchPipeline.h"

#include "platform/Db.h"
#include "platform/richview/RVDocument.h"
#include "store/IdChunks.h"

#include <QHash>

#include <algorithm>
#include <pthread.h>
#include <atomic>
#include <limits>

// ---------------------------------------------------------------- TConnectionTarget

TConnectionTarget TConnectionTarget::Of(const DbConnection &connection)
{
    return {connection.HostName, connection.Database, connection.User, connection.Password, connection.Protocol};
}

void TConnectionTarget::ApplyTo(DbConnection &connection) const
{
    connection.HostName = HostName;
    connection.Database = Database;
    connection.User = User;
    connection.Password = Password;
    connection.Protocol = Protocol;
}

// ---------------------------------------------------------------- TStretchReader

namespace {

QString bodiesWhere(const QString &condition)
{
    return QStringLiteral("Select IdDokumenty, FileName, rtf From Dokumenty where ") + condition;
}

// Ids this close together are read by one statement over their range: a row
// between them that is not listed costs its record, never its body.
constexpr qint64 RangeSlack = 4;

} // namespace

TStretchReader::TStretchReader(const DbConnection &connection) : m_connection(connection), m_one(connection) {}

TStretchReader::~TStretchReader() = default;

std::vector<int> TStretchReader::Read(const QList<int> &ids, int first, int end, const Admit &admit,
                                      const Deliver &deliver)
{
    QHash<int, std::vector<int>> places; // of each id, ascending
    int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
    for (int i = first; i < end; ++i) {
        places[ids[i]].push_back(i);
        lo = std::min(lo, ids[i]);
        hi = std::max(hi, ids[i]);
    }
    std::vector<int> left;
    const auto row = [&](const DbQuery &q) {
        const auto it = places.find(q.asInt(QStringLiteral("IdDokumenty")));
        if (it == places.end())
            return;
        std::vector<int> now;
        for (int place : *it)
            (admit(place) ? now : left).push_back(place);
        places.erase(it);
        if (!now.empty())
            deliver(now, {q.asString(QStringLiteral("FileName")), q.asBytes(QStringLiteral("rtf"))});
    };
    if (places.isEmpty())
        return left;
    if (qint64(hi) - lo < RangeSlack * places.size()) {
        if (!m_range) {
            m_range = std::make_unique<DbQuery>(m_connection);
            m_range->setBlobsOnDemand().setSql(bodiesWhere(QStringLiteral("IdDokumenty between :LO and :HI")));
        }
        m_range->bind(QStringLiteral("LO"), lo).bind(QStringLiteral("HI"), hi);
        for (m_range->open(); !m_range->eof(); m_range->next())
            row(*m_range);
    } else {
        if (!m_chunk) {
            m_chunk = std::make_unique<DbQuery>(m_connection);
            m_chunk->setBlobsOnDemand().setSql(bodiesWhere(QStringLiteral("IdDokumenty in (%1)").arg(IdChunks::Markers())));
        }
        const QList<int> distinct = places.keys();
        for (int from = 0; from < distinct.size();) {
            from = IdChunks::Bind(*m_chunk, distinct, from);
            for (m_chunk->open(); !m_chunk->eof(); m_chunk->next())
                row(*m_chunk);
        }
    }
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        deliver(it.value(), {}); // listed, but no row
    std::sort(left.begin(), left.end());
    return left;
}

// ---------------------------------------------------------------- TSearchPipeline

TSearchPipeline::TSearchPipeline(const DbConnection &connection, const TSearchOptions &options,
                                 int hitsPerDocument, QList<int> ids, int searchThreads, const Limits &limits)
    : m_options(options), m_hitsPerDocument(hitsPerDocument), m_limits(limits),
      m_window(std::max({limits.WindowBodies, limits.Stretch, BatchBodies * (2 * std::max(1, searchThreads) + 2)}))
{
    // The first stretch is read here, on the caller's connection, before the
    // caller lets any event through: no change made meanwhile reaches the
    // first documents, and no reader's connection has to be waited for.
    const int first = readFirstStretch(connection, ids);
    if (first < ids.size()) { // no connection of its own for nothing
        m_readerDone = false;
        m_threads.emplace_back(&TSearchPipeline::read, this, TConnectionTarget::Of(connection), ids, first);
    }
    for (int i = 0; i < std::max(1, searchThreads); ++i)
        m_threads.emplace_back(&TSearchPipeline::search, this);
}

int TSearchPipeline::readFirstStretch(const DbConnection &connection, const QList<int> &ids)
{
    const int end = std::min<int>(m_limits.FirstStretch, int(ids.size()));
    Job job;
    std::vector<char> delivered(end, 0);
    try {
        TStretchReader reader(connection);
        reader.Read(ids, 0, end, [](int) { return true; },
                    [&](const std::vector<int> &places, TStoredBodyReader::Body body) {
                        for (int place : places) {
                            m_bodyBytes += body.Rtf.size();
                            delivered[place] = 1;
                            job.bodies.emplace_back(place, body);
                        }
                    });
    } catch (...) {
        m_failedAt = int(std::find(delivered.begin(), delivered.end(), 0) - delivered.begin());
        m_error = std::current_exception();
    }
    if (!job.bodies.empty())
        m_jobs.push_back(std::move(job));
    return end;
}

void TSearchPipeline::wakeAll()
{
    m_jobReady.notify_all();
    m_slotFree.notify_all();
    m_resultReady.notify_all();
}

TSearchPipeline::~TSearchPipeline()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    wakeAll();
    for (std::thread &t : m_threads)
        t.join();
}

void TSearchPipeline::fail(int index, std::exception_ptr error)
{
    const std::lock_guard lock(m_mutex);
    if (m_failedAt < 0 || index < m_failedAt) {
        m_failedAt = index;
        m_error = error;
    }
    wakeAll();
}

void TSearchPipeline::read(TConnectionTarget target, QList<int> ids, int first)
{
    static std::atomic<int> serial{0};
    pthread_setname_np(pthread_self(), "search-read"); // for profilers and debuggers
    Job batch;
    qint64 batchBytes = 0;
    int credit = 0; // bodies that may still be read without asking for room
    // Bodies go to the searching threads a few at a time: one hand-over per
    // body would cost more than searching it. With the lock held:
    const auto handOver = [&] {
        if (!batch.bodies.empty()) {
            m_bodyBytes += batchBytes;
            m_jobs.push_back(std::move(batch));
            m_jobReady.notify_one();
        }
        batch = Job{};
        batchBytes = 0;
        credit = 0;
    };
    int stretchFirst = first;
    std::vector<char> delivered; // the places of the stretch being read; this thread's own
    const auto deliver = [&](const std::vector<int> &places, TStoredBodyReader::Body body) {
        const qint64 bytes = body.Rtf.size();
        for (int place : places) {
            delivered[place - stretchFirst] = 1;
            batch.bodies.emplace_back(place, body);
            batchBytes += bytes;
        }
        if (int(batch.bodies.size()) >= BatchBodies || batchBytes >= BatchBytes) {
            const std::lock_guard lock(m_mutex);
            handOver();
        }
    };
    // A body is read now while there is room for it; otherwise the reading
    // waits for room, as long as the result everyone waits for is on its way
    // (read before this stretch or earlier in it); else the place is left out
    // and read by itself once the stretch is read. Room found is good for the
    // rest of a batch: the bounds may be passed by a batch at most.
    const auto admit = [&](int place) {
        if (credit > 0) {
            --credit;
            return true;
        }
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_stopping)
                return false;
            if (underBounds()) {
                credit = BatchBodies - 1 - int(batch.bodies.size());
                return true;
            }
            if (place == m_nextTaken)
                return true;
            if (m_nextTaken >= stretchFirst && !delivered[m_nextTaken - stretchFirst])
                return false;
            handOver(); // what waits for room must not hold back what would make room
            m_slotFree.wait(lock);
        }
    };
    try {
        DbConnection connection(QStringLiteral("fulltext-search-%1").arg(++serial));
        target.ApplyTo(connection);
        connection.Connect();
        TStretchReader reader(connection);
        for (; stretchFirst < ids.size(); stretchFirst += m_limits.Stretch) {
            const int stretchEnd = std::min<int>(stretchFirst + m_limits.Stretch, int(ids.size()));
            {
                std::unique_lock lock(m_mutex);
                // Everything before the stretch is read: its results make room.
                const auto room = [&] {
                    return m_stopping || m_nextTaken >= stretchFirst ||
                           (stretchEnd <= m_nextTaken + m_window && underBounds());
                };
                if (!room())
                    handOver();
                m_slotFree.wait(lock, room);
                if (m_stopping)
                    return;
                delivered.assign(stretchEnd - stretchFirst, 0);
            }
            for (int place : reader.Read(ids, stretchFirst, stretchEnd, admit, deliver)) {
                {
                    std::unique_lock lock(m_mutex);
                    const auto room = [&] { return m_stopping || underBounds() || place == m_nextTaken; };
                    if (!room())
                        handOver();
                    m_slotFree.wait(lock, room);
                    if (m_stopping)
                        return;
                }
                deliver({place}, reader.ReadOne(ids[place]));
            }
        }
    } catch (...) {
        int failed = stretchFirst;
        {
            const std::lock_guard lock(m_mutex);
            while (failed - stretchFirst < int(delivered.size()) && delivered[failed - stretchFirst])
                ++failed;
            handOver();
            m_readerDone = true;
        }
        fail(failed, std::current_exception());
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        handOver();
        m_readerDone = true;
    }
    m_jobReady.notify_all(); // the searching threads end once the queue is empty
}

void TSearchPipeline::search()
{
    pthread_setname_np(pthread_self(), "search-parse");
    RVDocument document;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_jobReady.wait(lock, [this] { return m_stopping || !m_jobs.empty() || m_readerDone; });
            if (m_stopping || m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        std::vector<std::pair<int, Result>> results;
        qint64 bytes = 0;
        int failedAt = -1;
        std::exception_ptr error;
        for (auto &[place, body] : job.bodies) {
            bytes += body.Rtf.size();
            try {
                document.loadBody(body.Rtf); // a missing or foreign body is an empty document
                body.Rtf = QByteArray();
                Result result;
                result.FileName = body.FileName;
                QList<TSearchHit> hits = TFullTextSearch::SearchDocument(document, m_options, m_hitsPerDocument + 1);
                if (hits.size() > m_hitsPerDocument) {
                    hits.resize(m_hitsPerDocument);
                    result.Cut = true;
                }
                result.Hits = TPackedHits(hits); // packed here, not on the window's thread
                results.emplace_back(place, std::move(result));
            } catch (...) {
                // The others of the job still get their results: only the
                // first failure in list order counts.
                if (failedAt < 0 || place < failedAt) {
                    failedAt = place;
                    error = std::current_exception();
                }
            }
        }
        job.bodies.clear();
        {
            const std::lock_guard lock(m_mutex);
            for (auto &[index, result] : results) {
                m_heldHits += result.Hits.size();
                m_done.emplace(index, std::move(result));
            }
            m_bodyBytes -= bytes;
        }
        if (failedAt >= 0)
            fail(failedAt, error);
        m_resultReady.notify_one();
        m_slotFree.notify_one();
    }
}

std::optional<TSearchPipeline::Result> TSearchPipeline::Take(int timeoutMs)
{
    if (m_taken.empty()) {
        std::unique_lock lock(m_mutex);
        const bool ready = m_resultReady.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
            return m_done.count(m_nextTaken) || m_failedAt == m_nextTaken;
        });
        if (!ready)
            return std::nullopt;
        if (!m_done.count(m_nextTaken))
            std::rethrow_exception(m_error);
        // Every result ready in a row at once: one lock for many documents,
        // and a few hits at most held out here.
        qint64 hits = 0;
        for (auto it = m_done.find(m_nextTaken); it != m_done.end() && it->first == m_nextTaken &&
                                                 int(m_taken.size()) < TakenAtOnce && hits < MaxTakenHits;
             it = m_done.erase(it), ++m_nextTaken) {
            hits += it->second.Hits.size();
            m_taken.push_back(std::move(it->second));
        }
        m_heldHits -= hits;
        lock.unlock();
        m_slotFree.notify_all();
    }
    Result result = std::move(m_taken.front());
    m_taken.pop_front();
    return result;
}
