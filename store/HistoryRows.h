#pragma once

#include "platform/Db.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// The statements on HISTORIE of the shared database behind a document's update
// overview, its stored versions and the update report pages. Numbers are
// inlined as numbers; texts and dates travel as bound values.

// One row of a document's update overview.
struct HistoryListRow {
    int IDHistorie = 0;
    int Aktualizace = 0;
    QDate DatumZmeny;
    int IDSpravci = 0; // the document's administrator, the same on every row
};

// The stored description of one history row.
struct HistoryVersionRow {
    bool found = false;
    QByteArray PopisRTF;
    QDate DatumZmeny;
    int Aktualizace = 0;
};

// One document listed on an update report page.
struct UpdateReportRow {
    int IDDokumenty = 0;
    QString Nazev;
    QString FileName;
    int IDSpravci = 0; // 0 when the document has none
};

enum class UpdateReportKind {
    New,     // first history row belongs to the update
    Updated, // a row of the update and an earlier one
    Deleted, // a row of the update and the document is marked deleted
};

// The history rows of DocID, newest update first.
QList<HistoryListRow> ReadHistoryList(const DbConnection &connection, int DocID);
HistoryVersionRow ReadHistoryVersion(const DbConnection &connection, int HistoryID);
// The update number of a history row; 0 when there is no such row.
int ReadHistoryUpdateNo(const DbConnection &connection, int HistoryID);
void DeleteHistoryRow(const DbConnection &connection, int HistoryID);
// A new row of UpdateNo for DocID dated Today; the database gives its id.
void InsertHistoryRecord(const DbConnection &connection, int DocID, int UpdateNo, const QDate &Today);
// Documents with history rows of update Act, once per such row, in database order.
QList<UpdateReportRow> ReadUpdateReport(const DbConnection &connection, UpdateReportKind Kind, int Act);
// Documents whose row changed at or after the start of Since.
QList<UpdateReportRow> ReadDocumentsChangedSince(const DbConnection &connection, const QDate &Since);
