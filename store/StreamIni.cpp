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
    m_text.clear();
    // A written text has an empty line after every section, so a header line
    // holding "=" (section "a=b") comes first or after an empty line, while a
    // key like a header ("[a" = "b]") follows another line of its section.
    bool atBreak = true;
    QString name;
    for (const QString &line : List) {
        if (line.isEmpty()) {
            atBreak = true;
            continue;
        }
        if (line.startsWith(';'))
            continue;
        const bool header = m_text.hasHeaderForm(line, &name) &&
                            (atBreak || m_text.sectionList().isEmpty() || !line.contains(u'='));
        atBreak = false;
        if (header)
            m_text.appendSection(line, name);
        else if (!m_text.sectionList().isEmpty())
            m_text.appendLine(line);
        // before the first header: dropped
    }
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
