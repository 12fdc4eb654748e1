#include "store/StreamIni.h"

#include "platform/VelmarError.h"

#include <QIODevice>

TMemIniStream::TMemIniStream(QIODevice &InStream) : TIniTextFile(IniText::Form::Verbatim) { LoadValues(InStream); }

void TMemIniStream::LoadValues(QIODevice &InStream)
{
    SetStrings(IniText::splitLines(QString::fromUtf8(InStream.readAll())));
}

void TMemIniStream::ReadSectionValues(const QString &Section, QStringList &Strings) const
{
    Strings = m_text.sectionLines(Section);
}

void TMemIniStream::GetStrings(QStringList &List) const
{
    for (const IniText::Section &section : m_text.sectionList()) {
        List.append(section.header);
        List.append(section.lines);
        List.append(QString());
    }
}

void TMemIniStream::SetStrings(const QStringList &List)
{
    QStringList kept;
    bool inSection = false;
    for (const QString &line : List) {
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (m_text.isSectionHeader(line))
            inSection = true;
        else if (!inSection)
            continue; // before the first header
        kept.append(line);
    }
    m_text.setLines(kept);
}

void TMemIniStream::SaveToStream(QIODevice &OutStream) const
{
    QStringList lines;
    GetStrings(lines);
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    if (OutStream.write(bytes) != bytes.size())
        throw VelmarError(QStringLiteral("Unable to write the INI text: %1").arg(OutStream.errorString()));
}
