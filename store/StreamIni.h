#pragma once

#include "platform/IniFile.h"

#include <QStringList>

class QIODevice;

// An INI text kept in memory, read from a stream: every line stays exactly as
// read (no trimming of names, values or section names). Sections and keys
// match without regard to case, the first match wins; a repeated section is
// kept but only its first copy is seen.
// ReadSection lists "" for a line without "="; EraseSection and DeleteKey act
// on the first match only.
class TMemIniStream : public TIniTextFile {
public:
    // Loads the lines of InStream from its current position (UTF-8).
    explicit TMemIniStream(QIODevice &InStream);

    // There is no file: nothing to write.
    void UpdateFile() override {}

    // Clears Strings, then copies the section's lines unchanged.
    void ReadSectionValues(const QString &Section, QStringList &Strings) const;
    // Appends "[name]", the section's lines and one empty line per section.
    void GetStrings(QStringList &List) const;
    // Replaces the content: empty lines, ";" comments and lines before the
    // first header are dropped; "[name]" always starts a new section.
    void SetStrings(const QStringList &List);
    void SaveToStream(QIODevice &OutStream) const;

private:
    void LoadValues(QIODevice &InStream);
};
