/*
 * Paints what a page adds to its text layout: paragraph borders, thick break rules, and the notes.
 * RVPageNotes keeps the document's note marks in m_notes in document order. collect reads them
 * whole, and changed patches them after each edit of a followed document. Each note is laid out on
 * demand as an RVNoteText at the text width less the number column. The page flow uses the Notes
 * overrides to ask which footnotes a text range marks and how much carried footnote or endnote
 * text fits in some room. paint then rebuilds the same parts for one page from the flow's foot
 * state and draws them.
 */
#include "platform/richview/RVPageDecor.h"

#include "platform/richview/RVNoteText.h"
#include "platform/richview/RVPageFlow.h"
#include "platform/richview/RVTextBridge.h"
#include "platform/richview/RVUnits.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

using namespace RVTextBridge;

namespace {
QFont noteFont()
{
    // Note numbers are drawn in this font, and noteMetrics measures its line height and ascent
    // from it.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    return f;
}

struct NoteMetrics {
    double line;   // a line's height
    double ascent; // and the height of its baseline
    double number; // the column of a note's number: its text then wraps the same whatever the number
};

// Measured once: the flow asks for notes' heights page by page.
const NoteMetrics &noteMetrics()
{
    // The lambda runs only on the first call; later calls return the stored metrics.
    static const NoteMetrics metrics = [] {
        // A line as a note's layout makes it.
        QTextLayout layout(QStringLiteral("0"), noteFont());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // One digit needs little width; a line's height and ascent do not depend on it.
        line.setLineWidth(100);
        layout.endLayout();
        // The column is the advance of "000" plus 4 pixels, so numbers up to three digits leave
        // the text at the same indent.
        return NoteMetrics{line.height(), line.ascent(),
                           QFontMetricsF(noteFont()).horizontalAdvance(QStringLiteral("000")) + 4};
    }();
    return metrics;
}

double textWidth(const QTextDocument *doc)
{
    const QTextFrameFormat root = doc->rootFrame()->frameFormat();
    // For example, a page 600 wide with root margins of 20 and 20 gives 560.
    return doc->pageSize().width() - root.leftMargin() - root.rightMargin();
}
} // namespace

void RVPageDecor::paintBlocks(QPainter &painter, QTextDocument *doc, const QRectF &clip)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    painter.save();
    // Only blocks overlapping the clip's vertical range are visited.
    RVPageFlow::forEachBlock(doc, clip.top(), clip.bottom(), [&](const QTextBlock &b) {
        const QTextBlockFormat bf = b.blockFormat();
        const int width = bf.intProperty(ParaBorderWidth);
        if (width > 0) {
            const double pad = bf.doubleProperty(ParaBorderPadding);
            // The block rect is shrunk by its margins and grown back by the padding, so the border
            // sits pad pixels outside the text; a left margin of 10 and a pad of 4 move the left
            // edge in by 6.
            const QRectF r = layout->blockBoundingRect(b).adjusted(bf.leftMargin() - pad, bf.topMargin() - pad,
                                                                   -(bf.rightMargin() - pad), -(bf.bottomMargin() - pad));
            painter.setPen(QPen(bf.colorProperty(ParaBorderColor), width));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
        }
        // A break's rule is filled as a bar of BreakWidth centred on the block's middle; a width
        // of 1 or less draws nothing here.
        if (bf.boolProperty(IsBreak) && bf.intProperty(BreakWidth) > 1) {
            const QRectF r = layout->blockBoundingRect(b);
            const QColor c = bf.hasProperty(BreakColor) ? bf.colorProperty(BreakColor) : QColor(Qt::black);
            const double w = bf.intProperty(BreakWidth);
            painter.fillRect(QRectF(r.left(), r.center().y() - w / 2, r.width(), w), c);
        }
    });
    painter.restore();
}

// Without this, the document would go on calling changed on a destroyed object.
RVPageNotes::~RVPageNotes() { QObject::disconnect(m_following); }

void RVPageNotes::setStyle(const RVStyle *style, const QList<QImage> &bulletImages)
{
    // Laid-out texts are dropped only when the sheet pointer changes; layOut rebuilds each one
    // when it is next asked for.
    if (style != m_style)
        for (Note &n : m_notes)
            n.text.reset();
    m_style = style;
    m_bulletImages = bulletImages;
}

void RVPageNotes::follow(QTextDocument *doc, std::function<void()> marksChanged)
{
    m_marksChanged = std::move(marksChanged);
    // With m_doc cleared, collect always reads doc again and drops the connection to any earlier
    // document. The new connection is made after that, so collect later sees it and keeps m_notes.
    m_doc = nullptr;
    collect(doc);
    m_following = QObject::connect(doc, &QTextDocument::contentsChange, doc,
                                   [this](int from, int removed, int added) { changed(from, removed, added); });
}

RVPageNotes::Note RVPageNotes::note(const QTextFragment &mark, bool endnote, int number) const
{
    return {mark.position(), endnote, number, mark.charFormat().property(NoteBody).toByteArray(), nullptr};
}

void RVPageNotes::collect(QTextDocument *doc)
{
    // For the same document, either a live connection or an unchanged revision means m_notes is
    // already current.
    if (m_doc == doc && (m_following || m_revision == doc->revision()))
        return;
    if (m_doc != doc)
        QObject::disconnect(m_following);
    m_doc = doc;
    m_revision = doc->revision();
    m_notes.clear();
    // The picture store is emptied together with the notes whose texts were laid out with it.
    m_pictures.clear();
    forEachNoteMark(doc, [this](const QTextFragment &mark, bool endnote, int number) {
        m_notes.append(note(mark, endnote, number));
    });
}

void RVPageNotes::changed(int from, int removed, int added)
{
    // Marks before the change stay, those in it are read again, those after move.
    auto at = [this](int position) {
        // The binary search depends on m_notes staying sorted by position, which changed
        // preserves.
        return std::lower_bound(m_notes.begin(), m_notes.end(), position,
                                [](const Note &n, int p) { return n.position < p; });
    };
    // first is the first note at or after from, and gone counts the notes in [from, from +
    // removed). With notes at 5, 12 and 20, and an edit at 10 removing 4 and adding 1, the note at
    // 12 is erased and 20 moves to 17.
    const qsizetype first = at(from) - m_notes.begin();
    const qsizetype gone = at(from + removed) - m_notes.begin() - first;
    m_notes.erase(m_notes.begin() + first, m_notes.begin() + first + gone);
    for (qsizetype i = first; i < m_notes.size(); ++i)
        m_notes[i].position += added - removed;
    QList<Note> found;
    const int to = from + added;
    // Only the blocks from the one holding from up to from + added are read again; fragments
    // outside [from, to) are skipped because those blocks may reach past the edit.
    for (QTextBlock b = m_doc->findBlock(from); b.isValid() && b.position() < to; b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment mark = it.fragment();
            if (mark.position() < from || mark.position() >= to || !isNoteMark(mark.charFormat()))
                continue;
            // Number 0 for now; renumber sets every number.
            found.append(note(mark, mark.charFormat().boolProperty(NoteEndnote), 0));
        }
    // Placeholders are inserted and then overwritten, which puts the found notes at index first in
    // order.
    m_notes.insert(first, found.size(), Note{});
    std::copy(found.cbegin(), found.cend(), m_notes.begin() + first);
    // Numbers are recounted after every edit, because one added or removed mark shifts all later
    // numbers of its kind.
    renumber();
    m_revision = m_doc->revision();
    if ((gone > 0 || !found.isEmpty()) && m_marksChanged)
        m_marksChanged();
}

void RVPageNotes::renumber()
{
    // Footnotes and endnotes each count from 1 in document order: marks F, E, F get 1, 1, 2.
    int numbers[2] = {0, 0};
    for (Note &n : m_notes)
        n.number = ++numbers[n.endnote ? 1 : 0];
}

QList<RVPageNotes::Note>::iterator RVPageNotes::firstAt(int position)
{
    return std::lower_bound(m_notes.begin(), m_notes.end(), position,
                            [](const Note &n, int p) { return n.position < p; });
}

void RVPageNotes::drawNote(QPainter &painter, Note &n, double left, double y, double from, double to)
{
    const NoteMetrics &metrics = noteMetrics();
    // Only a part that starts at the note's top gets the number, and a note with no baseline falls
    // back to the font's ascent.
    if (from <= 0) // on the baseline of the note's first line
        painter.drawText(QPointF(left, y + (n.text->baseline() > 0 ? n.text->baseline() : metrics.ascent)),
                         QString::number(n.number));
    // The text sits past the number column, and to is capped at the text's height.
    n.text->draw(painter, QPointF(left + metrics.number, y), from, std::min(to, n.text->height()));
}

double RVPageNotes::allNotesHeight(QTextDocument *doc)
{
    double height = 0;
    // The last visit's end is the total height, with the leading line and separator included; with
    // no notes visit is never called and the result stays 0.
    forEachNoteInTurn(doc, [&](Note &, double at, double noteHeight) {
        height = at + noteHeight;
        return true;
    });
    return height;
}

void RVPageNotes::paintAll(QPainter &painter, QTextDocument *doc, double left, double top, const QRectF &clip)
{
    painter.save();
    painter.setFont(noteFont());
    painter.setPen(Qt::black);
    bool any = false;
    forEachNoteInTurn(doc, [&](Note &n, double at, double height) {
        // Notes come top down, so the first one starting below the clip ends the walk; notes above
        // the clip are skipped but still set any.
        if (top + at > clip.bottom())
            return false;
        any = true;
        if (top + at + height >= clip.top())
            drawNote(painter, n, left, top + at, 0, height);
        return true;
    });
    if (any) {
        // The rule is centred in the separator gap, one line below top.
        const double y = top + noteMetrics().line + Notes::kSeparator / 2;
        painter.drawLine(QPointF(left, y), QPointF(left + 120, y));
    }
    painter.restore();
}

void RVPageNotes::forEachNoteInTurn(QTextDocument *doc, const std::function<bool(Note &, double at, double height)> &visit)
{
    collect(doc);
    // A line below the text, the separator, the footnotes in the order of their
    // marks, then the endnotes a line lower.
    const double first = noteMetrics().line + Notes::kSeparator;
    double at = first;
    for (bool endnotes : {false, true}) {
        bool firstOfKind = true;
        for (Note &n : m_notes) {
            if (n.endnote != endnotes)
                continue;
            // The extra line before the endnotes is added only when footnotes came before them.
            if (firstOfKind && endnotes && at > first)
                at += noteMetrics().line;
            firstOfKind = false;
            const double height = layOut(n, doc);
            if (!visit(n, at, height))
                return;
            at += height;
        }
    }
}

double RVPageNotes::layOut(Note &note, const QTextDocument *doc)
{
    // At least 1 pixel wide, even when the number column takes the whole text width.
    const double width = std::max(1.0, textWidth(doc) - noteMetrics().number);
    // A note is laid out again when it has no text yet or the text width has changed.
    if (!note.text || note.width != width) {
        // Built once, and used whenever no sheet has been set.
        static const RVStyle standard = RVStyle::standard();
        // An empty note keeps a line, for its number.
        note.text = std::make_shared<RVNoteText>(m_style ? *m_style : standard, note.items, width, noteMetrics().line,
                                                 m_pictures, m_bulletImages);
        note.width = width;
    }
    return note.text->height();
}

void RVPageNotes::forEachFootnote(const QTextDocument *doc, int from, int to,
                                   const std::function<void(Note &, double top, double bottom)> &visit)
{
    // The marks come in document order: their lines are found in one walk down
    // each block's lines, not by a search per mark (a paragraph of thousands of
    // marks made that quadratic).
    QTextBlock block;
    const QTextLayout *layout = nullptr;
    double blockTop = 0;
    int lineNo = 0;
    for (auto it = firstAt(from); it != m_notes.end() && it->position < to; ++it) {
        if (it->endnote)
            continue;
        // A new block is looked up only when the mark lies past the end of the current one.
        if (!block.isValid() || it->position >= block.position() + block.length()) {
            block = doc->findBlock(it->position);
            layout = block.layout();
            blockTop = doc->documentLayout()->blockBoundingRect(block).top();
            // The line of the first mark, found by halves: the walk may start
            // deep in a long paragraph.
            lineNo = 0;
            if (layout) {
                const int at = it->position - block.position();
                int lo = 0, hi = layout->lineCount() - 1;
                while (lo < hi) {
                    const int mid = (lo + hi + 1) / 2;
                    if (layout->lineAt(mid).textStart() <= at)
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                // With no lines, hi starts at -1 and the loop never runs; this keeps lineNo at 0.
                lineNo = std::max(0, lo);
            }
        }
        // Without lines, the mark's line collapses to the block's top.
        double top = blockTop, bottom = blockTop;
        if (layout && layout->lineCount() > 0) {
            const int at = it->position - block.position();
            // Later marks in the same block only move lineNo forward, past lines that end at or
            // before the mark.
            while (lineNo + 1 < layout->lineCount()
                   && layout->lineAt(lineNo).textStart() + layout->lineAt(lineNo).textLength() <= at)
                ++lineNo;
            const QTextLine line = layout->lineAt(lineNo);
            top = blockTop + line.y();
            bottom = top + line.height();
        }
        visit(*it, top, bottom);
    }
}

void RVPageNotes::forEachEndnote(const QTextDocument *doc, const std::function<bool(Note &, double start)> &visit)
{
    double at = noteMetrics().line; // a line's space between the text and the first endnote
    for (Note &n : m_notes)
        if (n.endnote) {
            const double height = layOut(n, doc);
            if (!visit(n, at))
                return;
            at += height;
        }
}

QList<RVPageFlow::Notes::Footnote> RVPageNotes::footnotes(QTextDocument *doc, int from, int to)
{
    collect(doc);
    QList<Footnote> found;
    forEachFootnote(doc, from, to, [&](Note &n, double top, double bottom) {
        // Each entry holds the mark line's top and bottom, the note's height and the mark's
        // position.
        found.append({top, bottom, layOut(n, doc), n.position});
    });
    return found;
}

QList<RVPageNotes::Part> RVPageNotes::carriedParts(const QTextDocument *doc, int position, double carried)
{
    QList<Part> parts;
    // Walks back from the mark at position and takes from each earlier footnote the part still
    // owed. With carried 50, and earlier notes of 30 then 40 (the nearest last), the 40 gives [0,
    // 40] and the 30 gives [20, 30]. Prepending keeps document order.
    for (auto it = firstAt(position); it != m_notes.begin() && carried > 0.5;)
        if (!(--it)->endnote) {
            const double height = layOut(*it, doc);
            const double from = std::max(0.0, height - carried);
            parts.prepend({&*it, from, height});
            carried -= height - from;
        }
    return parts;
}

double RVPageNotes::fitFootnotes(QTextDocument *doc, int position, double carried, double room, bool cut)
{
    collect(doc);
    double drawn = 0;
    for (const Part &part : carriedParts(doc, position, carried)) {
        // Only a part fitted before anything was drawn may be cut, and each part gets the room
        // that is left.
        const double end = part.note->text->fit(part.from, room - drawn, cut && drawn <= 0.5);
        drawn += end - part.from;
        // A part stopping short of its end means the parts after it cannot start on this page.
        if (end < part.to - 0.5)
            break;
    }
    return drawn;
}

double RVPageNotes::endnotesHeight(QTextDocument *doc)
{
    collect(doc);
    double height = 0;
    forEachEndnote(doc, [&](Note &n, double start) {
        height = start + layOut(n, doc);
        return true;
    });
    return height;
}

double RVPageNotes::fitEndnotes(QTextDocument *doc, double from, double room, bool cut)
{
    collect(doc);
    double to = from;
    // If even the gap does not fit, nothing is placed, or with cut the room is filled; otherwise
    // to moves past the gap.
    if (from < noteMetrics().line - 0.5) { // the gap above them goes with the first
        if (noteMetrics().line > from + room + 0.5)
            return cut ? from + room : from;
        to = noteMetrics().line;
    }
    forEachEndnote(doc, [&](Note &n, double start) {
        const double height = layOut(n, doc);
        // Endnotes ending at or before to were placed already.
        if (start + height <= to + 0.5)
            return true;
        // inside is how much of this note is already placed; fit continues from there with the
        // room left, measured from the note's start.
        const double inside = std::max(0.0, to - start);
        const double end = n.text->fit(inside, from + room - start - inside, cut && to <= from + 0.5);
        if (end <= inside + 0.5)
            return false;
        to = start + end;
        // The next endnote is tried only when this one was placed to its end.
        return to >= start + height - 0.5;
    });
    return to;
}

void RVPageNotes::paint(QPainter &painter, QTextDocument *doc, RVPageFlow &flow, int page, const RVPageSetup &setup,
                        const QSizeF &paper)
{
    collect(doc);
    if (m_notes.isEmpty())
        return;
    const double left = RVUnits::twipsToPixels(setup.leftMargin);
    const double top = RVUnits::twipsToPixels(setup.topMargin);
    // Only the marks between the page's first and last lines can be on it.
    // Finding where the page ends also finds whether another page follows.
    const double start = flow.pageStart(page);
    const double end = flow.pageEnd(page);
    // in holds the state at this page's top and out the state at the next page's: the carried
    // footnote pixels and how far the endnotes had got.
    const RVPageFlow::Foot in = flow.footAt(page), out = flow.footAt(page + 1);
    // What of each footnote this page draws: the rest of those from the pages
    // before, then those of its marks, less what goes on over the next page.
    QList<Part> feet = in.carried > 0 ? carriedParts(doc, flow.firstPosition(start), in.carried) : QList<Part>();
    const auto [pageFrom, pageTo] = flow.textRange(start, end);
    // The range passed is [pageFrom, pageTo + 1), which takes in a mark at pageTo itself.
    forEachFootnote(doc, pageFrom, pageTo + 1, [&](Note &n, double markTop, double) {
        // A mark in the range may lie on a neighbouring page, so only marks whose line top the
        // flow places here count; a page with no text (end <= start) takes none.
        if (end > start && flow.pageAt(markTop) == page)
            feet.append({&n, 0, layOut(n, doc)});
    });
    // What the next page carries is trimmed from the end: with out.carried 20, a last part [0, 12]
    // and one before it [0, 30], the last part goes and the one before becomes [0, 22].
    for (double left = out.carried; left > 0.5 && !feet.isEmpty();) {
        Part &last = feet.last();
        const double cut = std::min(left, last.to - last.from);
        last.to -= cut;
        left -= cut;
        if (last.to <= last.from + 0.5)
            feet.removeLast();
    }
    double room = feet.isEmpty() ? 0 : Notes::kSeparator;
    for (const Part &part : std::as_const(feet))
        room += part.to - part.from;
    const double textBottom = top + flow.pageHeight();
    // The foot starts room above the text's bottom but never above the end of this page's text, so
    // notes do not cover text.
    const double footTop = feet.isEmpty() ? textBottom : top + std::max(flow.pageHeight() - room, end - start);
    auto draw = [&](Note &n, double y, double from, double to) { drawNote(painter, n, left, y, from, to); };
    painter.save();
    painter.setFont(noteFont());
    painter.setPen(Qt::black);
    if (!feet.isEmpty()) {
        painter.save();
        painter.setClipRect(QRectF(0, footTop, paper.width(), textBottom - footTop), Qt::IntersectClip);
        painter.drawLine(QPointF(left, footTop + Notes::kSeparator / 2), QPointF(left + 120, footTop + Notes::kSeparator / 2));
        double y = footTop + Notes::kSeparator;
        for (const Part &part : std::as_const(feet)) {
            draw(*part.note, y, part.from, part.to);
            y += part.to - part.from;
        }
        painter.restore();
    }
    // Endnotes only once every page is known, so a view still laying out never
    // has to find them all: after the text of the last page of text, or from the
    // top of the pages after it.
    if (flow.isComplete()) {
        // endnotesDone is how far the endnotes had got at a page's top; this page draws up to
        // where the next one starts, capped at their total.
        const double from = in.endnotesDone;
        const double to = std::min(out.endnotesDone, endnotesHeight(doc));
        const double textEnd = doc->documentLayout()->documentSize().height();
        if (to > from + 0.5) {
            // On the page holding the end of the text, endnotes start below it; on later pages
            // they start at the top margin.
            const double y0 = top + (start < textEnd - 0.5 ? textEnd - start : 0);
            painter.setClipRect(QRectF(0, y0, paper.width(), footTop - y0), Qt::IntersectClip);
            forEachEndnote(doc, [&](Note &n, double at) {
                const double height = layOut(n, doc);
                if (at >= to - 0.5)
                    return false;
                if (at + height > from + 0.5) {
                    // partFrom is the part of this note that earlier pages drew; the y offset maps
                    // endnote position from onto y0.
                    const double partFrom = std::max(0.0, from - at);
                    draw(n, y0 + at + partFrom - from, partFrom, std::min(height, to - at));
                }
                return true;
            });
        }
    }
    painter.restore();
}
