#pragma once

#include "admin/Accounts.h"
#include "admin/PersonalEdits.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The account dialog: a new account (ID <= 0) or the personal data and
// password of an existing one, and the workstation's automatic login.
// The account's id after OK (a new one's new id), 0 after Cancel.
int ShowUserProperties(const QString &UserName, const QString &Password, int ID);

class TUserPropertyForm : public QDialog {
    Q_OBJECT
public:
    explicit TUserPropertyForm(QWidget *parent = nullptr);

    void ChangeLanguage();
    void LoadUserProperties(const QString &UserName, const QString &Password, int ID);
    // Creates the account when ID <= 0 (ID becomes its id), then writes the
    // personal columns, and a changed password of an existing account.
    void SaveUserProperties(int &ID);
    // OK only while both password fields agree.
    void NewPasswordEditChange();
    // A taken user name is reported when its field is left.
    void NewUserEditExit();
    // Closes with OK unless a new account's name is taken.
    void OKButtonClick();

    TUserAccount Account() const;
    void SetAccount(const TUserAccount &Account);

    QLabel *TitulPredLabel = nullptr, *JmenoLabel = nullptr, *PrijmeniLabel = nullptr, *TitulzaLabel = nullptr,
           *UliceLabel = nullptr, *ObecLabel = nullptr, *PSCLabel = nullptr, *OddeleniLabel = nullptr,
           *StatLabel = nullptr, *EmailLabel = nullptr, *TelefonLabel = nullptr, *NewUserLabel = nullptr,
           *NewPasswordLabel = nullptr, *ConfirmNewPasswordLabel = nullptr;
    QLineEdit *TitleEdit = nullptr, *NameEdit = nullptr, *SurenameEdit = nullptr, *DegreeEdit = nullptr,
              *StreetEdit = nullptr, *CityEdit = nullptr, *PostCodeEdit = nullptr, *DepartmentEdit = nullptr,
              *StatEdit = nullptr, *EmailEdit = nullptr, *TelefonEdit = nullptr, *NewUserEdit = nullptr,
              *NewPasswordEdit = nullptr, *ConfirmNewPasswordEdit = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QLabel *WarningLabel = nullptr;
    QCheckBox *AutoLoginCheckBox = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TPersonalEdits m_personal;
    QString m_loadedPassword; // the password the account was opened with
};

// The dialog while ShowUserProperties runs, else null.
extern TUserPropertyForm *UserPropertyForm;
