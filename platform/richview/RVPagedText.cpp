#include "platform/richview/RVPagedText.h"

#include "platform/richview/RVRotatedCells.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

RVPagedText::RVPagedText(const RVDocument &doc, const QList<QImage> &bulletImages)
    : m_page(doc.pageSetup()), m_text(std::make_unique<QTextDocument>())
{
    RVTextBridge::Context ctx;
    ctx.pictures = &m_pictures;
    ctx.bulletImages = bulletImages;
    RVItemMap map;
    RVTextBridge::build(doc, m_text.get(), ctx, map);
    RVRotatedCells::fitRows(m_text.get());
}

RVPagedText::~RVPagedText() = default;

int RVPagedText::pageCount() const { return std::max(1, m_text->pageCount()); }

QSizeF RVPagedText::pageSizePx() const { return m_text->pageSize(); }

void RVPagedText::paintPage(QPainter &painter, int page) const { paintPage(painter, m_text.get(), page); }

void RVPagedText::paintPage(QPainter &painter, QTextDocument *text, int page)
{
    const QSizeF size = text->pageSize();
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    painter.translate(0, -(page - 1) * size.height());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    ctx.clip = QRectF(0, (page - 1) * size.height(), size.width(), size.height());
    RVRotatedCells::draw(&painter, text, ctx);
    painter.restore();
}
