#pragma once

#include <QByteArray>

// Qt's PDF writer embeds only the glyphs a font uses and names the font's
// descriptor as a subset ("ABCDEF+Name"), but leaves the font's own /BaseFont
// without that tag: readers then take the font for a whole one, and some
// refuse to copy text from it. This gives every /BaseFont its descriptor's
// tag and moves the cross-reference offsets to match.
namespace RVPdfFonts {
// The PDF with tagged font names; the input as it is when it is not a PDF
// with a plain cross-reference table, as Qt writes it.
QByteArray tagSubsets(const QByteArray &pdf);
} // namespace RVPdfFonts
