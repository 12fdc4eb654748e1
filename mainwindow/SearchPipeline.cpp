#include "mainwindow/SearchPipeline.h"

#include "platform/Db.h"
#include "platform/richview/RVDocument.h"
#include "store/IdChunks.h"

#include <QSet>

#include <atomic>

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

// ---------------------------------------------------------------- TBodyStream

namespace {

// One statement for every chunk: the rows in the order of the ids (a missing
// row is simply absent).
QString chunkStatement()
{
    return QStringLiteral("Select IdDokumenty, FileName, rtf From Dokumenty where IdDokumenty in (%1) "
                          "order by decode(IdDokumenty, %2)")
        .arg(IdChunks::Markers(), IdChunks::Places());
}

} // namespace

TBodyStream::TBodyStream(const DbConnection &connection, QList<int> ids)
    : m_ids(std::move(ids)), m_query(std::make_unique<DbQuery>(connection))
{
    m_query->setSql(chunkStatement());
}

TBodyStream::~TBodyStream() = default;

void TBodyStream::openChunk()
{
    // A chunk never holds an id twice: each of its rows belongs to one place.
    QSet<int> seen;
    int end = m_next;
    while (end < m_ids.size() && end - m_next < IdChunks::Size && !seen.contains(m_ids[end]))
        seen.insert(m_ids[end++]);
    m_chunkEnd = IdChunks::Bind(*m_query, m_ids, m_next, end);
    m_query->open();
}

void TBodyStream::Start()
{
    if (m_next < m_ids.size() && m_next >= m_chunkEnd)
        openChunk();
}

bool TBodyStream::Next(TStoredBodyReader::Body &body)
{
    if (m_next >= m_ids.size())
        return false;
    if (m_next >= m_chunkEnd)
        openChunk();
    const int id = m_ids[m_next++];
    if (!m_query->eof() && m_query->asInt(QStringLiteral("IdDokumenty")) == id) {
        body.FileName = m_query->asString(QStringLiteral("FileName"));
        body.Rtf = m_query->asBytes(QStringLiteral("rtf"));
        m_query->next();
    } else {
        body = {};
    }
    return true;
}

// ---------------------------------------------------------------- TSearchPipeline

TSearchPipeline::TSearchPipeline(const DbConnection &connection, const TSearchOptions &options,
                                 int hitsPerDocument, QList<int> ids, int searchThreads)
    : m_options(options), m_hitsPerDocument(hitsPerDocument),
      m_window(std::max(WindowBodies, BatchBodies * (2 * std::max(1, searchThreads) + 2))),
      m_readers(std::clamp(searchThreads / 2, 1, MaxReaders))
{
    // The first stretch is read here, on the caller's connection, before the
    // caller lets any event through: no change made meanwhile reaches the
    // first documents, and no reader's connection has to be waited for.
    const int first = readFirstStretch(connection, ids);
    // Readers take turns by the other stretches of the list, each on a connection of its own.
    for (int r = 0; r < m_readers; ++r) {
        QList<int> mine;
        std::vector<int> places;
        for (int from = r * Stretch; from < ids.size(); from += m_readers * Stretch)
            for (int i = std::max(from, first); i < std::min<int>(from + Stretch, ids.size()); ++i) {
                mine.append(ids[i]);
                places.push_back(i);
            }
        if (places.empty())
            ++m_readersDone; // nothing left for it: no connection of its own either
        else
            m_threads.emplace_back(&TSearchPipeline::read, this, TConnectionTarget::Of(connection), mine, places);
    }
    for (int i = 0; i < std::max(1, searchThreads); ++i)
        m_threads.emplace_back(&TSearchPipeline::search, this);
}

int TSearchPipeline::readFirstStretch(const DbConnection &connection, const QList<int> &ids)
{
    const int first = std::min<int>(Stretch, int(ids.size()));
    Job job{0, {}};
    try {
        TBodyStream stream(connection, ids.mid(0, first));
        stream.Start();
        TStoredBodyReader::Body body;
        while (int(job.bodies.size()) < first && stream.Next(body)) {
            m_bodyBytes += body.Rtf.size();
            job.bodies.push_back(std::move(body));
        }
    } catch (...) {
        m_failedAt = int(job.bodies.size());
        m_error = std::current_exception();
    }
    if (!job.bodies.empty())
        m_jobs.push_back(std::move(job));
    return first;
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

bool TSearchPipeline::roomForBody(int index) const
{
    // Only bodies near the next one taken are read, so no reader can hold the
    // room that the body everyone waits for needs.
    return index < m_nextTaken + m_window &&
           ((m_bodyBytes < MaxBodyBytes && m_heldHits < MaxHeldHits) || index == m_nextTaken);
}

void TSearchPipeline::read(TConnectionTarget target, QList<int> ids, std::vector<int> places)
{
    static std::atomic<int> serial{0};
    size_t at = 0; // into places: the list index of the next body
    auto index = [&] { return at < places.size() ? places[at] : -1; };
    Job batch{index(), {}};
    qint64 batchBytes = 0;
    // Bodies go to the searching threads a few at a time: one hand-over per
    // body would cost more than searching it.
    auto handOver = [&] {
        if (!batch.bodies.empty()) {
            {
                const std::lock_guard lock(m_mutex);
                m_jobs.push_back(std::move(batch));
            }
            m_jobReady.notify_one();
        }
        batch = Job{index(), {}};
        batchBytes = 0;
    };
    try {
        DbConnection connection(QStringLiteral("fulltext-search-%1").arg(++serial));
        target.ApplyTo(connection);
        connection.Connect();
        TBodyStream stream(connection, std::move(ids));
        stream.Start();
        for (; at < places.size();) {
            const int i = index();
            {
                std::unique_lock lock(m_mutex);
                if (!m_stopping && !roomForBody(i)) {
                    lock.unlock();
                    handOver(); // what waits for room must not hold back what would make room
                    lock.lock();
                }
                m_slotFree.wait(lock, [this, i] { return m_stopping || roomForBody(i); });
                if (m_stopping)
                    return;
            }
            TStoredBodyReader::Body body;
            stream.Next(body);
            const qint64 bytes = body.Rtf.size();
            {
                const std::lock_guard lock(m_mutex);
                m_bodyBytes += bytes;
            }
            batch.bodies.push_back(std::move(body));
            batchBytes += bytes;
            ++at;
            // A batch holds neighbours in the list only.
            if (int(batch.bodies.size()) >= BatchBodies || batchBytes >= BatchBytes || index() != i + 1)
                handOver();
        }
        handOver();
    } catch (...) {
        const int failed = index();
        handOver();
        {
            const std::lock_guard lock(m_mutex);
            ++m_readersDone;
        }
        fail(failed, std::current_exception());
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        ++m_readersDone;
    }
    m_jobReady.notify_all(); // the searching threads end once the queue is empty
}

void TSearchPipeline::search()
{
    RVDocument document;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_jobReady.wait(lock, [this] { return m_stopping || !m_jobs.empty() || m_readersDone == m_readers; });
            if (m_stopping || m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        std::vector<std::pair<int, Result>> results;
        qint64 bytes = 0;
        int failedAt = -1;
        std::exception_ptr error;
        for (size_t i = 0; i < job.bodies.size(); ++i) {
            TStoredBodyReader::Body &body = job.bodies[i];
            bytes += body.Rtf.size();
            try {
                document.loadBody(body.Rtf); // a missing or foreign body is an empty document
                body.Rtf = QByteArray();
                Result result;
                result.FileName = body.FileName;
                result.Hits = TFullTextSearch::SearchDocument(document, m_options, m_hitsPerDocument + 1);
                if (result.Hits.size() > m_hitsPerDocument) {
                    result.Hits.resize(m_hitsPerDocument);
                    result.Cut = true;
                }
                results.emplace_back(job.first + int(i), std::move(result));
            } catch (...) {
                failedAt = job.first + int(i);
                error = std::current_exception();
                break;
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
    std::unique_lock lock(m_mutex);
    const bool ready = m_resultReady.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        return m_done.count(m_nextTaken) || m_failedAt == m_nextTaken;
    });
    if (!ready)
        return std::nullopt;
    if (!m_done.count(m_nextTaken))
        std::rethrow_exception(m_error);
    auto node = m_done.extract(m_nextTaken++);
    m_heldHits -= node.mapped().Hits.size();
    lock.unlock();
    m_slotFree.notify_all();
    return std::move(node.mapped());
}
