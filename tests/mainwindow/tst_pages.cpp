// The main window's page, view and paper commands on the editor.
#include "app/Units.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/Dialogs.h"
#include "platform/richview/RVBackgroundWork.h"
#include "platform/richview/RVDialogSeam.h"
#include "platform/richview/RVFileIO.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVPageFormats.h"
#include "platform/richview/RVPageScroll.h"
#include "platform/richview/RVRuler.h"
#include "platform/richview/RVPageSetupDialog.h"
#include "platform/richview/RVPageRenderer.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPrintPreview.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QLabel>
#include <QSplitter>

namespace {
// Replaces the editor's whole document with the given number of one-line paragraphs, numbered from
// 1. A test can then predict text such as "Paragraph 150 with enough", and the page count grows
// with the paragraph count.
void fillPages(SRichViewEdit *editor, int paragraphs)
{
    // documentForChange hands out the document for direct change. The clear and the additions
    // below are laid out only by the format() call at the end.
    RVDocument &doc = editor->documentForChange();
    doc.clear();
    for (int i = 1; i <= paragraphs; ++i)
        doc.addText(QStringLiteral("Paragraph %1 with enough words to fill a line of its own.").arg(i), 0, 0);
    editor->format();
}

// Writes bytes to path and makes the file dialog choose it.
void offerFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // The write must return the full byte count, so a short write fails the check instead of
    // offering a truncated file.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    // The chooser ignores the request and always answers this path, so the next file dialog of any
    // kind picks this file.
    RVDialogSeam::setFileChooser([path](const RVDialogSeam::FileRequest &, QString *) { return path; });
}

// Gets the page count of a PDF from the "Pages:" line of pdfinfo's output. It returns -1 if the
// tool does not finish within 20 s or prints no such line, so any comparison with a real page
// count fails.
int pdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(20000))
        return -1;
    // The pattern takes the first run of digits after "Pages:" and any whitespace; for a line such
    // as "Pages:          12" the result is 12.
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
} // namespace

class TstPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Units are set up once before the first test and released once after the last.
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }
    // Runs after every test. Most hooks below capture the test's locals by reference, so they are
    // cleared here before those locals are gone and before the next test could reach them.
    void cleanup()
    {
        RVDialogSeam::setDialogRunner({});
        RVDialogSeam::setFileChooser({});
        RVBackgroundWork::setDialogShown({});
        Dialogs::setAnswerer({});
    }

    // The page format menu has seven entries. Index 5 shows its size with comma decimals, and the
    // last entry is the page setup action itself.
    void pageFormatMenu_holdsFormatsAndSetup()
    {
        MainWindowFixture f;
        const QList<QAction *> items = f.form->pmPageFormat->actions();
        QCOMPARE(items.size(), 7);
        QCOMPARE(items.at(5)->text(), QStringLiteral("80,0x100,0 mm"));
        QCOMPARE(items.at(6), srvActionsResource->srvActionPageSetup1);
        // The A5 action (format index 1) is also reachable from the Format menu.
        QVERIFY(f.form->mitFormat->actions().contains(srvActionsResource->PageFormats.at(1)));
        for (QAction *a : items)
            QVERIFY(a->isEnabled());
    }

    // Page counts come from RVPagedText on the document, the print pagination, so they do not wait
    // for the view's layout.
    void formatAndOrientation_changePageSizeAndCount()
    {
        MainWindowFixture f;
        SRichViewEdit *editor = f.form->SRichViewEdit;
        fillPages(editor, 200);
        const int a4 = RVPagedText(editor->document()).pageCount();
        // A5 is smaller than A4, so the same 200 paragraphs need more pages.
        srvActionsResource->PageFormats.at(1)->trigger(); // A5
        QCOMPARE(RVPageFormats::find(editor->document().pageSetup()), 1);
        QVERIFY(srvActionsResource->PageFormats.at(1)->isChecked());
        const int a5 = RVPagedText(editor->document()).pageCount();
        QVERIFY2(a5 > a4, qPrintable(QStringLiteral("%1 %2").arg(a4).arg(a5)));
        // Landscape keeps the format: find still reports index 1. The page count rises again for
        // this text.
        srvActionsResource->srvActionLandscape1->trigger();
        QVERIFY(editor->document().pageSetup().isLandscape());
        QCOMPARE(RVPageFormats::find(editor->document().pageSetup()), 1);
        QVERIFY(RVPagedText(editor->document()).pageCount() > a5);
        // The view finishes its own layout later, so the test waits up to 20 s before comparing
        // the view's page count with the print pagination.
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLayoutComplete(), 20000);
        QTRY_COMPARE(editor->pageCount(), RVPagedText(editor->document()).pageCount());
        // Portrait is triggered last so the page ends upright. The test never enters edit mode, so
        // none of these changes may mark the document modified.
        srvActionsResource->srvActionPortrait1->trigger();
        QVERIFY(!editor->document().pageSetup().isLandscape());
        // In view mode the format changes the view, not the document.
        QVERIFY(!editor->isModified());
    }

    void pageSetupDialog_appliesInTheChosenUnits()
    {
        MainWindowFixture f;
        // Index 2 of the units box means millimetres, as the check on DisplayUnits confirms.
        f.form->cmbUnitsChange(2); // mm
        QCOMPARE(srvActionsResource->RVAControlPanel1.DisplayUnits, RVUnit::Millimeters);
        f.form->SetEditMode(true);
        // The runner takes the place of the dialog's modal run. It fills in the fields, accepts,
        // and returns the result, so executePageSetup goes on as if a user had confirmed.
        RVDialogSeam::setDialogRunner([](QDialog &d) {
            auto &dialog = dynamic_cast<RVPageSetupDialog &>(d);
            // The paper box and RVPageFormats use the same indices: choosing entry 2 here must
            // make find report 2.
            dialog.paperBox()->setCurrentIndex(2); // A6
            dialog.marginBox(0)->setValue(12.5);
            dialog.accept();
            return dialog.result();
        });
        QVERIFY(srvActionsResource->executePageSetup());
        const RVPageSetup &page = f.form->SRichViewEdit->document().pageSetup();
        QCOMPARE(RVPageFormats::find(page), 2);
        // Margins are stored in twips, 1440 per inch. Entered in millimetres: 12.5 * 1440 / 25.4 =
        // 708.66, rounded to 709.
        QCOMPARE(page.leftMargin, qRound(12.5 * 1440 / 25.4));
        QVERIFY(f.form->SRichViewEdit->isModified());
    }

    // The document is made landscape first, so the defaults are seen to reset the orientation as
    // well as the margins.
    void unitsMillimetres_defaultsGiveOnePointFiveMillimetres()
    {
        MainWindowFixture f;
        f.form->SRichViewEdit->documentForChange().pageSetup().setLandscape(true);
        f.form->SRichViewEdit->format();
        f.form->cmbUnits->setCurrentIndex(2);
        f.form->cmbUnitsChange(2);
        f.form->SetDefaultPrinterProperty(f.form->SRichViewEdit);
        const RVPageSetup &page = f.form->SRichViewEdit->document().pageSetup();
        // 1.5 mm in twips: 1.5 * 1440 / 25.4 = 85.04, rounded to 85.
        QCOMPARE(page.leftMargin, 85); // 1.5 mm in twips
        QCOMPARE(page.bottomMargin, 85);
        QVERIFY(!page.isLandscape());
        QCOMPARE(RVPageFormats::find(page), RVPageFormats::kA4);
        QVERIFY(!f.form->SRichViewEdit->showPageBreaks());
    }

    void print_throughTheDialog_andQuickPrint_givePdfPages()
    {
        // Page counts are read with pdfinfo, so without it the test cannot check anything.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        MainWindowFixture f;
        QTemporaryDir dir;
        fillPages(f.form->SRichViewEdit, 150);
        const int pages = RVPagedText(f.form->SRichViewEdit->document()).pageCount();
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        // The print dialog is never shown. Its own printer is pointed at a PDF file and the runner
        // reports acceptance, so printing writes to that file.
        RVDialogSeam::setDialogRunner([&](QDialog &d) {
            auto &dialog = dynamic_cast<QPrintDialog &>(d);
            dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog.printer()->setOutputFileName(printed);
            return int(QDialog::Accepted);
        });
        QVERIFY(srvActionsResource->executePrint());
        QCOMPARE(pdfPages(printed), pages);

        const QString quick = dir.filePath(QStringLiteral("quick.pdf"));
        // Quick print asks no dialog and takes its printer from this factory. The factory is
        // cleared straight after, so a later quick print does not write into this test's temporary
        // directory.
        srvActionsResource->QuickPrinterFactory = [&] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(quick);
            return printer;
        };
        QVERIFY(srvActionsResource->executeQuickPrint());
        srvActionsResource->QuickPrinterFactory = {};
        QCOMPARE(pdfPages(quick), pages);
    }

    // The preview shows every page of the print layout, painted on its own
    // thread; its Print button prints the document itself (text, not pictures).
    void preview_showsEveryPage_andPrintsTheDocument()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        MainWindowFixture f;
        QTemporaryDir dir;
        fillPages(f.form->SRichViewEdit, 150);
        const int pages = RVPagedText(f.form->SRichViewEdit->document()).pageCount();
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        int previews = 0;
        // The runner sees two dialogs in turn: the preview opened by the action, then the print
        // dialog opened by the preview's Print button.
        RVDialogSeam::setDialogRunner([&](QDialog &d) {
            if (auto *preview = qobject_cast<RVPrintPreview *>(&d)) {
                ++previews;
                // QCOMPARE and QVERIFY return from the function they are in. Wrapping them in an
                // immediately called lambda lets a failure leave only the lambda, while the runner
                // still returns an int.
                [&] {
                    QCOMPARE(preview->objectName(), QStringLiteral("srvPreviewDialog"));
                    preview->show();
                    QVERIFY(QTest::qWaitForWindowExposed(preview));
                    QTRY_VERIFY_WITH_TIMEOUT(preview->pagesInViewShown(), 20000);
                    QCOMPARE(preview->pageCount(), pages);
                    // Pages are numbered from 1 here, so scrolling to pages must make the last
                    // page the current one.
                    preview->scrollToPage(pages);
                    QCOMPARE(preview->currentPage(), pages);
                    QTRY_VERIFY_WITH_TIMEOUT(preview->pagesInViewShown(), 20000);
                    // The last page in view, drawn: some ink on white paper.
                    const QImage shown = preview->pagesView()->viewport()->grab().toImage();
                    // Only every second row and column is sampled, a quarter of the pixels. A
                    // sample counts as ink when its gray is below 60, and more than 20 such
                    // samples means text was painted.
                    int ink = 0;
                    for (int y = 0; y < shown.height(); y += 2)
                        for (int x = 0; x < shown.width(); x += 2)
                            ink += qGray(shown.pixel(x, y)) < 60;
                    QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
                    // The progress bar must be hidden once the pages in view are shown.
                    QVERIFY(!preview->findChild<QProgressBar *>(QStringLiteral("previewProgress"))->isVisible());
                    preview->findChild<QPushButton *>(QStringLiteral("previewPrint"))->click();
                }();
                // The preview's result is whatever its own Print click left in the dialog.
                return d.result();
            }
            auto &dialog = dynamic_cast<QPrintDialog &>(d);
            dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog.printer()->setOutputFileName(printed);
            return int(QDialog::Accepted);
        });
        srvActionsResource->srvActionPreview1->trigger();
        // Exactly one preview must have opened.
        QCOMPARE(previews, 1);
        QCOMPARE(pdfPages(printed), pages);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {printed, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        // The printed PDF's text must include the last paragraph. This holds only if the document
        // is printed as text, not as images of the preview.
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Paragraph 150 with enough")));
        // The preview paints on its own threads, which must all end within 20 s after it closes.
        QTRY_COMPARE_WITH_TIMEOUT(RVPageRenderer::threadsRunning(), 0, 20000);
    }

    // A long document: the preview opens at once, shows progress while it is
    // laid out and answers meanwhile; Esc closes it without waiting for the layout.
    void preview_ofALongDocument_showsProgressAndEscClosesAtOnce()
    {
        MainWindowFixture f;
        RVDocument &doc = f.form->SRichViewEdit->documentForChange();
        doc.clear();
        // 40000 repeats make a document long enough that its layout usually outlasts the 0.6 s
        // until Esc. On faster machines the test skips itself after the preview returns.
        doc.addText(QStringLiteral("odstavec zákona stanoví povinnost správce vést evidenci dokumentů ").repeated(40000), 0, 0);
        f.form->SRichViewEdit->format();
        bool sawProgress = false, laidOutBeforeEsc = true;
        qint64 longestPause = 0, closedAfter = -1;
        // The runner does run the dialog's own exec, so its event loop turns while the layout
        // proceeds.
        RVDialogSeam::setDialogRunner([&](QDialog &d) {
            auto *preview = qobject_cast<RVPrintPreview *>(&d);
            // Any dialog other than the preview is refused.
            if (!preview)
                return int(QDialog::Rejected);
            // A 5 ms timer notes the longest gap between its ticks. A long gap means the event
            // loop was blocked by the layout.
            QElapsedTimer sinceTick;
            QTimer tick;
            tick.setInterval(5);
            connect(&tick, &QTimer::timeout, [&] { longestPause = std::max(longestPause, sinceTick.restart()); });
            sinceTick.start();
            tick.start();
            // After 600 ms, the progress bar's visibility and the laid-out page count are
            // recorded, then Esc is sent. The tick clock restarts after the key, so the time the
            // key click itself takes is not counted as a pause.
            QTimer::singleShot(600, preview, [&] {
                sawProgress = preview->findChild<QProgressBar *>(QStringLiteral("previewProgress"))->isVisible();
                laidOutBeforeEsc = preview->pageCount() > 0;
                QTest::keyClick(preview, Qt::Key_Escape);
                sinceTick.restart();
            });
            QElapsedTimer t;
            t.start();
            // The time from the start of exec until it returns is how long Esc took to close the
            // preview.
            const int result = d.exec();
            closedAfter = t.elapsed();
            return result;
        });
        srvActionsResource->srvActionPreview1->trigger();
        // If pages were already laid out at 600 ms, there was no progress to see and no layout to
        // interrupt.
        if (laidOutBeforeEsc)
            QSKIP("this machine laid the document out within 0.6 s");
        QVERIFY(sawProgress);
        // After Esc at 600 ms, the preview must be gone in under 2000 ms. The event loop must
        // never stall for 200 ms or more.
        QVERIFY2(closedAfter < 2000, qPrintable(QString::number(closedAfter)));
        QVERIFY2(longestPause < 200, qPrintable(QString::number(longestPause)));
        // The thread ends by itself once its layout is done.
        QTRY_COMPARE_WITH_TIMEOUT(RVPageRenderer::threadsRunning(), 0, 60000);
    }

    // A long export or print runs off the window's thread: progress shows, the
    // window answers meanwhile, and Cancel stops it with no error box and the
    // chosen file untouched.
    void longOutput_showsProgress_andCancelStopsIt_data()
    {
        // Each row runs the same cancel check, once for export and once for quick print to a PDF
        // file.
        QTest::addColumn<bool>("print");
        QTest::newRow("export to PDF") << false;
        QTest::newRow("quick print to a PDF file") << true;
    }
    void longOutput_showsProgress_andCancelStopsIt()
    {
        QFETCH(bool, print);
        MainWindowFixture f;
        QTemporaryDir dir;
        RVDocument &doc = f.form->SRichViewEdit->documentForChange();
        doc.clear();
        // 16000 repeats give the output enough work for progress to appear before the cancel click
        // lands.
        doc.addText(QStringLiteral("odstavec zákona stanoví povinnost správce vést evidenci dokumentů ").repeated(16000), 0, 0);
        f.form->SRichViewEdit->format();
        const QString target = dir.filePath(QStringLiteral("out.pdf"));
        QFile earlier(target);
        // The target is created beforehand with the 7 bytes "earlier", so the test can see that a
        // cancelled output leaves it unchanged.
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
        earlier.close();
        // Export's file chooser and the quick print printer both point at the same target file.
        RVDialogSeam::setFileChooser([&](const RVDialogSeam::FileRequest &, QString *) { return target; });
        srvActionsResource->QuickPrinterFactory = [&] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(target);
            return printer;
        };
        int progressShown = 0;
        qint64 longestPause = 0;
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(5);
        connect(&tick, &QTimer::timeout, [&] { longestPause = std::max(longestPause, sinceTick.restart()); });
        // Called when the progress dialog appears. It starts measuring event loop pauses and
        // clicks the dialog's first push button 50 ms later to cancel.
        RVBackgroundWork::setDialogShown([&](QWidget *dialog) {
            ++progressShown;
            auto *progress = qobject_cast<QProgressDialog *>(dialog);
            QVERIFY(progress && progress->isVisible());
            sinceTick.start();
            tick.start();
            QTimer::singleShot(50, progress, [progress] { progress->findChild<QPushButton *>()->click(); });
        });
        // Earlier messages are cleared, so only messages from this output are counted.
        TestEnv::shownMessages().clear();
        const bool done = print ? srvActionsResource->executeQuickPrint() : srvActionsResource->executeExport();
        // The timer is stopped before the checks, so waiting in the checks is not taken for a
        // pause.
        tick.stop();
        srvActionsResource->QuickPrinterFactory = {};
        // A cancelled output reports failure. Exactly one progress dialog must have appeared, and
        // no message box at all.
        QVERIFY(!done);
        QCOMPARE(progressShown, 1);
        QVERIFY2(longestPause < 200, qPrintable(QString::number(longestPause)));
        QVERIFY2(TestEnv::shownMessages().isEmpty(), qPrintable(TestEnv::shownMessages().join('\n')));
        // The chosen file is left as it was, and nothing else stays behind.
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        // With hidden files listed too, only out.pdf may remain, so no partial or temporary file
        // stays behind. The wait allows up to 20 s for the background work to end.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                                  QStringList{QStringLiteral("out.pdf")}, 20000);
    }

    void saveAs_offersTheDefaults_thenOpenReadsItBack()
    {
        MainWindowFixture f;
        QTemporaryDir dir;
        f.form->SetEditMode(true);
        SRichViewEdit *editor = f.form->SRichViewEdit;
        fillPages(editor, 3);
        RVDialogSeam::FileRequest asked;
        // The filter out-parameter, when given, receives the filter the dialog proposed, as if the
        // user kept it.
        RVDialogSeam::setFileChooser([&](const RVDialogSeam::FileRequest &r, QString *filter) {
            asked = r;
            if (filter)
                *filter = r.selectedFilter;
            // The answer has no extension. The saved file must get the one of the chosen filter.
            return dir.filePath(QStringLiteral("Soubor")); // no extension: the chosen filter's
        });
        QVERIFY(srvActionsResource->executeSaveAs());
        // The proposed name is "Soubor" with the default .rtf extension, and the RVF format is
        // among the filters offered.
        QCOMPARE(asked.fileName, QStringLiteral("Soubor.rtf"));
        QVERIFY(asked.selectedFilter.contains(QStringLiteral("*.rtf")));
        QVERIFY(asked.filters.contains(QStringLiteral("RichView Format (*.rvf)")));
        const QString saved = dir.filePath(QStringLiteral("Soubor.rtf"));
        QVERIFY(QFile::exists(saved));
        // After saving, the quick print title follows the new file name.
        QCOMPARE(srvActionsResource->printTitle(srvActionsResource->srvActionQuickPrint1), QStringLiteral("Soubor.rtf"));

        const QByteArray body = editor->saveBody();
        // The editor is emptied, so a match after Open can only come from the file read back.
        editor->clear();
        RVDialogSeam::setFileChooser([&](const RVDialogSeam::FileRequest &, QString *) { return saved; });
        QVERIFY(srvActionsResource->executeOpen());
        QCOMPARE(editor->saveBody(), body);
        // A freshly opened file is not modified.
        QVERIFY(!editor->isModified());
    }

    // An HTML file opens through the HTML reader: formatted text, not markup.
    void openHtml_readsFormattedText()
    {
        MainWindowFixture f;
        QTemporaryDir dir;
        f.form->SetEditMode(true);
        SRichViewEdit *editor = f.form->SRichViewEdit;
        const QString html = dir.filePath(QStringLiteral("page.html"));
        QFile file(html);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Bold text, plain text and a one-cell table, with a title that must not end up in the
        // document text.
        file.write("<html><head><title>T</title></head><body><p><b>Bold</b> and plain</p>"
                   "<table><tr><td>cell</td></tr></table></body></html>");
        file.close();
        RVDialogSeam::FileRequest asked;
        RVDialogSeam::setFileChooser([&](const RVDialogSeam::FileRequest &r, QString *) {
            asked = r;
            return html;
        });
        QVERIFY(srvActionsResource->executeOpen());
        // The Open dialog must offer *.htm among its filters.
        QVERIFY2(asked.filters.contains(QStringLiteral("*.htm")), qPrintable(asked.filters));
        const QString text = editor->plainText();
        QVERIFY2(text.contains(QStringLiteral("Bold and plain")) && text.contains(QStringLiteral("cell")), qPrintable(text));
        // No '<' and no "html" in the text: the markup was read, not shown.
        QVERIFY2(!text.contains('<') && !text.contains(QStringLiteral("html")), qPrintable(text));
        const RVDocument &doc = editor->document();
        bool bold = false, table = false;
        // The loop looks for a text item "Bold" whose text style is bold, and for any table item.
        for (const RVItem &it : doc.items()) {
            bold = bold || (it.isText() && it.text == QStringLiteral("Bold") && doc.style().textStyle(it.textStyle).bold);
            table = table || it.kind == RVItemKind::Table;
        }
        QVERIFY(bold);
        QVERIFY(table);
    }

    // Export proposes the document's name (made fit for a file name) and
    // writes it as the title of the HTML and the PDF.
    void export_namesAndTitlesWithTheDocumentName_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::newRow("HTML") << QStringLiteral("html");
        QTest::newRow("PDF") << QStringLiteral("pdf");
    }
    void export_namesAndTitlesWithTheDocumentName()
    {
        QFETCH(QString, extension);
        MainWindowFixture f;
        QTemporaryDir dir;
        fillPages(f.form->SRichViewEdit, 3);
        // The name holds '/' and ':'. The check below expects each of them replaced by '_' in the
        // proposed file name.
        const QString name = QStringLiteral("Smlouva č. 1/2: nájem");
        // The export reads the document's name from CurrentDocInfo.
        CurrentDocInfo->fDocName = name;
        RVDialogSeam::FileRequest asked;
        const QString target = dir.filePath(QStringLiteral("out.") + extension);
        RVDialogSeam::setFileChooser([&](const RVDialogSeam::FileRequest &r, QString *) {
            asked = r;
            return target;
        });
        QVERIFY(srvActionsResource->executeExport());
        QCOMPARE(asked.fileName, QStringLiteral("Smlouva č. 1_2_ nájem"));
        QString title;
        if (extension == QStringLiteral("html")) {
            QFile out(target);
            QVERIFY(out.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(out.readAll());
            // The title is read from the first title element of the exported HTML.
            const auto m = QRegularExpression(QStringLiteral("<title>(.*)</title>")).match(html);
            QVERIFY2(m.hasMatch(), qPrintable(html.left(300)));
            title = m.captured(1);
        } else {
            if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
                QSKIP("pdfinfo (poppler-utils) is not installed");
            QProcess p;
            p.start(QStringLiteral("pdfinfo"), {target});
            QVERIFY(p.waitForFinished(20000));
            // pdfinfo prints the PDF's title on a "Title:" line. Trimming drops the padding and
            // any carriage return.
            const auto m = QRegularExpression(QStringLiteral("Title:\\s+(.*)\\n")).match(QString::fromUtf8(p.readAllStandardOutput()));
            QVERIFY(m.hasMatch());
            title = m.captured(1).trimmed();
        }
        // The title keeps the name exactly as it was, characters unsuitable for a file name
        // included.
        QCOMPARE(title, name);
    }

    void openBadRtf_saysSoAndKeepsTheDocument()
    {
        MainWindowFixture f;
        QTemporaryDir dir;
        f.form->SetEditMode(true);
        SRichViewEdit *editor = f.form->SRichViewEdit;
        fillPages(editor, 3);
        // Marked unmodified, so Open has no unsaved changes to ask about. That keeps the error as
        // the one message the answerer is expected to record.
        editor->setModified(false);
        const QByteArray body = editor->saveBody();
        // The RTF breaks off inside an open group, with no closing braces.
        offerFile(dir.filePath(QStringLiteral("cut.rtf")), "{\\rtf1\\ansi {\\b half a docu");
        QStringList errors;
        Dialogs::setAnswerer([&](const Dialogs::Request &r) {
            errors << r.text;
            return Dialogs::Answer::Ok;
        });
        // Open fails, exactly one message names the file and says it is incomplete, and the
        // current document is unchanged.
        QVERIFY(!srvActionsResource->executeOpen());
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("cut.rtf")) && errors.first().contains(QStringLiteral("incomplete")),
                 qPrintable(errors.first()));
        QCOMPARE(editor->saveBody(), body);
    }

    // A file beyond the editor's limits opens cut down, the user is told what
    // was cut, and the document may be edited and saved.
    void openHostileRtf_tellsWhatWasCutAndStaysEditable()
    {
        MainWindowFixture f;
        QTemporaryDir dir;
        f.form->SetEditMode(true);
        SRichViewEdit *editor = f.form->SRichViewEdit;
        offerFile(dir.filePath(QStringLiteral("deep.rtf")),
                  "{\\rtf1 kept " + QByteArray(2000, '{') + "lost" + QByteArray(2000, '}') + "{\\fs999999 huge}\\par}");
        QStringList told;
        Dialogs::setAnswerer([&](const Dialogs::Request &r) {
            told << r.text;
            return Dialogs::Answer::Ok;
        });
        QVERIFY(srvActionsResource->executeOpen());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("parts left out: 1"))
                     && told.first().contains(QStringLiteral("values cut to their range: 1")),
                 qPrintable(told.first()));
        QVERIFY(editor->plainText().contains(QStringLiteral("kept")));
        QVERIFY(!editor->plainText().contains(QStringLiteral("lost")));
        // The cut-down document must stay editable: it is not read-only, and typing reaches its
        // text.
        QVERIFY(!editor->isReadOnly());
        editor->insertText(QStringLiteral("typed "));
        QVERIFY(editor->plainText().contains(QStringLiteral("typed ")));
    }

    // Esc while a big file is read stops the reading itself: Open returns
    // long before the read would have ended, says nothing and keeps the text.
    void escWhileAFileIsRead_stopsTheReading()
    {
        MainWindowFixture f;
        QTemporaryDir dir;
        f.form->SetEditMode(true);
        SRichViewEdit *editor = f.form->SRichViewEdit;
        fillPages(editor, 3);
        editor->setModified(false);
        const QByteArray body = editor->saveBody();
        const QString big = dir.filePath(QStringLiteral("big.rtf"));
        QByteArray words;
        // Each paragraph repeats a bold and an italic word group 3000 times, and there are 60
        // paragraphs. This makes a read that takes measurable time.
        for (int i = 0; i < 3000; ++i)
            words += "{\\b word} {\\i word} ";
        QByteArray rtf = "{\\rtf1\\ansi ";
        for (int i = 0; i < 60; ++i)
            rtf += words + "\\par\n";
        offerFile(big, rtf + "}");
        QStringList told;
        Dialogs::setAnswerer([&](const Dialogs::Request &r) {
            told << r.text;
            return Dialogs::Answer::Ok;
        });
        // The whole read, as the reference.
        QElapsedTimer whole;
        // A direct load of the same file, with no editor involved, gives the full reading time to
        // compare with.
        whole.start();
        RVDocument reference;
        QVERIFY(RVFileIO::load(big, reference));
        const qint64 wholeMs = whole.elapsed();

        // Esc is queued for 20 ms later. It can only land if Open keeps the event loop turning
        // while it reads.
        QTimer::singleShot(20, editor, [editor] { QTest::keyClick(editor, Qt::Key_Escape); });
        QElapsedTimer stopped;
        stopped.start();
        QVERIFY(!srvActionsResource->executeOpen());
        // Open must return in less than half the full reading time. For example, with a 400 ms
        // full read it must return within 200 ms.
        QVERIFY2(stopped.elapsed() < wholeMs / 2, qPrintable(QStringLiteral("%1 ms of a %2 ms read").arg(stopped.elapsed()).arg(wholeMs)));
        qInfo("%lld ms of a %lld ms read", stopped.elapsed(), wholeMs);
        // A stopped read shows no message, and the earlier document stays as it was.
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
        QCOMPARE(editor->saveBody(), body);
    }

    void newFromTheEditorPack_runsNewDocument()
    {
        MainWindowFixture f;
        // LoggedUserID is set to 1 for this test and set back to -1 at its end.
        LoggedUserID = 1;
        f.form->SetEditMode(true);
        srvActionsResource->updateStates();
        fillPages(f.form->SRichViewEdit, 2);
        f.form->SRichViewEdit->setModified(false);
        // New from the editor's action pack must empty the document and leave the main window's
        // edit action checked.
        srvActionsResource->rvActionNew1->trigger();
        QVERIFY(f.form->SRichViewEdit->document().plainText().trimmed().isEmpty());
        QVERIFY(f.form->EditDocAction->isChecked());
        LoggedUserID = -1;
    }

    void hMenu_switchesTheLayoutThroughItsActions()
    {
        MainWindowFixture f;
        SRichViewEdit *editor = f.form->SRichViewEdit;
        TsrvActionsResource &rv = *srvActionsResource;
        fillPages(editor, 120);
        // Each case pairs a horizontal menu button index with the layout mode it must select and
        // the action that must end up checked.
        const std::tuple<int, RVLayoutMode, QAction *> cases[] = {{0, RVLayoutMode::Draft, rv.srvActionLayoutDraft1},
                                                                  {1, RVLayoutMode::Web, rv.srvActionLayoutWeb1},
                                                                  {2, RVLayoutMode::Print, rv.srvActionLayoutPrint1}};
        for (const auto &[button, mode, action] : cases) {
            editor->hMenuButton(button)->click();
            QCOMPARE(editor->layoutMode(), mode);
            QVERIFY(action->isEnabled() && action->isChecked());
            QVERIFY(editor->hMenuButton(button)->isChecked());
            QVERIFY(editor->updatesEnabled());
            // When the environment variable is set, a screenshot of each layout is saved into the
            // directory it names.
            if (!qEnvironmentVariableIsEmpty("VELMAR_SHOTS"))
                f.form->grab().save(qEnvironmentVariable("VELMAR_SHOTS") + QStringLiteral("/main-layout-%1.png").arg(button));
        }
        // No button, an unknown one, and the vertical bar change nothing.
        rv.srvActionLayoutWeb1->trigger();
        // Button -1, button 3 of the horizontal menu and button 0 of the vertical one must each
        // leave Web layout in place.
        f.form->SRichViewEditHMenuClickButton(-1);
        f.form->SRichViewEditHMenuClickButton(3);
        f.form->SRichViewEditVMenuClickButton(0);
        QCOMPARE(editor->layoutMode(), RVLayoutMode::Web);
        QVERIFY(editor->updatesEnabled());
        // The layout outlives the next document.
        fillPages(editor, 3);
        QCOMPARE(editor->layoutMode(), RVLayoutMode::Web);
        QVERIFY(editor->hMenuButton(1)->isChecked());

        // The expected texts per language include their mnemonic '&' markers.
        const std::tuple<const char *, const char *, const char *, const char *> texts[] = {
            {"English (US)", "&Draft", "&Web Layout", "&Print Layout"},
            {"Czech", "&Koncept", "&Webové rozložení", "Rozložení &při tisku"},
            {"Slovak", "&Koncept", "&Webové rozloženie", "Rozloženie pri &tlači"}};
        for (const auto &[language, draft, web, print] : texts) {
            RVLanguage::setCurrent(language);
            rv.localize();
            QCOMPARE(rv.srvActionLayoutDraft1->text(), QString::fromUtf8(draft));
            QCOMPARE(rv.srvActionLayoutWeb1->text(), QString::fromUtf8(web));
            QCOMPARE(rv.srvActionLayoutPrint1->text(), QString::fromUtf8(print));
        }
        // English is restored, so later tests see English action texts.
        RVLanguage::setCurrent("English (US)");
        rv.localize();
    }

    void thumbnails_followPageCountAndCurrentPage()
    {
        MainWindowFixture f;
        f.form->resize(1075, 697);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        // Thumbnails are shown before the pages are filled, so the list must follow a page count
        // that changes later.
        f.form->ShowThumbActionExecute();
        RVPageScroll *thumbs = f.form->SRVPageScroll1;
        SRichViewEdit *editor = f.form->SRichViewEdit;
        fillPages(editor, 400);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLayoutComplete(), 20000);
        QTRY_COMPARE(thumbs->pageCount(), editor->pageCount());
        QVERIFY(thumbs->pageCount() > 5);
        // Only what is in view is drawn.
        thumbs->viewport()->repaint();
        // Only thumbnails in view are drawn: some, but fewer than all pages.
        QVERIFY(thumbs->renderedCount() > 0);
        QVERIFY(thumbs->renderedCount() < thumbs->pageCount());
        // Clicking page 4 scrolls the editor there and marks it.
        thumbs->verticalScrollBar()->setValue(0);
        // The rect is measured at scroll 0, so its top is its offset in the list. After scrolling,
        // the rect is asked for again for the click.
        const QRect fourth = thumbs->thumbRect(4);
        thumbs->verticalScrollBar()->setValue(fourth.top() - 10);
        QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, {}, thumbs->thumbRect(4).center());
        QCOMPARE(editor->scrolledPage(), 4);
        QCOMPARE(thumbs->markedPage(), 4);
        // Scrolling the editor moves the mark.
        editor->scrollToPage(2);
        QCOMPARE(thumbs->markedPage(), 2);
        // Fewer pages: the list follows.
        fillPages(editor, 10);
        QTRY_VERIFY_WITH_TIMEOUT(editor->isLayoutComplete(), 20000);
        QTRY_COMPARE(thumbs->pageCount(), editor->pageCount());
        // The editor pack's thumbnails action hides and shows the whole left pane.
        srvActionsResource->srvActionThumbnails1->trigger();
        QVERIFY(f.form->ThumbPanel->isHidden());
        srvActionsResource->srvActionThumbnails1->trigger();
        QVERIFY(!f.form->ThumbPanel->isHidden());
    }

    void applicationHint_onePanelWhileAHintShows()
    {
        MainWindowFixture f;
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        // The status tip carries a title and a text separated by '|'. Only the part after '|' is
        // shown, and status panel 1 is hidden while it shows.
        f.form->InstallApplicationHint();
        f.form->StatusPanels[1]->setText(QStringLiteral("Page 1 of 1"));
        QStatusTipEvent tip(QStringLiteral("Print|Prints the document"));
        QCoreApplication::sendEvent(f.form.get(), &tip);
        QCOMPARE(f.form->stat1->currentMessage(), QStringLiteral("Prints the document"));
        QVERIFY(!f.form->StatusPanels[1]->isVisible());
        // An empty tip clears the message and brings panel 1 back with the text it had before.
        QStatusTipEvent none{QString()};
        QCoreApplication::sendEvent(f.form.get(), &none);
        QVERIFY(f.form->stat1->currentMessage().isEmpty());
        QVERIFY(f.form->StatusPanels[1]->isVisible());
        QCOMPARE(f.form->StatusPanels[1]->text(), QStringLiteral("Page 1 of 1"));
    }

    void rulers_showUnitsAndDragMarginsInEditMode()
    {
        MainWindowFixture f;
        f.form->resize(1075, 697);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        f.form->cmbUnitsChange(2);
        QCOMPARE(f.form->HorRVRuler->units(), RVUnit::Millimeters);
        QCOMPARE(f.form->VertRVRuler->units(), RVUnit::Millimeters);
        RVRuler *ruler = f.form->HorRVRuler;
        const int before = f.form->SRichViewEdit->document().pageSetup().leftMargin;
        const int y = ruler->height() / 2;
        // The ruler's x position for the current left margin, converted from twips.
        const int x = qRound(ruler->toRuler(before));
        // View mode: the rulers' margins do not move.
        f.form->SetEditMode(false);
        // In view mode a press and release 40 px apart must not move the margin.
        QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(x, y));
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(x + 40, y));
        QCOMPARE(f.form->SRichViewEdit->document().pageSetup().leftMargin, before);
        f.form->SetEditMode(true);
        // After switching to edit mode, the margin's x is computed again rather than reusing the
        // earlier position.
        QTest::qWait(50);
        const int x2 = qRound(ruler->toRuler(before));
        QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(x2, y));
        QTest::mouseMove(ruler, QPoint(x2 + 40, y));
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(x2 + 40, y));
        const int after = f.form->SRichViewEdit->document().pageSetup().leftMargin;
        // A drag of 40 px in edit mode must widen the margin by more than 300 twips and mark the
        // document modified.
        QVERIFY2(after > before + 300, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QVERIFY(f.form->SRichViewEdit->isModified());
        if (!qEnvironmentVariableIsEmpty("VELMAR_SHOTS"))
            f.form->grab().save(qEnvironmentVariable("VELMAR_SHOTS") + QStringLiteral("/rulers-edit.png"));
    }

    void saveFileChange_setsBothPrintTitles()
    {
        MainWindowFixture f;
        // From a full path, both print titles take only the file name.
        f.form->SaveDocumentFileChange(QStringLiteral("/tmp/some/folder/Zprava.rtf"));
        QCOMPARE(srvActionsResource->printTitle(srvActionsResource->srvActionPrint1), QStringLiteral("Zprava.rtf"));
        QCOMPARE(srvActionsResource->printTitle(srvActionsResource->srvActionQuickPrint1), QStringLiteral("Zprava.rtf"));
    }
};

QTEST_MAIN(TstPages)
#include "tst_pages.moc"
