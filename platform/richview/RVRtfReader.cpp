#include "platform/richview/RVRtfReader.h"

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVLimits.h"
#include "platform/richview/RVStyleLimits.h"
#include "platform/richview/RVUnits.h"

#include <QCoreApplication>
#include <QHash>
#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace RVRtfReader {
namespace {

constexpr int kMaxDepth = 500;

enum class Dest { Normal, Skip, FontTable, FontEntry, ColorTable, Picture, FieldInst, FieldResult, BookmarkStart,
                  OwnBody };

struct CharFmt {
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int sub = 0; // 1 sub, 2 super
    int color = 0, back = 0;
    bool operator==(const CharFmt &) const = default;
};

struct ParaFmt {
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slMult = false;
    bool intbl = false;
    bool borderBottom = false;
    int borderWidth = 0, borderColor = 0;
    bool pageBreakBefore = false;
    bool keep = false;
    QList<RVTabStop> tabs;
    RVTabStop::Align tabAlign = RVTabStop::Left; // of the next \tx
};

struct State {
    Dest dest = Dest::Normal;
    CharFmt ch;
    ParaFmt para;
    int uc = 1;
};

struct CellDef {
    int right = 0;
    bool vmergeFirst = false, vmerge = false;
    int back = 0;
    Qt::Alignment vAlign = Qt::AlignTop;
};

struct PendingCell {
    RVItemList items;
};

struct FontInfo {
    QString name;
    int charset = 0;
};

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

class Parser
{
public:
    Parser(const QByteArray &in, RVDocument &doc) : m_in(in), m_doc(doc), m_baseStyle(doc.style()) {}

    const RVCuts &cuts() const { return m_cuts; }

    bool run(QString *error)
    {
        if (!m_in.startsWith("{\\rtf"))
            return fail(error, "The file is not an RTF document.");
        m_states.append(State());
        int depth = 0;
        const char *p = m_in.constData();
        const char *end = p + m_in.size();
        while (p < end) {
            const char c = *p;
            if (c == '{') {
                if (depth >= kMaxDepth) {
                    // Nothing real nests this deep: the group is left out whole.
                    p = skipGroup(p + 1, end);
                    ++m_cuts.partsDropped;
                    continue;
                }
                ++depth;
                State s = m_states.last();
                m_states.append(s);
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
            if (c == '\r' || c == '\n') {
                ++p;
                continue;
            }
            m_groupStart = false;
            const char *run = p;
            while (p < end && *p != '{' && *p != '}' && *p != '\\' && *p != '\r' && *p != '\n')
                ++p;
            bytes(run, p);
        }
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
        if (v >= lo && v <= hi)
            return v;
        ++m_cuts.valuesClamped;
        return std::clamp(v, lo, hi);
    }

    // ---- tokens ----------------------------------------------------------------
    const char *control(const char *p, const char *end)
    {
        if (p >= end)
            return p;
        const bool groupStart = m_groupStart;
        m_groupStart = false;
        const char c = *p;
        if (!std::isalpha(uchar(c))) {
            ++p;
            switch (c) {
            case '\\': case '{': case '}': byte(uchar(c)); break;
            case '~': text(QChar(0xA0)); break;
            case '-': break;
            case '_': text(QChar(0x2011)); break;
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
            case '*':
                if (groupStart || st().dest == Dest::Normal)
                    m_starred = true;
                break;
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
        if (p < end && *p == ' ')
            ++p;
        if (word == "bin") {
            // Binary data: skip it whole.
            p += std::min<qsizetype>(std::max(0, param), end - p);
            return p;
        }
        const bool starred = m_starred;
        m_starred = false;
        word_(word, hasParam, param, starred, groupStart);
        return p;
    }

    void word_(const QByteArray &w, bool hasParam, int param, bool starred, bool groupStart)
    {
        State &s = st();
        if (s.dest == Dest::Skip)
            return;
        // Destinations.
        if (groupStart || starred) {
            if (w == "fonttbl") { s.dest = Dest::FontTable; return; }
            if (w == "colortbl") { s.dest = Dest::ColorTable; m_colorDef = {}; m_colorSet = false; return; }
            if (w == "pict") { s.dest = Dest::Picture; m_pict = {}; return; }
            if (w == "fldinst") { s.dest = Dest::FieldInst; m_fieldInst.clear(); return; }
            if (w == "fldrslt") { s.dest = Dest::FieldResult; return; }
            if (w == "bkmkstart") { s.dest = Dest::BookmarkStart; m_bookmark.clear(); return; }
            if (w == "vmrvbody") { s.dest = Dest::OwnBody; m_ownBody.clear(); return; }
            if (w == "field") { m_fieldTarget.clear(); return; }
            if (s.dest == Dest::FontTable && w == "f") { s.dest = Dest::FontEntry; m_fontNo = param; m_fontName.clear(); m_fontCharset = 0; return; }
            static const QList<QByteArray> skipped = {
                "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
                "footerf", "footnote", "pntext", "pntxta", "pntxtb", "listtable", "listoverridetable",
                "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping",
                "latentstyles", "datastore", "mmathPr", "objdata", "fldtype", "bkmkend", "annotation",
                "atnid", "atnauthor", "template", "filetbl", "nonshppict", "shpinst", "pgdsctbl"};
            if (starred || skipped.contains(w)) {
                s.dest = Dest::Skip;
                return;
            }
        }
        if (s.dest == Dest::FontTable || s.dest == Dest::FontEntry) {
            if (w == "f") { s.dest = Dest::FontEntry; m_fontNo = param; m_fontName.clear(); m_fontCharset = 0; }
            else if (w == "fcharset") m_fontCharset = param;
            return;
        }
        if (s.dest == Dest::ColorTable) {
            if (w == "red") { m_colorDef.setRed(bounded(param, 0, 255)); m_colorSet = true; }
            else if (w == "green") { m_colorDef.setGreen(bounded(param, 0, 255)); m_colorSet = true; }
            else if (w == "blue") { m_colorDef.setBlue(bounded(param, 0, 255)); m_colorSet = true; }
            return;
        }
        if (s.dest == Dest::Picture) {
            if (w == "pngblip") m_pict.format = "png";
            else if (w == "jpegblip") m_pict.format = "jpeg";
            else if (w == "picw") m_pict.w = param;
            else if (w == "pich") m_pict.h = param;
            else if (w == "picwgoal") m_pict.wGoal = param;
            else if (w == "pichgoal") m_pict.hGoal = param;
            else if (w == "picscalex") m_pict.scaleX = bounded(param, 1, 10000);
            else if (w == "picscaley") m_pict.scaleY = bounded(param, 1, 10000);
            return;
        }
        // Document and section.
        RVPageSetup &page = m_doc.pageSetup();
        if (w == "ansicpg") { m_ansiCpg = param; setDecoder(-1); return; }
        if (w == "deff") { m_defaultFont = param; return; }
        if (w == "uc") { s.uc = bounded(param, 0, 16); return; }
        if (w == "u") {
            text(QChar(ushort(qint16(param))));
            m_skipBytes = s.uc;
            return;
        }
        using namespace RVLimits;
        if (w == "paperw" && param > 0) { page.width = bounded(param, kMinPageTwips, kMaxPageTwips); return; }
        if (w == "paperh" && param > 0) { page.height = bounded(param, kMinPageTwips, kMaxPageTwips); return; }
        if (w == "margl") { page.leftMargin = bounded(param, 0, kMaxTwips); return; }
        if (w == "margr") { page.rightMargin = bounded(param, 0, kMaxTwips); return; }
        if (w == "margt") { page.topMargin = bounded(param, 0, kMaxTwips); return; }
        if (w == "margb") { page.bottomMargin = bounded(param, 0, kMaxTwips); return; }
        if (w == "headery") { page.headerDistance = bounded(param, 0, kMaxTwips); return; }
        if (w == "footery") { page.footerDistance = bounded(param, 0, kMaxTwips); return; }
        // Characters.
        CharFmt &ch = s.ch;
        const bool on = !hasParam || param != 0;
        if (w == "plain") { ch = CharFmt(); ch.font = m_defaultFont; setDecoder(ch.font); return; }
        if (w == "f") { ch.font = param; setDecoder(param); return; }
        if (w == "fs") { ch.halfPoints = param > 0 ? bounded(param, 2, 2 * kMaxFontSizePt) : 24; return; }
        if (w == "b") { ch.bold = on; return; }
        if (w == "i") { ch.italic = on; return; }
        if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw") { ch.underline = on; return; }
        if (w == "ulnone") { ch.underline = false; return; }
        if (w == "strike" || w == "striked") { ch.strike = on; return; }
        if (w == "v") { ch.hidden = on; return; }
        if (w == "sub") { ch.sub = 1; return; }
        if (w == "super") { ch.sub = 2; return; }
        if (w == "nosupersub") { ch.sub = 0; return; }
        if (w == "cf") { ch.color = param; return; }
        if (w == "chcbpat" || w == "highlight" || w == "cb") { ch.back = param; return; }
        // Paragraphs.
        ParaFmt &pf = s.para;
        if (w == "pard") { const bool keepIntbl = false; pf = ParaFmt(); pf.intbl = keepIntbl; return; }
        if (w == "ql") { pf.align = Qt::AlignLeft; return; }
        if (w == "qc") { pf.align = Qt::AlignHCenter; return; }
        if (w == "qr") { pf.align = Qt::AlignRight; return; }
        if (w == "qj") { pf.align = Qt::AlignJustify; return; }
        if (w == "li") { pf.li = bounded(param, -kMaxTwips, kMaxTwips); return; }
        if (w == "ri") { pf.ri = bounded(param, -kMaxTwips, kMaxTwips); return; }
        if (w == "fi") { pf.fi = bounded(param, -kMaxTwips, kMaxTwips); return; }
        if (w == "sb") { pf.sb = bounded(param, -kMaxTwips, kMaxTwips); return; }
        if (w == "sa") { pf.sa = bounded(param, -kMaxTwips, kMaxTwips); return; }
        if (w == "sl") { pf.sl = bounded(param, -kMaxTwips, kMaxTwips); return; }
        if (w == "slmult") { pf.slMult = param == 1; return; }
        if (w == "keep") { pf.keep = true; return; }
        if (w == "tqc") { pf.tabAlign = RVTabStop::Center; return; }
        if (w == "tqr") { pf.tabAlign = RVTabStop::Right; return; }
        if (w == "tqdec") { pf.tabAlign = RVTabStop::Decimal; return; }
        if (w == "tx" || w == "tb") {
            // Bar tabs draw a line, which the model has not: they are left out.
            if (w == "tx" && pf.tabs.size() < RVTabStop::kMaxCount)
                pf.tabs.append({param, pf.tabAlign});
            pf.tabAlign = RVTabStop::Left;
            return;
        }
        if (w == "pagebb") { pf.pageBreakBefore = true; return; }
        if (w == "intbl") { pf.intbl = true; return; }
        if (w == "brdrb") { pf.borderBottom = true; m_borderTarget = 1; return; }
        if (w == "brdrt" || w == "brdrl" || w == "brdrr" || w == "box") { m_borderTarget = 0; return; }
        if (w == "brdrw" && m_borderTarget == 1) { pf.borderWidth = bounded(param, 0, kMaxRule * 15); return; }
        if (w == "brdrcf" && m_borderTarget == 1) { pf.borderColor = param; return; }
        if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") { m_borderTarget = 0; return; }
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
        if (w == "page" || w == "sect") { paragraphEnd(); m_pageBreakNext = w == "page"; return; }
        // Tables.
        if (w == "trowd") { m_cellDefs.clear(); m_nextDef = CellDef(); return; }
        if (w == "trgaph") { m_padding = bounded(param, 0, kMaxRule * 15); return; }
        if (w == "cellx") {
            m_nextDef.right = bounded(param, -kMaxPageTwips, kMaxPageTwips);
            m_cellDefs.append(m_nextDef);
            m_nextDef = CellDef();
            return;
        }
        if (w == "clvmgf") { m_nextDef.vmergeFirst = true; return; }
        if (w == "clvmrg") { m_nextDef.vmerge = true; return; }
        if (w == "clcbpat") { m_nextDef.back = param; return; }
        if (w == "clvertalc") { m_nextDef.vAlign = Qt::AlignVCenter; return; }
        if (w == "clvertalb") { m_nextDef.vAlign = Qt::AlignBottom; return; }
        if (w == "cell" || w == "nestcell") { cellEnd(); return; }
        if (w == "row" || w == "nestrow") { rowEnd(); return; }
    }

    void setDecoder(int font)
    {
        int charset = 0;
        if (font >= 0 && m_fonts.contains(font))
            charset = m_fonts[font].charset;
        const QString name = codecForCharset(charset, m_ansiCpg);
        if (name == m_decoderName)
            return;
        m_decoderName = name;
        m_decoder = std::make_unique<QStringDecoder>(name.toLatin1().constData());
        if (!m_decoder->isValid())
            m_decoder = std::make_unique<QStringDecoder>(QStringDecoder::Latin1);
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
        if (dest == Dest::FieldInst || dest == Dest::BookmarkStart || dest == Dest::Normal || dest == Dest::FieldResult)
            decodeText(from, to - from);
        else
            for (; from < to; ++from)
                byte(uchar(*from));
    }

    void decodeText(const char *from, qsizetype length)
    {
        if (!m_decoder)
            setDecoder(-1);
        text((*m_decoder)(QByteArrayView(from, length)));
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
            if (b == ';') {
                m_fonts[m_fontNo] = {QString::fromLatin1(m_fontName).trimmed(), m_fontCharset};
                m_fontName.clear();
                m_lastStyle = -1;
            } else {
                m_fontName += char(b);
            }
            return;
        case Dest::FontTable: return;
        case Dest::ColorTable:
            if (b == ';') {
                m_colorTable.append(m_colorSet ? m_colorDef : QColor());
                m_lastStyle = -1;
                m_colorDef = QColor(0, 0, 0);
                m_colorSet = false;
            }
            return;
        case Dest::Picture:
        case Dest::OwnBody:
            if (std::isxdigit(b))
                (s.dest == Dest::Picture ? m_pict.hex : m_ownBody) += char(b);
            return;
        case Dest::FieldInst:
        case Dest::BookmarkStart:
        case Dest::Normal:
        case Dest::FieldResult:
            const char c = char(b);
            decodeText(&c, 1);
            return;
        }
    }

    void text(const QString &t)
    {
        if (m_skipBytes > 0 && !t.isEmpty()) {
            // \u's fallback characters given as plain characters
        }
        State &s = st();
        switch (s.dest) {
        case Dest::FieldInst: m_fieldInst += t; return;
        case Dest::BookmarkStart: m_bookmark += t; return;
        case Dest::Normal:
        case Dest::FieldResult: break;
        default: return;
        }
        if (t.isEmpty())
            return;
        const bool link = s.dest == Dest::FieldResult && !m_fieldTarget.isEmpty();
        const int style = textStyle(s.ch, link);
        if (!m_run || m_runStyle != style || m_runTag != (link ? m_fieldTarget : QString())) {
            flushRun();
            m_runStyle = style;
            m_runTag = link ? m_fieldTarget : QString();
            m_run = true;
        }
        m_runText += t;
    }

    void text(QChar c) { text(QString(c)); }

    int textStyle(const CharFmt &ch, bool link)
    {
        // Runs of one format follow each other: the last answer is the likely one.
        if (m_lastStyle >= 0 && m_lastCh == ch && m_lastLink == link)
            return m_lastStyle;
        RVTextStyle t = m_doc.style().textStyle(0);
        t.name.clear();
        const int font = ch.font >= 0 ? ch.font : m_defaultFont;
        if (m_fonts.contains(font) && !m_fonts[font].name.isEmpty())
            t.fontFamily = m_fonts[font].name;
        t.sizePt = ch.halfPoints / 2.0;
        t.bold = ch.bold;
        t.italic = ch.italic;
        t.underline = ch.underline;
        t.strikeOut = ch.strike;
        t.hidden = ch.hidden;
        t.vAlign = ch.sub == 1 ? RVTextStyle::Subscript : ch.sub == 2 ? RVTextStyle::Superscript : RVTextStyle::Normal;
        t.color = color(ch.color, Qt::black);
        t.backColor = color(ch.back, QColor());
        t.jump = link;
        if (link)
            t.name = QStringLiteral("Hyperlink");
        m_lastCh = ch;
        m_lastLink = link;
        m_lastStyle = textStyleNo(t);
        return m_lastStyle;
    }

    // A format beyond the sheet's limit is shown as the plain (or plain link) style.
    int textStyleNo(const RVTextStyle &t)
    {
        const int no = limitedTextStyle(m_doc.style(), t, -1, m_cuts);
        return no >= 0 ? no : t.jump ? m_doc.style().findOrAddHyperlinkStyle(-1) : 0;
    }

    QColor color(int index, const QColor &none) const
    {
        if (index <= 0 || index >= m_colorTable.size() || !m_colorTable[index].isValid())
            return none;
        return m_colorTable[index];
    }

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
        if (pf.sl > 0 && pf.slMult)
            p.lineSpacing = std::clamp(pf.sl * 100 / 240, 50, 500);
        p.keepTogether = pf.keep;
        p.tabs = RVTabStop::tidy(pf.tabs);
        // The program's own styles come first, so plain paragraphs keep style 0.
        return limitedParaStyle(m_doc.style(), p, m_cuts);
    }

    // ---- building --------------------------------------------------------------
    RVItemList &target() { return st().para.intbl && m_inRowCells ? m_cellItems : m_doc.items(); }

    void addItem(RVItem item)
    {
        const ParaFmt &pf = st().para;
        if (pf.intbl && !m_inRowCells) {
            m_inRowCells = true;
            m_cellItems.clear();
        }
        if (!pf.intbl && m_inRowCells)
            closeTable();
        RVItemList &list = pf.intbl ? m_cellItems : m_doc.items();
        item.newPara = m_paraOpen == false;
        if (item.newPara) {
            item.paraNo = paraStyle(pf);
            item.pageBreakBefore = pf.pageBreakBefore || m_pageBreakNext;
            m_pageBreakNext = false;
        } else {
            item.paraNo = list.isEmpty() ? 0 : list.last().paraNo;
        }
        if (!m_pendingBookmark.isEmpty()) {
            item.checkpoint = RVCheckpoint{m_pendingBookmark, QString(), false};
            m_pendingBookmark.clear();
        }
        m_paraOpen = true;
        m_paraHasContent = true;
        list.append(std::move(item));
    }

    void flushRun()
    {
        if (!m_run)
            return;
        m_run = false;
        if (m_runText.isEmpty())
            return;
        RVItem it;
        it.kind = RVItemKind::Text;
        it.textStyle = m_runStyle;
        it.tag = m_runTag;
        // Line breaks inside a paragraph stay in the text as the editor keeps them.
        it.text = m_runText;
        m_runText.clear();
        addItem(std::move(it));
    }

    void paragraphEnd()
    {
        flushRun();
        const ParaFmt &pf = st().para;
        if (!m_paraOpen) {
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
        m_paraOpen = false;
    }

    void cellEnd()
    {
        flushRun();
        // The cell's last paragraph ends with the cell; a cell without any stays empty.
        m_paraOpen = false;
        m_paraHasContent = false;
        m_inRowCells = true;
        m_rowCells.append(m_cellItems);
        m_cellItems.clear();
    }

    void rowEnd()
    {
        flushRun();
        m_rows.append({m_cellDefs, m_rowCells});
        m_rowCells.clear();
        m_paraOpen = false;
        m_paraHasContent = false;
    }

    void closeTable()
    {
        m_inRowCells = false;
        if (!m_rowCells.isEmpty())
            rowEnd();
        if (m_rows.isEmpty())
            return;
        // One table of every row's edges, unless these are more than a table may
        // hold (rows that each set edges of their own made a table of millions
        // of cells): then each run of rows of one shape is a table of its own.
        QList<std::pair<qsizetype, qsizetype>> runs;
        if (fitsOneTable(columnEdges(0, m_rows.size()), m_rows.size())) {
            runs.append({0, m_rows.size()});
        } else {
            for (qsizetype from = 0, to = 1; from < m_rows.size(); from = to++) {
                while (to < m_rows.size() && sameEdges(m_rows[to].defs, m_rows[from].defs))
                    ++to;
                runs.append({from, to});
            }
        }
        const qsizetype before = m_doc.items().size();
        for (const auto &[first, last] : std::as_const(runs)) {
            QList<int> edges = columnEdges(first, last);
            if (edges.size() > RVLimits::kMaxTableColumns)
                edges = fewerEdges(edges, RVLimits::kMaxTableColumns);
            // More rows than one table may hold go on in further tables below it.
            const qsizetype perTable = std::max<qint64>(1, RVLimits::kMaxTableCells / edges.size());
            for (qsizetype from = first; from < last; from += perTable)
                buildTable(edges, from, std::min(last, from + perTable));
        }
        m_cuts.tablesSplit += int(m_doc.items().size() - before - 1);
        m_rows.clear();
        m_paraOpen = false;
    }

    static bool fitsOneTable(const QList<int> &edges, qsizetype rows)
    {
        return edges.size() <= RVLimits::kMaxTableColumns && edges.size() * rows <= RVLimits::kMaxTableCells;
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
            for (const CellDef &d : m_rows[r].defs)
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
        for (qsizetype i = 0; i < count; ++i)
            kept.append(all[(i + 1) * n / count - 1]);
        m_cuts.columnsMerged += int(n - count);
        return kept;
    }

    // The column whose edge stands for right.
    static int columnOf(const QList<int> &edges, int right)
    {
        const auto it = std::lower_bound(edges.begin(), edges.end(), right);
        return int(std::min<qsizetype>(it - edges.begin(), edges.size() - 1));
    }

    void buildTable(const QList<int> &edges, qsizetype fromRow, qsizetype toRow)
    {
        const int cols = int(edges.size());
        RVTable table(int(toRow - fromRow), cols);
        table.cellPadding = std::min(RVLimits::kMaxRule, int(std::lround(RVUnits::twipsToPixels(m_padding))));
        QList<int> origin(cols, -1); // per column: the row of the last cell that starts there
        for (int r = 0; r < table.rows; ++r) {
            const Row &row = m_rows[fromRow + r];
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
                const CellDef def = k < row.defs.size() ? row.defs[k] : CellDef{edges.value(col), false, false, 0};
                const int end = std::max(col, columnOf(edges, def.right));
                RVTableCell &cell = table.cell(r, col);
                cell.items = row.cells[k];
                cell.color = color(def.back, QColor());
                cell.vAlign = def.vAlign;
                cell.colSpan = end - col + 1;
                // Merged with the cell above only when it spans the same columns;
                // anything else would leave slots owned twice or by none.
                const int top = r > 0 ? origin[col] : -1;
                if (def.vmerge && top >= 0 && table.cell(top, col).colSpan == cell.colSpan) {
                    RVTableCell &above = table.cell(top, col);
                    above.rowSpan = r - top + 1;
                    for (const RVItem &extra : std::as_const(cell.items))
                        if (!(extra.isText() && extra.text.isEmpty()))
                            above.items.append(extra);
                    cell.items.clear();
                    cell.rowSpan = cell.colSpan = 0;
                    last = &above;
                    ownCol = -1;
                } else {
                    origin[col] = r;
                    last = &cell;
                    ownCol = col;
                }
                for (int c = col + 1; c <= end; ++c) {
                    table.cell(r, c).rowSpan = table.cell(r, c).colSpan = 0;
                    origin[c] = -1;
                }
                if (cell.colSpan == 1 && !cell.isCovered()) {
                    const int left = col > 0 ? edges[col - 1] : 0;
                    cell.bestWidth = std::clamp(int(std::lround(RVUnits::twipsToPixels(def.right - left))), 0,
                                                RVLimits::kMaxPictureSide);
                }
                col = end + 1;
            }
            // Slots a short row leaves: its last cell reaches over them, or they
            // stay empty cells of their own.
            for (; col < cols; ++col) {
                origin[col] = -1;
                if (ownCol >= 0) {
                    RVTableCell &own = table.cell(r, ownCol);
                    ++own.colSpan;
                    own.bestWidth = 0;
                    table.cell(r, col).rowSpan = table.cell(r, col).colSpan = 0;
                }
            }
        }
        RVItem item;
        item.kind = RVItemKind::Table;
        item.name = QStringLiteral("Table");
        item.table = std::make_shared<RVTable>(std::move(table));
        item.newPara = true;
        item.paraNo = 0;
        m_doc.items().append(std::move(item));
    }

    void endGroup()
    {
        const State closing = m_states.takeLast();
        switch (closing.dest) {
        case Dest::FontEntry:
            if (!m_fontName.trimmed().isEmpty())
                m_fonts[m_fontNo] = {QString::fromLatin1(m_fontName).remove(';').trimmed(), m_fontCharset};
            m_lastStyle = -1;
            m_fontName.clear();
            break;
        case Dest::Picture:
            if (st().dest != Dest::Picture)
                addPicture();
            break;
        case Dest::FieldInst:
            if (st().dest != Dest::FieldInst)
                m_fieldTarget = hyperlinkTarget(m_fieldInst);
            break;
        case Dest::FieldResult:
            if (st().dest != Dest::FieldResult) {
                flushRun();
                m_fieldTarget.clear();
            }
            break;
        case Dest::BookmarkStart:
            if (st().dest != Dest::BookmarkStart)
                m_pendingBookmark = m_bookmark.trimmed();
            break;
        default: break;
        }
        // A run ends where its formatting group ends.
        if (closing.dest == Dest::Normal || closing.dest == Dest::FieldResult)
            if (!(closing.ch == st().ch))
                flushRun();
        if (!m_decoderName.isEmpty())
            setDecoder(st().ch.font);
    }

    static QString hyperlinkTarget(const QString &inst)
    {
        const QString t = inst.trimmed();
        if (!t.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
            return {};
        QString rest = t.mid(9).trimmed();
        QString anchor;
        if (rest.startsWith(QLatin1String("\\l"))) {
            rest = rest.mid(2).trimmed();
            anchor = QStringLiteral("#");
        }
        QString target;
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
            target = rest.section(' ', 0, 0);
        }
        return anchor + target;
    }

    void addPicture()
    {
        const QByteArray data = QByteArray::fromHex(m_pict.hex);
        m_pict.hex.clear();
        if (data.isEmpty() || m_pict.format.isEmpty())
            return; // metafiles and bitmaps of other kinds are not kept
        flushRun();
        auto pic = std::make_shared<RVPicture>();
        pic->format = m_pict.format;
        pic->data = data;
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
        const QSize shown = fitted(std::max<qint64>(1, w * m_pict.scaleX / 100),
                                   std::max<qint64>(1, h * m_pict.scaleY / 100));
        pic->width = shown.width();
        pic->height = shown.height();
        RVItem it;
        it.kind = RVItemKind::Picture;
        it.picture = pic;
        addItem(std::move(it));
    }

    // A picture larger than the page's text area (a declared size of a mile
    // makes thousands of pages) is shown as large as the area, in proportion.
    QSize fitted(qint64 w, qint64 h)
    {
        RVPageSetup page = m_doc.pageSetup();
        if (!RVLimits::isSanePage(page))
            page = RVPageSetup::a4();
        const double maxW = std::min<double>(RVLimits::kMaxPictureSide,
                                             RVUnits::twipsToPixels(page.width - page.leftMargin - page.rightMargin));
        const double maxH = std::min<double>(RVLimits::kMaxPictureSide,
                                             RVUnits::twipsToPixels(page.height - page.topMargin - page.bottomMargin));
        if (w <= maxW && h <= maxH)
            return QSize(int(w), int(h));
        ++m_cuts.picturesShrunk;
        const double scale = std::min(maxW / double(w), maxH / double(h));
        return QSize(std::max(1, int(w * scale)), std::max(1, int(h * scale)));
    }

    void finish()
    {
        flushRun();
        if (m_paraOpen)
            paragraphEnd();
        if (m_inRowCells || !m_rows.isEmpty())
            closeTable();
        if (!RVLimits::isSanePage(m_doc.pageSetup())) {
            m_doc.pageSetup() = RVPageSetup::a4();
            ++m_cuts.valuesClamped;
        }
        m_cuts.paragraphsSplit += RVLimits::splitLongParagraphs(m_doc.items());
        // Our own body, when the visible text is still the one it was written with.
        if (!m_ownBody.isEmpty()) {
            RVDocument own(m_baseStyle);
            if (own.loadBody(QByteArray::fromHex(m_ownBody)) && own.plainText() == m_doc.plainText())
                m_doc = own;
        }
    }

    struct Pict {
        QByteArray format, hex;
        int w = 0, h = 0, wGoal = 0, hGoal = 0, scaleX = 100, scaleY = 100;
    };
    struct Row {
        QList<CellDef> defs;
        QList<RVItemList> cells;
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
    int m_borderTarget = 0;
    Pict m_pict;
    QByteArray m_ownBody;
    QString m_fieldInst, m_fieldTarget, m_bookmark, m_pendingBookmark;
    bool m_run = false;
    int m_runStyle = 0;
    CharFmt m_lastCh;
    bool m_lastLink = false;
    int m_lastStyle = -1;
    RVCuts m_cuts;
    QString m_runTag, m_runText;
    bool m_paraOpen = false, m_paraHasContent = false, m_pageBreakNext = false;
    QList<CellDef> m_cellDefs;
    CellDef m_nextDef;
    int m_padding = 0;
    bool m_inRowCells = false;
    RVItemList m_cellItems;
    QList<RVItemList> m_rowCells;
    QList<Row> m_rows;
};
} // namespace

bool read(const QByteArray &rtf, RVDocument &doc, QString *error, RVCuts *cuts)
{
    doc.clear();
    doc.header().clear();
    doc.footer().clear();
    Parser parser(rtf, doc);
    const bool ok = parser.run(error);
    if (cuts)
        *cuts = parser.cuts();
    return ok;
}

} // namespace RVRtfReader
