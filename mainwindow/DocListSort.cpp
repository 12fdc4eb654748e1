/*
 * Sorts the rows of a document list after a header click. MakeKey works out each row's comparison
 * data once: the value without surrounding spaces, any leading number in it, and the lower-cased
 * caption. Before compares two keys by value (numbers by size when both values begin with one,
 * otherwise by character code, blank values first), then by caption in locale order, then by
 * rising document id. Order stable-sorts row indexes with Before and now and then checks a stop
 * flag, giving up with an empty result.
 */
#include "mainwindow/DocListSort.h"

#include <algorithm>
#include <numeric>

// Only ASCII digits and a single separator that follows a digit count. "12,5 kg" becomes "12.5",
// so 12.5. "1.2.3" stops at the second dot, giving 1.2. ",5" gives no number.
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

QString DocListSort::trimmedOfBlanks(const QString &text)
{
    // Only spaces are cut; tabs and other white space stay in the value.
    qsizetype first = 0, end = text.size();
    while (first < end && text[first] == QLatin1Char(' '))
        ++first;
    while (end > first && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.sliced(first, end - first);
}

DocListSort::Key DocListSort::MakeKey(const QString &caption, const QString &value, int docId)
{
    Key key;
    key.DocID = docId;
    key.Value = trimmedOfBlanks(value);
    key.HasNumber = LeadingNumber(key.Value, key.Number);
    key.Caption = caption.toLower();
    return key;
}

int DocListSort::CompareValueKeys(const Key &a, const Key &b)
{
    // A blank value sorts before any other. Two blanks are equal, so the caption decides.
    if (a.Value.isEmpty() != b.Value.isEmpty())
        return a.Value.isEmpty() ? -1 : 1;
    if (a.Value.isEmpty())
        return 0;
    // "9 a" sorts before "10 b" because 9 < 10. When only one value has a number, both fall back
    // to character codes, so "10" sorts before "abc".
    if (a.HasNumber && b.HasNumber)
        return a.Number < b.Number ? -1 : a.Number > b.Number ? 1 : 0;
    return QString::compare(a.Value, b.Value, Qt::CaseSensitive);
}

int DocListSort::CompareValues(const QString &a, const QString &b)
{
    return CompareValueKeys(MakeKey({}, a), MakeKey({}, b));
}

int DocListSort::CompareCaptions(const QString &a, const QString &b)
{
    return QString::localeAwareCompare(a.toLower(), b.toLower());
}

bool DocListSort::Before(const Key &a, const Key &b, bool ascending)
{
    int c = CompareValueKeys(a, b);
    if (c == 0)
        c = QString::localeAwareCompare(a.Caption, b.Caption);
    // The id tie-break rises whatever the direction, so equal rows keep id order either way.
    if (c == 0)
        return a.DocID < b.DocID;
    return ascending ? c < 0 : c > 0;
}

bool DocListSort::Before(const QString &captionA, const QString &valueA, const QString &captionB,
                         const QString &valueB, bool ascending)
{
    return Before(MakeKey(captionA, valueA), MakeKey(captionB, valueB), ascending);
}

std::vector<int> DocListSort::Order(const QList<Key> &keys, bool ascending, const std::atomic<bool> *stopped)
{
    struct Stopped {};
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    unsigned compared = 0;
    try {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // The flag is read only every 4096th comparison. Throwing leaves the order
            // half-sorted, which is why the catch returns an empty result.
            if (stopped && ++compared % 4096 == 0 && stopped->load(std::memory_order_relaxed))
                throw Stopped();
            return Before(keys[a], keys[b], ascending);
        });
    } catch (const Stopped &) {
        return {};
    }
    return order;
}
