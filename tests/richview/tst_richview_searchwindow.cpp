// The search tool window finds in the editor from the caret and follows the
// editor layer's language.
#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVSearchToolWindow.h"
#include "platform/richview/SRichViewEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

class TestRichViewSearchWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findNext_data();
    void findNext();
    void localize_data();
    void localize();
};

void TestRichViewSearchWindow::findNext_data()
{
    // The text: "Alpha beta ALPHA alphabet", caret after "beta" (offset 10).
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("hitAt"); // -1: none
    // In "Alpha beta ALPHA alphabet", offset 10 is the space after "beta"; ignoring case, the
    // first match after it is "ALPHA" at 11.
    QTest::newRow("forward") << "alpha" << false << false << false << 11;
    // With case on, "ALPHA" no longer matches, so the hit is the "alpha" inside "alphabet" at 17.
    QTest::newRow("forward, case") << "alpha" << true << false << false << 17;
    // The only case-matching "alpha" after the caret is part of "alphabet", so a whole-word search
    // finds nothing.
    QTest::newRow("forward, whole word, case") << "alpha" << true << true << false << -1;
    // Searching up from 10 reaches "Alpha" at 0, the only match before the caret.
    QTest::newRow("up") << "ALPHA" << false << false << true << 0;
    QTest::newRow("nowhere") << "gamma" << false << false << false << -1;
}

void TestRichViewSearchWindow::findNext()
{
    QFETCH(QString, what);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, up);
    QFETCH(int, hitAt);
    RVDocument doc;
    doc.addText("Alpha beta ALPHA alphabet", 0, 0);
    SRichViewEdit editor;
    QVERIFY(editor.loadBody(doc.saveBody()));
    editor.textCursor().setPosition(10);
    RVSearchToolWindow window;
    window.setEditor(&editor);
    window.textBox()->setText(what);
    window.matchCaseBox()->setChecked(matchCase);
    window.wholeWordBox()->setChecked(wholeWord);
    window.upBox()->setChecked(up);
    // findNext reports whether it found anything, and the row's hitAt must agree.
    QCOMPARE(window.findNext(), hitAt >= 0);
    if (hitAt >= 0) {
        QCOMPARE(editor.textCursor().selectionStart(), hitAt);
        QCOMPARE(window.status(), QString());
    } else {
        QVERIFY(window.status().contains(what));
        // On a miss the caret stays where it was and the status names the search string.
        QCOMPARE(editor.textCursor().position(), 10);
    }
}

void TestRichViewSearchWindow::localize_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("notFound");
    QTest::newRow("English (US)") << "English (US)" << "Search" << "Search string 'x' not found";
    QTest::newRow("Czech") << "Czech" << "Hledat" << "Hledaný řetězec 'x' nebyl nalezen";
    QTest::newRow("Slovak") << "Slovak" << "Hľadať" << "Hľadaný reťazec 'x' sa nenašiel";
}

void TestRichViewSearchWindow::localize()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, notFound);
    SRichViewEdit editor;
    RVSearchToolWindow window;
    window.setEditor(&editor);
    RVLanguage::setCurrent(language);
    // The language is set before localize(), which reads it when filling in the window's texts.
    window.localize();
    QCOMPARE(window.windowTitle(), title);
    // The box label is compared with the language's own text rather than a literal, so only the
    // title and the message are pinned per row.
    QCOMPARE(window.matchCaseBox()->text(), RVLanguage::text(RVLanguage::Text::MatchCase));
    window.textBox()->setText("x");
    // The editor is empty, so "x" is never found and the status shows that language's not-found
    // message.
    window.findNext();
    QCOMPARE(window.status(), notFound);
}

QTEST_MAIN(TestRichViewSearchWindow)
#include "tst_richview_searchwindow.moc"
