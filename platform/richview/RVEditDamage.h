#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

class QTextBlock;
class QTextDocument;

// What an edit changed on the laid-out text. Most keys change one paragraph
// and leave where it starts as it was: then what lies above it, on its page
// and on the pages before, is drawn as it was. When the paragraph also kept
// its height, nothing below it moved either and no page break moves. Anything
// else (several paragraphs, a paragraph that moved, a table whose columns
// follow their text or whose cells are turned) counts as a change of
// everything.
//
// Qt's layout reports every edit as a change of the whole document, and on a
// big table drawing a screenful again costs far more than the key.
class RVEditDamage
{
public:
    struct Area {
        QRectF rect;       // layout coordinates
        bool below = false; // and everything below rect.top() moved
        // When below: what stood from movedFrom (layout y before the edit)
        // down is the same, moved by shift; 0 when that is not known.
        double movedFrom = 0;
        double shift = 0;
    };
    // The paragraph the caret is in, as it is laid out now: the edits of the
    // next key happen there.
    void noteCaretBlock(const QTextDocument *doc, const QTextBlock &block);
    // The text changed and the layout has not followed yet (contentsChange).
    void textChanging(const QTextDocument *doc, int from, int removed, int added);
    // The layout followed: the area the edits since textChanging changed, when
    // they were in one paragraph that still starts where it did; nothing when
    // anything may have changed. Forgets the edits.
    std::optional<Area> laidOut(const QTextDocument *doc);
    // The layout changed without an edit (width, page): what was noted is stale.
    void forget();

private:
    struct Known {
        int block = -1;
        int blockCount = 0;
        QRectF rect;
    };
    std::optional<Known> m_caret;
    std::optional<Known> m_changed;
    QRectF m_outerBefore; // the outermost table around the paragraph
    QSizeF m_sizeBefore;
    bool m_many = false;
};
