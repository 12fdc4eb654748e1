#pragma once

#include <QString>

// Measuring units of the editor, in the order of the units list; twips are the
// unit the program keeps values in. Pixels are 1/96 inch.
enum class RVUnit { Inches = 0, Centimeters, Millimeters, Picas, Pixels, Points, Twips };

namespace RVUnits {
constexpr double kTwipsPerInch = 1440.0;
constexpr double kPixelsPerInch = 96.0;
constexpr double kTwipsPerPixel = kTwipsPerInch / kPixelsPerInch;

double twipsPerUnit(RVUnit unit);
double toTwips(double value, RVUnit unit);
double fromTwips(double twips, RVUnit unit);
inline double twipsToPixels(double twips) { return twips / kTwipsPerPixel; }
inline double pixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }
} // namespace RVUnits
