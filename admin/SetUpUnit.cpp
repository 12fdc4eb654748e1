/*
 * Runs the settings dialog that edits the favourites list, the history list and the maximum
 * history length, and at full rights shows per-update document counts from the database. ShowSetUp
 * builds a TSetUpForm, then calls ChangeLanguage, Fill and exec in that order, and calls Apply
 * only when the result is OkResult. Fill copies each TMyList into a list box; every row carries
 * its entry's TItem pointer under ItemRole. Delete and move buttons change only the rows. On OK
 * the spin boxes are read into two members, and Apply writes rows and numbers back and saves the
 * options file. SetUpForm points at the dialog only while ShowSetUp runs.
 */
#include "admin/SetUpUnit.h"

#include "lang/LANG_Lokalize.h"
#include "store/Data.h"
#include "store/MyList.h"
#include "store/Options.h"
#include "store/UpdateStatistics.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <vector>

// Set and cleared by ShowSetUp alone; null whenever no settings dialog exists.
TSetUpForm *SetUpForm = nullptr;

namespace {

// The highest value the maximum-history spin box accepts; its range is 0 to this value.
constexpr int MaxHistoryLimit = 299;
// The row data role under which each list row stores its entry's TItem pointer, as a void pointer
// inside a QVariant.
constexpr int ItemRole = Qt::UserRole;

// Sets the object name and hands the same widget back, so creation, naming and assignment fit in
// one expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A box whose text is not a number (emptied by the user) reads as its minimum.
int spinValue(const QSpinBox *box)
{
    bool number = false;
    box->cleanText().toInt(&number);
    return number ? box->value() : box->minimum();
}

// Reads back the pointer FillListBox stored; the row never owns the item it points to.
TItem *itemOf(const QListWidgetItem *row) { return static_cast<TItem *>(row->data(ItemRole).value<void *>()); }

// A sunken, centred count field that reads "0" until ZjistitNumersBitBtnClick fills it.
QLabel *countPanel(QWidget *parent, const char *name)
{
    auto *panel = named(new QLabel(QStringLiteral("0"), parent), name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumWidth(60);
    return panel;
}

// A list box with its delete, up and down buttons beside it.
QLayout *listEditor(QListWidget *box, QToolButton *del, QToolButton *up, QToolButton *down)
{
    auto *buttons = new QVBoxLayout;
    // The buttons stack in the order given (delete, up, down), with a stretch below keeping them
    // at the top.
    for (QToolButton *b : {del, up, down}) {
        b->setAutoRaise(true);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(box, 1);
    row->addLayout(buttons);
    return row;
}

} // namespace

void FillListBox(QListWidget *Box, const TMyList &List)
{
    // Clearing first lets a second Fill replace the rows instead of adding to them.
    Box->clear();
    for (int i = 0; i < List.fList.Count(); ++i) {
        auto *row = new QListWidgetItem(List.fList.Strings(i), Box);
        // Only the pointer is stored, so the row and the list share the same TItem until
        // ApplyListBox hands the rows back.
        row->setData(ItemRole, QVariant::fromValue(static_cast<void *>(List.fList.Objects(i))));
    }
}

void ApplyListBox(const QListWidget *Box, TMyList &List)
{
    // Entries are collected in row order, so moves made in the box become the list's new order; a
    // box with no rows gives an empty list.
    std::vector<TItemList::Entry> entries;
    entries.reserve(static_cast<size_t>(Box->count()));
    for (int i = 0; i < Box->count(); ++i)
        entries.push_back({Box->item(i)->text(), itemOf(Box->item(i))});
    List.fList.Replace(entries);
}

void MoveSelectedRow(QListWidget *Box, int Delta)
{
    const int from = Box->currentRow();
    // A current row can exist without being selected, for example after a click that deselects it;
    // then no button acts.
    if (from < 0 || !Box->currentItem()->isSelected())
        return;
    const int to = from + Delta;
    // Moves past either end are ignored: with 3 rows, moving row 2 down gives to = 3, which is not
    // less than count, so nothing changes.
    if (to < 0 || to >= Box->count())
        return;
    // Taking and reinserting the same QListWidgetItem carries its ItemRole pointer along, so
    // caption and entry stay paired.
    QListWidgetItem *row = Box->takeItem(from);
    Box->insertItem(to, row);
    Box->setCurrentRow(to);
}

void DeleteSelectedRow(QListWidget *Box)
{
    const int row = Box->currentRow();
    // The same guard as MoveSelectedRow: a current row that is not selected is not deleted.
    if (row < 0 || !Box->currentItem()->isSelected())
        return;
    delete Box->takeItem(row); // the entry itself stays with its list until OK
}

TSetUpForm::TSetUpForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetUpForm"));
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    TabSheet1 = buildDocumentsPage();
    AktualizaceTabSheet = buildUpdatePage();
    // The first tab's caption is set later by ChangeLanguage; the update tab keeps its fixed
    // caption.
    PageControl1->addTab(TabSheet1, QString());
    PageControl1->addTab(AktualizaceTabSheet, QStringLiteral("Aktualizace"));

    OkButton = named(new QPushButton(this), "OkButton");
    OkButton->setDefault(true);
    StornoButton = named(new QPushButton(this), "StornoButton");
    StornoButton->setAutoDefault(false);
    connect(OkButton, &QPushButton::clicked, this, [this] {
        // Read before the dialog hides: leaving a spin box puts its last number back.
        m_okMaxHistoryCnt = spinValue(MaxCntHisSpinEdit);
        m_okUpdateNumber = spinValue(SpinEdit1);
        done(OkResult);
    });
    // Cancel goes through the overridden reject, so it ends with CancelResult, the same as closing
    // the window.
    connect(StornoButton, &QPushButton::clicked, this, &TSetUpForm::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(StornoButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
}

QWidget *TSetUpForm::buildDocumentsPage()
{
    auto *page = named(new QWidget(this), "TabSheet1");
    // Each tool button gets a standard style icon and its click is connected to the given member
    // handler; page is captured by reference and used only while this function runs.
    auto button = [&](const char *name, QStyle::StandardPixmap icon, void (TSetUpForm::*handler)()) {
        auto *b = named(new QToolButton(page), name);
        b->setIcon(style()->standardIcon(icon));
        connect(b, &QToolButton::clicked, this, handler);
        return b;
    };
    favoriteListBox = named(new QListWidget(page), "favoriteListBox");
    DelFavSpeedButton = button("DelFavSpeedButton", QStyle::SP_TrashIcon, &TSetUpForm::DelFavSpeedButtonClick);
    MoveUpFavSpeedButton =
        button("MoveUpFavSpeedButton", QStyle::SP_ArrowUp, &TSetUpForm::MoveUpFavSpeedButtonClick);
    MoveDownFavSpeedButton =
        button("MoveDownFavSpeedButton", QStyle::SP_ArrowDown, &TSetUpForm::MoveDownFavSpeedButtonClick);
    FavoritesLabel = named(new QLabel(page), "FavoritesLabel");

    HistoryListBox = named(new QListWidget(page), "HistoryListBox");
    DelHisSpeedButton = button("DelHisSpeedButton", QStyle::SP_TrashIcon, &TSetUpForm::DelHisSpeedButtonClick);
    MoveUpHisSpeedButton =
        button("MoveUpHisSpeedButton", QStyle::SP_ArrowUp, &TSetUpForm::MoveUpHisSpeedButtonClick);
    MoveDownHisSpeedButton =
        button("MoveDownHisSpeedButton", QStyle::SP_ArrowDown, &TSetUpForm::MoveDownHisSpeedButtonClick);
    HistoryLabel = named(new QLabel(page), "HistoryLabel");
    HisCntLabel = named(new QLabel(page), "HisCntLabel");

    MaxCntHisSpinEdit = named(new QSpinBox(page), "MaxCntHisSpinEdit");
    MaxCntHisSpinEdit->setRange(0, MaxHistoryLimit);
    Label1 = named(new QLabel(page), "Label1");
    // The buddy makes the label's shortcut move focus to the spin box once ChangeLanguage gives
    // the label its text.
    Label1->setBuddy(MaxCntHisSpinEdit);

    auto *historyCaption = new QHBoxLayout;
    historyCaption->addWidget(HistoryLabel);
    historyCaption->addWidget(HisCntLabel);
    historyCaption->addStretch();
    auto *maxRow = new QHBoxLayout;
    maxRow->addWidget(Label1);
    maxRow->addWidget(MaxCntHisSpinEdit);
    maxRow->addStretch();

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(FavoritesLabel);
    layout->addLayout(listEditor(favoriteListBox, DelFavSpeedButton, MoveUpFavSpeedButton, MoveDownFavSpeedButton));
    layout->addLayout(historyCaption);
    layout->addLayout(listEditor(HistoryListBox, DelHisSpeedButton, MoveUpHisSpeedButton, MoveDownHisSpeedButton));
    layout->addLayout(maxRow);
    return page;
}

QWidget *TSetUpForm::buildUpdatePage()
{
    auto *page = named(new QWidget(this), "AktualizaceTabSheet");
    SpinEdit1 = named(new QSpinBox(page), "SpinEdit1");
    UpdateLabel = named(new QLabel(page), "UpdateLabel");
    UpdateLabel->setBuddy(SpinEdit1);
    ZjistitNumersBitBtn = named(new QPushButton(QStringLiteral("Zjistit počty"), page), "ZjistitNumersBitBtn");
    connect(ZjistitNumersBitBtn, &QPushButton::clicked, this, &TSetUpForm::ZjistitNumersBitBtnClick);

    ActPanel = countPanel(page, "ActPanel");
    DelPanel = countPanel(page, "DelPanel");
    NewPanel = countPanel(page, "NewPanel");
    ActDocLabel = named(new QLabel(page), "ActDocLabel");
    DeletedDocLabel = named(new QLabel(page), "DeletedDocLabel");
    NewDocLabel = named(new QLabel(page), "NewDocLabel");
    // The three report buttons share one caption and are not auto-default, so Enter on this page
    // still presses OK.
    auto writer = [&](const char *name, void (TSetUpForm::*handler)()) {
        auto *b = named(new QPushButton(QStringLiteral("Vypsat"), page), name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    BitBtn1 = writer("BitBtn1", &TSetUpForm::BitBtn1Click);
    BitBtn2 = writer("BitBtn2", &TSetUpForm::BitBtn2Click);
    BitBtn3 = writer("BitBtn3", &TSetUpForm::BitBtn3Click);

    auto *grid = new QGridLayout(page);
    grid->addWidget(UpdateLabel, 0, 0);
    grid->addWidget(SpinEdit1, 0, 1);
    grid->addWidget(ZjistitNumersBitBtn, 0, 2);
    // Each tuple is one grid row of caption, count panel and report button, placed in rows 1 to 3
    // under the spin-box row.
    const QList<std::tuple<QLabel *, QLabel *, QPushButton *>> rows = {
        {ActDocLabel, ActPanel, BitBtn1}, {DeletedDocLabel, DelPanel, BitBtn2}, {NewDocLabel, NewPanel, BitBtn3}};
    int r = 1;
    for (const auto &[label, panel, button] : rows) {
        grid->addWidget(label, r, 0);
        grid->addWidget(panel, r, 1);
        grid->addWidget(button, r, 2);
        ++r;
    }
    // After the loop r is 4; stretching that empty row keeps the three count rows packed at the
    // top.
    grid->setRowStretch(r, 1);
    return page;
}

void TSetUpForm::ChangeLanguage()
{
    setWindowTitle(GetLangMessage(Lang_SetUp));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), GetLangMessage(Lang_Documents));
    OkButton->setText(GetLangMessage(Button_OK));
    StornoButton->setText(GetLangMessage(Button_Cancel));
    FavoritesLabel->setText(GetLangMessage(Lang_Favorites));
    HistoryLabel->setText(GetLangMessage(Lang_History));
    Label1->setText(GetLangMessage(Lang_MaxDocHistory));
    for (QToolButton *b : {DelFavSpeedButton, DelHisSpeedButton})
        b->setToolTip(GetLangMessage(Button_Del));
    for (QToolButton *b : {MoveUpFavSpeedButton, MoveUpHisSpeedButton})
        b->setToolTip(GetLangMessage(Button_MoveUp));
    for (QToolButton *b : {MoveDownFavSpeedButton, MoveDownHisSpeedButton})
        b->setToolTip(GetLangMessage(Button_MoveDown));
    ActDocLabel->setText(GetLangMessage(Lang_Updated_documents));
    DeletedDocLabel->setText(GetLangMessage(Lang_Deleted_Documents));
    NewDocLabel->setText(GetLangMessage(Lang_New_Documents));
    UpdateLabel->setText(GetLangMessage(Lang_UpdateNumber));
}

void TSetUpForm::Fill(bool FullRights)
{
    // The update tab is hidden first and shown again only with full rights, so without them it
    // stays hidden on every Fill.
    PageControl1->setTabVisible(PageControl1->indexOf(AktualizaceTabSheet), false);
    FillListBox(favoriteListBox, *HeartList);
    FillListBox(HistoryListBox, *HistoryList);
    // The caption shows how many entries the history list holds now, for example "(12)".
    HisCntLabel->setText(QStringLiteral("(%1)").arg(HistoryList->Count()));
    MaxCntHisSpinEdit->setValue(ProgramOptions->fMaxHistoryCnt);
    // With m = 5, the range is 1 to 6 and the box starts at 5.
    const int m = GetMaxAct();
    // Without any update (m = 0) the box keeps 0, so OK stores 0 again.
    SpinEdit1->setRange(std::min(m, 1), m + 1);
    SpinEdit1->setValue(m);
    if (FullRights)
        PageControl1->setTabVisible(PageControl1->indexOf(AktualizaceTabSheet), true);
}

void TSetUpForm::Apply(const QString &OptionFile)
{
    ApplyListBox(favoriteListBox, *HeartList);
    ApplyListBox(HistoryListBox, *HistoryList);
    // The values captured when OK was pressed are used, not the spin boxes as they read now.
    ProgramOptions->fMaxHistoryCnt = m_okMaxHistoryCnt;
    ProgramOptions->AktualizaceNo = m_okUpdateNumber;
    ProgramOptions->SaveOption(OptionFile);
}

void TSetUpForm::reject() { done(CancelResult); }

// These counts all query through VelmarData's ZConnection1 for the update number given.
int TSetUpForm::GetMaxAct() const { return ReadMaxUpdateNumber(VelmarData->ZConnection1); }
int TSetUpForm::GetAct(int act) const { return CountUpdateRows(VelmarData->ZConnection1, act); }
int TSetUpForm::GetNewCount(int act) const { return CountNewUpdateRows(VelmarData->ZConnection1, act); }
int TSetUpForm::GetSmazano(int act) const { return CountDeletedUpdateRows(VelmarData->ZConnection1, act); }
int TSetUpForm::GetCountIDDOc(int IDDoc) const
{
    return CountDocumentHistoryRows(VelmarData->ZConnection1, IDDoc);
}

void TSetUpForm::ZjistitNumersBitBtnClick()
{
    const int n = spinValue(SpinEdit1);
    // The updated count is the total minus the new ones: 10 rows with 3 new gives New 3 and
    // Updated 7.
    const int created = GetNewCount(n);
    NewPanel->setText(QString::number(created));
    ActPanel->setText(QString::number(GetAct(n) - created));
    DelPanel->setText(QString::number(GetSmazano(n)));
}

void TSetUpForm::writeList(UpdateReportKind Kind)
{
    // ShowSetUp's writer defaults to empty; then the report buttons do nothing.
    if (WriteList)
        WriteList(Kind, spinValue(SpinEdit1));
}

void TSetUpForm::BitBtn1Click() { writeList(UpdateReportKind::Updated); }
void TSetUpForm::BitBtn2Click() { writeList(UpdateReportKind::Deleted); }
void TSetUpForm::BitBtn3Click() { writeList(UpdateReportKind::New); }

void TSetUpForm::DelFavSpeedButtonClick() { DeleteSelectedRow(favoriteListBox); }
void TSetUpForm::DelHisSpeedButtonClick() { DeleteSelectedRow(HistoryListBox); }
void TSetUpForm::MoveUpFavSpeedButtonClick() { MoveSelectedRow(favoriteListBox, -1); }
void TSetUpForm::MoveDownFavSpeedButtonClick() { MoveSelectedRow(favoriteListBox, 1); }
void TSetUpForm::MoveUpHisSpeedButtonClick() { MoveSelectedRow(HistoryListBox, -1); }
void TSetUpForm::MoveDownHisSpeedButtonClick() { MoveSelectedRow(HistoryListBox, 1); }

int ShowSetUp(QWidget *Parent, bool FullRights, const QString &OptionFile, const UpdateListWriter &WriteList)
{
    // The form lives on the stack, so it is destroyed when ShowSetUp returns.
    TSetUpForm form(Parent);
    SetUpForm = &form;
    // Its destructor clears SetUpForm on every way out of this function, including exceptions,
    // before the form itself is destroyed.
    struct Forget {
        ~Forget() { SetUpForm = nullptr; }
    } forget;
    form.WriteList = WriteList;
    form.ChangeLanguage();
    form.Fill(FullRights);
    const int result = form.exec();
    // Lists and options change only on OK; any other result, such as CancelResult (2), leaves them
    // as they were.
    if (result == TSetUpForm::OkResult)
        form.Apply(OptionFile);
    return result;
}
