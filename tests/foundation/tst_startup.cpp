// Start-up and shut-down of the program's units and the main window.
#include "app/Units.h"
#include "lang/LANG_Lokalize.h"
#include "mainwindow/MainUnit.h"
#include "platform/IniFile.h"
#include "store/Data.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

// TstStartup runs the program's units and main window against temporary test environments.
// initTestCase starts the units once before every test function, and cleanupTestCase removes the
// settings copy and then finalizes them. So all tests share unit state, such as ProgramOptions and
// the global VelmarData pointer, which each test sets and resets itself.
class TstStartup : public QObject {
    Q_OBJECT

    // The window reads the settings file beside the executable.
    void pointSettingsAt(const TestEnv &env)
    {
        // The old copy is removed first because QFile::copy does not overwrite an existing file;
        // without this, a previous test's settings would remain and the QVERIFY would fail.
        QFile::remove(settingsBesideExecutable());
        QVERIFY(QFile::copy(env.settingsFile(), settingsBesideExecutable()));
    }
    // Derived from the executable's folder by the data module's own naming rule, so the test
    // writes exactly the file the program reads.
    static QString settingsBesideExecutable() { return TVelmarData::SettingsFileName(ExecutableFolder()); }

private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase()
    {
        // Removed before the units are finalized, so no settings copy stays beside the executable
        // for later runs.
        QFile::remove(settingsBesideExecutable());
        finalizeUnits();
    }

    void unitsStartInLinkOrder()
    {
        // This is the exact sequence the unit start-ups recorded, so adding, removing or
        // reordering a unit changes this list.
        QCOMPARE(unitStartOrder(), QStringList({"Lang_EngUS", "Lang_Czech", "Lang_Slovak", "LANG_Lokalize", "Data",
                                                "FilterUnit", "DocPropertyUnit", "Fronta", "CheckPointDialogUnit",
                                                "MainUnit", "Filters"}));
        QCOMPARE(LanguageCount(), 3);
        QCOMPARE(LanguageAt(CurrentLanguageIndex()).LanguageName, QString("English (US)"));
        QCOMPARE(int(RightsLevel), 0);
    }

    void failedConnectionClosesTheWindow()
    {
        // A default environment rather than the demo corpus; its settings are rewritten so the
        // database path names a folder that does not exist.
        TestEnv env;
        TIniFile(env.settingsFile()).WriteString("DB", "Database", env.folder() + "missing/");
        pointSettingsAt(env);
        DataFolder = env.dataFolder();
        TVelmarData data;
        VelmarData = &data;
        TForm1 form;
        QVERIFY(!form.FormShow());
        // In the stored language: Czech when no options exist yet.
        QCOMPARE(TestEnv::shownMessages().size(), 1);
        QVERIFY(TestEnv::shownMessages().first().startsWith("Nemohu se připojit k databázi: "));
        // The failed start-up is not marked completed, yet the window can still be closed
        // normally.
        QVERIFY(!form.StartupCompleted());
        // Entries added after the failure still reach disk on close, which the file checks below
        // rely on.
        HeartList->Add(7, "favourite", "System");
        HistoryList->Add(8, "recent", "User");
        QVERIFY(form.FormClose());
        // Closing saves the lists and options as at every close.
        for (const char *file : {"HeartList.ini", "HistoryList.ini", "Option.ini"})
            QVERIFY2(QFile::exists(env.dataFolder() + QLatin1String(file)), file);
        // Reset before `data` goes out of scope, so the global pointer never refers to a destroyed
        // data module in later tests.
        VelmarData = nullptr;
    }

    void automaticLogin_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("loggedIn");
        // The matching password logs user 1 in; a different stored password leaves nobody logged
        // in, which LoggedUserID reports as -1.
        QTest::newRow("stored password matches") << "heslo" << 1;
        QTest::newRow("password changed since") << "old" << -1;
    }
    void automaticLogin()
    {
        QFETCH(QString, password);
        QFETCH(int, loggedIn);
        TestEnv env(TestEnv::Corpus::Demo);
        pointSettingsAt(env);
        DataFolder = env.dataFolder();
        // Saved to Option.ini in the data folder before the window is built, so the automatic
        // log-in uses user 1 with this row's password.
        ProgramOptions->fAutoLogin = true;
        ProgramOptions->fID = 1;
        ProgramOptions->fPassword = password;
        ProgramOptions->SaveOption(DataFolder + "Option.ini");
        TVelmarData data;
        VelmarData = &data;
        {
            // The inner scope destroys the form before VelmarData is reset and `data` is
            // destroyed.
            TForm1 form;
            QVERIFY(form.FormShow());
            QCOMPARE(LoggedUserID, loggedIn);
            QCOMPARE(form.StatusPanels[5]->text(), loggedIn > 0 ? QStringLiteral("Přihlášený: Novák Jan")
                                                                : QString("Nepřihlášen"));
            // Creating a document needs a log-in: nobody logged in has nothing to save at start.
            QCOMPARE(form.SaveAction->isEnabled(), loggedIn > 0);
            if (loggedIn < 0) {
                // Documents are counted before and after; neither triggering the action nor
                // calling its handler directly may add a row while nobody is logged in.
                const int rows = queryInt(data.ZConnection2, "select count(*) as N from DOKUMENTY");
                form.SaveAction->trigger();
                form.SaveActionExecute();
                QCOMPARE(queryInt(data.ZConnection2, "select count(*) as N from DOKUMENTY"), rows);
            }
            QVERIFY(form.FormClose());
        }
        VelmarData = nullptr;
    }

    void startsOnTheDemoDatabases()
    {
        TestEnv env(TestEnv::Corpus::Demo);
        pointSettingsAt(env);
        DataFolder = env.dataFolder();
        TVelmarData data;
        VelmarData = &data;
        {
            TForm1 form;
            form.show(); // the start-up runs once the window is on screen
            // QTRY_VERIFY keeps processing events until the flag is set or its timeout ends,
            // giving the queued start-up time to run.
            QTRY_VERIFY(form.StartupCompleted());
            QCOMPARE(ProgramFolder, ExecutableFolder());
            QCOMPARE(LoggedUserID, -1);
            // Both database connections are open even though no user is logged in.
            QVERIFY(data.ZConnection1.Connected() && data.ZConnection2.Connected());
            // close() returns true only when the close event was accepted.
            QVERIFY(form.close());
            QVERIFY(TestEnv::shownMessages().isEmpty());
        }
        VelmarData = nullptr;
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
