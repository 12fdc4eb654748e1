/*
 * Evaluates LIKE patterns byte by byte on UTF-8 text. The constructor upper-cases each pattern
 * unless the match is case-sensitive, then splits it at "%" into segments and each segment at "_"
 * into literal pieces. like anchors the first and last segment where the pattern has no "%" there,
 * then finds the middle segments leftmost, one after another. Fold works on raw bytes and copies
 * malformed sequences unchanged, so a text and a pattern folded the same way still compare byte
 * for byte.
 */
#include "filters/PlainTextMatch.h"

#include <QChar>

#include <cstring>

namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the code point that begins with lead (1 for a stray byte).
int sequenceLength(char lead)
{
    const auto c = static_cast<unsigned char>(lead);
    // Any byte from 0xF0 up counts as 4, and a continuation byte counts as 1, so a stray byte is
    // stepped over alone.
    return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

qsizetype codePoints(QByteArrayView bytes)
{
    qsizetype n = 0;
    for (const char c : bytes)
        n += !continuation(c);
    return n;
}

// The next occurrence of needle in text at or after from, or -1.
qsizetype findBytes(QByteArrayView text, QByteArrayView needle, qsizetype from)
{
    // An empty needle matches at from itself, which lets the empty segments that "%" leaves at a
    // pattern's ends match anywhere.
    if (needle.isEmpty())
        return from <= text.size() ? from : -1;
    if (from > text.size())
        return -1;
    // memmem is the C library's byte search, so the text needs no terminating NUL.
    const void *hit = memmem(text.data() + from, size_t(text.size() - from), needle.data(), size_t(needle.size()));
    return hit ? static_cast<const char *>(hit) - text.data() : -1;
}

} // namespace

TPlainTextMatch::TPlainTextMatch(const QStringList &patterns, bool caseSensitive) : m_caseSensitive(caseSensitive)
{
    for (const QString &pattern : patterns) {
        QByteArray bytes = pattern.toUtf8();
        if (!caseSensitive) {
            QByteArray folded;
            Fold(bytes, folded);
            bytes = folded;
        }
        m_patterns.append(parse(bytes));
    }
}

void TPlainTextMatch::Fold(QByteArrayView utf8, QByteArray &out)
{
    // An upper-case letter takes at most half as many bytes again as its lower-case one.
    out.resize(utf8.size() + utf8.size() / 2 + 4);
    char *o = out.data();
    const char *p = utf8.data();
    const char *const end = p + utf8.size();
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            *o++ = char(c >= 'a' && c <= 'z' ? c - 32 : c);
            ++p;
            continue;
        }
        const int length = sequenceLength(char(c));
        // A truncated sequence at the end of the text is copied byte by byte, and each of its
        // continuation bytes is then also taken as a stray byte.
        if (length == 1 || end - p < length) { // not a lead byte: kept as it is
            *o++ = *p++;
            continue;
        }
        // The lead byte keeps only its payload bits (5, 4 or 3), and each continuation byte adds 6
        // more below them.
        char32_t cp = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        bool valid = true;
        for (int i = 1; i < length; ++i) {
            valid = valid && continuation(p[i]);
            cp = (cp << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
        }
        // Only the lead byte is copied here. The bytes after it are met again as stray or new lead
        // bytes.
        if (!valid) {
            *o++ = *p++;
            continue;
        }
        // QChar::toUpper maps one code point to one code point and returns it unchanged when it
        // has no upper case.
        const char32_t up = QChar::toUpper(cp);
        if (up < 0x80) {
            *o++ = char(up);
        } else if (up < 0x800) {
            *o++ = char(0xC0 | (up >> 6));
            *o++ = char(0x80 | (up & 0x3F));
        } else if (up < 0x10000) {
            *o++ = char(0xE0 | (up >> 12));
            *o++ = char(0x80 | ((up >> 6) & 0x3F));
            *o++ = char(0x80 | (up & 0x3F));
        } else {
            *o++ = char(0xF0 | (up >> 18));
            *o++ = char(0x80 | ((up >> 12) & 0x3F));
            *o++ = char(0x80 | ((up >> 6) & 0x3F));
            *o++ = char(0x80 | (up & 0x3F));
        }
        p += length;
    }
    // This shrinks out to the bytes actually written, since the buffer was sized for the worst
    // case.
    out.resize(o - out.data());
}

TPlainTextMatch::Pattern TPlainTextMatch::parse(const QByteArray &pattern)
{
    Pattern p;
    // For example, "%abc%" gives both flags false and three segments "", "abc" and "", since
    // splitting at "%" keeps the empty runs.
    p.AnchoredStart = !pattern.startsWith('%');
    p.AnchoredEnd = !pattern.endsWith('%');
    for (const QByteArray &run : pattern.split('%')) {
        Segment s;
        // "a_b" gives the pieces "a" and "b", and "_" alone gives two empty pieces, so there is
        // always one piece more than there are "_".
        s.Pieces = run.split('_');
        s.HasAny = s.Pieces.size() > 1;
        if (!s.HasAny)
            s.Whole = run;
        p.Segments.append(s);
    }
    return p;
}

qsizetype TPlainTextMatch::matchAt(const Segment &s, QByteArrayView text, qsizetype pos)
{
    for (qsizetype i = 0; i < s.Pieces.size(); ++i) {
        const QByteArray &piece = s.Pieces[i];
        if (text.size() - pos < piece.size() || std::memcmp(text.data() + pos, piece.data(), size_t(piece.size())))
            return -1;
        pos += piece.size();
        if (i + 1 < s.Pieces.size()) { // "_": one character
            if (pos >= text.size())
                return -1;
            // A "_" skips one whole code point by its lead byte, clamped to the end for a
            // truncated sequence. "a_c" on "abc" matches "a" up to 1, skips to 2 and matches "c",
            // returning 3.
            pos += sequenceLength(text[pos]);
            pos = std::min(pos, text.size());
        }
    }
    return pos;
}

qsizetype TPlainTextMatch::find(const Segment &s, QByteArrayView text, qsizetype from, qsizetype *end)
{
    if (!s.HasAny) {
        const qsizetype at = findBytes(text, s.Whole, from);
        if (at >= 0)
            *end = at + s.Whole.size();
        return at;
    }
    const QByteArray &first = s.Pieces.first();
    // The loop runs up to text.size() inclusive, so a segment of empty pieces can still match at
    // the very end.
    for (qsizetype at = from; at <= text.size();) {
        if (!first.isEmpty()) { // a literal start: only where it occurs
            at = findBytes(text, first, at);
            if (at < 0)
                return -1;
        }
        const qsizetype after = matchAt(s, text, at);
        if (after >= 0) {
            *end = after;
            return at;
        }
        if (at == text.size())
            break;
        // After a literal start, one byte on is enough because findBytes then jumps to the next
        // occurrence. A "_" start moves by code points so that it never lands inside a sequence.
        at += first.isEmpty() ? sequenceLength(text[at]) : 1;
    }
    return -1;
}

bool TPlainTextMatch::like(const Pattern &p, QByteArrayView text)
{
    const QList<Segment> &segments = p.Segments;
    // A pattern without "%" must cover the whole text exactly.
    if (segments.size() == 1) // no "%": the whole text
        return matchAt(segments.first(), text, 0) == text.size();
    qsizetype pos = 0;
    qsizetype first = 0, last = segments.size() - 1;
    if (p.AnchoredStart) {
        pos = matchAt(segments.first(), text, 0);
        if (pos < 0)
            return false;
        first = 1;
    }
    qsizetype tail = text.size(); // where an anchored last segment has to begin
    if (p.AnchoredEnd) {
        const Segment &s = segments.last();
        // This counts the code points the last segment spans: one for each "_" plus those of its
        // pieces. Stepping back that many lead bytes from the end gives the only place where it
        // can begin.
        qsizetype chars = s.Pieces.size() - 1;
        for (const QByteArray &piece : s.Pieces)
            chars += codePoints(piece);
        while (chars > 0 && tail > 0) {
            --tail;
            if (!continuation(text[tail]))
                --chars;
        }
        if (chars > 0 || matchAt(s, text, tail) != text.size())
            return false;
        last = segments.size() - 2;
    }
    // Taking each middle segment leftmost is enough for "%" patterns, since an earlier end only
    // leaves more room for the rest. "%abc%" on "xxABCyy" ends at 5.
    for (qsizetype i = first; i <= last; ++i) {
        qsizetype end = 0;
        if (find(segments[i], text, pos, &end) < 0)
            return false;
        pos = end;
    }
    // The middle segments must end before the anchored last segment begins, so that no byte is
    // matched twice. "a%b" on "ab" gives 1 <= 1.
    return pos <= tail;
}

bool TPlainTextMatch::Matches(QByteArrayView utf8) const
{
    if (m_caseSensitive)
        return matchesAny(utf8);
    // The buffer is one per thread, so concurrent calls share nothing and each thread reuses its
    // allocation.
    thread_local QByteArray folded;
    Fold(utf8, folded);
    return matchesAny(folded);
}

bool TPlainTextMatch::MatchesFolded(QByteArrayView folded) const
{
    Q_ASSERT(!m_caseSensitive);
    return matchesAny(folded);
}

bool TPlainTextMatch::matchesAny(QByteArrayView text) const
{
    for (const Pattern &p : m_patterns)
        if (like(p, text))
            return true;
    return false;
}
