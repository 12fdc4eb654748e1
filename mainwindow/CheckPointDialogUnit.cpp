/*
 * Provides a tool window that lists stored documents grouped by their administrator's surname. The
 * user can open a document's checkpoints in place and assign one as a link on the main editor's
 * selection. ShowCheckPointDialog creates the single window on first use and refills its tree on
 * every show. FillTree also rebuilds the global CheckPointNodeList of (file name, tree node)
 * pairs, which the find box and combo box search. The window's destructor empties that list,
 * because the nodes it points to are destroyed with the tree.
 */
#include "mainwindow/CheckPointDialogUnit.h"

#include "lang/LANG_Lokalize.h"
#include "mainwindow/Glyphs.h"
#include "mainwindow/LinkTags.h"
#include "mainwindow/MainUnit.h"
#include "platform/Dialogs.h"
#include "platform/richview/RVDocument.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/CheckPointDocuments.h"
#include "store/Data.h"
#include "store/DocumentRows.h"

#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

TSelectCheckPointForm *SelectCheckPointForm = nullptr;
TCheckPointNodeList *CheckPointNodeList = nullptr;

namespace {

// Each node carries its document id and its image kind as item data; the kind, not the icon,
// decides what a double-click or Assign does.
constexpr int DocIDRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;

int glyphOf(int image)
{
    switch (image) {
    case TSelectCheckPointForm::GroupNode: return Glyphs::FolderNode;
    case TSelectCheckPointForm::UnreadDocument: return Glyphs::DocumentNode;
    case TSelectCheckPointForm::ReadDocument: return Glyphs::Document;
    default: return Glyphs::Bookmark;
    }
}

void setImage(QTreeWidgetItem *node, int image)
{
    node->setData(0, ImageRole, image);
    node->setIcon(0, Glyphs::icon(glyphOf(image)));
}

QTreeWidgetItem *makeNode(const QString &caption, int image)
{
    auto *node = new QTreeWidgetItem({caption});
    setImage(node, image);
    return node;
}

// Captions in the alphabetical order of the user's language, at every level.
void sortChildren(QTreeWidgetItem *parent, const QCollator &collator)
{
    // The children are taken out and added back in sorted order; the sort is stable, so equal
    // captions keep the order they were read in.
    QList<QTreeWidgetItem *> children = parent->takeChildren();
    std::stable_sort(children.begin(), children.end(), [&](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return collator.compare(a->text(0), b->text(0)) < 0;
    });
    for (QTreeWidgetItem *child : children)
        sortChildren(child, collator);
    parent->addChildren(children);
}

void expandAll(QTreeWidgetItem *node)
{
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        expandAll(node->child(i));
}

} // namespace

TSelectCheckPointForm::TSelectCheckPointForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SelectCheckPointForm"));
    setWindowTitle(QString());
    resize(617, 385);
    setFont(QFont(QStringLiteral("Tahoma")));

    JvTreeView = new QTreeWidget;
    JvTreeView->setObjectName(QStringLiteral("JvTreeView"));
    JvTreeView->setHeaderHidden(true);
    JvTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    JvTreeView->setIndentation(19);
    JvTreeView->setMouseTracking(true); // hot tracking

    Panel2 = new QWidget;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->hide(); // holds only the document reader, which is never shown
    RichView = new RVDocument;

    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    FindLabel = new QLabel(QStringLiteral("Find"));
    FindLabel->setObjectName(QStringLiteral("FindLabel"));
    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFrame(false);
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMaxVisibleItems(20);
    ComboBox1->setFocusPolicy(Qt::ClickFocus);
    ComboBox1->setMinimumContentsLength(24);
    AssignButton = new QPushButton(QStringLiteral("Assign"));
    AssignButton->setObjectName(QStringLiteral("AssignButton"));
    CloseButton = new QPushButton(QStringLiteral("Close"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto *bar = new QHBoxLayout;
    bar->addWidget(FindLabel);
    bar->addWidget(Edit1, 1);
    bar->addWidget(ComboBox1, 2);
    bar->addStretch();
    bar->addWidget(AssignButton);
    bar->addWidget(CloseButton);
    auto *bottom = new QVBoxLayout(Panel1);
    bottom->setContentsMargins(4, 4, 4, 0);
    bottom->addLayout(bar);
    bottom->addWidget(StatusBar1);

    auto *main = new QHBoxLayout;
    main->addWidget(JvTreeView, 1);
    main->addWidget(Panel2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(main, 1);
    layout->addWidget(Panel1);

    connect(JvTreeView, &QTreeWidget::itemDoubleClicked, this, [this] { JvTreeViewDblClick(); });
    connect(AssignButton, &QPushButton::clicked, this, [this] { AssignButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) { ComboBox1Click(index); });
}

TSelectCheckPointForm::~TSelectCheckPointForm()
{
    if (CheckPointNodeList)
        CheckPointNodeList->clear(); // its nodes go with the tree
    if (SelectCheckPointForm == this)
        SelectCheckPointForm = nullptr;
    delete RichView;
}

int TSelectCheckPointForm::NodeImage(const QTreeWidgetItem *node)
{
    // A null node gives -1 here and document id 0 below, so callers can pass currentItem() or
    // parent() without checking it first.
    return node ? node->data(0, ImageRole).toInt() : -1;
}

int TSelectCheckPointForm::NodeDocID(const QTreeWidgetItem *node)
{
    return node ? node->data(0, DocIDRole).toInt() : 0;
}

void TSelectCheckPointForm::FillTree()
{
    // Cleared before the tree, so the list never holds nodes that clear() is about to delete.
    CheckPointNodeList->clear();
    const QList<CheckPointDocumentRow> rows = ReadCheckPointDocuments(VelmarData->ZConnection1);

    JvTreeView->setUpdatesEnabled(false);
    JvTreeView->clear();
    QHash<QString, QTreeWidgetItem *> groups; // by surname, without regard to case
    for (const CheckPointDocumentRow &row : rows) {
        // Surnames that differ only in case share one group, captioned with the first row's
        // spelling. Example: rows "Novák" and "NOVÁK" give a single group, "Novák".
        const QString key = row.Prijmeni.toLower();
        QTreeWidgetItem *&group = groups[key];
        if (!group) {
            // Documents without an administrator: a group that says so instead of an empty caption.
            group = makeNode(row.Prijmeni.isEmpty() ? GetLangMessage(Lang_NoAdministrator) : row.Prijmeni, GroupNode);
            JvTreeView->addTopLevelItem(group);
        }
        QTreeWidgetItem *document = makeNode(row.FileName, UnreadDocument);
        document->setData(0, DocIDRole, row.IDDokumenty);
        group->addChild(document);
        // The list keeps plain pointers to tree nodes, which stay valid until the next FillTree or
        // the form's destruction.
        CheckPointNodeList->append({row.FileName, document});
    }
    QCollator collator;
    // The tree is sorted with the collator's default setting; case sensitivity is switched off
    // only for the list below.
    sortChildren(JvTreeView->invisibleRootItem(), collator);
    JvTreeView->setUpdatesEnabled(true);

    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(CheckPointNodeList->begin(), CheckPointNodeList->end(),
                     [&](const auto &a, const auto &b) { return collator.compare(a.first, b.first) < 0; });
}

void TSelectCheckPointForm::JvTreeViewDblClick()
{
    QTreeWidgetItem *node = JvTreeView->currentItem();
    if (!node)
        return;
    const int image = NodeImage(node);
    if (image == CheckpointNode) {
        AssignButtonClick();
        return;
    }
    // Group nodes and documents already read ignore double-clicks, so a document's checkpoints are
    // added only once per fill.
    if (image != UnreadDocument)
        return;
    JvTreeView->setUpdatesEnabled(false);
    // Only the document body is read; the hidden RichView parses it so that its checkpoint names
    // can be listed.
    const QByteArray body = ReadBodyOnly(VelmarData->ZConnection1, NodeDocID(node));
    StatusBar1->clearMessage();
    StatusBar1->repaint();
    RichView->clear();
    RichView->loadBody(body); // a body that is not ours reads as no checkpoints
    // Marked as read before checkpoints are added, so a body without checkpoints still leaves a
    // read document with no children.
    setImage(node, ReadDocument);
    for (const TCheckpointRow &row : CheckpointRows(*RichView))
        node->addChild(makeNode(row.name, CheckpointNode));
    node->setExpanded(true);
    JvTreeView->setUpdatesEnabled(true);
}

void TSelectCheckPointForm::AssignButtonClick()
{
    const QTreeWidgetItem *node = JvTreeView->currentItem();
    // Does nothing unless a checkpoint node is selected and the main window exists.
    if (NodeImage(node) != CheckpointNode || !Form1)
        return;
    // The checkpoint's name is offered as the link text, and the user may change it.
    QString value = node->text(0);
    if (!Dialogs::inputText(GetLangMessage(Lang_AssignBookMarkFromAnotherDoc), GetLangMessage(Lang_LinkTextPrompt), &value,
                            this))
        return;
    TSRichViewEdit *editor = Form1->SRichViewEdit;
    if (editor->isReadOnly())
        return; // the view shows a document that is not being edited
    editor->applyTextStyle(4);
    // The link names the checkpoint's parent document by its id and carries the text entered,
    // which need not be the checkpoint's own name.
    Form1->SetURLToSelection(CheckpointLinkTag(NodeDocID(node->parent()), value));
}

QString UpperCaseLatinLetters(const QString &text)
{
    // Only ASCII a to z change, so accented letters keep their case: "zpráva" becomes "ZPRáVA",
    // and a search for "PRÁ" does not match it.
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

void TSelectCheckPointForm::FindItemByText(const QString &Text)
{
    const QString wanted = UpperCaseLatinLetters(Text);
    ComboBox1->setUpdatesEnabled(false);
    ComboBox1->clear();
    // Matches keep the list's sorted order, and a file name found under several groups appears
    // once for each document.
    for (const auto &[caption, node] : std::as_const(*CheckPointNodeList))
        if (UpperCaseLatinLetters(caption).contains(wanted))
            ComboBox1->addItem(caption, NodeDocID(node)); // by id: the tree may be refilled meanwhile
    ComboBox1->setUpdatesEnabled(true);
}

void TSelectCheckPointForm::ChangeLanguage()
{
    setWindowTitle(GetLangMessage(Lang_AssignBookMarkFromAnotherDoc));
    FindLabel->setText(GetLangMessage(Lang_Find));
    CloseButton->setText(GetLangMessage(Button_Close));
    AssignButton->setText(GetLangMessage(Button_assign));
}

void TSelectCheckPointForm::Edit1Change()
{
    // Searches start at three characters; shorter text leaves the combo box as it was.
    if (Edit1->text().size() > 2)
        FindItemByText(Edit1->text());
}

void TSelectCheckPointForm::ComboBox1Click(int index)
{
    const int docID = ComboBox1->itemData(index).toInt();
    const auto found = std::find_if(CheckPointNodeList->cbegin(), CheckPointNodeList->cend(),
                                    [docID](const auto &entry) { return NodeDocID(entry.second) == docID; });
    if (found == CheckPointNodeList->cend())
        return;
    JvTreeView->setCurrentItem(found->second);
    // Expands the document node and any checkpoints already read under it.
    expandAll(found->second);
    JvTreeView->scrollToItem(found->second);
}

// Only hides the window, so it and its tree stay for the next ShowCheckPointDialog.
void TSelectCheckPointForm::CloseButtonClick() { hide(); }

void ShowCheckPointDialog()
{
    if (!SelectCheckPointForm) {
        // Created once, parented to Form1 as a separate window, and centred on Form1 only at
        // creation; later shows keep wherever the user moved it.
        SelectCheckPointForm = new TSelectCheckPointForm(Form1);
        if (Form1)
            SelectCheckPointForm->move(Form1->geometry().center() - SelectCheckPointForm->rect().center());
    }
    SelectCheckPointForm->ChangeLanguage();
    SelectCheckPointForm->show();
    // Brings a minimized window back before raising it.
    SelectCheckPointForm->setWindowState(Qt::WindowNoState);
    SelectCheckPointForm->raise();
    // Refilled on every show, so documents read earlier go back to unread, and the ids stored in
    // the combo box are looked up in the new list.
    SelectCheckPointForm->FillTree();
}

// Must run before the first ShowCheckPointDialog, because FillTree dereferences this list.
void CheckPointDialogUnit_Initialization() { CheckPointNodeList = new TCheckPointNodeList; }

void CheckPointDialogUnit_Finalization()
{
    delete CheckPointNodeList;
    // Set to null so that a form destroyed later skips clearing the list.
    CheckPointNodeList = nullptr;
}
