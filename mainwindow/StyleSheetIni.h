#pragma once

#include <QString>

class RVStyle;
class TCustomIniFile;

// The editor's style sheet in one INI section: "TextStyleCount", then for each
// text style n "TextStyle<n>Name", "...Font", "...Size", "...Color", "...Jump";
// "ParaStyleCount", then "ParaStyle<n>Name".
class StyleSheetIni {
public:
    static void Write(const RVStyle &Style, TCustomIniFile &Ini, const QString &Section);
    // Reads a sheet written by Write into Style; false, and Style as it was, when
    // the section is missing or a count or value does not read (a sheet must
    // keep the program's fixed styles).
    static bool Read(const TCustomIniFile &Ini, const QString &Section, RVStyle &Style);
};
