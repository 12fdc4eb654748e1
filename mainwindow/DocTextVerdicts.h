#pragma once

#include "mainwindow/SearchPipeline.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TPlainTextMatch;

// Tests the plain texts of a list's documents ahead of the list's statement,
// on attachments of its own, each reading stretches of ids (lowest first)
// through the same statement narrowed to the stretch. One reader of the
// engine feeds the testing threads at the speed of one core; several read
// the texts at once. The list's reader then only asks what a document's
// text gave; a document it cannot tell about (outside the ids it knew of
// at its start, or in a stretch whose reading failed) the caller tests
// itself, so a failure here costs speed, never a row.
class TDocTextVerdicts {
public:
    // Ids in one stretch; a verdict is known when its whole stretch is.
    static constexpr int StretchIds = 512;
    // Beyond this many ids between the lowest and the highest the flags
    // would cost too much memory: nothing is tested ahead.
    static constexpr qint64 MaxIds = 1 << 24;

    enum class Verdict { Match, NoMatch, Unknown };

    // lines: the list's statement with its text column, and
    // "d.iddokumenty between :LO and :HI" among its conditions; textColumn,
    // idColumn: its columns. Reads the lowest and highest id on connection.
    TDocTextVerdicts(const DbConnection &connection, const QStringList &lines, const QString &idColumn,
                     const QString &textColumn, std::shared_ptr<const TPlainTextMatch> match, int readers);
    ~TDocTextVerdicts(); // stops the readers and waits for them
    TDocTextVerdicts(const TDocTextVerdicts &) = delete;
    TDocTextVerdicts &operator=(const TDocTextVerdicts &) = delete;

    // The verdict on the document, waiting for its stretch; stopAsked is
    // looked at while it waits (Unknown when it says so).
    Verdict Wait(int docId, const std::function<bool()> &stopAsked = {});
    // Whether any reader is at work (none when the ids were too spread).
    bool Active() const { return !m_threads.empty(); }

private:
    enum : char { Pending = 0, Done = 1, Failed = 2 };
    void read(const TConnectionTarget &target);

    const QString m_sql;
    const QString m_idColumn;
    const QString m_textColumn;
    const std::shared_ptr<const TPlainTextMatch> m_match;
    qint64 m_low = 0;
    qint64 m_ids = 0;      // flags from m_low on
    qint64 m_stretches = 0;
    std::vector<char> m_flags;     // per id: matched; written by the stretch's reader before it is Done
    std::vector<char> m_state;     // per stretch: Pending, Done, Failed (under m_mutex)
    std::atomic<qint64> m_next{0}; // the next stretch to claim
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_alive = 0; // readers not yet ended (under m_mutex)
    std::vector<std::thread> m_threads;
};
