// The window's answer during long editor output, and typing in a huge table:
//   bench-editoroutput [MB]   (QT_QPA_PLATFORM=offscreen without a display)
// PDF export and printing of one long paragraph through the editor's commands,
// with the longest pause of the window's event loop meanwhile; LibreOffice's
// conversion of the same text to PDF as the reference, when it is installed.
#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/richview/RVDialogSeam.h"
#include "platform/richview/RVPageRenderer.h"
#include "platform/richview/RVPrintPreview.h"
#include "platform/richview/RVRuler.h"
#include "platform/richview/RVTextBridge.h"
#include "platform/richview/SRichViewEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTextTable>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QScopeGuard>

#include <algorithm>
#include <numeric>

namespace {
void report(const QString &line) { QTextStream(stdout) << line << Qt::endl; }

// The longest time the event loop went without running a 5 ms timer, while run works.
std::pair<qint64, qint64> timed(const std::function<bool()> &run, bool *ok = nullptr)
{
    QElapsedTimer total, sinceTick;
    qint64 maxGap = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        maxGap = std::max(maxGap, sinceTick.restart());
    });
    tick.start();
    total.start();
    sinceTick.start();
    const bool done = run();
    maxGap = std::max(maxGap, sinceTick.elapsed());
    if (ok)
        *ok = done;
    return {total.elapsed(), maxGap};
}

QString longParagraph(qint64 bytes)
{
    const QString words = QStringLiteral("odstavec zákona stanoví povinnost správce vést evidenci dokumentů ");
    return words.repeated(int(bytes / words.size()) + 1).left(bytes);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const double mb = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 1.0;
    QTemporaryDir dir;
    const QString text = longParagraph(qint64(mb * 1024 * 1024));

    SRichViewEdit editor;
    editor.resize(1000, 800);
    editor.show();
    TsrvActionsResource rv;
    rv.setEditor(&editor);
    RVDocument &doc = editor.documentForChange();
    doc.clear();
    doc.addText(text, 0, 0);
    editor.format();
    editor.finishLoading();

    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    RVDialogSeam::setFileChooser([&](const RVDialogSeam::FileRequest &, QString *) { return pdf; });
    bool ok = false;
    auto [ms, gap] = timed([&] { return rv.executeExport(); }, &ok);
    report(QStringLiteral("pdf_export_long_paragraph mb=%1 ok=%2 bytes=%3 ms=%4 max_event_gap_ms=%5")
               .arg(mb).arg(ok).arg(QFile(pdf).size()).arg(ms).arg(gap));

    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    rv.QuickPrinterFactory = [&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printed);
        return printer;
    };
    std::tie(ms, gap) = timed([&] { return rv.executeQuickPrint(); }, &ok);
    report(QStringLiteral("print_long_paragraph mb=%1 ok=%2 ms=%3 max_event_gap_ms=%4").arg(mb).arg(ok).arg(ms).arg(gap));

    // The preview, from the command until its first page is drawn.
    qint64 firstShown = -1;
    RVDialogSeam::setDialogRunner([&](QDialog &d) {
        auto *preview = qobject_cast<RVPrintPreview *>(&d);
        if (!preview)
            return int(QDialog::Rejected);
        QElapsedTimer open;
        open.start();
        QObject::connect(preview, &RVPrintPreview::pagesInViewDrawn, preview, [&] {
            if (firstShown < 0)
                firstShown = open.elapsed();
            preview->reject();
        });
        return preview->exec();
    });
    std::tie(ms, gap) = timed([&] {
        rv.executePreview();
        return firstShown >= 0;
    }, &ok);
    report(QStringLiteral("preview_long_paragraph mb=%1 ok=%2 first_page_ms=%3 ms=%4 max_event_gap_ms=%5")
               .arg(mb).arg(ok).arg(firstShown).arg(ms).arg(gap));
    RVDialogSeam::setDialogRunner({});
    while (RVPageRenderer::threadsRunning() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!soffice.isEmpty()) {
        const QString txt = dir.filePath(QStringLiteral("long.txt"));
        QFile f(txt);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        f.close();
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo")),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                          QStringLiteral("--outdir"), dir.filePath(QStringLiteral("lo-out")), txt});
        p.waitForFinished(-1);
        report(QStringLiteral("libreoffice_pdf_long_paragraph (reference) mb=%1 ok=%2 ms=%3")
                   .arg(mb).arg(QFile::exists(dir.filePath(QStringLiteral("lo-out/long.pdf")))).arg(t.elapsed()));
    } else {
        report(QStringLiteral("libreoffice_pdf_long_paragraph (reference) skipped=no_soffice"));
    }

    // A key typed in a cell of a 1000 x 100 table, until painted.
    RVDocument &tableDoc = editor.documentForChange();
    tableDoc.clear();
    RVTable table(1000, 100);
    for (RVTableCell &cell : table.cells) {
        cell.items.append(RVItem{});
        cell.items.last().text = QStringLiteral("c");
    }
    tableDoc.addTable(table);
    editor.format();
    editor.setEditMode(true);
    while (!editor.isLayoutComplete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QTextCursor &c = editor.textCursor();
    c.setPosition(editor.textDocument()->rootFrame()->firstPosition() + 1);
    // A big table is shown in parts: a cell of the middle part, in its middle.
    if (QTextTable *t = c.currentTable()) {
        const QList<QTextTable *> parts = RVTextBridge::tableParts(t);
        QTextTable *middle = parts[parts.size() / 2];
        c.setPosition(middle->cellAt(middle->rows() / 2, 50).firstPosition());
    }
    editor.notifyCursorChanged();
    // The window shows the ruler above the editor while editing; it is drawn
    // again after each key.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    RVRuler ruler(Qt::Horizontal);
    ruler.setEditor(&editor);
    column->addWidget(&ruler);
    column->addWidget(&editor);
    window.resize(1000, 830);
    window.show();
    const auto release = qScopeGuard([&] {
        column->removeWidget(&editor);
        editor.setParent(nullptr); // the editor outlives the window
    });
    QCoreApplication::processEvents();
    QElapsedTimer t;
    // Keys per cell, over several cells of the row: the cell grows with each key.
    const int keysPerCell = 20;
    const int cells = qEnvironmentVariableIntValue("VELMAR_BENCH_TABLE_CELLS") > 0
        ? qEnvironmentVariableIntValue("VELMAR_BENCH_TABLE_CELLS") : 10;
    // Keys typed until each is painted: average, median, worst and the painting's share.
    auto typeKeys = [&](const QString &name) {
        QList<qint64> times;
        qint64 painting = 0;
        for (int cell = 0; cell < cells; ++cell) {
            for (int i = 0; i < keysPerCell; ++i) {
                t.start();
                QTest::keyClick(&editor, Qt::Key_X);
                const qint64 edited = t.nsecsElapsed();
                // What the key asked to be drawn again, as the window would draw it.
                QCoreApplication::processEvents();
                const qint64 one = t.nsecsElapsed();
                painting += one - edited;
                times.append(one);
            }
            c.movePosition(QTextCursor::NextCell);
            editor.notifyCursorChanged();
            QCoreApplication::processEvents();
        }
        std::sort(times.begin(), times.end());
        const double sum = std::accumulate(times.cbegin(), times.cend(), 0.0);
        const auto ms = [](double ns) { return QString::number(ns / 1e6, 'f', 2); };
        report(QStringLiteral("%1 rows=1000 cols=100 keys=%2 ms=%3 p50_ms=%4 p95_ms=%5 worst_ms=%6 paint_ms=%7")
                   .arg(name).arg(times.size()).arg(ms(sum / times.size())).arg(ms(times[times.size() / 2]))
                   .arg(ms(times[times.size() * 95 / 100])).arg(ms(times.last())).arg(ms(double(painting) / times.size())));
    };
    // The caret's row at the window's foot, as moving the caret there leaves it.
    typeKeys(QStringLiteral("typing_key_huge_table_cell"));
    // The next cell, its row a third down the window with the rows below it in view.
    c.movePosition(QTextCursor::NextCell);
    editor.notifyCursorChanged();
    QCoreApplication::processEvents();
    const int caretY = editor.inputMethodQuery(Qt::ImCursorRectangle).toRect().top() - editor.viewport()->y();
    editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->value() + caretY - editor.viewport()->height() / 3);
    QCoreApplication::processEvents();
    typeKeys(QStringLiteral("typing_key_huge_table_cell_rows_below"));
    t.start();
    editor.viewport()->repaint();
    report(QStringLiteral("paint_huge_table_screen rows=1000 cols=100 ms=%1").arg(t.elapsed()));
    return 0;
}
