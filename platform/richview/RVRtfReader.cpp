/*
 * Reads an RTF byte stream into an RVDocument in a single pass. run() walks the bytes and keeps a
 * stack of State, one per open group, so a group's formatting and destination end at its '}'.
 * control() splits out control words and parameters for word_(). Plain bytes are decoded in the
 * current code page and collected by text() into runs, which flushRun() and addItem() turn into
 * items of the Build being filled. Headers, footers and notes are built on a Build of their own,
 * stacked on m_outer, and are put in place when their group closes. Table cells collect into rows
 * that closeTable() builds once the table ends. finish() then holds the result to the model's
 * limits, and every value cut is counted in RVCuts.
 */
#include "platform/richview/RVRtfReader.h"

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVLimits.h"
#include "platform/richview/RVRtfLists.h"
#include "platform/richview/RVStyleLimits.h"
#include "platform/richview/RVUnits.h"

#include <QCoreApplication>
#include <QHash>
#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <memory>

namespace RVRtfReader {
namespace {

// run() skips a group that would nest deeper than this, together with everything inside it.
constexpr int kMaxDepth = 500;

// Where the words and text of the current group go. A new group starts with its parent's
// destination because the whole State is copied.
enum class Dest { Normal, Skip, FontTable, FontEntry, ColorTable, Picture, FieldInst, FieldResult, BookmarkStart,
                  OwnBody, ListTable, ListOverrides, Shape, ShapeName, ShapeValue };

// halfPoints 24 is 12 pt. color and back are indices into the color table, and 0 gives the
// default, because color() ignores index 0. operator== lets textStyle() reuse its last answer and
// lets endGroup() end a run when a group changed the format.
struct CharFmt {
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    bool doubleUnderline = false, smallCaps = false;
    int sub = 0; // 1 sub, 2 super
    int color = 0, back = 0;
    bool operator==(const CharFmt &) const = default;
};

// Lengths are in twips. ls 0 means the paragraph is in no list, because listStyle() returns -1 for
// it.
struct ParaFmt {
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slMult = false;
    bool intbl = false;
    bool borderBottom = false;
    int borderWidth = 0, borderColor = 0;
    bool pageBreakBefore = false;
    bool keep = false;
    int ls = 0, ilvl = 0; // list override and level
    QList<RVTabStop> tabs;
    RVTabStop::Align tabAlign = RVTabStop::Left; // of the next \tx
};

// Copied whole into every new group, so anything a group sets is undone when endGroup() pops it.
struct State {
    Dest dest = Dest::Normal;
    CharFmt ch;
    ParaFmt para;
    int uc = 1;
    bool opensLevel = false; // this group holds a header, footer or note
};

// right is the \cellx edge in twips. declared and sides are masks of RVCellSide bits, and
// lineTwips and lineColor are indexed by the side bit's position.
struct CellDef {
    int right = 0;
    bool vmergeFirst = false, vmerge = false;
    bool hmergeFirst = false, hmerge = false;
    int back = 0;
    Qt::Alignment vAlign = Qt::AlignTop;
    int rotation = 0; // of the text: 90 reads upwards, 270 downwards
    quint8 declared = 0, sides = 0; // RVCellSide: sides the file speaks of, and those with a line
    std::array<int, 4> lineTwips{}, lineColor{}; // each side's line, in the order of kCellSides
};

// defs and cells are gathered separately and may differ in count; buildTable() handles the surplus
// on either side.
struct Row {
    QList<CellDef> defs;
    QList<RVItemList> cells;
};

// What is being built on one level: the body, a header or footer, a note.
enum class Level : quint8 { None, Header, Footer, Footnote };

// run, runStyle, runTag, runText and runField hold the text run not yet stored. paraOpen is set
// once an item has started the current paragraph. While inRowCells is set, items go to cellItems
// rather than items.
struct Build {
    Level kind = Level::None;
    bool endnote = false;
    int markStyle = 0; // a note's mark in its paragraph
    RVItemList items;
    bool run = false;
    int runStyle = 0;
    QString runTag, runText;
    RVField runField = RVField::None;
    bool paraOpen = false, paraHasContent = false, pageBreakNext = false;
    QList<CellDef> cellDefs;
    CellDef nextDef;
    int padding = 0;
    bool inRowCells = false;
    RVItemList cellItems;
    QList<RVItemList> rowCells;
    QList<Row> rows;
    QString pendingBookmark;
};

// One list of the list table, levels as they are numbered.
struct ListDef {
    // Matched against the \listid that an override names; levels are kept in the order their
    // \listlevel words came.
    int id = 0;
    struct LevelDef {
        int nfc = 0, startAt = 1;
    };
    QList<LevelDef> levels;
};

// Model limits for what a file may declare, so that whatever is opened can be edited.
constexpr int kMaxHalfPoints = 2 * 1638;
// Twenty-two inches. twipsValue() clamps to it without counting the cut, unlike bounded().
constexpr int kMaxTwips = 22 * 1440;
constexpr int kMaxPictureSide = 10000;
constexpr int kMaxRule = 100; // pixels
int twipsValue(int v) { return std::clamp(v, -kMaxTwips, kMaxTwips); }

// The reverse of the writer's level codes. Any code not listed, bullets included, reads as Bullet;
// listStyle() handles 255 before it gets here.
RVListStyle::Kind listKind(int nfc)
{
    switch (nfc) {
    case 0: return RVListStyle::Decimal;
    case 1: return RVListStyle::UpperRoman;
    case 2: return RVListStyle::LowerRoman;
    case 3: return RVListStyle::UpperAlpha;
    case 4: return RVListStyle::LowerAlpha;
    default: return RVListStyle::Bullet;
    }
}

struct FontInfo {
    QString name;
    int charset = 0;
};

// Font charsets with a fixed code page override the document's \ansicpg. Any other charset uses
// \ansicpg, or 1252 when that is zero or negative.
QString codecForCharset(int charset, int ansicpg)
{
    switch (charset) {
    case 238: return QStringLiteral("windows-1250");
    case 204: return QStringLiteral("windows-1251");
    case 161: return QStringLiteral("windows-1253");
    case 162: return QStringLiteral("windows-1254");
    case 186: return QStringLiteral("windows-1257");
    default: return QStringLiteral("windows-%1").arg(ansicpg > 0 ? ansicpg : 1252);
    }
}

// Used once: run() parses the input and fills the document as it goes.
class Parser
{
public:
    // m_baseStyle is a copy of the document's style before any file style is added. finish() loads
    // the program's own stored body against it.
    Parser(const QByteArray &in, RVDocument &doc, std::stop_token stop)
        : m_in(in), m_doc(doc), m_baseStyle(doc.style()), m_stop(std::move(stop))
    {
    }

    const RVCuts &cuts() const { return m_cuts; }

    // The input must begin with "{\rtf". Parsing ends when the outermost group closes, and any
    // bytes after it are ignored.
    bool run(QString *error)
    {
        if (!m_in.startsWith("{\\rtf"))
            return fail(error, "The file is not an RTF document.");
        m_states.append(State());
        int depth = 0;
        const char *p = m_in.constData();
        const char *end = p + m_in.size();
        for (unsigned steps = 0; p < end; ++steps) {
            // Checks the stop request once every 4096 steps, not on every byte.
            if ((steps & 0xfff) == 0 && m_stop.stop_requested())
                return fail(error, "Reading was stopped.");
            const char c = *p;
            if (c == '{') {
                if (depth >= kMaxDepth) {
                    // Nothing real nests this deep: the group is left out whole.
                    p = skipGroup(p + 1, end);
                    ++m_cuts.partsDropped;
                    continue;
                }
                ++depth;
                // The new group inherits its parent's state, destination included.
                State s = m_states.last();
                s.opensLevel = false; // only the group that opened a level closes it
                m_states.append(s);
                // Lets the first control word of the group see that it opens the group, which is
                // how destinations are recognised.
                m_groupStart = true;
                ++p;
                continue;
            }
            if (c == '}') {
                if (depth == 0)
                    return fail(error, "The RTF file closes more groups than it opens.");
                endGroup();
                --depth;
                ++p;
                // Closing the outermost group ends the document.
                if (depth == 0) {
                    m_closed = true;
                    break;
                }
                continue;
            }
            if (c == '\\') {
                p = control(p + 1, end);
                continue;
            }
            // Line ends in the file are not text in RTF.
            if (c == '\r' || c == '\n') {
                ++p;
                continue;
            }
            m_groupStart = false;
            // Plain bytes up to the next brace, backslash or line end are handed over together, so
            // multi-byte text decodes in one call.
            const char *run = p;
            while (p < end && *p != '{' && *p != '}' && *p != '\\' && *p != '\r' && *p != '\n')
                ++p;
            bytes(run, p);
        }
        // The input ran out while a group was still open.
        if (!m_closed)
            return fail(error, "The RTF file is incomplete: it ends before its last group closes.");
        finish();
        return true;
    }

private:
    static bool fail(QString *error, const char *text)
    {
        if (error)
            *error = QCoreApplication::translate("RVRtfReader", text);
        return false;
    }

    State &st() { return m_states.last(); }

    // After the '{' of a group: past its matching '}' (or the end).
    static const char *skipGroup(const char *p, const char *end)
    {
        // A backslash takes the next byte with it, so an escaped brace such as \{ neither opens
        // nor closes a group.
        for (int open = 1; p < end && open > 0; ++p) {
            if (*p == '\\' && p + 1 < end)
                ++p;
            else if (*p == '{')
                ++open;
            else if (*p == '}')
                --open;
        }
        return p;
    }

    // A number of the file kept within [lo, hi]; the user hears of it when it was not.
    int bounded(int v, int lo, int hi)
    {
        // Values already in range pass through; others are clamped and counted in valuesClamped.
        if (v >= lo && v <= hi)
            return v;
        ++m_cuts.valuesClamped;
        return std::clamp(v, lo, hi);
    }

    static CellDef defaultDef(int right)
    {
        CellDef d;
        d.right = right;
        return d;
    }

    // ---- tokens ----------------------------------------------------------------
    const char *control(const char *p, const char *end)
    {
        // p points just past the backslash.
        if (p >= end)
            return p;
        // Only the first control word after a '{' sees groupStart as true; the flag is cleared for
        // every later one.
        const bool groupStart = m_groupStart;
        m_groupStart = false;
        const char c = *p;
        if (!std::isalpha(uchar(c))) {
            ++p;
            switch (c) {
            // Escaped braces and backslashes go through byte() as literal bytes, so the current
            // destination decides what becomes of them.
            case '\\': case '{': case '}': byte(uchar(c)); break;
            case '~': text(QChar(0xA0)); break;
            case '-': text(QChar(0xAD)); break;
            case '_': text(QChar(0x2011)); break;
            // \'hh is one byte in the current code page. Two bad hex digits are consumed and
            // dropped, and with fewer than two bytes left nothing is consumed.
            case '\'': {
                if (end - p >= 2) {
                    bool ok = false;
                    const int v = QByteArray(p, 2).toInt(&ok, 16);
                    p += 2;
                    if (ok)
                        byte(uchar(v));
                }
                break;
            }
            // \* marks the next word as an optional destination, which is skipped unless it is
            // recognised.
            case '*':
                if (groupStart || st().dest == Dest::Normal)
                    m_starred = true;
                break;
            // A backslash followed by a line end counts as \par.
            case '\n': case '\r': paragraphEnd(); break;
            default: break;
            }
            return p;
        }
        const char *w = p;
        while (p < end && std::isalpha(uchar(*p)))
            ++p;
        const QByteArray word(w, p - w);
        bool hasParam = false;
        int param = 0;
        // The parameter may be negative. Its digits are cut to eleven characters and clamped to
        // int: \fs99999999999999 reads as INT_MAX before \fs bounds it.
        if (p < end && (*p == '-' || std::isdigit(uchar(*p)))) {
            const char *n = p;
            if (*p == '-')
                ++p;
            while (p < end && std::isdigit(uchar(*p)))
                ++p;
            // More digits than an int holds read as its largest value.
            param = int(std::clamp<qint64>(QByteArray(n, p - n).left(11).toLongLong(), INT_MIN, INT_MAX));
            hasParam = true;
        }
        // One space after a control word only delimits it and is not text.
        if (p < end && *p == ' ')
            ++p;
        // \bin skips param raw bytes, at most up to the end of the input; a negative count skips
        // nothing.
        if (word == "bin") {
            // Binary data: skip it whole.
            p += std::min<qsizetype>(std::max(0, param), end - p);
            return p;
        }
        // The \* flag belongs to this word alone and is cleared before dispatch.
        const bool starred = m_starred;
        m_starred = false;
        word_(word, hasParam, param, starred, groupStart);
        return p;
    }

    void word_(const QByteArray &w, bool hasParam, int param, bool starred, bool groupStart)
    {
        State &s = st();
        // Inside a skipped group every word is ignored until its '}'.
        if (s.dest == Dest::Skip)
            return;
        // Shape and list destinations take their words first, so none of those words falls through
        // to formatting below.
        if (shapeWord(s, w, groupStart) || listWord(s, w, hasParam, param, groupStart))
            return;
        // Destinations.
        if (groupStart || starred) {
            if (w == "fonttbl") { s.dest = Dest::FontTable; return; }
            if (w == "listtable") { s.dest = Dest::ListTable; m_listDefs.clear(); return; }
            if (w == "listoverridetable") { s.dest = Dest::ListOverrides; return; }
            if (w == "shpinst") { s.dest = Dest::Shape; return; }
            // A new \shppict clears the flag, so a later \nonshppict or \shprslt is skipped once
            // its picture was taken.
            if (w == "shppict") { m_pictureTaken = false; return; }
            if (w == "nonshppict" || (w == "shprslt" && m_pictureTaken)) { s.dest = Dest::Skip; return; }
            if (w == "shprslt") return;
            if (w == "header" || w == "headerr" || w == "footer" || w == "footerr") {
                const bool header = w.startsWith("header");
                // read() cleared the header and footer, so only the first of each is kept and any
                // later one is skipped.
                if (!(header ? m_doc.header() : m_doc.footer()).isEmpty()) {
                    s.dest = Dest::Skip; // a section's second header: the first one stays
                    return;
                }
                openLevel(s, header ? Level::Header : Level::Footer);
                return;
            }
            if (w == "footnote") { openLevel(s, Level::Footnote); return; }
            if (w == "colortbl") { s.dest = Dest::ColorTable; m_colorDef = {}; m_colorSet = false; return; }
            if (w == "pict") { s.dest = Dest::Picture; m_pict = {}; return; }
            if (w == "fldinst") { s.dest = Dest::FieldInst; m_fieldInst.clear(); return; }
            if (w == "fldrslt") { s.dest = Dest::FieldResult; return; }
            if (w == "bkmkstart") { s.dest = Dest::BookmarkStart; m_bookmark.clear(); return; }
            if (w == "vmrvbody") { s.dest = Dest::OwnBody; m_ownBody.clear(); return; }
            if (w == "field") { m_fieldTarget.clear(); return; }
            if (s.dest == Dest::FontTable && w == "f") { s.dest = Dest::FontEntry; m_fontNo = param; m_fontName.clear(); m_fontCharset = 0; return; }
            static const QList<QByteArray> skipped = {
                "stylesheet", "info", "headerl", "headerf", "footerl",
                "footerf", "pntext", "listtext", "pntxta", "pntxtb", "listtable", "listoverridetable",
                "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping",
                "latentstyles", "datastore", "mmathPr", "objdata", "fldtype", "bkmkend", "annotation",
                "atnid", "atnauthor", "template", "filetbl", "pgdsctbl", "shptxt", "ftnsep", "ftnsepc",
                "aftnsep", "aftnsepc", "ftncn", "aftncn"};
            // Any other starred destination is skipped, as are the listed ones, together with
            // everything inside them.
            if (starred || skipped.contains(w)) {
                s.dest = Dest::Skip;
                return;
            }
        }
        // In the font table only the number and charset are taken from words; the name arrives as
        // bytes in byte().
        if (s.dest == Dest::FontTable || s.dest == Dest::FontEntry) {
            if (w == "f") { s.dest = Dest::FontEntry; m_fontNo = param; m_fontName.clear(); m_fontCharset = 0; }
            else if (w == "fcharset") m_fontCharset = param;
            return;
        }
        if (s.dest == Dest::ColorTable) {
            // Components are stored as given. byte() appends the entry at its ';'.
            if (w == "red") { m_colorDef.setRed(param); m_colorSet = true; }
            else if (w == "green") { m_colorDef.setGreen(param); m_colorSet = true; }
            else if (w == "blue") { m_colorDef.setBlue(param); m_colorSet = true; }
            return;
        }
        // picw and pich are in pixels, picwgoal and pichgoal in twips; addPicture() converts them
        // as such.
        if (s.dest == Dest::Picture) {
            if (w == "pngblip") m_pict.format = "png";
            else if (w == "jpegblip") m_pict.format = "jpeg";
            else if (w == "emfblip") m_pict.other = "EMF";
            else if (w == "wmetafile") m_pict.other = "WMF";
            else if (w == "macpict") m_pict.other = "PICT";
            else if (w == "dibitmap" || w == "wbitmap") m_pict.other = "BMP";
            else if (w == "picw") m_pict.w = param;
            else if (w == "pich") m_pict.h = param;
            else if (w == "picwgoal") m_pict.wGoal = param;
            else if (w == "pichgoal") m_pict.hGoal = param;
            else if (w == "picscalex") m_pict.scaleX = param;
            else if (w == "picscaley") m_pict.scaleY = param;
            return;
        }
        // Document and section.
        RVPageSetup &page = m_doc.pageSetup();
        // A new code page is picked up at once by resetting the decoder for the default charset.
        if (w == "ansicpg") { m_ansiCpg = param; setDecoder(-1); return; }
        if (w == "deff") { m_defaultFont = param; return; }
        if (w == "uc") { s.uc = std::max(0, param); return; }
        if (w == "u") {
            text(QChar(ushort(qint16(param))));
            m_skipBytes = s.uc;
            return;
        }
        // The section's own values (sxn) are the ones its pages use.
        if ((w == "paperw" || w == "pgwsxn") && param > 0) { page.width = param; return; }
        if ((w == "paperh" || w == "pghsxn") && param > 0) { page.height = param; return; }
        if (w == "margl" || w == "marglsxn") { page.leftMargin = param; return; }
        if (w == "margr" || w == "margrsxn") { page.rightMargin = param; return; }
        if (w == "margt" || w == "margtsxn") { page.topMargin = param; return; }
        if (w == "margb" || w == "margbsxn") { page.bottomMargin = param; return; }
        if (w == "headery") { page.headerDistance = param; return; }
        if (w == "footery") { page.footerDistance = param; return; }
        // Characters.
        CharFmt &ch = s.ch;
        // A bare word or a non-zero parameter turns a toggle on, and \b0 turns it off.
        const bool on = !hasParam || param != 0;
        // \plain goes back to defaults but keeps the document's default font and its decoder.
        if (w == "plain") { ch = CharFmt(); ch.font = m_defaultFont; setDecoder(ch.font); return; }
        if (w == "f") { ch.font = param; setDecoder(param); return; }
        // Zero or negative sizes go back to 12 pt; larger ones are bounded and counted.
        if (w == "fs") { ch.halfPoints = param > 0 ? bounded(param, 2, kMaxHalfPoints) : 24; return; }
        if (w == "b") { ch.bold = on; return; }
        if (w == "i") { ch.italic = on; return; }
        if (w == "ul" || w == "uld" || w == "ulw" || w == "uldash" || w == "ulth" || w == "ulwave") {
            ch.underline = on;
            ch.doubleUnderline = false;
            return;
        }
        if (w == "uldb") { ch.underline = ch.doubleUnderline = on; return; }
        if (w == "ulnone") { ch.underline = ch.doubleUnderline = false; return; }
        if (w == "scaps") { ch.smallCaps = on; return; }
        if (w == "strike" || w == "striked") { ch.strike = on; return; }
        if (w == "v") { ch.hidden = on; return; }
        if (w == "sub") { ch.sub = 1; return; }
        if (w == "super") { ch.sub = 2; return; }
        if (w == "nosupersub") { ch.sub = 0; return; }
        if (w == "up") { ch.sub = hasParam && param <= 0 ? 0 : 2; return; } // raised text: superscript
        if (w == "dn") { ch.sub = hasParam && param <= 0 ? 0 : 1; return; }
        if (w == "cf") { ch.color = param; return; }
        if (w == "chcbpat" || w == "highlight" || w == "cb") { ch.back = param; return; }
        // Paragraphs.
        ParaFmt &pf = s.para;
        // \pard resets every paragraph property, list and tabs included.
        if (w == "pard") { const bool keepIntbl = false; pf = ParaFmt(); pf.intbl = keepIntbl; return; }
        if (w == "ql") { pf.align = Qt::AlignLeft; return; }
        if (w == "qc") { pf.align = Qt::AlignHCenter; return; }
        if (w == "qr") { pf.align = Qt::AlignRight; return; }
        if (w == "qj") { pf.align = Qt::AlignJustify; return; }
        if (w == "li") { pf.li = twipsValue(param); return; }
        if (w == "ri") { pf.ri = twipsValue(param); return; }
        if (w == "fi") { pf.fi = twipsValue(param); return; }
        if (w == "sb") { pf.sb = twipsValue(param); return; }
        if (w == "sa") { pf.sa = twipsValue(param); return; }
        if (w == "ls") { pf.ls = param; return; }
        // Levels beyond the nine that a list holds are clamped.
        if (w == "ilvl") { pf.ilvl = std::clamp(param, 0, 8); return; }
        if (w == "chftn") return; // a note's number: the note item is its mark
        // Marks the note as an endnote only inside a footnote level, and clears the flag anywhere
        // else.
        if (w == "ftnalt") { m_b.endnote = m_b.kind == Level::Footnote; return; }
        if (w == "sl") { pf.sl = twipsValue(param); return; }
        // Only \slmult1 makes \sl a multiple of a line; any other value means twips.
        if (w == "slmult") { pf.slMult = param == 1; return; }
        if (w == "keep") { pf.keep = true; return; }
        if (w == "tqc") { pf.tabAlign = RVTabStop::Center; return; }
        if (w == "tqr") { pf.tabAlign = RVTabStop::Right; return; }
        if (w == "tqdec") { pf.tabAlign = RVTabStop::Decimal; return; }
        // An alignment word applies to the next stop only and is reset after every \tx or \tb.
        // Stops beyond kMaxCount are dropped.
        if (w == "tx" || w == "tb") {
            // Bar tabs draw a line, which the model has not: they are left out.
            if (w == "tx" && pf.tabs.size() < RVTabStop::kMaxCount)
                pf.tabs.append({param, pf.tabAlign});
            pf.tabAlign = RVTabStop::Left;
            return;
        }
        if (w == "pagebb") { pf.pageBreakBefore = true; return; }
        if (w == "intbl") { pf.intbl = true; return; }
        // m_borderTarget routes the \brdrw and \brdrcf that follow: to the paragraph's bottom
        // border (1), to a cell side (2), or nowhere (0).
        if (w == "brdrb") { pf.borderBottom = true; m_borderTarget = 1; return; }
        if (w == "brdrt" || w == "brdrl" || w == "brdrr" || w == "box") { m_borderTarget = 0; return; }
        if (w == "brdrw" && m_borderTarget == 1) { pf.borderWidth = param; return; }
        if (w == "brdrcf" && m_borderTarget == 1) { pf.borderColor = param; return; }
        if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") {
            m_borderTarget = 2;
            // The side counts as both declared and lined until a \brdrnone, \brdrnil or \brdrtbl
            // removes its line.
            m_cellSide = w == "clbrdrt" ? rvcsTop : w == "clbrdrl" ? rvcsLeft : w == "clbrdrb" ? rvcsBottom : rvcsRight;
            m_b.nextDef.declared |= m_cellSide;
            m_b.nextDef.sides |= m_cellSide;
            return;
        }
        if (m_borderTarget == 2) {
            CellDef &d = m_b.nextDef;
            if (w == "brdrnone" || w == "brdrnil" || w == "brdrtbl") { d.sides &= ~m_cellSide; return; }
            // The side's bit position is the index into lineTwips and lineColor.
            const int side = std::countr_zero(unsigned(m_cellSide));
            if (w == "brdrw") { d.lineTwips[side] = std::clamp(param, 0, 1440); return; }
            if (w == "brdrcf") { d.lineColor[side] = param; return; }
        }
        if (w == "par") { paragraphEnd(); return; }
        if (w == "line") { text(QChar(0x2028)); return; }
        if (w == "tab") { text(QChar('\t')); return; }
        if (w == "emdash") { text(QChar(0x2014)); return; }
        if (w == "endash") { text(QChar(0x2013)); return; }
        if (w == "bullet") { text(QChar(0x2022)); return; }
        if (w == "lquote") { text(QChar(0x2018)); return; }
        if (w == "rquote") { text(QChar(0x2019)); return; }
        if (w == "ldblquote") { text(QChar(0x201C)); return; }
        if (w == "rdblquote") { text(QChar(0x201D)); return; }
        // A section break ends the paragraph like \page but does not break the page.
        if (w == "page" || w == "sect") { paragraphEnd(); m_b.pageBreakNext = w == "page"; return; }
        // Tables.
        if (w == "trowd") { m_b.cellDefs.clear(); m_b.nextDef = CellDef(); return; }
        if (w == "trgaph") { m_b.padding = param; return; }
        // \cellx completes the definition gathered since the last one and starts the next from
        // defaults.
        if (w == "cellx") { m_b.nextDef.right = param; m_b.cellDefs.append(m_b.nextDef); m_b.nextDef = CellDef(); return; }
        if (w == "clvmgf") { m_b.nextDef.vmergeFirst = true; return; }
        if (w == "clvmrg") { m_b.nextDef.vmerge = true; return; }
        if (w == "clmgf") { m_b.nextDef.hmergeFirst = true; return; }
        if (w == "clmrg") { m_b.nextDef.hmerge = true; return; }
        if (w == "clcbpat") { m_b.nextDef.back = param; return; }
        if (w == "clvertalc") { m_b.nextDef.vAlign = Qt::AlignVCenter; return; }
        if (w == "clvertalb") { m_b.nextDef.vAlign = Qt::AlignBottom; return; }
        if (w == "cltxbtlr") { m_b.nextDef.rotation = 90; return; }
        if (w == "cltxtbrl") { m_b.nextDef.rotation = 270; return; }
        if (w == "cltxlrtb") { m_b.nextDef.rotation = 0; return; }
        // Nested cells and rows are read as cells and rows of the same table.
        if (w == "cell" || w == "nestcell") { cellEnd(); return; }
        if (w == "row" || w == "nestrow") { rowEnd(); return; }
    }

    // A font of -1, or one not in the table, uses charset 0 and so the document code page.
    void setDecoder(int font)
    {
        int charset = 0;
        if (font >= 0 && m_fonts.contains(font))
            charset = m_fonts[font].charset;
        const QString name = codecForCharset(charset, m_ansiCpg);
        // The decoder is kept when the code page is unchanged, so its state carries across calls.
        if (name == m_decoderName)
            return;
        m_decoderName = name;
        // An encoding Qt does not know falls back to Latin-1.
        m_decoder = std::make_unique<QStringDecoder>(name.toLatin1().constData());
        if (!m_decoder->isValid())
            m_decoder = std::make_unique<QStringDecoder>(QStringDecoder::Latin1);
    }

    // Shapes: only the picture of a shape ("pib") is kept; its other properties,
    // and a second copy of the picture as its fill, are not.
    bool shapeWord(State &s, const QByteArray &w, bool groupStart)
    {
        // \shp is consumed in any destination and starts a shape with no picture taken yet.
        if (w == "shp") {
            m_pictureTaken = false;
            return true;
        }
        if (s.dest != Dest::Shape && s.dest != Dest::ShapeValue && s.dest != Dest::ShapeName)
            return false;
        // Returns true whenever the word was taken by a shape destination; \sp itself needs no
        // action.
        if (w == "sp") {
            // one property: its name and value follow
        } else if (groupStart && w == "sn") {
            s.dest = Dest::ShapeName;
            m_shapeName.clear();
        } else if (groupStart && w == "sv") {
            s.dest = Dest::ShapeValue;
        } else if (groupStart && w == "pict" && s.dest == Dest::ShapeValue && m_shapeName.trimmed() == QLatin1String("pib")) {
            // Only a \pict in the value of the "pib" property becomes the picture; any other group
            // opened in a shape is skipped.
            s.dest = Dest::Picture;
            m_pict = {};
        } else if (groupStart) {
            s.dest = Dest::Skip;
        }
        return true;
    }

    bool listWord(State &s, const QByteArray &w, bool hasParam, int param, bool groupStart)
    {
        // In the list table every word is consumed. Words before the first \list are ignored, and
        // level words go to the last level of the last list.
        if (s.dest == Dest::ListTable) {
            if (groupStart && (w == "leveltext" || w == "levelnumbers" || w == "listname")) {
                s.dest = Dest::Skip;
            } else if (w == "list" && groupStart) {
                m_listDefs.append(ListDef());
            } else if (m_listDefs.isEmpty()) {
                return true;
            } else if (w == "listlevel") {
                m_listDefs.last().levels.append(ListDef::LevelDef());
            } else if (w == "listid") {
                m_listDefs.last().id = param;
            } else if (!m_listDefs.last().levels.isEmpty()) {
                ListDef::LevelDef &l = m_listDefs.last().levels.last();
                if (w == "levelnfc" || w == "levelnfcn")
                    l.nfc = param;
                else if (w == "levelstartat" && hasParam)
                    l.startAt = std::clamp(param, 0, 32767);
            }
            return true;
        }
        if (s.dest == Dest::ListOverrides) {
            // An \ls maps to the \listid seen last in the override table.
            if (w == "listid")
                m_overrideListId = param;
            else if (w == "ls")
                m_listOfOverride[param] = m_overrideListId;
            return true;
        }
        return false;
    }

    // A header, footer or note: built on a level of its own, then put in place
    // when its group closes (closeLevel).
    void openLevel(State &s, Level kind)
    {
        flushRun();
        const int mark = textStyle(s.ch, false);
        m_outer.append(std::move(m_b));
        m_b = Build();
        m_b.kind = kind;
        m_b.markStyle = mark;
        s.opensLevel = true;
        s.para = ParaFmt();
    }

    // Ends the open run, paragraph and table of the level being built.
    void endLevel()
    {
        flushRun();
        if (m_b.paraOpen)
            paragraphEnd();
        if (m_b.inRowCells || !m_b.rows.isEmpty())
            closeTable();
    }

    // endGroup() has popped the level's state before this, so the note's mark is added to the
    // outer level under the parent's paragraph format.
    void closeLevel()
    {
        endLevel();
        Build inner = std::move(m_b);
        m_b = m_outer.takeLast();
        switch (inner.kind) {
        case Level::Header: m_doc.header() = inner.items; break;
        case Level::Footer: m_doc.footer() = inner.items; break;
        case Level::Footnote: {
            // The note's number (\chftn) and the space after it are not its text.
            if (!inner.items.isEmpty() && inner.items.first().isText()) {
                QString &t = inner.items.first().text;
                qsizetype k = 0;
                while (k < t.size() && (t[k].isSpace() || t[k] == QChar(0xA0)))
                    ++k;
                t.remove(0, k);
            }
            auto note = std::make_shared<RVNote>();
            note->endnote = inner.endnote;
            note->items = inner.items;
            RVItem mark;
            mark.kind = RVItemKind::Note;
            mark.textStyle = inner.markStyle;
            mark.note = note;
            addItem(std::move(mark));
            break;
        }
        case Level::None: break;
        }
    }

    void byte(uchar b)
    {
        if (m_skipBytes > 0) {
            --m_skipBytes;
            return;
        }
        State &s = st();
        switch (s.dest) {
        case Dest::Skip: return;
        case Dest::FontEntry:
            // A ';' ends a font name. The cached text style is dropped because it depends on font
            // names.
            if (b == ';') {
                m_fonts[m_fontNo] = {QString::fromLatin1(m_fontName).trimmed(), m_fontCharset};
                m_fontName.clear();
                m_lastStyle = -1;
            } else {
                m_fontName += char(b);
            }
            return;
        case Dest::FontTable:
        case Dest::ListTable:
        case Dest::ListOverrides:
        case Dest::Shape:
        case Dest::ShapeValue: return;
        case Dest::ColorTable:
            // An entry with no components is an invalid QColor, which color() treats as no color.
            if (b == ';') {
                m_colorTable.append(m_colorSet ? m_colorDef : QColor());
                m_lastStyle = -1;
                m_colorDef = QColor(0, 0, 0);
                m_colorSet = false;
            }
            return;
        case Dest::Picture:
        case Dest::OwnBody:
            // Only hex digits are kept; line breaks and spaces in the data are dropped.
            if (std::isxdigit(b))
                (s.dest == Dest::Picture ? m_pict.hex : m_ownBody) += char(b);
            return;
        case Dest::FieldInst:
        case Dest::BookmarkStart:
        case Dest::ShapeName:
        case Dest::Normal:
        case Dest::FieldResult:
            // Text destinations decode the byte through the current decoder.
            const char c = char(b);
            decodeText(&c, 1);
            return;
        }
    }

    // Plain characters between control words: text is decoded in one go.
    void bytes(const char *from, const char *to)
    {
        const qsizetype skipped = std::min<qsizetype>(m_skipBytes, to - from);
        m_skipBytes -= int(skipped);
        from += skipped;
        if (from >= to)
            return;
        const Dest dest = st().dest;
        // Text destinations decode the whole run at once; every other destination gets it byte by
        // byte.
        if (dest == Dest::FieldInst || dest == Dest::BookmarkStart || dest == Dest::ShapeName || dest == Dest::Normal
            || dest == Dest::FieldResult)
            decodeText(from, to - from);
        else
            for (; from < to; ++from)
                byte(uchar(*from));
    }

    void decodeText(const char *from, qsizetype length)
    {
        // The decoder is made on first use from the document code page.
        if (!m_decoder)
            setDecoder(-1);
        text((*m_decoder)(QByteArrayView(from, length)));
    }

    void text(const QString &t)
    {
        if (m_skipBytes > 0 && !t.isEmpty()) {
            // \u's fallback characters given as plain characters
        }
        // Field instructions, bookmark names and shape names gather text of their own;
        // destinations other than these and body text drop it.
        State &s = st();
        switch (s.dest) {
        case Dest::FieldInst: m_fieldInst += t; return;
        case Dest::BookmarkStart: m_bookmark += t; return;
        case Dest::ShapeName: m_shapeName += t; return;
        case Dest::Normal:
        case Dest::FieldResult: break;
        default: return;
        }
        if (t.isEmpty())
            return;
        // Text is a link only inside a field result whose instruction gave a HYPERLINK target.
        const bool link = s.dest == Dest::FieldResult && !m_fieldTarget.isEmpty();
        const RVField field = s.dest == Dest::FieldResult ? m_field : RVField::None;
        m_fieldShown |= field != RVField::None;
        const int style = textStyle(s.ch, link);
        // A new run starts whenever the style, link target or field kind changes.
        if (!m_b.run || m_b.runStyle != style || m_b.runTag != (link ? m_fieldTarget : QString()) || m_b.runField != field) {
            flushRun();
            m_b.runStyle = style;
            m_b.runTag = link ? m_fieldTarget : QString();
            m_b.runField = field;
            m_b.run = true;
        }
        m_b.runText += t;
    }

    void text(QChar c) { text(QString(c)); }

    // The cache is dropped, by setting m_lastStyle to -1, whenever the font or color table
    // changes.
    int textStyle(const CharFmt &ch, bool link)
    {
        // Runs of one format follow each other: the last answer is the likely one.
        if (m_lastStyle >= 0 && m_lastCh == ch && m_lastLink == link)
            return m_lastStyle;
        // Starts from style 0, so anything the file does not set keeps that style's value.
        RVTextStyle t = m_doc.style().textStyle(0);
        t.name.clear();
        const int font = ch.font >= 0 ? ch.font : m_defaultFont;
        if (m_fonts.contains(font) && !m_fonts[font].name.isEmpty())
            t.fontFamily = m_fonts[font].name;
        t.sizePt = ch.halfPoints / 2.0;
        t.bold = ch.bold;
        t.italic = ch.italic;
        t.underline = ch.underline;
        t.doubleUnderline = ch.doubleUnderline;
        t.smallCaps = ch.smallCaps;
        t.strikeOut = ch.strike;
        t.hidden = ch.hidden;
        t.vAlign = ch.sub == 1 ? RVTextStyle::Subscript : ch.sub == 2 ? RVTextStyle::Superscript : RVTextStyle::Normal;
        t.color = color(ch.color, Qt::black);
        t.backColor = color(ch.back, QColor());
        t.jump = link;
        if (link)
            t.name = QStringLiteral("Hyperlink");
        // A format beyond the sheet's limit is shown as the plain (or plain link) style.
        const int no = limitedTextStyle(m_doc.style(), t, -1, m_cuts, m_faces);
        m_lastCh = ch;
        m_lastLink = link;
        m_lastStyle = no >= 0 ? no : link ? m_doc.style().findOrAddHyperlinkStyle(-1) : 0;
        return m_lastStyle;
    }

    // Index 0, an index outside the table, or an empty entry gives the fallback color.
    QColor color(int index, const QColor &none) const
    {
        if (index <= 0 || index >= m_colorTable.size() || !m_colorTable[index].isValid())
            return none;
        return m_colorTable[index];
    }

    // Every paragraph of the file gets the name "Paragraph"; limitedParaStyle() picks or adds the
    // style number.
    int paraStyle(const ParaFmt &pf)
    {
        RVParaStyle p;
        p.name = QStringLiteral("Paragraph");
        p.alignment = pf.align;
        p.leftIndent = pf.li;
        p.rightIndent = pf.ri;
        p.firstIndent = pf.fi;
        p.spaceBefore = pf.sb;
        p.spaceAfter = pf.sa;
        if (pf.sl > 0 && pf.slMult) {
            // 240 is one line, so \sl360\slmult1 gives 150 percent, held to 50..500.
            p.lineSpacing = int(std::clamp<qint64>(qint64(pf.sl) * 100 / 240, 50, 500));
        } else if (pf.sl != 0 && !pf.slMult) {
            // Without \slmult the height is in twips: at least sl, or exactly -sl.
            p.lineRule = pf.sl < 0 ? RVParaStyle::Exactly : RVParaStyle::AtLeast;
            p.lineTwips = std::clamp(std::abs(pf.sl), 1, kMaxTwips);
        }
        p.keepTogether = pf.keep;
        p.tabs = RVTabStop::tidy(pf.tabs);
        const int list = listStyle(pf.ls, pf.ilvl);
        if (list >= 0) {
            // The list draws its marker in its own indent, one step per level.
            p.listNo = list;
            p.listLevel = pf.ilvl;
            // The list's own indent is taken back out of \li: li 1200 at level 0 leaves 600, and
            // no result drops below 0.
            p.leftIndent = std::max(0, pf.li - (pf.ilvl + 1) * RVRtfLists::kIndentTwips);
            p.firstIndent = 0;
        }
        // The program's own styles come first, so plain paragraphs keep style 0.
        return limitedParaStyle(m_doc.style(), p, m_cuts);
    }

    // The list style of a paragraph in list override ls at level; -1 for none
    // (no such list, or a level without marker, as outline headings have).
    int listStyle(int ls, int level)
    {
        if (ls <= 0)
            return -1;
        // level is at most 8, so every pair of ls and level gets its own key; misses are cached
        // too, as -1.
        const qint64 key = qint64(ls) * 16 + level;
        if (const auto found = m_listStyleOf.constFind(key); found != m_listStyleOf.cend())
            return *found;
        int style = -1;
        const int id = m_listOfOverride.value(ls, -1);
        for (const ListDef &def : std::as_const(m_listDefs)) {
            if (def.id != id)
                continue;
            // Levels the list does not declare read as decimal starting at 1.
            const ListDef::LevelDef lvl = level < def.levels.size() ? def.levels[level] : ListDef::LevelDef();
            if (lvl.nfc == 255)
                break;
            RVListStyle l;
            l.kind = listKind(lvl.nfc);
            l.startFrom = lvl.startAt;
            // Every list and level of the file a list of its own, so each counts apart.
            style = int(m_doc.style().listStyles().size());
            m_doc.style().listStyles().append(l);
            break;
        }
        m_listStyleOf.insert(key, style);
        return style;
    }

    // ---- building --------------------------------------------------------------

    void addItem(RVItem item)
    {
        const ParaFmt &pf = st().para;
        if (pf.intbl && !m_b.inRowCells) {
            m_b.inRowCells = true;
            m_b.cellItems.clear();
        }
        if (!pf.intbl && m_b.inRowCells)
            closeTable();
        RVItemList &list = pf.intbl ? m_b.cellItems : m_b.items;
        // Only the first item of a paragraph computes the paragraph style; later ones repeat the
        // last item's style number.
        item.newPara = m_b.paraOpen == false;
        if (item.newPara) {
            item.paraNo = paraStyle(pf);
            item.pageBreakBefore = pf.pageBreakBefore || m_b.pageBreakNext;
            m_b.pageBreakNext = false;
        } else {
            item.paraNo = list.isEmpty() ? 0 : list.last().paraNo;
        }
        // A bookmark waiting from \bkmkstart attaches to the next item added, whatever its kind.
        if (!m_b.pendingBookmark.isEmpty()) {
            item.checkpoint = RVCheckpoint{m_b.pendingBookmark, QString(), false};
            m_b.pendingBookmark.clear();
        }
        m_b.paraOpen = true;
        m_b.paraHasContent = true;
        list.append(std::move(item));
    }

    void flushRun()
    {
        // A run that got no text leaves no item.
        if (!m_b.run)
            return;
        m_b.run = false;
        if (m_b.runText.isEmpty())
            return;
        RVItem it;
        it.kind = RVItemKind::Text;
        it.textStyle = m_b.runStyle;
        it.tag = m_b.runTag;
        it.field = m_b.runField;
        // Line breaks inside a paragraph stay in the text as the editor keeps them.
        it.text = m_b.runText;
        m_b.runText.clear();
        addItem(std::move(it));
    }

    void paragraphEnd()
    {
        flushRun();
        const ParaFmt &pf = st().para;
        // A paragraph with no items still becomes one. A bottom border makes it a rule at least 1
        // pixel wide; otherwise it gets one empty text item in the current format.
        if (!m_b.paraOpen) {
            if (pf.borderBottom) {
                RVItem br;
                br.kind = RVItemKind::Break;
                br.breakWidth = std::max(1, int(std::lround(RVUnits::twipsToPixels(pf.borderWidth))));
                br.breakColor = color(pf.borderColor, QColor());
                addItem(std::move(br));
            } else {
                RVItem empty;
                empty.kind = RVItemKind::Text;
                empty.textStyle = textStyle(st().ch, false);
                addItem(std::move(empty));
            }
        }
        m_b.paraOpen = false;
    }

    // A cell's items are stored even when empty, so the cell count of the row stays right.
    void cellEnd()
    {
        flushRun();
        // The cell's last paragraph ends with the cell; a cell without any stays empty.
        m_b.paraOpen = false;
        m_b.paraHasContent = false;
        m_b.inRowCells = true;
        m_b.rowCells.append(m_b.cellItems);
        m_b.cellItems.clear();
    }

    // Pairs the row's cells with the current definitions; those are kept for the next row.
    void rowEnd()
    {
        flushRun();
        m_b.rows.append({m_b.cellDefs, m_b.rowCells});
        m_b.rowCells.clear();
        m_b.paraOpen = false;
        m_b.paraHasContent = false;
    }

    // Cells merged into the one on their left (\clmrg) widen that cell.
    static void foldHorizontalMerges(Row &row)
    {
        for (qsizetype k = 1; k < row.defs.size(); ++k) {
            if (!row.defs[k].hmerge)
                continue;
            // For rights 1000, 2000 (merged) and 3000, the first cell widens to 2000 and the rows
            // become 2000 and 3000.
            row.defs[k - 1].right = row.defs[k].right;
            row.defs.removeAt(k);
            if (k < row.cells.size()) {
                for (const RVItem &extra : std::as_const(row.cells[k]))
                    if (!(extra.isText() && extra.text.isEmpty()))
                        row.cells[k - 1].append(extra);
                row.cells.removeAt(k);
            }
            // The same index is checked again, so a chain of merged cells folds into one.
            --k;
        }
    }

    // An unfinished row of cells is closed as a row first.
    void closeTable()
    {
        m_b.inRowCells = false;
        if (!m_b.rowCells.isEmpty())
            rowEnd();
        if (m_b.rows.isEmpty())
            return;
        for (Row &r : m_b.rows)
            foldHorizontalMerges(r);
        // One table of every row's edges, unless these are more than a table may
        // hold (rows that each set edges of their own made a table of millions
        // of cells): then each run of rows of one shape is a table of its own.
        QList<std::pair<qsizetype, qsizetype>> runs;
        const QList<int> all = columnEdges(0, m_b.rows.size());
        // One table for all rows while the distinct edges fit the column and cell limits.
        if (all.size() <= RVLimits::kMaxTableColumns && all.size() * m_b.rows.size() <= RVLimits::kMaxTableCells) {
            runs.append({0, m_b.rows.size()});
        } else {
            // Otherwise each run of rows with the same right edges, in order, forms its own group.
            for (qsizetype from = 0, to = 1; from < m_b.rows.size(); from = to++) {
                while (to < m_b.rows.size() && sameEdges(m_b.rows[to].defs, m_b.rows[from].defs))
                    ++to;
                runs.append({from, to});
            }
        }
        const qsizetype before = m_b.items.size();
        for (const auto &[first, last] : std::as_const(runs)) {
            QList<int> edges = columnEdges(first, last);
            if (edges.size() > RVLimits::kMaxTableColumns)
                edges = fewerEdges(edges, RVLimits::kMaxTableColumns);
            // More rows than one table may hold go on in further tables below it.
            const qsizetype perTable = std::max<qint64>(1, RVLimits::kMaxTableCells / edges.size());
            for (qsizetype from = first; from < last; from += perTable)
                buildTable(edges, from, std::min(last, from + perTable));
        }
        // Counts the tables made beyond the first.
        m_cuts.tablesSplit += int(m_b.items.size() - before - 1);
        m_b.rows.clear();
        m_b.paraOpen = false;
    }

    static bool sameEdges(const QList<CellDef> &a, const QList<CellDef> &b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].right != b[i].right)
                return false;
        return true;
    }

    // Columns: every distinct right edge of the rows [from, to).
    QList<int> columnEdges(qsizetype from, qsizetype to) const
    {
        QList<int> all;
        for (qsizetype r = from; r < to; ++r)
            for (const CellDef &d : m_b.rows[r].defs)
                all.append(d.right);
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        if (all.isEmpty())
            all.append(0);
        return all;
    }

    // Only `count` of the edges, each standing for those up to it.
    QList<int> fewerEdges(const QList<int> &all, qsizetype count)
    {
        const qsizetype n = all.size();
        QList<int> kept;
        kept.reserve(count);
        // Evenly spaced picks that always keep the last edge: 10 edges down to 4 keep indices 1,
        // 4, 6 and 9.
        for (qsizetype i = 0; i < count; ++i)
            kept.append(all[(i + 1) * n / count - 1]);
        m_cuts.columnsMerged += int(n - count);
        return kept;
    }

    // The column whose edge stands for right.
    static int columnOf(const QList<int> &edges, int right)
    {
        // The first edge at or past right, or the last column when right lies beyond every edge.
        // With edges 1000, 2000 and 3000, right 1500 gives column 1.
        const auto it = std::lower_bound(edges.begin(), edges.end(), right);
        return int(std::min<qsizetype>(it - edges.begin(), edges.size() - 1));
    }

    // Each row's cells are placed left to right. A cell runs from the next free column to the
    // column of its right edge, and never ends before it starts.
    void buildTable(const QList<int> &edges, qsizetype fromRow, qsizetype toRow)
    {
        const int cols = int(edges.size());
        RVTable table(int(toRow - fromRow), cols);
        bool tableBorderSet = false;
        table.cellPadding = std::clamp(int(std::lround(RVUnits::twipsToPixels(m_b.padding))), 0, kMaxRule);
        QList<int> origin(cols, -1); // per column: the row of the last cell that starts there
        for (int r = 0; r < table.rows; ++r) {
            const Row &row = m_b.rows[fromRow + r];
            int col = 0;
            RVTableCell *last = nullptr; // the cell the row's text went to last
            int ownCol = -1;             // the last cell placed, when it starts in this row
            for (int k = 0; k < row.cells.size(); ++k) {
                if (col >= cols) {
                    // No column left in this row: the cell's text joins the last one.
                    if (last)
                        last->items.append(row.cells[k]);
                    ++m_cuts.cellsMerged;
                    continue;
                }
                // A cell beyond its row's definitions takes the edge of the column it lands in.
                const CellDef def = k < row.defs.size() ? row.defs[k] : defaultDef(edges.value(col));
                const int end = std::max(col, columnOf(edges, def.right));
                RVTableCell &cell = table.cell(r, col);
                cell.items = row.cells[k];
                cell.color = color(def.back, QColor());
                cell.vAlign = def.vAlign;
                cell.rotation = def.rotation;
                if (def.declared) {
                    // Lines of their own: the table's are those of its first bordered
                    // cell, a cell's those of its first side with a line, and a side
                    // that differs keeps its own.
                    cell.borders = def.sides;
                    const auto lineOf = [&](int i) {
                        const int twips = def.lineTwips[i];
                        // Any line of a positive width is at least one pixel, and none is wider
                        // than kMaxRule.
                        return RVCellLine{std::clamp(int(std::lround(RVUnits::twipsToPixels(twips))), twips > 0 ? 1 : 0, kMaxRule),
                                          color(def.lineColor[i], QColor(Qt::black))};
                    };
                    int first = 0;
                    // The first side with a line, or the last side when none of the first three
                    // has one.
                    while (first < 3 && !(def.sides & kCellSides[first]))
                        ++first;
                    const RVCellLine common = lineOf(first);
                    // The first cell with any line sets the table's border; later cells keep only
                    // their differences from it.
                    if (!tableBorderSet && def.sides) {
                        table.borderWidth = common.width;
                        table.borderColor = common.color;
                        tableBorderSet = true;
                    }
                    if (common.width != table.borderWidth)
                        cell.borderWidth = common.width;
                    if (common.color != table.borderColor)
                        cell.borderColor = common.color;
                    for (int i = 0; i < 4; ++i)
                        if (def.sides & kCellSides[i]) {
                            const RVCellLine own = lineOf(i);
                            if (own.width != common.width)
                                cell.sideLines[i].width = own.width;
                            if (own.color != common.color)
                                cell.sideLines[i].color = own.color;
                        }
                }
                cell.colSpan = end - col + 1;
                // Merged with the cell above only when it spans the same columns;
                // anything else would leave slots owned twice or by none.
                const int top = r > 0 ? origin[col] : -1;
                // The cell above gets the extra row and this cell's non-empty items; the cell
                // itself becomes covered, with rowSpan 0.
                if (def.vmerge && top >= 0 && table.cell(top, col).colSpan == cell.colSpan) {
                    RVTableCell &above = table.cell(top, col);
                    above.rowSpan = r - top + 1;
                    for (const RVItem &extra : std::as_const(cell.items))
                        if (!(extra.isText() && extra.text.isEmpty()))
                            above.items.append(extra);
                    cell.items.clear();
                    cell.rowSpan = 0;
                    last = &above;
                    ownCol = -1;
                } else {
                    origin[col] = r;
                    last = &cell;
                    ownCol = col;
                }
                // Columns this cell spans are covered, and nothing further down can merge up into
                // them.
                for (int c = col + 1; c <= end; ++c) {
                    table.cell(r, c).rowSpan = 0;
                    table.cell(r, c).items.clear();
                    origin[c] = -1;
                }
                if (cell.colSpan == 1 && !cell.isCovered()) {
                    // \cellx marks the cell's edge: its text is narrower by the gap on each side.
                    const int left = col > 0 ? edges[col - 1] : 0;
                    // No room left for text (a repeated edge, a gap wider than the cell)
                    // leaves the width to the layout rather than fixing a 1-pixel column.
                    const long text = std::lround(RVUnits::twipsToPixels(double(def.right) - left)) - 2L * table.cellPadding;
                    // For example, right 2880 over a left edge of 1440 is 96 pixels; with a
                    // padding of 5 that leaves 86.
                    cell.bestWidth = text > 0 ? int(std::min(text, long(kMaxPictureSide))) : 0;
                }
                col = end + 1;
            }
            // Slots a short row leaves: its last cell reaches over them, or they
            // stay empty cells of their own.
            for (; col < cols; ++col) {
                // Only a cell that started in this row grows over the missing slots, and its fixed
                // width is dropped. Otherwise the slots stay plain cells.
                origin[col] = -1;
                if (ownCol >= 0) {
                    RVTableCell &own = table.cell(r, ownCol);
                    ++own.colSpan;
                    own.bestWidth = 0;
                    table.cell(r, col).rowSpan = 0;
                }
            }
        }
        // A table is a paragraph of its own, with paragraph style 0.
        RVItem item;
        item.kind = RVItemKind::Table;
        item.name = QStringLiteral("Table");
        item.table = std::make_shared<RVTable>(std::move(table));
        item.newPara = true;
        item.paraNo = 0;
        m_b.items.append(std::move(item));
    }

    void endGroup()
    {
        // The state is popped first, so st() below is the parent group's.
        const State closing = m_states.takeLast();
        if (closing.opensLevel && !m_outer.isEmpty())
            closeLevel();
        switch (closing.dest) {
        case Dest::FontEntry:
            if (!m_fontName.trimmed().isEmpty())
                m_fonts[m_fontNo] = {QString::fromLatin1(m_fontName).remove(';').trimmed(), m_fontCharset};
            m_fontName.clear();
            m_lastStyle = -1;
            break;
        case Dest::Picture:
            // Nested groups of one destination are handled once, when the outermost of them
            // closes.
            if (st().dest != Dest::Picture)
                addPicture();
            break;
        case Dest::FieldInst:
            if (st().dest != Dest::FieldInst) {
                // The instruction is read when its group closes, before the result text arrives.
                m_fieldTarget = hyperlinkTarget(m_fieldInst);
                // Page numbers are kept as fields where they change with the page.
                m_field = m_b.kind == Level::Header || m_b.kind == Level::Footer ? pageField(m_fieldInst) : RVField::None;
            }
            break;
        case Dest::FieldResult:
            if (st().dest != Dest::FieldResult) {
                flushRun();
                // A page field whose result was empty shows 1 until the view fills it.
                if (m_field != RVField::None && !m_fieldShown)
                    text(QStringLiteral("1")); // a field without its last result
                flushRun();
                m_fieldTarget.clear();
                m_field = RVField::None;
                m_fieldShown = false;
            }
            break;
        case Dest::BookmarkStart:
            if (st().dest != Dest::BookmarkStart) {
                flushRun(); // the mark stands before the text that follows it, not at the run's start
                m_b.pendingBookmark = m_bookmark.trimmed();
            }
            break;
        default: break;
        }
        // A run ends where its formatting group ends.
        if (closing.dest == Dest::Normal || closing.dest == Dest::FieldResult)
            if (!(closing.ch == st().ch))
                flushRun();
        // Once a decoder exists, it follows the parent group's font again.
        if (!m_decoderName.isEmpty())
            setDecoder(st().ch.font);
    }

    static RVField pageField(const QString &inst)
    {
        // The field's first word, in upper case, names its kind.
        const QString name = inst.trimmed().section(' ', 0, 0).toUpper();
        if (name == QLatin1String("PAGE"))
            return RVField::Page;
        if (name == QLatin1String("NUMPAGES") || name == QLatin1String("SECTIONPAGES"))
            return RVField::PageCount;
        return RVField::None;
    }

    static QString hyperlinkTarget(const QString &inst)
    {
        const QString t = inst.trimmed();
        if (!t.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
            return {};
        // Nine is the length of "HYPERLINK". A \l switch makes the target an anchor: HYPERLINK \l
        // "top" gives "#top".
        QString rest = t.mid(9).trimmed();
        QString anchor;
        if (rest.startsWith(QLatin1String("\\l"))) {
            rest = rest.mid(2).trimmed();
            anchor = QStringLiteral("#");
        }
        QString target;
        // A quoted target ends at the next unescaped quote; a backslash keeps the character after
        // it.
        if (rest.startsWith('"')) {
            for (int i = 1; i < rest.size(); ++i) {
                const QChar c = rest[i];
                if (c == '\\' && i + 1 < rest.size()) {
                    target += rest[++i];
                } else if (c == '"') {
                    break;
                } else {
                    target += c;
                }
            }
        } else {
            // An unquoted target is the first word.
            target = rest.section(' ', 0, 0);
        }
        return anchor + target;
    }

    void addPicture()
    {
        // Invalid hex pairs are skipped by fromHex.
        const QByteArray data = QByteArray::fromHex(m_pict.hex);
        m_pict.hex.clear();
        // The bytes say what they are: some writers label a JPEG as PNG.
        if (data.startsWith("\xFF\xD8\xFF"))
            m_pict.format = "jpeg";
        else if (data.startsWith("\x89PNG"))
            m_pict.format = "png";
        // Pictures in other formats are not kept; when they have data, a placeholder text item
        // takes their place and their alternatives are skipped.
        if (m_pict.format.isEmpty() || data.isEmpty()) {
            // Metafiles and bitmaps of other kinds are not kept: say so where they stood.
            if (!m_pict.other.isEmpty() && !data.isEmpty()) {
                m_pictureTaken = true;
                flushRun();
                const QString note = QCoreApplication::translate("RVRtfReader", "[picture left out: %1]")
                                         .arg(QString::fromLatin1(m_pict.other));
                RVItem it;
                it.kind = RVItemKind::Text;
                it.textStyle = textStyle(st().ch, false);
                it.text = note;
                addItem(std::move(it));
            }
            return;
        }
        m_pictureTaken = true;
        flushRun();
        auto pic = std::make_shared<RVPicture>();
        pic->format = m_pict.format;
        pic->data = data;
        // Goal sizes are in twips and take precedence; otherwise picw and pich are used as pixels.
        qint64 w = m_pict.wGoal > 0 ? std::llround(RVUnits::twipsToPixels(m_pict.wGoal)) : m_pict.w;
        qint64 h = m_pict.hGoal > 0 ? std::llround(RVUnits::twipsToPixels(m_pict.hGoal)) : m_pict.h;
        if (w <= 0 || h <= 0) {
            // Only the header is read: the pixels are decoded by the view, within its limits.
            QBuffer buffer;
            buffer.setData(data);
            buffer.open(QIODevice::ReadOnly);
            const QSize size = QImageReader(&buffer).size();
            w = size.width();
            h = size.height();
        }
        // Scales are percentages held to 1..1000: a width of 200 at 50 percent shows 100 pixels
        // wide.
        const QSize shown = fitted(std::max<qint64>(1, w * std::clamp(m_pict.scaleX, 1, 1000) / 100),
                                   std::max<qint64>(1, h * std::clamp(m_pict.scaleY, 1, 1000) / 100));
        pic->width = shown.width();
        pic->height = shown.height();
        RVItem it;
        it.kind = RVItemKind::Picture;
        it.picture = pic;
        addItem(std::move(it));
    }

    // A picture larger than the page's text area (a declared size of a mile
    // made thousands of pages) is shown as large as the area, in proportion.
    QSize fitted(qint64 w, qint64 h)
    {
        RVPageSetup page = m_doc.pageSetup();
        if (!RVLimits::isSanePage(page))
            page = RVPageSetup::a4();
        // The text area of the page, or of A4 when the page is not sane, capped at
        // kMaxPictureSide.
        const double maxW = std::min<double>(kMaxPictureSide,
                                             RVUnits::twipsToPixels(page.width - page.leftMargin - page.rightMargin));
        const double maxH = std::min<double>(kMaxPictureSide,
                                             RVUnits::twipsToPixels(page.height - page.topMargin - page.bottomMargin));
        if (w <= maxW && h <= maxH)
            return QSize(int(w), int(h));
        ++m_cuts.picturesShrunk;
        // One scale for both sides keeps the proportion, and each side stays at least one pixel.
        const double scale = std::min(maxW / double(w), maxH / double(h));
        return QSize(std::max(1, int(w * scale)), std::max(1, int(h * scale)));
    }

    void finish()
    {
        endLevel();
        m_doc.items() = std::move(m_b.items);
        const RVPageSetup declared = m_doc.pageSetup();
        fitPage(m_doc.pageSetup());
        // The page counts as one clamped value however many of its fields changed.
        m_cuts.valuesClamped += !(declared == m_doc.pageSetup());
        m_cuts.valuesClamped += fitToLimits(m_doc);
        m_cuts.paragraphsSplit += RVLimits::splitLongParagraphs(m_doc.items());
        // Our own body, when the visible text is still the one it was written with.
        if (!m_ownBody.isEmpty()) {
            RVDocument own(m_baseStyle);
            // The stored body replaces what was read only when its plain text matches the
            // document's.
            if (own.loadBody(QByteArray::fromHex(m_ownBody)) && own.plainText() == m_doc.plainText()) {
                m_doc = own;
                // Held to the same limits as a stored body read from a file.
                m_cuts += limitStoredBody(m_doc.items(), m_doc.style());
            }
        }
    }

    // A page the view can lay out: the size between one and a hundred inches, and
    // margins that leave at least half an inch for text.
    static void fitPage(RVPageSetup &p)
    {
        // For example, a 12240-twip width with 8000-twip margins on each side leaves room 11520,
        // and each margin becomes 5760.
        p.width = std::clamp(p.width, 1440, 100 * 1440);
        p.height = std::clamp(p.height, 1440, 100 * 1440);
        const auto fit = [](int &a, int &b, int size) {
            a = std::clamp(a, 0, kMaxTwips);
            b = std::clamp(b, 0, kMaxTwips);
            const int room = size - 720;
            if (a + b > room) {
                // The margins shrink in proportion to their sizes, and the second takes the
                // rounding remainder.
                a = int(qint64(a) * room / (a + b));
                b = room - a;
            }
        };
        fit(p.leftMargin, p.rightMargin, p.width);
        fit(p.topMargin, p.bottomMargin, p.height);
        p.headerDistance = std::clamp(p.headerDistance, 0, kMaxTwips);
        p.footerDistance = std::clamp(p.footerDistance, 0, kMaxTwips);
    }

    // Whatever else the stored body would cut down is cut down now, so the
    // document opens editable again after it is saved.
    static bool fitToLimits(RVDocument &doc)
    {
        RVDocument fitted(doc.style());
        // A stored-body round trip; the document is replaced only when that load reports
        // Oversized.
        if (RVBodyFormat::load(doc.saveBody(), fitted) != RVBodyFormat::LoadStatus::Oversized)
            return false;
        doc = fitted;
        return true;
    }

    struct Pict {
        QByteArray format, hex, other;
        int w = 0, h = 0, wGoal = 0, hGoal = 0, scaleX = 100, scaleY = 100;
    };

    const QByteArray &m_in;
    RVDocument &m_doc;
    const RVStyle m_baseStyle;
    QList<State> m_states;
    bool m_groupStart = false;
    bool m_starred = false;
    bool m_closed = false;
    int m_skipBytes = 0;
    int m_ansiCpg = 1252;
    int m_defaultFont = 0;
    QHash<int, FontInfo> m_fonts;
    int m_fontNo = 0, m_fontCharset = 0;
    QByteArray m_fontName;
    QList<QColor> m_colorTable;
    QColor m_colorDef;
    bool m_colorSet = false;
    QString m_decoderName;
    std::unique_ptr<QStringDecoder> m_decoder;
    int m_borderTarget = 0; // 1 a paragraph's bottom border, 2 a cell's side
    quint8 m_cellSide = 0;
    Pict m_pict;
    QByteArray m_ownBody;
    QString m_fieldInst, m_fieldTarget, m_bookmark;
    RVField m_field = RVField::None; // of the field whose result is being read
    bool m_fieldShown = false;
    Build m_b;
    QList<Build> m_outer; // the levels a header, footer or note interrupted
    QList<ListDef> m_listDefs;
    QHash<int, int> m_listOfOverride; // \ls number -> \listid
    QHash<qint64, int> m_listStyleOf; // ls * 16 + level -> list style
    int m_overrideListId = 0;
    QString m_shapeName;
    bool m_pictureTaken = false; // by the current shape or \shppict: its alternatives are skipped
    CharFmt m_lastCh;
    bool m_lastLink = false;
    // -1 means there is no cached style to reuse.
    int m_lastStyle = -1;
    RVCuts m_cuts;
    RVFontFaces m_faces;
    std::stop_token m_stop;
};
} // namespace

// The document, header and footer are cleared first. When run() fails, finish() is never reached
// and the body items are not stored; the cuts are reported either way.
bool read(const QByteArray &rtf, RVDocument &doc, QString *error, RVCuts *cuts, std::stop_token stop)
{
    doc.clear();
    doc.header().clear();
    doc.footer().clear();
    Parser parser(rtf, doc, std::move(stop));
    const bool ok = parser.run(error);
    if (cuts)
        *cuts = parser.cuts();
    return ok;
}

} // namespace RVRtfReader
