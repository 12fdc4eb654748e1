/*
 * Builds malformed or oversized documents in memory as RTF, HTML, the editor's stored body format
 * and plain text, for the editor's loaders and its paste path. Each generator in the anonymous
 * namespace returns the bytes of one file. `all` pairs each generator with a name, format and
 * extension, and runs only the ones its filter accepts, passing the scale so that counts and
 * lengths shrink together. `clipboardOf` wraps one input as clipboard data and reports the paste
 * format to use for it. `tinyPngDeclaring` supplies tiny PNGs whose headers claim large sizes, and
 * several generators embed them.
 */
#include "tools/hostile/HostileInputs.h"

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVEditCommands.h"

#include <QMimeData>
#include <QtEndian>

#include <cmath>

namespace HostileInputs {
namespace {

int scaled(double full, double scale) { return std::max(1, int(std::lround(full * scale))); }

// Standard CRC-32 as PNG requires it over each chunk's type and data: reflected polynomial
// 0xEDB88320, with the start value and the final XOR both all ones. It is computed bit by bit,
// without a table.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char ch : bytes) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lays out one PNG chunk as a 4-byte big-endian length that counts only the data, then the 4-byte
// type, the data, and the CRC over type plus data. type must point to at least four bytes, and
// only the first four are used.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    out += typed;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typed), crc.data());
    return out + crc;
}

// Gives a body a minimal RTF header with a single font f0 and adds the closing brace. manyFonts
// builds its own header because it needs its own font table.
QByteArray rtf(const QByteArray &body) { return "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\n" + body + "}"; }

QByteArray html(const QByteArray &body) { return "<html><body>" + body + "</body></html>"; }

// Rows of 25 cells whose right edges move by a twip from row to row: every
// row has edges of its own.
QByteArray cellxEdges(double s)
{
    QByteArray out;
    const int rows = std::max(60, scaled(2000, s)); // beyond the column limit at any scale
    for (int r = 0; r < rows; ++r) {
        out += "\\trowd\\trgaph60";
        for (int c = 0; c < 25; ++c)
            out += "\\cellx" + QByteArray::number((c + 1) * 400 + r);
        out += "\n\\pard\\intbl ";
        for (int c = 0; c < 25; ++c)
            out += QByteArray::number(r) + "." + QByteArray::number(c) + "\\cell ";
        out += "\\row\n";
    }
    return rtf(out + "\\pard after\\par");
}

QByteArray distinctColours(double s)
{
    const int n = scaled(20000, s);
    QByteArray table = "{\\colortbl;";
    QByteArray text;
    for (int k = 1; k <= n; ++k) {
        // Colour k puts its low byte in red, its next byte in green and its third byte in blue, so
        // entries 1..n stay distinct up to 2^24. For example, k=300 gives red 44, green 1, blue 0.
        table += "\\red" + QByteArray::number(k % 256) + "\\green" + QByteArray::number(k / 256 % 256) + "\\blue"
            + QByteArray::number(k / 65536 % 256) + ";";
        // Each colour is used exactly once, by a group selecting it with \cf, and a paragraph
        // break after every 50 groups keeps the paragraphs short.
        text += "{\\cf" + QByteArray::number(k) + " w" + QByteArray::number(k) + "}";
        if (k % 50 == 0)
            text += "\\par\n";
    }
    return rtf(table + "}\n" + text + "\\par");
}

QByteArray distinctSizes(double s)
{
    QByteArray text;
    const int n = scaled(100000, s);
    for (int k = 1; k <= n; ++k) {
        // Group k sets \fs k (half-points), so the sizes run from 1 to n and no two runs share
        // one. A paragraph break follows every hundredth group.
        text += "{\\fs" + QByteArray::number(k) + " s}";
        if (k % 100 == 0)
            text += "\\par\n";
    }
    return rtf(text + "\\par");
}

QByteArray distinctParagraphs(double s)
{
    QByteArray text;
    const int n = scaled(20000, s);
    for (int k = 1; k <= n; ++k)
        text += "\\pard\\li" + QByteArray::number(k) + "\\sa" + QByteArray::number(k % 500) + " p" + QByteArray::number(k)
            + "\\par\n";
    return rtf(text);
}

QByteArray hugePictureGoal()
{
    // The picture declares 10×10 pixels but asks to be shown 2000000000 twips on each side, close
    // to the int maximum. The PNG goes in as hex, as \pict data is written in RTF.
    return rtf("before{\\pict\\pngblip\\picw10\\pich10\\picwgoal2000000000\\pichgoal2000000000 "
               + tinyPngDeclaring(10).toHex() + "}after\\par");
}

QByteArray extremeNumbers()
{
    QByteArray out;
    const QList<QByteArray> words = {"fs", "li", "ri", "fi", "sb", "sa", "sl", "paperw", "paperh", "margl", "margr",
                                     "margt", "margb", "cf", "cb", "highlight", "f", "uc", "u", "trgaph",
                                     "brdrw", "tx", "ansicpg", "picscalex", "headery", "footery"};
    const QList<QByteArray> numbers = {"2147483647", "-2147483648", "99999999999999999999", "-99999999999999999999",
                                       "0", "-1"};
    // Every listed control word is given every listed value: both int32 limits, twenty-digit
    // numbers beyond 64 bits, zero and minus one. Each value gets its own group, so its settings
    // end at that group's closing brace.
    for (const QByteArray &n : numbers) {
        out += "{";
        for (const QByteArray &w : words)
            out += "\\" + w + n;
        out += " text " + n + "\\par}\n";
    }
    // After the groups come a table row whose cell edges sit at the int limits and beyond, a
    // picture with a negative width, a huge height and extreme scales, colour components outside
    // 0..255, and finally a \bin with a negative length just before the brace that rtf() adds.
    out += "\\trowd\\cellx2147483647\\cellx-2147483648\\cellx99999999999\\pard\\intbl a\\cell b\\cell c\\cell\\row\n";
    out += "\\pard{\\pict\\pngblip\\picw-5\\pich99999999999\\picscalex2147483647\\picscaley-3 "
           + tinyPngDeclaring(4).toHex() + "}\\par\n";
    out += "{\\colortbl;\\red99999\\green-5\\blue2147483648;}\\cf1 coloured\\par\n";
    out += "\\bin-5 ";
    return rtf(out);
}

QByteArray deepGroups(double s)
{
    const int n = scaled(100000, s);
    // n opening braces, then n closing ones, so the group depth reaches n, which is 100000 at
    // scale 1.
    return rtf(QByteArray(n, '{') + "deep" + QByteArray(n, '}') + " after\\par");
}

// Binary runs of every length: negative, beyond the file, beyond an int; the
// last one swallows the rest of the file, closing groups included.
QByteArray binLengths()
{
    return rtf("before{\\bin5 12345}{\\bin-7 r}{\\bin0 }middle\\par after\\par{\\bin99999999999 q}");
}

// \u beyond UTF-16, negative, lone surrogates, and a skip count beyond the file.
QByteArray unicodeRange()
{
    return rtf("a\\u-99999999?b\\u2147483647?c\\u65536?d\\u-1?e\\u55296?f\\u56320?g\\u-10179?\\u-8704?h\\par"
               "{\\uc99999 \\u66?skipped}after\\par");
}

// Pictures of truncated, odd, foreign and huge hex.
QByteArray pictureHex(double s)
{
    // The first picture carries just over half the hex of a valid PNG. The second mixes non-hex
    // letters, an escaped character and a binary run into its hex. The third holds scale*20e6 'f'
    // digits, which is 10 MB once decoded at scale 1. The fourth has three PNGs back to back and
    // no declared size.
    const QByteArray png = tinyPngDeclaring(10).toHex();
    return rtf("{\\pict\\pngblip\\picw10\\pich10 " + png.left(png.size() / 2 + 1) + "}one\\par"
               + "{\\pict\\jpegblip\\picw10\\pich10 zz0g1h\\'41\\bin3 xyz}two\\par"
               + "{\\pict\\wmetafile8\\picw100\\pich100 " + QByteArray(scaled(20e6, s), 'f') + "}three\\par"
               + "{\\pict\\pngblip " + png + png + png + "}four\\par");
}

// A font table of a hundred thousand fonts, text in several of them.
QByteArray manyFonts(double s)
{
    const int n = scaled(100000, s);
    QByteArray table = "{\\fonttbl";
    QByteArray text;
    for (int k = 0; k < n; ++k) {
        // Font k gets charset k % 256, so every charset value from 0 to 255 occurs once n reaches
        // 256. The text uses every 97th font and breaks the paragraph every 9700 fonts, which is
        // after each hundredth font used.
        table += "{\\f" + QByteArray::number(k) + "\\fnil\\fcharset" + QByteArray::number(k % 256) + " Font"
            + QByteArray::number(k) + ";}";
        if (k % 97 == 0)
            text += "{\\f" + QByteArray::number(k) + " w" + QByteArray::number(k) + "}";
        if (k % 9700 == 0)
            text += "\\par\n";
    }
    // The header is built here rather than with rtf(), so the generated table is the only font
    // table and no \deff0 is set. The last group selects font 99999999, which lies beyond the
    // table.
    return "{\\rtf1\\ansi" + table + "}\n" + text + "{\\f99999999 last}\\par}";
}

// Tables nested twenty deep (\itap), and a nesting level beyond an int.
QByteArray nestedTables()
{
    QByteArray out;
    // Cells run from \itap20 down to \itap2. Each one ends with \nestcell and a nested row whose
    // single edge, 200*d, narrows with depth. Next comes one cell claiming nesting level
    // 2147483647, and a level-1 cell and row then close the outer table.
    for (int d = 20; d >= 2; --d)
        out += "\\pard\\intbl\\itap" + QByteArray::number(d) + " level" + QByteArray::number(d)
            + "\\nestcell{\\*\\nesttableprops\\trowd\\cellx" + QByteArray::number(200 * d) + "\\nestrow}";
    out += "\\pard\\intbl\\itap2147483647 far\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}";
    out += "\\pard\\intbl outer\\cell\\trowd\\cellx5000\\row\\pard after\\par";
    return rtf(out);
}

// One paragraph of 50 million 'x' at scale 1, with no control words inside it.
QByteArray longRunRtf(double s) { return rtf(QByteArray(scaled(50e6, s), 'x') + "\\par"); }

// Every row repeats one row definition of cols cells, each 30 twips wide, and cell c holds the
// number c. all() passes the same count for rows and columns, scaled by the square root of the
// scale, so the number of cells grows linearly with it: 300×300 = 90000 at scale 1, 30×30 = 900 at
// scale 0.01.
QByteArray rtfTable(int rows, int cols)
{
    QByteArray out;
    QByteArray row = "\\trowd";
    for (int c = 0; c < cols; ++c)
        row += "\\cellx" + QByteArray::number((c + 1) * 30);
    row += "\\pard\\intbl ";
    for (int r = 0; r < rows; ++r) {
        out += row;
        for (int c = 0; c < cols; ++c)
            out += QByteArray::number(c) + "\\cell ";
        out += "\\row\n";
    }
    return rtf(out + "\\pard after\\par");
}

// Builds the same grid through RVDocument, with a single text item per cell and paragraphs before
// and after it. Saving it gives the loader a body it wrote itself, rather than RTF for it to
// parse.
QByteArray bodyTable(int rows, int cols)
{
    RVTable table(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            RVItem text;
            text.text = QString::number(c);
            table.cell(r, c).items = {text};
        }
    RVDocument doc;
    doc.addText(QStringLiteral("before"), RVStyle::tsNormal, RVStyle::psLeft);
    doc.addTable(table);
    doc.addText(QStringLiteral("after"), RVStyle::tsNormal, RVStyle::psLeft);
    return doc.saveBody();
}

// One paragraph of words, stored as one text item (a body of ours allows it).
QByteArray bodyOfWords(double s)
{
    static const QString words[] = {QStringLiteral("zákon "), QStringLiteral("vyhláška "), QStringLiteral("lhůta "),
                                    QStringLiteral("předpis "), QStringLiteral("odstavec ")};
    QString text;
    // At scale 1 this is 28 million UTF-16 units. The loop appends whole words until the size
    // reaches chars, so it overshoots by less than one word of at most nine characters, which the
    // extra 16 reserved covers.
    const qsizetype chars = scaled(56e6, s) / 2; // UTF-16 in memory, about as many bytes stored
    text.reserve(chars + 16);
    for (int i = 0; text.size() < chars; ++i)
        text += words[i % 5];
    RVDocument doc;
    doc.addText(text, RVStyle::tsNormal, RVStyle::psLeft);
    return doc.saveBody();
}

QByteArray bodyFootnotes(double s)
{
    RVDocument doc;
    doc.addText(QStringLiteral("notes"), RVStyle::tsNormal, RVStyle::psLeft);
    // Each iteration builds a one-paragraph note in a separate document, attaches its items as a
    // note in the main text, and follows it with a short text run. At scale 1 that makes 20000
    // notes.
    const int n = scaled(20000, s);
    for (int k = 0; k < n; ++k) {
        RVDocument noteText;
        noteText.addText(QStringLiteral("note %1").arg(k), RVStyle::tsNormal, RVStyle::psLeft);
        RVNote note;
        note.items = noteText.items();
        doc.addNote(note, RVStyle::tsNormal);
        doc.addText(QStringLiteral(" w"), RVStyle::tsNormal);
    }
    return doc.saveBody();
}

QByteArray nestedLists(double s)
{
    // n nested lists, each with an item left open, are then all closed in reverse order, so the
    // depth is n: 10000 at scale 1.
    const int n = scaled(10000, s);
    QByteArray out;
    for (int k = 0; k < n; ++k)
        out += "<ul><li>l";
    for (int k = 0; k < n; ++k)
        out += "</li></ul>";
    return html(out);
}

QByteArray nestedDivs(double s)
{
    // Plain nesting of n divs around one word: 100000 deep at scale 1.
    const int n = scaled(100000, s);
    QByteArray out;
    for (int k = 0; k < n; ++k)
        out += "<div>";
    out += "deep";
    for (int k = 0; k < n; ++k)
        out += "</div>";
    return html(out);
}

QByteArray nestedHtmlTables(double s)
{
    const int n = scaled(10000, s);
    QByteArray out;
    // Each level opens a table, a row, a cell holding its number, and a second cell that holds the
    // next level. All of them are closed afterwards.
    for (int k = 0; k < n; ++k)
        out += "<table border=1><tr><td>t" + QByteArray::number(k) + "</td><td>";
    for (int k = 0; k < n; ++k)
        out += "</td></tr></table>";
    return html(out);
}

QByteArray tinyPngs()
{
    // One data-URL PNG that declares 10000×10000 RGBA pixels, which would be 400,000,000 bytes
    // once decoded, is repeated in 30 paragraphs, although its file is only a few dozen bytes.
    const QByteArray src = "data:image/png;base64," + tinyPngDeclaring(10000).toBase64();
    QByteArray out;
    for (int k = 0; k < 30; ++k)
        out += "<p>p" + QByteArray::number(k) + "<img src='" + src + "'></p>";
    return html(out);
}

QByteArray wideSpans(double s)
{
    QByteArray out = "<table border=1>";
    const int rows = scaled(1000, s);
    for (int r = 0; r < rows; ++r)
        out += "<tr><td colspan=5000>" + QByteArray::number(r) + "</td></tr>";
    return html(out + "</table>");
}

QByteArray manyCells(double s)
{
    QByteArray out = "<table>";
    const int cells = scaled(99000, s);
    for (int k = 0; k < cells; ++k) {
        // A row opens at k=0 and closes and reopens at each multiple of 100, so 99000 cells at
        // scale 1 fill 990 rows. The tags after the loop close the last row.
        if (k % 100 == 0)
            out += k ? "</tr><tr>" : "<tr>";
        out += "<td>" + QByteArray::number(k % 100) + "</td>";
    }
    return html(out + "</tr></table>");
}

QByteArray entitiesAndCss(double s)
{
    // CSS values far outside any usable range, up to 1e308, near the double maximum. Then come
    // character references above U+10FFFF, zero and a lone surrogate, an unknown entity, entities
    // without semicolons, huge table and image attributes, and a zero font size.
    QByteArray out = "<style>p { font-size: 99999999px; margin-left: -99999999px; line-height: 99999999; "
                     "text-indent: 1e308px }</style>";
    out += "<p style='font-size: 1e308pt; padding: 99999999px; letter-spacing: 99999px'>big</p>";
    out += "<p style='color: rgb(99999, -5, 1e9); background: #zzzzzz; width: -1px'>colours</p>";
    out += "<p>&#x10FFFF;&#x110000;&#99999999999;&#0;&#xD800;&nosuchentity;&amp&lt&gt;</p>";
    out += "<table cellpadding=99999999 cellspacing=99999999 border=99999999 width=99999999>"
           "<tr><td rowspan=99999999 colspan=-4 width=99999999>c</td></tr></table>";
    out += "<img width=99999999 height=99999999 src='data:image/png;base64," + tinyPngDeclaring(3).toBase64() + "'>";
    out += "<font size=99999>f</font><h1 style='font-size: 0px'>zero</h1>";
    const int n = scaled(100000, s);
    // n copies of &amp; give the entity decoder volume: 100000 at scale 1.
    for (int k = 0; k < n; ++k)
        out += "&amp;";
    return html(out);
}

// Plain text as one line of 50 million 'x' at scale 1, with no line break.
QByteArray longLine(double s) { return QByteArray(scaled(50e6, s), 'x'); }

} // namespace

// Returns a new QMimeData that the caller owns. RTF goes in as raw bytes under text/rtf, while
// HTML and text are decoded from UTF-8 first. Body inputs fall to the default case and are offered
// as plain text. pasteFormat must not be null; it receives the PasteFormat value as an int.
QMimeData *clipboardOf(const Input &input, int *pasteFormat)
{
    using RVEditCommands::PasteFormat;
    auto *mime = new QMimeData;
    switch (input.format) {
    case Format::Rtf:
        mime->setData(QStringLiteral("text/rtf"), input.bytes);
        *pasteFormat = int(PasteFormat::RichText);
        break;
    case Format::Html:
        mime->setHtml(QString::fromUtf8(input.bytes));
        *pasteFormat = int(PasteFormat::Html);
        break;
    default:
        mime->setText(QString::fromUtf8(input.bytes));
        *pasteFormat = int(PasteFormat::PlainText);
    }
    return mime;
}

// The PNG signature, then IHDR with width and height both set to side, bit depth 8 and RGBA, while
// compression, filter and interlace stay 0. IDAT holds eight zero bytes rather than compressed
// pixels, and IEND is empty, so the file stays a few dozen bytes whatever size it declares.
QByteArray tinyPngDeclaring(quint32 side)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian(side, ihdr.data());
    qToBigEndian(side, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", QByteArray(8, '\0'))
        + pngChunk("IEND", {});
}

// Shapes are listed in a fixed order, and the result keeps that order. An empty `only` selects
// every shape. Each make() runs only for a selected shape, so skipping one costs nothing.
QList<Input> all(double s, const std::function<bool(const QString &)> &only)
{
    struct Shape {
        const char *name;
        Format format;
        std::function<QByteArray()> make;
    };
    // Tables take the square root of the scale so that rows times columns follows s. At s = 0.01
    // the root is 0.1, giving 30 and 100 instead of 300 and 1000.
    const int table300 = scaled(300, std::sqrt(s));
    const int table1000 = scaled(1000, std::sqrt(s));
    const QList<Shape> shapes = {
        {"rtf_cellx_edges", Format::Rtf, [s] { return cellxEdges(s); }},
        {"rtf_text_styles", Format::Rtf, [s] { return distinctColours(s); }},
        {"rtf_font_sizes", Format::Rtf, [s] { return distinctSizes(s); }},
        {"rtf_para_styles", Format::Rtf, [s] { return distinctParagraphs(s); }},
        {"rtf_picture_goal", Format::Rtf, [] { return hugePictureGoal(); }},
        {"rtf_extreme_numbers", Format::Rtf, [] { return extremeNumbers(); }},
        {"rtf_deep_groups", Format::Rtf, [s] { return deepGroups(s); }},
        {"rtf_bin_lengths", Format::Rtf, [] { return binLengths(); }},
        {"rtf_unicode_range", Format::Rtf, [] { return unicodeRange(); }},
        {"rtf_picture_hex", Format::Rtf, [s] { return pictureHex(s); }},
        {"rtf_many_fonts", Format::Rtf, [s] { return manyFonts(s); }},
        {"rtf_nested_tables", Format::Rtf, [] { return nestedTables(); }},
        {"rtf_unclosed_groups", Format::Rtf, [] { return QByteArray("{\\rtf1 text {\\b more {\\i still"); }},
        {"rtf_extra_closes", Format::Rtf, [] { return QByteArray("{\\rtf1 text\\par}}}}}}}{\\b x}}"); }},
        {"rtf_long_paragraph", Format::Rtf, [s] { return longRunRtf(s); }},
        {"rtf_table_300", Format::Rtf, [=] { return rtfTable(table300, table300); }},
        {"body_table_1000", Format::Body, [=] { return bodyTable(table1000, table1000); }},
        {"body_words_paragraph", Format::Body, [s] { return bodyOfWords(s); }},
        {"body_footnotes", Format::Body, [s] { return bodyFootnotes(s); }},
        {"html_nested_lists", Format::Html, [s] { return nestedLists(s); }},
        {"html_nested_divs", Format::Html, [s] { return nestedDivs(s); }},
        {"html_nested_tables", Format::Html, [s] { return nestedHtmlTables(s); }},
        {"html_tiny_pngs", Format::Html, [] { return tinyPngs(); }},
        {"html_wide_spans", Format::Html, [s] { return wideSpans(s); }},
        {"html_many_cells", Format::Html, [s] { return manyCells(s); }},
        {"html_entities_css", Format::Html, [s] { return entitiesAndCss(s); }},
        {"txt_long_line", Format::Text, [s] { return longLine(s); }},
    };
    QList<Input> out;
    for (const Shape &shape : shapes) {
        const QString name = QString::fromLatin1(shape.name);
        // `only` may be an empty std::function, so it is tested before it is called.
        if (only && !only(name))
            continue;
        const char *ext = shape.format == Format::Rtf    ? "rtf"
            : shape.format == Format::Html               ? "html"
            : shape.format == Format::Body               ? "rvf"
                                                         : "txt";
        // The bytes are generated here, one shape at a time, and the extension follows the format,
        // with Body stored as rvf.
        out.append({name, shape.format, shape.make(), QString::fromLatin1(ext)});
    }
    return out;
}

} // namespace HostileInputs
