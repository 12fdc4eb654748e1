/*
 * Converts cell paths to and from text, each cell written item.row.col and cells joined by '/',
 * and orders selection bounds. fromString gives an empty path, the document level, for empty text
 * or for any step that is not three non-negative integers: "3.1.0/2.0.1" gives two cells, "3.1"
 * none.
 */
#include "platform/richview/RVPosition.h"

#include <QStringList>

namespace RVPath {

QString toString(const RVDataPath &path)
{
    QStringList steps;
    for (const RVCellRef &c : path)
        steps.append(QStringLiteral("%1.%2.%3").arg(c.item).arg(c.row).arg(c.col));
    return steps.join('/');
}

RVDataPath fromString(const QString &text)
{
    RVDataPath path;
    if (text.isEmpty())
        return path;
    for (const QString &step : text.split('/')) {
        const QStringList parts = step.split('.');
        bool ok[3] = {false, false, false};
        if (parts.size() != 3)
            return {};
        RVCellRef c{parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2])};
        if (!ok[0] || !ok[1] || !ok[2] || c.item < 0 || c.row < 0 || c.col < 0)
            return {};
        path.append(c);
    }
    return path;
}

} // namespace RVPath

RVSelection RVSelection::normalized() const
{
    RVSelection s = *this;
    // Compares the item first, then the offset within the same item.
    if (s.startItem > s.endItem || (s.startItem == s.endItem && s.startOffs > s.endOffs)) {
        std::swap(s.startItem, s.endItem);
        std::swap(s.startOffs, s.endOffs);
    }
    return s;
}
