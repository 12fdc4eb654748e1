#pragma once

#include "platform/Db.h"


// Counts over the update history (HISTORIE) of the shared database.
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
