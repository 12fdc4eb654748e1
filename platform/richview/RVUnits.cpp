/*
 * Converts lengths between the editor's units and twips: each unit maps to its twips per one of
 * it, and both directions multiply or divide by that factor.
 */
#include "platform/richview/RVUnits.h"

namespace RVUnits {

double twipsPerUnit(RVUnit unit)
{
    switch (unit) {
    case RVUnit::Inches: return kTwipsPerInch;
    case RVUnit::Centimeters: return kTwipsPerInch / 2.54;
    case RVUnit::Millimeters: return kTwipsPerInch / 25.4;
    // A pica is a sixth of an inch: 1440 / 6 = 240 twips.
    case RVUnit::Picas: return 240.0;
    case RVUnit::Pixels: return kTwipsPerPixel;
    case RVUnit::Points: return 20.0;
    case RVUnit::Twips: return 1.0;
    }
    // Only a value outside the enum gets here; a factor of 1 treats it as twips and keeps
    // fromTwips from dividing by zero.
    return 1.0;
}

double toTwips(double value, RVUnit unit) { return value * twipsPerUnit(unit); }

double fromTwips(double twips, RVUnit unit) { return twips / twipsPerUnit(unit); }

} // namespace RVUnits
