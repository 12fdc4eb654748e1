#include "store/DocumentRows.h"

// The statements that open a document are prepared once per connection and
// run with the id bound: an open is several statements, each cheap to run
// but costly to prepare on a busy server.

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
    q->bind(QStringLiteral("ID"), DocID).open();
    DocumentRow row;
    row.found = !q->eof();
    row.FileName = q->asString(QStringLiteral("FILENAME"));
    row.IdSpravci = q->asInt(QStringLiteral("IDSPRAVCI"));
    row.IDTypDokumentu = q->asInt(QStringLiteral("IDTYPDOKUMENTU"));
    row.Smazano = q->asInt(QStringLiteral("SMAZANO")) != 0;
    row.FromNull = q->isNull(QStringLiteral("PLATNOSTOD"));
    row.PlatnostOD = q->asDate(QStringLiteral("PLATNOSTOD"));
    row.ToNull = q->isNull(QStringLiteral("PLATNOSTDO"));
    row.PlatnostDO = q->asDate(QStringLiteral("PLATNOSTDO"));
    row.Zmeneno = q->asDateTime(QStringLiteral("ZMENENO"));
    if (withPublicFlags) {
        row.HasPublicRow = !q->isNull(QStringLiteral("READONLY"));
        row.ReadOnly = q->asInt(QStringLiteral("READONLY")) != 0;
    }
    return row;
}

HistoryEdge ReadHistoryEdge(const DbConnection &connection, int DocID, bool newest)
{
    static const QString text = QStringLiteral(
        "Select h.DatumZmeny, h.Aktualizace from Historie as h where h.IdDokumenty=:ID order by h.aktualizace %1 rows 1");
    static const QString newestFirst = text.arg(QStringLiteral("descending"));
    static const QString oldestFirst = text.arg(QStringLiteral("ascending"));
    DbKeptQuery q(connection, newest ? newestFirst : oldestFirst);
    q->bind(QStringLiteral("ID"), DocID).open();
    return {q->asDate(QStringLiteral("DATUMZMENY")), q->asInt(QStringLiteral("AKTUALIZACE"))};
}

DocumentBodyRow ReadDocumentBody(const DbConnection &connection, int DocID)
{
    DbKeptQuery q(connection, QStringLiteral("Select d.Nazev, d.RTF, char_length(d.rtf) as velikost "
                                             "from Dokumenty as d where d.IdDokumenty=:ID"));
    q->bind(QStringLiteral("ID"), DocID).open();
    return {q->asString(QStringLiteral("NAZEV")), q->asBytes(QStringLiteral("RTF")),
            q->asInt(QStringLiteral("VELIKOST"))};
}

QByteArray ReadBodyOnly(const DbConnection &connection, int DocID)
{
    DbKeptQuery q(connection, QStringLiteral("Select RTF from Dokumenty where IdDokumenty=:ID"));
    q->bind(QStringLiteral("ID"), DocID).open();
    return q->asBytes(QStringLiteral("RTF"));
}

namespace {
QList<TreeChildRow> readChildren(const DbConnection &connection, int ParentID, bool ordered)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select IDSTROM, NAZEV, IDDokumenty From STROM Where idPredka=%1").arg(ParentID));
    q.add(ordered ? QStringLiteral(" Order by Poradi;") : QStringLiteral(";"));
    q.open();
    QList<TreeChildRow> rows;
    for (; !q.eof(); q.next())
        rows.append({q.asInt(QStringLiteral("IDSTROM")), q.asString(QStringLiteral("NAZEV")),
                     q.asInt(QStringLiteral("IDDOKUMENTY"))});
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
    DbQuery q(connection);
    q.add(QStringLiteral("Select s.IDSTROM, s.NAZEV, s.IDDokumenty, s.Poradi,"));
    // Whether a child exists, not how many: counting would visit every grandchild.
    q.add(QStringLiteral(" iif(exists(Select 1 from STROM c where c.IdPredka = s.IDSTROM), 1, 0) as Pocet"));
    q.add(QStringLiteral("From STROM s Where s.IDPREDKA=%1;").arg(ParentID));
    q.open();
    QList<TreeLevelRow> rows;
    for (; !q.eof(); q.next())
        rows.append({q.asInt(QStringLiteral("IDSTROM")), q.asString(QStringLiteral("NAZEV")),
                     q.asInt(QStringLiteral("IDDOKUMENTY")), q.asInt(QStringLiteral("PORADI")),
                     q.asInt(QStringLiteral("POCET")) != 0});
    return rows;
}
