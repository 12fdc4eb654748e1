/*
 * Carries out the editor's commands on its QTextDocument: restyling, case, indents, tab stops,
 * lists, pasting, pictures, rules, notes, page breaks, tables, find and replace. Items keep style
 * numbers as format properties, so restyling reads each run's or block's number, derives a changed
 * style, and lets the sheet find or add it before merging the new format. Edits run inside an
 * EditBlock, which ties styles added to the sheet to the same undo step. A big table shows as
 * several QTextTable parts; selectedRects turns a selection into one cell rectangle per part, and
 * the table commands act on all parts together.
 */
#include "platform/richview/RVEditCommands.h"

#include "platform/richview/RVBackgroundWork.h"
#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVHtmlReader.h"
#include "platform/richview/RVPageLanguage.h"
#include "platform/richview/RVRtfReader.h"
#include "platform/richview/RVRotatedCells.h"
#include "platform/richview/RVStyleUndo.h"
#include "platform/richview/RVTextBridge.h"
#include "platform/richview/RVTextFind.h"
#include "platform/richview/RVUnits.h"
#include "platform/richview/SRichViewEdit.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <cmath>

using namespace RVTextBridge;

namespace RVEditCommands {
namespace {

// One edit block on the editor's cursor, closed on every way out; styles
// appended to the sheet inside it belong to its undo step.
class EditBlock
{
public:
    // Opens the document's edit block first, then records the sheet's state through RVStyleUndo
    // with the style base the editor gives up through takeStyleBase.
    explicit EditBlock(SRichViewEdit &editor) : m_editor(editor)
    {
        m_editor.textCursor().beginEditBlock();
        m_styles.emplace(editor.styleSheet(), editor.textDocument(), editor.takeStyleBase());
    }
    // Runs on every way out; the cursor change is announced only after the block is closed.
    ~EditBlock()
    {
        m_styles.reset(); // its undo item goes into this block
        m_editor.textCursor().endEditBlock();
        m_editor.notifyCursorChanged();
    }

private:
    SRichViewEdit &m_editor;
    // Optional so that it can be destroyed before endEditBlock rather than after it, as a plain
    // member would be.
    std::optional<RVStyleUndo> m_styles;
};

// Text without the property counts as style 0.
int styleNoOf(const QTextCharFormat &f) { return f.hasProperty(TextStyleNo) ? f.intProperty(TextStyleNo) : 0; }

// A run of text of one format inside the selection.
struct Run {
    // Document positions; to is one past the run's last character.
    int from;
    int to;
    QTextCharFormat format;
};

// coalesce: runs of one style apart only by paragraph ends come as one (for
// restyling, where fewer format changes are much faster).
QList<Run> selectedRuns(const QTextCursor &c, bool coalesce = true)
{
    // Fragments are clipped to the selection [a, b) and picture fragments are skipped. With
    // coalesce, to + 1 >= from lets a run absorb the one position of a paragraph separator: a run
    // 0 to 10 and one of the same style from 11 to 20 become one run 0 to 20 covering the
    // separator.
    QList<Run> runs;
    const int a = c.selectionStart(), b = c.selectionEnd();
    for (QTextBlock block = c.document()->findBlock(a); block.isValid() && block.position() <= b; block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int from = std::max(frag.position(), a), to = std::min(frag.position() + frag.length(), b);
            if (to <= from || frag.charFormat().isImageFormat())
                continue;
            // Runs of one style that only a paragraph end parts are applied as one.
            if (coalesce && !runs.isEmpty() && runs.last().to + 1 >= from
                && styleNoOf(runs.last().format) == styleNoOf(frag.charFormat()))
                runs.last().to = to;
            else
                runs.append({from, to, frag.charFormat()});
        }
    }
    return runs;
}

QList<QTextBlock> selectedBlocks(const QTextCursor &c)
{
    // Starts at the block of the selection start, stops after the block holding its end, and
    // leaves out blocks marked IsBreak (rules).
    QList<QTextBlock> blocks;
    const QTextDocument *doc = c.document();
    const QTextBlock last = doc->findBlock(c.selectionEnd());
    for (QTextBlock b = doc->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
        if (!b.blockFormat().boolProperty(IsBreak))
            blocks.append(b);
        if (b == last)
            break;
    }
    return blocks;
}

QTextCharFormat styleFormat(SRichViewEdit &editor, int no)
{
    // The sheet's format for style no, tagged with the text item kind.
    QTextCharFormat f = textFormat(editor.styleSheet(), no);
    f.setProperty(ItemKindProp, int(RVItemKind::Text));
    return f;
}

// Applies to the selection's runs the style that map gives for their own.
void restyleRuns(SRichViewEdit &editor, const QList<Run> &runs, const std::function<int(int)> &map,
                 const QTextCharFormat &extra = {})
{
    // done caches map per old style number, so map, which may add a style to the sheet, runs once
    // per distinct style rather than once per run; extra is merged over the style's format, for
    // example to clear tags.
    QTextCursor c(editor.textDocument());
    QHash<int, int> done;
    for (const Run &r : runs) {
        const int old = styleNoOf(r.format);
        auto it = done.find(old);
        if (it == done.end())
            it = done.insert(old, map(old));
        QTextCharFormat f = styleFormat(editor, *it);
        f.merge(extra);
        c.setPosition(r.from);
        c.setPosition(r.to, QTextCursor::KeepAnchor);
        c.mergeCharFormat(f);
    }
}

// The QTextList that shows list listNo at level, when one exists already.
QTextList *findList(QTextDocument *doc, int listNo, int level)
{
    // A QTextList's indent is level + 1, so level 0 matches indent 1; every block of the document
    // is scanned.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (QTextList *l = b.textList())
            if (l->format().intProperty(ListNo) == listNo && l->format().indent() == level + 1)
                return l;
    return nullptr;
}

void setBlockList(QTextDocument *doc, const QTextBlock &block, const RVStyle &sheet, int listNo, int level,
                  QHash<quint64, QTextList *> &cache)
{
    // The block always leaves its old list first; with listNo < 0 it stays out of any list.
    if (QTextList *old = block.textList())
        old->remove(block);
    if (listNo < 0)
        return;
    // Packs listNo into the high 32 bits and level into the low ones: list 2 at level 1 gives
    // 0x0000000200000001.
    const quint64 key = (quint64(quint32(listNo)) << 32) | quint32(level);
    QTextList *list = cache.value(key);
    // Cache first, then a list already in the document, else a new one; caching the list used lets
    // the following selected blocks join it, including one just created.
    if (!list)
        list = findList(doc, listNo, level);
    if (list)
        list->add(block);
    else
        list = QTextCursor(block).createList(listFormat(sheet, listNo, level));
    cache.insert(key, list);
}

QTextTable *caretTable(SRichViewEdit &editor) { return editor.textCursor().currentTable(); }

// A rectangle of cells in one part of a table (see RVTextBridge::tableParts).
struct CellRect {
    QTextTable *part;
    // row and col are the first cell in part; rows and cols are counts, not last indexes.
    int row, rows, col, cols;
};

QTextTable *tableAt(QTextDocument *doc, int position)
{
    QTextCursor c(doc);
    c.setPosition(position);
    return c.currentTable();
}

// The selected cells: a rectangle in one table; over parts of a big table,
// the rectangle that a table command selected, else the whole parts that the
// selection touches (as they show selected); without a selection the caret's
// cell. Empty outside tables.
QList<CellRect> selectedRects(SRichViewEdit &editor)
{
    // In order: Qt's own cell selection within the caret's part; across parts, a span recorded by
    // selectCells; else every part the selection overlaps, when more than one; else the single
    // cell at the caret, with its spans.
    QTextCursor &c = editor.textCursor();
    QTextTable *t = caretTable(editor);
    int row, rows, col, cols;
    if (t) {
        c.selectedTableCells(&row, &rows, &col, &cols);
        if (row >= 0)
            return {{t, row, rows, col, cols}};
    }
    QTextTable *from = c.hasSelection() ? tableAt(c.document(), c.anchor()) : nullptr;
    const QList<QTextTable *> parts = from ? tableParts(from) : QList<QTextTable *>();
    if (parts.size() > 1) {
        int spanAnchor, spanPosition;
        if (editor.cellSpan(spanAnchor, spanPosition)) {
            QTextTable *to = tableAt(c.document(), spanPosition);
            // The span's two ends give the first and last part; their order in parts decides which
            // end's cell is the top.
            const qsizetype a = parts.indexOf(from), p = parts.indexOf(to);
            if (p >= 0) {
                const QTextTableCell ac = from->cellAt(spanAnchor), pc = to->cellAt(spanPosition);
                const QTextTableCell &top = a < p ? ac : pc, &bottom = a < p ? pc : ac;
                const int left = qMin(ac.column(), pc.column());
                const int right = qMax(ac.column() + ac.columnSpan(), pc.column() + pc.columnSpan());
                QList<CellRect> out;
                // Inner parts are taken whole; the first starts at the top cell's row, the last
                // ends after the bottom cell's row span. Example: anchor at row 3 of part 0,
                // position at row 1 of part 2, spans 1: part 0 from row 3 to its end, part 1
                // whole, part 2 rows 0 and 1; columns run from the smaller left edge to the larger
                // right edge.
                for (qsizetype i = qMin(a, p); i <= qMax(a, p); ++i) {
                    const int first = i == qMin(a, p) ? top.row() : 0;
                    const int end = i == qMax(a, p) ? bottom.row() + bottom.rowSpan() : parts[i]->rows();
                    out.append({parts[i], first, end - first, left, right - left});
                }
                return out;
            }
        }
        // Without a usable span, a selection touching only one part falls through to the caret's
        // cell below.
        QList<CellRect> out;
        for (QTextTable *part : parts)
            if (part->lastPosition() >= c.selectionStart() && part->firstPosition() <= c.selectionEnd())
                out.append({part, 0, part->rows(), 0, part->columns()});
        if (out.size() > 1)
            return out;
    }
    if (!t)
        return {};
    const QTextTableCell cell = t->cellAt(c);
    if (!cell.isValid())
        return {};
    return {{t, cell.row(), cell.rowSpan(), cell.column(), cell.columnSpan()}};
}

// The parts of a big table keep one set of column widths.
void keepColumnWidths(const QList<QTextTable *> &parts, int col, int change)
{
    // A part whose width list already has one entry per column, or has none, is left as it is.
    // Inserting copies the width at col, or the last one when col is past the end: widths [a, b,
    // c], col 3 and change 2 give [a, b, c, c, c]. Removing never takes more entries than lie from
    // col to the end.
    if (parts.size() < 2)
        return;
    for (QTextTable *t : parts) {
        QTextTableFormat f = t->format();
        QList<QTextLength> widths = f.columnWidthConstraints();
        if (widths.size() == t->columns() || widths.isEmpty())
            continue;
        if (change > 0)
            widths.insert(qMin(col, int(widths.size())), change, widths.value(qMin(col, int(widths.size()) - 1)));
        else
            widths.remove(col, qMin(-change, int(widths.size()) - col));
        f.setColumnWidthConstraints(widths);
        t->setFormat(f);
    }
}

void removeRange(QTextCursor &c, int from, int to)
{
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

// Removes the rows of rects; a part that loses every row goes as a whole.
void removeRows(QTextCursor &c, const QList<CellRect> &rects, const QList<QTextTable *> &parts)
{
    auto whole = [](const CellRect &r) { return r.rows >= r.part->rows(); };
    // When the first part goes whole, the first part that keeps rows loses its TableContinued
    // mark, so it takes over as the table's start.
    if (whole(rects.first()) && rects.first().part == parts.first()) {
        // The first part that stays becomes the first.
        for (QTextTable *t : parts) {
            auto rect = std::find_if(rects.begin(), rects.end(), [t](const CellRect &r) { return r.part == t; });
            if (rect != rects.end() && whole(*rect))
                continue;
            QTextTableFormat f = t->format();
            f.clearProperty(TableContinued);
            t->setFormat(f);
            break;
        }
    }
    // Last rect first, so removed text never shifts the positions of rects still to do.
    for (qsizetype i = rects.size() - 1; i >= 0; --i) {
        const CellRect &r = rects[i];
        if (whole(r)) {
            // One position either side of the part reaches past its cells, so the whole table
            // frame goes, not just the cells' text.
            removeRange(c, r.part->firstPosition() - 1, r.part->lastPosition() + 1);
        } else if (r.row > 0) {
            r.part->removeRows(r.row, r.rows);
        } else {
            // Qt gives the paragraph before a table the format of the first
            // cell it removes: the empty paragraph between two parts would
            // become one of the document's own.
            QTextCursor before(r.part->document());
            before.setPosition(r.part->firstPosition() - 1);
            const QTextBlockFormat block = before.blockFormat();
            const QTextCharFormat chars = before.blockCharFormat();
            r.part->removeRows(r.row, r.rows);
            before.setPosition(r.part->firstPosition() - 1);
            before.setBlockFormat(block);
            before.setBlockCharFormat(chars);
        }
    }
}

RVTable tableOf(const QTextTableFormat &f)
{
    // Only border, padding and colour are read back from the format properties, with 1, 3 and
    // black when one is missing; rows, columns and cells keep RVTable's defaults.
    RVTable t;
    t.borderWidth = f.hasProperty(TableBorder) ? f.intProperty(TableBorder) : 1;
    t.cellPadding = f.hasProperty(TablePadding) ? f.intProperty(TablePadding) : 3;
    t.borderColor = f.hasProperty(TableBorderColor) ? f.colorProperty(TableBorderColor) : QColor(Qt::black);
    return t;
}

bool changeCells(SRichViewEdit &editor, const std::function<void(RVTableCell &)> &change)
{
    // Outside a table nothing changes and false comes back; one edit block covers every part.
    const QList<CellRect> rects = selectedRects(editor);
    if (rects.isEmpty())
        return false;
    EditBlock block(editor);
    for (const CellRect &rect : rects) {
        QTextTable *t = rect.part;
        const RVTable table = tableOf(t->format());
        for (int r = rect.row; r < rect.row + rect.rows; ++r) {
            for (int k = rect.col; k < rect.col + rect.cols; ++k) {
                QTextTableCell tc = t->cellAt(r, k);
                // Positions inside a merged cell report the merged cell's origin; skipping them
                // changes each merged cell once.
                if (tc.row() != r || tc.column() != k)
                    continue;
                QTextTableCellFormat f = tc.format().toTableCellFormat();
                // The cell's attributes are read from its format, changed, and written back
                // together with the part's table settings.
                RVTableCell cell = cellAttributes(f);
                change(cell);
                applyCellFormat(f, cell, table);
                tc.setFormat(f);
            }
        }
    }
    return true;
}

// Selects from cell (row, col) of `from` to cell (lastRow, lastCol) of `to`
// (the same table, or a later part of it).
void selectCells(SRichViewEdit &editor, QTextTable *from, int row, int col, QTextTable *to, int lastRow, int lastCol)
{
    QTextCursor &c = editor.textCursor();
    const int anchor = from->cellAt(row, col).firstCursorPosition().position();
    const int position = to->cellAt(lastRow, lastCol).lastCursorPosition().position();
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    // Qt's cell selection cannot cross parts, so the editor keeps the two ends for selectedRects.
    if (from != to)
        editor.setCellSpan(anchor, position);
}

} // namespace

int currentTextStyle(SRichViewEdit &editor)
{
    QTextCursor c = editor.textCursor();
    // QTextCursor::charFormat gives the format of the character before the position, so one past
    // selectionStart reads the selection's first character.
    if (c.hasSelection())
        c.setPosition(c.selectionStart() + 1);
    return styleNoOf(c.charFormat());
}

int currentParaStyle(SRichViewEdit &editor)
{
    const QTextCursor &c = editor.textCursor();
    // The block at the selection start decides; a block without ParaNo reads as style 0.
    return c.document()->findBlock(c.selectionStart()).blockFormat().intProperty(ParaNo);
}

void changeText(SRichViewEdit &editor, const std::function<void(RVTextStyle &)> &change)
{
    RVStyle &sheet = editor.styleSheet();
    // Applies change to a copy of the old style and returns the number of an equal style, added to
    // the sheet if missing.
    auto map = [&](int old) {
        RVTextStyle s = sheet.textStyle(old);
        change(s);
        return sheet.findOrAddTextStyle(s);
    };
    QTextCursor &c = editor.textCursor();
    if (!c.hasSelection()) {
        // An empty paragraph's item is its block's format: that is an edit.
        std::optional<EditBlock> block;
        if (c.block().length() == 1)
            block.emplace(editor);
        const RVStyleUndo::Sizes before = RVStyleUndo::sizesOf(sheet);
        QTextCharFormat f = styleFormat(editor, map(currentTextStyle(editor)));
        // Without a selection only the next typing takes the style; a style added outside an edit
        // block is reported to the editor through notePendingStyles with the sheet's sizes from
        // before the addition.
        if (!block && sheet.textStyles().size() > before.text)
            editor.notePendingStyles(before);
        f.setProperty(ItemSerial, editor.bridgeContext().nextSerial++);
        c.mergeCharFormat(f);
        if (block)
            c.mergeBlockCharFormat(f);
        editor.notifyCursorChanged();
        return;
    }
    EditBlock block(editor);
    // Each run is restyled from its own style, so a change touches only what the lambda sets:
    // making a mixed selection bold keeps each run's italic or colour.
    restyleRuns(editor, selectedRuns(c), map);
}

void changePara(SRichViewEdit &editor, const std::function<void(RVParaStyle &)> &change)
{
    RVStyle &sheet = editor.styleSheet();
    QTextDocument *doc = editor.textDocument();
    // Blocks are collected before the edit block opens; the lists hash lets consecutive blocks
    // moved into one list share its QTextList.
    const QList<QTextBlock> blocks = selectedBlocks(editor.textCursor());
    EditBlock edit(editor);
    QHash<quint64, QTextList *> lists;
    for (const QTextBlock &b : blocks) {
        const RVParaStyle old = sheet.paraStyle(b.blockFormat().intProperty(ParaNo));
        RVParaStyle s = old;
        change(s);
        const int no = sheet.findOrAddParaStyle(s);
        // A block is moved between lists only when its list or level changes, or when its style
        // names a list it is not shown in.
        if (s.listNo != old.listNo || s.listLevel != old.listLevel || (s.listNo >= 0 && !b.textList()))
            setBlockList(doc, b, sheet, s.listNo, s.listLevel, lists);
        QTextCursor(b).mergeBlockFormat(paraFormat(sheet, no));
    }
    // Spacing is redone only after every selected block has its new format, and also for the block
    // right after the selection.
    for (const QTextBlock &b : blocks)
        addUpSpacing(b);
    if (!blocks.isEmpty())
        addUpSpacing(blocks.last().next());
}

bool hasFlag(const RVTextStyle &s, Flag flag)
{
    switch (flag) {
    case Flag::Bold: return s.bold;
    case Flag::Italic: return s.italic;
    case Flag::Underline: return s.underline;
    case Flag::StrikeOut: return s.strikeOut;
    case Flag::Subscript: return s.vAlign == RVTextStyle::Subscript;
    case Flag::Superscript: return s.vAlign == RVTextStyle::Superscript;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

void toggle(SRichViewEdit &editor, Flag flag)
{
    // Decided once from the style at the selection start: when the first character is bold, the
    // whole selection loses bold, whatever the rest has.
    const bool on = !hasFlag(editor.styleSheet().textStyle(currentTextStyle(editor)), flag);
    changeText(editor, [&](RVTextStyle &s) {
        switch (flag) {
        case Flag::Bold: s.bold = on; break;
        case Flag::Italic: s.italic = on; break;
        case Flag::Underline: s.underline = on; break;
        case Flag::StrikeOut: s.strikeOut = on; break;
        case Flag::Subscript: s.vAlign = on ? RVTextStyle::Subscript : RVTextStyle::Normal; break;
        case Flag::Superscript: s.vAlign = on ? RVTextStyle::Superscript : RVTextStyle::Normal; break;
        }
    });
}

void growFont(SRichViewEdit &editor, int points)
{
    // The size is rounded to whole points before the step and kept within 1 to 1638: 10.5 grown by
    // 2 becomes 13.
    changeText(editor, [&](RVTextStyle &s) { s.sizePt = std::clamp(std::round(s.sizePt) + points, 1.0, 1638.0); });
}

QString changedCase(const QString &text, Case c, bool sentenceStart)
{
    switch (c) {
    case Case::Upper: return text.toUpper();
    case Case::Lower: return text.toLower();
    case Case::Toggle: {
        QString out = text;
        // Swaps per UTF-16 unit.
        for (QChar &ch : out)
            ch = ch.isUpper() ? ch.toLower() : ch.toUpper();
        return out;
    }
    case Case::Sentence: {
        QString out = text.toLower();
        // Everything is lowercased, then the first letter at the start or after '.', '!' or '?' is
        // raised: with sentenceStart true, "hELLO. wORLD" becomes "Hello. World".
        bool start = sentenceStart;
        for (QChar &ch : out) {
            if (start && ch.isLetter()) {
                ch = ch.toUpper();
                start = false;
            } else if (ch == QChar('.') || ch == QChar('!') || ch == QChar('?')) {
                start = true;
            }
        }
        return out;
    }
    }
    return text;
}

void changeCase(SRichViewEdit &editor, Case mode)
{
    QTextCursor &c = editor.textCursor();
    if (!c.hasSelection())
        return;
    // Kept to restore the same selection once the runs are rewritten.
    const int anchor = c.anchor(), position = c.position();
    // Uncoalesced runs, so each replacement is written back with its own format.
    const QList<Run> runs = selectedRuns(c, false);
    QTextDocument *doc = editor.textDocument();
    // Whether each run starts a sentence, known before any run changes.
    QList<bool> starts;
    for (const Run &r : runs) {
        QTextCursor before(doc);
        before.setPosition(r.from);
        before.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        const QString lead = before.selectedText().trimmed();
        // A run starts a sentence when the text from its paragraph's start up to it is blank or
        // ends in '.', '!' or '?'.
        starts.append(lead.isEmpty() || lead.endsWith('.') || lead.endsWith('!') || lead.endsWith('?'));
    }
    EditBlock block(editor);
    // Last run first: a case change can alter a run's length (such as 'ß' upper-cased to "SS"),
    // which would shift the runs after it.
    for (qsizetype i = runs.size() - 1; i >= 0; --i) {
        QTextCursor rc(doc);
        rc.setPosition(runs[i].from);
        rc.setPosition(runs[i].to, QTextCursor::KeepAnchor);
        const QString text = rc.selectedText();
        const QString changed = changedCase(text, mode, starts[i]);
        // Unchanged runs are not rewritten, so the document records no change for them.
        if (changed != text)
            rc.insertText(changed, runs[i].format);
    }
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
}

void indent(SRichViewEdit &editor, int step, int maxIndent)
{
    // step may be negative; the result stays within 0 and maxIndent.
    changePara(editor, [&](RVParaStyle &s) { s.leftIndent = std::clamp(s.leftIndent + step, 0, maxIndent); });
}

void setIndent(SRichViewEdit &editor, Indent which, int twips)
{
    changePara(editor, [&](RVParaStyle &s) {
        switch (which) {
        case Indent::Left: {
            // Moving the left indent keeps the first line where it was: left 400 and first 200 put
            // the first line at 600; a new left of 1000 then gives first -400.
            const int first = s.leftIndent + s.firstIndent;
            s.leftIndent = twips;
            s.firstIndent = first - twips;
            break;
        }
        // twips is where the first line should start, so firstIndent becomes its distance from the
        // left indent.
        case Indent::First: s.firstIndent = twips - s.leftIndent; break;
        case Indent::Right: s.rightIndent = twips; break;
        }
    });
}

namespace {
void putTabStop(QList<RVTabStop> &tabs, const RVTabStop &stop)
{
    // A stop at the same position is replaced, then the list goes through RVTabStop::tidy.
    tabs.removeIf([&](const RVTabStop &t) { return t.position == stop.position; });
    tabs.append(stop);
    tabs = RVTabStop::tidy(tabs);
}
} // namespace

void addTabStop(SRichViewEdit &editor, const RVTabStop &stop)
{
    changePara(editor, [&](RVParaStyle &s) { putTabStop(s.tabs, stop); });
}

void moveTabStop(SRichViewEdit &editor, int from, int to)
{
    changePara(editor, [&](RVParaStyle &s) {
        // A paragraph with no stop at from is left as it is; a negative to only removes the stop.
        const auto it = std::find_if(s.tabs.begin(), s.tabs.end(), [&](const RVTabStop &t) { return t.position == from; });
        if (it == s.tabs.end())
            return;
        const RVTabStop moved{to, it->align};
        s.tabs.erase(it);
        if (to >= 0)
            putTabStop(s.tabs, moved);
    });
}

void setList(SRichViewEdit &editor, std::optional<RVListStyle::Kind> kind)
{
    // The outer edit block puts the list style added here into the same undo step as the paragraph
    // changes, whose own edit block opens inside this one.
    EditBlock block(editor);
    int listNo = -1;
    if (kind) {
        RVListStyle l;
        l.kind = *kind;
        // An equal list style is reused; no kind leaves -1, which takes the paragraphs out of any
        // list; the level always goes back to 0.
        listNo = editor.styleSheet().findOrAddListStyle(l);
    }
    changePara(editor, [&](RVParaStyle &s) {
        s.listNo = listNo;
        s.listLevel = 0;
    });
}

std::optional<RVListStyle::Kind> currentList(SRichViewEdit &editor)
{
    const RVStyle &sheet = editor.styleSheet();
    const int listNo = sheet.paraStyle(currentParaStyle(editor)).listNo;
    // A paragraph style without a list, or with a list number outside the sheet, gives nullopt.
    if (listNo < 0 || listNo >= sheet.listStyles().size())
        return std::nullopt;
    return sheet.listStyles()[listNo].kind;
}

void removeHyperlinks(SRichViewEdit &editor)
{
    QList<Run> runs = selectedRuns(editor.textCursor());
    RVStyle &sheet = editor.styleSheet();
    // Only runs in a jump style are touched; when none is selected nothing happens and no edit
    // block opens.
    runs.removeIf([&](const Run &r) { return !sheet.isJump(styleNoOf(r.format)); });
    if (runs.isEmpty())
        return;
    QTextCharFormat untag;
    // Merged over each run's new format, this empties the item's tag and the link target.
    untag.setProperty(ItemTag, QString());
    untag.setAnchorHref(QString());
    EditBlock block(editor);
    // The link style's underline and colour go too; the colour comes from text style 0.
    restyleRuns(editor, runs, [&](int old) {
        RVTextStyle s = sheet.textStyle(old);
        s.jump = false;
        s.underline = false;
        s.color = sheet.textStyle(0).color;
        return sheet.findOrAddTextStyle(s);
    }, untag);
}

namespace {
// Style numbers of a piece pasted from elsewhere, in the editor's sheet.
class StyleMap
{
public:
    // Maps style numbers of the piece's sheet to the editor's sheet, adding styles missing there;
    // each source number is looked up once.
    StyleMap(const RVStyle &from, RVStyle &to) : m_from(from), m_to(to) {}

    void items(RVItemList &list)
    {
        for (RVItem &it : list) {
            if (it.hasTextStyle())
                it.textStyle = text(it.textStyle);
            it.paraNo = para(it.paraNo);
            if (it.kind == RVItemKind::Table && it.table)
                for (RVTableCell &c : it.tableForEdit().cells)
                    items(c.items);
            if (it.kind == RVItemKind::Note && it.note) {
                auto note = std::make_shared<RVNote>(*it.note);
                items(note->items);
                it.note = std::move(note);
            }
        }
    }

private:
    int text(int no)
    {
        auto it = m_text.find(no);
        if (it == m_text.end())
            it = m_text.insert(no, m_to.findOrAddTextStyle(m_from.textStyle(no)));
        return *it;
    }

    int para(int no)
    {
        auto it = m_para.find(no);
        if (it == m_para.end()) {
            RVParaStyle p = m_from.paraStyle(no);
            // A paragraph style's list number is mapped too; one outside the source sheet becomes
            // -1.
            if (p.listNo >= 0 && p.listNo < m_from.listStyles().size())
                p.listNo = m_to.findOrAddListStyle(m_from.listStyles()[p.listNo]);
            else
                p.listNo = -1;
            it = m_para.insert(no, m_to.findOrAddParaStyle(p));
        }
        return *it;
    }

    const RVStyle &m_from;
    RVStyle &m_to;
    QHash<int, int> m_text, m_para;
};

// Rich clipboard content beyond this goes in as plain text.
constexpr qsizetype kMaxRtfBytes = 32 * 1024 * 1024;

enum class PieceRead { Read, Unreadable, Cancelled };

// A rich piece read on a worker thread, so that the window keeps answering; a
// long read shows its progress and Cancel (then nothing is pasted).
PieceRead readPiece(SRichViewEdit &editor, RVDocument &piece, RVCuts *cuts,
                    std::function<bool(RVDocument &, RVCuts &, std::stop_token)> read)
{
    struct Read {
        RVDocument piece;
        RVCuts cuts;
    };
    // Shared with the worker: a cancelled read ends on its own, after this returns.
    auto state = std::make_shared<Read>(Read{piece, {}});
    bool cancelled = false;
    const bool ok = RVBackgroundWork::run(
        editor.window(), RVPageLanguage::text(RVPageLanguage::Text::Pasting),
        [state, read = std::move(read)](RVBackgroundWork::Progress &p) {
            return read(state->piece, state->cuts, p.stop.get_token());
        },
        &cancelled);
    // A failed run is Cancelled only when the user stopped it; any other failure counts as
    // unreadable, and the caller falls back to another form.
    if (!ok)
        return cancelled ? PieceRead::Cancelled : PieceRead::Unreadable;
    // Only a successful read replaces piece; until then the reader works on a copy seeded with
    // piece's style sheet, and the worker's cuts are added to the caller's.
    piece = std::move(state->piece);
    if (cuts)
        *cuts += state->cuts;
    return PieceRead::Read;
}
} // namespace

void insertDocument(SRichViewEdit &editor, const RVDocument &piece, RVCuts *cuts)
{
    if (piece.items().isEmpty())
        return;
    // The piece's first and last paragraphs decide where the paste must split the caret's
    // paragraph; each seam is counted as a split paragraph.
    RVLimits::ParaSize first, last;
    bool single = true;
    RVLimits::edgeParagraphs(piece.items(), &first, &last, &single);
    const RVLimits::PasteSeams seams = editor.pasteSeams(first, last, single);
    if (cuts)
        cuts->paragraphsSplit += seams.count();
    // Styles added while mapping fall into this edit block, so one undo removes both them and the
    // pasted text.
    EditBlock block(editor);
    RVDocument mapped(editor.styleSheet());
    mapped.items() = piece.items();
    StyleMap(piece.style(), editor.styleSheet()).items(mapped.items());
    // The sheet is copied again after mapping, since the mapping may have added styles the first
    // copy lacked.
    mapped.style() = editor.styleSheet();
    // Built apart with the editor's picture store and serials, then moved in.
    QTextDocument built;
    Context ctx = editor.bridgeContext();
    RVItemMap map;
    build(mapped, &built, ctx, map);
    // Only the serial counter goes back to the editor's context.
    editor.bridgeContext().nextSerial = ctx.nextSerial;
    QTextDocument *doc = editor.textDocument();
    // Image resources live on the built document and the fragment carries only their names, so
    // each is copied into the editor's document.
    for (QTextBlock b = built.begin(); b.isValid(); b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat()) {
                const QUrl name(f.toImageFormat().name());
                doc->addResource(QTextDocument::ImageResource, name, built.resource(QTextDocument::ImageResource, name));
            }
    QTextCursor &caret = editor.textCursor();
    if (seams.breakBefore) {
        // With a seam before, the selection goes and the caret's paragraph is split so the piece
        // starts a paragraph of its own.
        caret.removeSelectedText();
        caret.insertBlock();
    }
    caret.insertFragment(QTextDocumentFragment(&built)); // the view numbers the new marks
    if (seams.breakAfter) {
        caret.insertBlock();
        // After the closing split the caret steps back, ending after the pasted text rather than
        // in the new paragraph.
        caret.movePosition(QTextCursor::PreviousCharacter);
    }
}

bool pasteAs(SRichViewEdit &editor, const QMimeData *mime, PasteFormat format, RVCuts *cuts)
{
    if (!mime)
        return false;
    if (format == PasteFormat::Picture) {
        if (!mime->hasImage())
            return false;
        const QImage img = qvariant_cast<QImage>(mime->imageData());
        if (img.isNull())
            return false;
        RVPicture pic;
        QBuffer buffer(&pic.data);
        buffer.open(QIODevice::WriteOnly);
        // Clipboard images go in as PNG. The shown size keeps the aspect ratio within
        // kMaxPictureSide on each side: an image twice as wide as the limit and as tall as it
        // shows at the limit's width and half its height.
        img.save(&buffer, "PNG");
        pic.format = "png";
        const QSize shown = img.size().boundedTo(QSize(RVBodyFormat::kMaxPictureSide, RVBodyFormat::kMaxPictureSide));
        const QSize size = img.size().scaled(shown, Qt::KeepAspectRatio);
        pic.width = std::max(1, size.width());
        pic.height = std::max(1, size.height());
        insertPicture(editor, pic);
        return true;
    }
    // Taken now: the clipboard may change while the window waits for the reading.
    const bool hasText = mime->hasText(), hasHtml = mime->hasHtml();
    const QString text = hasText ? mime->text() : QString();
    const QString html = hasHtml ? mime->html() : QString();
    RVDocument piece(editor.styleSheet());
    PieceRead read = PieceRead::Unreadable;
    if (format == PasteFormat::RichText) {
        // The first non-empty RTF flavour decides; later ones are not tried, even when this one is
        // too big or fails to read.
        for (const char *type : {"text/rtf", "application/rtf", "text/richtext"}) {
            const QByteArray rtf = mime->data(QString::fromLatin1(type));
            if (!rtf.isEmpty()) {
                // An oversized RTF is not read; it counts as a dropped part only when no text or
                // HTML can be pasted instead.
                if (rtf.size() > kMaxRtfBytes && cuts && !hasText && !hasHtml)
                    ++cuts->partsDropped; // nothing else to paste: the user is told why nothing came
                if (rtf.size() <= kMaxRtfBytes)
                    read = readPiece(editor, piece, cuts, [rtf](RVDocument &doc, RVCuts &made, std::stop_token stop) {
                           return RVRtfReader::read(rtf, doc, nullptr, &made, std::move(stop));
                       });
                break;
            }
        }
        // Programs that offer no RTF: their HTML is the rich form.
        if (read == PieceRead::Unreadable && hasHtml)
            format = PasteFormat::Html;
    }
    // HTML is read when asked for directly or when the rich read gave nothing; a cancelled read
    // pastes nothing at all.
    if (format == PasteFormat::Html && hasHtml && read == PieceRead::Unreadable)
        read = readPiece(editor, piece, cuts, [html](RVDocument &doc, RVCuts &made, std::stop_token stop) {
            return RVHtmlReader::read(html, doc, &made, std::move(stop));
        });
    if (read == PieceRead::Cancelled)
        return false;
    if (read == PieceRead::Read) {
        insertDocument(editor, piece, cuts);
        return true;
    }
    // Last resort: the plain text, which the editor pastes itself.
    if (!hasText)
        return false;
    editor.pasteText(text, cuts);
    return true;
}

void insertPicture(SRichViewEdit &editor, const RVPicture &picture, RVVAlign align)
{
    RVItem it;
    it.kind = RVItemKind::Picture;
    it.picture = std::make_shared<const RVPicture>(picture);
    it.vAlign = align;
    Context &ctx = editor.bridgeContext();
    EditBlock block(editor);
    // The picture item lives in the image format objectFormat builds, carrying the next serial.
    editor.textCursor().insertImage(objectFormat(editor.textDocument(), ctx, it, ctx.nextSerial++));
}

void insertBreak(SRichViewEdit &editor, int width, const QColor &color)
{
    RVItem it;
    it.kind = RVItemKind::Break;
    it.breakWidth = std::max(1, width);
    it.breakColor = color;
    RVStyle &sheet = editor.styleSheet();
    QTextCursor &c = editor.textCursor();
    EditBlock block(editor);
    // The rule replaces the selection and gets a block of its own in paragraph style 0, marked as
    // a break; the second block gives an ordinary paragraph after it for the caret.
    c.removeSelectedText();
    QTextBlockFormat bf = paraFormat(sheet, 0);
    markBreak(bf, it);
    QTextCharFormat cf = textFormat(sheet, 0);
    cf.setProperty(ItemSerial, editor.bridgeContext().nextSerial++);
    cf.setProperty(ItemKindProp, int(RVItemKind::Break));
    c.insertBlock(bf, cf);
    c.insertBlock(paraFormat(sheet, 0), textFormat(sheet, 0));
}

void insertNote(SRichViewEdit &editor, bool endnote, const QString &text)
{
    RVItem it;
    it.kind = RVItemKind::Note;
    // The mark takes the text style at the caret; the note's body is one paragraph per line of
    // text, in paragraph and text style 0, built by RVDocument::addText.
    it.textStyle = currentTextStyle(editor);
    auto note = std::make_shared<RVNote>();
    note->endnote = endnote;
    RVDocument body;
    body.addText(text, 0, 0);
    note->items = body.items();
    it.note = std::move(note);
    Context &ctx = editor.bridgeContext();
    EditBlock block(editor);
    editor.textCursor().insertImage(objectFormat(editor.textDocument(), ctx, it, ctx.nextSerial++, 1)); // numbered by the view
}

void setPageBreak(SRichViewEdit &editor, bool on)
{
    QTextBlockFormat f;
    // Only the caret's block changes; off means Qt's automatic breaking.
    f.setPageBreakPolicy(on ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
    EditBlock block(editor);
    QTextCursor(editor.textCursor().block()).mergeBlockFormat(f);
}

bool hasPageBreak(SRichViewEdit &editor)
{
    return editor.textCursor().block().blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
}

void insertTable(SRichViewEdit &editor, int rows, int cols)
{
    // Clamped to 1..1000 rows and 1..100 columns.
    rows = std::clamp(rows, 1, 1000);
    cols = std::clamp(cols, 1, 100);
    RVItem it;
    it.kind = RVItemKind::Table;
    it.table = std::make_shared<RVTable>(rows, cols);
    it.name = QStringLiteral("Table");
    // The columns share the width of the page's text equally, or in a table
    // that of the caret's cell.
    const RVPageSetup &page = editor.pageSetup();
    double text = RVUnits::twipsToPixels(page.width - page.leftMargin - page.rightMargin);
    if (editor.textCursor().currentTable())
        text = std::min(text, editor.textDocument()->documentLayout()->blockBoundingRect(editor.textCursor().block()).width());
    const RVTable &t = *it.table;
    // Each cell's best width is the text width less one border per column edge, shared out, less
    // padding on both sides: 600 pixels over 3 columns with border 1 and padding 3 gives int(596 /
    // 3) - 6 = 192; never below 1.
    const int width = std::max(1, int((text - t.borderWidth * (cols + 1)) / cols) - 2 * t.cellPadding);
    for (RVTableCell &cell : it.table->cells)
        cell.bestWidth = width;
    Context &ctx = editor.bridgeContext();
    QTextCursor &c = editor.textCursor();
    EditBlock block(editor);
    c.removeSelectedText();
    c.insertTable(rows, cols, tableFormat(editor.styleSheet(), it, ctx.nextSerial++));
}

namespace {
// Cursor selecting the picture at the caret; null when there is none.
QTextCursor pictureAtCaret(SRichViewEdit &editor)
{
    const QTextCursor &caret = editor.textCursor();
    QList<int> candidates;
    // With a selection, the character after its start; else the one after the caret, then the one
    // before it.
    if (caret.hasSelection())
        candidates = {caret.selectionStart()};
    else
        candidates = {caret.position(), caret.position() - 1};
    for (const int at : candidates) {
        if (at < 0)
            continue;
        QTextCursor c(editor.textDocument());
        c.setPosition(at);
        // A one-character selection, so charFormat reads that character's own format.
        if (!c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor))
            continue;
        const QTextCharFormat f = c.charFormat();
        // Only image formats marked as pictures count; note marks are image formats too.
        if (f.isImageFormat() && RVItemKind(f.intProperty(ItemKindProp)) == RVItemKind::Picture)
            return c;
    }
    return {};
}
} // namespace

std::optional<PictureProperties> currentPicture(SRichViewEdit &editor)
{
    const QTextCursor c = pictureAtCaret(editor);
    if (c.isNull())
        return std::nullopt;
    const QTextImageFormat f = c.charFormat().toImageFormat();
    PictureProperties p;
    // size is the shown size from the format; naturalSize comes from the stored bytes through
    // QImageReader::size, else from the image shown.
    p.size = QSize(qRound(f.width()), qRound(f.height()));
    // A stored alignment outside the enum is clamped into it.
    p.align = RVVAlign(qBound(0, f.intProperty(PicVAlign), int(RVVAlign::Bottom)));
    const QImage shown = editor.textDocument()->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    if (const auto pic = editor.bridgeContext().pictures->value(f.name())) {
        QBuffer buffer;
        buffer.setData(pic->data);
        buffer.open(QIODevice::ReadOnly);
        p.naturalSize = QImageReader(&buffer, pic->format).size();
    }
    if (!p.naturalSize.isValid() && !shown.isNull())
        p.naturalSize = shown.size();
    return p;
}

bool setPictureProperties(SRichViewEdit &editor, QSize size, RVVAlign align)
{
    QTextCursor c = pictureAtCaret(editor);
    if (c.isNull())
        return false;
    const QTextImageFormat old = c.charFormat().toImageFormat();
    Context &ctx = editor.bridgeContext();
    const auto pic = ctx.pictures->value(old.name());
    if (!pic)
        return false;
    // A new picture record under a new name: undo gives the old name, and with
    // it the old size, back.
    RVPicture changed = *pic;
    // Sizes are kept within 1 and kMaxPictureSide.
    changed.width = std::clamp(size.width(), 1, RVBodyFormat::kMaxPictureSide);
    changed.height = std::clamp(size.height(), 1, RVBodyFormat::kMaxPictureSide);
    RVItem it;
    it.kind = RVItemKind::Picture;
    it.picture = std::make_shared<const RVPicture>(changed);
    it.vAlign = align;
    QTextImageFormat f = objectFormat(editor.textDocument(), ctx, it, ctx.nextSerial++);
    // The item keeps what it had besides: tag, checkpoint, name.
    QTextImageFormat merged = old;
    // Cleared first because merge only overwrites properties f sets: an alignment f leaves out
    // would otherwise stay from the old format.
    merged.clearProperty(PicVAlign);
    merged.merge(f);
    EditBlock block(editor);
    c.setCharFormat(merged);
    return true;
}

bool inTable(SRichViewEdit &editor) { return caretTable(editor) != nullptr; }

bool tableOp(SRichViewEdit &editor, TableOp op, int count)
{
    const QList<CellRect> rects = selectedRects(editor);
    if (rects.isEmpty())
        return false;
    // count is clamped to 1..1000; whatever the case below does is one undo step.
    count = std::clamp(count, 1, 1000);
    QTextCursor &c = editor.textCursor();
    const QList<QTextTable *> parts = tableParts(rects.first().part);
    QTextTable *const firstPart = parts.first(), *const lastPart = parts.last();
    const CellRect &first = rects.first(), &last = rects.last();
    const int col = first.col, cols = first.cols;
    int rowsSelected = 0, rowsInAll = 0;
    for (const CellRect &r : rects)
        rowsSelected += r.rows;
    for (QTextTable *t : parts)
        rowsInAll += t->rows();
    EditBlock block(editor);
    switch (op) {
    // Rows go into the first or last rect's part only; columns go into every part so all keep the
    // same column count.
    case TableOp::InsertRowsAbove: first.part->insertRows(first.row, count); break;
    case TableOp::InsertRowsBelow: last.part->insertRows(last.row + last.rows, count); break;
    case TableOp::InsertColsLeft:
    case TableOp::InsertColsRight: {
        const int at = op == TableOp::InsertColsLeft ? col : col + cols;
        for (QTextTable *t : parts)
            t->insertColumns(at, count);
        keepColumnWidths(parts, at, count);
        break;
    }
    case TableOp::DeleteRows:
        // Deleting every row falls through: the column test fails for DeleteRows, so the whole
        // table goes; deleting every column ends the same way.
        if (rowsSelected < rowsInAll) {
            removeRows(c, rects, parts);
            break;
        }
        [[fallthrough]];
    case TableOp::DeleteCols:
        if (op == TableOp::DeleteCols && cols < first.part->columns()) {
            for (QTextTable *t : parts)
                t->removeColumns(col, cols);
            keepColumnWidths(parts, col, -cols);
            break;
        }
        [[fallthrough]];
    // From the first part's frame start to past the last part's end, so all parts go at once.
    case TableOp::DeleteTable: removeRange(c, firstPart->firstPosition() - 1, lastPart->lastPosition() + 1); break;
    case TableOp::MergeCells:
        // Cells merge within one part only.
        if (rects.size() == 1 && first.rows * first.cols > 1)
            first.part->mergeCells(first.row, col, first.rows, cols);
        break;
    case TableOp::SplitCells:
        for (const CellRect &rect : rects)
            for (int r = rect.row; r < rect.row + rect.rows; ++r)
                for (int k = rect.col; k < rect.col + rect.cols; ++k) {
                    const QTextTableCell tc = rect.part->cellAt(r, k);
                    // Only each merged cell's origin is split, back to single cells.
                    if (tc.row() == r && tc.column() == k && (tc.rowSpan() > 1 || tc.columnSpan() > 1))
                        rect.part->splitCell(r, k, 1, 1);
                }
        break;
    case TableOp::SelectTable:
        // Selections across parts are recorded as a cell span by selectCells.
        selectCells(editor, firstPart, 0, 0, lastPart, lastPart->rows() - 1, lastPart->columns() - 1);
        break;
    case TableOp::SelectRows:
        selectCells(editor, first.part, first.row, 0, last.part, last.row + last.rows - 1, last.part->columns() - 1);
        break;
    case TableOp::SelectCols:
        selectCells(editor, firstPart, 0, col, lastPart, lastPart->rows() - 1, col + cols - 1);
        break;
    case TableOp::SelectCell: {
        const QTextTableCell tc = first.part->cellAt(first.row, col);
        // Selects the text of the first rect's top-left cell.
        c.setPosition(tc.firstCursorPosition().position());
        c.setPosition(tc.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        break;
    }
    }
    return true;
}

bool setCellBorders(SRichViewEdit &editor, quint8 sides)
{
    // Bits outside rvcsAll are dropped.
    return changeCells(editor, [&](RVTableCell &c) { c.borders = sides & rvcsAll; });
}

bool setCellVAlign(SRichViewEdit &editor, Qt::Alignment align)
{
    return changeCells(editor, [&](RVTableCell &c) { c.vAlign = align; });
}

bool setCellRotation(SRichViewEdit &editor, int degrees)
{
    // Whole quarter turns only, truncated toward zero and brought into 0..270: -90 gives 270, 450
    // gives 90, 45 gives 0.
    const int rotation = ((degrees / 90) % 4 + 4) % 4 * 90;
    const QList<CellRect> rects = selectedRects(editor);
    if (rects.isEmpty())
        return false;
    // The outer edit block joins marking the parts and changing the cells into one undo step; a
    // rotation of 0 marks nothing.
    EditBlock block(editor);
    if (rotation)
        for (const CellRect &rect : rects)
            RVRotatedCells::markTable(rect.part);
    return changeCells(editor, [&](RVTableCell &c) { c.rotation = rotation; });
}

bool setCellColor(SRichViewEdit &editor, const QColor &color)
{
    return changeCells(editor, [&](RVTableCell &c) { c.color = color; });
}

bool setTableProperties(SRichViewEdit &editor, int borderWidth, int cellPadding, const QColor &borderColor)
{
    QTextTable *t = caretTable(editor);
    if (!t)
        return false;
    EditBlock block(editor);
    for (QTextTable *part : tableParts(t)) {
        QTextTableFormat f = part->format();
        // Qt's own table format and the properties tableOf reads get the same clamped values,
        // border 0..20 and padding 0..100, on every part; an invalid colour becomes black.
        f.setBorder(std::clamp(borderWidth, 0, 20));
        f.setProperty(TableBorder, std::clamp(borderWidth, 0, 20));
        f.setCellPadding(std::clamp(cellPadding, 0, 100));
        f.setProperty(TablePadding, std::clamp(cellPadding, 0, 100));
        f.setBorderBrush(borderColor.isValid() ? borderColor : QColor(Qt::black));
        f.setProperty(TableBorderColor, borderColor.isValid() ? borderColor : QColor(Qt::black));
        part->setFormat(f);
    }
    return true;
}

std::optional<RVTable> currentTable(SRichViewEdit &editor)
{
    QTextTable *t = caretTable(editor);
    if (!t)
        return std::nullopt;
    RVTable out = tableOf(t->format());
    // Rows are summed over all parts; columns come from the caret's part.
    out.rows = 0;
    for (QTextTable *part : tableParts(t))
        out.rows += part->rows();
    out.cols = t->columns();
    return out;
}

void selectTableRows(SRichViewEdit &editor, int itemNo)
{
    const RVItemList &items = editor.document().items();
    if (itemNo < 0 || itemNo >= items.size() || items[itemNo].kind != RVItemKind::Table)
        return;
    // The nth table item of the document level is taken as the nth table's first part in the root
    // frame; an item that is not a table, or a count beyond the parts found, does nothing.
    int nth = 0;
    for (int i = 0; i < itemNo; ++i)
        nth += items[i].kind == RVItemKind::Table;
    const QList<QTextTable *> tables = firstTableParts(editor.textDocument()->rootFrame());
    if (nth >= tables.size())
        return;
    const QList<QTextTable *> parts = tableParts(tables[nth]);
    selectCells(editor, parts.first(), 0, 0, parts.last(), parts.last()->rows() - 1,
                parts.last()->columns() - 1);
    editor.notifyCursorChanged();
}

namespace {
void setRootProperty(SRichViewEdit &editor, int property, const QVariant &value)
{
    QTextFrame *root = editor.textDocument()->rootFrame();
    QTextFrameFormat f = root->frameFormat();
    f.setProperty(property, value);
    // Set inside an edit block, so the change is one undo step.
    EditBlock block(editor);
    root->setFrameFormat(f);
}
} // namespace

void setBackground(SRichViewEdit &editor, const QColor &color) { setRootProperty(editor, DocBackground, color); }

namespace {
QTextDocument::FindFlags findFlags(const FindOptions &o)
{
    QTextDocument::FindFlags f;
    if (o.matchCase)
        f |= QTextDocument::FindCaseSensitively;
    if (o.wholeWord)
        f |= QTextDocument::FindWholeWords;
    if (o.up)
        f |= QTextDocument::FindBackward;
    return f;
}

bool selectionIsHit(const QTextCursor &c, const QString &text, const FindOptions &o)
{
    if (!c.hasSelection())
        return false;
    // The selection may hold layout breaks: search it as the text reads.
    FindOptions forward = o;
    forward.up = false;
    QTextCursor start(c);
    start.setPosition(c.selectionStart());
    const QTextCursor hit = RVTextFind::find(c.document(), text, start, findFlags(forward));
    return !hit.isNull() && hit.selectionStart() == c.selectionStart() && hit.selectionEnd() == c.selectionEnd();
}

// Replaces the selection as typing does, so that the layout's own breaks of a
// long run never mix with zero-width spaces of the replacement.
void replaceSelection(QTextCursor &c, const QString &with)
{
    RVTextBridge::insertText(c, with, c.charFormat());
}
} // namespace

bool findNext(SRichViewEdit &editor, const QString &text, const FindOptions &options)
{
    if (text.isEmpty())
        return false;
    // Searches from the editor's cursor and makes the hit the new selection; empty text finds
    // nothing.
    const QTextCursor hit = RVTextFind::find(editor.textDocument(), text, editor.textCursor(), findFlags(options));
    if (hit.isNull())
        return false;
    editor.textCursor() = hit;
    editor.notifyCursorChanged();
    return true;
}

bool replaceNext(SRichViewEdit &editor, const QString &text, const QString &with, const FindOptions &options)
{
    QTextCursor &c = editor.textCursor();
    // Only a selection that is itself a hit is replaced, so a first call just finds.
    if (selectionIsHit(c, text, options)) {
        EditBlock block(editor);
        const int start = c.selectionStart();
        replaceSelection(c, with);
        // Searching up, the caret goes to where the replacement starts, so the next hit is looked
        // for before it.
        if (options.up)
            c.setPosition(start);
    }
    return findNext(editor, text, options);
}

int replaceAll(SRichViewEdit &editor, const QString &text, const QString &with, const FindOptions &options)
{
    if (text.isEmpty())
        return 0;
    QTextDocument *doc = editor.textDocument();
    // Always forward from the document's start, whatever options.up says.
    FindOptions forward = options;
    forward.up = false;
    int count = 0;
    QTextCursor c(doc);
    // One edit block on a cursor of its own makes the whole run one undo step; unlike EditBlock,
    // no RVStyleUndo is taken.
    c.beginEditBlock();
    for (;;) {
        const QTextCursor hit = RVTextFind::find(doc, text, c, findFlags(forward));
        if (hit.isNull())
            break;
        // After the replacement c sits at the end of the inserted text and the next search is
        // given c, so the replacement is not searched again.
        c = hit;
        replaceSelection(c, with);
        ++count;
    }
    c.endEditBlock();
    editor.notifyCursorChanged();
    // count is the number of replacements; the editor's own cursor is not moved.
    return count;
}

} // namespace RVEditCommands
