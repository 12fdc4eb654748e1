#include "platform/richview/RVPrinter.h"

#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPdfFonts.h"
#include "platform/richview/RVPdfLinks.h"
#include "platform/richview/RVPdfText.h"
#include "platform/richview/RVUnits.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>

namespace RVPrinter {
namespace {
QPageLayout layoutOf(const RVPagedText &text)
{
    const RVPageSetup &p = text.pageSetup();
    // Paper named in portrait; the layout turns it.
    const double shortPt = std::min(p.width, p.height) / 20.0;
    const double longPt = std::max(p.width, p.height) / 20.0;
    const QPageSize size(QSizeF(shortPt, longPt), QPageSize::Point, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, p.isLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

bool fail(QString *error, const char *text)
{
    if (error)
        *error = QCoreApplication::translate("RVPrinter", text);
    return false;
}

// One page (from 1) at the painter's origin, in the device's resolution.
void paintPage(const RVPagedText &text, QPainter &painter, int page, double scale)
{
    painter.save();
    painter.scale(scale, scale);
    text.paintPage(painter, page);
    painter.restore();
}

// Asked once more when the pages are done, before the file is put in place: a
// Cancel pressed while the PDF was mended leaves the chosen file as it was.
bool stillWanted(const PageCallback &onPage, int total, QString *error)
{
    return !onPage || onPage(total, total) || fail(error, "The output was cancelled.");
}

// Paints pages from..to (from 1) on a device already set to the page layout;
// each page also on the recorder when one is given, so that its text items
// are known page by page and a Cancel stops both.
bool paintPages(const RVPagedText &text, QPagedPaintDevice &device, int from, int to, int copies, QString *error,
                const PageCallback &onPage, RVPdfText::Recorder *recorder = nullptr)
{
    const int total = copies * (to - from + 1);
    int done = 0;
    QPainter painter, recording;
    if (!painter.begin(&device))
        return fail(error, "The printer cannot be used.");
    if (recorder)
        recording.begin(recorder);
    const double scale = device.logicalDpiX() / RVUnits::kPixelsPerInch;
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = from; page <= to; ++page) {
            if (onPage && !onPage(done++, total)) {
                painter.end();
                return fail(error, "The output was cancelled.");
            }
            if (!first && !device.newPage()) {
                painter.end();
                return fail(error, "The printer did not take the next page.");
            }
            first = false;
            paintPage(text, painter, page, scale);
            if (recording.isActive())
                paintPage(text, recording, page, scale);
        }
    }
    return painter.end() || fail(error, "The printer did not finish the document.");
}
} // namespace

bool print(const RVPagedText &text, QPrinter &printer, const QString &title, QString *error,
           const PageCallback &onPage)
{
    printer.setDocName(title);
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(text));
    const int count = text.pageCount();
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
        if (from > to)
            return fail(error, "The page range holds no page of the document.");
    }
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    // Printed to a PDF file: its text mended as an exported PDF's is. The
    // pages go to a file of their own first, so that a cancelled or failed
    // print leaves the chosen file as it was.
    const QString target = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    if (target.isEmpty())
        return paintPages(text, printer, from, to, copies, error, onPage);
    QTemporaryFile pages(QFileInfo(target).absolutePath() + QStringLiteral("/.velmar-XXXXXX.pdf"));
    if (!pages.open())
        return fail(error, "The PDF could not be written.");
    pages.close();
    printer.setOutputFileName(pages.fileName());
    RVPdfText::Recorder recorder(printer);
    const bool printed = paintPages(text, printer, from, to, copies, error, onPage, &recorder);
    printer.setOutputFileName(target);
    if (!printed)
        return false;
    if (!pages.open())
        return fail(error, "The PDF could not be written.");
    const QByteArray mended = RVPdfText::mend(pages.readAll(), recorder.runs());
    if (!stillWanted(onPage, copies * (to - from + 1), error))
        return false;
    QSaveFile out(target);
    return (out.open(QIODevice::WriteOnly) && out.write(mended) == mended.size() && out.commit())
        || fail(error, "The PDF could not be written.");
}

bool writePdf(const RVPagedText &text, QIODevice &device, const QString &title, QString *error,
              const PageCallback &onPage)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QList<RVPdfText::Run> runs;
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("VEL-MAR EDITOR"));
        writer.setResolution(1200);
        writer.setPageLayout(layoutOf(text));
        RVPdfText::Recorder recorder(writer);
        if (!paintPages(text, writer, 1, text.pageCount(), 1, error, onPage, &recorder))
            return false;
        runs = recorder.runs();
    }
    QList<RVPdfLinks::Target> targets;
    const double pointsPerPixel = 72.0 / RVUnits::kPixelsPerInch;
    for (const RVPagedText::Anchor &a : text.anchors())
        targets.append({a.name, a.page, a.y * pointsPerPixel});
    const QByteArray bytes = RVPdfLinks::linkInside(RVPdfFonts::tagSubsets(RVPdfText::mend(pdf.data(), runs)), targets,
                                                    text.pageSizePx().height() * pointsPerPixel);
    return device.write(bytes) == bytes.size() || fail(error, "The PDF could not be written.");
}

bool exportPdf(const RVPagedText &text, const QString &fileName, const QString &title, QString *error,
               const PageCallback &onPage)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!writePdf(text, file, title, error, onPage) || !stillWanted(onPage, text.pageCount(), error))
        return false;
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace RVPrinter
