#pragma once

#include "platform/richview/RVPosition.h"

#include <QStringMatcher>

#include <memory>
#include <optional>

class RVDocument;
class RVSearch;

// The text of a document as a search walks it (the runs of RVSearch), made
// once for any number of searches. folded: with each run also folded the way
// a search that ignores case compares it, once, not at every compare.
class RVSearchText
{
public:
    RVSearchText(const RVDocument &doc, bool folded);
    ~RVSearchText();
    RVSearchText(const RVSearchText &) = delete;
    RVSearchText &operator=(const RVSearchText &) = delete;

    // Each UTF-16 unit as a search ignoring case compares it (a low surrogate
    // by the code point of its pair): a case-sensitive search in the folded
    // text finds exactly what one ignoring case finds in the text.
    static QString Folded(const QString &text);

private:
    friend class RVSearch;
    struct Runs;
    std::unique_ptr<Runs> m_runs;
};

struct RVSearchOptions {
    bool matchCase = false;
    bool wholeWord = false; // letters, digits and "_" may not touch the hit
};

// Forward text search on a document model, no widget needed. A hit lies inside
// one paragraph and may span the text items that stand next to each other there
// (a style change or a link inside a phrase); tables are searched cell by cell,
// row by row, where they stand. Hits are selections of one level: (item, offset)
// bounds from the hit's first to its last item, offsets as in RVItem.
class RVSearch
{
public:
    RVSearch(const QString &text, RVSearchOptions options = {});

    // The first hit that starts at or after the end of `from` (an invalid
    // selection: the document start). Searching again from a hit goes on after it.
    std::optional<RVSelection> findNext(const RVDocument &doc, const RVSelection &from = {}) const;
    // Every hit in document order; stops after maxHits when that is positive.
    QList<RVSelection> findAll(const RVDocument &doc, int maxHits = -1) const;
    // The same in a document's text made before (folded, for a search that ignores case).
    QList<RVSelection> findAll(const RVSearchText &text, int maxHits = -1) const;

    // The hit's start item text from its beginning to the hit, at most the last
    // maxChars characters; and the end item's text from the hit's end to that
    // item's end, at most the first maxChars.
    static QString contextBefore(const RVDocument &doc, const RVSelection &hit, int maxChars);
    static QString contextAfter(const RVDocument &doc, const RVSelection &hit, int maxChars);
    static QString selectedText(const RVDocument &doc, const RVSelection &hit);

private:
    // Index of the next hit in text at or after from; -1 when none. folded:
    // the text folded (RVSearchText::Folded), searched instead where case is ignored.
    qsizetype indexIn(const QString &text, qsizetype from, const QString *folded = nullptr) const;

    QString m_text;
    RVSearchOptions m_options;
    QStringMatcher m_matcher;
    QStringMatcher m_foldedMatcher; // the folded text, case-sensitive, where case is ignored
};
