#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

// The save dialog: the properties of the document in the editor (CurrentDocInfo)
// before it is saved; with full rights also the target database, the
// administrator and the validity dates.
class TPropertyForm : public QDialog {
    Q_OBJECT
public:
    explicit TPropertyForm(QWidget *parent = nullptr);

    void ChangeLang();
    void DatabaseComboBoxChange();
    // The save makes a new document (applied to the record by OK).
    void NewDocSpeedButtonClick();
    bool NewDocumentAsked = false;
    void SharedCheckBoxClick();

    QWidget *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QTabWidget *JvPageControl1 = nullptr;
    QWidget *VlastnostiTabSheet = nullptr;
    QWidget *AktualizaceTabSheet = nullptr;
    QWidget *AdminTabSheet = nullptr;
    QWidget *TabSheet1 = nullptr; // never shown

    QWidget *VlastnostiPanel = nullptr;
    QLabel *CaptionLabel = nullptr;
    QLineEdit *CaptionEdit = nullptr;
    QLabel *FileNameLabel = nullptr;
    QLineEdit *FileNameEdit = nullptr;
    QCheckBox *SharedCheckBox = nullptr;
    QCheckBox *ReadOnlyCheckBox = nullptr;

    QSpinBox *AktualizaceSpinEdit = nullptr;

    QLabel *DatabaseLabel = nullptr;
    QComboBox *DatabaseComboBox = nullptr;
    QLabel *ManagerLabel = nullptr;
    QComboBox *ManagersComboBox = nullptr;
    QLineEdit *IDEdit = nullptr;
    QToolButton *NewDocSpeedButton = nullptr;
    // A date picker with its tick box: unticked = no date.
    QCheckBox *FromDateCheckBox = nullptr;
    QDateEdit *FromDateTimePicker = nullptr;
    QCheckBox *ToDateCheckBox = nullptr;
    QDateEdit *ToDateTimePicker = nullptr;
    QLabel *Label1 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label4 = nullptr;

    QLabel *FromLabel = nullptr, *ToLabel = nullptr, *ValidLabel = nullptr; // on TabSheet1

private:
    QWidget *buildPropertiesPage();
    QWidget *buildUpdatePage();
    QWidget *buildAdminPage();
    QWidget *buildHiddenPage();
};

// Fills Form from CurrentDocInfo and ProgramOptions.
void FillPropertyForm(TPropertyForm &Form);
// Shows the dialog for one save; true on OK, after the edited values went back
// into CurrentDocInfo (and the update number into ProgramOptions).
bool ShowPropertyDialog(std::uint8_t Rights);

// Tests drive the dialog with a function in place of the modal loop: it gets the
// filled dialog and presses OKButton or CancelButton. An empty function restores
// the modal loop.
using PropertyDialogRunner = std::function<void(TPropertyForm &)>;
void SetPropertyDialogRunner(PropertyDialogRunner Runner);
