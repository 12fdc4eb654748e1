/*
 * Gives Tab, Shift+Tab, Enter and Backspace their word-processor meaning in tables and lists,
 * working on the editor's QTextDocument cursor. Each function returns false to leave the key to
 * the editor's ordinary handling. Table moves walk the cells in reading order, crossing into the
 * neighbouring parts that RVTextBridge reports for a table shown in pieces, and add a row through
 * RVEditCommands past the last cell. The list keys change or clear the paragraph style's list
 * through RVEditCommands.
 */
#include "platform/richview/RVKeyCommands.h"

#include "platform/richview/RVEditCommands.h"
#include "platform/richview/RVTextBridge.h"
#include "platform/richview/SRichViewEdit.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace RVKeyCommands {
namespace {

// cellAt returns a merged cell for every slot it covers; only the slot at its top left counts, so
// each merged cell is visited once.
bool isCellOrigin(const QTextTableCell &cell, int row, int col)
{
    return cell.isValid() && cell.row() == row && cell.column() == col;
}

// The next (previous) cell in reading order within one table; invalid at its end.
QTextTableCell neighbourCell(QTextTable *t, const QTextTableCell &cell, bool back)
{
    int row = cell.row();
    // Forward, the search starts past the cell's span: a cell at column 1 with columnSpan 2 starts
    // the search at column 3.
    int col = back ? cell.column() - 1 : cell.column() + cell.columnSpan();
    while (true) {
        // Stepping past either edge wraps to the start of the next row or the end of the previous
        // one. Leaving the first or last row ends the search.
        if (col >= t->columns()) {
            ++row;
            col = 0;
        } else if (col < 0) {
            --row;
            col = t->columns() - 1;
        }
        if (row < 0 || row >= t->rows())
            return {};
        const QTextTableCell c = t->cellAt(row, col);
        if (isCellOrigin(c, row, col))
            return c;
        // Slots covered by a merged cell are skipped one column at a time.
        col += back ? -1 : 1;
    }
}

void moveTo(SRichViewEdit &editor, const QTextTableCell &cell)
{
    // The cursor is moved in place, so the editor is told of the change afterwards.
    editor.textCursor().setPosition(cell.firstCursorPosition().position());
    editor.notifyCursorChanged();
}

bool inListParagraph(SRichViewEdit &editor)
{
    return editor.styleSheet().paraStyle(RVEditCommands::currentParaStyle(editor)).listNo >= 0;
}

void endList(SRichViewEdit &editor) { RVEditCommands::setList(editor, std::nullopt); }

// Tab and Shift+Tab clamp the level to 0..kLastListLevel, so a key pressed at either end leaves
// the level unchanged.
constexpr int kLastListLevel = 8; // the body keeps nine levels

} // namespace

bool tabInTable(SRichViewEdit &editor, bool back)
{
    QTextCursor &c = editor.textCursor();
    QTextTable *t = c.currentTable();
    if (!t)
        return false;
    const QTextTableCell cell = t->cellAt(c);
    if (const QTextTableCell next = neighbourCell(t, cell, back); next.isValid()) {
        moveTo(editor, next);
        return true;
    }
    // A big table is shown in parts: the neighbour may start (end) the next (previous) part.
    const QList<QTextTable *> parts = RVTextBridge::tableParts(t);
    // at is the index of this table among its parts; an earlier part holds the rows above it.
    const qsizetype at = parts.indexOf(t);
    if (back) {
        if (at > 0) {
            QTextTable *prev = parts[at - 1];
            moveTo(editor, prev->cellAt(prev->rows() - 1, prev->columns() - 1));
        }
        return true; // the first cell keeps the caret, as in a word processor
    }
    if (at + 1 < parts.size()) {
        moveTo(editor, parts[at + 1]->cellAt(0, 0));
        return true;
    }
    // The target row is computed before the insert, just below the current cell's span: a cell at
    // row 3 with rowSpan 2 gives row 5.
    const int newRow = cell.row() + cell.rowSpan();
    RVEditCommands::tableOp(editor, RVEditCommands::TableOp::InsertRowsBelow);
    // The move happens only if the cursor is still in a table that now reaches that row; otherwise
    // the caret stays where it is.
    if (QTextTable *now = editor.textCursor().currentTable(); now && newRow < now->rows())
        moveTo(editor, now->cellAt(newRow, 0));
    return true;
}

bool tabInList(SRichViewEdit &editor, bool back)
{
    QTextCursor &c = editor.textCursor();
    if (!inListParagraph(editor))
        return false;
    // A selection counts as several paragraphs when its ends fall in different blocks.
    const bool severalParagraphs = c.hasSelection()
        && c.document()->findBlock(c.selectionStart()) != c.document()->findBlock(c.selectionEnd());
    // Inside one paragraph, a selection or a caret past the start falls through to the ordinary
    // Tab.
    if (!severalParagraphs && (c.hasSelection() || c.positionInBlock() != 0))
        return false;
    const int step = back ? -1 : 1;
    RVEditCommands::changePara(editor, [step](RVParaStyle &s) {
        // Paragraphs in the selection that are not in a list keep their style.
        if (s.listNo >= 0)
            s.listLevel = std::clamp(s.listLevel + step, 0, kLastListLevel);
    });
    return true;
}

bool enterInEmptyListItem(SRichViewEdit &editor)
{
    const QTextCursor &c = editor.textCursor();
    // A block of length 1 holds only its end-of-block position, so the list item is empty.
    if (c.hasSelection() || c.block().length() != 1 || !inListParagraph(editor))
        return false;
    endList(editor);
    return true;
}

bool backspaceAtListItemStart(SRichViewEdit &editor)
{
    const QTextCursor &c = editor.textCursor();
    if (c.hasSelection() || c.positionInBlock() != 0 || !inListParagraph(editor))
        return false;
    endList(editor);
    return true;
}

} // namespace RVKeyCommands
