#include "store/DocumentRows.h"

// The statements that open a document and read the tree are prepared once
// per connection and run with the id bound: each is cheap to run but costly
// to prepare on a busy server. Outside a transaction of the caller's they run
// in one of their own that only reads, which costs the server no write.

namespace {

// The row's columns as both statements that read them name them.
void readRowColumns(const DbQuery &q, bool withPublicFlags, DocumentRow &row)
{
    row.FileName = q.asString(QStringLiteral("FILENAME"));
    row.IdSpravci = q.asInt(QStringLiteral("IDSPRAVCI"));
    row.IDTypDokumentu = q.asInt(QStringLiteral("IDTYPDOKUMENTU"));
    row.Smazano = q.asInt(QStringLiteral("SMAZANO")) != 0;
    row.FromNull = q.isNull(QStringLiteral("PLATNOSTOD"));
    row.PlatnostOD = q.asDate(QStringLiteral("PLATNOSTOD"));
    row.ToNull = q.isNull(QStringLiteral("PLATNOSTDO"));
    row.PlatnostDO = q.asDate(QStringLiteral("PLATNOSTDO"));
    row.Zmeneno = q.asDateTime(QStringLiteral("ZMENENO"));
    if (withPublicFlags) {
        row.HasPublicRow = !q.isNull(QStringLiteral("READONLY"));
        row.ReadOnly = q.asInt(QStringLiteral("READONLY")) != 0;
    }
}

// A body up to this many bytes comes inline with the row (a VARCHAR holds at most 32,765).
constexpr int kInlineBody = 32000;

QString documentToOpenStatement(bool withPublicFlags)
{
    // Each history row is the statement the open ran for it before, as a
    // derived table (the same plan, so the same row among equal numbers);
    // RDB$DATABASE keeps them when the document row is missing.
    const QString edge = QStringLiteral("(Select h.DatumZmeny, h.Aktualizace from Historie as h "
                                        "where h.IdDokumenty=:ID order by h.aktualizace %1 rows 1)");
    return QStringLiteral("Select d.IdDokumenty as FOUND, d.Smazano, d.FileName, d.PlatnostOD, d.PlatnostDO, "
                          "d.IdSpravci, d.IDTypDokumentu, d.Zmeneno, d.Nazev, "
                          "case when octet_length(d.RTF) <= %1 then cast(d.RTF as varchar(%1) character set octets) "
                          "end as RTFINLINE, "
                          "case when octet_length(d.RTF) > %1 then d.RTF end as RTF, "
                          "n.DatumZmeny as NEWESTDATE, n.Aktualizace as NEWESTNUMBER, "
                          "o.DatumZmeny as OLDESTDATE, o.Aktualizace as OLDESTNUMBER%2 "
                          "from RDB$DATABASE "
                          "left join Dokumenty as d on d.IdDokumenty=:ID%3 "
                          "left join %4 as n on 1=1 left join %5 as o on 1=1")
        .arg(kInlineBody)
        .arg(withPublicFlags ? QStringLiteral(", v.ReadOnly") : QString())
        .arg(withPublicFlags ? QStringLiteral(" left join Verejne as v on d.IDDokumenty=v.IDDokumenty") : QString())
        .arg(edge.arg(QStringLiteral("descending")), edge.arg(QStringLiteral("ascending")));
}

} // namespace

DocumentRow ReadDocumentRow(const DbConnection &connection, int DocID, bool withPublicFlags)
{
    static const QString shared = QStringLiteral(
        "Select d.Smazano,d.FileName, d.PlatnostOD, d.PlatnostDO, d.IdSpravci, "
        "d.IDTypDokumentu, d.Zmeneno from Dokumenty as d where d.IdDokumenty=:ID");
    static const QString withPublic = QStringLiteral(
        "Select d.Smazano,d.FileName, d.PlatnostOD, d.PlatnostDO, d.IdSpravci, "
        "d.IDTypDokumentu, d.Zmeneno, v.ReadOnly from Dokumenty as d "
        "Left join Verejne as v on d.IDDokumenty=v.IDDokumenty where d.IdDokumenty=:ID");
    DbKeptQuery q(connection, withPublicFlags ? withPublic : shared);
    q->setReadOnly().bind(QStringLiteral("ID"), DocID).open();
    DocumentRow row;
    row.found = !q->eof();
    readRowColumns(*q, withPublicFlags, row);
    return row;
}

DocumentToOpen ReadDocumentToOpen(const DbConnection &connection, int DocID, bool withPublicFlags)
{
    static const QString shared = documentToOpenStatement(false);
    static const QString withPublic = documentToOpenStatement(true);
    DbKeptQuery q(connection, withPublicFlags ? withPublic : shared);
    q->setReadOnly().bind(QStringLiteral("ID"), DocID).open();
    DocumentToOpen d;
    d.row.found = !q->isNull(QStringLiteral("FOUND"));
    readRowColumns(*q, withPublicFlags, d.row);
    d.newest = {q->asDate(QStringLiteral("NEWESTDATE")), q->asInt(QStringLiteral("NEWESTNUMBER"))};
    d.oldest = {q->asDate(QStringLiteral("OLDESTDATE")), q->asInt(QStringLiteral("OLDESTNUMBER"))};
    d.body.Nazev = q->asString(QStringLiteral("NAZEV"));
    d.body.RTF = q->asBytes(q->isNull(QStringLiteral("RTFINLINE")) ? QStringLiteral("RTF") : QStringLiteral("RTFINLINE"));
    if (d.body.RTF.isEmpty())
        d.body.RTF = QByteArray(); // as an empty body read through the blob calls
    d.body.Velikost = static_cast<int>(d.body.RTF.size());
    return d;
}

QByteArray ReadBodyOnly(const DbConnection &connection, int DocID)
{
    DbKeptQuery q(connection, QStringLiteral("Select RTF from Dokumenty where IdDokumenty=:ID"));
    q->setReadOnly().bind(QStringLiteral("ID"), DocID).open();
    return q->asBytes(QStringLiteral("RTF"));
}

namespace {
QList<TreeChildRow> readChildren(const DbConnection &connection, int ParentID, bool ordered)
{
    static const QString unordered = QStringLiteral("Select IDSTROM, NAZEV, IDDokumenty From STROM Where idPredka=:P");
    static const QString byPosition = unordered + QStringLiteral(" Order by Poradi");
    DbKeptQuery q(connection, ordered ? byPosition : unordered);
    q->setReadOnly().bind(QStringLiteral("P"), ParentID).open();
    QList<TreeChildRow> rows;
    for (; !q->eof(); q->next())
        rows.append({q->asInt(QStringLiteral("IDSTROM")), q->asString(QStringLiteral("NAZEV")),
                     q->asInt(QStringLiteral("IDDOKUMENTY"))});
    return rows;
}
} // namespace

QList<TreeChildRow> ReadTreeChildren(const DbConnection &connection, int ParentID)
{
    return readChildren(connection, ParentID, true);
}

QList<TreeChildRow> ReadTreeSiblings(const DbConnection &connection, int ParentID)
{
    return readChildren(connection, ParentID, false);
}

QList<TreeLevelRow> ReadTreeLevel(const DbConnection &connection, int ParentID)
{
    // Whether a child exists, not how many: counting would visit every grandchild.
    DbKeptQuery q(connection, QStringLiteral("Select s.IDSTROM, s.NAZEV, s.IDDokumenty, s.Poradi, "
                                             "iif(exists(Select 1 from STROM c where c.IdPredka = s.IDSTROM), 1, 0) "
                                             "as Pocet From STROM s Where s.IDPREDKA=:P"));
    q->setReadOnly().bind(QStringLiteral("P"), ParentID).open();
    QList<TreeLevelRow> rows;
    for (; !q->eof(); q->next())
        rows.append({q->asInt(QStringLiteral("IDSTROM")), q->asString(QStringLiteral("NAZEV")),
                     q->asInt(QStringLiteral("IDDOKUMENTY")), q->asInt(QStringLiteral("PORADI")),
                     q->asInt(QStringLiteral("POCET")) != 0});
    return rows;
}
