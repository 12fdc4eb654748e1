#pragma once

#include "filters/FilterUnit.h"
#include "platform/Dialogs.h"

#include <QMainWindow>
#include <QMetaObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class TStartHint;
class QAction;
struct RVItem;
class QDate;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class TDbWorker;
class TDocTreeModel;
class TDocTreeView;
class TPaneSplitter;
class TPathViewer;
class TTaglist;
class TMemItem;
class TDocInfo_;
class SRichViewEdit;
class RVPageScroll;
class RVRuler;
class RVSearchToolWindow;
class RVDocument;
class DbConnection;
struct TSearchHit;
class TDocListCursor;
struct TDocListCount;
struct TDocListRow;
struct TreeChildRow;
enum class UpdateReportKind;
class TDocListView;
class TUniformListView;
class TSearchResultModel;
struct RVItemRef;
using TSRichViewEdit = ::SRichViewEdit;
#include <QPersistentModelIndex>
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Run-time state of the main window, read and written across the program.
extern QString DataFolder;       // per-user data folder, with a trailing "/"
extern QString ProgramFolder;    // the executable's folder, with a trailing "/"
extern std::uint8_t RightsLevel; // 1 = full rights
extern int LoggedUserID;         // -1 = nobody
extern QString LoggedUserName;
extern bool LoadingDocument;
extern bool SearchAborted;
extern TTaglist *TreePaths; // every tree path of the open document
class TMemIniStream;
extern TMemIniStream *StyleIni; // snapshot of the editor's style sheet, section "RV"

// The folder of the running executable with a trailing "/".
QString ExecutableFolder();
// The per-user data folder: documents folder + "VEL-MAR/", created when missing.
QString MakeDataFolder();

// The program's one main window. Its methods are spread over several files by
// theme: MainUnit.cpp (start-up, close), MainUnit_Shell.cpp (panes, actions,
// menus), MainUnit_Rights.cpp, and the files of the tree, loader, lists ...
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // ---- start-up and shut-down
    // The start-up steps run when the window is first shown; false when the
    // databases could not be opened (the window then closes).
    bool FormShow();
    // Saves the lists and options; false when the user cancelled the close.
    bool FormClose();
    void mitExitClick();
    // SIGTERM or SIGINT: every open dialog is closed as Cancel, then the window
    // closes as Exit does. Unsaved edits are asked about (the lists and options
    // are written before the question); a further signal while the question is
    // open closes without saving them.
    void TerminationRequested();
    // The unsaved-changes question (Yes/No/Cancel).
    Dialogs::Answer AskUnsavedChanges();
    // Asks whether unsaved edits may be dropped (window close, log-out, new
    // document): Yes saves and goes on only when the save happened.
    bool QueryUnsavedChanges();
    bool StartupCompleted() const { return m_startupCompleted; }
    // A database failure ended the start-up: the window closed and the
    // program ends with a non-zero status.
    bool StartupFailed() const { return m_startupFailed; }
    // Whether the first showing runs the start-up (FormShow); a caller that has
    // prepared the window itself (tests, tools) turns it off.
    void SetStartupOnShow(bool run) { m_startupOnShow = run; }

Q_SIGNALS:
    // The start-up has opened the databases (the engine's library is loaded).
    void DatabasesConnected();

public:

    // ---- frame (panes, pages, help)
    void PageControl1Change(int index);
    void ShowTreeActionExecute();
    void ShowDocumentsActionExecute();
    void ShowUserDocumentsActionExecute();
    void ShowThumbActionExecute();
    void ShowBookMarkActionExecute();
    void UpdateThumbPanel();
    void TreeEditorActionExecute();
    void ShowAdminPropertyActionExecute();
    void SetUpActionExecute();
    void ToolButton30Click();
    void About1Click();
    // F1: the help viewer in the program's language; the manual item: its PDF.
    void Help2Click();
    void NpovdaPDF1Click();
    // The file's path in the program folder; empty, after saying so, when it is missing.
    QString ExistingProgramFile(const QString &name);
    void Wiki1Click();
    // The editor's selected text (empty without a selection).
    QString SelectedEditorText() const;
    bool LeftPaneCollapsed() const;
    void SetLeftPaneCollapsed(bool collapsed);

    // ---- document tree
    void RefreshTree(TDocTreeView *Tree);
    void FindDocInTree(TDocTreeView *Tree, const QString &SearchText);
    void FindTreeItem(TDocTreeView *Tree, int ID, const QModelIndex &Node, QList<QPersistentModelIndex> &List);
    // The node at a way down from the roots when it is node ID and, with a
    // start node, inside the start node's subtree; invalid otherwise.
    static QModelIndex NodeAtPlace(TDocTreeModel &model, const QList<int> &path, int ID, const QModelIndex &start);
    void VirtualStringTree1FocusChanged(const QModelIndex &Node, const QModelIndex &Previous = {});
    void VirtualStringTree1KeyPress();
    void SearchTreeEditKeyPress();
    void UnderWordToolButton2Click();
    void UpdatetreeToolButtonClick();
    void FindSpeedButtonClick();
    // Re-reads a list root of the tree with its children (after the list changed).
    void RefreshFavoritesNode();
    void RefreshHistoryNode();

    // ---- document loader
    // UserDoc, when given, becomes the record's flag together with the loaded
    // document; false when the document was not loaded (refused, kept by the
    // unsaved-changes question).
    bool LoadFromDatabase(const QString &Database, int DocID, int StromId, const QString &AText, int ItemNo,
                          bool Restore, std::optional<bool> UserDoc = std::nullopt);
    // Asks the unsaved-changes question when the editor holds edits: true when
    // its content may be replaced (no edits, or No); Yes saves and keeps it.
    bool MayReplaceDocument();
    // Waits while the editor builds the rest of the document it loads; the
    // status line shows how far it is, Esc stops it (see SRichViewEdit::stopLoading).
    void WaitForEditorLoad();
    // Enables the document actions for the record, the rights and the login state.
    void UpdateDocumentActions();
    // The tree's node and the lists' rows selected are those of the document
    // on screen, or none; the status bar's line and column are the caret's.
    void FollowShownDocument();
    int ShownStromId = -1; // the tree node the document or folder page on screen was opened through
    // The record holds a stored document of the shared database (history applies).
    bool HoldsSharedDocument() const;
    void DirectLoadFromDatabase(const DbConnection &DataConnection, TSRichViewEdit *RichView, int DocID);
    void ClearDocInfo();
    void WriteItemsToRich(RVDocument &Rich, int ID, const QString &Adr);
    void SetDefaultPrinterProperty(TSRichViewEdit *RichView);
    void ShowLinks();
    void SaveActionExecute();
    void EditDocActionExecute();
    void NewDocumentActionExecute();

    // ---- path bar
    void AdresarkPathViewerBtnClick();
    void AdresarkPathViewerDropBtnClick();
    void ItemClick(int pathIndex);
    void AdresarkPathViewerPathClick(int PathIdx);
    // The shared list's quick-search edit takes the edited path.
    void AdresarkPathViewerPathEdit(QString &APath);
    void PathItemClick(int stromId, const QString &caption);
    TPathViewer *PathBar() const;

    // ---- navigation queue and favourites
    void Remember(bool Restore, int StromID, const QString &Text);
    void RememberUpdate(bool Restore);
    void UpdateFronta();
    void BackActionExecute();
    void ForwardActionExecute();
    void HistoryActionExecute();
    void HistoryOnClick(int index);
    // Replays an entry; false when the editor's content stayed (refused, or kept
    // by the unsaved-changes question).
    bool SetDocumentAction(TMemItem *MemItem);
    bool ChangePosition(TMemItem *MemItem);
    void AddToHeartActionExecute();
    bool IsPosibleAddToHeart(int DocID, const QString &Database);
    // The editor scrolls so that item ItemNo of its document is in view.
    void ScrollEditorToItem(int ItemNo);

    // ---- update history of a document and update report pages
    // The overview page of DocID in the editor (-1: nothing happens); Restore adds
    // no navigation entry.
    // False when it did not replace the editor's content (not a shared document,
    // or kept by the unsaved-changes question).
    bool GetHistoryList(int DocID, bool Restore);
    // History row HistoryID's description, read-only; DocID is not used. False as above.
    bool LoadHistory(int HistoryID, int DocID, bool Restore);
    // The operations behind the overview's links (full rights only).
    void DeleteHistory(int HistoryID);
    void AddHistory();
    void EditHistory(int HistoryID);
    void ShowDocUpdateActionExecute();
    // Report pages of update Act: new, updated and deleted documents. Each
    // asks about unsaved edits first; false when the page was not written (the
    // editor and the record are then as they were).
    bool WriteNewDocumentsToRich(RVDocument &Rich, int Act);
    bool WriteActDocumentsToRich(RVDocument &Rich, int Act);
    bool WriteDeletedDocumentsToRich(RVDocument &Rich, int Act);
    // One of them into the editor, for the settings dialog's update page.
    bool ShowUpdateReport(UpdateReportKind Kind, int Act);
    // Runs the update from the network, then lists what changed since the newest history row.
    void AktualizaceActionExecute();
    void WriteDocsToRichBydate(const QDate &Date);
    // The navigation queue's entries as links, oldest first.
    void WriteHistoryToRich(RVDocument &Rich);

    // ---- hyperlinks and checkpoints
    // A hyperlink of the editor was clicked: act by the code of its tag.
    void SRichViewEditJump(const RVItemRef &item);
    // Goes to checkpoint PointName of document DocID (-1: the one in the editor);
    // FunctID -1 leaves no position entry in the queue.
    void JumpTo(const QString &PointName, int DocID, int FunctID);
    // URL becomes the tag of every item of the editor's selection, in one undo step.
    void SetURLToSelection(const QString &URL);
    void SRichViewEditItemHint(const RVItemRef &item, QString *HintText);
    // Names, renames or removes the checkpoint at the caret; Auto skips the question.
    void SetPoint(TSRichViewEdit *Rich, bool Auto);
    void CheckPointActionExecute();
    void LinkListViewDblClick();
    // One row per checkpoint of the document level; true when a row was added.
    static bool FillCheckpointList(QTreeWidget *ListView, const RVDocument &RVData);
    void InserCheckPointFromActionExecute();
    // Old links by file name in the open document become links by document id.
    void ToolButton80Click();

    void SetRights(int ID);
    void SetPossibleFunction();
    bool IsPossibleEditDocuments(int ID);
    // May the record's content be saved: the edit permission, history versions
    // at full rights only, a new row only with a logged-in user, never a generated page.
    bool CanSaveDocument();
    void ShowLoginInfo();
    void ShowCaptionInfo();
    // "VEL-MAR EDITOR [name]" with " - " + Suffix when given: the document's
    // name (its title, else its file name), the page's name for a generated
    // page, "Untitled" for a new document, no brackets before anything is open.
    QString WindowCaption(const QString &Suffix = QString()) const;
    // The name of a generated page (a folder page), shown while the record describes none.
    QString m_pageName;
    // The account that logged in last in this window, picked in the next login dialog.
    int m_lastLoginID = 0;

    // ---- login and logout
    void LoginActionExecute();
    void LogOutActionExecute();
    // An empty page in the editor, the record reset to describe it.
    void ShowEmptyPage();
    // The document in the editor as it is stored (edits dropped), or an empty
    // page when it has no stored form or cannot be read now.
    void ShowStoredAgain();

    // ---- document lists
    // Points the registries' refresh callbacks at this window's list fills (the
    // main program does it once; the filters receive them at localization).
    void SetFilterRefreshCallbacks();
    // Refresh callbacks of DocFilter and UserDocFilter, and the refresh buttons.
    void Fill_DocList(QObject *Sender);
    void Fill_UserDocList(QObject *Sender);
    // Fill a list from its registry's fragments and the quick-search text (used
    // when ActiveFilter is set), then run the active filter's click handler.
    void FillDocList(TFilter &MYFilter, const DbConnection &DataConnection, TDocListView *ListView, QObject *Sender,
                     bool ActiveFilter, const QString &Search_Text);
    void FillUserDocList(TFilter &Filter, const DbConnection &DataConnection, TDocListView *ListView,
                         QObject *Sender, bool ActiveFilter, const QString &Search_Text);
    // A third fill that nothing calls: file names and surnames of the undeleted
    // documents under the filter's condition; InfoLabel shows its description.
    // PopUp and ID are not used.
    void FillPopUpList(TFilter &Filter, const DbConnection &DataConnection, TDocListView *DocList, QMenu *PopUp,
                       int ID);
    // Runs Read on a thread and a connection of its own to Connection's
    // database while the window waits busy (see TBusyWait). False when it was
    // stopped (the status bar says so) or a newer read took its place.
    // AfterRunningRead: a read still running on that connection's worker is
    // waited for (it keeps its result) instead of being stopped.
    // StopBetweenSteps: Esc asks Read to end between its steps (the worker's
    // StopAsked()) before its statement is cancelled.
    bool ReadOffThread(const DbConnection &Connection, const std::function<void(const DbConnection &)> &Read,
                       bool AfterRunningRead = false, bool StopBetweenSteps = false);
    // Runs Work, which reads no database, on a thread of its own while the
    // window waits busy with Text in the status bar; Esc sets stopped, which
    // Work looks at now and then. False when it was stopped (the status bar
    // says so).
    bool WorkOffThread(const std::function<void(const std::atomic<bool> &stopped)> &Work, const QString &Text);
    // Runs first in every read of ReadOffThread, on the worker's connection:
    // tests make reads slow or fail there. Empty in the program.
    static inline std::function<void(const DbConnection &)> BeforeEachRead;
    // The worker that reads for Connection (made anew when Connection now goes elsewhere).
    TDbWorker &WorkerFor(const DbConnection &Connection);
    // One menu entry per filter offered at the rights level; the word filter's
    // click handler becomes Proc.
    void FillFilterDocPopupMenu(TFilter &Filter, QMenu *Menu, const TNotifyEvent &Proc);
    // Binds FindAction to the registry's word filter.
    void SetFindButton(TFilter &Filter, const TNotifyEvent &Proc);
    // The shared list's columns (the administrator only at rights level 1).
    void UpdateDocListView();
    void SearchEditKeyPress();
    void SearchUserEditKeyPress();
    void UnderWordToolButtonClick();
    void UnderWordUserToolButtonClick();
    void DocListView2DblClick();
    void UserDocListViewDblClick();
    // Enter in either list opens its selected document.
    void DocListView2KeyPress(TDocListView *ListView);
    // Header click: marks the column and sorts the list by the list's rule.
    void DocListView2ColumnClick(TDocListView *ListView, int Column);
    // Counts the fills of a list; a running search stops when its list was refilled.
    int ListGeneration(const TDocListView *ListView) const;

    // ---- full-text search
    // Click handlers of the word filters: search the listed documents.
    void DoSearchResult(QObject *Sender);
    void DoUserSearchResult(QObject *Sender);
    void ShowSearchpanel(bool Bool);
    void ShowResultActionExecute();
    void CloseSearchPanelSpeedButtonClick();
    // Open the selected hit with the hit selected (double click, Enter).
    void ListView2DblClick();
    // Put hits at the top of the result list, last of them on top.
    static void AddSearchResult(TSearchResultModel &ListView, const QList<TSearchHit> &Hits);
    bool SearchRunning() const { return m_searchRunning; }

    // ---- editor view: zoom, units, status bar
    void cmbZoomChange(int index);
    void cmbUnitsChange(int index);
    void SRichViewEditCaretMove(int line, int column);
    void SRichViewEditPageCountChanged();
    void SRichViewEditPageScrolled(int page);
    bool SRichViewEditKeyPress(int key); // true when the key was a command
    void UpdateButtons();
    // After the editor pack's thumbnails action: the left pane follows its tick.
    void srvActionThumbnails1Executed(bool checked);
    // The status bar shows the long part of a hint in one panel, or its six panels.
    void ApplicationHint(const QString &hint);

    // ---- editing, saving and deleting
    // SaveActionExecute, EditDocActionExecute, NewDocumentActionExecute and
    // SetEditMode are declared above.
    void DelDocActionExecute();
    // The editor's document now belongs to a file: its name becomes the print title.
    void SaveDocumentFileChange(const QString &FileName);
    static constexpr const char *PrintTitleProperty = "PrintTitle"; // on srvActionPrint1

    // ---- start-up steps of subsystems built elsewhere
    void Lokalize();
    void Lokalize1Click();
    void LokalizeFilters();
    void LokalizeOwnTexts();
    void WireEditorActions();
    // The colour pickers' tool buttons stay pressed while their picker is open.
    void ColorPickerShow(QObject *Sender);
    void ColorPickerHide(QObject *Sender);
    // Selects all rows of the table whose icon was clicked.
    void SRichViewEditTableIconClick(int ItemNo);
    // The editor's button bars: the horizontal one switches the layout, the vertical one does nothing.
    void SRichViewEditHMenuClickButton(int Button);
    void SRichViewEditVMenuClickButton(int Button);
    // A pasted or dropped address: the insert-hyperlink command's style and its encoding of the target.
    void SRichViewEditReadHyperlink(const QString &Target, int &StyleNo, QString &ItemTag);
    // An exported hyperlink's target: the item's tag exactly as stored.
    QString SRichViewEditWriteHyperlink(const RVItem &Item) const;
    void SetMeasuringUnits();
    void InstallApplicationHint();
    void SRichViewEditZoomChanged();
    // The editor's view changed: the zoom list's choice applies again, as when it is picked.
    void SRichViewEditZoomViewChanged();
    void UpdatePopMenu();
    void WriteStyleSheetSnapshot();
    // Nothing calls them: saving does nothing; loading reads ProgramFolder +
    // "Style.ini", section "Style", into the editor's style sheet.
    void SaveRVStyle();
    void LoadRVStyle();
    void SetEditMode(bool edit);
    void AutoLogin();
    void LoadOptionsAndLists();
    void SaveOptionsAndLists();
    void LoadManagers();
    void ClearManagers();
    void ClearTree();

    // ---- panes and controls
    QWidget *Panel1 = nullptr;
    QWidget *ThumbPanel = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet2 = nullptr; // tree
    QWidget *DokTab = nullptr;    // shared documents
    QWidget *TabSheet3 = nullptr; // user documents
    QWidget *ThumbTab = nullptr;  // page thumbnails
    QWidget *TabSheet1 = nullptr; // bookmarks

    TDocTreeView *VirtualStringTree1 = nullptr;
    QWidget *Panel6 = nullptr;
    QToolButton *UnderWordToolButton2 = nullptr;
    QLineEdit *SearchTreeEdit = nullptr;
    QToolButton *FindSpeedButton = nullptr;
    QToolButton *UpdatetreeToolButton = nullptr;

    QWidget *InfoFilterPanel = nullptr;
    QLabel *InfoLabel = nullptr;
    TDocListView *DocListView = nullptr;
    QWidget *SysPanel = nullptr;
    QToolButton *UnderWordToolButton = nullptr;
    QLineEdit *SearchEdit = nullptr;
    QToolButton *RefreshToolButton = nullptr;
    QToolButton *FilterToolButton = nullptr;
    QMenu *FilterDocPopupMenu = nullptr;

    QLabel *UserInfoLabel = nullptr;
    TDocListView *UserDocListView = nullptr;
    QWidget *UserPanel = nullptr;
    QToolButton *UnderWordUserToolButton = nullptr;
    QLineEdit *SearchUserEdit = nullptr;
    QToolButton *RefreshUserdocToolButton = nullptr;
    QToolButton *FilterUserToolButton = nullptr;
    QMenu *UserFilterDocPopupMenu = nullptr;

    RVPageScroll *SRVPageScroll1 = nullptr;
    QTreeWidget *LinkListView = nullptr;

    TPaneSplitter *JvNetscapeSplitter1 = nullptr;
    QWidget *HlavniPanel = nullptr;
    QToolBar *ToolBar5 = nullptr;
    QToolButton *btnPageFormat = nullptr;
    QMenu *pmPageFormat = nullptr;
    QComboBox *cmbZoom = nullptr;
    QComboBox *cmbUnits = nullptr;

    QWidget *DokumentPanel = nullptr;
    QWidget *PathPanel = nullptr;
    QToolBar *ToolBar9 = nullptr;
    QWidget *AdresarkPathViewer = nullptr;
    QWidget *EditPanel = nullptr;
    QToolBar *JvToolBar3 = nullptr;
    QToolButton *ToolButton30 = nullptr;
    RVRuler *HorRVRuler = nullptr;

    QWidget *Panel5 = nullptr;
    RVRuler *VertRVRuler = nullptr;
    RVSearchToolWindow *srvtwSearch = nullptr; // opened from mitSearchToolWindow of the Edit menu
    QAction *mitSearchToolWindow = nullptr;
    TSRichViewEdit *SRichViewEdit = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *SearchPanel = nullptr;
    TUniformListView *ListView2 = nullptr;
    TSearchResultModel *SearchResults = nullptr; // ListView2's rows
    QLabel *SearchLabel = nullptr;
    TStartHint *StartHint = nullptr; // over the editor until something is opened
    QToolButton *CloseSearchPanelSpeedButton = nullptr;
    QWidget *RichViewEdit1 = nullptr;

    QStatusBar *stat1 = nullptr;
    QLabel *StatusPanels[6] = {};

    // ---- menus
    QMenu *mitCase = nullptr, *mitFontStyle = nullptr, *mitFontSize = nullptr, *mitTableSelect = nullptr,
          *mitTableCellBorders = nullptr, *mitTableAlignCellContents = nullptr, *mitTextFlow = nullptr,
          *Rotate1 = nullptr, *pmTable = nullptr;
    QMenu *mitFile = nullptr, *mitEdit = nullptr, *mitFont = nullptr, *View1 = nullptr, *mitPara = nullptr,
          *mitFormat = nullptr, *mitInsert = nullptr, *mitTable = nullptr, *Setup1 = nullptr, *Help1 = nullptr;
    QAction *mitExit = nullptr, *Lokalize1 = nullptr, *About1 = nullptr, *Help2 = nullptr, *NpovdaPDF1 = nullptr,
            *Wiki1 = nullptr;
    QMenu *DocPopupMenu = nullptr, *File2 = nullptr, *HistoryPopupMenu = nullptr, *ItemPopupMenu = nullptr,
          *ThumPopupMenu = nullptr;

    // ---- actions of ActionList1 (Tag 1: needs full rights)
    QList<QAction *> ActionList1;
    QAction *ShowDocumentsAction = nullptr, *ShowThumbAction = nullptr, *SaveAction = nullptr,
            *CheckPointAction = nullptr, *ShowBookMarkAction = nullptr, *ShowTreeAction = nullptr,
            *NewDocumentAction = nullptr, *EditDocAction = nullptr, *BackAction = nullptr, *ForwardAction = nullptr,
            *HistoryAction = nullptr, *InserCheckPointFromAction = nullptr, *ShowDocUpdateAction = nullptr,
            *TreeEditorAction = nullptr, *LoginAction = nullptr, *LogOutAction = nullptr,
            *ShowUserDocumentsAction = nullptr, *AddToHeartAction = nullptr, *ShowAdminPropertyAction = nullptr,
            *SetUpAction = nullptr, *ShowResultAction = nullptr, *ConvertOldLinksAction = nullptr;
    // ---- own actions of ActionManager1
    QAction *AktualizaceAction = nullptr, *DelDocAction = nullptr, *FindAction = nullptr;

    static int ActionTag(const QAction *action);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void buildActions();
    void buildLeftPane();
    void buildMainPane();
    void buildMenus();
    void buildStatusBar();
    void connectTree();
    void connectPathBar();
    void connectLists();
    void connectSearch();
    void connectLinks();
    // The overview page and a stored version of the document Doc describes
    // (the record in the editor, or the one a navigation entry kept).
    bool showOverview(const TDocInfo_ &Doc, int DocID, bool Restore);
    bool showVersion(const TDocInfo_ &Doc, int HistoryID, bool Restore);
    // Opens a shared document or folder page for a link; false when the load did not happen.
    bool openLinkedPage(int DocID, int StromId, const QString &AText);
    void connectLogin();
    // Replays navigation entry Index; the position stays when the replay did not happen.
    void replayAt(int Index);
    void connectHistory();
    // The tree's current node is the one the shown document or folder page was
    // opened through, else one that shows it (the parents opened), else none.
    void followShownDocumentInTree();
    // The first node, in the order the rows were made, that shows the document
    // or folder page on screen and stands in the tree; invalid when none does.
    QModelIndex shownTreeNode();
    using ListReader = std::function<std::unique_ptr<TDocListCursor>(const DbConnection &, const TFilter &)>;
    // The statement that counts the list's rows under the filter (empty: none).
    using ListCounter = std::function<QStringList(const TFilter &)>;
    // The list as OpenRows gives it under the registry's filter. A stopped fill
    // leaves the list as it was and puts back the filter that list shows.
    void fillList(TFilter &Filter, const DbConnection &Connection, TDocListView *ListView, QLabel *Info,
                  bool WithParameter, const QString &QuickSearch, const ListReader &OpenRows,
                  const ListCounter &CountRows);
    // Opens the list's statement off the window's thread and shows its first
    // rows, keeping the selected position (not the document); the view reads
    // further rows through the same worker. CountLines, when given, count the
    // rows meanwhile on a worker of their own, and the list shows them all
    // once they are counted. False when the read was stopped.
    using ListOpener = std::function<std::unique_ptr<TDocListCursor>(const DbConnection &)>;
    bool showRows(TDocListView *ListView, const DbConnection &Connection, const ListOpener &OpenRows,
                  const QStringList &CountLines = {});
    // Opens a list's statement off the window's thread and reads its first
    // rows (up to KeepRow at least); false when stopped. A count still
    // running is stopped.
    bool openRows(const DbConnection &Connection, const ListOpener &OpenRows, int KeepRow,
                  std::unique_ptr<TDocListCursor> &Cursor, QList<TDocListRow> &First);
    // Shows them; the view reads further rows through the same worker.
    void putRows(TDocListView *ListView, const DbConnection &Connection, std::unique_ptr<TDocListCursor> Cursor,
                 QList<TDocListRow> First);
    // A header sort by the database (DocListRows::ReadSharedSorted): the
    // list read anew in that order, only its first rows, and counted anew.
    // nullopt where the database cannot give the order; false when stopped.
    std::optional<bool> sortInTheDatabase(TDocListView *ListView, int Column, bool Ascending);
    // Starts counting a list's rows; the list's model hears when they are counted.
    std::shared_ptr<const TDocListCount> startCount(TDocListView *ListView, const DbConnection &Connection,
                                                    const QStringList &CountLines);
    void openListDocument(TDocListView *ListView);
    void showListPage(int Page, TDocListView *ListView, TFilter &Registry, QObject *Sender);
    // False when the search did not run (listing option off, or one already running).
    bool runFullTextSearch(TFilter &Registry, const DbConnection &Connection, const QString &Database,
                           TDocListView *ListView);
    // The listing of a folder page: its name, then one linked line per child.
    void writeFolderItems(RVDocument &Rich, const QList<TreeChildRow> &rows, const QString &Adr);
    void connectEditor();
    void connectSaving();
    // Asks, then marks the row deleted; false when the answer was not Yes.
    bool MarkDocumentDeleted(const DbConnection &DataConnection, int DocID);
    QAction *makeAction(QAction *&field, const char *name, const QString &caption, int glyph, int tag = 0);

    bool m_shown = false;
    bool m_startupOnShow = true;
    bool m_startupCompleted = false;
    bool m_startupFailed = false;
    bool m_closing = false;
    bool m_closeAfterUpdate = false; // the window was closed while an update ran
    int m_terminationRequests = 0;
    QTimer *m_terminationClose = nullptr; // closes the window once no dialog is open
    void closeOnTermination();
    QList<int> m_leftPaneSizes;

    struct ListSortState {
        int column = -1; // none sorted yet
        bool ascending = true;
    };
    ListSortState m_docListSort, m_userDocListSort;
    void forgetSort(TDocListView *ListView);
    int m_docListGeneration = 0, m_userDocListGeneration = 0;
    QMetaObject::Connection m_findConnection;
    bool m_searchRunning = false;
    bool ZoomSyncing = false;
    using Workers = std::map<const DbConnection *, std::unique_ptr<TDbWorker>>;
    static TDbWorker &workerIn(Workers &workers, const DbConnection &Connection);
    Workers m_workers;
    Workers m_countWorkers; // list counts run beside the reads

    std::map<const TFilter *, TFilterState> m_shownFilters; // the filters the lists show
    QString m_shownSearchText; // the quick search the shared list shows
};

extern TForm1 *Form1;

void MainUnit_Initialization();
void MainUnit_Finalization();
