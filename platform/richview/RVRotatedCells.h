#pragma once

#include <QAbstractTextDocumentLayout>

class QPainter;
class QTextCursor;
class QTextDocument;

// Table cells whose text is turned by 90, 180 or 270 degrees. The text stays
// laid out upright in the QTextDocument (so the caret, selection and editing
// work as in any cell); drawing turns it, and an extra bottom padding makes the
// row of a cell turned on its side as tall as its longest line.
//
// Only tables marked with RVTextBridge::TableHasRotation are looked at, so big
// tables without rotated cells cost nothing.
namespace RVRotatedCells {

// The document's layout drawn as QAbstractTextDocumentLayout::draw does, with
// the text of rotated cells turned.
void draw(QPainter *painter, QTextDocument *doc, const QAbstractTextDocumentLayout::PaintContext &context);

// Sets the bottom paddings of rotated cells to fit their text (and removes
// them from cells no longer on their side). Needs the layout; true when it
// changed a cell's format. With join, a change joins the cursor's previous
// edit block, so that it is undone with the edit that called for it.
bool fitRows(QTextDocument *doc, QTextCursor *join = nullptr);

// Marks the table so that its rotated cells are drawn turned.
void markTable(class QTextTable *table);

} // namespace RVRotatedCells
