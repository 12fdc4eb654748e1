/*
 * Exercises SRichViewEdit against its RVDocument model. The areas covered are loading and saving
 * bodies, selections mapped between model item offsets and QTextDocument positions, edits with
 * undo, link jumps and hints, zoom, lazy layout, table cells turned by 90, 180 or 270 degrees,
 * line breaking and paragraph spacing. Each test starts from a fresh 900 by 700 view, shown on
 * screen and loaded with the fixture body, and init and cleanup bracket every test so no state
 * carries over. Checks read either the model (item texts, tags, saved bytes) or the view's
 * QTextDocument layout and painted pixels. In the pixel checks, dark or blue pixel boxes stand for
 * drawn text, caret and highlight.
 */
#include "platform/richview/RVEditCommands.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVRotatedCells.h"
#include "platform/richview/RVSearch.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/richview/RichViewFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <functional>

// Qt Test object: each private slot is a test, a slot ending in _data supplies the rows of the
// slot with the same name, and init and cleanup run around every test.
class TestRichViewView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void load_keepsItemsAndBytes();
    void emptyBody_showsEmptyPage();
    void searchHits_selectTheSameTextInTheView_data();
    void searchHits_selectTheSameTextInTheView();
    void typing_updatesModelAndUndoes();
    void paragraphBreakInCheckpointItem_keepsOneCheckpoint();
    void tagsInOneUndoGroup();
    void applyTextStyle_splitsItem();
    void checkpointAtCaret_setRenameRemove();
    void viewMode_clickOnLinkJumps_hintCarriesItem();
    void editMode_plainClickDoesNotJump();
    void pastedAddress_goesThroughReadHyperlink();
    void zoom_customAndFitModes();
    void longDocument_laysOutLazilyThenCountsPages();
    void editMode_switchesItsParts();
    void rotatedCell_drawnTurnedAndRowFitsText_data();
    void rotatedCell_drawnTurnedAndRowFitsText();
    void rotatingACell_refitsItsRowAndUndoes();
    void rotatedCell_caretSelectionClicksAndKeysFollowTheTurnedText_data();
    void rotatedCell_caretSelectionClicksAndKeysFollowTheTurnedText();
    void rotatedCell_columnIsAsWideAsTheTurnedTextIsThick();
    void rotatedCells_aMouseMoveHitTestsOnce_data();
    void rotatedCells_aMouseMoveHitTestsOnce();
    void whatFollowsANarrowTable_startsBelowIt_data();
    void whatFollowsANarrowTable_startsBelowIt();
    void longRun_breaksWithinItWhileWordsBreakBetween();
    void spaceAfterAndBefore_addUpAlsoAfterAnEdit();

private:
    QPoint pointOfItem(int itemNo, int offset);
    // Owned by the test: created and shown in init and deleted in cleanup, so each test sees a
    // fresh view.
    SRichViewEdit *view = nullptr;
};

void TestRichViewView::init()
{
    view = new SRichViewEdit;
    view->resize(900, 700);
    // Shown and waited for until exposed, so the viewport has real geometry for clicks, tooltips,
    // zoom fitting and painting.
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    // Every test starts from the fixture body; tests that need another document load theirs over
    // it.
    QVERIFY(view->loadBody(fixtureDocument().saveBody()));
}

void TestRichViewView::cleanup()
{
    delete view;
    view = nullptr;
}

// Viewport point in the middle of the character after offset of a text item.
QPoint TestRichViewView::pointOfItem(int itemNo, int offset)
{
    QTextDocument *doc = view->textDocument();
    // The item is located by searching the view's text for the item's text, so the first match in
    // the document is taken; the item's text must first occur at that item.
    const QTextCursor probe = doc->find(view->document().itemText(itemNo));
    const QTextBlock block = probe.block();
    const QRectF br = doc->documentLayout()->blockBoundingRect(block);
    // Model offsets count from 1, offset 1 being before the first character, so offset - 1 is the
    // index of the character after it; for offset 2 that is the item's second character, at the
    // item's start in the block plus 1.
    const int rel = probe.selectionStart() - block.position() + offset - 1;
    const QTextLine line = block.layout()->lineForTextPosition(rel);
    // The middle between that character's two caret x positions is its centre; y is the middle of
    // the line holding it, both in document coordinates until viewportPointOf maps them.
    const double x = br.left() + (line.cursorToX(rel) + line.cursorToX(rel + 1)) / 2;
    const double y = br.top() + line.y() + line.height() / 2;
    return view->viewportPointOf(QPointF(x, y));
}

void TestRichViewView::load_keepsItemsAndBytes()
{
    const RVDocument fixture = fixtureDocument();
    // Loading must keep the model identical item for item and saving must give back the same
    // bytes, with no modification flag and one page for the short fixture.
    QCOMPARE(view->document().items(), fixture.items());
    QCOMPARE(view->saveBody(), fixture.saveBody());
    QCOMPARE(view->plainText(), fixture.plainText());
    QVERIFY(!view->isModified());
    QCOMPARE(view->pageCount(), 1);
}

void TestRichViewView::emptyBody_showsEmptyPage()
{
    // A body that cannot be parsed makes loadBody return false and leaves an empty document, which
    // the view still shows as one page whose plain text is a single space.
    QVERIFY(!view->loadBody(QByteArray("not a body")));
    QVERIFY(view->document().isEmpty());
    QCOMPARE(view->plainText(), QString(" "));
    QCOMPARE(view->pageCount(), 1);
    QVERIFY(!view->isModified());
}

void TestRichViewView::searchHits_selectTheSameTextInTheView_data()
{
    QTest::addColumn<QString>("text");
    // The rows pick words at different places in the fixture's structure, so the mapping is tried
    // at document level, past a paragraph's first item, inside a table cell and after a table.
    QTest::newRow("document level") << "words";
    QTest::newRow("second item of a paragraph") << "link";
    QTest::newRow("table cell") << "beta";
    QTest::newRow("after the table") << "Last";
}

void TestRichViewView::searchHits_selectTheSameTextInTheView()
{
    QFETCH(QString, text);
    // The search runs on a separate model loaded from the same body, so the hit's path and offsets
    // come from the model alone and the view must map them onto its own text.
    RVDocument hidden;
    QVERIFY(hidden.loadBody(fixtureDocument().saveBody()));
    const auto hit = RVSearch(text).findNext(hidden);
    QVERIFY(hit);
    view->setSelectionBounds(*hit);
    QCOMPARE(view->selectedText(), text);
    // Reading the bounds back must give the same path, items and offsets, so the mapping holds in
    // both directions; paths are compared through their string form.
    const RVSelection got = view->selectionBounds(true);
    QCOMPARE(RVPath::toString(got.path), RVPath::toString(hit->path));
    QCOMPARE(got.startItem, hit->startItem);
    QCOMPARE(got.startOffs, hit->startOffs);
    QCOMPARE(got.endItem, hit->endItem);
    QCOMPARE(got.endOffs, hit->endOffs);
}

void TestRichViewView::typing_updatesModelAndUndoes()
{
    view->setEditMode(true);
    view->setFocus();
    // Collapsed selection at item 1, offset 1: the caret before the item's first character, where
    // the typed text becomes a prefix.
    view->setSelectionBounds({{}, 1, 1, 1, 1});
    QTest::keyClicks(view, "New ");
    QVERIFY(view->isModified());
    QCOMPARE(view->document().itemText(1), QString("New Plain paragraph with words."));
    // Typing inside an item changes its text but must not add items.
    QCOMPARE(view->document().itemCount(), fixtureDocument().itemCount());
    // At most four undo steps, one per typed character; the loop stops early when the keys were
    // grouped into fewer steps, and afterwards the saved bytes must equal the fixture's.
    for (int i = 0; i < 4 && view->canUndo(); ++i)
        view->undo();
    QCOMPARE(view->document().itemText(1), QString("Plain paragraph with words."));
    QCOMPARE(view->saveBody(), fixtureDocument().saveBody());
}

void TestRichViewView::paragraphBreakInCheckpointItem_keepsOneCheckpoint()
{
    view->setEditMode(true);
    view->setFocus();
    // Offset 3 in item 0 lies after its second character, so Return splits the item into "Ti" and
    // a new paragraph "tle".
    view->setSelectionBounds({{}, 0, 3, 0, 3});
    QTest::keyClick(view, Qt::Key_Return);
    const RVDocument &doc = view->document();
    QCOMPARE(doc.itemText(0), QString("Ti"));
    QCOMPARE(doc.itemText(1), QString("tle"));
    QVERIFY(doc.item(1)->newPara);
    // The checkpoint named Top stays on item 0 and the split-off item gets none, so a split does
    // not duplicate it.
    QCOMPARE(doc.findCheckpointByName("Top"), 0);
    QVERIFY(!doc.checkpoint(1));
}

void TestRichViewView::tagsInOneUndoGroup()
{
    view->setEditMode(true);
    // Grouping makes the three tag changes one undo step, so the single undo below must restore
    // all of them: item 2 to its earlier tag and item 1 to no tag.
    view->beginUndoGroup();
    for (int i = 1; i <= 3; ++i)
        view->setItemTagEd(i, "1:9\\Here");
    view->endUndoGroup();
    QCOMPARE(view->document().itemTag(1), QString("1:9\\Here"));
    QCOMPARE(view->document().itemTag(2), QString("1:9\\Here"));
    QCOMPARE(view->document().itemTag(3), QString("1:9\\Here"));
    QCOMPARE(view->document().itemCount(), fixtureDocument().itemCount());
    view->undo();
    QCOMPARE(view->document().itemTag(2), QString("1:17\\Intro"));
    QCOMPARE(view->document().itemTag(1), QString());
}

void TestRichViewView::applyTextStyle_splitsItem()
{
    view->setEditMode(true);
    // Offsets 1 to 6 of item 1 cover its first five characters, "Plain".
    view->setSelectionBounds({{}, 1, 1, 1, 6});
    QCOMPARE(view->selectedText(), QString("Plain"));
    // Styling part of an item splits it: the styled part keeps index 1 and the rest becomes item 2
    // in the same paragraph, so the count grows by one.
    view->applyTextStyle(RVStyle::tsCourier);
    const RVDocument &doc = view->document();
    QCOMPARE(doc.itemCount(), fixtureDocument().itemCount() + 1);
    QCOMPARE(doc.itemText(1), QString("Plain"));
    QCOMPARE(doc.item(1)->textStyle, int(RVStyle::tsCourier));
    QCOMPARE(doc.itemText(2), QString(" paragraph with words."));
    QVERIFY(!doc.item(2)->newPara);
}

void TestRichViewView::checkpointAtCaret_setRenameRemove()
{
    view->setEditMode(true);
    // Caret inside item 1, which holds no checkpoint yet.
    view->setSelectionBounds({{}, 1, 4, 1, 4});
    QVERIFY(!view->currentCheckpoint());
    view->setCurrentCheckpointInfo("t", "Mid", false);
    QCOMPARE(view->document().findCheckpointByName("Mid"), 1);
    QVERIFY(view->currentCheckpoint());
    QCOMPARE(view->currentCheckpoint()->tag, QString("t"));
    // Setting the info again with another name renames the checkpoint at the caret instead of
    // adding a second one, so the old name is no longer found.
    view->setCurrentCheckpointInfo("t", "Renamed", false);
    QCOMPARE(view->document().findCheckpointByName("Mid"), -1);
    QCOMPARE(view->document().findCheckpointByName("Renamed"), 1);
    view->removeCurrentCheckpoint();
    QCOMPARE(view->document().findCheckpointByName("Renamed"), -1);
    // After removal only the fixture's own checkpoints, on items 0 and 5, remain.
    QCOMPARE(view->document().checkpointItems(), (QList<int>{0, 5}));
}

void TestRichViewView::viewMode_clickOnLinkJumps_hintCarriesItem()
{
    view->setEditMode(false);
    QSignalSpy jumps(view, &SRichViewEdit::jump);
    // Centre of the second character of item 2, the item whose click must raise a jump.
    const QPoint pt = pointOfItem(2, 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pt);
    QCOMPARE(jumps.size(), 1);
    // The jump signal's first argument is an RVItemRef naming the clicked item, and that item's
    // tag is the one the fixture gave it.
    const RVItemRef ref = jumps.first().first().value<RVItemRef>();
    QCOMPARE(ref.item, 2);
    QCOMPARE(view->document().itemTag(ref.item), QString("1:17\\Intro"));

    RVItemRef hinted;
    // A direct connection runs the slot inside sendEvent, so hinted is set when the check below
    // runs; the slot may rewrite the hint through the pointer.
    connect(view, &SRichViewEdit::itemHint, this, [&](const RVItemRef &item, QString *hint) {
        hinted = item;
        *hint = "17: " + *hint;
    }, Qt::DirectConnection);
    // A tooltip event at the same point asks the view for a hint, which goes through itemHint for
    // the item under the point.
    QHelpEvent help(QEvent::ToolTip, pt, view->viewport()->mapToGlobal(pt));
    QApplication::sendEvent(view->viewport(), &help);
    QCOMPARE(hinted.item, 2);
}

void TestRichViewView::editMode_plainClickDoesNotJump()
{
    view->setEditMode(true);
    QSignalSpy jumps(view, &SRichViewEdit::jump);
    const QPoint pt = pointOfItem(2, 2);
    // In edit mode a plain click only places the caret; Ctrl+click at the same point follows the
    // link.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pt);
    QCOMPARE(jumps.size(), 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, pt);
    QCOMPARE(jumps.size(), 1);
}

void TestRichViewView::pastedAddress_goesThroughReadHyperlink()
{
    view->setEditMode(true);
    view->setFocus();
    QString seen;
    // The handler sees the pasted address and the style number it will get, checks that the style
    // is a jump style and writes the tag the new item must keep.
    view->setReadHyperlinkHandler([&](const QString &target, int &styleNo, QString &tag) {
        seen = target;
        QVERIFY(view->document().style().isJump(styleNo));
        tag = "2:\\" + target;
    });
    view->setSelectionBounds({{}, 9, 16, 9, 16});
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    auto *mime = new QMimeData;
    mime->setText("https://example.org/page");
    QApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(seen, QString("https://example.org/page"));
    const RVDocument &doc = view->document();
    // The paste adds exactly one item, at index 10, whose text is the address and whose tag is the
    // one the handler set.
    QCOMPARE(doc.itemCount(), fixtureDocument().itemCount() + 1);
    QCOMPARE(doc.itemText(10), QString("https://example.org/page"));
    QCOMPARE(doc.itemTag(10), QString("2:\\https://example.org/page"));
}

void TestRichViewView::zoom_customAndFitModes()
{
    QSignalSpy zooms(view, &SRichViewEdit::zoomChanged);
    // A real change emits zoomChanged once; setting the same 150 percent again emits nothing, and
    // any explicit percent switches the mode to Custom.
    view->setZoomPercent(150);
    QCOMPARE(zooms.size(), 1);
    QCOMPARE(view->zoomPercent(), 150.0);
    QCOMPARE(view->zoomMode(), RVZoomMode::Custom);
    view->setZoomPercent(150);
    QCOMPARE(zooms.size(), 1);
    view->setZoomMode(RVZoomMode::PageWidth);
    QCOMPARE(view->zoomMode(), RVZoomMode::PageWidth);
    const QRect page = view->pageRect(1);
    // In PageWidth mode the page must be the viewport's width less 32 pixels, give or take 2 for
    // rounding.
    QVERIFY(qAbs(page.width() - (view->viewport()->width() - 32)) <= 2);
    view->setZoomMode(RVZoomMode::FullPage);
    // FullPage fits the whole first page inside the viewport in both directions.
    QVERIFY(view->pageRect(1).height() <= view->viewport()->height());
    QVERIFY(view->pageRect(1).width() <= view->viewport()->width());
}

void TestRichViewView::longDocument_laysOutLazilyThenCountsPages()
{
    RVDocument doc;
    // 3000 paragraphs, each 12 copies of a sentence, enough that layout is unfinished when
    // loadBody returns.
    const QString para = QString("Some words of a long paragraph that fills lines. ").repeated(12);
    for (int i = 0; i < 3000; ++i)
        doc.addText(para, 0, 0);
    QSignalSpy pages(view, &SRichViewEdit::pageCountChanged);
    view->loadBody(doc.saveBody());
    // Right after loading the layout is incomplete; it finishes later from the event loop, which
    // QTRY_ keeps running, within 20 seconds.
    QVERIFY(!view->isLayoutComplete());
    QTRY_VERIFY_WITH_TIMEOUT(view->isLayoutComplete(), 20000);
    QTRY_VERIFY(view->pageCount() > 100);
    // pageCountChanged must have fired while the pages were counted.
    QVERIFY(!pages.isEmpty());
    // Scrolling to the last item must land on the last page, both as scrolled page and as current
    // page.
    view->scrollToItem(2999);
    QCOMPARE(view->scrolledPage(), view->pageCount());
    QCOMPARE(view->currentPage(), view->pageCount());
}

void TestRichViewView::editMode_switchesItsParts()
{
    view->setEditMode(true);
    QVERIFY(!view->isReadOnly());
    // Edit mode turns on the margin frame, caret, checkpoint marks and page breaks together; view
    // mode turns all of them off and makes the widget read-only, so typed keys change nothing.
    QVERIFY(view->showMarginFrame() && view->caretVisible() && view->showCheckpoints() && view->showPageBreaks());
    view->setEditMode(false);
    QVERIFY(view->isReadOnly());
    QVERIFY(!view->showMarginFrame() && !view->caretVisible() && !view->showCheckpoints() && !view->showPageBreaks());
    QTest::keyClicks(view, "xyz");
    QVERIFY(!view->isModified());
}

namespace {
// Long enough that its upright ink is more than three times as wide as tall, which the rotation
// test checks first.
const QString kTurned = QStringLiteral("TURNED TEXT HERE");

// One borderless row: an empty cell and one holding kTurned, rotated.
RVDocument rotatedCellDocument(int rotation)
{
    RVDocument doc;
    // One row of two cells, indexed from 0, so cells[1] is the second; with no border the text is
    // the only dark ink on the page.
    RVTable t(1, 2);
    t.borderWidth = 0;
    t.cells[1].items.append(RVItem{});
    t.cells[1].items.last().text = kTurned;
    t.cells[1].rotation = rotation;
    doc.addTable(t);
    return doc;
}

// Bounding box of the dark pixels of page 1: the cell's text, nothing else is drawn dark.
QRect inkOf(const std::function<void(QPainter &)> &paint, QSize size)
{
    // A white RGB32 image, so a gray threshold of 128 separates ink from background; the box grows
    // by one-pixel rects and stays empty when nothing dark is drawn.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paint(p);
    p.end();
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

double tableHeight(QTextDocument *doc)
{
    // Height of the root frame's first child frame, which is the table in these one-table
    // documents.
    return doc->documentLayout()->frameBoundingRect(doc->rootFrame()->childFrames().first()).height();
}
} // namespace

void TestRichViewView::rotatedCell_drawnTurnedAndRowFitsText_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("paged"); // the print and PDF layout rather than the view
    // Each rotation is tried in the view and in the paged layout, eight rows in all.
    for (const int r : {0, 90, 180, 270})
        for (const bool paged : {false, true})
            QTest::addRow("%d %s", r, paged ? "print" : "view") << r << paged;
}

void TestRichViewView::rotatedCell_drawnTurnedAndRowFitsText()
{
    QFETCH(int, rotation);
    QFETCH(bool, paged);
    // Lays out the one-row document at rotation r through the chosen path, stores the table's
    // height and returns the ink box of page 1; the view path replaces the view's body on each
    // call.
    auto inkFor = [&](int r, double *height) -> QRect {
        const RVDocument doc = rotatedCellDocument(r);
        if (paged) {
            RVPagedText text(doc);
            *height = tableHeight(text.textDocument());
            return inkOf([&](QPainter &p) { text.paintPage(p, 1); }, text.pageSizePx().toSize());
        }
        view->loadBody(doc.saveBody());
        *height = tableHeight(view->textDocument());
        return inkOf([&](QPainter &p) { view->paintPage(p, 1); }, view->pageSizePx().toSize());
    };
    double uprightHeight = 0, height = 0;
    const QRect upright = inkFor(0, &uprightHeight);
    const QRect ink = inkFor(rotation, &height);
    // Guard: the upright text is wide, so a turn of 90 or 270 degrees shows as a clear swap of
    // width and height.
    QVERIFY(upright.width() > 3 * upright.height());
    if (rotation == 90 || rotation == 270) {
        // On its side: as tall as the upright text is long, and the row with it.
        QVERIFY2(std::abs(ink.height() - upright.width()) <= 3, qPrintable(QStringLiteral("%1 against %2 at %3").arg(ink.height()).arg(upright.width()).arg(ink.top())));
        QVERIFY(std::abs(ink.width() - upright.height()) <= 3);
        // The row must be at least as tall as the upright text is long, so the turned text fits in
        // it.
        QVERIFY(height >= upright.width());
    } else {
        // Turned half round, a glyph edge may fall on the other side of a pixel.
        QVERIFY2(std::abs(ink.width() - upright.width()) <= 1 && std::abs(ink.height() - upright.height()) <= 1,
                 qPrintable(QStringLiteral("%1x%2").arg(ink.width()).arg(ink.height())));
        // Turned half round, the text keeps its size, so the row keeps the upright height exactly.
        QCOMPARE(height, uprightHeight);
    }
    // 90 reads upwards, 270 downwards: the first letter at the bottom or the top.
    if (rotation == 90 || rotation == 270) {
        // Painted again through the paged layout for both paths; the ink box found above bounds
        // the columns scanned.
        const RVDocument doc = rotatedCellDocument(rotation);
        RVPagedText text(doc);
        QImage img(text.pageSizePx().toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        text.paintPage(p, 1);
        p.end();
        // "T" is a bar across the line's start: the wide dark row is at the start's end.
        auto darkIn = [&](int y) {
            // Counts the dark pixels on row y across the ink box's columns.
            int n = 0;
            for (int x = ink.left(); x <= ink.right(); ++x)
                n += qGray(img.pixel(x, y)) < 128;
            return n;
        };
        const int startRow = rotation == 90 ? ink.bottom() : ink.top();
        QVERIFY(darkIn(startRow) > 0);
    }
}

void TestRichViewView::rotatingACell_refitsItsRowAndUndoes()
{
    // The view's fixture is replaced with an upright rotated-cell document; before keeps its bytes
    // to compare after both undos.
    QVERIFY(view->loadBody(rotatedCellDocument(0).saveBody()));
    view->setEditMode(true);
    const QByteArray before = view->saveBody();
    const double upright = tableHeight(view->textDocument());
    QTextCursor &c = view->textCursor();
    // textCursor returns a reference, so the found cursor becomes the view's; clearing the
    // selection leaves the caret at the end of kTurned inside the cell, where setCellRotation
    // acts.
    c = view->textDocument()->find(kTurned);
    c.clearSelection();
    QVERIFY(RVEditCommands::setCellRotation(*view, 90));
    const double turned = tableHeight(view->textDocument());
    // On its side the row grows to the text's length, more than three times the upright height, as
    // the text's own proportions predict.
    QVERIFY(turned > 3 * upright);
    // Typing lengthens the text: the row follows.
    view->insertText(QStringLiteral(" AND MORE"));
    QVERIFY(tableHeight(view->textDocument()) > turned);
    // Two undo steps, the insert and then the rotation, each restoring its earlier height; the
    // final bytes equal the starting ones.
    view->undo();
    QCOMPARE(tableHeight(view->textDocument()), turned);
    view->undo();
    QCOMPARE(tableHeight(view->textDocument()), upright);
    QCOMPARE(view->saveBody(), before);
}

namespace {
const QString kSecond = QStringLiteral("SECOND");

// Ink of the document's layout drawn with a caret and a selection as the view draws them.
QImage drawnWith(QTextDocument *doc, int caret, int selFrom, int selTo)
{
    // One pixel larger than the layout's size, so ink on the last row or column survives rounding.
    const QSizeF size = doc->documentLayout()->documentSize();
    QImage img(size.toSize() + QSize(1, 1), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(QPointF(0, 0), size);
    ctx.palette.setColor(QPalette::Text, Qt::black);
    // A cursor position of -1 draws no caret in Qt's paint context; a selection is added only when
    // selFrom < selTo.
    ctx.cursorPosition = caret;
    if (selFrom < selTo) {
        QAbstractTextDocumentLayout::Selection sel;
        sel.cursor = QTextCursor(doc);
        sel.cursor.setPosition(selFrom);
        sel.cursor.setPosition(selTo, QTextCursor::KeepAnchor);
        // Blue under white text, so the highlight can be told from ink by colour.
        sel.format.setBackground(Qt::blue);
        sel.format.setForeground(Qt::white);
        ctx.selections.append(sel);
    }
    // The rotated-cells painter draws the layout, so the image shows the turned text as the view
    // draws it.
    RVRotatedCells::draw(&p, doc, ctx);
    p.end();
    return img;
}

QRect boxOf(const QImage &img, const std::function<bool(QRgb)> &is)
{
    // Like inkOf, but over a finished image and with the pixel test supplied by the caller.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (is(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}
} // namespace

void TestRichViewView::rotatedCell_caretSelectionClicksAndKeysFollowTheTurnedText_data()
{
    QTest::addColumn<int>("rotation");
    // The key that moves on along the text, and the one that moves to the next turned line.
    QTest::addColumn<int>("forward");
    QTest::addColumn<int>("nextLine");
    // At 90 degrees the text runs upwards, so Up moves forward and Right reaches the next line;
    // 270 mirrors that; at 180 the text is upside down, so Left moves forward and Up reaches the
    // next line.
    QTest::newRow("90") << 90 << int(Qt::Key_Up) << int(Qt::Key_Right);
    QTest::newRow("270") << 270 << int(Qt::Key_Down) << int(Qt::Key_Left);
    QTest::newRow("180") << 180 << int(Qt::Key_Left) << int(Qt::Key_Up);
}

// The caret, the selection, clicks and arrow keys in a rotated cell go by the
// turned text as it is drawn, not by the upright text the editor holds.
void TestRichViewView::rotatedCell_caretSelectionClicksAndKeysFollowTheTurnedText()
{
    QFETCH(int, rotation);
    QFETCH(int, forward);
    QFETCH(int, nextLine);
    // kSecond is added to the turned cell as a second item, giving a second turned line to move
    // to; the table is copied out, the item list cleared and the copy added back.
    RVDocument doc = rotatedCellDocument(rotation);
    RVTable t = *doc.items().first().table;
    RVItem second;
    second.text = kSecond;
    t.cells[1].items.append(second);
    doc.items().clear();
    doc.addTable(t);
    QVERIFY(view->loadBody(doc.saveBody()));
    view->setEditMode(true);
    view->setFocus();
    QTextDocument *text = view->textDocument();
    // Document positions of both texts in the view's QTextDocument; the offsets below count from
    // these.
    const int start = text->find(kTurned).selectionStart();
    const int secondStart = text->find(kSecond).selectionStart();

    // The caret is turned with the text: across the line, at the letter's side.
    const QRect ink = boxOf(drawnWith(text, -1, 0, 0), [](QRgb c) { return qGray(c) < 128; });
    // caretRect returns an optional; dereferencing relies on the position lying in a rotated cell,
    // as the turned text does.
    const QRectF first = *RVRotatedCells::caretRect(text, start);
    const QRectF fifth = *RVRotatedCells::caretRect(text, start + 4);
    // At 180 the caret stays upright but the text runs right to left, so the fifth caret lies left
    // of the first.
    if (rotation == 180) {
        QVERIFY(first.height() > first.width());
        QVERIFY2(fifth.center().x() < first.center().x(), "upside down, the text runs right to left");
    } else {
        QVERIFY2(first.width() > first.height(), "a flat caret across the turned line");
        // At 90 later carets have smaller y, at 270 larger; the fifth caret's centre must lie
        // within the ink, give or take 2 px.
        QVERIFY(rotation == 90 ? fifth.center().y() < first.center().y() : fifth.center().y() > first.center().y());
        QVERIFY(ink.adjusted(-2, -2, 2, 2).contains(fifth.center().toPoint()));
    }
    // Drawn there, and nowhere upright.
    const QImage plain = drawnWith(text, -1, 0, 0);
    const QImage caret = drawnWith(text, start + 4, 0, 0);
    QRect changed;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != caret.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    QVERIFY(!changed.isEmpty());
    QVERIFY2(fifth.toAlignedRect().adjusted(-1, -1, 1, 1).contains(changed),
             qPrintable(QStringLiteral("caret drawn at %1,%2 %3x%4").arg(changed.x()).arg(changed.y()).arg(changed.width()).arg(changed.height())));
    // The selection's highlight covers the turned letters, as turned.
    const QImage selected = drawnWith(text, -1, start, start + int(kTurned.size()));
    const QRect blue = boxOf(selected, [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 80; });
    const QRect turnedInk = boxOf(drawnWith(text, -1, 0, 0), [](QRgb c) { return qGray(c) < 128; }) & blue.adjusted(-2, -2, 2, 2);
    QVERIFY(!blue.isEmpty());
    // On its side, the highlight must be more than three times as tall as wide and as tall as the
    // turned ink within 4 px.
    if (rotation != 180) {
        QVERIFY2(blue.height() > 3 * blue.width(), "the highlight stands on its side");
        QVERIFY(std::abs(blue.height() - turnedInk.height()) <= 4);
    }

    // A click on a turned letter puts the caret before or after that letter.
    for (int k : {1, 5, 9}) {
        const QRectF at = *RVRotatedCells::caretRect(text, start + k);
        const QRectF next = *RVRotatedCells::caretRect(text, start + k + 1);
        // The point lies three eighths of the way from caret k to caret k + 1, inside letter k + 1
        // but nearer its leading edge, so the click must put the caret at start + k; tried for k =
        // 1, 5 and 9.
        const QPointF middle = (at.center() + next.center()) / 2 * 0.75 + at.center() * 0.25;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewportPointOf(middle));
        QCOMPARE(view->textCursor().position(), start + k);
    }
    // The arrow that points along the turned text steps through it.
    view->textCursor().setPosition(start + 2);
    QTest::keyClick(view, Qt::Key(forward));
    QCOMPARE(view->textCursor().position(), start + 3);
    // Shift with the same key extends a selection one character forward from start + 3.
    QTest::keyClick(view, Qt::Key(forward), Qt::ShiftModifier);
    QCOMPARE(view->textCursor().selectionStart(), start + 3);
    QCOMPARE(view->textCursor().selectionEnd(), start + 4);
    // The one across it goes to the next turned line, near the same letter.
    view->textCursor().setPosition(start + 2);
    QTest::keyClick(view, Qt::Key(nextLine));
    // Starting from the third letter of kTurned, landing within the first four characters of
    // kSecond counts as near the same letter.
    QVERIFY2(view->textCursor().position() >= secondStart && view->textCursor().position() <= secondStart + 4,
             qPrintable(QString::number(view->textCursor().position() - secondStart)));
    // Typing there lands in the cell and shows turned.
    view->textCursor().setPosition(secondStart);
    const double before = tableHeight(text);
    // Ten wide letters before kSecond lengthen the turned line: at 90 and 270 the row and the ink
    // grow taller, and at 180 the ink keeps at least its width.
    QTest::keyClicks(view, "WWWWWWWWWW");
    QVERIFY(view->document().plainText().contains(QStringLiteral("WWWWWWWWWW") + kSecond));
    if (rotation != 180)
        QVERIFY(tableHeight(text) > before);
    const QRect grown = boxOf(drawnWith(text, -1, 0, 0), [](QRgb c) { return qGray(c) < 128; });
    QVERIFY(rotation == 180 ? grown.width() >= ink.width() : grown.height() > ink.height());
}

void TestRichViewView::rotatedCells_aMouseMoveHitTestsOnce_data()
{
    QTest::addColumn<QString>("over"); // the text under the mouse; empty: the page's margin
    QTest::newRow("upright text after the table") << QStringLiteral("After the table");
    QTest::newRow("the turned text") << kTurned;
    QTest::newRow("the page's margin") << QString();
}

// The hit test a mouse move makes (for the pointer's shape) is made once also
// in a document that holds rotated cells, and still finds the turned text.
void TestRichViewView::rotatedCells_aMouseMoveHitTestsOnce()
{
    QFETCH(QString, over);
    RVDocument doc = rotatedCellDocument(90);
    doc.addText(QStringLiteral("After the table"), 0, 0);
    QVERIFY(view->loadBody(doc.saveBody()));
    QTextDocument *text = view->textDocument();
    // (3, 3) lies in the page's margin, where no item is found.
    QPoint at(3, 3);
    int expected = -1;
    if (!over.isEmpty()) {
        // The target is the third character of the hovered text.
        expected = text->find(over).selectionStart() + 2;
        const QRectF caret = RVRotatedCells::caretRect(text, expected).value_or(QRectF());
        // caretRect gives a rect only inside a rotated cell; otherwise value_or yields an invalid
        // rect and the point is taken from the upright line layout.
        if (caret.isValid()) { // turned: between the caret and the next letter's
            const QRectF next = *RVRotatedCells::caretRect(text, expected + 1);
            // A quarter of the way from this caret to the next, inside the third character.
            at = view->viewportPointOf((caret.center() * 0.75 + next.center() * 0.25));
        } else {
            const QTextBlock block = text->findBlock(expected);
            const QRectF br = text->documentLayout()->blockBoundingRect(block);
            const QTextLine line = block.layout()->lineForTextPosition(expected - block.position());
            const int rel = expected - block.position();
            at = view->viewportPointOf(QPointF(br.left() + line.cursorToX(rel) * 0.75 + line.cursorToX(rel + 1) * 0.25,
                                               br.top() + line.y() + line.height() / 2));
        }
    }
    // A first move one pixel aside makes the counted move a real change of position; only hit
    // tests made during the second move are counted.
    QTest::mouseMove(view->viewport(), at + QPoint(1, 0));
    const qint64 before = RVRotatedCells::layoutHitTests();
    QTest::mouseMove(view->viewport(), at);
    QCOMPARE(RVRotatedCells::layoutHitTests() - before, 1);
    // And the same hit test finds the place under the mouse.
    const RVItemRef item = view->itemAt(at);
    QCOMPARE(item.isValid(), !over.isEmpty());
    if (item.isValid())
        QCOMPARE(view->document().item(item.item, item.path)->text, over);
}

// A column whose width is left to the table: a cell on its side makes it as
// wide as its turned text is thick, not as long; upright the same text widens it.
void TestRichViewView::rotatedCell_columnIsAsWideAsTheTurnedTextIsThick()
{
    // Builds a 2x2 table with the long heading at the given rotation in the first cell, loads it
    // and returns the first column's width, measured from the left edge of "1" in cells[2] to that
    // of "Other" in the second column.
    auto columnWidth = [&](int rotation, double *rowHeight) {
        RVDocument doc;
        RVTable t(2, 2);
        t.cells[0].items.append(RVItem{});
        t.cells[0].items.last().text = QStringLiteral("A RATHER LONG HEADING");
        t.cells[0].rotation = rotation;
        t.cells[1].items.append(RVItem{});
        t.cells[1].items.last().text = QStringLiteral("Other");
        t.cells[2].items.append(RVItem{});
        t.cells[2].items.last().text = QStringLiteral("1");
        doc.addTable(t);
        view->loadBody(doc.saveBody());
        QTextDocument *text = view->textDocument();
        const QRectF a = text->documentLayout()->blockBoundingRect(text->find(QStringLiteral("1")).block());
        const QRectF b = text->documentLayout()->blockBoundingRect(text->find(QStringLiteral("Other")).block());
        // The second row starts where the first ends.
        *rowHeight = text->documentLayout()->blockBoundingRect(text->find(QStringLiteral("1")).block()).top();
        return b.left() - a.left();
    };
    double uprightRow = 0, turnedRow = 0;
    const double upright = columnWidth(0, &uprightRow);
    // Line height of the default font, the thickness of one turned line.
    const double lineHeight = QFontMetricsF(view->textDocument()->defaultFont()).height();
    for (int rotation : {90, 270}) {
        const double turned = columnWidth(rotation, &turnedRow);
        // Turned, the column must be under two and a half line heights and under a third of the
        // upright width.
        QVERIFY2(turned < 2.5 * lineHeight, qPrintable(QStringLiteral("%1: %2").arg(rotation).arg(turned)));
        QVERIFY(turned < upright / 3);
        // The row takes the length instead.
        QVERIFY(turnedRow > uprightRow + upright / 2);
        // Saved, the cell keeps its text and rotation only.
        const RVTable &kept = *view->document().items().first().table;
        QCOMPARE(kept.cell(0, 0).rotation, rotation);
        QCOMPARE(kept.cell(0, 0).items.first().text, QStringLiteral("A RATHER LONG HEADING"));
    }
    // Turned back upright, the column is as wide as before.
    view->setEditMode(true);
    // Caret into the heading cell; turning it back to 0 must restore the upright width within half
    // a pixel.
    view->textCursor().setPosition(view->textDocument()->find(QStringLiteral("HEADING")).selectionStart());
    QVERIFY(RVEditCommands::setCellRotation(*view, 0));
    QTextDocument *text = view->textDocument();
    const double back = text->documentLayout()->blockBoundingRect(text->find(QStringLiteral("Other")).block()).left()
        - text->documentLayout()->blockBoundingRect(text->find(QStringLiteral("1")).block()).left();
    QVERIFY(std::abs(back - upright) < 0.5);
}

void TestRichViewView::whatFollowsANarrowTable_startsBelowIt_data()
{
    QTest::addColumn<QString>("follower"); // "rule", or the text of a paragraph
    QTest::newRow("rule") << "rule";
    QTest::newRow("paragraph") << "After";
    QTest::newRow("empty paragraph") << "";
}

// A table narrower than the page (fixed column widths) followed by a rule or a
// paragraph: the follower starts below the table's last row, at the left margin.
void TestRichViewView::whatFollowsANarrowTable_startsBelowIt()
{
    QFETCH(QString, follower);
    RVDocument doc;
    // A paragraph above the table; each of the six cells is named r<row>c<col> and fixed at 60
    // wide, so the table is narrower than the page.
    doc.addText("Before", 0, 0);
    RVTable table(2, 3);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            RVTableCell &cell = table.cell(row, col);
            cell.items.append(RVItem());
            cell.items.last().text = QString("r%1c%2").arg(row).arg(col);
            cell.bestWidth = 60;
        }
    doc.addTable(table);
    // A rule comes from addBreak; otherwise a paragraph with the row's text, which may be empty.
    if (follower == "rule")
        doc.addBreak();
    else
        doc.addText(follower, 0, 0);
    QVERIFY(view->loadBody(doc.saveBody()));
    // The model must survive the load unchanged, and the layout must be finished before measuring.
    QCOMPARE(view->document().items(), doc.items());
    QTRY_VERIFY(view->isLayoutComplete());

    QTextDocument *text = view->textDocument();
    QAbstractTextDocumentLayout *layout = text->documentLayout();
    // The first and last cells' blocks give the table's top row and bottom row; the follower is
    // the document's last block, even when its text is empty.
    const QTextBlock firstCell = text->findBlock(text->find("r0c0").position());
    const QTextBlock lastCell = text->findBlock(text->find("r1c2").position());
    const QRectF tableTop = layout->blockBoundingRect(firstCell);
    const QRectF tableBottom = layout->blockBoundingRect(lastCell);
    const QRectF followerRect = layout->blockBoundingRect(text->lastBlock());
    QVERIFY2(followerRect.top() >= tableBottom.bottom(), qPrintable(QString("follower at %1, last row ends at %2")
                                                                        .arg(followerRect.top())
                                                                        .arg(tableBottom.bottom())));
    QVERIFY2(followerRect.left() < tableTop.left(), qPrintable(QString("follower starts at x %1, table at %2")
                                                                   .arg(followerRect.left())
                                                                   .arg(tableTop.left())));
    // Placing the follower must not change the saved bytes.
    QCOMPARE(view->saveBody(), doc.saveBody());
}

QTEST_MAIN(TestRichViewView)
// A run without a space long enough to make word breaking quadratic is broken
// within itself; an ordinary paragraph of the same document still breaks
// between words. The breaks are the layout's: positions, copied text, typing
// and the saved body know nothing of them.
void TestRichViewView::longRun_breaksWithinItWhileWordsBreakBetween()
{
    // 80 short words make a paragraph of several lines, while a 5000-letter run of a to z repeated
    // has no space to break at.
    RVDocument doc;
    QString words;
    for (int i = 0; i < 80; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    doc.addText(words.trimmed(), RVStyle::tsNormal, RVStyle::psLeft);
    QString run;
    for (int i = 0; i < 5000; ++i)
        run += QChar(u'a' + i % 26);
    doc.addText(run, RVStyle::tsNormal, RVStyle::psLeft);
    const QByteArray body = doc.saveBody();
    QVERIFY(view->loadBody(body));
    // Lazy layout is finished by processing events; asking for the document size afterwards makes
    // sure block layouts are in place before their lines are read.
    while (!view->isLayoutComplete())
        QCoreApplication::processEvents();
    view->textDocument()->documentLayout()->documentSize();

    QTextBlock wordsBlock, runBlock;
    for (QTextBlock b = view->textDocument()->begin(); b.isValid(); b = b.next())
        (b.text().startsWith("word0") ? wordsBlock : b.text().startsWith("abc") ? runBlock : b) = b;
    QVERIFY(wordsBlock.isValid() && runBlock.isValid());
    QVERIFY(wordsBlock.layout()->lineCount() > 2);
    // Every line of the words paragraph but its last must end in a space, so it broke between
    // words.
    for (int i = 0; i + 1 < wordsBlock.layout()->lineCount(); ++i) {
        const QTextLine line = wordsBlock.layout()->lineAt(i);
        QCOMPARE(wordsBlock.text().at(line.textStart() + line.textLength() - 1), QChar(' '));
    }
    // More than 20 lines shows the run was broken inside itself.
    QVERIFY(runBlock.layout()->lineCount() > 20);

    // Item 1, characters 100..159, across several breaks.
    view->setSelectionBounds({{}, 1, 100, 1, 160});
    // Offsets 100 to 160 count from 1, so they select indexes 99 to 158, run.mid(99, 60); the
    // offsets read back must be unchanged and saving must give the original bytes.
    QCOMPARE(view->selectedText(), run.mid(99, 60));
    const RVSelection got = view->selectionBounds(true);
    QCOMPARE(got.startOffs, 100);
    QCOMPARE(got.endOffs, 160);
    QCOMPARE(view->saveBody(), body);

    // Typing and deleting go character by character, breaks or not.
    view->setEditMode(true);
    view->setFocus();
    view->setSelectionBounds({{}, 1, 33, 1, 33});
    // Offset 33 is before index 32; 70 Right keys reach offset 103, Backspace deletes index 101
    // (32 + 69) and "#" takes its place, leaving the caret at offset 103 again.
    for (int i = 0; i < 70; ++i)
        QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClicks(view, "#");
    QString edited = run;
    edited[32 + 69] = u'#';
    QCOMPARE(view->document().itemText(1), edited);
    QCOMPARE(view->selectionBounds(true).startOffs, 33 + 70);
}

#include "tst_richview_view.moc"

// The space after one paragraph and before the next add up, when the document
// is opened and when an edit changes either, and undo takes it back.
void TestRichViewView::spaceAfterAndBefore_addUpAlsoAfterAnEdit()
{
    RVDocument doc;
    // Three paragraphs in the same default style, so their gaps start out equal.
    for (const char *text : {"Alfa", "Beta", "Gama"})
        doc.addText(QString::fromLatin1(text), 0, 0);
    QVERIFY(view->loadBody(doc.saveBody()));
    view->setEditMode(true);
    // Distance in pixels from the bottom of the upper block's layout to the top of the lower
    // block's.
    const auto gap = [&](const char *upper, const char *lower) {
        QTextDocument *text = view->textDocument();
        const QTextBlock a = text->find(QString::fromLatin1(upper)).block(), b = text->find(QString::fromLatin1(lower)).block();
        return b.layout()->position().y() - a.layout()->position().y() - a.layout()->boundingRect().height();
    };
    const double plain = gap("Alfa", "Beta");
    // Selects the paragraph's text through the view's cursor reference and sets the one spacing
    // field named by the member pointer in its paragraph style.
    const auto spaceAt = [&](const char *text, int RVParaStyle::*space, int twips) {
        view->textCursor() = view->textDocument()->find(QString::fromLatin1(text));
        RVEditCommands::changePara(*view, [&](RVParaStyle &s) { s.*space = twips; });
    };
    spaceAt("Alfa", &RVParaStyle::spaceAfter, 300); // 20 px
    // At 15 twips to a pixel, 300 is 20 px and 150 is 10 px, and the gap grows by their sum, 30.
    spaceAt("Beta", &RVParaStyle::spaceBefore, 150);
    QCOMPARE(gap("Alfa", "Beta"), plain + 30);
    // 75 twips is 5 px after Beta; Gama has no space before, so that gap grows by 5.
    spaceAt("Beta", &RVParaStyle::spaceAfter, 75);
    QCOMPARE(gap("Beta", "Gama"), plain + 5);
    const QByteArray edited = view->saveBody();
    // One undo takes back only the last change, the space after Beta.
    view->undo();
    QCOMPARE(gap("Beta", "Gama"), plain);
    // Reloading the edited bytes must give the same gaps, so the spacing survives save and load.
    QVERIFY(view->loadBody(edited));
    QCOMPARE(gap("Alfa", "Beta"), plain + 30);
    QCOMPARE(gap("Beta", "Gama"), plain + 5);
    // A paragraph made with Enter stands after the one it came from.
    view->setEditMode(true);
    view->textCursor() = view->textDocument()->find(QStringLiteral("Beta"));
    view->textCursor().movePosition(QTextCursor::EndOfBlock);
    QTest::keyClick(view->viewport(), Qt::Key_Return);
    view->insertText(QStringLiteral("Nova"));
    // 15 px is Beta's 5 px after plus 10 px before Nova, and Nova's gap to Gama is 5, so the new
    // paragraph carries Beta's spacing.
    QCOMPARE(gap("Beta", "Nova"), plain + 15);
    QCOMPARE(gap("Nova", "Gama"), plain + 5);
}
