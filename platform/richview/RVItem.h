#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>

// Style numbers that non-text items report in place of a text style.
enum RVItemStyleNo { rvsBreak = -1, rvsPicture = -3, rvsBullet = -4, rvsNote = -203, rvsTable = -60 };

enum class RVItemKind : quint8 { Text = 0, Picture = 1, Bullet = 2, Break = 3, Table = 4, Note = 5 };

// A text item that shows a number of the page it is drawn on, in a header or
// footer; its text is the number last shown.
enum class RVField : quint8 { None = 0, Page = 1, PageCount = 2 };

// Vertical alignment of a picture against its line.
enum class RVVAlign : quint8 { Baseline = 0, Middle = 1, Top = 2, Bottom = 3 };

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
// One level of items: the document itself, a table cell, a note, a header or footer.
using RVItemList = QList<RVItem>;

// A footnote or endnote: its mark stands in the text, its own items hold the note.
struct RVNote {
    bool endnote = false;
    RVItemList items;
    bool operator==(const RVNote &) const;
};

// Which sides of a cell have a border line.
enum RVCellSide : quint8 { rvcsLeft = 1, rvcsTop = 2, rvcsRight = 4, rvcsBottom = 8, rvcsAll = 15 };
constexpr RVCellSide kCellSides[] = {rvcsLeft, rvcsTop, rvcsRight, rvcsBottom}; // in the order of RVTableCell::sideLines

// A border line: width in pixels and colour. In a cell's sideLines, -1 and an
// invalid colour mean the cell's own line.
struct RVCellLine {
    int width = -1;
    QColor color;
    bool operator==(const RVCellLine &) const = default;
};

struct RVTableCell {
    RVItemList items;
    int bestWidth = 0; // pixels; 0 = let the layout decide
    QColor color;      // background; invalid = none
    // A merged cell spans from its top left slot; the slots it covers keep an
    // empty cell with rowSpan 0.
    int rowSpan = 1;
    int colSpan = 1;
    Qt::Alignment vAlign = Qt::AlignTop; // AlignTop, AlignVCenter or AlignBottom
    int rotation = 0;                    // text rotation in degrees: 0, 90, 180, 270
    quint8 borders = rvcsAll;            // RVCellSide flags
    int borderWidth = -1;                // pixels; -1 = the table's
    QColor borderColor;                  // invalid = the table's
    std::array<RVCellLine, 4> sideLines; // a side's own line, where it differs (see kCellSides)
    bool isCovered() const { return rowSpan == 0; }
    bool hasSideLines() const;
    // Whether any line of the cell differs from the table's.
    bool hasOwnLines() const { return borders != rvcsAll || borderWidth >= 0 || borderColor.isValid() || hasSideLines(); }
    bool operator==(const RVTableCell &) const;
};

struct RVTable {
    int rows = 0;
    int cols = 0;
    int borderWidth = 1;
    int cellPadding = 3;
    QColor borderColor = Qt::black;
    QList<RVTableCell> cells; // row-major, rows * cols

    RVTable() = default;
    RVTable(int rowCount, int colCount);
    RVTableCell &cell(int row, int col) { return cells[row * cols + col]; }
    const RVTableCell &cell(int row, int col) const { return cells[row * cols + col]; }
    bool operator==(const RVTable &) const = default;
};

// The line a cell draws on a side: width 0 when it has none there.
RVCellLine cellLine(const RVTable &table, const RVTableCell &cell, RVCellSide side);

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
    bool pageBreakBefore = false; // paragraph starts on a new page (first item only)
    RVField field = RVField::None; // text items: a page number in its place
    RVVAlign vAlign = RVVAlign::Baseline; // pictures
    std::shared_ptr<const RVPicture> picture;
    std::shared_ptr<RVTable> table;
    std::shared_ptr<const RVNote> note; // notes; their mark uses textStyle

    // The text style for text items, an RVItemStyleNo for the others.
    int styleNo() const;
    bool isText() const { return kind == RVItemKind::Text; }
    // Items that carry a text style: text and the marks of notes.
    bool hasTextStyle() const { return kind == RVItemKind::Text || kind == RVItemKind::Note; }
    // Offsets inside an item: a text item runs from 1 (before its first character)
    // to length + 1; any other item from 0 (before it) to 1 (after it).
    int offsBefore() const { return isText() ? 1 : 0; }
    int offsAfter() const { return isText() ? int(text.size()) + 1 : 1; }

    // The table for changing; detaches it from copies of this item.
    RVTable &tableForEdit();

    bool operator==(const RVItem &other) const;
};
