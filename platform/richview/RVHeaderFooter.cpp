/*
 * Lays out a page header or footer from stored items as a standalone Qt text document, then draws
 * it on each page. layOut gives layOutLevel the width of the page's text area in pixels.
 * layOutLevel loads the items with the given style and builds the Qt text through RVTextBridge
 * with the caller's picture store and bullet images. paint first rewrites the page-number and
 * page-count fields for the page being drawn, so the same document is edited and drawn again for
 * every page. It then places the text in the top or bottom margin.
 */
#include "platform/richview/RVHeaderFooter.h"

#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVUnits.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace RVHeaderFooter {

std::shared_ptr<QTextDocument> layOutLevel(const RVStyle &style, const QByteArray &items, double width,
                                           const QList<QImage> &bulletImages, RVTextBridge::PictureStore &pictures)
{
    RVDocument level(style);
    // Empty or unreadable input, or input without items, gives nullptr, and paint then draws
    // nothing.
    if (items.isEmpty() || !RVBodyFormat::loadItems(items, level.items()) || level.items().isEmpty())
        return nullptr;
    auto text = std::make_shared<QTextDocument>();
    RVTextBridge::Context ctx;
    ctx.pictures = &pictures;
    ctx.bulletImages = bulletImages;
    RVItemMap map;
    RVTextBridge::build(level, text.get(), ctx, map);
    QTextFrameFormat root = text->rootFrame()->frameFormat();
    // With no root margin the text starts exactly at the point paint translates to.
    root.setMargin(0);
    text->rootFrame()->setFrameFormat(root);
    // A height of -1 leaves the height unlimited, so the whole header lays out as one tall page.
    text->setPageSize(QSizeF(width, -1));
    return text;
}

std::shared_ptr<QTextDocument> layOut(const RVStyle &style, const QByteArray &items, const RVPageSetup &page,
                                      const QList<QImage> &bulletImages, RVTextBridge::PictureStore &pictures)
{
    return layOutLevel(style, items, RVUnits::twipsToPixels(page.width - page.leftMargin - page.rightMargin),
                       bulletImages, pictures);
}

void fillFields(QTextDocument *text, int pageNo, int pageCount)
{
    // Fields are recognised by the FieldKind property that the bridge puts on their character
    // format.
    for (QTextBlock b = text->begin(); b.isValid(); b = b.next()) {
        // Collected first: replacing a fragment's text changes the block's fragments.
        QList<std::pair<QTextFragment, QString>> fields;
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextFragment frag = f.fragment();
            const auto kind = RVField(frag.charFormat().intProperty(RVTextBridge::FieldKind));
            if (kind == RVField::Page || kind == RVField::PageCount) {
                const QString shown = QString::number(kind == RVField::Page ? pageNo : pageCount);
                // Fields that already show the right number are skipped, so painting again with
                // the same numbers edits nothing.
                if (frag.text() != shown)
                    fields.append({frag, shown});
            }
        }
        // Replaced from last to first: a new length (such as "9" becoming "10") shifts only the
        // text after it, so positions still to be used stay valid.
        for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
            QTextCursor c(text);
            c.setPosition(it->first.position());
            c.setPosition(it->first.position() + it->first.length(), QTextCursor::KeepAnchor);
            // The fragment's own format is kept, so the field property survives for the next page.
            c.insertText(it->second, it->first.charFormat());
        }
    }
}

void paint(QPainter &painter, QTextDocument *text, bool footer, const RVPageSetup &page, int pageNo, int pageCount)
{
    if (!text)
        return;
    fillFields(text, pageNo, pageCount);
    const double height = text->documentLayout()->documentSize().height();
    // At its distance from the edge, but kept in the margin, clear of the text.
    const double pageHeight = RVUnits::twipsToPixels(page.height);
    // Trace with a page height of 1000 px: a footer 30 px tall at footerDistance 50 sits at
    // max(920, 1000 - bottomMargin 100) = 920. A header 80 px tall with headerDistance 40 and
    // topMargin 100 sits at min(40, 20) = 20, and never above 0.
    const double y = footer ? std::max(pageHeight - RVUnits::twipsToPixels(page.footerDistance) - height,
                                       pageHeight - RVUnits::twipsToPixels(page.bottomMargin))
                            : std::max(0.0, std::min(RVUnits::twipsToPixels(page.headerDistance),
                                                     RVUnits::twipsToPixels(page.topMargin) - height));
    painter.save();
    painter.translate(RVUnits::twipsToPixels(page.leftMargin), y);
    QAbstractTextDocumentLayout::PaintContext ctx;
    // The text colour is set to black so that text without a colour of its own does not take the
    // palette's colour.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    text->documentLayout()->draw(&painter, ctx);
    painter.restore();
}

} // namespace RVHeaderFooter
