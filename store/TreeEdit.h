#pragma once

#include "platform/VelmarError.h"

#include <QList>
#include <QString>

// Writing the shared database's tree (STROM). Every change keeps the
// positions of a parent's children at 1..n, even with several workstations
// editing the same branch: a change reads the positions it needs with the
// rows locked, inside one transaction, writes rows in IDSTROM order, and
// takes effect whole or not at all. A change whose rows no longer stand where
// the caller's view shows them is refused with TreeChangedError; a row
// another workstation holds longer than the lock timeout gives DbConflictError.

// Characters STROM.NAZEV holds.
namespace TreeColumns {
constexpr int Nazev = 500;
}

// The rows stand elsewhere than the view shows: refresh and try again.
class TreeChangedError : public VelmarError {
public:
    TreeChangedError();
};

// Highest position among the children of ParentID; 0 when it has none.
int GetMaxTreeOrder(int ParentID);
// A new last child of ParentID with an id from GEN_STROM_ID; returns that id.
int InsertTreeItem(int ParentID, int DocID, const QString &Nazev);
// Row ID1 (shown at position Poradi1) and its sibling ID2 (at Poradi2) change places.
void SwapTreeOrder(int ID1, int ID2, int Poradi1, int Poradi2);
// Name and document of one row.
void WriteTreeItem(const QString &Nazev, int DocID, int IDStrom);
// Deletes one childless row and closes the gap among its siblings (the
// document it points to stays). A row that is gone already changes nothing.
void DeleteTreeItem(int IDStrom);
// Moves row ID out of its parent ParentID to just below that parent, among the
// children of GrandParentID.
void MoveTreeItemOut(int ID, int ParentID, int GrandParentID);
// Moves row ID (a child of ParentID) to the end of the children of its
// previous sibling SiblingID.
void MoveTreeItemIn(int ID, int ParentID, int SiblingID);

// A document that a tree item may open: not deleted, not one of the program's
// own pages (ids 0 and below), by file name.
struct TreeDocChoice {
    QString FileName;
    int ID = 0;
};
QList<TreeDocChoice> ReadTreeDocChoices();
