/*
 * Works out the list numbering that an RTF reader reproduces for the view's paragraphs, and writes
 * the list tables that carry it. add() is called once per list paragraph, in document order.
 * listFor() chooses which RTF list the paragraph joins, so that styles nested under one top item
 * share one nine-level list. add() then advances that level's count and returns the marker text.
 * tables() runs after every add() and writes one \list and one matching \listoverride per list
 * gathered.
 */
#include "platform/richview/RVRtfLists.h"

#include <algorithm>

namespace {
// The RTF number format (\levelnfc) of a list kind.
int levelNfc(RVListStyle::Kind kind)
{
    // Bullet falls out of the switch to 23; every other kind has its own code.
    switch (kind) {
    case RVListStyle::Decimal: return 0;
    case RVListStyle::UpperRoman: return 1;
    case RVListStyle::LowerRoman: return 2;
    case RVListStyle::UpperAlpha: return 3;
    case RVListStyle::LowerAlpha: return 4;
    case RVListStyle::Bullet: break;
    }
    return 23;
}

// Greedy subtraction from the largest part: 14 takes "x" and then "iv", giving "xiv". Zero or
// negative n gives an empty string.
QString roman(int n)
{
    static const std::pair<int, const char *> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                        {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                        {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
    QString out;
    for (const auto &[value, text] : parts)
        for (; n >= value; n -= value)
            out += QLatin1String(text);
    return out;
}

// Letters as bijective base 26, built from the last letter backwards. 1 is "a", 26 is "z", and 28
// gives 27 % 26 = 1 ("b"), then n = 27 / 26 = 1 ("a"), so "ab". Zero or negative n gives an empty
// string.
QString alpha(int n)
{
    QString out;
    for (; n > 0; n = (n - 1) / 26)
        out.prepend(QChar('a' + (n - 1) % 26));
    return out;
}
} // namespace

// Every kind except Bullet gets a trailing dot: UpperRoman with n = 4 gives "IV.".
QString RVRtfLists::markerText(RVListStyle::Kind kind, int n)
{
    switch (kind) {
    case RVListStyle::Bullet: return QString(QChar(0x2022));
    case RVListStyle::Decimal: return QString::number(n) + '.';
    case RVListStyle::LowerAlpha: return alpha(n) + '.';
    case RVListStyle::UpperAlpha: return alpha(n).toUpper() + '.';
    case RVListStyle::LowerRoman: return roman(n) + '.';
    case RVListStyle::UpperRoman: return roman(n).toUpper() + '.';
    }
    return {};
}

// For example, an item at level 0 of style 3 opens list 0. The next item at level 1 of style 5
// finds m_open[0] = 0, where level 1 is still -1, so it joins list 0.
int RVRtfLists::listFor(int listNo, int level)
{
    // Under the item above at a shallower level, in its list, unless another
    // style already holds this level there.
    for (int above = level - 1; above >= 0; --above)
        if (const int at = m_open[above]; at >= 0) {
            if (const int held = m_lists[at].styles[level]; held < 0 || held == listNo)
                return at;
            break;
        }
    // With no open item above, or a clash there, the first list that already uses this style at
    // this level is reused.
    for (qsizetype i = 0; i < m_lists.size(); ++i)
        if (m_lists[i].styles[level] == listNo)
            return int(i);
    // A new list has no style and a zero count at every level.
    List fresh;
    fresh.styles.fill(-1);
    fresh.counts.fill(0);
    m_lists.append(fresh);
    return int(m_lists.size()) - 1;
}

RVRtfLists::Item RVRtfLists::add(int listNo, int level)
{
    // Levels outside 0..8 are held to the nine levels that a list has.
    level = std::clamp(level, 0, 8);
    const int at = listFor(listNo, level);
    List &list = m_lists[at];
    // The level's style becomes listNo even when it was unset before, which fixes it for later
    // listFor() lookups.
    list.styles[level] = listNo;
    // The view ends every deeper list at an item, whichever list it is in.
    for (List &l : m_lists)
        std::fill(l.counts.begin() + level + 1, l.counts.end(), 0);
    // Deeper levels are no longer open, so the next deeper item cannot join through a stale entry.
    std::fill(m_open.begin() + level + 1, m_open.end(), -1);
    m_open[level] = at;
    const RVListStyle &style = m_style.listStyles()[listNo];
    // The override number is the list's index plus one. The count is read and then advanced: with
    // startFrom 1, the third item at a level is numbered 3.
    return {at + 1, level, markerText(style.kind, style.startFrom + list.counts[level]++)};
}

// List ids and \ls numbers are both the list's index plus one, which is what Item::override
// returns.
QByteArray RVRtfLists::tables() const
{
    if (m_lists.isEmpty())
        return {};
    QByteArray out = "{\\*\\listtable";
    for (qsizetype i = 0; i < m_lists.size(); ++i) {
        const QByteArray id = QByteArray::number(i + 1);
        out += "\n{\\list\\listtemplateid" + id + "\\listsimple0";
        // Levels no paragraph uses take the style of the nearest level above that one does.
        RVListStyle l;
        // Levels before the first used one take that first style. Later unused levels keep the
        // last style seen above them.
        if (const auto first = std::find_if(m_lists[i].styles.cbegin(), m_lists[i].styles.cend(), [](int s) { return s >= 0; });
            first != m_lists[i].styles.cend())
            l = m_style.listStyles()[*first];
        for (int level = 0; level < 9; ++level) {
            if (const int s = m_lists[i].styles[level]; s >= 0)
                l = m_style.listStyles()[s];
            out += "\n{\\listlevel\\levelnfc" + QByteArray::number(levelNfc(l.kind)) + "\\leveljc0\\levelfollow0\\levelstartat"
                + QByteArray::number(l.startFrom);
            if (l.kind == RVListStyle::Bullet)
                out += "{\\leveltext\\'01\\u8226\\'95;}{\\levelnumbers;}";
            else
                out += "{\\leveltext\\'02\\'" + QByteArray::number(level, 16).rightJustified(2, '0') + ".;}{\\levelnumbers\\'01;}";
            // The first line hangs back by the marker's room, and each level indents one more
            // step: level 1 gives \fi-360\li1200.
            out += "\\fi-" + QByteArray::number(kMarkerTwips) + "\\li" + QByteArray::number((level + 1) * kIndentTwips) + "}";
        }
        out += "\\listid" + id + "}";
    }
    // Each list gets exactly one override, with no level overrides.
    out += "}\n{\\*\\listoverridetable";
    for (qsizetype i = 0; i < m_lists.size(); ++i) {
        const QByteArray id = QByteArray::number(i + 1);
        out += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}";
    }
    out += "}\n";
    return out;
}
