#include "update/UpdateDatabase.h"

#include "platform/Db.h"

#include <QFile>
#include <QUuid>

UpdateDatabase::UpdateDatabase(const TVelDB &db, const UpdateSettings &settings) : m_db(db), m_settings(settings)
{
    const QString name =
        QStringLiteral("update-%1.fdb").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_path = db.DatabaseFolder + name;
    m_target = db.target(name);
}

UpdateDatabase::~UpdateDatabase() { drop(); }

ToolProcess::Outcome UpdateDatabase::restore(const QString &backup)
{
    if (m_cancelled)
        return {false, QStringLiteral("cancelled")};
    // -c creates: it never replaces a database that exists. The package is
    // only read from, so it is restored read-only.
    ToolProcess gbak(ToolProcess::find(m_settings.Gbak, {QStringLiteral("gbak"), QStringLiteral("gbak-fb")}),
                     {QStringLiteral("-c"), QStringLiteral("-mode"), QStringLiteral("read_only"), backup, m_target});
    gbak.setCredentials(m_db.Login, m_db.Password);
    m_running = &gbak;
    m_created = true; // a failed restore may still leave a file behind
    const ToolProcess::Outcome outcome = gbak.run(m_settings.RestoreTimeoutMs);
    m_running = nullptr;
    m_restored = outcome.ok;
    return outcome;
}

void UpdateDatabase::cancel()
{
    m_cancelled = true;
    if (m_running)
        m_running->cancel();
}

QString UpdateDatabase::drop()
{
    if (!m_created)
        return QString();
    m_created = false;
    QString error;
    try {
        DbConnection c(QStringLiteral("drop-") + m_path);
        c.HostName = m_db.Server;
        c.Database = m_path;
        c.User = m_db.Login;
        c.Password = m_db.Password;
        c.NoDbTriggers = true;
        c.Connect();
        c.DropDatabase();
    } catch (const DatabaseError &e) {
        error = e.message();
    }
    // The embedded engine's file is ours to remove when the engine could not.
    if (m_db.Server.isEmpty() && (!QFile::exists(m_path) || QFile::remove(m_path)))
        error.clear();
    // A restore that failed may have left no database at all.
    return m_restored ? error : QString();
}
