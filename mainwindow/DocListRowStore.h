#pragma once

#include "mainwindow/DocListRows.h"
#include "mainwindow/TextPool.h"

#include <QList>

#include <vector>

// The rows of a long document list packed: the caption and sub-items of a
// row together in a text pool, so a row costs a small record and its
// texts' bytes instead of a heap block per text. Row gives each back exactly.
class TDocListRowStore {
public:
    void Append(const QList<TDocListRow> &rows);
    // Puts the rows of other after these.
    void Append(TDocListRowStore &&other);
    qsizetype Size() const { return qsizetype(m_rows.size()); }
    TDocListRow Row(qsizetype row) const;
    // The caption (item 0) or sub-item item - 1; empty past the last.
    QString Text(qsizetype row, qsizetype item) const { return m_texts.Text(m_rows[size_t(row)].texts, item); }
    qsizetype Items(qsizetype row) const { return m_texts.Count(m_rows[size_t(row)].texts); }
    int DocID(qsizetype row) const { return m_rows[size_t(row)].docId; }
    int ImageIndex(qsizetype row) const { return m_rows[size_t(row)].imageIndex; }
    // Row i becomes the row that stood at order[i].
    void Reorder(const std::vector<int> &order);

private:
    struct Packed {
        TTextPool::Place texts; // the caption, then the sub-items
        int docId = 0;
        int imageIndex = -1;
    };
    std::vector<Packed> m_rows;
    TTextPool m_texts;
};
