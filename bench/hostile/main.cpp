// Hostile and huge files, one shape a line, each measured in a process of its own:
//   bench-hostile [scale] [name...]      (scale 1 = full size; QT_QPA_PLATFORM=offscreen)
//   bench-hostile --shape FILE           (one file, as the line's figures)
// Per shape: open_ms (reading the file, on a thread of its own as Open does),
// first_page_ms (from the open to the first page shown; of it format_ms builds
// the first page, first_paint_ms draws it), ms (to the whole
// layout), max_event_gap_ms (the longest the window's thread went without
// serving a 10 ms timer meanwhile), max_scroll_ms (the slowest of 20 scroll
// steps over the laid-out pages), pdf_ms (PDF export), peak_rss_mb; and, as
// the reference, lo_ms: LibreOffice's headless conversion of the same file
// to PDF (n/a for our own body format, which it cannot read). Then the same
// file pasted from a clipboard (RTF as RTF, HTML as HTML, text as text) into a
// document being edited: paste_ms (until the paste returns), paste_whole_ms
// (until the pasted text is laid out) and paste_gap_ms, the longest pause of
// the window's thread meanwhile.
#include "bench/support/ShapeProcess.h"
#include "platform/richview/RVEditCommands.h"
#include "platform/richview/RVFileIO.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPrinter.h"
#include "platform/richview/SRichViewEdit.h"
#include "tools/hostile/HostileInputs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>



namespace {

constexpr int kChildTimeoutMs = 10 * 60 * 1000;

// Writes the shape's file at the scale; "" on failure. Made here, so that the
// memory of making it is not the measured process's.
QString writeShape(const QString &name, double scale, const QString &folder)
{
    const QList<HostileInputs::Input> inputs = HostileInputs::all(scale, [&](const QString &n) { return n == name; });
    if (inputs.isEmpty())
        return {};
    const HostileInputs::Input &in = inputs.first();
    const QString file = folder + "/" + name + "." + in.extension;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(in.bytes) != in.bytes.size())
        return {};
    return file;
}

// The file pasted at the end of a document being edited, with the window's
// pauses measured by the running tick (last, gap); "" for our own body format.
QString pasteFigures(const QString &file, const QElapsedTimer &clock, qint64 &last, qint64 &gap, QTimer &tick)
{
    static const QHash<QString, HostileInputs::Format> formats = {{"rtf", HostileInputs::Format::Rtf},
                                                                  {"html", HostileInputs::Format::Html},
                                                                  {"txt", HostileInputs::Format::Text}};
    const QString extension = QFileInfo(file).suffix();
    if (!formats.contains(extension))
        return QStringLiteral("paste_ms=n/a");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("paste_ms=unread");
    const HostileInputs::Input input{QFileInfo(file).completeBaseName(), formats[extension], f.readAll(), extension};
    int format = 0;
    std::unique_ptr<QMimeData> mime(HostileInputs::clipboardOf(input, &format));
    SRichViewEdit target;
    target.resize(900, 700);
    target.show();
    target.setEditMode(true);
    target.insertText(QStringLiteral("before "));
    QCoreApplication::processEvents();
    gap = 0;
    last = clock.elapsed();
    tick.start();
    QElapsedTimer stage;
    stage.start();
    RVCuts cuts;
    RVEditCommands::pasteAs(target, mime.get(), RVEditCommands::PasteFormat(format), &cuts);
    const qint64 pasteMs = stage.elapsed();
    while (!target.isLayoutComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 wholeMs = stage.elapsed();
    QCoreApplication::processEvents();
    tick.stop();
    gap = std::max(gap, clock.elapsed() - last);
    return QStringLiteral("paste_ms=%1 paste_whole_ms=%2 paste_gap_ms=%3").arg(pasteMs).arg(wholeMs).arg(gap);
}

// Measures one shape's file in this process and prints its figures (without the name).
int runShape(const QString &file)
{
    const QString name = QFileInfo(file).completeBaseName();
    const QString folder = QFileInfo(file).path();
    QElapsedTimer clock;
    qint64 last = 0, gap = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        gap = std::max(gap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    SRichViewEdit view;
    view.resize(900, 700);
    view.show();
    QCoreApplication::processEvents();

    clock.start();
    tick.start();
    RVDocument doc = view.document();
    QString error;
    const bool ok = ShapeProcess::openOnThread(file, doc, &error);
    const qint64 openMs = clock.elapsed();
    QTextStream out(stdout);
    const qint64 bytes = QFileInfo(file).size();
    if (!ok) {
        out << "bytes=" << bytes << " refused open_ms=" << openMs << " max_event_gap_ms=" << gap
            << " peak_rss_mb=" << ShapeProcess::peakRssMb() << Qt::endl;
        return 0;
    }
    view.documentForChange() = std::move(doc);
    QElapsedTimer stage;
    stage.start();
    view.format();
    const qint64 formatMs = stage.restart();
    // The window draws in an event of its own after the build.
    QCoreApplication::processEvents();
    stage.restart();
    view.viewport()->grab();
    const qint64 firstPaintMs = stage.elapsed();
    const qint64 firstPageMs = clock.elapsed();
    while (view.isLoading() || !view.isLayoutComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 wholeMs = clock.elapsed();
    QCoreApplication::processEvents();
    tick.stop();
    gap = std::max(gap, clock.elapsed() - last);

    qint64 scroll = 0;
    QScrollBar *bar = view.verticalScrollBar();
    for (int i = 1; i <= 20; ++i) {
        QElapsedTimer step;
        step.start();
        bar->setValue(bar->maximum() * i / 20);
        view.viewport()->grab();
        scroll = std::max(scroll, step.elapsed());
    }
    QElapsedTimer pdf;
    pdf.start();
    int pages = 0;
    {
        const RVPagedText paged(view.document());
        pages = paged.pageCount();
        RVPrinter::exportPdf(paged, folder + "/" + name + ".pdf", name);
    }
    const qint64 pdfMs = pdf.elapsed();
    const qint64 showGap = gap;
    const QString paste = pasteFigures(file, clock, last, gap, tick);
    out << "bytes=" << bytes << " pages=" << pages << " open_ms=" << openMs
        << " first_page_ms=" << firstPageMs << " format_ms=" << formatMs << " first_paint_ms=" << firstPaintMs
        << " ms=" << wholeMs << " max_event_gap_ms=" << showGap
        << " max_scroll_ms=" << scroll << " pdf_ms=" << pdfMs << " " << paste << " peak_rss_mb=" << ShapeProcess::peakRssMb() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const ShapeProcess::Command command = ShapeProcess::command(app.arguments().mid(1));
    if (!command.shapeFile.isEmpty())
        return runShape(command.shapeFile);
    const double scale = command.scale;
    QStringList names;
    for (const HostileInputs::Input &in : HostileInputs::all(0.0001))
        if (command.names.isEmpty() || command.names.contains(in.name))
            names.append(in.name + "." + in.extension);
    QTemporaryDir dir;
    QTextStream out(stdout);
    for (const QString &fileName : std::as_const(names)) {
        const QString name = fileName.section('.', 0, 0);
        const QString file = writeShape(name, scale, dir.path());
        if (file.isEmpty()) {
            out << "hostile_" << name << " scale=" << scale << " unwritten" << Qt::endl;
            continue;
        }
        out << "hostile_" << name << " scale=" << scale << " " << ShapeProcess::figuresOf(file, kChildTimeoutMs)
            << " lo_ms=" << ShapeProcess::libreOfficeMs(file, dir.path(), kChildTimeoutMs) << Qt::endl;
        QFile::remove(file);
    }
    return 0;
}
