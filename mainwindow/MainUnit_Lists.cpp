// The two document lists: fills from the filter registries, quick search,
// filter menus and the Find action, opening a listed document, header sort.
#include "lang/LANG_Lokalize.h"
#include "mainwindow/FreedMemory.h"
#include "mainwindow/DocListRows.h"
#include "mainwindow/DbWorker.h"
#include "mainwindow/DocListView.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/EnterKeyHook.h"
#include "mainwindow/Glyphs.h"
#include "mainwindow/MainUnit.h"
#include "filters/DocListQuery.h"
#include "filters/SearchText.h"
#include "store/Data.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

#include <optional>

namespace {

constexpr int SharedListPage = 1;
constexpr int UserListPage = 2;
constexpr int AllDocumentsFilterID = 4;
constexpr int WordFilterID = 2;

bool offered(const TFilterItem *filter) { return filter && filter->fRights <= RightsLevel; }

// "%" in front of a quick-search text makes it match anywhere in the name.
void prependWildcard(QLineEdit *edit)
{
    if (!edit->text().contains(QLatin1Char('%')))
        edit->setText(QLatin1Char('%') + edit->text());
}

} // namespace

void TForm1::connectLists()
{
    UserDocListView->Rows().SetColumns({QStringLiteral("Name"), QStringLiteral("Manager"), QStringLiteral("Size"),
                                        QStringLiteral("Public"), QStringLiteral("Read only")});
    for (TDocListView *list : {DocListView, UserDocListView}) {
        list->setIconSize(QSize(16, 16));
        connect(list->header(), &QHeaderView::sectionClicked, this,
                [this, list](int column) { DocListView2ColumnClick(list, column); });
        new TEnterKeyHook(list, [this, list] { DocListView2KeyPress(list); });
    }
    UpdateDocListView();
    connect(DocListView, &QTreeView::doubleClicked, this, [this] { DocListView2DblClick(); });
    connect(UserDocListView, &QTreeView::doubleClicked, this, [this] { UserDocListViewDblClick(); });

    connect(SearchEdit, &QLineEdit::returnPressed, this, [this] { SearchEditKeyPress(); });
    connect(SearchUserEdit, &QLineEdit::returnPressed, this, [this] { SearchUserEditKeyPress(); });
    connect(UnderWordToolButton, &QToolButton::clicked, this, [this] { UnderWordToolButtonClick(); });
    connect(UnderWordUserToolButton, &QToolButton::clicked, this, [this] { UnderWordUserToolButtonClick(); });
    connect(RefreshToolButton, &QToolButton::clicked, this, [this] { Fill_DocList(RefreshToolButton); });
    connect(RefreshUserdocToolButton, &QToolButton::clicked, this,
            [this] { Fill_UserDocList(RefreshUserdocToolButton); });
    // A click refills, the arrow opens the filter menu.
    for (QToolButton *filter : {FilterToolButton, FilterUserToolButton}) {
        filter->setPopupMode(QToolButton::MenuButtonPopup);
        filter->menu()->setToolTipsVisible(true);
    }
    connect(FilterToolButton, &QToolButton::clicked, this, [this] { Fill_DocList(FilterToolButton); });
    connect(FilterUserToolButton, &QToolButton::clicked, this, [this] { Fill_UserDocList(FilterUserToolButton); });

    connectSearch();
}

// ---------------------------------------------------------------- fills

void TForm1::Fill_DocList(QObject *Sender)
{
    FillDocList(*DocFilter, VelmarData->ZConnection1, DocListView, Sender, true, SearchEdit->text());
}

void TForm1::Fill_UserDocList(QObject *Sender)
{
    FillUserDocList(*UserDocFilter, VelmarData->ZConnection2, UserDocListView, Sender, true, SearchUserEdit->text());
}

void TForm1::FillDocList(TFilter &MYFilter, const DbConnection &DataConnection, TDocListView *ListView, QObject *,
                         bool ActiveFilter, const QString &Search_Text)
{
    const QString text = ActiveFilter ? Search_Text : QString();
    const int rights = RightsLevel;
    fillList(
        MYFilter, DataConnection, ListView, InfoLabel, true, text,
        [text, rights](const DbConnection &connection, const TFilter &fragments) {
            return DocListRows::ReadShared(connection, fragments, text, rights);
        },
        [text](const TFilter &fragments) { return DocListQuery::SharedCount(fragments, text); });
}

void TForm1::FillUserDocList(TFilter &Filter, const DbConnection &DataConnection, TDocListView *ListView, QObject *,
                             bool ActiveFilter, const QString &Search_Text)
{
    const QString text = ActiveFilter ? Search_Text : QString();
    const int user = LoggedUserID;
    fillList(
        Filter, DataConnection, ListView, UserInfoLabel, false, text,
        [text, user](const DbConnection &connection, const TFilter &fragments) {
            return DocListRows::ReadUser(connection, fragments, text, user);
        },
        [text](const TFilter &fragments) { return DocListQuery::UserCount(fragments, text); });
}

void TForm1::fillList(TFilter &Filter, const DbConnection &Connection, TDocListView *ListView, QLabel *Info,
                      bool WithParameter, const QString &QuickSearch, const ListReader &OpenRows,
                      const ListCounter &CountRows)
{
    SearchAborted = false; // for the search the active filter may start below
    // The statement is built from a copy: the registry may change while it runs.
    std::shared_ptr<const TFilter> fragments = Filter.Fragments();
    auto putBackTheShownFilter = [this, &Filter] {
        if (const auto shown = m_shownFilters.find(&Filter); shown != m_shownFilters.end())
            Filter.Restore(shown->second);
    };
    bool read = false;
    try {
        // Every way into a fill (Enter, the buttons, a filter's refresh) passes here.
        RequireValidSearchText(QuickSearch, SearchTextLimits::QuickSearch);
    } catch (const VelmarError &) {
        putBackTheShownFilter();
        throw;
    }
    try {
        read = showRows(
            ListView, Connection,
            [fragments, OpenRows](const DbConnection &connection) { return OpenRows(connection, *fragments); },
            CountRows(*fragments));
    } catch (const DatabaseError &) {
        putBackTheShownFilter(); // a failure leaves the list as it was
        throw;
    }
    if (!read) {
        putBackTheShownFilter();
        return;
    }
    m_shownFilters[&Filter] = Filter.State();
    if (ListView == DocListView)
        m_shownSearchText = QuickSearch;

    const TFilterItem *active = Filter.fActiveFilter;
    if (!active)
        return;
    Info->setText(active->fDescription + (WithParameter ? active->fNoTranslateDescription : QString()));
    if (active->FOnClick)
        active->FOnClick(this);
}

void TForm1::FillPopUpList(TFilter &Filter, const DbConnection &DataConnection, TDocListView *DocList, QMenu *, int)
{
    std::shared_ptr<const TFilter> fragments = Filter.Fragments();
    if (!showRows(DocList, DataConnection,
                  [fragments](const DbConnection &connection) { return DocListRows::ReadPopUp(connection, *fragments); }))
        return;
    if (Filter.fActiveFilter)
        InfoLabel->setText(Filter.fActiveFilter->fDescription);
}

std::shared_ptr<const TDocListCount> TForm1::startCount(TDocListView *ListView, const DbConnection &Connection,
                                                        const QStringList &CountLines)
{
    auto count = std::make_shared<TDocListCount>();
    TDocListModel *rows = &ListView->Rows(); // outlives the workers, which go first
    workerIn(m_countWorkers, Connection)
        .Start([count, CountLines](const DbConnection &connection) { count->Rows = DocListRows::Count(connection, CountLines); },
               [rows, count] {
                   // A count that failed or was stopped stays unknown: the list grows as it is read.
                   count->Done = true;
                   QMetaObject::invokeMethod(
                       rows, [rows, count] { rows->CountArrived(count.get()); }, Qt::QueuedConnection);
               });
    return count;
}

bool TForm1::openRows(const DbConnection &Connection, const ListOpener &OpenRows, int KeepRow,
                      std::unique_ptr<TDocListCursor> &Cursor, QList<TDocListRow> &First)
{
    TDbWorker &worker = WorkerFor(Connection);
    // A count of the list before, still running, would only slow this read down.
    workerIn(m_countWorkers, Connection).Cancel();
    return ReadOffThread(Connection, [&](const DbConnection &connection) {
        std::unique_ptr<TDocListCursor> opened = OpenRows(connection);
        // The statement stays open on this connection, even if the worker later takes another.
        opened->KeepConnection(worker.Connection());
        First = opened->Read(TDocListModel::FirstRows(KeepRow));
        Cursor = std::move(opened);
    });
}

void TForm1::putRows(TDocListView *ListView, const DbConnection &Connection, std::unique_ptr<TDocListCursor> Cursor,
                     QList<TDocListRow> First)
{
    // Further rows come from the same worker, which keeps the statement open.
    ListView->Rows().Fill(std::move(Cursor), std::move(First),
                          [this, &Connection](const TDocListModel::Read &readMore) {
                              // Never in place of a read still running, nor in a wait inside its
                              // wait (an Esc there would stop the other read): the view asks again.
                              TDbWorker &reader = WorkerFor(Connection);
                              if (!reader.Finished())
                                  return TDocListModel::ReadOutcome::Later;
                              // Esc stops it between rows, so the statement reads on later.
                              const auto read = [readMore, &reader](const DbConnection &) {
                                  readMore([&reader] { return reader.StopAsked(); });
                              };
                              return ReadOffThread(Connection, read, true, true) ? TDocListModel::ReadOutcome::Done
                                                                                 : TDocListModel::ReadOutcome::Stopped;
                          });
    ++(ListView == UserDocListView ? m_userDocListGeneration : m_docListGeneration);
}

bool TForm1::showRows(TDocListView *ListView, const DbConnection &Connection, const ListOpener &OpenRows,
                      const QStringList &CountLines)
{
    // The same position as before, not the same document.
    const int previous = ListView->SelectedRow() == ListView->currentIndex().row() ? ListView->SelectedRow() : -1;
    std::unique_ptr<TDocListCursor> cursor;
    QList<TDocListRow> first;
    // A counted list need not read up to the position kept: it is there, as a placeholder, once counted.
    if (!openRows(Connection, OpenRows, CountLines.isEmpty() ? previous : -1, cursor, first))
        return false;
    // A list longer than its first rows is counted once they are shown: the
    // count takes about as long as reading every row's ids, and a read beside
    // it would take longer.
    const std::shared_ptr<const TDocListCount> count =
        CountLines.isEmpty() || cursor->AtEnd() ? nullptr : startCount(ListView, Connection, CountLines);
    putRows(ListView, Connection, std::move(cursor), std::move(first));
    if (count)
        ListView->Rows().ExpectRows(count, [this, &Connection] { workerIn(m_countWorkers, Connection).Cancel(); });
    forgetSort(ListView); // the rows come in the database's order again
    ListView->KeepRow(previous);
    return true;
}

std::optional<bool> TForm1::sortInTheDatabase(TDocListView *ListView, int Column, bool Ascending)
{
    if (ListView != DocListView)
        return std::nullopt;
    const DbConnection &connection = VelmarData->ZConnection1;
    const std::shared_ptr<const TFilter> fragments = DocFilter->Fragments();
    const int rights = RightsLevel;
    if (!DocListRows::SortsShared(connection, *fragments, rights, Column))
        return std::nullopt;
    TDocListModel &rows = ListView->Rows();
    const QString text = m_shownSearchText;
    const int selected = ListView->SelectedRow();
    const int selectedDoc = selected >= 0 && rows.Known(selected) ? rows.DocID(selected) : 0;
    std::unique_ptr<TDocListCursor> cursor;
    QList<TDocListRow> first;
    const bool read = openRows(
        connection,
        [fragments, text, rights, Column, Ascending](const DbConnection &c) {
            return DocListRows::ReadSharedSorted(c, *fragments, text, rights, Column, Ascending);
        },
        -1, cursor, first);
    if (!read || !cursor)
        return false; // stopped: the list stays as it was
    // Counted anew: the statement sees the database as it is now, not as the
    // list's count saw it.
    const std::shared_ptr<const TDocListCount> count =
        cursor->AtEnd() ? nullptr : startCount(ListView, connection, DocListQuery::SharedCount(*fragments, text));
    putRows(ListView, connection, std::move(cursor), std::move(first));
    if (count)
        rows.ExpectRows(count, [this, &connection] { workerIn(m_countWorkers, connection).Cancel(); });
    // The selected document stays selected where it moves to: read in order until it is there.
    for (int row = 0; selectedDoc > 0; ++row) {
        if (row == rows.RowsRead()) {
            rows.FetchUpTo(row + 4 * TDocListModel::PageRows - 1);
            if (row == rows.RowsRead())
                break; // the end, or stopped
        }
        if (rows.DocID(row) == selectedDoc) {
            ListView->SetCurrentRow(row);
            break;
        }
    }
    return true;
}
int TForm1::ListGeneration(const TDocListView *ListView) const
{
    return ListView == UserDocListView ? m_userDocListGeneration : m_docListGeneration;
}

// ---------------------------------------------------------------- menus and Find

void TForm1::FillFilterDocPopupMenu(TFilter &Filter, QMenu *Menu, const TNotifyEvent &Proc)
{
    Menu->clear();
    for (const TFilterLine &line : Filter.fStrList) {
        TFilterItem *filter = line.Filter;
        if (!offered(filter))
            continue;
        QAction *entry = Menu->addAction(filter->fName);
        entry->setToolTip(filter->fDescription);
        entry->setStatusTip(filter->fDescription);
        connect(entry, &QAction::triggered, this, [filter, entry] { filter->GetFilter(entry); });
        if (filter->fID == WordFilterID)
            filter->FOnClick = Proc;
    }
}

void TForm1::SetFindButton(TFilter &Filter, const TNotifyEvent &Proc)
{
    for (const TFilterLine &line : Filter.fStrList) {
        TFilterItem *filter = line.Filter;
        if (!offered(filter) || filter->fID != WordFilterID)
            continue;
        filter->FOnClick = Proc;
        FindAction->setEnabled(true);
        FindAction->setText(filter->fName);
        FindAction->setToolTip(filter->fDescription);
        FindAction->setStatusTip(filter->fDescription);
        disconnect(m_findConnection);
        m_findConnection = connect(FindAction, &QAction::triggered, this, [this, filter] { filter->GetFilter(FindAction); });
    }
}

void TForm1::UpdateDocListView()
{
    QStringList columns{GetLangMessage(Lang_Name)};
    if (RightsLevel == 1)
        columns << GetLangMessage(Lang_Manager);
    columns << GetLangMessage(Lang_Size);
    DocListView->Rows().SetColumns(columns); // also drops the sort pictures
    DocListView->FitColumns();
}

void TForm1::LokalizeFilters()
{
    DocFilter->UpdateLang();
    UserDocFilter->UpdateLang();
    FillFilterDocPopupMenu(*DocFilter, FilterDocPopupMenu, [this](QObject *Sender) { DoSearchResult(Sender); });
    SetFindButton(*DocFilter, [this](QObject *Sender) { DoSearchResult(Sender); });
    FillFilterDocPopupMenu(*UserDocFilter, UserFilterDocPopupMenu,
                           [this](QObject *Sender) { DoUserSearchResult(Sender); });
    UpdateDocListView();
}

// ---------------------------------------------------------------- quick search

void TForm1::SearchEditKeyPress()
{
    FillDocList(*DocFilter, VelmarData->ZConnection1, DocListView, SearchEdit, true, SearchEdit->text());
    SearchEdit->selectAll();
}

void TForm1::SearchUserEditKeyPress()
{
    FillUserDocList(*UserDocFilter, VelmarData->ZConnection2, UserDocListView, SearchUserEdit, true,
                    SearchUserEdit->text());
    SearchUserEdit->selectAll();
}

void TForm1::UnderWordToolButtonClick() { prependWildcard(SearchEdit); }

void TForm1::UnderWordUserToolButtonClick() { prependWildcard(SearchUserEdit); }

// ---------------------------------------------------------------- opening

void TForm1::openListDocument(TDocListView *ListView)
{
    const int row = ListView->SelectedRow();
    if (row < 0)
        return;
    ListView->Rows().FetchUpTo(row); // a placeholder's row first
    if (!ListView->Rows().Known(row))
        return; // stopped, or the list ended before it
    const bool user = ListView == UserDocListView;
    LoadFromDatabase(user ? QStringLiteral("User") : QStringLiteral("System"), ListView->Rows().DocID(row), -1,
                     QString(), 0, false, user);
}

void TForm1::DocListView2DblClick() { openListDocument(DocListView); }

void TForm1::UserDocListViewDblClick() { openListDocument(UserDocListView); }

void TForm1::DocListView2KeyPress(TDocListView *ListView) { openListDocument(ListView); }

// ---------------------------------------------------------------- pages

void TForm1::ShowDocumentsActionExecute()
{
    showListPage(SharedListPage, DocListView, *DocFilter, ShowDocumentsAction);
}

void TForm1::ShowUserDocumentsActionExecute()
{
    showListPage(UserListPage, UserDocListView, *UserDocFilter, ShowUserDocumentsAction);
}

void TForm1::showListPage(int Page, TDocListView *ListView, TFilter &Registry, QObject *Sender)
{
    PageControl1->setCurrentIndex(Page);
    QCoreApplication::processEvents();
    // A list that is empty when shown gets all documents (narrowed by its quick search).
    if (ListView->Rows().rowCount() == 0) // a fill always reads its first rows
        if (TFilterItem *all = Registry.GetFilterItemByID(AllDocumentsFilterID)) {
            Registry.fActiveFilter = all;
            all->GetFilter(Sender);
        }
    UpdateThumbPanel();
}

void TForm1::SetFilterRefreshCallbacks()
{
    DocFilter->fRefresh = [this](QObject *Sender) { Fill_DocList(Sender); };
    UserDocFilter->fRefresh = [this](QObject *Sender) { Fill_UserDocList(Sender); };
}

// ---------------------------------------------------------------- sorting

void TForm1::forgetSort(TDocListView *ListView)
{
    ListSortState &state = ListView == UserDocListView ? m_userDocListSort : m_docListSort;
    ListView->Rows().SetHeaderIcon(state.column, QIcon());
    state = ListSortState();
}

void TForm1::DocListView2ColumnClick(TDocListView *ListView, int Column)
{
    ListSortState &state = ListView == UserDocListView ? m_userDocListSort : m_docListSort;
    TDocListModel &rows = ListView->Rows();
    const bool ascending = state.column == Column ? !state.ascending : true;
    const auto showSorted = [&] {
        if (state.column != Column)
            rows.SetHeaderIcon(state.column, QIcon());
        state.column = Column;
        state.ascending = ascending;
        rows.SetHeaderIcon(Column, Glyphs::icon(ascending ? Glyphs::SortAscending : Glyphs::SortDescending));
    };
    // Where the database gives the rows in that order, the list is read
    // anew in it: its first rows come at once.
    if (const std::optional<bool> read = sortInTheDatabase(ListView, Column, ascending)) {
        if (*read)
            showSorted();
        return;
    }
    if (!rows.FetchAll())
        return; // stopped: the list stays as it was
    // Worked out off the window's thread; the busy wait takes no input
    // meanwhile, so the rows stay as they are until the order is applied.
    std::vector<int> order;
    const bool sorted = WorkOffThread(
        [&](const std::atomic<bool> &stopped) { order = rows.SortOrder(Column, ascending, &stopped); },
        GetLangMessage(Lang_SortingList));
    FreedMemory::GiveBack(); // what the sort keys took
    if (!sorted)
        return; // stopped: the list stays as it was
    showSorted();
    // The selected row stays selected where it moves to.
    rows.Reorder(order);
}
