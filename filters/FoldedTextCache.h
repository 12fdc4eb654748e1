#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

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

    // The verdict of match, which must not be case-sensitive, for the newest
    // copy of every text in the file, tested on threads; empty when there is
    // no usable file (one that is not is removed) or stop was set.
    Scanned Scan(const TPlainTextMatch &match, int threads, const std::atomic<bool> &stop) const;
    // Writes the file again with only the newest copy of each text as scanned
    // (blocks added since are kept whole), then puts it in place at once.
    // False when the file changed otherwise meanwhile or a write failed (the
    // file stays as it was).
    bool Compact(const Scanned &scanned) const;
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
    bool ownFile(int fd) const;
    bool headerMatches(int fd) const;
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
