#pragma once

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;
class QTextBlock;
class QTextDocument;
class QTextLayout;
class QTextTable;
class QTextTableCell;

// Cuts the continuous layout of a QTextDocument laid out without pages (a text
// width and no page height) into pages of a given text height.
//
// Qt's own paged layout lays out again every paragraph that crosses a page
// boundary and every table after an edit, so a typed key cost time in
// proportion to the pages after the caret. Without pages only the edited
// paragraph is laid out again; the page breaks are found here, lazily, only as
// far as a page is asked for, and after an edit only from the edited part on.
//
// A page ends before the first line (or table row) that does not fit whole, or
// before a paragraph that asks for a new page; a line or row taller than a page
// is cut at the page's height. The footnotes of the marks on a page take room
// at its foot, the endnotes after the text of the last page.
class RVPageFlow
{
public:
    // The notes the pages make room for. Heights and offsets are in pixels: an
    // offset into a note counts from its top, one into the endnotes from the top
    // of all of them, the gap above the first included.
    class Notes
    {
    public:
        virtual ~Notes() = default;
        struct Footnote {
            double markTop;    // the top of the line that holds the mark
            double markBottom; // and its bottom
            double height;     // the note as drawn at the page's foot
            int position;      // the mark's
        };
        // The footnotes of doc whose marks lie at positions [from, to).
        virtual QList<Footnote> footnotes(QTextDocument *doc, int from, int to) = 0;
        // How much of the last `carried` pixels of the footnotes marked before
        // position, drawn one after the other, fits in room: up to the last whole
        // line that fits; none when none does, unless `cut`, which cuts a line
        // too tall for the room.
        virtual double fitFootnotes(QTextDocument *doc, int position, double carried, double room, bool cut) = 0;
        // The room doc's endnotes take after the text, 0 when there are none.
        virtual double endnotesHeight(QTextDocument *doc) = 0;
        // fit for the endnotes, all of them one after the other.
        virtual double fitEndnotes(QTextDocument *doc, double from, double room, bool cut) = 0;
        // Between the text and the first footnote: the separator rule.
        static constexpr double kSeparator = 8;
    };
    // What of the notes is left to draw when a page starts: the rest of a
    // footnote that began on an earlier page, and how much of the endnotes the
    // pages before drew.
    struct Foot {
        double carried = 0;
        double endnotesDone = 0;
        bool operator==(const Foot &) const = default;
    };
    // notes must outlive the flow's use of it; nullptr: no room for notes.
    void setNotes(Notes *notes) { m_notes = notes; }

    // Makes doc one continuous column of the given width (document pixels),
    // with no margin above or below, as the flow expects it.
    static void layOutColumn(QTextDocument *doc, double width);

    // doc must stay alive while pages are asked for; height is the text height
    // of a page (the page without its top and bottom margins).
    void reset(QTextDocument *doc, double height);
    // The layout changed between top and bottom (document pixels); a bottom of
    // kMoved or more says that everything after top may have moved.
    void changed(double top, double bottom);
    static constexpr double kMoved = 1e8;
    // The text changed (QTextDocument::contentsChange), before the layout says
    // what moved: the tops of the elements after the change are then moved
    // instead of read again.
    void textChanged(int from, int removed, int added);
    double pageHeight() const { return m_height; }

    // Pages from 0. Each computes only the breaks it needs.
    double pageStart(int page);
    // Where page's text ends: the next page's start, or less when the next page
    // starts after a gap (its first line's space above).
    double pageEnd(int page);
    int pageAt(double y);
    // Counts the pages, finding every break; cheap once done.
    int pageCount();
    // The pages known so far and whether they reach the end of the document.
    int knownPages() const { return int(m_starts.size()); }
    bool isComplete() const { return m_complete; }

    // The positions of the text laid out between start and end (end < 0: to the
    // document's end): within a paragraph only its lines that reach below start
    // and begin above end, so a paragraph of many pages is not walked whole
    // for each of them.
    std::pair<int, int> textRange(double start, double end);

    // Whether page starts at a paragraph that asks for a new page.
    bool startsAtBreak(int page);
    // The notes left to draw when page starts; past the last page, none left.
    Foot footAt(int page);
    // The first position of the text laid out at or below y.
    int firstPosition(double y);

    // The text of page, drawn with its first line at the painter's origin.
    QRectF pageClip(int page);
    // Draws page's text with its first line `top` pixels below the painter's
    // origin, clipped to the page's text; ctx.clip is set to pageClip(page), or
    // to its part inside dirty (device coordinates) when that is given: empty
    // when nothing of the text is there, and then nothing is drawn.
    void paintPage(QPainter &painter, int page, double top, QAbstractTextDocumentLayout::PaintContext &ctx,
                   const QRect &dirty = {});
    // Page (from 0) as printed: its text on a sheet of the paper's size at the
    // painter's origin, below a top margin of `top`; a column wider than the
    // paper (a web layout) is shrunk to fit.
    void paintSheet(QPainter &painter, int page, const QSizeF &paper, double top);

    // Draws the part of doc's layout whose lines start in slice (document
    // coordinates), the painter clipped to ctx.clip: the rest of a line cut at
    // the slice's top too, but no line drawn in full above or below it.
    static void paintSlice(QPainter &painter, QTextDocument *doc, const QRectF &slice,
                           const QAbstractTextDocumentLayout::PaintContext &ctx);
    // Draws the lines of a text layout placed at `at` that start in clip, and a
    // line taller than clip cut at its top; a line whose baseline lies outside
    // clip is drawn as repeated text (RVPdfText::RepeatedText).
    static void paintLines(QPainter &painter, const QTextLayout *layout, const QPointF &at, const QRectF &clip,
                           const QColor &text);

    // Whether the layout has reached the end of the document. While it has not,
    // it is laid out lazily, as far as it is asked for.
    static bool laidOutWhole(const QTextDocument *doc);
    // The first block of the top-level element (a paragraph, or a table of the
    // root frame) at y: the last one whose top is at or above y.
    static QTextBlock elementAt(QTextDocument *doc, double y);
    // Calls visit for each block of the top-level elements from the one at top
    // to the last one that starts at or above bottom.
    static void forEachBlock(QTextDocument *doc, double top, double bottom,
                             const std::function<void(const QTextBlock &)> &visit);
    // The top of the top-level element that holds block.
    static double elementTop(QTextDocument *doc, const QTextBlock &block);
    // The position just after the top-level element that holds block.
    static int elementEnd(QTextDocument *doc, const QTextBlock &block);

private:
    // The start of the page after the one starting at start with foot left to
    // draw, < 0 at the end of the document; *forced: the page after it starts at
    // a paragraph that asks for a new page; *after: the notes left then.
    double nextBreak(double start, const Foot &foot, bool *forced, Foot *after);
    // The page's text ends above its own footnotes, or a page of notes only.
    double breakWithNotes(double start, double height, bool separated, bool *forced, double *carried);
    // The break after start with the page's text ending above limit; *cut: no
    // whole line fits, the break cuts one at limit.
    double breakBefore(double start, double limit, bool *forced, bool *cut);
    // The footnotes whose marks lie on the lines between start and end (< 0: the
    // end of the document), by their marks' tops.
    QList<Notes::Footnote> footnotesIn(double start, double end);
    double breakAboveNotes(double start, const QList<Notes::Footnote> &notes, double plain, double height,
                           bool separated, bool *forced, double *carried);
    // The page ends after the line of mark k and its note (with those of the
    // marks after it on the line) goes on over the next page; < -1 when not
    // even its first line fits.
    double splitNote(double start, const QList<Notes::Footnote> &notes, qsizetype k, double height, bool separated,
                     bool cut, bool *forced, double *carried);
    double forcedBreak(double start, double limit);
    // Element tops by block number, kept so that finding a page's elements
    // costs no walk over the layout: valid while the layout is whole.
    bool haveTops();
    void readTop(const QTextBlock &block, int i);
    void applyPending();
    QTextBlock elementAtTop(double y) const;
    double breakIn(const QTextBlock &block, double limit) const;
    double breakIn(QTextTable *table, double limit) const;
    double breakIn(const QTextTableCell &cell, double limit) const;
    bool extend();
    void findEndAgain();

    QTextDocument *m_doc = nullptr;
    double m_height = 1;
    QList<double> m_starts;
    QList<bool> m_forced; // per page: starts at a paragraph that asks for a new page
    QList<Foot> m_feet;   // per page: the notes left to draw when it starts
    bool m_complete = false;
    QList<double> m_tops; // by block number: the top of its top-level element
    QList<bool> m_breaks; // by block number: a top-level paragraph that asks for a new page
    struct Change {
        int from, removed, added;
    };
    QList<Change> m_pending;
    Notes *m_notes = nullptr;
    double m_endnotes = 0; // the endnotes' room when the last page was found
};
