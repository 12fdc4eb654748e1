/*
 * Tests the editor view in its three layouts (Draft, Web and Print): forced page breaks, scrolling
 * and hit testing, web wrapping to the window, mode switches, break marks, the mode buttons,
 * default page properties and notes in layouts without pages. Each test builds a document with the
 * helpers below, then `show` sets the layout, loads and formats it and waits until the layout is
 * complete. Drawn output is checked two ways: `breakMarkPixels` counts pixels of one exact colour
 * in a grab of the viewport, and `textsDrawn` records text runs through an `RVPdfText::Recorder`.
 * Print pages made by the view are compared with those made by `RVPagedText` from the same
 * document.
 */
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPdfText.h"
#include "tests/richview/RichViewFixture.h"
#include "platform/richview/SRichViewEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

namespace {
// Paragraphs "Paragraph n ..." of about one line each; the listed ones start a new page.
RVDocument paragraphs(int count, const QList<int> &breaksBefore = {})
{
    RVDocument doc;
    for (int i = 0; i < count; ++i) {
        // `addText` returns the new item's index, and each paragraph is one item, so paragraph i
        // is item i.
        const int item = doc.addText(QStringLiteral("Paragraph %1 of a document with words enough for a line.").arg(i), 0, 0);
        // A paragraph listed in `breaksBefore` starts a new page; every other paragraph has the
        // flag cleared.
        doc.item(item)->pageBreakBefore = breaksBefore.contains(i);
    }
    return doc;
}

void show(SRichViewEdit &view, const RVDocument &doc, RVLayoutMode mode)
{
    // The layout mode is set before the document is assigned and formatted. The view then waits up
    // to 20 s for the layout and for at least one page, so callers may read pages and geometry
    // right away.
    view.resize(700, 500);
    view.setLayoutMode(mode);
    view.documentForChange() = doc;
    view.format();
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(view.isLayoutComplete(), 20000);
    QTRY_VERIFY(view.pageCount() >= 1);
}

// Pixels of the forced page-break mark in the window.
int breakMarkPixels(SRichViewEdit &view)
{
    // Only pixels exactly equal to the mark's colour count, so anti-aliased edges add nothing;
    // callers compare the count with a threshold rather than with an exact number.
    const QImage image = view.viewport()->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == QColor(40, 40, 160);
    return n;
}
// The texts drawn, in order.
QStringList textsDrawn(const std::function<void(QPaintDevice &)> &paint)
{
    QImage like(10, 10, QImage::Format_RGB32);
    // The paint callback draws onto the recorder as a `QPaintDevice`; the texts come back in the
    // order the recorder's runs list them.
    RVPdfText::Recorder recorder(like);
    paint(recorder);
    QStringList texts;
    for (const RVPdfText::Run &r : recorder.runs())
        texts.append(r.text);
    return texts;
}

// The text drawn just before the first text that starts with word: a note's number.
QString numberBefore(const QStringList &texts, const QString &word)
{
    // The loop starts at index 1 because the first text has nothing before it. Only the first text
    // starting with the word counts. The marker returned when nothing matches names the word, so a
    // failed comparison shows which note is missing.
    for (qsizetype i = 1; i < texts.size(); ++i)
        if (texts[i].startsWith(word))
            return texts[i - 1];
    return QStringLiteral("(%1 not drawn)").arg(word);
}
} // namespace

class TestRichViewLayouts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void forcedBreaks_startPagesInViewAndPrint_data();
    void forcedBreaks_startPagesInViewAndPrint();
    void modes_scrollHitTestAndCaret_data();
    void modes_scrollHitTestAndCaret();
    void web_wrapsToTheWindowWidth();
    void modeSwitch_keepsDocumentUndoAndMode();
    void breakMarks_shownBySwitchOrSpecialCharacters_data();
    void breakMarks_shownBySwitchOrSpecialCharacters();
    void buttonBars_reportClicksAndShowTheMode();
    void defaults_clearPageColourKeepModified();
    void notes_followTheTextWithoutPages_data();
    void notes_followTheTextWithoutPages();
};

void TestRichViewLayouts::forcedBreaks_startPagesInViewAndPrint_data()
{
    // Ten one-line paragraphs fit on one page ("none" gives 1 page). Each break before a later
    // paragraph adds a page: {4, 6} gives 3 pages. A break before paragraph 0 adds none.
    QTest::addColumn<QList<int>>("breaks");
    QTest::addColumn<int>("pages");
    QTest::newRow("none") << QList<int>{} << 1;
    QTest::newRow("one") << QList<int>{4} << 2;
    QTest::newRow("two") << QList<int>{4, 6} << 3;
    QTest::newRow("first paragraph") << QList<int>{0} << 1;
}

void TestRichViewLayouts::forcedBreaks_startPagesInViewAndPrint()
{
    QFETCH(QList<int>, breaks);
    QFETCH(int, pages);
    SRichViewEdit view;
    show(view, paragraphs(10, breaks), RVLayoutMode::Print);
    // The page count is polled because paging may finish after the layout is first reported
    // complete; the printed paging of the same document must agree with it.
    QTRY_COMPARE(view.pageCount(), pages);
    QCOMPARE(RVPagedText(view.document()).pageCount(), pages);
    // The paragraph after a break is the first on its page.
    for (int i = 0; i < breaks.size(); ++i) {
        // A break before the first paragraph starts no second page, so there is no page to check
        // for it.
        if (breaks[i] == 0)
            continue;
        view.scrollToItem(breaks[i]);
        // The breaks are ascending, so the paragraph of the i-th break opens page i + 2: with {4,
        // 6}, paragraph 4 is on page 2 and paragraph 6 on page 3.
        QCOMPARE(view.currentPage(), i + 2);
    }
}

void TestRichViewLayouts::modes_scrollHitTestAndCaret_data()
{
    QTest::addColumn<RVLayoutMode>("mode");
    QTest::newRow("draft") << RVLayoutMode::Draft;
    QTest::newRow("web") << RVLayoutMode::Web;
    QTest::newRow("print") << RVLayoutMode::Print;
}

void TestRichViewLayouts::modes_scrollHitTestAndCaret()
{
    QFETCH(RVLayoutMode, mode);
    SRichViewEdit view;
    // 400 paragraphs make at least six pages in every mode, draft and web included, which the next
    // check requires.
    show(view, paragraphs(400), mode);
    QCOMPARE(view.layoutMode(), mode);
    QVERIFY(view.pageCount() >= 6);

    // A far paragraph scrolled to is in the window, where a click finds it.
    view.scrollToItem(150);
    // Block 150 is item 150, because each paragraph is one item and one block.
    QTextBlock block = view.textDocument()->findBlockByNumber(150);
    const QRectF rect = view.textDocument()->documentLayout()->blockBoundingRect(block);
    // The point lies 20 px in from the block's left edge at half its height. It is mapped from
    // document coordinates to the viewport, so it can be tested against the viewport's rectangle
    // and given to `itemAt`.
    const QPoint at = view.viewportPointOf(rect.topLeft() + QPointF(20, rect.height() / 2));
    QVERIFY2(view.viewport()->rect().contains(at), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    QCOMPARE(view.itemAt(at).item, 150);
    QCOMPARE(view.caretLine(), 151);

    // The page scrolled to is the one at the top; the caret's page follows the flow.
    view.scrollToPage(3);
    // `scrolledPage` is the page at the top of the window, and `currentPage` is the caret's page.
    // After scrolling to item 0, both are page 1.
    QCOMPARE(view.scrolledPage(), 3);
    view.scrollToItem(0);
    QCOMPARE(view.currentPage(), 1);
    QCOMPARE(view.scrolledPage(), 1);

    // A thumbnail of the last page shows its text, inside the paper.
    QImage thumb(view.pageSizePx().toSize(), QImage::Format_RGB32);
    thumb.fill(Qt::white);
    {
        QPainter p(&thumb);
        view.paintPage(p, view.pageCount());
    }
    QVERIFY(thumb != [&] {
        QImage white(thumb.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }());
}

void TestRichViewLayouts::web_wrapsToTheWindowWidth()
{
    SRichViewEdit view;
    RVDocument doc = paragraphs(60);
    for (RVItem &item : doc.items())
        item.text = item.text.repeated(3); // wrapped in a narrow window, not in a wide one
    show(view, doc, RVLayoutMode::Web);
    const double narrow = view.textDocument()->pageSize().width();
    const double narrowHeight = view.textDocument()->documentLayout()->documentSize().height();
    view.resize(1400, 500);
    // Only in web mode does the text document's page width follow the window. Widening the window
    // by 700 px must add more than 500 px of width and make the document shorter.
    QTRY_VERIFY(view.textDocument()->pageSize().width() > narrow + 500);
    QTRY_VERIFY(view.isLayoutComplete());
    QTRY_VERIFY(view.textDocument()->documentLayout()->documentSize().height() < narrowHeight);

    // Draft and print keep the page's width, whatever the window.
    for (RVLayoutMode mode : {RVLayoutMode::Draft, RVLayoutMode::Print}) {
        view.setLayoutMode(mode);
        // In draft and print the text document keeps the page width in pixels, whatever the
        // window's size.
        QCOMPARE(view.textDocument()->pageSize().width(), view.pageSizePx().width());
    }
}

void TestRichViewLayouts::modeSwitch_keepsDocumentUndoAndMode()
{
    SRichViewEdit view;
    show(view, paragraphs(30), RVLayoutMode::Print);
    view.setEditMode(true);
    // `insertText` types at the caret, which is at the start of item 0 (checked below).
    view.insertText(QStringLiteral("typed "));
    const int pages = view.pageCount();
    QSignalSpy modes(&view, &SRichViewEdit::layoutModeChanged);
    view.setLayoutMode(RVLayoutMode::Draft);
    view.setLayoutMode(RVLayoutMode::Draft);
    // Setting the mode already in force emits no second `layoutModeChanged`.
    QCOMPARE(modes.count(), 1);
    QVERIFY(view.isModified());
    QVERIFY(view.canUndo());
    QCOMPARE(view.pageCount(), pages); // the same pages, drawn without frames
    QVERIFY(view.document().itemText(0).startsWith(QStringLiteral("typed ")));
    // A document loaded later keeps the layout.
    view.loadBody(paragraphs(5).saveBody());
    QCOMPARE(view.layoutMode(), RVLayoutMode::Draft);
}

void TestRichViewLayouts::breakMarks_shownBySwitchOrSpecialCharacters_data()
{
    QTest::addColumn<RVLayoutMode>("mode");
    QTest::addColumn<bool>("pageBreaks");
    QTest::addColumn<bool>("special");
    QTest::addColumn<bool>("mark");
    // The mark shows when the page-break switch is on, in any mode, or with special characters
    // shown in print; otherwise it stays hidden.
    QTest::newRow("print, hidden") << RVLayoutMode::Print << false << false << false;
    QTest::newRow("print, switch") << RVLayoutMode::Print << true << false << true;
    QTest::newRow("print, special characters") << RVLayoutMode::Print << false << true << true;
    QTest::newRow("draft, hidden") << RVLayoutMode::Draft << false << false << false;
    QTest::newRow("draft, switch") << RVLayoutMode::Draft << true << false << true;
    QTest::newRow("web, switch") << RVLayoutMode::Web << true << false << true;
}

void TestRichViewLayouts::breakMarks_shownBySwitchOrSpecialCharacters()
{
    QFETCH(RVLayoutMode, mode);
    QFETCH(bool, pageBreaks);
    QFETCH(bool, special);
    QFETCH(bool, mark);
    SRichViewEdit view;
    // A break before paragraph 3 gives two pages, and at 25 % zoom both are in the window.
    show(view, paragraphs(6, {3}), mode);
    view.setZoomPercent(25); // both pages in the window
    view.setShowPageBreaks(pageBreaks);
    view.setShowSpecialCharacters(special);
    // More than 20 pixels of the mark's colour count as a drawn mark.
    QCOMPARE(breakMarkPixels(view) > 20, mark);
}

void TestRichViewLayouts::buttonBars_reportClicksAndShowTheMode()
{
    SRichViewEdit view;
    show(view, paragraphs(3), RVLayoutMode::Print);
    // Three horizontal buttons exist, indexes 0 to 2, and none exists at 3. In print layout button
    // 2 is pressed; in web layout button 1 is.
    QVERIFY(view.hMenuButton(0) && view.hMenuButton(1) && view.hMenuButton(2));
    QVERIFY(!view.hMenuButton(3));
    QVERIFY(view.hMenuButton(2)->isChecked());
    QSignalSpy clicks(&view, &SRichViewEdit::hMenuClickButton);
    // Nobody switches: the button of the layout in force stays pressed.
    view.hMenuButton(0)->click();
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 0);
    QVERIFY(view.hMenuButton(2)->isChecked() && !view.hMenuButton(0)->isChecked());
    // A switch made elsewhere moves the pressed button.
    view.setLayoutMode(RVLayoutMode::Web);
    QVERIFY(view.hMenuButton(1)->isChecked() && !view.hMenuButton(2)->isChecked());
    // The vertical bar's one button is there but hidden.
    QVERIFY(view.vMenuButton(0));
    QVERIFY(!view.vMenuButton(0)->isVisible());
}

void TestRichViewLayouts::defaults_clearPageColourKeepModified()
{
    SRichViewEdit view;
    RVDocument doc = paragraphs(3);
    doc.setBackground(QColor(255, 220, 220));
    doc.pageSetup().leftMargin = 3000;
    show(view, doc, RVLayoutMode::Print);
    // With this call the background colour becomes invalid and the left margin goes from 3000 to
    // 850. The document still counts as unmodified.
    view.setDefaultPageProperties(1.5);
    QVERIFY(!view.document().background().isValid());
    QCOMPARE(view.document().pageSetup().leftMargin, 850);
    QVERIFY(!view.isModified());
}

void TestRichViewLayouts::notes_followTheTextWithoutPages_data()
{
    QTest::addColumn<RVLayoutMode>("mode");
    QTest::newRow("draft") << RVLayoutMode::Draft;
    QTest::newRow("web") << RVLayoutMode::Web;
}

// A layout without pages shows the notes after the text, footnotes then
// endnotes, numbered as the pages number them; the view scrolls to them.
void TestRichViewLayouts::notes_followTheTextWithoutPages()
{
    QFETCH(RVLayoutMode, mode);
    RVDocument doc = paragraphs(30);
    // `marked` shares `doc`'s style sheet and copies its items one by one. Notes are put in after
    // items 3 and 20 (footnotes) and item 10 (an endnote).
    RVDocument marked(doc.style());
    const QStringList footnotes = {QStringLiteral("Firstfoot"), QStringLiteral("Secondfoot")};
    for (int i = 0; i < doc.items().size(); ++i) {
        marked.items().append(doc.items()[i]);
        if (i == 3 || i == 20)
            marked.addNote(fixtureNote(footnotes[i == 20] + QStringLiteral(" words of the note"), false), 0, -1);
        if (i == 10)
            marked.addNote(fixtureNote(QStringLiteral("Onlyend words of the endnote"), true), 0, -1);
    }
    SRichViewEdit view;
    show(view, marked, mode);
    QScrollBar *bar = view.verticalScrollBar();
    bar->setValue(bar->maximum());
    // Events are processed so that the scroll to the bottom is applied before the viewport is
    // rendered.
    QCoreApplication::processEvents();
    const QStringList shown = textsDrawn([&](QPaintDevice &d) { view.viewport()->render(&d); });
    const qsizetype last = shown.indexOf(QRegularExpression(QStringLiteral("Paragraph 29 .*")));
    const qsizetype first = shown.indexOf(QRegularExpression(QStringLiteral("Firstfoot.*")));
    const qsizetype second = shown.indexOf(QRegularExpression(QStringLiteral("Secondfoot.*")));
    const qsizetype end = shown.indexOf(QRegularExpression(QStringLiteral("Onlyend.*")));
    // The last paragraph must come before the first footnote, then the second, then the endnote.
    // On failure the last 12 texts drawn are shown.
    QVERIFY2(last >= 0 && last < first && first < second && second < end, qPrintable(shown.mid(shown.size() - 12).join(u'|')));
    // The window's foot reaches the last note, no further.
    const QImage window = view.viewport()->grab().toImage();
    // `lastInk` ends as the lowest row with any pixel darker than grey 100.
    int lastInk = -1;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            if (qGray(window.pixel(x, y)) < 100)
                lastInk = y;
    // At the end of the scroll the lowest ink lies in the lower half of the window but at least 5
    // px above its foot, so the view stops just after the last note.
    QVERIFY2(lastInk > window.height() / 2 && lastInk < window.height() - 5, qPrintable(QString::number(lastInk)));
    // When `LAYOUT_SHOTS` names a directory, the window is saved there as a PNG named after the
    // data row.
    if (qEnvironmentVariableIsSet("LAYOUT_SHOTS"))
        window.save(QStringLiteral("%1/notes-%2.png").arg(qEnvironmentVariable("LAYOUT_SHOTS"), QTest::currentDataTag()));

    const RVPagedText paged(marked);
    const QStringList printed = textsDrawn([&](QPaintDevice &d) {
        QPainter p(&d);
        // Every printed page is painted onto one recorder, so the texts of all pages form one list
        // in page order.
        for (int page = 1; page <= paged.pageCount(); ++page)
            paged.paintPage(p, page);
    });
    for (const QString &word : {QStringLiteral("Firstfoot"), QStringLiteral("Secondfoot"), QStringLiteral("Onlyend")})
        QCOMPARE(numberBefore(shown, word), numberBefore(printed, word));
    // "Secondfoot" comes after the endnote in the text, yet it is numbered 2: footnotes are
    // counted apart from endnotes.
    QCOMPARE(numberBefore(shown, QStringLiteral("Secondfoot")), QStringLiteral("2"));
}

QTEST_MAIN(TestRichViewLayouts)
#include "tst_richview_layouts.moc"
