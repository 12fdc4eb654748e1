/*
 * Reads the [DB] section of the settings file and the [Server] and [Tools] sections of update.ini
 * into plain structs, and checks update addresses against the allowed schemes. Each number read
 * from update.ini is clamped, so a zero or negative value cannot turn off a limit that has to stay
 * positive.
 */
#include "update/UpdateSettings.h"

#include "platform/IniFile.h"
#include "store/Settings.h"

#include <QFileInfo>

namespace {
QString withSlash(const QString &folder)
{
    // An empty folder stays empty, so target() then yields the bare file name.
    return folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/';
}
} // namespace

TVelDB TVelDB::read(const QString &settingsFile)
{
    const TIniFile ini(settingsFile);
    TVelDB s;
    s.Server = ini.ReadString("DB", "Server", QString()).trimmed();
    s.Login = ini.ReadString("DB", "Login", QString());
    s.Password = ini.ReadString("DB", "Pass", QString());
    s.DatabaseFolder = withSlash(ini.ReadString("DB", "Database", QString()));
    s.Protocol = ini.ReadString("DB", "Protocol", Settings::DefaultDatabaseProtocol);
    return s;
}

QString TVelDB::target(const QString &fileName) const
{
    const QString path = DatabaseFolder + fileName;
    // Server "host" with folder "/data/" gives "host:/data/x.fdb"; an empty Server gives
    // "/data/x.fdb".
    return Server.isEmpty() ? path : Server + ':' + path;
}

UpdateSettings UpdateSettings::read(const QString &updateIni, const QString &defaultUrl)
{
    const TIniFile ini(updateIni);
    UpdateSettings s;
    s.File = updateIni;
    // url is read twice: once without a default, to learn whether it was given, and once with the
    // built-in address.
    s.Configured = !ini.ReadString("Server", "url", QString()).trimmed().isEmpty();
    s.BaseUrl = ini.ReadString("Server", "url", defaultUrl).trimmed();
    s.AllowInsecure = ini.ReadInteger("Server", "AllowInsecure", 0) == 1;
    s.TimeoutMs = qMax(1, ini.ReadInteger("Server", "TimeoutMs", s.TimeoutMs));
    // The value is cast to qint64 before multiplying, so the default 4096 MB gives 4294967296
    // bytes rather than overflowing an int.
    s.MaxDownloadBytes = qint64(qMax(1, ini.ReadInteger("Server", "MaxSizeMB", 4096))) * 1024 * 1024;
    s.MaxDescriptorBytes = qint64(qMax(1, ini.ReadInteger("Server", "MaxDescriptorKB", 1024))) * 1024;
    // 0 keeps the rate check off, because UpdateDownload starts its rate timer only for a positive
    // rate.
    s.MinBytesPerSecond = qMax(0, ini.ReadInteger("Server", "MinRate", 1024));
    s.RateWindowMs = qMax(100, ini.ReadInteger("Server", "RateWindowMs", s.RateWindowMs));
    s.DeadlineMs = qMax(0, ini.ReadInteger("Server", "DeadlineMs", 0));
    s.Gbak = ini.ReadString("Tools", "Gbak", QString()).trimmed();
    s.RestoreTimeoutMs = qMax(1, ini.ReadInteger("Tools", "RestoreTimeoutMs", s.RestoreTimeoutMs));
    return s;
}

bool UpdateSettings::accepts(const QUrl &url) const
{
    // An address without a host, such as a relative path, is refused whatever its scheme.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (AllowInsecure && scheme == QLatin1String("http"));
}
