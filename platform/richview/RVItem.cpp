/*
 * Equality, border lookup and copy-on-write for the document model's items, tables and notes.
 * cellLine works out the line a cell draws on one side by falling back from the side's own line to
 * the cell's settings and then the table's. tableForEdit copies a shared table before it is
 * changed, so other items that share it keep the old contents. The equality operators compare what
 * the shared pointers point at, not the pointers themselves.
 */
#include "platform/richview/RVItem.h"

#include <algorithm>
#include <bit>

bool RVTableCell::operator==(const RVTableCell &o) const
{
    return items == o.items && bestWidth == o.bestWidth && color == o.color && rowSpan == o.rowSpan
        && colSpan == o.colSpan && vAlign == o.vAlign && rotation == o.rotation && borders == o.borders
        && borderWidth == o.borderWidth && borderColor == o.borderColor && sideLines == o.sideLines;
}

bool RVTableCell::hasSideLines() const
{
    return std::any_of(sideLines.cbegin(), sideLines.cend(), [](const RVCellLine &l) { return l != RVCellLine(); });
}

RVCellLine cellLine(const RVTable &table, const RVTableCell &cell, RVCellSide side)
{
    // countr_zero turns a one-bit side flag into its index in sideLines: rvcsLeft 1 gives 0,
    // rvcsTop 2 gives 1, rvcsRight 4 gives 2 and rvcsBottom 8 gives 3, the order of kCellSides.
    // side must be a single flag.
    const RVCellLine &own = cell.sideLines[std::countr_zero(unsigned(side))];
    RVCellLine line;
    // A side missing from borders draws width 0 whatever else is set. Otherwise the first width
    // that is not negative wins: the side's own, then the cell's, then the table's. For example,
    // own -1, cell -1 and table 2 gives 2.
    line.width = !(cell.borders & side) ? 0 : own.width >= 0 ? own.width : cell.borderWidth >= 0 ? cell.borderWidth : table.borderWidth;
    // The colour falls back through the same levels, skipping invalid colours, and ends at black.
    line.color = own.color.isValid()    ? own.color
        : cell.borderColor.isValid()    ? cell.borderColor
        : table.borderColor.isValid()   ? table.borderColor
                                        : QColor(Qt::black);
    return line;
}

bool RVNote::operator==(const RVNote &o) const { return endnote == o.endnote && items == o.items; }

// Every one of the rows × cols slots gets a default cell with rowSpan 1, so no slot starts out
// covered.
RVTable::RVTable(int rowCount, int colCount) : rows(rowCount), cols(colCount), cells(rowCount * colCount) {}

int RVItem::styleNo() const
{
    switch (kind) {
    case RVItemKind::Text: return textStyle;
    case RVItemKind::Picture: return rvsPicture;
    case RVItemKind::Bullet: return rvsBullet;
    case RVItemKind::Break: return rvsBreak;
    case RVItemKind::Table: return rvsTable;
    case RVItemKind::Note: return rvsNote;
    }
    // This is reached only when kind holds a value that none of the cases name.
    return textStyle;
}

RVTable &RVItem::tableForEdit()
{
    // A null table is replaced by an empty 0 × 0 one. A table shared with another item (use_count
    // above 1) is copied first, so the edit does not show in that item.
    if (!table)
        table = std::make_shared<RVTable>();
    else if (table.use_count() > 1)
        table = std::make_shared<RVTable>(*table);
    return *table;
}

// Two nulls are equal and one null is not. Otherwise the pointed-to values are compared, so items
// holding separate but equal tables, pictures or notes compare equal.
static bool samePointee(const auto &a, const auto &b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

bool RVItem::operator==(const RVItem &o) const
{
    return kind == o.kind && textStyle == o.textStyle && paraNo == o.paraNo && newPara == o.newPara
        && text == o.text && tag == o.tag && name == o.name && checkpoint == o.checkpoint
        && imageIndex == o.imageIndex && breakWidth == o.breakWidth && breakColor == o.breakColor
        && pageBreakBefore == o.pageBreakBefore && field == o.field && vAlign == o.vAlign && samePointee(picture, o.picture)
        && samePointee(table, o.table) && samePointee(note, o.note);
}
