#include "mainwindow/DocListSort.h"

bool DocListSort::LeadingNumber(const QString &text, double &value)
{
    QString number;
    bool separator = false;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
        } else if ((c == '.' || c == ',') && !separator && !number.isEmpty()) {
            separator = true;
            number += '.';
        } else {
            break;
        }
    }
    if (number.isEmpty())
        return false;
    value = number.toDouble();
    return true;
}

int DocListSort::CompareValues(const QString &a, const QString &b)
{
    const QString ta = a.trimmed(), tb = b.trimmed();
    if (ta.isEmpty() != tb.isEmpty())
        return ta.isEmpty() ? -1 : 1;
    if (ta.isEmpty())
        return 0;
    double na = 0, nb = 0;
    if (LeadingNumber(ta, na) && LeadingNumber(tb, nb))
        return na < nb ? -1 : na > nb ? 1 : 0;
    return QString::compare(ta, tb, Qt::CaseSensitive);
}

int DocListSort::CompareCaptions(const QString &a, const QString &b)
{
    return QString::localeAwareCompare(a.toLower(), b.toLower());
}

bool DocListSort::Before(const QString &captionA, const QString &valueA, const QString &captionB,
                         const QString &valueB, bool ascending)
{
    int c = CompareValues(valueA, valueB);
    if (c == 0)
        c = CompareCaptions(captionA, captionB);
    return ascending ? c < 0 : c > 0;
}
