#pragma once

#include <QString>

// Values that used to be written into the code in several places.
namespace Settings {

// [DB] "Pass" when the connection settings file gives none (the installation's
// own database password).
inline const QString DefaultDatabasePassword = QStringLiteral("quillbank");
inline const QString DefaultDatabaseServer = QStringLiteral("localhost");
inline const QString DefaultDatabaseLogin = QStringLiteral("SYSDBA");
inline const QString DefaultDatabaseProtocol = QStringLiteral("firebird-2.1");

} // namespace Settings

namespace Settings {

// XOR key of the secrets kept in Option.ini ("Pass", "InfoAkt"); existing
// option files were written with it.
inline const QString OptionScrambleKey = QStringLiteral(" qoti");

} // namespace Settings
