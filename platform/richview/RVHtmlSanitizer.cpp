#include "platform/richview/RVHtmlSanitizer.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

namespace RVHtmlSanitizer {
namespace {

bool isVoid(const QString &name)
{
    static const QStringList names = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                                      "meta", "param", "source", "track", "wbr"};
    return names.contains(name);
}

bool isRawText(const QString &name)
{
    return name == QLatin1String("script") || name == QLatin1String("style") || name == QLatin1String("textarea")
        || name == QLatin1String("title");
}

bool isList(const QString &name) { return name == QLatin1String("ul") || name == QLatin1String("ol"); }
bool isCell(const QString &name) { return name == QLatin1String("td") || name == QLatin1String("th"); }

bool isTablePart(const QString &name)
{
    static const QStringList names = {"tr", "td", "th", "thead", "tbody", "tfoot", "caption", "colgroup"};
    return names.contains(name);
}

class Sanitizer
{
public:
    explicit Sanitizer(const QString &in) : m_in(in) { m_out.reserve(in.size()); }

    QString run()
    {
        qsizetype i = 0;
        while (i < m_in.size()) {
            const qsizetype lt = m_in.indexOf(u'<', i);
            if (lt < 0) {
                m_out += QStringView(m_in).mid(i);
                break;
            }
            m_out += QStringView(m_in).mid(i, lt - i);
            i = markup(lt);
        }
        return m_out;
    }

    RVCuts cuts;

private:
    // The markup at lt: copied, changed or left out; returns where the text goes on.
    qsizetype markup(qsizetype lt)
    {
        const qsizetype n = m_in.size();
        const QStringView at = QStringView(m_in).mid(lt);
        if (at.startsWith(u"<!--")) {
            const qsizetype e = m_in.indexOf(QLatin1String("-->"), lt + 4);
            return copy(lt, e < 0 ? n : e + 3);
        }
        if (at.size() > 1 && (at[1] == u'!' || at[1] == u'?')) {
            const qsizetype e = m_in.indexOf(u'>', lt);
            return copy(lt, e < 0 ? n : e + 1);
        }
        const bool closing = at.size() > 1 && at[1] == u'/';
        const qsizetype from = lt + (closing ? 2 : 1);
        if (from >= n || !m_in[from].isLetter()) {
            m_out += u'<';
            return lt + 1;
        }
        qsizetype to = from;
        while (to < n && (m_in[to].isLetterOrNumber() || m_in[to] == u'-' || m_in[to] == u':'))
            ++to;
        const QString name = m_in.mid(from, to - from).toLower();
        // The tag's end, past quoted attribute values.
        QChar quote;
        qsizetype e = to;
        for (; e < n; ++e) {
            const QChar c = m_in[e];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
        }
        const qsizetype after = e < n ? e + 1 : n;
        const QStringView tag = QStringView(m_in).mid(lt, after - lt);
        if (closing) {
            endTag(name, tag);
            return after;
        }
        const bool selfClosing = tag.endsWith(u"/>");
        startTag(name, tag, selfClosing || isVoid(name));
        if (!isRawText(name) || selfClosing)
            return after;
        // Scripts and styles run to their end tag, whatever they hold.
        const qsizetype end = m_in.indexOf(QStringLiteral("</") + name, after, Qt::CaseInsensitive);
        return copy(after, end < 0 ? n : end);
    }

    qsizetype copy(qsizetype from, qsizetype to)
    {
        m_out += QStringView(m_in).mid(from, to - from);
        return to;
    }

    void startTag(const QString &name, QStringView tag, bool empty)
    {
        if (empty) {
            m_out += tag;
            return;
        }
        closeImplied(name);
        const bool table = name == QLatin1String("table");
        const bool row = name == QLatin1String("tr");
        const bool cell = isCell(name);
        // The rows and cells of a table left out go with it: their text joins
        // the cell that holds the table.
        if (m_tablesLeftOut > 0 && isTablePart(name)) {
            drop(name);
            return;
        }
        if (m_open.size() >= kMaxDepth || (isList(name) && m_lists >= kMaxListDepth)
            || (table && m_tables >= kMaxTableDepth)) {
            drop(name);
            m_tablesLeftOut += table;
            ++cuts.levelsFlattened;
            return;
        }
        // Past the cell budget no table, row or cell is made, nor a cell past a
        // row's columns: their text joins the last cell.
        if (((table || row || cell) && m_cells >= kMaxCells)
            || (cell && m_rowColumns >= RVLimits::kMaxTableColumns)) {
            drop(name);
            if (cell)
                ++cuts.cellsMerged;
            return;
        }
        QString rewritten;
        if (cell) {
            rewritten = boundedSpans(tag);
            m_cells += m_span;
            m_rowColumns += m_columns;
        }
        if (row || table)
            m_rowColumns = 0;
        m_open.append(name);
        m_lists += isList(name);
        m_tables += table;
        m_out += rewritten.isEmpty() ? tag : QStringView(rewritten);
    }

    void endTag(const QString &name, QStringView tag)
    {
        if (int &dropped = m_dropped[name]; dropped > 0) {
            --dropped;
            if (name == QLatin1String("table") && m_tablesLeftOut > 0)
                --m_tablesLeftOut;
            return;
        }
        const qsizetype at = m_open.lastIndexOf(name);
        if (at < 0)
            return; // closes nothing: left out
        while (m_open.size() > at)
            pop();
        // A cell's end is left to the next cell or row (HTML lets it): text
        // after a cell that was left out then joins the cell before it.
        if (!isCell(name))
            m_out += tag;
    }

    // Elements whose start closes an open one of their kind (a new list item
    // the last item, a new cell the last cell), as browsers read them; the
    // search stops at the element that holds them.
    void closeImplied(const QString &name)
    {
        QStringList same, stop;
        if (name == QLatin1String("li")) {
            same = {"li"};
            stop = {"ul", "ol"};
        } else if (isCell(name)) {
            same = {"td", "th"};
            stop = {"tr", "table"};
        } else if (name == QLatin1String("tr")) {
            same = {"tr"};
            stop = {"table"};
        } else if (name == QLatin1String("p")) {
            same = {"p"};
            stop = {"div", "td", "th", "li", "table", "blockquote"};
        } else if (name == QLatin1String("dt") || name == QLatin1String("dd")) {
            same = {"dt", "dd"};
            stop = {"dl"};
        } else {
            return;
        }
        for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
            if (stop.contains(m_open[i]))
                return;
            if (same.contains(m_open[i])) {
                while (m_open.size() > i)
                    pop();
                return;
            }
        }
    }

    void pop()
    {
        const QString name = m_open.takeLast();
        m_lists -= isList(name);
        m_tables -= name == QLatin1String("table");
    }

    void drop(const QString &name) { ++m_dropped[name]; }

    // The cell's tag with colspan and rowspan within kMaxSpan; "" when it needs
    // no change. m_span: the slots the cell covers.
    QString boundedSpans(QStringView tag)
    {
        static const QRegularExpression span(QStringLiteral("(colspan|rowspan)(\\s*=\\s*[\"']?\\s*)(\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        m_span = 1;
        m_columns = 1;
        QString out;
        qsizetype copied = 0;
        for (auto it = span.globalMatch(tag); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QStringView digits = m.capturedView(3);
            const qint64 value = digits.size() > 9 ? qint64(1) << 40 : digits.toLongLong();
            const int kept = int(std::clamp<qint64>(value, 1, kMaxSpan));
            m_span *= kept;
            if (m.capturedView(1).compare(u"colspan", Qt::CaseInsensitive) == 0)
                m_columns = kept;
            if (kept == value)
                continue;
            ++cuts.valuesClamped;
            out += tag.mid(copied, m.capturedStart(3) - copied);
            out += QString::number(kept);
            copied = m.capturedEnd(3);
        }
        if (out.isEmpty() && copied == 0)
            return {};
        out += tag.mid(copied);
        return out;
    }

    const QString &m_in;
    QString m_out;
    QStringList m_open;
    QHash<QString, int> m_dropped;
    int m_lists = 0, m_tables = 0;
    int m_tablesLeftOut = 0; // open tables whose tags were left out
    qint64 m_cells = 0, m_span = 1;
    int m_columns = 1, m_rowColumns = 0; // of the cell, of the row so far
};

} // namespace

QString sanitize(const QString &html, RVCuts *cuts)
{
    Sanitizer s(html);
    QString out = s.run();
    if (cuts)
        *cuts += s.cuts;
    return out;
}

} // namespace RVHtmlSanitizer
