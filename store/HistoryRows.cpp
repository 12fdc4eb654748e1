/*
 * Reads and writes HISTORIE rows of the shared database: the update list of one document, a stored
 * version and its update number, and the lists behind the update report pages. Ids and update
 * numbers are formatted into the statement text, while dates go as bound values. Every read opens
 * its query and copies the rows into plain structs before returning.
 */
#include "store/HistoryRows.h"

#include <QDateTime>

QList<HistoryListRow> ReadHistoryList(const DbConnection &connection, int DocID)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select Historie.IDHistorie, Historie.Aktualizace, Historie.Datumzmeny,Spravci.IDSpravci "
                         "From Historie "));
    q.add(QStringLiteral("Left Join Dokumenty on Dokumenty.IDDokumenty=Historie.IDDokumenty "));
    // Both joins are left joins, so a history row whose document or administrator is missing still
    // appears, with a null IDSPRAVCI.
    q.add(QStringLiteral("Left Join Spravci on Spravci.IDSpravci=Dokumenty.IDSpravci where Historie.IDDokumenty=%1")
              .arg(DocID));
    q.add(QStringLiteral(" order by Historie.aktualizace descending"));
    q.open();
    QList<HistoryListRow> rows;
    for (; !q.eof(); q.next())
        rows.append({q.asInt(QStringLiteral("IDHISTORIE")), q.asInt(QStringLiteral("AKTUALIZACE")),
                     q.asDate(QStringLiteral("DATUMZMENY")), q.asInt(QStringLiteral("IDSPRAVCI"))});
    return rows;
}

HistoryVersionRow ReadHistoryVersion(const DbConnection &connection, int HistoryID)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select h.PopisRTF, h.DATUMZMENY, h.Aktualizace from Historie as h"));
    q.add(QStringLiteral("where h.IdHistorie=%1").arg(HistoryID));
    q.open();
    // found is what tells callers whether the other fields come from a row at all.
    return {!q.eof(), q.asBytes(QStringLiteral("POPISRTF")), q.asDate(QStringLiteral("DATUMZMENY")),
            q.asInt(QStringLiteral("AKTUALIZACE"))};
}

int ReadHistoryUpdateNo(const DbConnection &connection, int HistoryID)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select h.AKTUALIZACE from Historie as h"));
    q.add(QStringLiteral("where h.IdHistorie=%1").arg(HistoryID));
    q.open();
    return q.asInt(QStringLiteral("AKTUALIZACE"));
}

void DeleteHistoryRow(const DbConnection &connection, int HistoryID)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Delete from Historie")).add(QStringLiteral("where IdHistorie=%1").arg(HistoryID));
    q.exec();
}

void InsertHistoryRecord(const DbConnection &connection, int DocID, int UpdateNo, const QDate &Today)
{
    DbQuery q(connection);
    // IDHISTORIE is not listed, so the database assigns it, and the caller gets no id back.
    q.add(QStringLiteral("INSERT INTO HISTORIE (IDDOKUMENTY,DATUMZMENY,AKTUALIZACE) Values (:DOC, :DATUM, :AKT)"));
    q.bind(QStringLiteral("DOC"), DocID).bindDate(QStringLiteral("DATUM"), Today).bind(QStringLiteral("AKT"), UpdateNo);
    q.exec();
}

QList<UpdateReportRow> ReadUpdateReport(const DbConnection &connection, UpdateReportKind Kind, int Act)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select IDSpravci,IDDokumenty, Nazev,FileName from Historie "));
    // USING joins on the common IDDokumenty column. A document appears once for each of its
    // history rows of the update.
    q.add(QStringLiteral("Left join Dokumenty Using (IDDokumenty) "));
    switch (Kind) {
    case UpdateReportKind::New:
        // New and Updated differ only in "not in" and "in". Example: a document with rows of
        // updates 3 and 5 is listed as new for Act 3 and as updated for Act 5.
        q.add(QStringLiteral("where Aktualizace=%1 and iddokumenty not in "
                             "(select iddokumenty from historie where aktualizace<%1)")
                  .arg(Act));
        break;
    case UpdateReportKind::Updated:
        q.add(QStringLiteral("where Aktualizace=%1 and iddokumenty in "
                             "(select iddokumenty from historie where aktualizace<%1)")
                  .arg(Act));
        break;
    // Smazano is read from the document's current row, so a document deleted later also shows on
    // an earlier update's page when it has a row of that update.
    case UpdateReportKind::Deleted: q.add(QStringLiteral("where Aktualizace=%1 and Smazano=1").arg(Act)); break;
    }
    q.open();
    QList<UpdateReportRow> rows;
    for (; !q.eof(); q.next())
        rows.append({q.asInt(QStringLiteral("IDDOKUMENTY")), q.asString(QStringLiteral("NAZEV")),
                     q.asString(QStringLiteral("FILENAME")), q.asInt(QStringLiteral("IDSPRAVCI"))});
    return rows;
}

QList<UpdateReportRow> ReadDocumentsChangedSince(const DbConnection &connection, const QDate &Since)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select Distinct Nazev,FileName, IdDokumenty from Dokumenty "));
    q.add(QStringLiteral("where zmeneno>=:SINCE"));
    // Since at midnight, so every change made on that day counts. IDSpravci stays 0 because this
    // statement does not read it.
    q.bind(QStringLiteral("SINCE"), QDateTime(Since, QTime(0, 0)));
    q.open();
    QList<UpdateReportRow> rows;
    for (; !q.eof(); q.next())
        rows.append({q.asInt(QStringLiteral("IDDOKUMENTY")), q.asString(QStringLiteral("NAZEV")),
                     q.asString(QStringLiteral("FILENAME")), 0});
    return rows;
}
