/*
 * Builds the administrator filter's dialog around a tree widget used as a flat three-column list
 * of name, document count and ID. SetRows fills it with one unchecked, checkable, read-only row
 * per entry and also keeps each ID as an int in the item's user data. After exec, the caller reads
 * CheckedIds, which returns those ints for the rows ticked in the first column.
 */
#include "filters/FilterManagerForm.h"

#include "filters/FilterDialogButtons.h"
#include "lang/LANG_Lokalize.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// This order must match the header labels and the row texts in SetRows.
enum Column { ManagerColumn, CountColumn, IdColumn };
}

TFilterManagerForm::TFilterManagerForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FilterManagerForm"));
    resize(485, 311);

    JvListView1 = new QTreeWidget(this);
    JvListView1->setObjectName(QStringLiteral("JvListView1"));
    // No tree decoration is shown, since every item is top-level.
    JvListView1->setRootIsDecorated(false);
    JvListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    JvListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    JvListView1->setHeaderLabels({GetLangMessage(Filter_Manager), GetLangMessage(Filter_DocumentCount),
                                  GetLangMessage(Filter_ID)});
    QHeaderView *header = JvListView1->header();
    // Only the name column stretches; the count and ID columns keep the widths set below.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ManagerColumn, QHeaderView::Stretch);
    // The short columns as wide as their captions need in the current language.
    header->resizeSection(CountColumn, std::max(100, header->sectionSizeHint(CountColumn)));
    header->resizeSection(IdColumn, std::max(70, header->sectionSizeHint(IdColumn)));
    JvListView1->headerItem()->setTextAlignment(CountColumn, Qt::AlignCenter);
    JvListView1->headerItem()->setTextAlignment(IdColumn, Qt::AlignCenter);

    OKButton = MakeOkButton(this, "OKButton");
    CancelButton = MakeCancelButton(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(JvListView1);
    layout->addLayout(MakeButtonRow(OKButton, CancelButton));
}

void TFilterManagerForm::SetRows(const QList<TManagerDocCount> &rows)
{
    // Repainting is suspended while the rows are added and turned back on once the list is
    // complete.
    JvListView1->setUpdatesEnabled(false);
    JvListView1->clear();
    for (const TManagerDocCount &row : rows) {
        auto *item = new QTreeWidgetItem(JvListView1, {row.Name, row.DocumentCount, QString::number(row.IdSpravci)});
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(ManagerColumn, Qt::Unchecked);
        item->setTextAlignment(CountColumn, Qt::AlignCenter);
        item->setTextAlignment(IdColumn, Qt::AlignCenter);
        // The ID is kept as int data, so CheckedIds does not have to parse the displayed text.
        item->setData(IdColumn, Qt::UserRole, row.IdSpravci);
    }
    JvListView1->setUpdatesEnabled(true);
}

QList<int> TFilterManagerForm::CheckedIds() const
{
    QList<int> ids;
    for (int i = 0; i < JvListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = JvListView1->topLevelItem(i);
        if (item->checkState(ManagerColumn) == Qt::Checked)
            ids.append(item->data(IdColumn, Qt::UserRole).toInt());
    }
    return ids;
}
