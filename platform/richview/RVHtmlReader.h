#pragma once

#include <QString>

#include <stop_token>

class RVDocument;
struct RVCuts;

// Reads HTML as other programs put it on the clipboard: text with its fonts,
// sizes, bold, italic, underline, strike-out, colours and links; paragraphs
// with alignment, indents and spacing; bulleted and numbered lists; tables
// (merged cells included); rules; pictures given inline as data: addresses.
// Nothing is ever fetched: pictures at any other address are left out.
namespace RVHtmlReader {
// Input longer than this is refused (read returns false), never half read.
constexpr qsizetype kMaxChars = 8 * 1024 * 1024;
// data: pictures in all; those beyond are left out.
constexpr qint64 kMaxPictureBytes = 32 * 1024 * 1024;

// Fills doc (cleared first; its style sheet is the base, styles the HTML needs
// are found in it or appended). False when the input is too long. Structure
// beyond the editor's limits (RVHtmlSanitizer, RVLimits) is cut down before
// anything is built; *cuts says what. A stop asked for through stop ends the
// reading between its stages, as a failure.
bool read(const QString &html, RVDocument &doc, RVCuts *cuts = nullptr, std::stop_token stop = {});
} // namespace RVHtmlReader
