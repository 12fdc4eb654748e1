// The window's frame: panes, page control, tool bars, actions, menus, status
// bar, and the handlers that belong to the frame itself.
#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocListView.h"
#include "mainwindow/DocTreeModel.h"
#include "mainwindow/UniformListView.h"
#include "mainwindow/Glyphs.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "mainwindow/PathViewer.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/StartHint.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/PaneSplitter.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/richview/RVPageScroll.h"
#include "platform/richview/RVRuler.h"
#include "platform/richview/RVSearchToolWindow.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Settings.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Width in pixels that SetLeftPaneCollapsed(false) hands to the splitter's Restore, so the
// bookmarks page and UpdateThumbPanel both reopen the left pane at 218.
constexpr int LeftPaneWidth = 218;

// Makes a bare named container. Without a parent, the widget is reparented to the owner of
// whatever layout it is later added to, so a parent is only needed for a panel that never goes
// into a layout.
QWidget *panel(const char *name, QWidget *parent = nullptr)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A negative glyph leaves the button text-only, as the "%" and "X" buttons here use. An empty hint
// makes the tool tip repeat the text, which every call in this file gets, because none passes a
// hint. Auto-raise draws the frame only on hover.
QToolButton *toolButton(const char *name, const QString &text, int glyph, const QString &hint = QString())
{
    auto *b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    if (glyph >= 0)
        b->setIcon(Glyphs::icon(glyph));
    b->setToolTip(hint.isEmpty() ? text : hint);
    b->setAutoRaise(true);
    return b;
}

// Turns a QTreeWidget into a flat list with one selected row: no expand decorations at the root,
// equal row heights, and the whole row highlighted rather than one cell.
QTreeWidget *listView(const char *name)
{
    auto *v = new QTreeWidget;
    v->setObjectName(QLatin1String(name));
    v->setRootIsDecorated(false);
    v->setUniformRowHeights(true);
    v->setAllColumnsShowFocus(true);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    return v;
}

// Installs the layout on w itself, so it must be the first layout that widget receives. Zero
// margins let nested panels sit flush, with 2 pixels between children.
QVBoxLayout *column(QWidget *w)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    return l;
}

// Works like column but lays out horizontally with a 2-pixel margin, so tool rows keep a small
// border while column stacks stay flush.
QHBoxLayout *row(QWidget *w)
{
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);
    return l;
}
} // namespace

// Reads the "Tag" property set by makeAction. An action that never got it, such as those from
// srvActionsResource, yields an invalid QVariant and so 0.
int TForm1::ActionTag(const QAction *action) { return action->property("Tag").toInt(); }

// Creates the action owned by the form, stores it straight into the caller's member through the
// reference, tags it, and returns the same pointer. A caller can therefore set the field and
// collect the action in one expression.
QAction *TForm1::makeAction(QAction *&field, const char *name, const QString &caption, int glyph, int tag)
{
    field = new QAction(Glyphs::icon(glyph), caption, this);
    field->setObjectName(QLatin1String(name));
    field->setProperty("Tag", tag);
    field->setStatusTip(caption);
    // The status bar shows the action's hint in the current language, whoever changes it.
    QAction *action = field;
    // QAction's tool tip follows its text unless set explicitly. Both a changed caption and a
    // setToolTip call emit changed, and the status tip is copied over.
    connect(action, &QAction::changed, this, [action] {
        // The comparison ends the chain. setStatusTip emits changed again, and on that second pass
        // the strings match, so the handler does not keep calling itself.
        if (action->statusTip() != action->toolTip())
            action->setStatusTip(action->toolTip());
    });
    return field;
}

// Must run before buildLeftPane, buildMainPane and buildMenus, since those read the action members
// and srvActionsResource. The resource object is created first, owned by the form, for that
// reason.
void TForm1::buildActions()
{
    srvActionsResource = new TsrvActionsResource(this);
    // One row per action. It holds a pointer to the TForm1 member to fill, so a single loop can
    // assign each field through this->*field, plus the object name, caption, glyph index and the
    // tag that ActionTag later reads.
    struct Def {
        QAction *TForm1::*field;
        const char *name;
        const char *caption;
        int glyph;
        int tag;
    };
    // The order here becomes the order of ActionList1. Tag 1 goes to CheckPointAction,
    // InserCheckPointFromAction, TreeEditorAction, ShowAdminPropertyAction and
    // ConvertOldLinksAction; every other row carries 0.
    const Def defs[] = {
        {&TForm1::ShowDocumentsAction, "ShowDocumentsAction", "Show Documents", Glyphs::Folder, 0},
        {&TForm1::ShowThumbAction, "ShowThumbAction", "Show Thumbnails", Glyphs::Thumbnails, 0},
        {&TForm1::SaveAction, "SaveAction", "Save to database", Glyphs::Save, 0},
        {&TForm1::CheckPointAction, "CheckPointAction", "Bookmark create", Glyphs::Checkpoint, 1},
        {&TForm1::ShowBookMarkAction, "ShowBookMarkAction", "Show bookmarks", Glyphs::Bookmark, 0},
        {&TForm1::ShowTreeAction, "ShowTreeAction", "Show tree", Glyphs::Tree, 0},
        {&TForm1::NewDocumentAction, "NewDocumentAction", "New", Glyphs::NewDocument, 0},
        {&TForm1::EditDocAction, "EditDocAction", "Edit Document", Glyphs::Edit, 0},
        {&TForm1::BackAction, "BackAction", "Back", Glyphs::Back, 0},
        {&TForm1::ForwardAction, "ForwardAction", "Forward", Glyphs::Forward, 0},
        {&TForm1::HistoryAction, "HistoryAction", "History", Glyphs::History, 0},
        {&TForm1::InserCheckPointFromAction, "InserCheckPointFromAction", "Assign a link", Glyphs::LinkFrom, 1},
        {&TForm1::ShowDocUpdateAction, "ShowDocUpdateAction", "Overview document updates", Glyphs::UpdateOverview, 0},
        {&TForm1::TreeEditorAction, "TreeEditorAction", "Tree editor", Glyphs::TreeEditor, 1},
        {&TForm1::LoginAction, "LoginAction", "Log in", Glyphs::Login, 0},
        {&TForm1::LogOutAction, "LogOutAction", "Log out", Glyphs::Logout, 0},
        {&TForm1::ShowUserDocumentsAction, "ShowUserDocumentsAction", "View user documents", Glyphs::UserDocuments, 0},
        {&TForm1::AddToHeartAction, "AddToHeartAction", "Add to Heart", Glyphs::Heart, 0},
        {&TForm1::ShowAdminPropertyAction, "ShowAdminPropertyAction", "List of authors", Glyphs::UpdateOverview, 1},
        {&TForm1::SetUpAction, "SetUpAction", "SetUp", Glyphs::SetUp, 0},
        {&TForm1::ShowResultAction, "ShowResultAction", "Show result", Glyphs::SearchResult, 0},
        {&TForm1::ConvertOldLinksAction, "ConvertOldLinksAction", "Convert old links", Glyphs::LinkFrom, 1},
    };
    // Only these 22 table actions enter ActionList1. The three made just below through makeAction
    // alone are not appended.
    for (const Def &d : defs)
        ActionList1.append(makeAction(this->*d.field, d.name, QString::fromUtf8(d.caption), d.glyph, d.tag));
    // An example of the status-tip link: the caption stays "Add to Heart", this explicit tool tip
    // fires changed, and the lambda from makeAction replaces the status tip with "Add to
    // Favorites".
    AddToHeartAction->setToolTip(QStringLiteral("Add to Favorites"));
    // These three take makeAction's default tag and stay out of ActionList1.
    makeAction(AktualizaceAction, "AktualizaceAction", QStringLiteral("Update"), Glyphs::Update);
    makeAction(DelDocAction, "DelDocAction", QStringLiteral("Delete the document"), Glyphs::Delete);
    makeAction(FindAction, "FindAction", QStringLiteral("Search"), Glyphs::Find);

    // Initial states before any navigation: neither Back nor Forward has anywhere to go, and the
    // update overview is off.
    BackAction->setEnabled(false);
    ForwardAction->setEnabled(false);
    ShowDocUpdateAction->setEnabled(false);
    SaveAction->setEnabled(false); // nothing to save until a document is loaded or created
    // Log out starts hidden, so the Setup menu first offers only Log in.
    LogOutAction->setVisible(false);
    // Checkable, so every menu and tool bar showing Edit Document shows it as on or off; all those
    // placements share this one QAction and its checked state.
    EditDocAction->setCheckable(true);

    // Standard key sequences resolve to each platform's own keys, while F2 and Ctrl+Shift+F are
    // fixed.
    BackAction->setShortcut(QKeySequence::Back);
    ForwardAction->setShortcut(QKeySequence::Forward);
    SaveAction->setShortcut(QKeySequence::Save);
    NewDocumentAction->setShortcut(QKeySequence::New);
    EditDocAction->setShortcut(Qt::Key_F2);
    FindAction->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    for (QAction *a : {BackAction, ForwardAction, SaveAction, NewDocumentAction, EditDocAction, FindAction})
        addAction(a); // shortcuts work wherever the focus is

    // ShowTreeAction through ShowBookMarkAction are also the actions PageControl1Change fires, so
    // a tab click and a menu choice run the same handler.
    connect(ShowTreeAction, &QAction::triggered, this, [this] { ShowTreeActionExecute(); });
    connect(ShowDocumentsAction, &QAction::triggered, this, [this] { ShowDocumentsActionExecute(); });
    connect(ShowUserDocumentsAction, &QAction::triggered, this, [this] { ShowUserDocumentsActionExecute(); });
    connect(ShowThumbAction, &QAction::triggered, this, [this] { ShowThumbActionExecute(); });
    connect(ShowBookMarkAction, &QAction::triggered, this, [this] { ShowBookMarkActionExecute(); });
    connect(TreeEditorAction, &QAction::triggered, this, [this] { TreeEditorActionExecute(); });
    connect(ShowAdminPropertyAction, &QAction::triggered, this, [this] { ShowAdminPropertyActionExecute(); });
    // SetUpActionExecute opens the set-up form on Option.ini in DataFolder, passing whether
    // RightsLevel equals 1. It refreshes the favorites and history nodes only when the form
    // returns OkResult.
    connect(SetUpAction, &QAction::triggered, this, [this] { SetUpActionExecute(); });
    // ConvertOldLinksAction runs ToolButton80Click; the handler's name does not follow the
    // action's.
    connect(ConvertOldLinksAction, &QAction::triggered, this, [this] { ToolButton80Click(); });
    connect(BackAction, &QAction::triggered, this, [this] { BackActionExecute(); });
    connect(ForwardAction, &QAction::triggered, this, [this] { ForwardActionExecute(); });
    connect(HistoryAction, &QAction::triggered, this, [this] { HistoryActionExecute(); });
    connect(AddToHeartAction, &QAction::triggered, this, [this] { AddToHeartActionExecute(); });
}

// Builds ThumbPanel holding PageControl1 with five pages: tree, shared documents, user documents,
// thumbnails and bookmarks. It needs buildActions first, because the tabs take their icons and
// tool tips from the Show actions.
void TForm1::buildLeftPane()
{
    ThumbPanel = panel("ThumbPanel");
    // Kept under its concrete TPageControl type so that userPageChanged can be connected at the
    // end; PageControl1 refers to the same object.
    auto *pageControl = new TPageControl(ThumbPanel);
    PageControl1 = pageControl;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Document mode drops the tab frame. Without scroll buttons the tab bar widens to keep all
    // five icon tabs visible instead of scrolling them.
    PageControl1->setDocumentMode(true);
    PageControl1->setUsesScrollButtons(false);
    column(ThumbPanel)->addWidget(PageControl1);

    // Tree page.
    TabSheet2 = panel("TabSheet2");
    VirtualStringTree1 = new TDocTreeView;
    VirtualStringTree1->setObjectName(QStringLiteral("VirtualStringTree1"));
    Panel6 = panel("Panel6");
    // Text-only "%" button (glyph -1) at the left of the tree's search row.
    UnderWordToolButton2 = toolButton("UnderWordToolButton2", QStringLiteral("%"), -1);
    SearchTreeEdit = new QLineEdit;
    SearchTreeEdit->setObjectName(QStringLiteral("SearchTreeEdit"));
    SearchTreeEdit->setClearButtonEnabled(true);
    FindSpeedButton = toolButton("FindSpeedButton", QStringLiteral("Hledat"), Glyphs::Find);
    UpdatetreeToolButton = toolButton("UpdatetreeToolButton", QStringLiteral("Update List"), Glyphs::Update);
    // Left to right: the "%" button, the search field, the find button and the update-list button.
    auto *treeBar = row(Panel6);
    for (QWidget *w : std::initializer_list<QWidget *>{UnderWordToolButton2, SearchTreeEdit, FindSpeedButton,
                                                       UpdatetreeToolButton})
        treeBar->addWidget(w);
    // The tree fills the page above its search row.
    auto *treeLayout = column(TabSheet2);
    treeLayout->addWidget(VirtualStringTree1);
    treeLayout->addWidget(Panel6);

    // Shared and user document pages share one shape.
    auto listPage = [](const char *page, QLabel *&info, QWidget *infoPanel, TDocListView *&list, const char *listName,
                       QWidget *&bar, const char *barName, QToolButton *&underWord, const char *underName,
                       QLineEdit *&search, const char *searchName, QToolButton *&refresh, const char *refreshName,
                       QToolButton *&filter, const char *filterName, QMenu *&menu, const char *menuName) {
        // Each call builds one document-list page and fills the caller's members through the
        // reference parameters. When infoPanel is given, the label sits inside it; with nullptr,
        // the label goes straight onto the page.
        QWidget *w = panel(page);
        info = new QLabel;
        info->setWordWrap(true);
        info->setAlignment(Qt::AlignCenter);
        // The label's object name follows the page. "DokTab" yields "InfoLabel"; any other page
        // name, here "TabSheet3", yields "UserInfoLabel".
        info->setObjectName(QLatin1String(page) == QLatin1String("DokTab") ? QStringLiteral("InfoLabel")
                                                                            : QStringLiteral("UserInfoLabel"));
        list = new TDocListView;
        list->setObjectName(QLatin1String(listName));
        bar = panel(barName);
        underWord = toolButton(underName, QStringLiteral("%"), -1);
        search = new QLineEdit;
        search->setObjectName(QLatin1String(searchName));
        search->setClearButtonEnabled(true);
        refresh = toolButton(refreshName, QStringLiteral("Update List"), Glyphs::Update);
        filter = toolButton(filterName, QStringLiteral("Filter"), Glyphs::Find);
        // The filter menu is a child of its button. InstantPopup makes a plain click open the menu
        // at once.
        menu = new QMenu(filter);
        menu->setObjectName(QLatin1String(menuName));
        filter->setMenu(menu);
        filter->setPopupMode(QToolButton::InstantPopup);
        auto *b = row(bar);
        for (QWidget *x : std::initializer_list<QWidget *>{underWord, search, refresh, filter})
            b->addWidget(x);
        auto *l = column(w);
        // infoPanel receives its own column layout here, so it must not already have one.
        if (infoPanel) {
            column(infoPanel)->addWidget(info);
            l->addWidget(infoPanel);
        } else {
            l->addWidget(info);
        }
        // Stretch 1 gives the list all spare height, leaving the label and the tool row at their
        // natural size.
        l->addWidget(list, 1);
        l->addWidget(bar);
        return w;
    };
    InfoFilterPanel = panel("InfoFilterPanel");
    // The shared list's filter label stands out on a coloured panel.
    InfoFilterPanel->setAutoFillBackground(true);
    // The auto-fill just switched on makes the panel paint its palette's Window colour, which is
    // why changing that colour below has a visible effect.
    QPalette infoColours = InfoFilterPanel->palette();
    // Borrows the style's tool-tip colours, so the highlight follows the current palette rather
    // than a fixed colour.
    infoColours.setColor(QPalette::Window, infoColours.color(QPalette::ToolTipBase));
    infoColours.setColor(QPalette::WindowText, infoColours.color(QPalette::ToolTipText));
    InfoFilterPanel->setPalette(infoColours);
    // Shared documents page, with its label inside the coloured InfoFilterPanel.
    DokTab = listPage("DokTab", InfoLabel, InfoFilterPanel, DocListView, "DocListView", SysPanel, "SysPanel",
                      UnderWordToolButton, "UnderWordToolButton", SearchEdit, "SearchEdit", RefreshToolButton,
                      "RefreshToolButton", FilterToolButton, "FilterToolButton", FilterDocPopupMenu,
                      "FilterDocPopupMenu");
    // User documents page, with the same controls but the label directly on the page.
    TabSheet3 = listPage("TabSheet3", UserInfoLabel, nullptr, UserDocListView, "UserDocListView", UserPanel,
                         "UserPanel", UnderWordUserToolButton, "UnderWordUserToolButton", SearchUserEdit,
                         "SearchUserEdit", RefreshUserdocToolButton, "RefreshUserdocToolButton", FilterUserToolButton,
                         "FilterUserToolButton", UserFilterDocPopupMenu, "UserFilterDocPopupMenu");

    ThumbTab = panel("ThumbTab");
    SRVPageScroll1 = new RVPageScroll;
    SRVPageScroll1->setObjectName(QStringLiteral("SRVPageScroll1"));
    // Keeps the thumbnail strip at least 150 pixels wide.
    SRVPageScroll1->setMinimumWidth(150);
    column(ThumbTab)->addWidget(SRVPageScroll1);

    TabSheet1 = panel("TabSheet1");
    LinkListView = listView("LinkListView");
    LinkListView->setHeaderHidden(true);
    column(TabSheet1)->addWidget(LinkListView);

    // Tabs show pictures only; the actions' texts are their tool tips.
    const struct {
        QWidget *page;
        QAction *action;
    } tabs[] = {{TabSheet2, ShowTreeAction},
                {DokTab, ShowDocumentsAction},
                {TabSheet3, ShowUserDocumentsAction},
                {ThumbTab, ShowThumbAction},
                {TabSheet1, ShowBookMarkAction}};
    // The table's order fixes tab indexes 0 to 4. PageControl1Change maps those indexes back to
    // actions, and ShowThumbActionExecute (3) and ShowBookMarkActionExecute (4) select them
    // directly, so reordering means changing all three.
    for (const auto &t : tabs) {
        // Empty tab text with the action's icon. The tool tip goes to the index addTab returns, so
        // it lands on the right tab.
        const int i = PageControl1->addTab(t.page, t.action->icon(), QString());
        PageControl1->setTabToolTip(i, t.action->text());
    }
    // Opens on the tree page. The connection below is made afterwards and reacts only to user
    // changes, so ShowTreeActionExecute does not run at start.
    PageControl1->setCurrentIndex(0);
    // Only the pages the user turns to run their action (changes made in code do not).
    connect(pageControl, &TPageControl::userPageChanged, this, [this](int index) { PageControl1Change(index); });
}

// Builds HlavniPanel with ToolBar5 on top and DokumentPanel taking the rest. DokumentPanel stacks
// the path row, the hidden editing strip and a vertical splitter of editor over search results. It
// reads srvActionsResource and the actions, so buildActions comes first.
void TForm1::buildMainPane()
{
    HlavniPanel = panel("HlavniPanel");
    auto *mainLayout = column(HlavniPanel);

    ToolBar5 = new QToolBar;
    ToolBar5->setObjectName(QStringLiteral("ToolBar5"));
    ToolBar5->setIconSize(QSize(16, 16));
    // Page-format button whose menu opens on click and lists the resource's page formats followed
    // by page setup.
    btnPageFormat = toolButton("btnPageFormat", QStringLiteral("Page format"), Glyphs::Document);
    pmPageFormat = new QMenu(btnPageFormat);
    pmPageFormat->setObjectName(QStringLiteral("pmPageFormat"));
    btnPageFormat->setMenu(pmPageFormat);
    btnPageFormat->setPopupMode(QToolButton::InstantPopup);
    cmbZoom = new QComboBox;
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    // Nine zoom entries: percentages as text plus "PageWidth" and "FullPage". Index 3 selects
    // "100".
    cmbZoom->addItems({"25", "50", "75", "100", "150", "200", "500", "PageWidth", "FullPage"});
    // Ten visible items is one more than the nine entries, so the whole list drops down without
    // scrolling.
    cmbZoom->setMaxVisibleItems(10);
    cmbZoom->setCurrentIndex(3);
    cmbUnits = new QComboBox;
    cmbUnits->setObjectName(QStringLiteral("cmbUnits"));
    cmbUnits->addItems({"inch", "cm", "mm", "picas", "pixels", "points"});
    // Index 1 selects "cm" from the units list.
    cmbUnits->setCurrentIndex(1);
    ToolBar5->addAction(srvActionsResource->srvActionPreview1);
    pmPageFormat->addActions(srvActionsResource->PageFormats);
    pmPageFormat->addAction(srvActionsResource->srvActionPageSetup1);
    ToolBar5->addWidget(btnPageFormat);
    ToolBar5->addWidget(cmbZoom);
    ToolBar5->addWidget(cmbUnits);
    mainLayout->addWidget(ToolBar5);

    DokumentPanel = panel("DokumentPanel");
    auto *docLayout = column(DokumentPanel);
    mainLayout->addWidget(DokumentPanel, 1);

    PathPanel = panel("PathPanel");
    ToolBar9 = new QToolBar;
    ToolBar9->setObjectName(QStringLiteral("ToolBar9"));
    ToolBar9->setIconSize(QSize(16, 16));
    // Owned by the form. Attaching it to HistoryAction gives the History tool button a drop-down
    // with that menu.
    HistoryPopupMenu = new QMenu(this);
    HistoryPopupMenu->setObjectName(QStringLiteral("HistoryPopupMenu"));
    HistoryAction->setMenu(HistoryPopupMenu);
    // Navigation and document actions for the path row. The same QActions appear again in
    // JvToolBar3 and the menus, so enabling, disabling or checking one updates every placement.
    for (QAction *a : {BackAction, HistoryAction, ForwardAction, EditDocAction, SaveAction,
                       srvActionsResource->rvActionExport1, srvActionsResource->srvActionPrint1, DelDocAction,
                       AddToHeartAction})
        ToolBar9->addAction(a);
    // The path viewer gets stretch 1 and fills the row after the tool bar.
    AdresarkPathViewer = new TPathViewer;
    auto *pathLayout = row(PathPanel);
    pathLayout->addWidget(ToolBar9);
    pathLayout->addWidget(AdresarkPathViewer, 1);
    docLayout->addWidget(PathPanel);

    // Editing strip with the formatting tool bar above the horizontal ruler. It starts hidden, and
    // both go with it.
    EditPanel = panel("EditPanel");
    JvToolBar3 = new QToolBar;
    JvToolBar3->setObjectName(QStringLiteral("JvToolBar3"));
    JvToolBar3->setIconSize(QSize(16, 16));
    const TsrvActionsResource &rv = *srvActionsResource;
    // Groups, separated below: file and clipboard, character format, paragraph alignment and
    // indent, page orientation, then links and inserts.
    for (QAction *a : {rv.rvActionExport1, SaveAction, rv.rvActionOpen1, NewDocumentAction, EditDocAction,
                       rv.rvActionUndo1, rv.rvActionRedo1, rv.rvActionCopy1, rv.rvActionCut1, rv.rvActionPaste1})
        JvToolBar3->addAction(a);
    JvToolBar3->addSeparator();
    for (QAction *a : {rv.rvActionFontBold1, rv.rvActionFontItalic1, rv.rvActionFontUnderline1,
                       rv.rvActionFontStrikeout1, rv.rvActionFonts1, rv.rvActionFontShrinkOnePoint1,
                       rv.rvActionFontGrowOnePoint1, rv.rvActionSubscript1, rv.rvActionSuperscript1})
        JvToolBar3->addAction(a);
    JvToolBar3->addSeparator();
    for (QAction *a : {rv.rvActionAlignLeft1, rv.rvActionAlignCenter1, rv.rvActionAlignRight1, rv.rvActionJustify1,
                       rv.rvActionIndentDec1, rv.rvActionIndentInc1})
        JvToolBar3->addAction(a);
    JvToolBar3->addSeparator();
    for (QAction *a : {rv.srvActionPortrait1, rv.srvActionLandscape1})
        JvToolBar3->addAction(a);
    JvToolBar3->addSeparator();
    for (QAction *a : {CheckPointAction, InserCheckPointFromAction, rv.rvActionInsertHyperlink1,
                       rv.rvActionInsertSymbol1, rv.rvActionInsertHLine1})
        JvToolBar3->addAction(a);
    // A real widget rather than an action, wired to ToolButton30Click.
    ToolButton30 = toolButton("ToolButton30", QStringLiteral("Edit favorites"), Glyphs::EditFavorites);
    JvToolBar3->addWidget(ToolButton30);
    connect(ToolButton30, &QToolButton::clicked, this, [this] { ToolButton30Click(); });
    HorRVRuler = new RVRuler(Qt::Horizontal);
    HorRVRuler->setObjectName(QStringLiteral("HorRVRuler"));
    auto *editLayout = column(EditPanel);
    editLayout->addWidget(JvToolBar3);
    editLayout->addWidget(HorRVRuler);
    EditPanel->hide();
    docLayout->addWidget(EditPanel);

    // Vertical splitter with the editor row above and the search panel below.
    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Panel5 = panel("Panel5");
    VertRVRuler = new RVRuler(Qt::Vertical);
    VertRVRuler->setObjectName(QStringLiteral("VertRVRuler"));
    // The vertical ruler starts hidden, leaving the editor flush with the left edge of Panel5.
    VertRVRuler->hide();
    SRichViewEdit = new TSRichViewEdit;
    SRichViewEdit->setObjectName(QStringLiteral("SRichViewEdit"));
    // The editor starts with editing off, keeps at least 300 pixels and draws its images from the
    // shared glyph set.
    SRichViewEdit->setMinimumWidth(300);
    SRichViewEdit->setImageList(Glyphs::images());
    SRichViewEdit->setEditMode(false);
    StartHint = new TStartHint(SRichViewEdit);
    auto *editorLayout = row(Panel5);
    editorLayout->addWidget(VertRVRuler);
    editorLayout->addWidget(SRichViewEdit, 1);

    // Search result panel: a header of label and "X" close button, the result list with stretch 1,
    // and RichViewEdit1, a plain panel kept hidden.
    SearchPanel = panel("SearchPanel");
    auto *searchHeader = new QWidget;
    SearchLabel = new QLabel;
    SearchLabel->setObjectName(QStringLiteral("SearchLabel"));
    CloseSearchPanelSpeedButton = toolButton("CloseSearchPanelSpeedButton", QStringLiteral("X"), -1);
    auto *headerLayout = row(searchHeader);
    headerLayout->addWidget(SearchLabel, 1);
    headerLayout->addWidget(CloseSearchPanelSpeedButton);
    ListView2 = new TUniformListView;
    ListView2->setObjectName(QStringLiteral("ListView2"));
    RichViewEdit1 = panel("RichViewEdit1");
    RichViewEdit1->hide();
    auto *searchLayout = column(SearchPanel);
    searchLayout->addWidget(searchHeader);
    searchLayout->addWidget(ListView2, 1);
    searchLayout->addWidget(RichViewEdit1);
    SearchPanel->hide();
    // Closing hides the panel directly with no handler. A hidden widget takes no room in a
    // QSplitter, so the editor row gets the full height back.
    connect(CloseSearchPanelSpeedButton, &QToolButton::clicked, SearchPanel, &QWidget::hide);

    Splitter1->addWidget(Panel5);
    Splitter1->addWidget(SearchPanel);
    // When the splitter grows it shares the extra height 3:1. For example, 400 more pixels give
    // the editor row 300 and the search panel 100.
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 1);
    docLayout->addWidget(Splitter1, 1);
}

// Fills the main menu bar and the pop-up menus. It needs buildActions for the actions and
// buildLeftPane for SRVPageScroll1, whose context menu is wired at the end.
void TForm1::buildMenus()
{
    QMenuBar *MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Adds a top-level menu to the bar, stores it in the given member and names it; "&" in the
    // title marks the mnemonic letter.
    auto menu = [this, MainMenu1](QMenu *&field, const char *name, const QString &title) {
        field = MainMenu1->addMenu(title);
        field->setObjectName(QLatin1String(name));
        return field;
    };
    menu(mitFile, "mitFile", QStringLiteral("&File"));
    const TsrvActionsResource &rv = *srvActionsResource;
    mitFile->addAction(NewDocumentAction);
    mitFile->addAction(rv.rvActionOpen1);
    mitFile->addAction(rv.rvActionSaveAs1);
    mitFile->addAction(SaveAction);
    mitFile->addAction(rv.rvActionExport1);
    mitFile->addAction(rv.srvActionPrint1);
    mitFile->addAction(rv.srvActionQuickPrint1);
    mitFile->addSeparator();
    // A menu-local action bound to mitExitClick, with the platform's standard Quit shortcut.
    mitExit = mitFile->addAction(QStringLiteral("E&xit"), this, [this] { mitExitClick(); });
    mitExit->setObjectName(QStringLiteral("mitExit"));
    mitExit->setShortcut(QKeySequence::Quit);

    menu(mitEdit, "mitEdit", QStringLiteral("&Edit"));
    mitEdit->addAction(EditDocAction);
    mitEdit->addSeparator();
    for (QAction *a : {rv.rvActionUndo1, rv.rvActionRedo1, rv.rvActionCut1, rv.rvActionCopy1, rv.rvActionPaste1,
                       rv.rvActionPasteAsText1, rv.rvActionPasteSpecial1})
        mitEdit->addAction(a);
    mitEdit->addSeparator();
    mitEdit->addAction(FindAction);
    for (QAction *a : {rv.rvActionFind1, rv.rvActionFindNext1, rv.rvActionReplace1})
        mitEdit->addAction(a);
    // The search tool window is created once and hidden. The menu entry takes the window's title
    // and only shows, raises and focuses it, so its state survives between uses.
    srvtwSearch = new RVSearchToolWindow(this);
    srvtwSearch->hide();
    mitSearchToolWindow = mitEdit->addAction(srvtwSearch->windowTitle(), this, [this] {
        srvtwSearch->show();
        srvtwSearch->raise();
        srvtwSearch->activateWindow();
    });
    mitSearchToolWindow->setObjectName(QStringLiteral("mitSearchToolWindow"));
    mitEdit->addSeparator();
    // Case changes go in a sub-menu of Edit.
    mitCase = mitEdit->addMenu(QStringLiteral("Change Case"));
    mitCase->setObjectName(QStringLiteral("mitCase"));
    mitCase->addActions({rv.rvActionCaseUpper1, rv.rvActionCaseLower1, rv.rvActionCaseSentence1, rv.rvActionCaseToggle1});
    for (QAction *a : {rv.rvActionEditFooter1, rv.rvActionEditHeader1, rv.rvActionMainText1})
        mitEdit->addAction(a);
    mitEdit->addSeparator();
    mitEdit->addAction(rv.rvActionSelectAll1);

    menu(mitFont, "mitFont", QStringLiteral("F&ont"));
    mitFont->addActions({rv.rvActionFonts1, rv.rvActionFontEx1});
    mitFont->addSeparator();
    mitFontStyle = mitFont->addMenu(QStringLiteral("Style"));
    mitFontStyle->setObjectName(QStringLiteral("mitFontStyle"));
    mitFontStyle->addActions({rv.rvActionFontBold1, rv.rvActionFontItalic1, rv.rvActionFontUnderline1,
                              rv.rvActionFontStrikeout1, rv.rvActionSubscript1, rv.rvActionSuperscript1});
    mitFontSize = mitFont->addMenu(QStringLiteral("Size"));
    mitFontSize->setObjectName(QStringLiteral("mitFontSize"));
    mitFontSize->addActions({rv.rvActionFontGrowOnePoint1, rv.rvActionFontShrinkOnePoint1});
    mitFontSize->addSeparator();
    // After the grow and shrink entries come the resource's fixed font sizes.
    mitFontSize->addActions(rv.FontSizes);
    mitFont->addSeparator();
    mitFont->addActions({rv.rvActionFontColor1, rv.rvActionFontBackColor1});

    // The five page actions repeat the tab order, and choosing one selects its tab through the
    // action's handler.
    menu(View1, "View1", QStringLiteral("&View"));
    for (QAction *a : {ShowTreeAction, ShowDocumentsAction, ShowUserDocumentsAction, ShowThumbAction,
                       ShowBookMarkAction})
        View1->addAction(a);
    View1->addSeparator();
    View1->addAction(ShowDocUpdateAction);
    View1->addAction(ShowResultAction);
    View1->addAction(rv.srvActionPreview1);
    View1->addAction(rv.rvActionShowSpecialCharacters1);
    View1->addAction(rv.srvActionShowPageBreaks1);
    View1->addAction(rv.srvActionThumbnails1);

    menu(mitPara, "mitPara", QStringLiteral("&Paragraph"));
    mitPara->addActions({rv.rvActionAlignLeft1, rv.rvActionAlignCenter1, rv.rvActionAlignRight1, rv.rvActionJustify1});
    mitPara->addSeparator();
    mitPara->addActions({rv.rvActionIndentDec1, rv.rvActionIndentInc1});
    mitPara->addSeparator();
    mitPara->addActions({rv.rvActionParaBullets1, rv.rvActionParaNumbering1});
    mitPara->addSeparator();
    mitPara->addActions({rv.rvActionParagraph1, rv.rvActionParaColor1, rv.rvActionParaBorder1});
    menu(mitFormat, "mitFormat", QStringLiteral("Fo&rmat"));
    mitFormat->addActions({rv.rvActionColor1, rv.rvActionBackground1});
    // The same page-format actions that the btnPageFormat menu lists.
    mitFormat->addActions(rv.PageFormats);
    mitFormat->addSeparator();
    mitFormat->addAction(rv.srvActionPortrait1);
    mitFormat->addAction(rv.srvActionLandscape1);
    mitFormat->addSeparator();
    mitFormat->addAction(rv.srvActionPageSetup1);
    menu(mitInsert, "mitInsert", QStringLiteral("&Insert"));
    mitInsert->addAction(CheckPointAction);
    mitInsert->addAction(InserCheckPointFromAction);
    for (QAction *a : {rv.rvActionInsertPicture1, rv.rvActionInsertHyperlink1, rv.rvActionInsertSymbol1,
                       rv.rvActionInsertHLine1, rv.rvActionInsertPageBreak1, rv.srvActionInsertFootnote1,
                       rv.srvActionInsertEndnote1})
        mitInsert->addAction(a);
    menu(mitTable, "mitTable", QStringLiteral("&Table"));
    mitTable->addAction(rv.rvActionInsertTable1);
    mitTable->addSeparator();
    mitTable->addActions({rv.rvActionTableInsertRowsAbove1, rv.rvActionTableInsertRowsBelow1,
                          rv.rvActionTableInsertColLeft1, rv.rvActionTableInsertColRight1});
    mitTable->addSeparator();
    mitTable->addActions({rv.rvActionTableDeleteRows1, rv.rvActionTableDeleteCols1, rv.rvActionTableDeleteTable1});
    mitTable->addSeparator();
    mitTable->addActions({rv.rvActionTableMergeCells1, rv.rvActionTableSplitCells1});
    mitTableSelect = mitTable->addMenu(QStringLiteral("Select"));
    mitTableSelect->setObjectName(QStringLiteral("mitTableSelect"));
    mitTableSelect->addActions({rv.rvActionTableSelectTable1, rv.rvActionTableSelectRows1, rv.rvActionTableSelectCols1,
                                rv.rvActionTableSelectCell1});
    mitTable->addSeparator();
    mitTableCellBorders = mitTable->addMenu(QStringLiteral("Cell Borders"));
    mitTableCellBorders->setObjectName(QStringLiteral("mitTableCellBorders"));
    mitTableCellBorders->addActions(rv.CellBorders);
    mitTableAlignCellContents = mitTable->addMenu(QStringLiteral("Align Cell Contents"));
    mitTableAlignCellContents->setObjectName(QStringLiteral("mitTableAlignCellContents"));
    mitTableAlignCellContents->addActions(rv.CellAlign);
    mitTextFlow = mitTable->addMenu(QStringLiteral("Text Flow"));
    mitTextFlow->setObjectName(QStringLiteral("mitTextFlow"));
    Rotate1 = mitTextFlow->addMenu(QStringLiteral("Rotate"));
    Rotate1->setObjectName(QStringLiteral("Rotate1"));
    Rotate1->addActions(rv.CellRotation);
    mitTable->addAction(rv.rvActionTableCellColor1);
    mitTable->addSeparator();
    mitTable->addAction(rv.rvActionTableProperties1);

    // The language entry comes first, bound to Lokalize1Click, followed by the administrative and
    // account actions.
    menu(Setup1, "Setup1", QStringLiteral("&Setup"));
    Lokalize1 = Setup1->addAction(QStringLiteral("Language"));
    Lokalize1->setObjectName(QStringLiteral("Lokalize1"));
    connect(Lokalize1, &QAction::triggered, this, [this] { Lokalize1Click(); });
    for (QAction *a : {TreeEditorAction, ShowAdminPropertyAction, LoginAction, LogOutAction, SetUpAction,
                       AktualizaceAction, ConvertOldLinksAction})
        Setup1->addAction(a);

    menu(Help1, "Help1", QStringLiteral("&Help"));
    // Help entries are bound to About1Click, Help2Click and NpovdaPDF1Click; Help also takes the
    // platform's help key.
    About1 = Help1->addAction(QStringLiteral("About"), this, [this] { About1Click(); });
    About1->setObjectName(QStringLiteral("About1"));
    Help2 = Help1->addAction(QStringLiteral("Help"), this, [this] { Help2Click(); });
    Help2->setObjectName(QStringLiteral("Help2"));
    Help2->setShortcut(QKeySequence::HelpContents);
    NpovdaPDF1 = Help1->addAction(QStringLiteral("Manual (PDF)"), this, [this] { NpovdaPDF1Click(); });
    NpovdaPDF1->setObjectName(QStringLiteral("NpovdaPDF1"));

    // Editor pop-up menu: undo and redo, the edit toggle, a File sub-menu, clipboard, search and
    // item commands, the update overview and Wiki1.
    DocPopupMenu = new QMenu(this);
    DocPopupMenu->setObjectName(QStringLiteral("DocPopupMenu"));
    DocPopupMenu->addAction(rv.rvActionRedo1);
    DocPopupMenu->addAction(rv.rvActionUndo1);
    DocPopupMenu->addAction(EditDocAction);
    File2 = DocPopupMenu->addMenu(QStringLiteral("File"));
    File2->setObjectName(QStringLiteral("File2"));
    for (QAction *a : {NewDocumentAction, rv.rvActionOpen1, rv.rvActionSave1, SaveAction, rv.srvActionPrint1,
                       rv.srvActionPageSetup1})
        File2->addAction(a);
    for (QAction *a : {rv.rvActionCopy1, rv.rvActionCut1, rv.rvActionPaste1, CheckPointAction, rv.rvActionFindNext1,
                       rv.rvActionFind1, rv.rvActionReplace1, rv.rvActionItemProperties1, rv.rvActionRemovePageBreak1,
                       rv.rvActionRemoveHyperlinks1})
        DocPopupMenu->addAction(a);
    DocPopupMenu->addAction(ShowDocUpdateAction);
    // Wiki1Click looks up the editor's selected text; with nothing selected it does nothing.
    Wiki1 = DocPopupMenu->addAction(QStringLiteral("Wiki"), this, [this] { Wiki1Click(); });
    Wiki1->setObjectName(QStringLiteral("Wiki1"));

    // Table pop-up holding only the delete-table command.
    pmTable = new QMenu(this);
    pmTable->setObjectName(QStringLiteral("pmTable"));
    pmTable->addAction(rv.rvActionTableDeleteTable1);

    ItemPopupMenu = new QMenu(this);
    ItemPopupMenu->setObjectName(QStringLiteral("ItemPopupMenu"));
    ThumPopupMenu = new QMenu(this);
    ThumPopupMenu->setObjectName(QStringLiteral("ThumPopupMenu"));
    ThumPopupMenu->addAction(ShowThumbAction);
    ThumPopupMenu->addAction(ShowDocumentsAction);
    // The thumbnails' own pop-up menu.
    SRVPageScroll1->setContextMenuPolicy(Qt::CustomContextMenu);
    // With CustomContextMenu set, the widget emits a signal instead of handling the right click
    // itself. The point arrives in widget coordinates and is mapped to screen coordinates for
    // popup.
    connect(SRVPageScroll1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { ThumPopupMenu->popup(SRVPageScroll1->mapToGlobal(at)); });
}

// Six labels in the status bar: five normal ones on the left and the last as a permanent one on
// the right.
void TForm1::buildStatusBar()
{
    stat1 = new QStatusBar(this);
    stat1->setObjectName(QStringLiteral("stat1"));
    stat1->setSizeGripEnabled(false);
    // Minimum widths in pixels, index for index: panels 0 and 1 get 80, panels 2 to 4 get 64, and
    // panel 5 gets 300.
    const int widths[6] = {80, 80, 64, 64, 64, 300};
    for (int i = 0; i < 6; ++i) {
        StatusPanels[i] = new QLabel;
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setMinimumWidth(widths[i]);
        // Normal widgets are covered while a temporary message, such as an action's status tip, is
        // showing; the permanent panel 5 stays visible.
        if (i < 5)
            stat1->addWidget(StatusPanels[i]);
    }
    StatusPanels[5]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusPanels[5]->setContentsMargins(0, 0, 8, 0); // not flush against the window's edge
    stat1->addPermanentWidget(StatusPanels[5]);
    // Installs the status bar on the window, which takes ownership of it.
    setStatusBar(stat1);
}

// ---------------------------------------------------------------- handlers

void TForm1::PageControl1Change(int index)
{
    // Same order as the tabs table in buildLeftPane, so index 3 fires ShowThumbAction.
    QAction *const actions[] = {ShowTreeAction, ShowDocumentsAction, ShowUserDocumentsAction, ShowThumbAction,
                                ShowBookMarkAction};
    // Indexes outside 0 to 4, such as -1 for no page, are ignored. Trace: the user picks tab 3,
    // ShowThumbAction runs ShowThumbActionExecute, and that sets index 3 again. This is not a user
    // change, so no second signal follows.
    if (index >= 0 && index < 5)
        actions[index]->trigger();
}

// Selects the thumbnails tab, then makes sure the left pane is shown at a normal width.
void TForm1::ShowThumbActionExecute()
{
    PageControl1->setCurrentIndex(3);
    UpdateThumbPanel();
}

// Selects the bookmarks tab and restores the left pane to LeftPaneWidth unconditionally, before
// the UpdateThumbPanel check runs.
void TForm1::ShowBookMarkActionExecute()
{
    PageControl1->setCurrentIndex(4);
    SetLeftPaneCollapsed(false);
    UpdateThumbPanel();
}

// The left pane counts as collapsed exactly when JvNetscapeSplitter1 reports itself minimized; a
// maximized splitter counts as not collapsed.
bool TForm1::LeftPaneCollapsed() const { return JvNetscapeSplitter1->Minimized(); }

// Collapsing minimizes the splitter; expanding restores it at LeftPaneWidth, 218 pixels.
void TForm1::SetLeftPaneCollapsed(bool collapsed)
{
    if (collapsed)
        JvNetscapeSplitter1->Minimize();
    else
        JvNetscapeSplitter1->Restore(LeftPaneWidth);
}

// Both extremes lead to the same Restore at LeftPaneWidth. A pane already at a normal width is
// left as the user set it.
void TForm1::UpdateThumbPanel()
{
    // Neither minimized nor maximized: the left pane at its width beside the document.
    if (JvNetscapeSplitter1->Minimized() || JvNetscapeSplitter1->Maximized())
        SetLeftPaneCollapsed(false);
}

// Starts the help program from the program folder with "--lang" and the help code for the current
// language's name. If the file is missing, ExistingProgramFile has already shown the error and
// nothing starts.
void TForm1::Help2Click()
{
    const QString path = ExistingProgramFile(Settings::HelpProgramFile);
    if (!path.isEmpty())
        Shell::startProgram(path, {QStringLiteral("--lang"), Settings::HelpLanguageCode(LanguageAt(CurrentLanguageIndex()).LanguageName)});
}

// The first existence test is silent, so a missing language-specific manual falls back without a
// message. Only when the fallback ManualFile is also absent does ExistingProgramFile report it.
void TForm1::NpovdaPDF1Click()
{
    // The manual in the program's language, the Czech one when that is missing.
    QString name = Settings::ManualFileFor(LanguageAt(CurrentLanguageIndex()).LanguageName);
    if (!QFileInfo::exists(ExecutableFolder() + name))
        name = Settings::ManualFile;
    const QString path = ExistingProgramFile(name);
    if (!path.isEmpty())
        Shell::open(QUrl::fromLocalFile(path));
}

// Joins ExecutableFolder() and name with no separator, so the folder string must end in one.
// Returns an empty string when the file does not exist, which callers test with isEmpty.
QString TForm1::ExistingProgramFile(const QString &name)
{
    const QString path = ExecutableFolder() + name;
    // The desktop would fail silently on a missing file: say which one is missing.
    if (!QFileInfo::exists(path)) {
        // The message is the localized file-not-found text followed by the full path that was
        // tried.
        Dialogs::error(GetLangMessage(Lang_FileNotFound) + path, this);
        return QString();
    }
    return path;
}

void TForm1::Wiki1Click()
{
    // No selection means there is nothing to look up, so no browser opens.
    const QString selected = SelectedEditorText();
    if (selected.isEmpty())
        return;
    // The selection is percent-encoded as UTF-8 before it is appended to the article prefix. "New
    // York" becomes "New%20York", and characters such as "/" or "?" cannot change the URL's
    // structure.
    Shell::open(QUrl(Settings::EncyclopediaArticlePrefix + QString::fromLatin1(QUrl::toPercentEncoding(selected))));
}

// Wires the tree page's widgets to their handlers. It must follow buildLeftPane, and the tree must
// already have its model, since selectionModel() is null without one and the first connection
// would fail.
void TForm1::connectTree()
{
    connect(VirtualStringTree1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // The handler receives both the new and the previous current index, so it can act
                // on the row left as well as the row entered.
                VirtualStringTree1FocusChanged(current, previous);
            });
    // Enter on the tree arrives through the tree's own enterPressed signal.
    connect(VirtualStringTree1, &TDocTreeView::enterPressed, this, [this] { VirtualStringTree1KeyPress(); });
    // Return in the search field and a click on the find button go to separate handlers,
    // SearchTreeEditKeyPress and FindSpeedButtonClick.
    connect(SearchTreeEdit, &QLineEdit::returnPressed, this, [this] { SearchTreeEditKeyPress(); });
    connect(UnderWordToolButton2, &QToolButton::clicked, this, [this] { UnderWordToolButton2Click(); });
    connect(UpdatetreeToolButton, &QToolButton::clicked, this, [this] { UpdatetreeToolButtonClick(); });
    connect(FindSpeedButton, &QToolButton::clicked, this, [this] { FindSpeedButtonClick(); });
}
