#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Profile-file semantics (not QSettings): sections and keys match without
// regard to case, the first match wins, "key=" reads as "", and a write keeps
// the order and every other line of the file.
class TCustomIniFile {
public:
    virtual ~TCustomIniFile() = default;

    virtual QString ReadString(const QString &section, const QString &key, const QString &def) const = 0;
    virtual void WriteString(const QString &section, const QString &key, const QString &value) = 0;
    virtual QStringList ReadSections() const = 0;
    virtual QStringList ReadSection(const QString &section) const = 0; // key names
    virtual void EraseSection(const QString &section) = 0;
    virtual void DeleteKey(const QString &section, const QString &key) = 0;
    virtual bool SectionExists(const QString &section) const;
    virtual bool ValueExists(const QString &section, const QString &key) const;
    virtual void UpdateFile() {}

    // Non-numeric text reads as the default, as the profile routines do.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    void WriteInteger(const QString &section, const QString &key, int value);
    // "0" is False, any other number True, anything else the default.
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    void WriteBool(const QString &section, const QString &key, bool value);
};

// An INI text and the lookups on it; shared by the file and the in-memory
// variants. The text is held as its sections, each with its lines, so a key
// written with a name like "[a" stays a line of its section. The Profile form
// trims names and values as profile files do and keeps the lines before the
// first header; the Verbatim form takes every line exactly as it stands (a
// header is a line that begins with "[" and ends with "]", a name is the text
// before the first "=") and erases only the first section of a name.
// Section lookups go through an index, so reading every section of a large
// file takes time in proportion to its size.
class IniText {
public:
    enum class Form { Profile, Verbatim };
    explicit IniText(Form form = Form::Profile) : m_form(form) {}

    // The lines of a text with LF or CR LF line ends.
    static QStringList splitLines(const QString &text);
    void setText(const QString &text);
    QString text() const;
    void setLines(const QStringList &lines);
    QStringList lines() const;
    void clear();
    bool isSectionHeader(const QString &line, QString *name = nullptr) const;
    // Begins with "[" and ends with "]" (trimmed in the Profile form), "=" or not.
    bool hasHeaderForm(const QString &line, QString *name = nullptr) const;
    // Builds the text a line at a time, for a reader that decides itself
    // which lines are headers: a new section, or a line of the last one (of
    // the preamble before the first).
    void appendSection(const QString &header, const QString &name);
    void appendLine(const QString &line);

    QString read(const QString &section, const QString &key, bool *found = nullptr) const;
    void write(const QString &section, const QString &key, const QString &value);
    bool hasSection(const QString &section) const { return sectionIndex(section) >= 0; }
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    QStringList sectionLines(const QString &section) const; // as they stand; empty when absent
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

    struct Section {
        QString header; // the header line as it stands
        QString name;
        QStringList lines;
    };
    const QList<Section> &sectionList() const { return m_sections; }

private:
    int sectionIndex(const QString &section) const; // -1 when absent
    int keyLine(const Section &section, const QString &key) const;
    bool splitEntry(QStringView line, QStringView *key, QString *value) const;
    QString sectionName(const QString &section) const;
    void rebuildIndex();

    Form m_form;
    QStringList m_preamble; // lines before the first header (Profile form)
    QList<Section> m_sections;
    // A name hashed and compared without regard to case, with no folded copy made.
    struct FoldedName {
        QString name;
        bool operator==(const FoldedName &other) const { return name.compare(other.name, Qt::CaseInsensitive) == 0; }
    };
    friend size_t qHash(const FoldedName &key, size_t seed) noexcept;
    QHash<FoldedName, int> m_index; // the first section of each name
};

// The INI operations answered from an IniText in memory; Changed() runs after
// every change.
class TIniTextFile : public TCustomIniFile {
public:
    explicit TIniTextFile(IniText::Form form = IniText::Form::Profile) : m_text(form) {}

    QString ReadString(const QString &section, const QString &key, const QString &def) const override;
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    QStringList ReadSections() const override;
    QStringList ReadSection(const QString &section) const override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &key) override;
    bool SectionExists(const QString &section) const override { return m_text.hasSection(section); }
    // Empties the text (a file is written only by the next change or UpdateFile).
    void Clear();

protected:
    virtual void changed() {}

    IniText m_text;
};

// A profile file on disk; every write goes straight to the file.
class TIniFile : public TIniTextFile {
public:
    explicit TIniFile(const QString &fileName);

    QString FileName() const { return m_fileName; }
    void UpdateFile() override;

    // Files written holding a secret are made readable by their owner only.
    void setPrivate(bool ownerOnly) { m_private = ownerOnly; }

protected:
    void changed() override { UpdateFile(); }

private:
    QString m_fileName;
    bool m_private = false;
};

// A profile file read once and written only by UpdateFile.
class TMemIniFile : public TIniFile {
public:
    using TIniFile::TIniFile;

protected:
    void changed() override {}
};
