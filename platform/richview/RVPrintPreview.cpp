#include "platform/richview/RVPrintPreview.h"

#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVPageLanguage.h"
#include "platform/richview/RVPagedText.h"

#include <QAbstractScrollArea>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The pages one below the other, as wide as the view allows.
class RVPrintPreview::Pages : public QAbstractScrollArea
{
public:
    Pages(std::shared_ptr<const RVPagedText> text, QWidget *parent)
        : QAbstractScrollArea(parent), m_text(std::move(text)), m_count(m_text->pageCount())
    {
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(300, 300);
    }
    int count() const { return m_count; }
    double scale() const
    {
        const double width = m_text->pageSizePx().width();
        return std::clamp((viewport()->width() - 2.0 * kGap) / width, 0.1, 2.0);
    }
    double stride() const { return m_text->pageSizePx().height() * scale() + kGap; }
    int pageAtTop() const { return std::clamp(int(verticalScrollBar()->value() / stride()) + 1, 1, m_count); }
    void scrollTo(int page) { verticalScrollBar()->setValue(int(std::ceil((std::clamp(page, 1, m_count) - 1) * stride()))); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        const int page = pageAtTop();
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(40);
        verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_count * stride() + kGap)) - viewport()->height()));
        scrollTo(page);
    }
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(viewport());
        p.fillRect(event->rect(), QColor(128, 128, 128));
        const double s = scale(), step = stride();
        const QSizeF paper = m_text->pageSizePx() * s;
        const double left = std::max(double(kGap), (viewport()->width() - paper.width()) / 2);
        const int top = verticalScrollBar()->value();
        const int first = std::max(0, int((top + event->rect().top() - kGap) / step));
        const int last = std::min(m_count - 1, int((top + event->rect().bottom()) / step));
        for (int i = first; i <= last; ++i) {
            const QRectF sheet(QPointF(left, kGap + i * step - top), paper);
            p.fillRect(sheet.translated(3, 3), QColor(60, 60, 60));
            p.fillRect(sheet, Qt::white);
            p.save();
            p.setClipRect(sheet);
            p.translate(sheet.topLeft());
            p.scale(s, s);
            m_text->paintPage(p, i + 1);
            p.restore();
        }
    }

private:
    static constexpr int kGap = 12;
    std::shared_ptr<const RVPagedText> m_text;
    int m_count;
};

RVPrintPreview::RVPrintPreview(std::shared_ptr<const RVPagedText> text, QWidget *parent) : QDialog(parent)
{
    using RVPageLanguage::Text;
    setWindowTitle(RVLanguage::text(RVLanguage::Text::PrintPreview).remove('&'));
    m_pages = new Pages(std::move(text), this);
    m_pageLabel = new QLabel(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *print = buttons->addButton(RVPageLanguage::text(Text::PreviewPrint), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("previewPrint"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, [this] {
        m_print = true;
        accept();
    });
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_pageLabel, 1);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);
    connect(m_pages->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showCurrentPage(); });
    showCurrentPage();
}

RVPrintPreview::~RVPrintPreview() = default;

int RVPrintPreview::pageCount() const { return m_pages->count(); }

int RVPrintPreview::currentPage() const { return m_pages->pageAtTop(); }

void RVPrintPreview::scrollToPage(int page) { m_pages->scrollTo(page); }

QAbstractScrollArea *RVPrintPreview::pagesView() const { return m_pages; }

void RVPrintPreview::showCurrentPage()
{
    m_pageLabel->setText(RVPageLanguage::text(RVPageLanguage::Text::PreviewPageOf).arg(currentPage()).arg(pageCount()));
}
