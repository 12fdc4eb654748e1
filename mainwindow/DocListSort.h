#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <vector>

// The order of a document list after a click on a column header: the
// clicked column's values compared as the list always compared them (leading
// numbers by value, other texts by character codes, blank values first),
// rows with equal values kept in caption order (case-insensitive, locale),
// rows equal in both by document id, rising in either direction (the order
// of a list read in id order, which a stable sort would keep).
class DocListSort {
public:
    // What the comparison needs of one row, worked out once per row rather
    // than once per comparison.
    struct Key {
        QString Value; // without blanks before and after (other white space stays, as the database's trim leaves it)
        bool HasNumber = false;
        double Number = 0;
        QString Caption; // lower-cased
        int DocID = 0;
    };
    static Key MakeKey(const QString &caption, const QString &value, int docId = 0);
    static bool Before(const Key &a, const Key &b, bool ascending);
    // The rows' new order (indexes into keys) after a stable sort; empty when
    // stopped (looked at now and then) turned true on the way.
    static std::vector<int> Order(const QList<Key> &keys, bool ascending, const std::atomic<bool> *stopped = nullptr);

    // <0, 0, >0 as a comes before, with, after b in ascending order.
    static int CompareValues(const QString &a, const QString &b);
    static int CompareCaptions(const QString &a, const QString &b);
    // Whether row a goes before row b.
    static bool Before(const QString &captionA, const QString &valueA, const QString &captionB,
                       const QString &valueB, bool ascending);

private:
    static int CompareValueKeys(const Key &a, const Key &b);
    static QString trimmedOfBlanks(const QString &text);
    // The number a text begins with (digits with at most one "." or ","); false when none.
    static bool LeadingNumber(const QString &text, double &value);
};
