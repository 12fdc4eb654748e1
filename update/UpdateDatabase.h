#pragma once

#include "update/ToolProcess.h"
#include "update/UpdateSettings.h"

#include <QString>

// The database one package is restored into: a file name of its own in the
// database folder, so two workstations updating at once never share one, and
// dropped again when the package is done.
class UpdateDatabase {
public:
    UpdateDatabase(const TVelDB &db, const UpdateSettings &settings);
    ~UpdateDatabase(); // drops the database when it was restored and not dropped yet
    UpdateDatabase(const UpdateDatabase &) = delete;
    UpdateDatabase &operator=(const UpdateDatabase &) = delete;

    QString path() const { return m_path; }       // the file in the database folder
    QString target() const { return m_target; }   // as gbak names it

    // gbak restores Backup into a new database; false with the tool's error text.
    ToolProcess::Outcome restore(const QString &backup);
    void cancel();
    // Removes the restored database through the engine, without running its
    // triggers. The engine's error text when it could not; empty when done.
    QString drop();

private:
    TVelDB m_db;
    UpdateSettings m_settings;
    QString m_path;
    QString m_target;
    ToolProcess *m_running = nullptr;
    bool m_cancelled = false;
    bool m_created = false;
    bool m_restored = false;
};
