#include "store/StreamIni.h"

#include "platform/VelmarError.h"

#include <QIODevice>

TMemIniStream::TMemIniStream(QIODevice &InStream) : TIniTextFile(IniText::Form::Verbatim) { LoadValues(InStream); }

void TMemIniStream::LoadValues(QIODevice &InStream)
{
    QString text = QString::fromUtf8(InStream.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    SetStrings(lines);
}

void TMemIniStream::Clear() { m_text.setLines({}); }

void TMemIniStream::ReadSectionValues(const QString &Section, QStringList &Strings) const
{
    Strings = m_text.sectionLines(Section);
}

void TMemIniStream::GetStrings(QStringList &List) const
{
    bool first = true;
    for (const QString &line : m_text.lines()) {
        if (m_text.isSectionHeader(line) && !first)
            List.append(QString());
        List.append(line);
        first = false;
    }
    if (!first)
        List.append(QString());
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
