#pragma once

#include "mainwindow/DocListRowStore.h"
#include "mainwindow/FullTextSearch.h"

// The documents a full-text search goes through, taken from a list's rows
// when it starts: from the last row up (every hit goes on top, so the result
// list reads in list order). The rows are kept as they were, so the
// captions the progress line names stay right whatever the list does meanwhile
// (a sort, a refill).
class TSearchTargets {
public:
    explicit TSearchTargets(const TDocListRowStore &rows) : m_rows(rows) {}
    // The targets without their captions, which stay in the rows.
    QList<TSearchTarget> List() const;
    // The caption of List()[index].
    QString Caption(int index) const { return m_rows.Text(m_rows.Size() - 1 - index, 0); }

private:
    const TDocListRowStore m_rows;
};
