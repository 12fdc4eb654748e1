/*
 * Saves and loads the user's options in one INI section. The password and the installed update
 * number are written as hex text, each character XORed with the key from Settings, and are turned
 * back on load. LoadOption uses defaults for missing keys, and uses none or 0 where a stored value
 * does not unscramble.
 */
#include "store/Options.h"

#include "platform/IniFile.h"
#include "store/Settings.h"

TOption *ProgramOptions = nullptr;

namespace {

const QString Section = QStringLiteral("Option");
// A character above U+00FF has a wider value than a pair can carry.
constexpr QChar WideMark = u'_';

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Value of Count hex digits at At; -1 when one of them is not a digit.
int hexValue(const QString &text, int at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const int d = hexDigit(text[at + i]);
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

} // namespace

QString ScrambleText(const QString &Text)
{
    const QString &key = Settings::OptionScrambleKey;
    QString result;
    for (int i = 0; i < Text.size(); ++i) {
        // Each character is paired with the key character at the same position, and the key
        // repeats. UnscrambleText advances its own key position k once per decoded character, so
        // both sides stay in step.
        const int v = Text[i].unicode() ^ key[i % key.size()].unicode();
        // For example, an XOR value of 0x4A is written "4A", and 0x1234 is written "_1234".
        if (v <= 0xFF)
            result += QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        else
            result += WideMark + QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
    }
    return result;
}

QString UnscrambleText(const QString &Text, bool *ok)
{
    const QString &key = Settings::OptionScrambleKey;
    QString result;
    bool valid = true;
    int k = 0;
    int at = 0;
    // The loop stops when fewer than two characters are left, so a lone trailing digit is dropped.
    // "4A5" yields one character and still counts as valid, and an empty text gives an empty,
    // valid result.
    while (at + 1 < Text.size()) {
        const bool wide = Text[at] == WideMark;
        const int digits = wide ? 4 : 2;
        const int start = wide ? at + 1 : at;
        // A "_" without four digits after it marks the text invalid. The characters decoded before
        // that point are still returned.
        if (start + digits > Text.size()) {
            valid = false;
            break;
        }
        const int v = hexValue(Text, start, digits);
        if (v < 0) {
            valid = false;
            break;
        }
        // A four-digit value can reach 0xFFFF, so a wide character can come back as any UTF-16
        // unit.
        result += QChar(static_cast<char16_t>(v ^ key[k].unicode()));
        k = (k + 1) % key.size();
        at = start + digits;
    }
    if (ok)
        *ok = valid;
    return result;
}

void TOption::SaveOption(const QString &Path) const
{
    TMemIniFile ini(Path);
    // This must be set before UpdateFile, so that the file is written readable by its owner only.
    ini.setPrivate(true); // it holds the automatic-login password
    ini.WriteBool(Section, QStringLiteral("Auto Login"), fAutoLogin);
    ini.WriteInteger(Section, QStringLiteral("User ID"), fID);
    ini.WriteString(Section, QStringLiteral("Pass"), ScrambleText(fPassword));
    ini.WriteString(Section, QStringLiteral("InfoAkt"), ScrambleText(QString::number(AktualizaceNo)));
    ini.WriteInteger(Section, QStringLiteral("Max History Count"), fMaxHistoryCnt);
    ini.WriteString(Section, QStringLiteral("LanguageID"), fLanguage);
    ini.UpdateFile();
}

void TOption::LoadOption(const QString &Path)
{
    const TMemIniFile ini(Path);
    fAutoLogin = ini.ReadBool(Section, QStringLiteral("Auto Login"), false);
    fID = ini.ReadInteger(Section, QStringLiteral("User ID"), -1);
    bool unscrambled = false;
    bool numeric = false;
    const QString update = UnscrambleText(ini.ReadString(Section, QStringLiteral("InfoAkt"), QStringLiteral("0")),
                                          &unscrambled);
    const int number = update.toInt(&numeric, 10);
    // The default "0" is shorter than a pair, so it unscrambles to empty text. toInt then fails on
    // that text, giving 0, the same result as a corrupt value.
    AktualizaceNo = unscrambled && numeric ? number : 0;
    bool ok = false;
    // A password that is not in the scrambled form loads as none: the start-up goes on.
    const QString password = UnscrambleText(ini.ReadString(Section, QStringLiteral("Pass"), QString()), &ok);
    fPassword = ok ? password : QString();
    fMaxHistoryCnt = ini.ReadInteger(Section, QStringLiteral("Max History Count"), 20);
    fLanguage = ini.ReadString(Section, QStringLiteral("LanguageID"), QStringLiteral("Czech"));
}
