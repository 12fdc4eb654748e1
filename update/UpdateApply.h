#pragma once

#include "platform/Db.h"
#include "platform/VelmarError.h"

#include <functional>

// The update was stopped by its user.
class UpdateCancelled : public VelmarError {
public:
    UpdateCancelled() : VelmarError(QStringLiteral("cancelled")) {}
};

// The shared database's update number, LASTUPDATE.VERZE: the column is added
// when the table lacks it; NULL or no row reads as 0.
int ReadDataVersion(const DbConnection &data);

// Applies one restored package (table DATAUPDATE of Update) to the shared
// database Data: its commands in IDDATAUPDATE order, then its number into
// LASTUPDATE, all in one transaction, so a package is applied whole or not at all.
class UpdateApplier {
public:
    UpdateApplier(const DbConnection &update, DbConnection &data) : m_update(update), m_data(data) {}

    std::function<void(int done, int total)> Progress; // after each command (events may run here)
    std::function<bool()> Cancelled;                   // asked before each command

    // Throws DatabaseError or UpdateCancelled; the shared database is then as before.
    void apply(int updateNo);

private:
    struct Command {
        int id = 0;
        QString sql;
    };
    QList<Command> readCommands() const;
    void run(const Command &command);
    void recordVersion(int updateNo);

    const DbConnection &m_update;
    DbConnection &m_data;
};
