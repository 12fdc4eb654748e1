// What the text layout does not draw itself: page colour, header and footer,
// notes, paragraph borders, thick rules and the table icons.
#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/SRichViewEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

using namespace RVTextBridge;

namespace {
constexpr double kIconSize = 10;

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
} // namespace

QColor SRichViewEdit::pageColor() const
{
    const QTextFrameFormat root = m_text->rootFrame()->frameFormat();
    const QColor c = root.colorProperty(DocBackground);
    return c.isValid() ? c : QColor(Qt::white);
}

void SRichViewEdit::collectNotes()
{
    if (m_notesRevision == m_text->revision())
        return;
    m_notesRevision = m_text->revision();
    m_notes.clear();
    int numbers[2] = {0, 0};
    for (QTextBlock b = m_text->begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat() || RVItemKind(f.intProperty(ItemKindProp)) != RVItemKind::Note)
                continue;
            const bool endnote = f.boolProperty(NoteEndnote);
            m_notes.append({it.fragment().position(), endnote, ++numbers[endnote ? 1 : 0],
                            levelText(f.property(NoteBody).toByteArray())});
        }
    }
}

QList<std::pair<QRectF, int>> SRichViewEdit::tableIcons() const
{
    QList<std::pair<QRectF, int>> out;
    QAbstractTextDocumentLayout *layout = m_text->documentLayout();
    int tableNo = 0;
    for (QTextTable *f : RVTextBridge::firstTableParts(m_text->rootFrame())) {
        const QRectF r = layout->frameBoundingRect(f);
        out.append({QRectF(r.left() - kIconSize - 2, r.top(), kIconSize, kIconSize), tableNo++});
    }
    return out;
}

void SRichViewEdit::paintDecorations(QPainter &p, const QRectF &docClip, int pageIndex)
{
    QAbstractTextDocumentLayout *layout = m_text->documentLayout();
    const double pageH = pageSizePx().height();
    const RVPageSetup &setup = m_doc.pageSetup();
    const double top = pageIndex * pageH, bottom = top + pageH;

    // Paragraph borders and thick rules of the blocks on this page.
    const int from = std::max(0, layout->hitTest(docClip.topLeft(), Qt::FuzzyHit));
    const int to = layout->hitTest(docClip.bottomRight(), Qt::FuzzyHit);
    for (QTextBlock b = m_text->findBlock(from); b.isValid() && (to < 0 || b.position() <= to); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        const int width = bf.intProperty(ParaBorderWidth);
        if (width > 0) {
            const double pad = bf.doubleProperty(ParaBorderPadding);
            const QRectF r = layout->blockBoundingRect(b).adjusted(bf.leftMargin() - pad, bf.topMargin() - pad,
                                                                   -(bf.rightMargin() - pad), -(bf.bottomMargin() - pad));
            p.setPen(QPen(bf.colorProperty(ParaBorderColor), width));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        if (bf.boolProperty(IsBreak) && bf.intProperty(BreakWidth) > 1) {
            const QRectF r = layout->blockBoundingRect(b);
            const QColor c = bf.hasProperty(BreakColor) ? bf.colorProperty(BreakColor) : QColor(Qt::black);
            const double w = bf.intProperty(BreakWidth);
            p.fillRect(QRectF(r.left(), r.center().y() - w / 2, r.width(), w), c);
        }
    }

    if (!m_readOnly) {
        for (const auto &[r, tableNo] : tableIcons()) {
            if (!docClip.contains(r.topLeft()))
                continue;
            p.fillRect(r, QColor(250, 250, 250));
            p.setPen(QPen(QColor(90, 90, 90), 1));
            p.drawRect(r);
            p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
            p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        }
    }
    // The continuous layouts (draft, web) have no page to put the notes on.
    if (pageIndex < 0)
        return;

    p.setFont(noteFont());
    p.setPen(Qt::black);
    const double left = RVUnits::twipsToPixels(setup.leftMargin);
    const double textWidth = pageSizePx().width() - left - RVUnits::twipsToPixels(setup.rightMargin);
    const double bottomMargin = RVUnits::twipsToPixels(setup.bottomMargin);

    // Footnotes at the foot of the page of their mark; endnotes after the text.
    collectNotes();
    const QFontMetricsF fm(noteFont());
    double footY = bottom - bottomMargin;
    bool separator = false;
    double endY = layout->documentSize().height() + fm.height();
    for (const Note &n : std::as_const(m_notes)) {
        const QRectF mark = caretRectDoc(n.position);
        const QString line = QString::number(n.number) + QStringLiteral(" ") + n.text;
        if (!n.endnote && mark.top() >= top && mark.top() < bottom) {
            if (!separator) {
                p.drawLine(QPointF(left, footY + 2), QPointF(left + 120, footY + 2));
                separator = true;
            }
            p.drawText(QRectF(left, footY + 4, textWidth, fm.height()), Qt::AlignLeft | Qt::TextSingleLine, line);
            footY += fm.height();
        } else if (n.endnote) {
            if (endY >= top && endY < bottom)
                p.drawText(QRectF(left, endY, textWidth, fm.height()), Qt::AlignLeft | Qt::TextSingleLine, line);
            endY += fm.height();
        }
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
