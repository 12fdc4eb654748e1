#include "platform/richview/RVPageDecor.h"

#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVPageFlow.h"
#include "platform/richview/RVTextBridge.h"
#include "platform/richview/RVUnits.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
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

// Top of the line holding position, in document coordinates.
double lineTop(QTextDocument *doc, int position)
{
    const QTextBlock block = doc->findBlock(position);
    const double top = doc->documentLayout()->blockBoundingRect(block).top();
    const QTextLine line = block.layout() ? block.layout()->lineForTextPosition(position - block.position()) : QTextLine();
    return line.isValid() ? top + line.y() : top;
}
} // namespace

void RVPageDecor::paintBlocks(QPainter &painter, QTextDocument *doc, const QRectF &clip)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    painter.save();
    for (QTextBlock b = RVPageFlow::elementAt(doc, clip.top());
         b.isValid() && RVPageFlow::elementTop(doc, b) <= clip.bottom(); b = b.next()) {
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
    }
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

void RVPageNotes::paint(QPainter &painter, QTextDocument *doc, RVPageFlow &flow, int page, const RVPageSetup &setup,
                        const QSizeF &paper)
{
    collect(doc);
    if (m_notes.isEmpty())
        return;
    const QFont font = noteFont();
    const QFontMetricsF fm(font);
    const double left = RVUnits::twipsToPixels(setup.leftMargin);
    const double textWidth = paper.width() - left - RVUnits::twipsToPixels(setup.rightMargin);
    const double top = RVUnits::twipsToPixels(setup.topMargin);
    // Only the marks between the page's first and last elements can be on it.
    // Finding where the page ends also finds whether another page follows.
    const int pageFrom = RVPageFlow::elementAt(doc, flow.pageStart(page)).position();
    const int pageTo = RVPageFlow::elementEnd(doc, RVPageFlow::elementAt(doc, flow.pageEnd(page)));
    // Endnotes only once every page is known, so a view still laying out never
    // has to find them all.
    const bool lastPage = flow.isComplete() && page == flow.knownPages() - 1;
    double footY = paper.height() - RVUnits::twipsToPixels(setup.bottomMargin);
    double endY = top + doc->documentLayout()->documentSize().height() - flow.pageStart(page) + fm.height();
    bool separator = false;
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const Note &n : std::as_const(m_notes)) {
        const QString line = QString::number(n.number) + QStringLiteral(" ") + n.text;
        if (n.endnote) {
            if (lastPage) {
                painter.drawText(QRectF(left, endY, textWidth, fm.height()), Qt::AlignLeft | Qt::TextSingleLine, line);
                endY += fm.height();
            }
            continue;
        }
        if (n.position < pageFrom || n.position > pageTo || flow.pageAt(lineTop(doc, n.position)) != page)
            continue;
        if (!separator) {
            painter.drawLine(QPointF(left, footY + 2), QPointF(left + 120, footY + 2));
            separator = true;
        }
        painter.drawText(QRectF(left, footY + 4, textWidth, fm.height()), Qt::AlignLeft | Qt::TextSingleLine, line);
        footY += fm.height();
    }
    painter.restore();
}
