#include "platform/richview/RVPrinter.h"

#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPdfFonts.h"
#include "platform/richview/RVUnits.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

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

// Paints pages from..to (from 1) on a device already set to the page layout.
bool paintPages(const RVPagedText &text, QPagedPaintDevice &device, int from, int to, int copies, QString *error)
{
    QPainter painter;
    if (!painter.begin(&device))
        return fail(error, "The printer cannot be used.");
    const double scale = device.logicalDpiX() / RVUnits::kPixelsPerInch;
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = from; page <= to; ++page) {
            if (!first && !device.newPage()) {
                painter.end();
                return fail(error, "The printer did not take the next page.");
            }
            first = false;
            painter.save();
            painter.scale(scale, scale);
            text.paintPage(painter, page);
            painter.restore();
        }
    }
    return painter.end() || fail(error, "The printer did not finish the document.");
}
} // namespace

bool print(const RVPagedText &text, QPrinter &printer, const QString &title, QString *error)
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
    return paintPages(text, printer, from, to, copies, error);
}

bool writePdf(const RVPagedText &text, QIODevice &device, const QString &title, QString *error)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("VEL-MAR EDITOR"));
        writer.setResolution(1200);
        writer.setPageLayout(layoutOf(text));
        if (!paintPages(text, writer, 1, text.pageCount(), 1, error))
            return false;
    }
    const QByteArray bytes = RVPdfFonts::tagSubsets(pdf.data());
    return device.write(bytes) == bytes.size() || fail(error, "The PDF could not be written.");
}

bool exportPdf(const RVPagedText &text, const QString &fileName, const QString &title, QString *error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!writePdf(text, file, title, error))
        return false;
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace RVPrinter
