// The main window's frame, rights level and login line.
#include "app/Units.h"
#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/PaneSplitter.h"
#include "mainwindow/StyleSheetIni.h"
#include "mainwindow/PathViewer.h"
#include "mainwindow/Rights.h"
#include "platform/IniFile.h"
#include "platform/Shell.h"
#include "platform/richview/RVStyle.h"
#include "platform/richview/RVRuler.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

// Qt Test cases for the main window TForm1. Many of them set process-wide globals (DataFolder,
// ProgramFolder, VelmarData, RightsLevel, LoggedUserID, CurrentDocInfo, the language), so each
// test resets what it changed before the next one reads it.
class TstShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test. Recording lets the help test read what would be opened from
    // Shell::recorded() and Shell::recordedPrograms().
    void initTestCase()
    {
        initUnits();
        Shell::setRecording(true);
    }
    // Pairs with initUnits() in initTestCase, after the last test.
    void cleanupTestCase() { finalizeUnits(); }

    // Each row is the Prava.ini content and the RightsLevel it should give. RightsLevel is a byte
    // (see the cast in editPermission), so 257 wraps to 257 − 256 = 1. A non-numeric or missing
    // User key gives 0. An empty content writes no file at all.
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
    // SetRights(-1) reads the rights file from DataFolder, logs nobody in, and sets which actions
    // are visible.
    void rightsFileValues()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, level);
        TestEnv env;
        // TForm1 reads Prava.ini from this global, so it must point at the fresh folder before the
        // form is built.
        DataFolder = env.dataFolder();
        // An empty row stands for "no file", so nothing is created.
        if (!content.isEmpty()) {
            QFile f(DataFolder + "Prava.ini");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        TForm1 form;
        // -1 means nobody is logged in; LoggedUserID must stay -1 whatever the level.
        form.SetRights(-1);
        QCOMPARE(int(RightsLevel), level);
        QCOMPARE(LoggedUserID, -1);
        // Only level 1 shows the four actions that need full rights.
        for (QAction *a : {form.CheckPointAction, form.InserCheckPointFromAction, form.TreeEditorAction,
                           form.ShowAdminPropertyAction})
            QCOMPARE(a->isVisible(), level == 1);
        // Login and Save stay visible at every level, unlike the four actions above.
        QVERIFY(form.LoginAction->isVisible() && form.SaveAction->isVisible());
    }

    // Columns are rights level, logged-in id (-1 for none), database name, document owner, shared
    // flag, read-only flag and the expected answer. Level 1 allows editing in every row, even with
    // nobody logged in. At level 0 it depends on owner and flags. A shared, writable document of
    // another user (row "another's writable public user document") may be edited.
    void editPermission_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("mayEdit");
        QTest::newRow("full rights, nobody logged in") << 1 << -1 << "User" << 7 << false << true << true;
        QTest::newRow("full rights, another's private document") << 1 << 3 << "User" << 7 << false << false << true;
        QTest::newRow("nobody logged in") << 0 << -1 << "System" << 0 << false << false << false;
        QTest::newRow("shared document") << 0 << 3 << "System" << 1 << false << true << true;
        QTest::newRow("own read-only user document") << 0 << 3 << "User" << 3 << true << true << true;
        QTest::newRow("own private user document") << 0 << 3 << "User" << 3 << false << false << true;
        QTest::newRow("another's read-only user document") << 0 << 3 << "User" << 7 << true << true << false;
        QTest::newRow("another's writable public user document") << 0 << 3 << "User" << 7 << true << false << true;
        // Not public: it keeps its owner's rights.
        QTest::newRow("another's private user document") << 0 << 3 << "User" << 7 << false << false << false;
        QTest::newRow("name only differs in case") << 0 << 3 << "user" << 7 << false << true << true;
        // Level 2 behaves like 0 here, as it does for the visible actions in rightsFileValues.
        QTest::newRow("rights level 2 grants nothing") << 2 << -1 << "System" << 0 << false << false << false;
    }
    // Sets the globals directly instead of going through a rights file, so each combination is
    // checked in isolation.
    void editPermission()
    {
        QFETCH(int, rights);
        QFETCH(int, user);
        QFETCH(QString, database);
        QFETCH(int, owner);
        QFETCH(bool, shared);
        QFETCH(bool, readOnly);
        QFETCH(bool, mayEdit);
        TForm1 form;
        RightsLevel = static_cast<std::uint8_t>(rights);
        LoggedUserID = user;
        CurrentDocInfo->fdatabase = database;
        CurrentDocInfo->fManagerID = owner;
        CurrentDocInfo->fShared = shared;
        CurrentDocInfo->fProtect = readOnly;
        QCOMPARE(form.IsPossibleEditDocuments(0), mayEdit);
        // Resets the process-wide state so later rows and tests start with no rights, no user and
        // a default document record. The two flags are also cleared explicitly, besides Assign.
        RightsLevel = 0;
        LoggedUserID = -1;
        CurrentDocInfo->Assign(TDocInfo_());
        CurrentDocInfo->fShared = CurrentDocInfo->fProtect = false;
    }

    // insert holds SQL values for USERNAME, TITULPRED, PRIJMENI, JMENO and TITULZA. The expected
    // name joins the titles and names with single spaces, so empty titles leave a leading and a
    // trailing blank. With surname and first name both empty, the user name is shown instead, even
    // when a title is given. In SQL, '' inside a literal stands for one quote, giving o'neil.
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
        // The shown name comes back through the out parameter.
        GetManagerDisplayName(data->ZConnection2, 5, shown);
        QCOMPARE(shown, name);
        // An unknown id and -1 must both overwrite the name left in shown from the call above with
        // an empty string, not keep it.
        GetManagerDisplayName(data->ZConnection2, 99, shown);
        QCOMPARE(shown, QString());
        GetManagerDisplayName(data->ZConnection2, -1, shown);
        QCOMPARE(shown, QString());
    }

    void loginLine()
    {
        TestEnv env;
        auto data = env.connect();
        // The login line looks the account up through this global.
        VelmarData = data.get();
        DataFolder = env.dataFolder();
        execSql(data->ZConnection2, "insert into SPRAVCI (IDSPRAVCI, USERNAME) values (3, 'eva')");
        TForm1 form;
        form.SetRights(3);
        form.ShowLoginInfo();
        // Panel 5 of the status bar holds the login line.
        QCOMPARE(form.StatusPanels[5]->text(), QString("Logged: eva"));
        form.SetRights(-1);
        form.ShowLoginInfo();
        QCOMPARE(form.StatusPanels[5]->text(), QString("Not logged in"));
        // An id without an account: logged in by id, but the line says nobody.
        form.SetRights(42);
        form.ShowLoginInfo();
        QCOMPARE(LoggedUserID, 42);
        QCOMPARE(form.StatusPanels[5]->text(), QString("Not logged in"));
        // Cleared so later tests do not reach this test's connection through the global.
        VelmarData = nullptr;
    }

    // Each row is a zoom percent set on the editor and the list entry expected to be selected (""
    // for none). Rounding is half to even: 150.5 gives 150, 49.5 gives 50, and 74.5 gives 74,
    // which matches no entry.
    void zoomListFollowsTheEditor_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("selected");
        QTest::newRow("200 is listed") << 200.0 << "200";
        QTest::newRow("125 is not listed") << 125.0 << "";
        QTest::newRow("half rounds to even: down") << 150.5 << "150";
        QTest::newRow("half rounds to even: up") << 49.5 << "50";
        QTest::newRow("half below a listed value") << 74.5 << "";
    }
    void zoomListFollowsTheEditor()
    {
        QFETCH(double, percent);
        QFETCH(QString, selected);
        TForm1 form;
        form.SRichViewEdit->setZoomPercent(500); // a selection that must not stay behind
        QCOMPARE(form.cmbZoom->currentText(), QString("500"));
        form.SRichViewEdit->setZoomPercent(percent);
        // A negative index means nothing is selected; it is compared as an empty string.
        QCOMPARE(form.cmbZoom->currentIndex() < 0 ? QString() : form.cmbZoom->currentText(), selected);
        // Choosing from the list sets a custom zoom and the list stays on it.
        form.cmbZoomChange(4);
        QCOMPARE(form.SRichViewEdit->zoomPercent(), 150.0);
        QCOMPARE(form.SRichViewEdit->zoomMode(), RVZoomMode::Custom);
        QCOMPARE(form.cmbZoom->currentText(), QString("150"));
    }

    // A page action reopens a collapsed left pane as well as turning to its page: bookmarks go to
    // page 4, thumbnails to page 3.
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

    // The splitter's arrows move the border: minimize or maximize the left pane,
    // and from either end back to the pane's width.
    void splitterButtons()
    {
        TForm1 form;
        // Keeps the startup work from running when the window is shown.
        form.SetStartupOnShow(false);
        form.show();
        // The splitter has real sizes only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TPaneSplitter *splitter = form.JvNetscapeSplitter1;
        QCOMPARE(splitter->handleWidth(), 12);
        // The pane's width before any click is the width that both restore clicks must bring back.
        const int width = splitter->sizes().value(0);
        QVERIFY(width > 0);
        QTest::mouseClick(splitter->MinimizeButton(), Qt::LeftButton);
        QVERIFY(splitter->Minimized() && form.LeftPaneCollapsed());
        QTest::mouseClick(splitter->MaximizeButton(), Qt::LeftButton);
        QCOMPARE(splitter->sizes().value(0), width);
        QTest::mouseClick(splitter->MaximizeButton(), Qt::LeftButton);
        QVERIFY(splitter->Maximized() && !splitter->Minimized());
        QTest::mouseClick(splitter->MinimizeButton(), Qt::LeftButton);
        QCOMPARE(splitter->sizes().value(0), width);
        // A page action leaves the pane neither maximized nor minimized.
        QTest::mouseClick(splitter->MaximizeButton(), Qt::LeftButton);
        form.ShowThumbAction->trigger();
        QVERIFY(!splitter->Maximized() && !splitter->Minimized());
        // The right pane is not squeezed to zero when the page action ends the maximized state.
        QVERIFY(splitter->sizes().value(1) > 0);
    }

    // The bar's edit feeds the quick search, but only with editing on (off by default).
    void editedPathGoesToTheQuickSearch()
    {
        TForm1 form;
        form.SearchEdit->setText("kept");
        // With editing off, the path bar's edit leaves the search text as it was.
        form.PathBar()->editPath("Zákony\\Trestní");
        QCOMPARE(form.SearchEdit->text(), QString("kept"));
        form.PathBar()->setEditing(true);
        form.PathBar()->editPath("Zákony\\Trestní");
        QCOMPARE(form.SearchEdit->text(), QString("Zákony\\Trestní"));
    }

    // Style.ini replaces the editor's style sheet only when it reads whole.
    void loadRVStyle_data()
    {
        QTest::addColumn<QString>("change"); // "key=value" written over the saved sheet; "none": no file
        QTest::addColumn<bool>("loaded");
        QTest::newRow("whole sheet") << "TextStyle0Size=17" << true;
        QTest::newRow("no file") << "none" << false;
        QTest::newRow("size not a number") << "TextStyle0Size=big" << false;
        QTest::newRow("colour not a colour") << "TextStyle0Color=#zz" << false;
        QTest::newRow("fixed styles missing") << "TextStyleCount=1" << false;
        // A count far beyond the entries written also makes the file be rejected.
        QTest::newRow("huge count") << "TextStyleCount=2000000000" << false;
    }
    void loadRVStyle()
    {
        QFETCH(QString, change);
        QFETCH(bool, loaded);
        // Style.ini is read from ProgramFolder. The guard restores it even when a check returns
        // early.
        QTemporaryDir folder;
        const QString saved = ProgramFolder;
        ProgramFolder = folder.path() + '/';
        auto restore = qScopeGuard([saved] { ProgramFolder = saved; });
        TForm1 form;
        const RVStyle before = form.SRichViewEdit->styleSheet();
        if (change != "none") {
            TIniFile ini(folder.filePath("Style.ini"));
            // The whole current sheet is written first, so the file differs from the sheet in
            // force only in the one key changed below. For example, "TextStyle0Size=17" splits
            // into key TextStyle0Size and value 17.
            StyleSheetIni::Write(before, ini, "Style");
            ini.WriteString("Style", change.section('=', 0, 0), change.section('=', 1));
        }
        form.LoadRVStyle();
        form.SaveRVStyle(); // does nothing
        // A file that reads whole gives size 17. A rejected one leaves the text styles exactly as
        // they were, with no partial load.
        if (loaded)
            QCOMPARE(form.SRichViewEdit->styleSheet().textStyles()[0].sizePt, 17.0);
        else
            QVERIFY(form.SRichViewEdit->styleSheet().textStyles() == before.textStyles());
        // Paragraph styles never change, since only text-style keys are altered.
        QCOMPARE(form.SRichViewEdit->styleSheet().paraStyles(), before.paraStyles());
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
        // These five actions carry tag 1, one more than the four that rightsFileValues checks for
        // visibility.
        for (QAction *a : {form.CheckPointAction, form.InserCheckPointFromAction, form.TreeEditorAction,
                           form.ShowAdminPropertyAction, form.ConvertOldLinksAction})
            QCOMPARE(TForm1::ActionTag(a), 1);
        // ConvertOldLinksAction sits in the Setup1 menu.
        QVERIFY(form.Setup1->actions().contains(form.ConvertOldLinksAction));
    }

    // Only the user's tab changes, by mouse or keyboard, fire the page action. Clicking the page
    // already shown, or a change made by the program, fires none.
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
        // Ctrl+Shift+Backtab turns back from page 4 to 3. It counts as the user's change and fires
        // the thumbnails action a second time.
        QTest::keyClick(form.PageControl1, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form.PageControl1->currentIndex(), 3);
        QCOMPARE(thumbs.size(), 2);
        form.PageControl1->setCurrentIndex(4); // shown by the program: no action
        QCOMPARE(bookmarks.size(), 1);
    }

    // Each row gives the program language, the code passed to the help program after --lang, and
    // that language's manual. For Czech the manual is Velmar.pdf itself, so both manual paths
    // below are the same file.
    void helpAndManualOpenInTheProgramsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("manual");
        QTest::newRow("Czech") << "Czech" << "cs" << "Velmar.pdf";
        QTest::newRow("Slovak") << "Slovak" << "sk" << "Velmar_SK.pdf";
        QTest::newRow("English") << "English (US)" << "en" << "Velmar_EN.pdf";
    }
    void helpAndManualOpenInTheProgramsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, code);
        QFETCH(QString, manual);
        TestEnv env;
        TForm1 form;
        const QString before = LanguageAt(CurrentLanguageIndex()).LanguageName;
        SetCurrentLanguage(language);
        // Restores the language that was in force, even if a check fails.
        auto restore = qScopeGuard([&] { SetCurrentLanguage(before); });
        const QString help = ExecutableFolder() + "Velmar_Help";
        const QString czechManual = ExecutableFolder() + "Velmar.pdf";
        const QString languageManual = ExecutableFolder() + manual;
        // Missing: each says which file it misses, nothing is started or opened.
        TestEnv::shownMessages().clear();
        Shell::clearRecorded();
        form.Help2Click();
        form.NpovdaPDF1Click();
        QVERIFY(Shell::recorded().isEmpty());
        QVERIFY(Shell::recordedPrograms().isEmpty());
        // With both manuals missing, the message names the Czech one, not the language's own.
        QCOMPARE(TestEnv::shownMessages(), QStringList({GetLangMessage(Lang_FileNotFound) + help,
                                                        GetLangMessage(Lang_FileNotFound) + czechManual}));

        QStringList files{help, czechManual};
        // Removes every file the test created, including the language manual added later, even
        // when a check fails.
        auto removeFiles = qScopeGuard([&] {
            for (const QString &file : std::as_const(files))
                QFile::remove(file);
        });
        auto create = [](const QString &file) {
            QFile f(file);
            return f.open(QIODevice::WriteOnly);
        };
        QVERIFY(create(help) && create(czechManual));
        // Only the Czech manual there: it stands in for the language's own.
        form.NpovdaPDF1Click();
        files.append(languageManual);
        QVERIFY(create(languageManual));
        // The help program is started with the language code. The manual now opens in the
        // language's own file.
        form.Help2Click();
        form.NpovdaPDF1Click();
        form.Wiki1Click(); // nothing selected: nothing opens
        QCOMPARE(Shell::recordedPrograms(), QList<QStringList>({{help, "--lang", code}}));
        QCOMPARE(Shell::recorded(),
                 QList<QUrl>({QUrl::fromLocalFile(czechManual), QUrl::fromLocalFile(languageManual)}));
    }
};

// Generates main() for this class. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TstShell)
#include "tst_shell.moc"
