// Long output on a worker: the window goes on, a progress dialog shows after a
// short wait and its Cancel stops the output without leaving a file.
#include "platform/richview/RVBackgroundWork.h"
#include "platform/richview/RVPageRenderer.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPrinter.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

class TstRichViewOutput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Clears the hook after each test, so a dialog shown later never calls a lambda whose captured
    // locals belonged to a test that has already returned.
    void cleanup() { RVBackgroundWork::setDialogShown({}); }

    // A view asks for the pages it lacks on every paint, also while one of them
    // is being painted or waits to be handed over: each is still painted once.
    void pageRenderer_paintsEachPageAskedForOnce()
    {
        RVDocument doc;
        for (int i = 0; i < 400; ++i)
            doc.addText(QStringLiteral("Paragraph %1 with enough words to fill a line of the page nearly").arg(i), 0, 0);
        RVPageRenderer renderer(doc, {});
        QTRY_VERIFY_WITH_TIMEOUT(renderer.isLaidOut(), 20000);
        QVERIFY(renderer.pageCount() >= 3);
        // The loop below stands in for a view that repaints and, on every paint, asks again for
        // each of pages 1 to 3 that still has no image.
        const QList<int> pages = {1, 2, 3};
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QList<int> missing;
            for (int page : pages)
                if (renderer.image(page).isNull())
                    missing.append(page);
            if (missing.isEmpty() || waited.elapsed() > 20000)
                break;
            // Asking again for pages that are already queued or being painted is the case under
            // test; pagesPainted reading 3 afterwards shows that none of them was painted twice.
            renderer.want(missing, 3.0);
            // Events are let through so that finished images can reach the renderer, and the short
            // sleep keeps the loop from spinning.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(200);
        }
        QCOMPARE(renderer.pagesPainted(), 3);
        // At another scale a page is painted again.
        renderer.want({1}, 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(renderer.pagesPainted(), 4, 20000);
        // At scale 1.0 the image is as wide as the page in pixels, rounded up.
        QCOMPARE(renderer.image(1).width(), int(std::ceil(renderer.pageSizePx().width())));
    }

    void shortWork_showsNoDialog()
    {
        int shown = 0;
        // Counts dialogs instead of showing them; neither call below runs long enough for one.
        RVBackgroundWork::setDialogShown([&](QWidget *) { ++shown; });
        // run passes on what the work returns: true here, and false for the failing work on the
        // next line.
        QVERIFY(RVBackgroundWork::run(nullptr, QStringLiteral("short"), [](RVBackgroundWork::Progress &) { return true; }));
        QVERIFY(!RVBackgroundWork::run(nullptr, QStringLiteral("failing"), [](RVBackgroundWork::Progress &) { return false; }));
        QCOMPARE(shown, 0);
    }

    void longWork_showsProgress_keepsTheLoopRunning_andCancels()
    {
        QElapsedTimer sinceShown, sinceTick, all;
        qint64 longestGap = 0;
        QTimer tick;
        tick.setInterval(5);
        // Records the longest pause between the 5 ms ticks; a gap under 100 ms at the end shows
        // that the event loop kept running while run() waited.
        connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        qint64 shownAfter = -1;
        RVBackgroundWork::setDialogShown([&](QWidget *dialog) {
            shownAfter = all.elapsed();
            // Presses the dialog's button 200 ms after it appears, and that press cancels the
            // work.
            QTimer::singleShot(200, dialog, [dialog] { dialog->findChild<QPushButton *>()->click(); });
        });
        // Atomic, because the work writes it on its own thread.
        std::atomic_bool sawCancel{false};
        all.start();
        sinceTick.start();
        tick.start();
        const bool ok = RVBackgroundWork::run(nullptr, QStringLiteral("long"), [&](RVBackgroundWork::Progress &p) {
            p.total = 1000;
            for (int i = 0; i < 1000 && !p.cancelled; ++i) { // 10 s unless cancelled
                p.done = i;
                QThread::msleep(10);
            }
            sawCancel = bool(p.cancelled);
            return !p.cancelled;
        });
        QVERIFY(!ok);
        QVERIFY2(shownAfter >= RVBackgroundWork::kProgressDelayMs && shownAfter < 2000, qPrintable(QString::number(shownAfter)));
        // The work alone would take 10 s, so finishing under 5 s shows that run() returned on
        // cancel.
        QVERIFY2(all.elapsed() < 5000, "cancel waited for the work");
        QVERIFY2(longestGap < 100, qPrintable(QString::number(longestGap)));
        // run() does not wait for the work to end, so the work may set sawCancel only after run()
        // returns; QTRY polls for it.
        QTRY_VERIFY(sawCancel);
    }

    void pdfExport_stoppedByItsCallback_leavesNoFile()
    {
        RVDocument doc;
        for (int i = 0; i < 200; ++i)
            doc.addText(QStringLiteral("Paragraph %1 of a few pages.").arg(i), 0, 0);
        const RVPagedText text(doc);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.pdf"));
        QString error;
        int calls = 0;
        // The callback refuses once half the pages are done; the export must then fail with an
        // error and leave nothing at the path.
        QVERIFY(!RVPrinter::exportPdf(text, file, QStringLiteral("Title"), &error, [&](int done, int total) {
            ++calls;
            return done < total / 2;
        }));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(file));
        // More than one call shows that progress was reported during the export, not only once.
        QVERIFY(calls > 1);
        // The same export with a callback that never refuses writes the file.
        QVERIFY(RVPrinter::exportPdf(text, file, QStringLiteral("Title"), &error, [](int, int) { return true; }));
        QVERIFY(QFile::exists(file));
    }
};

QTEST_MAIN(TstRichViewOutput)
#include "tst_richview_output.moc"
