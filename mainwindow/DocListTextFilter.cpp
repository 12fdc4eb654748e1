/*
 * Keeps the rows whose plain text matches, testing the texts on worker threads while the caller
 * goes on adding rows. Rows gather in an open batch. Flush moves the batch both to the caller's
 * own list (m_batches) and to the locked queue that the workers take from. A worker publishes Keep
 * and Done under the mutex. TakeOldest waits on m_done for the oldest batch, so rows come out in
 * the order they went in. The caller adds rows, flushes the last partial batch, then takes batches
 * one by one.
 */
#include "mainwindow/DocListTextFilter.h"

#include "filters/PlainTextMatch.h"

#include <QThread>

#include <algorithm>

TDocListTextFilter::TDocListTextFilter(std::shared_ptr<const TPlainTextMatch> match, int threads,
                                       std::shared_ptr<TFoldedTextCache> cache)
    : m_match(std::move(match)), m_cache(std::move(cache)), m_maxPending(std::max(2, threads * 3))
{
    // There is always at least one worker, even when threads is 0.
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { work(); });
}

TDocListTextFilter::~TDocListTextFilter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        // Batches not yet begun are dropped. Workers return on m_stop even if the queue still
        // holds batches.
        m_queue.clear();
    }
    m_work.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

int TDocListTextFilter::DefaultThreads()
{
    // The statement's reader keeps a core of its own.
    return std::clamp(QThread::idealThreadCount() - 1, 1, 6);
}

void TDocListTextFilter::Add(TDocListRow row, std::optional<QByteArray> text, const TTextKey &key)
{
    add(std::move(row), std::move(text), key, false);
}

void TDocListTextFilter::AddKept(TDocListRow row) { add(std::move(row), std::nullopt, {}, true); }

void TDocListTextFilter::add(TDocListRow row, std::optional<QByteArray> text, const TTextKey &key, char known)
{
    // The batch is made only when a row arrives, so a Flush with nothing added does nothing.
    if (!m_open)
        m_open = std::make_shared<Batch>();
    m_openBytes += text ? text->size() : 0;
    m_open->Rows.append(std::move(row));
    m_open->Texts.push_back(std::move(text));
    m_open->Keys.push_back(key);
    m_open->Known.push_back(known);
    // A batch is handed over at 64 rows or at 1 MiB of text. A single text larger than that goes
    // in a batch alone.
    if (m_open->Rows.size() >= BatchRows || m_openBytes >= BatchBytes)
        Flush();
}

void TDocListTextFilter::Flush()
{
    if (!m_open)
        return;
    // m_batches is touched only on the caller's thread, so it needs no lock.
    m_batches.push_back(m_open);
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(m_open));
    }
    m_open.reset();
    m_openBytes = 0;
    m_work.notify_one();
}

QList<TDocListRow> TDocListTextFilter::TakeOldest()
{
    if (m_batches.empty())
        return {};
    std::shared_ptr<Batch> batch = std::move(m_batches.front());
    m_batches.pop_front();
    {
        std::unique_lock lock(m_mutex);
        // Several workers may finish batches out of order. The caller waits for this particular
        // batch, which keeps the output order.
        m_done.wait(lock, [&batch] { return batch->Done; });
    }
    QList<TDocListRow> kept;
    for (qsizetype i = 0; i < batch->Rows.size(); ++i)
        if (batch->Keep[size_t(i)])
            kept.append(std::move(batch->Rows[i]));
    return kept;
}

void TDocListTextFilter::work()
{
    for (;;) {
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock lock(m_mutex);
            m_work.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            batch = std::move(m_queue.front());
            m_queue.pop_front();
        }
        std::vector<char> keep(batch->Texts.size());
        // The buffer is kept per thread so each text reuses its storage instead of allocating
        // anew.
        thread_local QByteArray folded;
        for (size_t i = 0; i < keep.size(); ++i) {
            const std::optional<QByteArray> &text = batch->Texts[i];
            // Known rows are kept without a test. Rows with a NULL text and no Known mark are
            // dropped.
            if (batch->Known[i] || !text) {
                keep[i] = batch->Known[i];
            } else if (m_cache) { // upper-cased once, for the test and the cache
                TPlainTextMatch::Fold(*text, folded);
                keep[i] = m_match->MatchesFolded(folded);
                // The folded copy tested is the same one stored in the cache under the row's key.
                m_cache->Add(batch->Keys[i], folded);
            } else {
                keep[i] = m_match->Matches(*text);
            }
        }
        batch->Texts.clear(); // the texts go as soon as they are tested
        {
            const std::lock_guard lock(m_mutex);
            // Keep and Done are set under the mutex so a waiting TakeOldest sees both together.
            batch->Keep = std::move(keep);
            batch->Done = true;
        }
        m_done.notify_all();
    }
}
