#include "mainwindow/SearchResultModel.h"

#include <QThreadPool>

void TSearchResultModel::Clear()
{
    beginResetModel();
    // Freeing a long result list takes a while: another thread does it.
    auto old = std::make_shared<std::vector<TSearchHit>>(std::move(m_found));
    m_found = {};
    endResetModel();
    if (old->size() > 10000)
        QThreadPool::globalInstance()->start([old]() mutable { old.reset(); });
}

void TSearchResultModel::AddOnTop(const QList<TSearchHit> &hits)
{
    if (hits.isEmpty())
        return;
    beginInsertRows(QModelIndex(), 0, int(hits.size()) - 1);
    m_found.insert(m_found.end(), hits.begin(), hits.end());
    endInsertRows();
}

const TSearchHit &TSearchResultModel::Hit(int row) const { return m_found[m_found.size() - 1 - size_t(row)]; }

int TSearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_found.size());
}

QVariant TSearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TSearchHit &hit = Hit(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return hit.Caption();
    case HitRole: return QVariant::fromValue(hit);
    default: return {};
    }
}
