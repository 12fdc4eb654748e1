/*
 * Builds a throwaway test folder for each environment. It copies three template databases from the
 * folder named by VELMAR_TEMPLATES into db/ and opens them and their folders to other users. It
 * then writes the [DB] settings that the data module reads at login. Dialogs go to an answerer
 * that records each text and kind in process-wide lists and answers for the user, so tests can
 * check what would have been shown. connect() and connectTo() rewrite the settings before every
 * login, so a login always takes the route written last.
 */
#include "tests/support/TestEnv.h"

#include "filters/FoldedTextCache.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "store/Data.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

TestEnv::TestEnv(Corpus corpus)
{
    // Test mode points QStandardPaths at test locations, so nothing the code under test saves
    // lands in the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    TFoldedTextCache::SetFolder(m_dir.path() + QStringLiteral("/folded-texts")); // gone with the test's folder
    // The lists are function statics shared by the whole process, so they are emptied here; each
    // environment then sees only the boxes shown since it was made.
    shownMessages().clear();
    shownKinds().clear();
    Dialogs::setAnswerer([](const Dialogs::Request &r) {
        shownMessages().append(r.text);
        shownKinds().append(r.kind);
        // Boxes offering Ok or OkCancel get Ok. Any other button set gets Yes, so a Yes/No
        // question is always answered Yes.
        return r.buttons == Dialogs::Buttons::Ok || r.buttons == Dialogs::Buttons::OkCancel ? Dialogs::Answer::Ok
                                                                                             : Dialogs::Answer::Yes;
    });
    const QString source = templates() + (corpus == Corpus::Demo ? "demo/" : "empty/");
    QDir().mkpath(databaseFolder());
    QDir().mkpath(dataFolder());
    for (const char *name : {"MAINDATA.FDB", "USERDATA.FDB", "update.fdb"}) {
        const QString target = databaseFolder() + QLatin1String(name);
        // A missing template aborts the whole run with qFatal, since no test can work without its
        // copies.
        if (!QFile::copy(source + QLatin1String(name), target))
            qFatal("cannot copy template %s", qPrintable(source + QLatin1String(name)));
        // Each copy becomes readable and writable by group and others as well as the owner.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                          QFile::ReadOther | QFile::WriteOther);
    }
    // A server reads the files as its own user.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                             QFile::ExeOther | QFile::WriteOther | QFile::ReadGroup | QFile::ExeGroup);
    // The database folder also gets write access for group and others, so another user can create
    // and remove files next to the databases.
    QFile::setPermissions(databaseFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther | QFile::WriteOther |
                                                QFile::ReadGroup | QFile::ExeGroup | QFile::WriteGroup);
    // The default settings take the embedded route, with an empty Server and the password
    // "masterkey".
    writeSettings();
}

TestEnv::~TestEnv() = default;

QString TestEnv::folder() const { return m_dir.path() + '/'; }
QString TestEnv::databaseFolder() const { return folder() + "db/"; }
QString TestEnv::dataFolder() const { return folder() + "data/"; }
QString TestEnv::settingsFile() const { return TVelmarData::SettingsFileName(folder()); }

QStringList &TestEnv::shownMessages()
{
    static QStringList messages;
    return messages;
}

QList<Dialogs::Kind> &TestEnv::shownKinds()
{
    static QList<Dialogs::Kind> kinds;
    return kinds;
}

QString TestEnv::templates()
{
    QString t = qEnvironmentVariable("VELMAR_TEMPLATES");
    if (t.isEmpty())
        qFatal("VELMAR_TEMPLATES is not set: run the tests through ctest");
    // A trailing slash is added when missing, so callers append file names directly:
    // "/t/templates" becomes "/t/templates/".
    return t.endsWith('/') ? t : t + '/';
}

bool TestEnv::serverAvailable() { return !qEnvironmentVariableIsEmpty("VELMAR_TEST_SERVER"); }
QString TestEnv::serverHost() { return qEnvironmentVariable("VELMAR_TEST_SERVER"); }
QString TestEnv::serverPassword() { return qEnvironmentVariable("VELMAR_TEST_SERVER_PASSWORD"); }

void TestEnv::writeSettings(bool server)
{
    writeSettingsFor(server ? serverHost() : QString(), server ? serverPassword() : QStringLiteral("masterkey"));
}

void TestEnv::writeSettingsFor(const QString &host, const QString &password)
{
    // The old file is removed first, so keys from an earlier write cannot outlive a route change.
    QFile::remove(settingsFile());
    TIniFile ini(settingsFile());
    ini.WriteString("DB", "Server", host);
    ini.WriteString("DB", "Database", databaseFolder());
    ini.WriteString("DB", "Login", "SYSDBA");
    ini.WriteString("DB", "Pass", password);
}

std::unique_ptr<TVelmarData> TestEnv::connectTo(const QString &host, const QString &password)
{
    writeSettingsFor(host, password);
    auto data = std::make_unique<TVelmarData>();
    // LoadDataLogin reads the settings just written in folder(). A failure aborts the run with the
    // engine's connection error.
    if (!data->LoadDataLogin(folder()))
        qFatal("cannot connect to the test databases: %s", qPrintable(data->LastConnectError()));
    return data;
}

std::unique_ptr<TVelmarData> TestEnv::connect(bool server)
{
    writeSettings(server);
    auto data = std::make_unique<TVelmarData>();
    if (!data->LoadDataLogin(folder()))
        qFatal("cannot connect to the test databases: %s", qPrintable(data->LastConnectError()));
    return data;
}

void execSql(const DbConnection &connection, const QString &sql)
{
    DbQuery q(connection);
    q.setSql(sql);
    q.exec();
}

int queryInt(const DbConnection &connection, const QString &sql)
{
    DbQuery q(connection);
    q.setSql(sql);
    q.open();
    // The query must name its single result column N, as every check in the tests does ("select
    // count(*) as N").
    return q.asInt(QStringLiteral("N"));
}

void TestEnv::addRouteRows()
{
    // Every data-driven test that uses these rows gets a bool column "server". The "server" row
    // exists only while VELMAR_TEST_SERVER is set.
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded") << false;
    if (serverAvailable())
        QTest::newRow("server") << true;
}
