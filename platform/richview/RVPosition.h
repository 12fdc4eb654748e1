#pragma once

#include <QList>
#include <QString>

// A table cell that holds a level of items: the table's item number in the
// enclosing level, and the cell's row and column.
struct RVCellRef {
    int item = -1;
    int row = 0;
    int col = 0;
    bool operator==(const RVCellRef &) const = default;
};

// Where a level of items sits: empty for the document itself, one step per
// table cell from the outside in (the innermost editor of a position).
using RVDataPath = QList<RVCellRef>;

namespace RVPath {
// "" for the document, "3.1.0" for item 3, row 1, column 0, steps joined by "/".
QString toString(const RVDataPath &path);
// The inverse of toString; anything malformed reads as the document level.
RVDataPath fromString(const QString &text);
} // namespace RVPath

// An item of some level.
struct RVItemRef {
    RVDataPath path;
    int item = -1;
    bool isValid() const { return item >= 0; }
    bool operator==(const RVItemRef &) const = default;
};

// Selection bounds inside one level as (item, offset) pairs, in the order they
// were made (start may lie after end) unless normalized.
struct RVSelection {
    RVDataPath path;
    int startItem = -1;
    int startOffs = 0;
    int endItem = -1;
    int endOffs = 0;

    bool isValid() const { return startItem >= 0 && endItem >= 0; }
    bool isCollapsed() const { return startItem == endItem && startOffs == endOffs; }
    // Start before end.
    RVSelection normalized() const;
    bool operator==(const RVSelection &) const = default;
};
