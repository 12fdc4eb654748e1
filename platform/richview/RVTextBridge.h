#pragma once

#include "platform/richview/RVDocument.h"

#include <QHash>
#include <QImage>
#include <QTextFormat>
#include <QTextOption>
#include <QTextTable>

#include <functional>
#include <memory>

class QTextDocument;
class QTextFrame;
class QTextTable;

// Where each item of each level starts in a QTextDocument (character positions),
// for one state of that QTextDocument.
class RVItemMap
{
public:
    void clear() { m_levels.clear(); }
    QList<int> &level(const RVDataPath &path) { return m_levels[RVPath::toString(path)]; }
    const QList<int> *find(const RVDataPath &path) const;

private:
    QHash<QString, QList<int>> m_levels;
};

// Shows a document model in a QTextDocument and reads it back: every item keeps
// its numbers, tag and checkpoint in properties of its text format, so that an
// edited QTextDocument gives a model again. Adjacent text items stay apart
// through a serial number per item.
//
// What a round trip without edits changes: nothing, except that an empty text
// item inside a paragraph that holds other items is dropped (an empty paragraph
// keeps its item).
namespace RVTextBridge {

enum Property {
    ItemSerial = QTextFormat::UserProperty + 1,
    TextStyleNo,
    ItemTag,
    HasCheckpoint,
    CheckpointName,
    CheckpointTag,
    CheckpointRaise,
    ItemKindProp,
    ImageIndex,
    ItemName,
    ParaNo = QTextFormat::UserProperty + 20,
    Placeholder,
    IsBreak,
    BreakWidth,
    BreakColor,
    PicVAlign,
    NoteBody,
    NoteEndnote,
    ParaBorderWidth = QTextFormat::UserProperty + 40,
    ParaBorderColor,
    ParaBorderPadding,
    ListNo,
    DocHeader,
    DocFooter,
    DocBackground,
    LayoutBreak = QTextFormat::UserProperty + 60, // see insertText
    FieldKind = QTextFormat::UserProperty + 70,   // RVField of a page-number item
    CellBorderWidth,                              // a cell's own border, when it has one
    CellBorderColor,
    CellSideLines,                                // width and colour of each side that has its own
    SpaceAbove,                                   // of a block's top margin, the space after the block before
    TableBorder = QTextFormat::UserProperty + 30,
    TablePadding,
    CellBestWidth,
    CellColor,
    CellRotation,
    CellBorders,
    TableBorderColor,
    TableHasRotation, // some cell of the table may be rotated (see RVRotatedCells)
    CellFitPadding,   // extra bottom padding that fits a rotated cell's text
    TableContinued,   // a further part of the table item before it (same serial)
    // A paragraph of a cell on its side keeps its own right margin and line
    // breaking here while the view's ones make the table count it as wide as
    // the turned text is thick (see RVRotatedCells).
    TurnedOwnRightMargin = QTextFormat::UserProperty + 90,
    TurnedOwnNonBreakable,
    TurnedFitRightMargin,
};

// Pictures by resource name, so that a picture keeps its original bytes through
// editing (undo included).
using PictureStore = QHash<QString, std::shared_ptr<const RVPicture>>;

// Decoded pictures are held in memory while shown: a document gets this many
// pixels in all, a single picture a quarter of them; a picture beyond either
// is shown as a grey box (its bytes are kept all the same).
constexpr qint64 kPicturePixelBudget = 64 * 1024 * 1024;

struct Context {
    const RVStyle *style = nullptr;
    PictureStore *pictures = nullptr;
    QList<QImage> bulletImages;
    int nextSerial = 1;
    qint64 pixelsLeft = kPicturePixelBudget;
    int picturesNotShown = 0;
};

// Fills an empty QTextDocument (content, page size and margins) from the model.
// A big table shows as consecutive QTextTables of a few rows each, one item
// serial and one set of column widths, marked TableContinued after the first.
void build(const RVDocument &model, QTextDocument *doc, Context &ctx, RVItemMap &map);
// The same, a slice at a time, so that a long build can show its progress and
// be stopped: the model, the context and the map must outlive it unchanged. The
// map of the top level grows with each slice; the undo history starts when all
// is built.
class IncrementalBuild
{
public:
    IncrementalBuild(const RVDocument &model, QTextDocument *doc, Context &ctx, RVItemMap &map);
    ~IncrementalBuild();
    // Builds about `units` more (a table cell is one, a top-level item one per 256
    // characters begun; an item or a part of a big table is built whole); true
    // when all is built.
    bool step(qint64 units);
    bool isDone() const;
    qint64 doneUnits() const;
    qint64 totalUnits() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

// All parts of the table item that t shows part of (see build), first to last:
// parts of one serial with nothing but empty blocks between them.
QList<QTextTable *> tableParts(QTextTable *t);
// The first part of each table item directly in frame, in order.
QList<QTextTable *> firstTableParts(QTextFrame *frame);
// Whether next, the frame after prev, carries on prev's table.
bool continuesTable(QTextTable *prev, QTextTable *next);

// Reads the items back (style sheet and page setup are taken from base).
RVDocument read(const QTextDocument *doc, const RVDocument &base, const Context &ctx, RVItemMap &map);

// True when the text holds a run without a break opportunity so long that
// breaking lines at word boundaries would cost time quadratic in its length.
bool hasLongUnbreakableRun(const QString &text);
// Inserts text in format f at c. When the text holds such a run, a zero-width
// space goes into every long run at short intervals, and the format is marked
// LayoutBreak: the layout then breaks the run there, in time linear in its
// length, while every other paragraph keeps breaking at words. Zero-width
// spaces in a marked format belong to the layout alone: reading the items, the
// positions of the model and copied text leave them out. A text that holds
// zero-width spaces of its own goes in unmarked.
void insertText(QTextCursor &c, const QString &text, const QTextCharFormat &f);
// The character at position is such a layout break.
bool isLayoutBreak(const QTextDocument *doc, int position);

// Draws every note mark again with its number, after marks came or went. A mark
// whose number grew or lost a digit is laid out again (no edit), which is only
// sound while the document reports a change (QTextDocument::contentsChange), not
// inside an edit block; the positions of those marks are returned.
QList<int> renumberNoteMarks(QTextDocument *doc, const RVStyle &style);
// Whether a char format is a note's mark.
bool isNoteMark(const QTextCharFormat &f);
// Every note mark of the laid-out text in document order, with its number:
// footnotes and endnotes are numbered apart, from 1.
void forEachNoteMark(const QTextDocument *doc,
                     const std::function<void(const QTextFragment &mark, bool endnote, int number)> &visit);
// The position `chars` characters of text after position from, within its
// paragraph, layout breaks not counted.
int layoutPosition(const QTextDocument *doc, int from, int chars);
// The characters of text from position from to position to (within one
// paragraph), layout breaks not counted.
int textLength(const QTextDocument *doc, int from, int to);

// The char format of text style no (no serial, tag or checkpoint).
QTextCharFormat textFormat(const RVStyle &style, int no);
// The layout's tab stops of a paragraph style.
QList<QTextOption::Tab> tabPositions(const RVParaStyle &style);
// The block format of paragraph style no (lists are joined apart, see listFormat).
QTextBlockFormat paraFormat(const RVStyle &style, int no);
// Space after a paragraph and space before the next add up, as word processors
// have it; the layout would take only the larger. The block format's top margin
// gets `above` (the space after the block before it) on top of its own.
void addSpaceAbove(QTextBlockFormat &f, double above);
// The same for block b as it stands now, after b or the block before it changed.
void addUpSpacing(const QTextBlock &b);
// The char format of an item: its text style's (from textFormats, by number)
// with the item's serial, tag, checkpoint and note.
QTextCharFormat itemCharFormat(const QList<QTextCharFormat> &textFormats, const RVItem &it, int serial);
// Makes a paragraph format the one of a horizontal rule.
void markBreak(QTextBlockFormat &f, const RVItem &it);
// The format of the QTextList that shows list style no at a level.
QTextListFormat listFormat(const RVStyle &style, int listNo, int level);
// The mark of a note: its number as a small picture, and the format that
// carries the note (its items as RVBodyFormat item bytes).
QImage noteMarkImage(int number, const QTextCharFormat &textFormat);
QString noteMarkName(int serial);
// The format of a picture, bullet or note mark (noteNumber: the number shown);
// adds its picture to the document and the context.
QTextImageFormat objectFormat(QTextDocument *doc, Context &ctx, const RVItem &it, int serial, int noteNumber = 0);
// The format of a table item's frame.
QTextTableFormat tableFormat(const RVStyle &style, const RVItem &it, int serial);
// The char format of a table cell's borders and alignment.
void applyCellFormat(QTextTableCellFormat &f, const RVTableCell &cell, const RVTable &table);
// The reverse: a cell's colour, best width, rotation, borders and alignment (no items, no spans).
RVTableCell cellAttributes(const QTextTableCellFormat &f);
QImage defaultBulletImage();
} // namespace RVTextBridge
