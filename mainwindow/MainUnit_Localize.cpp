// The window's texts in one language: the editor layer's for everything that
// belongs to editing, the program's own tables for the rest.
#include "lang/LANG_Lokalize.h"
#include "mainwindow/CheckPointDialogUnit.h"
#include "mainwindow/DocListView.h"
#include "mainwindow/DocTreeModel.h"
#include "mainwindow/PathViewer.h"
#include "mainwindow/StartHint.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVPageLanguage.h"
#include "platform/richview/RVRuler.h"
#include "platform/richview/RVSearchToolWindow.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

namespace {
using RVLanguage::Text;

// The status tip copies the tool tip, so both show the hint text.
void setAction(QAction *action, TLangMessageID caption, TLangMessageID hint)
{
    action->setText(GetLangMessage(caption));
    action->setToolTip(GetLangMessage(hint));
    action->setStatusTip(action->toolTip());
}

// The text without its accelerator marker: the first "&" that is not part of a doubled "&&".
QString withoutAccelerator(QString text)
{
    // Skips each doubled "&&" as a pair and removes only the first single "&": "A&&B&C" becomes
    // "A&&BC", and later single markers stay.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text.remove(i, 1);
    }
    return text;
}

// A control's hint shows as its tool tip and, while the mouse is over it, in the status bar.
void setHint(QWidget *control, const QString &hint)
{
    control->setToolTip(hint);
    control->setStatusTip(hint);
}
} // namespace

// The editor layer's language is set first, and the program's own tables then take whatever
// language that layer reports as current, so both parts of the window speak the same language. The
// editor layer's texts come next; the filters and the program's own texts come last.
void TForm1::Lokalize()
{
    RVLanguage::setCurrent(ProgramOptions->fLanguage);
    SetCurrentLanguage(RVLanguage::current());
    srvActionsResource->localize();
    HorRVRuler->localize();
    VertRVRuler->localize();
    using PageText = RVPageLanguage::Text;
    // Hint buttons 0 to 2 are matched with these three layouts in this order; a button the editor
    // does not return is skipped.
    const PageText layouts[] = {PageText::Draft, PageText::WebLayout, PageText::PrintLayout};
    for (int i = 0; i < 3; ++i)
        if (QToolButton *button = SRichViewEdit->hMenuButton(i))
            setHint(button, withoutAccelerator(RVPageLanguage::text(layouts[i])));
    srvtwSearch->localize();
    // Taken after srvtwSearch->localize(), so the menu item shows the window's title in the new
    // language.
    mitSearchToolWindow->setText(srvtwSearch->windowTitle());

    // Menu captions of the editor layer.
    const std::pair<QMenu *, Text> menus[] = {{mitFile, Text::MenuFile},     {mitEdit, Text::MenuEdit},
                                              {mitFont, Text::MenuFont},     {mitPara, Text::MenuParagraph},
                                              {mitFormat, Text::MenuFormat}, {mitInsert, Text::MenuInsert},
                                              {mitTable, Text::MenuTable},   {Help1, Text::MenuHelp},
                                              {Setup1, Text::MenuTools},     {View1, Text::MenuView},
                                              {File2, Text::MenuFile},       {mitFontSize, Text::MenuSize},
                                              {mitFontStyle, Text::MenuStyle}, {mitTextFlow, Text::MenuTextFlow},
                                              {mitTableSelect, Text::MenuSelect},
                                              {mitTableCellBorders, Text::MenuCellBorders},
                                              {mitTableAlignCellContents, Text::MenuAlignCell},
                                              {mitCase, Text::CaseMenu}};
    // Each menu gets its title from the editor layer's table; File2 and mitFile share the same
    // text.
    for (const auto &[menu, id] : menus)
        menu->setTitle(RVLanguage::text(id));
    mitExit->setText(RVLanguage::text(Text::MenuExit));
    Help2->setText(RVLanguage::text(Text::MenuHelp) + QStringLiteral(" VEL-MAR [EDITOR]"));
    const QString pageSize = RVLanguage::text(Text::PageSize);
    btnPageFormat->setText(pageSize);
    setHint(btnPageFormat, withoutAccelerator(pageSize));
    // The two font dialogs told apart in the current language (English: " (Standard)", " (Advanced)").
    srvActionsResource->rvActionFonts1->setText(srvActionsResource->rvActionFonts1->text()
                                                + GetLangMessage(Lang_FontsStandard));
    srvActionsResource->rvActionFontEx1->setText(srvActionsResource->rvActionFontEx1->text()
                                                 + GetLangMessage(Lang_FontsAdvanced));

    // Units and zoom lists keep their selection.
    const int unit = cmbUnits->currentIndex();
    // Setting item texts may move the selection, so the index is saved and put back. At most six
    // entries are renamed, and the combo's items have to be in this unit order.
    const Text units[] = {Text::UnitInches, Text::UnitCm, Text::UnitMm, Text::UnitPicas, Text::UnitPixels,
                          Text::UnitPoints};
    for (int i = 0; i < cmbUnits->count() && i < 6; ++i)
        cmbUnits->setItemText(i, RVLanguage::text(units[i]));
    cmbUnits->setCurrentIndex(unit);
    const int zoom = cmbZoom->currentIndex();
    // Only the last two zoom entries are renamed; the ones before them keep their texts.
    cmbZoom->setItemText(cmbZoom->count() - 2, RVLanguage::text(Text::PageWidth));
    cmbZoom->setItemText(cmbZoom->count() - 1, RVLanguage::text(Text::FullPage));
    cmbZoom->setCurrentIndex(zoom);
    // These handlers run again so the page count, scrolled page and caret position are shown in
    // the new language.
    SRichViewEditPageCountChanged();
    SRichViewEditPageScrolled(SRichViewEdit->scrolledPage());
    SRichViewEditCaretMove(SRichViewEdit->caretLine(), SRichViewEdit->caretColumn());

    About1->setText(GetLangMessage(Lang_About));
    Lokalize1->setText(GetLangMessage(Lang_Language));
    Rotate1->setTitle(GetLangMessage(Lang_Rotate));
    Rotate1->menuAction()->setToolTip(GetLangMessage(Hint_Rotate));
    Rotate1->menuAction()->setStatusTip(GetLangMessage(Hint_Rotate));
    // Filters go first: LokalizeOwnTexts then uses the filter descriptions after UpdateLang and
    // the Find action's tip set by SetFindButton.
    LokalizeFilters();
    LokalizeOwnTexts();
}

// Sets the program's own captions and hints, the list columns, the tree roots and the search
// texts, then redoes the caption, the login info and the history buttons.
void TForm1::LokalizeOwnTexts()
{
    setAction(SaveAction, Lang_SaveToDtabase, Hint_SaveToDatabase);
    setAction(CheckPointAction, Lang_BookMarkCreate, Lang_BookMarkCreate);
    setAction(ShowTreeAction, Lang_ShowTree, Hint_ShowTree);
    setAction(ShowBookMarkAction, Lang_ShowBookMark, Hint_ShowBookMark);
    setAction(ShowDocumentsAction, Lang_ShowDocuments, Hint_ShowDocuments);
    setAction(ShowUserDocumentsAction, Lang_ShowUserDocuments, Hint_ShowUserDocuments);
    setAction(ShowThumbAction, Lang_ShowThumbnails, Hint_ShowThumbnails);
    setAction(InserCheckPointFromAction, Lang_AssignBookMarkFromAnotherDoc, Hint_AssignBookMarkFromAnotherDoc);
    setAction(ShowDocUpdateAction, Lang_OverviewDocumentUpdates, Lang_OverviewDocumentUpdates);
    setAction(TreeEditorAction, Lang_EditorTreeCaption, Lang_EditorTreeCaption);
    setAction(LoginAction, Login_Caption, Login_Caption);
    setAction(LogOutAction, Login_LogOut, Login_LogOut);
    setAction(AddToHeartAction, Lang_AddToFavorites, Lang_AddToFavorites);
    setAction(SetUpAction, Lang_SetUp, Lang_SetUp);
    setAction(ShowResultAction, Filter_Showresult, Filter_Showresult);
    setAction(DelDocAction, Hint_DeleteFromDatabase, Lang_DeleteFromDatabase);
    setAction(AktualizaceAction, Lang_Aktualizace, Hint_Aktualizace);
    setAction(ShowAdminPropertyAction, Lang_Listofauthors, Lang_Listofauthors);
    setAction(ConvertOldLinksAction, Lang_ConvertOldLinks, Lang_ConvertOldLinks);
    // Back and Forward carry the neighbouring entry in their tips while enabled (UpdateFronta).
    BackAction->setText(GetLangMessage(Lang_Back));
    ForwardAction->setText(GetLangMessage(Lang_Forward));
    HistoryAction->setText(GetLangMessage(Lang_History));
    HistoryAction->setToolTip(HistoryAction->text());
    NpovdaPDF1->setText(GetLangMessage(Lang_ManualPdf));
    setHint(ToolButton30, GetLangMessage(Lang_EditFavorites));
    PathBar()->setButtonHints(GetLangMessage(Lang_NextPath), GetLangMessage(Lang_AllPaths));
    NewDocumentAction->setText(RVLanguage::text(Text::New));
    // Unlike withoutAccelerator, this tip drops every "&", doubled ones included.
    NewDocumentAction->setToolTip(NewDocumentAction->text().remove('&'));
    // The edit action's text follows the mode.
    EditDocAction->setText(GetLangMessage(EditDocAction->isChecked() ? Lang_CloseEditing : Lang_EditDocument));
    EditDocAction->setToolTip(EditDocAction->text());
    // The page tabs show pictures only; their tips follow the page actions.
    QAction *const pages[] = {ShowTreeAction, ShowDocumentsAction, ShowUserDocumentsAction, ShowThumbAction,
                              ShowBookMarkAction};
    // Tab i takes the tip of pages[i], so the page tabs have to be in this order: tree, documents,
    // user documents, thumbnails, bookmarks.
    for (int i = 0; i < 5; ++i)
        PageControl1->setTabToolTip(i, pages[i]->toolTip());

    QStringList userColumns;
    for (const TLangMessageID column : {Lang_Name, Lang_Manager, Lang_Size, Lang_Public, Lang_ReadOnly})
        userColumns.append(GetLangMessage(column));
    UserDocListView->Rows().SetColumns(userColumns, true);
    LinkListView->headerItem()->setText(0, GetLangMessage(Lang_BookMarks));
    if (SelectCheckPointForm)
        SelectCheckPointForm->ChangeLanguage();
    if (DocFilter->fActiveFilter)
        InfoLabel->setText(DocFilter->fActiveFilter->fDescription);

    // The tree's list roots, when the tree already has them.
    TDocTreeModel *tree = VirtualStringTree1->treeModel();
    // The favorites and history roots are renamed only once the tree has at least two root nodes.
    if (tree->RootNodeCount() >= 2) {
        tree->SetNodeText(tree->FavoritesRoot(), GetLangMessage(Lang_Favorites));
        tree->SetNodeText(tree->HistoryRoot(), GetLangMessage(Lang_History));
    }

    for (QToolButton *b : {UnderWordToolButton, UnderWordToolButton2, UnderWordUserToolButton})
        setHint(b, GetLangMessage(Filter_SearchTheWholeSentence));
    setHint(SearchTreeEdit, GetLangMessage(Hint_Tree_SearchInTree));
    setHint(SearchEdit, GetLangMessage(Lang_SortDoc));
    setHint(SearchUserEdit, GetLangMessage(Lang_SortDoc));
    for (QToolButton *b : {UpdatetreeToolButton, RefreshToolButton, RefreshUserdocToolButton})
        setHint(b, GetLangMessage(Lang_UpdateList));
    // Copies FindAction's tip, which LokalizeFilters has already set.
    setHint(FindSpeedButton, FindAction->toolTip());
    setHint(FilterToolButton, GetLangMessage(Filter_FilterList));
    setHint(FilterUserToolButton, GetLangMessage(Filter_FilterList));
    StartHint->setText(GetLangMessage(Lang_StartScreen));
    // Before any search the results header says that nothing was found yet.
    if (SearchLabel->text() == SearchLabel->property("placeholder").toString()) {
        const QString none = GetLangMessage(Lang_RecordsFound) + QStringLiteral(": 0");
        SearchLabel->setText(none);
        SearchLabel->setProperty("placeholder", none);
    }
    ShowCaptionInfo();
    ShowLoginInfo();
    UpdateFronta();
}

// A cancelled choice changes nothing; otherwise the option stores the editor layer's current
// language and every text is set again.
void TForm1::Lokalize1Click()
{
    if (!ChooseLanguage())
        return;
    ProgramOptions->fLanguage = RVLanguage::current();
    Lokalize();
}
