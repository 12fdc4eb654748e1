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
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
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

// The blocks of a file of size bytes, from a block's place on; false when one does not fit.
bool walkBlocks(int fd, qint64 size, std::vector<BlockPlace> &blocks, qint64 from = HeaderBytes)
{
    for (qint64 at = from; at < size;) {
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

TFoldedTextCache::Header TFoldedTextCache::headerOf(int fd) const
{
    QByteArray h(HeaderBytes, '\0');
    if (!readAt(fd, h.data(), HeaderBytes, 0))
        return Header::Other;
    if (std::memcmp(h.constData(), Magic, sizeof Magic) != 0 || h.mid(sizeof Magic, 32) != m_identity ||
        get<quint32>(h.constData() + SignedBytes) != checksum(h.constData(), SignedBytes))
        return Header::Other;
    // A higher next transaction than this object knows, when the file was
    // begun or said to be complete: a later look at the database, or the
    // database is an earlier copy now.
    return get<qint64>(h.constData() + sizeof Magic + 32) <= m_nextTransaction &&
                   readSynced(fd).NextTransaction <= m_nextTransaction
               ? Header::Ours
               : Header::Later;
}

void TFoldedTextCache::remove() const { ::unlink(QFile::encodeName(m_path).constData()); }

TFoldedTextCache::Scanned TFoldedTextCache::Scan(const TPlainTextMatch &match, int threads,
                                                 const std::atomic<bool> &stop, LaterFile later) const
{
    // Not owned: this object and match outlive the scan.
    Scanning scanning(std::shared_ptr<const TFoldedTextCache>(this, [](const TFoldedTextCache *) {}),
                      std::shared_ptr<const TPlainTextMatch>(&match, [](const TPlainTextMatch *) {}), threads, later);
    const std::shared_ptr<const Scanned> scanned = scanning.Finish([&stop] { return stop.load(); });
    return scanned ? *scanned : Scanned();
}

struct TFoldedTextCache::Scanning::Place : BlockPlace {};

TFoldedTextCache::Scanning::Scanning(std::shared_ptr<const TFoldedTextCache> cache,
                                     std::shared_ptr<const TPlainTextMatch> match, int threads, LaterFile later,
                                     int countMatches)
    : m_cache(std::move(cache)), m_match(std::move(match)), m_countMatches(countMatches),
      m_all(std::make_shared<Scanned>())
{
    m_fd = ::open(QFile::encodeName(m_cache->m_path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0) {
        if (errno != ENOENT)
            m_cache->remove(); // a link, say: never read through it
        return;
    }
    while (::flock(m_fd, LOCK_SH) != 0 && errno == EINTR) { // no block is appended meanwhile
    }
    // Not used: closed at once, and with it the lock.
    const auto unused = [this] { ::close(std::exchange(m_fd, -1)); };
    struct stat st {};
    const bool own = ownFile(m_fd) && ::fstat(m_fd, &st) == 0;
    if (own && st.st_size == 0) { // another program has just made it and writes its first block: left to it
        unused();
        return;
    }
    const Header header = own ? m_cache->headerOf(m_fd) : Header::Other;
    std::vector<BlockPlace> blocks;
    if (header == Header::Later && later == LaterFile::Leave) {
        m_later = true;
        unused();
        return;
    }
    if (header != Header::Ours || !walkBlocks(m_fd, st.st_size, blocks)) {
        m_cache->remove();
        unused();
        return;
    }
    m_usable = true;
    const Synced synced = readSynced(m_fd);
    m_all->SyncedBelow = synced.Below;
    m_all->Older = synced.Older;
    m_all->Bytes = st.st_size;
    m_all->Instance = instanceOf(m_fd);
    for (const BlockPlace &b : blocks) {
        m_blocks.push_back({b});
        m_all->Blocks.push_back({b.Offset, b.Bytes, b.Checksum});
    }
    m_found.resize(m_blocks.size());
    m_done.resize(m_blocks.size());
    if (m_blocks.empty()) {
        ::flock(m_fd, LOCK_UN);
        return;
    }
    const int n = std::clamp<int>(threads, 1, int(m_blocks.size()));
    m_running = n;
    for (int i = 0; i < n; ++i)
        m_threads.emplace_back([this] { work(); });
}

TFoldedTextCache::Scanning::~Scanning()
{
    m_stop = true;
    for (std::thread &t : m_threads)
        t.join();
    if (m_fd >= 0)
        ::close(m_fd); // and with it the lock
}

bool TFoldedTextCache::ownFile(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

void TFoldedTextCache::Scanning::work()
{
    QByteArray buffer;
    std::vector<int> matching;
    for (size_t i; !m_stop && (i = m_next++) < m_blocks.size();) {
        std::vector<std::pair<int, Verdict>> out;
        out.reserve(m_blocks[i].Records);
        matching.clear();
        const bool good = readBlock(m_fd, m_blocks[i], buffer) &&
                          forEachRecord(buffer, m_blocks[i].Records, [&](const TTextKey &key, QByteArrayView text) {
                              const bool matches = m_match->MatchesFolded(text);
                              if (matches && m_countMatches > 0)
                                  matching.push_back(key.Id);
                              out.emplace_back(key.Id, Verdict{key.Version, key.Stamp, matches, quint32(i),
                                                               quint32(out.size())});
                          });
        {
            const std::lock_guard lock(m_mutex);
            m_bad = m_bad || !good;
            for (size_t k = 0; k < matching.size() && int(m_matching.size()) <= m_countMatches; ++k)
                m_matching.insert(matching[k]);
            m_found[i] = std::move(out);
            m_done[i] = true;
            ++m_doneCount;
        }
        m_tested.notify_all();
        if (!good)
            m_stop = true; // nothing of the file counts any more
    }
    if (--m_running == 0)
        ::flock(m_fd, LOCK_UN); // every block read (or the scan given up): writers may go on
    m_tested.notify_all();
}

bool TFoldedTextCache::Scanning::FewMatches(const std::function<bool()> &stop)
{
    std::unique_lock lock(m_mutex);
    while (!m_bad && int(m_matching.size()) <= m_countMatches && m_doneCount < m_blocks.size()) {
        if (stop && stop())
            return false;
        m_tested.wait_for(lock, std::chrono::milliseconds(10));
    }
    return !m_bad && int(m_matching.size()) <= m_countMatches;
}

void TFoldedTextCache::Scanning::fail()
{
    if (m_failed)
        return;
    m_failed = true;
    m_stop = true;
    m_all->Latest = {};
    m_cache->remove();
}

bool TFoldedTextCache::Scanning::mergeNext(const std::function<bool()> &stop)
{
    const size_t i = m_merged;
    {
        std::unique_lock lock(m_mutex);
        while (!m_done[i] && !m_bad) {
            if (stop && stop())
                return false;
            m_tested.wait_for(lock, std::chrono::milliseconds(10));
        }
        if (m_bad) {
            lock.unlock();
            fail();
            return false;
        }
    }
    std::vector<std::pair<int, Verdict>> found = std::move(m_found[i]);
    m_all->Records += qint64(found.size());
    if (m_all->Latest.empty())
        m_all->Latest.reserve(found.size() * m_blocks.size());
    // Transactions are numbered upwards: the highest version is the newest,
    // wherever a slower writer put an older copy.
    for (const auto &[id, verdict] : found)
        if (const auto [at, added] = m_all->Latest.try_emplace(id, verdict); !added && at->second.Version <= verdict.Version)
            at->second = verdict;
    ++m_merged;
    return true;
}

std::optional<bool> TFoldedTextCache::Scanning::Matches(const TTextKey &key, const std::function<bool()> &stop)
{
    if (!m_usable || m_failed)
        return std::nullopt;
    for (;;) {
        const auto at = m_all->Latest.find(key.Id);
        if (at != m_all->Latest.end() && at->second.Version == key.Version && at->second.Stamp == key.Stamp) {
            m_gaveVerdicts = true;
            return at->second.Matches;
        }
        // A newer copy only: the row's own text is not told apart from the others.
        if ((at != m_all->Latest.end() && at->second.Version > key.Version) || m_merged == m_blocks.size() ||
            !mergeNext(stop))
            return std::nullopt;
    }
}

std::shared_ptr<const TFoldedTextCache::Scanned> TFoldedTextCache::Scanning::Finish(const std::function<bool()> &stop)
{
    if (!m_usable || m_failed)
        return nullptr;
    while (m_merged < m_blocks.size())
        if (!mergeNext(stop))
            return nullptr;
    if (!m_finished) {
        m_finished = true;
        m_cache->sameFile(m_fd); // only a file whose every block was good
    }
    return m_all;
}

bool TFoldedTextCache::Scanned::WorthCompacting() const
{
    const auto live = qint64(Latest.size());
    return Records - live > std::max<qint64>(1000, live / 4);
}

bool TFoldedTextCache::Compact(const Scanned &scanned, const std::atomic<bool> &stop) const
{
    const QByteArray path = QFile::encodeName(m_path);
    const Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0 || scanned.Instance.isEmpty())
        return false;
    // The file scanned, perhaps with blocks added since: those are kept whole.
    const auto stillScanned = [&](std::vector<BlockPlace> &blocks, qint64 from) {
        struct stat st {};
        return stillAtPath(fd.get(), path) && ownFile(fd.get()) && ::fstat(fd.get(), &st) == 0 &&
               instanceOf(fd.get()) == scanned.Instance && st.st_size >= std::max(scanned.Bytes, from) &&
               headerMatches(fd.get()) && walkBlocks(fd.get(), st.st_size, blocks, from);
    };
    std::vector<BlockPlace> blocks;
    {
        const FileLock shared(fd.get(), LOCK_SH);
        if (!stillScanned(blocks, HeaderBytes))
            return false;
    }
    // The very blocks scanned: a file compacted meanwhile by another scan's
    // compaction has other blocks at those places, and the verdicts' places
    // would pick other records from them.
    if (blocks.size() < scanned.Blocks.size())
        return false;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const bool wasScanned = blocks[i].Offset < scanned.Bytes;
        if (wasScanned != (i < scanned.Blocks.size()) ||
            (wasScanned && !(scanned.Blocks[i] == Scanned::BlockMark{blocks[i].Offset, blocks[i].Bytes, blocks[i].Checksum})))
            return false;
    }
    // One compaction of the file at a time: another program's holds the lock.
    const QByteArray temporary = path + ".compact";
    const Fd out(::open(temporary.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0 || !ownFile(out.get()) || ::flock(out.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    bool ok = ::ftruncate(out.get(), 0) == 0 && writeAll(out.get(), QByteArray(HeaderBytes, '\0').constData(), HeaderBytes);
    QByteArray buffer, kept;
    quint32 keptRecords = 0;
    auto writeKept = [&] {
        ok = ok && (keptRecords == 0 || writeBlock(out.get(), kept, keptRecords));
        kept.clear();
        keptRecords = 0;
    };
    // Blocks once written never change while the file stays at its place:
    // they are copied without holding up the lists that read or add texts.
    for (size_t i = 0; ok && i < blocks.size() && !stop; ++i) {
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
    const qint64 copied = blocks.empty() ? HeaderBytes : blocks.back().Offset + blocks.back().Bytes;
    const FileLock exclusive(fd.get(), LOCK_EX);
    std::vector<BlockPlace> added;
    ok = ok && !stop && stillScanned(added, copied);
    for (size_t i = 0; ok && i < added.size(); ++i)
        ok = readBlock(fd.get(), added[i], buffer) && writeBlock(out.get(), buffer, added[i].Records);
    // The header as it is now: the file may have been said complete meanwhile.
    const QByteArray head = ok ? header(fd.get()) : QByteArray();
    ok = ok && ::pwrite(out.get(), head.constData(), size_t(head.size()), 0) == head.size();
    if (!ok || ::rename(temporary.constData(), path.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

namespace {

// Compactions on a thread of their own, one at a time, the newest asked for
// waiting; the program's end stops the running one.
class Compactions {
public:
    struct Job {
        std::shared_ptr<const TFoldedTextCache> Cache;
        std::shared_ptr<const TFoldedTextCache::Scanned> Scanned;
    };
    static Compactions &Get()
    {
        static Compactions compactions;
        return compactions;
    }
    ~Compactions()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    void Post(Job job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_waiting = std::move(job);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_changed.notify_all();
    }
    void WaitIdle()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_waiting.Cache && !m_running; });
    }

private:
    void run()
    {
        pthread_setname_np(pthread_self(), "text-compact");
        ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10); // after the window and the lists
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || m_waiting.Cache; });
            if (m_stop)
                return;
            const Job job = std::exchange(m_waiting, {});
            m_running = true;
            lock.unlock();
            job.Cache->Compact(*job.Scanned, m_stop);
            lock.lock();
            m_running = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Job m_waiting;
    bool m_running = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

void TFoldedTextCache::CompactLater(std::shared_ptr<const TFoldedTextCache> cache, std::shared_ptr<const Scanned> scanned)
{
    Compactions::Get().Post({std::move(cache), std::move(scanned)});
}

void TFoldedTextCache::WaitForCompactions() { Compactions::Get().WaitIdle(); }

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
