/*
 * Lists each row's document id from the last row up, so index 0 is the last row.
 */
#include "mainwindow/SearchTargets.h"

QList<TSearchTarget> TSearchTargets::List() const
{
    QList<TSearchTarget> targets;
    targets.reserve(m_rows.Size());
    for (qsizetype row = m_rows.Size() - 1; row >= 0; --row)
        targets.append({m_rows.DocID(row), QString()});
    return targets;
}
