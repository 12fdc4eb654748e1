/*
 * Splits a paint area into bands of kHeight pixels from the top. It draws bands while the
 * paragraph budget lasts and collects the rest in m_deferred. The budget and the spent state last
 * across calls, so after one band is refused, every later band of every later area is deferred
 * too.
 */
#include "platform/richview/RVPaintBands.h"

QList<QRect> RVPaintBands::take(const QRect &area, const std::function<qint64(const QRect &)> &cost)
{
    QList<QRect> now;
    if (area.isEmpty())
        return now;
    // An unlimited budget returns the area whole, without calling cost.
    if (m_left == kUnlimited)
        return {area};
    for (int top = area.top(); top <= area.bottom(); top += kHeight) {
        const QRect band(area.left(), top, area.width(), std::min(kHeight, area.bottom() - top + 1));
        if (!m_spent) {
            const qint64 work = cost(band);
            // The first band ever is drawn whatever it costs. For example, with a budget of 600
            // and band costs of 400 and 300, the first band is drawn and leaves 200, and the
            // second sets m_spent and is deferred.
            if (m_drawnAny && work > m_left) {
                m_spent = true;
            } else {
                m_left -= std::min(m_left, work);
                m_drawnAny = true;
                now.append(band);
                continue;
            }
        }
        m_deferred += band;
    }
    return now;
}
