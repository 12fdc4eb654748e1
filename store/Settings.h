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

// Article address prefix of the online encyclopedia's Czech edition; the
// selected text, percent-encoded, follows it.
inline const QString EncyclopediaArticlePrefix = QStringLiteral("https://cs.wikipedia.org/wiki/");

// Help program and manual, in the program folder. The help program takes
// "--lang" and a language code; the manual is Czech, Velmar_SK.pdf and
// Velmar_EN.pdf are the other languages'.
inline const QString HelpProgramFile = QStringLiteral("Velmar_Help");
inline const QString ManualFile = QStringLiteral("Velmar.pdf");

// The help's language code for a registered language name: "cs", "sk" or "en".
inline QString HelpLanguageCode(const QString &languageName)
{
    if (languageName == QLatin1String("Slovak"))
        return QStringLiteral("sk");
    if (languageName.startsWith(QLatin1String("English")))
        return QStringLiteral("en");
    return QStringLiteral("cs");
}

// The manual's file name in a language.
inline QString ManualFileFor(const QString &languageName)
{
    const QString code = HelpLanguageCode(languageName);
    return code == QLatin1String("cs") ? ManualFile : QStringLiteral("Velmar_%1.pdf").arg(code.toUpper());
}

} // namespace Settings

namespace Settings {

// The update server when update.ini names none.
inline const QString DefaultUpdateServerUrl = QStringLiteral("https://update.velmar.cz/velmar");

} // namespace Settings
