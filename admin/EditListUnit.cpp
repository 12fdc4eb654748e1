/*
 * A modal editor over the entries of a TMyList's fList. The list box mirrors fList row for row,
 * and each button changes fList and the box in one step so their indexes stay equal. Actions work
 * on the selected item only, never on a merely current row. EditListForm points at the dialog
 * while ShowListEditor runs.
 */
#include "admin/EditListUnit.h"

#include "store/MyList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Set and cleared by ShowListEditor.
TEditListForm *EditListForm = nullptr;

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so Enter never presses a button such as Delete just because it has the
    // focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The captions stay Czech in every language.
TEditListForm::TEditListForm(TMyList &List, QWidget *parent) : QDialog(parent), m_list(List)
{
    setObjectName(QStringLiteral("EditListForm"));
    setWindowTitle(QStringLiteral("Editor"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    for (int i = 0; i < m_list.fList.Count(); ++i) {
        const TItem *item = m_list.fList.Objects(i);
        // An entry with an object shows its fName, one without shows its string.
        ListBox1->addItem(item ? item->fName : m_list.fList.Strings(i));
    }

    DeleteButton = button(this, "DeleteButton", QStringLiteral("Smazat"));
    MoveUpButton = button(this, "MoveUpButton", QStringLiteral("Posunout nahoru"));
    MoveDownButton = button(this, "MoveDownButton", QStringLiteral("Posunout dolů"));
    CloseButton = button(this, "CloseButton", QStringLiteral("Zavřít"));
    connect(DeleteButton, &QPushButton::clicked, this, &TEditListForm::DeleteButtonClick);
    connect(MoveUpButton, &QPushButton::clicked, this, &TEditListForm::MoveUpButtonClick);
    connect(MoveDownButton, &QPushButton::clicked, this, &TEditListForm::MoveDownButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(CloseResult); });

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(DeleteButton);
    buttons->addWidget(MoveUpButton);
    buttons->addWidget(MoveDownButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);
}

int TEditListForm::SelectedRow() const
{
    // The current row alone is no pick: the view makes one current when it gets the focus.
    const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
    return selected.isEmpty() ? -1 : ListBox1->row(selected.first());
}

void TEditListForm::DeleteButtonClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // List first, then box, at the same index; takeItem gives up the item, so it is deleted here.
    m_list.fList.Delete(row);
    delete ListBox1->takeItem(row);
    // No neighbour inherits the pick: a second press must not delete another entry.
    ListBox1->clearSelection();
}

void TEditListForm::MoveUpButtonClick()
{
    const int row = SelectedRow();
    // Row 0 cannot move up.
    if (row > 0)
        Move(row, row - 1);
}

void TEditListForm::MoveDownButtonClick()
{
    const int row = SelectedRow();
    // The last row cannot move down: with 3 rows, row 2 stops here.
    if (row >= 0 && row < ListBox1->count() - 1)
        Move(row, row + 1);
}

void TEditListForm::Move(int From, int To)
{
    m_list.fList.Move(From, To);
    ListBox1->insertItem(To, ListBox1->takeItem(From));
    // In single selection, making the row current also selects it, so repeated presses keep moving
    // the same entry.
    ListBox1->setCurrentRow(To);
}

void ShowListEditor(TMyList &List)
{
    TEditListForm form(List, QApplication::activeWindow());
    EditListForm = &form;
    struct Reset {
        ~Reset() { EditListForm = nullptr; }
    } reset;
    // The result is ignored: every press has already changed the list.
    form.exec();
}
