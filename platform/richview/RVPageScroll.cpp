/*
 * Shows the editor's pages as a scrolling column of thumbnails, each followed by its number, and
 * scrolls the editor to a clicked page. The layout is a fixed grid: each row is a thumbnail as
 * wide as the viewport less its margins, its label and a margin, so a page's place and the page
 * under a point follow from rowHeight() and the scroll value alone. Thumbnails are cached by page
 * number; edits only record from which page the cache is stale, and a timer drops those pages and
 * updates the metrics later. paintEvent draws at most one missing thumbnail per call and queues
 * another update until none are missing.
 */
#include "platform/richview/RVPageScroll.h"

#include "platform/richview/RVPagedText.h"
#include "platform/richview/SRichViewEdit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>

namespace {
constexpr int kMargin = 10;
constexpr int kLabel = 16; // page number under each thumbnail
constexpr int kRefreshMs = 400;
} // namespace

RVPageScroll::RVPageScroll(QWidget *parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(30);
    viewport()->setCursor(Qt::PointingHandCursor);
}

void RVPageScroll::setEditor(SRichViewEdit *editor)
{
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
    m_editor = editor;
    m_cache.clear();
    if (!editor)
        return;
    connect(editor, &SRichViewEdit::pageCountChanged, this, &RVPageScroll::updateMetrics);
    connect(editor, &SRichViewEdit::pagesChanged, this, &RVPageScroll::documentChanged);
    connect(editor, &SRichViewEdit::pageScrolled, this, &RVPageScroll::markPage);
    // A new zoom may scroll the editor without a pageScrolled signal, so the marked page is read
    // again.
    connect(editor, &SRichViewEdit::zoomChanged, this, [this] { markPage(m_editor->scrolledPage()); });
    connect(this, &RVPageScroll::pageClicked, editor, &SRichViewEdit::scrollToPage);
    // A new document (load, format) starts with a new, unmodified text document;
    // edits say what pages they change.
    connect(editor, &SRichViewEdit::modifiedChanged, this, [this](bool modified) {
        if (!modified)
            documentChanged(1);
    });
    updateMetrics();
    markPage(editor->scrolledPage());
}

QSizeF RVPageScroll::thumbSize() const
{
    // Used when no editor is set; the thumbnail keeps the page's aspect ratio.
    QSizeF page(794, 1123);
    if (m_editor)
        page = m_editor->pageSizePx();
    // Example: a 200-pixel viewport gives w = 180 and, for a 794 x 1123 page, a height of about
    // 254.6; rowHeight() is then about 280.6.
    const double w = std::max(20, viewport()->width() - 2 * kMargin);
    return {w, w * page.height() / std::max(1.0, page.width())};
}

double RVPageScroll::rowHeight() const { return thumbSize().height() + kLabel + kMargin; }

QRect RVPageScroll::thumbRect(int page) const
{
    const QSizeF size = thumbSize();
    // Page 1's top is kMargin; each later page is one row lower, less the scroll offset.
    const double top = kMargin + (page - 1) * rowHeight() - verticalScrollBar()->value();
    return QRectF(QPointF(kMargin, top), size).toRect();
}

int RVPageScroll::pageAt(const QPoint &pos) const
{
    // Starts from the row estimated from y and walks down until a thumbnail starts below the
    // point, so only one or two rows are tested.
    for (int page = std::max(1, int((pos.y() + verticalScrollBar()->value()) / rowHeight())); page <= m_pageCount + 1;
         ++page) {
        const QRect r = thumbRect(page);
        if (r.top() > pos.y())
            break;
        // The hit area is half a margin larger at left, right and top, and reaches down over the
        // page number.
        if (page <= m_pageCount && r.adjusted(-kMargin / 2, -kMargin / 2, kMargin / 2, kLabel).contains(pos))
            return page;
    }
    return 0;
}

void RVPageScroll::updateMetrics()
{
    const int count = m_editor ? m_editor->pageCount() : 0;
    if (count != m_pageCount) {
        // The last page may have been cut anew, and pages past the count are gone.
        dropFrom(std::min(count, m_pageCount));
        m_pageCount = count;
    }
    QScrollBar *v = verticalScrollBar();
    v->setPageStep(viewport()->height());
    // The scroll range is the total height of all rows plus the top margin, less what the viewport
    // shows, and never below 0.
    v->setRange(0, std::max(0, int(m_pageCount * rowHeight() + kMargin) - viewport()->height()));
    viewport()->update();
}

void RVPageScroll::documentChanged(int fromPage)
{
    // While the timer runs, the lowest changed page is kept; the timer starts only once, so it
    // fires kRefreshMs after the first change in a batch.
    m_refreshFrom = m_refresh.isActive() ? std::min(m_refreshFrom, fromPage) : fromPage;
    // Typing changes many times a second: draw again once it pauses.
    if (!m_refresh.isActive())
        m_refresh.start(kRefreshMs, this);
}

void RVPageScroll::dropFrom(int page)
{
    // Drops every cached page from page on; earlier pages stay.
    for (auto it = m_cache.begin(); it != m_cache.end();)
        it = it.key() >= page ? m_cache.erase(it) : std::next(it);
}

void RVPageScroll::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_refresh.timerId())
        return QAbstractScrollArea::timerEvent(event);
    m_refresh.stop();
    // Runs only when the delay is over: the stale thumbnails go, and the count and scroll range
    // are read again.
    dropFrom(m_refreshFrom);
    updateMetrics();
}

void RVPageScroll::markPage(int page)
{
    if (page == m_marked)
        return;
    m_marked = page;
    // Keep the marked page in view.
    const QRect r = thumbRect(page);
    if (r.top() < 0 || r.bottom() > viewport()->height())
        verticalScrollBar()->setValue(int((page - 1) * rowHeight()));
    viewport()->update();
}

QImage RVPageScroll::render(int page, const QSize &size)
{
    ++m_renders;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Scales the page's width to the thumbnail's width; the height follows because the thumbnail
    // keeps the page's aspect ratio.
    const double scale = size.width() / std::max(1.0, m_editor->pageSizePx().width());
    p.scale(scale, scale);
    m_editor->paintPage(p, page);
    return image;
}

void RVPageScroll::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Mid));
    if (!m_editor || m_pageCount == 0)
        return;
    // The first row that is partly visible; rows are drawn until one starts below the viewport.
    const int first = std::max(1, int(verticalScrollBar()->value() / rowHeight()) + 1);
    // A page of a big table takes long to draw: one thumbnail per turn of the
    // event loop, the others blank until their turn.
    bool rendered = false, missing = false;
    for (int page = first; page <= m_pageCount; ++page) {
        const QRect r = thumbRect(page);
        if (r.top() > viewport()->height())
            break;
        auto it = m_cache.find(page);
        // A missing thumbnail, or one of another size, is painted only if no other was painted in
        // this call.
        if ((it == m_cache.end() || it->size() != r.size()) && !rendered) {
            it = m_cache.insert(page, render(page, r.size()));
            rendered = true;
        }
        if (page == m_marked)
            p.fillRect(r.adjusted(-4, -4, 4, 4), palette().color(QPalette::Highlight));
        p.fillRect(r.translated(2, 2), QColor(60, 60, 60));
        // Still missing or of the wrong size: a white page stands in until a later call paints it.
        if (it == m_cache.end() || it->size() != r.size()) {
            p.fillRect(r, Qt::white);
            missing = true;
        } else {
            p.drawImage(r.topLeft(), *it);
        }
        p.setPen(page == m_marked ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
        p.drawText(QRect(r.left(), r.bottom() + 2, r.width(), kLabel), Qt::AlignCenter, QString::number(page));
    }
    // Queued so the next paint runs after the event loop turns, painting one more thumbnail each
    // time.
    if (missing)
        QMetaObject::invokeMethod(viewport(), qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void RVPageScroll::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Thumbnail size follows the viewport width, so every cached image is stale.
    m_cache.clear();
    updateMetrics();
}

void RVPageScroll::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A point that is not on a thumbnail gives 0, and nothing happens.
    const int page = pageAt(event->position().toPoint());
    if (page > 0) {
        Q_EMIT pageClicked(page);
        markPage(page);
    }
}
