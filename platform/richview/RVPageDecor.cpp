#include "platform/richview/RVPageDecor.h"

#include "platform/richview/RVBodyFormat.h"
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
QString levelText(const QByteArray &items)
{
    RVItemList list;
    RVBodyFormat::loadItems(items, list);
    QStringList lines;
    for (const RVItem &it : list) {
        if (it.newPara || lines.isEmpty())
            lines.append(QString());
        lines.last() += it.text;
    }
    return lines.join(' ');
}

QFont noteFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    return f;
}

struct NoteMetrics {
    double line;   // a line's height
    double number; // the column of a note's number: its text then wraps the same whatever the number
};

// Measured once: the flow asks for notes' heights page by page.
const NoteMetrics &noteMetrics()
{
    static const NoteMetrics metrics = [] {
        // A line as a note's layout makes it.
        QTextLayout layout(QStringLiteral("0"), noteFont());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100);
        layout.endLayout();
        return NoteMetrics{line.height(), QFontMetricsF(noteFont()).horizontalAdvance(QStringLiteral("000")) + 4};
    }();
    return metrics;
}

// The foot of the last whole line of notes drawn from top that ends above bottom:
// notes that do not fit are cut between lines.
double wholeLines(double top, double bottom)
{
    return top + std::max(0.0, std::floor((bottom - top) / noteMetrics().line + 1e-6)) * noteMetrics().line;
}

double textWidth(const QTextDocument *doc)
{
    const QTextFrameFormat root = doc->rootFrame()->frameFormat();
    return doc->pageSize().width() - root.leftMargin() - root.rightMargin();
}
} // namespace

void RVPageDecor::paintBlocks(QPainter &painter, QTextDocument *doc, const QRectF &clip)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    painter.save();
    RVPageFlow::forEachBlock(doc, clip.top(), clip.bottom(), [&](const QTextBlock &b) {
        const QTextBlockFormat bf = b.blockFormat();
        const int width = bf.intProperty(ParaBorderWidth);
        if (width > 0) {
            const double pad = bf.doubleProperty(ParaBorderPadding);
            const QRectF r = layout->blockBoundingRect(b).adjusted(bf.leftMargin() - pad, bf.topMargin() - pad,
                                                                   -(bf.rightMargin() - pad), -(bf.bottomMargin() - pad));
            painter.setPen(QPen(bf.colorProperty(ParaBorderColor), width));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
        }
        if (bf.boolProperty(IsBreak) && bf.intProperty(BreakWidth) > 1) {
            const QRectF r = layout->blockBoundingRect(b);
            const QColor c = bf.hasProperty(BreakColor) ? bf.colorProperty(BreakColor) : QColor(Qt::black);
            const double w = bf.intProperty(BreakWidth);
            painter.fillRect(QRectF(r.left(), r.center().y() - w / 2, r.width(), w), c);
        }
    });
    painter.restore();
}

RVPageNotes::~RVPageNotes() { QObject::disconnect(m_following); }

void RVPageNotes::follow(QTextDocument *doc, std::function<void()> marksChanged)
{
    m_marksChanged = std::move(marksChanged);
    m_doc = nullptr;
    collect(doc);
    m_following = QObject::connect(doc, &QTextDocument::contentsChange, doc,
                                   [this](int from, int removed, int added) { changed(from, removed, added); });
}

void RVPageNotes::collect(QTextDocument *doc)
{
    if (m_doc == doc && (m_following || m_revision == doc->revision()))
        return;
    if (m_doc != doc)
        QObject::disconnect(m_following);
    m_doc = doc;
    m_revision = doc->revision();
    m_notes.clear();
    forEachNoteMark(doc, [this](const QTextFragment &mark, bool endnote, int number) {
        m_notes.append({mark.position(), endnote, number, levelText(mark.charFormat().property(NoteBody).toByteArray())});
    });
}

void RVPageNotes::changed(int from, int removed, int added)
{
    // Marks before the change stay, those in it are read again, those after move.
    auto at = [this](int position) {
        return std::lower_bound(m_notes.begin(), m_notes.end(), position,
                                [](const Note &n, int p) { return n.position < p; });
    };
    const qsizetype first = at(from) - m_notes.begin();
    const qsizetype gone = at(from + removed) - m_notes.begin() - first;
    m_notes.erase(m_notes.begin() + first, m_notes.begin() + first + gone);
    for (qsizetype i = first; i < m_notes.size(); ++i)
        m_notes[i].position += added - removed;
    QList<Note> found;
    const int to = from + added;
    for (QTextBlock b = m_doc->findBlock(from); b.isValid() && b.position() < to; b = b.next())
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment mark = it.fragment();
            if (mark.position() < from || mark.position() >= to || !isNoteMark(mark.charFormat()))
                continue;
            found.append({mark.position(), mark.charFormat().boolProperty(NoteEndnote), 0,
                          levelText(mark.charFormat().property(NoteBody).toByteArray())});
        }
    m_notes.insert(first, found.size(), Note{});
    std::copy(found.cbegin(), found.cend(), m_notes.begin() + first);
    renumber();
    m_revision = m_doc->revision();
    if ((gone > 0 || !found.isEmpty()) && m_marksChanged)
        m_marksChanged();
}

void RVPageNotes::renumber()
{
    int numbers[2] = {0, 0};
    for (Note &n : m_notes)
        n.number = ++numbers[n.endnote ? 1 : 0];
}

QList<RVPageNotes::Note>::iterator RVPageNotes::firstAt(int position)
{
    return std::lower_bound(m_notes.begin(), m_notes.end(), position,
                            [](const Note &n, int p) { return n.position < p; });
}

double RVPageNotes::layOut(Note &note, const QTextDocument *doc)
{
    const double width = std::max(1.0, textWidth(doc) - noteMetrics().number);
    if (note.layout && note.width == width)
        return note.height;
    note.layout = std::make_shared<QTextLayout>(note.text, noteFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    note.layout->setTextOption(option);
    note.layout->beginLayout();
    double y = 0;
    for (QTextLine line = note.layout->createLine(); line.isValid(); line = note.layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    note.layout->endLayout();
    note.width = width;
    note.height = std::max(noteMetrics().line, y);
    return note.height;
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
                lineNo = std::max(0, lo);
            }
        }
        double top = blockTop, bottom = blockTop;
        if (layout && layout->lineCount() > 0) {
            const int at = it->position - block.position();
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

QList<RVPageFlow::Notes::Footnote> RVPageNotes::footnotes(QTextDocument *doc, int from, int to)
{
    collect(doc);
    QList<Footnote> found;
    forEachFootnote(doc, from, to, [&](Note &n, double top, double bottom) {
        found.append({top, bottom, layOut(n, doc)});
    });
    return found;
}

double RVPageNotes::endnotesHeight(QTextDocument *doc)
{
    collect(doc);
    double height = 0;
    for (Note &n : m_notes)
        if (n.endnote)
            height += layOut(n, doc);
    // A line's space between the text and the first endnote.
    return height > 0 ? height + noteMetrics().line : 0;
}

void RVPageNotes::paint(QPainter &painter, QTextDocument *doc, RVPageFlow &flow, int page, const RVPageSetup &setup,
                        const QSizeF &paper)
{
    collect(doc);
    if (m_notes.isEmpty())
        return;
    const NoteMetrics &metrics = noteMetrics();
    const double left = RVUnits::twipsToPixels(setup.leftMargin);
    const double top = RVUnits::twipsToPixels(setup.topMargin);
    // Only the marks between the page's first and last lines can be on it.
    // Finding where the page ends also finds whether another page follows.
    const double start = flow.pageStart(page);
    const double end = flow.pageEnd(page);
    const auto [pageFrom, pageTo] = flow.textRange(start, end);
    QList<Note *> feet;
    double room = 0;
    forEachFootnote(doc, pageFrom, pageTo + 1, [&](Note &n, double markTop, double) {
        if (flow.pageAt(markTop) == page) {
            feet.append(&n);
            room += layOut(n, doc);
        }
    });
    // The flow left the footnotes their room below the text; a note too tall for
    // any page is cut at the page's foot rather than drawn over the text.
    const double textBottom = top + flow.pageHeight();
    const double footTop = feet.isEmpty() ? textBottom
                                          : top + std::max(flow.pageHeight() - room - Notes::kSeparator, end - start);
    auto draw = [&](Note &n, double y) {
        painter.drawText(QRectF(left, y, metrics.number, metrics.line), Qt::AlignLeft | Qt::TextSingleLine,
                         QString::number(n.number));
        n.layout->draw(&painter, QPointF(left + metrics.number, y));
        return y + layOut(n, doc);
    };
    painter.save();
    painter.setFont(noteFont());
    painter.setPen(Qt::black);
    if (!feet.isEmpty()) {
        painter.save();
        painter.setClipRect(QRectF(0, footTop, paper.width(), wholeLines(footTop + Notes::kSeparator, textBottom) - footTop),
                            Qt::IntersectClip);
        painter.drawLine(QPointF(left, footTop + Notes::kSeparator / 2), QPointF(left + 120, footTop + Notes::kSeparator / 2));
        double y = footTop + Notes::kSeparator;
        for (Note *n : std::as_const(feet))
            y = draw(*n, y);
        painter.restore();
    }
    // Endnotes only once every page is known, so a view still laying out never
    // has to find them all.
    if (flow.isComplete() && page == flow.knownPages() - 1) {
        double y = top + doc->documentLayout()->documentSize().height() - start + metrics.line;
        painter.setClipRect(QRectF(0, 0, paper.width(), wholeLines(y, footTop)), Qt::IntersectClip);
        for (Note &n : m_notes)
            if (n.endnote)
                y = draw(n, y);
    }
    painter.restore();
}
