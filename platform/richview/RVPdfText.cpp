/*
 * Records the text Qt draws into a PDF, then patches the PDF's bytes to match. A Recorder paint
 * device, through its RecordingEngine, keeps one Run per drawn text item: its text, its exact
 * pixel size, and whether a live RepeatedText guard or a TextBand marks it as repeated. The
 * thread-local flags that these guards set and restore are the only state shared with the engine.
 * mend finds each page's content stream through the /Kids list, splits it into BT…ET text objects
 * and pairs them one for one with the runs. It then queues byte edits: marked-content wrappers,
 * exact font sizes, new stream lengths and extra bfchar entries in uncompressed ToUnicode CMaps.
 */
#include "platform/richview/RVPdfText.h"

#include "platform/richview/RVPdfEdit.h"
#include "platform/richview/RVUnits.h"

#include <QHash>
#include <QMap>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>

namespace RVPdfText {
namespace {
// Set by RepeatedText while it lives and read by the engine for each text item; being
// thread_local, painting on another thread neither sees nor changes it.
thread_local bool t_repeated = false;
thread_local QRectF t_band; // device coordinates; null: none

// Draws nothing and only turns each text item into a Run; it follows pen and transform through
// updateState because drawTextItem gets only the item's position in logical coordinates.
class RecordingEngine : public QPaintEngine
{
public:
    // Claims every feature so QPainter hands text, paths and images to it as they are instead of
    // emulating them through other calls.
    RecordingEngine() : QPaintEngine(AllFeatures) {}
    // There is no real device to open or close, so begin and end always succeed.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Only the pen's style and the world transform are kept; all other state changes are ignored.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen().style() != Qt::NoPen;
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    // Pixmaps, paths and polygons are dropped: only text becomes a Run.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    // Without it Qt would turn every picture into a pixmap first, off the window's thread.
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        // The writer draws nothing without a pen.
        if (!m_pen || item.text().isEmpty())
            return;
        // A font set in pixels has pointSizeF of -1 and uses pixelSize; a font with neither gives
        // -1, which the max below turns into 0, meaning unknown.
        const QFont f = item.font();
        // Points to pixels at 72 points per inch: with the 96 dpi of the Run's own comment, 11 pt
        // gives 11 * 96 / 72 = 14.667 px.
        const double pixels = f.pointSizeF() > 0 ? f.pointSizeF() * RVUnits::kPixelsPerInch / 72.0 : f.pixelSize();
        // The baseline in device coordinates, the same space TextBand mapped t_band into.
        const double baseline = m_transform.map(at).y();
        // Half a pixel of slack at both edges: a band from 100 to 900 counts baselines from 99.5
        // up to, but not including, 899.5 as inside. A null band marks nothing as outside.
        const bool outside = !t_band.isNull() && (baseline < t_band.top() - 0.5 || baseline >= t_band.bottom() - 0.5);
        runs.append({item.text(), std::max(0.0, pixels), t_repeated || outside});
    }
    Type type() const override { return User; }

    // Appended in drawing order; mend pairs them with the PDF's text objects in that same order.
    QList<Run> runs;

private:
    // Starts true so text drawn before any pen change is kept.
    bool m_pen = true;
    QTransform m_transform;
};

// Decompresses a FlateDecode stream body with qUncompress, which expects a 4-byte big-endian
// expected length before the zlib data.
QByteArray inflate(const QByteArray &data)
{
    // qUncompress wants the size ahead; it grows its buffer when that is short.
    QByteArray sized(4, '\0');
    // Eight times the input plus 1024, capped at 64 << 20: a 1000-byte stream gives a guess of
    // 9024.
    const quint32 guess = quint32(std::min<qsizetype>(data.size() * 8 + 1024, 64 << 20));
    // Most significant byte first, as qUncompress reads it.
    for (int i = 0; i < 4; ++i)
        sized[i] = char(guess >> (24 - 8 * i));
    return qUncompress(sized + data);
}

// qCompress puts the same 4-byte length ahead of the zlib data; dropping it leaves the bytes a
// FlateDecode stream holds.
QByteArray deflate(const QByteArray &data) { return qCompress(data).mid(4); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A stream object's data: where it starts and ends, and its length's own object when indirect.
struct Stream {
    // Offsets into the PDF: start is just past "stream\n", end is at "endstream" less one newline;
    // both are -1 when the object or its stream is not found.
    qsizetype start = -1, end = -1;
    // 0 when /Length is a direct number or absent; mend rewrites a content stream's length only
    // through this object.
    int lengthObject = 0;
    bool deflated = false;
};

// Where each object ("\nN 0 obj") first stands, found in one pass over the file.
class ObjectIndex
{
public:
    // Scans every line start for digits followed by " 0 obj"; a number seen again later in the
    // file keeps its first offset.
    explicit ObjectIndex(const QByteArray &pdf) : m_pdf(pdf)
    {
        const char *d = pdf.constData();
        const qsizetype size = pdf.size();
        for (qsizetype at = pdf.indexOf('\n'); at >= 0; at = pdf.indexOf('\n', at + 1)) {
            qsizetype i = at + 1;
            qint64 number = 0;
            // Digits stop being added once the number reaches 1 << 24, which keeps it within int;
            // the next byte is then still a digit, so the " 0 obj" test fails.
            while (i < size && isDigit(d[i]) && number < (1 << 24))
                number = number * 10 + (d[i++] - '0');
            // No digits, too close to the end, or not followed by " 0 obj": not an object header.
            // Only generation 0 is recognized.
            if (i == at + 1 || i + 6 > size || memcmp(d + i, " 0 obj", 6) != 0)
                continue;
            if (!m_at.contains(int(number)))
                m_at.insert(int(number), at);
        }
    }
    // The object's "\nN 0 obj", -1 when there is none.
    qsizetype find(int object) const { return m_at.value(object, -1); }
    const QByteArray &pdf() const { return m_pdf; }

private:
    // A reference, so the index must not outlive the byte array it was built from.
    const QByteArray &m_pdf;
    QHash<int, qsizetype> m_at;
};

// The number n of the first "<key> n 0 R" within `within` bytes from `at`; 0 for none.
int reference(const QByteArray &pdf, qsizetype at, qsizetype within, const QByteArray &key)
{
    const qsizetype end = std::min(pdf.size(), at + within);
    const char *d = pdf.constData();
    // indexOf searches past the window, so the first match whose key does not end before end stops
    // the loop.
    for (qsizetype k = pdf.indexOf(key, at); k >= 0 && k + key.size() < end; k = pdf.indexOf(key, k + 1)) {
        qsizetype i = k + key.size();
        qint64 number = 0;
        while (i < end && isDigit(d[i]) && number < (1 << 24))
            number = number * 10 + (d[i++] - '0');
        // Needs at least one digit and the whole " 0 R" within the window.
        if (i > k + key.size() && i + 4 <= end && memcmp(d + i, " 0 R", 4) == 0)
            return int(number);
    }
    return 0;
}

// Finds the object's data between its "stream\n" keyword and the last "endstream" before its
// "endobj"; start stays -1 when the object is unknown or has no stream before endobj.
Stream streamOf(const ObjectIndex &objects, int object)
{
    Stream s;
    const QByteArray &pdf = objects.pdf();
    const qsizetype at = objects.find(object);
    const qsizetype data = at < 0 ? -1 : pdf.indexOf("stream\n", at);
    const qsizetype endobj = at < 0 ? -1 : pdf.indexOf("endobj", at);
    if (data < 0 || endobj < data)
        return s;
    // /Length is searched only between the object's header and its stream keyword, that is, in its
    // dictionary.
    s.lengthObject = reference(pdf, at, data - at, "/Length ");
    const qsizetype flate = pdf.indexOf("/FlateDecode", at);
    // "/FlateDecode" is 12 bytes; it counts only when it ends before the stream keyword.
    s.deflated = flate >= 0 && flate + 12 <= data;
    // Skips the 7 bytes of "stream\n".
    s.start = data + 7;
    s.end = pdf.lastIndexOf("endstream", endobj);
    // The newline before endstream ends the line rather than belonging to the data, so it is left
    // out.
    if (s.end > s.start && pdf.at(s.end - 1) == '\n')
        --s.end;
    return s;
}

// The bytes of object n's number value ("10 0 obj\n439\nendobj"): where and how long.
std::pair<qsizetype, qsizetype> numberObject(const ObjectIndex &objects, int object)
{
    // Used for an indirect /Length: gives the offset and size of the number on the line after the
    // header, so it can be replaced in place; {-1, 0} when no header is found.
    const QByteArray &pdf = objects.pdf();
    const QByteArray head = "\n" + QByteArray::number(object) + " 0 obj\n";
    qsizetype at = objects.find(object);
    // The index's offset is checked against the exact header, newline included; if it differs, the
    // next exact header after it is searched.
    if (at >= 0 && !QByteArrayView(pdf).sliced(at).startsWith(head))
        at = pdf.indexOf(head, at);
    if (at < 0)
        return {-1, 0};
    const qsizetype from = at + head.size();
    const qsizetype to = pdf.indexOf('\n', from);
    return {from, to - from};
}

// One text object of a page: its font resource, size and glyphs, and where its size stands.
struct TextObject {
    qsizetype begin = 0, end = 0; // "BT" and just after "ET\n"
    // The n of "/Fn", 0 when the object has no Tf.
    int font = 0;
    double size = 0;
    // Locate the size's digits in the content stream for replacement; without a Tf, sizeAt is set
    // one byte before BT and sizeLength stays 0.
    qsizetype sizeAt = 0, sizeLength = 0;
    // Each glyph of a "<hhhh> Tj" in the object, in order.
    QList<int> glyphs;
};

// -1 for a character that is not a hex digit, which makes the caller drop that glyph.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The first "/F<n> <size> Tf" in [from, to): font n, and where the size stands.
bool findFontSize(const QByteArray &content, qsizetype from, qsizetype to, TextObject &t)
{
    const char *d = content.constData();
    for (qsizetype at = from; at + 1 < to; ++at) {
        if (d[at] != '/' || d[at + 1] != 'F')
            continue;
        qsizetype i = at + 2;
        int font = 0;
        while (i < to && isDigit(d[i]))
            font = font * 10 + (d[i++] - '0');
        if (i == at + 2 || i >= to || d[i] != ' ')
            continue;
        const qsizetype sizeAt = ++i;
        while (i < to && (isDigit(d[i]) || d[i] == '.'))
            ++i;
        // Without " Tf" right after the size, the search goes on from the next byte.
        if (i == sizeAt || i + 3 > to || d[i] != ' ' || d[i + 1] != 'T' || d[i + 2] != 'f')
            continue;
        t.font = font;
        t.sizeAt = sizeAt;
        t.sizeLength = i - sizeAt;
        t.size = QByteArray(d + sizeAt, t.sizeLength).toDouble();
        return true;
    }
    return false;
}

// Each text object (BT ... ET) of a content stream: its first font and size
// and its single glyphs ("<hhhh> Tj"), in order.
QList<TextObject> textObjects(const QByteArray &content)
{
    QList<TextObject> out;
    const char *d = content.constData();
    qsizetype at = 0;
    while ((at = content.indexOf("BT\n", at)) >= 0) {
        const qsizetype end = content.indexOf("ET\n", at);
        if (end < 0)
            break;
        TextObject t;
        t.begin = at;
        t.end = end + 3;
        if (!findFontSize(content, at, end, t))
            t.sizeAt = at - 1;
        // i + 9 <= end keeps all nine bytes of "<hhhh> Tj" before ET.
        for (qsizetype i = at; i + 9 <= end; ++i) {
            if (d[i] != '<' || d[i + 5] != '>' || d[i + 6] != ' ' || d[i + 7] != 'T' || d[i + 8] != 'j')
                continue;
            int glyph = 0;
            for (int k = 1; k <= 4 && glyph >= 0; ++k) {
                const int h = hexValue(d[i + k]);
                glyph = h < 0 ? -1 : glyph * 16 + h;
            }
            if (glyph < 0)
                continue;
            t.glyphs.append(glyph);
            // With the loop's ++i, this moves just past the matched Tj.
            i += 8;
        }
        out.append(t);
        // Resumes after ET, so text objects never overlap.
        at = end + 3;
    }
    return out;
}

// A ToUnicode CMap's glyphs that have a character.
QHash<int, QString> mappedGlyphs(const QByteArray &cmap)
{
    QHash<int, QString> out;
    // Each group of four hex digits becomes one UTF-16 unit, so a surrogate pair stays two units;
    // trailing digits short of four are dropped.
    const auto utf16 = [](const QString &hex) {
        QString s;
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
            s += QChar(char16_t(hex.mid(i, 4).toUShort(nullptr, 16)));
        return s;
    };
    static const QRegularExpression range(QStringLiteral("<([0-9A-Fa-f]+)> <([0-9A-Fa-f]+)> (\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const QString text = QString::fromLatin1(cmap);
    for (auto it = range.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const int from = m.captured(1).toInt(nullptr, 16), to = m.captured(2).toInt(nullptr, 16);
        if (m.captured(3).startsWith('[')) {
            int g = from;
            for (auto v = hex.globalMatch(m.captured(3)); v.hasNext() && g <= to; ++g)
                out.insert(g, utf16(v.next().captured(1)));
        } else if (to - from < 0x10000) {
            const QString first = utf16(m.captured(3));
            for (int g = from; g <= to && !first.isEmpty(); ++g)
                out.insert(g, first.left(first.size() - 1) + QChar(char16_t(first.back().unicode() + (g - from))));
        }
    }
    return out;
}

// Four upper-case hex digits per UTF-16 unit, so a character outside the basic plane gives eight
// digits, one group per surrogate.
QByteArray utf16Hex(const QString &s)
{
    QByteArray out;
    for (const QChar c : s)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}
} // namespace

// Saves the previous flag and restores it on destruction instead of clearing it, so guards can
// nest.
RepeatedText::RepeatedText() : m_was(t_repeated) { t_repeated = true; }

RepeatedText::~RepeatedText() { t_repeated = m_was; }

// The band is mapped through the painter's device transform once, here; later transform changes do
// not move it. The previous band comes back on destruction.
TextBand::TextBand(const QPainter &painter, const QRectF &band) : m_was(t_band)
{
    t_band = painter.deviceTransform().mapRect(band);
}

TextBand::~TextBand() { t_band = m_was; }

// Copies the metrics of like, so a layout painted here measures and places text as it did on that
// device.
Recorder::Recorder(const QPaintDevice &like) : m_engine(std::make_unique<RecordingEngine>())
{
    m_metrics[PdmWidth] = like.width();
    m_metrics[PdmHeight] = like.height();
    m_metrics[PdmWidthMM] = like.widthMM();
    m_metrics[PdmHeightMM] = like.heightMM();
    m_metrics[PdmNumColors] = like.colorCount();
    m_metrics[PdmDepth] = like.depth();
    m_metrics[PdmDpiX] = like.logicalDpiX();
    m_metrics[PdmDpiY] = like.logicalDpiY();
    m_metrics[PdmPhysicalDpiX] = like.physicalDpiX();
    m_metrics[PdmPhysicalDpiY] = like.physicalDpiY();
}

Recorder::~Recorder() = default;

QPaintEngine *Recorder::paintEngine() const { return m_engine.get(); }

// Returns the engine's runs by value; m_engine is always a RecordingEngine, made in the
// constructor.
QList<Run> Recorder::runs() const { return static_cast<RecordingEngine *>(m_engine.get())->runs; }

// Device pixel ratio is 1, and the scaled ratio is devicePixelRatioFScale() times 1. The metrics
// from PdmWidth to PdmPhysicalDpiY come from the constructor's copy; any other gives 0.
int Recorder::metric(PaintDeviceMetric metric) const
{
    if (metric == PdmDevicePixelRatio)
        return 1;
    if (metric == PdmDevicePixelRatioScaled)
        return int(devicePixelRatioFScale());
    return metric >= PdmWidth && metric <= PdmPhysicalDpiY ? m_metrics[metric] : 0;
}

// Every failure to find the page tree, a page, its content stream or an indirect length returns
// the input unchanged. Edits are (offset, removed, inserted) triples against the original bytes,
// applied together at the end.
QByteArray mend(const QByteArray &pdf, const QList<Run> &runs)
{
    if (RVPdfEdit::xrefStart(pdf) < 0 || runs.isEmpty())
        return pdf;
    // The pages' content streams, in page order.
    const qsizetype kids = pdf.indexOf("/Kids", pdf.indexOf("/Type /Pages"));
    const qsizetype kidsEnd = pdf.indexOf(']', kids);
    if (kids < 0 || kidsEnd < 0)
        return pdf;
    static const QRegularExpression ref(QStringLiteral("(\\d+) 0 R"));
    const ObjectIndex objects(pdf);
    struct Page {
        Stream stream;
        QByteArray content;
        QList<TextObject> texts;
    };
    QList<Page> pages;
    int count = 0;
    for (auto it = ref.globalMatch(QString::fromLatin1(pdf.mid(kids, kidsEnd - kids))); it.hasNext();) {
        const qsizetype at = objects.find(it.next().captured(1).toInt());
        // /Contents is looked for within 300 bytes of the page object's header.
        const int object = at < 0 ? 0 : reference(pdf, at, 300, "/Contents ");
        Page p;
        p.stream = streamOf(objects, object);
        // The page's length must be an indirect object, because that object is what gets
        // rewritten.
        if (at < 0 || p.stream.start < 0 || !p.stream.lengthObject)
            return pdf;
        const QByteArray raw = pdf.mid(p.stream.start, p.stream.end - p.stream.start);
        // Parsed inflated and deflated again only if the page is edited.
        p.content = p.stream.deflated ? inflate(raw) : raw;
        p.texts = textObjects(p.content);
        count += int(p.texts.size());
        pages.append(p);
    }
    // Runs and text objects are paired purely by position, so a different count means the painting
    // did not follow the writer's.
    if (count != runs.size())
        return pdf;

    // Each font's ToUnicode map, and what it maps already.
    struct Font {
        Stream cmap;
        QHash<int, QString> mapped;
        QMap<int, QString> added;
    };
    QHash<int, Font> fonts;
    // Caches by the number from the text object's "/Fn", looked up as an object number, failures
    // included. A font can be extended only when its ToUnicode stream exists, is uncompressed and
    // has a direct /Length, because the CMap grows in place and that number is rewritten where it
    // stands.
    const auto font = [&](int object) -> Font * {
        if (!fonts.contains(object)) {
            Font f;
            const qsizetype at = objects.find(object);
            // /ToUnicode is looked for within 400 bytes of the font object's header.
            const int cmap = at < 0 ? 0 : reference(pdf, at, 400, "/ToUnicode ");
            f.cmap = cmap ? streamOf(objects, cmap) : Stream();
            if (f.cmap.start >= 0 && !f.cmap.deflated && !f.cmap.lengthObject)
                f.mapped = mappedGlyphs(pdf.mid(f.cmap.start, f.cmap.end - f.cmap.start));
            fonts.insert(object, f);
        }
        Font &f = fonts[object];
        return f.cmap.start >= 0 && !f.cmap.deflated && !f.cmap.lengthObject ? &f : nullptr;
    };

    QList<RVPdfEdit::Edit> edits;
    int run = 0;
    for (Page &p : pages) {
        QList<RVPdfEdit::Edit> inner;
        for (const TextObject &t : std::as_const(p.texts)) {
            // The runs are consumed in the same page and object order that was counted, so run
            // stays within the size checked above.
            const Run &r = runs[run++];
            // Marked content with an empty actual text: drawn, but no text to copy or find.
            if (r.repeated) {
                // At BT and just after ET, so the marked-content pair encloses the whole text
                // object.
                inner.append({t.begin, 0, "/Span <</ActualText ()>> BDC\n"});
                inner.append({t.end, 0, "EMC\n"});
            }
            // Its exact size where the writer's is that size rounded.
            if (r.pixelSize > 0 && std::abs(r.pixelSize - t.size) <= 0.5 && r.pixelSize != t.size)
                inner.append({t.sizeAt, t.sizeLength, QByteArray::number(r.pixelSize, 'f', 4)});
            // Glyph by character; mapped glyphs must agree with the run, or it is not this run's.
            const QList<uint> chars = r.text.toUcs4();
            Font *f = font(t.font);
            // Without an editable font, or with glyph and character counts that differ, no mapping
            // is added; the marking and size edits still stand.
            if (!f || chars.size() != t.glyphs.size())
                continue;
            // Every glyph the CMap already maps must map to exactly the run's character at that
            // place; a single mismatch skips the whole object.
            bool agrees = true;
            for (qsizetype i = 0; i < chars.size() && agrees; ++i)
                if (const auto m = f->mapped.constFind(t.glyphs[i]); m != f->mapped.cend())
                    agrees = m->toUcs4() == QList<uint>{chars[i]};
            // Unmapped glyphs are added only for characters above 0x20, so spaces and control
            // characters get no entry; a glyph added by several runs keeps the last one's
            // character.
            for (qsizetype i = 0; i < chars.size() && agrees; ++i)
                if (!f->mapped.contains(t.glyphs[i]) && chars[i] > 0x20)
                    f->added.insert(t.glyphs[i], QString::fromUcs4(reinterpret_cast<const char32_t *>(&chars[i]), 1));
        }
        // A page with no edits keeps its stream and length as they are.
        if (inner.isEmpty())
            continue;
        // The content stream with its new sizes, and its length.
        std::stable_sort(inner.begin(), inner.end(), [](const auto &a, const auto &b) { return a.at < b.at; });
        QByteArray content;
        content.reserve(p.content.size() + 8 * inner.size());
        qsizetype from = 0;
        // Copies the bytes between edits and each edit's insertion, skipping what it removes.
        for (const RVPdfEdit::Edit &e : std::as_const(inner)) {
            content.append(QByteArrayView(p.content).sliced(from, e.at - from)).append(e.inserted);
            from = e.at + e.removed;
        }
        content.append(QByteArrayView(p.content).sliced(from));
        // Deflated again when it came deflated, so the stream's /FlateDecode still describes it.
        const QByteArray data = p.stream.deflated ? deflate(content) : content;
        const auto [lengthAt, lengthSize] = numberObject(objects, p.stream.lengthObject);
        if (lengthAt < 0)
            return pdf;
        // Replaces the whole body from start up to the newline kept before endstream, and the
        // length object's number with the new byte count.
        edits.append({p.stream.start, p.stream.end - p.stream.start, data});
        edits.append({lengthAt, lengthSize, QByteArray::number(data.size())});
    }
    // Each editable font that gained glyphs gets new bfchar sections inserted just before its
    // CMap's endcmap.
    for (const Font &f : std::as_const(fonts)) {
        if (f.added.isEmpty())
            continue;
        QByteArray chars;
        int n = 0;
        // For 250 added glyphs: sections of 100, 100 and 50, each headed by its count and each
        // closed by endbfchar.
        for (auto it = f.added.cbegin(); it != f.added.cend(); ++it, ++n) {
            if (n % 100 == 0) // a CMap section holds at most 100
                chars += (n ? "endbfchar\n" : "") + QByteArray::number(std::min<qsizetype>(100, f.added.size() - n)) + " beginbfchar\n";
            // The glyph as four upper-case hex digits, then its character's UTF-16 units.
            chars += '<' + QByteArray::number(it.key(), 16).rightJustified(4, '0').toUpper() + "> <" + utf16Hex(it.value()) + ">\n";
        }
        chars += "endbfchar\n";
        const QByteArray cmap = pdf.mid(f.cmap.start, f.cmap.end - f.cmap.start);
        const qsizetype endcmap = cmap.indexOf("endcmap");
        // The CMap's direct /Length is the last one before its stream data; its digits become the
        // old size plus the added bytes.
        const qsizetype dict = pdf.lastIndexOf("/Length ", f.cmap.start);
        if (endcmap < 0 || dict < 0)
            continue;
        const qsizetype number = dict + 8;
        qsizetype numberEnd = number;
        while (numberEnd < pdf.size() && std::isdigit(uchar(pdf.at(numberEnd))))
            ++numberEnd;
        edits.append({f.cmap.start + endcmap, 0, chars});
        edits.append({number, numberEnd - number, QByteArray::number(cmap.size() + chars.size())});
    }
    // All edits refer to offsets in the original bytes and are applied in one pass by
    // RVPdfEdit::apply.
    return RVPdfEdit::apply(pdf, edits);
}

} // namespace RVPdfText
