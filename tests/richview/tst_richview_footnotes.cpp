// Footnotes take room at the foot of the page of their mark and endnotes after
// the text of the last page: no line of text runs into them, every line lies
// whole on one page, a note prints on its mark's page, and every route that cuts
// pages (the view and its thumbnails, print, preview and PDF) cuts the same ones.
#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVEditCommands.h"
#include "platform/richview/RVNoteText.h"
#include "platform/richview/RVPageDecor.h"
#include "platform/richview/RVPageFlow.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPrinter.h"
#include "platform/richview/RVUnits.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/richview/RichViewFixture.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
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

// A view of the body, laid out whole.
void loadWhole(SRichViewEdit &view, const QByteArray &body)
{
    view.resize(900, 700);
    view.loadBody(body);
    waitForLayout(view);
}

bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The text of each page of a PDF (pdftotext ends each with a form feed).
QStringList pdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString pdfFonts(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {file});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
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
Q_DECLARE_METATYPE(RVTextStyle)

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
    void longNotes_goOnOverTheNextPages_data();
    void longNotes_goOnOverTheNextPages();
    void noteFormatting_isDrawnAsStored_data();
    void noteFormatting_isDrawnAsStored();
    void linesTallerThanTheirRoom_printEachWordOnce_data();
    void linesTallerThanTheirRoom_printEachWordOnce();
    void noteLinks_areLinksInThePdfWhereTheirWordsAre();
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
    loadWhole(view, doc.saveBody());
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
    QTest::addColumn<int>("words");
    QTest::newRow("long footnotes added near a full page's foot") << false << 6 << false << 30;
    QTest::newRow("footnotes of two pages each added") << false << 2 << false << 1500;
    QTest::newRow("footnotes of two pages each added, then undone") << false << 2 << true << 1500;
    // At least twelve: the marks renumbered from 9 to 10 and on grow a digit.
    QTest::newRow("endnotes added until they need a page of their own") << true << 12 << false << 2;
    QTest::newRow("endnotes added, then undone") << true << 12 << true << 2;
}

// A view brought up to date note by note (the pages from the edited one on,
// the end found again when the endnotes change) shows what a fresh load shows.
void TestRichViewFootnotes::notesEditedInTheViewShowWhatAFreshLoadShows()
{
    QFETCH(bool, endnote);
    QFETCH(int, count);
    QFETCH(bool, undone);
    QFETCH(int, words);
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
        RVEditCommands::insertNote(view, endnote, noteText(100 + i, words));
        view.viewport()->repaint();
        if (untilNewPage && i + 1 >= count)
            waitForLayout(view);
    }
    // A word typed pages further on: the pages between stay as found.
    for (int page = 1; page <= view.pageCount(); ++page)
        viewPage(view, page);
    const QTextCursor later = text->find(QStringLiteral("Paragraph 100 of"));
    QVERIFY(!later.isNull());
    view.textCursor().setPosition(later.block().position() + 10);
    view.insertText(QStringLiteral("typed "));
    view.viewport()->repaint();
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

namespace {
// Notes longer than the room their page has: each case gives its footnotes
// (the paragraph their mark follows, 0 for the last line of the first page)
// with their heights in pages of text, and the endnotes' height.
struct LongNotes {
    QList<std::pair<int, double>> footnotes;
    double endnotePages = 0;
    double picturePages = 0; // a blue picture this many pages tall ends the first note
    int firstPageTo = 0;     // a paragraph the first page must show: its mark stays there
};
} // namespace
Q_DECLARE_METATYPE(LongNotes)

namespace {
constexpr QRgb kBlue = qRgb(0, 0, 255);

// Words that say which note they belong to and where in it: "n2w15".
RVItemList noteWords(int note, int words)
{
    QString text;
    for (int w = 1; w <= words; ++w)
        text += QStringLiteral("n%1w%2 ").arg(note).arg(w);
    return fixtureNote(text, false).items;
}

// Enough words for a note about `pages` pages of text tall.
int wordsFor(double pages, const RVPageSetup &setup)
{
    const double width = RVUnits::twipsToPixels(setup.width - setup.leftMargin - setup.rightMargin) - 40;
    RVTextBridge::PictureStore pictures;
    const RVNoteText sample(RVStyle::standard(), RVBodyFormat::saveItems(noteWords(99, 400)), width, 0, pictures, {});
    const double textHeight = RVUnits::twipsToPixels(setup.height - setup.topMargin - setup.bottomMargin);
    return std::max(1, int(std::ceil(400 * pages * textHeight / sample.height())));
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Pixels of the colour, or near it (the smoothed edges of glyphs) when near.
qint64 pixelsOf(const QImage &image, QRgb colour, bool near = false)
{
    qint64 n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int d = std::abs(qRed(row[x]) - qRed(colour)) + std::abs(qGreen(row[x]) - qGreen(colour))
                + std::abs(qBlue(row[x]) - qBlue(colour));
            n += near ? d < 120 : d == 0;
        }
    }
    return n;
}

// The paragraph whose line is the last of the first page of a text of n one-line paragraphs.
int lastOnFirstPage(const RVDocument &doc)
{
    const RVPagedText paged(doc);
    QTextDocument *text = paged.textDocument();
    const RVPageSetup &setup = paged.pageSetup();
    RVPageFlow flow;
    flow.reset(text, RVUnits::twipsToPixels(setup.height - setup.topMargin - setup.bottomMargin));
    const QTextBlock next = RVPageFlow::elementAt(text, flow.pageStart(1));
    return next.blockNumber(); // blocks from 0, paragraphs from 1
}
} // namespace

void TestRichViewFootnotes::longNotes_goOnOverTheNextPages_data()
{
    QTest::addColumn<LongNotes>("notes");
    QTest::newRow("half a page of foot room") << LongNotes{{{30, 0.5}}};
    QTest::newRow("a page of foot room") << LongNotes{{{10, 1.0}}};
    QTest::newRow("two and a half pages") << LongNotes{{{10, 2.5}}};
    QTest::newRow("five pages") << LongNotes{{{20, 5.0}}, 0, 0, 20};
    QTest::newRow("most of a page, marked mid-page") << LongNotes{{{30, 0.8}}, 0, 0, 30};
    QTest::newRow("anchored on a page's last line") << LongNotes{{{0, 1.5}}};
    QTest::newRow("two long notes, then a short one on a later page")
        << LongNotes{{{10, 1.5}, {12, 1.2}, {100, 0.1}}};
    QTest::newRow("a long note on the last line, and endnotes") << LongNotes{{{150, 1.5}}, 0.5};
    QTest::newRow("endnotes over three pages") << LongNotes{{{5, 0.1}}, 3.0};
    QTest::newRow("a picture taller than the foot") << LongNotes{{{10, 0.2}}, 0, 1.6};
    QTest::newRow("an empty note after a long one on the last line") << LongNotes{{{150, 1.5}, {150, 0.0}}, 0.2};
}

// A note longer than the room at its page's foot goes on at the foot of the
// next pages, before their own notes, and endnotes go on over as many pages as
// they need: every word of every note prints exactly once, a note starts on the
// page of its mark, the notes never run into the text, and the view, the print
// and the PDF have the same pages.
void TestRichViewFootnotes::longNotes_goOnOverTheNextPages()
{
    QFETCH(LongNotes, notes);
    const int paragraphs = 150;
    RVDocument doc = body(Shape{paragraphs, {}, 0, 0, 0, 0});
    const RVPageSetup setup = doc.pageSetup();
    const int lastLine = lastOnFirstPage(doc);
    // Each note's words, by note number: footnotes first, then endnotes.
    QList<int> words;
    RVDocument marked;
    marked.style() = doc.style();
    QImage picture;
    for (int i = 1; i <= paragraphs; ++i) {
        marked.addText(QStringLiteral("Paragraph %1 of the body with words for one line").arg(i), kRed, 0);
        for (const auto &[after, pages] : notes.footnotes)
            if (after == i || (after == 0 && i == lastLine)) {
                words.append(pages > 0 ? wordsFor(pages, setup) : 0);
                RVNote note;
                if (pages > 0) // else an empty note, with its number alone
                    note.items = noteWords(int(words.size()), words.last());
                if (notes.picturePages > 0 && words.size() == 1) {
                    const double textHeight = RVUnits::twipsToPixels(setup.height - setup.topMargin - setup.bottomMargin);
                    picture = QImage(120, int(textHeight * notes.picturePages), QImage::Format_RGB32);
                    picture.fill(kBlue);
                    RVItem it;
                    it.kind = RVItemKind::Picture;
                    it.picture = std::make_shared<RVPicture>(RVPicture{"png", png(picture), picture.width(), picture.height()});
                    note.items.append(it);
                }
                marked.addNote(note, kRed, -1);
            }
    }
    const int footnotes = int(words.size());
    if (notes.endnotePages > 0) {
        // Endnotes of a few lines each, up to the height asked.
        const int each = wordsFor(0.1, setup);
        for (int k = 0; k < int(std::ceil(notes.endnotePages * 10)); ++k) {
            words.append(each);
            RVNote note = fixtureNote({}, true);
            note.items = noteWords(int(words.size()), each);
            marked.addNote(note, kRed, -1);
        }
    }

    const RVPagedText paged(marked);
    const int pages = paged.pageCount();
    SRichViewEdit view;
    loadWhole(view, marked.saveBody());
    QCOMPARE(view.pageCount(), pages);
    const double textBottom = RVUnits::twipsToPixels(setup.height - setup.bottomMargin);
    qint64 blue = 0;
    for (int page = 1; page <= pages; ++page) {
        const QImage printed = pageImage([&](QPainter &p) { paged.paintPage(p, page); }, paged.pageSizePx());
        const QImage shown = viewPage(view, page);
        if (printed != shown && qEnvironmentVariableIsSet("FOOT_DEBUG")) {
            printed.save(QStringLiteral("/tmp/long-printed-%1.png").arg(page));
            shown.save(QStringLiteral("/tmp/long-shown-%1.png").arg(page));
        }
        QVERIFY2(printed == shown, qPrintable(QStringLiteral("page %1").arg(page)));
        if (qEnvironmentVariableIsSet("FOOT_SHOTS"))
            printed.save(QStringLiteral("%1/long-%2-%3.png").arg(qEnvironmentVariable("FOOT_SHOTS"), QTest::currentDataTag()).arg(page));
        const Ink ink = inkOf(printed);
        if (ink.redBottom >= 0 && ink.blackTop < INT_MAX)
            QVERIFY2(ink.redBottom < ink.blackTop || notes.endnotePages > 0,
                     qPrintable(QStringLiteral("page %1: text to row %2, notes from row %3")
                                    .arg(page).arg(ink.redBottom).arg(ink.blackTop)));
        QVERIFY2(ink.blackBottom <= textBottom, qPrintable(QStringLiteral("page %1: notes below the text area").arg(page)));
        blue += pixelsOf(printed, kBlue);
    }
    if (!picture.isNull()) // every row of the picture on some page, none twice
        QVERIFY2(qAbs(blue - qint64(picture.width()) * picture.height()) <= 2 * picture.width(),
                 qPrintable(QStringLiteral("%1 of %2").arg(blue).arg(qint64(picture.width()) * picture.height())));

    if (!havePoppler())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.pdf"));
    QVERIFY(RVPrinter::exportPdf(paged, file, QStringLiteral("Test")));
    const QStringList texts = pdfPages(file);
    QCOMPARE(texts.size(), pages);
    if (notes.firstPageTo > 0)
        QVERIFY(texts.first().contains(QStringLiteral("Paragraph %1 of").arg(notes.firstPageTo)));
    // Each note's words, in their order, each once.
    QList<QList<int>> found(words.size());
    static const QRegularExpression word(QStringLiteral("n(\\d+)w(\\d+)"));
    for (int page = 1; page <= pages; ++page)
        for (const QRegularExpressionMatch &m : word.globalMatch(texts[page - 1])) {
            const int note = m.captured(1).toInt(), w = m.captured(2).toInt();
            QVERIFY2(note >= 1 && note <= words.size(), qPrintable(m.captured()));
            if (w == 1 && note <= footnotes) { // a footnote starts on the page of its mark
                const QString mark = texts[page - 1];
                QVERIFY2(mark.contains(QStringLiteral("Paragraph")),
                         qPrintable(QStringLiteral("note %1 starts on page %2, which has no text").arg(note).arg(page)));
            }
            found[note - 1].append(w);
        }
    for (int n = 0; n < words.size(); ++n) {
        QList<int> all(words[n]);
        std::iota(all.begin(), all.end(), 1);
        QVERIFY2(found[n] == all, qPrintable(QStringLiteral("note %1: %2 words of %3 found, first missing or repeated near %4")
                                                 .arg(n + 1).arg(found[n].size()).arg(words[n])
                                                 .arg(std::mismatch(found[n].cbegin(), found[n].cend(), all.cbegin(), all.cend()).first
                                                          - found[n].cbegin() + 1)));
    }
    for (int i = 1; i <= paragraphs; ++i) {
        const QString line = QStringLiteral("Paragraph %1 of").arg(i);
        const qsizetype count = std::accumulate(texts.cbegin(), texts.cend(), qsizetype(0),
                                                [&](qsizetype n, const QString &t) { return n + t.count(line); });
        QVERIFY2(count == 1, qPrintable(QStringLiteral("%1 prints %2 times").arg(line).arg(count)));
    }
}

void TestRichViewFootnotes::noteFormatting_isDrawnAsStored_data()
{
    // The styled run's text style, and what shows that it was drawn so: a colour
    // on the page, a font of the PDF, a taller foot.
    QTest::addColumn<RVTextStyle>("style");
    QTest::addColumn<bool>("whole"); // the whole note in the style, not one run of it
    QTest::addColumn<bool>("secondParagraph");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("font");
    QTest::addColumn<bool>("taller");
    QTest::addColumn<bool>("inkier"); // more dark pixels than the plain note
    const RVTextStyle normal = RVStyle::standard().textStyle(0);
    RVTextStyle s = normal;
    s.bold = true;
    QTest::newRow("bold") << s << false << false << false << QColor() << "Bold" << false << true;
    s = normal;
    s.italic = true;
    QTest::newRow("italic") << s << false << false << false << QColor() << "Italic" << false << false;
    s = normal;
    s.underline = true;
    QTest::newRow("underlined") << s << false << false << false << QColor() << QString() << false << true;
    s = normal;
    s.sizePt = 24;
    QTest::newRow("a larger size") << s << false << false << false << QColor() << QString() << true << false;
    s = normal;
    s.color = QColor(255, 0, 255);
    QTest::newRow("a colour") << s << false << false << false << QColor(255, 0, 255) << QString() << false << false;
    QTest::newRow("a hyperlink") << RVStyle::standard().textStyle(RVStyle::tsJumpArial) << false << false << false
                                 << QColor(0, 128, 0) << QString() << false << false;
    QTest::newRow("a whole note in a hyperlink's style")
        << RVStyle::standard().textStyle(RVStyle::tsJumpArial) << true << false << false << QColor(0, 128, 0) << QString()
        << false << false;
    QTest::newRow("two paragraphs") << normal << false << true << false << QColor() << QString() << true << false;
    QTest::newRow("a picture") << normal << false << false << true << QColor(kBlue) << QString() << true << false;
}

// A note keeps its own formatting at the page's foot: the styled run shows as
// stored, in the view, the print and the PDF alike.
void TestRichViewFootnotes::noteFormatting_isDrawnAsStored()
{
    QFETCH(RVTextStyle, style);
    QFETCH(bool, whole);
    QFETCH(bool, secondParagraph);
    QFETCH(bool, picture);
    QFETCH(QColor, colour);
    QFETCH(QString, font);
    QFETCH(bool, taller);
    QFETCH(bool, inkier);
    auto withNote = [&](bool styled) {
        RVDocument doc = body(Shape{20, {}, 0, 0, 0, 0});
        doc.style().textStyles().append(style);
        const int styleNo = int(doc.style().textStyles().size()) - 1;
        RVDocument note(doc.style());
        note.addText(QStringLiteral("Plain words then "), styled && whole ? styleNo : 0, 0);
        note.addText(QStringLiteral("styled words"), styled ? styleNo : 0, secondParagraph && styled ? 0 : -1);
        if (picture && styled) {
            QImage image(60, 40, QImage::Format_RGB32);
            image.fill(kBlue);
            note.addPicture(RVPicture{"png", png(image), image.width(), image.height()}, -1);
        }
        RVNote n;
        n.items = note.items();
        doc.addText(QStringLiteral("The mark "), kRed, 0);
        doc.addNote(n, kRed, -1);
        return doc;
    };
    const RVDocument plainDoc = withNote(false), styledDoc = withNote(true);
    const RVPagedText plain(plainDoc), styled(styledDoc);
    QCOMPARE(styled.pageCount(), 1);
    const QImage plainPage = pageImage([&](QPainter &p) { plain.paintPage(p, 1); }, plain.pageSizePx());
    const QImage styledPage = pageImage([&](QPainter &p) { styled.paintPage(p, 1); }, styled.pageSizePx());
    SRichViewEdit view;
    loadWhole(view, styledDoc.saveBody());
    QVERIFY(viewPage(view, 1) == styledPage);
    if (qEnvironmentVariableIsSet("FOOT_SHOTS"))
        styledPage.save(QStringLiteral("%1/note-%2.png").arg(qEnvironmentVariable("FOOT_SHOTS"), QTest::currentDataTag()));
    // The body is the same: only the foot differs.
    const Ink plainInk = inkOf(plainPage), styledInk = inkOf(styledPage);
    QCOMPARE(styledInk.redBottom, plainInk.redBottom);
    const QRect foot(0, plainInk.redBottom + 1, plainPage.width(), plainPage.height() - plainInk.redBottom - 1);
    QVERIFY(styledPage.copy(foot) != plainPage.copy(foot));
    if (colour.isValid())
        QVERIFY2(pixelsOf(styledPage.copy(foot), colour.rgb(), true) > 20, qPrintable(colour.name()));
    if (inkier) {
        const qint64 plainDark = pixelsOf(plainPage.copy(foot), qRgb(0, 0, 0), true);
        const qint64 styledDark = pixelsOf(styledPage.copy(foot), qRgb(0, 0, 0), true);
        QVERIFY2(styledDark > plainDark + 20, qPrintable(QStringLiteral("%1 dark pixels, plain %2").arg(styledDark).arg(plainDark)));
    }
    if (taller)
        QVERIFY2(styledInk.blackTop < plainInk.blackTop,
                 qPrintable(QStringLiteral("foot from row %1, plain from %2").arg(styledInk.blackTop).arg(plainInk.blackTop)));

    if (!havePoppler())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("styled.pdf"));
    QVERIFY(RVPrinter::exportPdf(styled, file, QStringLiteral("Test")));
    const QString text = pdfPages(file).join(QString()).simplified();
    QCOMPARE(text.count(QStringLiteral("styled words")), 1);
    QCOMPARE(text.count(QStringLiteral("Plain words then")), 1);
    if (!font.isEmpty())
        QVERIFY2(pdfFonts(file).contains(font), qPrintable(pdfFonts(file)));
}

void TestRichViewFootnotes::linesTallerThanTheirRoom_printEachWordOnce_data()
{
    QTest::addColumn<bool>("inNote");
    QTest::addColumn<bool>("secondParagraph"); // a note laid out as a document of its own
    QTest::newRow("a body line taller than a page") << false << false;
    QTest::newRow("a note line taller than the foot") << true << false;
    QTest::newRow("the same in a note of two paragraphs") << true << true;
}

// A line taller than the room it has is cut and goes on over the next page;
// both parts are drawn, but its words are the PDF's text on one page only.
void TestRichViewFootnotes::linesTallerThanTheirRoom_printEachWordOnce()
{
    QFETCH(bool, inNote);
    QFETCH(bool, secondParagraph);
    const QColor kShade(200, 230, 200);
    RVDocument doc = body(Shape{3, {}, 0, 0, 0, 0});
    // Wide margins keep the text area low: a line taller than it, of a glyph
    // well inside the paper (pdftotext drops glyphs taller than their page).
    doc.pageSetup().topMargin = doc.pageSetup().bottomMargin = 4000;
    RVTextStyle giant = doc.style().textStyle(0);
    giant.sizePt = 400;
    doc.style().textStyles().append(giant);
    const int giantNo = int(doc.style().textStyles().size()) - 1;
    if (inNote) {
        RVDocument note(doc.style());
        note.addText(QStringLiteral("Small words before "), 0, 0);
        note.addText(QStringLiteral("W"), giantNo, -1);
        if (secondParagraph)
            note.addText(QStringLiteral("Second paragraph"), 0, 0);
        RVNote n;
        n.items = note.items();
        doc.addText(QStringLiteral("The mark "), kRed, 0);
        doc.addNote(n, kRed, -1);
    } else {
        // Shaded: the paragraph's background goes on every page the line spans.
        RVParaStyle shaded = doc.style().paraStyles().value(0);
        shaded.backColor = kShade;
        doc.addText(QStringLiteral("W"), giantNo, doc.style().findOrAddParaStyle(shaded));
    }
    doc.addText(QStringLiteral("The last words"), kRed, 0);

    const RVPagedText paged(doc);
    QVERIFY(paged.pageCount() >= 2);
    SRichViewEdit view;
    loadWhole(view, doc.saveBody());
    QCOMPARE(view.pageCount(), paged.pageCount());
    qint64 ink = 0;
    int shadedPages = 0;
    for (int page = 1; page <= paged.pageCount(); ++page) {
        const QImage printed = pageImage([&](QPainter &p) { paged.paintPage(p, page); }, paged.pageSizePx());
        QVERIFY2(viewPage(view, page) == printed, qPrintable(QStringLiteral("page %1").arg(page)));
        if (qEnvironmentVariableIsSet("FOOT_SHOTS"))
            printed.save(QStringLiteral("%1/tall-%2-%3.png").arg(qEnvironmentVariable("FOOT_SHOTS"), QTest::currentDataTag()).arg(page));
        ink += pixelsOf(printed, qRgb(0, 0, 0));
        shadedPages += pixelsOf(printed, kShade.rgb()) > 0;
    }
    QVERIFY(ink > 0);
    QCOMPARE(shadedPages, inNote ? 0 : paged.pageCount() - 1);

    if (!havePoppler())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tall.pdf"));
    QVERIFY(RVPrinter::exportPdf(paged, file, QStringLiteral("Test")));
    if (qEnvironmentVariableIsSet("FOOT_SHOTS"))
        QFile::copy(file, QStringLiteral("%1/tall-%2.pdf").arg(qEnvironmentVariable("FOOT_SHOTS"), QTest::currentDataTag()));
    const QStringList texts = pdfPages(file);
    QCOMPARE(texts.size(), paged.pageCount());
    const QString all = texts.join(QString());
    QCOMPARE(all.count(QStringLiteral("W")), 1);
    QCOMPARE(all.count(QStringLiteral("The last words")), 1);
    if (inNote)
        QCOMPARE(all.count(QStringLiteral("Small words before")), 1);
}

namespace {
// A PDF's link annotations, page by page (from 1): the address and the area, in
// points from the page's top left.
struct PdfLink {
    int page = 0;
    QString uri;
    QRectF rect;
};

QList<PdfLink> pdfLinks(const QByteArray &pdf, double pageHeight)
{
    const auto object = [&](int n) {
        const qsizetype at = pdf.indexOf("\n" + QByteArray::number(n) + " 0 obj");
        return at < 0 ? QByteArray() : pdf.mid(at, pdf.indexOf("endobj", at) - at);
    };
    static const QRegularExpression ref(QStringLiteral("(\\d+) 0 R"));
    static const QRegularExpression rect(QStringLiteral("/Rect \\[\\s*([-\\d.]+) ([-\\d.]+) ([-\\d.]+) ([-\\d.]+)\\s*\\]"));
    static const QRegularExpression uri(QStringLiteral("/URI \\(([^)]*)\\)"));
    const qsizetype kids = pdf.indexOf("/Kids", pdf.indexOf("/Type /Pages"));
    const QString kidList = QString::fromLatin1(pdf.mid(kids, pdf.indexOf(']', kids) - kids));
    QList<PdfLink> links;
    int page = 0;
    for (const auto &kid : ref.globalMatch(kidList)) {
        ++page;
        const QString dict = QString::fromLatin1(object(kid.captured(1).toInt()));
        const qsizetype annots = dict.indexOf(QStringLiteral("/Annots"));
        if (annots < 0)
            continue;
        // The array itself, or an object holding it.
        static const QRegularExpression indirect(QStringLiteral("^/Annots (\\d+) 0 R"));
        const auto held = indirect.match(dict.mid(annots, 40));
        const QString list = held.hasMatch() ? QString::fromLatin1(object(held.captured(1).toInt()))
                                             : dict.mid(annots, dict.indexOf(u']', annots) - annots);
        for (const auto &a : ref.globalMatch(list)) {
            const QString annot = QString::fromLatin1(object(a.captured(1).toInt()));
            const auto r = rect.match(annot), u = uri.match(annot);
            if (!annot.contains(QStringLiteral("/Link")) || !r.hasMatch())
                continue;
            const double x1 = r.captured(1).toDouble(), y1 = r.captured(2).toDouble();
            const double x2 = r.captured(3).toDouble(), y2 = r.captured(4).toDouble();
            links.append({page, u.captured(1), QRectF(QPointF(x1, pageHeight - y2), QPointF(x2, pageHeight - y1)).normalized()});
        }
    }
    return links;
}

// Where pdftotext finds each word on each page: (page from 1, word) -> centre, in points.
QMultiHash<QString, std::pair<int, QPointF>> pdfWords(const QString &file, double *pageHeight)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]+)</word>"));
    QMultiHash<QString, std::pair<int, QPointF>> words;
    int page = 0;
    for (const auto &m : tag.globalMatch(out)) {
        if (!m.captured(1).isEmpty()) {
            ++page;
            *pageHeight = m.captured(2).toDouble();
            continue;
        }
        words.insert(m.captured(7), {page, QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                                  QPointF(m.captured(5).toDouble(), m.captured(6).toDouble())).center()});
    }
    return words;
}
} // namespace

// A hyperlink in a note is a link in the PDF, as one in the body is: on the
// page and over the words where the note shows it, also where a long note goes
// on over the next page.
void TestRichViewFootnotes::noteLinks_areLinksInThePdfWhereTheirWordsAre()
{
    if (!havePoppler())
        QSKIP("pdftotext is not installed");
    RVDocument doc = body(Shape{40, {}, 0, 0, 0, 0});
    const RVPageSetup setup = doc.pageSetup();
    int link = 0;
    while (!doc.style().textStyle(link).jump)
        ++link;
    // A short note with a link; a long one of two paragraphs whose link stands
    // in the part on the next page.
    RVDocument shortNote(doc.style());
    shortNote.addText(QStringLiteral("See "), 0, 0);
    shortNote.addText(QStringLiteral("Shortlink"), link, -1, QStringLiteral("http://example.com/short"));
    shortNote.addText(QStringLiteral(" for more."), 0, -1);
    RVDocument longNote(doc.style());
    longNote.addText(QStringLiteral("Opening "), link, 0, QStringLiteral("http://example.com/first"));
    for (const RVItem &it : noteWords(2, wordsFor(1.5, setup)))
        longNote.items().append(it);
    // A paragraph of its own: the note is laid out as a document, not as one paragraph.
    longNote.addText(QStringLiteral("Closinglink"), link, 0, QStringLiteral("http://example.com/last"));
    RVDocument marked(doc.style());
    marked.style() = doc.style();
    for (int i = 1; i <= 40; ++i) {
        marked.addText(QStringLiteral("Paragraph %1 of the body with words for one line").arg(i), kRed, 0);
        if (i == 2) // the body's link, for reference
            marked.addText(QStringLiteral(" Bodylink"), link, -1, QStringLiteral("http://example.com/body"));
        if (i == 3 || i == 5) {
            RVNote n;
            n.items = (i == 3 ? shortNote : longNote).items();
            marked.addNote(n, kRed, -1);
        }
    }
    const RVPagedText paged(marked);
    QVERIFY(paged.pageCount() >= 2);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("links.pdf"));
    QVERIFY(RVPrinter::exportPdf(paged, file, QStringLiteral("Test")));
    if (qEnvironmentVariableIsSet("FOOT_SHOTS"))
        QFile::copy(file, qEnvironmentVariable("FOOT_SHOTS") + QStringLiteral("/links.pdf"));
    double pageHeight = 0;
    const auto words = pdfWords(file, &pageHeight);
    const QList<PdfLink> links = pdfLinks(readFile(file), pageHeight);
    const QList<std::pair<QString, QString>> expected = {{QStringLiteral("Bodylink"), QStringLiteral("http://example.com/body")},
                                                         {QStringLiteral("Shortlink"), QStringLiteral("http://example.com/short")},
                                                         {QStringLiteral("Opening"), QStringLiteral("http://example.com/first")},
                                                         {QStringLiteral("Closinglink"), QStringLiteral("http://example.com/last")}};
    int lastPage = 0;
    for (const auto &[word, uri] : expected) {
        QCOMPARE(words.count(word), 1);
        const auto [page, centre] = words.value(word);
        bool found = false;
        for (const PdfLink &l : links)
            found = found || (l.page == page && l.uri == uri && l.rect.adjusted(-1, -1, 1, 1).contains(centre));
        QVERIFY2(found, qPrintable(QStringLiteral("%1 on page %2 at %3,%4: no link to %5 there")
                                       .arg(word).arg(page).arg(centre.x()).arg(centre.y()).arg(uri)));
        lastPage = page;
    }
    QVERIFY2(lastPage > words.value(QStringLiteral("Opening")).first, "the long note's last link is on a later page");
}

QTEST_MAIN(TestRichViewFootnotes)
#include "tst_richview_footnotes.moc"
