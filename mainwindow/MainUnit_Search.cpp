// Full-text search over a listed set of documents, its result panel and
// opening a hit. The search itself is TFullTextSearch; this file shows it.
#include "mainwindow/DocListView.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/EnterKeyHook.h"
#include "mainwindow/EscapeMonitor.h"
#include "mainwindow/FreedMemory.h"
#include "mainwindow/FullTextSearch.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/SearchHitDelegate.h"
#include "mainwindow/SearchPipeline.h"
#include "mainwindow/SearchResultModel.h"
#include "mainwindow/SearchTargets.h"
#include "mainwindow/UniformListView.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>

namespace {

constexpr int SharedListPage = 1;
// Rows and the status line reach the screen at most this often: laying out a
// long result list after every document would cost more than the search.
constexpr int ScreenUpdateMs = 50;
// The documents come from worker threads far faster than one per event turn;
// events are let through this often, which keeps Esc and clicks prompt.
constexpr int EventTurnMs = 10;

// Shows a running search in the result panel and decides when it stops.
class SearchScreen : public TSearchObserver {
public:
    SearchScreen(TForm1 &form, const TDocListView *list)
        : m_form(form), m_list(list), m_generation(form.ListGeneration(list)), m_targets(list->Rows().Packed())
    {
        m_sinceUpdate.start();
    }

    QList<TSearchTarget> Targets() const { return m_targets.List(); }
    QString TargetCaption(const QList<TSearchTarget> &, int index) const override { return m_targets.Caption(index); }

    // Hits are shown with the progress line that follows them.
    void HitsFound(const QList<TSearchHit> &hits) override
    {
        m_form.SearchResults->Keep(hits); // packed at once, shown with the next update
    }
    void HitsFound(const QString &database, int docId, const QString &fileName, const TPackedHits &hits) override
    {
        m_form.SearchResults->Keep(database, docId, fileName, hits); // packed by the searching thread
    }
    void Progress(const QString &label) override
    {
        m_label = label;
        updateWhenDue();
    }
    bool ProgressDue() const override { return m_sinceUpdate.elapsed() >= ScreenUpdateMs; }
    void LetEventsThrough() override
    {
        if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < EventTurnMs)
            return;
        QCoreApplication::processEvents();
        m_sinceEvents.start();
    }
    void Waiting() override
    {
        updateWhenDue();
        LetEventsThrough();
    }
    bool StopRequested() override
    {
        if (m_escape.Poll())
            SearchAborted = true;
        // A refilled list no longer holds the documents being searched.
        return SearchAborted || m_form.ListGeneration(m_list) != m_generation;
    }

    // Puts everything found so far on screen.
    void Update()
    {
        m_form.SearchResults->ShowKept();
        m_form.SearchLabel->setText(m_label);
        m_sinceUpdate.restart();
    }
    void SetLabel(const QString &label) { m_label = label; }

private:
    void updateWhenDue()
    {
        if (m_sinceUpdate.elapsed() >= ScreenUpdateMs)
            Update();
    }

    TForm1 &m_form;
    const TDocListView *m_list;
    const int m_generation;
    const TSearchTargets m_targets; // the listed documents when the search started
    TEscapeMonitor m_escape;
    QString m_label;
    QElapsedTimer m_sinceUpdate;
    QElapsedTimer m_sinceEvents; // invalid until the first turn
};

} // namespace

void TForm1::connectSearch()
{
    SearchResults = new TSearchResultModel(ListView2);
    ListView2->setModel(SearchResults);
    ListView2->setItemDelegate(new TSearchHitDelegate(ListView2));
    ListView2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette palette = ListView2->palette();
    palette.setColor(QPalette::Base, TSearchHitDelegate::ListColor());
    ListView2->setPalette(palette);
    new TEnterKeyHook(ListView2, [this] { ListView2DblClick(); });
    connect(ListView2, &QAbstractItemView::doubleClicked, this, [this] { ListView2DblClick(); });
    connect(ShowResultAction, &QAction::triggered, this, [this] { ShowResultActionExecute(); });
    disconnect(CloseSearchPanelSpeedButton, &QToolButton::clicked, SearchPanel, nullptr);
    connect(CloseSearchPanelSpeedButton, &QToolButton::clicked, this, [this] { CloseSearchPanelSpeedButtonClick(); });
    SearchLabel->clear(); // until the first search: says so in the window's language (LokalizeOwnTexts)
    SearchLabel->setProperty("placeholder", QString());
    QFont bold = CloseSearchPanelSpeedButton->font();
    bold.setBold(true);
    CloseSearchPanelSpeedButton->setFont(bold);
}

void TForm1::DoSearchResult(QObject *)
{
    // Without a search the page stays: every refill of the list ends here.
    if (runFullTextSearch(*DocFilter, VelmarData->ZConnection1, QStringLiteral("System"), DocListView))
        PageControl1->setCurrentIndex(SharedListPage);
}

void TForm1::DoUserSearchResult(QObject *)
{
    runFullTextSearch(*UserDocFilter, VelmarData->ZConnection2, QStringLiteral("User"), UserDocListView);
}

bool TForm1::runFullTextSearch(TFilter &Registry, const DbConnection &Connection, const QString &Database,
                               TDocListView *ListView)
{
    // Events get through while it runs; a refill started meanwhile stops it
    // instead of starting a second search inside it.
    if (!Registry.fShowResult || m_searchRunning)
        return false;
    const QScopedValueRollback<bool> running(m_searchRunning, true);
    TFullTextSearch search(Connection, Database, TSearchOptions::FromFilter(Registry));
    // The search goes from the last row up, so the list is read to its end
    // first; the rows read now are searched as they are read.
    std::unique_ptr<TSearchPipeline> ahead = ListView->Rows().FetchedAll() ? nullptr : search.SearchAhead();
    const bool listRead = ListView->Rows().FetchAll(ahead ? ahead->Feeding() : TDocListCursor::BodySink());
    ShowSearchpanel(true);
    SearchResults->Clear();
    SearchLabel->clear();
    if (!listRead) {
        // Stopped before its first document: the rows and the status of the
        // search before must not pass for this one's.
        SearchLabel->setText(TFullTextSearch::AbortedLine(QString()));
        return true;
    }

    SearchScreen screen(*this, ListView);
    const QList<TSearchTarget> targets = screen.Targets();
    QString status;
    try {
        status = search.Run(targets, screen, std::move(ahead));
    } catch (...) {
        screen.Update(); // the rows found so far stay
        throw;
    }
    screen.SetLabel(status);
    screen.Update();
    FreedMemory::GiveBack(); // what the search read and searched
    return true;
}

void TForm1::AddSearchResult(TSearchResultModel &ListView, const QList<TSearchHit> &Hits) { ListView.AddOnTop(Hits); }

void TForm1::ShowSearchpanel(bool Bool)
{
    SearchPanel->setVisible(Bool); // the splitter's handle follows the panel
}

void TForm1::ShowResultActionExecute() { ShowSearchpanel(true); }

void TForm1::CloseSearchPanelSpeedButtonClick() { ShowSearchpanel(false); }

void TForm1::ListView2DblClick()
{
    QModelIndex row = ListView2->currentIndex();
    const QModelIndexList selected = ListView2->selectionModel()->selectedIndexes();
    if (!row.isValid() || !ListView2->selectionModel()->isSelected(row))
        row = selected.isEmpty() ? QModelIndex() : selected.first();
    if (!row.isValid())
        return;
    const TSearchHit hit = SearchResults->Hit(row.row());
    if (!LoadFromDatabase(hit.Database, hit.DocID, -1, QString(), 0, false, TVelmarData::IsUserDatabase(hit.Database)))
        return; // the load was refused or cancelled
    SRichViewEdit->scrollToItem(hit.Selection.startItem, hit.Selection.path);
    SRichViewEdit->setSelectionBounds(hit.Selection);
    SRichViewEdit->viewport()->update();
}
