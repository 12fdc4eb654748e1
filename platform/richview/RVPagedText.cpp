/*
 * Lays an RVDocument out in pages for output. RVTextBridge turns the document into a
 * QTextDocument, which is laid out as one column, cut into page-height slices by RVPageFlow and
 * searched for notes by RVPageNotes. Header and footer are laid out on their own. Pages count from
 * 1 in this class's interface but from 0 in m_flow and m_notes, so paintPage and anchors convert
 * between the two.
 */
#include "platform/richview/RVPagedText.h"

#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVHeaderFooter.h"
#include "platform/richview/RVRotatedCells.h"
#include "platform/richview/RVUnits.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

RVPagedText::RVPagedText(const RVDocument &doc, const QList<QImage> &bulletImages)
    : m_page(doc.pageSetup()), m_style(doc.style()), m_text(std::make_unique<QTextDocument>())
{
    RVTextBridge::Context ctx;
    ctx.pictures = &m_pictures;
    ctx.bulletImages = bulletImages;
    RVItemMap map;
    RVTextBridge::build(doc, m_text.get(), ctx, map);
    // The column width is the full page width converted from twips; no margins are subtracted
    // here.
    RVPageFlow::layOutColumn(m_text.get(), RVUnits::twipsToPixels(m_page.width));
    RVRotatedCells::fitRows(m_text.get());
    // Laid out whole before it is cut: cutting a lazy layout finds the rows of a
    // big table by hit tests that miss them, and ended the pages early.
    m_text->documentLayout()->documentSize();
    // The body height is the page height minus the top and bottom margins. For example, 15840 −
    // 1440 − 1440 = 12960 twips, which is 9 inches or 864 pixels at 96 per inch.
    m_flow.reset(m_text.get(), RVUnits::twipsToPixels(m_page.height - m_page.topMargin - m_page.bottomMargin));
    m_notes.setStyle(&m_style, bulletImages);
    m_notes.collect(m_text.get());
    // The flow gets the notes only after collect has gathered them from the text.
    m_flow.setNotes(&m_notes);
    m_header = RVHeaderFooter::layOut(doc.style(), RVBodyFormat::saveItems(doc.header()), m_page, bulletImages,
                                      m_headerPictures);
    m_footer = RVHeaderFooter::layOut(doc.style(), RVBodyFormat::saveItems(doc.footer()), m_page, bulletImages,
                                      m_footerPictures);
}

RVPagedText::~RVPagedText() = default;

// At least one page, even when the flow reports none.
int RVPagedText::pageCount() const { return std::max(1, m_flow.pageCount()); }

QSizeF RVPagedText::pageSizePx() const
{
    return {RVUnits::twipsToPixels(m_page.width), RVUnits::twipsToPixels(m_page.height)};
}

QList<RVPagedText::Anchor> RVPagedText::anchors() const
{
    QList<Anchor> out;
    QAbstractTextDocumentLayout *layout = m_text->documentLayout();
    for (QTextBlock b = m_text->begin(); b.isValid(); b = b.next()) {
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextFragment frag = f.fragment();
            const QTextCharFormat format = frag.charFormat();
            // Only fragments marked as checkpoints count, and only in blocks that have a layout to
            // take a line from.
            if (!format.boolProperty(RVTextBridge::HasCheckpoint) || !b.layout())
                continue;
            // y is the line's top in the continuous column. pageAt gives a page from 0, and the
            // distance from that page's start plus the top margin places it on the sheet. For
            // example, y = 1000 with the page starting at 864 gives page 2 and y = 136 + 96 = 232.
            const QTextLine line = b.layout()->lineForTextPosition(frag.position() - b.position());
            const double y = layout->blockBoundingRect(b).top() + (line.isValid() ? line.y() : 0);
            const int page = m_flow.pageAt(y);
            out.append({format.stringProperty(RVTextBridge::CheckpointName), page + 1,
                        y - m_flow.pageStart(page) + RVUnits::twipsToPixels(m_page.topMargin)});
        }
    }
    return out;
}

// page counts from 1; notes and flow take it from 0. The body slice is drawn below the top margin.
void RVPagedText::paintPage(QPainter &painter, int page) const
{
    RVHeaderFooter::paint(painter, m_header.get(), false, m_page, page, pageCount());
    RVHeaderFooter::paint(painter, m_footer.get(), true, m_page, page, pageCount());
    m_notes.paint(painter, m_text.get(), m_flow, page - 1, m_page, pageSizePx());
    m_flow.paintSheet(painter, page - 1, pageSizePx(), RVUnits::twipsToPixels(m_page.topMargin));
}
