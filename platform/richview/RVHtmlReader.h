#pragma once

#include <QString>

class RVDocument;

// Reads HTML as other programs put it on the clipboard: text with its fonts,
// sizes, bold, italic, underline, strike-out, colours and links; paragraphs
// with alignment, indents and spacing; bulleted and numbered lists; tables
// (merged cells included); rules; pictures given inline as data: addresses.
// Nothing is ever fetched: pictures at any other address are left out.
namespace RVHtmlReader {
// Input beyond these is refused (read returns false), never half read.
constexpr qsizetype kMaxChars = 8 * 1024 * 1024;
constexpr int kMaxCells = 100000;          // table cells in all
constexpr qint64 kMaxPictureBytes = 32 * 1024 * 1024; // data: pictures in all

// Fills doc (cleared first; its style sheet is the base, styles the HTML needs
// are found in it or appended). False when the input is beyond the limits.
bool read(const QString &html, RVDocument &doc);
} // namespace RVHtmlReader
