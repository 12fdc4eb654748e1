#pragma once

#include "platform/Db.h"
#include "store/CodeUrl.h"
#include "store/Managers.h"
#include "store/MyList.h"
#include "store/Options.h"
#include "store/TreePaths.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The data of one node of a document tree.
struct TMyNodeData {
    int fDocID = 0;    // 0 folder; -1/-2 the favourites/history roots; the document of a list entry
    int fID = 0;       // IDSTROM; -1 favourites root, -2 history root and every list entry
    QString fText;     // caption
    QString fDatabase; // "System" for every tree node
};

using TIArray = QList<int>;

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
    // the message "Unable to connect to database" with its reason and advice.
    bool LoadDataLogin(const QString &FilePath);
    // The settings file's name for a folder: the executable's name with ".ini".
    static QString SettingsFileName(const QString &folder);
    // A database failure at start-up, in the current language: what failed,
    // the engine's reason, and what to check (the settings file in folder,
    // the server, the files' rights).
    static QString StartupDatabaseMessage(const QString &failed, const QString &reason, const QString &folder);
    // The database error behind the last failed LoadDataLogin (not shown to the user).
    QString LastConnectError() const { return m_lastConnectError; }

    void ZConnection1AfterDisconnect() {}
    void ZConnection2AfterDisconnect() {}

    // Tree and document queries on the shared database. A missing row reads as
    // 0, "" or the zero date.
    int GetTreeNodeCount(int ParentID);
    void Inc_Poradi(int ParentID, int From); // children of ParentID at From or later move one down
    void Dec_Poradi(int ParentID, int From); // ... one up
    void ChangeParent(int ParentID, int ID);
    void ChangePoradi(int NewPoradi, int ID);
    void GetTreeNodeNameID(int level, int poradi, QString &NodeName, int &StromID, int &DocID, QString &Database);
    int GetTreeNodePoradi(int StromID);
    int GetDocIDByStromID(int StromID);
    QString GetDocNameByID(int ID);
    QString GetDocCountByUserID(int ID); // "" for an administrator without documents
    QDateTime GetMaxDate();              // ZeroDate() when HISTORIE is empty
    void GetDocIDByDate(TIArray &IArray, const QDate &Date);
    // STROM ids whose caption starts with SearchText (its own "%" and "_" act as
    // wildcards, case-insensitive), only under ParentID when one is given.
    TIArray FindStromIDsByName(const QString &SearchText, const int *ParentID);
    // The same through another connection to the shared database.
    static TIArray FindStromIDsByName(const DbConnection &Connection, const QString &SearchText, const int *ParentID);

    // Tree paths (see TreePaths.cpp).
    QString GetTreeIDPathByTreeID(int TreeID);
    QString GetTreePath(const DbConnection &DataConnection, int DocID);
    static int GetTreePathList(const DbConnection &DataConnection, int TreeID, int DocID, TTaglist *List);

    // Ident + ":" + Url in the link tags' code page (Windows-1250).
    QByteArray MakeCodeUrl(QChar Ident, const QString &Url);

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
