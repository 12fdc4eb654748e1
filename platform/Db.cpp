#include "platform/Db.h"

#include "platform/VelmarError.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

QDateTime ZeroDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

bool IsZeroDate(const QDateTime &value) { return !value.isValid() || value == ZeroDate(); }

// ---------------------------------------------------------------- DbConnection

DbConnection::DbConnection(const QString &connectionName) : m_name(connectionName)
{
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
}

DbConnection::~DbConnection()
{
    Disconnect();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase DbConnection::database() const { return QSqlDatabase::database(m_name, false); }

void DbConnection::Connect()
{
    QSqlDatabase db = database();
    if (!db.isValid())
        throw DatabaseError(QStringLiteral("The Firebird driver (QIBASE) is not available."));
    db.close();
    QString host = HostName.trimmed();
    // Without a server the engine would go on to try a local server for a file it
    // cannot find itself; say plainly what is missing instead.
    if (host.isEmpty() && !QFileInfo::exists(Database))
        throw DatabaseError(QStringLiteral("Database file not found: %1").arg(Database));
    int port = -1;
    if (const int slash = host.indexOf('/'); slash >= 0) {
        port = host.mid(slash + 1).toInt();
        host = host.left(slash);
    }
    db.setHostName(host);
    db.setPort(port > 0 ? port : -1);
    db.setDatabaseName(Database);
    db.setUserName(User);
    db.setPassword(Password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        throw DatabaseError(db.lastError().text());
    m_wasOpen = true;
}

void DbConnection::EnsureConnected() const
{
    if (Connected() || !m_wasOpen)
        return;
    QSqlDatabase db = database();
    if (!db.open())
        throw DatabaseError(db.lastError().text());
}

void DbConnection::Disconnect()
{
    Rollback();
    QSqlDatabase db = database();
    if (db.isValid() && db.isOpen())
        db.close();
}

void DbConnection::StartTransaction()
{
    EnsureConnected();
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("Database connection is not open."));
    if (!db.transaction())
        throw DatabaseError(db.lastError().text());
    m_inTransaction = true;
}

void DbConnection::Commit()
{
    QSqlDatabase db = database();
    m_inTransaction = false;
    if (!db.commit())
        throw DatabaseError(db.lastError().text());
}

void DbConnection::Rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    QSqlDatabase db = database();
    if (db.isOpen())
        db.rollback();
}

bool DbConnection::Connected() const
{
    const QSqlDatabase db = database();
    return db.isValid() && db.isOpen();
}

// ---------------------------------------------------------------- DbQuery

namespace {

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
            names->append(sql.mid(i + 1, j - i - 1).toUpper());
            out += '?';
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

DbQuery::DbQuery(const DbConnection &connection) : m_connection(connection) {}

DbQuery::~DbQuery() { close(); }

DbQuery &DbQuery::add(const QString &line)
{
    m_lines.append(line);
    return *this;
}

DbQuery &DbQuery::setSql(const QString &text)
{
    close();
    m_lines = QStringList{text};
    m_binds.clear();
    return *this;
}

QString DbQuery::sql() const { return m_lines.join('\n'); }

DbQuery &DbQuery::bind(const QString &name, const QVariant &value)
{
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
    if (!value.isValid() || value == ZeroDate().date())
        return bind(name, QVariant(QMetaType::fromType<QDate>()));
    return bind(name, value);
}

void DbQuery::fail(const QString &what) const
{
    const QString driver = m_query ? m_query->lastError().text() : QString();
    throw DatabaseError(driver.isEmpty() ? what : driver);
}

void DbQuery::run(bool select)
{
    if (!m_connection.Connected())
        close(); // a statement of the closed connection is no longer usable
    m_connection.EnsureConnected();
    if (!m_connection.Connected()) {
        close();
        throw DatabaseError(QStringLiteral("Database connection is not open."));
    }
    QString text = sql().trimmed();
    // Statements are often written with a closing line ";"; the driver wants none.
    while (text.endsWith(';'))
        text = text.left(text.size() - 1).trimmed();
    if (m_binds.empty()) {
        close();
        m_query = new QSqlQuery(m_connection.database());
        m_query->setForwardOnly(true);
        if (!m_query->exec(text))
            fail(QStringLiteral("Statement failed"));
    } else {
        QStringList names;
        const QString positional = toPositional(text, &names);
        // The same statement run again with new values keeps its prepared form
        // (and its transaction): loops over many rows stay fast.
        if (m_query && m_prepared == positional) {
            m_query->finish();
        } else {
            close();
            m_query = new QSqlQuery(m_connection.database());
            m_query->setForwardOnly(true);
            if (!m_query->prepare(positional))
                fail(QStringLiteral("Prepare failed"));
            m_prepared = positional;
        }
        for (int i = 0; i < names.size(); ++i) {
            const QString &n = names[i];
            auto it = std::find_if(m_binds.begin(), m_binds.end(), [&](const auto &b) { return b.first == n; });
            if (it == m_binds.end())
                throw DatabaseError(QStringLiteral("Parameter %1 has no value").arg(n));
            m_query->bindValue(i, it->second);
        }
        if (!m_query->exec())
            fail(QStringLiteral("Statement failed"));
    }
    m_onRow = select && m_query->next();
    if (select && !m_onRow && m_query->lastError().isValid())
        fail(QStringLiteral("Fetch failed"));
}

void DbQuery::open() { run(true); }

void DbQuery::exec() { run(false); }

bool DbQuery::eof() const { return !m_onRow; }

void DbQuery::next()
{
    if (!m_query || !m_onRow)
        return;
    m_onRow = m_query->next();
    if (!m_onRow && m_query->lastError().isValid())
        fail(QStringLiteral("Fetch failed"));
}

void DbQuery::close()
{
    delete m_query; // ends the select's transaction
    m_query = nullptr;
    m_prepared.clear();
    m_onRow = false;
}

QVariant DbQuery::value(const QString &column) const
{
    if (!m_query || !m_onRow)
        return QVariant();
    const int index = m_query->record().indexOf(column);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(column));
    return m_query->value(index);
}

bool DbQuery::isNull(const QString &column) const
{
    const QVariant v = value(column);
    return !v.isValid() || v.isNull();
}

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
    return v.isNull() ? 0.0 : v.toDouble();
}

QString DbQuery::asString(const QString &column) const
{
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

int DbQuery::rowsAffected() const { return m_query ? m_query->numRowsAffected() : -1; }

QDateTime DbQuery::asDateTime(const QString &column) const
{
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
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

QStringList DbQuery::ParameterNames(const QString &sql)
{
    QStringList names;
    toPositional(sql, &names);
    return names;
}

QString DbQuery::quoted(const QString &text) { return '\'' + escapedLiteral(text) + '\''; }

QString DbQuery::escapedLiteral(const QString &text)
{
    QString t = text;
    t.replace('\'', QLatin1String("''"));
    return t;
}
