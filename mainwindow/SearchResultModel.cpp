#include "mainwindow/SearchResultModel.h"

void TSearchResultModel::Clear()
{
    beginResetModel();
    m_found.clear();
    endResetModel();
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
