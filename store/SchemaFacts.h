#pragma once

#include <QString>

#include <functional>

class DbConnection;

// What a database's schema has (a column, an index), asked once per
// database (host and file) and kept: the program asks before each list read.
namespace SchemaFacts {
// fact names what is asked; ask finds it out on connection.
bool Known(const DbConnection &connection, const QString &fact, const std::function<bool()> &ask);
// Forgets every fact (after a database's schema was changed).
void Forget();
} // namespace SchemaFacts
