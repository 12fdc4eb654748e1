#include "update/UpdateDatabase.h"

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
    // -c creates: it never replaces a database that exists.
    ToolProcess gbak(ToolProcess::find(m_settings.Gbak, {QStringLiteral("gbak"), QStringLiteral("gbak-fb")}),
                     {QStringLiteral("-c"), backup, m_target});
    gbak.setCredentials(m_db.Login, m_db.Password);
    m_running = &gbak;
    m_created = true; // a failed restore may still leave a file behind
    const ToolProcess::Outcome outcome = gbak.run(m_settings.RestoreTimeoutMs);
    m_running = nullptr;
    return outcome;
}

void UpdateDatabase::cancel()
{
    m_cancelled = true;
    if (m_running)
        m_running->cancel();
}

void UpdateDatabase::drop()
{
    if (!m_created)
        return;
    m_created = false;
    ToolProcess isql(ToolProcess::find(m_settings.Isql, {QStringLiteral("isql-fb"), QStringLiteral("isql")}),
                     {QStringLiteral("-q"), m_target});
    isql.setCredentials(m_db.Login, m_db.Password);
    isql.setInput("DROP DATABASE;\n");
    isql.run(60000);
    // The embedded engine's file is ours to remove when the tool could not.
    if (m_db.Server.isEmpty())
        QFile::remove(m_path);
}
