#pragma once

class SRichViewEdit;

// What the editing keys do beyond typing, as a word processor does it. Each
// returns false when the key has no such meaning at the caret, so that the
// editor goes on with its ordinary handling.
namespace RVKeyCommands {

// Tab (back: Shift+Tab) in a table: the caret goes to the next (previous) cell;
// Tab in the last cell adds a row below and goes to its first cell.
bool tabInTable(SRichViewEdit &editor, bool back);
// Tab (back: Shift+Tab) at the start of a list item, or over several paragraphs
// of a list, moves the items one list level down (up).
bool tabInList(SRichViewEdit &editor, bool back);
// Enter in an empty list item ends the list there.
bool enterInEmptyListItem(SRichViewEdit &editor);
// Backspace at the start of a list item removes its bullet or number.
bool backspaceAtListItemStart(SRichViewEdit &editor);

} // namespace RVKeyCommands
