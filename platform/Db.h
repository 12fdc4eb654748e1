#pragma once

#include "platform/VelmarError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

// The date a missing row or a NULL date column reads as (day 0 of the old
// date arithmetic, 30.12.1899).
QDateTime ZeroDate();
bool IsZeroDate(const QDateTime &value);

// Another transaction holds a row this one must change (lock timeout, update
// conflict, deadlock): nothing of the transaction was kept, trying again may work.
class DbConflictError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A statement stopped by DbConnection::Cancel().
class DbCancelledError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The connection was lost during a statement or transaction: nothing of the
// transaction was kept; the next statement opens a new connection.
class DbConnectionLostError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A text that does not fit its column: refused before anything was written.
class DbTextTooLongError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The texts of the errors above that a person reads; the language layer
// installs its own (English until then).
struct DbMessages {
    static QString (*Conflict)();
    static QString (*TextTooLong)(int maxChars);
    static QString (*StatementTooLong)();
    static QString (*FileNotFound)(const QString &file);
};

// One Firebird connection through the engine's own client library. An empty
// HostName opens the files through the embedded engine; "host" or "host/port"
// talks to that server over TCP. Every transaction runs in read committed
// isolation and waits at most LockTimeoutSeconds for a row another holds.
// One connection is used by one thread; only Cancel() may come from another.
class DbConnection {
public:
    static constexpr int LockTimeoutSeconds = 5;

    explicit DbConnection(const QString &connectionName);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    QString HostName;
    QString Database; // the database file's path
    QString User;
    QString Password;
    QString Protocol; // kept as read; the driver is always Firebird's
    // The database's own triggers (ON CONNECT and the like) do not run for
    // this attachment: for databases that are data, not code. The engine
    // grants it to the database's owner and SYSDBA only.
    bool NoDbTriggers = false;

    void Connect(); // throws DatabaseError with the engine's text
    void Disconnect();
    // Removes the database file of the open attachment (the server's own
    // file when it is a server's); throws DatabaseError when the engine refuses.
    void DropDatabase();
    bool Connected() const;
    // A connection that was open once opens again by itself at its next
    // statement after a Disconnect or a lost connection (as the old connection
    // components did).
    void EnsureConnected() const;

    // One explicit transaction: every statement of the connection runs inside
    // it until Commit or Rollback instead of committing one by one. Rows
    // another transaction holds are waited for at most lockTimeoutSeconds.
    // A connection lost on the way is reported by Commit (nothing was kept).
    // A transaction that only reads ends without a trace on the server.
    void StartTransaction(int lockTimeoutSeconds = LockTimeoutSeconds, bool readOnly = false) const;
    void Commit() const;
    void Rollback() const; // never throws: it runs on failure paths
    bool InTransaction() const;

    // Stops the statement running on this connection, from any thread; that
    // statement throws DbCancelledError. Does nothing while none runs (or at
    // least very nearly: one that ends at that moment may stop the next).
    void Cancel() const;

    QString connectionName() const { return m_name; }

    struct Impl;
    Impl &impl() const { return *d; }

private:
    QString m_name;
    std::unique_ptr<Impl> d;
};

// Statements on one connection that take effect together or not at all: while
// it lives, every DbQuery of the connection runs inside it; destroyed without
// commit() it rolls back. Rows another transaction holds are waited for at
// most lockTimeoutSeconds, then DbConflictError.
class DbTransaction {
public:
    enum Access { ReadWrite, ReadOnly };
    explicit DbTransaction(const DbConnection &connection, int lockTimeoutSeconds = DbConnection::LockTimeoutSeconds,
                           Access access = ReadWrite);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;
    void commit();
    void rollback();
    // Runs Work inside the transaction, then commits; Work's result, if any.
    template <typename Work>
    auto commitAfter(Work work) -> decltype(work())
    {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            commit();
        } else {
            auto result = work();
            commit();
            return result;
        }
    }

private:
    const DbConnection &m_connection;
    bool m_open = false;
};

// Runs Read, reads that belong together (every statement of opening a
// document, say), in one transaction that only reads, instead of a
// transaction per statement: each costs round trips, and one that may write
// a synchronous write of the database header. A connection lost on the
// way is opened again and Read runs once more from its start, which a unit
// that only reads may safely do; Read must therefore build its result afresh.
// Inside a DbTransaction already running, Read simply runs in it.
template <typename Read>
auto DbReadTogether(const DbConnection &connection, Read read) -> decltype(read())
{
    if (connection.InTransaction())
        return read();
    for (int attempt = 0;; ++attempt) {
        try {
            DbTransaction transaction(connection, DbConnection::LockTimeoutSeconds, DbTransaction::ReadOnly);
            return transaction.commitAfter(read);
        } catch (const DbConnectionLostError &) {
            if (attempt > 0)
                throw;
        }
    }
}

// The short-lived statement: add lines, bind values by name, open or execute,
// read columns by name. A missing row or NULL reads as 0, "" or ZeroDate().
// Named parameters (":NAME") match without regard to case and travel as
// positional markers, so PSQL variables in a statement without bound values
// are never touched. Opening the same statement again with new values reuses
// its prepared form until close(), and each run sees the rows committed by
// then. A text, even an empty one, always travels as a text, never as NULL.
// Every failure throws DatabaseError; a statement that fails because the
// connection was lost is run once more on a new connection where that is
// safe (a read, or a write that never reached the server).
class DbQuery {
public:
    explicit DbQuery(const DbConnection &connection);
    ~DbQuery();
    DbQuery(const DbQuery &) = delete;
    DbQuery &operator=(const DbQuery &) = delete;

    DbQuery &add(const QString &line);     // one line of the statement
    // Its own transaction only reads: a cursor kept open for a long time then
    // holds back no other transaction's clean-up on the server.
    DbQuery &setReadOnly()
    {
        m_readOnly = true;
        return *this;
    }
    // Its own transaction sees the database as it was when the statement was
    // first run, until the statement's end (finish, close, its last row):
    // statements run in it (RunInTransactionOf) see the same rows. Such a
    // transaction holds back the server's clean-up of older row versions
    // while it lasts. Only reads.
    DbQuery &setSnapshot()
    {
        m_snapshot = true;
        return *this;
    }
    // Runs in host's own transaction while host has one open (its cursor
    // open), so both see the same rows; otherwise as usual. host must
    // outlive this statement's runs; the same connection.
    DbQuery &runInTransactionOf(const DbQuery &host)
    {
        m_host = &host;
        return *this;
    }
    // Blob columns are read when asked for, not at every fetch: rows whose
    // blobs are passed over cost no blob reading.
    DbQuery &setBlobsOnDemand()
    {
        m_blobsOnDemand = true;
        return *this;
    }
    DbQuery &setSql(const QString &text);  // the whole statement
    QString sql() const;

    DbQuery &bind(const QString &name, const QVariant &value);
    DbQuery &bindText(const QString &name, const QString &value) { return bind(name, value); }
    DbQuery &bindBlob(const QString &name, const QByteArray &value) { return bind(name, value); }
    // A date travels as a date value; an invalid or zero date as NULL.
    DbQuery &bindDate(const QString &name, const QDate &value);

    void open();  // runs a select and moves to the first row
    void exec();  // any other statement
    bool eof() const;
    void next();
    // Ends a run but keeps the prepared statement for the next open: the
    // cursor is closed and the statement's own transaction committed.
    void finish();
    // Lets go of the bound values (a body, say) until the next bind.
    void forgetValues() { m_binds.clear(); }
    void close();
    // Rows the last executed statement changed (-1 when the engine cannot tell).
    int rowsAffected() const;
    // The last statement run changes metadata (CREATE, ALTER, DROP, ...): its
    // effect is seen by later statements only once its transaction commits.
    bool changesMetadata() const;

    bool isNull(const QString &column) const;
    int asInt(const QString &column) const;
    qint64 asInt64(const QString &column) const;
    double asDouble(const QString &column) const;
    QString asString(const QString &column) const;
    QDateTime asDateTime(const QString &column) const;
    QDate asDate(const QString &column) const { return asDateTime(column).date(); }
    QByteArray asBytes(const QString &column) const;
    // The bytes as stored: a text blob's UTF-8 as it is, without a decoding
    // and encoding again; an empty blob empty; nullopt for NULL.
    std::optional<QByteArray> asStoredBytes(const QString &column) const;
    QVariant value(const QString &column) const;

    // The parameter names (":NAME", upper-cased) a statement uses, in order.
    static QStringList ParameterNames(const QString &sql);

    // "Name" as a statement's single-quoted literal, with every quote doubled.
    static QString quoted(const QString &text);
    // Text to place inside a quoted LIKE pattern that the caller builds.
    static QString escapedLiteral(const QString &text);

    struct Statement;

private:
    void run(bool select);
    int columnIndex(const QString &column) const;

    const DbConnection &m_connection;
    QStringList m_lines;
    std::vector<std::pair<QString, QVariant>> m_binds;
    std::unique_ptr<Statement> m_stmt;
    bool m_readOnly = false;
    bool m_snapshot = false;
    const DbQuery *m_host = nullptr;
    bool m_blobsOnDemand = false;
};

// A statement kept prepared on its connection for the connection's lifetime,
// so a statement run over and over (with new bound values) is prepared once;
// after a lost connection it is prepared again on the new one. The run ends
// with the handle: cursor closed and transaction committed, so nothing stays
// open between uses. A nested use of a statement already in use runs as a
// short-lived one. A connection keeps the 64 statements it used last.
class DbKeptQuery {
public:
    DbKeptQuery(const DbConnection &connection, const QString &sql);
    ~DbKeptQuery();
    DbKeptQuery(const DbKeptQuery &) = delete;
    DbKeptQuery &operator=(const DbKeptQuery &) = delete;

    DbQuery &operator*() const { return *m_query; }
    DbQuery *operator->() const { return m_query; }

private:
    std::unique_ptr<DbQuery> m_own;
    DbQuery *m_query = nullptr;
    bool *m_busy = nullptr;
    std::mutex *m_lock = nullptr;
};
