#pragma once

#include <QStyledItemDelegate>

// Draws a search hit on one line: the file name, the context before, the
// match set apart by a blank, the context after, each in its own colour.
// Rows give their hit under TSearchResultModel::HitRole.
class TSearchHitDelegate : public QStyledItemDelegate {
public:
    // The result list's own background.
    static QColor ListColor();

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
