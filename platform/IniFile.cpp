/*
 * Reads and writes profile-style INI text. TCustomIniFile builds its integer and bool calls on the
 * string calls. IniText keeps the text as a preamble plus a list of sections, each with its header
 * and raw lines, and an index from a case-folded name to the first section of that name. Lines are
 * parsed into key and value only when looked up, so comments and odd lines come through a write
 * unchanged. TIniTextFile forwards each operation to IniText and calls changed() after each
 * mutation; TIniFile loads its file once and, through changed(), rewrites the whole file on every
 * change.
 */
#include "platform/IniFile.h"

#include "platform/SafeFile.h"

#include <QFile>
#include <QStringConverter>

bool TCustomIniFile::SectionExists(const QString &section) const
{
    // A linear scan of every section name; TIniTextFile overrides this with the index lookup.
    return ReadSections().contains(section, Qt::CaseInsensitive);
}

bool TCustomIniFile::ValueExists(const QString &section, const QString &key) const
{
    return ReadSection(section).contains(key, Qt::CaseInsensitive);
}

int TCustomIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    // A missing key reads as empty text, which fails both conversions, so def comes back.
    const QString text = ReadString(section, key, QString()).trimmed();
    bool ok = false;
    int value = 0;
    // "$1F" converts "1F" in base 16 to 31, and "0x10" gives 16; anything else is decimal. Text
    // such as "12abc", or a number out of int range, leaves ok false and returns def.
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
    // The default goes through as 1 or 0, so "2" reads true, "0" false, and "yes" gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---------------------------------------------------------------- IniText

size_t qHash(const IniText::FoldedName &key, size_t seed) noexcept
{
    // Each code point is case-folded before it is mixed in, so names that differ only in case,
    // which FoldedName's operator== treats as equal, also hash equal.
    size_t h = seed;
    const QString &s = key.name;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        // A surrogate pair is folded as one code point, since folding either half alone would not
        // match a case-insensitive compare.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        h = h * 31 + QChar::toCaseFolded(c);
    }
    return h;
}

QStringList IniText::splitLines(const QString &text)
{
    // Split, then drop each CR: QString::replace of "\r\n" moves the rest of
    // the text for every line and grows with the square of the size.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // A text ending in a line break splits with an empty last piece: "a\r\nb\r\n" gives two lines,
    // not three, and an empty text gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void IniText::setText(const QString &text) { setLines(splitLines(text)); }

QString IniText::text() const
{
    // Every line gets CR LF, the last one included, in file order: the preamble, then each header
    // followed by its lines.
    QString out;
    const auto add = [&out](const QString &line) {
        out += line;
        out += QLatin1String("\r\n");
    };
    for (const QString &line : m_preamble)
        add(line);
    for (const Section &s : m_sections) {
        add(s.header);
        for (const QString &line : s.lines)
            add(line);
    }
    return out;
}

void IniText::clear()
{
    m_preamble.clear();
    m_sections.clear();
    m_index.clear();
}

void IniText::setLines(const QStringList &lines)
{
    // clear() empties the index as well, so the old text leaves no stale lookups.
    clear();
    QString name;
    for (const QString &line : lines) {
        if (isSectionHeader(line, &name))
            appendSection(line, name);
        else
            appendLine(line);
    }
}

QStringList IniText::lines() const
{
    // The same order as text(), without the line ends.
    QStringList out = m_preamble;
    for (const Section &s : m_sections) {
        out.append(s.header);
        out.append(s.lines);
    }
    return out;
}

void IniText::appendSection(const QString &header, const QString &name)
{
    m_sections.append(Section{header, name, {}});
    const FoldedName key{name};
    // A repeated name keeps the earlier index, so reads and writes go to the first section of a
    // name, while the later copies stay in the list and are written out.
    if (!m_index.contains(key))
        m_index.insert(key, static_cast<int>(m_sections.size()) - 1); // the first of a name is the one seen
}

void IniText::rebuildIndex()
{
    m_index.clear();
    // Walking from the end means each name's last insert carries its lowest index, which gives the
    // same first-wins rule as appendSection.
    for (int i = static_cast<int>(m_sections.size()) - 1; i >= 0; --i)
        m_index.insert(FoldedName{m_sections[i].name}, i);
}

bool IniText::isSectionHeader(const QString &line, QString *name) const
{
    // "[a=b]" is the key "[a" with the value "b]" written earlier, not a section:
    // otherwise such a key would turn into a section once written out and read back.
    return !line.contains(u'=') && hasHeaderForm(line, name);
}

bool IniText::hasHeaderForm(const QString &line, QString *name) const
{
    // The Profile form allows white space around the brackets; the Verbatim form needs "[" and "]"
    // at the very ends.
    const QStringView t = m_form == Form::Profile ? QStringView(line).trimmed() : QStringView(line);
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    if (name) {
        // "[ Main ]" gives "Main" in the Profile form and " Main " in the Verbatim form; "[]" is a
        // header with an empty name.
        const QStringView inner = t.mid(1, t.size() - 2);
        *name = (m_form == Form::Profile ? inner.trimmed() : inner).toString();
    }
    return true;
}

void IniText::appendLine(const QString &line)
{
    // A line before any header goes to the preamble.
    if (m_sections.isEmpty())
        m_preamble.append(line);
    else
        m_sections.last().lines.append(line);
}

bool IniText::splitEntry(QStringView line, QStringView *key, QString *value) const
{
    const auto eq = line.indexOf(u'=');
    // Verbatim: the key is the raw text before the first "=", so " a =1" has the key " a ".
    if (m_form == Form::Verbatim) {
        if (eq < 0)
            return false;
        *key = line.left(eq);
        if (value)
            *value = line.mid(eq + 1).toString();
        return true;
    }
    const QStringView t = line.trimmed();
    // Profile: a blank line or a ";" comment line is never an entry, even when it contains "=".
    if (t.isEmpty() || t.startsWith(u';'))
        return false;
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value) {
        QStringView v = line.mid(eq + 1).trimmed();
        // A value in matching quotes loses them, as the profile routines do.
        if (v.size() >= 2 && ((v.startsWith(u'"') && v.endsWith(u'"')) || (v.startsWith(u'\'') && v.endsWith(u'\''))))
            v = v.mid(1, v.size() - 2);
        *value = v.toString();
    }
    return true;
}

QString IniText::sectionName(const QString &section) const
{
    // The same trimming is used for key names too, in keyLine and write.
    return m_form == Form::Profile ? section.trimmed() : section;
}

int IniText::sectionIndex(const QString &section) const
{
    return m_index.value(FoldedName{sectionName(section)}, -1);
}

int IniText::keyLine(const Section &section, const QString &key) const
{
    QStringView k;
    // Scans the lines in order; the first whose key matches without regard to case wins, so a
    // repeated key reads as its first copy.
    const QString wanted = sectionName(key);
    for (int i = 0; i < section.lines.size(); ++i)
        if (splitEntry(section.lines[i], &k, nullptr) && k.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString IniText::read(const QString &section, const QString &key, bool *found) const
{
    // Cleared first, so every early return reports "not found".
    if (found)
        *found = false;
    const int at = sectionIndex(section);
    if (at < 0)
        return QString();
    const Section &s = m_sections[at];
    const int line = keyLine(s, key);
    if (line < 0)
        return QString();
    QStringView k;
    QString v;
    // The line is split again for its value: "key=" gives an empty value with found set, which
    // differs from an absent key.
    splitEntry(s.lines[line], &k, &v);
    if (found)
        *found = true;
    return v;
}

void IniText::write(const QString &section, const QString &key, const QString &value)
{
    // The key is stored in its trimmed form; the value is stored exactly as passed.
    const QString entry = sectionName(key) + '=' + value;
    const int at = sectionIndex(section);
    if (at < 0) {
        // In the Profile form, a new section added after existing text gets one blank line before
        // its header unless the text already ends in one.
        if (m_form == Form::Profile && (!m_preamble.isEmpty() || !m_sections.isEmpty())) {
            // A blank line parts the new section from the text before it.
            QStringList &tail = m_sections.isEmpty() ? m_preamble : m_sections.last().lines;
            // When there is no section, the preamble is not empty here, so tail can be empty only
            // as a section's lines; the header then counts as the last line.
            const QString &lastLine = tail.isEmpty() ? m_sections.last().header : tail.last();
            if (!lastLine.trimmed().isEmpty())
                tail.append(QString());
        }
        const QString name = sectionName(section);
        // write(" Opts ", "k", "1") appends "[Opts]" and then "k=1".
        appendSection('[' + name + ']', name);
        m_sections.last().lines.append(entry);
        return;
    }
    QStringList &lines = m_sections[at].lines;
    const int line = keyLine(m_sections[at], key);
    if (line >= 0) {
        // The whole line is replaced, so " k = old" becomes "k=new".
        lines[line] = entry;
        return;
    }
    // After the section's last entry, before any blank lines that part it from
    // the next; a verbatim section keeps a blank line as one of its own lines.
    qsizetype end = lines.size();
    // Lines ["a=1", "", ""] give end 1, so "b=2" goes in after "a=1" and the blank lines still
    // part this section from the next.
    while (m_form == Form::Profile && end > 0 && lines[end - 1].trimmed().isEmpty())
        --end;
    lines.insert(end, entry);
}

QStringList IniText::sections() const
{
    QStringList out;
    // Repeated sections are listed each time, in file order.
    for (const Section &s : m_sections)
        out.append(s.name);
    return out;
}

QStringList IniText::keys(const QString &section) const
{
    QStringList out;
    const int at = sectionIndex(section);
    if (at < 0)
        return out;
    QStringView k;
    // The Profile form lists entry lines only; the Verbatim form gives one name for every line, so
    // the count matches sectionLines.
    for (const QString &line : m_sections[at].lines) {
        if (splitEntry(line, &k, nullptr))
            out.append(k.toString());
        else if (m_form == Form::Verbatim)
            out.append(QString()); // a line without "=" has an empty name
    }
    return out;
}

QStringList IniText::sectionLines(const QString &section) const
{
    const int at = sectionIndex(section);
    // The lines of the first section of that name only.
    return at < 0 ? QStringList() : m_sections[at].lines;
}

void IniText::eraseSection(const QString &section)
{
    int at;
    // The index is rebuilt after each removal because the later positions shift; in the Profile
    // form the loop goes on until no section of that name is left.
    while ((at = sectionIndex(section)) >= 0) {
        m_sections.removeAt(at);
        rebuildIndex();
        if (m_form == Form::Verbatim)
            break; // a repeated section stays
    }
}

void IniText::deleteKey(const QString &section, const QString &key)
{
    const int at = sectionIndex(section);
    if (at < 0)
        return;
    // Only the first matching line goes; a repeated key then reads as its next copy.
    const int line = keyLine(m_sections[at], key);
    if (line >= 0)
        m_sections[at].lines.removeAt(line);
}

// ---------------------------------------------------------------- TIniFile

TIniFile::TIniFile(const QString &fileName) : m_fileName(fileName)
{
    // m_text starts in the Profile form, the TIniTextFile default.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return; // a missing file reads as empty
    const QByteArray bytes = file.readAll();
    // UTF-8 (with or without BOM); other bytes fall back to Latin-1 rather than being lost.
    auto decoder = QStringDecoder(QStringConverter::Utf8);
    QString text = decoder(bytes);
    // A single invalid UTF-8 sequence makes the whole file read as Latin-1.
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    // Dropping a leading U+FEFF lets a first line "[x]" still be seen as a header.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Loading calls no changed(), so nothing is written back.
    m_text.setText(text);
}

QString TIniTextFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    // found separates an empty value, which is returned, from a missing key, which returns def.
    bool found = false;
    const QString value = m_text.read(section, key, &found);
    return found ? value : def;
}

void TIniTextFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    m_text.write(section, key, value);
    // For TIniFile this rewrites the whole file; for TMemIniFile it does nothing.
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

void TIniTextFile::Clear() { m_text.clear(); }

// Always UTF-8 without a BOM and with CR LF line ends. A failure throws VelmarError out of
// WriteString, EraseSection or DeleteKey as well.
void TIniFile::UpdateFile() { WriteFileAtomically(m_fileName, m_text.text().toUtf8(), m_private); }
