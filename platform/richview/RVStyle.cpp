/*
 * Keeps the style sheet: text, paragraph and list styles, each addressed by its index. Text and
 * paragraph styles are deduplicated by format, ignoring the name. A lazily rebuilt QMultiHash maps
 * each format hash to style indices, and sameFormat settles any collisions. standard() builds the
 * default sheet. RVTabStop::tidy normalizes a list of stops. A startup hook installs the font
 * families when the application starts.
 */
#include "platform/richview/RVStyle.h"

#include "platform/richview/RVFontFamilies.h"

#include <QCoreApplication>
#include <QHashFunctions>

#include <algorithm>

namespace {
// Equal formats (sameFormat) give equal hashes; the name does not count.
size_t formatHash(const RVTextStyle &t)
{
    // Every field hashed here must also be compared by operator==, or equal formats could hash
    // apart. The name is left out because sameFormat ignores it. Sizes go in as hundredths, and
    // the flags are packed into one int. An invalid back colour hashes as 0.
    return qHashMulti(0, t.fontFamily, qint64(t.sizePt * 100), int(t.bold) | int(t.italic) << 1
                          | int(t.underline) << 2 | int(t.strikeOut) << 3 | int(t.jump) << 4 | int(t.hidden) << 5
                          | int(t.protect) << 6 | int(t.vAlign) << 8,
                      t.color.rgba(), t.backColor.isValid() ? t.backColor.rgba() : 0u, t.charSpacing, t.vShift);
}

size_t formatHash(const RVParaStyle &p)
{
    // Tab stops are folded in their list order, so the same stops in another order hash
    // differently.
    size_t h = qHashMulti(0, int(p.alignment), p.leftIndent, p.firstIndent, p.rightIndent, p.spaceBefore,
                          p.spaceAfter, p.lineSpacing, int(p.keepTogether), p.listNo, p.listLevel,
                          p.border.width);
    for (const RVTabStop &t : p.tabs)
        h = qHashMulti(h, t.position, int(t.align));
    return h;
}

// The first style in sheet with style's format whose number the index holds under hash; -1 when none.
template <typename Style>
int firstOf(const QMultiHash<size_t, int> &index, size_t hash, const QList<Style> &sheet, const Style &style)
{
    // When several equal formats share the hash, the lowest index wins. Indices past the sheet's
    // end are skipped.
    int found = -1;
    for (auto it = index.constFind(hash); it != index.constEnd() && it.key() == hash; ++it)
        if ((found < 0 || it.value() < found) && it.value() < sheet.size() && sheet[it.value()].sameFormat(style))
            found = it.value();
    return found;
}

template <typename Style>
int findOrAdd(QMultiHash<size_t, int> &index, QList<Style> &sheet, const Style &style)
{
    const size_t hash = formatHash(style);
    const int found = firstOf(index, hash, sheet, style);
    if (found >= 0)
        return found;
    // The new style is indexed at once, so the next lookup finds it without a rebuild.
    sheet.append(style);
    index.insert(hash, int(sheet.size()) - 1);
    return int(sheet.size()) - 1;
}
} // namespace

bool RVTextStyle::sameFormat(const RVTextStyle &other) const
{
    // Compares a copy that carries the other style's name, so only the format decides.
    RVTextStyle a = *this;
    a.name = other.name;
    return a == other;
}

bool RVParaStyle::sameFormat(const RVParaStyle &other) const
{
    RVParaStyle a = *this;
    a.name = other.name;
    return a == other;
}

// Drops stops outside 0..kMaxPosition and sorts the rest stably by position. Of equal positions
// only the first in input order stays. For example, 1000 Left, 500 Right, 1000 Center becomes 500
// Right, 1000 Left. The list is then cut to kMaxCount.
QList<RVTabStop> RVTabStop::tidy(QList<RVTabStop> stops)
{
    stops.removeIf([](const RVTabStop &t) { return t.position < 0 || t.position > kMaxPosition; });
    std::stable_sort(stops.begin(), stops.end(),
                     [](const RVTabStop &a, const RVTabStop &b) { return a.position < b.position; });
    stops.erase(std::unique(stops.begin(), stops.end(),
                            [](const RVTabStop &a, const RVTabStop &b) { return a.position == b.position; }),
                stops.end());
    if (stops.size() > kMaxCount)
        stops.resize(kMaxCount);
    for (RVTabStop &t : stops)
        t.align = Align(qMin<quint8>(t.align, Decimal));
    return stops;
}

RVStyle RVStyle::standard()
{
    RVStyle s;
    auto text = [&](const QString &name, const QString &family, double size, bool bold, const QColor &color) {
        RVTextStyle t;
        t.name = name;
        t.fontFamily = family;
        t.sizePt = size;
        t.bold = bold;
        t.color = color;
        s.m_text.append(t);
        // The pointer lets the caller set more fields. It is only good until the next append,
        // which may reallocate the list.
        return &s.m_text.last();
    };
    text("Normal", "Arial", 10, false, Qt::black);
    text("Heading", "Arial", 14, true, QColor(0, 0, 128));
    text("Subheading", "Arial", 12, true, QColor(0, 0, 128));
    text("Courier", "Courier New", 10, false, Qt::black);
    RVTextStyle *jump = text("Jump Arial", "Arial", 10, false, QColor(0, 128, 0));
    jump->underline = true;
    jump->jump = true;

    auto para = [&](const QString &name, Qt::Alignment align, int leftIndent) {
        RVParaStyle p;
        p.name = name;
        p.alignment = align;
        p.leftIndent = leftIndent;
        s.m_para.append(p);
    };
    para("Left", Qt::AlignLeft, 0);
    para("Left Indent", Qt::AlignLeft, 567);
    para("Centered", Qt::AlignHCenter, 0);
    // Marks the five text and three paragraph styles built here as the base counts.
    s.setBaseCounts(int(s.m_text.size()), int(s.m_para.size()));
    return s;
}

const RVTextStyle &RVStyle::textStyle(int no) const
{
    static const RVTextStyle fallback;
    // An out-of-range number gets the first style, or a default style when the sheet is empty, so
    // callers always receive a valid reference.
    if (no >= 0 && no < m_text.size())
        return m_text[no];
    return m_text.isEmpty() ? fallback : m_text.first();
}

const RVParaStyle &RVStyle::paraStyle(int no) const
{
    static const RVParaStyle fallback;
    if (no >= 0 && no < m_para.size())
        return m_para[no];
    return m_para.isEmpty() ? fallback : m_para.first();
}

bool RVStyle::isJump(int textStyleNo) const
{
    // Unlike textStyle, an out-of-range number gives false rather than the first style's flag.
    return textStyleNo >= 0 && textStyleNo < m_text.size() && m_text[textStyleNo].jump;
}

void RVStyle::setBaseCounts(int text, int para)
{
    // Both counts are clamped to the current list sizes.
    m_baseText = qBound(0, text, int(m_text.size()));
    m_basePara = qBound(0, para, int(m_para.size()));
}

// Rebuilds both indices from scratch and clears stale. It is const because the index is only a
// cache over the lists.
void RVStyle::rebuildIndex() const
{
    m_index.text.clear();
    m_index.para.clear();
    for (int i = 0; i < m_text.size(); ++i)
        m_index.text.insert(formatHash(m_text[i]), i);
    for (int i = 0; i < m_para.size(); ++i)
        m_index.para.insert(formatHash(m_para[i]), i);
    m_index.stale = false;
}

int RVStyle::findOrAddTextStyle(const RVTextStyle &style)
{
    if (m_index.stale)
        rebuildIndex();
    return findOrAdd(m_index.text, m_text, style);
}

int RVStyle::findOrAddParaStyle(const RVParaStyle &style)
{
    if (m_index.stale)
        rebuildIndex();
    return findOrAdd(m_index.para, m_para, style);
}

int RVStyle::findTextStyle(const RVTextStyle &style) const
{
    if (m_index.stale)
        rebuildIndex();
    return firstOf(m_index.text, formatHash(style), m_text, style);
}

int RVStyle::findParaStyle(const RVParaStyle &style) const
{
    if (m_index.stale)
        rebuildIndex();
    return firstOf(m_index.para, formatHash(style), m_para, style);
}

int RVStyle::findOrAddListStyle(const RVListStyle &style)
{
    // List styles are found by a linear scan with operator==, without a hash index.
    const qsizetype at = m_lists.indexOf(style);
    if (at >= 0)
        return int(at);
    m_lists.append(style);
    return int(m_lists.size()) - 1;
}

int RVStyle::findOrAddHyperlinkStyle(int baseNo)
{
    // A negative base number stands for style 0.
    const RVTextStyle &base = textStyle(baseNo < 0 ? 0 : baseNo);
    if (base.jump)
        return baseNo < 0 ? 0 : baseNo;
    // The link is the base style with jump, underline and blue set. Since lookup ignores names, an
    // existing style of that format is reused whatever its name.
    RVTextStyle link = base;
    link.jump = true;
    link.underline = true;
    link.color = Qt::blue;
    link.name = base.name + QStringLiteral(" Link");
    return findOrAddTextStyle(link);
}

// Every program that lays out styled text draws the style sheets' font names
// with the installed families of the same metrics.
static void installFontFamilies()
{
    RVFontFamilies::install();
}
// Runs installFontFamilies once the QCoreApplication is constructed, in every program that links
// this file.
Q_COREAPP_STARTUP_FUNCTION(installFontFamilies)
