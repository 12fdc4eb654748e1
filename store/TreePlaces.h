#pragma once

#include <QHash>
#include <QList>

class DbConnection;

// Where STROM rows stand in the document tree: the rows (0-based, Poradi - 1)
// to follow from the roots down to a row, found by reading only the rows on
// the way up from it. A row stands in the tree when every row on its way up
// has a Poradi its parent shows (1 to the number of the parent's rows) and the
// way ends at the roots (IdPredka 0).
class TTreePlaces {
public:
    explicit TTreePlaces(const DbConnection &connection);

    // The connection later reads go through (Load may run on another thread's).
    void ReadThrough(const DbConnection &connection) { m_connection = &connection; }

    // The rows that show the document, the oldest first.
    QList<int> RowsOfDocument(int docId) const;
    // Reads the ways up of these rows, one statement per tree level.
    void Load(const QList<int> &stromIds);
    // The rows from a root down to the row as the rows on its way up give
    // them, without checking them against their parents' row counts; empty
    // when the way breaks off or runs in a cycle.
    QList<int> WayOf(int stromId) const;
    // The same, checked against the parents' row counts (read the first time
    // they are needed): empty when the row does not stand in the tree.
    QList<int> PathOf(int stromId);

private:
    struct Row {
        int parent = 0;
        int poradi = 0;
    };
    void readRows(const QList<int> &ids);
    void readCounts(const QList<int> &parents);
    // The rows on the way up, the row itself first; empty when the way breaks off.
    QList<int> climb(int stromId) const;

    const DbConnection *m_connection;
    QHash<int, Row> m_rows;     // by IDSTROM; absent when no such row
    QHash<int, int> m_children; // rows under a parent
};
