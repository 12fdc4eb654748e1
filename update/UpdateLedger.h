#pragma once

#include "platform/Db.h"

// What the shared database records about updates:
// - LASTUPDATE.VERZE, the number of the last package applied (the column is
//   added when missing; NULL or no row reads as 0);
// - UPDATEPROGRESS, for a package applied part-way, the IDDATAUPDATE of its
//   last command committed, so the next run goes on right after it;
// - UPDATELOCK, the row a workstation holds while it applies packages.
// The two tables are created when a database lacks them.
class UpdateLedger {
public:
    explicit UpdateLedger(const DbConnection &data) : m_data(data) {}

    // Adds what is missing; each change is committed on its own. Safe when
    // two workstations do it at once.
    void prepare();

    int version() const;
    // IDDATAUPDATE of Package's last committed command, 0 when none.
    int resumeAfter(int package) const;

    // Inside the step's own transaction, so the record and the step are kept together.
    void recordStep(int package, int commandId);
    // Inside the package's last step: its number into LASTUPDATE, its progress gone.
    void recordDone(int package);

private:
    bool hasColumn(const QString &table, const QString &column) const;
    bool hasTable(const QString &table) const;
    void create(const QString &table, const QString &ddl);

    const DbConnection &m_data;
};
