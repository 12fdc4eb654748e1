// Big tables through everything a reader does with them, each in a process of
// its own:
//   bench-bigtable [scale] [name...]   (rtf_table_300, body_table_1000; scale 1 = full size)
//   bench-bigtable --shape FILE        (one file, as the line's figures)
// Per table: open_ms (reading the file on a thread of its own, as Open does),
// first_page_ms (to the first page drawn), layout_ms (to the whole layout),
// and the window's longest pause (the longest its thread went without serving
// a 10 ms timer) in each stage: load_gap_ms (opening and laying out),
// pagedown_gap_ms (PageDown pressed through every page, at 20 presses a
// second, each drawn), drag_gap_ms (the scroll bar dragged over its whole
// length in 100 moves, 50 a second), pdf_gap_ms and print_gap_ms (PDF export
// and printing to a PDF printer as the program runs them: on a worker, from a
// copy); max_paint_ms (the longest paint event of the view in all that),
// pdf_ms, print_ms, peak_rss_mb. As the reference, in the same run, lo_ms:
// LibreOffice's headless conversion of the same file to PDF (n/a for our own
// body format, which it cannot read).
#include "bench/support/ShapeProcess.h"
#include "platform/richview/RVBackgroundWork.h"
#include "platform/richview/RVFileIO.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPrinter.h"
#include "platform/richview/SRichViewEdit.h"
#include "tools/hostile/HostileInputs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>


namespace {

constexpr int kChildTimeoutMs = 20 * 60 * 1000;

// The longest the window's thread went without serving a 10 ms timer, per stage.
class Pauses : public QObject
{
public:
    Pauses()
    {
        m_clock.start();
        m_tick.setInterval(10);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { note(); });
        m_tick.start();
    }
    // Ends the stage so far; its longest pause.
    qint64 stage()
    {
        note();
        const qint64 longest = m_longest;
        m_longest = 0;
        return longest;
    }

private:
    void note()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0, m_longest = 0;
};

// The longest paint event the view's pages get (timed around their whole
// delivery: the view draws through the scroll area's filter).
class App : public QApplication
{
public:
    using QApplication::QApplication;
    QWidget *watched = nullptr;
    qint64 longestPaint = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (receiver != watched || event->type() != QEvent::Paint)
            return QApplication::notify(receiver, event);
        QElapsedTimer t;
        t.start();
        const bool done = QApplication::notify(receiver, event);
        longestPaint = std::max(longestPaint, t.elapsed());
        return done;
    }
};

// Runs the window's events for ms.
void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Calls step(i) for i = 0..count-1 every `every` ms with the window's events
// going on between; then lets them settle.
void paced(int count, int every, const std::function<void(int)> &step)
{
    for (int i = 0; i < count; ++i) {
        step(i);
        runFor(every);
    }
    runFor(300);
}

int runShape(const QString &file)
{
    const QString name = QFileInfo(file).completeBaseName();
    const QString folder = QFileInfo(file).path();
    QTextStream out(stdout);
    SRichViewEdit view;
    view.resize(900, 700);
    view.show();
    static_cast<App *>(qApp)->watched = view.viewport();
    QCoreApplication::processEvents();

    Pauses pauses;
    QElapsedTimer clock;
    clock.start();
    RVDocument doc = view.document();
    QString error;
    const bool ok = ShapeProcess::openOnThread(file, doc, &error);
    const qint64 openMs = clock.elapsed();
    if (!ok) {
        out << "refused " << error << Qt::endl;
        return 0;
    }
    view.documentForChange() = std::move(doc);
    view.format();
    QCoreApplication::processEvents();
    const qint64 firstPageMs = clock.elapsed();
    while (view.isLoading() || !view.isLayoutComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 layoutMs = clock.elapsed();
    runFor(300);
    const qint64 loadGap = pauses.stage();

    // Through every page as a reader would: PageDown, each press drawn.
    view.setFocus();
    QScrollBar *bar = view.verticalScrollBar();
    bar->setValue(0);
    runFor(300);
    pauses.stage();
    int presses = 0, stuck = 0;
    while (bar->value() < bar->maximum() && stuck < 20) {
        const int before = bar->value();
        QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
        QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier));
        ++presses;
        runFor(50);
        stuck = bar->value() == before ? stuck + 1 : 0;
    }
    runFor(300);
    const qint64 pageDownGap = pauses.stage();

    paced(101, 20, [&](int i) { bar->setValue(bar->maximum() - qint64(bar->maximum()) * i / 100); });
    const qint64 dragGap = pauses.stage();

    // As File > Export and File > Print run them.
    const RVDocument copy = view.document();
    int pages = 0;
    QElapsedTimer t;
    t.start();
    RVBackgroundWork::run(&view, QStringLiteral("Exporting"), [&](RVBackgroundWork::Progress &) {
        const RVPagedText paged(copy);
        pages = paged.pageCount();
        return RVPrinter::exportPdf(paged, folder + "/" + name + ".pdf", name);
    });
    const qint64 pdfMs = t.restart();
    const qint64 pdfGap = pauses.stage();
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(folder + "/" + name + "-printed.pdf");
    RVBackgroundWork::run(&view, QStringLiteral("Printing"), [&](RVBackgroundWork::Progress &) {
        const RVPagedText paged(copy);
        return RVPrinter::print(paged, *printer, name);
    });
    const qint64 printMs = t.elapsed();
    const qint64 printGap = pauses.stage();

    out << "bytes=" << QFileInfo(file).size() << " pages=" << pages << " open_ms=" << openMs
        << " first_page_ms=" << firstPageMs << " layout_ms=" << layoutMs << " load_gap_ms=" << loadGap
        << " pagedown_presses=" << presses << (stuck ? " pagedown_stuck" : "") << " pagedown_gap_ms=" << pageDownGap << " drag_gap_ms=" << dragGap
        << " max_paint_ms=" << static_cast<App *>(qApp)->longestPaint << " pdf_ms=" << pdfMs << " pdf_gap_ms=" << pdfGap
        << " print_ms=" << printMs << " print_gap_ms=" << printGap << " peak_rss_mb=" << ShapeProcess::peakRssMb() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    App app(argc, argv);
    const ShapeProcess::Command command = ShapeProcess::command(app.arguments().mid(1));
    if (!command.shapeFile.isEmpty())
        return runShape(command.shapeFile);
    const double scale = command.scale;
    const QStringList names = command.names.isEmpty()
        ? QStringList{QStringLiteral("rtf_table_300"), QStringLiteral("body_table_1000")}
        : command.names;
    QTemporaryDir dir;
    QTextStream out(stdout);
    for (const HostileInputs::Input &in : HostileInputs::all(scale, [&](const QString &n) { return names.contains(n); })) {
        const QString file = dir.path() + "/" + in.name + "." + in.extension;
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(in.bytes) != in.bytes.size()) {
            out << "bigtable_" << in.name << " scale=" << scale << " unwritten" << Qt::endl;
            continue;
        }
        f.close();
        out << "bigtable_" << in.name << " scale=" << scale << " " << ShapeProcess::figuresOf(file, kChildTimeoutMs)
            << " lo_ms=" << ShapeProcess::libreOfficeMs(file, dir.path(), kChildTimeoutMs) << Qt::endl;
        QFile::remove(file);
    }
    return 0;
}
