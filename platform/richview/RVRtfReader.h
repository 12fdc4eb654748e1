#pragma once

#include <QByteArray>
#include <QString>

#include <stop_token>

class RVDocument;
struct RVCuts;

// Reads RTF into a document: text with bold, italic, underline, strike-out,
// fonts, sizes and colours; paragraphs with alignment, indents and spacing;
// tables (merged cells included), PNG and JPEG pictures, HYPERLINK fields as
// hyperlinks, bookmarks as checkpoints, bordered empty paragraphs as rules,
// page size and margins. Other destinations (headers, notes, lists' own texts,
// objects without a picture) are skipped.
//
// A file written by RVRtfWriter whose visible text is still that of the body it
// carries loads that body, so the round trip keeps everything.
namespace RVRtfReader {
// Fills doc (cleared first, style sheet kept as the base) and returns true; on a
// file that is not RTF or ends before its last group closes returns false with
// a reason in *error, and doc is to be discarded. What goes beyond the editor's
// limits (RVLimits) is cut down as it is read; *cuts says what. A stop asked
// for through stop ends the reading soon, as a failure.
bool read(const QByteArray &rtf, RVDocument &doc, QString *error = nullptr, RVCuts *cuts = nullptr,
          std::stop_token stop = {});
} // namespace RVRtfReader
