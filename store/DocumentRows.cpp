#include "store/DocumentRows.h"

DocumentRow ReadDocumentRow(const DbConnection &connection, int DocID, bool withPublicFlags)
{
    DbQuery q(connection);
    if (withPublicFlags) {
        q.add(QStringLiteral("Select d.Smazano,d.FileName, d.PlatnostOD, d.PlatnostDO, d.IdSpravci, "
                             "d.IDTypDokumentu, d.Zmeneno, v.ReadOnly from Dokumenty as d "));
        q.add(QStringLiteral("Left join Verejne as v on d.IDDokumenty=v.IDDokumenty"));
    } else {
        q.add(QStringLiteral("Select d.Smazano,d.FileName, d.PlatnostOD, d.PlatnostDO, d.IdSpravci, "
                             "d.IDTypDokumentu, d.Zmeneno from Dokumenty as d "));
    }
    q.add(QStringLiteral("where d.IdDokumenty=%1").arg(DocID)).add(QStringLiteral(";"));
    q.open();
    DocumentRow row;
    row.found = !q.eof();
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
    return row;
}

HistoryEdge ReadHistoryEdge(const DbConnection &connection, int DocID, bool newest)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select h.DatumZmeny, h.Aktualizace from Historie as h "));
    q.add(QStringLiteral("where h.IdDokumenty=%1 order by h.aktualizace %2 rows 1")
              .arg(DocID)
              .arg(newest ? QStringLiteral("descending") : QStringLiteral("ascending")));
    q.add(QStringLiteral(";"));
    q.open();
    return {q.asDate(QStringLiteral("DATUMZMENY")), q.asInt(QStringLiteral("AKTUALIZACE"))};
}

DocumentBodyRow ReadDocumentBody(const DbConnection &connection, int DocID)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select d.Nazev, d.RTF, char_length(d.rtf) as velikost from Dokumenty as d "));
    q.add(QStringLiteral("where d.IdDokumenty=%1").arg(DocID)).add(QStringLiteral(";"));
    q.open();
    return {q.asString(QStringLiteral("NAZEV")), q.asBytes(QStringLiteral("RTF")), q.asInt(QStringLiteral("VELIKOST"))};
}

QByteArray ReadBodyOnly(const DbConnection &connection, int DocID)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select RTF from Dokumenty ")).add(QStringLiteral("where IdDokumenty=%1").arg(DocID));
    q.add(QStringLiteral(";"));
    q.open();
    return q.asBytes(QStringLiteral("RTF"));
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
