// Paragraph indents and tab stops: where the layout puts text, and what the
// horizontal ruler's markers do to the selected paragraphs.
#include "platform/richview/RVEditCommands.h"
#include "platform/richview/RVRuler.h"
#include "platform/richview/RVUnits.h"
#include "platform/richview/SRichViewEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Converts twips to pixels through RVUnits, so the expected positions in the tab test are in the
// same unit as the x read back from the layout.
double px(double twips) { return RVUnits::twipsToPixels(twips); }

// Layout x (pixels from the page's left edge) of offset in the first block holding text.
double layoutX(QTextDocument *doc, const QString &text, int offset)
{
    const QTextCursor probe = doc->find(text);
    const QTextBlock block = probe.block();
    // selectionStart is a document position, so subtracting the block's start makes it
    // block-relative: in "a\tXYZ", "XYZ" starts at 2, and offset 3 gives 5, just after "Z".
    const int rel = probe.selectionStart() - block.position() + offset;
    const QTextLine line = block.layout()->lineForTextPosition(rel);
    // cursorToX measures from the block layout's own origin, so the block's left edge from the
    // document layout is added to reach an x measured from the page's left edge.
    return doc->documentLayout()->blockBoundingRect(block).left() + line.cursorToX(rel);
}
} // namespace

// Each private slot is a Qt Test function; each _data slot fills the row table that the test of
// the same name reads with QFETCH.
class TestRichViewRuler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tabStops_placeTextInTheLayout_data();
    void tabStops_placeTextInTheLayout();
    void rulerDrag_setsTheSelectedParagraphs_data();
    void rulerDrag_setsTheSelectedParagraphs();
    void viewMode_rulerChangesNothing();
};

namespace {
// Three paragraphs of one style (left 720, first line at 1080, one left stop at
// 2880) on a 12000-twip page with 1440 margins, the first two selected, zoom
// 100 %: every position below is a whole pixel (15 twips).
struct RulerFixture {
    QWidget window;
    // Ruler and editor are made without a parent; adding them to the window's layout in the
    // constructor makes the window their parent.
    RVRuler *ruler = new RVRuler(Qt::Horizontal);
    SRichViewEdit *editor = new SRichViewEdit;

    RulerFixture()
    {
        RVDocument doc;
        doc.pageSetup().width = 12000;
        // Text width is 12000 - 2 × 1440 = 9120 twips, which is where the right-indent marker sits
        // and where stops are clamped.
        doc.pageSetup().leftMargin = doc.pageSetup().rightMargin = 1440;
        RVParaStyle p;
        p.leftIndent = 720;
        // The first-line indent is relative to the left indent, so the first line starts at 720 +
        // 360 = 1080.
        p.firstIndent = 360;
        p.tabs = {{2880, RVTabStop::Left}};
        const int para = doc.style().findOrAddParaStyle(p);
        for (const char *text : {"one", "two", "three"})
            doc.addText(text, 0, para);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(ruler);
        layout->addWidget(editor);
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(editor->loadBody(doc.saveBody()));
        editor->setZoomPercent(100);
        editor->setEditMode(true);
        ruler->setEditor(editor);
        // Covers items 0 and 1 only, so the third paragraph shows what a drag must leave alone.
        editor->setSelectionBounds({{}, 0, 0, 1, 1});
    }
    // Twips from the text area's left edge to a ruler point, and back.
    int x(int twips) const { return qRound(ruler->toRuler(1440 + twips)); }
    // 2 px inside the ruler's bottom edge, where the left and right indent markers and the tab
    // stops are grabbed; top() grabs the first-line marker.
    QPoint bottom(int twips) const { return {x(twips), ruler->height() - 2}; }
    QPoint top(int twips) const { return {x(twips), 2}; }
    // Press, move and release at one point each make a single gesture, which the undo check later
    // expects as one step.
    void drag(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(ruler, Qt::LeftButton, {}, from);
        QTest::mouseMove(ruler, to);
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, to);
    }
    // Goes through the item's paraNo into the style table, so a paragraph whose item was moved to
    // another style reads its new attributes.
    const RVParaStyle &para(int itemNo) { return editor->document().style().paraStyle(editor->document().item(itemNo)->paraNo); }
};

// A paragraph's attributes as "left first right | stops" (stops as position and l, c, r, d).
QString describe(const RVParaStyle &p)
{
    QStringList tabs;
    for (const RVTabStop &t : p.tabs)
        tabs << QString::number(t.position) + QChar("lcrd"[t.align]);
    // Indexing "lcrd" by the stop's align needs Left, Center, Right and Decimal to be 0 to 3 in
    // that order.
    return QString("%1 %2 %3 | %4").arg(p.leftIndent).arg(p.firstIndent).arg(p.rightIndent).arg(tabs.join(' '));
}
} // namespace

void TestRichViewRuler::rulerDrag_setsTheSelectedParagraphs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("from"); // twips from the text area's left edge
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    // Text width 9120; the untouched paragraph reads "720 360 0 | 2880l".
    QTest::newRow("left indent keeps the first line") << "bottom" << 720 << 1440 << "1440 -360 0 | 2880l";
    // The first-line marker dragged to 0 with the left indent still at 720 gives a first indent of
    // 0 - 720 = -720.
    QTest::newRow("first line") << "top" << 1080 << 0 << "720 -720 0 | 2880l";
    // The right marker starts at the text width 9120; ending at 8100 leaves a right indent of 9120
    // - 8100 = 1020.
    QTest::newRow("right indent") << "bottom" << 9120 << 8100 << "720 360 1020 | 2880l";
    // Even here 8553 - 7473 = 1080, so the first line keeps its place.
    QTest::newRow("left indent stops short of the right") << "bottom" << 720 << 9120 << "8553 -7473 0 | 2880l";
    QTest::newRow("click adds a stop") << "click" << 4320 << 4320 << "720 360 0 | 2880l 4320l";
    QTest::newRow("kind box, then click") << "kind click" << 4320 << 4320 << "720 360 0 | 2880l 4320c";
    QTest::newRow("stop moved") << "bottom" << 2880 << 3600 << "720 360 0 | 3600l";
    // 12000 lies past the text width, so the stop is clamped to 9120.
    QTest::newRow("stop moved onto the page's right edge") << "bottom" << 2880 << 12000 << "720 360 0 | 9120l";
    // A stop released below the ruler is removed, which leaves the stops part empty.
    QTest::newRow("stop dragged off") << "off" << 2880 << 2880 << "720 360 0 | ";
}

void TestRichViewRuler::rulerDrag_setsTheSelectedParagraphs()
{
    QFETCH(QString, action);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    RulerFixture f;
    const QByteArray before = f.editor->document().saveBody();
    const QString untouched = describe(f.para(2));
    if (action == "top")
        f.drag(f.top(from), f.top(to));
    else if (action == "bottom")
        f.drag(f.bottom(from), f.bottom(to));
    else if (action == "off")
        f.drag(f.bottom(from), QPoint(f.x(to), f.ruler->height() + 40));
    else {
        if (action.startsWith("kind"))
            QTest::mouseClick(f.ruler, Qt::LeftButton, {}, f.ruler->tabKindBox().center());
        // A click at mid-height on an empty spot, with no drag, adds a stop there.
        QTest::mouseClick(f.ruler, Qt::LeftButton, {}, QPoint(f.x(from), f.ruler->height() / 2));
    }
    QCOMPARE(describe(f.para(0)), expected);
    QCOMPARE(describe(f.para(1)), expected);
    QCOMPARE(describe(f.para(2)), untouched);
    // One undo step takes it all back.
    f.editor->undo();
    QCOMPARE(describe(f.para(0)), untouched);
    QCOMPARE(describe(f.para(1)), untouched);
    RVDocument original;
    QVERIFY(original.loadBody(before));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(f.editor->document().item(i)->paraNo, original.item(i)->paraNo);
}

void TestRichViewRuler::viewMode_rulerChangesNothing()
{
    RulerFixture f;
    // With edit mode off, none of the three gestures below (indent drag, click, stop dragged off)
    // may change the paragraph.
    f.editor->setEditMode(false);
    const QString before = describe(f.para(0));
    f.drag(f.bottom(720), f.bottom(1440));
    QTest::mouseClick(f.ruler, Qt::LeftButton, {}, QPoint(f.x(4320), f.ruler->height() / 2));
    f.drag(f.bottom(2880), QPoint(f.x(2880), f.ruler->height() + 40));
    QCOMPARE(describe(f.para(0)), before);
}

void TestRichViewRuler::tabStops_placeTextInTheLayout_data()
{
    // The paragraph: left indent 720, one stop at 2880 (align -1: none).
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("firstIndent");
    QTest::addColumn<QString>("after"); // the text after the tab
    QTest::addColumn<int>("at");        // offset in it that lands on the stop
    QTest::addColumn<int>("stop");      // where it lands, twips from the margin
    // The decimal row's text uses the locale's separator, so its offset 3 is that separator in
    // "123?45".
    const QString dec = QLocale().decimalPoint();
    QTest::newRow("left") << int(RVTabStop::Left) << 0 << "XYZ" << 0 << 2880;
    QTest::newRow("left, first line indented") << int(RVTabStop::Left) << 360 << "XYZ" << 0 << 2880;
    // The first line starts at 720 - 360 = 360, so its first tab stops at the left indent, 720,
    // before the 2880 stop.
    QTest::newRow("hanging first line stops at the left indent") << int(RVTabStop::Left) << -360 << "XYZ" << 0 << 720;
    QTest::newRow("hanging, no stops") << -1 << -360 << "XYZ" << 0 << 720;
    // With no stops and no hanging indent, the tab goes to the first default stop past the left
    // indent.
    QTest::newRow("no stops: every half inch") << -1 << 0 << "XYZ" << 0 << 720 + kDefaultTabTwips;
    // Offset 2 is the middle of "XXXX", which is centred on the stop.
    QTest::newRow("centre") << int(RVTabStop::Center) << 0 << "XXXX" << 2 << 2880;
    // Offset 3 is just after "XYZ", so the text ends at the stop.
    QTest::newRow("right") << int(RVTabStop::Right) << 0 << "XYZ" << 3 << 2880;
    QTest::newRow("decimal") << int(RVTabStop::Decimal) << 0 << "123" + dec + "45" << 3 << 2880;
}

void TestRichViewRuler::tabStops_placeTextInTheLayout()
{
    QFETCH(int, align);
    QFETCH(int, firstIndent);
    QFETCH(QString, after);
    QFETCH(int, at);
    QFETCH(int, stop);
    RVDocument doc;
    RVParaStyle p;
    p.leftIndent = 720;
    p.firstIndent = firstIndent;
    // An align of -1 leaves the paragraph without stops.
    if (align >= 0)
        p.tabs = {{2880, RVTabStop::Align(align)}};
    doc.addText("a\t" + after, 0, doc.style().findOrAddParaStyle(p));
    SRichViewEdit view;
    view.resize(900, 700);
    QVERIFY(view.loadBody(doc.saveBody()));
    const double x = layoutX(view.textDocument(), after, at);
    const double expected = px(doc.pageSetup().leftMargin + stop);
    // A tolerance of 1.5 px allows for rounding twips to pixels and for the layout's own rounding.
    QVERIFY2(std::abs(x - expected) < 1.5, qPrintable(QString("%1 px, expected %2").arg(x).arg(expected)));
}

QTEST_MAIN(TestRichViewRuler)
#include "tst_richview_ruler.moc"
