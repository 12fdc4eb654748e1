#include "store/SizeColumn.h"

#include "platform/Db.h"

#include <QHash>
#include <QMutex>

namespace {

QMutex knownLock;
QHash<QString, bool> known; // by host and database file

QString keyOf(const DbConnection &connection) { return connection.HostName + '|' + connection.Database; }

} // namespace

bool TSizeColumn::Present(const DbConnection &connection)
{
    const QString key = keyOf(connection);
    {
        const QMutexLocker lock(&knownLock);
        if (const auto it = known.constFind(key); it != known.constEnd())
            return *it;
    }
    DbQuery q(connection);
    q.add(QStringLiteral("select count(*) as N from RDB$RELATION_FIELDS "
                         "where RDB$RELATION_NAME = 'DOKUMENTY' and RDB$FIELD_NAME = 'VELIKOST'"));
    q.open();
    const bool present = q.asInt(QStringLiteral("N")) > 0;
    const QMutexLocker lock(&knownLock);
    known.insert(key, present);
    return present;
}

QString TSizeColumn::Expression(const DbConnection &connection)
{
    // A row the upgrade has not filled yet still gives its body's length.
    return Present(connection) ? QStringLiteral("coalesce(d.velikost, char_length(d.rtf))")
                               : QStringLiteral("char_length(d.rtf)");
}

void TSizeColumn::Forget()
{
    const QMutexLocker lock(&knownLock);
    known.clear();
}
