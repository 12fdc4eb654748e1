// What the view alone draws over the text: page colour and the table icons
// (notes, borders and rules are the page's own, in RVPageDecor).
#include "platform/richview/SRichViewEdit.h"

#include "platform/richview/RVPageFlow.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

using namespace RVTextBridge;

namespace {
constexpr double kIconSize = 10;

// A table's icon, left of its top.
QRectF iconRect(const QRectF &table) { return {table.left() - kIconSize - 2, table.top(), kIconSize, kIconSize}; }
} // namespace

QColor SRichViewEdit::pageColor() const
{
    const QTextFrameFormat root = m_text->rootFrame()->frameFormat();
    const QColor c = root.colorProperty(DocBackground);
    return c.isValid() ? c : QColor(Qt::white);
}

QList<std::pair<QRectF, int>> SRichViewEdit::tableIcons() const
{
    QList<std::pair<QRectF, int>> out;
    QAbstractTextDocumentLayout *layout = m_text->documentLayout();
    int tableNo = 0;
    for (QTextTable *f : RVTextBridge::firstTableParts(m_text->rootFrame())) {
        out.append({iconRect(layout->frameBoundingRect(f)), tableNo++});
    }
    return out;
}

void SRichViewEdit::paintTableIcons(QPainter &p, const QRectF &docClip)
{
    if (m_readOnly)
        return;
    // Each paint draws the part of an icon in its clip: the window may be drawn
    // in strips that cut one.
    auto paint = [&](const QRectF &r) {
        if (!docClip.intersects(r.adjusted(-1, -1, 1, 1)))
            return;
        p.fillRect(r, QColor(250, 250, 250));
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawRect(r);
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    };
    if (!RVPageFlow::laidOutWhole(m_text)) {
        for (const auto &[r, tableNo] : tableIcons())
            paint(r);
        return;
    }
    // Laid out, the top-level frames stand one below the other: only those at
    // the clip's height are looked at (a big table has a thousand parts).
    QAbstractTextDocumentLayout *layout = m_text->documentLayout();
    const QList<QTextFrame *> frames = m_text->rootFrame()->childFrames();
    auto it = std::partition_point(frames.cbegin(), frames.cend(), [&](QTextFrame *f) {
        return layout->frameBoundingRect(f).top() < docClip.top() - kIconSize - 1;
    });
    for (; it != frames.cend(); ++it) {
        const QRectF r = layout->frameBoundingRect(*it);
        if (r.top() > docClip.bottom())
            break;
        auto *table = qobject_cast<QTextTable *>(*it);
        auto *prev = it == frames.cbegin() ? nullptr : qobject_cast<QTextTable *>(*(it - 1));
        if (table && !RVTextBridge::continuesTable(prev, table))
            paint(iconRect(r));
    }
}

bool SRichViewEdit::tableIconPress(QMouseEvent *e)
{
    if (m_readOnly)
        return false;
    const QPointF doc = layoutPointAt(e->position().toPoint());
    for (const auto &[r, tableNo] : tableIcons()) {
        if (!r.adjusted(-2, -2, 2, 2).contains(doc))
            continue;
        // The table's item number among the document's items.
        syncModel();
        const RVItemList &items = m_doc.items();
        int seen = 0;
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].kind == RVItemKind::Table && seen++ == tableNo) {
                Q_EMIT tableIconClicked(i, e->button() == Qt::RightButton, e->globalPosition().toPoint());
                return true;
            }
        }
    }
    return false;
}
