#include "platform/richview/RVSearch.h"

#include "platform/richview/RVDocument.h"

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

// Calls visit(path, key, itemNo, item) for every text item in document order;
// visit returns false to stop.
template <typename Visit>
bool walkText(const RVItemList &items, RVDataPath &path, OrderKey &key, Visit &visit)
{
    for (int i = 0; i < items.size(); ++i) {
        const RVItem &it = items[i];
        key.append(i);
        if (it.isText()) {
            if (!visit(path, key, i, it))
                return false;
        } else if (it.kind == RVItemKind::Table && it.table) {
            const RVTable &t = *it.table;
            for (int k = 0; k < t.cells.size(); ++k) {
                path.append({i, k / qMax(1, t.cols), k % qMax(1, t.cols)});
                key.append(k);
                const bool go = walkText(t.cells[k].items, path, key, visit);
                key.removeLast();
                path.removeLast();
                if (!go)
                    return false;
            }
        }
        key.removeLast();
    }
    return true;
}

} // namespace

RVSearch::RVSearch(const QString &text, RVSearchOptions options)
    : m_text(text), m_options(options),
      m_matcher(text, options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive)
{
}

qsizetype RVSearch::indexIn(const QString &text, qsizetype from) const
{
    if (m_text.isEmpty())
        return -1;
    for (;;) {
        const qsizetype at = m_matcher.indexIn(text, from);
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
    auto visit = [&](const RVDataPath &p, const OrderKey &k, int itemNo, const RVItem &it) {
        qsizetype fromIndex = 0;
        if (!fromStart) {
            if (k < start)
                return true;
            if (k == start)
                fromIndex = qMax(0, from.endOffs - 1);
        }
        const qsizetype at = indexIn(it.text, fromIndex);
        if (at < 0)
            return true;
        found = RVSelection{p, itemNo, int(at) + 1, itemNo, int(at + m_text.size()) + 1};
        return false;
    };
    walkText(doc.items(), path, key, visit);
    return found;
}

QList<RVSelection> RVSearch::findAll(const RVDocument &doc, int maxHits) const
{
    QList<RVSelection> hits;
    RVDataPath path;
    OrderKey key;
    auto visit = [&](const RVDataPath &p, const OrderKey &, int itemNo, const RVItem &it) {
        for (qsizetype at = indexIn(it.text, 0); at >= 0; at = indexIn(it.text, at + m_text.size())) {
            hits.append(RVSelection{p, itemNo, int(at) + 1, itemNo, int(at + m_text.size()) + 1});
            if (maxHits > 0 && hits.size() >= maxHits)
                return false;
        }
        return true;
    };
    walkText(doc.items(), path, key, visit);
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
    const QString text = doc.itemText(hit.startItem, hit.path);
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
