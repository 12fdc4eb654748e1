#pragma once

#include "platform/Db.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// The statements that open a document, on the connection its database name selects.

struct DocumentRow {
    bool found = false;
    QString FileName;
    int IdSpravci = 0;
    int IDTypDokumentu = 0;
    bool Smazano = false;
    bool FromNull = true;
    QDate PlatnostOD;
    bool ToNull = true;
    QDate PlatnostDO;
    bool HasPublicRow = false; // users' database only: a VEREJNE row exists
    bool ReadOnly = false;
    QDateTime Zmeneno; // when the row was last written; a save compares it with the row's
};

struct HistoryEdge {
    QDate DatumZmeny;
    int Aktualizace = 0;
};

struct DocumentBodyRow {
    QString Nazev;
    QByteArray RTF;
    int Velikost = 0;
};

struct TreeChildRow {
    int IDSTROM = 0;
    QString NAZEV;
    int IDDokumenty = 0;
};

// One row of a tree level and whether it has children of its own.
struct TreeLevelRow {
    int IDSTROM = 0;
    QString NAZEV;
    int IDDokumenty = 0;
    int Poradi = 0;
    bool HasChildren = false;
};

// With the VEREJNE join when withPublicFlags (the users' database).
DocumentRow ReadDocumentRow(const DbConnection &connection, int DocID, bool withPublicFlags);

// What opening a document reads of it: the row (with the VEREJNE join when
// withPublicFlags), the newest and the oldest HISTORIE row by update number
// (zero date and 0 when none, also when the row is missing), and the body
// with its size, char_length of the binary RTF column: its length in bytes.
struct DocumentToOpen {
    DocumentRow row;
    HistoryEdge newest;
    HistoryEdge oldest;
    DocumentBodyRow body;
};
// One statement: on a busy server every statement is a round trip and a
// request of its own, and a small body travels with the row instead of
// through three blob calls.
DocumentToOpen ReadDocumentToOpen(const DbConnection &connection, int DocID, bool withPublicFlags);
QByteArray ReadBodyOnly(const DbConnection &connection, int DocID);
// Every child of a tree node and whether it has children, in one statement
// (the tree reads a whole level at once instead of two statements per node).
QList<TreeLevelRow> ReadTreeLevel(const DbConnection &connection, int ParentID);
// The children of a tree node in Poradi order.
QList<TreeChildRow> ReadTreeChildren(const DbConnection &connection, int ParentID);
// The same rows in the order the database gives them (the path bar's sibling list).
QList<TreeChildRow> ReadTreeSiblings(const DbConnection &connection, int ParentID);
