#pragma once

#include "platform/Db.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// The statements that write, mark deleted and publish documents. Every text and
// date travels as a bound value; each throws DatabaseError when the database
// refuses it or when the row it must change is not there.

// Characters the typed text columns of DOKUMENTY hold (edit fields stop there;
// a longer text is refused by the database layer, never cut).
namespace DocumentColumns {
constexpr int Nazev = 1000, FileName = 500;
}

// The columns a save writes into a DOKUMENTY row.
struct DocumentContent {
    QString Nazev;
    QString FileName;
    int IdSpravci = 0;
    bool FromNull = true;
    QDate PlatnostOD;
    bool ToNull = true;
    QDate PlatnostDO;
    QByteArray Body;   // RTF
    QString PlainText; // PLAINTEXT; an empty text is stored as one space
};

// The ZMENENO of row DocID, with the row locked until the transaction ends
// (a save checks it against the one it loaded); ZeroDate() when there is no row.
QDateTime LockDocumentRow(const DbConnection &connection, int DocID);

// A new DOKUMENTY row (type 1, not deleted, valid from Today) with an id from
// GEN_DOKUMENTY_ID; returns that id.
int InsertNewDocument(const DbConnection &connection, const QString &FileName, const QString &Nazev, int ManagerID,
                      const QDate &Today);
// Writes body, texts, administrator and dates of row DocID; ClearDeleted also
// sets Smazano to 0 (a save of a shared document).
void UpdateDocumentRow(const DbConnection &connection, int DocID, const DocumentContent &Content, bool ClearDeleted);
// The VEREJNE row of a user document: written when Shared, removed otherwise.
void WritePublicFlag(const DbConnection &connection, int DocID, bool Shared, bool ReadOnly);
// Soft delete: the row stays, Smazano 1, valid until Today.
void MarkDocumentRowDeleted(const DbConnection &connection, int DocID, const QDate &Today);
// The description of a HISTORIE row (POPISRTF, POPISTEXT); the row keeps its
// document, update number and date.
void UpdateHistoryRow(const DbConnection &connection, int HistoryID, const QByteArray &Body, const QString &PlainText);
