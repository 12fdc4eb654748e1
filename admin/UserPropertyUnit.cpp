/*
 * Shows the account dialog, which creates a new account or edits an existing one's personal data
 * and password, and sets the automatic login. The three login rows come from the loginFields
 * table, which the constructor uses to create them and ChangeLanguage uses to caption them.
 * ShowUserProperties calls ChangeLanguage, then LoadUserProperties, then exec; only after OK does
 * it call SaveUserProperties and then set the login options. Both password fields call
 * NewPasswordEditChange, which enables OK only while they match. For a new account an event filter
 * checks the user name when the field loses focus, and OKButtonClick checks it again.
 */
#include "admin/UserPropertyUnit.h"

#include "lang/LANG_Lokalize.h"
#include "platform/Dialogs.h"
#include "store/Options.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TUserPropertyForm *UserPropertyForm = nullptr;

namespace {

// The three login fields: user name, password and its repetition.
struct LoginField {
    // Pointers to members, so one table entry names the form's edit and label fields it fills in.
    QLineEdit *TUserPropertyForm::*edit;
    QLabel *TUserPropertyForm::*label;
    const char *editName;
    const char *labelName;
    TLangMessageID caption;
    bool secret;
};

// The table's order is the order of the login rows in the dialog.
const LoginField loginFields[] = {
    {&TUserPropertyForm::NewUserEdit, &TUserPropertyForm::NewUserLabel, "NewUserEdit", "NewUserLabel",
     Login_UserName, false},
    {&TUserPropertyForm::NewPasswordEdit, &TUserPropertyForm::NewPasswordLabel, "NewPasswordEdit",
     "NewPasswordLabel", Login_Password, true},
    {&TUserPropertyForm::ConfirmNewPasswordEdit, &TUserPropertyForm::ConfirmNewPasswordLabel,
     "ConfirmNewPasswordEdit", "ConfirmNewPasswordLabel", Login_ConfirmPassword, true},
};

QLineEdit *makeEdit(QWidget *parent, const char *name, int width)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The edit's maximum length is the width passed in, which the constructor takes from the
    // AccountColumns value for that field.
    edit->setMaxLength(width);
    return edit;
}

QLabel *makeLabel(QWidget *parent, const char *name, QLineEdit *buddy)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    return label;
}

} // namespace

TUserPropertyForm::TUserPropertyForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UserPropertyForm"));
    QFormLayout *personal = m_personal.Build(this);
    m_personal.Assign(this);
    auto *login = new QFormLayout;
    for (const LoginField &f : loginFields) {
        // Password fields get the password column width; the user-name field gets the user-name
        // width.
        this->*f.edit = makeEdit(this, f.editName, f.secret ? AccountColumns::Password : AccountColumns::UserName);
        if (f.secret) {
            (this->*f.edit)->setEchoMode(QLineEdit::Password);
            // Typing in either password field re-runs the match check, so OK follows the fields as
            // they change.
            connect(this->*f.edit, &QLineEdit::textChanged, this, &TUserPropertyForm::NewPasswordEditChange);
        }
        this->*f.label = makeLabel(this, f.labelName, this->*f.edit);
        login->addRow(this->*f.label, this->*f.edit);
    }
    // The filter lets eventFilter see the user-name field lose focus.
    NewUserEdit->installEventFilter(this);

    WarningLabel = new QLabel(this);
    WarningLabel->setObjectName(QStringLiteral("WarningLabel"));
    AutoLoginCheckBox = new QCheckBox(this);
    AutoLoginCheckBox->setObjectName(QStringLiteral("AutoLoginCheckBox"));
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(OKButton, &QPushButton::clicked, this, &TUserPropertyForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(personal);
    layout->addLayout(login);
    layout->addWidget(WarningLabel);
    layout->addWidget(AutoLoginCheckBox);
    layout->addLayout(buttons);
    // A fixed-size constraint makes the dialog take its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TUserPropertyForm::ChangeLanguage()
{
    setWindowTitle(GetLangMessage(User_Properties));
    m_personal.Localize();
    for (const LoginField &f : loginFields)
        (this->*f.label)->setText(GetLangMessage(f.caption));
    OKButton->setText(GetLangMessage(Button_OK));
    CancelButton->setText(GetLangMessage(Button_Cancel));
    AutoLoginCheckBox->setText(GetLangMessage(Login_AutoLogin));
}

TUserAccount TUserPropertyForm::Account() const { return m_personal.Account(); }

void TUserPropertyForm::SetAccount(const TUserAccount &Account) { m_personal.SetAccount(Account); }

void TUserPropertyForm::LoadUserProperties(const QString &UserName, const QString &Password, int ID)
{
    // Any ID of 0 or below means a new account: empty personal data, an editable name and empty
    // passwords.
    const bool existing = ID > 0;
    SetAccount(existing ? ReadUserAccount(ID) : TUserAccount());
    NewUserEdit->setText(existing ? UserName : QString());
    NewUserEdit->setEnabled(!existing); // the name of an account stays as it is
    // The opening password is remembered so SaveUserProperties can tell whether it was changed.
    m_loadedPassword = existing ? Password : QString();
    NewPasswordEdit->setText(m_loadedPassword);
    ConfirmNewPasswordEdit->setText(m_loadedPassword);
    // Called once here so OK and the warning already match the loaded fields; two empty fields
    // count as equal.
    NewPasswordEditChange();
}

void TUserPropertyForm::SaveUserProperties(int &ID)
{
    // A new account is created first so that ID is valid for the write of the personal columns
    // that follows.
    if (ID <= 0)
        ID = CreateUser(NewUserEdit->text(), NewPasswordEdit->text());
    else if (NewPasswordEdit->text() != m_loadedPassword)
        WriteUserPassword(ID, NewPasswordEdit->text());
    WriteUserAccount(ID, Account());
}

void TUserPropertyForm::NewPasswordEditChange()
{
    const bool same = NewPasswordEdit->text() == ConfirmNewPasswordEdit->text();
    OKButton->setEnabled(same);
    WarningLabel->setText(same ? QString() : GetLangMessage(Login_PasswordsAreDifferent));
}

void TUserPropertyForm::NewUserEditExit()
{
    // A free name needs nothing; otherwise the message is shown and focus goes back to the field
    // with its text selected.
    if (IsUserNameFree(NewUserEdit->text()))
        return;
    Dialogs::message(GetLangMessage(Login_UserNameAlreadyExist), this);
    NewUserEdit->selectAll();
    NewUserEdit->setFocus();
}

void TUserPropertyForm::OKButtonClick()
{
    // A taken name would only fail at the insert, after the dialog has closed.
    if (NewUserEdit->isEnabled() && !IsUserNameFree(NewUserEdit->text())) {
        NewUserEditExit();
        return;
    }
    accept();
}

bool TUserPropertyForm::eventFilter(QObject *watched, QEvent *event)
{
    // A focus that leaves for another window (the message box) is not leaving the field.
    if (watched == NewUserEdit && event->type() == QEvent::FocusOut && NewUserEdit->isEnabled() &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        NewUserEditExit();
    // The event always goes on to the base class, so the field still loses focus normally.
    return QDialog::eventFilter(watched, event);
}

int ShowUserProperties(const QString &UserName, const QString &Password, int ID)
{
    // The dialog opens over whichever window is active at the time.
    TUserPropertyForm form(QApplication::activeWindow());
    UserPropertyForm = &form;
    // Its destructor clears UserPropertyForm on every way out of this function, before the form is
    // destroyed.
    struct Reset {
        ~Reset() { UserPropertyForm = nullptr; }
    } reset;
    form.ChangeLanguage();
    form.LoadUserProperties(UserName, Password, ID);
    // Cancel returns 0 without writing the account or changing the options.
    if (form.exec() != QDialog::Accepted)
        return 0;
    form.SaveUserProperties(ID);
    const bool autoLogin = form.AutoLoginCheckBox->isChecked();
    ProgramOptions->fAutoLogin = autoLogin;
    ProgramOptions->fID = ID;
    // The password is kept only where the automatic login needs it.
    ProgramOptions->fPassword = autoLogin ? form.NewPasswordEdit->text() : QString();
    return ID;
}
