/*
 * A modal dialog for editing the document tree: adding, renaming, relinking, deleting and moving
 * items among siblings and levels. Each button first writes its change to the database through the
 * tree-edit calls, then updates the tree model in place, so the view follows without reading the
 * whole tree again. The name and document fields are filled from the current item, and that item
 * is remembered in m_fieldsNode, which Apply writes back to. The visible document box and a hidden
 * box hold names and ids row for row, filled by FillDocList. ShowTreeEditor fills, localizes and
 * runs the dialog, and publishes it through TreeForm while it is open.
 */
#include "mainwindow/EditTreeUnit.h"

#include "filters/SearchText.h"
#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocTreeModel.h"
#include "mainwindow/MainUnit.h"
#include "platform/CursorGuard.h"
#include "platform/Dialogs.h"
#include "store/Data.h"
#include "store/TreeEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

// Set only for as long as ShowTreeEditor runs the dialog.
TTreeForm *TreeForm = nullptr;

namespace {

QToolButton *speedButton(QWidget *parent, const QIcon &icon = QIcon())
{
    auto *button = new QToolButton(parent);
    button->setIcon(icon);
    // A button without an icon shows its text instead; ChangeLang sets that text later.
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    // Drawn as buttons: flat ones read as labels.
    button->setAutoRaise(false);
    return button;
}

} // namespace

TTreeForm::TTreeForm(TForm1 *MainWindow, QWidget *parent) : QDialog(parent), m_mainWindow(MainWindow)
{
    buildLayout();
}

void TTreeForm::buildLayout()
{
    setMinimumSize(600, 260);
    resize(820, 520);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    VirtualStringTree1 = new TDocTreeView(Splitter1);
    VirtualStringTree1->treeModel()->SetListRoots(false);
    Panel1 = new QWidget(Splitter1);
    // At least its design width; wider where the buttons' texts need it (other languages, larger text).
    Panel1->setMinimumWidth(298);
    // The fixed horizontal policy keeps the panel at its minimum width, so stretch factor 1 gives
    // all extra width to the tree.
    Panel1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    Splitter1->setStretchFactor(0, 1);

    TreeLabel = new QLabel(Panel1);
    TreeEdit = new QLineEdit(Panel1);
    // The column constant also serves as the longest name the edit accepts.
    TreeEdit->setMaxLength(TreeColumns::Nazev);
    DocLabel = new QLabel(Panel1);
    DocComboBox = new QComboBox(Panel1);
    DocComboBox->setEditable(true);
    // With NoInsert, typed text never becomes a new entry, so the two boxes stay aligned row for
    // row; text that matches no row makes ChosenDocID return 0.
    DocComboBox->setInsertPolicy(QComboBox::NoInsert);
    IDComboBox = new QComboBox(Panel1);
    // It only stores ids at the same rows as DocComboBox and is never shown.
    IDComboBox->setVisible(false);

    QStyle *s = style();
    AddSpeedButton = speedButton(Panel1);
    DelSpeedButton = speedButton(Panel1);
    ApplySpeedButton = speedButton(Panel1);
    UpSpeedButton = speedButton(Panel1, s->standardIcon(QStyle::SP_ArrowUp));
    DownSpeedButton = speedButton(Panel1, s->standardIcon(QStyle::SP_ArrowDown));
    LeftSpeedButton = speedButton(Panel1, s->standardIcon(QStyle::SP_ArrowLeft));
    RightSpeedButton = speedButton(Panel1, s->standardIcon(QStyle::SP_ArrowRight));
    ExpandAllSpeedButton = speedButton(Panel1);
    CollapseAllSpeedButton = speedButton(Panel1);
    RefreshTreeSpeedButton = speedButton(Panel1);
    FindLabel = new QLabel(Panel1);
    SearchTreeEdit = new QLineEdit(Panel1);
    FindSpeedButton = speedButton(Panel1, s->standardIcon(QStyle::SP_FileDialogContentsView));
    CloseButton = new QPushButton(Panel1);
    CloseButton->setAutoDefault(false); // Enter in the search box searches, it does not close

    auto *editButtons = new QHBoxLayout;
    for (QToolButton *b : {AddSpeedButton, DelSpeedButton, ApplySpeedButton})
        editButtons->addWidget(b);
    editButtons->addStretch();
    // The arrows form a cross: up and down in column 1, left and right on row 1. The stretching
    // fourth column keeps the cross compact at the left.
    auto *moves = new QGridLayout;
    moves->addWidget(UpSpeedButton, 0, 1);
    moves->addWidget(LeftSpeedButton, 1, 0);
    moves->addWidget(RightSpeedButton, 1, 2);
    moves->addWidget(DownSpeedButton, 2, 1);
    moves->setColumnStretch(3, 1);
    auto *treeButtons = new QHBoxLayout;
    for (QToolButton *b : {ExpandAllSpeedButton, CollapseAllSpeedButton, RefreshTreeSpeedButton})
        treeButtons->addWidget(b);
    treeButtons->addStretch();
    auto *search = new QHBoxLayout;
    search->addWidget(SearchTreeEdit, 1);
    search->addWidget(FindSpeedButton);
    auto *close = new QHBoxLayout;
    close->addStretch();
    close->addWidget(CloseButton);

    auto *panel = new QVBoxLayout(Panel1);
    panel->addWidget(TreeLabel);
    panel->addWidget(TreeEdit);
    panel->addWidget(DocLabel);
    panel->addWidget(DocComboBox);
    panel->addLayout(editButtons);
    panel->addLayout(moves);
    panel->addLayout(treeButtons);
    panel->addWidget(FindLabel);
    panel->addLayout(search);
    panel->addStretch();
    panel->addLayout(close);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(Splitter1);

    // Following the current item rather than the selection keeps the fields on the item that the
    // keyboard or mouse last moved to.
    connect(VirtualStringTree1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { VirtualStringTree1FocusChanged(current); });
    connect(AddSpeedButton, &QToolButton::clicked, this, &TTreeForm::AddSpeedButtonClick);
    connect(DelSpeedButton, &QToolButton::clicked, this, &TTreeForm::DelSpeedButtonClick);
    connect(ApplySpeedButton, &QToolButton::clicked, this, &TTreeForm::ApplySpeedButtonClick);
    connect(UpSpeedButton, &QToolButton::clicked, this, &TTreeForm::UpSpeedButtonClick);
    connect(DownSpeedButton, &QToolButton::clicked, this, &TTreeForm::DownSpeedButtonClick);
    connect(LeftSpeedButton, &QToolButton::clicked, this, &TTreeForm::LeftSpeedButtonClick);
    connect(RightSpeedButton, &QToolButton::clicked, this, &TTreeForm::RightSpeedButtonClick);
    connect(ExpandAllSpeedButton, &QToolButton::clicked, this, &TTreeForm::ExpandAllSpeedButtonClick);
    connect(CollapseAllSpeedButton, &QToolButton::clicked, this, &TTreeForm::CollapseAllSpeedButtonClick);
    connect(RefreshTreeSpeedButton, &QToolButton::clicked, this, &TTreeForm::RefreshTreeSpeedButtonClick);
    connect(FindSpeedButton, &QToolButton::clicked, this, &TTreeForm::FindSpeedButtonClick);
    connect(SearchTreeEdit, &QLineEdit::returnPressed, this, &TTreeForm::SearchTreeEditKeyPress);
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(CloseResult); });
}

void TTreeForm::FillDocList()
{
    // The busy cursor lasts for this scope, covering the database read and the filling of both
    // boxes.
    CursorGuard wait(Qt::BusyCursor);
    const QList<TreeDocChoice> docs = ReadTreeDocChoices();
    QStringList names, ids;
    names.reserve(docs.size());
    ids.reserve(docs.size());
    for (const TreeDocChoice &doc : docs) {
        names.append(doc.FileName);
        ids.append(QString::number(doc.ID));
    }
    // Both boxes are cleared and refilled from the same list, so row i of DocComboBox names the
    // document whose id sits at row i of IDComboBox.
    DocComboBox->clear();
    IDComboBox->clear();
    DocComboBox->addItems(names);
    IDComboBox->addItems(ids);
    // No document is picked after filling, so a new item links to none until the user chooses one.
    DocComboBox->setCurrentIndex(-1);
}

void TTreeForm::ChangeLang()
{
    setWindowTitle(GetLangMessage(Lang_EditorTreeCaption));
    // Buttons with text get a caption and a tooltip; the glyph-only buttons below get just a
    // tooltip.
    const struct {
        QToolButton *button;
        TLangMessageID caption;
        TLangMessageID hint;
    } captioned[] = {
        {AddSpeedButton, Button_Add, Hint_Tree_AddItem},
        {DelSpeedButton, Button_Del, Hint_Tree_DellItem},
        {ApplySpeedButton, Button_Apply, Hint_Tree_ApplyChange},
        {ExpandAllSpeedButton, Button_ExpandAll, Hint_Tree_ExpandAllItems},
        {CollapseAllSpeedButton, Button_Collapse, Hint_Tree_CollapseAllItems},
        {RefreshTreeSpeedButton, Button_Refresh, Hint_Tree_RefreshTree},
    };
    for (const auto &b : captioned) {
        b.button->setText(GetLangMessage(b.caption));
        b.button->setToolTip(GetLangMessage(b.hint));
    }
    const struct {
        QToolButton *button;
        TLangMessageID hint;
    } glyphOnly[] = {
        {FindSpeedButton, Hint_Tree_SearchInTree},   {UpSpeedButton, Hint_Tree_MoveItemUp},
        {DownSpeedButton, Hint_Tree_MoveItemDown},   {LeftSpeedButton, Hint_Tree_MoveItemLeft},
        {RightSpeedButton, Hint_Tree_MoveItemRight},
    };
    for (const auto &b : glyphOnly)
        b.button->setToolTip(GetLangMessage(b.hint));
    CloseButton->setText(GetLangMessage(Button_Close));
    // The Close button's tooltip repeats its caption.
    CloseButton->setToolTip(GetLangMessage(Button_Close));
    DocLabel->setText(GetLangMessage(Lang_ListofDocuments));
    TreeLabel->setText(GetLangMessage(Lang_NameOfItemTree));
    FindLabel->setText(GetLangMessage(Lang_FindInTree));
}

void TTreeForm::RefreshTree()
{
    CursorGuard wait(Qt::BusyCursor);
    VirtualStringTree1->treeModel()->Refresh();
}

void TTreeForm::UpdateTreeItem(const QString &Nazev, int DocID, int IDStrom) { WriteTreeItem(Nazev, DocID, IDStrom); }

QModelIndex TTreeForm::SelectedNode() const { return VirtualStringTree1->FirstSelected(); }

int TTreeForm::ChosenDocID() const
{
    // Example: with row 2 picked and its text unchanged, the id at row 2 of the hidden box is
    // returned; typing over the text keeps index 2, but the texts now differ, so the result is 0.
    const int row = DocComboBox->currentIndex();
    if (row < 0 || DocComboBox->currentText() != DocComboBox->itemText(row))
        return 0;
    return IDComboBox->itemText(row).toInt();
}

void TTreeForm::VirtualStringTree1FocusChanged(const QModelIndex &Node)
{
    const TMyNodeData *data = VirtualStringTree1->treeModel()->NodeData(Node);
    if (!data)
        return;
    // Remembered before the document check, so Apply also targets an item that links no document.
    m_fieldsNode = Node;
    TreeEdit->setText(data->fText);
    // -1 means the item links no document; the document box then keeps what it showed before.
    if (data->fDocID == -1)
        return;
    const int row = IDComboBox->findText(QString::number(data->fDocID), Qt::MatchExactly);
    // An id that is not in the list leaves the document box as it was.
    if (row >= 0)
        DocComboBox->setCurrentIndex(row);
}

void TTreeForm::focusNode(const QModelIndex &Node)
{
    if (!Node.isValid())
        return;
    // ClearAndSelect with Rows makes this the only selected row and the current one, which also
    // refills the fields through currentChanged.
    VirtualStringTree1->selectionModel()->setCurrentIndex(Node, QItemSelectionModel::ClearAndSelect |
                                                                    QItemSelectionModel::Rows);
    VirtualStringTree1->scrollTo(Node);
}

void TTreeForm::AddSpeedButtonClick()
{
    TDocTreeModel *model = VirtualStringTree1->treeModel();
    const QModelIndex parentNode = SelectedNode();
    const TMyNodeData *parent = model->NodeData(parentNode);
    // With nothing selected, the item is added at the top level with parent id 0.
    const int parentId = parent ? parent->fID : 0;
    InsertTreeItem(parentId, ChosenDocID(), TreeEdit->text());
    // The database insert comes first; the model then adds a child under the same node, so an
    // insert that throws leaves the view unchanged.
    model->AppendChild(parentNode);
    VirtualStringTree1->viewport()->update();
}

void TTreeForm::ApplySpeedButtonClick()
{
    // The fields are written back into the item they were read from, whatever else is selected.
    const QModelIndex node = m_fieldsNode;
    if (!node.isValid())
        return;
    TDocTreeModel *model = VirtualStringTree1->treeModel();
    // NodeData needs no null check here, because m_fieldsNode is only set for items that had data.
    UpdateTreeItem(TreeEdit->text(), ChosenDocID(), model->NodeData(node)->fID);
    // Only this item is read again, so it shows the stored name and document.
    model->ReadNodeAgain(node);
}

void TTreeForm::DelSpeedButtonClick()
{
    const QModelIndex node = SelectedNode();
    if (!node.isValid())
        return;
    // These texts are the same in every language.
    if (Dialogs::ask(QStringLiteral("Opravdu odstranit"), QStringLiteral("Upozornění"), Dialogs::Buttons::YesNo, this)
        != Dialogs::Answer::Yes)
        return;
    TDocTreeModel *model = VirtualStringTree1->treeModel();
    const int id = model->NodeData(node)->fID;
    // Items with children are refused, so only leaves are ever deleted.
    if (VelmarData->GetTreeNodeCount(id) != 0) {
        Dialogs::message(QStringLiteral("Nelze odstranit, položka má pod sebou další větvení"), this);
        return;
    }
    // Persistent and taken before the delete, so it still points to the parent if the model's rows
    // change.
    const QPersistentModelIndex parentNode = node.parent();
    DeleteTreeItem(id);
    // A top-level item has no parent node to read again, so the whole tree is refreshed.
    if (parentNode.isValid())
        model->ReinitNode(parentNode);
    else
        RefreshTree();
}

void TTreeForm::swapWithSibling(int Step)
{
    const QModelIndex node = SelectedNode();
    if (!node.isValid())
        return;
    TDocTreeModel *model = VirtualStringTree1->treeModel();
    // Example: row 3 with Step -1 looks at row 2, while row 0 moving up finds no sibling and
    // nothing happens.
    const QModelIndex sibling = node.siblingAtRow(node.row() + Step);
    if (!sibling.isValid())
        return; // already first (or last)
    const int nodeId = model->NodeData(node)->fID;
    const int siblingId = model->NodeData(sibling)->fID;
    // The positions the view shows: refused when the rows stand elsewhere by now.
    // The database first: a failed swap leaves the view as it is.
    SwapTreeOrder(nodeId, siblingId, node.row() + 1, sibling.row() + 1);
    // The destination is the sibling's row when moving up and one past it when moving down; for
    // example, row 2 moving down passes 4.
    focusNode(model->MoveNode(node, node.parent(), Step < 0 ? sibling.row() : sibling.row() + 1));
}

void TTreeForm::UpSpeedButtonClick() { swapWithSibling(-1); }

void TTreeForm::DownSpeedButtonClick() { swapWithSibling(+1); }

void TTreeForm::LeftSpeedButtonClick()
{
    const QModelIndex node = SelectedNode();
    const QModelIndex parentNode = node.parent();
    if (!node.isValid() || !parentNode.isValid())
        return; // nothing selected, or already at the top level
    TDocTreeModel *model = VirtualStringTree1->treeModel();
    const QModelIndex grandParentNode = parentNode.parent();
    const TMyNodeData *grandParent = model->NodeData(grandParentNode);
    // The grandparent id is 0 when the parent sits at the top level.
    MoveTreeItemOut(model->NodeData(node)->fID, model->NodeData(parentNode)->fID, grandParent ? grandParent->fID : 0);
    // The item lands just after its former parent, at the parent's row + 1 under the grandparent.
    focusNode(model->MoveNode(node, grandParentNode, parentNode.row() + 1));
}

void TTreeForm::RightSpeedButtonClick()
{
    const QModelIndex node = SelectedNode();
    if (!node.isValid() || node.row() == 0)
        return; // nothing selected, or no previous sibling
    TDocTreeModel *model = VirtualStringTree1->treeModel();
    // Persistent, so the sibling stays addressable after the move shifts the rows, for the
    // fallback focus below.
    const QPersistentModelIndex sibling = node.siblingAtRow(node.row() - 1);
    const TMyNodeData *parent = model->NodeData(node.parent());
    // The parent id is 0 for a top-level item.
    MoveTreeItemIn(model->NodeData(node)->fID, parent ? parent->fID : 0, model->NodeData(sibling)->fID);
    // Its last child; a sibling whose children are not read yet reads the item with them.
    const QModelIndex moved = model->MoveNode(node, sibling, std::numeric_limits<int>::max());
    // When the move gives no valid index, the sibling is focused instead.
    focusNode(moved.isValid() ? moved : QModelIndex(sibling));
}

void TTreeForm::ExpandAllSpeedButtonClick()
{
    CursorGuard wait(Qt::BusyCursor);
    VirtualStringTree1->expandAll();
}

void TTreeForm::CollapseAllSpeedButtonClick()
{
    CursorGuard wait(Qt::BusyCursor);
    VirtualStringTree1->collapseAll();
}

void TTreeForm::FindSpeedButtonClick()
{
    if (!m_mainWindow)
        return;
    m_mainWindow->FindDocInTree(VirtualStringTree1, SearchTreeEdit->text());
    // The first hit becomes the current item, so the fields show it; every hit stays selected.
    const QModelIndex hit = SelectedNode();
    if (hit.isValid())
        VirtualStringTree1->selectionModel()->setCurrentIndex(hit, QItemSelectionModel::NoUpdate);
}

bool ShowTreeEditor(TForm1 *MainWindow)
{
    // The dialog lives on the stack for this call only, and TreeForm is reset before it is
    // destroyed.
    TTreeForm form(MainWindow, MainWindow);
    TreeForm = &form;
    form.FillDocList();
    form.RefreshTree();
    form.ChangeLang();
    // Close returns CloseResult and Esc rejects, so both give false.
    const bool result = form.exec() == QDialog::Accepted;
    TreeForm = nullptr;
    return result;
}
