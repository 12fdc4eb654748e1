/*
 * A fixed-size dialog that asks for an update number. The caller sets the maximum, runs exec, and
 * reads UpdateNumber after the dialog is accepted.
 */
#include "filters/FilterByActForm.h"

#include "filters/FilterDialogButtons.h"
#include "lang/LANG_Lokalize.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TActForm::TActForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ActForm"));
    setWindowTitle(GetLangMessage(Filter_ByUpdateNumber));
    UpdateNumLabel = new QLabel(QStringLiteral("Číslo aktualizace"), this);
    UpdateNumLabel->setObjectName(QStringLiteral("UpdateNumLabel"));
    UpdateNumSpinEdit = new QSpinBox(this);
    UpdateNumSpinEdit->setObjectName(QStringLiteral("UpdateNumSpinEdit"));
    UpdateNumLabel->setBuddy(UpdateNumSpinEdit);
    OkButton = MakeOkButton(this, "OkButton");
    CancelButton = MakeCancelButton(this);

    auto *layout = new QGridLayout(this);
    layout->addWidget(UpdateNumLabel, 0, 0);
    layout->addWidget(UpdateNumSpinEdit, 0, 1);
    layout->addWidget(OkButton, 1, 0);
    layout->addWidget(CancelButton, 1, 1);
    // SetFixedSize fits the dialog to its layout and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TActForm::SetMaximum(int maximum)
{
    // Without any history the maximum is 0, below the lower bound: the spin
    // box then offers 1 alone.
    UpdateNumSpinEdit->setRange(1, maximum);
    // The value is set after the range, so it lands within the bounds. A maximum of 12 offers 1 to
    // 12 and starts at 12.
    UpdateNumSpinEdit->setValue(maximum);
}

int TActForm::UpdateNumber() const { return UpdateNumSpinEdit->value(); }
