#pragma once

#include "filters/filter_ByFilemanagerUnit.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

// The administrator filter's dialog: one checkable row per administrator.
class TFilterManagerForm : public QDialog {
    Q_OBJECT
public:
    explicit TFilterManagerForm(QWidget *parent = nullptr);

    void SetRows(const QList<TManagerDocCount> &rows); // nothing ticked
    QList<int> CheckedIds() const;                     // in list order

    QTreeWidget *JvListView1 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
};
