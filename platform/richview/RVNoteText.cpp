/*
 * Lays out one note's body-format items at a fixed width and records the top and bottom of each
 * line, so a page can take whole lines of it. The constructor first tries a single QTextLayout,
 * which works only for one plain paragraph of text items. For anything else it falls back to a
 * document from RVHeaderFooter::layOutLevel. Either path fills m_lines, m_height and m_baseline.
 * fit and draw then work only from those lines and from whichever layout was kept.
 */
#include "platform/richview/RVNoteText.h"

#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVHeaderFooter.h"
#include "platform/richview/RVPageFlow.h"
#include "platform/richview/RVStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace {
// A paragraph style that places its lines as a bare text layout does: no
// indent, spacing, border, background, list or tabs of its own.
bool isPlain(const RVParaStyle &p)
{
    // A default style that takes only the name and alignment from p; p equals it only when every
    // other compared field is at its default.
    RVParaStyle plain;
    plain.name = p.name;
    plain.alignment = p.alignment;
    return p == plain;
}
} // namespace

RVNoteText::RVNoteText(const RVStyle &style, const QByteArray &items, double width, double atLeast,
                       RVTextBridge::PictureStore &pictures, const QList<QImage> &bulletImages)
    : m_width(width)
{
    // Each false return in layOutPlain comes before any line is added, so m_lines is still empty
    // when the document path starts.
    if (!layOutPlain(style, items, width))
        layOutDocument(style, items, width, pictures, bulletImages);
    // The floor applies after either path, including a note with no document, where m_height is
    // still 0; an unreadable note with atLeast 15 gets height 15 and the single line [0, 15].
    m_height = std::max(m_height, atLeast);
    if (m_lines.isEmpty())
        m_lines.append({0.0, m_height});
    // Stretching the last line to the full height lets fit end a part exactly at the note's foot,
    // even when atLeast or the document's margins make the note taller than its lines.
    m_lines.last().second = m_height;
}

RVNoteText::~RVNoteText() = default;

bool RVNoteText::layOutPlain(const RVStyle &style, const QByteArray &items, double width)
{
    RVItemList list;
    // A failed load or an empty list sends the note down the document path.
    if (!RVBodyFormat::loadItems(items, list) || list.isEmpty())
        return false;
    // Every item must be text, and only the first may start a paragraph; a later newPara means a
    // second paragraph.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (!list[i].isText() || (i > 0 && list[i].newPara))
            return false;
    // All items share the first item's paragraph, so only its style is checked.
    if (!isPlain(style.paraStyle(list.first().paraNo)))
        return false;
    QString text;
    QList<QTextLayout::FormatRange> formats;
    bool oneStyle = true;
    for (const RVItem &it : std::as_const(list)) {
        QTextCharFormat f = RVTextBridge::textFormat(style, it.textStyle);
        // A link's address goes with its text: a PDF makes it a link there.
        if (f.isAnchor() && !it.tag.isEmpty()) {
            f.setAnchorHref(it.tag);
            oneStyle = false;
        }
        // Each range starts where the text built so far ends: items "ab" and "cde" give ranges {0,
        // 2} and {2, 3}.
        formats.append({int(text.size()), int(it.text.size()), f});
        text += it.text;
        oneStyle = oneStyle && it.textStyle == list.first().textStyle;
    }
    const QTextCharFormat &first = formats.first().format;
    m_plain = std::make_unique<QTextLayout>(text, first.font());
    // Formats cost every layout a collection of its own: a note in one style
    // (most are) needs only the font and the pen.
    if (oneStyle && first.verticalAlignment() == QTextCharFormat::AlignNormal && first.background().style() == Qt::NoBrush
        && first.baselineOffset() == 0)
        m_color = first.foreground().color();
    else
        m_plain->setFormats(formats);
    QTextOption option;
    // A word wider than the line breaks inside itself instead of running past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(style.paraStyle(list.first().paraNo).alignment);
    option.setTextDirection(Qt::LeftToRight);
    m_plain->setTextOption(option);
    m_plain->beginLayout();
    double y = 0;
    // Lines are stacked directly under each other, since isPlain ruled out paragraph spacing.
    for (QTextLine line = m_plain->createLine(); line.isValid(); line = m_plain->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // The first line's ascent gives the baseline that the note's number is drawn on.
        if (m_lines.isEmpty())
            m_baseline = y + line.ascent();
        m_lines.append({y, y + line.height()});
        y += line.height();
    }
    m_plain->endLayout();
    m_height = y;
    return true;
}

void RVNoteText::layOutDocument(const RVStyle &style, const QByteArray &items, double width,
                                RVTextBridge::PictureStore &pictures, const QList<QImage> &bulletImages)
{
    // A null document leaves m_lines empty and m_height 0; the constructor then makes one line of
    // atLeast.
    m_document = RVHeaderFooter::layOutLevel(style, items, width, bulletImages, pictures);
    if (!m_document)
        return;
    QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    m_height = layout->documentSize().height();
    // A page may end after any line of a paragraph, but only after a whole table.
    for (QTextFrame::iterator it = m_document->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            const QRectF r = layout->frameBoundingRect(frame);
            m_lines.append({r.top(), r.bottom()});
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QTextLayout *text = block.layout();
        // QTextLine positions are relative to their block, so the block's top is added to each.
        const double top = layout->blockBoundingRect(block).top();
        for (int i = 0; text && i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            if (m_lines.isEmpty())
                m_baseline = top + line.y() + line.ascent();
            m_lines.append({top + line.y(), top + line.y() + line.height()});
        }
    }
}

// Lines ending above from are skipped, and the walk stops at the first line ending past from +
// room; to is the last bottom that fitted. With lines [0,15], [15,30], [30,45], from 15 and room
// 20, the second line gives 30 and the third (45 > 35.5) stops the walk, so the result is 30.
double RVNoteText::fit(double from, double room, bool cut) const
{
    double to = from;
    for (const auto &[top, bottom] : m_lines) {
        if (bottom <= from + 0.5)
            continue;
        if (bottom > from + room + 0.5)
            break;
        to = bottom;
    }
    // When nothing fits, the part may still end at from + room (capped at the note's foot),
    // splitting a line taller than the room.
    if (to <= from + 0.5 && cut)
        to = std::min(m_height, from + room);
    return to;
}

void RVNoteText::draw(QPainter &painter, const QPointF &at, double from, double to) const
{
    const QRectF slice(0, from, m_width, to - from);
    painter.save();
    // Shifting by -from puts document y = from at at.y(), so the slice [from, to) lands where the
    // page wants it.
    painter.translate(at.x(), at.y() - from);
    if (m_plain) {
        // The clip hides lines past to and the upper part of a line cut at from; the document path
        // passes the same slice in its paint context instead.
        painter.setClipRect(slice, Qt::IntersectClip);
        RVPageFlow::paintLines(painter, m_plain.get(), QPointF(0, 0), slice, m_color);
    } else if (m_document) {
        QAbstractTextDocumentLayout::PaintContext ctx;
        // Text without a colour of its own is drawn black.
        ctx.palette.setColor(QPalette::Text, Qt::black);
        ctx.clip = slice;
        RVPageFlow::paintSlice(painter, m_document.get(), slice, ctx);
    }
    painter.restore();
}
