/*
 * Builds the size filter's dialog: radio buttons choose >= or <=, a spin box holds the value and a
 * combo box the unit. After exec, the getters turn these widgets into a TSizeComparison, an int
 * and a TSizeUnit for the caller. The value and unit widgets move in the grid to the row of the
 * checked comparison. PlaceValueAt is the one place that sets their position, and ValueRow reads
 * it back from the layout.
 */
#include "filters/FilterBySizeForm.h"

#include "filters/FilterDialogButtons.h"
#include "lang/LANG_Lokalize.h"

#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TForm2::TForm2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(GetLangMessage(Filter_DocumentSize));

    BigRadioButton = new QRadioButton(QStringLiteral(">="), this);
    BigRadioButton->setObjectName(QStringLiteral("BigRadioButton"));
    BigRadioButton->setChecked(true);
    SmallRadioButton = new QRadioButton(QStringLiteral("<="), this);
    SmallRadioButton->setObjectName(QStringLiteral("SmallRadioButton"));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The range starts at 1, so a zero or negative size cannot be chosen. The upper bound in MB
    // needs 64 bits once converted, which ByteCount provides.
    SpinEdit1->setRange(1, 999999999);
    SpinEdit1->setValue(1);
    JednotkaComboBox = new QComboBox(this);
    JednotkaComboBox->setObjectName(QStringLiteral("JednotkaComboBox"));
    // The unit by its position; the first in the current language ("byte" in English).
    JednotkaComboBox->addItems({GetLangMessage(Lang_Bytes).trimmed(), QStringLiteral("kB"), QStringLiteral("MB")});
    JednotkaComboBox->setCurrentIndex(0);
    OkButton = MakeOkButton(this, "OkButton");
    CancelButton = MakeCancelButton(this);

    connect(BigRadioButton, &QRadioButton::clicked, this, &TForm2::BigRadioButtonClick);
    connect(SmallRadioButton, &QRadioButton::clicked, this, &TForm2::SmallRadioButtonClick);

    m_grid = new QGridLayout;
    m_grid->addWidget(BigRadioButton, 0, 0);
    m_grid->addWidget(SmallRadioButton, 1, 0);
    // Row 0 matches BigRadioButton, which is checked above; if the default check changed, this row
    // would have to follow it.
    PlaceValueAt(0);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_grid);
    layout->addLayout(MakeButtonRow(OkButton, CancelButton));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TSizeComparison TForm2::Comparison() const
{
    return SmallRadioButton->isChecked() ? TSizeComparison::AtMost : TSizeComparison::AtLeast;
}

int TForm2::Value() const { return SpinEdit1->value(); }

TSizeUnit TForm2::Unit() const
{
    // The index follows the order of addItems in the constructor: 0 is bytes, 1 is kB and 2 is MB.
    // Index -1, meaning no selection, also falls to Byte.
    switch (JednotkaComboBox->currentIndex()) {
    case 1: return TSizeUnit::KiloByte;
    case 2: return TSizeUnit::MegaByte;
    default: return TSizeUnit::Byte;
    }
}

int TForm2::ValueRow() const
{
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // The row is read back from the layout instead of being kept in a member, so it cannot drift
    // from where PlaceValueAt put the widgets.
    m_grid->getItemPosition(m_grid->indexOf(SpinEdit1), &row, &column, &rowSpan, &columnSpan);
    return row;
}

void TForm2::BigRadioButtonClick() { PlaceValueAt(0); }

void TForm2::SmallRadioButtonClick() { PlaceValueAt(1); }

void TForm2::PlaceValueAt(int row)
{
    // Both widgets are taken out before they are added at the new row, so each one sits in just
    // one cell of the grid.
    m_grid->removeWidget(SpinEdit1);
    m_grid->removeWidget(JednotkaComboBox);
    m_grid->addWidget(SpinEdit1, row, 1);
    m_grid->addWidget(JednotkaComboBox, row, 2);
}
