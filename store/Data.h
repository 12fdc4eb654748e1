#pragma once

#include "platform/Db.h"

#include <QString>

// Connection settings of section [DB] of the settings file.
struct DbSettings {
    QString Server;
    QString Database;
    QString Login;
    QString Pass;
    QString Protocol;

    // Reads [DB] of IniFile; every missing key takes its default, "Database"
    // defaulting to DefaultFolder.
    static DbSettings read(const QString &iniFile, const QString &defaultFolder);
};

// The data module: the shared database "System" (ZConnection1, MAINDATA.FDB)
// and the users' database "User" (ZConnection2, USERDATA.FDB).
class TVelmarData {
public:
    TVelmarData();
    virtual ~TVelmarData();

    DbConnection ZConnection1;
    DbConnection ZConnection2;

    // Reads [DB] of the settings file named like the executable in FilePath
    // (a folder with a trailing "/") and opens both connections. False after
    // the message "Unable to connect to database".
    bool LoadDataLogin(const QString &FilePath);
    // The settings file's name for a folder: the executable's name with ".ini".
    static QString SettingsFileName(const QString &folder);
    // The database error behind the last failed LoadDataLogin (not shown to the user).
    QString LastConnectError() const { return m_lastConnectError; }

    void ZConnection1AfterDisconnect() {}
    void ZConnection2AfterDisconnect() {}

    // "System" (exactly) selects the shared database, any other name the users' one.
    DbConnection &ConnectionByName(const QString &database);
    static bool IsSystemDatabase(const QString &database) { return database == QLatin1String("System"); }
    static bool IsUserDatabase(const QString &database) { return database == QLatin1String("User"); }

private:
    QString m_lastConnectError;
};

extern TVelmarData *VelmarData;

// Unit start-up and shut-down of the store's globals.
void Data_Initialization();
void Data_Finalization();
