/*
 * Caches STROM rows (parent and Poradi) by id, plus row counts per parent, and turns them into
 * root-to-row index lists. Load climbs one tree level per round and reads each level through
 * readRows; climb then walks only the cache. WayOf turns each Poradi into a 0-based index, and
 * PathOf also checks each Poradi against its parent's row count, which readCounts reads once per
 * parent. Load must run before WayOf or PathOf, because those only see cached rows; ReadThrough
 * changes the connection that every later read uses.
 */
#include "store/TreePlaces.h"

#include "platform/Db.h"
#include "store/IdChunks.h"

#include <QSet>

TTreePlaces::TTreePlaces(const DbConnection &connection) : m_connection(&connection) {}

void TTreePlaces::readRows(const QList<int> &ids)
{
    DbQuery q(*m_connection);
    // The statement text is set once; each round binds the next slice of ids, and Bind returns the
    // position to continue from.
    q.setSql(QStringLiteral("select IDSTROM, IDPREDKA, PORADI from STROM where IDSTROM in (%1)").arg(IdChunks::Markers()));
    for (int from = 0; from < ids.size();) {
        from = IdChunks::Bind(q, ids, from);
        // An id with no STROM row gives no result row, so it stays absent from m_rows and climb
        // later reads it as a broken way.
        for (q.open(); !q.eof(); q.next())
            m_rows.insert(q.asInt(QStringLiteral("IDSTROM")),
                          {q.asInt(QStringLiteral("IDPREDKA")), q.asInt(QStringLiteral("PORADI"))});
    }
}

void TTreePlaces::readCounts(const QList<int> &parents)
{
    DbQuery q(*m_connection);
    q.setSql(QStringLiteral("select IDPREDKA, count(*) as N from STROM where IDPREDKA in (%1) group by IDPREDKA")
                 .arg(IdChunks::Markers()));
    for (int parent : parents)
        m_children.insert(parent, 0); // a parent without rows gives no group
    // A parent that has rows gets its seeded 0 overwritten by the real count.
    for (int from = 0; from < parents.size();) {
        from = IdChunks::Bind(q, parents, from);
        for (q.open(); !q.eof(); q.next())
            m_children.insert(q.asInt(QStringLiteral("IDPREDKA")), q.asInt(QStringLiteral("N")));
    }
}

QList<int> TTreePlaces::RowsOfDocument(int docId) const
{
    DbQuery q(*m_connection);
    q.setSql(QStringLiteral("select IDSTROM from STROM where IDDokumenty = :Doc order by IDSTROM"));
    q.bind(QStringLiteral("Doc"), docId);
    QList<int> rows;
    for (q.open(); !q.eof(); q.next())
        rows.append(q.asInt(QStringLiteral("IDSTROM")));
    return rows;
}

void TTreePlaces::Load(const QList<int> &stromIds)
{
    // asked drops duplicate ids and ids already cached, so Load({7, 7, 9}) with 9 cached reads
    // only 7, and a repeated Load reads nothing.
    QSet<int> asked;
    QList<int> wanted;
    for (int id : stromIds)
        if (!m_rows.contains(id) && !asked.contains(id)) {
            asked.insert(id);
            wanted.append(id);
        }
    // One level up per round; a parent asked for once is never asked again,
    // so a cycle in IdPredka ends the climb.
    while (!wanted.isEmpty()) {
        readRows(wanted);
        QList<int> next;
        for (int id : std::as_const(wanted)) {
            const auto row = m_rows.constFind(id);
            // A row that was not found, or whose parent is 0, ends its branch; siblings that share
            // a parent ask for it only once.
            if (row != m_rows.constEnd() && row->parent != 0 && !asked.contains(row->parent)) {
                asked.insert(row->parent);
                next.append(row->parent);
            }
        }
        wanted = next;
    }
}

QList<int> TTreePlaces::climb(int stromId) const
{
    QList<int> way;
    QSet<int> seen;
    // Walks until parent 0. Example: row 12 (parent 5, Poradi 2) and row 5 (parent 0, Poradi 3)
    // give {12, 5}; a missing row, a revisited id or a Poradi below 1 gives empty.
    for (int id = stromId; id != 0;) {
        const auto row = m_rows.constFind(id);
        if (row == m_rows.constEnd() || seen.contains(id) || row->poradi < 1)
            return {};
        seen.insert(id);
        way.append(id);
        id = row->parent;
    }
    return way;
}

QList<int> TTreePlaces::WayOf(int stromId) const
{
    QList<int> path;
    // Prepending puts the root first: {12, 5} from the example above becomes {2, 1}.
    for (int id : climb(stromId))
        path.prepend(m_rows.value(id).poradi - 1);
    return path;
}

QList<int> TTreePlaces::PathOf(int stromId)
{
    const QList<int> way = climb(stromId);
    QList<int> uncounted;
    // Parent 0 is collected as well, so the count of top-level rows is checked like any other.
    for (int id : way) {
        const int parent = m_rows.value(id).parent;
        if (!m_children.contains(parent) && !uncounted.contains(parent))
            uncounted.append(parent);
    }
    if (!uncounted.isEmpty())
        readCounts(uncounted);
    QList<int> path;
    for (int id : way) {
        const Row row = m_rows.value(id);
        // A parent seeded with 0 by readCounts fails every Poradi; example: Poradi 4 under a
        // parent with 3 rows empties the path.
        if (row.poradi > m_children.value(row.parent))
            return {};
        path.prepend(row.poradi - 1);
    }
    return path;
}
