#pragma once

#include <QByteArray>

class RVDocument;

// Writes a document as RTF that other word processors read: text with its fonts,
// sizes, colours and styles, paragraphs with alignment, indents and spacing,
// tables (merged cells as wide or vertically merged cells), pictures (PNG or
// JPEG), hyperlinks as HYPERLINK fields, checkpoints as bookmarks, horizontal
// rules as bordered empty paragraphs, notes, header and footer, page setup.
//
// The document's own body travels along in a private destination that other
// programs skip; RVRtfReader takes it instead of the visible text only while the
// two still hold the same text, so nothing of ours is lost in a round trip.
namespace RVRtfWriter {
QByteArray write(const RVDocument &doc);
} // namespace RVRtfWriter
