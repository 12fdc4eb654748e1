#include "platform/richview/RVSearch.h"

#include "platform/richview/RVDocument.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QChar('_'); }

// Sort key of a position in document order: for each table on the way its item
// number and cell index, then the item number.
using OrderKey = QList<int>;

OrderKey keyOf(const RVDocument &doc, const RVSelection &pos)
{
    OrderKey key;
    RVDataPath walked;
    for (const RVCellRef &c : pos.path) {
        const RVItem *table = doc.item(c.item, walked);
        const int cols = table && table->table ? table->table->cols : 0;
        key << c.item << c.row * cols + c.col;
        walked.append(c);
    }
    key << pos.endItem;
    return key;
}

// The text items of one paragraph that stand next to each other, joined: a
// phrase may run on over a style change or a link.
struct TextRun {
    QString text;
    QList<int> items;        // item numbers, in order
    QList<qsizetype> starts; // where each item's text begins in `text`

    bool isEmpty() const { return items.isEmpty(); }
    void clear()
    {
        text.clear();
        items.clear();
        starts.clear();
    }
    void add(int itemNo, const QString &itemText)
    {
        items.append(itemNo);
        starts.append(text.size());
        text += itemText;
    }
    // The run's item holding character index `at`, and the item offset of `at` (1-based).
    std::pair<int, int> position(qsizetype at) const
    {
        // The last item starting at or before `at`: an empty item never holds a character.
        const qsizetype k = qMax<qsizetype>(0, std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1);
        return {items[k], int(at - starts[k]) + 1};
    }
    // The selection of the characters [at, at + length).
    RVSelection selection(const RVDataPath &path, qsizetype at, qsizetype length) const
    {
        const auto [startItem, startOffs] = position(at);
        const auto [endItem, lastOffs] = position(at + length - 1);
        return RVSelection{path, startItem, startOffs, endItem, lastOffs + 1};
    }
};

// Calls visit(path, key, run) for every run of text in document order; key
// orders the tables on the way (item number and cell index of each). visit
// returns false to stop.
template <typename Visit>
bool walkRuns(const RVItemList &items, RVDataPath &path, OrderKey &key, Visit &visit)
{
    TextRun run;
    auto flush = [&] {
        const bool go = run.isEmpty() || visit(path, key, run);
        run.clear();
        return go;
    };
    for (int i = 0; i < items.size(); ++i) {
        const RVItem &it = items[i];
        if (!it.isText() || it.newPara) {
            if (!flush())
                return false;
        }
        if (it.isText()) {
            run.add(i, it.text);
        } else if (it.kind == RVItemKind::Table && it.table) {
            const RVTable &t = *it.table;
            key.append(i);
            for (int k = 0; k < t.cells.size(); ++k) {
                path.append({i, k / qMax(1, t.cols), k % qMax(1, t.cols)});
                key.append(k);
                const bool go = walkRuns(t.cells[k].items, path, key, visit);
                key.removeLast();
                path.removeLast();
                if (!go)
                    return false;
            }
            key.removeLast();
        }
    }
    return flush();
}

// A run as a search made before keeps it, with where it lies.
struct KeptRun {
    RVDataPath path;
    TextRun run;
};

// Every unit of the first plane case-folded, looked up instead of worked out for each unit.
const char16_t *foldedUnits()
{
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c)
            t[c] = char16_t(QChar::toCaseFolded(c));
        return t;
    }();
    return table.data();
}

// The unit at i of text folded as QStringMatcher folds it when it ignores case.
inline char16_t foldedAt(const char16_t *text, qsizetype i, const char16_t *table)
{
    const char16_t c = text[i];
    if (Q_UNLIKELY(QChar::isLowSurrogate(c)) && i > 0 && QChar::isHighSurrogate(text[i - 1]))
        return char16_t(QChar::toCaseFolded(QChar::surrogateToUcs4(text[i - 1], c)));
    return table[c];
}

const char16_t *units(const QString &text) { return reinterpret_cast<const char16_t *>(text.utf16()); }

// Whether no unit outside ASCII folds like each ASCII unit (the Kelvin sign
// folds like "k", the long s like "s").
const std::array<bool, 128> &foldsWithinAscii()
{
    static const std::array<bool, 128> table = [] {
        const char16_t *fold = foldedUnits();
        std::array<bool, 128> alone;
        alone.fill(true);
        for (char32_t u = 0x80; u < 0x10000; ++u)
            if (fold[u] < 0x80)
                alone[fold[u]] = false;
        std::array<bool, 128> t;
        for (char16_t c = 0; c < 0x80; ++c)
            t[c] = fold[c] < 0x80 && alone[fold[c]];
        return t;
    }();
    return table;
}

inline quint8 asciiLower(quint8 b) { return b >= 'A' && b <= 'Z' ? quint8(b | 0x20) : b; }

// Whether a byte opens a character outside the first plane (or is no UTF-8 at all): 0xF0 and above.
bool hasHighLead(const quint8 *t, qsizetype n)
{
    constexpr quint64 top = 0x8080808080808080ull;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, t + i, 8);
        // The high bit of each byte kept where its four high bits are set.
        if (w & (w << 1) & (w << 2) & (w << 3) & top)
            return true;
    }
    for (; i < n; ++i)
        if (t[i] >= 0xF0)
            return true;
    return false;
}

} // namespace

struct RVSearchText::Runs {
    QList<KeptRun> runs;
};

RVSearchText::RVSearchText(const RVDocument &doc) : m_runs(std::make_unique<Runs>())
{
    RVDataPath path;
    OrderKey key;
    auto keep = [this](const RVDataPath &p, const OrderKey &, const TextRun &run) {
        m_runs->runs.append({p, run});
        return true;
    };
    walkRuns(doc.items(), path, key, keep);
}

RVSearchText::~RVSearchText() = default;

RVFoldedMatcher::RVFoldedMatcher(const QString &pattern)
{
    const char16_t *table = foldedUnits();
    m_folded.resize(size_t(pattern.size()));
    for (qsizetype i = 0; i < pattern.size(); ++i)
        m_folded[size_t(i)] = foldedAt(units(pattern), i, table);
    const int m = int(m_folded.size());
    m_skip.fill(std::max(1, m));
    for (int i = 0; i + 1 < m; ++i) // the last unit of the pattern aside
        m_skip[m_folded[size_t(i)] & 0xff] = m - 1 - i;
}

qsizetype RVFoldedMatcher::indexIn(const QString &text, qsizetype from) const
{
    const qsizetype m = qsizetype(m_folded.size());
    const qsizetype n = text.size();
    if (m == 0)
        return -1;
    const char16_t *table = foldedUnits();
    const char16_t *t = units(text);
    const char16_t *p = m_folded.data();
    const char16_t last = p[m - 1];
    // Horspool: the pattern's end is laid at i, compared from its end, and
    // moved on by the skip of the unit found there.
    for (qsizetype i = std::max<qsizetype>(0, from) + m - 1; i < n;) {
        const char16_t c = foldedAt(t, i, table);
        if (c == last) {
            qsizetype j = m - 2;
            while (j >= 0 && foldedAt(t, i - (m - 1) + j, table) == p[j])
                --j;
            if (j < 0)
                return i - (m - 1);
        }
        i += m_skip[c & 0xff];
    }
    return -1;
}

RVUtf8Sieve::RVUtf8Sieve(const QString &pattern)
{
    // Shorter stretches are in nearly every text: not worth a look.
    constexpr qsizetype MinPiece = 3;
    const std::array<bool, 128> &alone = foldsWithinAscii();
    QByteArray piece;
    for (qsizetype i = 0; i <= pattern.size(); ++i) {
        const char16_t c = i < pattern.size() ? pattern[i].unicode() : 0x80;
        if (c < 0x80 && alone[c]) {
            piece.append(char(asciiLower(quint8(c))));
            continue;
        }
        if (piece.size() > m_piece.size())
            m_piece = piece;
        piece.clear();
    }
    if (m_piece.size() < MinPiece)
        m_piece.clear();
    m_piece.truncate(255); // a part of it tells as much
    const int m = int(m_piece.size());
    m_skip.fill(quint8(std::max(1, m)));
    for (int i = 0; i + 1 < m; ++i) {
        const quint8 c = quint8(m_piece[i]);
        m_skip[c] = quint8(m - 1 - i);
        if (c >= 'a' && c <= 'z')
            m_skip[c & ~0x20] = quint8(m - 1 - i);
    }
}

bool RVUtf8Sieve::mayHold(QByteArrayView utf8) const
{
    const qsizetype m = m_piece.size();
    const qsizetype n = utf8.size();
    if (m == 0)
        return true;
    const auto *t = reinterpret_cast<const quint8 *>(utf8.data());
    if (hasHighLead(t, n))
        return true;
    const auto *p = reinterpret_cast<const quint8 *>(m_piece.constData());
    const quint8 last = p[m - 1];
    for (qsizetype i = m - 1; i < n;) {
        const quint8 c = t[i];
        if (asciiLower(c) == last) {
            qsizetype j = m - 2;
            while (j >= 0 && asciiLower(t[i - (m - 1) + j]) == p[j])
                --j;
            if (j < 0)
                return true;
        }
        i += m_skip[c];
    }
    return false;
}

RVSearch::RVSearch(const QString &text, RVSearchOptions options)
    : m_text(text), m_options(options),
      m_matcher(options.matchCase ? text : QString(), Qt::CaseSensitive),
      m_anyCase(options.matchCase ? QString() : text)
{
}

qsizetype RVSearch::indexIn(const QString &text, qsizetype from) const
{
    if (m_text.isEmpty())
        return -1;
    for (;;) {
        const qsizetype at = m_options.matchCase ? m_matcher.indexIn(text, from) : m_anyCase.indexIn(text, from);
        if (at < 0 || !m_options.wholeWord)
            return at;
        const qsizetype end = at + m_text.size();
        const bool startsWord = at == 0 || !isWordChar(text[at - 1]);
        const bool endsWord = end >= text.size() || !isWordChar(text[end]);
        if (startsWord && endsWord)
            return at;
        from = at + 1;
    }
}

std::optional<RVSelection> RVSearch::findNext(const RVDocument &doc, const RVSelection &from) const
{
    const bool fromStart = !from.isValid();
    const OrderKey start = fromStart ? OrderKey{} : keyOf(doc, from);
    std::optional<RVSelection> found;
    RVDataPath path;
    OrderKey key;
    auto visit = [&](const RVDataPath &p, const OrderKey &prefix, const TextRun &run) {
        for (qsizetype at = indexIn(run.text, 0); at >= 0; at = indexIn(run.text, at + 1)) {
            const RVSelection hit = run.selection(p, at, m_text.size());
            if (!fromStart) {
                OrderKey k = prefix;
                k.append(hit.startItem);
                if (k < start || (k == start && hit.startOffs < from.endOffs))
                    continue;
            }
            found = hit;
            return false;
        }
        return true;
    };
    walkRuns(doc.items(), path, key, visit);
    return found;
}

QList<RVSelection> RVSearch::findAll(const RVDocument &doc, int maxHits) const
{
    return findAll(RVSearchText(doc), maxHits);
}

QList<RVSelection> RVSearch::findAll(const RVSearchText &text, int maxHits) const
{
    QList<RVSelection> hits;
    for (const KeptRun &kept : text.m_runs->runs) {
        for (qsizetype at = indexIn(kept.run.text, 0); at >= 0; at = indexIn(kept.run.text, at + m_text.size())) {
            hits.append(kept.run.selection(kept.path, at, m_text.size()));
            if (maxHits > 0 && hits.size() >= maxHits)
                return hits;
        }
    }
    return hits;
}

QString RVSearch::contextBefore(const RVDocument &doc, const RVSelection &hit, int maxChars)
{
    const QString text = doc.itemText(hit.startItem, hit.path);
    const qsizetype end = qBound(qsizetype(0), qsizetype(hit.startOffs - 1), text.size());
    const qsizetype begin = qMax(qsizetype(0), end - maxChars);
    return text.mid(begin, end - begin);
}

QString RVSearch::contextAfter(const RVDocument &doc, const RVSelection &hit, int maxChars)
{
    const QString text = doc.itemText(hit.endItem, hit.path);
    const qsizetype begin = qBound(qsizetype(0), qsizetype(hit.endOffs - 1), text.size());
    return text.mid(begin, maxChars);
}

QString RVSearch::selectedText(const RVDocument &doc, const RVSelection &hit)
{
    const RVSelection s = hit.normalized();
    QString out;
    for (int i = s.startItem; i <= s.endItem; ++i) {
        const QString text = doc.itemText(i, s.path);
        const qsizetype from = i == s.startItem ? qMax(0, s.startOffs - 1) : 0;
        const qsizetype to = i == s.endItem ? qMax(0, s.endOffs - 1) : text.size();
        if (i > s.startItem && doc.item(i, s.path) && doc.item(i, s.path)->newPara)
            out += QStringLiteral("\r\n");
        out += text.mid(from, qMax(qsizetype(0), to - from));
    }
    return out;
}
