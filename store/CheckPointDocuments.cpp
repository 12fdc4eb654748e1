#include "store/CheckPointDocuments.h"

QList<CheckPointDocumentRow> ReadCheckPointDocuments(const DbConnection &connection)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select d.FileName, spravci.Prijmeni, d.idDokumenty From Dokumenty as d "));
    q.add(QStringLiteral("left join Spravci on d.idSpravci=spravci.idSpravci "));
    // Ids below 1 are the program's own pages (folder-page template, favourites and history pages): never link targets.
    q.add(QStringLiteral("where d.smazano=0 and d.idDokumenty > 0 "));
    q.add(QStringLiteral(";"));
    QList<CheckPointDocumentRow> rows;
    for (q.open(); !q.eof(); q.next())
        rows.append({q.asString(QStringLiteral("FILENAME")), q.asString(QStringLiteral("PRIJMENI")),
                     q.asInt(QStringLiteral("IDDOKUMENTY"))});
    return rows;
}
