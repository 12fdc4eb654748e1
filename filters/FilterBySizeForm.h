#pragma once

#include "filters/FilterBySizeUnit.h"

#include <QDialog>

class QComboBox;
class QGridLayout;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The size filter's dialog: a comparison, a value and a unit.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    TSizeComparison Comparison() const;
    int Value() const;
    TSizeUnit Unit() const;
    // The row of the comparison that the value stands beside (0 or 1).
    int ValueRow() const;

    QRadioButton *BigRadioButton = nullptr;
    QRadioButton *SmallRadioButton = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    QComboBox *JednotkaComboBox = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void BigRadioButtonClick();
    void SmallRadioButtonClick();

private:
    void PlaceValueAt(int row);

    QGridLayout *m_grid = nullptr;
};
