#pragma once

#include "mainwindow/SearchHitStore.h"

#include <QAbstractListModel>

// The rows of the search result list: every batch of hits goes on top, the
// last hit found first. Hits are kept packed in the order found, so a batch
// costs what it holds, not what the list already holds.
class TSearchResultModel : public QAbstractListModel {
public:
    // Role under which a row gives its TSearchHit.
    static constexpr int HitRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void Clear();
    // Hits in the order found; they end on top, the last of them first.
    void AddOnTop(const QList<TSearchHit> &hits);
    // Keeps hits without showing them yet: a long search packs each document's
    // hits as they come and shows them in batches.
    void Keep(const QList<TSearchHit> &hits) { m_found.Append(hits); }
    void Keep(const QString &database, int docId, const QString &fileName, const TPackedHits &hits)
    {
        m_found.Append(database, docId, fileName, hits);
    }
    // Puts every kept hit on top.
    void ShowKept();
    TSearchHit Hit(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    TSearchHitStore m_found; // oldest first: row r is hit m_shown - 1 - r
    qsizetype m_shown = 0;   // the hits after these are kept, not yet shown
};
