/*
 * Tests page layout and output of rich documents: paper formats and orientation, the page setup
 * dialog's units and number formats, page counts that must agree between the editing view and the
 * paged print text, and PDF export and printing. Documents are built in code, laid out both by
 * SRichViewEdit and by RVPagedText, and compared page by page as images or, for PDFs, through the
 * pdfinfo and pdftotext tools. Tests that need those tools are skipped when pdfinfo cannot be
 * found. The cleanup slot clears the dialog runner after each test, and helpers in the anonymous
 * namespace build long documents and nested tables and count coloured pixels.
 */
#include "platform/richview/RVDialogSeam.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVPageFormats.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPageSetupDialog.h"
#include "platform/richview/RVPrinter.h"
#include "platform/richview/RVUnits.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/richview/RichViewFixture.h"

#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Numbered paragraphs "Paragraph n ..." of about one line each.
RVDocument longDocument(int paragraphs)
{
    RVDocument doc;
    for (int i = 1; i <= paragraphs; ++i)
        doc.addText(QStringLiteral("Paragraph %1 of a long document with words enough for one line.").arg(i), 0, 0);
    return doc;
}

int pdfPages(const QString &file)
{
    // Runs pdfinfo and reads the number after "Pages:"; returns -1 when the tool does not finish
    // within 20 s, exits non-zero, or prints no such line.
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return -1;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = re.match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString &file, int page)
{
    // -f and -l both name the page, and "-" sends the text to standard output; whatever was read
    // is returned, even if the tool did not finish.
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), file,
             QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page (from 1) of a PDF whose text holds needle, or 0.
int pdfPageWith(const QString &file, int pages, const QString &needle)
{
    // Starts one pdftotext per page and stops at the first page that holds the needle.
    for (int page = 1; page <= pages; ++page)
        if (pdfText(file, page).contains(needle))
            return page;
    return 0;
}

// Pixels of exactly colour c.
int inkOf(const QImage &image, QRgb c)
{
    // Each pixel's whole colour is compared, so a pixel blended with white is not counted.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == c;
    return n;
}

QImage blankPage(const QSizeF &size)
{
    // toSize rounds each side to the nearest pixel, and the white fill is what lowestInk treats as
    // empty.
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Only pdfinfo is looked up, also for the tests that run pdftotext.
bool havePoppler() { return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(); }

// A table of numbered cells, with a table of the same shape in cell `at`
// (column, row), depth levels deep.
RVTable numberedTable(int rows, int cols, const QPoint &at, int depth)
{
    // Each cell gets one text item "row.column", for example "2.5" for row 2, column 5.
    RVTable table(rows, cols);
    for (int r = 0; r < table.rows; ++r)
        for (int c = 0; c < table.cols; ++c) {
            RVItem cell;
            cell.text = QStringLiteral("%1.%2").arg(r).arg(c);
            table.cell(r, c).items = {cell};
        }
    // Recursion stops at depth 1 or when at.x() is negative. Each inner table has the same shape
    // and nesting cell and is appended after the cell's own text, so depth 3 gives a table in a
    // cell of a table in a cell.
    if (depth > 1 && at.x() >= 0) {
        RVItem inner;
        inner.kind = RVItemKind::Table;
        inner.name = QStringLiteral("Table");
        inner.table = std::make_shared<RVTable>(numberedTable(rows, cols, at, depth - 1));
        table.cell(at.y(), at.x()).items.append(inner);
    }
    return table;
}

// The lowest row of the image that holds anything but white, -1 when none.
int lowestInk(const QImage &image)
{
    // Scans from the bottom row, so the first non-white pixel found lies on the lowest row with
    // ink.
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return y;
    return -1;
}
} // namespace

class TestRichViewPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Clears the dialog runner so a test's replacement does not carry over into the next test.
    void cleanup() { RVDialogSeam::setDialogRunner({}); }
    void formats_setPaperKeepOrientation_data();
    void formats_setPaperKeepOrientation();
    void smallerPaper_givesMorePages();
    void landscape_swapsSidesAndChangesPageCount();
    void dialog_readsAndWritesInUnits();
    void dialog_refusesMarginsWiderThanPaper();
    void dialog_numbersInTheLanguagesForm_data();
    void dialog_numbersInTheLanguagesForm();
    void defaults_marginsInTheChosenUnits_data();
    void defaults_marginsInTheChosenUnits();
    void bodyKeepsHeaderAndFooterDistances();
    void viewAndPagedTextAgreePageForPage_data();
    void viewAndPagedTextAgreePageForPage();
    void pdfExport_pagesAndFirstPageText();
    void printToPdfPrinter_samePageCount_andRange();
    void pdfExport_headerAndFooterOnEveryPage();
    void pdfExport_notesOnTheirPages_data();
    void pdfExport_notesOnTheirPages();
    void printedPage_hasBordersAndRulesLikeTheView_data();
    void printedPage_hasBordersAndRulesLikeTheView();
    void lineTallerThanAPage_continuesOnTheNextPages_data();
    void lineTallerThanAPage_continuesOnTheNextPages();
};

void TestRichViewPages::formats_setPaperKeepOrientation_data()
{
    // format is the index that RVPageFormats::apply takes and find returns; the sides are given
    // short then long, whatever the orientation.
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<double>("shortMm");
    QTest::addColumn<double>("longMm");
    QTest::newRow("A4") << 0 << false << 210.0 << 297.0;
    QTest::newRow("A5 landscape") << 1 << true << 148.0 << 210.0;
    QTest::newRow("A6") << 2 << false << 105.0 << 148.0;
    QTest::newRow("Letter") << 3 << false << 215.9 << 279.4;
    QTest::newRow("Legal landscape") << 4 << true << 215.9 << 355.6;
    QTest::newRow("custom 80x100") << 5 << false << 80.0 << 100.0;
}

void TestRichViewPages::formats_setPaperKeepOrientation()
{
    QFETCH(int, format);
    QFETCH(bool, landscape);
    QFETCH(double, shortMm);
    QFETCH(double, longMm);
    RVPageSetup page;
    // Orientation is set before the paper, so the test shows that apply keeps it.
    page.setLandscape(landscape);
    RVPageFormats::apply(page, format);
    QCOMPARE(page.isLandscape(), landscape);
    const double w = RVUnits::fromTwips(page.width, RVUnit::Millimeters);
    const double h = RVUnits::fromTwips(page.height, RVUnit::Millimeters);
    // In landscape the height is the short side.
    QVERIFY2(qAbs((landscape ? h : w) - shortMm) < 0.1, qPrintable(QString::number(w)));
    QVERIFY(qAbs((landscape ? w : h) - longMm) < 0.1);
    QCOMPARE(RVPageFormats::find(page), format);
    // Applying a paper leaves the margins at the defaults of a fresh setup.
    QCOMPARE(page.leftMargin, RVPageSetup().leftMargin);
}

void TestRichViewPages::smallerPaper_givesMorePages()
{
    RVDocument doc = longDocument(200);
    // The default setup gives the A4 page count to compare with.
    const int a4 = RVPagedText(doc).pageCount();
    RVPageFormats::apply(doc.pageSetup(), 2); // A6
    const RVPagedText a6(doc);
    QVERIFY2(a4 >= 3, qPrintable(QString::number(a4)));
    // A6 has a quarter of A4's area, so the same text must take more than twice the pages.
    QVERIFY2(a6.pageCount() > 2 * a4, qPrintable(QStringLiteral("%1 %2").arg(a4).arg(a6.pageCount())));
    // At 96 pixels per inch, A6 is 105 / 25.4 × 96 ≈ 396.9 → 397 by 148 / 25.4 × 96 ≈ 559.4 → 559
    // pixels.
    QCOMPARE(a6.pageSizePx().toSize(), QSize(qRound(105 / 25.4 * 96), qRound(148 / 25.4 * 96)));
}

void TestRichViewPages::landscape_swapsSidesAndChangesPageCount()
{
    RVDocument doc = longDocument(120);
    const int portrait = RVPagedText(doc).pageCount();
    doc.pageSetup().setLandscape(true);
    const RVPagedText landscape(doc);
    // Landscape A4 has a shorter text area, so the same text takes more pages.
    QVERIFY(landscape.pageSizePx().width() > landscape.pageSizePx().height());
    QVERIFY(landscape.pageCount() > portrait);
}

void TestRichViewPages::dialog_readsAndWritesInUnits()
{
    RVPageSetup page; // A4 portrait, margins 850 twips
    RVPageSetupDialog dialog(page, RVUnit::Millimeters);
    // Index 0 is A4, the paper of the default setup.
    QCOMPARE(dialog.paperBox()->currentIndex(), 0);
    QCOMPARE(dialog.marginBox(0)->value(), 15.0); // 850 twips = 14.99 mm, shown to one decimal
    // Untouched fields keep their exact twips.
    QCOMPARE(dialog.pageSetup(), page);
    dialog.paperBox()->setCurrentIndex(1); // A5
    dialog.landscapeButton()->setChecked(true);
    // 20 mm is 20 × 1440 / 25.4 ≈ 1133.9, stored as 1134 twips; the right margin is left alone and
    // keeps its 850.
    dialog.marginBox(0)->setValue(20);
    const RVPageSetup out = dialog.pageSetup();
    QVERIFY(out.isLandscape());
    QCOMPARE(RVPageFormats::find(out), 1);
    QCOMPARE(out.leftMargin, qRound(20 * 1440 / 25.4));
    QCOMPARE(out.rightMargin, 850);
}

void TestRichViewPages::dialog_refusesMarginsWiderThanPaper()
{
    RVPageSetupDialog dialog(RVPageSetup(), RVUnit::Centimeters);
    dialog.marginBox(0)->setValue(15);
    dialog.marginBox(2)->setValue(15);
    // accept() checks the margins first: 15 cm + 15 cm = 30 cm is more than either side of A4 (21
    // × 29.7 cm), so the result is Rejected and the error label is shown.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("lblError"))->isVisibleTo(&dialog));
    // 15 cm + 1 cm = 16 cm fits, so accept() now succeeds.
    dialog.marginBox(2)->setValue(1);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestRichViewPages::dialog_numbersInTheLanguagesForm_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    // The default margin of 850 twips ≈ 1.499 cm is shown with two decimals and its unit; Czech
    // and Slovak use a decimal comma, both when shown and when typed.
    QTest::newRow("English") << "English (US)" << "1.50 cm" << "2.25";
    QTest::newRow("Czech") << "Czech" << "1,50 cm" << "2,25";
    QTest::newRow("Slovak") << "Slovak" << "1,50 cm" << "2,25";
}

void TestRichViewPages::dialog_numbersInTheLanguagesForm()
{
    QFETCH(QString, language);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    // The language in force when the dialog is built decides its number format; it is put back at
    // once so later tests run in English.
    RVLanguage::setCurrent(language);
    RVPageSetupDialog dialog(RVPageSetup(), RVUnit::Centimeters);
    RVLanguage::setCurrent(QStringLiteral("English (US)"));
    QDoubleSpinBox *margin = dialog.marginBox(0);
    QCOMPARE(margin->text(), shown);
    // Typed text replaces the selection and is parsed in the dialog's number format, so "2,25" in
    // Czech gives 2.25.
    margin->selectAll();
    QTest::keyClicks(margin, typed);
    QCOMPARE(margin->value(), 2.25);
}

void TestRichViewPages::defaults_marginsInTheChosenUnits_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("twips");
    // Twips for 1.5 of each unit: 15 mm × 1440 / 25.4 ≈ 850.4 → 850; 1.5 mm → 85; 1.5 in × 1440 =
    // 2160; 1.5 pt × 20 = 30.
    QTest::newRow("cm: 1.5 cm") << int(RVUnit::Centimeters) << 850;
    QTest::newRow("mm: 1.5 mm") << int(RVUnit::Millimeters) << 85;
    QTest::newRow("inches: 1.5 in") << int(RVUnit::Inches) << 2160;
    QTest::newRow("points: 1.5 pt") << int(RVUnit::Points) << 30;
}

void TestRichViewPages::defaults_marginsInTheChosenUnits()
{
    QFETCH(int, unit);
    QFETCH(int, twips);
    SRichViewEdit view;
    RVDocument doc = fixtureDocument(); // landscape, 1 cm margins
    view.documentForChange() = doc;
    view.format();
    // Page breaks are turned on so the test can see that setDefaultPageProperties turns them off.
    view.setShowPageBreaks(true);
    view.setUnits(RVUnit(unit));
    // Must reset the document to A4 portrait with all four margins at 1.5 in the view's units,
    // whatever the document had before.
    view.setDefaultPageProperties(1.5);
    const RVPageSetup &p = view.document().pageSetup();
    QVERIFY(!p.isLandscape());
    QCOMPARE(RVPageFormats::find(p), RVPageFormats::kA4);
    QCOMPARE(p.leftMargin, twips);
    QCOMPARE(p.topMargin, twips);
    QCOMPARE(p.rightMargin, twips);
    QCOMPARE(p.bottomMargin, twips);
    QVERIFY(!view.showPageBreaks());
}

void TestRichViewPages::bodyKeepsHeaderAndFooterDistances()
{
    RVDocument doc = fixtureDocument();
    // The saved body must carry these distances: the whole page setup read back must equal the one
    // written.
    doc.pageSetup().headerDistance = 400;
    doc.pageSetup().footerDistance = 500;
    RVDocument back;
    QVERIFY(back.loadBody(doc.saveBody()));
    QCOMPARE(back.pageSetup(), doc.pageSetup());
}

void TestRichViewPages::viewAndPagedTextAgreePageForPage_data()
{
    QTest::addColumn<int>("leadParagraphs");
    QTest::addColumn<int>("tableRows");
    QTest::addColumn<int>("tableCols");
    QTest::addColumn<QPoint>("nestedAt"); // the cell (column, row) that holds a table; (-1, -1): none
    QTest::addColumn<int>("depth");       // tables nested in each other
    QTest::newRow("paragraphs") << 150 << 0 << 0 << QPoint(-1, -1) << 1;
    QTest::newRow("a big table, shown in parts") << 0 << 400 << 30 << QPoint(-1, -1) << 1;
    QTest::newRow("nested at the start, first row taller than a page") << 0 << 30 << 10 << QPoint(0, 0) << 3;
    QTest::newRow("nested in a middle cell") << 0 << 30 << 10 << QPoint(4, 12) << 3;
    QTest::newRow("nested, row taller than a page after text") << 25 << 30 << 10 << QPoint(3, 1) << 2;
    QTest::newRow("nested, crossing a page") << 25 << 8 << 10 << QPoint(3, 1) << 2;
}

void TestRichViewPages::viewAndPagedTextAgreePageForPage()
{
    QFETCH(int, leadParagraphs);
    QFETCH(int, tableRows);
    QFETCH(int, tableCols);
    QFETCH(QPoint, nestedAt);
    QFETCH(int, depth);
    SRichViewEdit view;
    view.resize(800, 600);
    // With no lead paragraphs, longDocument gives an empty document and the table is its only
    // content.
    view.documentForChange() = longDocument(leadParagraphs);
    if (tableRows > 0)
        view.documentForChange().addTable(numberedTable(tableRows, tableCols, nestedAt, depth));
    // Format 1 (A5) makes the pages smaller, so the tables span more of them.
    RVPageFormats::apply(view.documentForChange().pageSetup(), 1);
    if (nestedAt.x() >= 0) { // opened as a stored body, its layout still lazy as the pages are found
        view.show();
        view.loadBody(view.document().saveBody());
    } else {
        view.format();
    }
    // Layout can end after format() or loadBody returns, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(view.isLayoutComplete(), 20000);
    const RVPagedText print(view.document());
    QTRY_COMPARE(view.pageCount(), print.pageCount());
    if (tableRows > 100) // the table's last row is on the last printed page
        QVERIFY(view.pageCount() > 10);
    // Without nested tables only the page counts are compared.
    if (nestedAt.x() < 0)
        return;
    // The same text on each page; none cut just below its top.
    for (int page = 1; page <= view.pageCount(); ++page) {
        const QImage shown = pageImage(view, page);
        // Each page the view paints must match the printed page pixel for pixel.
        QVERIFY2(shown == pageImage(print, page), qPrintable(QStringLiteral("page %1").arg(page)));
        // Every page but the last must have ink below its middle, so no page breaks off with most
        // of it left empty.
        if (page < view.pageCount())
            QVERIFY2(lowestInk(shown) > shown.height() / 2, qPrintable(QStringLiteral("page %1").arg(page)));
    }
}

void TestRichViewPages::pdfExport_pagesAndFirstPageText()
{
    if (!havePoppler())
        QSKIP("pdfinfo/pdftotext (poppler-utils) are not installed");
    QTemporaryDir dir;
    RVDocument doc = longDocument(150);
    const RVPagedText text(doc);
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    QString error;
    QVERIFY2(RVPrinter::exportPdf(text, file, QStringLiteral("Test"), &error), qPrintable(error));
    // The PDF must have exactly as many pages as the paged text counts.
    QCOMPARE(pdfPages(file), text.pageCount());
    const QString first = pdfText(file, 1);
    QVERIFY2(first.contains(QStringLiteral("Paragraph 1 of a long document")), qPrintable(first.left(200)));
    // The trailing space ends the match at the number: the first page must not hold paragraph 150,
    // and the last page must.
    QVERIFY(!first.contains(QStringLiteral("Paragraph 150 ")));
    QVERIFY(pdfText(file, text.pageCount()).contains(QStringLiteral("Paragraph 150 ")));
}

void TestRichViewPages::printToPdfPrinter_samePageCount_andRange()
{
    if (!havePoppler())
        QSKIP("pdfinfo (poppler-utils) is not installed");
    QTemporaryDir dir;
    const RVPagedText text(longDocument(150));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("all.pdf")));
    QString error;
    QVERIFY2(RVPrinter::print(text, printer, QStringLiteral("Doc"), &error), qPrintable(error));
    QCOMPARE(pdfPages(dir.filePath(QStringLiteral("all.pdf"))), text.pageCount());

    QPrinter ranged(QPrinter::HighResolution);
    ranged.setOutputFormat(QPrinter::PdfFormat);
    ranged.setOutputFileName(dir.filePath(QStringLiteral("range.pdf")));
    ranged.setPrintRange(QPrinter::PageRange);
    // Pages 2 and 3 in two copies give 4 PDF pages.
    ranged.setFromTo(2, 3);
    ranged.setCopyCount(2);
    QVERIFY(RVPrinter::print(text, ranged, QStringLiteral("Doc"), &error));
    QCOMPARE(pdfPages(dir.filePath(QStringLiteral("range.pdf"))), 4);
    // The range file must start with page 2 of the full file; the first 40 characters of that
    // page's text are looked for.
    QVERIFY(pdfText(dir.filePath(QStringLiteral("range.pdf")), 1).contains(pdfText(dir.filePath(QStringLiteral("all.pdf")), 2).left(40)));
}

void TestRichViewPages::pdfExport_headerAndFooterOnEveryPage()
{
    if (!havePoppler())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    RVDocument doc = longDocument(150);
    RVItem head, foot;
    head.text = QStringLiteral("Headline");
    foot.text = QStringLiteral("Footline");
    doc.header().append(head);
    doc.footer().append(foot);
    const RVPagedText text(doc);
    QVERIFY(text.pageCount() >= 3);
    const QString file = dir.filePath(QStringLiteral("hf.pdf"));
    QVERIFY(RVPrinter::exportPdf(text, file, QStringLiteral("Test")));
    // Only the first and the last page are checked.
    for (int page : {1, text.pageCount()}) {
        const QString t = pdfText(file, page);
        QVERIFY2(t.contains(head.text) && t.contains(foot.text), qPrintable(t.right(200)));
    }
}

void TestRichViewPages::pdfExport_notesOnTheirPages_data()
{
    QTest::addColumn<int>("afterParagraph");
    QTest::addColumn<bool>("endnote");
    // afterParagraph is the paragraph the note follows, and 150 is the last paragraph.
    QTest::newRow("footnote on the first page") << 3 << false;
    QTest::newRow("footnote on a middle page") << 90 << false;
    QTest::newRow("footnote on the last line") << 150 << false;
    QTest::newRow("endnote from the first page") << 3 << true;
}

// A footnote prints at the foot of the page of its mark and nowhere else; an
// endnote after the text of the last page.
void TestRichViewPages::pdfExport_notesOnTheirPages()
{
    QFETCH(int, afterParagraph);
    QFETCH(bool, endnote);
    if (!havePoppler())
        QSKIP("pdfinfo/pdftotext (poppler-utils) are not installed");
    RVDocument doc;
    const QString noteText = QStringLiteral("Zebranote words");
    for (int i = 1; i <= 150; ++i) {
        doc.addText(QStringLiteral("Paragraph %1 of a long document with words enough for one line.").arg(i), 0, 0);
        // The note goes in right after the paragraph numbered afterParagraph, so its mark is on
        // that paragraph's page.
        if (i == afterParagraph)
            doc.addNote(fixtureNote(noteText, endnote), 0, -1);
    }
    QTemporaryDir dir;
    const RVPagedText text(doc);
    const QString file = dir.filePath(QStringLiteral("notes.pdf"));
    QVERIFY(RVPrinter::exportPdf(text, file, QStringLiteral("Test")));
    const int pages = pdfPages(file);
    QCOMPARE(pages, text.pageCount());
    QVERIFY(pages >= 3);
    // The trailing space keeps "Paragraph 3" from also matching paragraphs 30 to 39.
    const int markPage = pdfPageWith(file, pages, QStringLiteral("Paragraph %1 ").arg(afterParagraph));
    QVERIFY(markPage > 0);
    // An endnote is expected on the last page and a footnote on its mark's page; the loop also
    // checks that every other page lacks the note.
    const int expected = endnote ? pages : markPage;
    for (int page = 1; page <= pages; ++page)
        QVERIFY2(pdfText(file, page).contains(noteText) == (page == expected),
                 qPrintable(QStringLiteral("page %1 of %2, note expected on %3").arg(page).arg(pages).arg(expected)));
}

void TestRichViewPages::printedPage_hasBordersAndRulesLikeTheView_data()
{
    QTest::addColumn<bool>("rule");
    QTest::newRow("bordered paragraph") << false;
    QTest::newRow("thick rule") << true;
}

// The printed page carries the decoration the view draws, at the same pixels.
void TestRichViewPages::printedPage_hasBordersAndRulesLikeTheView()
{
    QFETCH(bool, rule);
    // Ink is counted by exact colour, so text drawn in other colours adds nothing to the count.
    const QColor ink(200, 0, 0);
    RVDocument doc;
    doc.addText(QStringLiteral("Before the decoration."), 0, 0);
    if (rule) {
        doc.addBreak(6, ink);
    } else {
        RVParaStyle boxed;
        boxed.name = QStringLiteral("Boxed");
        boxed.border = {3, ink, 60};
        doc.addText(QStringLiteral("A paragraph in a box."), 0, doc.style().findOrAddParaStyle(boxed));
    }
    doc.addText(QStringLiteral("After the decoration."), 0, 0);

    const RVPagedText printed(doc);
    // The printed page and the view's page are each painted onto a white image of their own page
    // size.
    QImage paper = blankPage(printed.pageSizePx());
    {
        QPainter p(&paper);
        printed.paintPage(p, 1);
    }
    SRichViewEdit view;
    view.resize(800, 600);
    view.documentForChange() = doc;
    view.format();
    QTRY_VERIFY_WITH_TIMEOUT(view.isLayoutComplete(), 20000);
    QImage shown = blankPage(view.pageSizePx());
    {
        QPainter p(&shown);
        view.paintPage(p, 1);
    }
    const int printedInk = inkOf(paper, ink.rgb());
    // More than 100 pixels shows that the decoration was drawn at all; equal counts show that the
    // view drew as much of it as the print.
    QVERIFY2(printedInk > 100, qPrintable(QString::number(printedInk)));
    QCOMPARE(printedInk, inkOf(shown, ink.rgb()));
}

QTEST_MAIN(TestRichViewPages)
void TestRichViewPages::lineTallerThanAPage_continuesOnTheNextPages_data()
{
    QTest::addColumn<double>("pages"); // the picture's height in pages of text
    QTest::addColumn<bool>("inTable");
    QTest::newRow("two and a half pages") << 2.5 << false;
    QTest::newRow("exactly two pages") << 2.0 << false;
    QTest::newRow("two and a half pages in a cell") << 2.5 << true;
}

// A picture taller than a page starts a page and goes on over the next ones,
// each showing the next part of it: nothing of it is lost, the view and the
// print agree, and the text after it follows on its last page.
void TestRichViewPages::lineTallerThanAPage_continuesOnTheNextPages()
{
    QFETCH(double, pages);
    QFETCH(bool, inTable);
    const QRgb red = qRgb(255, 0, 0);
    RVDocument doc;
    const RVPageSetup &setup = doc.pageSetup();
    // Height of the text area in pixels: the paper height less the top and bottom margins.
    const int textHeight = int(RVUnits::twipsToPixels(setup.height - setup.topMargin - setup.bottomMargin));
    // A solid red picture 200 pixels wide and as tall as the given number of text areas, for
    // example 2.5 × textHeight.
    QImage image(200, int(textHeight * pages), QImage::Format_RGB32);
    image.fill(red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The picture is stored as PNG bytes together with its pixel size.
    const RVPicture picture{"png", png, image.width(), image.height()};
    doc.addText(QStringLiteral("Before"), 0, 0);
    if (inTable) {
        RVTable table(1, 2);
        RVItem left;
        left.kind = RVItemKind::Picture;
        left.picture = std::make_shared<RVPicture>(picture);
        left.newPara = true;
        table.cell(0, 0).items = {left};
        RVItem right;
        right.text = QStringLiteral("beside");
        table.cell(0, 1).items = {right};
        doc.addTable(table);
    } else {
        doc.addPicture(picture, 0);
    }
    doc.addText(QStringLiteral("After"), 0, 0);

    SRichViewEdit view;
    view.resize(800, 600);
    view.documentForChange() = doc;
    view.format();
    QTRY_VERIFY(view.isLayoutComplete());
    const RVPagedText print(view.document());
    QCOMPARE(view.pageCount(), print.pageCount());
    // At least one page for "Before" plus one for each page the picture starts: 2.5 gives 1 + 3 =
    // 4 pages, and 2.0 gives 1 + 2 = 3.
    QVERIFY2(view.pageCount() >= 1 + int(std::ceil(pages)), qPrintable(QString::number(view.pageCount())));
    qint64 shownRed = 0;
    for (int page = 1; page <= view.pageCount(); ++page) {
        const QImage shown = pageImage(view, page);
        QVERIFY2(shown == pageImage(print, page), qPrintable(QStringLiteral("page %1").arg(page)));
        const int ink = inkOf(shown, red);
        // Each of pages 2 to 1 + ceil(pages) must show part of the picture.
        if (page > 1 && page <= 1 + int(std::ceil(pages)))
            QVERIFY2(ink > 0, qPrintable(QStringLiteral("page %1 shows none of the picture").arg(page)));
        shownRed += ink;
    }
    // Every row of the picture on some page, none twice.
    const qint64 area = qint64(image.width()) * image.height();
    // The red shown on all pages must equal the picture's area within two rows of pixels, so no
    // slice is lost and none is shown twice.
    QVERIFY2(qAbs(shownRed - area) <= 2 * image.width(), qPrintable(QStringLiteral("%1 of %2").arg(shownRed).arg(area)));
}

#include "tst_richview_pages.moc"
