#pragma once

class DbConnection;

// Whether the shared database has the indexes its list is read in order by
// (tools/sql/list-order-index.sql, DocListQuery's keys), all of them active.
// Without them the list is read in the engine's own order and sorted in
// the program, as before they came.
class TListOrderIndexes {
public:
    static bool Present(const DbConnection &connection);
};
