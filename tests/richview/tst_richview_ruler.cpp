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
#include <QtTest>

namespace {
double px(double twips) { return RVUnits::twipsToPixels(twips); }

// Layout x (pixels from the page's left edge) of offset in the first block holding text.
double layoutX(QTextDocument *doc, const QString &text, int offset)
{
    const QTextCursor probe = doc->find(text);
    const QTextBlock block = probe.block();
    const int rel = probe.selectionStart() - block.position() + offset;
    const QTextLine line = block.layout()->lineForTextPosition(rel);
    return doc->documentLayout()->blockBoundingRect(block).left() + line.cursorToX(rel);
}
} // namespace

class TestRichViewRuler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tabStops_placeTextInTheLayout_data();
    void tabStops_placeTextInTheLayout();
};

void TestRichViewRuler::tabStops_placeTextInTheLayout_data()
{
    // The paragraph: left indent 720, one stop at 2880 (align -1: none).
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("firstIndent");
    QTest::addColumn<QString>("after"); // the text after the tab
    QTest::addColumn<int>("at");        // offset in it that lands on the stop
    QTest::addColumn<int>("stop");      // where it lands, twips from the margin
    const QString dec = QLocale().decimalPoint();
    QTest::newRow("left") << int(RVTabStop::Left) << 0 << "XYZ" << 0 << 2880;
    QTest::newRow("left, first line indented") << int(RVTabStop::Left) << 360 << "XYZ" << 0 << 2880;
    QTest::newRow("hanging first line stops at the left indent") << int(RVTabStop::Left) << -360 << "XYZ" << 0 << 720;
    QTest::newRow("hanging, no stops") << -1 << -360 << "XYZ" << 0 << 720;
    QTest::newRow("no stops: every half inch") << -1 << 0 << "XYZ" << 0 << 720 + kDefaultTabTwips;
    QTest::newRow("centre") << int(RVTabStop::Center) << 0 << "XXXX" << 2 << 2880;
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
    if (align >= 0)
        p.tabs = {{2880, RVTabStop::Align(align)}};
    doc.addText("a\t" + after, 0, doc.style().findOrAddParaStyle(p));
    SRichViewEdit view;
    view.resize(900, 700);
    QVERIFY(view.loadBody(doc.saveBody()));
    const double x = layoutX(view.textDocument(), after, at);
    const double expected = px(doc.pageSetup().leftMargin + stop);
    QVERIFY2(std::abs(x - expected) < 1.5, qPrintable(QString("%1 px, expected %2").arg(x).arg(expected)));
}

QTEST_MAIN(TestRichViewRuler)
#include "tst_richview_ruler.moc"
