/*
 * Counts and maximums over HISTORIE, joined to DOKUMENTY where the deleted flag matters, each run
 * as one fresh DbQuery on the caller's connection and read from its single result row.
 */
#include "store/UpdateStatistics.h"

namespace {

// Joins the statement lines, binds the update number to :ACT and reads column Cnt; the one bind
// serves both :ACT markers of CountNewUpdateRows.
int countOf(const DbConnection &connection, const QStringList &lines, int value)
{
    DbQuery q(connection);
    for (const QString &line : lines)
        q.add(line);
    q.bind(QStringLiteral("ACT"), value);
    q.open();
    return q.asInt(QStringLiteral("Cnt"));
}

} // namespace

int ReadMaxUpdateNumber(const DbConnection &connection)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select Max(Aktualizace) as MaxCnt from Historie as h Join dokumenty as d "
                         "on d.iddokumenty=h.iddokumenty where d.smazano=0"));
    q.open();
    return q.asInt(QStringLiteral("MaxCnt"));
}

int CountUpdateRows(const DbConnection &connection, int Act)
{
    return countOf(connection, {QStringLiteral("Select Count(*) as Cnt from Historie"),
                                QStringLiteral("where Aktualizace=:ACT")},
                   Act);
}

int CountNewUpdateRows(const DbConnection &connection, int Act)
{
    // The subquery drops documents that already have a row of an earlier update;
    // Count(IDDokumenty) still counts every remaining history row.
    return countOf(connection, {QStringLiteral("Select Count(IDDokumenty) as Cnt from Historie"),
                                QStringLiteral("where Aktualizace=:ACT and  iddokumenty not in "
                                               "(select iddokumenty from historie where aktualizace<:ACT)")},
                   Act);
}

int CountDeletedUpdateRows(const DbConnection &connection, int Act)
{
    // A deleted document counts once per history row it has for update Act.
    return countOf(connection, {QStringLiteral("Select Count(*) as Cnt from Dokumenty Left join Historie"),
                                QStringLiteral("using (IDDokumenty) where smazano=1 and Aktualizace=:ACT")},
                   Act);
}

int CountDocumentHistoryRows(const DbConnection &connection, int IDDoc)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select Count(*) as Cnt from Historie"));
    q.add(QStringLiteral("where IDDokumenty=:ID"));
    q.bind(QStringLiteral("ID"), IDDoc);
    q.open();
    return q.asInt(QStringLiteral("Cnt"));
}
