#pragma once

#include "store/DocumentRows.h"
#include "store/TreePaths.h"

#include <QString>

#include <optional>

class DbConnection;
class TDocInfo_;

// What opening a stored document reads from its database, kept apart from the
// record until every statement has succeeded.
struct LoadedDocument {
    DocumentRow row;
    HistoryEdge newest;
    HistoryEdge oldest;
    DocumentBodyRow body;
    TTaglist paths; // every tree path to the document; fIndex: the one of StromId

    // The row, the newest and the oldest history entry, the body and the tree
    // paths, read together (DbReadTogether).
    static LoadedDocument Read(const DbConnection &connection, int DocID, bool userDatabase, int StromId);
    // Fills the record; its UserDoc flag changes only when UserDoc is given.
    void ApplyTo(TDocInfo_ &info, int DocID, const QString &Database, std::optional<bool> UserDoc) const;
};
