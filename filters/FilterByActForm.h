#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

// The update-number filter's dialog.
class TActForm : public QDialog {
    Q_OBJECT
public:
    explicit TActForm(QWidget *parent = nullptr);

    // Bounds 1 to maximum, starting at the maximum.
    void SetMaximum(int maximum);
    int UpdateNumber() const;

    QLabel *UpdateNumLabel = nullptr;
    QSpinBox *UpdateNumSpinEdit = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
};
