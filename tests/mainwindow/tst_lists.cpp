// The two document lists on the demo databases: what each filter lists
// through the real fill, columns by rights, marks and pictures of the user
// list, quick search, filter menus, the Find action, pages, opening, sorting.
#include "app/Units.h"
#include "filters/FilterByActUnit.h"
#include "filters/FilterBySizeUnit.h"
#include "filters/Filter_ByWordUnit.h"
#include "filters/filter_ByFilemanagerUnit.h"
#include "mainwindow/DocListRows.h"
#include "mainwindow/DocListSort.h"
#include "mainwindow/Glyphs.h"
#include "platform/CursorGuard.h"
#include "platform/VelmarError.h"
#include "store/Managers.h"
#include "store/SizeColumn.h"
#include "tests/mainwindow/ListsFixture.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

namespace {

// Tests the shared and the user document lists on the demo databases by comparing what the window
// fills, and what the row readers return, with direct queries and with the program's own sort
// rule. Each test builds a ListsFixture, which holds the window in f.form and the two connections
// in f.data. A test inserts the documents it needs, applies a filter by its number through the
// registries DocFilter and UserDocFilter, and reads the list back through the fixture's helpers.
// The helpers here sort ids, fetch the ids a condition selects and list a menu's texts. Tests that
// raise the global RightsLevel set it back to 0 as their last step.
QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Builds the expected id set straight from Dokumenty. The condition is pasted after where
// unchanged, so it must be a complete SQL predicate. The result is sorted so it compares with a
// sorted copy of the listed ids, whatever order the list has.
QList<int> idsWhere(const DbConnection &connection, const QString &condition)
{
    DbQuery q(connection);
    q.add("select IdDokumenty from Dokumenty where " + condition);
    QList<int> ids;
    for (q.open(); !q.eof(); q.next())
        ids.append(q.asInt("IdDokumenty"));
    return sorted(ids);
}

// Returns the action texts in menu order, so a comparison checks the order of the entries as well
// as their names.
QStringList menuTexts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out.append(a->text());
    return out;
}

} // namespace

// Qt Test class: QTEST_MAIN runs each private slot as a test. initTestCase runs before all tests,
// cleanupTestCase after all of them and init before each one. A slot ending in _data supplies the
// rows that the slot of the same name reads with QFETCH.
class TstLists : public QObject {
    Q_OBJECT

    static QString row(const TDocListRow &r) { return r.Caption + '|' + r.SubItems.join('|'); }
    // Flattens rows into caption|sub-item|… strings, so whole lists compare as QStringList and a
    // mismatch prints readable text. The image index and the document id are not part of the text.
    static QStringList rowTexts(const QList<TDocListRow> &rows)
    {
        QStringList out;
        for (const TDocListRow &r : rows)
            out.append(row(r));
        return out;
    }

private Q_SLOTS:
    // The units are set up once before the first test and torn down once after the last, so every
    // test shares them and their globals.
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }
    // Each test starts with UserDoc false, because opening a user document sets it (see
    // enterAndDoubleClickOpenTheListsDocument).
    void init() { CurrentDocInfo->UserDoc = false; }

    // Filter 0 means none is applied and the list is filled directly. Filters 1 to 6 are applied
    // through applyFilter. The shared database has the administrator filter 6, and the user rows
    // have no case for it.
    void filtersListTheirRowsThroughTheFill_data()
    {
        QTest::addColumn<bool>("user");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("expected"); // the rows' condition, row -1 aside
        QTest::newRow("shared, none applied: deleted too") << false << 0 << "1=1";
        QTest::newRow("shared, all documents") << false << 4 << "Smazano=0";
        QTest::newRow("shared, deleted") << false << 5 << "Smazano=1";
        QTest::newRow("shared, administrator") << false << 6 << "Smazano=0 and IdSpravci=2";
        QTest::newRow("shared, word") << false << 2
                                      << "Smazano=0 and upper(PlainText) like upper('%povinnost%')";
        QTest::newRow("shared, update number")
            << false << 1 << "Smazano=0 and IdDokumenty in (select IdDokumenty from Historie where Aktualizace=3)";
        QTest::newRow("shared, size") << false << 3 << "Smazano=0 and octet_length(Rtf)>=5000";
        QTest::newRow("user, none applied") << true << 0 << "1=1";
        QTest::newRow("user, all documents") << true << 4 << "Smazano=0";
        QTest::newRow("user, deleted") << true << 5 << "Smazano=1";
        QTest::newRow("user, word") << true << 2 << "Smazano=0 and upper(PlainText) like upper('%povinnost%')";
        QTest::newRow("user, size") << true << 3 << "Smazano=0 and octet_length(Rtf)>=5000";
    }
    // Checks each filter through the window's real fill, not through the filter's SQL alone.
    void filtersListTheirRowsThroughTheFill()
    {
        QFETCH(bool, user);
        QFETCH(int, filter);
        QFETCH(QString, expected);
        ListsFixture f;
        // The user list reads ZConnection2 and the shared list ZConnection1. The registry and the
        // view below are picked by the same flag.
        const DbConnection &db = user ? f.data->ZConnection2 : f.data->ZConnection1;
        // Rows -1, a deleted and a big one in both databases, so every filter has something to leave out.
        if (user) // the shared database has its row -1 already
            ListsFixture::insertDocument(db, -1, "root", "Root page", ListsFixture::body({"povinnost"}));
        // Document 90 is marked deleted by the true argument, and 91 has a body well over 5000
        // bytes. Both contain the word, so only the deleted and size conditions tell them apart
        // from the rest.
        ListsFixture::insertDocument(db, 90, "GONE", "Smazaný", ListsFixture::body({"povinnost"}), true, 2);
        ListsFixture::insertDocument(db, 91, "BIG", "Velký", ListsFixture::body({"povinnost " + QString(6000, 'x')}), false, 2);
        TFilter &registry = user ? *UserDocFilter : *DocFilter;
        TDocListView *list = user ? f.form->UserDocListView : f.form->DocListView;
        // With filter 0 the fill runs with a null sender and no filter applied. The expectation is
        // then 1=1, deleted rows included.
        if (filter)
            ListsFixture::applyFilter(registry, filter);
        else if (user)
            f.form->Fill_UserDocList(nullptr);
        else
            f.form->Fill_DocList(nullptr);
        const QList<int> listed = ListsFixture::listedIds(list);
        // The IdDokumenty>0 clause keeps the non-positive pages out of the expectation. Both sides
        // are sorted, so the list's own order does not matter.
        QCOMPARE(sorted(listed), idsWhere(db, "IdDokumenty>0 and " + expected)); // never the program's own pages
        QVERIFY(!listed.contains(-1));
        QVERIFY(!listed.isEmpty());
        // Only the deleted filter (5) and the unfiltered fill (0) show document 90. For example,
        // filter 4 lists Smazano=0, and document 90 has Smazano=1.
        QCOMPARE(listed.contains(90), filter == 5 || filter == 0);
    }

    // The name column takes the width the short columns leave and follows the
    // list's width; the short columns keep their captions whole.
    void nameColumnStretches()
    {
        // A bare view, outside the window, with the shared list's five captions.
        TDocListView list;
        list.Rows().SetColumns({"Název", "Správce", "Velikost", "Veřejný", "Jen pro čtení"});
        list.show();
        // The widths go up and then down, so the name column must both grow and shrink. At 300 the
        // floor of NameMinWidth may take over.
        for (const int width : {700, 1000, 300}) {
            list.resize(width, 300);
            // Polls until the resize has reached the viewport, which is narrower than the widget.
            // Reading earlier would give the old width.
            QVERIFY(QTest::qWaitFor([&] { return list.viewport()->width() < width; }));
            int shortColumns = 0;
            for (int c = 1; c < 5; ++c) {
                const QString caption = list.model()->headerData(c, Qt::Horizontal).toString();
                // Each short column is wider than its caption's pixel advance in the header font,
                // so no caption is cut.
                QVERIFY(list.columnWidth(c) > list.header()->fontMetrics().horizontalAdvance(caption));
                shortColumns += list.columnWidth(c);
            }
            // Column 0 takes what the four short columns leave of the viewport, with NameMinWidth
            // as its floor. For example, a 680-pixel viewport with short columns of 400 in all
            // gives 280, unless NameMinWidth is larger.
            QCOMPARE(list.columnWidth(0), std::max(TDocListView::NameMinWidth, list.viewport()->width() - shortColumns));
        }
    }

    // At rights 0 the shared list has only name and size. Rights 1 adds the manager column between
    // them.
    void sharedColumnsFollowTheRightsLevel_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("rights 0") << 0 << QStringList{"Name", "Size"};
        QTest::newRow("rights 1") << 1 << QStringList{"Name", "Manager", "Size"};
    }
    void sharedColumnsFollowTheRightsLevel()
    {
        QFETCH(int, rights);
        QFETCH(QStringList, columns);
        ListsFixture f;
        // Fills the manager names that the manager column shows. ClearManagerList undoes this at
        // the end.
        LoadManagerList();
        RightsLevel = std::uint8_t(rights);
        // Lokalize rebuilds the headers for the current RightsLevel, so the level is set before it
        // runs.
        f.form->Lokalize();
        TDocListView *list = f.form->DocListView;
        QStringList headers;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            headers.append(list->model()->headerData(c, Qt::Horizontal).toString());
        QCOMPARE(headers, columns);

        ListsFixture::applyFilter(*DocFilter, 4);
        // Reads document 3's row by its id, not by its position in the list.
        const auto doc3 = [list](int column) { return ListsFixture::textOf(list, 3, column); };
        QCOMPARE(doc3(0), QString("Novely zákonů – část 3"));
        // Size is the last column at either level, and it equals char_length of the body.
        QCOMPARE(doc3(int(columns.size()) - 1),
                 QString::number(f.queryInt("select char_length(rtf) as n from Dokumenty where IdDokumenty=3")));
        if (rights == 1)
            QCOMPARE(doc3(1), QString("Ing. Jana Dvořáková"));
        // No cell holds the bare id, so the id travels with the row without being shown.
        for (int c = 0; c < columns.size(); ++c)
            QVERIFY(doc3(c) != "3"); // the id has no column
        ClearManagerList();
        RightsLevel = 0;
    }

    // The size column shows exactly char_length of the body, whether the
    // database keeps it, has not filled it yet, or was made before it.
    void sizeColumnIsTheBodysLength_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::newRow("kept by the database") << "kept";
        QTest::newRow("not filled yet") << "unfilled";
        QTest::newRow("database made before the column") << "old";
    }
    void sizeColumnIsTheBodysLength()
    {
        QFETCH(QString, schema);
        ListsFixture f(TestEnv::Corpus::Empty);
        // Each database gets the same three documents: a short body, a body set to null, and a
        // 5000-byte body written as a blob.
        for (const DbConnection *c : {&f.data->ZConnection1, &f.data->ZConnection2}) {
            ListsFixture::insertDocument(*c, 50, "A", "A", ListsFixture::body({"short"}));
            ListsFixture::insertDocument(*c, 51, "B", "B", ListsFixture::body({"gone"}));
            ListsFixture::insertDocument(*c, 52, "C", "C", ListsFixture::body({"short"}));
            execSql(*c, "update Dokumenty set Rtf = null where IdDokumenty = 51");
            QByteArray longer(5000, 'x');
            DbQuery q(*c);
            q.add("update Dokumenty set Rtf = :RTF where IdDokumenty = 52").bindBlob("RTF", longer).exec();
            // For "unfilled", the trigger that keeps Velikost is switched off while the column is
            // cleared, so the stored sizes are null while the bodies remain.
            if (schema == "unfilled") {
                execSql(*c, "alter trigger DOKUMENTY_VELIKOST inactive");
                execSql(*c, "update Dokumenty set Velikost = null");
                execSql(*c, "alter trigger DOKUMENTY_VELIKOST active");
            } else if (schema == "old") {
                if (c == &f.data->ZConnection1) // nor the indexes that came after it
                    for (const char *index : {"DOKUMENTY_LIST_ID_DESC", "DOKUMENTY_LIST_SIZE", "DOKUMENTY_LIST_SIZE_DESC",
                                              "DOKUMENTY_LIST_NAME", "DOKUMENTY_LIST_NAME_DESC"})
                        execSql(*c, QStringLiteral("drop index %1").arg(QLatin1String(index)));
                // For "old", the trigger goes first and then the Velikost column itself, leaving
                // the bodies as the only source of size.
                execSql(*c, "drop trigger DOKUMENTY_VELIKOST");
                execSql(*c, "alter table Dokumenty drop Velikost");
            }
        }
        // Forget is called before the fills and again at the end, around the schema changes this
        // test makes.
        TSizeColumn::Forget();
        // Reads the reference sizes; a null body gives an empty string, which matches an empty
        // cell.
        auto expected = [](const DbConnection &c) {
            QStringList sizes;
            DbQuery q(c);
            q.add("select char_length(rtf) as n from Dokumenty where IdDokumenty in (50, 51, 52) order by IdDokumenty");
            for (q.open(); !q.eof(); q.next())
                sizes.append(q.isNull("n") ? QString() : QString::number(q.asInt("n")));
            return sizes;
        };
        auto shown = [](const TDocListView *list, int column) {
            QStringList sizes;
            for (int id : {50, 51, 52})
                sizes.append(ListsFixture::textOf(list, id, column));
            return sizes;
        };
        ListsFixture::applyFilter(*DocFilter, 4);
        // The user list is filled directly, since applyFilter touched only the shared registry.
        f.form->Fill_UserDocList(nullptr);
        // Checks the data itself: document 51 has no length and 52 has 5000 characters. The first
        // entry is taken from the query, because the short body's length depends on body().
        QCOMPARE(expected(f.data->ZConnection1), (QStringList{expected(f.data->ZConnection1)[0], QString(), "5000"}));
        // On the shared list size is the last column; on the user list it is column 2.
        QCOMPARE(shown(f.form->DocListView, f.form->DocListView->model()->columnCount() - 1), expected(f.data->ZConnection1));
        QCOMPARE(shown(f.form->UserDocListView, 2), expected(f.data->ZConnection2));
        TSizeColumn::Forget();
    }

    void emptyNameListsTheFileName()
    {
        ListsFixture f;
        // Document 95 has the file name NONAME and an empty name, so its caption falls back to the
        // file name.
        ListsFixture::insertDocument(f.data->ZConnection1, 95, "NONAME", "", ListsFixture::body({"x"}));
        ListsFixture::applyFilter(*DocFilter, 4);
        QCOMPARE(ListsFixture::textOf(f.form->DocListView, 95, 0), QString("NONAME"));
    }

    void userRowsShowOwnerMarksAndPictures()
    {
        ListsFixture f;
        const DbConnection &user = f.data->ZConnection2;
        // Adds a second manager with titles on both sides of the name.
        execSql(user, "insert into Spravci (IdSpravci, UserName, TitulPred, Jmeno, Prijmeni, TitulZa) "
                      "values (2, 'cerna', 'Mgr.', 'Eva', 'Černá', 'Ph.D.')");
        ListsFixture::insertDocument(user, 3, "PRIVATE", "Soukromý", ListsFixture::body({"x"}), false, 2);
        ListsFixture::applyFilter(*UserDocFilter, 4);

        struct Expected {
            QString owner, isPublic, readOnly;
        };
        // The owner text joins title before, surname, first name and title after. With no title
        // before, Novák Jan starts with a space. "X" marks public and read-only: documents 1 and 2
        // are public, only 2 is read-only, and 3 is neither.
        const QHash<int, Expected> expected = {{1, {" Novák Jan", "X", ""}},
                                               {2, {" Novák Jan", "X", "X"}},
                                               {3, {"Mgr. Černá Eva Ph.D.", "", ""}}};
        TDocListView *list = f.form->UserDocListView;
        QCOMPARE(list->model()->columnCount(), 5);
        // Rows are matched to expectations by DocID, so the list's order does not matter.
        for (int i = 0; i < ListsFixture::rowCount(list); ++i) {
            const Expected e = expected.value(list->Rows().DocID(i));
            QCOMPARE(ListsFixture::text(list, i, 1), e.owner);
            QCOMPARE(ListsFixture::text(list, i, 3), e.isPublic);
            QCOMPARE(ListsFixture::text(list, i, 4), e.readOnly);
        }

        // Reads the user rows for a given logged-in user id and maps each document to its image
        // index.
        auto pictures = [&](int loggedUser) {
            QMap<int, int> out;
            for (const TDocListRow &row : DocListRows::ReadUser(user, *UserDocFilter, QString(), loggedUser)->ReadAll())
                out[row.DocID] = row.ImageIndex;
            return out;
        };
        // With user 1, documents 1 and 2 get image 5 and document 3, whose owner is the new
        // manager, gets image 15. With -1 every row gets 15.
        QCOMPARE(pictures(1), (QMap<int, int>{{1, 5}, {2, 5}, {3, 15}}));
        QCOMPARE(pictures(-1), (QMap<int, int>{{1, 15}, {2, 15}, {3, 15}}));
        // The last sub-item of each user row is its document id, though only five columns are
        // shown.
        for (const TDocListRow &row : DocListRows::ReadUser(user, *UserDocFilter, QString(), 1)->ReadAll())
            QCOMPARE(row.SubItems.last(), QString::number(row.DocID));
    }

    void quickSearchMatchesNameBeginnings()
    {
        ListsFixture f;
        ListsFixture::applyFilter(*DocFilter, 4);
        f.form->SearchEdit->setText("zák");
        // The search matches name beginnings regardless of case, so "zák" finds the three Zákon
        // names but not Novely zákonů.
        f.form->SearchEditKeyPress();
        QStringList names = ListsFixture::captions(f.form->DocListView);
        names.sort();
        QCOMPARE(names, (QStringList{"Zákon o archivnictví", "Zákon o ochraně osobních údajů",
                                     "Zákon o správním řízení"}));
        // The typed text is left selected after the search.
        QCOMPARE(f.form->SearchEdit->selectedText(), QString("zák"));

        // The button adds a leading % once, so the search matches anywhere in the name. A second
        // click leaves the text as it is.
        f.form->UnderWordToolButtonClick();
        QCOMPARE(f.form->SearchEdit->text(), QString("%zák"));
        f.form->UnderWordToolButtonClick();
        QCOMPARE(f.form->SearchEdit->text(), QString("%zák"));
        QCOMPARE(ListsFixture::rowCount(f.form->DocListView), 3); // the button alone does not refill
        // After the refill, every listed name contains "zák" somewhere, the Novely names included.
        f.form->Fill_DocList(nullptr);
        names = ListsFixture::captions(f.form->DocListView);
        QVERIFY(names.contains("Novely zákonů – část 1"));
        QVERIFY(std::all_of(names.begin(), names.end(), [](const QString &n) { return n.contains("zák", Qt::CaseInsensitive); }));

        // Typed text reaches the statement as a literal: a quote is a character, "_" a wildcard.
        f.form->SearchEdit->setText("O'Brien");
        f.form->SearchEditKeyPress();
        // Taken as a character, the quote matches no name, and no database error is raised.
        QCOMPARE(ListsFixture::rowCount(f.form->DocListView), 0);
        // An underscore stands for any one character, so "Pln_ moc" finds Plná moc.
        f.form->SearchEdit->setText("Pln_ moc");
        f.form->SearchEditKeyPress();
        QCOMPARE(ListsFixture::captions(f.form->DocListView), QStringList{"Plná moc"});
    }

    void refillKeepsThePositionWhileItExists()
    {
        ListsFixture f;
        TDocListView *list = f.form->DocListView;
        ListsFixture::applyFilter(*DocFilter, 4);
        // The row number is kept, not the document: row 2 stays current after a refill with the
        // same filter.
        list->SetCurrentRow(2);
        f.form->Fill_DocList(nullptr);
        QCOMPARE(list->currentIndex().row(), 2);
        QCOMPARE(list->SelectedRow(), 2);

        // When the kept row no longer exists (row 5 in a one-row result), nothing is selected.
        list->SetCurrentRow(5);
        f.form->SearchEdit->setText("Plná");
        f.form->SearchEditKeyPress();
        QCOMPARE(ListsFixture::rowCount(list), 1);
        QCOMPARE(list->SelectedRow(), -1);
    }

    void failedFillKeepsTheRowsAndSkipsTheClickHandler()
    {
        ListsFixture f;
        ListsFixture::applyFilter(*DocFilter, 4);
        const int rows = ListsFixture::rowCount(f.form->DocListView);
        bool clicked = false;
        // The active filter's click handler records whether it ran.
        DocFilter->fActiveFilter->FOnClick = [&clicked](QObject *) { clicked = true; };
        // An extra condition naming an unknown column makes the fill's statement fail.
        DocFilter->fAndScript = "no_such_column=1";
        // The DatabaseError reaches the caller, the old rows stay, and the click handler is not
        // called. The busy cursor is released too, so CursorGuard's depth is back at 0.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, f.form->Fill_DocList(nullptr));
        QCOMPARE(ListsFixture::rowCount(f.form->DocListView), rows);
        QVERIFY(!clicked);
        QCOMPARE(CursorGuard::depth(), 0);
    }

    void infoLabelsDescribeTheActiveFilter()
    {
        ListsFixture f;
        ListsFixture::applyFilter(*DocFilter, 1);
        // The shared label shows the filter's description followed by ": " and the row count,
        // which is 3 for filter 1. The user label for filter 5 shows the description alone.
        QCOMPARE(f.form->InfoLabel->text(), DocFilter->fActiveFilter->fDescription + ": 3");
        ListsFixture::applyFilter(*UserDocFilter, 5);
        QCOMPARE(f.form->UserInfoLabel->text(), UserDocFilter->GetFilterItemByID(5)->fDescription);
    }

    void popUpListFillsFileNamesUnderTheCondition()
    {
        ListsFixture f;
        ListsFixture::applyFilter(*DocFilter, 4);
        TDocListView *list = f.form->DocListView;
        list->SetCurrentRow(1);
        // With no extra condition, FillPopUpList lists every document not deleted.
        DocFilter->fAndScript.clear();
        f.form->FillPopUpList(*DocFilter, f.data->ZConnection1, list, nullptr, 0);
        QCOMPARE(ListsFixture::rowCount(list), f.queryInt("select count(*) as N from Dokumenty where Smazano=0"));
        QCOMPARE(list->SelectedRow(), 1); // the position stays
        // After the pop-up fill, the label shows the description without a count.
        QCOMPARE(f.form->InfoLabel->text(), DocFilter->fActiveFilter->fDescription);
        // The extra condition uses d as the Dokumenty alias and narrows the list to document 3.
        DocFilter->fAndScript = "d.IdDokumenty=3";
        f.form->FillPopUpList(*DocFilter, f.data->ZConnection1, list, nullptr, 0);
        QCOMPARE(ListsFixture::listedIds(list), QList<int>{3});
        // The pop-up list shows the file name and the manager's surname. The reference query
        // left-joins Spravci, the same way.
        DbQuery q(f.data->ZConnection1);
        q.add("select d.FileName, s.Prijmeni from Dokumenty d left join Spravci s on d.idSpravci=s.idSpravci "
              "where d.IdDokumenty=3");
        q.open();
        QCOMPARE(ListsFixture::text(list, 0, 0), q.asString("FileName"));
        QCOMPARE(ListsFixture::text(list, 0, 1), q.asString("Prijmeni"));
        QCOMPARE(CursorGuard::depth(), 0);
    }

    void filterMenusOfferFiltersByRights_data()
    {
        QTest::addColumn<int>("rights");
        QTest::addColumn<QList<int>>("shared");
        // Shared ids are listed in menu order; rights 1 adds the administrator filter 6 right
        // after 4. At both levels the user menu holds 4, 2, 3 and 5.
        QTest::newRow("rights 0") << 0 << QList<int>{4, 2, 1, 3, 5};
        QTest::newRow("rights 1") << 1 << QList<int>{4, 6, 2, 1, 3, 5};
    }
    void filterMenusOfferFiltersByRights()
    {
        QFETCH(int, rights);
        QFETCH(QList<int>, shared);
        ListsFixture f;
        RightsLevel = std::uint8_t(rights);
        f.form->Lokalize();
        auto names = [](TFilter &registry, const QList<int> &ids) {
            QStringList out;
            for (int id : ids)
                out.append(registry.GetFilterItemByID(id)->fName);
            return out;
        };
        QCOMPARE(menuTexts(f.form->FilterDocPopupMenu), names(*DocFilter, shared));
        QCOMPARE(menuTexts(f.form->UserFilterDocPopupMenu), names(*UserDocFilter, {4, 2, 3, 5}));
        // Each entry's tooltip is its filter's description.
        QCOMPARE(f.form->FilterDocPopupMenu->actions().first()->toolTip(), DocFilter->GetFilterItemByID(4)->fDescription);

        // An entry applies its filter (here: the deleted documents).
        f.form->FilterDocPopupMenu->actions().last()->trigger();
        // Triggering the deleted filter lists only document 28.
        QCOMPARE(ListsFixture::listedIds(f.form->DocListView), QList<int>{28});
        RightsLevel = 0;
    }

    void findActionIsTheSharedWordFilter()
    {
        ListsFixture f;
        QAction *find = f.form->FindAction;
        // FindAction takes its text and tooltip from the shared word filter (2), and its shortcut
        // is Ctrl+Shift+F.
        QVERIFY(find->isEnabled());
        QCOMPARE(find->text(), DocFilter->GetFilterItemByID(2)->fName);
        QCOMPARE(find->toolTip(), DocFilter->GetFilterItemByID(2)->fDescription);
        QCOMPARE(find->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    }

    void shownEmptyPageRunsAllDocuments()
    {
        ListsFixture f;
        // Showing the user page while its list is empty switches to tab 2 and applies filter 4,
        // all documents.
        f.form->ShowUserDocumentsActionExecute();
        QCOMPARE(f.form->PageControl1->currentIndex(), 2);
        QCOMPARE(UserDocFilter->fActiveFilter->fID, 4);
        QCOMPARE(sorted(ListsFixture::listedIds(f.form->UserDocListView)), (QList<int>{1, 2}));

        ListsFixture::applyFilter(*DocFilter, 5);
        // Filter 5 lists document 28, so the page is not empty and its filter is kept.
        f.form->ShowDocumentsActionExecute(); // not empty: left as it is
        QCOMPARE(DocFilter->fActiveFilter->fID, 5);
        QCOMPARE(f.form->PageControl1->currentIndex(), 1);
        f.form->SearchEdit->setText("Zák");
        // With "Zák" in the search box, filter 5 lists nothing: no deleted name begins with it.
        ListsFixture::applyFilter(*DocFilter, 5); // finds nothing
        QCOMPARE(ListsFixture::rowCount(f.form->DocListView), 0);
        // Showing the now empty page applies filter 4, still narrowed by the search text, which
        // gives the three Zákon documents.
        f.form->ShowDocumentsActionExecute();
        QCOMPARE(DocFilter->fActiveFilter->fID, 4);
        QCOMPARE(ListsFixture::rowCount(f.form->DocListView), 3); // narrowed by the quick search
    }

    void enterAndDoubleClickOpenTheListsDocument()
    {
        ListsFixture f;
        ListsFixture::applyFilter(*UserDocFilter, 4);
        TDocListView *list = f.form->UserDocListView;
        const int before = CurrentDocInfo->fDocId;
        // With no row selected, the handler leaves the open document unchanged.
        f.form->UserDocListViewDblClick(); // nothing selected: nothing happens
        QCOMPARE(CurrentDocInfo->fDocId, before);

        // The row of document 2 is found by its id, since the list's order is not fixed here.
        const int row = int(ListsFixture::listedIds(list).indexOf(2));
        list->SetCurrentRow(row);
        // Return opens the current row like a double click: document 2 from the user database,
        // marked as a user document and opened protected. Document 2 is the read-only one.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(CurrentDocInfo->fDocId, 2);
        QCOMPARE(CurrentDocInfo->fdatabase, QString("User"));
        QVERIFY(CurrentDocInfo->UserDoc);
        QVERIFY(CurrentDocInfo->fProtect);

        ListsFixture::applyFilter(*DocFilter, 4);
        TDocListView *shared = f.form->DocListView;
        shared->SetCurrentRow(int(ListsFixture::listedIds(shared).indexOf(5)));
        // The shared list's double click opens from the System database and clears UserDoc, which
        // the Return press had set.
        f.form->DocListView2DblClick();
        QCOMPARE(CurrentDocInfo->fDocId, 5);
        QCOMPARE(CurrentDocInfo->fdatabase, QString("System"));
        QVERIFY(!CurrentDocInfo->UserDoc);
    }

    void sortRule_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // sign of the comparison
        // Numeric texts compare by value, so 900 comes before 1200, where a character comparison
        // would put 1200 first.
        QTest::newRow("numbers by value") << "900" << "1200" << -1;
        // A decimal comma counts: 2,5 is greater than 2,45.
        QTest::newRow("decimal comma") << "2,5" << "2,45" << 1;
        // A leading number decides even when text follows it: 10 kB comes after 9 kB.
        QTest::newRow("leading number with a tail") << "10 kB" << "9 kB" << 1;
        // Only the first separator is decimal, so 1.5.3 reads as 1.5, which comes before 1.6.
        QTest::newRow("second separator ends the number") << "1.5.3" << "1.6" << -1;
        // 7 and 7.0 have equal values, so CompareValues returns 0, and the caption decides between
        // such rows.
        QTest::newRow("equal numbers") << "7" << "7.0" << 0;
        // Texts compare by character codes, so uppercase Z comes before lowercase a.
        QTest::newRow("texts by character codes") << "Zákon" << "archiv" << -1;
        // Ú has a higher code than Z, so it sorts after it.
        QTest::newRow("accented letter after plain ones") << "Ústav" << "Zákon" << 1;
        QTest::newRow("number against text: codes") << "9" << "A" << -1;
        // Texts made only of spaces count as blank and come before numbers.
        QTest::newRow("blank first") << "  " << "0" << -1;
        QTest::newRow("empty against blank") << "" << " " << 0;
        // A tab is not blank, so it sorts after the empty text.
        QTest::newRow("other white space is not blank") << "\t" << "" << 1;
        QTest::newRow("non-empty after empty") << "a" << "" << 1;
    }
    void sortRule()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // Both argument orders are checked, so swapping the arguments must flip the sign.
        const int c = DocListSort::CompareValues(a, b);
        // (c > 0) - (c < 0) reduces any comparison result to -1, 0 or 1.
        QCOMPARE((c > 0) - (c < 0), order);
        const int r = DocListSort::CompareValues(b, a);
        QCOMPARE((r > 0) - (r < 0), -order);
    }

    // A sort orders whole rows: the value first, equal values by caption
    // (case-insensitive), rows equal in both keep their list order.
    void sortOrderOfRows_data()
    {
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QList<int>>("order");
        // Ascending: Abc (blank) and Čas (empty) tie on value, and their captions order them.
        // archiv " 9.50" and Zákon "9,5" both read 9.5, and archiv comes first. Řád/řád and
        // dokument/Dokument tie in both value and caption, so they keep their list order. The
        // texts come last, Zákon before Ústav.
        QTest::newRow("ascending") << true << QList<int>{3, 2, 5, 4, 0, 1, 8, 9, 7, 6};
        // Descending reverses both the value and the caption order, but rows tied in both keys
        // still keep their list order (8 before 9, 0 before 1).
        QTest::newRow("descending") << false << QList<int>{6, 7, 8, 9, 0, 1, 4, 5, 2, 3};
    }
    void sortOrderOfRows()
    {
        QFETCH(bool, ascending);
        QFETCH(QList<int>, order);
        const QList<std::pair<QString, QString>> rows{
            {"Řád", "12"},        {"řád", "12"},        {"Čas", ""},      {"Abc", "  "},     {"Zákon", "9,5"},
            {"archiv", " 9.50"}, {"Ústav", "Ústav"}, {"Zákon", "Zákon"}, {"dokument", "100"}, {"Dokument", "100 "}};
        QList<DocListSort::Key> keys;
        for (const auto &[caption, value] : rows)
            keys.append(DocListSort::MakeKey(caption, value));
        // Order returns the permutation of indexes into keys, not the keys themselves.
        const std::vector<int> sorted = DocListSort::Order(keys, ascending);
        QCOMPARE(QList<int>(sorted.begin(), sorted.end()), order);
        // The same order as comparing the rows' texts pair by pair.
        QList<int> pairwise(rows.size());
        std::iota(pairwise.begin(), pairwise.end(), 0);
        // stable_sort keeps the list order for pairs where Before holds neither way, which is
        // Order's rule for rows equal in both keys.
        std::stable_sort(pairwise.begin(), pairwise.end(), [&](int a, int b) {
            return DocListSort::Before(rows[a].first, rows[a].second, rows[b].first, rows[b].second, ascending);
        });
        QCOMPARE(pairwise, order);
    }

    // A list fill reads only its first rows; once counted, the list has all
    // its rows (the scroll bar spans them), those not read being placeholders
    // that are read as the view shows them. Rows, order, the kept position,
    // sorting and the quick search are exactly those of reading every row of
    // the statement at once.
    void lazyListGivesTheRowsOfTheWholeStatement_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("sortColumn"); // -1: the database's order
        QTest::addColumn<int>("clicks");     // 1 ascending, 2 descending
        QTest::addColumn<int>("keepRow");    // selected before the refill
        // keepRow 600 and 400 lie past the first page, so the refill must read up to them; row 10
        // lies within the first page.
        QTest::newRow("all, position on the first page") << "" << -1 << 0 << 10;
        QTest::newRow("all, position past the first page") << "" << -1 << 0 << 600;
        QTest::newRow("all, by size, position past the first page") << "" << 1 << 1 << 400;
        QTest::newRow("all, by name descending") << "" << 0 << 2 << 300;
        // "Lazy 1" matches names 100 to 199, each used twice, which gives 200 rows. Kept row 300
        // is beyond them, so nothing stays selected.
        QTest::newRow("quick search below the kept position") << "Lazy 1" << -1 << 0 << 300;
        // "%azy 05" matches names 050 to 059 anywhere in the name, twice each, which gives 20
        // rows, and row 3 is among them.
        QTest::newRow("quick search anywhere, by size") << "%azy 05" << 1 << 1 << 3;
    }
    void lazyListGivesTheRowsOfTheWholeStatement()
    {
        QFETCH(QString, search);
        QFETCH(int, sortColumn);
        QFETCH(int, clicks);
        QFETCH(int, keepRow);
        ListsFixture f;
        const DbConnection &db = f.data->ZConnection1;
        {
            // The 700 inserts are committed in one transaction before any list reads them.
            DbTransaction t(db);
            // Ids 1000 to 1699, with names Lazy 000 to Lazy 349 each used twice. Bodies are
            // (i*37)%500+1 characters long, for example 19 characters for i = 14, so sizes repeat
            // and the size sort has ties.
            for (int i = 0; i < 700; ++i)
                ListsFixture::insertDocument(db, 1000 + i, QString("L%1").arg(i), QString("Lazy %1").arg(i % 350, 3, 10, QChar('0')),
                                             ListsFixture::body({QString((i * 37) % 500 + 1, 'x')}));
            t.commit();
        }
        ListsFixture::applyFilter(*DocFilter, 4);
        TDocListView *list = f.form->DocListView;
        TDocListModel &rows = list->Rows();
        // The window is shown and exposed on the shared page, because the placeholder rows are
        // read only as the view shows them.
        f.form->resize(900, 600);
        f.form->show();
        f.form->PageControl1->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));

        // What a fill without a view reading as it shows would list.
        const auto wholeStatement = [&] {
            // Reads every row of the same statement at once, with the current search and
            // RightsLevel. This is the reference for every check.
            return DocListRows::ReadShared(db, *DocFilter, search, RightsLevel)->ReadAll();
        };
        const auto scrollToTheEnd = [&] {
            // Scrolls to the bottom and processes events, up to 100 times, so the view's requests
            // for further rows are served.
            for (int i = 0; i < 100 && !rows.FetchedAll(); ++i) {
                list->scrollToBottom();
                QCoreApplication::processEvents();
            }
            QVERIFY(rows.FetchedAll());
        };
        const auto shown = [&] {
            QList<TDocListRow> out;
            for (int r = 0; r < rows.rowCount(); ++r)
                out.append(rows.Row(r));
            return out;
        };
        const auto same = [](const QList<TDocListRow> &a, const QList<TDocListRow> &b) {
            // Compares all four fields of every row, and the four-iterator form of std::equal also
            // requires equal lengths.
            return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TDocListRow &x, const TDocListRow &y) {
                return x.Caption == y.Caption && x.SubItems == y.SubItems && x.ImageIndex == y.ImageIndex &&
                       x.DocID == y.DocID;
            });
        };

        // The first fill reads one page: the rest waits for the view.
        f.form->SearchEdit->setText(search);
        f.form->SearchEditKeyPress();
        QList<TDocListRow> expected = wholeStatement();
        QVERIFY(expected.size() > 0);
        // The first fill reads min(size, PageRows) rows. FetchedAll is true only when that covers
        // the whole statement.
        QCOMPARE(rows.RowsRead(), std::min<int>(int(expected.size()), TDocListModel::PageRows));
        QCOMPARE(rows.FetchedAll(), expected.size() <= TDocListModel::PageRows);
        // rowCount reaches the full count only once the count has arrived, hence the retrying
        // compare.
        QTRY_COMPARE(rows.rowCount(), int(expected.size()));

        // Scrolled to the end, it holds every row in the statement's order.
        scrollToTheEnd();
        QVERIFY(same(shown(), expected));

        // The position stays after a refill (once the count has come), not the document.
        rows.FetchUpTo(keepRow);
        // FetchUpTo makes sure keepRow has been read before it is made current.
        list->SetCurrentRow(keepRow);
        f.form->Fill_DocList(nullptr);
        // After the refill, the same row number is selected if it still exists. For example, kept
        // row 300 among the 200 rows of "Lazy 1" gives -1.
        QTRY_COMPARE(list->SelectedRow(), keepRow < expected.size() ? keepRow : -1);
        if (list->SelectedRow() >= 0)
            QTRY_VERIFY(rows.Known(list->SelectedRow())); // shown, then read
        // Read at most up to the position, and a page more for the rows shown after it.
        QVERIFY(rows.RowsRead() <= std::max(TDocListModel::PageRows, keepRow + 1) + TDocListModel::PageRows);

        if (sortColumn >= 0) {
            // Remembers which document is selected, so the test can check it follows its row
            // through the sort.
            const int selectedDoc = list->SelectedRow() >= 0 ? rows.DocID(list->SelectedRow()) : -1;
            for (int i = 0; i < clicks; ++i)
                f.form->DocListView2ColumnClick(list, sortColumn);
            const auto text = [sortColumn](const TDocListRow &row) {
                return sortColumn == 0 ? row.Caption : row.SubItems[sortColumn - 1];
            };
            // Each click sorts the order the one before left.
            for (int i = 1; i <= clicks; ++i)
                std::stable_sort(expected.begin(), expected.end(), [&](const TDocListRow &x, const TDocListRow &y) {
                    return DocListSort::Before(x.Caption, text(x), y.Caption, text(y), i == 1);
                });
            QVERIFY(rows.FetchAll()); // a list sorted by the database is read as it is shown
            QVERIFY(same(shown(), expected));
            if (selectedDoc >= 0)
                QCOMPARE(rows.DocID(list->SelectedRow()), selectedDoc); // the selected document moved with its row
        }
    }

    // A header sort the database gives (the shared list by name or size,
    // either way) has exactly the rows and order of the program's own sort
    // of the whole list: equal names and sizes, blank and missing names and
    // bodies, numbers, Czech and Slovak letters in mixed case, names alike
    // in their first 60 characters. So does reading it in small steps, and
    // its end read backwards.
    void sortByTheDatabaseIsTheProgramsSort_data()
    {
        QTest::addColumn<bool>("bySize");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<int>("rights");
        QTest::newRow("name, ascending") << false << true << 0;
        QTest::newRow("name, descending") << false << false << 0;
        QTest::newRow("size, ascending") << true << true << 0;
        QTest::newRow("size, descending") << true << false << 0;
        QTest::newRow("size, managers shown") << true << false << 1;
    }
    void sortByTheDatabaseIsTheProgramsSort()
    {
        QFETCH(bool, bySize);
        QFETCH(bool, ascending);
        QFETCH(int, rights);
        ListsFixture f(TestEnv::Corpus::Empty);
        const DbConnection &db = f.data->ZConnection1;
        const QString longName(70, QChar('A'));
        // Names chosen to strain the sort: case-only duplicates, empty names, numbers with units,
        // leading zeros, commas and dots, numbers of 10 and 11 digits, leading spaces and a tab, a
        // non-breaking space, sharp s in both cases, and two 70-character names that differ only
        // at the end.
        const QStringList names{
            "Žluťoučký kůň", "žluťoučký KŮŇ", "Žluťoučký kůň", "", "Ďaľší ôsmy", "ĎALŠÍ ÔSMY", "Čáp", "čáp", "chata",
            "Hrad", "10 kB", "9 kB", "007 agent", "7", "7.0", "1,5 m", "1.5x", "0.5", "0", "000", "12345678901 velké",
            "9999999999", "99999999999", "123456789 a", "123456788 b", "  Abc", "Abc", "(závorka)", "#1", "-a", "Á",
            "a", "Z", longName + "b", longName + "a", longName.left(59) + " x", longName.left(59) + " ",
            "Ústav", "ústav", "Ödön", "ß", "ẞ", "", "x", "\tTabulátor", "Konec\u00A0", " 12 "};
        int id = 100;
        for (const QString &name : names) {
            // Sizes repeat; every seventh document has no body.
            ListsFixture::insertDocument(db, id, id % 2 ? "zz.rtf" : "AA.rtf", name,
                                         ListsFixture::body({QString(1 + id % 4, 'x')}));
            // Ids 105, 112 and every seventh id after them lose their body.
            if (id % 7 == 0)
                execSql(db, QStringLiteral("update Dokumenty set Rtf = null where IdDokumenty = %1").arg(id));
            ++id;
        }
        // Document 103, whose name was empty, gets a null name, so both empty and null names are
        // present.
        execSql(db, "update Dokumenty set Nazev = null where IdDokumenty = 103");
        LoadManagerList();
        RightsLevel = std::uint8_t(rights);
        ListsFixture::applyFilter(*DocFilter, 4);
        // At rights 1 the manager column comes before size, so the size column is 2 instead of 1.
        const int column = bySize ? (rights == 1 ? 2 : 1) : 0;
        // SortsShared confirms that the database sorts this column, so what follows tests the
        // database's sort.
        QVERIFY(DocListRows::SortsShared(db, *DocFilter, rights, column));

        const QList<TDocListRow> whole = DocListRows::ReadShared(db, *DocFilter, {}, rights)->ReadAll();
        QList<DocListSort::Key> keys;
        for (const TDocListRow &row : whole)
            keys.append(DocListSort::MakeKey(row.Caption, row.Text(column), row.DocID));
        QStringList expected;
        for (const int i : DocListSort::Order(keys, ascending))
            expected.append(row(whole[i]));
        const auto sorted = [&] { return DocListRows::ReadSharedSorted(db, *DocFilter, {}, rights, column, ascending); };
        QCOMPARE(rowTexts(sorted()->ReadAll()), expected);
        QList<TDocListRow> inSteps;
        // Reads three rows at a time until AtEnd, so the read boundaries fall inside runs of equal
        // keys.
        for (const std::unique_ptr<TDocListCursor> cursor = sorted(); !cursor->AtEnd();)
            inSteps += cursor->Read(3);
        QCOMPARE(rowTexts(inSteps), expected);
        for (const int last : {1, 4, 9}) {
            // ReadLast(n) returns at least n rows ending at the last one; they must be the tail of
            // the expected order.
            const QStringList end = rowTexts(sorted()->ReadLast(last));
            QVERIFY(end.size() >= last);
            QCOMPARE(end, expected.mid(expected.size() - end.size()));
        }
        // Through the window: a click on the header.
        TDocListView *list = f.form->DocListView;
        // One click sorts ascending, and a second click on the same column sorts descending.
        f.form->DocListView2ColumnClick(list, column);
        if (!ascending)
            f.form->DocListView2ColumnClick(list, column);
        QVERIFY(list->Rows().FetchAll());
        QStringList shown;
        for (int r = 0; r < list->Rows().rowCount(); ++r)
            shown.append(row(list->Rows().Row(r)));
        QCOMPARE(shown, expected);
        RightsLevel = 0;
    }

    void headerClickSortsThatListOnly()
    {
        ListsFixture f;
        ListsFixture::applyFilter(*DocFilter, 4);
        ListsFixture::applyFilter(*UserDocFilter, 4);
        // Two user documents with equal 900-character bodies and names at opposite ends of the
        // alphabet, so the size sort has a tie for the captions to break.
        ListsFixture::insertDocument(f.data->ZConnection2, 3, "C", "Abeceda", ListsFixture::body({QString(900, 'y')}), false, 1);
        ListsFixture::insertDocument(f.data->ZConnection2, 4, "D", "Zebra", ListsFixture::body({QString(900, 'y')}), false, 1);
        // The user list is refilled, since the inserts came after its filter was applied.
        f.form->Fill_UserDocList(nullptr);
        const QList<int> sharedBefore = ListsFixture::listedIds(f.form->DocListView);
        TDocListView *list = f.form->UserDocListView;

        auto sizes = [&] {
            QList<int> out;
            for (const QString &s : ListsFixture::captions(list, 2))
                out.append(s.toInt());
            return out;
        };
        // Column 2 is the size column in the user list.
        f.form->DocListView2ColumnClick(list, 2);
        QList<int> ascending = sizes();
        QVERIFY(std::is_sorted(ascending.begin(), ascending.end()));
        // The sorted column's header shows the ascending glyph. The icons are compared by
        // cacheKey.
        QCOMPARE(list->Rows().HeaderIcon(2).cacheKey(), Glyphs::icon(Glyphs::SortAscending).cacheKey());
        // Equal sizes keep caption order.
        const QStringList names = ListsFixture::captions(list);
        QVERIFY(names.indexOf("Abeceda") < names.indexOf("Zebra"));

        f.form->DocListView2ColumnClick(list, 2);
        QList<int> descending = sizes();
        QVERIFY(std::is_sorted(descending.rbegin(), descending.rend()));
        QCOMPARE(list->Rows().HeaderIcon(2).cacheKey(), Glyphs::icon(Glyphs::SortDescending).cacheKey());

        f.form->DocListView2ColumnClick(list, 0);
        // Sorting by name removes the arrow from the size column.
        QVERIFY(list->Rows().HeaderIcon(2).isNull());
        const QStringList byName = ListsFixture::captions(list);
        QCOMPARE(byName.first(), QString("Abeceda"));
        QCOMPARE(byName.last(), QString("Zebra"));
        // The shared list keeps its order: a click sorts only its own list.
        QCOMPARE(ListsFixture::listedIds(f.form->DocListView), sharedBefore);

        // A refill brings the database's order back: no arrow claims a sort any more,
        // and the next click on the same column sorts ascending again.
        f.form->Fill_UserDocList(nullptr);
        // After the refill, no column header shows a sort arrow.
        QVERIFY(list->Rows().HeaderIcon(0).isNull());
        f.form->DocListView2ColumnClick(list, 0);
        QCOMPARE(list->Rows().HeaderIcon(0).cacheKey(), Glyphs::icon(Glyphs::SortAscending).cacheKey());
    }

    // A header click works the order out off the window's thread: the
    // window's events go on meanwhile, Esc stops the work and leaves the list
    // as it was, and what the work throws reaches the caller.
    void workOffTheWindowThread()
    {
        ListsFixture f;
        ListsFixture::applyFilter(*DocFilter, 4);
        TDocListModel &rows = f.form->DocListView->Rows();
        QVERIFY(rows.FetchAll() && rows.rowCount() > 1);
        const QList<int> before = ListsFixture::listedIds(f.form->DocListView);
        // Polls for up to ten seconds on the worker thread and returns the final state.
        const auto waitFor = [](const std::function<bool()> &done) {
            QElapsedTimer t;
            t.start();
            while (!done() && t.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return done();
        };

        std::atomic<bool> fired{false};
        // This timer can fire only if the window's thread keeps handling events while the work
        // runs.
        QTimer::singleShot(5, f.form.get(), [&fired] { fired = true; });
        bool sawTheTimer = false;
        // WorkOffThread returns true when the work runs to its end.
        QVERIFY(f.form->WorkOffThread(
            [&](const std::atomic<bool> &) { sawTheTimer = waitFor([&fired] { return fired.load(); }); }, "work"));
        QVERIFY(sawTheTimer);

        // The Esc press is queued on the window's thread, and it sets the stop flag that the work
        // receives.
        QTimer::singleShot(5, f.form.get(), [&f] { QTest::keyClick(f.form->DocListView, Qt::Key_Escape); });
        std::vector<int> order;
        QVERIFY(!f.form->WorkOffThread(
            [&](const std::atomic<bool> &stopped) {
                // The work waits until it has been stopped and then starts a sort with the flag
                // already set, which must give an empty order.
                if (waitFor([&stopped] { return stopped.load(); }))
                    order = rows.SortOrder(0, false, &stopped);
            },
            "work"));
        QVERIFY(order.empty()); // a sort stopped half-way gives no order
        rows.Reorder(order);    // and no order changes nothing
        QCOMPARE(ListsFixture::listedIds(f.form->DocListView), before);
        // A stopped run leaves a message in the status bar.
        QVERIFY(!f.form->stat1->currentMessage().isEmpty());

        // An exception thrown inside the work is raised again from WorkOffThread to the caller.
        QVERIFY_THROWS_EXCEPTION(VelmarError, f.form->WorkOffThread([](const std::atomic<bool> &) {
            throw VelmarError(QStringLiteral("failed"));
        }, "work"));
    }

    // A list far longer than a page, read whole and kept packed: every row
    // comes back as the statement made it, with any number of sub-items and
    // texts of every kind, across the steps the reading packs it in.
    void aLongListComesBackWholeAndInOrder()
    {
        ListsFixture f(TestEnv::Corpus::Empty);
        constexpr int count = 10000;
        // Builds row k from k alone, so the same function gives what the cursor yields and what is
        // expected. Captions carry 0 to 199 extra x characters, rows have 0 to 4 sub-items with
        // the second one empty, and a few rows hold a lone surrogate or a U+FEFF character.
        const auto rowOf = [](int k) {
            TDocListRow row;
            row.Caption = QStringLiteral("Řádek %1 ").arg(k) + QString(k % 200, QLatin1Char('x'));
            if (k % 997 == 0)
                row.Caption += QChar(0xD800); // half a surrogate pair
            if (k % 991 == 0)
                row.Caption.prepend(QChar(0xFEFF)); // a character here, not a byte order mark
            for (int i = 0; i < k % 5; ++i)
                row.SubItems << (i == 1 ? QString() : QStringLiteral("žluťoučký %1").arg(k * i));
            if (k % 983 == 0)
                row.SubItems << QString(QChar(0xFEFF));
            row.DocID = k + 1;
            // Two rows in every three get OwnDocumentImage, and the others get -1.
            row.ImageIndex = k % 3 ? DocListRows::OwnDocumentImage : -1;
            return row;
        };
        TDocListModel &rows = f.form->DocListView->Rows();
        // The recursive n counts from 0 to 99, and the cross join gives k = a*100 + b, so k runs
        // from 0 to 9999 in order. Each k is mapped to rowOf(k).
        rows.Fill(std::make_unique<TDocListCursor>(
            f.data->ZConnection1,
            QStringList{"with recursive n (i) as (select 0 from rdb$database union all select i + 1 from n where i < 99)",
                        "select a.i * 100 + b.i as k from n a cross join n b order by 1"},
            [&rowOf](const DbQuery &q) { return rowOf(q.asInt(QStringLiteral("k"))); }));
        // Fill reads one page at first, so rowCount is PageRows until FetchAll has read the rest.
        QCOMPARE(rows.rowCount(), TDocListModel::PageRows);
        QVERIFY(rows.FetchAll());
        QCOMPARE(rows.rowCount(), count);
        for (int k = 0; k < count; ++k) {
            const TDocListRow expected = rowOf(k);
            const TDocListRow row = rows.Row(k);
            QCOMPARE(row.Caption, expected.Caption);
            QCOMPARE(row.SubItems, expected.SubItems);
            QCOMPARE(row.DocID, expected.DocID);
            QCOMPARE(row.ImageIndex, expected.ImageIndex);
            QCOMPARE(rows.Text(k, 1), expected.SubItems.size() > 1 ? expected.SubItems[0] : QString());
        }
    }
};

// Creates the application object and runs every test slot of TstLists.
QTEST_MAIN(TstLists)
#include "tst_lists.moc"
