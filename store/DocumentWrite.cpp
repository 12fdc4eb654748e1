/*
 * Writes DOKUMENTY, VEREJNE and HISTORIE rows when documents are created, saved, published,
 * unpublished and soft-deleted, each write as one statement on the given connection. A save locks
 * the row with LockDocumentRow and compares its ZMENENO, then writes the row with
 * UpdateDocumentRow in the same transaction; these two keep their prepared statement through
 * DbKeptQuery. UpdateDocumentRow, MarkDocumentRowDeleted and UpdateHistoryRow check rowsAffected
 * and throw DatabaseError when their row is gone; WritePublicFlag and InsertNewDocument do not
 * check.
 */
#include "store/DocumentWrite.h"

#include "platform/VelmarError.h"


namespace {

// A null QVariant that still carries the QDate type, so the parameter is bound as a date holding
// null rather than as an untyped null.
QVariant dateValue(bool isNull, const QDate &date)
{
    return isNull ? QVariant(QMetaType::fromType<QDate>()) : QVariant(date);
}

// The column never receives an empty text.
QString storedPlainText(const QString &text) { return text.isEmpty() ? QStringLiteral(" ") : text; }

// Zero affected rows means the WHERE clause matched nothing: the id was deleted or never existed.
// Throwing here keeps the caller from treating the write as done.
void requireRowWritten(const DbQuery &query, const QString &what, int id)
{
    if (query.rowsAffected() == 0)
        throw DatabaseError(QStringLiteral("%1 %2 was not found; nothing was written.").arg(what).arg(id));
}

} // namespace

QDateTime LockDocumentRow(const DbConnection &connection, int DocID)
{
    // Prepared once: the lock is held until the save commits, so every round trip in between counts.
    DbKeptQuery q(connection, QStringLiteral("select ZMENENO from DOKUMENTY where IDDOKUMENTY = :ID with lock"));
    // Firebird's "with lock" takes a row lock that lasts until the transaction ends, so no other
    // transaction can write the row between this check and the save's update.
    q->bind(QStringLiteral("ID"), DocID).open();
    return q->asDateTime(QStringLiteral("ZMENENO"));
}

int InsertNewDocument(const DbConnection &connection, const QString &FileName, const QString &Nazev, int ManagerID,
                      const QDate &Today)
{
    int id = 0;
    {
        DbQuery gen(connection);
        // The id is drawn from the generator before the insert, so it can be returned without
        // reading the row back. A Firebird generator does not roll back, so an insert that fails
        // afterwards leaves a gap in the ids.
        gen.setSql(QStringLiteral("select GEN_ID(GEN_DOKUMENTY_ID, 1) as ID from RDB$DATABASE"));
        gen.open();
        id = gen.asInt(QStringLiteral("ID"));
    }
    DbQuery insert(connection);
    insert.add(QStringLiteral("INSERT INTO DOKUMENTY (IDDOKUMENTY, FILENAME, Nazev, IdTypDokumentu, idSpravci, "
                              "smazano, PlatnostOd)"));
    // The type 1 and smazano 0 are literals. PlatnostDo is not listed, so it takes the column's
    // default (null unless the schema sets one).
    insert.add(QStringLiteral("Values (:ID, :FILENAME, :NAZEV, 1, :SPRAVCE, 0, :OD)"));
    insert.bind(QStringLiteral("ID"), id)
        .bindText(QStringLiteral("FILENAME"), FileName)
        .bindText(QStringLiteral("NAZEV"), Nazev)
        .bind(QStringLiteral("SPRAVCE"), ManagerID)
        .bind(QStringLiteral("OD"), Today);
    insert.exec();
    return id;
}

void UpdateDocumentRow(const DbConnection &connection, int DocID, const DocumentContent &Content, bool ClearDeleted)
{
    // %1 receives either nothing or the Smazano assignment. Both texts are built once as statics,
    // so each kept statement sees identical SQL on every call.
    static const QString update = QStringLiteral("UPDATE DOKUMENTY SET\n"
                                                 "RTF=:ARVF, PLAINTEXT=:ATEXT,\n"
                                                 "Nazev=:NAZEV, FileName=:FILENAME, IdSpravci=:SPRAVCE,\n"
                                                 "%1PlatnostOD=:OD, PlatnostDo=:DO\n"
                                                 "WHERE IDDOKUMENTY=:ID");
    static const QString keepDeleted = update.arg(QString());
    static const QString clearDeleted = update.arg(QStringLiteral("Smazano=0,\n"));
    DbKeptQuery kept(connection, ClearDeleted ? clearDeleted : keepDeleted); // prepared once, as the row's lock
    DbQuery &q = *kept;
    // The body is bound as a blob. Example: with FromNull false and ToNull true, PlatnostOD gets
    // the date and PlatnostDo gets a typed null.
    q.bindBlob(QStringLiteral("ARVF"), Content.Body)
        .bindText(QStringLiteral("ATEXT"), storedPlainText(Content.PlainText))
        .bindText(QStringLiteral("NAZEV"), Content.Nazev)
        .bindText(QStringLiteral("FILENAME"), Content.FileName)
        .bind(QStringLiteral("SPRAVCE"), Content.IdSpravci)
        .bind(QStringLiteral("OD"), dateValue(Content.FromNull, Content.PlatnostOD))
        .bind(QStringLiteral("DO"), dateValue(Content.ToNull, Content.PlatnostDO))
        .bind(QStringLiteral("ID"), DocID);
    q.exec();
    requireRowWritten(q, QStringLiteral("Document"), DocID);
}

void WritePublicFlag(const DbConnection &connection, int DocID, bool Shared, bool ReadOnly)
{
    DbQuery q(connection);
    if (Shared) {
        // Update Or Insert ... Matching makes an upsert keyed on IdDokumenty: sharing an already
        // shared document again only changes ReadOnly and adds no second row.
        q.add(QStringLiteral("Update Or Insert InTo Verejne (IDDokumenty, ReadOnly) values (:ID, :RO) "
                             "Matching (IdDokumenty)"));
        q.bind(QStringLiteral("RO"), ReadOnly ? 1 : 0);
    } else {
        // Unsharing a document that has no VEREJNE row deletes nothing and raises no error.
        q.add(QStringLiteral("Delete from Verejne where IDDokumenty=:ID"));
    }
    q.bind(QStringLiteral("ID"), DocID);
    q.exec();
}

void MarkDocumentRowDeleted(const DbConnection &connection, int DocID, const QDate &Today)
{
    DbQuery q(connection);
    q.add(QStringLiteral("UPDATE DOKUMENTY SET"));
    // The row itself stays. Setting PlatnostDo to Today ends the document's validity on the day it
    // is deleted.
    q.add(QStringLiteral("Smazano=1, PlatnostDo=:DO"));
    q.add(QStringLiteral("where IDDokumenty=:ID"));
    q.bind(QStringLiteral("DO"), Today).bind(QStringLiteral("ID"), DocID);
    q.exec();
    requireRowWritten(q, QStringLiteral("Document"), DocID);
}

void UpdateHistoryRow(const DbConnection &connection, int HistoryID, const QByteArray &Body, const QString &PlainText)
{
    DbQuery q(connection);
    q.add(QStringLiteral("UPDATE Historie SET"));
    // Only the two description columns change. The plain text gets the same single-space
    // substitute as PLAINTEXT in DOKUMENTY.
    q.add(QStringLiteral("POPISRTF=:ARVF, POPISTEXT=:ATEXT"));
    q.add(QStringLiteral("WHERE IDHistorie=:ID"));
    q.bindBlob(QStringLiteral("ARVF"), Body)
        .bindText(QStringLiteral("ATEXT"), storedPlainText(PlainText))
        .bind(QStringLiteral("ID"), HistoryID);
    q.exec();
    requireRowWritten(q, QStringLiteral("History record"), HistoryID);
}
