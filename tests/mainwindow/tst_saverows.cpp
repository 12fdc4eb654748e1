// A save writes the row the user is editing: the record changes only with the
// document actually loaded, an id is reused only in its own database, a
// history version keeps its row, history acts only on shared documents.
#include "app/Units.h"
#include "mainwindow/DocListView.h"
#include "mainwindow/PropertyForm.h"
#include "mainwindow/Fronta.h"
#include "mainwindow/FullTextSearch.h"
#include "mainwindow/SearchResultModel.h"
#include "mainwindow/UniformListView.h"
#include "platform/Dialogs.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Managers.h"
#include "tests/mainwindow/EditingHelpers.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

using namespace EditingHelpers;

QString plainOf(const DbConnection &c, int id)
{
    DbQuery q(c);
    q.setSql("select PLAINTEXT from DOKUMENTY where IDDOKUMENTY = :ID").bind("ID", id).open();
    return q.asString("PLAINTEXT");
}

int count(const DbConnection &c) { return queryInt(c, "select count(*) as N from DOKUMENTY"); }

void answerAlways(Dialogs::Answer answer)
{
    Dialogs::setAnswerer([answer](const Dialogs::Request &) { return answer; });
}

// The ways a document is opened whose callers used to set the user-document flag first.
enum class OpenPath { Tree, SharedList, UserList, SearchHit };

QModelIndex firstDocumentNode(MainWindowFixture &f)
{
    const QModelIndex folder = f.tree()->index(0, 0);
    for (int r = 0; r < f.tree()->rowCount(folder); ++r) {
        const QModelIndex node = f.tree()->index(r, 0, folder);
        if (f.tree()->NodeData(node)->fDocID > 0)
            return node;
    }
    return {};
}

void openBy(MainWindowFixture &f, OpenPath path, const QString &database, int id)
{
    switch (path) {
    case OpenPath::Tree:
        f.form->VirtualStringTree1->selectionModel()->setCurrentIndex(firstDocumentNode(f),
                                                                      QItemSelectionModel::ClearAndSelect);
        break;
    case OpenPath::SharedList:
    case OpenPath::UserList: {
        const bool user = path == OpenPath::UserList;
        TDocListView *list = user ? f.form->UserDocListView : f.form->DocListView;
        // A list of that one row.
        list->Rows().Fill(std::make_unique<TDocListCursor>(
            user ? f.data->ZConnection2 : f.data->ZConnection1,
            QStringList{QStringLiteral("select %1 as IdDokumenty from rdb$database").arg(id)}, [](const DbQuery &q) {
                TDocListRow row;
                row.Caption = QStringLiteral("doc");
                row.DocID = q.asInt(QStringLiteral("IdDokumenty"));
                row.SubItems << QString::number(row.DocID);
                return row;
            }));
        list->SetCurrentRow(0);
        if (path == OpenPath::UserList)
            f.form->UserDocListViewDblClick();
        else
            f.form->DocListView2DblClick();
        break;
    }
    case OpenPath::SearchHit: {
        TSearchHit hit;
        hit.Database = database;
        hit.DocID = id;
        TForm1::AddSearchResult(*f.form->SearchResults, {hit});
        f.form->ListView2->setCurrentIndex(f.form->SearchResults->index(0, 0));
        f.form->ListView2DblClick();
        break;
    }
    }
}


// A private user document of account Owner with the body of shared document 7
// (which has the checkpoint "Odstavec 1").
int addUserDocument(MainWindowFixture &f, int owner)
{
    DbQuery read(f.data->ZConnection1);
    read.setSql("select RTF, PLAINTEXT from DOKUMENTY where IDDOKUMENTY = 7").open();
    const QByteArray body = read.asBytes("RTF");
    const QString plain = read.asString("PLAINTEXT");
    constexpr int id = 900;
    DbQuery q(f.data->ZConnection2);
    q.setSql("insert into DOKUMENTY (IDDOKUMENTY, FILENAME, NAZEV, IDSPRAVCI, SMAZANO, RTF, PLAINTEXT) "
             "values (900, 'mine', 'Mine', :OWNER, 0, :RTF, :PLAIN)");
    q.bind("OWNER", owner).bindBlob("RTF", body).bindText("PLAIN", plain).exec();
    return id;
}

// Ways back to a user document after another document was opened.
enum class Reopen { BookmarkEntry, PositionEntry, HistoryNode, FavouritesNode };

int entryOfKind(int kind)
{
    for (int i = NavigationQueue->Count() - 1; i >= 0; --i)
        if (NavigationQueue->GetItem(i)->fIDAction == kind)
            return i;
    return -1;
}

QModelIndex childFor(MainWindowFixture &f, const QModelIndex &root, int docId)
{
    for (int r = 0; r < f.tree()->rowCount(root); ++r) {
        const QModelIndex node = f.tree()->index(r, 0, root);
        if (f.tree()->NodeData(node)->fDocID == docId)
            return node;
    }
    return {};
}

} // namespace

class TstSaveRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }
    void cleanup() { Dialogs::setAnswerer({}); }

    // Shared document 1 and user document 1 share an id. A reader edits one,
    // opens another and answers Yes: the document in the editor is saved as it
    // is (a personal copy of the shared one, the user one in place).
    void yesSavesTheDocumentStillInTheEditor_data()
    {
        QTest::addColumn<QString>("editedDb");
        QTest::addColumn<bool>("editedUserDoc");
        QTest::addColumn<int>("path");
        QTest::addColumn<QString>("openedDb");
        QTest::newRow("shared, then user list") << "System" << false << int(OpenPath::UserList) << "User";
        QTest::newRow("shared, then user hit") << "System" << false << int(OpenPath::SearchHit) << "User";
        QTest::newRow("user, then tree") << "User" << true << int(OpenPath::Tree) << "System";
        QTest::newRow("user, then shared list") << "User" << true << int(OpenPath::SharedList) << "System";
        QTest::newRow("user, then shared hit") << "User" << true << int(OpenPath::SearchHit) << "System";
    }
    void yesSavesTheDocumentStillInTheEditor()
    {
        QFETCH(QString, editedDb);
        QFETCH(bool, editedUserDoc);
        QFETCH(int, path);
        QFETCH(QString, openedDb);
        MainWindowFixture f;
        f.form->SetRights(1); // account 1, rights 0
        QVERIFY(f.form->LoadFromDatabase(editedDb, 1, -1, QString(), 0, false, editedUserDoc));
        const QString userBefore = plainOf(f.data->ZConnection2, 1);
        const QString sharedBefore = plainOf(f.data->ZConnection1, 1);
        const int usersBefore = count(f.data->ZConnection2);
        typeInto(f, "Edited ");
        answerAlways(Dialogs::Answer::Yes);
        pressOk();
        openBy(f, OpenPath(path), openedDb, 1);

        QCOMPARE(plainOf(f.data->ZConnection1, 1), sharedBefore);
        if (editedUserDoc) {
            QCOMPARE(count(f.data->ZConnection2), usersBefore);
            QVERIFY(plainOf(f.data->ZConnection2, 1).contains("Edited"));
        } else {
            QCOMPARE(count(f.data->ZConnection2), usersBefore + 1); // a personal copy
            QCOMPARE(plainOf(f.data->ZConnection2, 1), userBefore);
        }
        QVERIFY(CurrentDocInfo->UserDoc); // both end as a user document
        QVERIFY(!f.form->SRichViewEdit->isModified());
    }

    // Cancel: record, editor and the tree's current node stay as they were.
    void cancelLeavesRecordEditorAndTree_data()
    {
        QTest::addColumn<int>("path");
        QTest::newRow("tree") << int(OpenPath::Tree);
        QTest::newRow("user list") << int(OpenPath::UserList);
        QTest::newRow("search hit") << int(OpenPath::SearchHit);
    }
    void cancelLeavesRecordEditorAndTree()
    {
        QFETCH(int, path);
        MainWindowFixture f;
        f.form->SetRights(1);
        const QModelIndex folder = f.tree()->index(0, 0);
        f.form->VirtualStringTree1->selectionModel()->setCurrentIndex(folder, QItemSelectionModel::ClearAndSelect);
        const int docId = CurrentDocInfo->fDocId;
        typeInto(f, "Kept ");
        const QString text = f.form->SRichViewEdit->document().plainText();
        answerAlways(Dialogs::Answer::Cancel);
        openBy(f, OpenPath(path), "User", 1);
        QCoreApplication::processEvents();

        QCOMPARE(CurrentDocInfo->fDocId, docId);
        QVERIFY(!CurrentDocInfo->UserDoc);
        QCOMPARE(f.form->SRichViewEdit->document().plainText(), text);
        QVERIFY(f.form->SRichViewEdit->isModified());
        QCOMPARE(f.form->VirtualStringTree1->currentIndex(), folder);
        QVERIFY(f.form->VirtualStringTree1->selectionModel()->isSelected(folder));
    }

    // Full rights: a user document saved with "System" chosen becomes a new
    // shared row and leaves the shared document of the same id alone; the other
    // way round a shared document saved with "User" becomes a new user row.
    void aSaveIntoTheOtherDatabaseMakesANewRow_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("user to system") << "User" << "System";
        QTest::newRow("system to user") << "System" << "User";
    }
    void aSaveIntoTheOtherDatabaseMakesANewRow()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        MainWindowFixture f;
        LoadManagerList();
        writeRights(1);
        f.form->SetRights(1);
        execSql(f.data->ZConnection1, "update DOKUMENTY set SMAZANO = 1 where IDDOKUMENTY = 1");
        QVERIFY(f.form->LoadFromDatabase(from, 1, -1, QString(), 0, false, from == "User"));
        const DbConnection &source = from == "User" ? f.data->ZConnection2 : f.data->ZConnection1;
        const DbConnection &target = to == "User" ? f.data->ZConnection2 : f.data->ZConnection1;
        const QString sourceBefore = plainOf(source, 1), targetBefore = plainOf(target, 1);
        const int targetRows = count(target);
        typeInto(f, "Moved ");
        pressOk(to);
        f.form->SaveActionExecute();

        QCOMPARE(count(target), targetRows + 1);
        QCOMPARE(plainOf(target, 1), targetBefore);
        QCOMPARE(plainOf(source, 1), sourceBefore);
        QVERIFY(CurrentDocInfo->fDocId != 1);
        QVERIFY(plainOf(target, CurrentDocInfo->fDocId).contains("Moved"));
        QCOMPARE(f.queryInt("select SMAZANO as N from DOKUMENTY where IDDOKUMENTY = 1"), 1); // not undeleted
        QCOMPARE(CurrentDocInfo->fdatabase, to);
        QCOMPARE(CurrentDocInfo->UserDoc, to == "User");
    }

    // A version save writes the description only: the row keeps its document,
    // update number and date.
    void aVersionSaveKeepsItsRow()
    {
        MainWindowFixture f;
        LoadManagerList();
        writeRights(1);
        f.form->SetRights(1);
        execSql(f.data->ZConnection1, "insert into HISTORIE (IDHISTORIE, IDDOKUMENTY, DATUMZMENY, AKTUALIZACE) "
                                      "values (900, 4, '2021-03-04', 7)");
        // The version is shown while the record names document 5 (as after following its link there).
        QVERIFY(f.form->LoadFromDatabase("System", 5, -1, QString(), 0, false, false));
        QVERIFY(f.form->LoadHistory(900, 5, false));
        typeInto(f, "Popis ");
        pressOk("System");
        f.form->SaveActionExecute();
        DbQuery q(f.data->ZConnection1);
        q.setSql("select IDDOKUMENTY, AKTUALIZACE, DATUMZMENY, POPISTEXT from HISTORIE where IDHISTORIE = 900").open();
        QCOMPARE(q.asInt("IDDOKUMENTY"), 4);
        QCOMPARE(q.asInt("AKTUALIZACE"), 7);
        QCOMPARE(q.asDate("DATUMZMENY"), QDate(2021, 3, 4));
        QVERIFY(q.asString("POPISTEXT").contains("Popis"));
    }

    // After a personal save the record holds a user document: the overview,
    // versions and "Add" refuse it instead of acting on the shared document of that id.
    void historyActsOnlyOnASharedDocument()
    {
        MainWindowFixture f;
        LoadManagerList();
        writeRights(1);
        f.form->SetRights(1);
        QVERIFY(f.form->LoadFromDatabase("System", 3, -1, QString(), 0, false, false));
        QVERIFY(f.form->ShowDocUpdateAction->isEnabled());
        typeInto(f, "Mine ");
        pressOk("User");
        f.form->SaveActionExecute();
        const int copy = CurrentDocInfo->fDocId;
        QCOMPARE(CurrentDocInfo->fdatabase, QString("User"));
        QVERIFY(!f.form->ShowDocUpdateAction->isEnabled());

        const QString historyOf = QString("select count(*) as N from HISTORIE where IDDOKUMENTY = %1").arg(copy);
        const int rows = f.queryInt(historyOf);
        const QString page = f.form->SRichViewEdit->document().plainText();
        QVERIFY(!f.form->GetHistoryList(copy, false));
        f.form->AddHistory();
        QVERIFY(!f.form->LoadHistory(1, copy, false));
        QCOMPARE(f.queryInt(historyOf), rows);
        QCOMPARE(f.form->SRichViewEdit->document().plainText(), page);
    }

    // A user document of one's own, opened again by any way (back over a
    // bookmark jump or the position it left, the tree's history or favourites
    // node), is saved in place: no second copy.
    void ownUserDocumentReopenedIsSavedInPlace_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("back to a bookmark jump") << int(Reopen::BookmarkEntry);
        QTest::newRow("back to the place a link left") << int(Reopen::PositionEntry);
        QTest::newRow("history node") << int(Reopen::HistoryNode);
        QTest::newRow("favourites node") << int(Reopen::FavouritesNode);
    }
    void ownUserDocumentReopenedIsSavedInPlace()
    {
        QFETCH(int, way);
        MainWindowFixture f;
        writeRights(0);
        f.form->SetRights(1); // account 1, rights 0
        const int mine = addUserDocument(f, 1);
        QVERIFY(f.form->LoadFromDatabase("User", mine, -1, QString(), 0, false, true));
        switch (Reopen(way)) {
        case Reopen::BookmarkEntry: f.form->JumpTo("Odstavec 1", -1, -1); break;
        case Reopen::PositionEntry: f.form->JumpTo("Odstavec 1", -1, 1); break;
        case Reopen::HistoryNode: break;
        case Reopen::FavouritesNode: f.form->AddToHeartActionExecute(); break;
        }
        QVERIFY(f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false, false));
        switch (Reopen(way)) {
        case Reopen::BookmarkEntry: f.form->HistoryOnClick(entryOfKind(TFronta::CheckpointJump)); break;
        case Reopen::PositionEntry: f.form->HistoryOnClick(entryOfKind(TFronta::PositionBeforeJump)); break;
        case Reopen::HistoryNode:
            f.form->VirtualStringTree1FocusChanged(childFor(f, f.tree()->HistoryRoot(), mine));
            break;
        case Reopen::FavouritesNode:
            f.form->VirtualStringTree1FocusChanged(childFor(f, f.tree()->FavoritesRoot(), mine));
            break;
        }
        QCOMPARE(CurrentDocInfo->fDocId, mine);
        QCOMPARE(CurrentDocInfo->fdatabase, QString("User"));
        const int users = count(f.data->ZConnection2);
        typeInto(f, "Edited ");
        answerAlways(Dialogs::Answer::Yes);
        pressOk();
        f.form->SaveActionExecute();
        QCOMPARE(count(f.data->ZConnection2), users);
        QVERIFY(plainOf(f.data->ZConnection2, mine).contains("Edited"));
        QCOMPARE(CurrentDocInfo->fDocId, mine);
    }

    // The save dialog's new-document button takes effect with OK only.
    void newDocumentButtonThenCancelKeepsTheRow()
    {
        MainWindowFixture f;
        LoadManagerList();
        writeRights(1);
        f.form->SetRights(1);
        QVERIFY(f.form->LoadFromDatabase("System", 1, -1, QString(), 0, false, false));
        typeInto(f, "Again ");
        SetPropertyDialogRunner([](TPropertyForm &d) {
            d.NewDocSpeedButtonClick();
            d.CancelButton->click();
        });
        f.form->SaveActionExecute();
        QCOMPARE(CurrentDocInfo->fDocId, 1);
        const int shared = count(f.data->ZConnection1);
        pressOk("System");
        f.form->SaveActionExecute();
        QCOMPARE(count(f.data->ZConnection1), shared);
        QVERIFY(plainOf(f.data->ZConnection1, 1).contains("Again"));
        // With OK it makes a new document.
        typeInto(f, "New ");
        SetPropertyDialogRunner([](TPropertyForm &d) {
            d.NewDocSpeedButtonClick();
            d.ManagersComboBox->setCurrentIndex(0);
            d.DatabaseComboBoxChange();
            d.OKButton->click();
        });
        f.form->SaveActionExecute();
        QCOMPARE(count(f.data->ZConnection1), shared + 1);
        QVERIFY(CurrentDocInfo->fDocId != 1);
    }

    // Another account's private document: opened from the user list it can be
    // read, but neither saved nor deleted (its owner, or full rights, may).
    void anotherAccountsPrivateDocumentStaysItsOwners()
    {
        MainWindowFixture f;
        writeRights(0);
        f.form->SetRights(2); // account 2, rights 0
        const int theirs = addUserDocument(f, 1);
        QVERIFY(f.form->LoadFromDatabase("User", theirs, -1, QString(), 0, false, true));
        QVERIFY(!f.form->SaveAction->isEnabled());
        QVERIFY(!f.form->EditDocAction->isEnabled());
        QVERIFY(!f.form->DelDocAction->isVisible());
        const QString before = plainOf(f.data->ZConnection2, theirs);
        const int users = count(f.data->ZConnection2);
        answerAlways(Dialogs::Answer::Yes);
        pressOk();
        f.form->SetEditMode(true);
        f.form->SRichViewEdit->insertText("Not yours ");
        f.form->SaveActionExecute();
        f.form->DelDocActionExecute();
        QCOMPARE(plainOf(f.data->ZConnection2, theirs), before);
        QCOMPARE(count(f.data->ZConnection2), users);
        QCOMPARE(queryInt(f.data->ZConnection2, "select SMAZANO as N from DOKUMENTY where IDDOKUMENTY = 900"), 0);
    }
};

QTEST_MAIN(TstSaveRows)
#include "tst_saverows.moc"
