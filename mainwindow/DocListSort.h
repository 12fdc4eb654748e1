#pragma once

#include <QString>

// The order of a document list after a click on a column header: the
// clicked column's values compared as the list always compared them (leading
// numbers by value, other texts by character codes, blank values first),
// rows with equal values kept in caption order (case-insensitive, locale).
class DocListSort {
public:
    // <0, 0, >0 as a comes before, with, after b in ascending order.
    static int CompareValues(const QString &a, const QString &b);
    static int CompareCaptions(const QString &a, const QString &b);
    // Whether row a goes before row b.
    static bool Before(const QString &captionA, const QString &valueA, const QString &captionB,
                       const QString &valueB, bool ascending);

private:
    // The number a text begins with (digits with at most one "." or ","); false when none.
    static bool LeadingNumber(const QString &text, double &value);
};
