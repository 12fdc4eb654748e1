/*
 * Implements TItemList, an ordered list of captions that each own a TItem, and TMyList, which
 * stores such a list as an ini profile with one ItemN section per entry. When fIDList is 1,
 * TMyList is also capped at the history maximum. Every operation that takes an index checks it
 * through at, which throws VelmarError. Save writes the sections in list order, and Load reads
 * them back from Item0 up to the first missing section. Add puts the item it touches at position
 * 0, so the front is always the most recent.
 */
#include "store/MyList.h"

#include "platform/IniFile.h"
#include "platform/VelmarError.h"
#include "store/Options.h"

#include <QFile>

#include <algorithm>
#include <limits>

TMyList *HistoryList = nullptr;
TMyList *HeartList = nullptr;

// ---------------------------------------------------------------- TItemList

const TItemList::Owned &TItemList::at(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw VelmarError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return m_entries[static_cast<std::size_t>(Index)];
}

TItemList::Owned &TItemList::atMutable(int Index)
{
    // Reuses the const at so the bound check lives in one place. The const_cast is valid because
    // the object itself is not const.
    return const_cast<Owned &>(static_cast<const TItemList *>(this)->at(Index));
}

void TItemList::Insert(int Index, const QString &Caption, std::unique_ptr<TItem> Item)
{
    // The index is clamped: a negative index inserts at the front, and one past Count appends
    // instead of throwing.
    m_entries.insert(m_entries.begin() + std::clamp(Index, 0, Count()), Owned{Caption, std::move(Item)});
}

void TItemList::Delete(int Index)
{
    // Called only for its bound check, since erase with a bad index is undefined.
    at(Index);
    m_entries.erase(m_entries.begin() + Index);
}

void TItemList::Move(int From, int To)
{
    // Both indexes are checked before anything moves. To counts after the removal: From 0 and To 2
    // in [a, b, c] give [b, c, a].
    at(From);
    at(To);
    Owned moved = std::move(m_entries[static_cast<std::size_t>(From)]);
    m_entries.erase(m_entries.begin() + From);
    m_entries.insert(m_entries.begin() + To, std::move(moved));
}

int TItemList::IndexOfObject(const TItem *Item) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_entries[static_cast<std::size_t>(i)].item.get() == Item)
            return i;
    return -1;
}

// Raw pointers let callers reorder or relabel the entries while the list keeps ownership.
std::vector<TItemList::Entry> TItemList::Entries() const
{
    std::vector<Entry> out;
    out.reserve(m_entries.size());
    for (const Owned &e : m_entries)
        out.push_back(Entry{e.caption, e.item.get()});
    return out;
}

void TItemList::Replace(const std::vector<Entry> &Entries)
{
    std::vector<Owned> next;
    next.reserve(Entries.size());
    for (const Entry &e : Entries) {
        // Each given item must already be in this list, matched by pointer, and its ownership
        // moves into the new vector under the given caption.
        const int index = IndexOfObject(e.item);
        if (index < 0)
            throw VelmarError(QStringLiteral("The entry does not belong to this list"));
        next.push_back(Owned{e.caption, std::move(m_entries[static_cast<std::size_t>(index)].item)});
    }
    m_entries = std::move(next); // the entries not taken over are freed here
}

// ---------------------------------------------------------------- TMyList

namespace {
QString itemSection(int index) { return QStringLiteral("Item%1").arg(index); }

const QString NameKey = QStringLiteral("Name");
// A name that a profile line cannot carry whole (a line break or another
// control character, blanks at its ends, enclosing quotes) is written here as
// well, percent-encoded; "Name" keeps a readable form for older files' readers.
const QString EncodedNameKey = QStringLiteral("EncodedName");

bool isControl(QChar c) { return c.category() == QChar::Other_Control; }

bool profileLineKeeps(const QString &value)
{
    // A name passes only if it has no control character, no blank at either end and no matching
    // quotes around it. Example: 'x' fails, while x' passes.
    if (std::any_of(value.begin(), value.end(), isControl) || value != value.trimmed())
        return false;
    const bool quoted = value.size() >= 2 && value.front() == value.back() &&
                        (value.front() == u'"' || value.front() == u'\'');
    return !quoted;
}

void writeName(TCustomIniFile &ini, const QString &section, const QString &name)
{
    if (profileLineKeeps(name)) {
        ini.WriteString(section, NameKey, name);
        return;
    }
    QString readable = name;
    // The readable copy turns each control character into a blank. The exact name is stored as
    // percent-encoded UTF-8.
    std::replace_if(readable.begin(), readable.end(), isControl, u' ');
    ini.WriteString(section, NameKey, readable);
    ini.WriteString(section, EncodedNameKey, QString::fromLatin1(name.toUtf8().toPercentEncoding()));
}

QString readName(const TCustomIniFile &ini, const QString &section)
{
    const QString encoded = ini.ReadString(section, EncodedNameKey, QString());
    // EncodedName wins when present; otherwise Name is used, and the section name itself when
    // neither key exists.
    if (!encoded.isEmpty())
        return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toLatin1()));
    return ini.ReadString(section, NameKey, section);
}
} // namespace

void TMyList::Save(const QString &Path) const
{
    // An empty list removes the file instead of writing an empty one; a file that does not exist
    // is no error.
    if (Count() == 0) {
        if (QFile::exists(Path) && !QFile::remove(Path))
            throw VelmarError(QStringLiteral("Unable to delete %1").arg(Path));
        return;
    }
    // Written whole into a new text, then over the old file in one step: a
    // failure leaves the old file as it was.
    TMemIniFile ini(Path);
    // Clear drops what the file held, so entries removed from the list do not survive as stale
    // sections.
    ini.Clear();
    for (int i = 0; i < Count(); ++i) {
        const TItem *item = fList.Objects(i);
        const QString section = itemSection(i);
        writeName(ini, section, item->fName);
        ini.WriteInteger(section, QStringLiteral("ID"), item->fID);
        ini.WriteInteger(section, QStringLiteral("Typ"), item->fTyp);
        ini.WriteString(section, QStringLiteral("Database"), item->fDatabase);
    }
    ini.UpdateFile();
}

void TMyList::Load(const QString &Path)
{
    const TMemIniFile ini(Path);
    // The history keeps no more than its maximum: the rest of the file is not read.
    const int maximum = fIDList == 1 ? historyMaximum() : std::numeric_limits<int>::max();
    // Reading stops at the first gap in the numbering: Item0, Item1 and Item3 load two items.
    for (int i = 0; Count() < maximum && ini.SectionExists(itemSection(i)); ++i) {
        const QString section = itemSection(i);
        auto item = std::make_unique<TItem>();
        item->fName = readName(ini, section);
        item->fID = ini.ReadInteger(section, QStringLiteral("ID"), 0);
        item->fTyp = ini.ReadInteger(section, QStringLiteral("Typ"), 0);
        item->fDatabase = ini.ReadString(section, QStringLiteral("Database"), QString());
        const QString caption = item->fName;
        fList.Append(caption, std::move(item));
    }
}

TItem *TMyList::Add(int ID, const QString &Caption, const QString &Database)
{
    TItem *item = FindItemByID(ID, Database);
    if (item) {
        // A known id of the same database moves to the front and takes the new caption; only the
        // caption changes, and fName keeps its old text.
        fList.Move(fList.IndexOfObject(item), 0);
        fList.SetString(0, Caption);
    } else {
        auto created = std::make_unique<TItem>();
        created->fID = ID;
        created->fName = Caption;
        created->fDatabase = Database;
        item = created.get();
        fList.Insert(0, Caption, std::move(created));
    }
    // The new or moved item sits at position 0, so trimming removes it only when the maximum is 0.
    if (fIDList == 1) {
        ClearItems();
        if (fList.IndexOfObject(item) < 0)
            return nullptr; // trimmed away at once (a maximum of 0)
    }
    return item;
}

void TMyList::GetParams(int index, int &ID, QString &Txt, QString &Database, int &DocID) const
{
    // The index counts from 1. Out of range, every output keeps its value.
    if (index < 1 || index > Count())
        return;
    const TItem *item = fList.Objects(index - 1);
    DocID = item->fID;
    Txt = item->fName;
    Database = item->fDatabase;
    ID = -2;
}

// A negative option counts as 0, and so does a missing ProgramOptions.
int TMyList::historyMaximum() { return std::max(0, ProgramOptions ? ProgramOptions->fMaxHistoryCnt : 0); }

void TMyList::ClearItems(int)
{
    const int maximum = historyMaximum();
    // Deleting at index maximum repeatedly drops the tail. Example: 12 entries with maximum 10
    // lose the old entries 10 and 11.
    while (Count() > maximum)
        fList.Delete(maximum);
}

TItem *TMyList::FindItemByID(int Id, const QString &Database) const
{
    for (int i = 0; i < Count(); ++i) {
        TItem *item = fList.Objects(i);
        // Both the id and the database name must match, so the same id from two databases makes
        // two separate entries.
        if (item->fID == Id && item->fDatabase == Database)
            return item;
    }
    return nullptr;
}
