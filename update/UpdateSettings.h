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
    QString File;                  // update.ini's path, for messages
    QString BaseUrl;
    bool Configured = false;       // [Server] url was given (else the built-in address)
    bool AllowInsecure = false;    // [Server] AllowInsecure=1 lets plain http through
    int TimeoutMs = 30000;         // no byte for this long ends a transfer
    qint64 MaxDownloadBytes = 0;   // [Server] MaxSizeMB
    qint64 MaxDescriptorBytes = 0; // [Server] MaxDescriptorKB, 1 MB by default
    qint64 MinBytesPerSecond = 0;  // [Server] MinRate (bytes a second over RateWindowMs)
    int RateWindowMs = 30000;
    int DeadlineMs = 0;            // [Server] DeadlineMs: the longest one download may take; 0 none
    QString Gbak;                  // [Tools] Gbak, else gbak on PATH
    int RestoreTimeoutMs = 30 * 60 * 1000;

    // DefaultUrl serves when [Server] url is missing.
    static UpdateSettings read(const QString &updateIni, const QString &defaultUrl);
    // https always; http only when allowed; nothing else.
    bool accepts(const QUrl &url) const;
};
