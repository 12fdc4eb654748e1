#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class DbConnection;
class TPlainTextMatch;

// Which stored text a cached copy is: a document's text is still the one
// cached exactly while the row's id, the transaction that wrote the row's
// version (RDB$RECORD_VERSION, unique within one database) and its change
// stamp (ZMENENO in milliseconds, a second guard) are the same.
struct TTextKey {
    int Id = 0;
    qint64 Version = 0;
    qint64 Stamp = 0;
};

// The plain texts of one database's documents, upper-cased as
// TPlainTextMatch::Fold does, in a file of the workstation user's own that
// the word filter scans at file speed instead of reading every text from the
// engine. The file grows by appended blocks, each with its own checksum; of
// several copies of a document's text the one of the highest version counts
// (the last of those). A file that is
// not the user's own (or readable by others), names another database (or the
// same database gone back to an earlier state, or made again), or fails a
// checksum is removed and built again: it never gives a verdict.
//
// The file also says below which transaction it holds the text of every
// undeleted document (SyncedBelow), and a fingerprint of those rows: a read
// of every undeleted row that found or added each row's text in it may say
// so for the oldest transaction still active when it began (MarkComplete).
// A row written since has a version at least that high, so while the
// engine's rows below it still give the same fingerprint (nothing was
// deleted, and the file was not replaced by a copy that went another way), a
// later list asks the engine only for the rows of higher versions and those
// whose cached text matches.
class TFoldedTextCache {
public:
    // Fingerprint of the undeleted rows below a version: their count and two
    // sums over their ids and versions (DocListQuery::SharedOlderRows).
    struct OlderRows {
        qint64 Count = 0;
        qint64 Versions = 0;
        qint64 Mixed = 0;
        void Add(int id, qint64 version)
        {
            ++Count;
            Versions += version % 2147483647;
            Mixed += (version % 1000003) * id % 1000000007;
        }
        bool operator==(const OlderRows &) const = default;
    };
    struct Verdict {
        qint64 Version = 0;
        qint64 Stamp = 0;
        bool Matches = false;
        quint32 Block = 0; // where the copy is: block and record in it
        quint32 Record = 0;
    };
    using Verdicts = std::unordered_map<int, Verdict>;
    // What a scan found: the newest copy of each document's text.
    struct Scanned {
        Verdicts Latest;
        qint64 Records = 0; // copies in the file, the older ones too
        qint64 Bytes = 0;   // the file's size
        QByteArray Instance; // the file's own random name
        qint64 SyncedBelow = 0; // 0: not known
        OlderRows Older;        // the rows below it then
        // The blocks scanned, which the verdicts' places (Block, Record)
        // name: a file written again since keeps its random name, not its blocks.
        struct BlockMark {
            qint64 Offset = 0;
            quint32 Bytes = 0;
            quint32 Checksum = 0;
            bool operator==(const BlockMark &) const = default;
        };
        std::vector<BlockMark> Blocks;
        // Whether older copies take so much room that the file should be written again.
        bool WorthCompacting() const;
    };

    // Texts written together; a longer text makes a block of its own.
    static constexpr qsizetype BlockBytes = 4 << 20;
    // Longer texts are not cached: they are read from the database each time.
    static constexpr qsizetype MaxTextBytes = 256 << 20;

    // identity: names the database and its making; nextTransaction: the
    // database's next transaction now (a database whose next transaction is
    // lower than when the file was begun went back to an earlier copy);
    // oldestActive: the oldest transaction active now, which MarkComplete takes.
    TFoldedTextCache(QString path, QByteArray identity, qint64 nextTransaction, qint64 oldestActive = 0);
    ~TFoldedTextCache(); // writes what was added and not written yet
    TFoldedTextCache(const TFoldedTextCache &) = delete;
    TFoldedTextCache &operator=(const TFoldedTextCache &) = delete;

    // The cache of the database the connection reads (one statement on it),
    // in the user's cache folder.
    static std::shared_ptr<TFoldedTextCache> ForConnection(const DbConnection &connection);
    // Where the files go (tests point it at a folder of their own).
    static QString Folder();
    static void SetFolder(const QString &folder);

    QString Path() const { return m_path; }

    // What to do with a file said to be begun or complete at a later state
    // of the database than this object knows (a higher next transaction):
    // another program of the user's may have written it since this object
    // asked the database, or the database went back to an earlier copy, which
    // only a fresh look at the database tells.
    enum class LaterFile {
        Leave,  // no verdict from it, and it stays
        Remove, // this object's look is fresh: an earlier copy of the database
    };
    class Scanning;
    // The verdict of match, which must not be case-sensitive, for the newest
    // copy of every text in the file, tested on threads; empty when there is
    // no usable file (one that is not is removed) or stop was set.
    Scanned Scan(const TPlainTextMatch &match, int threads, const std::atomic<bool> &stop,
                 LaterFile later = LaterFile::Remove) const;
    // Writes the file again with only the newest copy of each text as scanned
    // (blocks added since are kept whole), then puts it in place at once.
    // False when the file changed otherwise meanwhile, a write failed or stop
    // was set (the file stays as it was). The file is copied without a lock:
    // its blocks are only ever appended; blocks added meanwhile are taken
    // under the lock at the end.
    bool Compact(const Scanned &scanned, const std::atomic<bool> &stop = {}) const;
    // Compacts on a thread of its own, at a lower priority, so a list
    // waits for none of it; a compaction not begun yet gives way to a newer
    // one. The program's end stops it (the file stays as it was).
    static void CompactLater(std::shared_ptr<const TFoldedTextCache> cache, std::shared_ptr<const Scanned> scanned);
    // Waits until no compaction runs or waits (for tests).
    static void WaitForCompactions();
    // Adds a document's upper-cased text; safe from several threads at once.
    // Written block by block; a failing write loses the block, never a verdict.
    void Add(const TTextKey &key, QByteArrayView folded);
    void Flush();
    // After a read of every undeleted row, each found in the cache as this
    // object scanned it or added through it since: the file holds every
    // text below OldestActive(), and these are the rows below it.
    // False (and nothing said) when a text was left out, a write failed or
    // the file was made again meanwhile.
    bool MarkComplete(const OlderRows &older);
    qint64 OldestActive() const { return m_oldestActive; }

private:
    struct Block;
    bool appendBlock(const QByteArray &payload, int records);
    // Whether the open file is usable: the user's own, and the header ours.
    static bool ownFile(int fd);
    enum class Header { Ours, Later, Other };
    Header headerOf(int fd) const;
    bool headerMatches(int fd) const { return headerOf(fd) == Header::Ours; }
    // The header of a new file; from: a file whose synced part it takes over.
    QByteArray header(int from = -1) const;
    // Notes the file used (scanned or written); false when it is not the one
    // used before (its random name tells, as a number of a file removed may
    // come again).
    bool sameFile(int fd) const;
    static QByteArray instanceOf(int fd);
    void remove() const;

    const QString m_path;
    const QByteArray m_identity; // 32 bytes
    const qint64 m_nextTransaction;
    const qint64 m_oldestActive;

    std::mutex m_mutex; // the block being filled
    QByteArray m_block;
    int m_blockRecords = 0;
    bool m_broken = false;  // a write failed: nothing more is written
    bool m_leftOut = false; // a text was not added

    mutable std::mutex m_fileMutex; // the file used
    mutable QByteArray m_instance; // of the file scanned or written first
    mutable bool m_fileChanged = false;
};

// A scan of the cache file on threads of its own, block by block in the
// file's order, while the verdicts are already being used: a list shows its
// first rows once the blocks holding their texts were tested, not after the
// whole file. Holds a shared lock on the file (no block is appended) until
// every block was read.
class TFoldedTextCache::Scanning {
public:
    // countMatches: distinct matching texts counted up to one more than this.
    Scanning(std::shared_ptr<const TFoldedTextCache> cache, std::shared_ptr<const TPlainTextMatch> match, int threads,
             LaterFile later = LaterFile::Remove, int countMatches = 0);
    ~Scanning(); // stops the threads and waits for them
    Scanning(const Scanning &) = delete;
    Scanning &operator=(const Scanning &) = delete;

    // Whether the file can give verdicts (none: no file, an untrusted one
    // that was removed, or a later one left).
    bool Usable() const { return m_usable; }
    // A file of a later state of the database, left as it was (LaterFile::Leave).
    bool Later() const { return m_later; }
    // Whether Matches told a verdict (a file found damaged later told some).
    bool GaveVerdicts() const { return m_gaveVerdicts; }
    qint64 SyncedBelow() const { return m_all->SyncedBelow; }
    const OlderRows &Older() const { return m_all->Older; }
    // Waits until more than countMatches distinct texts were found matching
    // or the scan ended: true when it ended with no more (and nothing damaged).
    // Stopped: false.
    bool FewMatches(const std::function<bool()> &stop);
    // Whether the text of key matches, when the file holds a copy of that very
    // text; waits for the blocks it may be in. nullopt: not in the file (or
    // a damaged block met, or stop said so: the text must be read).
    std::optional<bool> Matches(const TTextKey &key, const std::function<bool()> &stop = {});
    // Everything the file holds, once every block was tested; nothing (and
    // the file removed) when a block was damaged, nothing too when stopped.
    std::shared_ptr<const Scanned> Finish(const std::function<bool()> &stop = {});

private:
    void work();
    // Merges the next block into the newest copies; false when it is not
    // tested yet and stop came first, or it was damaged.
    bool mergeNext(const std::function<bool()> &stop);
    void fail();

    const std::shared_ptr<const TFoldedTextCache> m_cache;
    const std::shared_ptr<const TPlainTextMatch> m_match;
    const int m_countMatches;
    int m_fd = -1;
    bool m_usable = false;
    bool m_later = false;
    bool m_failed = false; // a damaged block: no more verdicts
    bool m_finished = false;
    bool m_gaveVerdicts = false;
    const std::shared_ptr<Scanned> m_all; // the header's part, then what was merged
    struct Place;
    std::vector<Place> m_blocks;
    std::vector<std::vector<std::pair<int, Verdict>>> m_found; // each block's copies, until merged
    size_t m_merged = 0;

    std::mutex m_mutex;
    std::condition_variable m_tested;
    std::vector<char> m_done; // blocks tested
    size_t m_doneCount = 0;
    bool m_bad = false;
    std::unordered_set<int> m_matching; // up to countMatches + 1
    std::atomic<size_t> m_next{0};
    std::atomic<int> m_running{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};
