// Footnotes take room at the foot of the page of their mark and endnotes after
// the text of the last page: no line of text runs into them, every line lies
// whole on one page, a note prints on its mark's page, and every route that cuts
// pages (the view and its thumbnails, print, preview and PDF) cuts the same ones.
#include "platform/richview/RVEditCommands.h"
#include "platform/richview/RVPageDecor.h"
#include "platform/richview/RVPageFlow.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPrinter.h"
#include "platform/richview/RVUnits.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/richview/RichViewFixture.h"

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <numeric>

namespace {
// The body's text in red, the notes in black, so that a page's picture tells
// them apart.
constexpr int kRed = 1;

struct Shape {
    int paragraphs = 150;
    QList<int> footnotesAfter; // paragraph numbers
    int noteWords = 3;
    int tableAfter = 0;        // a table of 3 columns after this paragraph, a note in each cell
    int tableRows = 3;
    int endnotes = 0;          // after the last paragraph
};

QString noteText(int n, int words) { return QStringLiteral("Note%1 ").arg(n) + QStringLiteral("long words ").repeated(words); }

RVDocument body(const Shape &shape)
{
    RVDocument doc;
    RVTextStyle red = doc.style().textStyles().first();
    red.color = Qt::red;
    doc.style().textStyles().insert(kRed, red);
    int note = 0;
    for (int i = 1; i <= shape.paragraphs; ++i) {
        const bool marked = shape.footnotesAfter.contains(i);
        doc.addText(QStringLiteral("Paragraph %1 of the body with words for one line%2")
                        .arg(i)
                        .arg(marked ? QStringLiteral(", Mark%1 ").arg(note + 1) : QString()),
                    kRed, 0);
        if (marked)
            doc.addNote(fixtureNote(noteText(++note, shape.noteWords), false), kRed, -1);
        if (i == shape.tableAfter) {
            RVTable table(shape.tableRows, 3);
            table.borderColor = Qt::red; // the body's
            for (int r = 0; r < table.rows; ++r)
                for (int c = 0; c < 3; ++c) {
                    RVItem cell;
                    cell.text = QStringLiteral("Cell Mark%1 ").arg(++note);
                    cell.textStyle = kRed;
                    RVItem mark;
                    mark.kind = RVItemKind::Note;
                    mark.textStyle = kRed;
                    mark.note = std::make_shared<const RVNote>(fixtureNote(noteText(note, shape.noteWords), false));
                    table.cell(r, c).items = {cell, mark};
                }
            doc.addTable(table);
        }
    }
    for (int i = 1; i <= shape.endnotes; ++i)
        doc.addNote(fixtureNote(QStringLiteral("Endnote%1 words").arg(i), true), kRed, -1);
    return doc;
}

QImage pageImage(const std::function<void(QPainter &)> &paint, const QSizeF &size)
{
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paint(p);
    return image;
}

// The first and last rows holding the text's red, and those holding the notes'
// black (or grey, at the glyphs' edges).
struct Ink {
    int redTop = INT_MAX, redBottom = -1, blackTop = INT_MAX, blackBottom = -1;
};

Ink inkOf(const QImage &image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            if (r > g + 60 && r > b + 60) {
                ink.redTop = std::min(ink.redTop, y);
                ink.redBottom = y;
            } else if (r < 200 && std::abs(r - g) < 30 && std::abs(g - b) < 30) {
                ink.blackTop = std::min(ink.blackTop, y);
                ink.blackBottom = y;
            }
        }
    }
    return ink;
}

// Until the whole text is laid out and the page count is no longer an estimate.
void waitForLayout(SRichViewEdit &view)
{
    QTRY_VERIFY_WITH_TIMEOUT(view.isLayoutComplete(), 20000);
    QCoreApplication::processEvents();
    view.setSelectionBounds(view.selectionBounds(false)); // counts the pages now, not on the view's timer
}

bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QString pdfText(const QString &file, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), file, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}
} // namespace

Q_DECLARE_METATYPE(Shape)

namespace {
QImage viewPage(const SRichViewEdit &view, int page)
{
    return pageImage([&](QPainter &p) { view.paintPage(p, page); }, view.pageSizePx());
}
} // namespace

class TestRichViewFootnotes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void notesHaveRoomOnTheirPage_data();
    void notesHaveRoomOnTheirPage();
    void notesEditedInTheViewShowWhatAFreshLoadShows_data();
    void notesEditedInTheViewShowWhatAFreshLoadShows();
};

void TestRichViewFootnotes::notesHaveRoomOnTheirPage_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<bool>("noteCut"); // a note taller than any page is cut at the page's foot
    Shape s;
    s.footnotesAfter = {44, 45, 46, 47, 48, 49, 50, 51, 52};
    QTest::newRow("a note on each line around the first page's foot") << s << false;
    s = {};
    s.footnotesAfter = {3, 4, 5, 6, 7, 8};
    s.noteWords = 12;
    QTest::newRow("several notes of two lines on one page") << s << false;
    s = {};
    s.footnotesAfter = {30};
    s.noteWords = 300;
    QTest::newRow("a note of half a page") << s << false;
    s = {};
    s.footnotesAfter = {30};
    s.noteWords = 2000;
    QTest::newRow("a note taller than a page") << s << true;
    s = {};
    s.tableAfter = 40;
    QTest::newRow("notes in the cells of a table at a page's foot") << s << false;
    s.tableRows = 30;
    QTest::newRow("a table across pages, a note in each cell") << s << false;
    s = {};
    s.paragraphs = 49;
    s.footnotesAfter = {48};
    s.endnotes = 3;
    QTest::newRow("endnotes after a full last page") << s << false;
    s = {};
    s.paragraphs = 40;
    s.footnotesAfter = {2};
    s.endnotes = 30;
    QTest::newRow("endnotes taller than what the page has left") << s << false;
}

void TestRichViewFootnotes::notesHaveRoomOnTheirPage()
{
    QFETCH(Shape, shape);
    QFETCH(bool, noteCut);
    const RVDocument doc = body(shape);
    const RVPagedText paged(doc);
    const int pages = paged.pageCount();
    QVERIFY(pages >= 1 && pages < shape.paragraphs);

    // Every line lies whole on exactly one page (pages are the flow's ranges).
    QTextDocument *text = paged.textDocument();
    const RVPageSetup &setup = paged.pageSetup();
    RVPageNotes notes;
    notes.collect(text);
    RVPageFlow flow;
    flow.reset(text, RVUnits::twipsToPixels(setup.height - setup.topMargin - setup.bottomMargin));
    flow.setNotes(&notes);
    QCOMPARE(flow.pageCount(), pages);
    for (QTextBlock b = text->begin(); b.isValid(); b = b.next()) {
        const double top = text->documentLayout()->blockBoundingRect(b).top();
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
            const QTextLine line = b.layout()->lineAt(i);
            const int page = flow.pageAt(top + line.y());
            QVERIFY2(top + line.y() + line.height() <= flow.pageEnd(page) + 0.5,
                     qPrintable(QStringLiteral("line %1 of \"%2\" runs past page %3").arg(i).arg(b.text()).arg(page + 1)));
        }
    }

    // The view (and its thumbnails) shows the pages that print.
    SRichViewEdit view;
    view.resize(900, 700);
    view.loadBody(doc.saveBody());
    waitForLayout(view);
    QCOMPARE(view.pageCount(), pages);

    const double textBottom = RVUnits::twipsToPixels(setup.height - setup.bottomMargin);
    for (int page = 1; page <= pages; ++page) {
        const QImage printed = pageImage([&](QPainter &p) { paged.paintPage(p, page); }, paged.pageSizePx());
        QVERIFY2(printed == pageImage([&](QPainter &p) { view.paintPage(p, page); }, paged.pageSizePx()),
                 qPrintable(QStringLiteral("page %1").arg(page)));
        // The notes (black) below the text (red), inside the page's text area.
        const Ink ink = inkOf(printed);
        QVERIFY2(ink.redBottom < ink.blackTop,
                 qPrintable(QStringLiteral("page %1: text to row %2, notes from row %3")
                                .arg(page).arg(ink.redBottom).arg(ink.blackTop)));
        QVERIFY2(ink.blackBottom <= textBottom,
                 qPrintable(QStringLiteral("page %1: notes to row %2, below the text area's foot")
                                .arg(page).arg(ink.blackBottom)));
    }

    // Each note prints on the page of its mark (whose line is on one page, as
    // found above); endnotes at the end. A PDF keeps the text that a page's clip
    // hides, so the PDF's text tells only where the notes are.
    if (!havePoppler())
        return;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.pdf"));
    QVERIFY(RVPrinter::exportPdf(paged, file, QStringLiteral("Test")));
    QStringList texts;
    for (int page = 1; page <= pages; ++page)
        texts.append(pdfText(file, page));
    const int cells = shape.tableAfter ? shape.tableRows * 3 : 0;
    const int footnotes = int(shape.footnotesAfter.size()) + cells;
    for (int n = 1; n <= footnotes; ++n) {
        const QTextCursor mark = text->find(QStringLiteral("Mark%1 ").arg(n));
        QVERIFY(!mark.isNull());
        const QTextLine line = mark.block().layout()->lineForTextPosition(mark.positionInBlock());
        const int markPage =
            flow.pageAt(text->documentLayout()->blockBoundingRect(mark.block()).top() + line.y()) + 1;
        const QString note = QStringLiteral("Note%1 ").arg(n);
        int notePage = 0;
        for (int page = pages; page >= 1; --page)
            if (texts[page - 1].contains(note))
                notePage = page;
        QVERIFY2(markPage > 0 && (notePage == markPage || (noteCut && notePage == 0)),
                 qPrintable(QStringLiteral("note %1: mark on page %2, note on page %3").arg(n).arg(markPage).arg(notePage)));
    }
    // Every paragraph's line, and every cell's, prints once, on one page.
    QStringList lines;
    for (int i = 1; i <= shape.paragraphs; ++i)
        lines.append(QStringLiteral("Paragraph %1 of").arg(i));
    for (int n = footnotes - cells + 1; n <= footnotes; ++n)
        lines.append(QStringLiteral("Cell Mark%1 ").arg(n));
    for (const QString &line : std::as_const(lines)) {
        const qsizetype count = std::accumulate(texts.cbegin(), texts.cend(), qsizetype(0),
                                                [&](qsizetype n, const QString &t) { return n + t.count(line); });
        QVERIFY2(count == 1, qPrintable(QStringLiteral("%1 prints %2 times").arg(line).arg(count)));
    }
    if (shape.endnotes)
        QVERIFY(texts.last().contains(QStringLiteral("Endnote%1 ").arg(shape.endnotes)));
}


void TestRichViewFootnotes::notesEditedInTheViewShowWhatAFreshLoadShows_data()
{
    QTest::addColumn<bool>("endnote");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("undone");
    QTest::newRow("long footnotes added near a full page's foot") << false << 6 << false;
    // At least twelve: the marks renumbered from 9 to 10 and on grow a digit.
    QTest::newRow("endnotes added until they need a page of their own") << true << 12 << false;
    QTest::newRow("endnotes added, then undone") << true << 12 << true;
}

// A view brought up to date note by note (the pages from the edited one on,
// the end found again when the endnotes change) shows what a fresh load shows.
void TestRichViewFootnotes::notesEditedInTheViewShowWhatAFreshLoadShows()
{
    QFETCH(bool, endnote);
    QFETCH(int, count);
    QFETCH(bool, undone);
    Shape shape;
    shape.paragraphs = 120;
    SRichViewEdit view;
    view.resize(800, 600);
    view.show();
    view.loadBody(body(shape).saveBody());
    waitForLayout(view);
    view.setEditMode(true);
    for (int page = 1; page <= view.pageCount(); ++page) // drawn once, as the thumbnails do
        viewPage(view, page);
    const int pagesBefore = view.pageCount();
    QTextDocument *text = view.textDocument();
    // In the middle of the text: paragraph 45 is near the first page's foot.
    const QTextCursor at = text->find(QStringLiteral("Paragraph 45 of"));
    QVERIFY(!at.isNull());
    // At least count notes; endnotes that are kept go on until the last page
    // overflows, however much room the fonts' metrics left on it.
    const bool untilNewPage = endnote && !undone;
    for (int i = 0; i < count || (untilNewPage && i < 200 && view.pageCount() == pagesBefore); ++i) {
        view.textCursor().setPosition(at.block().position() + 12);
        RVEditCommands::insertNote(view, endnote, noteText(100 + i, endnote ? 2 : 30));
        view.viewport()->repaint();
        if (untilNewPage && i + 1 >= count)
            waitForLayout(view);
    }
    while (undone && view.canUndo())
        view.undo();
    waitForLayout(view);
    QVERIFY(undone ? view.pageCount() == pagesBefore : view.pageCount() > pagesBefore);

    SRichViewEdit fresh;
    fresh.resize(800, 600);
    fresh.show();
    fresh.loadBody(view.saveBody());
    waitForLayout(fresh);
    QCOMPARE(view.pageCount(), fresh.pageCount());
    for (int page = 1; page <= fresh.pageCount(); ++page) {
        const QImage edited = viewPage(view, page), loaded = viewPage(fresh, page);
        if (edited != loaded && qEnvironmentVariableIsSet("FOOT_DEBUG")) {
            edited.save(QStringLiteral("/tmp/ep-edited-%1.png").arg(page));
            loaded.save(QStringLiteral("/tmp/ep-loaded-%1.png").arg(page));
        }
        QVERIFY2(edited == loaded, qPrintable(QStringLiteral("page %1").arg(page)));
    }
}

QTEST_MAIN(TestRichViewFootnotes)
#include "tst_richview_footnotes.moc"
