/*
 * Holds the update lock on row 1 of UPDATELOCK through a connection of its own. acquire() copies
 * the connection settings, connects, and repeats the row's UPDATE until it succeeds, is cancelled,
 * or fails some other way. release() rolls the open transaction back and disconnects, and the
 * destructor calls release().
 */
#include "update/UpdateLock.h"

UpdateLock::UpdateLock(const QString &connectionName) : m_connection(connectionName) {}

UpdateLock::~UpdateLock() { release(); }

bool UpdateLock::acquire(const DbConnection &settings, const std::function<void()> &waiting,
                         const std::function<bool()> &cancelled)
{
    if (m_held)
        return true;
    m_connection.HostName = settings.HostName;
    m_connection.Database = settings.Database;
    m_connection.User = settings.User;
    m_connection.Password = settings.Password;
    m_connection.Protocol = settings.Protocol;
    m_connection.Connect();
    bool told = false;
    for (;;) {
        if (cancelled())
            break;
        m_connection.StartTransaction(1);
        try {
            DbQuery q(m_connection);
            q.setSql("UPDATE UPDATELOCK SET ZACATEK = CURRENT_TIMESTAMP WHERE ID = 1");
            q.exec();
            // The transaction stays open: holding the changed row is the lock.
            m_held = true;
            return true;
        } catch (const DbConflictError &) {
            m_connection.Rollback();
            if (!told && waiting)
                waiting();
            told = true;
        } catch (const DbCancelledError &) {
            // A wait interrupted through cancel() ends the loop just like a cancel request.
            m_connection.Rollback();
            break;
        } catch (...) {
            m_connection.Rollback();
            throw;
        }
    }
    // Reached only by cancellation, with no transaction left open, so the connection is simply
    // closed.
    m_connection.Disconnect();
    return false;
}

void UpdateLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    m_connection.Rollback(); // the row was only held, never meant to change
    m_connection.Disconnect();
}
