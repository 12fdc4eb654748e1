#include "platform/richview/RVPageFlow.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace {
// The table in the root frame that holds the block, or nullptr.
QTextTable *outerTable(QTextDocument *doc, const QTextBlock &block)
{
    QTextFrame *frame = QTextCursor(block).currentFrame();
    QTextTable *outer = nullptr;
    for (; frame && frame != doc->rootFrame(); frame = frame->parentFrame())
        if (auto *t = qobject_cast<QTextTable *>(frame))
            outer = t;
    return outer;
}
} // namespace

void RVPageFlow::reset(QTextDocument *doc, double height)
{
    m_doc = doc;
    m_height = std::max(1.0, height);
    m_starts = {0.0};
    m_complete = false;
}

void RVPageFlow::changed(double top, double bottom)
{
    if (!m_doc)
        return;
    // Pages that start at or before the change stay as they are.
    const qsizetype keep = std::upper_bound(m_starts.cbegin() + 1, m_starts.cend(), top) - m_starts.cbegin();
    const QList<double> old = m_starts;
    const bool wasComplete = m_complete;
    m_starts.resize(keep);
    m_complete = false;
    if (bottom >= kMoved)
        return;
    // Nothing after bottom moved: once a break past it lands where it was, every
    // break after it stands too.
    while (extend()) {
        const int i = int(m_starts.size()) - 1;
        if (m_starts[i] <= bottom)
            continue;
        if (i < old.size() && qFuzzyCompare(m_starts[i], old[i])) {
            m_starts = old;
            m_complete = wasComplete;
        }
        return;
    }
}

bool RVPageFlow::extend()
{
    if (m_complete || !m_doc)
        return false;
    const double next = nextBreak(m_starts.last());
    if (next < 0) {
        m_complete = true;
        return false;
    }
    m_starts.append(next);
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

QRectF RVPageFlow::pageClip(int page)
{
    const double start = pageStart(page);
    const double width = m_doc ? m_doc->pageSize().width() : 0;
    return QRectF(0, start, width, pageEnd(page) - start);
}

double RVPageFlow::nextBreak(double start)
{
    QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
    const double limit = start + m_height;
    // Lays the document out at least this far.
    const int position = layout->hitTest(QPointF(0, limit), Qt::FuzzyHit);
    if (limit >= layout->documentSize().height() || position < 0)
        return -1;
    QTextBlock block = m_doc->findBlock(position);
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
        if (at >= 0)
            return at > start ? at : limit;
    }
    return -1;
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

// The top of the table's first row that ends below limit; -1 when all fit.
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
    return found == 0 ? frame.top() : std::max(frame.top(), rowTop(found) - padding);
}
