#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One tree path to a document.
class TTagItem {
public:
    QString fPach;          // captions from the top level down to the row, joined by "\"
    QStringList fIndexList; // ancestor ids from "0" (the top level) down to the row's parent
    int fID = 0;            // IDSTROM of the row
};

// Every tree path to the open document and the one the path bar shows.
class TTaglist {
public:
    TTagItem *AddItem();
    QString GetNextPath(); // the next path, wrapping to the first
    QString GetActivePath() const;
    QString GetPath(int Index) const;
    void SetPathIndex(int Index) { fIndex = Index; }
    QString GetTreePath(int IDStrom) const; // of the last item of that row; "" when none
    void DelItem(int Index);                // never removes the first or the last item
    void Clear();                           // keeps fIndex

    int Count() const { return static_cast<int>(fList.size()); }
    TTagItem *Item(int Index) const { return fList.at(static_cast<std::size_t>(Index)).get(); }

    std::vector<std::unique_ptr<TTagItem>> fList;
    int fIndex = 0;
};
