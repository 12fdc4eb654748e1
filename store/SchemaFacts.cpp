/*
 * Caches a yes/no answer about a database's schema under a mutex, keyed by fact, host and database
 * file. Each fact is asked once, until Forget clears them all.
 */
#include "store/SchemaFacts.h"

#include "platform/Db.h"

#include <QHash>
#include <QMutex>

namespace {

QMutex knownLock;
QHash<QString, bool> known; // by fact, host and database file

} // namespace

bool SchemaFacts::Known(const DbConnection &connection, const QString &fact, const std::function<bool()> &ask)
{
    const QString key = fact + '|' + connection.HostName + '|' + connection.Database;
    {
        const QMutexLocker lock(&knownLock);
        if (const auto it = known.constFind(key); it != known.constEnd())
            return *it;
    }
    // ask runs outside the lock, so two threads may both ask the same fact. The later insert
    // simply overwrites the earlier one.
    const bool present = ask();
    const QMutexLocker lock(&knownLock);
    known.insert(key, present);
    return present;
}

void SchemaFacts::Forget()
{
    const QMutexLocker lock(&knownLock);
    known.clear();
}
