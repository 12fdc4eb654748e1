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
        const bool table = name == QLatin1String("table");
        const bool row = name == QLatin1String("tr");
        const bool cell = isCell(name);
        if (inFlatTable() && isTablePart(name)) {
            flatPart(row, cell);
            return;
        }
        closeImplied(name);
        if (m_open.size() >= kMaxDepth || (isList(name) && m_lists >= kMaxListDepth)
            || (table && m_tables >= kMaxTableDepth)) {
            ++cuts.levelsFlattened;
            if (table)
                startFlat(false);
            else
                drop(name);
            return;
        }
        // Past the cell budget no table, row or cell is made: the rest of the
        // table goes on below it as text, a line a row.
        if ((table || row || cell) && m_cells >= kMaxCells) {
            if (!table)
                cutTableHere();
            startFlat(true);
            if (!table)
                flatPart(row, cell);
            return;
        }
        // A cell past a row's columns: its text goes on in the cell before it.
        if (cell && m_rowColumns >= RVLimits::kMaxTableColumns) {
            drop(name);
            ++cuts.cellsMerged;
            ++m_cells;
            m_out += u' ';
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
        if (table)
            m_tableStack.append({false, m_open.size() + 1});
        m_open.append(name);
        m_lists += isList(name);
        m_tables += table;
        m_out += rewritten.isEmpty() ? tag : QStringView(rewritten);
    }

    void endTag(const QString &name, QStringView tag)
    {
        if (inFlatTable() && (isTablePart(name) || name == QLatin1String("table"))) {
            if (name == QLatin1String("table"))
                endFlat();
            else if (name == QLatin1String("tr"))
                endFlatRow();
            return;
        }
        if (int &dropped = m_dropped[name]; dropped > 0) {
            --dropped;
            return;
        }
        const qsizetype at = m_open.lastIndexOf(name);
        if (at < 0)
            return; // closes nothing: left out
        popTo(at);
        // A cell's end is left to the next cell or row (HTML lets it): text
        // after a cell that was left out then joins the cell before it.
        if (!isCell(name))
            m_out += tag;
    }

    // Tables whose structure is left out (nested too deep, or past the cell
    // budget) keep their text: a row becomes a paragraph of its own, its cells
    // apart by a tab, so that no two cells' words run together. A table left
    // out inside another one puts its rows on lines of their own instead (a
    // paragraph a row would nest blocks as deep as the tables).
    struct OpenTable {
        bool flat;
        qsizetype until; // ends once fewer elements than this are open
        bool budget = false;    // left out past the cell budget (its cells counted as cut)
        bool rowOpen = false;   // a row's block is open (outermost flat table)
        bool anyRow = false, anyCell = false;
    };

    bool inFlatTable() const { return !m_tableStack.isEmpty() && m_tableStack.last().flat; }
    bool outermostFlat() const { return m_tableStack.size() < 2 || !m_tableStack[m_tableStack.size() - 2].flat; }

    void startFlat(bool budget)
    {
        const bool nested = inFlatTable();
        const bool counted = budget || (nested && m_tableStack.last().budget);
        m_tableStack.append({true, m_open.size(), counted});
        if (nested)
            m_out += QLatin1String("<br/>"); // its text starts a line of its own
    }

    void endFlat()
    {
        endFlatRow();
        m_tableStack.removeLast();
        if (inFlatTable())
            m_out += QLatin1String("<br/>");
    }

    void endFlatRow()
    {
        OpenTable &t = m_tableStack.last();
        if (!t.rowOpen)
            return;
        popTo(t.until);
        m_out += QLatin1String("</p>");
        t.rowOpen = false;
    }

    // A row or cell of the innermost (flat) table.
    void flatPart(bool row, bool cell)
    {
        OpenTable &t = m_tableStack.last();
        if (row || (cell && !t.anyRow)) {
            if (outermostFlat()) {
                endFlatRow();
                // A paragraph (a div would run into the text after it in Qt's import).
                m_out += QLatin1String("<p style=\"margin:0\">");
                m_tableStack.last().rowOpen = true;
            } else if (t.anyRow) {
                m_out += QLatin1String("<br/>");
            }
            m_tableStack.last().anyRow = true;
            m_tableStack.last().anyCell = false;
        }
        if (!cell)
            return;
        OpenTable &c = m_tableStack.last();
        if (c.anyCell) // a tab that the import keeps
            m_out += QLatin1String("<span style=\"white-space:pre\">&#9;</span>");
        c.anyCell = true;
        if (c.budget)
            ++cuts.cellsAsText;
    }

    // Ends the innermost table, a real one, before a row or cell past the budget.
    void cutTableHere()
    {
        if (m_tableStack.isEmpty())
            return; // a row or cell outside any table: left to the flat table that follows
        popTo(m_tableStack.last().until - 1);
        m_out += QLatin1String("</table>");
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
                popTo(i);
                return;
            }
        }
    }

    // Closes the open elements from index `at` on.
    void popTo(qsizetype at)
    {
        while (m_open.size() > at) {
            const QString name = m_open.takeLast();
            m_lists -= isList(name);
            m_tables -= name == QLatin1String("table");
            // Tables, flat or not, end with the element that holds them.
            while (!m_tableStack.isEmpty() && m_open.size() < m_tableStack.last().until) {
                if (m_tableStack.last().rowOpen)
                    m_out += QLatin1String("</p>");
                m_tableStack.removeLast();
            }
        }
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
    QList<OpenTable> m_tableStack; // innermost last
    int m_lists = 0, m_tables = 0;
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
