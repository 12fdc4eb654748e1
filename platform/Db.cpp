/*
 * Connects the program to a Firebird database through the client library's C API, and runs its
 * statements with values bound by name. DbConnection builds an attach parameter block and keeps
 * it, so that after a lost connection the next statement can attach again. It also holds the one
 * explicit transaction that DbTransaction starts and ends. DbQuery turns ":NAME" markers into
 * positional ones, prepares a Statement and binds values into it, then runs it in the explicit
 * transaction, in a host query's own transaction, or in one of its own, converting each row to
 * QVariant. Client-library failures travel inside this file as FbFailure, classified from the
 * status vector, and become the public exception types at each public method. A generation count
 * shared by the connection and its statements marks the handles of an earlier attachment dead, so
 * they are forgotten rather than freed on the server, and DbKeptQuery lends statements from a
 * per-connection cache evicted least-recently-used.
 */
#include "platform/Db.h"

#include "platform/Utf8Text.h"

#include <QFileInfo>

#include <ibase.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <cstring>
#include <limits>

// The "empty" date, 30.12.1899 at midnight: asDateTime returns it for NULL, and bindDate sends
// NULL for its date.
QDateTime ZeroDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

// An invalid value counts as empty as well, so callers need only one test.
bool IsZeroDate(const QDateTime &value) { return !value.isValid() || value == ZeroDate(); }

namespace {

QString englishConflict()
{
    return QStringLiteral("Another workstation is changing this data at the same moment. Please try again.");
}

QString englishStatementTooLong()
{
    return QStringLiteral("The request is too long for the database.");
}

QString englishTextTooLong(int maxChars)
{
    return QStringLiteral("The text is too long for its field (at most %1 characters). Nothing was saved.").arg(maxChars);
}

QString englishFileNotFound(const QString &file)
{
    return QStringLiteral("Database file not found: %1").arg(file);
}

} // namespace

// These are plain, non-const function pointers, so other texts can be installed by assigning other
// functions; until then the English texts above are used.
QString (*DbMessages::Conflict)() = englishConflict;
QString (*DbMessages::TextTooLong)(int) = englishTextTooLong;
QString (*DbMessages::StatementTooLong)() = englishStatementTooLong;
QString (*DbMessages::FileNotFound)(const QString &) = englishFileNotFound;

// ---------------------------------------------------------------- status vectors

namespace {

// Lost makes callers detach and possibly retry on a new attachment, Conflict gets the user-facing
// conflict text, and Cancelled comes from Cancel(). Truncated has no case of its own in
// throwError, so it ends as a plain DatabaseError.
enum class Failure { Other, Lost, Conflict, Cancelled, Truncated };

// Each entry of the status vector is a type tag followed by one value, except isc_arg_cstring,
// which carries a length and a pointer, so two words are skipped. Only isc_arg_gds entries are
// compared with the code. Example: {isc_arg_gds, isc_lock_conflict, isc_arg_end} gives true for
// isc_lock_conflict.
bool hasCode(const ISC_STATUS *status, ISC_STATUS code)
{
    for (const ISC_STATUS *p = status; *p != isc_arg_end;) {
        const ISC_STATUS type = *p++;
        if (type == isc_arg_cstring) {
            p += 2;
            continue;
        }
        if (type == isc_arg_gds && *p == code)
            return true;
        ++p;
    }
    return false;
}

// The order of the tests decides mixed vectors: one holding both a network error and a lock
// conflict is reported as Lost. The caller then gives the attachment up instead of telling the
// user to try again.
Failure classify(const ISC_STATUS *status)
{
    for (ISC_STATUS code : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                            isc_conn_lost, isc_att_shutdown})
        if (hasCode(status, code))
            return Failure::Lost;
    if (hasCode(status, isc_cancelled))
        return Failure::Cancelled;
    for (ISC_STATUS code : {isc_lock_timeout, isc_lock_conflict, isc_update_conflict, isc_deadlock})
        if (hasCode(status, code))
            return Failure::Conflict;
    if (hasCode(status, isc_string_truncation))
        return Failure::Truncated;
    return Failure::Other;
}

// fb_interpret moves p through the vector one message at a time and returns 0 once no message is
// left. Each message is cut to the 1024-byte buffer.
QString engineText(const ISC_STATUS *status)
{
    QStringList lines;
    const ISC_STATUS *p = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &p) > 0)
        lines.append(QString::fromUtf8(buffer));
    return lines.join('\n');
}

// A failed call of the client library, with what it means to the caller.
struct FbFailure {
    Failure kind;
    QString text;
};

// Only a conflict gets the translated text put in front of the engine's own; every other kind
// carries the engine text alone.
[[noreturn]] void throwError(const FbFailure &f)
{
    switch (f.kind) {
    case Failure::Conflict:
        throw DbConflictError(DbMessages::Conflict() + '\n' + f.text);
    case Failure::Cancelled:
        throw DbCancelledError(f.text);
    case Failure::Lost:
        throw DbConnectionLostError(f.text);
    default:
        throw DatabaseError(f.text);
    }
}

// Wraps a status array so a call can be written as "f(&s, ...)": operator& hands out the vector
// itself, so taking a Status's address yields an ISC_STATUS pointer. A failure is a first word of
// 1 (isc_arg_gds) followed by a nonzero error code.
class Status {
public:
    ISC_STATUS *operator&() { return m_vector; }
    bool failed() const { return m_vector[0] == 1 && m_vector[1] != 0; }
    // Throws FbFailure when the call failed.
    void check() const
    {
        if (failed())
            throw FbFailure{classify(m_vector), engineText(m_vector)};
    }

private:
    // Zero-initialised, so failed() is false for a Status no call has written to.
    ISC_STATUS_ARRAY m_vector = {};
};

// snapshot: every statement of the transaction sees the database as it was
// at its start (a read-only one).
QByteArray transactionParameters(int lockTimeoutSeconds, bool readOnly = false, bool snapshot = false)
{
    // The transaction parameter block is a version byte, then one byte per option. Lock timeout is
    // a one-byte length of 4 followed by the seconds, least significant byte first: 10 gives 0a 00
    // 00 00.
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    // A snapshot transaction is always read-only, whatever readOnly says.
    tpb.append(char(readOnly || snapshot ? isc_tpb_read : isc_tpb_write));
    if (snapshot) {
        tpb.append(char(isc_tpb_concurrency));
    } else {
        // Read committed with record versions: a read takes the last committed version of a row
        // instead of waiting for a writer.
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(isc_tpb_rec_version));
    }
    // Waits for a locked row, but only up to the timeout; after it the engine reports a lock
    // conflict, which classify turns into Conflict.
    tpb.append(char(isc_tpb_wait));
    tpb.append(char(isc_tpb_lock_timeout));
    tpb.append(char(4));
    for (int i = 0; i < 4; ++i)
        tpb.append(char((lockTimeoutSeconds >> (8 * i)) & 0xff));
    return tpb;
}

isc_tr_handle startTransaction(isc_db_handle *db, int lockTimeoutSeconds, bool readOnly = false, bool snapshot = false)
{
    const QByteArray tpb = transactionParameters(lockTimeoutSeconds, readOnly, snapshot);
    // The API requires a zero handle on entry; a failed start throws before the handle is
    // returned.
    isc_tr_handle tr = 0;
    Status s;
    isc_start_transaction(&s, &tr, 1, db, static_cast<unsigned short>(tpb.size()), tpb.constData());
    s.check();
    return tr;
}

void commitTransaction(isc_tr_handle *tr)
{
    Status s;
    isc_commit_transaction(&s, tr);
    // When a commit fails, the transaction is rolled back with errors ignored and its handle is
    // cleared, so no open transaction is left behind. The commit's own failure is thrown after
    // that.
    if (s.failed()) {
        Status ignored;
        isc_rollback_transaction(&ignored, tr);
        *tr = 0;
        s.check();
    }
}

// Does nothing for a zero handle, ignores any error, and always leaves the handle zero, so it can
// be called twice.
void rollbackQuietly(isc_tr_handle *tr)
{
    if (!*tr)
        return;
    Status s;
    isc_rollback_transaction(&s, tr);
    *tr = 0;
}

} // namespace

// ---------------------------------------------------------------- DbConnection

struct DbConnection::Impl {
    // Atomic because Cancel reads it without taking any lock while a statement may be running.
    std::atomic<isc_db_handle> db{0};
    // Calls into the engine in progress: a cancel between statements would
    // stop the next one instead.
    std::atomic<int> running{0};
    // Set by the first successful attach and cleared by DropDatabase. EnsureConnected attaches
    // again only while it is set, so a connection that was never opened stays closed.
    bool wasOpen = false;
    // Example: the first attach gives 1, a detach gives 2, and the next attach gives 3. A
    // statement prepared at 1 then fails alive() and drops its handles without calling the server.
    int generation = 0; // counts attachments: handles of an older one are dead
    // The explicit transaction (DbTransaction) statements run in, if any.
    bool inTransaction = false;
    // The generation the explicit transaction was started in. If the attachment changes later,
    // Commit sees the mismatch and reports the data as lost instead of committing on a new
    // attachment.
    int transactionGeneration = 0;
    isc_tr_handle transaction = 0;
    // Kept so attach() can open the same database again after a lost connection.
    QByteArray dpb;
    QByteArray path;
    // Statements kept prepared for the connection's lifetime (DbKeptQuery).
    struct Kept {
        // Busy while a DbKeptQuery has lent the statement out. lastUse is a stamp from keptUses
        // and decides which idle entry is evicted first.
        std::unique_ptr<DbQuery> query;
        bool busy = false;
        quint64 lastUse = 0;
    };
    std::map<QString, Kept> kept;
    quint64 keptUses = 0;
    // A list's statement may be let go on another thread than the one reading.
    std::mutex keptLock;
    // A list statement carries its filter in its text: the least recently
    // used of more than this many is let go.
    static constexpr std::size_t MaxKept = 64;

    // A handle of 0 means no attachment; Connected(), Cancel and alive() all test this.
    isc_db_handle handle() const { return db.load(); }

    void attach()
    {
        // On failure the handle, generation and wasOpen stay as they were and FbFailure is thrown.
        // Each success moves the generation on.
        isc_db_handle h = 0;
        Status s;
        isc_attach_database(&s, 0, path.constData(), &h, static_cast<short>(dpb.size()), dpb.constData());
        s.check();
        db.store(h);
        ++generation;
        wasOpen = true;
    }

    void detach()
    {
        // The handle is cleared first, so Connected() turns false and Cancel finds nothing to
        // cancel while the detach runs.
        isc_db_handle h = db.exchange(0);
        if (!h)
            return;
        // Only a transaction of this attachment is rolled back. inTransaction stays set, and the
        // raised generation later makes Commit report the loss and makes Rollback skip the server.
        if (inTransaction && transactionGeneration == generation)
            rollbackQuietly(&transaction);
        transaction = 0;
        Status s;
        isc_detach_database(&s, &h); // a dead connection's handle is given up either way
        ++generation;
    }

    // After a lost connection: give the attachment up; the next statement opens a new one.
    void lost() { detach(); }
};

// The Impl starts with no attachment: generation 0, handle 0.
DbConnection::DbConnection(const QString &connectionName) : m_name(connectionName), d(std::make_unique<Impl>()) {}

DbConnection::~DbConnection()
{
    // Kept statements free their server handles in release() only while alive() holds, so they
    // must go before Disconnect detaches.
    d->kept.clear(); // freed while the attachment still stands
    Disconnect();
}

namespace {

void addDpbText(QByteArray &dpb, char item, const QString &text)
{
    // Each text item is a tag, a one-byte length and the bytes, so the UTF-8 text is limited to
    // 255 bytes.
    const QByteArray bytes = text.toUtf8().left(255);
    dpb.append(item);
    dpb.append(char(bytes.size()));
    dpb.append(bytes);
}

} // namespace

void DbConnection::Connect()
{
    // Always starts from nothing: any explicit transaction is rolled back and the old attachment
    // detached.
    Disconnect();
    QString host = HostName.trimmed();
    // Without a server the engine would go on to try a local server for a file it
    // cannot find itself; say plainly what is missing instead.
    if (host.isEmpty() && !QFileInfo::exists(Database))
        throw DatabaseError(DbMessages::FileNotFound(Database));
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    addDpbText(dpb, isc_dpb_user_name, User);
    addDpbText(dpb, isc_dpb_password, Password);
    addDpbText(dpb, isc_dpb_lc_ctype, QStringLiteral("UTF8"));
    if (NoDbTriggers) {
        // A flag item with a length byte of 1 and the value 1.
        dpb.append(char(isc_dpb_no_db_triggers));
        dpb.append(char(1));
        dpb.append(char(1));
    }
    d->dpb = dpb;
    // "host/port" is the engine's own form of a server address.
    d->path = (host.isEmpty() ? Database : host + ':' + Database).toUtf8();
    // Every failure of the first attach becomes a plain DatabaseError, whatever its kind; there is
    // no retry here.
    try {
        d->attach();
    } catch (const FbFailure &f) {
        throw DatabaseError(f.text);
    }
}

void DbConnection::EnsureConnected() const
{
    // Attaches again only after an attachment that was open and then lost. A connection never
    // opened, or one whose database was dropped, stays closed, so callers test Connected()
    // afterwards.
    if (Connected() || !d->wasOpen)
        return;
    try {
        d->attach();
    } catch (const FbFailure &f) {
        throw DatabaseError(f.text);
    }
}

void DbConnection::Disconnect()
{
    // Rollback first clears the explicit transaction state, which detach alone would leave set.
    Rollback();
    d->detach();
}

bool DbConnection::Connected() const { return d->handle() != 0; }

void DbConnection::DropDatabase()
{
    // Reattaching first is needed because only a live handle can drop the database.
    EnsureConnected();
    if (!Connected())
        throw DatabaseError(QStringLiteral("Database connection is not open."));
    Rollback();
    // Kept statements are freed while their attachment is still valid, before the drop ends it.
    d->kept.clear();
    isc_db_handle h = d->handle();
    Status s;
    isc_drop_database(&s, &h);
    // The overloaded & hands engineText the status vector itself.
    if (s.failed())
        throw DatabaseError(engineText(&s));
    // The drop has ended the attachment, so the handle is cleared and the generation raised by
    // hand, as detach would do.
    d->db.store(0);
    ++d->generation;
    d->wasOpen = false; // nothing to open again
}

void DbConnection::Cancel() const
{
    isc_db_handle h = d->handle();
    // Does nothing unless a statement or fetch is running, as counted by RunningGuard. A cancel
    // sent between statements would otherwise stop the next one.
    if (!h || d->running.load() == 0)
        return;
    Status s;
    // The running call fails with isc_cancelled, which classify reports as Cancelled and
    // throwError as DbCancelledError. Failure of the cancel itself is ignored.
    fb_cancel_operation(&s, &h, fb_cancel_raise);
}

void DbConnection::StartTransaction(int lockTimeoutSeconds, bool readOnly) const
{
    // Only one explicit transaction per connection; nesting is refused, not counted.
    if (d->inTransaction)
        throw DatabaseError(QStringLiteral("A transaction is already running on this connection."));
    EnsureConnected();
    if (!Connected())
        throw DatabaseError(QStringLiteral("Database connection is not open."));
    // At most two attempts: a lost connection at the start is detached, attached again and tried
    // once more. Any other failure, or a second loss, is thrown as its public exception.
    for (int attempt = 0;; ++attempt) {
        try {
            isc_db_handle db = d->handle();
            d->transaction = startTransaction(&db, lockTimeoutSeconds, readOnly);
            break;
        } catch (const FbFailure &f) {
            // Nothing reached the server yet: a lost connection is opened again once.
            if (f.kind != Failure::Lost || attempt > 0)
                throwError(f);
            d->lost();
            EnsureConnected();
        }
    }
    d->inTransaction = true;
    // Records the attachment the transaction belongs to, for Commit, Rollback and
    // Statement::transaction.
    d->transactionGeneration = d->generation;
}

void DbConnection::Commit() const
{
    if (!d->inTransaction)
        throw DatabaseError(QStringLiteral("No transaction is running on this connection."));
    // Cleared before anything else, so the connection is out of the transaction whether the commit
    // succeeds or throws.
    d->inTransaction = false;
    // The attachment changed since the start: the transaction died with the old one, and nothing
    // it did was kept.
    if (d->transactionGeneration != d->generation) {
        d->transaction = 0;
        throw DbConnectionLostError(QStringLiteral("The connection to the database was lost; nothing was saved."));
    }
    try {
        commitTransaction(&d->transaction);
    } catch (const FbFailure &f) {
        d->transaction = 0;
        // A commit lost with the connection also gives the attachment up, so the next statement
        // attaches again.
        if (f.kind == Failure::Lost)
            d->lost();
        throwError(f);
    }
}

void DbConnection::Rollback() const
{
    // Quietly does nothing without a transaction, so destructors and Disconnect can always call
    // it.
    if (!d->inTransaction)
        return;
    d->inTransaction = false;
    // A transaction of an older attachment is only forgotten, never rolled back on the server.
    if (d->transactionGeneration == d->generation)
        rollbackQuietly(&d->transaction);
    d->transaction = 0;
}

bool DbConnection::InTransaction() const { return d->inTransaction; }

// ---------------------------------------------------------------- DbTransaction

DbTransaction::DbTransaction(const DbConnection &connection, int lockTimeoutSeconds, Access access)
    : m_connection(connection)
{
    // m_open is set only after the start succeeds, so a constructor that throws leaves nothing for
    // the destructor to roll back.
    connection.StartTransaction(lockTimeoutSeconds, access == ReadOnly);
    m_open = true;
}

// A transaction that was not committed is rolled back when the object goes out of scope.
DbTransaction::~DbTransaction() { rollback(); }

void DbTransaction::commit()
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("The transaction has ended already."));
    // Cleared first, so a commit that throws is not tried again as a rollback from the destructor.
    m_open = false;
    m_connection.Commit();
}

void DbTransaction::rollback()
{
    // Idempotent: after commit or an earlier rollback it does nothing.
    if (!m_open)
        return;
    m_open = false;
    m_connection.Rollback();
}

// ---------------------------------------------------------------- DbQuery

namespace {

class RunningGuard {
public:
    // Counts engine calls in progress for Cancel; the destructor lowers the count on every exit
    // path, exceptions included.
    explicit RunningGuard(std::atomic<int> &counter) : m_counter(counter) { ++m_counter; }
    ~RunningGuard() { --m_counter; }
    RunningGuard(const RunningGuard &) = delete;
    RunningGuard &operator=(const RunningGuard &) = delete;

private:
    std::atomic<int> &m_counter;
};

// Characters allowed after the first one of a parameter name.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

// Replaces ":NAME" markers outside literals and comments with "?" and returns
// the names in order of appearance (upper-cased).
QString toPositional(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {
            const int end = sql.indexOf(c, i + 1);
            const int stop = end < 0 ? sql.size() : end + 1;
            out += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const int end = sql.indexOf('\n', i);
            const int stop = end < 0 ? sql.size() : end;
            out += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? sql.size() : end + 2;
            out += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == ':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == '_')) {
            int j = i + 1;
            while (j < sql.size() && isNameChar(sql[j]))
                ++j;
            // A name used twice yields two entries, one for each "?".
            names->append(sql.mid(i + 1, j - i - 1).toUpper());
            out += '?';
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// Engine character set ids, compared with the low byte of sqlsubtype.
constexpr int kCharsetNone = 0;
constexpr int kCharsetOctets = 1;
constexpr int kCharsetUnicodeFss = 3;
constexpr int kCharsetUtf8 = 4;

// The most bytes one character can take in the character set, used to turn a declared byte length
// into characters. Example: a UTF8 VARCHAR(10) is described with 40 bytes, which gives 10
// characters.
int bytesPerChar(int charset)
{
    switch (charset) {
    case kCharsetUtf8:
        return 4;
    case kCharsetUnicodeFss:
        return 3;
    default:
        return 1;
    }
}

// Days between 17.11.1858 (the engine's day 0) and the Julian day count.
constexpr qint64 kEngineDayZero = 2400001;

// Example: 17.11.1858 has Julian day 2400001 and becomes engine day 0.
ISC_DATE toEngineDate(const QDate &date) { return static_cast<ISC_DATE>(date.toJulianDay() - kEngineDayZero); }
QDate fromEngineDate(ISC_DATE date) { return QDate::fromJulianDay(date + kEngineDayZero); }
// The engine counts time in 1/10000 s.
ISC_TIME toEngineTime(const QTime &time) { return static_cast<ISC_TIME>(time.msecsSinceStartOfDay()) * 10; }
QTime fromEngineTime(ISC_TIME time) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(time / 10)); }

XSQLDA *newSqlda(int columns)
{
    const int n = std::max(columns, 1);
    // Allocated zeroed with calloc and always given at least one slot. SqldaDeleter frees it with
    // free to match.
    auto *da = static_cast<XSQLDA *>(std::calloc(1, XSQLDA_LENGTH(n)));
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(n);
    return da;
}

struct SqldaDeleter {
    void operator()(XSQLDA *da) const { std::free(da); }
};
using Sqlda = std::unique_ptr<XSQLDA, SqldaDeleter>;

} // namespace

// One prepared statement of an attachment, with its own transaction when no
// DbTransaction runs.
struct DbQuery::Statement {
    DbConnection::Impl &conn;
    // The attachment generation at construction; alive() compares it with the connection's current
    // one.
    int generation = 0;
    isc_stmt_handle stmt = 0;
    // Started lazily by transaction() only when neither an explicit nor a host transaction is
    // available.
    isc_tr_handle ownTr = 0;
    QString text; // the text it was prepared from
    QStringList paramNames;
    // The kind the engine reports after prepare; it decides between a cursor and a single execute.
    int type = 0; // isc_info_sql_stmt_*
    Sqlda in;
    // bindParameter overwrites each slot with the type of the value given, so every run first
    // restores what the engine described.
    std::vector<XSQLVAR> describedInput; // what the engine asked for, before any value was bound
    Sqlda out;
    // Storage that out's sqldata and sqlind point into, set up by setUpOutput; its size must not
    // change while the cursor is open.
    std::vector<QByteArray> outBuffers;
    std::vector<short> outNulls;
    // Upper-cased at prepare time.
    QStringList columns; // upper-cased aliases
    std::vector<QVariant> row;
    // With blobsOnDemand, the ids of the row's blobs not read yet (non-null ones).
    bool blobsOnDemand = false;
    // One entry per column of the current row; an entry holds a blob id while that blob has not
    // been read yet.
    std::vector<std::optional<ISC_QUAD>> pendingBlobs;
    bool cursorOpen = false;
    // cursorOpen: the server holds an open cursor. onRow: the row buffers hold a row for the
    // caller to read.
    bool onRow = false;
    // -1 for cursor statements and whenever the engine gives no count.
    int affected = -1;
    bool readOnly = false; // its own transaction only reads
    bool snapshot = false; // its own transaction sees one moment (and only reads)
    // The own transaction of another statement this one runs in, while that
    // one has it (its cursor open).
    const isc_tr_handle *hostTr = nullptr;

    explicit Statement(DbConnection::Impl &c) : conn(c), generation(c.generation) {}
    ~Statement() { release(); }

    // False for a handle of an earlier attachment or when no attachment stands; such handles are
    // forgotten instead of freed.
    bool alive() const { return generation == conn.generation && conn.handle() != 0; }

    isc_tr_handle *transaction()
    {
        // Precedence: the explicit transaction, then a host's open transaction, then the
        // statement's own, started if needed.
        if (conn.inTransaction) {
            // The explicit transaction belongs to a lost attachment; running in the new one would
            // split the caller's work.
            if (conn.transactionGeneration != conn.generation)
                throw DbConnectionLostError(QStringLiteral("The connection to the database was lost; nothing was saved."));
            return &conn.transaction;
        }
        if (hostTr && *hostTr)
            return const_cast<isc_tr_handle *>(hostTr);
        if (!ownTr) {
            isc_db_handle db = conn.handle();
            ownTr = startTransaction(&db, DbConnection::LockTimeoutSeconds, readOnly, snapshot);
        }
        return &ownTr;
    }

    // The transaction the statement's rows are read in.
    isc_tr_handle *readingTransaction()
    {
        // Unlike transaction() it starts nothing and checks no generation: rows and blobs are read
        // where the cursor was opened.
        if (conn.inTransaction)
            return &conn.transaction;
        return hostTr && *hostTr ? const_cast<isc_tr_handle *>(hostTr) : &ownTr;
    }

    void closeCursor()
    {
        // DSQL_close ends the cursor but keeps the prepared statement. On a dead attachment only
        // the flags are reset.
        if (cursorOpen && alive()) {
            Status s;
            isc_dsql_free_statement(&s, &stmt, DSQL_close);
        }
        cursorOpen = false;
        onRow = false;
    }

    // Ends the statement's own transaction: its reads are done.
    void finishOwnTransaction()
    {
        // Read-only work is committed too, which ends its snapshot and frees the engine's
        // resources. On a dead attachment the handle is only forgotten, and a failed commit throws
        // FbFailure.
        if (!ownTr)
            return;
        if (alive()) {
            commitTransaction(&ownTr);
        }
        ownTr = 0;
    }

    void release()
    {
        // Runs from the destructor, so every failure is swallowed. DSQL_drop frees the server's
        // handle, and only while the attachment is alive.
        closeCursor();
        if (alive()) {
            try {
                finishOwnTransaction();
            } catch (const FbFailure &) {
            }
            if (stmt) {
                Status s;
                isc_dsql_free_statement(&s, &stmt, DSQL_drop);
            }
        }
        stmt = 0;
        ownTr = 0;
    }

    void prepare(const QString &sqlText)
    {
        // Prepare needs a transaction, so transaction() may start the own one here; the caller
        // must have set readOnly and snapshot before.
        isc_db_handle db = conn.handle();
        Status s;
        isc_dsql_allocate_statement(&s, &db, &stmt);
        s.check();
        // Twenty output slots are tried first; when the engine reports more columns, a larger
        // descriptor is made and described again. Input parameters are treated the same way.
        out.reset(newSqlda(20));
        // The statement goes with its length: a NUL inside would otherwise end it there.
        const QByteArray utf8 = sqlText.toUtf8();
        // The length goes to the engine as unsigned short, so longer text is refused before the
        // call instead of being cut.
        if (utf8.size() > std::numeric_limits<unsigned short>::max())
            throw FbFailure{Failure::Other, DbMessages::StatementTooLong()};
        isc_dsql_prepare(&s, transaction(), &stmt, static_cast<unsigned short>(utf8.size()), utf8.constData(),
                         SQL_DIALECT_V6, out.get());
        s.check();
        if (out->sqld > out->sqln) {
            out.reset(newSqlda(out->sqld));
            isc_dsql_describe(&s, &stmt, SQL_DIALECT_V6, out.get());
            s.check();
        }
        in.reset(newSqlda(20));
        isc_dsql_describe_bind(&s, &stmt, SQL_DIALECT_V6, in.get());
        s.check();
        if (in->sqld > in->sqln) {
            in.reset(newSqlda(in->sqld));
            isc_dsql_describe_bind(&s, &stmt, SQL_DIALECT_V6, in.get());
            s.check();
        }
        describedInput.assign(in->sqlvar, in->sqlvar + in->sqld);
        type = infoInt(isc_info_sql_stmt_type);
        setUpOutput();
        // Set only after every step succeeded, so a statement that failed to prepare never matches
        // a later run's text and is prepared afresh.
        text = sqlText;
    }

    int infoInt(char item)
    {
        // The reply is the item byte, a two-byte little-endian length and the value. A reply
        // starting with another item gives 0.
        char items[] = {item};
        char buffer[64];
        Status s;
        isc_dsql_sql_info(&s, &stmt, sizeof items, items, sizeof buffer, buffer);
        s.check();
        if (buffer[0] != item)
            return 0;
        const short len = static_cast<short>(isc_vax_integer(buffer + 1, 2));
        return static_cast<int>(isc_vax_integer(buffer + 3, len));
    }

    int rowsChanged()
    {
        // The reply nests: the records item and its length, then sub-items of item, length and
        // count until isc_info_end. Inserts, updates and deletes are summed and select counts
        // skipped, so an UPDATE of 3 rows gives 3. Parsing stops 3 bytes before the buffer's end.
        char items[] = {isc_info_sql_records};
        char buffer[128];
        Status s;
        isc_dsql_sql_info(&s, &stmt, sizeof items, items, sizeof buffer, buffer);
        if (s.failed() || buffer[0] != isc_info_sql_records)
            return -1;
        int total = 0;
        const char *p = buffer + 3;
        while (*p != isc_info_end && p < buffer + sizeof buffer - 3) {
            const char item = *p++;
            const short len = static_cast<short>(isc_vax_integer(p, 2));
            p += 2;
            const int count = static_cast<int>(isc_vax_integer(p, len));
            p += len;
            if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
                item == isc_info_req_delete_count)
                total += count;
        }
        return total;
    }

    void setUpOutput()
    {
        const int n = out->sqld;
        outBuffers.assign(n, QByteArray());
        outNulls.assign(n, 0);
        columns.clear();
        for (int i = 0; i < n; ++i) {
            XSQLVAR &v = out->sqlvar[i];
            // Every column is made nullable, so the engine always writes its null indicator. The
            // buffer holds the declared length, 2 more for a VARCHAR's length prefix, and 8 spare
            // bytes.
            const int base = v.sqltype & ~1;
            outBuffers[i].resize(v.sqllen + (base == SQL_VARYING ? 2 : 0) + 8);
            v.sqldata = outBuffers[i].data();
            v.sqlind = &outNulls[i];
            v.sqltype = static_cast<ISC_SHORT>(base | 1);
            // Output columns are found later by this alias, so two columns with the same alias
            // resolve to the first.
            columns.append(QString::fromUtf8(v.aliasname, v.aliasname_length).toUpper());
        }
    }

    // ---- input

    struct Input {
        // Must outlive the execute, because the input descriptor points into these buffers and
        // blob ids.
        std::vector<QByteArray> buffers;
        std::vector<short> nulls;
        std::vector<ISC_QUAD> blobs;
    };

    // The blob is created in the statement's transaction and written in pieces of at most 32 KiB,
    // since a segment length is an unsigned short. A failed write cancels the blob before the
    // failure is thrown.
    void blobFrom(isc_tr_handle *tr, const QByteArray &bytes, ISC_QUAD *id)
    {
        isc_db_handle db = conn.handle();
        isc_blob_handle blob = 0;
        Status s;
        isc_create_blob2(&s, &db, tr, &blob, id, 0, nullptr);
        s.check();
        for (qsizetype pos = 0; pos < bytes.size(); pos += 32768) {
            const auto len = static_cast<unsigned short>(std::min<qsizetype>(32768, bytes.size() - pos));
            isc_put_segment(&s, &blob, len, bytes.constData() + pos);
            if (s.failed()) {
                Status ignored;
                isc_cancel_blob(&ignored, &blob);
                s.check();
            }
        }
        isc_close_blob(&s, &blob);
        s.check();
    }

    void bindParameter(int i, const QVariant &value, const QString &name, isc_tr_handle *tr, Input &input)
    {
        XSQLVAR &v = in->sqlvar[i];
        v = describedInput[i]; // a run before may have sent another type
        const int described = v.sqltype & ~1;
        QByteArray &buf = input.buffers[i];
        short &null = input.nulls[i];
        v.sqlind = &null;
        null = 0;
        const int typeId = value.typeId();
        const bool isText = typeId == QMetaType::QString;
        const bool isBytes = typeId == QMetaType::QByteArray;
        // A QString or QByteArray that is null is sent as empty text, not as SQL NULL. Only an
        // invalid variant or a null of another type becomes NULL.
        if (!value.isValid() || (!isText && !isBytes && value.isNull())) {
            null = -1;
            // Zero-filled at the described length, so the engine reads no stale bytes next to the
            // null indicator.
            buf.fill('\0', v.sqllen + 8);
            v.sqldata = buf.data();
            v.sqltype = static_cast<ISC_SHORT>(described | 1);
            return;
        }
        // A blob column takes raw bytes as given, and anything else as its text in UTF-8.
        if (described == SQL_BLOB) {
            const QByteArray bytes = isBytes ? value.toByteArray() : value.toString().toUtf8();
            blobFrom(tr, bytes, &input.blobs[i]);
            v.sqldata = reinterpret_cast<char *>(&input.blobs[i]);
            v.sqltype = SQL_BLOB | 1;
            return;
        }
        if (isText || isBytes || typeId == QMetaType::QChar) {
            const QByteArray bytes = isBytes ? value.toByteArray() : value.toString().toUtf8();
            int charset = v.sqlsubtype & 0xff;
            // Text for a character column is checked against the column's length first, then sent
            // as UTF-8 unless the column is NONE or OCTETS.
            if (described == SQL_TEXT || described == SQL_VARYING) {
                checkFits(isBytes ? Utf8Text::Decode(bytes) : value.toString(), bytes, v.sqllen, charset, name);
                if (charset != kCharsetNone && charset != kCharsetOctets)
                    charset = kCharsetUtf8;
            } else {
                charset = kCharsetUtf8; // the engine converts the text to the number or date it wants
            }
            buf.resize(bytes.size() + 2);
            const auto len = static_cast<unsigned short>(bytes.size());
            // A VARCHAR value starts with its byte length as a two-byte host-order integer.
            std::memcpy(buf.data(), &len, 2);
            std::memcpy(buf.data() + 2, bytes.constData(), bytes.size());
            v.sqltype = SQL_VARYING | 1;
            v.sqllen = static_cast<ISC_SHORT>(bytes.size());
            v.sqlsubtype = static_cast<ISC_SHORT>(charset);
            v.sqlscale = 0;
            v.sqldata = buf.data();
            return;
        }
        // Values that are not text are sent in their own engine type with scale 0, and the engine
        // converts them to the column's type.
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        switch (typeId) {
        case QMetaType::QDate: {
            const ISC_DATE d = toEngineDate(value.toDate());
            buf = QByteArray(reinterpret_cast<const char *>(&d), sizeof d);
            v.sqltype = SQL_TYPE_DATE | 1;
            v.sqllen = sizeof d;
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            ISC_TIMESTAMP ts{toEngineDate(dt.date()), toEngineTime(dt.time())};
            buf = QByteArray(reinterpret_cast<const char *>(&ts), sizeof ts);
            v.sqltype = SQL_TIMESTAMP | 1;
            v.sqllen = sizeof ts;
            break;
        }
        case QMetaType::QTime: {
            const ISC_TIME t = toEngineTime(value.toTime());
            buf = QByteArray(reinterpret_cast<const char *>(&t), sizeof t);
            v.sqltype = SQL_TYPE_TIME | 1;
            v.sqllen = sizeof t;
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = value.toDouble();
            buf = QByteArray(reinterpret_cast<const char *>(&d), sizeof d);
            v.sqltype = SQL_DOUBLE | 1;
            v.sqllen = sizeof d;
            break;
        }
        default: {
            // Every other type, including bool and all integers, goes through toLongLong as a
            // 64-bit integer.
            const ISC_INT64 n = value.toLongLong();
            buf = QByteArray(reinterpret_cast<const char *>(&n), sizeof n);
            v.sqltype = SQL_INT64 | 1;
            v.sqllen = sizeof n;
            break;
        }
        }
        v.sqldata = buf.data();
    }

    // A text longer than its column is refused whole, never cut.
    static void checkFits(const QString &text, const QByteArray &bytes, int maxBytes, int charset, const QString &name)
    {
        // Example: a UTF8 VARCHAR(10) has 40 bytes, so 10 characters. An 11-character text is
        // refused even though 11 ASCII bytes would fit. Characters are counted as code points, so
        // a surrogate pair counts once; for OCTETS every byte is a character.
        const int maxChars = maxBytes / bytesPerChar(charset);
        const qsizetype chars = charset == kCharsetOctets ? bytes.size() : text.toUcs4().size();
        if (chars > maxChars || bytes.size() > maxBytes)
            throw DbTextTooLongError(DbMessages::TextTooLong(maxChars) + QStringLiteral(" (%1)").arg(name));
    }

    // ---- output

    // A blob's length in bytes, or -1 when the engine does not tell it.
    static qint64 blobLength(isc_blob_handle *blob)
    {
        // The reply is the item byte, a two-byte length and a value of 1 to 8 bytes; anything else
        // gives -1.
        const char items[] = {isc_info_blob_total_length};
        char info[32] = {};
        Status s;
        isc_blob_info(&s, blob, sizeof items, items, sizeof info, info);
        if (s.failed() || info[0] != isc_info_blob_total_length)
            return -1;
        const short len = static_cast<short>(isc_vax_integer(info + 1, 2));
        if (len <= 0 || len > 8)
            return -1;
        return isc_portable_integer(reinterpret_cast<const ISC_UCHAR *>(info + 3), len);
    }

    QVariant readBlob(isc_tr_handle *tr, ISC_QUAD id, bool text)
    {
        // A blob of subtype 1 is text and is decoded from UTF-8; any other subtype stays bytes.
        const QByteArray bytes = readBlobBytes(tr, id);
        if (text)
            return Utf8Text::Decode(bytes);
        return bytes;
    }

    QByteArray readBlobBytes(isc_tr_handle *tr, ISC_QUAD id)
    {
        isc_db_handle db = conn.handle();
        isc_blob_handle blob = 0;
        Status s;
        isc_open_blob2(&s, &db, tr, &blob, &id, 0, nullptr);
        s.check();
        // Read up to the length the blob gives: asking past its end costs the
        // engine an exception thrown and caught inside, per blob.
        const qint64 total = blobLength(&blob);
        // Closes the blob with errors ignored, then throws the failed read's status through
        // check().
        const auto failed = [&] {
            Status ignored;
            isc_close_blob(&ignored, &blob);
            s.check();
        };
        QByteArray bytes; // an empty blob reads as a null one, as it always did
        if (total >= 0) {
            // Straight into place, without a copy through a buffer of our own.
            if (total > 0)
                bytes.resize(total);
            // isc_segment means a partial segment was delivered; its length still counts toward
            // done.
            qint64 done = 0;
            while (done < total) {
                unsigned short len = 0;
                const auto ask = static_cast<unsigned short>(std::min<qint64>(65535, total - done));
                const ISC_STATUS rc = isc_get_segment(&s, &blob, &len, ask, bytes.data() + done);
                if (rc == isc_segstr_eof)
                    break;
                if (rc != 0 && rc != isc_segment)
                    failed();
                done += len;
            }
            // Trimmed to what was actually read, in case the blob gave less than its reported
            // length.
            bytes.truncate(done);
        } else {
            // The length is unknown, so segments are read into a 64 KiB buffer and appended until
            // end of blob.
            char segment[65535];
            for (;;) {
                unsigned short len = 0;
                const ISC_STATUS rc = isc_get_segment(&s, &blob, &len, sizeof segment, segment);
                if (rc == isc_segstr_eof)
                    break;
                if (rc != 0 && rc != isc_segment)
                    failed();
                bytes.append(segment, len);
            }
        }
        // The close's own status is not checked.
        isc_close_blob(&s, &blob);
        return bytes;
    }

    static QVariant readText(const char *data, int len, int charset, int declaredBytes, bool fixed)
    {
        // OCTETS text is returned as bytes, undecoded.
        if (charset == kCharsetOctets)
            return QByteArray(data, len);
        QString text = Utf8Text::Decode(data, len);
        if (fixed) {
            // A CHAR column is padded with spaces up to its byte length: keep its characters only.
            const int maxChars = declaredBytes / bytesPerChar(charset);
            // Only spaces beyond the declared character count are removed. Example: a UTF8 CHAR(3)
            // has 12 bytes; "ab" is padded to 12 characters and trimmed to 3, which leaves "ab ".
            while (text.size() > maxChars && text.endsWith(' '))
                text.chop(1);
        }
        return text;
    }

    static QVariant scaled(qint64 n, int scale)
    {
        // Scale 0 keeps an exact qint64. Otherwise the value is divided by ten per step of scale,
        // as a double: 12345 at scale -2 gives 123.45.
        if (scale == 0)
            return n;
        double d = static_cast<double>(n);
        for (int i = 0; i < -scale; ++i)
            d /= 10.0;
        return d;
    }

    QVariant column(int i, isc_tr_handle *tr)
    {
        const XSQLVAR &v = out->sqlvar[i];
        // The null indicator is negative for SQL NULL, which becomes an invalid QVariant.
        if (outNulls[i] < 0)
            return QVariant();
        const char *data = v.sqldata;
        const int charset = v.sqlsubtype & 0xff;
        switch (v.sqltype & ~1) {
        case SQL_VARYING: {
            unsigned short len = 0;
            std::memcpy(&len, data, 2);
            return readText(data + 2, len, charset, v.sqllen, false);
        }
        case SQL_TEXT:
            return readText(data, v.sqllen, charset, v.sqllen, true);
        case SQL_SHORT: {
            ISC_SHORT n;
            std::memcpy(&n, data, sizeof n);
            // Small integers without a scale come back as int; with a scale they come back as
            // double.
            return v.sqlscale ? scaled(n, v.sqlscale) : QVariant(int(n));
        }
        case SQL_LONG: {
            ISC_LONG n;
            std::memcpy(&n, data, sizeof n);
            return v.sqlscale ? scaled(n, v.sqlscale) : QVariant(int(n));
        }
        case SQL_INT64: {
            ISC_INT64 n;
            std::memcpy(&n, data, sizeof n);
            // Always through scaled, so a BIGINT comes back as qint64 and a scaled one as double.
            return scaled(n, v.sqlscale);
        }
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, data, sizeof f);
            return double(f);
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d;
            std::memcpy(&d, data, sizeof d);
            return d;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, data, sizeof ts);
            return QDateTime(fromEngineDate(ts.timestamp_date), fromEngineTime(ts.timestamp_time));
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, data, sizeof d);
            return fromEngineDate(d);
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, data, sizeof t);
            return fromEngineTime(t);
        }
        case SQL_BOOLEAN:
            return bool(*data);
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, data, sizeof id);
            if (blobsOnDemand) {
                // Only the id is kept: at() reads the blob when the column is asked for, so a
                // row's unread blobs cost nothing.
                pendingBlobs[i] = id;
                return QVariant();
            }
            return readBlob(tr, id, v.sqlsubtype == 1);
        }
        default:
            // Types not handled above read as an invalid QVariant, the same as NULL.
            return QVariant();
        }
    }

    void readRow(isc_tr_handle *tr)
    {
        row.resize(out->sqld);
        // Reset for each row, so an unread blob id of the row before is never read for this one.
        pendingBlobs.assign(out->sqld, std::nullopt);
        for (int i = 0; i < out->sqld; ++i)
            row[i] = column(i, tr);
    }

    // The column of the current row, its blob read now when it waits for that.
    const QVariant &at(int i)
    {
        // The blob is read once, when first asked for, and the result replaces the empty value in
        // the row.
        if (pendingBlobs[i]) {
            row[i] = readBlob(readingTransaction(), *pendingBlobs[i],
                              out->sqlvar[i].sqlsubtype == 1);
            pendingBlobs[i].reset();
        }
        return row[i];
    }

    // The column's bytes as stored, a blob not decoded; nullopt for NULL.
    std::optional<QByteArray> rawAt(int i)
    {
        if (pendingBlobs[i]) // not read yet: a blob, not NULL
            return readBlobBytes(readingTransaction(), *pendingBlobs[i]);
        // A pending blob read above is neither stored in the row nor cleared, so a later value()
        // reads it again.
        const QVariant &v = row[i];
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        if (v.typeId() == QMetaType::QString)
            return v.toString().toUtf8();
        return v.toByteArray();
    }

    // Only these statement kinds open a cursor; every other kind runs once through execute2.
    bool hasCursor() const { return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd; }

    // Fetches the next row of the open cursor; false at its end.
    void fetch()
    {
        Status s;
        const ISC_STATUS rc = isc_dsql_fetch(&s, &stmt, SQL_DIALECT_V6, out.get());
        // 100 is isc_dsql_fetch's end-of-cursor return: the cursor stays open, but there is no
        // row.
        if (rc == 100) {
            onRow = false;
            return;
        }
        s.check();
        readRow(readingTransaction());
        onRow = true;
    }
};

DbQuery::DbQuery(const DbConnection &connection) : m_connection(connection) {}

DbQuery::~DbQuery() { close(); }

// Appends a line without closing the prepared statement; run notices the changed text and prepares
// again.
DbQuery &DbQuery::add(const QString &line)
{
    m_lines.append(line);
    return *this;
}

DbQuery &DbQuery::setSql(const QString &text)
{
    // Replacing the text also drops every bound value.
    close();
    m_lines = QStringList{text};
    m_binds.clear();
    return *this;
}

QString DbQuery::sql() const { return m_lines.join('\n'); }

DbQuery &DbQuery::bind(const QString &name, const QVariant &value)
{
    // Names are upper-cased like the markers toPositional returns, so "id" and "ID" are the same
    // parameter and a second bind replaces the first value.
    const QString key = name.toUpper();
    for (auto &b : m_binds)
        if (b.first == key) {
            b.second = value;
            return *this;
        }
    m_binds.emplace_back(key, value);
    return *this;
}

DbQuery &DbQuery::bindDate(const QString &name, const QDate &value)
{
    // A null QDate variant, which bindParameter sends as SQL NULL.
    if (!value.isValid() || value == ZeroDate().date())
        return bind(name, QVariant(QMetaType::fromType<QDate>()));
    return bind(name, value);
}

void DbQuery::run(bool select)
{
    DbConnection::Impl &conn = m_connection.impl();
    QString text = sql().trimmed();
    // Statements are often written with a closing line ";"; the engine wants none.
    while (text.endsWith(';'))
        text = text.left(text.size() - 1).trimmed();
    // Without any bind the text is not scanned and reaches the engine unchanged.
    QStringList names;
    const QString positional = m_binds.empty() ? text : toPositional(text, &names);

    // At most two attempts; the second only after a lost connection, under the conditions at the
    // end of the loop.
    for (int attempt = 0;; ++attempt) {
        // Becomes true just before the execute; a failure before it cannot have changed data.
        bool reachedServer = false;
        try {
            m_connection.EnsureConnected();
            if (!m_connection.Connected()) {
                close();
                throw DatabaseError(QStringLiteral("Database connection is not open."));
            }
            // The same statement run again with new values keeps its prepared form.
            if (m_stmt && (!m_stmt->alive() || m_stmt->text != positional))
                close();
            // The kind of transaction is set before a prepare: it starts the statement's own.
            const auto setUp = [this](Statement &st) {
                // hostTr is refreshed on every run and is set only while the host statement is
                // alive in the same attachment.
                st.readOnly = m_readOnly;
                st.snapshot = m_snapshot;
                st.hostTr = m_host && m_host->m_stmt && m_host->m_stmt->alive() &&
                                    m_host->m_stmt->generation == st.generation
                                ? &m_host->m_stmt->ownTr
                                : nullptr;
                st.blobsOnDemand = m_blobsOnDemand;
            };
            // A statement kept from an earlier run loses its open cursor but keeps its prepared
            // form.
            if (m_stmt) {
                m_stmt->closeCursor();
                setUp(*m_stmt);
            } else {
                m_stmt = std::make_unique<Statement>(conn);
                setUp(*m_stmt);
                m_stmt->prepare(positional);
                m_stmt->paramNames = names;
            }
            Statement &st = *m_stmt;
            // The engine's parameter count must match the named markers; a literal "?" in the text
            // would break the pairing.
            if (st.in->sqld != names.size() && !m_binds.empty())
                throw DatabaseError(QStringLiteral("The statement has %1 parameters, %2 named").arg(st.in->sqld).arg(names.size()));
            // Obtained before binding because blob parameters are created inside this transaction.
            isc_tr_handle *tr = st.transaction();
            Statement::Input input;
            input.buffers.resize(st.in->sqld);
            input.nulls.resize(st.in->sqld);
            input.blobs.resize(st.in->sqld);
            for (int i = 0; i < st.in->sqld; ++i) {
                // value() returns an empty name past the end of the list, which no bind matches.
                const QString &n = names.value(i);
                auto it = std::find_if(m_binds.begin(), m_binds.end(), [&](const auto &b) { return b.first == n; });
                if (it == m_binds.end())
                    throw DatabaseError(QStringLiteral("Parameter %1 has no value").arg(n));
                st.bindParameter(i, it->second, n, tr, input);
            }
            reachedServer = true;
            // Only the execute and the first fetch are counted as running for Cancel.
            const RunningGuard running(conn.running);
            Status s;
            // The own transaction stays open while the cursor is, so later fetches read from the
            // same snapshot. exec() on a select opens the cursor but shows no row.
            if (st.hasCursor()) {
                isc_dsql_execute(&s, tr, &st.stmt, SQL_DIALECT_V6, st.in->sqld ? st.in.get() : nullptr);
                s.check();
                st.cursorOpen = true;
                st.affected = -1;
                if (select)
                    st.fetch();
            } else {
                // A statement that returns one row, such as one with RETURNING, has it written by
                // execute2. The row is only shown for open().
                const bool returnsRow = st.out->sqld > 0;
                isc_dsql_execute2(&s, tr, &st.stmt, SQL_DIALECT_V6, st.in->sqld ? st.in.get() : nullptr,
                                  returnsRow ? st.out.get() : nullptr);
                s.check();
                st.affected = st.rowsChanged();
                if (returnsRow) {
                    st.readRow(tr);
                    st.onRow = select;
                }
                // A write that ran by itself takes effect at once.
                st.finishOwnTransaction();
            }
            return;
        } catch (const FbFailure &f) {
            // On any other failure the statement is kept prepared and only its own transaction is
            // rolled back. On a lost connection the attachment is given up first, so close()
            // forgets the statement's handles instead of freeing them on a dead line.
            const bool lost = f.kind == Failure::Lost;
            const bool inTransaction = conn.inTransaction;
            if (m_stmt && !lost) {
                // The statement's own transaction ends with the failure.
                m_stmt->closeCursor();
                if (m_stmt->alive())
                    rollbackQuietly(&m_stmt->ownTr);
            }
            if (lost) {
                conn.lost(); // first: the statement's handles are given up, not freed on a dead line
                close();
            }
            // Run once more on a new connection only where nothing can happen twice.
            const bool safe = lost && attempt == 0 && !inTransaction && (select || !reachedServer);
            // Example: a connection lost while an INSERT executes is not retried and surfaces as
            // DbConnectionLostError. The same loss during a SELECT attaches again and runs it once
            // more.
            if (!safe)
                throwError(f);
        }
    }
}

void DbQuery::open() { run(true); }

void DbQuery::exec() { run(false); }

// True before any run, after the last row, and for statements that returned no row.
bool DbQuery::eof() const { return !m_stmt || !m_stmt->onRow; }

void DbQuery::next()
{
    // On a statement without a cursor, such as one that returned a single row, next() only ends
    // that row.
    if (!m_stmt || !m_stmt->onRow)
        return;
    if (!m_stmt->cursorOpen) {
        m_stmt->onRow = false;
        return;
    }
    try {
        const RunningGuard running(m_connection.impl().running);
        m_stmt->fetch();
    } catch (const FbFailure &f) {
        // A lost connection also gives the attachment and the statement up, so the next run
        // attaches again and prepares afresh.
        if (f.kind == Failure::Lost) {
            m_connection.impl().lost();
            close();
        }
        throwError(f);
    }
}

void DbQuery::finish()
{
    if (!m_stmt)
        return;
    // Ends the cursor and commits the own transaction, but keeps the statement prepared for reuse.
    // A commit that fails discards the statement instead.
    m_stmt->closeCursor();
    try {
        m_stmt->finishOwnTransaction();
    } catch (const FbFailure &) {
        close(); // the statement is made again at its next run
    }
}

void DbQuery::close()
{
    // Destroying the Statement runs release(), which commits the own transaction and frees the
    // handles while the attachment is alive.
    m_stmt.reset(); // ends the statement's own transaction
}

int DbQuery::columnIndex(const QString &column) const
{
    // Read for every column of every row: no upper-cased copy of the name.
    const QStringList &columns = m_stmt->columns;
    int index = 0;
    // A linear, case-insensitive search that stops at the first match. Callers must have a
    // statement.
    while (index < columns.size() && columns[index].compare(column, Qt::CaseInsensitive) != 0)
        ++index;
    if (index == columns.size())
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(column));
    return index;
}

QVariant DbQuery::value(const QString &column) const
{
    // No row gives an invalid QVariant instead of an error; an unknown column name still throws.
    if (!m_stmt || !m_stmt->onRow)
        return QVariant();
    try {
        // A failure while reading a pending blob becomes a public exception here.
        return m_stmt->at(columnIndex(column));
    } catch (const FbFailure &f) {
        throwError(f);
    }
}

std::optional<QByteArray> DbQuery::asStoredBytes(const QString &column) const
{
    if (!m_stmt || !m_stmt->onRow)
        return std::nullopt;
    try {
        return m_stmt->rawAt(columnIndex(column));
    } catch (const FbFailure &f) {
        throwError(f);
    }
}

bool DbQuery::isNull(const QString &column) const
{
    // Goes through value(), so a pending blob is read in full just to test for NULL.
    const QVariant v = value(column);
    return !v.isValid() || v.isNull();
}

// The 64-bit value is narrowed by a plain cast.
int DbQuery::asInt(const QString &column) const { return static_cast<int>(asInt64(column)); }

qint64 DbQuery::asInt64(const QString &column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : static_cast<qint64>(v.toDouble());
}

double DbQuery::asDouble(const QString &column) const
{
    const QVariant v = value(column);
    // An invalid QVariant also counts as null, so NULL gives 0.0.
    return v.isNull() ? 0.0 : v.toDouble();
}

QString DbQuery::asString(const QString &column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return QString();
    // Bytes, from OCTETS columns or binary blobs, are decoded as UTF-8.
    if (v.typeId() == QMetaType::QByteArray)
        return Utf8Text::Decode(v.toByteArray());
    return v.toString();
}

// -1 without a statement, for cursor statements, and where the engine gave no count.
int DbQuery::rowsAffected() const { return m_stmt ? m_stmt->affected : -1; }

bool DbQuery::changesMetadata() const { return m_stmt && m_stmt->type == isc_info_sql_stmt_ddl; }

QDateTime DbQuery::asDateTime(const QString &column) const
{
    // NULL and invalid values give ZeroDate(); a DATE column gives midnight of that day.
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return ZeroDate();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt : ZeroDate();
}

QByteArray DbQuery::asBytes(const QString &column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return QByteArray();
    // Text is given back as its UTF-8 bytes.
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

QStringList DbQuery::ParameterNames(const QString &sql)
{
    // Uses the same scan as run, so names come back upper-cased, in order and with repeats: ":A
    // ... :a" gives ["A","A"].
    QStringList names;
    toPositional(sql, &names);
    return names;
}

// Example: O'Brien becomes 'O''Brien'.
QString DbQuery::quoted(const QString &text) { return '\'' + escapedLiteral(text) + '\''; }

QString DbQuery::escapedLiteral(const QString &text)
{
    QString t = text;
    t.replace('\'', QLatin1String("''"));
    return t;
}

// ---------------------------------------------------------------- DbKeptQuery

namespace {

void forgetLeastUsed(std::map<QString, DbConnection::Impl::Kept> &kept)
{
    // Only idle entries are candidates. When every entry is busy nothing is erased, and the cache
    // grows past MaxKept.
    auto oldest = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (!it->second.busy && (oldest == kept.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    if (oldest != kept.end())
        kept.erase(oldest);
}

} // namespace

DbKeptQuery::DbKeptQuery(const DbConnection &connection, const QString &sql)
{
    DbConnection::Impl &impl = connection.impl();
    // The whole lookup runs under the lock, since a kept statement may be given back on another
    // thread.
    const std::lock_guard<std::mutex> lock(impl.keptLock);
    // An entry is evicted only when a new text is about to be added, which holds the count at
    // MaxKept.
    if (impl.kept.size() >= DbConnection::Impl::MaxKept && impl.kept.find(sql) == impl.kept.end())
        forgetLeastUsed(impl.kept);
    DbConnection::Impl::Kept &entry = impl.kept[sql];
    entry.lastUse = ++impl.keptUses;
    // The cached statement is lent out already, so this user gets a private DbQuery that is not
    // cached; m_busy stays null.
    if (entry.busy) {
        m_own = std::make_unique<DbQuery>(connection);
        m_query = m_own.get();
        m_query->setSql(sql);
        return;
    }
    if (!entry.query) {
        entry.query = std::make_unique<DbQuery>(connection);
        entry.query->setSql(sql);
    }
    // Marked busy under the lock; the destructor clears the mark through m_busy and m_lock.
    entry.busy = true;
    m_busy = &entry.busy;
    m_lock = &impl.keptLock;
    m_query = entry.query.get();
}

DbKeptQuery::~DbKeptQuery()
{
    // finish() ends the cursor and own transaction but keeps the statement prepared for the next
    // borrower; this happens outside the lock.
    m_query->finish();
    m_query->forgetValues();
    // Only a statement lent from the cache is given back; a private one is destroyed with m_own.
    if (m_busy) {
        const std::lock_guard<std::mutex> lock(*m_lock);
        *m_busy = false;
    }
}
