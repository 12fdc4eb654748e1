/*
 * Builds the page setup dialog and turns its fields back into an RVPageSetup. Every length is
 * shown in m_units, while the model keeps twips. The width and height fields and the paper combo
 * stay in step through two slots. Picking a listed paper fills in the sizes. Editing a size
 * selects the custom entry appended last. Each slot blocks the other's signals so they don't
 * trigger each other. pageSetup() starts from the setup passed in, and accept() closes the dialog
 * only when RVPageFormats::isUsable approves that result; otherwise the reason is shown in the red
 * label.
 */
#include "platform/richview/RVPageSetupDialog.h"

#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVPageFormats.h"
#include "platform/richview/RVPageLanguage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

using RVPageLanguage::Text;
using RVPageLanguage::text;

namespace {
// Twips has no language text and is written out literally. Every other unit indexes names by its
// integer enum value, so the array must follow RVUnit's order for those units.
QString unitName(RVUnit unit)
{
    using T = RVLanguage::Text;
    static const T names[] = {T::UnitInches, T::UnitCm, T::UnitMm, T::UnitPicas, T::UnitPixels, T::UnitPoints};
    return unit == RVUnit::Twips ? QStringLiteral("twips") : RVLanguage::text(names[int(unit)]);
}
} // namespace

RVPageSetupDialog::RVPageSetupDialog(const RVPageSetup &page, RVUnit units, QWidget *parent)
    : QDialog(parent), m_units(units), m_base(page)
{
    setObjectName(QStringLiteral("srvPageSetupDialog"));
    setWindowTitle(text(Text::PageSetupCaption));
    setLocale(RVLanguage::locale()); // sizes and margins with the language's decimal sign

    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("cmbPaper"));
    for (const RVPageFormats::Format &f : RVPageFormats::all())
        m_paper->addItem(f.name);
    m_paper->addItem(text(Text::CustomSize));
    // The width field always gets the shorter side and the height field the longer one, whatever
    // the orientation. Orientation is carried by the radio buttons alone. For example, a 15840 ×
    // 12240 landscape page shows width 12240 and height 15840 twips in the chosen unit.
    m_width = spin(std::min(page.width, page.height));
    m_height = spin(std::max(page.width, page.height));
    // find returns an index into RVPageFormats::all(), which matches the combo's order because the
    // items were added in that order. A negative result selects the custom entry.
    const int format = RVPageFormats::find(page);
    m_paper->setCurrentIndex(format >= 0 ? format : m_paper->count() - 1);

    auto *paperBox = new QGroupBox(text(Text::Paper));
    auto *paperForm = new QFormLayout(paperBox);
    paperForm->addRow(m_paper);
    paperForm->addRow(text(Text::Width), m_width);
    paperForm->addRow(text(Text::Height), m_height);

    auto *orientBox = new QGroupBox(text(Text::Orientation));
    m_portrait = new QRadioButton(text(Text::Portrait));
    m_landscape = new QRadioButton(text(Text::Landscape));
    (page.isLandscape() ? m_landscape : m_portrait)->setChecked(true);
    auto *orientLayout = new QHBoxLayout(orientBox);
    orientLayout->addWidget(m_portrait);
    orientLayout->addWidget(m_landscape);

    auto *marginBox = new QGroupBox(text(Text::Margins) + QStringLiteral(" (") + unitName(units) + ')');
    auto *marginForm = new QFormLayout(marginBox);
    // Left, top, right, bottom: the same order m_margins is indexed by in marginBox() and
    // pageSetup().
    const int values[4] = {page.leftMargin, page.topMargin, page.rightMargin, page.bottomMargin};
    const Text labels[4] = {Text::Left, Text::Top, Text::Right, Text::Bottom};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = spin(values[i]);
        marginForm->addRow(text(labels[i]), m_margins[i]);
    }

    auto *hfBox = new QGroupBox(text(Text::HeaderFooter));
    auto *hfForm = new QFormLayout(hfBox);
    m_header = spin(page.headerDistance);
    m_footer = spin(page.footerDistance);
    hfForm->addRow(text(Text::Header), m_header);
    hfForm->addRow(text(Text::Footer), m_footer);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("lblError"));
    m_error->setStyleSheet(QStringLiteral("color: #b00000"));
    m_error->setWordWrap(true);
    m_error->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QHBoxLayout;
    auto *leftColumn = new QVBoxLayout;
    leftColumn->addWidget(paperBox);
    leftColumn->addWidget(orientBox);
    leftColumn->addStretch(1);
    auto *rightColumn = new QVBoxLayout;
    rightColumn->addWidget(marginBox);
    rightColumn->addWidget(hfBox);
    grid->addLayout(leftColumn);
    grid->addLayout(rightColumn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_error);
    layout->addWidget(buttons);

    // Connected only after every field holds its starting value, so setting the initial paper and
    // sizes above neither refills the sizes nor forces the custom entry.
    connect(m_paper, &QComboBox::currentIndexChanged, this, &RVPageSetupDialog::paperChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &RVPageSetupDialog::sizeEdited);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &RVPageSetupDialog::sizeEdited);
}

// Two decimals for units of at least 500 twips, one for at least 50, none below. An inch (1440
// twips) gets two decimals, and twips themselves get none.
QDoubleSpinBox *RVPageSetupDialog::spin(double twipsValue) const
{
    auto *box = new QDoubleSpinBox;
    const double perUnit = RVUnits::twipsPerUnit(m_units);
    // Enough decimals to show a tenth of a millimetre in any unit.
    const int decimals = perUnit >= 500 ? 2 : perUnit >= 50 ? 1 : 0;
    box->setDecimals(decimals);
    // The upper bound is 20 × 1440 × 10 = 288000 twips, or 200 inches, converted to the unit.
    box->setRange(0, RVUnits::fromTwips(20 * 1440 * 10, m_units));
    box->setSingleStep(decimals == 2 ? 0.1 : 1);
    box->setValue(RVUnits::fromTwips(twipsValue, m_units));
    box->setSuffix(QLatin1Char(' ') + unitName(m_units));
    return box;
}

double RVPageSetupDialog::twips(const QDoubleSpinBox *box) const
{
    // An unchanged field keeps the exact twips it came with.
    return RVUnits::toTwips(box->value(), m_units);
}

// The custom entry and any other index outside all() leave the size fields as they are. The
// blockers keep sizeEdited from switching the combo straight back to custom.
void RVPageSetupDialog::paperChosen(int index)
{
    if (index < 0 || index >= RVPageFormats::all().size())
        return;
    const RVPageFormats::Format &f = RVPageFormats::all()[index];
    const QSignalBlocker bw(m_width), bh(m_height);
    m_width->setValue(RVUnits::fromTwips(f.width, m_units));
    m_height->setValue(RVUnits::fromTwips(f.height, m_units));
}

// Selects the custom entry. Blocking the combo keeps paperChosen from running for this change.
void RVPageSetupDialog::sizeEdited()
{
    const QSignalBlocker b(m_paper);
    m_paper->setCurrentIndex(m_paper->count() - 1);
}

// Starts from m_base so that anything the dialog doesn't edit keeps its value.
RVPageSetup RVPageSetupDialog::pageSetup() const
{
    RVPageSetup page = m_base;
    const int format = m_paper->currentIndex();
    // A listed paper takes its exact twips from the table; a custom size is converted from the
    // fields and rounded.
    if (format >= 0 && format < RVPageFormats::all().size()) {
        page.width = RVPageFormats::all()[format].width;
        page.height = RVPageFormats::all()[format].height;
    } else {
        page.width = int(std::lround(twips(m_width)));
        page.height = int(std::lround(twips(m_height)));
    }
    // The sides are put short-first, and then setLandscape gets the radio button's state.
    if (page.width > page.height)
        std::swap(page.width, page.height);
    page.setLandscape(m_landscape->isChecked());
    // A value the user did not touch keeps its twips exactly (no rounding through the display).
    auto value = [this](const QDoubleSpinBox *box, int original) {
        const double shown = RVUnits::fromTwips(original, m_units);
        const double step = std::pow(10.0, -box->decimals());
        if (std::abs(box->value() - shown) < step / 2)
            return original;
        return int(std::lround(twips(box)));
    };
    page.leftMargin = value(m_margins[0], m_base.leftMargin);
    page.topMargin = value(m_margins[1], m_base.topMargin);
    page.rightMargin = value(m_margins[2], m_base.rightMargin);
    page.bottomMargin = value(m_margins[3], m_base.bottomMargin);
    page.headerDistance = value(m_header, m_base.headerDistance);
    page.footerDistance = value(m_footer, m_base.footerDistance);
    return page;
}

// On failure the dialog stays open with the reason in m_error, and the caller gets no result.
void RVPageSetupDialog::accept()
{
    QString reason;
    if (!RVPageFormats::isUsable(pageSetup(), &reason)) {
        m_error->setText(reason);
        m_error->show();
        return;
    }
    QDialog::accept();
}
