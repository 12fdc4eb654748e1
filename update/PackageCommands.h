#pragma once

#include "platform/Db.h"

#include <QList>
#include <QString>

// One SQL command of a restored package, in the order of application.
struct PackageCommand {
    enum class Kind {
        Statement, // runs on the shared database
        StepEnd,   // COMMIT: what ran before it is committed, nothing runs
        Refused,   // controls transactions itself (ROLLBACK, SET TRANSACTION,
                   // savepoints, autonomous transactions): the package is not applied
    };
    int Id = 0; // IDDATAUPDATE
    QString Sql;
    Kind kind = Kind::Statement;

    // Decided from the text alone, words inside literals and comments aside:
    // a package is checked whole before any of it runs, when the tables its
    // later commands use may not exist yet.
    static Kind classify(const QString &sql);
};

// The commands of the package database Update (table DATAUPDATE) in
// IDDATAUPDATE order, read in one read-only transaction.
QList<PackageCommand> ReadPackageCommands(const DbConnection &update);
