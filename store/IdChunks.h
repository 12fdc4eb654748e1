#pragma once

#include <QList>
#include <QString>

class DbQuery;

// Statements over many rows by id: the ids travel as a fixed number of bound
// values ":I0" ... so one prepared statement serves every chunk.
namespace IdChunks {

constexpr int Size = 64;

// ":I0, :I1, ..." for one chunk.
QString Markers();
// Binds ids[from ...] (at most up to end, when given) to one chunk; places
// after the last id repeat it, which adds no row. Returns the index after the
// chunk's last id.
int Bind(DbQuery &query, const QList<int> &ids, int from, int end = -1);

} // namespace IdChunks
