/*
 * Saves the editor's text and paragraph styles as numbered INI keys and reads them back. Read
 * builds the new style lists apart and puts them in only when every count and value has passed its
 * checks, so a rejected section leaves the sheet untouched.
 */
#include "mainwindow/StyleSheetIni.h"

#include "platform/IniFile.h"
#include "platform/richview/RVStyle.h"

namespace {

// More styles than any sheet of the program has: a damaged file allocates nothing huge.
constexpr int MaxStyles = 10000;
// The largest point size a stored style may give; a larger or non-positive size rejects the whole
// sheet.
constexpr double MaxFontSize = 1638;

QString textKey(int index, const char *field) { return QStringLiteral("TextStyle%1%2").arg(index).arg(field); }
QString paraKey(int index) { return QStringLiteral("ParaStyle%1Name").arg(index); }

bool readCount(const TCustomIniFile &ini, const QString &section, const QString &key, int minimum, int *count)
{
    *count = ini.ReadInteger(section, key, -1);
    // A missing key reads as -1 and fails. The count must cover the sheet's fixed styles and stay
    // within MaxStyles; a minimum of 0 still demands at least 1.
    return *count >= std::max(minimum, 1) && *count <= MaxStyles;
}

} // namespace

void StyleSheetIni::Write(const RVStyle &Style, TCustomIniFile &Ini, const QString &Section)
{
    Ini.WriteInteger(Section, "TextStyleCount", Style.textStyles().size());
    for (int i = 0; i < Style.textStyles().size(); ++i) {
        const RVTextStyle &t = Style.textStyles()[i];
        Ini.WriteString(Section, textKey(i, "Name"), t.name);
        Ini.WriteString(Section, textKey(i, "Font"), t.fontFamily);
        Ini.WriteString(Section, textKey(i, "Size"), QString::number(t.sizePt));
        Ini.WriteString(Section, textKey(i, "Color"), t.color.name());
        Ini.WriteBool(Section, textKey(i, "Jump"), t.jump);
    }
    Ini.WriteInteger(Section, "ParaStyleCount", Style.paraStyles().size());
    for (int i = 0; i < Style.paraStyles().size(); ++i)
        Ini.WriteString(Section, paraKey(i), Style.paraStyles()[i].name);
}

bool StyleSheetIni::Read(const TCustomIniFile &Ini, const QString &Section, RVStyle &Style)
{
    int textCount = 0;
    int paraCount = 0;
    if (!readCount(Ini, Section, "TextStyleCount", Style.baseTextCount(), &textCount) ||
        !readCount(Ini, Section, "ParaStyleCount", Style.baseParaCount(), &paraCount))
        return false;
    QList<RVTextStyle> texts;
    for (int i = 0; i < textCount; ++i) {
        // Each style starts from the current one at that index, or a default one past the end, so
        // keys left out keep those values.
        RVTextStyle t = Style.textStyles().value(i);
        t.name = Ini.ReadString(Section, textKey(i, "Name"), t.name);
        t.fontFamily = Ini.ReadString(Section, textKey(i, "Font"), t.fontFamily);
        bool ok = true;
        const QString size = Ini.ReadString(Section, textKey(i, "Size"), QString());
        // An empty or missing size keeps the starting size, which must still pass the range check
        // below.
        if (!size.isEmpty())
            t.sizePt = size.toDouble(&ok);
        if (!ok || t.sizePt <= 0 || t.sizePt > MaxFontSize)
            return false;
        const QString color = Ini.ReadString(Section, textKey(i, "Color"), QString());
        if (!color.isEmpty()) {
            t.color = QColor::fromString(color);
            if (!t.color.isValid())
                return false;
        }
        t.jump = Ini.ReadBool(Section, textKey(i, "Jump"), t.jump);
        texts.append(t);
    }
    QList<RVParaStyle> paras;
    for (int i = 0; i < paraCount; ++i) {
        RVParaStyle p = Style.paraStyles().value(i);
        p.name = Ini.ReadString(Section, paraKey(i), p.name);
        paras.append(p);
    }
    // Reached only when everything read; the current lists are replaced whole.
    Style.textStyles() = texts;
    Style.paraStyles() = paras;
    return true;
}
