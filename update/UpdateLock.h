#pragma once

#include "platform/Db.h"

#include <atomic>
#include <functional>

// One workstation at a time: the holder keeps the row of UPDATELOCK changed
// in a transaction it leaves open until release(). Another workstation's
// change of that row waits, so it sees the lock; and since an open
// transaction ends with its attachment, a workstation that crashes or loses
// the network never leaves the lock behind.
class UpdateLock {
public:
    explicit UpdateLock(const QString &connectionName);
    ~UpdateLock();

    // Opens its own connection like Settings, then waits for the row.
    // Waiting is called (once) when another workstation holds it; Cancelled
    // is asked about once a second. False when cancelled while waiting.
    bool acquire(const DbConnection &settings, const std::function<void()> &waiting,
                 const std::function<bool()> &cancelled);
    void release();
    bool held() const { return m_held; }
    // From any thread: stops a wait at once.
    void cancel() const { m_connection.Cancel(); }

private:
    DbConnection m_connection;
    bool m_held = false;
};
