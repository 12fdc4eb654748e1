/*
 * Keeps every hit found in one packed store, oldest first, and shows the newest at row 0. Rows map
 * backwards onto the store, so hits appended by Keep become visible only when ShowKept inserts
 * them at the top in one step.
 */
#include "mainwindow/SearchResultModel.h"

#include "mainwindow/FreedMemory.h"

void TSearchResultModel::Clear()
{
    beginResetModel();
    auto old = std::make_shared<TSearchHitStore>(std::move(m_found));
    m_found.Clear();
    m_shown = 0;
    endResetModel();
    // Freeing a long result list takes a while: another thread does it.
    if (old->Size() > 10000)
        FreedMemory::GiveBack([old]() mutable { old.reset(); });
}

void TSearchResultModel::AddOnTop(const QList<TSearchHit> &hits)
{
    Keep(hits);
    ShowKept();
}

void TSearchResultModel::ShowKept()
{
    if (m_found.Size() == m_shown)
        return;
    // The hits kept since the last show become rows 0 to n-1: with 120 stored and 100 shown, rows
    // 0 to 19 are inserted.
    beginInsertRows(QModelIndex(), 0, int(m_found.Size() - m_shown) - 1);
    m_shown = m_found.Size();
    endInsertRows();
}

TSearchHit TSearchResultModel::Hit(int row) const { return m_found.At(m_shown - 1 - row); }

int TSearchResultModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_shown); }

QVariant TSearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return Hit(index.row()).Caption();
    case HitRole: return QVariant::fromValue(Hit(index.row()));
    default: return {};
    }
}
