#pragma once

#include "platform/Db.h"

#include <QList>
#include <QString>

// Counts and lists over the update history (HISTORIE) of the shared database.
// The counts are of history rows: a document with two rows of one update counts twice.

// The highest update number among history rows of documents not marked deleted; 0 when none.
int ReadMaxUpdateNumber(const DbConnection &connection);
// History rows of update Act.
int CountUpdateRows(const DbConnection &connection, int Act);
// History rows of update Act whose document has no row of an earlier update.
int CountNewUpdateRows(const DbConnection &connection, int Act);
// Deleted documents with a history row of update Act.
int CountDeletedUpdateRows(const DbConnection &connection, int Act);
// History rows of one document.
int CountDocumentHistoryRows(const DbConnection &connection, int IDDoc);

enum class UpdateListKind {
    New,     // first history row in that update
    Updated, // a row in that update and an earlier one
    Deleted, // deleted, with a row in that update
};

struct UpdateDocumentRow {
    int IDSpravci = 0; // 0 when the document has no administrator
    int IDDokumenty = 0;
    QString Nazev;
    QString FileName;
};

// One row per history row of update Act of the kind, in the order the database gives them.
QList<UpdateDocumentRow> ReadUpdateDocuments(const DbConnection &connection, UpdateListKind Kind, int Act);
