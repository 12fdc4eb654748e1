// A database failure at start-up says what failed, why and what to check, in
// the program's language, and the program ends with a failure status.
#include "app/ProgramSession.h"
#include "lang/LANG_Lokalize.h"
#include "mainwindow/MainUnit.h"
#include "platform/IniFile.h"
#include "store/Data.h"
#include "tests/store/TextFile.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTest>

// TstStartupErrors breaks the environment in one way per data row, runs a whole ProgramSession,
// and checks the single error box it shows. That box has three paragraphs separated by blank
// lines: what failed, why, and what to do.
class TstStartupErrors : public QObject {
    Q_OBJECT

    static QString settingsBesideExecutable() { return TVelmarData::SettingsFileName(ExecutableFolder()); }

private Q_SLOTS:
    // The settings copy beside the executable is the only file these tests leave outside their
    // temporary environments.
    void cleanupTestCase() { QFile::remove(settingsBesideExecutable()); }

    void failureIsExplainedAndEndsTheProgram_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("what");   // the message's first line starts so
        QTest::addColumn<QString>("why");    // the reason contains this
        QTest::addColumn<QString>("advice"); // the advice starts so
        // The advice prefix shared by the two Czech rows.
        const QString cz = "Co dělat: zkontrolujte oddíl [DB]";
        QTest::newRow("no database folder, Czech")
            << "Czech" << "missing folder" << "Nemohu se připojit k databázi: " << "Databázový soubor nebyl nalezen: "
            << cz;
        QTest::newRow("no users' database, English")
            << "English (US)" << "missing USERDATA.FDB" << "Unable to connect to database: " << "USERDATA.FDB"
            << "What to do: check the [DB] section";
        QTest::newRow("not a database, Slovak")
            << "Slovak" << "not a database" << "Nemôžem sa pripojiť k databáze: " << "MAINDATA.FDB"
            << "Čo robiť: skontrolujte sekciu [DB]";
        // Here the connection itself succeeds but the tree table is gone, so the first paragraph
        // differs from the connection-failure rows while the reason names STROM.
        QTest::newRow("tree unreadable after connecting, Czech")
            << "Czech" << "no tree table" << "Program při spuštění nemohl číst ze svých databází." << "STROM" << cz;
    }
    void failureIsExplainedAndEndsTheProgram()
    {
        QFETCH(QString, language);
        QFETCH(QString, failure);
        QFETCH(QString, what);
        QFETCH(QString, why);
        QFETCH(QString, advice);
        TestEnv env;
        TIniFile settings(env.settingsFile());
        // Each branch breaks one thing: the database path points to a missing folder, the users'
        // database is deleted, the main database is overwritten with text, or the tree table is
        // dropped.
        if (failure == "missing folder") {
            settings.WriteString("DB", "Database", env.folder() + "missing/");
        } else if (failure == "missing USERDATA.FDB") {
            QVERIFY(QFile::remove(env.databaseFolder() + "USERDATA.FDB"));
        } else if (failure == "not a database") {
            QVERIFY(writeTextFile(env.databaseFolder() + "MAINDATA.FDB", "not a database\n"));
        } else {
            // The connection handle lives only inside this branch and is used just to drop the
            // table.
            auto data = env.connect();
            execSql(data->ZConnection1, "drop table STROM");
        }
        // The copy is taken after the edits, so the program reads the broken settings.
        QFile::remove(settingsBesideExecutable());
        QVERIFY(QFile::copy(env.settingsFile(), settingsBesideExecutable()));

        int status = 0;
        {
            ProgramSession session;
            DataFolder = env.dataFolder();
            // The language is saved to Option.ini before run; each row's expected texts depend on
            // it.
            ProgramOptions->fLanguage = language;
            ProgramOptions->SaveOption(DataFolder + "Option.ini");
            status = session.run();
            QVERIFY(!session.form().isVisible());
            QVERIFY(!session.form().StartupCompleted());
        }
        // The session has been destroyed by now, and a failed start-up must end with status 1.
        QCOMPARE(status, 1);
        QCOMPARE(TestEnv::shownMessages().size(), 1);
        QCOMPARE(TestEnv::shownKinds().first(), Dialogs::Kind::Error);
        // Splitting on blank lines must give exactly three parts; a paragraph containing its own
        // blank line would break this count.
        const QStringList parts = TestEnv::shownMessages().first().split("\n\n");
        QCOMPARE(parts.size(), 3);
        QVERIFY2(parts[0].startsWith(what), qPrintable(parts[0]));
        QVERIFY2(parts[1].contains(why), qPrintable(parts[1]));
        QVERIFY2(parts[2].startsWith(advice), qPrintable(parts[2]));
        // The advice names the full path of the settings file whose [DB] section must be checked.
        QVERIFY2(parts[2].contains(settingsBesideExecutable()), qPrintable(parts[2]));
    }
};

QTEST_MAIN(TstStartupErrors)
#include "tst_startup_errors.moc"
