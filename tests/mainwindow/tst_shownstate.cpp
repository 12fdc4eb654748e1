// What is on screen, in the record and in the database agree: every way that
// changes the document in the editor, when its read fails, is stopped with Esc
// or is replaced by a newer read, leaves the record, the editor and the
// actions as they were (or as one consistent page), and a save or a delete
// afterwards touches only the row of the document on screen.
#include "app/Units.h"
#include "lang/LANG_Lokalize.h"
#include "mainwindow/Fronta.h"
#include "platform/Dialogs.h"
#include "platform/VelmarError.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVPageScroll.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/HistoryRows.h"
#include "store/Managers.h"
#include "tests/mainwindow/EditingHelpers.h"
#include "tests/mainwindow/ListsFixture.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QCryptographicHash>
#include <QMap>
#include <QTest>
#include <QTimer>

namespace {

using namespace EditingHelpers;

constexpr int DocA = 7; // has a stored version
constexpr int DocB = 3; // shown when the change is asked for
constexpr int DocC = 5; // what the load and the link ask for

enum class Path { Load, Back, Forward, Overview, Version, Report, Link, Logout };
enum class Fault { Fails, Esc, Superseded };

// Every row the program may write, as one text per row.
QMap<QString, QString> rows(MainWindowFixture &f)
{
    QMap<QString, QString> out;
    const auto hash = [](const QString &text) {
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
    };
    for (const auto &[prefix, connection] :
         {std::pair<QString, const DbConnection *>{"S", &f.data->ZConnection1}, {"U", &f.data->ZConnection2}}) {
        DbQuery q(*connection);
        q.add("select IdDokumenty, Nazev, FileName, Smazano, PlainText from Dokumenty");
        for (q.open(); !q.eof(); q.next())
            out.insert(prefix + q.asString("IDDOKUMENTY"), q.asString("NAZEV") + '|' + q.asString("FILENAME") + '|' +
                                                                 q.asString("SMAZANO") + '|' +
                                                                 hash(q.asString("PLAINTEXT")));
    }
    DbQuery h(f.data->ZConnection1);
    h.add("select IdHistorie, IdDokumenty, Aktualizace, PopisText from Historie");
    for (h.open(); !h.eof(); h.next())
        out.insert("H" + h.asString("IDHISTORIE"),
                   h.asString("IDDOKUMENTY") + '|' + h.asString("AKTUALIZACE") + '|' + hash(h.asString("POPISTEXT")));
    return out;
}

QStringList changedRows(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList out;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            out.append(it.key());
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            out.append(it.key());
    return out;
}

// The row a save of the editor writes, as rows() names it.
QString shownRow()
{
    const TDocInfo_ &d = *CurrentDocInfo;
    if (d.fHistorie)
        return "H" + QString::number(d.fHistorie->fID);
    return (d.fdatabase == "System" ? "S" : "U") + QString::number(d.fDocId);
}

struct Shown {
    int id = 0;
    QString database, fileName;
    int type = 0;
    int version = -1;
    bool userDoc = false;
    QString text;
    bool edit = false, save = false, del = false, overview = false;

    static Shown now(MainWindowFixture &f)
    {
        const TDocInfo_ &d = *CurrentDocInfo;
        return {d.fDocId,
                d.fdatabase,
                d.fFileName,
                d.fTypDoc,
                d.fHistorie ? d.fHistorie->fID : -1,
                d.UserDoc,
                f.form->SRichViewEdit->document().plainText(),
                f.form->EditDocAction->isEnabled(),
                f.form->SaveAction->isEnabled(),
                f.form->DelDocAction->isVisible(),
                f.form->ShowDocUpdateAction->isEnabled()};
    }
    bool operator==(const Shown &o) const
    {
        return id == o.id && database == o.database && fileName == o.fileName && type == o.type &&
               version == o.version && userDoc == o.userDoc && text == o.text && edit == o.edit && save == o.save &&
               del == o.del && overview == o.overview;
    }
};

char *toString(const Shown &s)
{
    return qstrdup(qPrintable(QString("id %1 %2 %3 type %4 version %5 user %6 edit %7 save %8 delete %9 text %10")
                                  .arg(s.id)
                                  .arg(s.database, s.fileName)
                                  .arg(s.type)
                                  .arg(s.version)
                                  .arg(s.userDoc)
                                  .arg(s.edit)
                                  .arg(s.save)
                                  .arg(s.del)
                                  .arg(s.text.left(40))));
}

// Slow: counting a cross join of a system table takes seconds; a cancel ends it at once.
void slowRead(const DbConnection &connection)
{
    queryInt(connection, "select count(*) as N from rdb$types a, rdb$types b, rdb$types c");
}

} // namespace

Q_DECLARE_METATYPE(Path)
Q_DECLARE_METATYPE(Fault)

class TstShownState : public QObject {
    Q_OBJECT

    QStringList m_questions;

    void answerAll(Dialogs::Answer answer)
    {
        Dialogs::setAnswerer([this, answer](const Dialogs::Request &r) {
            m_questions.append(r.text);
            return answer;
        });
    }

    // Account 1 with full rights; document A with a stored version; then A,
    // A's version and B opened, B on screen.
    static int prepare(MainWindowFixture &f)
    {
        LoadManagerList();
        writeRights(1);
        f.form->SetRights(1);
        execSql(f.data->ZConnection1, QString("delete from HISTORIE where IDDOKUMENTY in (%1, %2)").arg(DocA).arg(DocB));
        for (int doc : {DocA, DocB})
            execSql(f.data->ZConnection1, QString("insert into HISTORIE (IDDOKUMENTY, DATUMZMENY, AKTUALIZACE, "
                                                  "POPISTEXT) values (%1, '2025-03-04', 4, 'version of %1')")
                                              .arg(doc));
        const int versionA = f.queryInt(QString("select IDHISTORIE as N from HISTORIE where IDDOKUMENTY=%1").arg(DocA));
        if (!f.form->LoadFromDatabase("System", DocA, -1, QString(), 0, false))
            return -1;
        if (!f.form->LoadHistory(versionA, DocA, false))
            return -1;
        if (!f.form->LoadFromDatabase("System", DocB, -1, QString(), 0, false))
            return -1;
        return versionA;
    }

    static void runPath(MainWindowFixture &f, Path path)
    {
        switch (path) {
        case Path::Load: f.form->LoadFromDatabase("System", DocC, -1, QString(), 0, false); break;
        case Path::Back: f.form->BackActionExecute(); break;
        case Path::Forward: f.form->ForwardActionExecute(); break;
        case Path::Overview: f.form->ShowDocUpdateActionExecute(); break;
        case Path::Version:
            f.form->LoadHistory(f.queryInt(QString("select IDHISTORIE as N from HISTORIE where IDDOKUMENTY=%1").arg(DocB)),
                                DocB, false);
            break;
        case Path::Report: f.form->ShowUpdateReport(UpdateReportKind::Updated, 4); break;
        case Path::Link: f.form->JumpTo(QStringLiteral("none"), DocC, 1); break;
        case Path::Logout: f.form->LogOutActionExecute(); break;
        }
    }

private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }
    void cleanup()
    {
        Dialogs::setAnswerer({});
        TForm1::BeforeEachRead = nullptr;
    }

    void aChangeThatDoesNotHappenLeavesRecordEditorAndActions_data()
    {
        QTest::addColumn<Path>("path");
        QTest::addColumn<Fault>("fault");
        const std::pair<const char *, Path> paths[] = {{"load", Path::Load},         {"back", Path::Back},
                                                       {"forward", Path::Forward},   {"overview", Path::Overview},
                                                       {"version", Path::Version},   {"report", Path::Report},
                                                       {"link", Path::Link},         {"logout", Path::Logout}};
        const std::pair<const char *, Fault> faults[] = {
            {"database error", Fault::Fails}, {"Esc", Fault::Esc}, {"newer read", Fault::Superseded}};
        for (const auto &[pathName, path] : paths)
            for (const auto &[faultName, fault] : faults)
                QTest::addRow("%s, %s", pathName, faultName) << path << fault;
    }
    void aChangeThatDoesNotHappenLeavesRecordEditorAndActions()
    {
        QFETCH(Path, path);
        QFETCH(Fault, fault);
        MainWindowFixture f;
        f.form->show();
        answerAll(Dialogs::Answer::Yes);
        QVERIFY(prepare(f) > 0);
        if (path == Path::Forward)
            f.form->BackActionExecute(); // A's version on screen, B ahead
        if (path == Path::Logout) {
            typeInto(f, "Dropped ");
            answerAll(Dialogs::Answer::No); // the edits go with the session
        }
        const Shown before = Shown::now(f);
        const int position = NavigationQueue->fPosition;

        int reads = 0;
        TForm1::BeforeEachRead = [fault, &reads](const DbConnection &connection) {
            if (reads++ > 0)
                return; // the newer read, and what follows the change
            if (fault == Fault::Fails)
                throw DatabaseError("injected failure");
            slowRead(connection);
        };
        if (fault == Fault::Esc)
            QTimer::singleShot(300, f.form.get(), [&f] { QTest::keyClick(f.form.get(), Qt::Key_Escape); });
        if (fault == Fault::Superseded)
            QTimer::singleShot(300, f.form.get(), [&f] {
                QVERIFY(f.form->ReadOffThread(f.data->ZConnection1, [](const DbConnection &) {}));
            });
        bool threw = false;
        try {
            runPath(f, path);
        } catch (const DatabaseError &) {
            threw = true;
        }
        TForm1::BeforeEachRead = nullptr;
        QVERIFY(reads > 0); // the change read through the window's reads
        QCOMPARE(threw, fault == Fault::Fails);
        QVERIFY(!LoadingDocument);

        const Shown after = Shown::now(f);
        if (path == Path::Logout) {
            // The stored form could not be read: the dropped edits do not stay, an
            // empty page does, and the session ends all the same.
            QCOMPARE(LoggedUserID, -1);
            QCOMPARE(after.id, -1);
            QVERIFY(after.text.trimmed().isEmpty());
            QVERIFY(!after.save && !after.del);
        } else {
            QCOMPARE(after, before);
            if (path == Path::Back || path == Path::Forward)
                QCOMPARE(NavigationQueue->fPosition, position);
        }

        // A save and a delete now write the row of what is on screen, and no other.
        m_questions.clear();
        answerAll(Dialogs::Answer::Yes);
        pressOk("System");
        const QMap<QString, QString> beforeSave = rows(f);
        const QString row = shownRow();
        if (f.form->SaveAction->isEnabled()) {
            f.form->SetEditMode(true);
            f.form->SRichViewEdit->insertText("Marker ");
        }
        f.form->SaveActionExecute();
        const QStringList saved = changedRows(beforeSave, rows(f));
        QVERIFY2(saved.isEmpty() || saved == QStringList{row}, qPrintable(saved.join(',') + " shown " + row));
        QCOMPARE(saved.isEmpty(), !after.save);
        QVERIFY2(!m_questions.contains(GetLangMessage(Msg_DocumentSavedElsewhere)), "asked about a save elsewhere");

        const QMap<QString, QString> beforeDelete = rows(f);
        const QString deletedRow = shownRow();
        f.form->DelDocActionExecute();
        const QStringList deleted = changedRows(beforeDelete, rows(f));
        QVERIFY2(deleted.isEmpty() || deleted == QStringList{deletedRow},
                 qPrintable(deleted.join(',') + " shown " + deletedRow));
        QCOMPARE(deleted.isEmpty(), !after.del);
    }

    // The tree's current node follows the document or folder page on screen,
    // whichever way it came: the node that shows it, with the folders above it
    // opened (and read, here for the first time); a page that no node shows
    // leaves none selected. Before each way, a node of another document is current.
    //
    //   Deep folder (top level, last)        90001
    //     Inner folder                       90002
    //       Deep document (DeepDoc)          90003
    //   DeepDoc is shown by no other node; NowhereDoc by none.
    void theTreeSelectsTheShownDocumentsNode_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("node"); // -1: none
        QTest::newRow("link") << "link" << 90003;
        QTest::newRow("back") << "back" << 90003;
        QTest::newRow("forward") << "forward" << 90003;
        QTest::newRow("folder page") << "folder" << 90002;
        QTest::newRow("not in the tree") << "nowhere" << -1;
        QTest::newRow("user document") << "user" << -1;
        QTest::newRow("new document") << "new" << -1;
    }

    void theTreeSelectsTheShownDocumentsNode()
    {
        QFETCH(QString, way);
        QFETCH(int, node);
        constexpr int DeepDoc = 9001, NowhereDoc = 9002;
        ListsFixture f;
        f.form->show();
        const DbConnection &shared = f.data->ZConnection1;
        ListsFixture::insertDocument(shared, DeepDoc, "DEEP", "Deep document", ListsFixture::body({"deep"}));
        ListsFixture::insertDocument(shared, NowhereDoc, "NOWHERE", "Nowhere", ListsFixture::body({"nowhere"}));
        ListsFixture::insertDocument(f.data->ZConnection2, DeepDoc, "USER", "User document", ListsFixture::body({"u"}));
        const int topLevel = queryInt(shared, "select count(*) as N from STROM where IdPredka = 0");
        execSql(shared, QString("insert into STROM (IdStrom, IdPredka, Poradi, IdDokumenty, Nazev) values "
                                "(90001, 0, %1, 0, 'Deep folder')")
                            .arg(topLevel + 1));
        execSql(shared, "insert into STROM (IdStrom, IdPredka, Poradi, IdDokumenty, Nazev) values "
                        "(90002, 90001, 1, 0, 'Inner folder')");
        execSql(shared, "insert into STROM (IdStrom, IdPredka, Poradi, IdDokumenty, Nazev) values "
                        "(90003, 90002, 1, 9001, 'Deep document')");
        f.form->RefreshTree(f.form->VirtualStringTree1);
        TDocTreeView *tree = f.form->VirtualStringTree1;

        const auto clickADemoDocument = [&] {
            const QModelIndex folder = f.tree()->index(0, 0);
            for (int r = 0; r < f.tree()->rowCount(folder); ++r) {
                const QModelIndex at = f.tree()->index(r, 0, folder);
                if (f.tree()->NodeData(at)->fDocID > 0) {
                    tree->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
                    QCOMPARE(CurrentDocInfo->fDocId, f.tree()->NodeData(at)->fDocID);
                    return;
                }
            }
            QFAIL("no document under the first folder");
        };
        const auto open = [&](int doc) { QVERIFY(f.form->LoadFromDatabase("System", doc, -1, QString(), 0, false, false)); };
        if (way == "back") {
            open(DeepDoc);
            clickADemoDocument();
            f.form->BackActionExecute();
        } else if (way == "forward") {
            clickADemoDocument();
            open(DeepDoc);
            f.form->BackActionExecute();
            f.form->ForwardActionExecute();
        } else {
            clickADemoDocument();
            if (way == "link")
                f.form->JumpTo(QStringLiteral("none"), DeepDoc, 1);
            else if (way == "folder")
                QVERIFY(f.form->LoadFromDatabase("System", 0, 90002, "Inner folder", 0, false));
            else if (way == "nowhere")
                open(NowhereDoc);
            else if (way == "user")
                QVERIFY(f.form->LoadFromDatabase("User", DeepDoc, -1, QString(), 0, false, true));
            else if (way == "new") {
                writeRights(1);
                f.form->SetRights(1);
                f.form->NewDocumentActionExecute();
                QVERIFY(CurrentDocInfo->fDocId <= 0);
            }
        }

        const QModelIndex current = tree->currentIndex();
        const TMyNodeData *data = f.tree()->NodeData(current);
        QCOMPARE(data ? data->fID : -1, node);
        QCOMPARE(tree->selectionModel()->selectedRows(), current.isValid() ? QModelIndexList{current} : QModelIndexList{});
        for (QModelIndex up = current.parent(); up.isValid(); up = up.parent())
            QVERIFY(tree->isExpanded(up));
        if (node == 90003)
            QCOMPARE(CurrentDocInfo->fDocId, DeepDoc); // selecting it did not open anything else
    }

    // The tree's node, the lists' rows and the status bar's line follow the
    // document on screen; New is offered to a logged-in user only; commands
    // that change the text are offered in edit mode only.
    void theWindowFollowsTheDocumentOnScreen()
    {
        ListsFixture f;
        f.form->show();
        ListsFixture::applyFilter(*DocFilter, 4);
        TDocListView *list = f.form->DocListView;
        const QList<int> listed = ListsFixture::listedIds(list);
        QVERIFY(listed.contains(DocA) && listed.contains(DocB));

        list->SetCurrentRow(int(listed.indexOf(DocB)));
        f.form->DocListView2DblClick();
        QCOMPARE(CurrentDocInfo->fDocId, DocB);
        // Down the document, then another one opened as a link does.
        f.form->SetEditMode(true);
        QTest::keyClick(f.form->SRichViewEdit, Qt::Key_Down);
        QTest::keyClick(f.form->SRichViewEdit, Qt::Key_Down);
        QVERIFY(f.form->SRichViewEdit->caretLine() > 1);
        QVERIFY(f.form->LoadFromDatabase("System", DocA, -1, QString(), 0, false, false));
        QCOMPARE(list->Rows().DocID(list->SelectedRow()), DocA);
        QCOMPARE(f.form->StatusPanels[2]->text(),
                 RVLanguage::format(RVLanguage::Text::Line, {f.form->SRichViewEdit->caretLine()}));

        // A tree node opens its document; a document opened elsewhere selects its own node.
        const QModelIndex folder = f.tree()->index(0, 0);
        QModelIndex node;
        for (int r = 0; r < f.tree()->rowCount(folder) && !node.isValid(); ++r)
            if (f.tree()->NodeData(f.tree()->index(r, 0, folder))->fDocID > 0)
                node = f.tree()->index(r, 0, folder);
        f.form->VirtualStringTree1->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
        const int fromTree = f.tree()->NodeData(node)->fDocID;
        QCOMPARE(CurrentDocInfo->fDocId, fromTree);
        QCOMPARE(f.form->VirtualStringTree1->currentIndex(), node);
        const int other = fromTree == DocC ? DocB : DocC;
        QVERIFY(f.form->LoadFromDatabase("System", other, -1, QString(), 0, false, false));
        QCOMPARE(f.tree()->NodeData(f.form->VirtualStringTree1->currentIndex())->fDocID, other);
        QCOMPARE(list->Rows().DocID(list->SelectedRow()), other);
        // An empty page: no row selected.
        f.form->ShowEmptyPage();
        QCOMPARE(list->SelectedRow(), -1);

        writeRights(1); // the two commands are offered at full rights only
        f.form->SetRights(-1);
        QVERIFY(!f.form->NewDocumentAction->isEnabled());
        f.form->SetRights(1);
        QVERIFY(f.form->NewDocumentAction->isEnabled());

        f.form->SetEditMode(false);
        QVERIFY(!f.form->CheckPointAction->isEnabled() && !f.form->InserCheckPointFromAction->isEnabled());
        f.form->SetEditMode(true);
        QVERIFY(f.form->CheckPointAction->isEnabled() && f.form->InserCheckPointFromAction->isEnabled());

        // The thumbnails have their pop-up menu.
        Q_EMIT f.form->SRVPageScroll1->customContextMenuRequested(QPoint(5, 5));
        QTRY_VERIFY(f.form->ThumPopupMenu->isVisible());
        f.form->ThumPopupMenu->close();
    }
};

QTEST_MAIN(TstShownState)
#include "tst_shownstate.moc"
