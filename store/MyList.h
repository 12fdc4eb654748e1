#pragma once

#include <QString>

#include <memory>
#include <vector>

// One document reference of the favourites or the history.
class TItem {
public:
    int fID = 0;       // DOKUMENTY id
    QString fName;     // caption of the first addition (or of the file)
    int fTyp = 0;      // document type
    QString fDatabase; // "System" or "User"
};

// Captions with their entries, index 0 = most recent; the list owns the entries.
class TItemList {
public:
    struct Entry {
        QString caption;
        TItem *item = nullptr;
    };

    int Count() const { return static_cast<int>(m_entries.size()); }
    QString Strings(int Index) const { return at(Index).caption; }
    TItem *Objects(int Index) const { return at(Index).item.get(); }
    void Insert(int Index, const QString &Caption, std::unique_ptr<TItem> Item);
    void Append(const QString &Caption, std::unique_ptr<TItem> Item) { Insert(Count(), Caption, std::move(Item)); }
    void Delete(int Index); // frees the entry
    void Move(int From, int To);
    void SetString(int Index, const QString &Caption) { atMutable(Index).caption = Caption; }
    void Clear() { m_entries.clear(); }
    int IndexOfObject(const TItem *Item) const;

    std::vector<Entry> Entries() const;
    // The list becomes Entries, in that order; every item must be one of this
    // list's own. Items left out are freed.
    void Replace(const std::vector<Entry> &Entries);

private:
    struct Owned {
        QString caption;
        std::unique_ptr<TItem> item;
    };
    const Owned &at(int Index) const;
    Owned &atMutable(int Index);

    std::vector<Owned> m_entries;
};

// The favourites or the history, with their INI file (one section "Item<n>"
// per entry).
class TMyList {
public:
    // Replaces the file whole or not at all (throws VelmarError, the old file
    // stays); an empty list leaves none.
    void Save(const QString &Path) const;
    // Appends the entries of the file; the history list stops at its maximum.
    void Load(const QString &Path);
    // Puts the document at the top: an entry of the same id and database moves
    // (keeping its fName), otherwise a new one is inserted. The history list is
    // then trimmed; nullptr when the trimming removed the entry.
    TItem *Add(int ID, const QString &Caption, const QString &Database);
    // 1-based Index: DocID, Txt := fName, Database, ID := -2. Out of range: nothing set.
    void GetParams(int index, int &ID, QString &Txt, QString &Database, int &DocID) const;
    void ClearAllItems() { fList.Clear(); }
    // Trims to ProgramOptions->fMaxHistoryCnt entries (a negative maximum counts as 0).
    void ClearItems(int from = 0);
    TItem *FindItemByID(int Id, const QString &Database) const;

    int Count() const { return fList.Count(); }

    TItemList fList;
    void *fNode = nullptr; // the tree node that shows this list (main window)
    int fIDList = 0;       // 1 = history list (trimmed), 0 = favourites

private:
    static int historyMaximum(); // ProgramOptions->fMaxHistoryCnt, a negative one as 0
};

extern TMyList *HistoryList;
extern TMyList *HeartList;
