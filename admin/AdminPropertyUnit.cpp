/*
 * A modal dialog that lists the administrators from ManagerList and edits their personal data
 * through a TPersonalEdits. It reads and writes that data with the Administrators functions.
 * Picking a row loads that administrator into the edits. Update writes the edits to the picked
 * administrator; "+" creates a new one from the current edits, reloads the list and picks it.
 * RefillList blocks the list's signals, so rebuilding the list never reloads the edits.
 * AdminPropertyForm points at the dialog only while ShowAdminProperties runs.
 */
#include "admin/AdminPropertyUnit.h"

#include "admin/Administrators.h"
#include "lang/LANG_Lokalize.h"
#include "store/Data.h"
#include "store/Managers.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

// Set and cleared by ShowAdminProperties.
TAdminPropertyForm *AdminPropertyForm = nullptr;

namespace {

// A child of parent carrying the object name of the matching header member.
template <class Widget>
Widget *named(QWidget *parent, const char *name)
{
    auto *w = new Widget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLineEdit *readOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = named<QLineEdit>(parent, name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TAdminPropertyForm::TAdminPropertyForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AdminPropertyForm"));
    // Build must come before Assign: Assign copies the pointers Build creates, and the form's edit
    // and label members stay null without it.
    QFormLayout *personal = m_personal.Build(this);
    m_personal.Assign(this);

    IDSpravceLabel = named<QLabel>(this, "IDSpravceLabel");
    IDSpravceEdit = readOnlyEdit(this, "IDSpravceEdit");
    DocNumLabel = named<QLabel>(this, "DocNumLabel");
    DocNumLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DocNumEdit = readOnlyEdit(this, "DocNumEdit");
    auto *ids = new QHBoxLayout;
    ids->addWidget(IDSpravceLabel);
    ids->addWidget(IDSpravceEdit);
    ids->addWidget(DocNumLabel);
    ids->addWidget(DocNumEdit);

    AuthorsListLabel = named<QLabel>(this, "AuthorsListLabel");
    ListBox1 = named<QListWidget>(this, "ListBox1");
    AuthorsListLabel->setBuddy(ListBox1);
    // The current row alone decides which administrator is shown; RefillList silences this
    // connection while it rebuilds.
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TAdminPropertyForm::ListBox1Click);
    NewAdminButton = named<QToolButton>(this, "NewAdminButton");
    NewAdminButton->setText(QStringLiteral("+"));
    connect(NewAdminButton, &QToolButton::clicked, this, &TAdminPropertyForm::NewAdminButtonClick);
    auto *listHeader = new QHBoxLayout;
    listHeader->addWidget(AuthorsListLabel, 1);
    listHeader->addWidget(NewAdminButton);
    auto *list = new QVBoxLayout;
    list->addLayout(listHeader);
    list->addWidget(ListBox1);

    UpdateButton = named<QPushButton>(this, "UpdateButton");
    connect(UpdateButton, &QPushButton::clicked, this, &TAdminPropertyForm::UpdateButtonClick);
    CloseButton = named<QPushButton>(this, "CloseButton");
    CloseButton->setDefault(true);
    // The result is not read by ShowAdminProperties: every change is already written.
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(1); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(UpdateButton);
    buttons->addWidget(CloseButton);

    auto *details = new QVBoxLayout;
    details->addLayout(ids);
    details->addLayout(personal);
    details->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(list);
    layout->addLayout(details, 1);
}

void TAdminPropertyForm::ChangeLanguage()
{
    setWindowTitle(GetLangMessage(User_Properties));
    m_personal.Localize();
    UpdateButton->setText(GetLangMessage(Button_update));
    CloseButton->setText(GetLangMessage(Button_Close));
    AuthorsListLabel->setText(GetLangMessage(Lang_Listofauthors));
    IDSpravceLabel->setText(GetLangMessage(User_ManagerID));
    DocNumLabel->setText(GetLangMessage(User_DocumentsCount));
}

void TAdminPropertyForm::FillList()
{
    // No row is current after this; setCurrentRow(0) then runs unblocked, so its currentRowChanged
    // loads the first administrator through ListBox1Click.
    RefillList(-1);
    if (ListBox1->count() == 0)
        LoadAdminProperties(0);
    else
        ListBox1->setCurrentRow(0);
}

void TAdminPropertyForm::RefillList(int Row)
{
    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    ListBox1->addItems(ManagerList->Names());
    ListBox1->setCurrentRow(Row);
}

void TAdminPropertyForm::LoadAdminProperties(int ID)
{
    // Zero or a negative id means no administrator: the edits, the id and the document count are
    // all emptied.
    const bool known = ID > 0;
    SetAdmin(known ? ReadAdminProperties(ID) : TUserAccount());
    IDSpravceEdit->setText(known ? QString::number(ID) : QString());
    DocNumEdit->setText(known ? VelmarData->GetDocCountByUserID(ID) : QString());
}

void TAdminPropertyForm::SaveAdminProperties(int &ID)
{
    // ID is a reference so that the caller learns the id of the administrator just created.
    if (ID <= 0)
        ID = CreateAdmin();
    // A new row is filled with the current edits right after CreateAdmin inserted it without
    // personal data.
    WriteAdminProperties(ID, Admin());
}

void TAdminPropertyForm::ListBox1Click()
{
    // Row -1 occurs while the list is cleared or nothing is picked; it loads nothing.
    const int row = ListBox1->currentRow();
    if (row >= 0)
        LoadAdminProperties(GetManagerIDByIndex(row));
}

void TAdminPropertyForm::NewAdminButtonClick()
{
    // A negative id forces creation; after the call id holds the new administrator's id.
    int id = -1;
    SaveAdminProperties(id);
    // The manager list is reloaded first because RefillList and IndexOfManager read it.
    LoadManagerList();
    RefillList(-1);
    // Shown like any picked row, so that the id and count are the new administrator's.
    ListBox1->setCurrentRow(IndexOfManager(id));
}

void TAdminPropertyForm::UpdateButtonClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return; // nobody picked (the list is empty): "+" creates
    int id = GetManagerIDByIndex(row);
    SaveAdminProperties(id);
    LoadManagerList();
    // The same row stays current, and since RefillList blocks signals the edits keep what was just
    // saved.
    RefillList(row);
}

void ShowAdminProperties()
{
    // The form lives on the stack for the length of the modal exec.
    TAdminPropertyForm form(QApplication::activeWindow());
    AdminPropertyForm = &form;
    // The destructor clears the global on every way out of the function, exceptions included.
    struct Reset {
        ~Reset() { AdminPropertyForm = nullptr; }
    } reset;
    form.ChangeLanguage();
    form.FillList();
    form.exec();
}
