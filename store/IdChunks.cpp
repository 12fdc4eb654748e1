/*
 * Builds the 64 markers of one chunk and binds a slice of ids to them, padding unused places with
 * NoRow.
 */
#include "store/IdChunks.h"

#include "platform/Db.h"

#include <QStringList>

#include <algorithm>

namespace IdChunks {

QString Markers()
{
    QStringList marks;
    for (int i = 0; i < Size; ++i)
        marks.append(QStringLiteral(":I%1").arg(i));
    return marks.join(QStringLiteral(", "));
}

int Bind(DbQuery &query, const QList<int> &ids, int from, int end)
{
    // Example: 150 ids, from 128 gives end min(192, 150) = 150; places 22 to 63 get NoRow.
    end = std::min<int>(from + Size, end < 0 ? int(ids.size()) : end);
    for (int i = 0; i < Size; ++i)
        query.bind(QStringLiteral("I%1").arg(i), from + i < end ? ids[from + i] : NoRow);
    return end;
}

} // namespace IdChunks
