#pragma once

#include <QString>

class DbConnection;

// The document size of the lists: char_length of the body, which the database
// keeps in DOKUMENTY.VELIKOST (tools/sql/size-column.sql). A database made
// before that column computes it from the body instead, with the same numbers.
class TSizeColumn {
public:
    // Whether the connection's database has the column (asked once per database).
    static bool Present(const DbConnection &connection);
    // The size as a list statement selects it for the document alias "d".
    static QString Expression(const DbConnection &connection);
    // Forgets what Present found (after a database's schema was changed).
    static void Forget();
};
