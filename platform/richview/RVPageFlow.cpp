#include "platform/richview/RVPageFlow.h"

#include "platform/richview/RVPageDecor.h"
#include "platform/richview/RVPdfText.h"
#include "platform/richview/RVRotatedCells.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
bool sameFoot(const RVPageFlow::Foot &a, const RVPageFlow::Foot &b)
{
    return std::abs(a.carried - b.carried) < 0.5 && std::abs(a.endnotesDone - b.endnotesDone) < 0.5;
}

// The table in the root frame that holds the block, or nullptr.
QTextTable *outerTable(QTextDocument *doc, const QTextBlock &block)
{
    QTextTable *outer = nullptr;
    for (QTextFrame *frame = doc->frameAt(block.position()); frame && frame != doc->rootFrame();
         frame = frame->parentFrame())
        if (auto *t = qobject_cast<QTextTable *>(frame))
            outer = t;
    return outer;
}

// The first line of a laid-out top-level paragraph whose bottom (below) or top
// (not below) lies under y; its number of lines when none does.
int firstLineUnder(QTextDocument *doc, const QTextBlock &block, double y, bool below)
{
    const QTextLayout *layout = block.layout();
    const double top = doc->documentLayout()->blockBoundingRect(block).top();
    int lo = 0, hi = layout->lineCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QTextLine line = layout->lineAt(mid);
        if (top + line.y() + (below ? line.height() : 0) > y)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

bool isLaidOutParagraph(QTextDocument *doc, const QTextBlock &block)
{
    return block.layout() && block.layout()->lineCount() > 0 && !outerTable(doc, block);
}

} // namespace

bool RVPageFlow::laidOutWhole(const QTextDocument *doc)
{
    const QTextLayout *last = doc->lastBlock().layout();
    return last && last->lineCount() > 0;
}

double RVPageFlow::elementTop(QTextDocument *doc, const QTextBlock &block)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    // A frame's bounds lay the whole document out: a lazy layout is asked only
    // for the block's own.
    if (QTextTable *table = outerTable(doc, block); table && laidOutWhole(doc))
        return layout->frameBoundingRect(table).top();
    return layout->blockBoundingRect(block).top();
}

int RVPageFlow::elementEnd(QTextDocument *doc, const QTextBlock &block)
{
    if (QTextTable *table = outerTable(doc, block))
        return table->lastPosition() + 1;
    return block.position() + block.length();
}

void RVPageFlow::forEachBlock(QTextDocument *doc, double top, double bottom,
                              const std::function<void(const QTextBlock &)> &visit)
{
    // An element's top once per element: a part of a big table holds a
    // thousand blocks.
    for (QTextBlock b = elementAt(doc, top); b.isValid() && elementTop(doc, b) <= bottom;) {
        const int end = elementEnd(doc, b);
        for (; b.isValid() && b.position() < end; b = b.next())
            visit(b);
    }
}

QTextBlock RVPageFlow::elementAt(QTextDocument *doc, double y)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    if (!laidOutWhole(doc)) {
        // Asking lays the document out this far; a lazy layout has no more. A
        // point in the margin beside a table hits the paragraph after it.
        QTextBlock block = doc->findBlock(std::max(0, layout->hitTest(QPointF(0, y), Qt::FuzzyHit)));
        while (block.blockNumber() > 0 && layout->blockBoundingRect(block).top() > y) {
            block = block.previous();
            if (QTextTable *table = outerTable(doc, block))
                block = doc->findBlock(table->firstPosition());
        }
        return block;
    }
    // Qt's hit test walks every later paragraph when the point lies in no line
    // (a margin or the space between paragraphs); the tops of the top-level
    // elements rise with the block number, so they are searched instead.
    int lo = 0, hi = doc->blockCount() - 1, found = 0;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (elementTop(doc, doc->findBlockByNumber(mid)) <= y) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    const QTextBlock block = doc->findBlockByNumber(found);
    if (QTextTable *table = outerTable(doc, block))
        return doc->findBlock(table->firstPosition());
    return block;
}

void RVPageFlow::layOutColumn(QTextDocument *doc, double width)
{
    doc->setPageSize(QSizeF(width, -1));
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setTopMargin(0);
    root.setBottomMargin(0);
    // Not an edit: neither undoable nor a modification.
    const bool modified = doc->isModified();
    doc->setUndoRedoEnabled(false);
    doc->rootFrame()->setFrameFormat(root);
    doc->setUndoRedoEnabled(true);
    doc->setModified(modified);
}

void RVPageFlow::reset(QTextDocument *doc, double height)
{
    m_doc = doc;
    m_height = std::max(1.0, height);
    m_starts = {0.0};
    m_forced = {false};
    m_feet = {Foot{}};
    m_complete = false;
    m_tops.clear();
    m_pending.clear();
    m_endnotes = 0;
}

void RVPageFlow::textChanged(int from, int removed, int added)
{
    if (!m_tops.isEmpty())
        m_pending.append({from, removed, added});
}

bool RVPageFlow::haveTops()
{
    if (!m_doc || !laidOutWhole(m_doc)) {
        m_tops.clear();
        return false;
    }
    if (!m_pending.isEmpty())
        applyPending();
    if (!m_tops.isEmpty())
        return true;
    const int count = m_doc->blockCount();
    m_tops.resize(count);
    m_breaks.resize(count);
    int i = 0;
    for (QTextBlock b = m_doc->begin(); b.isValid() && i < count; b = b.next(), ++i)
        readTop(b, i);
    return true;
}

void RVPageFlow::readTop(const QTextBlock &block, int i)
{
    const bool inTable = outerTable(m_doc, block);
    m_tops[i] = elementTop(m_doc, block);
    m_breaks[i] = !inTable && (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}

void RVPageFlow::applyPending()
{
    if (m_pending.isEmpty() || m_tops.isEmpty())
        return;
    const QList<Change> pending = std::exchange(m_pending, {});
    const int count = m_doc->blockCount();
    if (pending.size() > 1 || !laidOutWhole(m_doc)) {
        m_tops.clear(); // read again when next needed
        return;
    }
    const Change &c = pending.first();
    // The changed blocks, widened to whole top-level elements: what follows them
    // only moved, all by the same distance.
    QTextBlock head = m_doc->findBlock(c.from);
    if (QTextTable *table = outerTable(m_doc, head))
        head = m_doc->findBlock(table->firstPosition());
    const QTextBlock last = m_doc->findBlock(std::max(c.from, c.from + c.added - 1));
    const int end = elementEnd(m_doc, last); // the position after the changed elements
    const int from = head.blockNumber();
    const QTextBlock after = m_doc->findBlock(end);
    const int to = after.isValid() && after.position() >= end ? after.blockNumber() : count; // first unchanged block
    const int grown = count - int(m_tops.size());
    const int oldTo = to - grown;
    if (from < 0 || from > oldTo || oldTo > m_tops.size()) {
        m_tops.clear();
        return;
    }
    const double shift = to < count ? elementTop(m_doc, after) - m_tops[oldTo] : 0;
    QList<double> tops(count);
    QList<bool> breaks(count);
    std::copy(m_tops.cbegin(), m_tops.cbegin() + from, tops.begin());
    std::copy(m_breaks.cbegin(), m_breaks.cbegin() + from, breaks.begin());
    for (int i = to; i < count; ++i) {
        tops[i] = m_tops[i - grown] + shift;
        breaks[i] = m_breaks[i - grown];
    }
    m_tops = std::move(tops);
    m_breaks = std::move(breaks);
    int i = from;
    for (QTextBlock b = head; b.isValid() && i < to; b = b.next(), ++i)
        readTop(b, i);
}

void RVPageFlow::changed(double top, double bottom)
{
    if (!m_doc)
        return;
    applyPending();
    // Pages that start before the change stay as they are; one that starts at it
    // may have stopped (or started) asking for a new page.
    const qsizetype keep = std::lower_bound(m_starts.cbegin() + 1, m_starts.cend(), top) - m_starts.cbegin();
    const QList<double> old = m_starts;
    const QList<bool> oldForced = m_forced;
    const QList<Foot> oldFeet = m_feet;
    const bool wasComplete = m_complete;
    m_starts.resize(keep);
    m_forced.resize(keep);
    m_feet.resize(keep);
    m_complete = false;
    if (bottom >= kMoved)
        return;
    // Nothing after bottom moved: once a break past it lands where it was, every
    // break after it stands too.
    while (extend()) {
        const int i = int(m_starts.size()) - 1;
        if (m_starts[i] <= bottom)
            continue;
        // The pages before it may have grown or shrunk in number: the old break is
        // found by where it is, and by the notes left at it (pages of notes only
        // start where the text goes on).
        for (qsizetype j = std::lower_bound(old.cbegin(), old.cend(), m_starts[i] - 0.5) - old.cbegin();
             j < old.size() && qFuzzyCompare(m_starts[i], old[j]); ++j) {
            if (m_forced[i] != oldForced[j] || !sameFoot(m_feet[i], oldFeet[j]))
                continue;
            m_starts.append(old.mid(j + 1));
            m_forced.append(oldForced.mid(j + 1));
            m_feet.append(oldFeet.mid(j + 1));
            m_complete = wasComplete;
            if (m_complete && m_notes && m_notes->endnotesHeight(m_doc) != m_endnotes)
                findEndAgain();
            break;
        }
        return;
    }
}

// The endnotes changed: whether they fit below the last page's text is found
// again, from that page.
void RVPageFlow::findEndAgain()
{
    const double end = m_doc->documentLayout()->documentSize().height();
    while (m_starts.size() > 1 && m_starts.last() >= end - 0.5) { // pages of notes only
        m_starts.removeLast();
        m_forced.removeLast();
        m_feet.removeLast();
    }
    m_complete = false;
}

bool RVPageFlow::extend()
{
    if (m_complete || !m_doc)
        return false;
    bool forced = false;
    Foot after;
    const double next = nextBreak(m_starts.last(), m_feet.last(), &forced, &after);
    // A page that would take nothing of the text or the notes ends them: no
    // endless run of empty pages, whatever the notes hold.
    if (next < 0 || (next <= m_starts.last() + 0.5 && sameFoot(after, m_feet.last()))) {
        m_complete = true;
        return false;
    }
    m_starts.append(next);
    m_forced.append(forced);
    m_feet.append(after);
    return true;
}

double RVPageFlow::pageStart(int page)
{
    while (page >= m_starts.size() && extend()) {
    }
    return m_starts[std::clamp(page, 0, int(m_starts.size()) - 1)];
}

double RVPageFlow::pageEnd(int page)
{
    const double start = pageStart(page);
    const double limit = start + m_height;
    if (page + 1 < m_starts.size() || extend())
        return std::min(limit, m_starts[page + 1]);
    return std::min(limit, m_doc ? m_doc->documentLayout()->documentSize().height() : limit);
}

int RVPageFlow::pageAt(double y)
{
    while (!m_complete && m_starts.last() + m_height <= y && extend()) {
    }
    return std::max(0, int(std::upper_bound(m_starts.begin(), m_starts.end(), y) - m_starts.begin()) - 1);
}

int RVPageFlow::pageCount()
{
    while (extend()) {
    }
    return int(m_starts.size());
}

bool RVPageFlow::startsAtBreak(int page)
{
    pageStart(page);
    return page >= 0 && page < m_forced.size() && m_forced[page];
}

RVPageFlow::Foot RVPageFlow::footAt(int page)
{
    pageStart(page);
    if (page >= 0 && page < m_feet.size())
        return m_feet[page];
    return {0, std::numeric_limits<double>::infinity()};
}

int RVPageFlow::firstPosition(double y)
{
    if (y >= m_doc->documentLayout()->documentSize().height() - 0.5)
        return m_doc->characterCount();
    return textRange(y, -1).first;
}

void RVPageFlow::paintPage(QPainter &painter, int page, double top, QAbstractTextDocumentLayout::PaintContext &ctx,
                           const QRect &dirty)
{
    ctx.clip = pageClip(page);
    if (ctx.clip.height() <= 0) // a page of endnotes only; an empty clip would draw everything
        return;
    painter.translate(0, top - ctx.clip.top());
    if (!dirty.isEmpty()) {
        // Qt walks every cell of the rows in the clip, seen or not: a caret's
        // blink draws one line again, not the page.
        const QRectF shown = painter.worldTransform().inverted().mapRect(QRectF(dirty)).adjusted(-2, -2, 2, 2);
        ctx.clip = ctx.clip.intersected(shown);
        if (ctx.clip.isEmpty())
            return;
    }
    paintSlice(painter, m_doc, pageClip(page), ctx);
}

void RVPageFlow::paintSlice(QPainter &painter, QTextDocument *doc, const QRectF &slice,
                            const QAbstractTextDocumentLayout::PaintContext &ctx)
{
    painter.setClipRect(ctx.clip, Qt::IntersectClip);
    // Qt also draws the lines that only touch the clip, the last line above it
    // and a line going on past its end: the painter's clip hides what is not on
    // the page, but a PDF would keep their text, found twice by a search. Their
    // words belong to the page of their baseline; elsewhere they are marked as
    // repeated.
    QAbstractTextDocumentLayout::PaintContext inside = ctx;
    inside.clip.adjust(0, 0.25, 0, -0.25);
    // Nothing starts in a sliver; Qt would take a clip of no height for none
    // and draw the whole document.
    if (inside.clip.height() <= 0) {
        RVPageDecor::paintBlocks(painter, doc, ctx.clip);
        return;
    }
    // A paragraph carried from the page above draws only its lines here: Qt's
    // drawing of it would cost as much as its whole length on every page.
    const QTextBlock carried = carriedBlock(doc, slice.top());
    if (carried.isValid())
        const_cast<QTextBlock &>(carried).setVisible(false); // no new layout: the flag only hides it from drawing
    {
        const RVPdfText::TextBand band(painter, slice);
        RVRotatedCells::draw(&painter, doc, inside);
    }
    if (carried.isValid()) {
        const_cast<QTextBlock &>(carried).setVisible(true);
        paintLines(painter, carried.layout(), doc->documentLayout()->blockBoundingRect(carried).topLeft(), slice,
                   ctx.palette.color(QPalette::Text));
    }
    RVPageDecor::paintBlocks(painter, doc, ctx.clip);
}

QTextBlock RVPageFlow::carriedBlock(QTextDocument *doc, double top)
{
    const QTextBlock block = elementAt(doc, top);
    if (!block.isValid() || outerTable(doc, block) || !block.layout())
        return {};
    const QRectF rect = doc->documentLayout()->blockBoundingRect(block);
    return rect.top() < top - 0.5 && rect.bottom() > top + 0.5 ? block : QTextBlock();
}

void RVPageFlow::paintLines(QPainter &painter, const QTextLayout *layout, const QPointF &at, const QRectF &clip,
                            const QColor &text)
{
    painter.save();
    painter.setPen(text);
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const double top = at.y() + line.y();
        // A line taller than a page is cut where the page ends: the next page
        // goes on with the rest of it.
        const bool cut = top <= clip.top() - 0.5 && top + line.height() > clip.top() + 0.5;
        if (!cut && !(top > clip.top() - 0.5 && top < clip.bottom() - 0.5))
            continue;
        const double baseline = top + line.ascent();
        if (baseline >= clip.top() - 0.5 && baseline < clip.bottom() - 0.5) {
            line.draw(&painter, at);
        } else {
            const RVPdfText::RepeatedText shownOnly;
            line.draw(&painter, at);
        }
    }
    painter.restore();
}

void RVPageFlow::paintSheet(QPainter &painter, int page, const QSizeF &paper, double top)
{
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    const double width = m_doc->pageSize().width();
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), paper), Qt::IntersectClip);
    if (width > paper.width())
        painter.scale(paper.width() / width, paper.width() / width);
    paintPage(painter, page, top, ctx);
    painter.restore();
}

QRectF RVPageFlow::pageClip(int page)
{
    const double start = pageStart(page);
    const double width = m_doc ? m_doc->pageSize().width() : 0;
    return QRectF(0, start, width, pageEnd(page) - start);
}

double RVPageFlow::nextBreak(double start, const Foot &foot, bool *forced, Foot *after)
{
    *after = {};
    if (!m_notes) {
        bool cut = false;
        return breakBefore(start, start + m_height, forced, &cut);
    }
    // The rest of a footnote from the page before comes first, at the page's
    // foot; a line of it taller than the whole page is cut where the page ends.
    double used = 0;
    if (foot.carried > 0) {
        const double drawn = m_notes->fitFootnotes(m_doc, firstPosition(start), foot.carried,
                                                   std::max(1.0, m_height - Notes::kSeparator), true);
        if (drawn < foot.carried - 0.5) {
            *forced = m_forced.last(); // extend asks for the page after the last
            *after = {foot.carried - drawn, foot.endnotesDone};
            return start;
        }
        used = foot.carried + Notes::kSeparator;
    }
    const double end = m_doc->documentLayout()->documentSize().height();
    m_endnotes = m_notes->endnotesHeight(m_doc);
    if (start > 0 && start >= end - 0.5) {
        // Past the text: the endnotes, from the top of the page, over as many
        // pages as they need.
        const double room = m_height - used;
        const double done = m_notes->fitEndnotes(m_doc, foot.endnotesDone, std::max(used > 0 ? 0.0 : 1.0, room), used <= 0);
        if (done >= m_endnotes - 0.5)
            return -1;
        *forced = false;
        *after = {0, done};
        return start;
    }
    double carried = 0;
    const double at = breakWithNotes(start, m_height - used, used > 0, forced, &carried);
    if (at == start && used > 0) { // nothing more than the rest of the note fits
        *after = {0, 0};
        return start;
    }
    if (at >= 0) {
        *after = {carried, 0};
        return at;
    }
    // The last page of text. Its endnotes follow the text, on pages of their own
    // when they do not fit between it and the page's footnotes; the rest of a
    // footnote goes on first.
    if (carried > 0) {
        *forced = false;
        *after = {carried, 0};
        return end;
    }
    if (m_endnotes > 0 && end > start + 0.5) {
        const QList<Notes::Footnote> notes = footnotesIn(start, -1);
        double feet = used + (used <= 0 && !notes.isEmpty() ? Notes::kSeparator : 0);
        for (const Notes::Footnote &n : notes)
            feet += n.height;
        if (end - start + feet + m_endnotes > m_height) {
            *forced = false;
            return end;
        }
    }
    return -1;
}

// The longest page from start of the given height (less the notes carried
// onto it) whose text and notes fit; < 0 when all the rest of the text does.
double RVPageFlow::breakWithNotes(double start, double height, bool separated, bool *forced, double *carried)
{
    *carried = 0;
    bool cut = false;
    const double plain = breakBefore(start, start + height, forced, &cut);
    if (cut && separated) {
        // Not one line fits above the rest of the note: unless the line is taller
        // than a page, it goes on the next page.
        bool wholeForced = false, wholeCut = false;
        breakBefore(start, start + m_height, &wholeForced, &wholeCut);
        if (!wholeCut)
            return start;
    }
    const QList<Notes::Footnote> notes = footnotesIn(start, plain);
    return notes.isEmpty() ? plain : breakAboveNotes(start, notes, plain, height, separated, forced, carried);
}

std::pair<int, int> RVPageFlow::textRange(double start, double end)
{
    const bool tops = haveTops();
    auto element = [&](double y) { return tops ? elementAtTop(y) : elementAt(m_doc, y); };
    const QTextBlock first = element(start);
    int from = first.position();
    if (isLaidOutParagraph(m_doc, first)) {
        const int line = firstLineUnder(m_doc, first, start, true);
        if (line < first.layout()->lineCount())
            from += first.layout()->lineAt(line).textStart();
    }
    int to = m_doc->characterCount();
    if (end >= 0) {
        const QTextBlock last = element(end);
        to = elementEnd(m_doc, last);
        if (isLaidOutParagraph(m_doc, last)) {
            const int line = firstLineUnder(m_doc, last, end, false);
            if (line < last.layout()->lineCount())
                to = last.position() + last.layout()->lineAt(line).textStart();
        }
    }
    return {from, to};
}

QList<RVPageFlow::Notes::Footnote> RVPageFlow::footnotesIn(double start, double end)
{
    const auto [from, to] = textRange(start, end);
    QList<Notes::Footnote> notes = m_notes->footnotes(m_doc, from, to);
    // On the page as pageAt counts it.
    notes.removeIf([&](const Notes::Footnote &n) { return n.markTop < start || (end >= 0 && n.markTop >= end); });
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Notes::Footnote &a, const Notes::Footnote &b) { return a.markTop < b.markTop; });
    return notes;
}

// The longest page whose text and the notes of its marks fit. A page that holds
// the first j marks ends above the room of their notes and no lower than the
// line of mark j + 1; the longest of these pages is the page. Tried from the
// most marks down, so a page that holds its marks costs one more break.
double RVPageFlow::breakAboveNotes(double start, const QList<Notes::Footnote> &notes, double plain, double height,
                                   bool separated, bool *forced, double *carried)
{
    // The room of the first j notes for every j at once: a page of a thousand
    // marks would otherwise add up its notes a thousand times.
    const double separator = separated ? 0 : Notes::kSeparator;
    QList<double> rooms(notes.size() + 1, 0.0);
    for (qsizetype j = 0; j < notes.size(); ++j)
        rooms[j + 1] = rooms[j] + notes[j].height + (j == 0 ? separator : 0);
    double best = start;
    for (qsizetype j = notes.size(); j >= 0; --j) {
        const double room = start + height - rooms[j];
        if (j > 0 && room <= notes[j - 1].markTop) // it would hold fewer marks: fewer do better
            continue;
        if (j < notes.size() && notes[j].markTop <= best) // it ends above the best, and so do fewer
            break;
        const double limit = j < notes.size() ? std::min(room, notes[j].markTop) : room;
        bool atForced = false, cut = false;
        const double at = breakBefore(start, limit, &atForced, &cut);
        if (cut)
            continue;
        if (at < 0) { // the rest of the text and all its notes fit
            *forced = atForced;
            return at;
        }
        if (at > best) {
            best = at;
            *forced = atForced;
        }
    }
    if (best > start) {
        // The next mark's line goes to the next page to keep its note whole; but
        // a note taller than any page, or one that would leave a quarter of this
        // page empty, keeps its line here and goes on over the next page.
        const qsizetype held =
            std::find_if(notes.cbegin(), notes.cend(), [&](const Notes::Footnote &n) { return n.markTop >= best; })
            - notes.cbegin();
        if (held < notes.size()) {
            const Notes::Footnote &n = notes[held];
            const double empty = start + height - rooms[held] - best;
            if (n.height + Notes::kSeparator + n.markBottom - n.markTop > m_height || empty > m_height / 4) {
                bool splitForced = false;
                const double split = splitNote(start, notes, held, height, separated, false, &splitForced, carried);
                if (split == -1 || split > best) {
                    *forced = splitForced;
                    return split;
                }
                *carried = 0;
            }
        }
        return best;
    }
    // The first mark's line and its note do not fit on one page: the page ends
    // after that line, and the note goes on over the next; after the rest of a
    // note from the page before, on a page of its own.
    if (separated)
        return start;
    const double split = splitNote(start, notes, 0, height, separated, true, forced, carried);
    return split >= -1 ? split : plain;
}

double RVPageFlow::splitNote(double start, const QList<Notes::Footnote> &notes, qsizetype k, double height,
                             bool separated, bool cut, bool *forced, double *carried)
{
    constexpr double kNone = -2;
    bool atForced = false, wasCut = false;
    const double at = breakBefore(start, notes[k].markBottom, &atForced, &wasCut);
    if (wasCut || (at >= 0 && at <= notes[k].markTop))
        return kNone;
    const double textEnd = at < 0 ? m_doc->documentLayout()->documentSize().height() : at;
    double room = start + height - textEnd - (separated ? 0 : Notes::kSeparator);
    for (qsizetype i = 0; i < k; ++i)
        room -= notes[i].height;
    // The notes of the marks on the line's page from k on, one after the other.
    double run = 0;
    qsizetype last = k;
    for (qsizetype i = k; i < notes.size() && (at < 0 || notes[i].markTop < at); ++i) {
        run += notes[i].height;
        last = i;
    }
    const double drawn = room > 0 ? m_notes->fitFootnotes(m_doc, notes[last].position + 1, run, room, cut) : 0;
    if (drawn <= 0 && !cut)
        return kNone;
    *forced = atForced;
    *carried = run - drawn;
    return at;
}

double RVPageFlow::breakBefore(double start, double limit, bool *forced, bool *cut)
{
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    *cut = false;
    // Lays the document out at least this far.
    QTextBlock block = haveTops() ? elementAtTop(limit) : elementAt(m_doc, limit);
    if (const double at = forcedBreak(start, limit); at >= 0) {
        *forced = true;
        return at;
    }
    *forced = false;
    if (limit >= layout->documentSize().height())
        return -1;
    // Walk from the element at the limit to the first one that does not fit.
    while (block.isValid()) {
        double at = -1;
        QTextTable *table = outerTable(m_doc, block);
        if (table) {
            at = breakIn(table, limit);
            block = m_doc->findBlock(table->lastPosition() + 1);
        } else {
            at = breakIn(block, limit);
            block = block.next();
        }
        if (at >= 0) {
            if (at > start)
                return at;
            *cut = true;
            return limit;
        }
    }
    return -1;
}

// The top of the first paragraph of the top level after start and above limit
// that asks for a new page; -1 when there is none.
double RVPageFlow::forcedBreak(double start, double limit)
{
    if (haveTops()) {
        const auto at = std::upper_bound(m_tops.cbegin(), m_tops.cend(), start);
        for (qsizetype i = std::max<qsizetype>(0, at - m_tops.cbegin() - 1); i < m_tops.size() && m_tops[i] < limit; ++i)
            if (m_breaks[i] && m_tops[i] > start + 0.5)
                return m_tops[i];
        return -1;
    }
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    QTextBlock block = elementAt(m_doc, start);
    while (block.isValid()) {
        if (QTextTable *table = outerTable(m_doc, block)) {
            if (layout->frameBoundingRect(table).top() >= limit)
                return -1;
            block = m_doc->findBlock(table->lastPosition() + 1);
            continue;
        }
        const double top = layout->blockBoundingRect(block).top();
        if (top >= limit)
            return -1;
        if (top > start + 0.5 && (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            return top;
        block = block.next();
    }
    return -1;
}

QTextBlock RVPageFlow::elementAtTop(double y) const
{
    const int i = std::max<int>(0, int(std::upper_bound(m_tops.cbegin(), m_tops.cend(), y) - m_tops.cbegin()) - 1);
    const QTextBlock block = m_doc->findBlockByNumber(i);
    if (QTextTable *table = outerTable(m_doc, block))
        return m_doc->findBlock(table->firstPosition());
    return block;
}

// The top of the block's first line that ends below limit; -1 when all fit.
double RVPageFlow::breakIn(const QTextBlock &block, double limit) const
{
    const QRectF rect = m_doc->documentLayout()->blockBoundingRect(block);
    const QTextLayout *text = block.layout();
    for (int i = 0; text && i < text->lineCount(); ++i) {
        const QTextLine line = text->lineAt(i);
        if (rect.top() + line.y() + line.height() > limit)
            return rect.top() + line.y();
    }
    return rect.bottom() > limit && rect.top() >= limit ? rect.top() : -1;
}

// The top of the table's first row that ends below limit; -1 when all fit. A
// row taller than a page would be cut on any page: it is broken inside, above
// the first line (or inner row) of its cells that ends below limit.
double RVPageFlow::breakIn(QTextTable *table, double limit) const
{
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    const QRectF frame = layout->frameBoundingRect(table);
    if (frame.bottom() <= limit)
        return -1;
    auto rowTop = [&](int row) {
        double top = frame.bottom();
        for (int col = 0; col < table->columns(); ++col) {
            const QTextTableCell cell = table->cellAt(row, col);
            if (cell.row() == row) {
                top = std::min(top, layout->blockBoundingRect(cell.firstCursorPosition().block()).top());
                break;
            }
        }
        return top;
    };
    // The last row that starts above the limit does not fit whole.
    int lo = 0, hi = table->rows() - 1, found = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (rowTop(mid) < limit) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // Rows start where their cells' text starts; the break goes above the padding.
    const double padding = table->format().cellPadding() + table->format().border();
    const double top = found == 0 ? frame.top() : std::max(frame.top(), rowTop(found) - padding);
    const double bottom = found + 1 < table->rows() ? rowTop(found + 1) - padding : frame.bottom();
    if (bottom - top <= m_height)
        return top;
    double at = -1;
    for (int col = 0; col < table->columns(); ++col) {
        const QTextTableCell cell = table->cellAt(found, col);
        if (cell.column() != col) // spanned: counted at its first column
            continue;
        if (const double inCell = breakIn(cell, limit); inCell >= 0)
            at = at < 0 ? inCell : std::min(at, inCell);
    }
    return at < 0 ? limit : at; // only its padding crosses the limit
}

// The top of the first line (or inner row) of the cell that ends below limit;
// -1 when all fit.
double RVPageFlow::breakIn(const QTextTableCell &cell, double limit) const
{
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
        double at = -1;
        if (auto *inner = qobject_cast<QTextTable *>(it.currentFrame()))
            at = breakIn(inner, limit);
        else if (it.currentBlock().isValid())
            at = breakIn(it.currentBlock(), limit);
        if (at >= 0)
            return at;
    }
    return -1;
}
