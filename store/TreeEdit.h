#pragma once

#include <QList>
#include <QString>

// Writing the shared database's tree (STROM). Every change keeps the
// positions of a parent's children at 1..n; one that needs several
// statements takes effect whole or not at all.

// Highest position among the children of ParentID; 0 when it has none.
int GetMaxTreeOrder(int ParentID);
// One new row with an id from GEN_STROM_ID; returns that id.
int InsertTreeItem(int ParentID, int Poradi, int DocID, const QString &Nazev);
// Row ID1 takes position Poradi2 and row ID2 position Poradi1.
void SwapTreeOrder(int ID1, int ID2, int Poradi1, int Poradi2);
// Name and document of one row.
void WriteTreeItem(const QString &Nazev, int DocID, int IDStrom);
// Deletes one row and closes the gap among its siblings (the caller checks
// that it has no children; the document it points to stays). A row that is
// gone already changes nothing.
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
