#pragma once

#include <QList>
#include <QRect>
#include <QRegion>

#include <functional>
#include <limits>

// Which parts of the area a paint event is asked for get drawn in it: bands
// from the top while a budget of paragraphs lasts (always at least one band),
// the rest left for the next turns of the event loop. Qt draws every cell of a
// table on its own, at about a tenth of a millisecond each, so a screenful of
// a dense table drawn at once would hold the window for a fifth of a second
// and more.
class RVPaintBands
{
public:
    static constexpr int kHeight = 48;      // window pixels
    static constexpr qint64 kBudget = 600; // paragraphs (table cells) in one paint event
    static constexpr qint64 kUnlimited = std::numeric_limits<qint64>::max();

    explicit RVPaintBands(qint64 budget) : m_left(budget) {}

    // The bands of area to draw now, from the top; cost gives the paragraphs
    // in a band. Bands beyond the budget, here and in every later area, are
    // added to deferred().
    QList<QRect> take(const QRect &area, const std::function<qint64(const QRect &band)> &cost);
    const QRegion &deferred() const { return m_deferred; }

private:
    qint64 m_left;
    bool m_drawnAny = false;
    bool m_spent = false;
    QRegion m_deferred;
};
