#include "mainwindow/SearchPipeline.h"

#include "platform/Db.h"
#include "platform/VelmarError.h"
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
    return QStringLiteral("Select IdDokumenty, ") + HitNameColumn() + QStringLiteral(", rtf From Dokumenty where ")
           + condition;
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

TSearchPipeline::TSearchPipeline(const TSearchOptions &options, int hitsPerDocument, int hitsInAll,
                                 int searchThreads, const Limits &limits)
    : m_options(options), m_hitsPerDocument(hitsPerDocument), m_hitsInAll(hitsInAll), m_limits(limits),
      m_searchThreads(std::max(1, searchThreads)),
      m_window(std::max({limits.WindowBodies, limits.Stretch, BatchBodies * (2 * m_searchThreads + 2)}))
{
    for (int i = 0; i < m_searchThreads; ++i)
        m_threads.emplace_back(&TSearchPipeline::search, this);
}

TSearchPipeline::TSearchPipeline(const DbConnection &connection, const TSearchOptions &options,
                                 int hitsPerDocument, QList<int> ids, int searchThreads, const Limits &limits)
    : TSearchPipeline(options, hitsPerDocument, std::numeric_limits<int>::max(), searchThreads, limits)
{
    Start(connection, std::move(ids));
}

void TSearchPipeline::Feed(int row, int docId, Body body)
{
    Fed &fed = m_fed;
    if (fed.first < 0)
        fed.first = row;
    fed.ids.push_back(docId);
    fed.batchBytes += body.Rtf.size();
    fed.batch.bodies.emplace_back(row, std::move(body));
    if (int(fed.batch.bodies.size()) < BatchBodies && fed.batchBytes < BatchBytes)
        return;
    std::unique_lock lock(m_mutex);
    // The searching threads make the room, whatever the window's thread does.
    m_slotFree.wait(lock, [this] {
        return m_stopping || (m_bodyBytes < m_limits.BodyBytes && int(m_jobs.size()) * BatchBodies < m_window);
    });
    handOverFed();
}

void TSearchPipeline::FeedFailure(int row, int docId, std::exception_ptr error)
{
    if (m_fed.first < 0)
        m_fed.first = row;
    m_fed.ids.push_back(docId);
    const std::lock_guard lock(m_mutex);
    m_fed.searched.resize(m_fed.ids.size(), 0);
    failFed(row, std::move(error));
}

TDocListCursor::BodySink TSearchPipeline::Feeding()
{
    return [this](int row, int docId, const QString &fileName, const std::function<QByteArray()> &readBody) {
        if (m_enoughFed)
            return;
        try {
            Feed(row, docId, {fileName, readBody()});
        } catch (const DbCancelledError &) {
            throw; // the list's read is being stopped
        } catch (const DatabaseError &) {
            FeedFailure(row, docId, std::current_exception());
        }
    };
}

void TSearchPipeline::handOverFed()
{
    Fed &fed = m_fed;
    fed.searched.resize(fed.ids.size(), 0);
    if (!fed.batch.bodies.empty() && !m_stopping) {
        fed.batch.fed = true;
        m_bodyBytes += fed.batchBytes;
        m_jobs.push_back(std::move(fed.batch));
        m_jobReady.notify_one();
    }
    fed.batch = Job{};
    fed.batchBytes = 0;
}

void TSearchPipeline::Start(const DbConnection &connection, QList<int> ids)
{
    {
        const std::lock_guard lock(m_mutex);
        handOverFed();
        const int n = int(ids.size());
        const int fed = int(m_fed.ids.size());
        // Rows [first, first + fed) of the list, as listed there.
        bool listed = m_fed.first >= 0 && m_fed.first + fed <= n;
        for (int i = 0; listed && i < fed; ++i)
            listed = m_fed.ids[i] == ids[n - 1 - (m_fed.first + i)];
        m_places = n;
        m_fedLo = listed ? n - (m_fed.first + fed) : 0;
        m_fedHi = listed ? n - m_fed.first : 0;
        m_started = true;
        if (listed && m_fed.failedRow >= 0) {
            m_failedAt = fedRow(m_fed.failedRow);
            m_error = m_fed.error;
        }
        if (!listed) { // searched in vain: the reader reads them all
            m_fed.results.clear();
            m_fed.hits = 0;
        }
    }
    // The first stretch is read here, on the caller's connection, before the
    // caller lets any event through: no change made meanwhile reaches the
    // first documents, and no reader's connection has to be waited for.
    const int next = nextRead(readFirstStretch(connection, ids, nextRead(0)));
    const std::lock_guard lock(m_mutex);
    if (next < ids.size()) { // no connection of its own for nothing
        m_threads.emplace_back(&TSearchPipeline::read, this, TConnectionTarget::Of(connection), ids, next);
    } else {
        m_readerDone = true;
        m_jobReady.notify_all(); // the searching threads end once the queue is empty
    }
}

int TSearchPipeline::readFirstStretch(const DbConnection &connection, const QList<int> &ids, int from)
{
    const int end = std::min(from + m_limits.FirstStretch, stretchEnd(from));
    Job job;
    qint64 bytes = 0;
    std::vector<char> delivered(end - from, 0);
    int failedAt = -1;
    std::exception_ptr error;
    try {
        TStretchReader reader(connection);
        reader.Read(ids, from, end, [](int) { return true; },
                    [&](const std::vector<int> &places, TStoredBodyReader::Body body) {
                        for (int place : places) {
                            bytes += body.Rtf.size();
                            delivered[place - from] = 1;
                            job.bodies.emplace_back(place, body);
                        }
                    });
    } catch (...) {
        failedAt = from + int(std::find(delivered.begin(), delivered.end(), 0) - delivered.begin());
        error = std::current_exception();
    }
    const std::lock_guard lock(m_mutex);
    if (!job.bodies.empty()) {
        m_bodyBytes += bytes;
        m_jobs.push_back(std::move(job));
        m_jobReady.notify_one();
    }
    if (error && (m_failedAt < 0 || failedAt < m_failedAt)) {
        m_failedAt = failedAt;
        m_error = error;
        m_resultReady.notify_all();
    }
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
        for (int stretchEnd = stretchFirst; stretchFirst < ids.size(); stretchFirst = nextRead(stretchEnd)) {
            stretchEnd = std::min(stretchFirst + m_limits.Stretch, this->stretchEnd(stretchFirst));
            {
                std::unique_lock lock(m_mutex);
                // Everything before the stretch is read: its results make room.
                // Fed results wait for their turn without holding bodies.
                const auto room = [&] {
                    return m_stopping || m_nextTaken >= stretchFirst ||
                           (readPlaces(m_nextTaken, stretchEnd) <= m_window && underBounds());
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
    TBodySearch bodies(m_options);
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
                QList<TSearchHit> hits = bodies.Search(body.Rtf, m_hitsPerDocument + 1);
                body.Rtf = QByteArray();
                Result result;
                if (hits.size() > m_hitsPerDocument) {
                    hits.resize(m_hitsPerDocument);
                    result.Cut = true;
                }
                if (!job.fed || !hits.isEmpty()) // a fed row without hits is only marked searched
                    result.FileName = body.FileName;
                result.Hits = TPackedHits(hits); // packed here, not on the window's thread
                results.emplace_back(place, std::move(result));
            } catch (...) {
                // The others of the job still get their results: only the
                // first failure in search order counts.
                if (failedAt < 0 || (job.fed ? place > failedAt : place < failedAt)) {
                    failedAt = place;
                    error = std::current_exception();
                }
            }
        }
        job.bodies.clear();
        {
            const std::lock_guard lock(m_mutex);
            keep(job.fed, results);
            m_bodyBytes -= bytes;
            if (failedAt >= 0 && job.fed)
                failFed(failedAt, error);
        }
        if (failedAt >= 0 && !job.fed)
            fail(failedAt, error);
        m_resultReady.notify_one();
        m_slotFree.notify_one();
    }
}

void TSearchPipeline::keep(bool fed, std::vector<std::pair<int, Result>> &results)
{
    for (auto &[place, result] : results) {
        if (fed) {
            keepFed(place, std::move(result));
        } else {
            m_heldHits += result.Hits.size();
            m_done.emplace(place, std::move(result));
        }
    }
}

void TSearchPipeline::keepFed(int row, Result &&result)
{
    Fed &fed = m_fed;
    fed.searched[row - fed.first] = 1;
    if (result.Hits.isEmpty())
        return;
    fed.hits += result.Hits.size();
    fed.results.emplace(row, std::move(result));
    // The rows read on come before these in the search order: they are read
    // without their bodies, and searched once the list's end is known, only
    // as far as the limit in all lets the search go.
    if (fed.hits > m_hitsInAll)
        m_enoughFed = true;
    // A row that more than the limit in all of later rows' hits come before
    // is never reached: the search stops at the document that passes it.
    // Counting the rows searched so far only, this never lets go too much.
    while (!fed.results.empty()) {
        const auto lowest = fed.results.begin();
        const qint64 own = lowest->second.Hits.size();
        if (fed.hits - own <= m_hitsInAll)
            break;
        fed.hits -= own;
        fed.results.erase(lowest);
    }
}

void TSearchPipeline::failFed(int row, std::exception_ptr error)
{
    if (!m_started) {
        if (row > m_fed.failedRow) {
            m_fed.failedRow = row;
            m_fed.error = std::move(error);
        }
        return;
    }
    const int place = fedRow(row);
    if (!fedPlace(place)) // the fed rows are read again
        return;
    if (m_failedAt < 0 || place < m_failedAt) {
        m_failedAt = place;
        m_error = std::move(error);
    }
    m_resultReady.notify_all();
}

int TSearchPipeline::stretchEnd(int from) const { return from < m_fedLo ? m_fedLo : m_places; }

int TSearchPipeline::readPlaces(int from, int end) const
{
    return end - from - std::max(0, std::min(end, m_fedHi) - std::max(from, m_fedLo));
}

bool TSearchPipeline::ready(int place) const
{
    if (fedPlace(place))
        return m_fed.searched[fedRow(place) - m_fed.first] != 0;
    return m_done.count(place) != 0;
}

TSearchPipeline::Result TSearchPipeline::take(int place)
{
    if (fedPlace(place)) {
        auto node = m_fed.results.extract(fedRow(place));
        if (node.empty())
            return {};
        m_fed.hits -= node.mapped().Hits.size();
        return std::move(node.mapped());
    }
    auto node = m_done.extract(place);
    m_heldHits -= node.mapped().Hits.size();
    return std::move(node.mapped());
}

std::optional<TSearchPipeline::Result> TSearchPipeline::Take(int timeoutMs)
{
    if (m_taken.empty()) {
        std::unique_lock lock(m_mutex);
        const bool ready = m_resultReady.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
            return this->ready(m_nextTaken) || m_failedAt == m_nextTaken;
        });
        if (!ready)
            return std::nullopt;
        if (!this->ready(m_nextTaken))
            std::rethrow_exception(m_error);
        // Every result ready in a row at once: one lock for many documents,
        // and a few hits at most held out here.
        qint64 hits = 0;
        for (; m_nextTaken < m_places && this->ready(m_nextTaken) && int(m_taken.size()) < TakenAtOnce &&
               hits < MaxTakenHits;
             ++m_nextTaken) {
            m_taken.push_back(take(m_nextTaken));
            hits += m_taken.back().Hits.size();
        }
        lock.unlock();
        m_slotFree.notify_all();
    }
    Result result = std::move(m_taken.front());
    m_taken.pop_front();
    return result;
}
