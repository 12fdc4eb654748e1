// RTF write and read, PDF export and page thumbnails of a 200-page document.
// Reference in the same run: our own body format's save and load, and the PDF
// made from Qt's own paged layout instead of the view's page cutting.
#include "platform/richview/RVPageScroll.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPrinter.h"
#include "platform/richview/RVRtfReader.h"
#include "platform/richview/RVRtfWriter.h"
#include "platform/richview/SRichViewEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>

namespace {
// Builds 8000 paragraphs, each a bold numbered label followed by plain running text. After every
// 200th paragraph it adds a 3 x 3 table of "cell" items, so 40 tables in all.
RVDocument pages200()
{
    RVDocument doc;
    // The index that findOrAddTextStyle returns is the style given to every label run below.
    const int bold = doc.style().findOrAddTextStyle([] {
        RVTextStyle t;
        t.name = QStringLiteral("Bold");
        t.bold = true;
        return t;
    }());
    int paragraphs = 0;
    // About 200 A4 pages: 40 paragraphs of two lines each per page.
    while (paragraphs < 200 * 40) {
        doc.addText(QStringLiteral("Paragraph %1: ").arg(paragraphs), bold, 0);
        doc.addText(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy, a quick brown fox jumps over the lazy dog "
                                   "while the text goes on long enough to fill two lines of the page."),
                    0, -1);
        ++paragraphs;
        if (paragraphs % 200 == 0) {
            RVTable t(3, 3);
            for (RVTableCell &c : t.cells) {
                RVItem it;
                it.text = QStringLiteral("cell");
                c.items.append(it);
            }
            doc.addTable(t);
        }
    }
    return doc;
}

// Prints one result line: the name, the elapsed milliseconds and any extra fields, which callers
// begin with a space.
void line(const char *name, qint64 ms, const QString &extra = QString())
{
    std::printf("%s ms=%lld%s\n", name, static_cast<long long>(ms), qPrintable(extra));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const RVDocument doc = pages200();
    QElapsedTimer t;

    t.start();
    // The own body format is timed first, as the reference for the RTF figures that follow.
    const QByteArray body = doc.saveBody();
    line("reference_body_save", t.elapsed(), QStringLiteral(" kb=%1").arg(body.size() / 1024));
    t.restart();
    RVDocument fromBody;
    fromBody.loadBody(body);
    line("reference_body_load", t.elapsed());

    t.restart();
    const QByteArray rtf = RVRtfWriter::write(doc);
    line("rtf_write", t.elapsed(), QStringLiteral(" kb=%1").arg(rtf.size() / 1024));
    t.restart();
    RVDocument back;
    RVRtfReader::read(rtf, back);
    line("rtf_read_own", t.elapsed());
    t.restart();
    QByteArray visible = rtf;
    // Cuts the RTF at the start of the vmrvbody group and closes the outer group with "}", so the
    // reader gets only what comes before that group and must build the document from it alone.
    visible.truncate(visible.indexOf("{\\*\\vmrvbody"));
    visible += "}";
    RVDocument foreign;
    RVRtfReader::read(visible, foreign);
    line("rtf_read_visible_only", t.elapsed());

    t.restart();
    // The print_layout span covers constructing the paged text and asking for its page count.
    const RVPagedText paged(doc);
    const int pages = paged.pageCount();
    line("print_layout", t.elapsed(), QStringLiteral(" pages=%1").arg(pages));
    t.restart();
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    // The export reuses paged, so pdf_export leaves out the layout time measured just above.
    RVPrinter::writePdf(paged, pdf, QStringLiteral("bench"));
    line("pdf_export", t.elapsed(), QStringLiteral(" pages=%1 kb=%2").arg(pages).arg(pdf.size() / 1024));

    // Reference: Qt's paged layout of the same text, each page painted through
    // the layout's page clip.
    t.restart();
    QTextDocument qtPaged;
    RVTextBridge::PictureStore pictures;
    RVTextBridge::Context ctx;
    ctx.pictures = &pictures;
    RVItemMap map;
    // The same document is converted into a QTextDocument, with ctx pointing at a picture store
    // local to main, so this reference time includes the conversion as well as the painting.
    RVTextBridge::build(doc, &qtPaged, ctx, map);
    const int qtPages = qtPaged.pageCount();
    QBuffer qtPdf;
    qtPdf.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in their own block, so painting has ended before
        // qtPdf.size() is read.
        QPdfWriter writer(&qtPdf);
        // At 1200 dpi the painter is scaled from 96-dpi layout units by logicalDpiX / 96, which is
        // 12.5 if the writer reports the resolution set here.
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        const double scale = writer.logicalDpiX() / 96.0;
        const QSizeF size = qtPaged.pageSize();
        for (int page = 0; page < qtPages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.save();
            painter.scale(scale, scale);
            // Moving up by page times the page height puts that page's slice of the continuous
            // layout at the top of the sheet. The clip, in layout coordinates, keeps out the lines
            // of neighbouring pages; for example, page 2 with page height h draws the layout from
            // 2h to 3h.
            painter.translate(0, -page * size.height());
            QAbstractTextDocumentLayout::PaintContext pc;
            pc.clip = QRectF(0, page * size.height(), size.width(), size.height());
            painter.setClipRect(pc.clip);
            qtPaged.documentLayout()->draw(&painter, pc);
            painter.restore();
        }
    }
    line("pdf_export_qt_paged_reference", t.elapsed(),
         QStringLiteral(" pages=%1 kb=%2").arg(qtPages).arg(qtPdf.size() / 1024));

    // Thumbnails: how long the window waits for the first thumbnails, and the
    // longest single paint while the editor lays out the rest.
    SRichViewEdit editor;
    editor.resize(900, 700);
    RVPageScroll thumbs;
    thumbs.resize(200, 700);
    editor.show();
    thumbs.show();
    t.restart();
    // Timing starts before the document is assigned, so thumbnails_first_view includes format(),
    // attaching the thumbnails and one synchronous repaint.
    editor.documentForChange() = doc;
    editor.format();
    thumbs.setEditor(&editor);
    thumbs.viewport()->repaint();
    line("thumbnails_first_view", t.elapsed(), QStringLiteral(" drawn=%1").arg(thumbs.renderedCount()));
    qint64 longest = 0;
    QElapsedTimer total;
    total.start();
    // Events are pumped until the editor reports its layout complete or 30 s pass; the line is
    // printed in either case. Each pass, one processEvents plus one thumbnail repaint, counts as a
    // step, and the longest step is reported.
    while (!editor.isLayoutComplete() && total.elapsed() < 30000) {
        QElapsedTimer step;
        step.start();
        app.processEvents();
        thumbs.viewport()->repaint();
        longest = std::max(longest, step.elapsed());
    }
    app.processEvents();
    QElapsedTimer scroll;
    scroll.start();
    // Jumping to the scroll maximum and repainting times the drawing of the last thumbnails. total
    // keeps running, so the all-pages figure includes this jump.
    thumbs.verticalScrollBar()->setValue(thumbs.verticalScrollBar()->maximum());
    thumbs.viewport()->repaint();
    line("thumbnails_all_pages_laid_out", total.elapsed(),
         QStringLiteral(" pages=%1 longest_event_ms=%2 jump_to_last_ms=%3")
             .arg(thumbs.pageCount())
             .arg(longest)
             .arg(scroll.elapsed()));
    return 0;
}
