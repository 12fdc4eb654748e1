/*
 * Starts reader threads that each claim the next stretch of ids and run the list's statement,
 * bound to that stretch, on a connection of their own. For each id they store whether its stored
 * text matched. Wait blocks on a stretch's state until a reader settles it or every reader has
 * ended. The id range and the stretch count are fixed in the constructor from the lowest and
 * highest document id. A stretch left Failed, or never read, answers Unknown, so the caller tests
 * that document itself.
 */
#include "mainwindow/DocTextVerdicts.h"

#include "filters/PlainTextMatch.h"
#include "platform/Db.h"

#include <chrono>
#include <pthread.h>

namespace {
// Per id: what its reader found.
enum : char { NotSeen = 0, NoMatch = 1, Matched = 2 };
} // namespace

TDocTextVerdicts::TDocTextVerdicts(const DbConnection &connection, const QStringList &lines, const QString &idColumn,
                                   const QString &textColumn, std::shared_ptr<const TPlainTextMatch> match,
                                   int readers)
    : m_sql(lines.join('\n')), m_idColumn(idColumn), m_textColumn(textColumn), m_match(std::move(match))
{
    DbQuery q(connection);
    q.add(QStringLiteral("select min(iddokumenty) as lo, max(iddokumenty) as hi from Dokumenty where iddokumenty>0"));
    q.open();
    // With no documents, no thread starts, so Active is false and every Wait answers Unknown.
    if (q.eof() || q.isNull(QStringLiteral("lo")))
        return;
    m_low = q.asInt64(QStringLiteral("lo"));
    m_ids = q.asInt64(QStringLiteral("hi")) - m_low + 1;
    q.close();
    if (m_ids <= 0 || m_ids > MaxIds || readers < 1)
        return;
    // Rounds up: 1,000 ids give 2 stretches, the second covering offsets 512 to 999 from m_low.
    m_stretches = (m_ids + StretchIds - 1) / StretchIds;
    m_flags.assign(size_t(m_ids), NotSeen);
    m_state.assign(size_t(m_stretches), Pending);
    const TConnectionTarget target = TConnectionTarget::Of(connection);
    // Set before any thread starts, so a Wait never sees zero readers alive while they are still
    // starting up.
    m_alive = readers;
    for (int i = 0; i < readers; ++i)
        m_threads.emplace_back([this, target] { read(target); });
}

TDocTextVerdicts::~TDocTextVerdicts()
{
    m_stop = true;
    for (std::thread &t : m_threads)
        t.join();
}

void TDocTextVerdicts::read(const TConnectionTarget &target)
{
    pthread_setname_np(pthread_self(), "list-text-test");
    qint64 stretch = -1;
    const auto settle = [this](qint64 s, char state) {
        {
            const std::lock_guard lock(m_mutex);
            m_state[size_t(s)] = state;
        }
        m_changed.notify_all();
    };
    try {
        // The counter is shared by every instance, so each reader's connection gets a distinct
        // name.
        static std::atomic<int> serial{0};
        DbConnection connection(QStringLiteral("list-text-test-%1").arg(++serial));
        target.ApplyTo(connection);
        connection.Connect();
        DbQuery q(connection);
        q.setSql(m_sql).setReadOnly().setBlobsOnDemand();
        // m_next is atomic, so each stretch is claimed by exactly one reader. A reader ends once
        // the number it draws reaches m_stretches.
        while (!m_stop && (stretch = m_next++) < m_stretches) {
            const qint64 first = m_low + stretch * StretchIds;
            q.bind(QStringLiteral("LO"), first);
            q.bind(QStringLiteral("HI"), first + StretchIds - 1);
            for (q.open(); !q.eof() && !m_stop; q.next()) {
                const qint64 at = q.asInt64(m_idColumn) - m_low;
                if (at < 0 || at >= m_ids)
                    continue;
                const std::optional<QByteArray> text = q.asStoredBytes(m_textColumn);
                // The flag is written before settle marks the stretch Done under the mutex, so a
                // Wait that sees Done also sees the flag. A row without stored text counts as no
                // match.
                m_flags[size_t(at)] = text && m_match->Matches(*text) ? Matched : NoMatch;
            }
            q.finish();
            // A stretch cut short by m_stop may have ids that were never reached, so it is marked
            // Failed, not Done.
            settle(stretch, m_stop ? Failed : Done);
        }
    } catch (...) {
        // What this reader had claimed is tested by the list's reader itself.
        if (stretch >= 0 && stretch < m_stretches)
            settle(stretch, Failed);
    }
    {
        const std::lock_guard lock(m_mutex);
        --m_alive;
    }
    // Notifying after the count drops lets a waiter whose stretch is still Pending stop waiting
    // once no reader is left.
    m_changed.notify_all();
}

TDocTextVerdicts::Verdict TDocTextVerdicts::Wait(int docId, const std::function<bool()> &stopAsked)
{
    const qint64 at = qint64(docId) - m_low;
    if (m_threads.empty() || at < 0 || at >= m_ids)
        return Verdict::Unknown;
    const size_t stretch = size_t(at / StretchIds);
    std::unique_lock lock(m_mutex);
    // The stretch is claimed by a reader still at work, or will be.
    const auto settled = [&] { return m_state[stretch] != Pending || m_alive == 0; };
    while (!settled()) {
        // Wakes at least every 20 ms, so stopAsked is checked even while no stretch settles.
        m_changed.wait_for(lock, std::chrono::milliseconds(20));
        if (!settled() && stopAsked && stopAsked())
            return Verdict::Unknown;
    }
    // Failed, or still Pending because every reader ended before claiming it.
    if (m_state[stretch] != Done)
        return Verdict::Unknown;
    switch (m_flags[size_t(at)]) {
    case Matched: return Verdict::Match;
    case NoMatch: return Verdict::NoMatch;
    default: return Verdict::Unknown; // not listed when its stretch was read
    }
}
