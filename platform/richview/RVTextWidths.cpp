#include "platform/richview/RVTextWidths.h"

#include <QStringView>
#include <QVarLengthArray>

namespace {
// Measured texts kept per font: enough for the repeated values of a table's
// sampled rows, bounded for one of distinct long texts.
constexpr qsizetype kKnownMax = 50000;

// Letters a font draws one glyph per character, without shaping beyond
// kerning: Latin, Greek, Cyrillic; no controls, soft hyphens or combining marks.
bool plainChar(char16_t c)
{
    return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c < 0x590 && c != 0xad && !(c >= 0x300 && c < 0x370));
}
} // namespace

RVTextWidths::RVTextWidths(const QFont &font)
    : m_font(font), m_metrics(font), m_raw(QRawFont::fromFont(font)),
      m_fast(m_raw.isValid() && font.letterSpacing() == 0 && font.wordSpacing() == 0
             && font.capitalization() == QFont::MixedCase && font.kerning())
{
}

bool RVTextWidths::plainGlyphs(const QString &text, QVarLengthArray<quint32, 64> &glyphs) const
{
    if (!m_fast)
        return false;
    for (const QChar c : text)
        if (!plainChar(c.unicode()))
            return false;
    glyphs.resize(text.size());
    int count = int(glyphs.size());
    if (!m_raw.glyphIndexesForChars(text.constData(), int(text.size()), glyphs.data(), &count) || count != text.size())
        return false;
    for (const quint32 g : glyphs)
        if (g == 0) // not in this font: Qt would take another
            return false;
    return true;
}

double RVTextWidths::advance(const quint32 *glyphs, int count) const
{
    QVarLengthArray<QPointF, 64> advances(count);
    m_raw.advancesForGlyphIndexes(glyphs, advances.data(), count, QRawFont::KernedAdvances);
    double sum = 0;
    for (const QPointF &a : advances)
        sum += a.x();
    return sum;
}

RVTextWidths::Width RVTextWidths::shaped(const QString &text) const
{
    Width w;
    w.whole = m_metrics.horizontalAdvance(text);
    for (const QStringView word : QStringView(text).split(u' ', Qt::SkipEmptyParts))
        w.widestWord = qMax(w.widestWord, m_metrics.horizontalAdvance(word.toString()));
    return w;
}

RVTextWidths::Width RVTextWidths::of(const QString &text)
{
    if (const auto it = m_known.constFind(text); it != m_known.constEnd())
        return *it;
    Width w;
    QVarLengthArray<quint32, 64> glyphs;
    if (plainGlyphs(text, glyphs)) {
        w.whole = advance(glyphs.constData(), int(glyphs.size()));
        // Each word alone, as the text would be shaped word by word.
        for (qsizetype from = 0; from < text.size();) {
            qsizetype end = text.indexOf(u' ', from);
            if (end < 0)
                end = text.size();
            if (end > from)
                w.widestWord = qMax(w.widestWord, advance(glyphs.constData() + from, int(end - from)));
            from = end + 1;
        }
    } else {
        w = shaped(text);
    }
    if (m_known.size() < kKnownMax)
        m_known.insert(text, w);
    return w;
}
