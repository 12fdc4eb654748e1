#pragma once

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVUnits.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

// Page setup: paper, orientation, margins and header/footer distances, all
// shown in the given units (the model keeps twips).
class RVPageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    RVPageSetupDialog(const RVPageSetup &page, RVUnit units, QWidget *parent = nullptr);

    RVPageSetup pageSetup() const;

    // For tests: the controls by role.
    QComboBox *paperBox() const { return m_paper; }
    QRadioButton *landscapeButton() const { return m_landscape; }
    QDoubleSpinBox *marginBox(int side) const { return m_margins[side]; } // left, top, right, bottom

    void accept() override;

private:
    QDoubleSpinBox *spin(double twips) const;
    double twips(const QDoubleSpinBox *box) const;
    void paperChosen(int index);
    void sizeEdited();

    RVUnit m_units;
    RVPageSetup m_base;
    QComboBox *m_paper = nullptr;
    QDoubleSpinBox *m_width = nullptr, *m_height = nullptr;
    QRadioButton *m_portrait = nullptr, *m_landscape = nullptr;
    QDoubleSpinBox *m_margins[4] = {};
    QDoubleSpinBox *m_header = nullptr, *m_footer = nullptr;
    QLabel *m_error = nullptr;
};
