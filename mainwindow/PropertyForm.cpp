/*
 * A dialog for saving a document. FillPropertyForm copies CurrentDocInfo and the manager list into
 * its widgets. ShowPropertyDialog then runs the dialog, through the runner set by
 * SetPropertyDialogRunner when there is one, otherwise with exec. On OK it writes the choices back
 * into CurrentDocInfo and ProgramOptions. With Rights 1 the admin page is shown, and OK stays
 * disabled until the user picks a database or manager. Any other value forces the logged user as
 * manager and the "User" database. Validity dates are edited as a tick plus a picker, where an
 * unticked date is stored as null.
 */
#include "mainwindow/PropertyForm.h"

#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/MainUnit.h"
#include "store/DocumentWrite.h"
#include "store/Managers.h"
#include "store/Options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

PropertyDialogRunner &dialogRunner()
{
    // A function-local static holds the runner that SetPropertyDialogRunner sets. While it is
    // empty, ShowPropertyDialog falls back to exec.
    static PropertyDialogRunner runner;
    return runner;
}

// The tick and picker come back through the reference parameters. The picker starts disabled and
// then follows the tick through toggled.
QWidget *datePickerRow(QCheckBox *&tick, QDateEdit *&picker, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    tick = new QCheckBox(row);
    picker = new QDateEdit(row);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    picker->setCalendarPopup(true);
    // Widens the picker's lower bound so that early dates stored in a record can still be shown.
    picker->setMinimumDate(QDate(100, 1, 1));
    picker->setEnabled(false);
    QObject::connect(tick, &QCheckBox::toggled, picker, &QWidget::setEnabled);
    layout->addWidget(tick);
    layout->addWidget(picker, 1);
    return row;
}

void fillDate(QCheckBox *tick, QDateEdit *picker, const TInfoDate &date)
{
    // The zero date is the record's "no date" (nothing loaded yet): never offer it as a validity date.
    const bool none = date.fnull || date.fDate == ZeroDate().date() || !date.fDate.isValid();
    // Without a date the picker is preset to today but left unticked, so nothing is saved unless
    // the user ticks it.
    picker->setDate(none ? QDate::currentDate() : date.fDate);
    tick->setChecked(!none);
}

void readDate(const QCheckBox *tick, const QDateEdit *picker, TInfoDate &date)
{
    // Mirrors fillDate: the tick alone decides whether the record gets the picker's date or null.
    if (tick->isChecked()) {
        date.fDate = picker->date();
        date.fnull = false;
    } else {
        date.fnull = true; // the date itself stays
    }
}

} // namespace

TPropertyForm::TPropertyForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PropertyForm"));
    setWindowTitle(QStringLiteral("Uložit dokument"));
    auto *outer = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    outer->addWidget(Panel1);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    JvPageControl1 = new QTabWidget(Panel1);
    JvPageControl1->setObjectName(QStringLiteral("JvPageControl1"));
    VlastnostiTabSheet = buildPropertiesPage();
    AktualizaceTabSheet = buildUpdatePage();
    AdminTabSheet = buildAdminPage();
    TabSheet1 = buildHiddenPage();
    JvPageControl1->addTab(VlastnostiTabSheet, QString());
    JvPageControl1->addTab(AktualizaceTabSheet, QString());
    JvPageControl1->addTab(AdminTabSheet, QString());
    JvPageControl1->addTab(TabSheet1, QString());
    // The last page is never shown; it only carries the From, To and Valid labels that ChangeLang
    // translates.
    JvPageControl1->setTabVisible(JvPageControl1->indexOf(TabSheet1), false);
    JvPageControl1->setCurrentIndex(0);
    panelLayout->addWidget(JvPageControl1);

    Panel2 = new QWidget(Panel1);
    auto *buttons = new QHBoxLayout(Panel2);
    TargetHintLabel = new QLabel(Panel2);
    TargetHintLabel->setObjectName(QStringLiteral("TargetHintLabel"));
    TargetHintLabel->setWordWrap(true);
    TargetHintLabel->setTextFormat(Qt::RichText);
    TargetHintLabel->setVisible(false);
    // The hint's link leads to the admin page, where the target database and manager are chosen.
    connect(TargetHintLabel, &QLabel::linkActivated, this,
            [this] { JvPageControl1->setCurrentWidget(AdminTabSheet); });
    buttons->addWidget(TargetHintLabel, 1);
    buttons->addStretch(0);
    OKButton = new QPushButton(Panel2);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(Panel2);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    panelLayout->addWidget(Panel2);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *TPropertyForm::buildPropertiesPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("VlastnostiTabSheet"));
    auto *pageLayout = new QVBoxLayout(page);
    VlastnostiPanel = new QWidget(page);
    pageLayout->addWidget(VlastnostiPanel);
    auto *form = new QFormLayout(VlastnostiPanel);
    CaptionLabel = new QLabel(VlastnostiPanel);
    CaptionEdit = new QLineEdit(VlastnostiPanel);
    // The length limits follow the document table's columns, so typed text cannot exceed what the
    // record holds.
    CaptionEdit->setMaxLength(DocumentColumns::Nazev);
    // Room for a document title of some forty characters.
    CaptionEdit->setMinimumWidth(CaptionEdit->fontMetrics().averageCharWidth() * 40);
    form->addRow(CaptionLabel, CaptionEdit);
    FileNameLabel = new QLabel(VlastnostiPanel);
    FileNameEdit = new QLineEdit(VlastnostiPanel);
    FileNameEdit->setMaxLength(DocumentColumns::FileName);
    form->addRow(FileNameLabel, FileNameEdit);
    SharedCheckBox = new QCheckBox(VlastnostiPanel);
    ReadOnlyCheckBox = new QCheckBox(VlastnostiPanel);
    // Read-only is available only for a shared document; SharedCheckBoxClick keeps the two boxes
    // in step.
    ReadOnlyCheckBox->setEnabled(false);
    form->addRow(SharedCheckBox);
    form->addRow(ReadOnlyCheckBox);
    connect(SharedCheckBox, &QCheckBox::toggled, this, [this] { SharedCheckBoxClick(); });
    return page;
}

QWidget *TPropertyForm::buildUpdatePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("AktualizaceTabSheet"));
    auto *form = new QFormLayout(page);
    AktualizaceSpinEdit = new QSpinBox(page);
    // QSpinBox clamps setValue to this range, so a stored number outside 1..200 is shown at the
    // nearer bound.
    AktualizaceSpinEdit->setRange(1, 200);
    form->addRow(AktualizaceSpinEdit);
    return page;
}

QWidget *TPropertyForm::buildAdminPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("AdminTabSheet"));
    auto *form = new QFormLayout(page);
    DatabaseLabel = new QLabel(page);
    DatabaseComboBox = new QComboBox(page);
    // The items show the database in the current language; their data is the name the record keeps.
    DatabaseComboBox->addItem(QStringLiteral("System"), QStringLiteral("System"));
    DatabaseComboBox->addItem(QStringLiteral("User"), QStringLiteral("User"));
    form->addRow(DatabaseLabel, DatabaseComboBox);
    ManagerLabel = new QLabel(page);
    ManagersComboBox = new QComboBox(page);
    form->addRow(ManagerLabel, ManagersComboBox);

    auto *idRow = new QWidget(page);
    auto *idLayout = new QHBoxLayout(idRow);
    idLayout->setContentsMargins(0, 0, 0, 0);
    IDEdit = new QLineEdit(idRow);
    // The ID is display-only; the only way to change it is the "+" button, which asks for a new
    // document.
    IDEdit->setReadOnly(true);
    IDEdit->setFocusPolicy(Qt::NoFocus);
    NewDocSpeedButton = new QToolButton(idRow);
    NewDocSpeedButton->setText(QStringLiteral("+"));
    idLayout->addWidget(IDEdit, 1);
    idLayout->addWidget(NewDocSpeedButton);
    Label1 = new QLabel(QStringLiteral("ID"), page);
    form->addRow(Label1, idRow);

    Label6 = new QLabel(QStringLiteral("Platnost"), page);
    form->addRow(Label6);
    Label5 = new QLabel(QStringLiteral("Od"), page);
    form->addRow(Label5, datePickerRow(FromDateCheckBox, FromDateTimePicker, page));
    Label4 = new QLabel(QStringLiteral("Do"), page);
    form->addRow(Label4, datePickerRow(ToDateCheckBox, ToDateTimePicker, page));
    // Fixed captions, the same in every language.
    const std::pair<QLabel *, const char *> fixed[] = {
        {Label1, "Label1"}, {Label4, "Label4"}, {Label5, "Label5"}, {Label6, "Label6"}};
    // Gives these labels their fixed object names.
    for (const auto &[label, name] : fixed)
        label->setObjectName(QLatin1String(name));

    // Both combo boxes share one handler that enables OK once both have a current item. activated
    // fires only on the user's own choice, not on setCurrentIndex in FillPropertyForm.
    connect(DatabaseComboBox, &QComboBox::activated, this, [this] { DatabaseComboBoxChange(); });
    connect(ManagersComboBox, &QComboBox::activated, this, [this] { DatabaseComboBoxChange(); });
    connect(NewDocSpeedButton, &QToolButton::clicked, this, [this] { NewDocSpeedButtonClick(); });
    return page;
}

QWidget *TPropertyForm::buildHiddenPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *layout = new QVBoxLayout(page);
    FromLabel = new QLabel(page);
    ToLabel = new QLabel(page);
    ValidLabel = new QLabel(page);
    layout->addWidget(ValidLabel);
    layout->addWidget(FromLabel);
    layout->addWidget(ToLabel);
    return page;
}

void TPropertyForm::ChangeLang()
{
    setWindowTitle(GetLangMessage(SaveDialog_DialogCaption));
    FileNameLabel->setText(GetLangMessage(SaveDialog_FileName));
    CaptionLabel->setText(GetLangMessage(SaveDialog_DocCaption));
    DatabaseLabel->setText(GetLangMessage(SaveDialog_Database));
    ManagerLabel->setText(GetLangMessage(SaveDialog_Managers));
    OKButton->setText(GetLangMessage(Button_OK));
    CancelButton->setText(GetLangMessage(Button_Cancel));
    JvPageControl1->setTabText(JvPageControl1->indexOf(VlastnostiTabSheet), GetLangMessage(SaveDialog_DocProperty));
    JvPageControl1->setTabText(JvPageControl1->indexOf(AktualizaceTabSheet), GetLangMessage(SaveDialog_Update));
    JvPageControl1->setTabText(JvPageControl1->indexOf(AdminTabSheet), GetLangMessage(SaveDialog_Admin));
    SharedCheckBox->setText(GetLangMessage(Lang_Public));
    ReadOnlyCheckBox->setText(GetLangMessage(Lang_ReadOnly));
    NewDocSpeedButton->setToolTip(GetLangMessage(Save_NewDocument));
    FromLabel->setText(GetLangMessage(SaveDialog_From));
    ToLabel->setText(GetLangMessage(SaveDialog_To));
    ValidLabel->setText(GetLangMessage(SaveDialog_Valid));
    // Only the visible text is replaced by index; the item data that the record keeps stays
    // "System" and "User".
    DatabaseComboBox->setItemText(0, GetLangMessage(Lang_DatabaseSystem));
    DatabaseComboBox->setItemText(1, GetLangMessage(Lang_DatabaseUser));
    // The message's %1 becomes a link whose text is the admin tab's escaped caption; linkActivated
    // reacts to a click on it.
    TargetHintLabel->setText(GetLangMessage(Save_ChooseTarget)
                                 .arg(QStringLiteral("<a href=\"admin\">%1</a>")
                                          .arg(GetLangMessage(SaveDialog_Admin).toHtmlEscaped())));
}

void TPropertyForm::ShowTargetHint()
{
    // The hint is visible exactly while OK is disabled, so ShowTargetHint must run after every
    // change to OK's state.
    TargetHintLabel->setVisible(!OKButton->isEnabled());
}

void TPropertyForm::DatabaseComboBoxChange()
{
    // currentIndex is -1 while a combo box has no current item, for instance when findData found
    // no database or no manager index was set.
    OKButton->setEnabled(DatabaseComboBox->currentIndex() >= 0 && ManagersComboBox->currentIndex() >= 0);
    ShowTargetHint();
}

void TPropertyForm::NewDocSpeedButtonClick()
{
    // Takes effect with OK only: Cancel leaves the record naming its row.
    NewDocumentAsked = true;
    // Only the flag and the shown text change; ShowPropertyDialog sets fDocId to -1 after OK.
    IDEdit->setText(GetLangMessage(Save_NewDocument));
}

void TPropertyForm::SharedCheckBoxClick() { ReadOnlyCheckBox->setEnabled(SharedCheckBox->isChecked()); }

void FillPropertyForm(TPropertyForm &Form)
{
    // CurrentDocInfo, and its fFrom and fTo, must be set before this runs; all three are
    // dereferenced.
    const TDocInfo_ &d = *CurrentDocInfo;
    Form.ChangeLang();
    // Cleared first, so that filling the same form twice does not list the managers twice.
    Form.ManagersComboBox->clear();
    Form.ManagersComboBox->addItems(ManagerList->Names());
    Form.CaptionEdit->setText(d.fDocName);
    Form.FileNameEdit->setText(d.fFileName);
    Form.SharedCheckBox->setChecked(d.fShared);
    // setChecked emits toggled only when the state changes, so the read-only box's enabled state
    // is set here explicitly for an unshared document too.
    Form.SharedCheckBoxClick();
    Form.ReadOnlyCheckBox->setChecked(d.fProtect);
    Form.ManagersComboBox->setCurrentIndex(IndexOfManager(d.fManagerID));
    fillDate(Form.FromDateCheckBox, Form.FromDateTimePicker, *d.fFrom);
    fillDate(Form.ToDateCheckBox, Form.ToDateTimePicker, *d.fTo);
    Form.DatabaseComboBox->setCurrentIndex(Form.DatabaseComboBox->findData(d.fdatabase));
    Form.IDEdit->setText(d.fDocId == -1 ? GetLangMessage(Save_NewDocument) : QString::number(d.fDocId));
    // The spin edit shows 1..200 only; the workstation's number wins over an open version's.
    if (d.fHistorie)
        Form.AktualizaceSpinEdit->setValue(d.fHistorie->faktualizace);
    // Any version's number set just above is replaced here by the options' number.
    Form.AktualizaceSpinEdit->setValue(ProgramOptions->AktualizaceNo);
}

void SetPropertyDialogRunner(PropertyDialogRunner Runner) { dialogRunner() = std::move(Runner); }

bool ShowPropertyDialog(std::uint8_t Rights)
{
    TPropertyForm form(Form1);
    FillPropertyForm(form);
    form.VlastnostiPanel->setEnabled(true);
    // The update page stays hidden, yet its spin value still goes back to ProgramOptions on OK.
    form.JvPageControl1->setTabVisible(form.JvPageControl1->indexOf(form.AktualizaceTabSheet), false);
    form.JvPageControl1->setTabVisible(form.JvPageControl1->indexOf(form.AdminTabSheet), Rights == 1);
    if (Rights == 1)
        form.OKButton->setEnabled(false);
    form.ShowTargetHint();

    // Preset to Rejected, so a runner that returns without accepting the dialog counts as Cancel.
    form.setResult(QDialog::Rejected);
    if (dialogRunner())
        dialogRunner()(form);
    else
        form.exec();
    // On Cancel nothing is written back, neither to the document record nor to the options.
    if (form.result() != QDialog::Accepted)
        return false;

    TDocInfo_ &d = *CurrentDocInfo;
    if (form.NewDocumentAsked)
        d.fDocId = -1;
    d.fDocName = form.CaptionEdit->text();
    d.fFileName = form.FileNameEdit->text();
    d.fShared = form.SharedCheckBox->isChecked();
    d.fProtect = form.ReadOnlyCheckBox->isChecked();
    ProgramOptions->AktualizaceNo = form.AktualizaceSpinEdit->value();
    if (Rights == 1) {
        const int index = form.ManagersComboBox->currentIndex();
        // With no manager chosen the record gets manager -1.
        d.fManagerID = index >= 0 ? GetManagerIDByIndex(index) : -1;
        d.fdatabase = form.DatabaseComboBox->currentData().toString();
    } else {
        // Without admin rights the document always goes to the logged user's own database,
        // whatever the form shows.
        d.fManagerID = LoggedUserID;
        d.fdatabase = QStringLiteral("User");
    }
    // An unticked date becomes null but keeps its old value, as readDate describes.
    readDate(form.FromDateCheckBox, form.FromDateTimePicker, *d.fFrom);
    readDate(form.ToDateCheckBox, form.ToDateTimePicker, *d.fTo);
    return true;
}
