#include "platform/richview/RVEditDamage.h"

#include "platform/richview/RVTextBridge.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <cmath>

namespace {
// Whether an edit in a cell of t can change nothing but the height of the
// cell's row: its columns stay as they are set and no text of it is drawn turned.
bool keepsItsColumns(const QTextTable *t)
{
    if (t->format().boolProperty(RVTextBridge::TableHasRotation))
        return false;
    const QList<QTextLength> widths = t->format().columnWidthConstraints();
    if (widths.size() != t->columns())
        return false;
    for (const QTextLength &w : widths)
        if (w.type() != QTextLength::FixedLength)
            return false;
    return true;
}

// The outermost table around block (nullptr at the top level); false when a
// table around it may change more than a row's height.
bool outerTable(const QTextBlock &block, QTextTable *&outer)
{
    outer = nullptr;
    for (QTextFrame *f = QTextCursor(block).currentFrame(); f && f->parentFrame(); f = f->parentFrame()) {
        QTextTable *t = qobject_cast<QTextTable *>(f);
        if (!t)
            return false; // a frame of its own: not a shape this knows
        if (!keepsItsColumns(t))
            return false;
        outer = t;
    }
    return true;
}

bool same(double a, double b) { return std::abs(a - b) < 0.01; }
} // namespace

void RVEditDamage::noteCaretBlock(const QTextDocument *doc, const QTextBlock &block)
{
    if (!block.isValid() || !block.layout() || block.layout()->lineCount() == 0) {
        m_caret.reset();
        return;
    }
    m_caret = Known{block.blockNumber(), doc->blockCount(), doc->documentLayout()->blockBoundingRect(block)};
}

void RVEditDamage::textChanging(const QTextDocument *doc, int from, int removed, int added)
{
    Q_UNUSED(removed);
    if (m_changed || m_many || !m_caret) {
        m_many = true;
        return;
    }
    // One paragraph: no paragraph end came or went, and the new text lies in it.
    const QTextBlock block = doc->findBlock(from);
    QTextTable *outer = nullptr;
    if (!block.isValid() || block.blockNumber() != m_caret->block || doc->blockCount() != m_caret->blockCount
        || doc->findBlock(from + added).blockNumber() != block.blockNumber() || !outerTable(block, outer)) {
        m_many = true;
        return;
    }
    // The layout has not followed yet: these are the sizes before the edit.
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    m_sizeBefore = layout->documentSize();
    m_outerBefore = outer ? layout->frameBoundingRect(outer) : QRectF();
    m_changed = m_caret;
}

std::optional<RVEditDamage::Area> RVEditDamage::laidOut(const QTextDocument *doc)
{
    const std::optional<Known> changed = m_changed;
    const bool many = m_many;
    m_changed.reset();
    m_many = false;
    if (many || !changed)
        return std::nullopt;
    const QTextBlock block = doc->findBlockByNumber(changed->block);
    QTextTable *outer = nullptr;
    if (!block.isValid() || !block.layout() || block.layout()->lineCount() == 0 || !outerTable(block, outer))
        return std::nullopt;
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const QRectF now = layout->blockBoundingRect(block);
    const QSizeF size = layout->documentSize();
    if (!same(now.top(), changed->rect.top()) || !same(size.width(), m_sizeBefore.width()))
        return std::nullopt;
    const QRectF outerNow = outer ? layout->frameBoundingRect(outer) : QRectF();
    if (outer && !same(outerNow.top(), m_outerBefore.top()))
        return std::nullopt;
    // The whole width: a list's number and a paragraph's border lie beside the text.
    if (same(now.height(), changed->rect.height()) && same(size.height(), m_sizeBefore.height())
        && (!outer || outerNow == m_outerBefore))
        return Area{QRectF(0, now.top(), size.width(), now.height()), false};
    // A cell's paragraph grew inside a row that kept its height (a taller cell
    // beside it): only that table part is drawn again.
    if (outer && outerNow == m_outerBefore && same(size.height(), m_sizeBefore.height()))
        return Area{QRectF(0, outerNow.top(), size.width(), outerNow.height()), false};
    // A taller or shorter paragraph: the cells beside it in its row may sit
    // lower now, and all that follows moved.
    const double top = outer ? outerNow.top() : now.top();
    Area area{QRectF(0, top, size.width(), std::max(size.height(), m_sizeBefore.height()) - top), true};
    // The element's growth moved the rest by as much, unless more changed.
    const double bottomBefore = outer ? m_outerBefore.bottom() : changed->rect.bottom();
    const double shift = outer ? outerNow.height() - m_outerBefore.height() : now.height() - changed->rect.height();
    if (same(shift, size.height() - m_sizeBefore.height())) {
        area.movedFrom = bottomBefore;
        area.shift = shift;
    }
    return area;
}

void RVEditDamage::forget()
{
    m_caret.reset();
    m_changed.reset();
    m_many = false;
}
