// The document tree, the loader and folder pages, the path bar and the
// back/forward queue, on the demo databases.
#include "app/Units.h"
#include "platform/CursorGuard.h"
#include "platform/Dialogs.h"
#include "platform/ModalWindows.h"
#include "platform/TerminationSignals.h"
#include "platform/VelmarError.h"
#include "platform/Shell.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/PropertyForm.h"
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include "store/Managers.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/TreePaths.h"
#include "mainwindow/PathViewer.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStatusBar>
#include <QMenu>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <csignal>

// Qt Test case that drives the main form through MainWindowFixture. Each test function builds its
// own fixture. QTest runs every slot ending in _data first and then runs the slot of the same name
// once per row it adds. The Dialogs answerer and NavigationQueue, HistoryList and HeartList are
// globals used across tests.
class TstLoader : public QObject {
    Q_OBJECT

    static void answerWith(Dialogs::Answer answer, QStringList *asked)
    {
        // Installs an answerer that records each request as "caption|text" and returns the fixed
        // answer. The lambda keeps the raw pointer, so the list must outlive every dialog shown
        // until another answerer replaces this one.
        Dialogs::setAnswerer([answer, asked](const Dialogs::Request &r) {
            asked->append(r.caption + "|" + r.text);
            return answer;
        });
    }
    // Collects the captions of the selected rows so a test can compare the search result with a
    // plain list.
    static QStringList selectedCaptions(const MainWindowFixture &f)
    {
        QStringList out;
        // selectedRows returns one index per fully selected row, in selection order, not tree
        // order.
        for (const QModelIndex &i : f.form->VirtualStringTree1->selectionModel()->selectedRows())
            out.append(f.tree()->NodeData(i)->fText);
        // Sorting makes the comparison independent of the order in which the search selected the
        // rows.
        out.sort();
        return out;
    }

private Q_SLOTS:
    // initUnits runs once before the first test function and finalizeUnits once after the last, so
    // every test runs with the units initialised.
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }

    void emptyTreeHasOnlyTheTwoRoots()
    {
        // With no STROM rows, the model still holds exactly two top-level rows: Favorites with fID
        // -1, then History with fID -2.
        MainWindowFixture f(TestEnv::Corpus::Empty);
        QCOMPARE(f.tree()->rowCount(), 2);
        const QModelIndex favorites = f.tree()->index(0, 0), history = f.tree()->index(1, 0);
        QCOMPARE(f.tree()->NodeData(favorites)->fID, -1);
        QCOMPARE(f.tree()->NodeData(favorites)->fText, QString("Favorites"));
        QCOMPARE(f.tree()->NodeData(history)->fID, -2);
        // Both roots report children even while Favorites has zero rows, so the view can show an
        // expander before any favourite exists.
        QVERIFY(f.tree()->hasChildren(favorites) && f.tree()->hasChildren(history));
        QCOMPARE(f.tree()->rowCount(favorites), 0);
    }

    void twoRowsAtOnePositionShowTheFirstAndAnEmptyLast()
    {
        MainWindowFixture f(TestEnv::Corpus::Empty);
        // Rows A and B both sit under parent 0 at PORADI 1; C hangs under A (IDPREDKA 1).
        execSql(f.data->ZConnection1, "insert into STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) values (1, 0, 1, 0, 'A')");
        execSql(f.data->ZConnection1, "insert into STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) values (2, 0, 1, 5, 'B')");
        execSql(f.data->ZConnection1, "insert into STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) values (3, 1, 1, 6, 'C')");
        f.form->RefreshTree(f.form->VirtualStringTree1);
        // Four top-level rows are expected: the row that won position 1, an empty row after it,
        // and the two roots.
        QCOMPARE(f.tree()->rowCount(), 4);
        const TMyNodeData *first = f.tree()->NodeData(f.tree()->index(0, 0));
        // Either A or B may take the shared position, so both captions are accepted.
        QVERIFY(first->fText == "A" || first->fText == "B");
        // The second row carries no caption, id 0 and the database "System".
        const QModelIndex empty = f.tree()->index(1, 0);
        QCOMPARE(f.tree()->NodeData(empty)->fText, QString());
        QCOMPARE(f.tree()->NodeData(empty)->fID, 0);
        QCOMPARE(f.tree()->NodeData(empty)->fDatabase, QString("System"));
        // A node without data lists the top-level rows as its children.
        QCOMPARE(f.tree()->rowCount(empty), 2);
        // Only A has a child (C), so the first row reports children exactly when it is A.
        QCOMPARE(f.tree()->hasChildren(f.tree()->index(0, 0)), first->fText == "A");
    }

    void focusingTheTreeOpensNothing()
    {
        // The default fixture loads the demo corpus.
        MainWindowFixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        f.form->activateWindow();
        f.form->VirtualStringTree1->setFocus(Qt::TabFocusReason);
        // The short wait lets the focus and current-row events queued by setFocus run before the
        // checks.
        QTest::qWait(20);
        QCOMPARE(NavigationQueue->Count(), 0);
        QCOMPARE(CurrentDocInfo->fDocId, -1);
        // A click does open the node.
        const QModelIndex first = f.tree()->index(0, 0);
        // A left click at the centre of the first row's rectangle opens that node, which adds one
        // queue entry captioned "Zákony".
        QTest::mouseClick(f.form->VirtualStringTree1->viewport(), Qt::LeftButton, {},
                          f.form->VirtualStringTree1->visualRect(first).center());
        QCOMPARE(NavigationQueue->Count(), 1);
        QCOMPARE(NavigationQueue->GetItemInfo()->fCaption, QString("Zákony"));
    }

    void treeSearch_data()
    {
        // The focus is "top-level caption" or "top-level/child caption", or empty for no focused
        // node.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("text");
        // The expected captions are listed in sorted order to match selectedCaptions.
        QTest::addColumn<QStringList>("found");
        // Only the focused folder's own children are searched.
        QTest::newRow("focused folder") << "Zákony" << "zák"
                                        << QStringList{"Zákon o archivnictví", "Zákon o ochraně osobních údajů",
                                                       "Zákon o správním řízení"};
        // With no focus every row is searched. Plain text matches as a prefix, so "Zákon o archiv"
        // finds both captions that start with it.
        QTest::newRow("no focus: every row") << "" << "Zákon o archiv"
                                             << QStringList{"Zákon o archivnictví", "Zákon o archivnictví (odkaz)"};
        // A leading % lets the text match inside a caption: "%(odkaz" finds only the caption
        // containing "(odkaz".
        QTest::newRow("leading % matches anywhere") << "" << "%(odkaz" << QStringList{"Zákon o archivnictví (odkaz)"};
        // A search text with an apostrophe must be treated as plain text. It matches no caption
        // and raises no error.
        QTest::newRow("a quote is just a character") << "" << "O'Brien" << QStringList{};
        // When the focused node is a document rather than a folder, nothing is searched.
        QTest::newRow("focus on a document finds nothing") << "Formuláře/Plná moc" << "P" << QStringList{};
    }
    void treeSearch()
    {
        QFETCH(QString, focus);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        MainWindowFixture f;
        if (!focus.isEmpty()) {
            // Splitting on '/' yields the top-level caption and, optionally, a child caption.
            const QStringList parts = focus.split('/');
            QModelIndex at = f.topLevel(parts[0]);
            // The loop runs only when a child caption is given. If no child matches, the focus
            // stays on the top-level node.
            for (int r = 0; parts.size() > 1 && r < f.tree()->rowCount(at); ++r)
                if (f.tree()->NodeData(f.tree()->index(r, 0, at))->fText == parts[1]) {
                    at = f.tree()->index(r, 0, at);
                    break;
                }
            // The focus is set before the search because the search limits itself to the focused
            // folder's children.
            f.form->VirtualStringTree1->setCurrentIndex(at);
        }
        // The current index is remembered to prove that the search only selects rows and never
        // moves the focus.
        const QModelIndex focusedBefore = f.form->VirtualStringTree1->currentIndex();
        f.form->FindDocInTree(f.form->VirtualStringTree1, text);
        QCOMPARE(selectedCaptions(f), found);
        QCOMPARE(f.form->VirtualStringTree1->currentIndex(), focusedBefore); // the document does not change
        // SearchAborted stays false when the search runs to its end.
        QVERIFY(!SearchAborted);
    }

    // The search reaches each match along its way down; the nodes it selects
    // are exactly those the walk through the tree finds.
    void treeSearchFindsTheNodesOfTheWalk_data()
    {
        // Rows with generated true start from the empty corpus and insert their own STROM rows.
        QTest::addColumn<bool>("generated");
        QTest::addColumn<QString>("focus"); // caption of a top-level node, or none
        QTest::addColumn<QString>("text");
        // A count of -1 means only the comparison with the walk is checked.
        QTest::addColumn<int>("count");
        QTest::newRow("demo: every row") << false << "" << "%" << -1;
        QTest::newRow("demo: prefix") << false << "" << "Z" << -1;
        QTest::newRow("demo: anywhere") << false << "" << "%o" << -1;
        QTest::newRow("demo: focused folder") << false << "Zákony" << "%" << -1;
        // Six rows are reachable: F1, F2, Sub and the three Shared rows. The orphan under 999 and
        // the two rows of the cycle hang from no root.
        QTest::newRow("generated: every row") << true << "" << "%" << 6;
        // Prefix "Shared" finds the Shared rows 10, 11 and 12. "Shared orphan" also matches the
        // prefix but has no place in the tree.
        QTest::newRow("generated: a node in two folders") << true << "" << "Shared" << 3;
        // Focused on F2, "%" finds only its single child, Shared row 11.
        QTest::newRow("generated: focused folder") << true << "F2" << "%" << 1;
        QTest::newRow("generated: nothing") << true << "" << "Nowhere" << 0;
    }
    void treeSearchFindsTheNodesOfTheWalk()
    {
        QFETCH(bool, generated);
        QFETCH(QString, focus);
        QFETCH(QString, text);
        QFETCH(int, count);
        // Generated rows need the empty corpus so that the demo rows do not mix into the counts.
        MainWindowFixture f(generated ? TestEnv::Corpus::Empty : TestEnv::Corpus::Demo);
        if (generated) {
            // F1 (Shared, Sub (Shared)), F2 (Shared); one row under a missing parent
            // and two that are each other's parent stand nowhere in the tree.
            const char *rows[] = {"1, 0, 1, 0, 'F1'",          "2, 0, 2, 0, 'F2'",
                                  "10, 1, 1, 100, 'Shared'",   "3, 1, 2, 0, 'Sub'",
                                  "12, 3, 1, 100, 'Shared'",   "11, 2, 1, 100, 'Shared'",
                                  "21, 999, 1, 102, 'Shared orphan'",
                                  "30, 31, 1, 0, 'Cycle A'",   "31, 30, 1, 0, 'Cycle B'"};
            // Each string is the value list for IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY and NAZEV,
            // in that order.
            for (const char *row : rows)
                execSql(f.data->ZConnection1,
                        QString("insert into STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) values (%1)").arg(row));
            // The model is rebuilt so it sees the inserted rows.
            f.form->RefreshTree(f.form->VirtualStringTree1);
        }
        TDocTreeView *view = f.form->VirtualStringTree1;
        if (!focus.isEmpty())
            view->setCurrentIndex(f.topLevel(focus));
        // The walk, node by node, for every row the statement finds.
        const TMyNodeData *focused = f.tree()->NodeData(view->currentIndex());
        // A parent id is passed only when a node is focused; otherwise the null pointer asks the
        // statement for matches across the whole table.
        const int parent = focused ? focused->fID : 0;
        QList<QPersistentModelIndex> walked;
        // Each id the statement returns is walked down from the current index, and every tree
        // index the walk reaches is appended to walked.
        for (int id : f.data->FindStromIDsByName(text, focused ? &parent : nullptr))
            f.form->FindTreeItem(view, id, view->currentIndex(), walked);
        // The selection is compared with the walk as sets, because the selection model has no tree
        // order.
        QSet<QPersistentModelIndex> expected(walked.begin(), walked.end());

        f.form->FindDocInTree(view, text);
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        QSet<QPersistentModelIndex> found;
        for (const QModelIndex &i : selected)
            found.insert(QPersistentModelIndex(i));
        QCOMPARE(found, expected);
        // A set hides duplicates, so the sizes are compared as well. A node the walk reached twice
        // would show up here as a mismatch.
        QCOMPARE(selected.size(), walked.size());
        // A fixed count is checked only for generated rows, whose layout the data rows describe.
        if (count >= 0)
            QCOMPARE(int(walked.size()), count);
    }

    void enterOpensTheFirstSelectedNodeFromTheSharedDatabase_data()
    {
        // Top-level rows: 0 Folder, 1 A (document 11), 2 B (document 12); -1 is the favourite.
        QTest::addColumn<QList<int>>("picked"); // in the order the user selects them
        // The expected document id, or -1 when nothing opens.
        QTest::addColumn<int>("opened");
        QTest::newRow("in tree order") << QList<int>{1, 2} << 11;
        // Picking B before A still opens A's document 11: the first selected node is taken in tree
        // order, not in the order of selection.
        QTest::newRow("lower one picked first") << QList<int>{2, 1} << 11;
        // Row 0 is the folder, and it comes first in tree order, so nothing opens even though B
        // was picked first.
        QTest::newRow("a folder first opens nothing") << QList<int>{2, 0} << -1;
        // The favourite points at document 12, added below with the database "User". The check at
        // the end still expects "System".
        QTest::newRow("a favourite of a user document") << QList<int>{-1} << 12;
    }
    void enterOpensTheFirstSelectedNodeFromTheSharedDatabase()
    {
        QFETCH(QList<int>, picked);
        QFETCH(int, opened);
        MainWindowFixture f(TestEnv::Corpus::Empty);
        execSql(f.data->ZConnection1, "insert into STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) values (1, 0, 1, 0, 'Folder')");
        execSql(f.data->ZConnection1, "insert into STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) values (2, 0, 2, 11, 'A')");
        execSql(f.data->ZConnection1, "insert into STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) values (3, 0, 3, 12, 'B')");
        // The favourite is added before the refresh so that the favourites root gets one child
        // row.
        HeartList->Add(12, "MINE", "User");
        f.form->RefreshTree(f.form->VirtualStringTree1);
        for (int row : picked) {
            // A negative row picks the first child of the favourites root instead of a top-level
            // row.
            const QModelIndex node = row < 0 ? f.tree()->index(0, 0, f.tree()->FavoritesRoot()) : f.tree()->index(row, 0);
            // Select | Rows adds to the selection without clearing it and without moving the
            // current index.
            f.form->VirtualStringTree1->selectionModel()->select(node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // The key-press handler is called directly; it opens from the current selection.
        f.form->VirtualStringTree1KeyPress();
        QCOMPARE(CurrentDocInfo->fDocId, opened);
        if (opened > 0)
            QCOMPARE(CurrentDocInfo->fdatabase, QString("System"));
    }

    void treeSearchSurvivesARefreshInBetween()
    {
        MainWindowFixture f;
        // A refresh arrives while the search lets events through.
        QTimer::singleShot(0, f.form.get(), [&f] { f.form->RefreshTree(f.form->VirtualStringTree1); });
        f.form->FindDocInTree(f.form->VirtualStringTree1, "%");
        // The search must return, and the rebuilt tree still holds more rows than the two roots.
        QVERIFY(f.tree()->rowCount() > 2);
    }

    void unsavedChangesQuestion_data()
    {
        // The answer is stored as an int so the column needs no metatype for the enum. It is cast
        // back when fetched.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opensNew");
        // Yes saves the first document and stays on it; No drops the edits and opens document 2;
        // Cancel stays without saving.
        QTest::newRow("Yes saves and stays") << int(Dialogs::Answer::Yes) << false;
        QTest::newRow("No discards and opens") << int(Dialogs::Answer::No) << true;
        QTest::newRow("Cancel stays") << int(Dialogs::Answer::Cancel) << false;
    }
    void unsavedChangesQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, opensNew);
        MainWindowFixture f;
        // A plain document passes -1 as the folder id. Folder pages pass document 0 together with
        // the folder's id and caption.
        f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false);
        // Marking the editor modified makes the next load ask about unsaved changes.
        f.form->SRichViewEdit->setModified(true);
        QStringList asked;
        answerWith(Dialogs::Answer(answer), &asked);
        f.form->LoadFromDatabase("System", 2, -1, QString(), 0, false);
        // Each answer is asked exactly once, and the expected text includes its trailing space.
        QCOMPARE(asked, QStringList{"Warning|The document has been changed! To save the document? "});
        QCOMPARE(CurrentDocInfo->fDocId, opensNew ? 2 : 1);
        // Whatever the answer, the load leaves no cursor guard, no override cursor and no
        // LoadingDocument flag behind.
        QCOMPARE(CursorGuard::depth(), 0);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(!LoadingDocument);
    }

    void folderPage()
    {
        MainWindowFixture f;
        // A prior history entry shows that a folder page adds nothing to history: the count must
        // stay 1.
        HistoryList->Add(3, "DOC003", "System");
        // Document 0 with folder id 1 and caption "Zákony" asks for a page generated from that
        // folder.
        f.form->LoadFromDatabase("System", 0, 1, "Zákony", 0, false);
        // A generated page has no document id and the default file name.
        QCOMPARE(CurrentDocInfo->fDocId, -1);
        QCOMPARE(CurrentDocInfo->fFileName, QString("bezejmena"));
        QCOMPARE(HistoryList->Count(), 1);
        const TMemItem *entry = NavigationQueue->GetItemInfo();
        // The queue entry is marked GeneratedPage, so going back to it rebuilds the page instead
        // of loading a document.
        QCOMPARE(entry->fIDAction, int(TFronta::GeneratedPage));
        QCOMPARE(entry->fCaption, QString("Zákony"));

        const RVDocument &page = f.form->SRichViewEdit->document();
        // Heading, then per child a spacer line and a bullet line with the link.
        int heading = -1;
        // The last item whose text equals the caption is taken as the heading.
        for (int i = 0; i < page.itemCount(); ++i)
            if (page.itemText(i) == "Zákony")
                heading = i;
        QVERIFY(heading >= 0);
        // The heading uses text style 2; each link item below uses style 4.
        QCOMPARE(page.item(heading)->textStyle, 2);
        QStringList tags;
        QList<int> bullets;
        for (int i = heading + 1; i < page.itemCount(); ++i) {
            if (page.item(i)->kind == RVItemKind::Bullet)
                bullets.append(page.item(i)->imageIndex);
            // Only link items carry a tag, formatted "kind:id\caption". Kind 0 is a folder with
            // its IDSTROM; kind 1 is a document with its IDDOKUMENTY.
            if (!page.itemTag(i).isEmpty()) {
                QCOMPARE(page.item(i)->textStyle, 4);
                tags.append(page.itemTag(i));
            }
        }
        // The demo ids are read from the database rather than hard-coded.
        const int novely = f.queryInt("select IDSTROM as N from STROM where NAZEV = 'Novely zákonů'");
        // Where a caption occurs twice, the lower document id is the one expected in the tag.
        const int archive = f.queryInt("select min(IDDOKUMENTY) as N from STROM where NAZEV = 'Zákon o archivnictví'");
        QCOMPARE(tags.first(), QString("0:%1\\Novely zákonů").arg(novely));
        QVERIFY(tags.contains(QString("1:%1\\Zákon o archivnictví").arg(archive)));
        QCOMPARE(bullets.first(), 1);
        QCOMPARE(bullets.last(), 28);
        // One link per child row of Zákony in the model.
        QCOMPARE(tags.size(), f.tree()->rowCount(f.topLevel("Zákony")));
    }

    void folderPageTagsKeepDocumentTitles_data()
    {
        QTest::addColumn<int>("document");
        QTest::addColumn<QString>("tag");
        // A letter outside the tags' code page: lost only in a folder tag.
        QTest::newRow("folder") << 0 << QString("0:2\\Složka ?");
        // For document 7 the tag uses the document id 7 and keeps the letter.
        QTest::newRow("document") << 7 << QString("1:7\\Složka Ж");
    }
    void folderPageTagsKeepDocumentTitles()
    {
        QFETCH(int, document);
        QFETCH(QString, tag);
        MainWindowFixture f(TestEnv::Corpus::Empty);
        execSql(f.data->ZConnection1, "insert into STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) values (1, 0, 1, 0, 'Root')");
        execSql(f.data->ZConnection1, QString("insert into STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) "
                                              "values (2, 1, 1, %1, 'Složka Ж')").arg(document));
        // The page is generated for folder 1, "Root", whose only child is row 2.
        f.form->LoadFromDatabase("System", 0, 1, "Root", 0, false);
        const RVDocument &page = f.form->SRichViewEdit->document();
        QStringList tags;
        for (int i = 0; i < page.itemCount(); ++i)
            if (!page.itemTag(i).isEmpty())
                tags.append(page.itemTag(i));
        // Exactly one link, because Root has a single child.
        QCOMPARE(tags, QStringList{tag});
    }

    void publicReadOnlyUserDocument()
    {
        MainWindowFixture f;
        // User document 2 is expected to come up with both the shared and the protect flags set.
        f.form->LoadFromDatabase("User", 2, -1, QString(), 0, false);
        QVERIFY(CurrentDocInfo->fShared && CurrentDocInfo->fProtect);
        QCOMPARE(CurrentDocInfo->fdatabase, QString("User"));
        // A shared document afterwards leaves both flags as they were.
        f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false);
        QVERIFY(CurrentDocInfo->fShared && CurrentDocInfo->fProtect);
        // A name other than "System" opens from the users' database without the public flags.
        f.form->LoadFromDatabase("user", 1, -1, QString(), 0, false);
        // The lowercase name still reaches the users' database, whose document 1 is named MOJE1.
        QCOMPARE(CurrentDocInfo->fFileName, QString("MOJE1"));
        QVERIFY(CurrentDocInfo->fShared && CurrentDocInfo->fProtect);
    }

    void favouritesRootShowsRowMinusOne()
    {
        MainWindowFixture f;
        // Making the favourites root (fID -1) current shows its page instead of a document.
        f.form->VirtualStringTree1->setCurrentIndex(f.tree()->FavoritesRoot());
        QCOMPARE(CurrentDocInfo->fDocId, -1);
        QCOMPARE(CurrentDocInfo->fFileName, QString("favorites"));
        // The favourites page adds nothing to history and is not marked as a user document.
        QCOMPARE(HistoryList->Count(), 0);
        QVERIFY(!CurrentDocInfo->UserDoc);
    }

    void backTwiceThenOpenDropsTheForwardHistory()
    {
        MainWindowFixture f;
        // Three loads leave queue positions 0, 1 and 2, for documents 1, 2 and 3.
        for (int id : {1, 2, 3})
            f.form->LoadFromDatabase("System", id, -1, QString(), 0, false);
        // Two steps back return to position 0 (document 1), with two entries ahead.
        f.form->BackAction->trigger();
        f.form->BackAction->trigger();
        QCOMPARE(CurrentDocInfo->fDocId, 1);
        QVERIFY(f.form->ForwardAction->isEnabled());
        // Opening a document from position 0 drops entries 2 and 3. Trace: [1,2,3] at position 0
        // becomes [1,4] at position 1.
        f.form->LoadFromDatabase("System", 4, -1, QString(), 0, false);
        // Each entry pairs a caption with the queue item. The stale pre-filled entry shows that
        // FillStringList replaces the list rather than appending to it.
        TFronta::TStringList entries{{"stale", nullptr}};
        NavigationQueue->FillStringList(&entries);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0], qMakePair(QStringLiteral("DOC001"), NavigationQueue->GetItem(0)));
        QCOMPARE(entries[1], qMakePair(QStringLiteral("DOC004"), NavigationQueue->GetItem(1)));
        QCOMPARE(NavigationQueue->fPosition, 1);
        QVERIFY(!f.form->ForwardAction->isEnabled());
        QVERIFY(f.form->BackAction->isEnabled());
        // The Back tooltip names the entry one position before the current one.
        QCOMPARE(f.form->BackAction->toolTip(), QString("Back : DOC001"));
    }

    void navigationMenuMarksTheCurrentEntryAndReplaysPages()
    {
        MainWindowFixture f;
        const int folder = f.queryInt("select IDSTROM as N from STROM where NAZEV = 'Zákony'");
        // The queue starts with a generated page for the Zákony folder.
        f.form->LoadFromDatabase("System", 0, folder, "Zákony", 0, false);
        f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false);
        f.form->LoadFromDatabase("System", 2, -1, QString(), 0, false);
        // After one step back the position is 1, on DOC001.
        f.form->BackAction->trigger();
        const QList<QAction *> items = f.form->HistoryPopupMenu->actions();
        QStringList captions;
        for (QAction *a : items)
            captions.append(a->text());
        // The menu lists every queue entry in queue order.
        QCOMPARE(captions, QStringList({"Zákony", "DOC001", "DOC002"}));
        for (int i = 0; i < items.size(); ++i) {
            // Only the current entry (index 1) is checked, and it alone has no icon.
            QCOMPARE(items[i]->isChecked(), i == 1);
            QCOMPARE(items[i]->icon().isNull(), i == 1);
        }
        // Choosing the folder page rebuilds it and appends nothing.
        items[0]->trigger();
        QCOMPARE(NavigationQueue->fPosition, 0);
        QCOMPARE(NavigationQueue->Count(), 3);
        QCOMPARE(CurrentDocInfo->fDocId, -1);
        const RVDocument &page = f.form->SRichViewEdit->document();
        bool heading = false;
        for (int i = 0; i < page.itemCount(); ++i)
            heading = heading || (page.itemText(i) == "Zákony" && page.item(i)->textStyle == 2);
        QVERIFY(heading);
        // At position 0 Back is disabled, and Forward names the entry at position 1.
        QVERIFY(!f.form->BackAction->isEnabled());
        QCOMPARE(f.form->ForwardAction->toolTip(), QString("Forward : DOC001"));
    }

    void favouriteOfAUserDocumentOpensFromTheUsersDatabase()
    {
        MainWindowFixture f;
        f.form->LoadFromDatabase("User", 1, -1, QString(), 0, false);
        // The add-to-favourites action is enabled only while the current document is not already a
        // favourite.
        QVERIFY(f.form->AddToHeartAction->isEnabled());
        f.form->AddToHeartAction->trigger();
        QVERIFY(!f.form->AddToHeartAction->isEnabled());
        // The new favourite keeps the database it came from, "User".
        const QModelIndex favourite = f.tree()->index(0, 0, f.tree()->FavoritesRoot());
        QCOMPARE(f.tree()->rowCount(f.tree()->FavoritesRoot()), 1);
        QCOMPARE(f.tree()->NodeData(favourite)->fText, QString("MOJE1"));
        QCOMPARE(f.tree()->NodeData(favourite)->fDatabase, QString("User"));
        // The same id in the shared database is another document.
        f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false);
        QVERIFY(f.form->AddToHeartAction->isEnabled());
        // Selecting the favourite reopens the users' document MOJE1 and disables the action again.
        f.form->VirtualStringTree1->setCurrentIndex(favourite);
        QCOMPARE(CurrentDocInfo->fdatabase, QString("User"));
        QCOMPARE(CurrentDocInfo->fFileName, QString("MOJE1"));
        QVERIFY(!f.form->AddToHeartAction->isEnabled());
    }

    void documentUnderTwoFolders()
    {
        MainWindowFixture f;
        // The document id and the IDSTROM of the link row are both read from the row captioned
        // with "(odkaz)".
        const int doc = f.queryInt("select IDDOKUMENTY as N from STROM where NAZEV = 'Zákon o archivnictví (odkaz)'");
        const int second = f.queryInt("select IDSTROM as N from STROM where NAZEV = 'Zákon o archivnictví (odkaz)'");
        // Passing the second row's IDSTROM makes the path bar follow that placement.
        f.form->LoadFromDatabase("System", doc, second, QString(), 0, false);
        auto *bar = static_cast<TPathViewer *>(f.form->AdresarkPathViewer);
        // The button is visible because the document stands under more than one folder.
        QVERIFY(bar->buttonVisible());
        const QString viaSecond = "Zákony\\Novely zákonů\\Zákon o archivnictví (odkaz)";
        QCOMPARE(bar->path(), viaSecond);
        // Each click switches to the other placement, so two clicks return to the first path.
        bar->clickButton();
        QCOMPARE(bar->path(), QString("Zákony\\Zákon o archivnictví"));
        bar->clickButton();
        QCOMPARE(bar->path(), viaSecond);

        // The first element lists the top-level rows, its own one ticked.
        bar->clickElement(0);
        QStringList siblings, ticked;
        // Collects the popup's entries and those that are ticked.
        for (QAction *a : f.form->ItemPopupMenu->actions()) {
            siblings.append(a->text());
            if (a->isChecked())
                ticked.append(a->text());
        }
        // The popup is hidden so it does not stay up after the test.
        f.form->ItemPopupMenu->hide();
        QCOMPARE(siblings.size(), 4);
        QVERIFY(siblings.contains("Formuláře"));
        QCOMPARE(ticked, QStringList{"Zákony"});
        // Choosing a folder opens its page, and the bar shows the folder's path.
        f.form->PathItemClick(f.queryInt("select IDSTROM as N from STROM where NAZEV = 'Vyhlášky'"), "Vyhlášky");
        QCOMPARE(CurrentDocInfo->fDocId, -1);
        QCOMPARE(bar->path(), QString("Vyhlášky"));
        // A folder with a single placement hides the button.
        QVERIFY(!bar->buttonVisible());
    }

    void wikiOpensTheSelectedWordEncoded()
    {
        MainWindowFixture f;
        // In recording mode Shell stores the URLs it is given so the test can read them.
        Shell::setRecording(true);
        Shell::clearRecorded();
        f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false);
        // With no selection, no URL is recorded.
        f.form->Wiki1Click(); // nothing selected
        QVERIFY(Shell::recorded().isEmpty());
        const RVDocument &doc = f.form->SRichViewEdit->document();
        int item = 0;
        // The loop skips items with empty text to reach the first text item.
        while (doc.itemText(item).isEmpty())
            ++item;
        const QString word = doc.itemText(item).section(' ', 0, 0);
        // The selection offsets here start at 1, so a word of length n spans offsets 1 to n+1
        // within the item.
        f.form->SRichViewEdit->setSelectionBounds(RVSelection{{}, item, 1, item, int(word.size()) + 1});
        f.form->Wiki1Click();
        QCOMPARE(Shell::recorded().size(), 1);
        QCOMPARE(Shell::recorded().first().toString(QUrl::FullyEncoded),
                 "https://cs.wikipedia.org/wiki/" + QString::fromLatin1(QUrl::toPercentEncoding(word)));
    }

    void editActionsFollowTheMode()
    {
        MainWindowFixture f;
        // Prava.ini is written with User=1 so that re-reading the rights keeps editing allowed.
        QFile rights(DataFolder + "Prava.ini"); // toggling edit mode reads the rights again
        QVERIFY(rights.open(QIODevice::WriteOnly));
        rights.write("[Prava]\nUser=1\n");
        rights.close();
        // SetRights(-1) comes before the load, so the load already sees the rights in force.
        f.form->SetRights(-1);
        f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false);
        QVERIFY(f.form->EditDocAction->isEnabled());
        // In view mode paste is disabled.
        QVERIFY(!srvActionsResource->rvActionPaste1->isEnabled());
        // Edit mode makes the editor writable, enables paste, renames the action and swaps the
        // path panel for the edit panel.
        f.form->EditDocAction->trigger();
        QVERIFY(!f.form->SRichViewEdit->isReadOnly());
        QVERIFY(srvActionsResource->rvActionPaste1->isEnabled());
        QCOMPARE(f.form->EditDocAction->text(), QString("Close-editing"));
        QVERIFY(f.form->PathPanel->isHidden() && !f.form->EditPanel->isHidden());
        // A second trigger leaves edit mode and restores every state checked above.
        f.form->EditDocAction->trigger();
        QVERIFY(f.form->SRichViewEdit->isReadOnly());
        QVERIFY(!srvActionsResource->rvActionPaste1->isEnabled());
        QVERIFY(!srvActionsResource->rvActionOpen1->isEnabled()); // a file replaces only a document being edited
        QVERIFY(srvActionsResource->rvActionExport1->isEnabled());  // export and print work in view mode too
        QCOMPARE(f.form->EditDocAction->text(), QString("Edit Document"));
    }

    void damagedBodyShowsItsSoundPartReadOnlyWithAMessage()
    {
        MainWindowFixture f;
        // RightsLevel 1 would normally allow editing, so the disabled actions below come from the
        // damage alone.
        RightsLevel = 1;
        RVDocument doc;
        doc.addText("Sound paragraph", 0, 0);
        doc.addText("Lost paragraph", 0, 0);
        const QByteArray body = doc.saveBody();
        DbQuery q(f.data->ZConnection1);
        q.setSql("update DOKUMENTY set RTF=:B where IDDOKUMENTY=1")
            .bindBlob("B", body.left(body.indexOf("Lost")))
            .exec();
        QStringList asked;
        answerWith(Dialogs::Answer::Ok, &asked);
        f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false);
        // Only the first paragraph survives, and one message mentions the damage.
        QCOMPARE(f.form->SRichViewEdit->document().itemText(0), QString("Sound paragraph"));
        QCOMPARE(f.form->SRichViewEdit->document().itemCount(), 1);
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().contains("damaged"));
        // A damaged body cannot be edited or saved, which keeps the truncated text from replacing
        // the stored one.
        QVERIFY(!f.form->EditDocAction->isEnabled());
        QVERIFY(!f.form->SaveAction->isEnabled());

        asked.clear();
        // An intact document afterwards asks nothing and allows editing again, so the damaged
        // state does not carry over.
        f.form->LoadFromDatabase("System", 2, -1, QString(), 0, false);
        QVERIFY(asked.isEmpty());
        QVERIFY(f.form->EditDocAction->isEnabled());
    }

    // A body that takes a while to show: 3000 paragraphs shown 5 at a time, each
    // slice made slower still by the test.
    static QByteArray storeLongBody(MainWindowFixture &f)
    {
        RVDocument doc;
        for (int i = 0; i < 3000; ++i)
            doc.addText(QStringLiteral("Paragraph %1 of a long document.").arg(i), 0, 0);
        const QByteArray body = doc.saveBody();
        DbQuery q(f.data->ZConnection1);
        q.setSql("update DOKUMENTY set RTF=:B where IDDOKUMENTY=1").bindBlob("B", body).exec();
        // With slices of 5, the 3000 paragraphs load in up to 600 steps.
        f.form->SRichViewEdit->setLoadSlice(5);
        return body;
    }

    // Reads back document 1's stored body so a test can check that nothing overwrote it.
    static QByteArray storedBody(MainWindowFixture &f)
    {
        DbQuery q(f.data->ZConnection1);
        q.setSql("select RTF from DOKUMENTY where IDDOKUMENTY=1").open();
        return q.asBytes("RTF");
    }

    void longLoadShowsProgressAndEscLeavesItReadOnly()
    {
        MainWindowFixture f;
        RightsLevel = 1;
        const QByteArray body = storeLongBody(f);
        f.form->show();
        SRichViewEdit *editor = f.form->SRichViewEdit;
        QElapsedTimer since;
        QStringList status;
        bool escSent = false;
        // Each progress signal sleeps 2 ms and records the status bar. After 500 ms it posts one
        // Escape key press, which is handled when the loader next lets events through.
        connect(editor, &SRichViewEdit::loadProgress, this, [&](qint64, qint64) {
            QTest::qSleep(2);
            status << f.form->stat1->currentMessage();
            if (!escSent && since.elapsed() > 500) {
                escSent = true;
                QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            }
        });
        QStringList asked;
        answerWith(Dialogs::Answer::Ok, &asked);
        since.start();
        // The load still reports success when it is stopped by Escape.
        QVERIFY(f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false));
        QVERIFY(escSent);
        QVERIFY(!editor->isLoading());
        // The first progress shows no status, while a later one shows a percentage.
        QVERIFY(status.first().isEmpty()); // nothing said in the first moment
        QVERIFY2(status.last().contains("%"), qPrintable(status.last()));
        QVERIFY(f.form->stat1->currentMessage().isEmpty());
        // Fewer than 3000 blocks shows the load really stopped part-way.
        QVERIFY(editor->textDocument()->blockCount() < 3000);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains("stopped"), qPrintable(asked.first()));
        QVERIFY(!f.form->EditDocAction->isEnabled());
        QVERIFY(!f.form->SaveAction->isEnabled());
        // A partial document cannot be saved; the byte comparison proves the stored body is
        // untouched.
        QVERIFY(!f.form->CanSaveDocument());
        f.form->SaveActionExecute();
        QCOMPARE(storedBody(f), body);

        // The next document loads whole and may be edited.
        disconnect(editor, &SRichViewEdit::loadProgress, this, nullptr);
        asked.clear();
        f.form->LoadFromDatabase("System", 2, -1, QString(), 0, false);
        QVERIFY(asked.isEmpty());
        QVERIFY(f.form->EditDocAction->isEnabled());
    }

    // SIGTERM while a long load goes on: the load stops and the window closes
    // at once, with no question about the stopped load left open.
    void signalDuringALoadEndsWithoutAQuestion()
    {
        MainWindowFixture f;
        storeLongBody(f);
        f.form->show();
        // The termination signals are installed and connected to the form, so SIGTERM reaches
        // TerminationRequested.
        TerminationSignals termination;
        QVERIFY(termination.Install());
        connect(&termination, &TerminationSignals::Received, f.form.get(), &TForm1::TerminationRequested);
        // The empty answerer brings back the real message boxes, which a leftover question would
        // keep open.
        Dialogs::setAnswerer({}); // the real boxes: one left open would stay open
        QTimer::singleShot(5000, [] { CloseModalWindows(); }); // fails the test instead of hanging it
        QElapsedTimer since;
        bool signalled = false;
        // The first progress signal raises SIGTERM once and starts the timer.
        connect(f.form->SRichViewEdit, &SRichViewEdit::loadProgress, this, [&](qint64, qint64) {
            if (!signalled) {
                signalled = true;
                since.start();
                ::raise(SIGTERM);
            }
        });
        f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false);
        QVERIFY(signalled);
        // The window must hide within a second of the signal.
        QTRY_VERIFY_WITH_TIMEOUT(!f.form->isVisible(), 1000);
        QVERIFY(since.elapsed() < 1000);
        QVERIFY(!ModalWindowOpen());
        disconnect(f.form->SRichViewEdit, &SRichViewEdit::loadProgress, this, nullptr);
        // Dialogs is global and outlives the fixture, so an answerer is installed again for later
        // tests.
        Dialogs::setAnswerer([](const Dialogs::Request &) { return Dialogs::Answer::Ok; });
    }

    // Another open while a load goes on is refused; a close waits for the load
    // to stop and then closes.
    void openAndCloseDuringALoadAreSafe()
    {
        MainWindowFixture f;
        storeLongBody(f);
        f.form->show();
        SRichViewEdit *editor = f.form->SRichViewEdit;
        int progress = 0;
        // An optional separates "never called" from a refused open that returned false.
        std::optional<bool> secondOpen;
        connect(editor, &SRichViewEdit::loadProgress, this, [&](qint64, qint64) {
            // At the third progress step the form tries a second open and a close while the first
            // load is still running.
            if (++progress == 3) {
                secondOpen = f.form->LoadFromDatabase("System", 2, -1, QString(), 0, false);
                f.form->close();
            }
        });
        QStringList asked;
        answerWith(Dialogs::Answer::Ok, &asked);
        f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false);
        // The second open is refused and returns false.
        QCOMPARE(secondOpen, std::optional<bool>(false));
        QVERIFY(!editor->isLoading());
        // The close waits: right after the load the window is still shown, and it hides only once
        // events are processed.
        QVERIFY(f.form->isVisible()); // not while the loader was still at work
        QTRY_VERIFY(!f.form->isVisible());
        // The refused open left document 1 current.
        QCOMPARE(CurrentDocInfo->fDocId, 1);
    }

    void zoomListAndEditorStayInStep()
    {
        MainWindowFixture f;
        // Combo index 1 sets 50 percent.
        f.form->cmbZoomChange(1);
        QCOMPARE(qRound(f.form->SRichViewEdit->zoomPercent()), 50);
        f.form->LoadFromDatabase("System", 2, -1, QString(), 0, false); // the loader keeps the zoom
        QCOMPARE(qRound(f.form->SRichViewEdit->zoomPercent()), 50);
        // The combo follows the editor, both for a zoom mode and for a percentage set directly.
        f.form->SRichViewEdit->setZoomMode(RVZoomMode::FullPage);
        QCOMPARE(f.form->cmbZoom->currentIndex(), 8);
        f.form->SRichViewEdit->setZoomPercent(200);
        QCOMPARE(f.form->cmbZoom->currentText(), QString("200"));
    }

    void closingAsksAboutUnsavedEdits_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Cancel keeps the window") << int(Dialogs::Answer::Cancel) << false;
        QTest::newRow("No closes") << int(Dialogs::Answer::No) << true;
        // The fixture cancels the save dialog: the unsaved edits keep the window open.
        QTest::newRow("Yes, save cancelled: stays") << int(Dialogs::Answer::Yes) << false;
        QTest::newRow("Yes, saved: closes") << int(Dialogs::Answer::Yes) << true;
    }
    void closingAsksAboutUnsavedEdits()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        MainWindowFixture f;
        f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false);
        f.form->show();
        QStringList asked;
        answerWith(Dialogs::Answer(answer), &asked);
        // With nothing unsaved, the first close succeeds without any question.
        QVERIFY(f.form->close()); // nothing unsaved: no question
        QVERIFY(asked.isEmpty());
        f.form->show();
        // The row that really saves is told apart from the other Yes row by its data tag.
        if (QString(QTest::currentDataTag()) == "Yes, saved: closes") {
            f.form->SetRights(1); // a logged-in user saves a personal copy
            // The property dialog runner clicks OK, so the save goes ahead.
            SetPropertyDialogRunner([](TPropertyForm &d) { d.OKButton->click(); });
        }
        f.form->SRichViewEdit->setModified(true);
        QCOMPARE(f.form->close(), closes);
        // Each row asks exactly one question.
        QCOMPARE(asked.size(), 1);
    }

    // Yes, and the save fails: the window stays with the edits and nothing is
    // written; when it really closes, the lists and options are written.
    void aFailedSaveAtCloseKeepsTheWindow()
    {
        MainWindowFixture f;
        QFile rights(DataFolder + "Prava.ini");
        QVERIFY(rights.open(QIODevice::WriteOnly));
        rights.write("[Prava]\nUser=1\n");
        rights.close();
        f.form->SetRights(1);
        LoadManagerList();
        f.form->LoadFromDatabase("System", 5, -1, QString(), 0, false);
        f.form->show();
        // Editing and inserting "x" mark the document modified.
        f.form->SetEditMode(true);
        f.form->SRichViewEdit->insertText("x");
        // The database refuses the save.
        execSql(f.data->ZConnection1, "CREATE EXCEPTION E_NO_SAVE 'no save'");
        // The trigger raises the exception on every update of DOKUMENTY, so the save fails inside
        // the database.
        execSql(f.data->ZConnection1, "CREATE TRIGGER T_NO_SAVE FOR DOKUMENTY BEFORE UPDATE AS BEGIN "
                                      "EXCEPTION E_NO_SAVE; END");
        // The dialog is filled in and confirmed, so the failure comes from the database and not
        // from a cancelled dialog.
        SetPropertyDialogRunner([](TPropertyForm &d) {
            d.FileNameEdit->setText(QStringLiteral("renamed"));
            d.DatabaseComboBox->setCurrentText("System");
            d.ManagersComboBox->setCurrentIndex(0);
            d.DatabaseComboBoxChange();
            d.OKButton->click();
        });
        QStringList asked;
        answerWith(Dialogs::Answer::Yes, &asked);
        // A favourite gives HeartList content to write.
        HeartList->Add(5, "favourite", "System");
        const QStringList written{"HeartList.ini", "HistoryList.ini", "Option.ini"};
        // Removing the files first lets their reappearance prove they were written at the real
        // close.
        for (const QString &name : written)
            QFile::remove(DataFolder + name);
        // The failed save keeps the window open, with the edits and without writing the files.
        QVERIFY(!f.form->close());
        QVERIFY(f.form->isVisible());
        QVERIFY(f.form->SRichViewEdit->isModified());
        QVERIFY(f.form->SRichViewEdit->document().plainText().contains("x"));
        for (const QString &name : written)
            QVERIFY(!QFile::exists(DataFolder + name));

        // Answering No drops the edits, so the window closes and the three files are written.
        answerWith(Dialogs::Answer::No, &asked);
        QVERIFY(f.form->close());
        for (const QString &name : written)
            QVERIFY2(QFile::exists(DataFolder + name), qPrintable(name));
    }

    void failedLoadLeavesTheRecord()
    {
        MainWindowFixture f;
        f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false);
        // Dropping HISTORIE on the second connection makes the user load fail after its first
        // statement.
        execSql(f.data->ZConnection2, "drop table HISTORIE"); // the second statement of a user load fails
        QVERIFY_THROWS_EXCEPTION(DatabaseError, f.form->LoadFromDatabase("User", 1, -1, QString(), 0, false));
        // After the exception the previous record is intact, with no loading flag and no cursor
        // guard left.
        QCOMPARE(CurrentDocInfo->fDocId, 1);
        QCOMPARE(CurrentDocInfo->fFileName, QString("DOC001"));
        QCOMPARE(CurrentDocInfo->fdatabase, QString("System"));
        QVERIFY(!LoadingDocument);
        QCOMPARE(CursorGuard::depth(), 0);
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstLoader)
#include "tst_loader.moc"
