// A document's update overview page, its history versions, the operations
// behind the page's links and the update report pages, on the demo databases.
#include "app/Units.h"
#include "mainwindow/PropertyForm.h"
#include "platform/DateText.h"
#include "platform/Dialogs.h"
#include "platform/richview/RVDocument.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Managers.h"
#include "store/Options.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPushButton>
#include <QTest>

namespace {

// The one document the tests open and whose HISTORIE rows they rewrite; openDocument loads it from
// the "System" database.
constexpr int Doc = 7;

// Every text item of the document level with its tag, as "text|tag".
QStringList topTexts(const RVDocument &doc)
{
    // Only items at the document level are read, so the cells of the overview table never appear
    // here; an item with no tag still ends in a bar, e.g. a plain title gives "title|".
    QStringList out;
    for (const RVItem &item : doc.items())
        if (item.isText())
            out.append(item.text + '|' + item.tag);
    return out;
}

// The first table at the document level, or nullptr; the tests take a null result to mean that the
// page has no rows to list.
const RVTable *overviewTable(const RVDocument &doc)
{
    for (const RVItem &item : doc.items())
        if (item.kind == RVItemKind::Table)
            return item.table.get();
    return nullptr;
}

QString cell(const RVTable &t, int row, int col)
{
    const RVItemList &items = t.cell(row, col).items;
    return items.isEmpty() ? QStringLiteral("<none>") : items.first().text + '|' + items.first().tag;
}

// Facts carry no tag, so the expected text ends in a bare bar; for example,
// fact(SaveDialog_Created, QString()) gives the label, ": " and "|".
QString fact(TLangMessageID label, const QString &value) { return GetLangMessage(label) + ": " + value + '|'; }

} // namespace

// Each test starts from its own MainWindowFixture and works through f.form, then checks the window
// together with the globals CurrentDocInfo and NavigationQueue.
class TstHistory : public QObject {
    Q_OBJECT

    static void rightsLevels()
    {
        // Shared data for tests that depend on rights: 1 gives full rights and 0 gives a reader.
        QTest::addColumn<int>("rights");
        QTest::newRow("full rights") << 1;
        QTest::newRow("reader") << 0;
    }
    static void replaceHistory(MainWindowFixture &f, const QList<int> &updates)
    {
        // Every history row of Doc is deleted first, then one row is inserted per number in list
        // order, all with the same date; an empty list leaves the document with no history.
        execSql(f.data->ZConnection1, QString("delete from HISTORIE where IDDOKUMENTY=%1").arg(Doc));
        for (int u : updates)
            execSql(f.data->ZConnection1,
                    QString("insert into HISTORIE (IDDOKUMENTY, DATUMZMENY, AKTUALIZACE) values (%1, '2025-03-04', %2)")
                        .arg(Doc)
                        .arg(u));
    }
    static void openDocument(MainWindowFixture &f, int rights)
    {
        // RightsLevel is set only after the load, so the rights apply to the pages built later and
        // not to the load itself.
        f.form->LoadFromDatabase("System", Doc, -1, QString(), 0, false);
        RightsLevel = rights;
    }
    static int historyId(MainWindowFixture &f, int update)
    {
        // The update number finds one row only because replaceHistory inserted each number once
        // for Doc.
        return f.queryInt(QString("select IDHISTORIE as N from HISTORIE where IDDOKUMENTY=%1 and AKTUALIZACE=%2")
                              .arg(Doc)
                              .arg(update));
    }
    static int rowCount(MainWindowFixture &f, const QString &where)
    {
        // The condition is pasted into the SQL as it stands, so callers pass complete conditions
        // such as "IDHISTORIE=5".
        return f.queryInt("select count(*) as N from HISTORIE where " + where);
    }
    // A reference into the live editor, so each call sees whatever page is shown at that moment.
    const RVDocument &editor(MainWindowFixture &f) { return f.form->SRichViewEdit->document(); }

private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }
    // Clears a scripted answerer so that one test's answers cannot reach the dialogs of the next
    // test.
    void cleanup() { Dialogs::setAnswerer({}); }

    void overviewOfNoDocumentChangesNothing()
    {
        MainWindowFixture f;
        openDocument(f, 1);
        const QStringList before = topTexts(editor(f));
        const QString caption = f.form->windowTitle();
        // With no document (-1) the call must leave the page, the caption and the navigation queue
        // as they were; the queue's one entry is the opened document.
        f.form->GetHistoryList(-1, false);
        QCOMPARE(topTexts(editor(f)), before);
        QCOMPARE(f.form->windowTitle(), caption);
        QCOMPARE(NavigationQueue->Count(), 1);
    }

    void overviewWithoutRows()
    {
        MainWindowFixture f;
        replaceHistory(f, {});
        // With no history rows and the document marked as deleted, the page lists the document
        // under "Deleted Documents" with empty created and last-update facts.
        execSql(f.data->ZConnection1, QString("update DOKUMENTY set SMAZANO=1 where IDDOKUMENTY=%1").arg(Doc));
        openDocument(f, 1);
        QVERIFY(f.form->ShowDocUpdateAction->isEnabled());
        f.form->ShowDocUpdateAction->trigger();

        const QStringList texts = topTexts(editor(f));
        const QString title = GetLangMessage(Lang_OverviewDocumentUpdates);
        QVERIFY(texts.contains(title + '|'));
        QVERIFY(texts.contains(CurrentDocInfo->fFileName + '|'));
        // The database fact is found first; the created and last-update facts must follow it in
        // that order.
        const int deleted = int(texts.indexOf(fact(SaveDialog_Database, "Deleted Documents")));
        QVERIFY(deleted >= 0);
        QCOMPARE(texts.at(deleted + 1), fact(SaveDialog_Created, QString()));
        QCOMPARE(texts.at(deleted + 2), fact(SaveDialog_LastUpdate, QString()));
        // With no rows the Add link carries no history id, unlike the case with rows, where it
        // carries the newest row's id.
        QVERIFY(texts.contains(GetLangMessage(Lang_Add) + "|9:\\Add"));
        QVERIFY(!overviewTable(editor(f)));
        // The page keeps the document's id but takes the overview's type, which differs from the
        // -10 that a shown version gets below.
        QCOMPARE(CurrentDocInfo->fTypDoc, -11);
        QCOMPARE(CurrentDocInfo->fDocId, Doc);
        QCOMPARE(f.form->windowTitle(), "VEL-MAR EDITOR [" + CurrentDocInfo->fDocName + "] - " + title);
        QVERIFY(!f.form->EditDocAction->isEnabled());
        QVERIFY(!f.form->SRichViewEdit->isModified());
        // Opening the overview adds one navigation entry, recorded with the UpdateOverview action.
        QCOMPARE(NavigationQueue->Count(), 2);
        QCOMPARE(NavigationQueue->GetItemInfo()->fIDAction, int(TFronta::UpdateOverview));
    }

    void overviewRowsNewestFirst_data() { rightsLevels(); }
    void overviewRowsNewestFirst()
    {
        QFETCH(int, rights);
        MainWindowFixture f;
        LoadManagerList();
        // The rows are inserted out of order, so the table can only show 7, 5, 3 if it sorts them
        // newest first.
        replaceHistory(f, {5, 3, 7});
        openDocument(f, rights);
        // The flag is set before the page is built and cleared right after, so the table must not
        // stop early because of it and later tests start with it off.
        SearchAborted = true; // a stopped search does not cut the table short
        f.form->GetHistoryList(Doc, false);
        SearchAborted = false;

        const RVTable *table = overviewTable(editor(f));
        QVERIFY(table);
        // One header row plus the three updates; six columns: number, date, show, edit, delete and
        // administrator.
        QCOMPARE(table->rows, 4);
        QCOMPARE(table->cols, 6);
        QCOMPARE(cell(*table, 0, 0), GetLangMessage(Lang_UpdateNumber) + '|');
        QCOMPARE(cell(*table, 0, 2), QString("<none>"));
        QVERIFY(table->cell(0, 0).bestWidth > 0);
        QVERIFY(table->cell(1, 2).bestWidth > 0);
        QString manager;
        const int admin = f.queryInt(QString("select IDSPRAVCI as N from DOKUMENTY where IDDOKUMENTY=%1").arg(Doc));
        // The administrator's name is written into manager, which is then expected in the last
        // column and in the administrator fact.
        GetManagerName(rights, admin, manager);
        const QList<int> order{7, 5, 3};
        for (int r = 1; r <= 3; ++r) {
            // Link tags use the row's IDHISTORIE, not its update number, e.g. "9:<id>\show".
            const QString id = QString::number(historyId(f, order[r - 1]));
            QCOMPARE(cell(*table, r, 0), QString::number(order[r - 1]) + '|');
            QCOMPARE(cell(*table, r, 2), GetLangMessage(Lang_Display) + "|9:" + id + "\\show");
            // A reader gets a single-space cell in place of the Edit and Delete links, while
            // Display stays for both rights levels.
            QCOMPARE(cell(*table, r, 3), rights == 1 ? GetLangMessage(Lang_Edit) + "|9:" + id + "\\Edit" : " |");
            QCOMPARE(cell(*table, r, 4), rights == 1 ? GetLangMessage(Lang_Delete) + "|9:" + id + "\\delete" : " |");
            QCOMPARE(cell(*table, r, 5), manager + '|');
        }
        // The Add link takes the id of the newest update (7), and only full rights show it.
        const QString add = GetLangMessage(Lang_Add) + "|9:" + QString::number(historyId(f, 7)) + "\\Add";
        QCOMPARE(topTexts(editor(f)).contains(add), rights == 1);
        QVERIFY(topTexts(editor(f)).contains(fact(SaveDialog_Managers, manager)));

        // One date format on the page: the table's and the facts' dates alike.
        QCOMPARE(cell(*table, 1, 1), ShortDateText(QDate(2025, 3, 4)) + '|');
        // The created fact must use the same short date format as the table's date column above.
        QVERIFY(topTexts(editor(f)).contains(fact(SaveDialog_Created, ShortDateText(CurrentDocInfo->fCreatedDate))));

        // No column narrower than the widest word of its header or cells.
        for (int c = 0; c < table->cols; ++c) {
            // The widest bestWidth in the column is the limit; each space-separated word, measured
            // in its own item's font, must fit within it, so a cell may wrap only between words.
            int best = 0;
            for (int r = 0; r < table->rows; ++r)
                best = qMax(best, table->cell(r, c).bestWidth);
            for (int r = 0; r < table->rows; ++r)
                for (const RVItem &item : table->cell(r, c).items) {
                    const RVTextStyle &style = editor(f).style().textStyles().at(item.textStyle);
                    QFont font(style.fontFamily);
                    font.setPointSizeF(style.sizePt);
                    font.setBold(style.bold);
                    for (const QString &word : item.text.split(' ', Qt::SkipEmptyParts))
                        QVERIFY2(QFontMetricsF(font).horizontalAdvance(word) <= best,
                                 qPrintable(QString("column %1 narrower than \"%2\"").arg(c).arg(word)));
                }
        }
    }

    void showingAVersionAndReplayingIt()
    {
        MainWindowFixture f;
        replaceHistory(f, {4});
        const int id = historyId(f, 4);
        RVDocument description;
        // The description is stored as a saved document body in POPISRTF; showing the version must
        // render it.
        description.addText("Popis zmeny", 0, 0);
        DbQuery q(f.data->ZConnection1);
        q.setSql("update HISTORIE set POPISRTF=:B where IDHISTORIE=:ID")
            .bindBlob("B", description.saveBody())
            .bind("ID", id)
            .exec();
        // Reader rights, so showing a version does not need full rights.
        openDocument(f, 0);
        f.form->LoadHistory(id, Doc, false);

        // A shown version has type -10 and a history record with the row's id, update number and
        // date.
        QCOMPARE(CurrentDocInfo->fTypDoc, -10);
        QVERIFY(CurrentDocInfo->fHistorie);
        QCOMPARE(CurrentDocInfo->fHistorie->fID, id);
        QCOMPARE(CurrentDocInfo->fHistorie->faktualizace, 4);
        QCOMPARE(CurrentDocInfo->fHistorie->fDatumZmeny, QDate(2025, 3, 4));
        QVERIFY(f.form->windowTitle().endsWith("] - Update number 4"));
        QVERIFY(topTexts(editor(f)).contains("Popis zmeny|"));
        QVERIFY(f.form->SRichViewEdit->isReadOnly());
        QVERIFY(!LoadingDocument);
        // The version's navigation entry stores the history id in fUpdateNo (compared with id, not
        // 4) and keeps no history record of its own.
        QCOMPARE(NavigationQueue->Count(), 2);
        QCOMPARE(NavigationQueue->GetItemInfo()->fIDAction, int(TFronta::HistoryVersion));
        QCOMPARE(NavigationQueue->GetItemInfo()->fUpdateNo, id);
        QVERIFY(!NavigationQueue->GetItemInfo()->fDocInfo.fHistorie);

        // The overview makes a third entry; going Back returns to the version without dropping
        // entries, rebuilt from the entry alone, and Forward brings the overview back.
        f.form->GetHistoryList(Doc, false);
        QCOMPARE(NavigationQueue->Count(), 3);
        f.form->BackActionExecute();
        QCOMPARE(NavigationQueue->Count(), 3);
        QCOMPARE(CurrentDocInfo->fTypDoc, -10);
        QCOMPARE(CurrentDocInfo->fHistorie->fID, id);
        QVERIFY(topTexts(editor(f)).contains("Popis zmeny|"));
        f.form->ForwardActionExecute();
        QCOMPARE(CurrentDocInfo->fTypDoc, -11);
        QCOMPARE(NavigationQueue->Count(), 3);
    }

    // Building the new page fails after the editor was emptied for it: the
    // document stays on screen with its record, and the failure reaches the
    // caller (the error dialog).
    void aPageThatFailsHalfWayKeepsTheShownDocument_data()
    {
        // Picks which page fails: the overview (GetHistoryList) or a version (LoadHistory).
        QTest::addColumn<bool>("version");
        QTest::newRow("overview") << false;
        QTest::newRow("version") << true;
    }
    void aPageThatFailsHalfWayKeepsTheShownDocument()
    {
        QFETCH(bool, version);
        MainWindowFixture f;
        replaceHistory(f, {4});
        const int id = historyId(f, 4);
        openDocument(f, 1);
        // The shown page, caption and type are saved beforehand, because the whole state must come
        // back after the failure.
        const QStringList before = topTexts(editor(f));
        QVERIFY(!before.isEmpty());
        const QString caption = f.form->windowTitle();
        const int type = CurrentDocInfo->fTypDoc;
        // Each rebuild of the view says it is unmodified: the first is the
        // emptying, the second comes from loading the new page.
        int rebuilds = 0;
        // The second emission of the signal throws inside the slot, so the exception leaves the
        // page builder after the editor has already been emptied.
        const QMetaObject::Connection fail =
            connect(f.form->SRichViewEdit, &SRichViewEdit::modifiedChanged, this, [&rebuilds] {
                if (++rebuilds == 2)
                    throw std::runtime_error("layout failed");
            });
        if (version)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.form->LoadHistory(id, Doc, false));
        else
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.form->GetHistoryList(Doc, false));
        // Disconnected before the checks, so a later rebuild, such as restoring the old page,
        // cannot throw again.
        disconnect(fail);
        // At least two, since restoring the page may emit the signal again.
        QVERIFY(rebuilds >= 2);
        // Everything is back: text, record, type, no history record, caption, a single queue
        // entry, no loading flag and no modification.
        QCOMPARE(topTexts(editor(f)), before);
        QCOMPARE(CurrentDocInfo->fDocId, Doc);
        QCOMPARE(CurrentDocInfo->fTypDoc, type);
        QVERIFY(!CurrentDocInfo->fHistorie);
        QCOMPARE(f.form->windowTitle(), caption);
        QCOMPARE(NavigationQueue->Count(), 1);
        QVERIFY(!LoadingDocument);
        QVERIFY(!f.form->SRichViewEdit->isModified());
    }

    void deleting_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("removed");
        // A reader answering Yes is never asked and nothing is removed; full rights ask once and
        // remove only on Yes.
        QTest::newRow("no") << 1 << int(Dialogs::Answer::No) << true << false;
        QTest::newRow("yes") << 1 << int(Dialogs::Answer::Yes) << true << true;
        QTest::newRow("reader") << 0 << int(Dialogs::Answer::Yes) << false << false;
    }
    void deleting()
    {
        QFETCH(int, rights);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, removed);
        MainWindowFixture f;
        // Two rows, 12 and 3; only 12 is deleted, so 3 must survive in every case.
        replaceHistory(f, {12, 3});
        const int id = historyId(f, 12);
        openDocument(f, rights);
        f.form->GetHistoryList(Doc, false);
        const int entries = NavigationQueue->Count();
        QStringList questions;
        // Records caption and text of each question and returns the answer given by the data row.
        Dialogs::setAnswerer([&questions, answer](const Dialogs::Request &r) {
            questions.append(r.caption + '|' + r.text);
            return Dialogs::Answer(answer);
        });
        f.form->DeleteHistory(id);
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(questions.first(), GetLangMessage(Mess_confirmation) +
                                            "|Are you sure you want to remove the update no.12");
        QCOMPARE(rowCount(f, QString("IDHISTORIE=%1").arg(id)), removed ? 0 : 1);
        QCOMPARE(rowCount(f, QString("IDDOKUMENTY=%1").arg(Doc)), removed ? 1 : 2);
        // The overview is rebuilt in place: no new navigation entry, and the table loses one row
        // only when the row was removed.
        QCOMPARE(NavigationQueue->Count(), entries);
        const RVTable *table = overviewTable(editor(f));
        QVERIFY(table);
        QCOMPARE(table->rows, removed ? 2 : 3);
    }

    void addingTwiceMakesTwoRowsOfTheWorkstationUpdate_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<int>("rows");
        // Full rights add a row on each call, with no check for duplicates, so two calls make two
        // rows; a reader adds none.
        QTest::newRow("full rights") << 1 << 2;
        QTest::newRow("reader") << 0 << 0;
    }
    void addingTwiceMakesTwoRowsOfTheWorkstationUpdate()
    {
        QFETCH(int, rights);
        QFETCH(int, rows);
        MainWindowFixture f;
        replaceHistory(f, {});
        // The workstation's update number that AddHistory records, dated CURRENT_DATE in the count
        // below.
        ProgramOptions->AktualizaceNo = 33;
        openDocument(f, rights);
        f.form->GetHistoryList(Doc, false);
        const int entries = NavigationQueue->Count();
        f.form->AddHistory();
        f.form->AddHistory();
        QCOMPARE(rowCount(f, QString("IDDOKUMENTY=%1 and AKTUALIZACE=33 and DATUMZMENY=CURRENT_DATE").arg(Doc)),
                 rows);
        QCOMPARE(NavigationQueue->Count(), entries);
        const RVTable *table = overviewTable(editor(f));
        // With no rows the page has no table, so a missing table counts as the header row alone: 1
        // == 0 + 1.
        QCOMPARE(table ? table->rows : 1, rows + 1);
    }

    void editingAVersionNeedsFullRights_data() { rightsLevels(); }
    void editingAVersionNeedsFullRights()
    {
        QFETCH(int, rights);
        MainWindowFixture f;
        replaceHistory(f, {2});
        openDocument(f, rights);
        f.form->GetHistoryList(Doc, false);
        f.form->EditHistory(historyId(f, 2));
        // A reader stays on the overview (-11) with no history record, and the edit action stays
        // unchecked and disabled.
        QCOMPARE(CurrentDocInfo->fTypDoc, rights == 1 ? -10 : -11);
        QCOMPARE(bool(CurrentDocInfo->fHistorie), rights == 1);
        QCOMPARE(f.form->EditDocAction->isChecked(), rights == 1);
        QCOMPARE(f.form->EditDocAction->isEnabled(), rights == 1);
    }

    void anEditedVersionIsWrittenBackIntoItsRow()
    {
        MainWindowFixture f;
        // The rights file is written into DataFolder before editing starts, granting User=1.
        QFile rights(DataFolder + "Prava.ini"); // editing re-reads the workstation's rights
        QVERIFY(rights.open(QIODevice::WriteOnly));
        rights.write("[Prava]\nUser=1\n");
        rights.close();
        LoadManagerList();
        replaceHistory(f, {6});
        const int id = historyId(f, 6);
        openDocument(f, 1);
        f.form->GetHistoryList(Doc, false);
        f.form->EditHistory(id);
        QVERIFY(!f.form->SRichViewEdit->isReadOnly());
        f.form->SRichViewEdit->insertText("Novy popis");
        // Scripts the property dialog that saving opens: "System" database, the first
        // administrator, the change handler, then OK.
        SetPropertyDialogRunner([](TPropertyForm &d) {
            d.DatabaseComboBox->setCurrentText("System");
            d.ManagersComboBox->setCurrentIndex(0);
            d.DatabaseComboBoxChange();
            d.OKButton->click();
        });
        // Saving writes the new text into the same history row and keeps its update number 6.
        f.form->SaveActionExecute();
        QVERIFY(!f.form->SRichViewEdit->isModified());
        DbQuery q(f.data->ZConnection1);
        q.setSql("select POPISTEXT, AKTUALIZACE from HISTORIE where IDHISTORIE = :ID").bind("ID", id).open();
        QVERIFY(q.asString("POPISTEXT").contains("Novy popis"));
        QCOMPARE(q.asInt("AKTUALIZACE"), 6);
    }

    void reportPages()
    {
        MainWindowFixture f;
        LoadManagerList();
        const DbConnection &c = f.data->ZConnection1;
        // Update 90: document 500 is new (no title, no administrator), document 3 was there before.
        execSql(c, "insert into DOKUMENTY (IDDOKUMENTY, FILENAME, NAZEV, IDSPRAVCI) values (500, 'NEW500', '', 0)");
        execSql(c, "insert into HISTORIE (IDDOKUMENTY, DATUMZMENY, AKTUALIZACE) values (500, '2026-01-01', 90)");
        execSql(c, "insert into HISTORIE (IDDOKUMENTY, DATUMZMENY, AKTUALIZACE) values (3, '2026-01-01', 90)");
        execSql(c, "update DOKUMENTY set SMAZANO=1 where IDDOKUMENTY=3");
        DbQuery q(c);
        q.setSql("select NAZEV, IDSPRAVCI from DOKUMENTY where IDDOKUMENTY=3").open();
        const QString title3 = q.asString("NAZEV");
        const QString manager3 = ManagerList->Strings(IndexOfManager(q.asInt("IDSPRAVCI")));
        // The expected paragraph for document 3: an indent item, a link item with tag "1:3\" plus
        // the title, then ": " and the administrator in an untagged item.
        const QString line3 = "     |" + title3 + "|1:3\\" + title3 + ": " + manager3 + '|';

        RVDocument page;
        // Each item that starts a paragraph opens a new line, and any other item is appended to
        // the last line; text items show as text|tag and non-text items as "*".
        auto lines = [&page] {
            QStringList out;
            for (const RVItem &item : page.items())
                (item.newPara ? out.emplace_back() : out.last()) += item.isText() ? item.text + '|' + item.tag : "*";
            return out;
        };
        // Each Write call leaves only its own report in page, as the comparisons show; the new
        // document has no administrator text after its link.
        f.form->WriteNewDocumentsToRich(page, 90);
        QCOMPARE(lines(), QStringList({GetLangMessage(Lang_New_Documents) + '|', "     |*NEW500|1:500\\NEW500"}));
        // Writing report pages does not set a current document.
        QCOMPARE(CurrentDocInfo->fDocId, -1);
        f.form->WriteActDocumentsToRich(page, 90);
        // The "*" inserted after the indent marks a non-text item placed before the link.
        QCOMPARE(lines(), QStringList({GetLangMessage(Lang_Updated_documents) + '|', QString(line3).insert(6, '*')}));
        f.form->WriteDeletedDocumentsToRich(page, 90);
        QCOMPARE(lines(), QStringList({GetLangMessage(Lang_Deleted_Documents) + '|', QString(line3).insert(6, '*')}));
        // Update 91 has no rows, so only the heading remains.
        f.form->WriteNewDocumentsToRich(page, 91);
        QCOMPARE(lines(), QStringList({GetLangMessage(Lang_New_Documents) + '|'}));
    }

    void pageOfDocumentsChangedSinceADate()
    {
        MainWindowFixture f;
        // Every document with a change date; the zero date is before all of them, so each must get
        // a link.
        const int all = f.queryInt("select count(*) as N from DOKUMENTY where ZMENENO is not null");
        f.form->WriteDocsToRichBydate(ZeroDate().date());
        const RVDocument &doc = editor(f);
        // The heading is fixed text with the date appended directly after the colon.
        QVERIFY(doc.itemText(0).startsWith("Aktualizované dokumenty podle data:"));
        QCOMPARE(doc.itemText(0), "Aktualizované dokumenty podle data:" + ShortDateText(ZeroDate().date()));
        int links = 0;
        // Document links are the text items tagged "1:".
        for (const RVItem &item : doc.items())
            links += item.isText() && item.tag.startsWith("1:");
        QCOMPARE(links, all);
        QCOMPARE(CurrentDocInfo->fDocId, -1);
        QVERIFY(f.form->SRichViewEdit->isReadOnly());

        // No document changed after tomorrow, so the page holds only two items.
        f.form->WriteDocsToRichBydate(QDate::currentDate().addDays(1));
        QCOMPARE(editor(f).itemCount(), 2);
    }
};

QTEST_MAIN(TstHistory)
#include "tst_history.moc"
