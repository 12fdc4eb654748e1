#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// The date a missing row or a NULL date column reads as (day 0 of the old
// date arithmetic, 30.12.1899).
QDateTime ZeroDate();
bool IsZeroDate(const QDateTime &value);

// One Firebird connection. An empty HostName opens the files through the
// embedded engine; "host" or "host/port" talks to that server over TCP.
class DbConnection {
public:
    explicit DbConnection(const QString &connectionName);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    QString HostName;
    QString Database; // the database file's path
    QString User;
    QString Password;
    QString Protocol; // kept as read; the driver is always Firebird's

    void Connect(); // throws DatabaseError with the driver's text
    void Disconnect();
    bool Connected() const;
    // A connection that was open once opens again by itself at its next
    // statement after a Disconnect (as the old connection components did).
    void EnsureConnected() const;

    // One explicit transaction: statements run inside it until Commit or
    // Rollback instead of committing one by one. Queries must be closed first.
    void StartTransaction();
    void Commit();
    void Rollback(); // never throws: it runs on failure paths
    bool InTransaction() const { return m_inTransaction; }

    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }

private:
    QString m_name;
    bool m_wasOpen = false;
    bool m_inTransaction = false;
};

// The short-lived statement: add lines, bind values by name, open or execute,
// read columns by name. A missing row or NULL reads as 0, "" or ZeroDate().
// Named parameters (":NAME") match without regard to case and travel as
// positional markers, so PSQL variables in a statement without bound values
// are never touched. Opening the same statement again with new values reuses
// its prepared form until close(). Every failure throws DatabaseError.
class DbQuery {
public:
    explicit DbQuery(const DbConnection &connection);
    ~DbQuery();
    DbQuery(const DbQuery &) = delete;
    DbQuery &operator=(const DbQuery &) = delete;

    DbQuery &add(const QString &line);     // one line of the statement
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
    void close();
    // Rows the last executed statement changed (-1 when the driver cannot tell).
    int rowsAffected() const;

    bool isNull(const QString &column) const;
    int asInt(const QString &column) const;
    qint64 asInt64(const QString &column) const;
    double asDouble(const QString &column) const;
    QString asString(const QString &column) const;
    QDateTime asDateTime(const QString &column) const;
    QDate asDate(const QString &column) const { return asDateTime(column).date(); }
    QByteArray asBytes(const QString &column) const;
    QVariant value(const QString &column) const;

    // The parameter names (":NAME", upper-cased) a statement uses, in order.
    static QStringList ParameterNames(const QString &sql);

    // "Name" as a statement's single-quoted literal, with every quote doubled.
    static QString quoted(const QString &text);
    // Text to place inside a quoted LIKE pattern that the caller builds.
    static QString escapedLiteral(const QString &text);

private:
    void run(bool select);
    [[noreturn]] void fail(const QString &what) const;

    const DbConnection &m_connection;
    QStringList m_lines;
    std::vector<std::pair<QString, QVariant>> m_binds;
    QSqlQuery *m_query = nullptr;
    QString m_prepared; // the positional text m_query was prepared with
    bool m_onRow = false;
};
