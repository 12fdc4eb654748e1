#pragma once

#include "platform/richview/RVLimits.h"
#include "platform/richview/RVStyle.h"

#include <QList>
#include <QSet>
#include <QString>

// The distinct fonts (family, size, weight, slant) of a sheet's text styles,
// kept within RVLimits::kMaxFontFaces: the layout makes a font engine for each,
// and thousands of them cost the window seconds in Qt's font cache. A font
// beyond is drawn as the nearest one kept: the same family, weight and slant
// first, then the nearest size.
class RVFontFaces
{
public:
    // Learns the fonts of the sheet's styles not seen yet (a sheet only grows).
    void learn(const RVStyle &sheet);
    void learn(const RVTextStyle &style);
    // Gives style the nearest kept font when its own is new and no room is
    // left, else keeps it (the next learn() counts it); true when changed.
    bool fit(RVTextStyle &style) const;

private:
    struct Face {
        QString family; // as first spelt
        QString folded;
        double sizePt;
        bool bold, italic;
    };
    static QString keyOf(const RVTextStyle &style);

    QSet<QString> m_known;
    QList<Face> m_faces;
    qsizetype m_seen = 0;
};

// The style number a reader gives a format: the sheet's style of that format,
// or a new one while the sheet holds fewer than RVLimits allows (its font
// fitted to the faces kept, see RVFontFaces); beyond that the fallback
// (paragraphs: style 0). Either cut is counted as a format dropped.
int limitedTextStyle(RVStyle &sheet, const RVTextStyle &style, int fallback, RVCuts &cuts, RVFontFaces &faces);
int limitedParaStyle(RVStyle &sheet, const RVParaStyle &style, RVCuts &cuts);
// A stored sheet: styles whose fonts go beyond the faces kept get the nearest
// kept font; returns how many changed.
int limitFontFaces(RVStyle &sheet);
// A stored body just read, within the limits a reader keeps to: long
// paragraphs split, wide tables merged, fonts fitted; returns what was cut.
RVCuts limitStoredBody(RVItemList &items, RVStyle &sheet);
