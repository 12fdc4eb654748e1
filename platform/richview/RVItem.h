#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Style numbers that non-text items report in place of a text style.
enum RVItemStyleNo { rvsBreak = -1, rvsPicture = -3, rvsBullet = -4, rvsTable = -60 };

enum class RVItemKind : quint8 { Text = 0, Picture = 1, Bullet = 2, Break = 3, Table = 4 };

// A named mark on an item.
struct RVCheckpoint {
    QString name;
    QString tag;
    bool raiseEvent = false;
    bool operator==(const RVCheckpoint &) const = default;
};

// A picture item's data: the original file bytes are kept as they came.
struct RVPicture {
    QByteArray format; // "jpeg", "png", ...
    QByteArray data;
    int width = 0; // shown size in pixels (1/96 inch)
    int height = 0;
    bool operator==(const RVPicture &) const = default;
};

struct RVItem;
// One level of items: the document itself or one table cell.
using RVItemList = QList<RVItem>;

struct RVTableCell {
    RVItemList items;
    int bestWidth = 0; // pixels; 0 = let the layout decide
    QColor color;      // background; invalid = none
    bool operator==(const RVTableCell &) const;
};

struct RVTable {
    int rows = 0;
    int cols = 0;
    int borderWidth = 1;
    int cellPadding = 3;
    QList<RVTableCell> cells; // row-major, rows * cols

    RVTable() = default;
    RVTable(int rowCount, int colCount);
    RVTableCell &cell(int row, int col) { return cells[row * cols + col]; }
    const RVTableCell &cell(int row, int col) const { return cells[row * cols + col]; }
    bool operator==(const RVTable &) const = default;
};

// One numbered item. A paragraph is the run of items from one with newPara set
// to the next such item; paraNo of its first item is the paragraph's style.
struct RVItem {
    RVItemKind kind = RVItemKind::Text;
    int textStyle = 0; // text items only
    int paraNo = 0;
    bool newPara = true;
    QString text;      // text items
    QString tag;
    QString name;      // item name, for instance "Table"
    std::optional<RVCheckpoint> checkpoint;
    int imageIndex = 0;  // bullets: picture of the image list
    int breakWidth = 1;  // breaks: thickness in pixels
    QColor breakColor;   // breaks: invalid = default
    std::shared_ptr<const RVPicture> picture;
    std::shared_ptr<RVTable> table;

    // The text style for text items, an RVItemStyleNo for the others.
    int styleNo() const;
    bool isText() const { return kind == RVItemKind::Text; }
    // Offsets inside an item: a text item runs from 1 (before its first character)
    // to length + 1; any other item from 0 (before it) to 1 (after it).
    int offsBefore() const { return isText() ? 1 : 0; }
    int offsAfter() const { return isText() ? int(text.size()) + 1 : 1; }

    // The table for changing; detaches it from copies of this item.
    RVTable &tableForEdit();

    bool operator==(const RVItem &other) const;
};
