// The paged editor's surroundings: zoom and units lists, the status bar
// panels, the editor's action module and its keys.
#include "mainwindow/MainUnit.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "mainwindow/StyleSheetIni.h"
#include "platform/IniFile.h"
#include "store/StreamIni.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVPageScroll.h"
#include "platform/richview/RVRuler.h"
#include "platform/richview/RVSearchToolWindow.h"
#include "platform/richview/SRichViewEdit.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace {
// Zoom percents of the list's first seven entries, in list order. cmbZoomChange reads an index
// below kPageWidthItem straight from this array, so the list order must match it: index 3 gives
// 100 percent and index 6 gives 500.
constexpr int kZoomPercents[] = {25, 50, 75, 100, 150, 200, 500};
// List index of the page-width entry, just after the seven percents. It is also the bound under
// which an index counts as a percent.
constexpr int kPageWidthItem = 7;
// List index of the full-page entry.
constexpr int kFullPageItem = 8;

// Backspace in view mode goes back; the editor's context menu is the window's.
class EditorKeys : public QObject {
public:
    // The form is the parent, so the filter is deleted together with the window.
    explicit EditorKeys(TForm1 *form) : QObject(form), m_form(form) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key press is eaten only when SRichViewEditKeyPress returns true, which is Backspace
        // outside edit mode. Every other key still reaches the editor.
        if (event->type() == QEvent::KeyPress)
            return m_form->SRichViewEditKeyPress(static_cast<QKeyEvent *>(event)->key());
        if (event->type() == QEvent::ContextMenu) {
            // The window's document menu opens at the event's screen position. Returning true
            // keeps the editor from showing a menu of its own.
            m_form->DocPopupMenu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1 *m_form;
};
} // namespace

// QComboBox::activated fires only on the user's choice and not on setCurrentIndex. So the index
// that SRichViewEditZoomChanged sets does not come back as a zoom request.
void TForm1::connectEditor()
{
    connect(cmbZoom, &QComboBox::activated, this, [this](int index) { cmbZoomChange(index); });
    connect(cmbUnits, &QComboBox::activated, this, [this](int index) { cmbUnitsChange(index); });
    connect(SRichViewEdit, &TSRichViewEdit::zoomChanged, this, [this] { SRichViewEditZoomChanged(); });
    // Another view of the pages (draft, web, print layout) takes the zoom the list holds.
    connect(SRichViewEdit, &TSRichViewEdit::layoutModeChanged, this, [this] { SRichViewEditZoomViewChanged(); });
    connect(SRichViewEdit, &TSRichViewEdit::caretMoved, this,
            [this](int line, int column) { SRichViewEditCaretMove(line, column); });
    // A change in the page count and a change in the current page both refresh the same "page of
    // pages" panel.
    connect(SRichViewEdit, &TSRichViewEdit::pageCountChanged, this, [this] { SRichViewEditPageCountChanged(); });
    connect(SRichViewEdit, &TSRichViewEdit::currentPageChanged, this, [this] { SRichViewEditPageCountChanged(); });
    connect(SRichViewEdit, &TSRichViewEdit::pageScrolled, this, [this](int page) { SRichViewEditPageScrolled(page); });
    // One filter object is installed on both the editor and its viewport, because key and
    // context-menu events can arrive at either one.
    auto *keys = new EditorKeys(this);
    SRichViewEdit->installEventFilter(keys);
    SRichViewEdit->viewport()->installEventFilter(keys);
}

// Gives the editor to the action module, the page scroller, both rulers and the search window, and
// routes the module's callbacks and signals to the form's handlers.
void TForm1::WireEditorActions()
{
    TsrvActionsResource &rv = *srvActionsResource;
    rv.setEditor(SRichViewEdit);
    rv.OnDocumentFileChange = [this](const QString &fileName) { SaveDocumentFileChange(fileName); };
    rv.OnNew = [this] { NewDocumentActionExecute(); };
    rv.OnQueryUnsaved = [this] { return QueryUnsavedChanges(); };
    connect(&rv, &TsrvActionsResource::colorPickerShow, this, [this](QAction *a) { ColorPickerShow(a); });
    connect(&rv, &TsrvActionsResource::colorPickerHide, this, [this](QAction *a) { ColorPickerHide(a); });
    // Any click on a table icon selects that table's rows. A right click also opens the table menu
    // at the click point.
    connect(SRichViewEdit, &TSRichViewEdit::tableIconClicked, this, [this](int itemNo, bool right, const QPoint &at) {
        SRichViewEditTableIconClick(itemNo);
        if (right)
            pmTable->popup(at);
    });
    // Each hyperlink read into the editor gets the action module's hyperlink style and an encoded
    // tag, through SRichViewEditReadHyperlink.
    SRichViewEdit->setReadHyperlinkHandler([this](const QString &target, int &styleNo, QString &tag) {
        SRichViewEditReadHyperlink(target, styleNo, tag);
    });
    SRVPageScroll1->setEditor(SRichViewEdit);
    HorRVRuler->setEditor(SRichViewEdit);
    VertRVRuler->setEditor(SRichViewEdit);
    srvtwSearch->setEditor(SRichViewEdit);
    rv.PageScroll = SRVPageScroll1;
    rv.OnThumbnailsExecuted = [this](bool checked) { srvActionThumbnails1Executed(checked); };
    connect(SRichViewEdit, &TSRichViewEdit::hMenuClickButton, this,
            [this](int button) { SRichViewEditHMenuClickButton(button); });
    connect(SRichViewEdit, &TSRichViewEdit::vMenuClickButton, this,
            [this](int button) { SRichViewEditVMenuClickButton(button); });
}

// Buttons 0, 1 and 2 trigger the draft, web and print layouts; for example, button 2 triggers
// print layout. A negative or larger number does nothing. Updates are switched off around the
// trigger, so the layout switch is drawn once, when they come back on.
void TForm1::SRichViewEditHMenuClickButton(int Button)
{
    if (Button < 0)
        return;
    TsrvActionsResource &rv = *srvActionsResource;
    QAction *const layouts[] = {rv.srvActionLayoutDraft1, rv.srvActionLayoutWeb1, rv.srvActionLayoutPrint1};
    SRichViewEdit->setUpdatesEnabled(false);
    if (Button < int(std::size(layouts)))
        layouts[Button]->trigger();
    SRichViewEdit->setUpdatesEnabled(true);
}

// Clicks on the vertical menu buttons are ignored.
void TForm1::SRichViewEditVMenuClickButton(int) {}


// The thumbnails panel is shown or hidden to match the action's checked state.
void TForm1::srvActionThumbnails1Executed(bool checked) { ThumbPanel->setVisible(checked); }


namespace {
// Holds down or releases the toolbar button that shows a colour-picker action, so the button looks
// pressed while the picker is open. Nothing happens if the bar is null, if the sender is not a
// QAction, or if the bar has no tool button for that action.
void setPickerButtonDown(QToolBar *bar, QObject *sender, bool down)
{
    auto *action = qobject_cast<QAction *>(sender);
    if (!bar || !action)
        return;
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
        button->setDown(down);
}
} // namespace

void TForm1::ColorPickerShow(QObject *Sender) { setPickerButtonDown(JvToolBar3, Sender, true); }

void TForm1::ColorPickerHide(QObject *Sender) { setPickerButtonDown(JvToolBar3, Sender, false); }

// Selects the rows of the table at ItemNo, then asks for a repaint so the selection shows.
void TForm1::SRichViewEditTableIconClick(int ItemNo)
{
    RVEditCommands::selectTableRows(*SRichViewEdit, ItemNo);
    SRichViewEdit->viewport()->update();
}

// Fills the out-parameters: the style number of the module's hyperlink style, and the target
// encoded as the item's tag.
void TForm1::SRichViewEditReadHyperlink(const QString &Target, int &StyleNo, QString &ItemTag)
{
    StyleNo = TsrvActionsResource::GetHyperlinkStyleNo(SRichViewEdit);
    ItemTag = TsrvActionsResource::EncodeTarget(Target);
}

// When a link is written out, its target is the item's tag unchanged.
QString TForm1::SRichViewEditWriteHyperlink(const RVItem &Item) const { return Item.tag; }

// The combo index is the RVUnit value itself, so the list order must follow the enum.
// cmbUnitsChange depends on the same order.
void TForm1::SetMeasuringUnits() { cmbUnits->setCurrentIndex(static_cast<int>(SRichViewEdit->units())); }

namespace {
// The platform's hint event of the window (menus, tool buttons, actions) goes to ApplicationHint.
class HintFilter : public QObject {
public:
    explicit HintFilter(TForm1 *form) : QObject(form), m_form(form) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only status-tip events sent to the form itself are handled here. Returning true stops
        // the window's default handling, so the tip is not shown twice.
        if (watched == m_form && event->type() == QEvent::StatusTip) {
            m_form->ApplicationHint(static_cast<QStatusTipEvent *>(event)->tip());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1 *m_form;
};
} // namespace

void TForm1::InstallApplicationHint()
{
    const QString name = QStringLiteral("ApplicationHintFilter");
    // Calling this again is harmless: the named filter is found among the direct children and no
    // second one is installed.
    if (findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new HintFilter(this);
    filter->setObjectName(name);
    installEventFilter(filter);
}

void TForm1::ApplicationHint(const QString &hint)
{
    // The long part follows "|"; a hint without one is all long part.
    const QString text = hint.contains(QLatin1Char('|')) ? hint.section(QLatin1Char('|'), 1) : hint;
    if (text.isEmpty())
        stat1->clearMessage(); // the six panels come back with their texts
    else
        stat1->showMessage(text); // one simple panel over the six
    // repaint draws the bar at once instead of waiting for the event loop, so the hint shows even
    // during a long operation.
    stat1->repaint();
}

void TForm1::UpdatePopMenu() {}

void TForm1::UpdateButtons() {}

void TForm1::SRichViewEditZoomChanged()
{
    // ZoomSyncing makes cmbZoomChange ignore any list change that happens while the list follows
    // the editor.
    ZoomSyncing = true;
    switch (SRichViewEdit->zoomMode()) {
    case RVZoomMode::PageWidth: cmbZoom->setCurrentIndex(kPageWidthItem); break;
    case RVZoomMode::FullPage: cmbZoom->setCurrentIndex(kFullPageItem); break;
    case RVZoomMode::Custom: {
        // Halves go to the even neighbour; a percent the list lacks leaves it without a selection.
        const auto percent = static_cast<long long>(std::nearbyint(SRichViewEdit->zoomPercent()));
        // Worked numbers: 149.5 rounds to 150 and selects that entry. 112.5 rounds to 112,
        // findText returns -1, and the list is left with no selection.
        cmbZoom->setCurrentIndex(cmbZoom->findText(QString::number(percent)));
        break;
    }
    }
    ZoomSyncing = false;
}

void TForm1::cmbZoomChange(int index)
{
    if (ZoomSyncing)
        return;
    // The user's choice: 7 is page width, 8 is full page, and 0 to 6 are percents (4 gives 150).
    // An index of -1 or above 8 changes nothing.
    if (index == kPageWidthItem)
        SRichViewEdit->setZoomMode(RVZoomMode::PageWidth);
    else if (index == kFullPageItem)
        SRichViewEdit->setZoomMode(RVZoomMode::FullPage);
    else if (index >= 0 && index < kPageWidthItem)
        SRichViewEdit->setZoomPercent(kZoomPercents[index]);
}

// Applies the list's current entry again after a layout change. With no selection (-1), the zoom
// is left as it is.
void TForm1::SRichViewEditZoomViewChanged() { cmbZoomChange(cmbZoom->currentIndex()); }

void TForm1::cmbUnitsChange(int index)
{
    // Indexes map onto RVUnit up to Points; anything outside is ignored. The editor, the control
    // panel's display units and both rulers are all set, so they show the same units.
    if (index < 0 || index > static_cast<int>(RVUnit::Points))
        return;
    const auto units = static_cast<RVUnit>(index);
    SRichViewEdit->setUnits(units);
    srvActionsResource->RVAControlPanel1.DisplayUnits = units;
    HorRVRuler->setUnits(units);
    VertRVRuler->setUnits(units);
}

void TForm1::SRichViewEditCaretMove(int line, int column)
{
    // Panels 2 and 3 show the caret's line and column, in the language's wording.
    StatusPanels[2]->setText(RVLanguage::format(RVLanguage::Text::Line, {line}));
    StatusPanels[3]->setText(RVLanguage::format(RVLanguage::Text::Col, {column}));
}

void TForm1::SRichViewEditPageCountChanged()
{
    // Panel 1 shows the current page and the page count.
    StatusPanels[1]->setText(RVLanguage::format(RVLanguage::Text::PageOfPages,
                                                {SRichViewEdit->currentPage(), SRichViewEdit->pageCount()}));
}

void TForm1::SRichViewEditPageScrolled(int page)
{
    // Panel 0 shows the page scrolled into view, which can differ from the caret's page.
    StatusPanels[0]->setText(RVLanguage::format(RVLanguage::Text::ViewPage, {page}));
}

bool TForm1::SRichViewEditKeyPress(int key)
{
    // Backspace is treated as Back only while EditDocAction is unchecked, that is, in view mode.
    // Returning false lets the editor handle the key.
    if (key == Qt::Key_Backspace && !EditDocAction->isChecked()) {
        BackActionExecute();
        return true;
    }
    return false;
}

void TForm1::WriteStyleSheetSnapshot()
{
    // Written once for the record; nothing reads it back.
    StyleSheetIni::Write(SRichViewEdit->document().style(), *StyleIni, QStringLiteral("RV"));
}

void TForm1::SaveRVStyle() {}

void TForm1::LoadRVStyle()
{
    // A missing or unreadable file leaves the style sheet as it is.
    const TIniFile ini(ProgramFolder + QStringLiteral("Style.ini"));
    // The file is read into a copy, so a failed read leaves the editor's sheet untouched. Only
    // after a successful read is the copy put back and the document formatted again.
    RVStyle style = SRichViewEdit->styleSheet();
    if (!StyleSheetIni::Read(ini, QStringLiteral("Style"), style))
        return;
    SRichViewEdit->styleSheet() = style;
    SRichViewEdit->format();
}
