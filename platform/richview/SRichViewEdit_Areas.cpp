// Editing the header or the footer in place of the main text.
#include "platform/richview/SRichViewEdit.h"

#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVHeaderFooter.h"
#include "platform/richview/RVStyleUndo.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextFrame>


namespace {
// Maps Footer to the footer property and any other area, Main included, to the header property; in
// this file it is only passed the area of a stash, which setEditArea never creates for Main.
int areaProperty(RVEditArea area) { return area == RVEditArea::Footer ? RVTextBridge::DocFooter : RVTextBridge::DocHeader; }
} // namespace

// m_area is set exactly while a header or footer is being edited, and its area field says which
// one.
RVEditArea SRichViewEdit::editArea() const { return m_area ? m_area->area : RVEditArea::Main; }

// While an area is edited, m_text is the area's own document and the stash holds the main text; a
// change in either one counts as modified.
bool SRichViewEdit::isModified() const { return m_text->isModified() || (m_area && m_area->text->isModified()); }

RVDocument SRichViewEdit::composedDocument() const
{
    // Requires an area to be in edit, since m_area is dereferenced without a check. The result is
    // the stashed main model with the current style sheet, which may have gained styles during the
    // edit, and with the edited items placed as its footer or header.
    RVDocument whole = m_area->doc;
    whole.style() = m_doc.style();
    (m_area->area == RVEditArea::Footer ? whole.footer() : whole.header()) = m_doc.items();
    return whole;
}

void SRichViewEdit::setEditArea(RVEditArea area)
{
    if (area == editArea())
        return;
    // Any open area is written back first, so a switch from header to footer saves the header
    // before the main document is stashed again; a switch to Main stops here.
    leaveArea(true);
    if (area != RVEditArea::Main) {
        // The model must be current before it is stashed, because leaveArea restores it unchanged.
        finishLoading();
        syncModel();
        // The main text stays alive in the stash, but its signals must not reach this view until
        // connectText reattaches them in leaveArea.
        m_text->disconnect(this);
        m_text->documentLayout()->disconnect(this);
        // The stash keeps the style sizes at entry; leaveArea passes them to RVStyleUndo when it
        // writes the area back.
        m_area.reset(new AreaStash{area, m_doc, m_text, m_map, m_cursor, m_pictures, verticalScrollBar()->value(),
                                   RVStyleUndo::sizesOf(m_doc.style())});
        // The area document shares the style sheet, page setup and background, so it is laid out
        // on the same page as the body.
        RVDocument level(m_doc.style());
        level.pageSetup() = m_doc.pageSetup();
        level.setBackground(m_doc.background());
        level.items() = area == RVEditArea::Footer ? m_doc.footer() : m_doc.header();
        // An empty area gets one empty text item, and leaveArea saves exactly this shape as an
        // empty list.
        if (level.items().isEmpty())
            level.addText(QString(), 0, 0);
        m_doc = level;
        m_text = nullptr; // the stash keeps it
        rebuildText();
        // isModified now covers both texts, so the state is announced again.
        Q_EMIT modifiedChanged(isModified());
    }
    Q_EMIT editAreaChanged(area);
    cursorChanged();
}

void SRichViewEdit::leaveArea(bool keep)
{
    if (!m_area)
        return;
    syncModel();
    const RVItemList edited = m_doc.items();
    const RVStyle sheet = m_doc.style();
    // Moving the stash out makes editArea() report Main from here on; the stash is freed when the
    // function returns.
    const std::unique_ptr<AreaStash> s = std::move(m_area);
    m_buildTimer.stop();
    // Any pending build belongs to the area's document, which is deleted on the next line.
    m_build.reset();
    delete m_text;
    m_text = s->text;
    m_doc = s->doc;
    m_map = s->map;
    m_cursor = s->cursor;
    m_pictures = s->pictures;
    m_synced = true;
    // Undo grouping and pending style counts of the area do not carry over to the main text.
    m_undoGroupDepth = 0;
    m_groupStyles.reset();
    m_pendingStyles.reset(); // the area's, counted in s->styles
    connectText();
    // The flow height is the body height between the margins, for example 16838 − 1440 − 1440 =
    // 13958 twips, converted to pixels.
    m_flow.reset(m_text, RVUnits::twipsToPixels(m_doc.pageSetup().height - m_doc.pageSetup().topMargin
                                                - m_doc.pageSetup().bottomMargin));
    if (keep) {
        // A level of one empty paragraph is no header at all.
        const bool empty = edited.size() == 1 && edited.first().isText() && edited.first().text.isEmpty();
        const QByteArray bytes = RVBodyFormat::saveItems(empty ? RVItemList() : edited);
        QTextFrame *root = m_text->rootFrame();
        // The frame is written only when the saved bytes differ, so leaving an unchanged area adds
        // no undo step.
        if (root->frameFormat().property(areaProperty(s->area)).toByteArray() != bytes) {
            // The style sheet and the frame property change inside one edit block, so they undo as
            // a single step; the inner scope ends RVStyleUndo before the block closes.
            m_cursor.beginEditBlock();
            m_doc.style() = sheet;
            {
                const RVStyleUndo styles(m_doc.style(), m_text, s->styles);
                QTextFrameFormat f = root->frameFormat();
                f.setProperty(areaProperty(s->area), bytes);
                root->setFrameFormat(f);
            }
            m_cursor.endEditBlock();
        }
    }
    updatePageMetrics();
    // The scroll position is restored only after the page metrics have been recomputed for the
    // main document.
    verticalScrollBar()->setValue(s->scroll);
    viewport()->update();
    Q_EMIT modifiedChanged(isModified());
}

QTextDocument *SRichViewEdit::levelDocument(int which, const QByteArray &bytes) const
{
    // Index 0 holds the header and 1 the footer. The laid-out text is rebuilt only when the saved
    // bytes or the number of text styles change, and the returned pointer stays owned by the
    // cache.
    LevelText &cache = m_levelTexts[which];
    if (cache.bytes == bytes && cache.styles == m_doc.style().textStyles().size())
        return cache.text.get();
    cache.bytes = bytes;
    cache.styles = m_doc.style().textStyles().size();
    cache.text.reset();
    cache.pictures.clear();
    cache.text = RVHeaderFooter::layOut(m_doc.style(), bytes, m_doc.pageSetup(), m_images, cache.pictures);
    return cache.text.get();
}

void SRichViewEdit::paintHeaderFooter(QPainter &p, int pageNo) const
{
    const RVPageSetup &page = m_doc.pageSetup();
    const double left = RVUnits::twipsToPixels(page.leftMargin);
    // While an area is edited, each page shows only the area's name in its top margin, in a box
    // the width of the page minus twice the left margin.
    if (m_area) {
        // Which area the page shows, in the margin above it.
        p.save();
        p.setPen(QColor(120, 120, 120));
        QFont f = font();
        f.setItalic(true);
        p.setFont(f);
        const QString name = RVLanguage::text(m_area->area == RVEditArea::Footer ? RVLanguage::Text::FooterArea
                                                                                 : RVLanguage::Text::HeaderArea);
        p.drawText(QRectF(left, 0, pageSizePx().width() - 2 * left, RVUnits::twipsToPixels(page.topMargin)),
                   Qt::AlignLeft | Qt::AlignVCenter, name);
        p.restore();
        return;
    }
    const QTextFrameFormat root = m_text->rootFrame()->frameFormat();
    for (const int which : {0, 1}) {
        QTextDocument *text = levelDocument(which, root.property(which ? RVTextBridge::DocFooter : RVTextBridge::DocHeader).toByteArray());
        // The total passed is never below the current page number, even before the page count is
        // known.
        RVHeaderFooter::paint(p, text, which == 1, page, pageNo, std::max(pageNo, m_pageCount));
    }
}
