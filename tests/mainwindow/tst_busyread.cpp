// Long list reads run off the window's thread: the rows are exactly those of
// a direct read; the window keeps turning and shows that it is busy; Esc, a
// newer fill or closing the window stop a slow read and leave a sane state.
#include "app/Units.h"
#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocListModel.h"
#include "mainwindow/DocListRows.h"
#include "mainwindow/DocListView.h"
#include "platform/CursorGuard.h"
#include "store/Managers.h"
#include "tests/mainwindow/ListsFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

namespace {

// Taking about two seconds on any database: counts a cross join of a system table.
const QString SlowCondition =
    QStringLiteral("(select count(*) from rdb$types a, rdb$types b, rdb$types c) > 0");


QStringList expectedRows(const QList<TDocListRow> &rows)
{
    QStringList out;
    for (const TDocListRow &row : rows)
        out.append((QStringList{row.Caption} + row.SubItems.mid(0, row.SubItems.size() - 1)).join('|') + '#' +
                   QString::number(row.DocID));
    return out;
}

// Calls what after ms of the event loop turning (inside whatever waits then).
void after(int ms, std::function<void()> what) { QTimer::singleShot(ms, qApp, std::move(what)); }

// Makes the shared registry ask for a list that takes seconds to read.
void askForASlowList()
{
    DocFilter->fActiveFilter = DocFilter->GetFilterItemByID(TFilterByWord::ID);
    DocFilter->fAndScript = SlowCondition;
}

// Documents 1001..1000 + last, titled "Doc N".
void addDocuments(const DbConnection &connection, int last = 600)
{
    execSql(connection, QStringLiteral("execute block as declare i int = 1; begin "
                                       "while (i <= %1) do begin "
                                       "insert into Dokumenty (IdDokumenty, FileName, Nazev, Smazano) "
                                       "values (1000 + :i, 'F' || :i, 'Doc ' || :i, 0); i = i + 1; end end")
                            .arg(last));
}

// Documents 9001.. whose names look alike: equal titles, no title at all,
// Czech and Slovak letters in mixed case.
void addLookAlikes(const DbConnection &connection)
{
    const char *const names[] = {"'Žluťoučký kůň'", "'žluťoučký KŮŇ'", "'Žluťoučký kůň'", "null", "''",
                                 "'Ďaľší ôsmy'", "'ĎALŠÍ ÔSMY'", "null", "'Čáp'", "'čáp'"};
    int id = 9001;
    for (const char *name : names) {
        execSql(connection, QStringLiteral("insert into Dokumenty (IdDokumenty, FileName, Nazev, Smazano) "
                                           "values (%1, 'same.rtf', %2, 0)")
                                .arg(id++)
                                .arg(QLatin1String(name)));
    }
}

// The rows a list shows at rows [first, end), with their ids.
QStringList shownRows(const TDocListView *list, int first, int end)
{
    QStringList out;
    for (int i = first; i < end; ++i) {
        QStringList cells;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            cells.append(ListsFixture::text(list, i, c));
        out.append(cells.join('|') + '#' + QString::number(list->Rows().DocID(i)));
    }
    return out;
}

QStringList shownRows(const TDocListView *list) { return shownRows(list, 0, ListsFixture::rowCount(list)); }

// The window shown with the shared list of all documents.
void showAllDocuments(ListsFixture &f)
{
    f.form->resize(900, 700);
    f.form->show();
    f.form->PageControl1->setCurrentIndex(1);
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    ListsFixture::applyFilter(*DocFilter, 4);
}

} // namespace

class TstBusyRead : public QObject {
    Q_OBJECT

    // Fills the list a row of the filter table names, as the window does;
    // opens the same list's statement anew.
    static std::function<std::unique_ptr<TDocListCursor>()> applyListFilter(ListsFixture &f)
    {
        QFETCH(bool, user);
        QFETCH(int, filter);
        QFETCH(int, rights);
        QFETCH(QString, quickSearch);
        LoadManagerList();
        RightsLevel = std::uint8_t(rights);
        LoggedUserID = 2;
        f.form->Lokalize();
        (user ? f.form->SearchUserEdit : f.form->SearchEdit)->setText(quickSearch);
        TFilter &registry = user ? *UserDocFilter : *DocFilter;
        if (filter == 7) {
            TWordSearchOptions options;
            options.IndividualWord = true;
            options.DiferentChar = true;
            static_cast<TFilterByWord *>(registry.GetFilterItemByID(TFilterByWord::ID))
                ->Apply("zákon povinnost", options, nullptr);
        } else {
            ListsFixture::applyFilter(registry, filter);
        }
        const DbConnection *db = user ? &f.data->ZConnection2 : &f.data->ZConnection1;
        return [user, db, &registry, quickSearch] {
            return user ? DocListRows::ReadUser(*db, registry, quickSearch, LoggedUserID)
                        : DocListRows::ReadShared(*db, registry, quickSearch, RightsLevel);
        };
    }

private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }

    void fillGivesExactlyTheRowsOfADirectRead_data()
    {
        QTest::addColumn<bool>("user");
        QTest::addColumn<int>("filter"); // registry ID; 7: word filter, each word, case-sensitive
        QTest::addColumn<int>("rights");
        QTest::addColumn<QString>("quickSearch");
        QTest::newRow("shared, all") << false << 4 << 0 << "";
        QTest::newRow("shared, all, managers shown") << false << 4 << 1 << "";
        QTest::newRow("shared, all, quick search") << false << 4 << 0 << "%o";
        QTest::newRow("shared, word") << false << 2 << 0 << "";
        QTest::newRow("shared, each word, case") << false << 7 << 0 << "";
        QTest::newRow("shared, size") << false << 3 << 1 << "";
        QTest::newRow("shared, administrator") << false << 6 << 1 << "";
        QTest::newRow("shared, update number") << false << 1 << 0 << "";
        QTest::newRow("shared, deleted") << false << 5 << 0 << "";
        QTest::newRow("user, all") << true << 4 << 0 << "";
        QTest::newRow("user, word") << true << 2 << 0 << "";
        QTest::newRow("user, all, quick search") << true << 4 << 0 << "%a";
    }
    void fillGivesExactlyTheRowsOfADirectRead()
    {
        ListsFixture f;
        const std::function<std::unique_ptr<TDocListCursor>()> open = applyListFilter(f);
        const QList<TDocListRow> direct = open()->ReadAll();
        QVERIFY(!direct.isEmpty());
        QFETCH(bool, user);
        QCOMPARE(shownRows(user ? f.form->UserDocListView : f.form->DocListView), expectedRows(direct));
    }

    // Rows read at their places are exactly the rows a whole read gives at
    // those places, for every list statement, with names that look alike;
    // the open statement reads on unmoved. Lists whose texts the program
    // tests have no places to read at.
    void rowsAtTheirPlacesAreThoseOfTheWholeRead_data() { fillGivesExactlyTheRowsOfADirectRead_data(); }
    void rowsAtTheirPlacesAreThoseOfTheWholeRead()
    {
        ListsFixture f;
        addLookAlikes(f.data->ZConnection1);
        addLookAlikes(f.data->ZConnection2);
        const std::function<std::unique_ptr<TDocListCursor>()> open = applyListFilter(f);
        const QList<TDocListRow> direct = open()->ReadAll();
        QVERIFY(!direct.isEmpty());
        const std::unique_ptr<TDocListCursor> cursor = open();
        QFETCH(int, filter);
        if (filter == TFilterByWord::ID || filter == 7) {
            QVERIFY(!cursor->ReadsAt());
            return;
        }
        const QList<TDocListRow> first = cursor->Read(2);
        const int n = int(direct.size());
        for (const int place : {0, 1, n / 3, n / 2, std::max(0, n - 3), n - 1, n, n + 5})
            for (const int count : {1, 2, 7, n})
                QVERIFY2(expectedRows(cursor->ReadAt(place, count)) == expectedRows(direct.mid(place, count)),
                         qPrintable(QString("at %1, %2 rows").arg(place).arg(count)));
        QCOMPARE(expectedRows(first + cursor->ReadAll()), expectedRows(direct));
    }

    // Another workstation adds and deletes documents between the reads of
    // an open list: the rows read in order, at their places and at the end
    // are all those of the list as it was when it was opened, each once.
    void rowsReadApartSeeTheListAsItWasOpened()
    {
        ListsFixture f(TestEnv::Corpus::Empty);
        addDocuments(f.data->ZConnection1, 900);
        ListsFixture::applyFilter(*DocFilter, 4);
        const auto open = [&] { return DocListRows::ReadShared(f.data->ZConnection1, *DocFilter, {}, 0); };
        // Opened first: its statement is prepared here, not found prepared.
        const std::unique_ptr<TDocListCursor> cursor = open();
        QList<TDocListRow> inOrder = cursor->Read(10);
        const QList<TDocListRow> before = open()->ReadAll();
        const int n = int(before.size());
        QCOMPARE(n, 900);

        const DbConnection &here = f.data->ZConnection1;
        DbConnection other(QStringLiteral("other workstation"));
        other.HostName = here.HostName;
        other.Database = here.Database;
        other.User = here.User;
        other.Password = here.Password;
        other.Connect();
        const auto change = [&other](int deleteFrom, int addFrom) {
            execSql(other, QStringLiteral("delete from Dokumenty where IdDokumenty between %1 and %2")
                               .arg(deleteFrom)
                               .arg(deleteFrom + 19));
            execSql(other, QStringLiteral("execute block as declare i int = 0; begin while (i < 20) do begin "
                                          "insert into Dokumenty (IdDokumenty, FileName, Nazev, Smazano) "
                                          "values (%1 + :i, 'new', 'New ' || :i, 0); i = i + 1; end end")
                               .arg(addFrom));
        };
        change(1001, 500);  // rows before those read, and new ones before every row
        const QList<TDocListRow> middle = cursor->ReadAt(n / 2, 30);
        change(1500, 1950); // rows about the middle, and new ones in the rows read last
        const QList<TDocListRow> last = cursor->ReadLast(40);
        change(1011, 5000); // the next rows in order, and new ones at the end
        QCOMPARE(expectedRows(middle), expectedRows(before.mid(n / 2, 30)));
        QCOMPARE(expectedRows(last), expectedRows(before.mid(n - 40)));
        inOrder += cursor->ReadAll();
        QCOMPARE(expectedRows(inOrder), expectedRows(before));
        // A list opened now sees the changes.
        QCOMPARE(open()->ReadAll().size(), n - 50 + 60);
    }

    // A refill keeps the selected position: once the rows are counted, when
    // the user has chosen no row meanwhile, and with the rows read up to it
    // when the count fails.
    void aRefillKeepsThePositionUnlessTheUserChoseARow_data()
    {
        QTest::addColumn<bool>("counted");
        QTest::addColumn<int>("chosen"); // row made current before the count came; -1: none
        QTest::newRow("counted") << true << -1;
        QTest::newRow("count failed") << false << -1;
        QTest::newRow("a row chosen meanwhile") << true << 5;
        QTest::newRow("a row chosen meanwhile, count failed") << false << 5;
    }
    void aRefillKeepsThePositionUnlessTheUserChoseARow()
    {
        QFETCH(bool, counted);
        QFETCH(int, chosen);
        ListsFixture f(TestEnv::Corpus::Empty);
        addDocuments(f.data->ZConnection1, 900);
        ListsFixture::applyFilter(*DocFilter, 4);
        TDocListView *list = f.form->DocListView;
        TDocListModel &rows = list->Rows();
        const auto open = [&] { return DocListRows::ReadShared(f.data->ZConnection1, *DocFilter, {}, 0); };
        const QList<TDocListRow> whole = open()->ReadAll();
        const int kept = 600;
        rows.Fill(open());
        auto count = std::make_shared<TDocListCount>();
        rows.ExpectRows(count);
        list->KeepRow(kept);
        QVERIFY(rows.CountComing());
        QVERIFY(!list->currentIndex().isValid());
        if (chosen >= 0)
            list->SetCurrentRow(chosen);
        if (counted)
            count->Rows = int(whole.size());
        count->Done = true;
        rows.CountArrived(count.get());
        const int expected = chosen >= 0 ? chosen : kept;
        QCOMPARE(list->SelectedRow(), expected);
        rows.FetchUpTo(expected);
        QCOMPARE(rows.DocID(expected), whole[expected].DocID);
    }

    void escStopsASlowReadAtOnceAndKeepsTheList()
    {
        ListsFixture f;
        f.form->show();
        ListsFixture::applyFilter(*DocFilter, 4);
        const QStringList before = shownRows(f.form->DocListView);
        const QString label = f.form->InfoLabel->text();
        const QString condition = DocFilter->fAndScript;
        QVERIFY(!before.isEmpty());

        askForASlowList();
        QElapsedTimer sinceEsc;
        QString statusWhileReading;
        Qt::CursorShape cursorWhileReading = Qt::ArrowCursor;
        after(300, [&] {
            statusWhileReading = f.form->stat1->currentMessage();
            if (const QCursor *cursor = QApplication::overrideCursor())
                cursorWhileReading = cursor->shape();
            sinceEsc.start();
            QTest::keyClick(f.form.get(), Qt::Key_Escape);
        });
        QElapsedTimer whole;
        whole.start();
        f.form->Fill_DocList(nullptr);
        const qint64 stopMs = sinceEsc.elapsed();
        qInfo("stopped %lld ms after Esc (%lld ms in all)", stopMs, whole.elapsed());
        QVERIFY2(stopMs < 250, qPrintable(QString::number(stopMs)));

        QCOMPARE(statusWhileReading, GetLangMessage(Lang_ReadingDatabase));
        QCOMPARE(cursorWhileReading, Qt::WaitCursor);
        QCOMPARE(CursorGuard::depth(), 0);
        // The list, its label and the filter it was filled with stay as they were.
        QCOMPARE(shownRows(f.form->DocListView), before);
        QCOMPARE(f.form->InfoLabel->text(), label);
        QCOMPARE(DocFilter->fAndScript, condition);
        QCOMPARE(DocFilter->fActiveFilter, DocFilter->GetFilterItemByID(4));
        QCOMPARE(f.form->stat1->currentMessage(), GetLangMessage(Lang_ReadingStopped));
        // The next fill reads normally.
        f.form->Fill_DocList(nullptr);
        QCOMPARE(shownRows(f.form->DocListView), before);
    }

    void aFailedReadKeepsTheListAndItsFilter()
    {
        ListsFixture f;
        ListsFixture::applyFilter(*DocFilter, 4);
        const QStringList before = shownRows(f.form->DocListView);
        const QString condition = DocFilter->fAndScript;
        DocFilter->fActiveFilter = DocFilter->GetFilterItemByID(TFilterByWord::ID);
        DocFilter->fAndScript = "NoSuchColumn = 1";
        QVERIFY_THROWS_EXCEPTION(DatabaseError, f.form->Fill_DocList(nullptr));
        QCOMPARE(shownRows(f.form->DocListView), before);
        QCOMPARE(DocFilter->fAndScript, condition);
        QCOMPARE(DocFilter->fActiveFilter, DocFilter->GetFilterItemByID(4));
        QCOMPARE(CursorGuard::depth(), 0);
    }

    void aStoppedReadLeavesTheListReadingOn()
    {
        ListsFixture f(TestEnv::Corpus::Empty);
        // More documents than a fill reads at first: the list keeps its statement for the rest.
        addDocuments(f.data->ZConnection1); // more than a fill reads at first
        ListsFixture::applyFilter(*DocFilter, 4);
        TDocListModel &rows = f.form->DocListView->Rows();
        QVERIFY(!rows.FetchedAll());
        askForASlowList();
        after(300, [&] { QTest::keyClick(f.form.get(), Qt::Key_Escape); });
        f.form->Fill_DocList(nullptr);
        QCOMPARE(f.form->stat1->currentMessage(), GetLangMessage(Lang_ReadingStopped));
        // The rows after the first page still come from the statement of the fill before.
        QVERIFY(rows.FetchAll());
        QCOMPARE(rows.rowCount(), queryInt(f.data->ZConnection1,
                                           "select count(*) as N from Dokumenty where Smazano = 0 and IdDokumenty > 0"));
    }

    // Esc while the rest of a list is read (for a sort, say) stops it between
    // rows: the rows read so far stay, and the list reads on from there when
    // it needs more, with no document left out or listed twice.
    void escWhileTheRestIsReadLetsTheListReadOnLater()
    {
        ListsFixture f(TestEnv::Corpus::Empty);
        f.form->show();
        addDocuments(f.data->ZConnection1);
        ListsFixture::applyFilter(*DocFilter, 4);
        const QList<int> all = ListsFixture::listedIds(f.form->DocListView);
        // The first page comes at once, each row after it takes a few milliseconds.
        DocFilter->fAndScript += " and (d.IdDokumenty <= 1200 or (select count(*) from rdb$types a, "
                                 "(select first 20 * from rdb$types) b where a.rdb$type <> d.IdDokumenty) > 0)";
        f.form->Fill_DocList(nullptr);
        TDocListModel &rows = f.form->DocListView->Rows();
        const int first = rows.RowsRead();
        QVERIFY(!rows.FetchedAll());

        // Esc comes once a few rows are read (the read goes on only when the window has taken it).
        std::atomic<bool> escTaken{false};
        TForm1 *form = f.form.get();
        const auto escAfterAFewRows = [&](int place, int, const QString &, const std::function<QByteArray()> &) {
            if (place != first + 20)
                return;
            ListsFixture::escInTheWindowAndWait(form, escTaken);
        };
        QVERIFY(!rows.FetchAll(escAfterAFewRows));
        QVERIFY(escTaken);
        QCOMPARE(f.form->stat1->currentMessage(), GetLangMessage(Lang_ReadingStopped));
        QVERIFY2(rows.RowsRead() > first + 20, qPrintable(QString::number(rows.RowsRead())));
        QVERIFY(!rows.FetchedAll());

        QVERIFY(rows.FetchAll());
        QList<int> listed = ListsFixture::listedIds(f.form->DocListView);
        QList<int> expected = all;
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(listed, expected);

        // Closing the window stops such a read the same way, then closes it.
        f.form->Fill_DocList(nullptr);
        QVERIFY(!rows.FetchedAll());
        bool visibleAfterClose = false;
        after(300, [&] {
            f.form->close();
            visibleAfterClose = f.form->isVisible();
        });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!rows.FetchAll());
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(visibleAfterClose); // not while the read still ran
        QVERIFY(!rows.FetchedAll());
        QTRY_VERIFY(!f.form->isVisible());
    }

    void furtherRowsWaitForAFillStillReading()
    {
        ListsFixture f(TestEnv::Corpus::Empty);
        addDocuments(f.data->ZConnection1); // more than a fill reads at first
        ListsFixture::applyFilter(*DocFilter, 4);
        TDocListModel &rows = f.form->DocListView->Rows();
        QVERIFY(!rows.FetchedAll());
        // The next fill takes a few hundred milliseconds (one row meets a slow test).
        DocFilter->fAndScript = "IdDokumenty > 1300 and (IdDokumenty <> 1301 or (select count(*) from rdb$types a, "
                                "rdb$types b, (select first 40 * from rdb$types) c) > 0)";
        bool fetched = false;
        after(100, [&] {
            rows.FetchUpTo(400); // the list as it still is asks for its further rows
            fetched = true;
        });
        f.form->Fill_DocList(nullptr);
        QVERIFY(fetched);
        QVERIFY(f.form->stat1->currentMessage().isEmpty()); // nothing was stopped
        QVERIFY(rows.FetchAll());
        QCOMPARE(rows.rowCount(), 300);
        QCOMPARE(rows.DocID(0), 1301);
    }

    // A list that reads its rows as they are shown asks for more while a
    // slow refill waits: that waits too, and does not stop the refill. The
    // row asked for comes once the worker is free.
    void rowsAskedForDuringASlowReadWait()
    {
        ListsFixture f;
        f.form->show();
        {
            DbTransaction t(f.data->ZConnection1);
            for (int i = 0; i < TDocListModel::PageRows + 50; ++i)
                ListsFixture::insertDocument(f.data->ZConnection1, 1000 + i, "F", "Doc", ListsFixture::body({"x"}));
            t.commit();
        }
        ListsFixture::applyFilter(*DocFilter, 4);
        TDocListModel &rows = f.form->DocListView->Rows();
        const int read = rows.RowsRead();
        QVERIFY(!rows.FetchedAll());
        QTRY_VERIFY(rows.rowCount() > read + 10); // counted: placeholders after the rows read

        askForASlowList();
        int readDuringTheWait = -1;
        QString statusAfterAsking;
        after(300, [&] { rows.data(rows.index(read + 10, 0)); }); // shown, a placeholder asks for its row
        after(450, [&] {
            readDuringTheWait = rows.RowsRead();
            statusAfterAsking = f.form->stat1->currentMessage();
        });
        after(600, [&] { QTest::keyClick(f.form.get(), Qt::Key_Escape); });
        f.form->Fill_DocList(nullptr);
        QCOMPARE(readDuringTheWait, read);
        QCOMPARE(statusAfterAsking, GetLangMessage(Lang_ReadingDatabase)); // the refill still read
        QCOMPARE(f.form->stat1->currentMessage(), GetLangMessage(Lang_ReadingStopped)); // until Esc
        // The list as it was; the row asked for arrives now.
        QTRY_VERIFY(rows.RowsRead() > read + 10);
        QCOMPARE(ListsFixture::rowCount(f.form->DocListView), ListsFixture::listedIds(f.form->DocListView).size());
        QVERIFY(ListsFixture::listedIds(f.form->DocListView).contains(1000 + TDocListModel::PageRows + 49));
    }

    // Once counted, the list has all its rows from the start: the scroll bar
    // spans the whole list. Dragged to the middle, it reads nothing while it
    // is held, nor in any paint; let go there, the rows shown are read on the
    // worker, after the paint, at their places (the rows before them stay
    // placeholders), and take the placeholders' places.
    // Rows read over many placeholders at once: the rows shown are drawn
    // again with their text, wherever the list is scrolled to.
    void rowsReadOverPlaceholdersAreDrawnWhereShown()
    {
        ListsFixture f(TestEnv::Corpus::Empty);
        addDocuments(f.data->ZConnection1, 3000);
        showAllDocuments(f);
        TDocListView *list = f.form->DocListView;
        TDocListModel &rows = list->Rows();
        QTRY_COMPARE(rows.rowCount(), 3000);
        QScrollBar *bar = list->verticalScrollBar();
        bar->setSliderDown(true); // held: the rows shown stay placeholders
        bar->setValue(bar->maximum() / 2);
        list->viewport()->repaint();
        QCoreApplication::processEvents();
        const QModelIndex middle = list->indexAt(list->viewport()->rect().center());
        QCOMPARE(middle.data().toString(), QString("…"));

        class PaintedRegion : public QObject {
        public:
            QRegion region;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    region += static_cast<QPaintEvent *>(e)->region();
                return false;
            }
        } painted;
        list->viewport()->installEventFilter(&painted);
        QVERIFY(rows.FetchAll());
        QCOMPARE(rows.rowCount(), 3000);
        QTRY_VERIFY(painted.region.contains(list->visualRect(middle)));
        QCOMPARE(middle.data().toString(), QString("Doc %1").arg(middle.row() + 1));
        bar->setSliderDown(false);
    }

    void placeholdersSpanTheListAndTheirRowsComeAfterThePaint()
    {
        ListsFixture f(TestEnv::Corpus::Empty);
        addDocuments(f.data->ZConnection1, 3000);
        showAllDocuments(f);
        TDocListView *list = f.form->DocListView;
        TDocListModel &rows = list->Rows();
        QVERIFY(rows.RowsRead() < 3000);
        QTRY_COMPARE(rows.rowCount(), 3000);
        QCoreApplication::processEvents(); // the rows at the top are shown
        const int read = rows.RowsRead();
        QVERIFY(read < 1000);
        QScrollBar *bar = list->verticalScrollBar();
        QVERIFY(bar->maximum() > 3000 - 100); // one step a row: the bar spans every row

        QThread *window = QThread::currentThread();
        std::atomic<int> readsOnTheWindowsThread{0}, reads{0};
        std::atomic<bool> escOnTheNextRead{false}, escTaken{false};
        TForm1 *form = f.form.get();
        TForm1::BeforeEachRead = [&](const DbConnection &) {
            ++reads;
            if (QThread::currentThread() == window)
                ++readsOnTheWindowsThread;
            if (!escOnTheNextRead.exchange(false))
                return;
            // The read starts once the window has taken an Esc.
            ListsFixture::escInTheWindowAndWait(form, escTaken);
        };
        const auto noHook = qScopeGuard([] { TForm1::BeforeEachRead = nullptr; });
        bar->setSliderDown(true);
        bar->setValue(bar->maximum() / 2);
        list->viewport()->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(rows.RowsRead(), read); // nothing read while it is held
        const QModelIndex middle = list->indexAt(list->viewport()->rect().center());
        QVERIFY2(middle.row() >= 1400 && middle.row() < 1600, qPrintable(QString::number(middle.row())));
        QCOMPARE(middle.data().toString(), QString("…"));
        QCOMPARE(rows.DocID(middle.row()), 0);

        bar->setSliderDown(false); // let go: what is shown now is read
        list->viewport()->repaint();
        QVERIFY(!rows.Known(middle.row())); // not in the paint
        QTRY_VERIFY(rows.Known(middle.row()));
        QCOMPARE(rows.RowsRead(), read);
        QVERIFY(!rows.Known(read)); // the rows between stay placeholders
        QCOMPARE(reads.load(), 1);
        QCOMPARE(readsOnTheWindowsThread.load(), 0);
        QCOMPARE(middle.data().toString(), QString("Doc %1").arg(middle.row() + 1));
        QCOMPARE(rows.DocID(middle.row()), 1001 + middle.row());
        QCOMPARE(rows.rowCount(), 3000);
        QVERIFY(!rows.FetchedAll());

        // Esc while the rows shown are read: the placeholders stay, and ask
        // for nothing more until the view scrolls on.
        const int readBefore = rows.RowsRead();
        escOnTheNextRead = true;
        bar->setValue(bar->maximum() * 3 / 4);
        list->viewport()->repaint();
        QTRY_VERIFY(escTaken);
        QTRY_COMPARE(f.form->stat1->currentMessage(), GetLangMessage(Lang_ReadingStopped));
        for (int i = 0; i < 5; ++i) {
            list->viewport()->repaint();
            QCoreApplication::processEvents();
        }
        QCOMPARE(reads.load(), 2);
        QCOMPARE(rows.RowsRead(), readBefore);
        const QModelIndex lower = list->indexAt(list->viewport()->rect().center());
        QVERIFY(lower.row() > readBefore);
        QVERIFY(!rows.Known(lower.row()));
        bar->setValue(bar->value() + 1);
        QTRY_VERIFY(rows.Known(lower.row()));
        QCOMPARE(reads.load(), 3);
        QCOMPARE(readsOnTheWindowsThread.load(), 0);
        QCOMPARE(rows.DocID(lower.row()), 1001 + lower.row());

        // Opening a placeholder's row reads up to it first.
        list->SetCurrentRow(2900);
        f.form->DocListView2DblClick();
        QCOMPARE(CurrentDocInfo->fDocId, 3901);
    }

    // Ctrl+End on a counted list reads only its last page, at its places, in
    // one read off the window's thread, and makes the last row current; the
    // rows between stay placeholders, the keys and the current-row marker
    // move over them, and reading in order later gives the same rows. Pressed
    // before the count has come, it goes to the end once the count is there.
    void ctrlEndReadsOnlyTheLastPage()
    {
        ListsFixture f(TestEnv::Corpus::Empty);
        addDocuments(f.data->ZConnection1, 3000);
        addLookAlikes(f.data->ZConnection1); // the last rows
        showAllDocuments(f);
        TDocListView *list = f.form->DocListView;
        TDocListModel &rows = list->Rows();
        const QList<TDocListRow> whole = DocListRows::ReadShared(f.data->ZConnection1, *DocFilter, {}, RightsLevel)->ReadAll();
        const int n = int(whole.size());
        QCOMPARE(n, 3010);
        QTRY_COMPARE(rows.rowCount(), n);
        QCoreApplication::processEvents();
        const int read = rows.RowsRead();
        QVERIFY(read < 1000);

        QThread *window = QThread::currentThread();
        std::atomic<int> reads{0}, readsOnTheWindowsThread{0};
        TForm1::BeforeEachRead = [&](const DbConnection &) {
            ++reads;
            if (QThread::currentThread() == window)
                ++readsOnTheWindowsThread;
        };
        const auto noHook = qScopeGuard([] { TForm1::BeforeEachRead = nullptr; });
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(list->currentIndex().row(), n - 1);
        QCOMPARE(list->SelectedRow(), n - 1);
        QCOMPARE(reads.load(), 1);
        QCOMPARE(readsOnTheWindowsThread.load(), 0);
        QCOMPARE(rows.RowsRead(), read);
        const int page = TDocListModel::PageRows;
        QCOMPARE(shownRows(list, n - page, n), expectedRows(whole.mid(n - page)));
        QVERIFY(!rows.Known(read));
        for (int i = 0; i < 3; ++i) { // its rows are shown: nothing more is read
            list->viewport()->repaint();
            QCoreApplication::processEvents();
        }
        QCOMPARE(reads.load(), 1);

        // Keys and the marker over the rows read at their places and into the gap before them.
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->SelectedRow(), n - 2);
        int island = n - 2;
        while (rows.Known(island - 1))
            --island;
        QVERIFY(island > read + page);
        list->SetCurrentRow(island);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->SelectedRow(), island - 1);
        QCOMPARE(list->currentIndex().row(), island - 1);
        QTRY_VERIFY(rows.Known(island - 1)); // shown, then read
        QCOMPARE(reads.load(), 2);
        QCOMPARE(shownRows(list, island - 5, island + 5), expectedRows(whole.mid(island - 5, 10)));
        QCOMPARE(list->SelectedRow(), island - 1);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->SelectedRow(), island);
        QTest::keyClick(list, Qt::Key_Home);
        QCOMPARE(list->SelectedRow(), 0);
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(list->SelectedRow(), n - 1);
        QCOMPARE(reads.load(), 2);
        QCOMPARE(readsOnTheWindowsThread.load(), 0);

        // Read in order to the end, the list holds the same rows, the marker the same row.
        QVERIFY(rows.FetchAll());
        QCOMPARE(shownRows(list), expectedRows(whole));
        QCOMPARE(list->SelectedRow(), n - 1);

        // Pressed before the count has come: at the end once it has. On a busy
        // machine the count may already be over when the refill returns; the
        // press must reach the end either way.
        list->SetCurrentRow(0); // a refill reads up to the row kept current
        ListsFixture::applyFilter(*DocFilter, 4);
        if (!rows.CountComing())
            qInfo("the count came before the press");
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(list->SelectedRow(), n - 1);
        QVERIFY(rows.RowsRead() < n - page);
        QCOMPARE(shownRows(list, n - page, n), expectedRows(whole.mid(n - page)));

        // The scroll bar dragged to its bottom and let go: the last page is
        // read at its places; the current row stays where it was.
        list->SetCurrentRow(0);
        ListsFixture::applyFilter(*DocFilter, 4);
        QTRY_VERIFY(!rows.CountComing());
        QScrollBar *bar = list->verticalScrollBar();
        bar->setSliderDown(true);
        bar->setValue(bar->maximum());
        bar->setSliderDown(false);
        QTRY_VERIFY(rows.Known(n - 1));
        QVERIFY(rows.RowsRead() < n - page);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(list->SelectedRow(), 0);
        QCOMPARE(shownRows(list, n - page, n), expectedRows(whole.mid(n - page)));
    }

    // Ctrl+End before the list is counted shows its last rows at once, read
    // backwards; the count then puts them where they belong, the current row
    // with them. A count that fails leaves the rows read in order, which
    // read on as before.
    void ctrlEndBeforeTheCountShowsTheEndAtOnce_data()
    {
        QTest::addColumn<bool>("counted");
        QTest::newRow("counted") << true;
        QTest::newRow("count failed") << false;
    }
    void ctrlEndBeforeTheCountShowsTheEndAtOnce()
    {
        QFETCH(bool, counted);
        ListsFixture f(TestEnv::Corpus::Empty);
        addDocuments(f.data->ZConnection1, 2000);
        addLookAlikes(f.data->ZConnection1);
        showAllDocuments(f);
        TDocListView *list = f.form->DocListView;
        TDocListModel &rows = list->Rows();
        const auto open = [&] { return DocListRows::ReadShared(f.data->ZConnection1, *DocFilter, {}, 0); };
        const QList<TDocListRow> whole = open()->ReadAll();
        const int n = int(whole.size());
        rows.Fill(open());
        auto count = std::make_shared<TDocListCount>();
        rows.ExpectRows(count);
        QCoreApplication::processEvents(); // rows the view asks for
        const int read = rows.RowsRead();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        const int page = TDocListModel::PageRows;
        const int last = rows.rowCount() - 1;
        QVERIFY(rows.CountComing());
        QCOMPARE(list->SelectedRow(), last);
        QCOMPARE(shownRows(list, last + 1 - page, last + 1), expectedRows(whole.mid(n - page)));
        QCOMPARE(rows.RowsRead(), read);
        for (int i = 0; i < 3; ++i) { // the rows between wait for the count
            list->scrollTo(rows.index(read, 0));
            list->viewport()->repaint();
            QTest::qWait(TDocListModel::RetryMs);
        }
        QCOMPARE(rows.RowsRead(), read);

        if (counted)
            count->Rows = n;
        count->Done = true;
        rows.CountArrived(count.get());
        if (counted) {
            QCOMPARE(rows.rowCount(), n);
            QCOMPARE(list->SelectedRow(), n - 1);
            QCOMPARE(shownRows(list, n - page, n), expectedRows(whole.mid(n - page)));
        } else { // a list without a count: the rows read in order, growing as the view scrolls
            QCOMPARE(rows.rowCount(), rows.RowsRead());
        }
        QVERIFY(rows.FetchAll());
        QCOMPARE(shownRows(list), expectedRows(whole));
    }

    void windowKeepsTurningWhileItReads()
    {
        ListsFixture f;
        f.form->show();
        askForASlowList();
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longestGap = 0;
        int turns = 0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
            ++turns;
        });
        tick.start();
        after(600, [&] { QTest::keyClick(f.form.get(), Qt::Key_Escape); });
        f.form->Fill_DocList(nullptr);
        tick.stop();
        qInfo("%d turns, longest gap %lld ms", turns, longestGap);
        QVERIFY(turns >= 20);
        // A window held up by the read would stand still until Esc, 600 ms in;
        // the margin is for a busy machine, not for the program.
        QVERIFY2(longestGap < 300, qPrintable(QString::number(longestGap)));
    }

    void otherInputWaitsUntilTheReadIsOver()
    {
        ListsFixture f;
        f.form->show();
        askForASlowList();
        f.form->SearchEdit->clear();
        after(200, [&] { QTest::keyClicks(f.form->SearchEdit, "abc"); });
        after(400, [&] { QTest::keyClick(f.form.get(), Qt::Key_Escape); });
        f.form->Fill_DocList(nullptr);
        QCOMPARE(f.form->SearchEdit->text(), QString());
    }

    void aNewerFillTakesThePlaceOfARunningOne()
    {
        ListsFixture f;
        ListsFixture::applyFilter(*DocFilter, 5);
        const QStringList deleted = shownRows(f.form->DocListView);
        askForASlowList();
        QElapsedTimer clock;
        clock.start();
        after(200, [] { ListsFixture::applyFilter(*DocFilter, 4); });
        f.form->Fill_DocList(nullptr);
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(DocFilter->fActiveFilter, DocFilter->GetFilterItemByID(4));
        QCOMPARE(f.form->InfoLabel->text(), GetLangMessage(Filter_AllDescription));
        const QStringList all = shownRows(f.form->DocListView);
        QVERIFY(all != deleted && !all.isEmpty());
        QCOMPARE(all, expectedRows(DocListRows::ReadShared(f.data->ZConnection1, *DocFilter, QString(), 0)->ReadAll()));
        QVERIFY(f.form->stat1->currentMessage().isEmpty());
    }

    // A word filter leaves a handful of rows; filling all documents again lets
    // the view ask for more rows while it lays out and paints. Those rows are
    // read after the paint, never inside it (a wait there paints again), and
    // every row still arrives.
    void rowsAskedForDuringAPaintArriveAfterIt()
    {
        ListsFixture f(TestEnv::Corpus::Empty);
        addDocuments(f.data->ZConnection1);
        execSql(f.data->ZConnection1, "update Dokumenty set PlainText = 'slovo' where IdDokumenty <= 1005");
        static QStringList paintWarnings;
        paintWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (text.contains("Recursive repaint") || text.contains("Paint device returned engine") ||
                text.contains("painted by one painter"))
                paintWarnings.append(text);
        });
        const auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            TForm1::BeforeEachRead = nullptr;
        });
        f.form->resize(900, 700);
        f.form->show();
        f.form->PageControl1->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        TDocListModel &rows = f.form->DocListView->Rows();
        const int all = queryInt(f.data->ZConnection1,
                                 "select count(*) as N from Dokumenty where Smazano = 0 and IdDokumenty > 0");
        QVERIFY(all > TDocListModel::PageRows);
        for (int round = 0; round < 4; ++round) {
            static_cast<TFilterByWord *>(DocFilter->GetFilterItemByID(TFilterByWord::ID))->Apply("slovo", {}, nullptr);
            QVERIFY(rows.rowCount() <= 11);
            ListsFixture::applyFilter(*DocFilter, 4);
            // The first paint after the fill lays the rows out, which asks for
            // more; meanwhile the list is to be painted again (a slow read
            // lets that request come while a wait would still run).
            QWidget *viewport = f.form->DocListView->viewport();
            TForm1::BeforeEachRead = [](const DbConnection &) { QThread::msleep(100); };
            QTimer::singleShot(0, viewport, [viewport] { viewport->repaint(); });
            viewport->repaint();
            TForm1::BeforeEachRead = nullptr;
            for (int i = 0; i < 100 && !rows.FetchedAll(); ++i) {
                QCoreApplication::processEvents();
                f.form->DocListView->scrollToBottom();
                f.form->DocListView->viewport()->repaint();
            }
            QVERIFY(rows.FetchedAll());
            QCOMPARE(rows.rowCount(), all);
        }
        QVERIFY2(paintWarnings.isEmpty(), qPrintable(paintWarnings.join('\n')));
    }

    void closingTheWindowReadsNoRowsInsideTheClose()
    {
        // Hiding the list lays it out again, which asks for more rows of a list
        // not yet counted; a read waiting there ran an event loop in the middle
        // of Qt's walk over the window's widgets, and the close crashed now and then.
        ListsFixture f(TestEnv::Corpus::Empty);
        addDocuments(f.data->ZConnection1);
        f.form->resize(900, 700);
        f.form->show();
        f.form->PageControl1->setCurrentIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        static std::atomic<bool> closing{false};
        static std::atomic<int> readsInTheClose{0};
        readsInTheClose = 0;
        TForm1::BeforeEachRead = [](const DbConnection &) {
            if (closing)
                ++readsInTheClose;
        };
        const auto restore = qScopeGuard([] {
            TForm1::BeforeEachRead = nullptr;
            closing = false;
        });
        ListsFixture::applyFilter(*DocFilter, 4); // the first rows only, the count still to come
        QVERIFY(f.form->DocListView->Rows().canFetchMore({}));
        closing = true;
        f.form->close();
        closing = false;
        QVERIFY(!f.form->isVisible());
        QCOMPARE(readsInTheClose.load(), 0);
    }

    void closingTheWindowStopsTheReadFirst()
    {
        ListsFixture f;
        f.form->show();
        ListsFixture::applyFilter(*DocFilter, 4);
        const QStringList before = shownRows(f.form->DocListView);
        askForASlowList();
        bool visibleAfterClose = false;
        after(200, [&] {
            f.form->close();
            visibleAfterClose = f.form->isVisible();
        });
        QElapsedTimer clock;
        clock.start();
        f.form->Fill_DocList(nullptr);
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(visibleAfterClose); // not while the read still ran
        QCOMPARE(shownRows(f.form->DocListView), before);
        QTRY_VERIFY(!f.form->isVisible());
    }
};

QTEST_MAIN(TstBusyRead)
#include "tst_busyread.moc"
