#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QString>

// Widths of many short texts in one font, as Qt's layout gives them, for
// measuring the cells of a big table without shaping each text word by word:
// plain text takes its kerned glyph advances straight from the font, and a
// text met before is not measured again. Text the font alone cannot show as
// it stands (other fonts for missing letters, joined scripts, marks, tabs,
// spacing) is measured by Qt's full shaping.
class RVTextWidths
{
public:
    struct Width {
        double whole = 0;      // the text on one line
        double widestWord = 0; // its widest run between spaces
    };

    explicit RVTextWidths(const QFont &font);

    Width of(const QString &text);

private:
    bool plainGlyphs(const QString &text, QVarLengthArray<quint32, 64> &glyphs) const;
    double advance(const quint32 *glyphs, int count) const;
    Width shaped(const QString &text) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    QRawFont m_raw;
    bool m_fast;
    QHash<QString, Width> m_known;
};
