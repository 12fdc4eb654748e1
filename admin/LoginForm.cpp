/*
 * The login dialog and its helpers. Accounts are listed in an editable combo whose items carry
 * their ids; picking one fills in the user name and shows the id. OK checks the typed pair with
 * LoginUser and closes with the account id. The new-account and properties buttons open
 * ShowUserProperties, and the trash button deletes the picked account after CanDeleteAccount
 * agrees. ShowLoginDialog localizes the form, fills the list, picks the starting account and
 * returns the id, or 0 when closed.
 */
#include "admin/Accounts.h"
#include "admin/LoginUnit.h"
#include "admin/UserPropertyUnit.h"
#include "lang/LANG_Lokalize.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the same pointer, so creation and naming fit in one expression.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TLoginForm::TLoginForm(bool FullRights, QWidget *parent) : QDialog(parent), m_fullRights(FullRights)
{
    setObjectName(QStringLiteral("LoginForm"));
    JvBevel1 = named(new QFrame(this), "JvBevel1");
    JvBevel1->setFrameShape(QFrame::HLine);
    JvBevel1->setFrameShadow(QFrame::Sunken);
    OkButton = named(new QPushButton(this), "OkButton");
    // OK is the default, and the other buttons are not auto-default, so Enter logs in whichever of
    // them has the focus.
    OkButton->setDefault(true);
    CloseButton = named(new QPushButton(this), "CloseButton");
    UserNameLabel = named(new QLabel(this), "UserNameLabel");
    PasswordLabel = named(new QLabel(this), "PasswordLabel");
    UserEdit = named(new QLineEdit(this), "UserEdit");
    // Both lengths come from the column widths; LoginUser refuses anything longer anyway.
    UserEdit->setMaxLength(AccountColumns::UserName);
    PasswordEdit = named(new QLineEdit(this), "PasswordEdit");
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setMaxLength(AccountColumns::Password);
    PropertiesButton = named(new QPushButton(this), "PropertiesButton");
    NewUserButton = named(new QPushButton(this), "NewUserButton");
    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    ComboBox1->setEditable(true);
    // Editable so a name can be typed, but typed text never becomes a new item.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Shows the picked account's id, "0" until one is picked.
    Edit1 = named(new QLineEdit(QStringLiteral("0"), this), "Edit1");
    Edit1->setReadOnly(true);
    Label1 = named(new QLabel(this), "Label1");
    SpeedButton1 = named(new QToolButton(this), "SpeedButton1");
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    SpeedButton1->setAutoRaise(true);

    UserNameLabel->setBuddy(UserEdit);
    PasswordLabel->setBuddy(PasswordEdit);
    for (QPushButton *b : {PropertiesButton, NewUserButton, CloseButton})
        b->setAutoDefault(false);

    connect(OkButton, &QPushButton::clicked, this, &TLoginForm::OkButtonClick);
    // CloseResult is not Accepted, so ShowLoginDialog returns 0 for it.
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(CloseResult); });
    // Also fires for PickAccount's setCurrentIndex, which is how picking fills in the name.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TLoginForm::ComboBox1Change);
    connect(NewUserButton, &QPushButton::clicked, this, &TLoginForm::NewUserButtonClick);
    connect(PropertiesButton, &QPushButton::clicked, this, &TLoginForm::PropertiesButtonClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TLoginForm::SpeedButton1Click);

    auto *grid = new QGridLayout;
    auto *pick = new QHBoxLayout;
    pick->addWidget(ComboBox1, 1);
    pick->addWidget(SpeedButton1);
    pick->addWidget(Label1);
    pick->addWidget(Edit1);
    Edit1->setMaximumWidth(60);
    grid->addLayout(pick, 0, 0, 1, 2);
    grid->addWidget(UserNameLabel, 1, 0);
    grid->addWidget(UserEdit, 1, 1);
    grid->addWidget(PasswordLabel, 2, 0);
    grid->addWidget(PasswordEdit, 2, 1);
    auto *accountButtons = new QHBoxLayout;
    accountButtons->addWidget(NewUserButton);
    accountButtons->addWidget(PropertiesButton);
    accountButtons->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(accountButtons);
    layout->addWidget(JvBevel1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TLoginForm::ChangeLanguage()
{
    setWindowTitle(GetLangMessage(Login_Caption));
    UserNameLabel->setText(GetLangMessage(Login_UserName));
    // A change of language also wipes a typed name and password.
    UserEdit->clear();
    PasswordEdit->clear();
    PasswordLabel->setText(GetLangMessage(Login_Password));
    OkButton->setText(GetLangMessage(Button_OK));
    CloseButton->setText(GetLangMessage(Button_Close));
    PropertiesButton->setText(GetLangMessage(Login_Properties));
    NewUserButton->setText(GetLangMessage(Login_NewUser));
    Label1->setText(GetLangMessage(Login_UserID));
}

void TLoginForm::OkButtonClick()
{
    const int id = LoginUser(UserEdit->text(), PasswordEdit->text());
    // LoginUser gives 0 or less on a mismatch, so only a positive id logs in.
    if (id > 0) {
        m_loggedIn = id;
        done(QDialog::Accepted);
        return;
    }
    Dialogs::message(GetLangMessage(Login_IncorrectLogin), this);
    // The name stays; the password is selected so a retype replaces it.
    PasswordEdit->setFocus();
    PasswordEdit->selectAll();
}

void TLoginForm::PickAccount(int ID)
{
    // findData matches the item data FillUserList stored, i.e. the account ids; ids of 0 or less
    // are never searched.
    const int index = ID > 0 ? ComboBox1->findData(ID) : -1;
    if (index >= 0)
        ComboBox1->setCurrentIndex(index); // fills in the name
}

int TLoginForm::pickedAccount() const
{
    // Index -1 means no item is picked, reported as 0.
    return ComboBox1->currentIndex() < 0 ? 0 : ComboBox1->currentData().toInt();
}

void TLoginForm::ComboBox1Change()
{
    const int id = pickedAccount();
    if (id == 0)
        return;
    UserEdit->setText(ReadAccountUserName(id));
    PasswordEdit->clear(); // another account's password is never shown
    Edit1->setText(QString::number(id));
    PasswordEdit->setFocus();
}

void TLoginForm::NewUserButtonClick()
{
    // The new account is listed and picked at once, ready for its password.
    const int id = ShowUserProperties(QString(), QString(), 0);
    // Only a positive id counts as a new account.
    if (id <= 0)
        return;
    // Refilling leaves nothing picked, so the new account must be picked again afterwards.
    FillUserList(ComboBox1);
    PickAccount(id);
}

void TLoginForm::PropertiesButtonClick()
{
    // An empty name is refused without a query.
    const int id = UserEdit->text().isEmpty() ? 0 : LoginUser(UserEdit->text(), PasswordEdit->text());
    if (id <= 0) {
        // An account may have no password, so an empty one is tried first.
        const bool missing = UserEdit->text().isEmpty() || PasswordEdit->text().isEmpty();
        // A missing name or password asks for both; a complete but wrong pair says the login is
        // incorrect.
        Dialogs::message(GetLangMessage(missing ? Login_EnterNameAndPassword : Login_IncorrectLogin), this);
        return;
    }
    // The properties dialog gets the pair just verified, together with its id.
    ShowUserProperties(UserEdit->text(), PasswordEdit->text(), id);
}

void TLoginForm::SpeedButton1Click()
{
    const int id = pickedAccount();
    if (id == 0)
        return;
    // With full rights no password is needed; otherwise the typed password must log in to this
    // very account.
    if (!CanDeleteAccount(id, PasswordEdit->text(), m_fullRights)) {
        Dialogs::message(GetLangMessage(Login_IncorrectLogin), this);
        return;
    }
    DeleteAccount(id);
    FillUserList(ComboBox1);
}

void FillUserList(QComboBox *Strings)
{
    const QList<TAccountName> names = ReadAccountNames(); // a failure leaves the list as it was
    // Clearing and refilling must not run ComboBox1Change for each item.
    const QSignalBlocker quiet(Strings);
    Strings->clear();
    for (const TAccountName &n : names)
        Strings->addItem(n.UserName, n.ID);
    // Index -1 leaves no account picked, so pickedAccount returns 0 until the user picks one.
    Strings->setCurrentIndex(-1);
}

int ShowLoginDialog(bool FullRights, int PickedID)
{
    // The form lives on the stack for the length of the modal exec.
    TLoginForm form(FullRights, QApplication::activeWindow());
    form.ChangeLanguage();
    FillUserList(form.ComboBox1);
    // Must follow FillUserList because it searches the items; its index change is not blocked, so
    // the name and id are filled in.
    form.PickAccount(PickedID);
    // Anything but Accepted, whether Close or closing the window, returns 0.
    if (form.exec() != QDialog::Accepted)
        return 0;
    return form.LoggedInID();
}
