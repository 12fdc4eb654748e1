// Reading the connection settings and opening both databases.
#include "lang/LANG_Lokalize.h"
#include "platform/IniFile.h"
#include "store/Data.h"
#include "store/Settings.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

class TstConnection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Loads the English, Czech and Slovak text tables once, before any test runs, so that the
    // messages compared below exist.
    void initTestCase()
    {
        Lang_EngUS_Initialization();
        Lang_Czech_Initialization();
        Lang_Slovak_Initialization();
    }

    // With no settings file, every value falls back to a default, and Database falls back to the
    // folder passed in.
    void defaultsWithoutSettingsFile()
    {
        TestEnv env;
        QFile::remove(env.settingsFile());
        const DbSettings s = DbSettings::read(env.settingsFile(), env.folder());
        QCOMPARE(s.Server, QString("localhost"));
        QCOMPARE(s.Database, env.folder());
        QCOMPARE(s.Login, QString("SYSDBA"));
        QCOMPARE(s.Pass, Settings::DefaultDatabasePassword);
        QCOMPARE(s.Protocol, QString("firebird-2.1"));
    }

    // An unreadable file with a broken section header still gives the defaults, with Database
    // taken from the second argument, "/f/".
    void malformedSettingsFileGivesDefaults()
    {
        TestEnv env;
        QFile f(env.settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xff\xfe garbage [DB\nServer\n=x\n\x01\x02");
        f.close();
        const DbSettings s = DbSettings::read(env.settingsFile(), "/f/");
        QCOMPARE(s.Server, QString("localhost"));
        QCOMPARE(s.Database, QString("/f/"));
    }

    // The Database setting is joined directly to each file name with no separator, so
    // "/nonexistent/Data" becomes "/nonexistent/DataMAINDATA.FDB". Only one message appears, and
    // it names the main database, so the user database is not tried once the shared one fails.
    void databaseIsAPrefix()
    {
        TestEnv env;
        TIniFile ini(env.settingsFile());
        ini.WriteString("DB", "Database", "/nonexistent/Data");
        TVelmarData data;
        QVERIFY(!data.LoadDataLogin(env.folder()));
        QCOMPARE(data.ZConnection1.Database, QString("/nonexistent/DataMAINDATA.FDB"));
        QCOMPARE(data.ZConnection2.Database, QString("/nonexistent/DataUSERDATA.FDB"));
        QCOMPARE(TestEnv::shownMessages().size(), 1);
        QVERIFY(TestEnv::shownMessages().first().startsWith("Unable to connect to database: "));
        QVERIFY(TestEnv::shownMessages().first().contains("/nonexistent/DataMAINDATA.FDB"));
    }

    // On a working setup both connections open and no message box is shown.
    void bothOpen()
    {
        TestEnv env;
        TVelmarData data;
        QVERIFY2(data.LoadDataLogin(env.folder()), qPrintable(data.LastConnectError()));
        QVERIFY(data.ZConnection1.Connected());
        QVERIFY(data.ZConnection2.Connected());
        QVERIFY(TestEnv::shownMessages().isEmpty());
        // Calling it again reconnects with the file's current settings.
        QVERIFY(data.LoadDataLogin(env.folder()));
        QVERIFY(data.ZConnection2.Connected());
    }

    // Each way of failing gives exactly one message and False; nothing else is lost.
    void failures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("systemStaysOpen");
        QTest::newRow("users' database missing") << "remove-user" << true;
        QTest::newRow("users' database is no database") << "garbage-user" << true;
        QTest::newRow("users' database locked by another program") << "locked-user" << true;
        QTest::newRow("shared database missing") << "remove-system" << false;
        QTest::newRow("server does not answer") << "dead-server" << false;
    }
    // Each row breaks one thing before loading. When only the user database fails, ZConnection1
    // must stay connected; when the shared database or the server fails, neither connection is
    // open.
    void failures()
    {
        QFETCH(QString, how);
        QFETCH(bool, systemStaysOpen);
        TestEnv env;
        if (how == "remove-user")
            QVERIFY(QFile::remove(env.databaseFolder() + "USERDATA.FDB"));
        // Declared outside the branch so the process outlives the load attempt; in the other rows
        // it is never started.
        QProcess holder; // another program keeps the file open through its own embedded engine
        if (how == "locked-user") {
            holder.start("isql-fb", {"-q", env.databaseFolder() + "USERDATA.FDB"});
            QVERIFY(holder.waitForStarted());
            holder.write("select 1 from rdb$database;\n");
            // Waiting for isql's answer ensures it has attached the file before LoadDataLogin
            // runs, so the lock is really held.
            QVERIFY(holder.waitForReadyRead(5000));
        }
        if (how == "garbage-user") {
            QFile f(env.databaseFolder() + "USERDATA.FDB");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // 64 KiB of filler replaces the file's contents, so the engine finds a file that is
            // not a database.
            f.write(QByteArray(65536, 'x'));
        }
        if (how == "remove-system")
            QVERIFY(QFile::remove(env.databaseFolder() + "MAINDATA.FDB"));
        // Points Server at a local address where the test expects nothing to answer, so the shared
        // database fails first.
        if (how == "dead-server")
            TIniFile(env.settingsFile()).WriteString("DB", "Server", "127.0.0.1/3999");
        TVelmarData data;
        QVERIFY(!data.LoadDataLogin(env.folder()));
        // One error box naming the database that failed and the driver's reason.
        QCOMPARE(TestEnv::shownMessages().size(), 1);
        const QString shown = TestEnv::shownMessages().first();
        QVERIFY(shown.startsWith("Unable to connect to database: "));
        QCOMPARE(TestEnv::shownKinds(), QList<Dialogs::Kind>{Dialogs::Kind::Error});
        QVERIFY(!data.LastConnectError().isEmpty());
        // The box must carry the driver's reason exactly as LastConnectError reports it.
        QVERIFY2(shown.contains(data.LastConnectError()), qPrintable(shown));
        QVERIFY(shown.contains(how.endsWith("-user") ? "USERDATA.FDB" : "MAINDATA.FDB"));
        QCOMPARE(data.ZConnection1.Connected(), systemStaysOpen);
        QVERIFY(!data.ZConnection2.Connected());
        holder.closeWriteChannel(); // isql ends at the end of its input and lets the file go
        holder.waitForFinished();
    }

    void databaseNameRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("user");
        QTest::newRow("System") << "System" << true << false;
        QTest::newRow("User") << "User" << false << true;
        QTest::newRow("system (case)") << "system" << false << false;
        QTest::newRow("USER (case)") << "USER" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    // The match is case-sensitive: only "System" maps to ZConnection1 and only "User" counts as
    // the user database; "system", "USER" and the empty name match neither.
    void databaseNameRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, shared);
        QFETCH(bool, user);
        TVelmarData data;
        QCOMPARE(&data.ConnectionByName(name) == &data.ZConnection1, shared);
        QCOMPARE(TVelmarData::IsUserDatabase(name), user);
    }

    // Runs only when a test server is configured; writeSettings(true) sends the connection through
    // it. MON$REMOTE_PROTOCOL is set only for network attachments, so a count of 1 for the current
    // attachment proves the server route was used. A wrong password must then make loading fail.
    void serverRoute()
    {
        if (!TestEnv::serverAvailable())
            QSKIP("VELMAR_TEST_SERVER is not set");
        TestEnv env;
        env.writeSettings(true);
        TVelmarData data;
        QVERIFY2(data.LoadDataLogin(env.folder()), qPrintable(data.LastConnectError()));
        QCOMPARE(data.ZConnection1.HostName, TestEnv::serverHost());
        QCOMPARE(queryInt(data.ZConnection1, "select count(*) as N from MON$ATTACHMENTS where MON$REMOTE_PROTOCOL is not null and MON$ATTACHMENT_ID = CURRENT_CONNECTION"), 1);
        TIniFile(env.settingsFile()).WriteString("DB", "Pass", "wrong password");
        TVelmarData refused;
        QVERIFY(!refused.LoadDataLogin(env.folder()));
    }
};

// Builds main without a GUI application, so the tests run headless.
QTEST_GUILESS_MAIN(TstConnection)
#include "tst_connection.moc"
