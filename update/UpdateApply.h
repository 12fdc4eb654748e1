#pragma once

#include "platform/Db.h"
#include "platform/VelmarError.h"
#include "update/PackageCommands.h"

#include <atomic>
#include <functional>

// A package was stopped part-way or refused; the fields say how far it got.
class UpdateStopped : public VelmarError {
public:
    enum class Why { Failed, Cancelled, Refused };
    UpdateStopped(Why why, int package, int applied, int total, int commandId, const QString &error)
        : VelmarError(error), why(why), Package(package), Applied(applied), Total(total), CommandId(commandId)
    {
    }
    Why why;
    int Package;
    int Applied;   // commands of the package committed, this run and earlier ones together
    int Total;     // commands of the package
    int CommandId; // IDDATAUPDATE of the command that failed or was refused
};

// Applies one restored package (table DATAUPDATE of Update) to the shared
// database Data, command by command in IDDATAUPDATE order, in steps: a
// command that changes metadata, or a COMMIT, ends a step, and each step is
// committed together with the record of how far the package got. A package
// stopped part-way goes on after its last committed command the next time;
// its last step records its number in LASTUPDATE.
class UpdateApplier {
public:
    UpdateApplier(const DbConnection &update, const DbConnection &data) : m_update(update), m_data(data) {}

    std::function<void(int done, int total)> Progress; // after each step (on the applying thread)
    const std::atomic<bool> *Cancelled = nullptr;      // asked before each command

    // Throws UpdateStopped; a lost connection or a failed commit comes as
    // UpdateStopped too, with what had been committed before.
    void apply(int updateNo);

private:
    void run(const PackageCommand &command, DbQuery &statement);
    bool cancelled() const { return Cancelled && Cancelled->load(); }

    const DbConnection &m_update;
    const DbConnection &m_data;
};
