// The main window's frame, rights level and login line.
#include "app/Units.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/Rights.h"
#include "platform/IniFile.h"
#include "platform/Shell.h"
#include "store/Data.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

class TstShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        initUnits();
        Shell::setRecording(true);
    }
    void cleanupTestCase() { finalizeUnits(); }

    void rightsFileValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("level");
        QTest::newRow("1 grants") << QByteArray("[Prava]\nUser=1\n") << 1;
        QTest::newRow("257 acts as 1") << QByteArray("[Prava]\nUser=257\n") << 1;
        QTest::newRow("2 grants nothing") << QByteArray("[Prava]\nUser=2\n") << 2;
        QTest::newRow("abc gives 0") << QByteArray("[Prava]\nUser=abc\n") << 0;
        QTest::newRow("missing key") << QByteArray("[Prava]\n") << 0;
        QTest::newRow("no file") << QByteArray() << 0;
    }
    void rightsFileValues()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, level);
        TestEnv env;
        DataFolder = env.dataFolder();
        if (!content.isEmpty()) {
            QFile f(DataFolder + "Prava.ini");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        TForm1 form;
        form.SetRights(-1);
        QCOMPARE(int(RightsLevel), level);
        QCOMPARE(LoggedUserID, -1);
        // Only level 1 shows the four actions that need full rights.
        for (QAction *a : {form.CheckPointAction, form.InserCheckPointFromAction, form.TreeEditorAction,
                           form.ShowAdminPropertyAction})
            QCOMPARE(a->isVisible(), level == 1);
        QVERIFY(form.LoginAction->isVisible() && form.SaveAction->isVisible());
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("name");
        QTest::newRow("names with titles") << "'jn', 'Ing.', 'Novák', 'Jan', 'CSc.'" << "Ing. Novák Jan CSc.";
        QTest::newRow("no title keeps the blank") << "'jn', '', 'Novák', 'Jan', ''" << " Novák Jan ";
        QTest::newRow("no names: user name") << "'o''neil', 'Ing.', '', '', ''" << "o'neil";
    }
    void displayNames()
    {
        QFETCH(QString, insert);
        QFETCH(QString, name);
        TestEnv env;
        auto data = env.connect();
        execSql(data->ZConnection2,
                "insert into SPRAVCI (IDSPRAVCI, USERNAME, TITULPRED, PRIJMENI, JMENO, TITULZA) values (5, " + insert + ")");
        QString shown;
        GetManagerDisplayName(data->ZConnection2, 5, shown);
        QCOMPARE(shown, name);
        GetManagerDisplayName(data->ZConnection2, 99, shown);
        QCOMPARE(shown, QString());
        GetManagerDisplayName(data->ZConnection2, -1, shown);
        QCOMPARE(shown, QString());
    }

    void loginLine()
    {
        TestEnv env;
        auto data = env.connect();
        VelmarData = data.get();
        DataFolder = env.dataFolder();
        execSql(data->ZConnection2, "insert into SPRAVCI (IDSPRAVCI, USERNAME) values (3, 'eva')");
        TForm1 form;
        form.SetRights(3);
        form.ShowLoginInfo();
        QCOMPARE(form.StatusPanels[5]->text(), QString(18, ' ') + ":Logged: eva");
        form.SetRights(-1);
        form.ShowLoginInfo();
        QCOMPARE(form.StatusPanels[5]->text(), QString("Not logged in"));
        // An id without an account: logged in by id, but the line says nobody.
        form.SetRights(42);
        form.ShowLoginInfo();
        QCOMPARE(LoggedUserID, 42);
        QCOMPARE(form.StatusPanels[5]->text(), QString("Not logged in"));
        VelmarData = nullptr;
    }

    void pagesRestoreTheLeftPane()
    {
        TForm1 form;
        form.show();
        form.SetLeftPaneCollapsed(true);
        QVERIFY(form.LeftPaneCollapsed());
        form.ShowBookMarkAction->trigger();
        QCOMPARE(form.PageControl1->currentIndex(), 4);
        QVERIFY(!form.LeftPaneCollapsed());
        // The thumbnails tab and the View entry lead to the same state.
        form.PageControl1Change(3);
        QCOMPARE(form.PageControl1->currentIndex(), 3);
        form.SetLeftPaneCollapsed(true);
        form.ShowThumbAction->trigger();
        QCOMPARE(form.PageControl1->currentIndex(), 3);
        QVERIFY(!form.LeftPaneCollapsed());
    }

    void startStates()
    {
        TForm1 form;
        QVERIFY(!form.BackAction->isEnabled() && !form.ForwardAction->isEnabled());
        QVERIFY(!form.ShowDocUpdateAction->isEnabled());
        QVERIFY(!form.LogOutAction->isVisible());
        QVERIFY(form.SearchPanel->isHidden() && form.EditPanel->isHidden() && form.VertRVRuler->isHidden());
        QVERIFY(!form.PathPanel->isHidden());
        QCOMPARE(form.PageControl1->currentIndex(), 0);
        QCOMPARE(form.FindAction->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
        QCOMPARE(form.AddToHeartAction->text(), QString("Add to Heart"));
        QCOMPARE(form.AddToHeartAction->toolTip(), QString("Add to Favorites"));
        for (QAction *a : {form.CheckPointAction, form.InserCheckPointFromAction, form.TreeEditorAction,
                           form.ShowAdminPropertyAction})
            QCOMPARE(TForm1::ActionTag(a), 1);
    }

    void onlyTheUsersPageChangesRunThePageAction()
    {
        TForm1 form;
        form.SetStartupOnShow(false); // no databases here
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTabBar *bar = form.PageControl1->tabBar();
        QSignalSpy thumbs(form.ShowThumbAction, &QAction::triggered);
        QSignalSpy bookmarks(form.ShowBookMarkAction, &QAction::triggered);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
        QCOMPARE(form.PageControl1->currentIndex(), 3);
        QCOMPARE(thumbs.size(), 1);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center()); // the page already shown
        QCOMPARE(thumbs.size(), 1);
        form.SetLeftPaneCollapsed(true);
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Right); // turned by the keyboard: the pane comes back too
        QCOMPARE(form.PageControl1->currentIndex(), 4);
        QCOMPARE(bookmarks.size(), 1);
        QVERIFY(!form.LeftPaneCollapsed());
        QTest::keyClick(form.PageControl1, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form.PageControl1->currentIndex(), 3);
        QCOMPARE(thumbs.size(), 2);
        form.PageControl1->setCurrentIndex(4); // shown by the program: no action
        QCOMPARE(bookmarks.size(), 1);
    }

    void helpAndManualOpenFromTheProgramFolder()
    {
        TForm1 form;
        Shell::clearRecorded();
        form.Help2Click();
        form.NpovdaPDF1Click();
        form.Wiki1Click(); // nothing selected: nothing opens
        QCOMPARE(Shell::recorded(), QList<QUrl>({QUrl::fromLocalFile(ExecutableFolder() + "Velmar_Help.exe"),
                                                 QUrl::fromLocalFile(ExecutableFolder() + "Velmar.pdf")}));
    }
};

QTEST_MAIN(TstShell)
#include "tst_shell.moc"
