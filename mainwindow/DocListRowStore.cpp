/*
 * Packs rows into the store and gives them back. Append copies each row's caption and sub-items
 * into the text pool as one run, or takes another store's whole pool and moves its rows' places
 * onto the blocks it now occupies. Row rebuilds a row from those texts. Reorder moves only the
 * small records and leaves the texts where they are in the pool.
 */
#include "mainwindow/DocListRowStore.h"

void TDocListRowStore::Append(const QList<TDocListRow> &rows)
{
    QList<QString> texts;
    for (const TDocListRow &row : rows) {
        texts.clear();
        texts.append(row.Caption);
        texts.append(row.SubItems);
        m_rows.push_back({m_texts.Keep(texts.constData(), texts.size()), row.DocID, row.ImageIndex});
    }
}

void TDocListRowStore::Append(TDocListRowStore &&other)
{
    const std::uint32_t firstBlock = m_texts.Take(std::move(other.m_texts));
    for (Packed row : other.m_rows) {
        // Take returns the first block here that other's texts now occupy, and Moved shifts the
        // row's place by it.
        row.texts = TTextPool::Moved(row.texts, firstBlock);
        m_rows.push_back(row);
    }
    other.m_rows.clear();
}

TDocListRow TDocListRowStore::Row(qsizetype row) const
{
    TDocListRow out;
    out.Caption = Text(row, 0);
    for (qsizetype item = 1, items = Items(row); item < items; ++item)
        out.SubItems.append(Text(row, item));
    out.DocID = DocID(row);
    out.ImageIndex = ImageIndex(row);
    return out;
}

void TDocListRowStore::Reorder(const std::vector<int> &order)
{
    std::vector<Packed> rows;
    rows.reserve(order.size());
    for (const int from : order)
        rows.push_back(m_rows[size_t(from)]);
    m_rows = std::move(rows);
}
