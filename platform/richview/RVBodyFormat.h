#pragma once

#include <QByteArray>

class RVDocument;

// The stored body of a document: our own binary format, versioned and
// deterministic (the same document always gives the same bytes).
//
// Layout, all integers little-endian, "str" = u32 byte length + UTF-8 bytes,
// "color" = u32 ARGB with 0 for "none":
//   magic    8 bytes "VMRVBODY"
//   version  u16 (kVersion); a newer version than ours does not load
//   chunks   until the end: id (4 bytes), u32 payload length, payload;
//            unknown ids are skipped, so later versions can add chunks
//     "PAGE" i32 width, height, left, top, right, bottom margin (twips)
//     "TSTY" u32 base count, u32 count, per text style:
//            str name, str font family, i32 size in 1/100 pt,
//            u8 flags (1 bold, 2 italic, 4 underline, 8 strike-out, 16 jump),
//            color text, color background
//     "PSTY" u32 base count, u32 count, per paragraph style:
//            str name, u32 alignment flags, i32 left, first, right indent,
//            space before, space after (twips)
//     "ITEM" one item list (below)
//   item list: u32 count, per item:
//     u8 kind (RVItemKind), u8 flags (1 new paragraph, 2 tag, 4 checkpoint,
//     8 checkpoint raises events, 16 name), i32 paragraph style,
//     [str tag], [str checkpoint name, str checkpoint tag], [str name], then by kind:
//       text    i32 text style, str text
//       picture str format, i32 width, i32 height, u32 length + the original bytes
//       bullet  i32 image index
//       break   i32 width, color
//       table   i32 rows, cols, border width, cell padding; per cell, row by row:
//               i32 best width, color, item list
namespace RVBodyFormat {
constexpr quint16 kVersion = 1;
// Declared sizes beyond these are hostile or broken, never a real document.
constexpr int kMaxPictureSide = 10000; // shown size, pixels
constexpr qint64 kMaxTableCells = 1000000;

enum class LoadStatus {
    Loaded,    // the whole body
    NotABody,  // empty, foreign or of a newer version: nothing loaded
    Damaged,   // cut short or inconsistent: the items before the fault are loaded
    Oversized, // loaded whole, but declared sizes beyond the limits were cut down
};

QByteArray save(const RVDocument &doc);
// Fills doc (style sheet, page setup, items) as far as the body is sound.
// On NotABody doc is to be discarded.
LoadStatus load(const QByteArray &body, RVDocument &doc);
// True when the bytes start like a body of ours.
bool isBody(const QByteArray &bytes);
} // namespace RVBodyFormat
