#pragma once

#include <QAbstractTextDocumentLayout>

#include <optional>

class QPainter;
class QTextCursor;
class QTextDocument;

// Table cells whose text is turned by 90, 180 or 270 degrees. The text stays in
// the QTextDocument upright (so editing works as in any cell) but is never
// shown: drawing lays the cell's paragraphs out again turned, and the caret,
// the selection, clicks and arrow keys go through that turned layout.
//
// A cell on its side counts as wide as its turned text is thick: its upright
// paragraphs are kept on one line each (as tall as the turned text is thick)
// and get a right margin that makes the table give its column that width; an
// extra bottom padding makes the row as tall as the longest turned line. These
// are view-only formats; the model never reads them.
//
// Only tables marked with RVTextBridge::TableHasRotation are looked at, so big
// tables without rotated cells cost nothing.
namespace RVRotatedCells {

// The document's layout drawn as QAbstractTextDocumentLayout::draw does, with
// the text of rotated cells turned, and with the context's caret and selections
// in them turned too.
void draw(QPainter *painter, QTextDocument *doc, const QAbstractTextDocumentLayout::PaintContext &context);

// Fits rotated cells to their text (and puts back the formats of cells no
// longer on their side). Needs the layout; true when it changed a format. With
// join, a change joins the cursor's previous edit block, so that it is undone
// with the edit that called for it.
bool fitRows(QTextDocument *doc, QTextCursor *join = nullptr);

// Marks the table so that its rotated cells are drawn turned.
void markTable(class QTextTable *table);

// For a position in a rotated cell: the caret's rectangle in layout
// coordinates, turned with the text (a flat one in a cell on its side).
std::optional<QRectF> caretRect(QTextDocument *doc, int position);

// The position at a layout point as Qt's layout finds it, or in a rotated cell
// as its turned text shows it (-1 for an exact hit beside any text): one
// layout hit test.
int hitTest(QTextDocument *doc, const QPointF &point, Qt::HitTestAccuracy accuracy);
// The layout hit tests made so far, on this thread (a mouse move makes them).
qint64 layoutHitTests();

// For a caret in a rotated cell: where an arrow key takes it, as the key points
// on screen (along the turned line a character, across it the next or previous
// turned line, out of the cell past its first or last line). nullopt: the
// position is in no rotated cell, or the key is no arrow.
std::optional<int> arrowStep(QTextDocument *doc, int position, int key);

} // namespace RVRotatedCells
