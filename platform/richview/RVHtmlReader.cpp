/*
 * Reads HTML into an RVDocument through Qt's own parser. read sanitizes the markup and loads it
 * into a PastedHtml. A Converter then walks the root frame's blocks, fragments and tables into
 * items and maps each character and block format to a style of the document's sheet within its
 * limits. PastedHtml serves images only from data: addresses; it charges decoded bytes against a
 * budget and keeps each picture's bytes and size for the Converter. Everything cut or shrunk is
 * summed in an RVCuts, and read adds the table merges and paragraph splits done at the end.
 */
#include "platform/richview/RVHtmlReader.h"

#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVDocument.h"
#include "platform/richview/RVHtmlSanitizer.h"
#include "platform/richview/RVStyleLimits.h"
#include "platform/richview/RVUnits.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>

namespace RVHtmlReader {
namespace {

using RVLimits::kMaxTableDepth;
constexpr int kMaxTwips = 31680; // 22 inches: any indent or spacing beyond is nonsense

// Rounded to the nearest twip and clamped to ±kMaxTwips, so a huge CSS length cannot overflow an
// int.
int twips(double pixels) { return std::clamp(int(std::lround(RVUnits::pixelsToTwips(pixels))), -kMaxTwips, kMaxTwips); }

// The HTML's own document: resources come only from data: addresses, within a budget.
class PastedHtml : public QTextDocument
{
public:
    // Keyed by the URL's text, so each data: address is decoded once, and block finds the picture
    // here afterwards.
    QHash<QString, RVPicture> pictures;
    QSet<QString> shrunk; // pictures declared larger than the limits

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        // Anything but an image from a data: address yields an empty variant, and the base class
        // is never asked.
        if (type != QTextDocument::ImageResource || name.scheme() != QLatin1String("data"))
            return {};
        const QString key = name.toString();
        if (const auto it = pictures.constFind(key); it != pictures.constEnd())
            return imageOf(*it);
        const QByteArray dataPart = name.toString(QUrl::FullyEncoded).toLatin1().mid(5); // after "data:"
        const qsizetype comma = dataPart.indexOf(',');
        // The whole encoded address must fit the remaining budget before anything is decoded; no
        // comma means no payload.
        if (comma < 0 || qint64(dataPart.size()) > m_budget)
            return {};
        const QByteArray head = dataPart.left(comma);
        const QByteArray payload = dataPart.mid(comma + 1);
        // A head ending in ;base64 is percent-decoded and then base64-decoded; any other head is
        // percent-decoded only.
        const QByteArray bytes = head.endsWith(";base64") ? QByteArray::fromBase64(QByteArray::fromPercentEncoding(payload))
                                                           : QByteArray::fromPercentEncoding(payload);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Only the image header is read for the size; an unreadable or empty size rejects the
        // picture without charging the budget.
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty())
            return {};
        // Decoded bytes are charged, so each later picture must fit what remains.
        m_budget -= bytes.size();
        RVPicture pic;
        pic.format = reader.format();
        pic.data = bytes;
        // Each side is clamped on its own to kMaxPictureSide, and the key is marked so block
        // counts the picture as shrunk.
        pic.width = std::min(size.width(), RVBodyFormat::kMaxPictureSide);
        pic.height = std::min(size.height(), RVBodyFormat::kMaxPictureSide);
        if (pic.width < size.width() || pic.height < size.height())
            shrunk.insert(key);
        pictures.insert(key, pic);
        return imageOf(pic);
    }

private:
    // Only a placeholder: the sizes are taken from the picture, the editor
    // decodes the bytes itself, within its limits, and this document is never
    // laid out (a placeholder at the declared size took hundreds of megabytes).
    static QImage imageOf(const RVPicture &)
    {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        return img;
    }

    qint64 m_budget = kMaxPictureBytes;
};

// Holds the target document's sheet by reference, so every style found or added lands in doc.
// m_cells counts table cells over the whole conversion.
class Converter
{
public:
    Converter(PastedHtml &html, RVDocument &doc) : m_html(html), m_doc(doc), m_sheet(doc.style()) {}

    const RVCuts &cuts() const { return m_cuts; }

    // depth counts the frames and tables entered; past kMaxTableDepth a table is walked as a plain
    // frame, so its contents land in items without a table.
    void frame(QTextFrame *frame, RVItemList &items, int depth)
    {
        for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                if (auto *t = qobject_cast<QTextTable *>(child); t && depth < kMaxTableDepth)
                    table(t, items, depth + 1);
                else
                    this->frame(child, items, depth + 1);
            } else {
                block(it.currentBlock(), items);
            }
        }
    }

private:
    RVTextStyle textStyle(const QTextCharFormat &f) const
    {
        // Starts from style 0 without its name, so unset properties keep the plain style's values.
        RVTextStyle s = m_sheet.textStyle(0);
        s.name.clear();
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty() && !families.first().isEmpty())
            s.fontFamily = families.first().left(64);
        // Points win over pixels; a pixel counts 0.75 pt, so 16px gives 12 pt.
        if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
            s.sizePt = f.fontPointSize();
        else if (f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0)
            s.sizePt = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
        // Rounded to half points and clamped to 1..1638: 10.3 becomes 10.5.
        s.sizePt = std::clamp(std::round(s.sizePt * 2) / 2, 1.0, 1638.0);
        // Bold only when a weight is set and is at least DemiBold.
        s.bold = f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold;
        s.italic = f.fontItalic();
        s.underline = f.fontUnderline();
        s.strikeOut = f.fontStrikeOut();
        // Colors come only from brushes that are set; otherwise the plain style's colors stay.
        if (f.foreground().style() != Qt::NoBrush)
            s.color = f.foreground().color();
        if (f.background().style() != Qt::NoBrush)
            s.backColor = f.background().color();
        s.vAlign = f.verticalAlignment() == QTextCharFormat::AlignSubScript     ? RVTextStyle::Subscript
            : f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? RVTextStyle::Superscript
                                                                         : RVTextStyle::Normal;
        return s;
    }

    int paraStyle(const QTextBlock &b)
    {
        const QTextBlockFormat f = b.blockFormat();
        RVParaStyle p;
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        // Center, then justify, then right (right or trailing, unless it is absolute left), else
        // left; one flag is kept.
        p.alignment = a & Qt::AlignHCenter ? Qt::AlignHCenter
            : a & Qt::AlignJustify         ? Qt::AlignJustify
            : a & (Qt::AlignRight | Qt::AlignTrailing) && !(a & Qt::AlignAbsolute && a & Qt::AlignLeft)
                ? Qt::AlignRight
                : Qt::AlignLeft;
        // Indents and spacing are kept from going negative; only the first-line indent keeps its
        // sign.
        p.leftIndent = std::max(0, twips(f.leftMargin()));
        p.rightIndent = std::max(0, twips(f.rightMargin()));
        p.firstIndent = twips(f.textIndent());
        p.spaceBefore = std::max(0, twips(f.topMargin()));
        p.spaceAfter = std::max(0, twips(f.bottomMargin()));
        // Only proportional line height is taken, as a percentage clamped to 50..500.
        if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight)
            p.lineSpacing = std::clamp(int(f.lineHeight()), 50, 500);
        if (f.background().style() != Qt::NoBrush)
            p.backColor = f.background().color();
        if (QTextList *list = b.textList()) {
            RVListStyle l;
            // Any list style not named here becomes Bullet; an equal list style already in the
            // sheet is reused.
            switch (list->format().style()) {
            case QTextListFormat::ListDecimal: l.kind = RVListStyle::Decimal; break;
            case QTextListFormat::ListLowerAlpha: l.kind = RVListStyle::LowerAlpha; break;
            case QTextListFormat::ListUpperAlpha: l.kind = RVListStyle::UpperAlpha; break;
            case QTextListFormat::ListLowerRoman: l.kind = RVListStyle::LowerRoman; break;
            case QTextListFormat::ListUpperRoman: l.kind = RVListStyle::UpperRoman; break;
            default: l.kind = RVListStyle::Bullet; break;
            }
            p.listNo = m_sheet.findOrAddListStyle(l);
            // Qt's list indent 1 is level 0.
            p.listLevel = std::clamp(list->format().indent() - 1, 0, 8);
        }
        // The number returned is whatever limitedParaStyle gives for p, with the cuts passed
        // along.
        return limitedParaStyle(m_sheet, p, m_cuts);
    }

    // A format beyond the sheet's limit is shown in the plain style.
    int textStyleNo(const RVTextStyle &s) { return limitedTextStyle(m_sheet, s, 0, m_cuts, m_faces); }

    void block(const QTextBlock &b, RVItemList &items)
    {
        // A block carrying a horizontal ruler becomes a Break with default width and color, and
        // any text in it is dropped.
        if (b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            RVItem rule;
            rule.kind = RVItemKind::Break;
            items.append(rule);
            return;
        }
        const int paraNo = paraStyle(b);
        const qsizetype first = items.size();
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            RVItem item;
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                // Asking for the resource runs loadResource if Qt has not yet; a fragment whose
                // image was rejected is left out.
                m_html.resource(QTextDocument::ImageResource, QUrl(img.name())); // loads it when it can
                const auto pic = m_html.pictures.constFind(QUrl(img.name()).toString());
                if (pic == m_html.pictures.constEnd())
                    continue;
                RVPicture p = *pic;
                // A size set on the img tag overrides the decoded one, clamped to
                // 1..kMaxPictureSide; a clamp here or at load counts the picture once as shrunk.
                if (img.width() > 0)
                    p.width = int(std::clamp(img.width(), 1.0, double(RVBodyFormat::kMaxPictureSide)));
                if (img.height() > 0)
                    p.height = int(std::clamp(img.height(), 1.0, double(RVBodyFormat::kMaxPictureSide)));
                if (p.width < img.width() || p.height < img.height() || m_html.shrunk.contains(pic.key()))
                    ++m_cuts.picturesShrunk;
                item.kind = RVItemKind::Picture;
                item.picture = std::make_shared<const RVPicture>(p);
            } else {
                QString text = frag.text();
                // Object replacement characters are stripped, and a fragment left empty adds
                // nothing.
                text.remove(QChar::ObjectReplacementCharacter);
                if (text.isEmpty())
                    continue;
                int style = textStyleNo(textStyle(f));
                // A link's text takes the hyperlink form of its style and keeps the href as its
                // tag.
                if (f.isAnchor() && !f.anchorHref().isEmpty()) {
                    style = m_sheet.findOrAddHyperlinkStyle(style);
                    item.tag = f.anchorHref();
                }
                item.textStyle = style;
                item.text = text;
            }
            // Only the first item a block adds opens a paragraph, and every item of the block
            // shares its paragraph style.
            item.newPara = items.size() == first;
            item.paraNo = paraNo;
            items.append(item);
        }
        // A block with nothing kept still yields an empty item in the block's character style, so
        // an empty line survives.
        if (items.size() == first) {
            RVItem empty;
            empty.paraNo = paraNo;
            empty.textStyle = textStyleNo(textStyle(b.charFormat()));
            items.append(empty);
        }
    }

    void table(QTextTable *t, RVItemList &items, int depth)
    {
        const qint64 cells = qint64(t->rows()) * t->columns();
        // The cell budget spans every table in the HTML; a table that has no cells or would exceed
        // the budget is dropped with its contents.
        if (cells <= 0 || m_cells + cells > RVLimits::kMaxTableCells)
            return;
        m_cells += cells;
        auto out = std::make_shared<RVTable>(t->rows(), t->columns());
        const QTextTableFormat tf = t->format();
        out->borderWidth = std::clamp(int(std::lround(tf.border())), 0, 20);
        out->cellPadding = std::clamp(int(std::lround(tf.cellPadding())), 0, 100);
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                RVTableCell &cell = out->cell(r, c);
                const QTextTableCell tc = t->cellAt(r, c);
                // For a position inside a span, cellAt returns the spanning cell, so the position
                // is marked covered with spans of 0.
                if (tc.row() != r || tc.column() != c) {
                    cell.rowSpan = cell.colSpan = 0;
                    continue;
                }
                cell.rowSpan = tc.rowSpan();
                cell.colSpan = tc.columnSpan();
                const QBrush back = tc.format().background();
                if (back.style() != Qt::NoBrush)
                    cell.color = back.color();
                for (QTextFrame::iterator it = tc.begin(); !it.atEnd(); ++it) {
                    if (QTextFrame *child = it.currentFrame()) {
                        if (auto *inner = qobject_cast<QTextTable *>(child); inner && depth < kMaxTableDepth)
                            table(inner, cell.items, depth + 1);
                        else
                            frame(child, cell.items, depth + 1);
                    } else {
                        block(it.currentBlock(), cell.items);
                    }
                }
                // Each origin cell gets at least one item, an empty paragraph when its HTML had
                // none.
                if (cell.items.isEmpty())
                    cell.items.append(RVItem{});
            }
        RVItem it;
        it.kind = RVItemKind::Table;
        it.table = std::move(out);
        it.name = QStringLiteral("Table");
        items.append(it);
    }

    PastedHtml &m_html;
    RVDocument &m_doc;
    RVStyle &m_sheet;
    qint64 m_cells = 0;
    RVCuts m_cuts;
    RVFontFaces m_faces;
};

} // namespace

bool read(const QString &html, RVDocument &doc, RVCuts *cuts, std::stop_token stop)
{
    // Too long an input is refused before anything is parsed. doc is cleared only after sanitizing
    // and parsing finish with no stop requested, so a refused or stopped read leaves doc as it
    // was.
    if (html.size() > kMaxChars)
        return false;
    RVCuts made;
    const QString sane = RVHtmlSanitizer::sanitize(html, &made);
    if (stop.stop_requested())
        return false;
    PastedHtml text;
    text.setHtml(sane);
    if (stop.stop_requested())
        return false;
    doc.clear();
    Converter converter(text, doc);
    // Items are appended straight into doc, and styles are added to its sheet.
    converter.frame(text.rootFrame(), doc.items(), 0);
    made += converter.cuts();
    // Rows pushed right by the spans of rows above can make a table wider than
    // the sanitizer let any row be.
    made.columnsMerged += RVLimits::mergeWideTables(doc.items());
    // Cuts from the sanitizer, the converter, the merges and the splits are summed; cuts is
    // written only when given.
    made.paragraphsSplit += RVLimits::splitLongParagraphs(doc.items());
    if (cuts)
        *cuts = made;
    return true;
}

} // namespace RVHtmlReader
