/*
 * Keeps a style sheet within RVLimits while a reader adds formats to it. RVFontFaces collects each
 * distinct font (case-folded family, size, bold, italic) of the sheet's text styles; once
 * RVLimits::kMaxFontFaces are collected, fit() turns any new font into the nearest collected one.
 * limitedTextStyle and limitedParaStyle reuse a matching style first, append while the sheet has
 * room, and otherwise return a fallback, counting each cut in RVCuts. limitFontFaces applies the
 * same font fitting to a sheet already stored.
 */
#include "platform/richview/RVStyleLimits.h"

#include <cmath>
#include <limits>
#include <utility>

QString RVFontFaces::keyOf(const RVTextStyle &style)
{
    // Case-folded, so families spelt with different case share one face; the size and the two
    // flags follow the family.
    return style.fontFamily.toCaseFolded() + u'\x1f' + QString::number(style.sizePt) + (style.bold ? u'b' : u'-')
        + (style.italic ? u'i' : u'-');
}

void RVFontFaces::learn(const RVTextStyle &style)
{
    const QString key = keyOf(style);
    if (m_known.contains(key))
        return;
    m_known.insert(key);
    m_faces.append({style.fontFamily, style.fontFamily.toCaseFolded(), style.sizePt, style.bold, style.italic});
}

void RVFontFaces::learn(const RVStyle &sheet)
{
    const QList<RVTextStyle> &styles = sheet.textStyles();
    // m_seen stays between calls, so each call learns only the styles appended since the last one.
    for (; m_seen < styles.size(); ++m_seen)
        learn(styles[m_seen]);
}

bool RVFontFaces::fit(RVTextStyle &style) const
{
    // Nothing changes while faces are still free or when this font is already kept.
    if (m_faces.size() < RVLimits::kMaxFontFaces || m_known.contains(keyOf(style)))
        return false;
    const QString family = style.fontFamily.toCaseFolded();
    const Face *best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const Face &f : m_faces) {
        // A family mismatch outweighs any weight or slant mismatch, and those outweigh any
        // ordinary size gap: for Arial 11 bold, a kept Arial 12 regular scores 100001 and a kept
        // Times 11 bold scores 10000000, so the Arial face wins.
        const double distance = (f.folded != family ? 1e7 : 0) + (f.bold != style.bold ? 1e5 : 0)
            + (f.italic != style.italic ? 1e5 : 0) + std::abs(f.sizePt - style.sizePt);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &f;
        }
    }
    if (!best)
        return false;
    // The family is replaced only when it differs after folding, so the style keeps its own
    // spelling otherwise.
    if (best->folded != family)
        style.fontFamily = best->family;
    style.sizePt = best->sizePt;
    style.bold = best->bold;
    style.italic = best->italic;
    return true;
}

int limitedTextStyle(RVStyle &sheet, const RVTextStyle &style, int fallback, RVCuts &cuts, RVFontFaces &faces)
{
    const int found = sheet.findTextStyle(style);
    if (found >= 0)
        return found;
    if (std::as_const(sheet).textStyles().size() >= RVLimits::kMaxTextStyles) {
        ++cuts.formatsDropped;
        return fallback;
    }
    faces.learn(sheet);
    RVTextStyle fitted = style;
    if (!faces.fit(fitted))
        return sheet.findOrAddTextStyle(style);
    ++cuts.formatsDropped;
    // The fitted style may now match an existing style. If not, its font is already kept, so the
    // next fit() returns false and it is appended: the recursion goes one level deep.
    return limitedTextStyle(sheet, fitted, fallback, cuts, faces);
}

int limitedParaStyle(RVStyle &sheet, const RVParaStyle &style, RVCuts &cuts)
{
    const int found = sheet.findParaStyle(style);
    if (found >= 0)
        return found;
    if (std::as_const(sheet).paraStyles().size() < RVLimits::kMaxParaStyles)
        return sheet.findOrAddParaStyle(style);
    ++cuts.formatsDropped;
    return 0;
}

int limitFontFaces(RVStyle &sheet)
{
    RVFontFaces faces;
    int changed = 0;
    // Fitting before learning means a style beyond the limit learns only a face that is already
    // kept, so the count never grows past the limit.
    for (RVTextStyle &style : sheet.textStyles()) {
        if (faces.fit(style))
            ++changed;
        faces.learn(style);
    }
    return changed;
}

RVCuts limitStoredBody(RVItemList &items, RVStyle &sheet)
{
    RVCuts cuts;
    // Merged cells join paragraphs: split after.
    cuts.columnsMerged = RVLimits::mergeWideTables(items);
    cuts.paragraphsSplit = RVLimits::splitLongParagraphs(items);
    // Here formatsDropped counts the styles whose font was changed.
    cuts.formatsDropped = limitFontFaces(sheet);
    return cuts;
}
