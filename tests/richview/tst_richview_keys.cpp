// The editing keys as a word processor has them: Tab and Shift+Tab in tables
// and lists, Enter and Backspace at the ends of a list, and a new table's
// columns over the width of the page's text.
#include "platform/richview/RVEditCommands.h"
#include "platform/richview/SRichViewEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QVBoxLayout>
#include <QtTest>

namespace {

RVDocument tableDocument()
{
    RVDocument doc;
    doc.addText(QStringLiteral("Before"), 0, 0);
    RVTable t(2, 2);
    const char *texts[] = {"a1", "b1", "a2", "b2"};
    for (int i = 0; i < 4; ++i) {
        t.cells[i].items.append(RVItem{});
        t.cells[i].items.last().text = QString::fromLatin1(texts[i]);
    }
    doc.addTable(t);
    doc.addText(QStringLiteral("After"), 0, 0);
    return doc;
}

// A window with the editor and a line edit after it: Tab must not move the focus there.
struct Window {
    QWidget window;
    SRichViewEdit *editor = new SRichViewEdit;
    QLineEdit *next = new QLineEdit;
    explicit Window(const RVDocument &doc)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addWidget(next);
        window.resize(900, 700);
        editor->documentForChange() = doc;
        editor->format();
        editor->setEditMode(true);
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the window did not become active");
        editor->setFocus();
    }
    QTextCursor &cursor() { return editor->textCursor(); }
    void caretAt(const QString &word)
    {
        cursor() = editor->textDocument()->find(word);
        cursor().setPosition(cursor().selectionStart());
        editor->notifyCursorChanged();
    }
    // Row and column of the caret's cell; (-1, -1) outside tables.
    QPoint cell()
    {
        QTextTable *t = cursor().currentTable();
        if (!t)
            return {-1, -1};
        const QTextTableCell c = t->cellAt(cursor());
        return {c.column(), c.row()};
    }
    const RVParaStyle &para()
    {
        return editor->styleSheet().paraStyle(RVEditCommands::currentParaStyle(*editor));
    }
};

} // namespace

class TstRichViewKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tab_movesThroughCells_andAddsARowAfterTheLast();
    void tabOutsideTables_insertsATab_orChangesTheListLevel_data();
    void tabOutsideTables_insertsATab_orChangesTheListLevel();
    void enterOnAnEmptyItem_andBackspaceAtAnItemsStart_endTheList();
    void typingBesideAnItem_givesText_data();
    void typingBesideAnItem_givesText();
    void pendingStyle_isStoredOnlyWithWhatIsTyped();
    void newTable_columnsShareTheTextWidth_data();
    void newTable_columnsShareTheTextWidth();
};

void TstRichViewKeys::tab_movesThroughCells_andAddsARowAfterTheLast()
{
    Window w(tableDocument());
    w.caretAt(QStringLiteral("a1"));
    const std::pair<int, QPoint> steps[] = {
        {Qt::Key_Tab, {1, 0}}, {Qt::Key_Tab, {0, 1}}, {Qt::Key_Backtab, {1, 0}}, {Qt::Key_Tab, {0, 1}},
        {Qt::Key_Tab, {1, 1}}};
    for (const auto &[key, cell] : steps) {
        QTest::keyClick(w.editor, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(w.cell(), cell);
        QVERIFY(w.editor->hasFocus());
    }
    const QByteArray twoRows = w.editor->saveBody();
    // Tab in the last cell: a new row, the caret in its first cell, one undo step.
    QTest::keyClick(w.editor, Qt::Key_Tab);
    QCOMPARE(w.cursor().currentTable()->rows(), 3);
    QCOMPARE(w.cell(), QPoint(0, 2));
    QVERIFY(w.editor->hasFocus());
    // Typing goes into the new cell, not into another widget.
    QTest::keyClicks(w.editor, QStringLiteral("c1"));
    QVERIFY(w.next->text().isEmpty());
    QCOMPARE(w.cursor().block().text(), QStringLiteral("c1"));
    w.editor->undo(); // the typing
    w.editor->undo(); // the row
    QCOMPARE(w.editor->saveBody(), twoRows);
    // Shift+Tab in the first cell keeps the caret there.
    w.caretAt(QStringLiteral("a1"));
    QTest::keyClick(w.editor, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(w.cell(), QPoint(0, 0));
    QVERIFY(w.editor->hasFocus());
}

void TstRichViewKeys::tabOutsideTables_insertsATab_orChangesTheListLevel_data()
{
    QTest::addColumn<bool>("list");
    QTest::addColumn<int>("caret"); // in the paragraph "Item text"
    QTest::addColumn<bool>("back");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::newRow("plain paragraph: a tab") << false << 4 << false << "Item\t text" << 0;
    QTest::newRow("plain paragraph, Shift+Tab: nothing") << false << 4 << true << "Item text" << 0;
    QTest::newRow("list item's start: one level down") << true << 0 << false << "Item text" << 1;
    QTest::newRow("list item's middle: a tab") << true << 4 << false << "Item\t text" << 0;
    QTest::newRow("list item's start, Shift+Tab at the top level: stays") << true << 0 << true << "Item text" << 0;
}

void TstRichViewKeys::tabOutsideTables_insertsATab_orChangesTheListLevel()
{
    QFETCH(bool, list);
    QFETCH(int, caret);
    QFETCH(bool, back);
    QFETCH(QString, text);
    QFETCH(int, level);
    RVDocument doc;
    doc.addText(QStringLiteral("Item text"), 0, 0);
    Window w(doc);
    if (list)
        RVEditCommands::setList(*w.editor, RVListStyle::Bullet);
    w.cursor().setPosition(w.cursor().block().position() + caret);
    QTest::keyClick(w.editor, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(w.cursor().block().text(), text);
    QCOMPARE(w.para().listNo >= 0, list);
    QCOMPARE(w.para().listLevel, level);
    QVERIFY(w.editor->hasFocus());
    if (list && level == 1) { // and back up
        QTest::keyClick(w.editor, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(w.para().listLevel, 0);
    }
}

void TstRichViewKeys::enterOnAnEmptyItem_andBackspaceAtAnItemsStart_endTheList()
{
    RVDocument doc;
    doc.addText(QStringLiteral("First"), 0, 0);
    Window w(doc);
    RVEditCommands::setList(*w.editor, RVListStyle::Decimal);
    w.cursor().movePosition(QTextCursor::End);
    QTest::keyClick(w.editor, Qt::Key_Return); // a second item
    QCOMPARE(w.editor->textDocument()->blockCount(), 2);
    QVERIFY(w.para().listNo >= 0);
    QTest::keyClick(w.editor, Qt::Key_Return); // on the empty item: the list ends
    QCOMPARE(w.editor->textDocument()->blockCount(), 2);
    QCOMPARE(w.para().listNo, -1);
    QTest::keyClicks(w.editor, QStringLiteral("Plain"));
    QCOMPARE(w.editor->document().plainText().trimmed().split(QChar('\n')).last().trimmed(), QStringLiteral("Plain"));
    // Backspace at the start of an item takes its number, not its text.
    w.caretAt(QStringLiteral("First"));
    QVERIFY(w.para().listNo >= 0);
    QTest::keyClick(w.editor, Qt::Key_Backspace);
    QCOMPARE(w.para().listNo, -1);
    QCOMPARE(w.cursor().block().text(), QStringLiteral("First"));
    QCOMPARE(w.editor->textDocument()->blockCount(), 2);
    // Backspace elsewhere still deletes.
    w.cursor().movePosition(QTextCursor::EndOfBlock);
    QTest::keyClick(w.editor, Qt::Key_Backspace);
    QCOMPARE(w.cursor().block().text(), QStringLiteral("Firs"));
}

void TstRichViewKeys::typingBesideAnItem_givesText_data()
{
    QTest::addColumn<int>("position"); // in the paragraph: picture, note mark, "x"
    QTest::addColumn<bool>("newParagraph"); // Enter first
    QTest::newRow("before the picture") << 0 << false;
    QTest::newRow("after the picture") << 1 << false;
    QTest::newRow("after the note mark") << 2 << false;
    QTest::newRow("new paragraph after the picture") << 1 << true;
}

void TstRichViewKeys::typingBesideAnItem_givesText()
{
    QFETCH(int, position);
    QFETCH(bool, newParagraph);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    RVDocument doc;
    doc.addPicture(image, 0);
    RVNote note;
    note.items.append(RVItem{});
    note.items.last().text = QStringLiteral("Note");
    doc.addNote(note, 0, -1);
    doc.addText(QStringLiteral("x"), 0, -1);
    Window w(doc);
    w.cursor().setPosition(position);
    if (newParagraph)
        QTest::keyClick(w.editor, Qt::Key_Return);
    QTest::keyClicks(w.editor, QStringLiteral("typed"));
    const RVDocument &read = w.editor->document();
    int pictures = 0, notes = 0;
    QString text;
    for (const RVItem &it : read.items()) {
        pictures += it.kind == RVItemKind::Picture;
        notes += it.kind == RVItemKind::Note;
        if (it.isText())
            text += it.text;
    }
    QCOMPARE(pictures, 1);
    QCOMPARE(notes, 1);
    QVERIFY2(text.contains(QStringLiteral("typed")), qPrintable(text));
}

// Bold chosen with nothing selected is for what is typed next: saved before
// anything is typed, the document is as it was; what is typed then is bold.
void TstRichViewKeys::pendingStyle_isStoredOnlyWithWhatIsTyped()
{
    RVDocument doc;
    doc.addText(QStringLiteral("plain words"), 0, 0);
    Window w(doc);
    const QByteArray before = w.editor->saveBody();
    w.caretAt(QStringLiteral("words"));
    RVEditCommands::toggle(*w.editor, RVEditCommands::Flag::Bold);
    QCOMPARE(w.editor->saveBody(), before);
    QVERIFY(!w.editor->isModified());

    QTest::keyClicks(w.editor, QStringLiteral("new "));
    RVDocument typed;
    QVERIFY(typed.loadBody(w.editor->saveBody()));
    QCOMPARE(typed.plainText().trimmed(), QStringLiteral("plain new words"));
    bool bold = false;
    for (const RVItem &it : typed.items())
        if (it.isText() && it.text == QStringLiteral("new "))
            bold = typed.style().textStyle(it.textStyle).bold;
    QVERIFY(bold);
    // Undone, the document and its style sheet are the first ones again.
    while (w.editor->canUndo())
        w.editor->undo();
    QCOMPARE(w.editor->saveBody(), before);
}

void TstRichViewKeys::newTable_columnsShareTheTextWidth_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("inCell"); // inserted in a cell of a table: the cell's width is shared
    QTest::newRow("2 columns") << 2 << false << false;
    QTest::newRow("5 columns") << 5 << false << false;
    QTest::newRow("3 columns, landscape") << 3 << true << false;
    QTest::newRow("3 columns, in a cell") << 3 << false << true;
}

void TstRichViewKeys::newTable_columnsShareTheTextWidth()
{
    QFETCH(int, cols);
    QFETCH(bool, landscape);
    QFETCH(bool, inCell);
    RVDocument doc;
    doc.pageSetup().setLandscape(landscape);
    if (inCell) {
        RVTable outer(1, 2);
        for (RVTableCell &cell : outer.cells)
            cell.bestWidth = 300;
        outer.cells[0].items.append(RVItem{});
        outer.cells[0].items.last().text = QStringLiteral("Outer");
        doc.addTable(outer);
    } else {
        doc.addText(QString(), 0, 0);
    }
    Window w(doc);
    const RVPageSetup &page = w.editor->document().pageSetup();
    double text = (page.width - page.leftMargin - page.rightMargin) / 15.0; // twips to pixels
    if (inCell) {
        w.caretAt(QStringLiteral("Outer"));
        text = w.editor->textDocument()->documentLayout()->blockBoundingRect(w.cursor().block()).width();
    }
    RVEditCommands::insertTable(*w.editor, 2, cols);
    QTRY_VERIFY(w.editor->isLayoutComplete());
    QTextTable *t = w.cursor().currentTable();
    QVERIFY(t);
    QList<double> widths;
    for (int c = 0; c < cols; ++c)
        widths << t->format().columnWidthConstraints().value(c).rawValue();
    for (double width : std::as_const(widths)) {
        QCOMPARE(width, widths.first());
        QVERIFY2(width * cols <= text && width * cols > text * 0.9, qPrintable(QString::number(width * cols)));
    }
    // The table as laid out fills the text's width, within its borders.
    const double laidOut = w.editor->textDocument()->documentLayout()->frameBoundingRect(t).width();
    QVERIFY2(laidOut > text * 0.95 && laidOut <= text + 1, qPrintable(QStringLiteral("%1 of %2").arg(laidOut).arg(text)));
}

QTEST_MAIN(TstRichViewKeys)
#include "tst_richview_keys.moc"
