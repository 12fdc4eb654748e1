#include "store/UpdateStatistics.h"

namespace {

int countOf(const DbConnection &connection, const QStringList &lines, int value)
{
    DbQuery q(connection);
    for (const QString &line : lines)
        q.add(line);
    q.bind(QStringLiteral("ACT"), value);
    q.open();
    return q.asInt(QStringLiteral("Cnt"));
}

QString updateListCondition(UpdateListKind Kind)
{
    switch (Kind) {
    case UpdateListKind::New:
        return QStringLiteral("where Aktualizace=:ACT and  iddokumenty not in "
                              "(select iddokumenty from historie where aktualizace<:ACT)");
    case UpdateListKind::Updated:
        return QStringLiteral("where Aktualizace=:ACT and  iddokumenty in "
                              "(select iddokumenty from historie where aktualizace<:ACT)");
    case UpdateListKind::Deleted:
        return QStringLiteral("where Aktualizace=:ACT and  Smazano=1");
    }
    return {};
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
    return countOf(connection, {QStringLiteral("Select Count(IDDokumenty) as Cnt from Historie"),
                                updateListCondition(UpdateListKind::New)},
                   Act);
}

int CountDeletedUpdateRows(const DbConnection &connection, int Act)
{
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

QList<UpdateDocumentRow> ReadUpdateDocuments(const DbConnection &connection, UpdateListKind Kind, int Act)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select IDSpravci,IDDokumenty, Nazev,FileName from Historie "));
    q.add(QStringLiteral("Left join Dokumenty Using (IDDokumenty) "));
    q.add(updateListCondition(Kind));
    q.bind(QStringLiteral("ACT"), Act);
    q.open();
    QList<UpdateDocumentRow> rows;
    for (; !q.eof(); q.next())
        rows.append({q.asInt(QStringLiteral("IDSpravci")), q.asInt(QStringLiteral("IDDokumenty")),
                     q.asString(QStringLiteral("Nazev")), q.asString(QStringLiteral("FileName"))});
    return rows;
}
