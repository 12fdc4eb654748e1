#pragma once

#include "filters/FoldedTextCache.h"
#include "mainwindow/DocListRows.h"

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TPlainTextMatch;

// Keeps the rows of a list statement whose plain text matches, in the
// statement's order. The texts are tested on threads of its own while the
// statement reads on: rows go in batch by batch and come out batch by batch
// in the order they went in. With a cache of upper-cased texts, the texts
// tested are upper-cased once and added to it, and rows whose verdict the
// cache knew go in with it.
class TDocListTextFilter {
public:
    // Rows tested together.
    static constexpr int BatchRows = 64;
    static constexpr qsizetype BatchBytes = 1 << 20;

    // cache: only for a match without case sensitivity.
    explicit TDocListTextFilter(std::shared_ptr<const TPlainTextMatch> match, int threads = DefaultThreads(),
                                std::shared_ptr<TFoldedTextCache> cache = {});
    ~TDocListTextFilter(); // drops what is not tested yet and waits for the threads
    TDocListTextFilter(const TDocListTextFilter &) = delete;
    TDocListTextFilter &operator=(const TDocListTextFilter &) = delete;

    static int DefaultThreads();

    // A row and its plain text (nullopt for NULL, which matches nothing).
    // key: which stored text it is, for the cache.
    void Add(TDocListRow row, std::optional<QByteArray> text, const TTextKey &key = {});
    // A row known to match.
    void AddKept(TDocListRow row);
    // Hands a batch begun on for testing.
    void Flush();
    // Batches handed in and not yet taken.
    int Pending() const { return int(m_batches.size()); }
    // Whether more batches may go in before the oldest is taken.
    bool Room() const { return Pending() < m_maxPending; }
    // The matching rows of the oldest batch, waiting for its test.
    QList<TDocListRow> TakeOldest();

private:
    struct Batch {
        QList<TDocListRow> Rows;
        std::vector<std::optional<QByteArray>> Texts;
        std::vector<TTextKey> Keys;
        std::vector<char> Known; // rows known to match, without a text
        std::vector<char> Keep;
        bool Done = false;
    };
    void work();
    void add(TDocListRow row, std::optional<QByteArray> text, const TTextKey &key, char known);

    std::shared_ptr<const TPlainTextMatch> m_match;
    std::shared_ptr<TFoldedTextCache> m_cache;
    std::shared_ptr<Batch> m_open; // being filled
    qsizetype m_openBytes = 0;
    std::deque<std::shared_ptr<Batch>> m_batches; // handed in, oldest first (the taker's own)
    int m_maxPending;

    std::mutex m_mutex;
    std::condition_variable m_work; // a batch to test, or the end
    std::condition_variable m_done; // a batch tested
    std::deque<std::shared_ptr<Batch>> m_queue; // not yet begun
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
