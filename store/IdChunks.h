#pragma once

#include <QList>
#include <QString>

#include <limits>

class DbQuery;

// Statements over many rows by id: the ids travel as a fixed number of bound
// values ":I0" ... so one prepared statement serves every chunk.
namespace IdChunks {

constexpr int Size = 64;

// ":I0, :I1, ..." for one chunk.
QString Markers();
// An id no row has: generated ids count up from 1, and the few rows made by
// hand (the roots' 0, the favourites' and history's pages -1 and -2) stay
// near 0.
constexpr int NoRow = std::numeric_limits<int>::min();

// Binds ids[from ...] (at most up to end, when given) to one chunk; places
// after the last id get NoRow (a repeated id would be looked up, and a
// repeated parent counted, once more by the engine for each repeat). Returns
// the index after the chunk's last id.
int Bind(DbQuery &query, const QList<int> &ids, int from, int end = -1);

} // namespace IdChunks
