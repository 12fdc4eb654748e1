#pragma once

#include "platform/richview/RVPosition.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringMatcher>

#include <array>
#include <memory>
#include <optional>
#include <string>

class RVDocument;
class RVSearch;

// The text of a document as a search walks it (the runs of RVSearch), made
// once for any number of searches.
class RVSearchText
{
public:
    explicit RVSearchText(const RVDocument &doc);
    ~RVSearchText();
    RVSearchText(const RVSearchText &) = delete;
    RVSearchText &operator=(const RVSearchText &) = delete;

private:
    friend class RVSearch;
    struct Runs;
    std::unique_ptr<Runs> m_runs;
};

// Finds a text in another ignoring case exactly as QStringMatcher does (each
// UTF-16 unit case-folded, a low surrogate by the code point of its pair),
// but the folding of a unit is looked up in a table made once, and only the
// units a skipping search looks at are folded.
class RVFoldedMatcher
{
public:
    explicit RVFoldedMatcher(const QString &pattern);
    // The first place at or after from where the pattern stands; -1 when none
    // (an empty pattern stands nowhere).
    qsizetype indexIn(const QString &text, qsizetype from) const;

private:
    std::u16string m_folded;
    std::array<int, 256> m_skip{}; // by a folded unit's low byte: how far the pattern may move on
};

// A first look at a text still in UTF-8, before it is decoded: the longest
// stretch of the pattern made of ASCII characters that only their other
// ASCII case folds like is looked for in the bytes as they are, either
// case. Where it is missing, no hit of the pattern (with or without case)
// lies in the text the bytes decode to, each item's bytes by themselves,
// joined: decoding makes ASCII of ASCII bytes only, and never drops a byte
// unmarked. Characters outside the first plane leave the answer to the
// search: a search ignoring case folds their low surrogates by the whole
// character, which may give an ASCII unit.
class RVUtf8Sieve
{
public:
    explicit RVUtf8Sieve(const QString &pattern);
    // False only where no hit can lie in the text.
    bool mayHold(QByteArrayView utf8) const;

private:
    QByteArray m_piece; // lower case; empty: any text may hold a hit
    std::array<quint8, 256> m_skip{};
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
    // The same in a document's text made before.
    QList<RVSelection> findAll(const RVSearchText &text, int maxHits = -1) const;

    // The hit's start item text from its beginning to the hit, at most the last
    // maxChars characters; and the end item's text from the hit's end to that
    // item's end, at most the first maxChars.
    static QString contextBefore(const RVDocument &doc, const RVSelection &hit, int maxChars);
    static QString contextAfter(const RVDocument &doc, const RVSelection &hit, int maxChars);
    static QString selectedText(const RVDocument &doc, const RVSelection &hit);

    // Whether a hit lies in text, the joined text of one run of items.
    bool occursIn(const QString &text) const { return indexIn(text, 0) >= 0; }

private:
    // Index of the next hit in text at or after from; -1 when none.
    qsizetype indexIn(const QString &text, qsizetype from) const;

    QString m_text;
    RVSearchOptions m_options;
    QStringMatcher m_matcher;      // with case
    RVFoldedMatcher m_anyCase;     // without
};
