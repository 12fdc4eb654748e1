#include "store/CheckPointDocuments.h"

QList<CheckPointDocumentRow> ReadCheckPointDocuments(const DbConnection &connection)
{
    DbQuery q(connection);
    q.add(QStringLiteral("Select d.FileName, spravci.Prijmeni, d.idDokumenty From Dokumenty as d "));
    q.add(QStringLiteral("left join Spravci on d.idSpravci=spravci.idSpravci "));
    q.add(QStringLiteral("where d.smazano=0 "));
    q.add(QStringLiteral(";"));
    QList<CheckPointDocumentRow> rows;
    for (q.open(); !q.eof(); q.next())
        rows.append({q.asString(QStringLiteral("FILENAME")), q.asString(QStringLiteral("PRIJMENI")),
                     q.asInt(QStringLiteral("IDDOKUMENTY"))});
    return rows;
}
