/*
 * Resolves a document file name to its id as decimal text; when no DOKUMENTY row has that name,
 * the name comes back unchanged.
 */
#include "store/FileNameLinks.h"

QString GetDocIDByFileName(const QString &FileName, const DbConnection &Connection)
{
    DbQuery q(Connection);
    q.add(QStringLiteral("Select IDDokumenty from Dokumenty where FileName=:FILENAME;"));
    q.bindText(QStringLiteral("FILENAME"), FileName);
    q.open();
    // When several rows share the name, the first row the database returns decides the id.
    return q.eof() ? FileName : QString::number(q.asInt(QStringLiteral("IDDOKUMENTY")));
}
