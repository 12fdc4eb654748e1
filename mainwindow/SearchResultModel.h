#pragma once

#include "mainwindow/FullTextSearch.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

// The rows of the search result list: every batch of hits goes on top, the
// last hit found first. Hits are kept in the order found, so a batch costs
// what it holds, not what the list already holds.
class TSearchResultModel : public QAbstractListModel {
public:
    // Role under which a row gives its TSearchHit.
    static constexpr int HitRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void Clear();
    // Hits in the order found; they end on top, the last of them first.
    void AddOnTop(const QList<TSearchHit> &hits);
    const TSearchHit &Hit(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<TSearchHit> m_found; // oldest first: row r is m_found[size - 1 - r]
};
