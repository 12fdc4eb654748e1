/*
 * A preview dialog that shows the renderer's pages stacked in a scroll area and tracks how far
 * layout and painting have got. Pages derives the scale, each page's position and the visible
 * range from the viewport and scroll bar. It draws each page's image, or a numbered blank sheet,
 * and tells the renderer which pages to paint and keep. The dialog reacts to the renderer's
 * laidOut and pageReady signals and to scrolling through showState. showState updates the label,
 * Print button, Close/Cancel text and progress bar, and emits pagesInViewDrawn once every page in
 * view is painted at the current size.
 */
#include "platform/richview/RVPrintPreview.h"

#include "platform/richview/RVBackgroundWork.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVPageLanguage.h"
#include "platform/richview/RVPageRenderer.h"

#include <QAbstractScrollArea>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The pages one below the other, as wide as the view allows.
class RVPrintPreview::Pages : public QAbstractScrollArea
{
public:
    Pages(RVPageRenderer *renderer, QWidget *parent) : QAbstractScrollArea(parent), m_renderer(renderer)
    {
        // Each paint fills its whole rect first, so Qt need not clear the background.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(300, 300);
        verticalScrollBar()->setSingleStep(40);
    }
    int count() const { return m_renderer->pageCount(); }
    // The page width is fitted to the viewport less a gap on each side and clamped to 0.1..2: a
    // 794 px page in an 818 px viewport gives (818 - 24) / 794 = 1.0.
    double scale() const
    {
        const double width = m_renderer->pageSizePx().width();
        return width > 0 ? std::clamp((viewport()->width() - 2.0 * kGap) / width, 0.1, 2.0) : 1.0;
    }
    // Distance from one page's top to the next's: the scaled height plus one gap.
    double stride() const { return m_renderer->pageSizePx().height() * scale() + kGap; }
    int pageAtTop() const
    {
        // Scroll value 0 is page 1; a value of 2.5 strides gives page 3.
        return count() ? std::clamp(int(verticalScrollBar()->value() / stride()) + 1, 1, count()) : 0;
    }
    void scrollTo(int page)
    {
        if (count())
            verticalScrollBar()->setValue(int(std::ceil((std::clamp(page, 1, count()) - 1) * stride())));
    }
    // The pages (from 1) the view shows.
    QList<int> inView() const
    {
        QList<int> out;
        if (!count())
            return out;
        // Page i (from 0) spans kGap + i * step .. that + its height.
        const double step = stride(), height = step - kGap;
        const int top = verticalScrollBar()->value();
        // With step 1000, height 988, top 1500 and a viewport 600 high: first is floor((1500 - 12
        // - 988) / 1000) + 1 = 1 and last is ceil((1500 + 600 - 12) / 1000) - 1 = 2, so pages 2
        // and 3.
        const int first = std::max(0, int(std::floor((top - kGap - height) / step)) + 1);
        const int last = std::min(count() - 1, int(std::ceil((top + viewport()->height() - kGap) / step)) - 1);
        for (int i = first; i <= last; ++i)
            out.append(i + 1);
        return out;
    }
    // The size in device pixels a page's image must have to be drawn sharp.
    QSize imageSize() const
    {
        // Multiplied in the render thread's order: another order can round to a
        // pixel more, and a page never counted sharp is asked for forever.
        const QSizeF s = m_renderer->pageSizePx() * (scale() * devicePixelRatioF());
        // Rounded up, so the image covers the whole scaled sheet.
        return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
    }
    // Sharp only at exactly this size; any change of scale or pixel ratio makes every image stale.
    bool shownSharp(int page) const { return m_renderer->image(page).size() == imageSize(); }
    // Runs when the renderer has laid out the document, which sets the page count and so the
    // scroll range.
    void laidOut()
    {
        updateRange();
        viewport()->update();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // Keeps the same page at the top, since the width sets the scale and so the stride.
        const int page = pageAtTop();
        QAbstractScrollArea::resizeEvent(event);
        updateRange();
        scrollTo(page);
    }
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(viewport());
        p.fillRect(event->rect(), QColor(128, 128, 128));
        if (!count()) {
            p.setPen(Qt::white);
            p.drawText(viewport()->rect(), Qt::AlignCenter, RVPageLanguage::text(RVPageLanguage::Text::PreparingPreview));
            return;
        }
        const double s = scale(), step = stride();
        const QSizeF paper = m_renderer->pageSizePx() * s;
        // Centred, but never nearer than one gap to the left edge.
        const double left = std::max(double(kGap), (viewport()->width() - paper.width()) / 2);
        const int top = verticalScrollBar()->value();
        const QList<int> pages = inView();
        QList<int> missing;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int page : pages) {
            // Checked before the dirty-rect test, so pages in view outside the repainted area are
            // still asked for.
            if (!shownSharp(page))
                missing.append(page);
            const QRectF sheet(QPointF(left, kGap + (page - 1) * step - top), paper);
            if (!sheet.intersects(event->rect()))
                continue;
            p.fillRect(sheet.translated(3, 3), QColor(60, 60, 60));
            const QImage image = m_renderer->image(page);
            if (image.isNull()) {
                // A blank sheet with its number until its image comes.
                p.fillRect(sheet, Qt::white);
                p.setPen(QColor(160, 160, 160));
                p.drawText(sheet, Qt::AlignCenter, QString::number(page));
            } else {
                p.drawImage(sheet, image); // scaled while one at this size comes
            }
        }
        // Those in view first; what is shown sharp is not asked again.
        m_renderer->want(missing, s * devicePixelRatioF());
        // Asks the renderer to keep only the pages in view and one on each side; at the ends this
        // list holds 0 or count() + 1.
        QList<int> keep = pages;
        if (!pages.isEmpty())
            keep << pages.first() - 1 << pages.last() + 1;
        m_renderer->keepOnly(keep);
    }

private:
    static constexpr int kGap = 12;
    RVPageRenderer *m_renderer;
    void updateRange()
    {
        // The content is count strides plus a final gap; the range is that height less the
        // viewport, never below 0.
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(
            0, count() ? std::max(0, int(std::ceil(count() * stride() + kGap)) - viewport()->height()) : 0);
    }
};

RVPrintPreview::RVPrintPreview(const RVDocument &doc, const QList<QImage> &bulletImages, QWidget *parent)
    : QDialog(parent), m_renderer(new RVPageRenderer(doc, bulletImages, this))
{
    using RVPageLanguage::Text;
    // Starts the clock for the progress bar's delay.
    m_opened.start();
    setWindowTitle(RVLanguage::text(RVLanguage::Text::PrintPreview).remove('&'));
    m_pages = new Pages(m_renderer, this);
    m_pageLabel = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("previewProgress"));
    // A range of 0..0 shows a busy bar with no percentage.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(200);
    m_progress->hide();
    auto *buttons = new QDialogButtonBox(this);
    m_printButton = buttons->addButton(RVPageLanguage::text(Text::PreviewPrint), QDialogButtonBox::AcceptRole);
    m_printButton->setObjectName(QStringLiteral("previewPrint"));
    m_closeButton = buttons->addButton(QDialogButtonBox::Cancel);
    m_closeButton->setObjectName(QStringLiteral("previewClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // m_print lets the caller tell, after the dialog closes, that Print closed it rather than
    // Cancel.
    connect(m_printButton, &QPushButton::clicked, this, [this] {
        m_print = true;
        accept();
    });
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_pageLabel, 1);
    bottom->addWidget(m_progress);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);
    connect(m_pages->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showState(); });
    connect(m_renderer, &RVPageRenderer::laidOut, this, [this] {
        m_pages->laidOut();
        showState();
    });
    // Repaints only when the page that came is in view; showState still runs so the progress bar
    // and signal keep up.
    connect(m_renderer, &RVPageRenderer::pageReady, this, [this](int page) {
        if (m_pages->inView().contains(page))
            m_pages->viewport()->update();
        showState();
    });
    // The progress bar only for a layout that takes more than a moment.
    QTimer::singleShot(RVBackgroundWork::kProgressDelayMs, this, [this] { showState(); });
    showState();
}

RVPrintPreview::~RVPrintPreview() = default;

int RVPrintPreview::pageCount() const { return m_renderer->pageCount(); }

int RVPrintPreview::currentPage() const { return m_pages->pageAtTop(); }

void RVPrintPreview::scrollToPage(int page) { m_pages->scrollTo(page); }

QAbstractScrollArea *RVPrintPreview::pagesView() const { return m_pages; }

bool RVPrintPreview::pagesInViewShown() const
{
    const QList<int> pages = m_pages->inView();
    // False with no page in view, as before layout.
    return !pages.isEmpty()
        && std::all_of(pages.begin(), pages.end(), [this](int page) { return m_pages->shownSharp(page); });
}

void RVPrintPreview::showState()
{
    using RVPageLanguage::Text;
    // Print is enabled, and Cancel becomes Close, only once the layout is done.
    const bool ready = m_renderer->isLaidOut();
    m_printButton->setEnabled(ready);
    m_closeButton->setText(ready ? QDialogButtonBox::tr("Close") : QDialogButtonBox::tr("Cancel"));
    m_pageLabel->setText(ready ? RVPageLanguage::text(Text::PreviewPageOf).arg(currentPage()).arg(pageCount())
                               : RVPageLanguage::text(Text::PreparingPreview));
    const bool drawn = ready && pagesInViewShown();
    // Shown only after the delay since opening, which is why the timer above calls this again when
    // a layout sends no signal in that time.
    m_progress->setVisible(!drawn && m_opened.elapsed() >= RVBackgroundWork::kProgressDelayMs);
    // Emitted on every call while all pages in view are drawn, so it can fire more than once.
    if (drawn)
        Q_EMIT pagesInViewDrawn();
}
