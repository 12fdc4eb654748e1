#pragma once

#include "platform/richview/RVItem.h"

#include <QString>

struct RVPageSetup;

// Sizes no real document reaches. The readers (RTF, HTML, text, the stored
// body) keep what they read within them before anything is allocated, so a
// hostile file can cost neither gigabytes nor minutes, and whatever they
// produce is a body that stores and reopens whole.
namespace RVLimits {
constexpr int kMaxPictureSide = 10000;     // shown size, pixels
constexpr qint64 kMaxTableCells = 1000000; // in one table
// Columns of one table: word processors stop well below, a page of more is
// unreadable, and each shown cell costs the layout memory of its own.
constexpr int kMaxTableColumns = 100;
// Tables within tables: Qt lays a nested table out again for each level
// around it, so each level doubles the time (8 levels over ten thousand lines
// held the window for 28 s); deeper ones go on as text.
constexpr int kMaxTableDepth = 4;
constexpr int kMaxTextStyles = 10000;      // readers stop adding formats here
constexpr int kMaxParaStyles = 10000;
// Distinct fonts (family, size, weight, slant) of one document: each costs a
// font engine, and Qt's font cache slows down badly with thousands of them.
constexpr int kMaxFontFaces = 200;
// Longer paragraphs are split: one paragraph is laid out in one go, and a
// paragraph of megabytes would hold the window for seconds.
constexpr int kMaxParagraphChars = 32768;
// The same for the items of a paragraph (a paragraph of ten thousand notes).
constexpr int kMaxParagraphItems = 1000;
constexpr int kMaxFontSizePt = 1638;
constexpr int kMaxTwips = 22 * 1440; // indents and paragraph spacing
constexpr int kMinPageTwips = 1440;
constexpr int kMaxPageTwips = 100 * 1440;
constexpr int kMaxRule = 100; // rule thickness, border, padding (pixels)

// A page of a sane size whose margins leave room for text.
bool isSanePage(const RVPageSetup &page);

// Splits the text of paragraphs longer than kMaxParagraphChars into paragraphs
// of the same style, in items and in the table cells and notes below them;
// returns how many paragraphs were split. Words stay whole where a space is
// near the cut.
int splitLongParagraphs(RVItemList &items);
// Tables (also in cells) of more than kMaxTableColumns columns get that many:
// neighbouring columns are merged, a cell's text going on after the text of
// the cell before it (after a space); a span goes on over the merged columns
// of the ones it spanned, and cells that would then share a slot become one
// cell; returns the columns merged.
int mergeWideTables(RVItemList &items);
// The same for plain text: lines longer than kMaxParagraphChars get line
// breaks; *split counts the lines broken.
QString breakLongLines(const QString &text, int *split = nullptr);

// A paragraph, or a part of one, as the limits count it.
struct ParaSize {
    qsizetype chars = 0;
    qsizetype items = 0;
    ParaSize operator+(const ParaSize &o) const { return {chars + o.chars, items + o.items}; }
    bool fits() const { return chars <= kMaxParagraphChars && items <= kMaxParagraphItems; }
};
// Sizes of the first and last paragraphs of items (one paragraph: both alike).
void edgeParagraphs(const RVItemList &items, ParaSize *first, ParaSize *last, bool *single);
void edgeLines(const QString &text, ParaSize *first, ParaSize *last, bool *single);

// A pasted piece goes on the paragraph at the caret: its first paragraph after
// the part `before` the caret, its last one before the part `after` it. Where
// that would make a paragraph longer than the limits, the piece starts or ends
// a paragraph of its own instead, so that pasting again and again never grows
// one paragraph past them.
struct PasteSeams {
    bool breakBefore = false;
    bool breakAfter = false;
    int count() const { return int(breakBefore) + int(breakAfter); }
};
PasteSeams pasteSeams(ParaSize before, ParaSize first, ParaSize last, bool single, ParaSize after);
} // namespace RVLimits

// What a reader changed to keep a file within the limits; the user is told.
struct RVCuts {
    int columnsMerged = 0;   // a table's column edges beyond its limit, merged with their neighbours
    int cellsMerged = 0;     // cells beyond a table's columns, merged into their neighbour
    int tablesSplit = 0;     // tables of more cells than one may hold, split into several
    int formatsDropped = 0;  // text runs shown in a plainer format: too many distinct formats
    int paragraphsSplit = 0; // paragraphs longer than kMaxParagraphChars
    int picturesShrunk = 0;  // pictures declared larger than kMaxPictureSide or the page
    int levelsFlattened = 0; // nesting (groups, lists, tables, blocks) beyond its limit
    int valuesClamped = 0;   // numbers beyond their range (sizes, indents, spans)
    int partsDropped = 0;    // input beyond the limits not read at all (cells, pictures)
    int cellsAsText = 0;     // cells past a reader's cell budget, kept as lines of text below their table

    bool any() const;
    RVCuts &operator+=(const RVCuts &other);
    // One sentence in the editor's language naming what was changed; "" when nothing was.
    QString describe() const;
};
