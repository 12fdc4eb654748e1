// A view brought up to date edit by edit (page breaks from the edited part on,
// note marks from the changed range) shows exactly what a fresh load of the
// same body shows: the page count and every page as drawn (text, page breaks,
// footnotes on the page of their mark, endnotes, header and footer), which is
// also what the thumbnails draw.
#include "platform/richview/RVEditCommands.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/richview/RichViewFixture.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

namespace {
// About twelve pages: paragraphs of one to three lines, footnotes near the
// start, in the middle and at the end, an endnote, a table and a paragraph that
// starts a new page.
RVDocument longDocument()
{
    RVDocument doc;
    doc.header().append(RVItem{});
    doc.header().last().text = QStringLiteral("Head line");
    for (int i = 1; i <= 240; ++i) {
        const QString words = QStringLiteral(" words of the paragraph").repeated(1 + i % 7);
        const int item = doc.addText(QStringLiteral("Paragraph %1%2.").arg(i).arg(words), 0, 0);
        if (i == 150)
            doc.items()[item].pageBreakBefore = true;
        if (i == 4 || i == 120 || i == 236)
            doc.addNote(fixtureNote(QStringLiteral("Footnote after %1").arg(i), false), 0, -1);
        if (i == 60)
            doc.addNote(fixtureNote(QStringLiteral("Endnote after %1").arg(i), true), 0, -1);
        if (i == 130) {
            RVTable table(3, 3);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    RVItem cell;
                    cell.text = QStringLiteral("Cell %1 %2").arg(r).arg(c);
                    table.cell(r, c).items = {cell};
                }
            doc.addTable(table);
        }
    }
    return doc;
}

// Until the whole text is laid out and the page count is no longer an estimate
// (a caret move counts the pages at once, without waiting for the view's timer).
void waitForLayout(SRichViewEdit &view)
{
    QTRY_VERIFY_WITH_TIMEOUT(view.isLayoutComplete(), 20000);
    QCoreApplication::processEvents();
    view.setSelectionBounds(view.selectionBounds(false));
}

void key(SRichViewEdit &view, int k, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(&view, &press);
    view.viewport()->repaint(); // as the screen is drawn after each key
}

// The caret at the given fraction of the text's paragraphs, inside one.
void placeCaret(SRichViewEdit &view, double fraction)
{
    QTextDocument *doc = view.textDocument();
    QTextBlock block = doc->findBlockByNumber(int(fraction * (doc->blockCount() - 1)));
    while (block.isValid() && block.length() < 12)
        block = block.previous();
    QTextCursor &c = view.textCursor();
    c.setPosition(block.position() + 10);
}
} // namespace

class TestRichViewTyping : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void editedViewShowsWhatAFreshLoadShows_data();
    void editedViewShowsWhatAFreshLoadShows();
};

void TestRichViewTyping::editedViewShowsWhatAFreshLoadShows_data()
{
    QTest::addColumn<double>("where");
    QTest::addColumn<QString>("edit");
    for (const auto &[name, where] : {std::pair{"start", 0.0}, {"middle", 0.5}, {"end", 1.0}}) {
        // Enough letters to add lines, so that every later page moves.
        QTest::newRow(qPrintable(QStringLiteral("%1: typing").arg(name))) << where << "type";
        QTest::newRow(qPrintable(QStringLiteral("%1: new paragraphs").arg(name))) << where << "enter";
        QTest::newRow(qPrintable(QStringLiteral("%1: joined paragraphs").arg(name))) << where << "join";
        QTest::newRow(qPrintable(QStringLiteral("%1: note added").arg(name))) << where << "note";
        QTest::newRow(qPrintable(QStringLiteral("%1: typed then undone").arg(name))) << where << "undo";
    }
    QTest::newRow("middle: typing in a table cell") << 0.5 << "cell";
    QTest::newRow("middle: a new page asked for") << 0.5 << "pagebreak";
    QTest::newRow("a new page taken back") << 0.0 << "nopagebreak";
    QTest::newRow("start: a note's mark deleted") << 0.0 << "deletenote";
}

void TestRichViewTyping::editedViewShowsWhatAFreshLoadShows()
{
    QFETCH(double, where);
    QFETCH(QString, edit);
    SRichViewEdit view;
    view.resize(800, 600);
    view.show();
    view.loadBody(longDocument().saveBody());
    waitForLayout(view);
    view.setEditMode(true);
    view.setFocus();
    // Every page drawn once first, as when the thumbnails are shown.
    for (int page = 1; page <= view.pageCount(); ++page)
        pageImage(view, page);
    const int pagesBefore = view.pageCount();

    placeCaret(view, where);
    if (edit == "type") {
        for (int i = 0; i < 150; ++i)
            key(view, Qt::Key_A, QStringLiteral("a"));
    } else if (edit == "enter") {
        for (int i = 0; i < 6; ++i)
            key(view, Qt::Key_Return);
    } else if (edit == "join") {
        for (int i = 0; i < 4; ++i) {
            view.textCursor().movePosition(QTextCursor::StartOfBlock);
            key(view, Qt::Key_Backspace);
        }
    } else if (edit == "note") {
        RVEditCommands::insertNote(view, false, QStringLiteral("Added footnote"));
        view.viewport()->repaint();
    } else if (edit == "undo") {
        for (int i = 0; i < 150; ++i)
            key(view, Qt::Key_B, QStringLiteral("b"));
        while (view.canUndo())
            view.undo();
        view.viewport()->repaint();
    } else if (edit == "cell") {
        QTextDocument *doc = view.textDocument();
        QTextTable *table = nullptr;
        for (QTextBlock b = doc->begin(); b.isValid() && !table; b = b.next())
            table = QTextCursor(b).currentTable();
        QVERIFY(table);
        view.textCursor().setPosition(table->cellAt(1, 1).firstCursorPosition().position());
        for (int i = 0; i < 200; ++i)
            key(view, Qt::Key_C, QStringLiteral("c"));
    } else if (edit == "pagebreak") {
        RVEditCommands::setPageBreak(view, true);
        view.viewport()->repaint();
    } else if (edit == "nopagebreak") {
        QTextDocument *doc = view.textDocument();
        QTextBlock b = doc->begin();
        while (b.isValid() && !(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            b = b.next();
        QVERIFY(b.isValid());
        view.textCursor().setPosition(b.position());
        RVEditCommands::setPageBreak(view, false);
        view.viewport()->repaint();
    } else if (edit == "deletenote") {
        QTextDocument *doc = view.textDocument();
        const int mark = doc->find(QString(QChar::ObjectReplacementCharacter)).selectionStart();
        QVERIFY(mark >= 0);
        view.textCursor().setPosition(mark);
        key(view, Qt::Key_Delete);
    }
    waitForLayout(view);

    SRichViewEdit fresh;
    fresh.resize(800, 600);
    fresh.show();
    fresh.loadBody(view.saveBody());
    waitForLayout(fresh);
    fresh.setEditMode(true);

    QCOMPARE(view.pageCount(), fresh.pageCount());
    if (edit == "type" || edit == "enter")
        QVERIFY(view.pageCount() >= pagesBefore);
    for (int page = 1; page <= fresh.pageCount(); ++page) {
        // Drawn once each: a page must be whole the first time it is drawn.
        const QImage edited = pageImage(view, page);
        const QImage loaded = pageImage(fresh, page);
        QVERIFY2(edited == loaded, qPrintable(QStringLiteral("page %1").arg(page)));
    }
}

QTEST_MAIN(TestRichViewTyping)
#include "tst_richview_typing.moc"
