#pragma once

#include "admin/PersonalEdits.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The administrators of the shared database: create them and edit their
// personal data. Each "+" and Update writes at once; Close only closes.
void ShowAdminProperties();

class TAdminPropertyForm : public QDialog {
    Q_OBJECT
public:
    explicit TAdminPropertyForm(QWidget *parent = nullptr);

    void ChangeLanguage();
    // Fills the list from ManagerList and shows its first administrator.
    void FillList();
    // ID <= 0: every field emptied.
    void LoadAdminProperties(int ID);
    // Creates the administrator first when ID <= 0; ID then becomes its id.
    void SaveAdminProperties(int &ID);
    void ListBox1Click();
    void NewAdminButtonClick();
    void UpdateButtonClick();

    TUserAccount Admin() const { return m_personal.Account(); }
    void SetAdmin(const TUserAccount &Admin) { m_personal.SetAccount(Admin); }

    QLabel *TitulPredLabel = nullptr, *JmenoLabel = nullptr, *PrijmeniLabel = nullptr, *TitulzaLabel = nullptr,
           *UliceLabel = nullptr, *ObecLabel = nullptr, *PSCLabel = nullptr, *OddeleniLabel = nullptr,
           *StatLabel = nullptr, *EmailLabel = nullptr, *TelefonLabel = nullptr;
    QLineEdit *TitleEdit = nullptr, *NameEdit = nullptr, *SurenameEdit = nullptr, *DegreeEdit = nullptr,
              *StreetEdit = nullptr, *CityEdit = nullptr, *PostCodeEdit = nullptr, *DepartmentEdit = nullptr,
              *StatEdit = nullptr, *EmailEdit = nullptr, *TelefonEdit = nullptr;
    QListWidget *ListBox1 = nullptr;
    QLabel *AuthorsListLabel = nullptr, *IDSpravceLabel = nullptr, *DocNumLabel = nullptr;
    QLineEdit *IDSpravceEdit = nullptr, *DocNumEdit = nullptr;
    QToolButton *NewAdminButton = nullptr;
    QPushButton *UpdateButton = nullptr, *CloseButton = nullptr;

private:
    // The list box shows ManagerList again, with Row current (no reload of the edits).
    void RefillList(int Row);

    TPersonalEdits m_personal;
};

// The dialog while ShowAdminProperties runs, else null.
extern TAdminPropertyForm *AdminPropertyForm;
