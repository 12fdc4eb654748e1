// Page commands change only the pagination: each is one undo step, the
// history stays, and every item keeps its content and size.
#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/richview/RVDialogSeam.h"
#include "platform/richview/RVPageFormats.h"
#include "platform/richview/RVPageSetupDialog.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/richview/RichViewFixture.h"

#include <QAction>
#include <QBuffer>
#include <QDoubleSpinBox>
#include <QPainter>
#include <QtTest>

namespace {

RVPicture picture(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    QPainter(&img).fillRect(width / 4, height / 4, width / 2, height / 2, Qt::yellow);
    RVPicture pic;
    pic.format = "png";
    QBuffer buffer(&pic.data);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    pic.width = width;
    pic.height = height;
    return pic;
}

// A picture nearly as wide as a portrait page's text, text and a footnote after it.
RVDocument pictureTextNote()
{
    RVDocument doc;
    doc.addPicture(picture(600, 400), 0);
    doc.addText(QStringLiteral("Text after the picture."), 0, 0);
    doc.addNote(fixtureNote(QStringLiteral("The note's text."), false), 0, -1);
    doc.addText(QStringLiteral("Last paragraph."), 0, 0);
    return doc;
}

RVDocument table()
{
    RVDocument doc;
    RVTable t(3, 3);
    for (int i = 0; i < 9; ++i) {
        t.cells[i].items.append(RVItem{});
        t.cells[i].items.last().text = QStringLiteral("cell %1").arg(i);
        t.cells[i].bestWidth = 150;
    }
    doc.addText(QStringLiteral("Before the table."), 0, 0);
    doc.addTable(t);
    doc.addText(QStringLiteral("After the table."), 0, 0);
    return doc;
}

RVDocument longParagraph()
{
    RVDocument doc;
    doc.addText(QStringLiteral("Words of one long paragraph going on over several pages. ").repeated(600), 0, 0);
    return doc;
}

RVDocument notes()
{
    RVDocument doc;
    for (int i = 0; i < 12; ++i) {
        doc.addText(QStringLiteral("Paragraph %1 with a note").arg(i), 0, 0);
        doc.addNote(fixtureNote(QStringLiteral("Note %1 of the text.").arg(i), i % 3 == 2), 0, -1);
    }
    return doc;
}

// Notes that go on over pages: a formatted footnote of a few pages, one with a
// picture, and endnotes of more than a page.
RVDocument longNotes()
{
    RVDocument doc;
    RVTextStyle bold = doc.style().textStyle(0);
    bold.bold = true;
    doc.style().textStyles().append(bold);
    for (int i = 0; i < 40; ++i) {
        doc.addText(QStringLiteral("Paragraph %1 of the text").arg(i), 0, 0);
        if (i == 3 || i == 5) {
            RVDocument note(doc.style());
            note.addText(QStringLiteral("Long note %1, ").arg(i), 0, 0);
            note.addText(QStringLiteral("bold words of it, ").repeated(i == 3 ? 700 : 30), int(doc.style().textStyles().size()) - 1);
            note.addText(QStringLiteral("a second paragraph."), 0, 0);
            if (i == 5)
                note.addPicture(picture(300, 200), 0);
            RVNote n;
            n.items = note.items();
            doc.addNote(n, 0, -1);
        }
    }
    for (int i = 0; i < 60; ++i)
        doc.addNote(fixtureNote(QStringLiteral("Endnote %1 with words enough for a line or two of its own. ").arg(i).repeated(2), true), 0, -1);
    return doc;
}

using MakeDocument = RVDocument (*)();
const std::pair<const char *, MakeDocument> kDocuments[] = {{"picture, text, note", pictureTextNote},
                                                            {"table", table},
                                                            {"long paragraph", longParagraph},
                                                            {"notes", notes},
                                                            {"long notes", longNotes}};

// The body with the page setup of another, so that two bodies compare by their items alone.
QByteArray bodyWithPage(RVDocument doc, const RVPageSetup &page)
{
    doc.pageSetup() = page;
    return doc.saveBody();
}

} // namespace

class TstPageChanges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { RVDialogSeam::setDialogRunner({}); }
    void pageChange_isOneUndoStep_andKeepsEveryItem_data();
    void pageChange_isOneUndoStep_andKeepsEveryItem();
};

void TstPageChanges::pageChange_isOneUndoStep_andKeepsEveryItem_data()
{
    QTest::addColumn<int>("document"); // of kDocuments
    QTest::addColumn<QString>("change"); // landscape, portrait, format N, margins
    QStringList changes = {QStringLiteral("landscape"), QStringLiteral("portrait"), QStringLiteral("margins")};
    for (int i = 0; i < RVPageFormats::all().size(); ++i)
        changes << QStringLiteral("format %1").arg(i);
    for (int d = 0; d < int(std::size(kDocuments)); ++d)
        for (const QString &change : changes)
            QTest::addRow("%s / %s", kDocuments[d].first, qPrintable(change)) << d << change;
}

void TstPageChanges::pageChange_isOneUndoStep_andKeepsEveryItem()
{
    QFETCH(int, document);
    QFETCH(QString, change);
    SRichViewEdit editor;
    editor.resize(800, 600);
    TsrvActionsResource rv;
    rv.setEditor(&editor);
    editor.documentForChange() = kDocuments[document].second();
    // Portrait changes what a landscape page shows; the others start from portrait.
    editor.documentForChange().pageSetup().setLandscape(change == QLatin1String("portrait"));
    editor.format();
    editor.setEditMode(true);
    // An edit before the change: the history must keep it.
    editor.insertText(QStringLiteral("Typed "));
    QVERIFY(editor.canUndo());
    const QByteArray before = editor.saveBody();
    const RVPageSetup pageBefore = editor.document().pageSetup();

    rv.updateStates();
    if (change == QLatin1String("landscape")) {
        rv.srvActionLandscape1->trigger();
    } else if (change == QLatin1String("portrait")) {
        rv.srvActionPortrait1->trigger();
    } else if (change == QLatin1String("margins")) {
        RVDialogSeam::setDialogRunner([](QDialog &d) {
            auto &dialog = dynamic_cast<RVPageSetupDialog &>(d);
            for (int side = 0; side < 4; ++side)
                dialog.marginBox(side)->setValue(3.25);
            dialog.accept();
            return dialog.result();
        });
        QVERIFY(rv.executePageSetup());
    } else {
        const int format = change.section(u' ', 1).toInt();
        if (format == 0) // A4 is the page already: go by A5 so that the format changes
            rv.PageFormats.at(1)->trigger();
        rv.PageFormats.at(format)->trigger();
    }
    const QByteArray after = editor.saveBody();
    const RVPageSetup pageAfter = editor.document().pageSetup();
    QVERIFY2(!(pageAfter == pageBefore) || change == QLatin1String("format 0"), "the page did not change");
    // Only the page changed: the items are the same, byte for byte.
    QCOMPARE(bodyWithPage(editor.document(), pageBefore), before);
    QVERIFY(editor.isModified());
    // One step back restores the body as it was, and the typing before it is still in the history.
    editor.undo();
    if (change == QLatin1String("format 0"))
        editor.undo(); // the A5 step
    QCOMPARE(editor.saveBody(), before);
    QVERIFY(editor.canUndo());
    editor.redo();
    if (change == QLatin1String("format 0"))
        editor.redo();
    QCOMPARE(editor.saveBody(), after);
    // The view's pages agree with the printed ones.
    QTRY_VERIFY_WITH_TIMEOUT(editor.isLayoutComplete(), 20000);
    QTRY_COMPARE(editor.pageCount(), RVPagedText(editor.document()).pageCount());
}

QTEST_MAIN(TstPageChanges)
#include "tst_pagechanges.moc"
