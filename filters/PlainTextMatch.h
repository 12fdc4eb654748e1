#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// The word filter's LIKE conditions on DOKUMENTY.PLAINTEXT evaluated in the
// program, with the engine's rules: "%" any run of characters, "_" any one
// character (code point), no escape character; without case sensitivity
// both sides are upper-cased code point by code point, as Upper does in a
// UTF8 database. A text matches when any of the patterns does (the each-word
// form joins its words with "or"). (A null text matches nothing: the
// caller knows it.) Matches is safe to call from several threads at once.
class TPlainTextMatch {
public:
    // patterns: the LIKE patterns as the statement holds them ("%" + word + "%").
    TPlainTextMatch(const QStringList &patterns, bool caseSensitive);

    bool Matches(QByteArrayView utf8) const;
    // The same for a text already upper-cased by Fold; only without case sensitivity.
    bool MatchesFolded(QByteArrayView folded) const;
    bool CaseSensitive() const { return m_caseSensitive; }

    // Upper-cases UTF-8 text code point by code point into out (replacing it).
    static void Fold(QByteArrayView utf8, QByteArray &out);

private:
    // One run between "%" signs: literal UTF-8 bytes and "_" places.
    struct Segment {
        QList<QByteArray> Pieces; // literal runs; a "_" stands between two consecutive pieces
        QByteArray Whole;         // the segment's bytes when it has no "_"
        bool HasAny = false;      // holds at least one "_"
    };
    struct Pattern {
        QList<Segment> Segments;
        bool AnchoredStart = true; // the pattern does not begin with "%"
        bool AnchoredEnd = true;   // nor end with it
    };

    static Pattern parse(const QByteArray &pattern);
    static bool like(const Pattern &p, QByteArrayView text);
    bool matchesAny(QByteArrayView text) const;
    // Where the segment matches at pos exactly: the position after it, or -1.
    static qsizetype matchAt(const Segment &s, QByteArrayView text, qsizetype pos);
    // The leftmost match at or after from: its start, and end in *end; -1 when none.
    static qsizetype find(const Segment &s, QByteArrayView text, qsizetype from, qsizetype *end);

    QList<Pattern> m_patterns;
    bool m_caseSensitive;
};
