#include "platform/IniFile.h"

#include "platform/VelmarError.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>

bool TCustomIniFile::SectionExists(const QString &section) const
{
    return ReadSections().contains(section, Qt::CaseInsensitive);
}

bool TCustomIniFile::ValueExists(const QString &section, const QString &key) const
{
    return ReadSection(section).contains(key, Qt::CaseInsensitive);
}

int TCustomIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    const QString text = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || text.startsWith('$'))
        value = text.mid(text.startsWith('$') ? 1 : 2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : def;
}

void TCustomIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---------------------------------------------------------------- IniText

void IniText::setText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = t.split('\n');
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

QString IniText::text() const
{
    QString out;
    for (const QString &line : m_lines)
        out += line + QLatin1String("\r\n");
    return out;
}

bool IniText::isSectionHeader(const QString &line, QString *name) const
{
    const QString t = m_form == Form::Profile ? line.trimmed() : line;
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']'))
        return false;
    if (name)
        *name = m_form == Form::Profile ? t.mid(1, t.size() - 2).trimmed() : t.mid(1, t.size() - 2);
    return true;
}

bool IniText::splitEntry(const QString &line, QString *key, QString *value) const
{
    const int eq = line.indexOf('=');
    if (m_form == Form::Verbatim) {
        if (eq < 0)
            return false;
        *key = line.left(eq);
        if (value)
            *value = line.mid(eq + 1);
        return true;
    }
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';'))
        return false;
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        // A value in matching quotes loses them, as the profile routines do.
        if (v.size() >= 2 && ((v.startsWith('"') && v.endsWith('"')) || (v.startsWith('\'') && v.endsWith('\''))))
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

QString IniText::sectionName(const QString &section) const
{
    return m_form == Form::Profile ? section.trimmed() : section;
}

int IniText::sectionLine(const QString &section) const
{
    QString name;
    const QString wanted = sectionName(section);
    for (int i = 0; i < m_lines.size(); ++i)
        if (isSectionHeader(m_lines[i], &name) && name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniText::sectionEnd(int headerLine) const
{
    int i = headerLine + 1;
    while (i < m_lines.size() && !isSectionHeader(m_lines[i]))
        ++i;
    return i;
}

int IniText::keyLine(int headerLine, const QString &key) const
{
    const int end = sectionEnd(headerLine);
    QString k;
    for (int i = headerLine + 1; i < end; ++i)
        if (splitEntry(m_lines[i], &k, nullptr) && k.compare(sectionName(key), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString IniText::read(const QString &section, const QString &key, bool *found) const
{
    if (found)
        *found = false;
    const int header = sectionLine(section);
    if (header < 0)
        return QString();
    const int line = keyLine(header, key);
    if (line < 0)
        return QString();
    QString k, v;
    splitEntry(m_lines[line], &k, &v);
    if (found)
        *found = true;
    return v;
}

void IniText::write(const QString &section, const QString &key, const QString &value)
{
    const QString entry = sectionName(key) + '=' + value;
    int header = sectionLine(section);
    if (header < 0) {
        if (m_form == Form::Profile && !m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append('[' + sectionName(section) + ']');
        m_lines.append(entry);
        return;
    }
    const int line = keyLine(header, key);
    if (line >= 0) {
        m_lines[line] = entry;
        return;
    }
    // After the section's last entry, before any blank lines that part it from
    // the next; a verbatim section keeps a blank line as one of its own lines.
    int at = sectionEnd(header);
    while (m_form == Form::Profile && at - 1 > header && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, entry);
}

QStringList IniText::sections() const
{
    QStringList out;
    QString name;
    for (const QString &line : m_lines)
        if (isSectionHeader(line, &name))
            out.append(name);
    return out;
}

QStringList IniText::keys(const QString &section) const
{
    QStringList out;
    const int header = sectionLine(section);
    if (header < 0)
        return out;
    const int end = sectionEnd(header);
    QString k;
    for (int i = header + 1; i < end; ++i) {
        if (splitEntry(m_lines[i], &k, nullptr))
            out.append(k);
        else if (m_form == Form::Verbatim)
            out.append(QString()); // a line without "=" has an empty name
    }
    return out;
}

QStringList IniText::sectionLines(const QString &section) const
{
    const int header = sectionLine(section);
    if (header < 0)
        return {};
    return m_lines.mid(header + 1, sectionEnd(header) - header - 1);
}

void IniText::eraseSection(const QString &section)
{
    int header;
    while ((header = sectionLine(section)) >= 0) {
        const int end = sectionEnd(header);
        m_lines.erase(m_lines.begin() + header, m_lines.begin() + end);
        if (m_form == Form::Verbatim)
            break; // a repeated section stays
    }
}

void IniText::deleteKey(const QString &section, const QString &key)
{
    const int header = sectionLine(section);
    if (header < 0)
        return;
    const int line = keyLine(header, key);
    if (line >= 0)
        m_lines.removeAt(line);
}

// ---------------------------------------------------------------- TIniFile

TIniFile::TIniFile(const QString &fileName) : m_fileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return; // a missing file reads as empty
    const QByteArray bytes = file.readAll();
    // UTF-8 (with or without BOM); other bytes fall back to Latin-1 rather than being lost.
    auto decoder = QStringDecoder(QStringConverter::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    m_text.setText(text);
}

QString TIniTextFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    bool found = false;
    const QString value = m_text.read(section, key, &found);
    return found ? value : def;
}

void TIniTextFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    m_text.write(section, key, value);
    changed();
}

QStringList TIniTextFile::ReadSections() const { return m_text.sections(); }

QStringList TIniTextFile::ReadSection(const QString &section) const { return m_text.keys(section); }

void TIniTextFile::EraseSection(const QString &section)
{
    m_text.eraseSection(section);
    changed();
}

void TIniTextFile::DeleteKey(const QString &section, const QString &key)
{
    m_text.deleteKey(section, key);
    changed();
}

void TIniFile::UpdateFile()
{
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw VelmarError(QStringLiteral("Unable to write to %1: %2").arg(m_fileName, file.errorString()));
    if (m_private)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(m_text.text().toUtf8());
    if (!file.commit())
        throw VelmarError(QStringLiteral("Unable to write to %1: %2").arg(m_fileName, file.errorString()));
}
