#pragma once

#include "platform/richview/RVItem.h"
#include "platform/richview/RVLimits.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class RVDocument;

// The stored body of a document: our own binary format, versioned and
// deterministic (the same document always gives the same bytes).
//
// Layout, all integers little-endian, "str" = u32 byte length + UTF-8 bytes,
// "color" = u32 ARGB with 0 for "none":
//   magic    8 bytes "VMRVBODY"
//   version  u16 (kVersion); a newer version than ours does not load, older
//            ones load with defaults for what they lack (marked "v2", "v3" below)
//   chunks   until the end: id (4 bytes), u32 payload length, payload;
//            unknown ids are skipped, so later versions can add chunks
//     "PAGE" i32 width, height, left, top, right, bottom margin (twips)
//     "PGHF" i32 header distance, footer distance (twips)
//     "TSTY" u32 base count, u32 count, per text style:
//            str name, str font family, i32 size in 1/100 pt,
//            u8 flags (1 bold, 2 italic, 4 underline, 8 strike-out, 16 jump),
//            color text, color background,
//            v2: u8 flags (1 hidden, 2 protected, v4: 4 small caps, 8 double
//            underline), u8 vertical (0 normal,
//            1 subscript, 2 superscript), i32 character spacing (twips),
//            i32 baseline offset (percent)
//     "PSTY" u32 base count, u32 count, per paragraph style:
//            str name, u32 alignment flags, i32 left, first, right indent,
//            space before, space after (twips),
//            v2: i32 line spacing (percent), u8 flags (1 keep lines together),
//            color background, i32 border width, color border, i32 border
//            padding (twips), i32 list style (-1 none), i32 list level,
//            v3: u32 tab stop count, per stop: i32 position (twips), u8
//            alignment (RVTabStop::Align),
//            v4: u8 line rule (RVParaStyle::LineRule), i32 line height (twips)
//     "LSTY" v2: u32 count, per list: u8 kind, i32 indent (twips), i32 start
//     "BACK" v2: color of the pages (only when set)
//     "HEAD", "FOOT" v2: header and footer item lists (only when not empty)
//     "ITEM" one item list (below)
//   item list: u32 count, per item:
//     u8 kind (RVItemKind), u8 flags (1 new paragraph, 2 tag, 4 checkpoint,
//     8 checkpoint raises events, 16 name, 32 page break before, v4: 64 field),
//     i32 paragraph style, [str tag], [str checkpoint name, str checkpoint tag],
//     [str name], [v4: u8 field (RVField)], then by kind:
//       text    i32 text style, str text
//       picture str format, i32 width, i32 height, u32 length + the original bytes,
//               v2: u8 vertical alignment (RVVAlign)
//       bullet  i32 image index
//       break   i32 width, color
//       table   i32 rows, cols, border width, cell padding, v2: color border;
//               per cell, row by row: i32 best width, color,
//               v2: i32 row span, column span (0 0: covered by a merged cell),
//               u8 vertical alignment (0 top, 1 middle, 2 bottom), i32 rotation,
//               u8 border sides (RVCellSide), v4: i32 border width (-1 the
//               table's), color border (none: the table's); v5: u8 0, or 4
//               and each side's own line (left, top, right, bottom: i32 width,
//               -1 the cell's; color, none the cell's); then its item list
//       note    v2: u8 endnote, i32 text style of the mark, item list (no notes in it)
namespace RVBodyFormat {
constexpr quint16 kVersion = 5;
// Declared sizes beyond these are hostile or broken, never a real document.
constexpr int kMaxPictureSide = RVLimits::kMaxPictureSide; // shown size, pixels
constexpr qint64 kMaxTableCells = RVLimits::kMaxTableCells;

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
// One item list alone (u16 version, then the list), for notes kept in the view.
QByteArray saveItems(const RVItemList &items);
bool loadItems(const QByteArray &bytes, RVItemList &items);
// True when the bytes start like a body of ours.
bool isBody(const QByteArray &bytes);

// The texts of a body's items looked through as stored, without building a
// document: far cheaper than load() where most bodies are only to be looked
// through. A run is the joined text of text items that stand next to each
// other in one paragraph; any other item and a new paragraph end it; the
// cells of a table give their own runs, cell by cell, where the table
// stands; a note's text, the header and the footer give none.
class TextRuns
{
public:
    // One run as the scan meets it.
    class Run
    {
    public:
        // The items' texts as stored (UTF-8), joined.
        QByteArrayView bytes() const { return m_bytes; }
        // The run's text: each item's bytes decoded as load() decodes them,
        // joined; decoded when first asked for.
        const QString &text() const;

    private:
        friend class TextRuns;
        void clear();
        QByteArray m_bytes;
        std::vector<qsizetype> m_ends; // where each item's bytes end
        mutable QString m_text;
        mutable bool m_decoded = false;
    };

    // Calls visit(run) for each run in order; visit returns false to stop.
    // True when every item list the body holds was read whole and sound and
    // visit never stopped: the runs given are then all the texts load()
    // would give as items (with several item chunks, each one's in turn).
    // False after any fault, where load() may keep only part of the items.
    bool scan(const QByteArray &body, const std::function<bool(const Run &run)> &visit);

private:
    class Walk;
    Run m_run; // its room is kept from body to body
};
} // namespace RVBodyFormat
