#pragma once

#include "platform/richview/RVDocument.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QMimeData;
class SRichViewEdit;
struct RVCuts;

// The editing commands of the paged editor. Each works on the editor's shown
// text through its cursor, as one undo step, and leaves the editor's model to
// read the result back: styles are found or appended in the shared style sheet,
// so the body keeps exactly what the view shows.
namespace RVEditCommands {

// Styles at the caret (the start of the selection).
int currentTextStyle(SRichViewEdit &editor);
int currentParaStyle(SRichViewEdit &editor);

// Changes the text style of every text item in the selection (without one: of
// what is typed next) by change.
void changeText(SRichViewEdit &editor, const std::function<void(RVTextStyle &)> &change);
// Changes the paragraph style of every paragraph touched by the selection.
void changePara(SRichViewEdit &editor, const std::function<void(RVParaStyle &)> &change);

// Toggles a flag of the text style at the caret and applies the new value to the selection.
enum class Flag { Bold, Italic, Underline, StrikeOut, Subscript, Superscript };
bool hasFlag(const RVTextStyle &style, Flag flag);
void toggle(SRichViewEdit &editor, Flag flag);
// Font size by one point up (+1) or down (-1), each item from its own size; 1..1638 pt.
void growFont(SRichViewEdit &editor, int points);

enum class Case { Upper, Lower, Sentence, Toggle };
QString changedCase(const QString &text, Case c, bool sentenceStart);
void changeCase(SRichViewEdit &editor, Case c);

// Left indent by step twips (negative: less), kept within 0..maxIndent twips.
void indent(SRichViewEdit &editor, int step, int maxIndent);
// Indents of the selected paragraphs as the ruler shows them: Left and First
// from the text area's left edge (Left keeps each first line where it is),
// Right from its right edge; twips.
enum class Indent { Left, First, Right };
void setIndent(SRichViewEdit &editor, Indent which, int twips);
// Tab stops of the selected paragraphs. moveTabStop moves the stop at position
// from, in each paragraph that has one, to position to; to < 0 removes it.
void addTabStop(SRichViewEdit &editor, const RVTabStop &stop);
void moveTabStop(SRichViewEdit &editor, int from, int to);
// Bullets or numbering for the selected paragraphs; nullopt removes the list.
// A list of the same kind that the document has already is continued.
void setList(SRichViewEdit &editor, std::optional<RVListStyle::Kind> kind);
std::optional<RVListStyle::Kind> currentList(SRichViewEdit &editor);

// Inserts the items of piece at the caret (replacing the selection) as one
// undo step; its styles are found in the editor's sheet or appended to it.
// Where its first or last paragraph would make the caret's paragraph longer
// than the limits, it starts or ends a paragraph of its own (added to *cuts).
void insertDocument(SRichViewEdit &editor, const RVDocument &piece, RVCuts *cuts = nullptr);

// Paste special: the clipboard's content in the chosen format. Rich text (RTF)
// and HTML too large or not there go in as plain text; false when the format
// (or, for those, plain text) is not on the clipboard. Rich text beyond the
// editor's limits goes in cut down; *cuts says what.
enum class PasteFormat { RichText, Html, PlainText, Picture };
bool pasteAs(SRichViewEdit &editor, const QMimeData *mime, PasteFormat format, RVCuts *cuts = nullptr);

// Text items of jump styles in the selection become plain text without a tag.
void removeHyperlinks(SRichViewEdit &editor);

// Insertions at the caret (replacing the selection).
void insertPicture(SRichViewEdit &editor, const RVPicture &picture, RVVAlign align = RVVAlign::Baseline);
void insertBreak(SRichViewEdit &editor, int width = 1, const QColor &color = {});
void insertNote(SRichViewEdit &editor, bool endnote, const QString &text);
// Page break before the paragraph at the caret (on), or its removal (off).
void setPageBreak(SRichViewEdit &editor, bool on);
bool hasPageBreak(SRichViewEdit &editor);
void insertTable(SRichViewEdit &editor, int rows, int cols);

// The picture at the caret: the selected one, else the one after the caret,
// else the one before it.
struct PictureProperties {
    QSize size;        // shown size, pixels
    QSize naturalSize; // of the picture's data (invalid when it cannot be read)
    RVVAlign align = RVVAlign::Baseline;
};
std::optional<PictureProperties> currentPicture(SRichViewEdit &editor);
// Shown size (1..RVBodyFormat::kMaxPictureSide per side) and vertical alignment
// of the picture at the caret; false when there is none.
bool setPictureProperties(SRichViewEdit &editor, QSize size, RVVAlign align);

// Table commands on the table at the caret; false when the caret is in none.
bool inTable(SRichViewEdit &editor);
enum class TableOp {
    InsertRowsAbove, InsertRowsBelow, InsertColsLeft, InsertColsRight, DeleteRows, DeleteCols, DeleteTable,
    MergeCells, SplitCells, SelectTable, SelectRows, SelectCols, SelectCell
};
bool tableOp(SRichViewEdit &editor, TableOp op, int count = 1);
// Cell properties of the selected cells (or the caret's cell).
bool setCellBorders(SRichViewEdit &editor, quint8 sides);
bool setCellVAlign(SRichViewEdit &editor, Qt::Alignment align);
bool setCellRotation(SRichViewEdit &editor, int degrees);
bool setCellColor(SRichViewEdit &editor, const QColor &color);
// Border width, cell padding and border colour of the table at the caret.
bool setTableProperties(SRichViewEdit &editor, int borderWidth, int cellPadding, const QColor &borderColor);
// The table at the caret, read from the view; nullopt outside tables.
std::optional<RVTable> currentTable(SRichViewEdit &editor);
// Selects all rows of the table item itemNo of the top level.
void selectTableRows(SRichViewEdit &editor, int itemNo);

// Page colour, kept with the shown text so that undo takes it back.
void setBackground(SRichViewEdit &editor, const QColor &color);

// Find and replace in the shown text, from the caret.
struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool up = false;
};
bool findNext(SRichViewEdit &editor, const QString &text, const FindOptions &options);
// Replaces the selection when it is a hit, then finds the next one.
bool replaceNext(SRichViewEdit &editor, const QString &text, const QString &with, const FindOptions &options);
// Every hit of the whole document; returns their count (one undo step).
int replaceAll(SRichViewEdit &editor, const QString &text, const QString &with, const FindOptions &options);

} // namespace RVEditCommands
