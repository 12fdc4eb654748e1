#pragma once

#include <QString>
#include <QUrl>

// The update's connection settings: [DB] of the settings file, read without
// defaults except "Protocol".
struct TVelDB {
    QString Server;
    QString Login;
    QString Password;
    QString DatabaseFolder; // with a trailing "/"
    QString Protocol;

    static TVelDB read(const QString &settingsFile);
    // A database file of the folder as the connection or a tool names it:
    // the path for the embedded engine, "host:path" or "host/port:path" otherwise.
    QString target(const QString &fileName) const;
};

// update.ini of the program folder.
struct UpdateSettings {
    QString BaseUrl;
    bool AllowInsecure = false;    // [Server] AllowInsecure=1 lets plain http through
    int TimeoutMs = 30000;         // no byte for this long ends a transfer
    qint64 MaxDownloadBytes = 0;   // [Server] MaxSizeMB
    QString Gbak;                  // [Tools] Gbak, else gbak on PATH
    QString Isql;                  // [Tools] Isql, else isql-fb or isql on PATH
    int RestoreTimeoutMs = 30 * 60 * 1000;

    static UpdateSettings read(const QString &updateIni);
    // https always; http only when allowed; nothing else.
    bool accepts(const QUrl &url) const;
};
