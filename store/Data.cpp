/*
 * Reads the connection settings from an ini file named after the executable and opens two
 * connections, the shared "System" database first and then the users' "User" database. If either
 * one fails, it shows a localized message naming the target and gives up. Data_Initialization
 * installs the database messages' text callbacks and creates the store's global lists and options,
 * and Data_Finalization deletes them and sets them back to null.
 */
#include "store/Data.h"

#include "lang/LANG_Lokalize.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/VelmarError.h"
#include "store/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Starts null; nothing in this file assigns it.
TVelmarData *VelmarData = nullptr;

DbSettings DbSettings::read(const QString &iniFile, const QString &defaultFolder)
{
    const TIniFile ini(iniFile);
    DbSettings s;
    // A key missing from [DB] takes the compiled default, while Database falls back to the folder
    // passed in.
    s.Server = ini.ReadString("DB", "Server", Settings::DefaultDatabaseServer);
    s.Database = ini.ReadString("DB", "Database", defaultFolder);
    s.Login = ini.ReadString("DB", "Login", Settings::DefaultDatabaseLogin);
    s.Pass = ini.ReadString("DB", "Pass", Settings::DefaultDatabasePassword);
    s.Protocol = ini.ReadString("DB", "Protocol", Settings::DefaultDatabaseProtocol);
    return s;
}

TVelmarData::TVelmarData() : ZConnection1(QStringLiteral("System")), ZConnection2(QStringLiteral("User")) {}

TVelmarData::~TVelmarData() = default;

QString TVelmarData::SettingsFileName(const QString &folder)
{
    // The folder must end with a separator. For example, "C:/app/" with an executable "prog.exe"
    // gives "C:/app/prog.ini", because completeBaseName drops only the last suffix.
    return folder + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".ini");
}

QString TVelmarData::StartupDatabaseMessage(const QString &failed, const QString &reason, const QString &folder)
{
    return failed + QStringLiteral("\n\n") + GetLangMessage(Msg_StartupReason) + reason + QStringLiteral("\n\n") +
           GetLangMessage(Msg_StartupAdvice).arg(QDir::toNativeSeparators(SettingsFileName(folder)));
}

bool TVelmarData::LoadDataLogin(const QString &FilePath)
{
    const DbSettings s = DbSettings::read(SettingsFileName(FilePath), FilePath);
    // Both connections are closed before their parameters change.
    ZConnection1.Disconnect();
    ZConnection2.Disconnect();
    for (DbConnection *c : {&ZConnection1, &ZConnection2}) {
        c->HostName = s.Server;
        c->User = s.Login;
        c->Password = s.Pass;
        c->Protocol = s.Protocol;
    }
    // The folder is a prefix: the file names are appended as they are.
    ZConnection1.Database = s.Database + QStringLiteral("MAINDATA.FDB");
    ZConnection2.Database = s.Database + QStringLiteral("USERDATA.FDB");
    // This tracks which connection is being opened, so the message names the one that failed. If
    // the first fails, the second is never tried; if the second fails, the first stays connected.
    DbConnection *connecting = &ZConnection1;
    try {
        ZConnection1.Connect();
        connecting = &ZConnection2;
        ZConnection2.Connect();
    } catch (const DatabaseError &e) {
        m_lastConnectError = e.message();
        // Which database and why: without them nobody can mend the settings.
        const QString target = connecting->HostName.isEmpty()
                                   ? connecting->Database
                                   : connecting->HostName + QLatin1Char(':') + connecting->Database;
        Dialogs::error(StartupDatabaseMessage(GetLangMessage(UnableToConnectToDatabase) + QStringLiteral(": ") + target,
                                              e.message(), FilePath));
        return false;
    }
    // Cleared only on success, so after a failure it holds the engine's message.
    m_lastConnectError.clear();
    return true;
}

DbConnection &TVelmarData::ConnectionByName(const QString &database)
{
    // Any name other than exactly "System" selects the users' database, including an empty one.
    return IsSystemDatabase(database) ? ZConnection1 : ZConnection2;
}

void Data_Initialization()
{
    // These callbacks give the database layer its messages in the current language.
    DbMessages::Conflict = [] { return GetLangMessage(Msg_ConcurrentChange); };
    DbMessages::TextTooLong = [](int maxChars) { return GetLangMessage(Msg_TextTooLong).arg(maxChars); };
    DbMessages::StatementTooLong = [] { return GetLangMessage(Msg_StatementTooLong); };
    DbMessages::FileNotFound = [](const QString &file) { return GetLangMessage(Msg_DatabaseFileNotFound).arg(file); };
    HistoryList = new TMyList;
    HistoryList->fIDList = 1;
    HeartList = new TMyList;
    HeartList->fIDList = 0;
    ProgramOptions = new TOption;
    ManagerList = new TManagerList;
}

void Data_Finalization()
{
    // Each pointer is set back to null after delete, so a second call deletes nothing.
    delete HistoryList;
    HistoryList = nullptr;
    delete HeartList;
    HeartList = nullptr;
    delete ProgramOptions;
    ProgramOptions = nullptr;
    delete ManagerList;
    ManagerList = nullptr;
}
