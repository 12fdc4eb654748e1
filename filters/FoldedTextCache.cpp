#include "filters/FoldedTextCache.h"

#include "filters/PlainTextMatch.h"
#include "platform/Db.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr char Magic[8] = {'V', 'M', 'F', 'O', 'L', 'D', '\0', '\1'};
constexpr qsizetype HeaderBytes = 128;
// The signed part: magic, identity, next transaction, the file's own random
// name (kept when it is written again without older copies), checksum.
constexpr qsizetype InstanceAt = 48;
constexpr qsizetype InstanceBytes = 16;
constexpr qsizetype SignedBytes = InstanceAt + InstanceBytes;
// After the signed part: synced below, the database's next transaction then, their checksum.
constexpr qsizetype SyncedAt = SignedBytes + 4;
constexpr qsizetype SyncedBytes = 44;
constexpr quint32 BlockMagic = 0x4B4C4246; // "FBLK"
constexpr qsizetype BlockHeaderBytes = 16;
constexpr qsizetype RecordHeaderBytes = 24; // id, version, stamp, length

QString &folderSetting()
{
    static QString folder;
    return folder;
}

std::mutex &folderMutex()
{
    static std::mutex m;
    return m;
}

quint32 checksum(const char *data, qsizetype size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) { // crc32 takes an unsigned int length
        const auto part = uInt(std::min<qsizetype>(size, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), part);
        data += part;
        size -= part;
    }
    return quint32(crc);
}

template <typename T> void put(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template <typename T> T get(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Reads exactly size bytes at offset.
bool readAt(int fd, char *to, qsizetype size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, to, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        to += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool writeAll(int fd, const char *from, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, from, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        from += n;
        size -= n;
    }
    return true;
}

struct Synced {
    qint64 Below = 0;
    qint64 NextTransaction = 0; // the database's when it was said
    TFoldedTextCache::OlderRows Older;
};

QByteArray syncedPart(const Synced &synced)
{
    QByteArray part;
    for (const qint64 v : {synced.Below, synced.NextTransaction, synced.Older.Count, synced.Older.Versions,
                           synced.Older.Mixed})
        put<qint64>(part, v);
    put<quint32>(part, checksum(part.constData(), part.size()));
    return part;
}

Synced readSynced(int fd)
{
    char part[SyncedBytes];
    if (!readAt(fd, part, SyncedBytes, SyncedAt) || get<quint32>(part + 40) != checksum(part, 40))
        return {};
    return {get<qint64>(part), get<qint64>(part + 8), {get<qint64>(part + 16), get<qint64>(part + 24), get<qint64>(part + 32)}};
}

// Whether the open file is still the one at path: another instance's
// compaction may have put a new file there while this one waited for the lock,
// and what is written to the old one then is lost.
bool stillAtPath(int fd, const QByteArray &path)
{
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && opened.st_nlink > 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

class FileLock {
public:
    FileLock(int fd, int how) : m_fd(fd)
    {
        while (::flock(fd, how) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() { ::flock(m_fd, LOCK_UN); }

private:
    int m_fd;
};

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

struct BlockPlace {
    qint64 Offset; // of the payload
    quint32 Bytes;
    quint32 Records;
    quint32 Checksum;
};

// The blocks of a file of size bytes; false when one does not fit.
bool walkBlocks(int fd, qint64 size, std::vector<BlockPlace> &blocks)
{
    for (qint64 at = HeaderBytes; at < size;) {
        char h[BlockHeaderBytes];
        if (at + BlockHeaderBytes > size || !readAt(fd, h, BlockHeaderBytes, at) || get<quint32>(h) != BlockMagic)
            return false;
        const BlockPlace place{at + BlockHeaderBytes, get<quint32>(h + 4), get<quint32>(h + 8), get<quint32>(h + 12)};
        // The record count is not under the checksum: a damaged one must not size anything.
        if (place.Offset + place.Bytes > size || place.Records > place.Bytes / RecordHeaderBytes)
            return false;
        blocks.push_back(place);
        at = place.Offset + place.Bytes;
    }
    return true;
}

// A block's payload, checked against its checksum.
bool readBlock(int fd, const BlockPlace &block, QByteArray &buffer)
{
    buffer.resize(block.Bytes);
    return readAt(fd, buffer.data(), block.Bytes, block.Offset) &&
           checksum(buffer.constData(), block.Bytes) == block.Checksum;
}

// Calls f(key, text) for each of the payload's records; false when they do not fit it.
template <typename F> bool forEachRecord(const QByteArray &payload, quint32 records, F f)
{
    const char *p = payload.constData();
    const char *const end = p + payload.size();
    for (quint32 r = 0; r < records; ++r) {
        if (end - p < RecordHeaderBytes)
            return false;
        const auto length = get<quint32>(p + 20);
        if (quint64(end - p - RecordHeaderBytes) < length)
            return false;
        f(TTextKey{get<qint32>(p), get<qint64>(p + 4), get<qint64>(p + 12)}, QByteArrayView(p + RecordHeaderBytes, length));
        p += RecordHeaderBytes + length;
    }
    return p == end;
}

void appendRecord(QByteArray &block, const TTextKey &key, QByteArrayView text)
{
    put<qint32>(block, key.Id);
    put<qint64>(block, key.Version);
    put<qint64>(block, key.Stamp);
    put<quint32>(block, quint32(text.size()));
    block.append(text.data(), text.size());
}

bool writeBlock(int fd, const QByteArray &payload, quint32 records)
{
    QByteArray out;
    put<quint32>(out, BlockMagic);
    put<quint32>(out, quint32(payload.size()));
    put<quint32>(out, records);
    put<quint32>(out, checksum(payload.constData(), payload.size()));
    out += payload;
    return writeAll(fd, out.constData(), out.size());
}

} // namespace

TFoldedTextCache::TFoldedTextCache(QString path, QByteArray identity, qint64 nextTransaction, qint64 oldestActive)
    : m_path(std::move(path)), m_identity(QCryptographicHash::hash(identity, QCryptographicHash::Sha256)),
      m_nextTransaction(nextTransaction), m_oldestActive(oldestActive)
{
}

TFoldedTextCache::~TFoldedTextCache() { Flush(); }

QString TFoldedTextCache::Folder()
{
    {
        const std::lock_guard lock(folderMutex());
        if (!folderSetting().isEmpty())
            return folderSetting();
    }
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/word-filter");
}

void TFoldedTextCache::SetFolder(const QString &folder)
{
    const std::lock_guard lock(folderMutex());
    folderSetting() = folder;
}

std::shared_ptr<TFoldedTextCache> TFoldedTextCache::ForConnection(const DbConnection &connection)
{
    DbQuery q(connection);
    q.setReadOnly();
    // The oldest transaction still active: every row version written by an
    // older one was committed (or undone) before now.
    q.add(QStringLiteral("select mon$creation_date as Made, mon$next_transaction as NextTransaction, "
                         "minvalue(mon$oldest_active, mon$oldest_snapshot) as OldestActive, "
                         "current_user as LoginName from mon$database"));
    q.open();
    const QByteArray place =
        (connection.HostName + '\n' + connection.Database + '\n' + q.asString(QStringLiteral("LoginName"))).toUtf8();
    const QByteArray made = q.asDateTime(QStringLiteral("Made")).toString(Qt::ISODateWithMs).toUtf8();
    const QString folder = Folder();
    QDir().mkpath(folder);
    // Texts of documents: only the user may even list them.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString name = QString::fromLatin1(QCryptographicHash::hash(place, QCryptographicHash::Sha256).toHex().left(32));
    return std::make_shared<TFoldedTextCache>(folder + '/' + name + QStringLiteral(".folded"),
                                              "VEL-MAR folded texts\n" + place + '\n' + made,
                                              q.asInt64(QStringLiteral("NextTransaction")),
                                              q.asInt64(QStringLiteral("OldestActive")));
}

QByteArray TFoldedTextCache::header(int from) const
{
    QByteArray h(Magic, sizeof Magic);
    h += m_identity;
    put<qint64>(h, m_nextTransaction);
    if (from >= 0) {
        h += instanceOf(from);
    } else {
        QByteArray instance(InstanceBytes, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(instance.data()), InstanceBytes / 4);
        h += instance;
    }
    put<quint32>(h, checksum(h.constData(), h.size()));
    h += syncedPart(from >= 0 ? readSynced(from) : Synced{});
    h.resize(HeaderBytes, '\0');
    return h;
}

QByteArray TFoldedTextCache::instanceOf(int fd)
{
    QByteArray instance(InstanceBytes, '\0');
    return readAt(fd, instance.data(), InstanceBytes, InstanceAt) ? instance : QByteArray();
}

bool TFoldedTextCache::sameFile(int fd) const
{
    const QByteArray instance = instanceOf(fd);
    const std::lock_guard lock(m_fileMutex);
    if (m_instance.isEmpty())
        m_instance = instance;
    else if (instance != m_instance)
        m_fileChanged = true;
    return !m_fileChanged;
}

bool TFoldedTextCache::MarkComplete(const OlderRows &older)
{
    {
        const std::lock_guard lock(m_mutex);
        const std::lock_guard fileLock(m_fileMutex);
        if (m_broken || m_leftOut || m_fileChanged || m_oldestActive <= 0 || m_instance.isEmpty())
            return false;
    }
    const QByteArray path = QFile::encodeName(m_path);
    const Fd fd(::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0 || !ownFile(fd.get()))
        return false;
    const FileLock exclusive(fd.get(), LOCK_EX);
    if (!stillAtPath(fd.get(), path) || !headerMatches(fd.get()) || !sameFile(fd.get()))
        return false;
    // Said for the database as it is now: a copy of it from before is another.
    const QByteArray part = syncedPart({m_oldestActive, m_nextTransaction, older});
    return ::pwrite(fd.get(), part.constData(), size_t(part.size()), SyncedAt) == part.size();
}

bool TFoldedTextCache::ownFile(int fd) const
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool TFoldedTextCache::headerMatches(int fd) const
{
    QByteArray h(HeaderBytes, '\0');
    if (!readAt(fd, h.data(), HeaderBytes, 0))
        return false;
    if (std::memcmp(h.constData(), Magic, sizeof Magic) != 0 || h.mid(sizeof Magic, 32) != m_identity ||
        get<quint32>(h.constData() + SignedBytes) != checksum(h.constData(), SignedBytes))
        return false;
    // A lower next transaction than when the file was begun or said to be
    // complete: an earlier copy of the database.
    return get<qint64>(h.constData() + sizeof Magic + 32) <= m_nextTransaction &&
           readSynced(fd).NextTransaction <= m_nextTransaction;
}

void TFoldedTextCache::remove() const { ::unlink(QFile::encodeName(m_path).constData()); }

TFoldedTextCache::Scanned TFoldedTextCache::Scan(const TPlainTextMatch &match, int threads,
                                                 const std::atomic<bool> &stop) const
{
    const Fd fd(::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno != ENOENT)
            remove(); // a link, say: never read through it
        return {};
    }
    Scanned result;
    bool usable = false;
    {
        const FileLock shared(fd.get(), LOCK_SH); // no block is appended meanwhile
        struct stat st {};
        std::vector<BlockPlace> blocks;
        usable = ownFile(fd.get()) && ::fstat(fd.get(), &st) == 0 && headerMatches(fd.get()) &&
                 walkBlocks(fd.get(), st.st_size, blocks);
        const Synced synced = readSynced(fd.get());
        result.SyncedBelow = synced.Below;
        result.Older = synced.Older;
        result.Bytes = st.st_size;
        result.Instance = instanceOf(fd.get());
        if (usable && !blocks.empty()) {
            // Each block's verdicts in file order; a later copy of a text counts.
            std::vector<std::vector<std::pair<int, Verdict>>> found(blocks.size());
            std::atomic<size_t> next{0};
            std::atomic<bool> bad{false};
            auto work = [&] {
                QByteArray buffer;
                for (size_t i; !bad && !stop && (i = next++) < blocks.size();) {
                    std::vector<std::pair<int, Verdict>> &out = found[i];
                    out.reserve(blocks[i].Records);
                    if (!readBlock(fd.get(), blocks[i], buffer) ||
                        !forEachRecord(buffer, blocks[i].Records, [&](const TTextKey &key, QByteArrayView text) {
                            out.emplace_back(key.Id, Verdict{key.Version, key.Stamp, match.MatchesFolded(text),
                                                             quint32(i), quint32(out.size())});
                        }))
                        bad = true;
                }
            };
            std::vector<std::thread> workers;
            const int n = std::clamp<int>(threads, 1, int(blocks.size()));
            for (int i = 1; i < n; ++i)
                workers.emplace_back(work);
            work();
            for (std::thread &t : workers)
                t.join();
            usable = !bad;
            if (usable && !stop) {
                for (const auto &f : found)
                    result.Records += qint64(f.size());
                result.Latest.reserve(size_t(result.Records));
                // Transactions are numbered upwards: the highest version is the
                // newest, wherever a slower writer put an older copy.
                for (auto &f : found) {
                    for (const auto &[id, verdict] : f)
                        if (const auto [at, added] = result.Latest.try_emplace(id, verdict);
                            !added && at->second.Version <= verdict.Version)
                            at->second = verdict;
                    f = {}; // merged: its memory goes
                }
            }
        }
    }
    if (!usable) {
        remove();
        return {};
    }
    sameFile(fd.get()); // only a file whose every block was good
    if (stop)
        return {};
    return result;
}

bool TFoldedTextCache::Scanned::WorthCompacting() const
{
    const auto live = qint64(Latest.size());
    return Records - live > std::max<qint64>(1000, live / 4);
}

bool TFoldedTextCache::Compact(const Scanned &scanned) const
{
    const QByteArray path = QFile::encodeName(m_path);
    const Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    const FileLock exclusive(fd.get(), LOCK_EX);
    struct stat st {};
    std::vector<BlockPlace> blocks;
    // The file scanned, perhaps with blocks added since: those are kept whole.
    if (!stillAtPath(fd.get(), path) || !ownFile(fd.get()) || ::fstat(fd.get(), &st) != 0 || scanned.Instance.isEmpty() ||
        instanceOf(fd.get()) != scanned.Instance || st.st_size < scanned.Bytes || !headerMatches(fd.get()) ||
        !walkBlocks(fd.get(), st.st_size, blocks))
        return false;
    const QByteArray temporary = path + ".compact";
    ::unlink(temporary.constData());
    const Fd out(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return false;
    bool ok = writeAll(out.get(), header(fd.get()).constData(), HeaderBytes);
    QByteArray buffer, kept;
    quint32 keptRecords = 0;
    auto writeKept = [&] {
        ok = ok && (keptRecords == 0 || writeBlock(out.get(), kept, keptRecords));
        kept.clear();
        keptRecords = 0;
    };
    for (size_t i = 0; ok && i < blocks.size(); ++i) {
        ok = readBlock(fd.get(), blocks[i], buffer);
        const bool scannedBlock = blocks[i].Offset < scanned.Bytes;
        quint32 record = 0;
        ok = ok && forEachRecord(buffer, blocks[i].Records, [&](const TTextKey &key, QByteArrayView text) {
                 const auto latest = scanned.Latest.find(key.Id);
                 if (!scannedBlock || (latest != scanned.Latest.end() && latest->second.Block == i &&
                                       latest->second.Record == record)) {
                     appendRecord(kept, key, text);
                     ++keptRecords;
                 }
                 ++record;
             });
        if (kept.size() >= BlockBytes)
            writeKept();
    }
    writeKept();
    if (!ok || ::rename(temporary.constData(), path.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

void TFoldedTextCache::Add(const TTextKey &key, QByteArrayView folded)
{
    const std::lock_guard lock(m_mutex);
    if (folded.size() > MaxTextBytes) {
        m_leftOut = true;
        return;
    }
    if (m_broken)
        return;
    appendRecord(m_block, key, folded);
    ++m_blockRecords;
    if (m_block.size() < BlockBytes)
        return;
    if (!appendBlock(m_block, m_blockRecords))
        m_broken = true;
    m_block.clear();
    m_blockRecords = 0;
}

void TFoldedTextCache::Flush()
{
    const std::lock_guard lock(m_mutex);
    if (m_blockRecords > 0 && !m_broken && !appendBlock(m_block, m_blockRecords))
        m_broken = true;
    m_block.clear();
    m_blockRecords = 0;
}

bool TFoldedTextCache::appendBlock(const QByteArray &payload, int records)
{
    const QByteArray path = QFile::encodeName(m_path);
    const Fd fd(::open(path.constData(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0 || !ownFile(fd.get()))
        return false;
    const FileLock exclusive(fd.get(), LOCK_EX);
    struct stat st {};
    if (!stillAtPath(fd.get(), path) || ::fstat(fd.get(), &st) != 0)
        return false; // compacted or removed meanwhile: the block is lost, and the file not said complete
    if (st.st_size > 0 && !headerMatches(fd.get()))
        return false; // another database's, or made again meanwhile: left to the next scan
    if ((st.st_size > 0 || writeAll(fd.get(), header().constData(), HeaderBytes)) &&
        writeBlock(fd.get(), payload, quint32(records))) {
        sameFile(fd.get()); // a file made again meanwhile: these texts go to it, but it is not complete
        return true;
    }
    // A short write (a full disk) would leave half a block: cut it off again.
    if (::ftruncate(fd.get(), st.st_size) != 0)
        remove();
    return false;
}
