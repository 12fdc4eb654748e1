#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The stored procedure LOGIN of the users' database: the account id for a user
// name and password, 0 (or less) when they do not match.
int LoginUser(const QString &UserName, const QString &Password);
// True when the account ID still logs in with Password (the automatic login).
bool CheckUserLogin(int ID, const QString &Password);

// The account names into Strings, each item carrying its account id; no item is picked.
void FillUserList(QComboBox *Strings);
// The login dialog; the id of the account that logged in, 0 when closed (a
// refused name and password keep the dialog open). FullRights lets the dialog
// delete any account; PickedID, when it is an account, is picked at the start.
int ShowLoginDialog(bool FullRights = false, int PickedID = 0);

// The login dialog: user name and password, the account list, new account,
// account properties and deleting an account.
class TLoginForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int CloseResult = 11;

    explicit TLoginForm(bool FullRights, QWidget *parent = nullptr);

    void ChangeLanguage();
    // Picking an account fills in its user name; its password is for the user to type.
    void ComboBox1Change();
    void NewUserButtonClick();
    void PropertiesButtonClick();
    // Deletes the picked account when the password typed is its own, or with full rights.
    void SpeedButton1Click();
    // Logs in with the name and password typed: closes with the account's id,
    // or says they do not match and keeps them for another try.
    void OkButtonClick();
    // Picks the account ID in the list (and fills in its name); nothing when it is not listed.
    void PickAccount(int ID);
    // The account that logged in, 0 until one did.
    int LoggedInID() const { return m_loggedIn; }

    QFrame *JvBevel1 = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QLabel *UserNameLabel = nullptr;
    QLabel *PasswordLabel = nullptr;
    QLineEdit *UserEdit = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QPushButton *PropertiesButton = nullptr;
    QPushButton *NewUserButton = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;

private:
    int pickedAccount() const; // 0 when no account is picked

    bool m_fullRights = false;
    int m_loggedIn = 0;
};
