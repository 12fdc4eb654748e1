/*
 * Builds the word filter's dialog and keeps its state between runs. TFilterByWordFormStorage reads
 * and writes a TFilterByWordFormState in the user's QSettings. The caller hands that state to
 * SetState before exec and reads State back afterwards to save it, while SearchText and Options
 * supply the search itself. OK adds the typed text to the combo box's history and is enabled only
 * for text of two or more characters. The focused control is remembered by object name and gets
 * focus again in showEvent.
 */
#include "filters/FilterByWordForm.h"

#include "filters/FilterDialogButtons.h"
#include "lang/LANG_Lokalize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {
const QString kGroup = QStringLiteral("find/FilterByWordForm");

// Accepts the spellings the old store wrote besides Qt's own.
bool readBool(const QSettings &settings, const QString &key)
{
    // Example: "yes", " True " and "1" all read as true. A missing key yields an empty string and
    // so false.
    const QString text = settings.value(key).toString().trimmed().toUpper();
    return text == QLatin1String("TRUE") || text == QLatin1String("YES") || text == QLatin1String("Y") ||
           text == QLatin1String("1");
}

QCheckBox *makeCheckBox(QWidget *parent, const char *name, TLangMessageID caption)
{
    auto *box = new QCheckBox(GetLangMessage(caption), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}
} // namespace

TFilterByWordFormState TFilterByWordFormStorage::Load() const
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kvan"),
                       QStringLiteral("VELMAR"));
    settings.beginGroup(kGroup);
    TFilterByWordFormState state;
    // A missing key gives an empty list, so the history starts empty.
    state.History = settings.value(QStringLiteral("SerchCombo.Items")).toStringList();
    state.CompleteWord = readBool(settings, QStringLiteral("CompleteWord.Checked"));
    state.DifferentChar = readBool(settings, QStringLiteral("DifferentChar.Checked"));
    // The default 1 means the down button, the one the constructor checks.
    state.DirectionItemIndex = settings.value(QStringLiteral("Direction.ItemIndex"), 1).toInt();
    state.IndividualWord = readBool(settings, QStringLiteral("IndividualWord.Checked"));
    state.OnlyFirstRec = readBool(settings, QStringLiteral("OnlyFirstRecCheck.Checked"));
    state.ShowResult = readBool(settings, QStringLiteral("ShowResultCheckBox.Checked"));
    // Both coordinates must exist. Otherwise Position holds zeros, and SetState leaves the dialog
    // where Qt places it.
    state.HasPosition = settings.contains(QStringLiteral("Left")) && settings.contains(QStringLiteral("Top"));
    state.Position = QPoint(settings.value(QStringLiteral("Left")).toInt(), settings.value(QStringLiteral("Top")).toInt());
    state.ActiveControl = settings.value(QStringLiteral("ActiveControl")).toString();
    return state;
}

void TFilterByWordFormStorage::Save(const TFilterByWordFormState &state) const
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kvan"),
                       QStringLiteral("VELMAR"));
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("SerchCombo.Items"), state.History);
    settings.setValue(QStringLiteral("CompleteWord.Checked"), state.CompleteWord);
    settings.setValue(QStringLiteral("DifferentChar.Checked"), state.DifferentChar);
    settings.setValue(QStringLiteral("Direction.ItemIndex"), state.DirectionItemIndex);
    settings.setValue(QStringLiteral("IndividualWord.Checked"), state.IndividualWord);
    settings.setValue(QStringLiteral("OnlyFirstRecCheck.Checked"), state.OnlyFirstRec);
    settings.setValue(QStringLiteral("ShowResultCheckBox.Checked"), state.ShowResult);
    // Without a position nothing is written here, so any coordinates stored by an earlier run stay
    // as they are.
    if (state.HasPosition) {
        settings.setValue(QStringLiteral("Left"), state.Position.x());
        settings.setValue(QStringLiteral("Top"), state.Position.y());
    }
    settings.setValue(QStringLiteral("ActiveControl"), state.ActiveControl);
}

TFilterByWordForm::TFilterByWordForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FilterByWordForm"));
    setWindowTitle(GetLangMessage(Lang_Find));
    resize(394, 185);

    FindLabel = new QLabel(GetLangMessage(Filter_SearchText), this);
    FindLabel->setObjectName(QStringLiteral("FindLabel"));
    SerchCombo = new QComboBox(this);
    SerchCombo->setObjectName(QStringLiteral("SerchCombo"));
    SerchCombo->setEditable(true);
    // The history grows only through OK, not through Enter in the edit.
    SerchCombo->setInsertPolicy(QComboBox::NoInsert);
    // Otherwise the combo box replaces typed text by a history entry that
    // differs only in case when the edit loses focus.
    SerchCombo->completer()->setCaseSensitivity(Qt::CaseSensitive);
    FindLabel->setBuddy(SerchCombo);

    ShowResultCheckBox = makeCheckBox(this, "ShowResultCheckBox", Filter_WithResult);
    OnlyFirstRecCheck = makeCheckBox(this, "OnlyFirstRecCheck", Filter_OnlyFirstRecord);
    CompleteWord = makeCheckBox(this, "CompleteWord", Filter_wholeWord);
    IndividualWord = makeCheckBox(this, "IndividualWord", Filter_EachWordSeparately);
    DifferentChar = makeCheckBox(this, "DifferentChar", Filter_Casesensitive);

    Direction = new QGroupBox(this);
    Direction->setObjectName(QStringLiteral("Direction"));
    m_up = new QRadioButton(QStringLiteral("Nahoru"), Direction);
    m_down = new QRadioButton(QStringLiteral("Dolů"), Direction);
    auto *directionLayout = new QVBoxLayout(Direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);
    m_down->setChecked(true);
    // The group is hidden but still read by State and Options, so the stored direction index keeps
    // making the round trip.
    Direction->setVisible(false);

    // OK adds the text to the history before it closes the dialog.
    OKButton = MakeDialogButton(this, "OKButton", Button_OK);
    OKButton->setDefault(true);
    // OK starts disabled; SerchComboChange enables it once the text is long enough.
    OKButton->setEnabled(false);
    CancelButton = MakeCancelButton(this);

    auto *options = new QGridLayout;
    options->addWidget(ShowResultCheckBox, 0, 0);
    options->addWidget(OnlyFirstRecCheck, 1, 0);
    options->addWidget(CompleteWord, 2, 0);
    options->addWidget(IndividualWord, 1, 1);
    options->addWidget(DifferentChar, 2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FindLabel);
    layout->addWidget(SerchCombo);
    layout->addLayout(options);
    layout->addWidget(Direction);
    layout->addStretch();
    layout->addLayout(MakeButtonRow(OKButton, CancelButton));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(SerchCombo, &QComboBox::editTextChanged, this, &TFilterByWordForm::SerchComboChange);
    connect(ShowResultCheckBox, &QCheckBox::clicked, this, &TFilterByWordForm::ShowResultCheckBoxClick);
    connect(OKButton, &QPushButton::clicked, this, &TFilterByWordForm::OKButtonClick);
    // Greys out the option boxes from the start, because ShowResultCheckBox begins unchecked.
    ShowResultCheckBoxClick();
}

void TFilterByWordForm::SetState(const TFilterByWordFormState &state)
{
    // The typed text is kept across the refill, so replacing the history does not change what the
    // user sees in the edit.
    const QString text = SerchCombo->currentText();
    SerchCombo->clear();
    SerchCombo->addItems(state.History);
    SerchCombo->setEditText(text);
    ShowResultCheckBox->setChecked(state.ShowResult);
    OnlyFirstRecCheck->setChecked(state.OnlyFirstRec);
    CompleteWord->setChecked(state.CompleteWord);
    IndividualWord->setChecked(state.IndividualWord);
    DifferentChar->setChecked(state.DifferentChar);
    SetDirectionItemIndex(state.DirectionItemIndex);
    if (state.HasPosition)
        move(state.Position);
    // Focus is not set here, while the dialog may be hidden; the name is kept for showEvent.
    m_activeControl = state.ActiveControl;
    // Re-applied here because setChecked does not emit clicked, and clicked is the only signal
    // connected to this handler.
    ShowResultCheckBoxClick();
}

TFilterByWordFormState TFilterByWordForm::State() const
{
    TFilterByWordFormState state;
    // Items are read in combo order, which is the order Load later hands back to SetState.
    for (int i = 0; i < SerchCombo->count(); ++i)
        state.History.append(SerchCombo->itemText(i));
    state.ShowResult = ShowResultCheckBox->isChecked();
    state.OnlyFirstRec = OnlyFirstRecCheck->isChecked();
    state.CompleteWord = CompleteWord->isChecked();
    state.IndividualWord = IndividualWord->isChecked();
    state.DifferentChar = DifferentChar->isChecked();
    state.DirectionItemIndex = DirectionItemIndex();
    // This is always true here, so Save always writes the dialog's current position.
    state.HasPosition = true;
    state.Position = pos();
    // While the user types, focus is on the combo box's inner line edit. The combo box's own name
    // is stored instead, so findChild in showEvent can locate it.
    if (const QWidget *focused = focusWidget())
        state.ActiveControl = focused == SerchCombo->lineEdit() ? SerchCombo->objectName() : focused->objectName();
    return state;
}

void TFilterByWordForm::SetSearchText(const QString &text)
{
    SerchCombo->setEditText(text);
    // Re-checks the length rule so that OK matches text set from code.
    SerchComboChange();
}

QString TFilterByWordForm::SearchText() const { return SerchCombo->currentText(); }

TWordSearchOptions TFilterByWordForm::Options() const
{
    TWordSearchOptions options;
    options.ShowResult = ShowResultCheckBox->isChecked();
    options.DiferentChar = DifferentChar->isChecked();
    options.CompleteWord = CompleteWord->isChecked();
    options.OnlyFirstRec = OnlyFirstRecCheck->isChecked();
    options.IndividualWord = IndividualWord->isChecked();
    // DownDirection is true only while index 1 is checked, which is what the hidden group holds by
    // default.
    options.DownDirection = DirectionItemIndex() == 1;
    return options;
}

// At least two characters are needed: "a" leaves OK disabled and "ab" enables it. Spaces count as
// characters.
void TFilterByWordForm::SerchComboChange() { OKButton->setEnabled(SerchCombo->currentText().size() > 1); }

void TFilterByWordForm::ShowResultCheckBoxClick()
{
    // Only whether the user can change these controls is switched; their checked states stay as
    // they are.
    const bool on = ShowResultCheckBox->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(OnlyFirstRecCheck), static_cast<QWidget *>(CompleteWord),
                       static_cast<QWidget *>(IndividualWord), static_cast<QWidget *>(DifferentChar),
                       static_cast<QWidget *>(Direction)})
        w->setEnabled(on);
}

void TFilterByWordForm::OKButtonClick()
{
    const QString text = SerchCombo->currentText();
    // MatchFixedString compares without case, so "Word" is not added when "word" is already
    // listed.
    if (SerchCombo->findText(text, Qt::MatchFixedString) < 0)
        SerchCombo->addItem(text);
    // Puts the typed text back in case adding the item changed the edit text.
    SerchCombo->setEditText(text);
    accept();
}

void TFilterByWordForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With no stored name, Qt's default focus is kept.
    if (m_activeControl.isEmpty())
        return;
    // A stored control that is missing or disabled, such as an option box while ShowResult is off,
    // leaves the default focus in place.
    if (auto *control = findChild<QWidget *>(m_activeControl); control && control->isEnabled())
        control->setFocus();
}

int TFilterByWordForm::DirectionItemIndex() const
{
    if (m_down->isChecked())
        return 1;
    // Returns -1 when neither button is checked.
    return m_up->isChecked() ? 0 : -1;
}

void TFilterByWordForm::SetDirectionItemIndex(int index)
{
    m_up->setChecked(index == 0);
    m_down->setChecked(index == 1);
}
