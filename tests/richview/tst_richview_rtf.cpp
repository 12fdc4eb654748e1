/*
 * Tests reading and writing RTF with RVRtfWriter and RVRtfReader. It covers full round trips, the
 * visible RTF read alone after the carried private body group is cut out, files written by pandoc
 * and in WordPad style, and broken or oversized input. Helpers load fixture files from
 * VELMAR_RTF_FIXTURES, run pandoc through its standard input and output, and find text items and
 * tables in the model that was read. Tests that need pandoc are skipped when it is not installed.
 * Most checks compare the read model's text, styles, links, tables and pictures with what the
 * input declared.
 */
#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVRtfReader.h"
#include "platform/richview/RVRtfWriter.h"
#include "tests/richview/RichViewFixture.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QByteArray fixtureFile(const char *name)
{
    QFile f(QStringLiteral(VELMAR_RTF_FIXTURES "/") + QLatin1String(name));
    // An empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The RTF as another program sees it: without our private copy of the body.
QByteArray visibleOnly(QByteArray rtf)
{
    // Cuts from the marker through the first '}' after it; input without the marker is returned as
    // it is.
    const qsizetype at = rtf.indexOf("{\\*\\vmrvbody ");
    if (at >= 0)
        rtf.remove(at, rtf.indexOf('}', at) - at + 1);
    return rtf;
}

bool havePandoc() { return !QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty(); }

QByteArray pandoc(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.start(QStringLiteral("pandoc"), args);
    // Input goes to pandoc's standard input, which is closed so pandoc sees its end; whatever
    // pandoc wrote within 60 s is returned.
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// Text items of a level, with every table's cells walked row by row.
void collect(const RVItemList &items, QList<const RVItem *> &out)
{
    // Depth first: an item is appended before the cells of its table, and each cell's items come
    // before the next cell's.
    for (const RVItem &it : items) {
        out.append(&it);
        if (it.table)
            for (const RVTableCell &c : it.table->cells)
                collect(c.items, out);
    }
}
const RVItem *findText(const RVDocument &doc, const QString &text)
{
    QList<const RVItem *> all;
    collect(doc.items(), all);
    // Returns the first text item, in collect's order, whose text contains the substring, or
    // nullptr when there is none.
    for (const RVItem *it : all)
        if (it->isText() && it->text.contains(text))
            return it;
    return nullptr;
}
const RVTable *firstTable(const RVDocument &doc)
{
    // Looks at top-level items only, so a table nested in a cell is never returned.
    for (const RVItem &it : doc.items())
        if (it.table)
            return it.table.get();
    return nullptr;
}
} // namespace

class TestRichViewRtf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_keepsTheWholeModel_data();
    void roundTrip_keepsTheWholeModel();
    void visiblePart_keepsTextLinksTablesPicturesBookmarks();
    void changedVisibleText_winsOverTheCarriedBody();
    void pandocReadsOurRtf();
    void weReadPandocsRtf();
    void weReadWordPadStyleRtf();
    void tabStops_data();
    void tabStops();
    void badFiles_giveAClearError_data();
    void badFiles_giveAClearError();
    void oversizedValues_openEditable_data();
    void oversizedValues_openEditable();
    void metafile_leavesANamedPlaceholder();
    void cellTextDirection_readAndWritten();
    void cellEdges_holdTheGapsBesideTheText();
    void listOverrideNumbers_neverMixTheirLists();
};

void TestRichViewRtf::roundTrip_keepsTheWholeModel_data()
{
    QTest::addColumn<RVDocument>("doc");
    QTest::newRow("every item kind") << fixtureDocument();
    QTest::newRow("every attribute") << richFixtureDocument();
}

void TestRichViewRtf::roundTrip_keepsTheWholeModel()
{
    QFETCH(RVDocument, doc);
    const QByteArray rtf = RVRtfWriter::write(doc);
    // Writing the same document twice must give identical bytes.
    QCOMPARE(RVRtfWriter::write(doc), rtf); // deterministic
    RVDocument back;
    QString error;
    QVERIFY2(RVRtfReader::read(rtf, back, &error), qPrintable(error));
    // saveBody holds the whole model, so equal bodies mean the round trip lost and changed
    // nothing.
    QCOMPARE(back.saveBody(), doc.saveBody());
}

void TestRichViewRtf::visiblePart_keepsTextLinksTablesPicturesBookmarks()
{
    const RVDocument doc = fixtureDocument();
    RVDocument back;
    QString error;
    // Without the carried body, the reader must rebuild the document from the visible RTF alone.
    QVERIFY2(RVRtfReader::read(visibleOnly(RVRtfWriter::write(doc)), back, &error), qPrintable(error));
    QCOMPARE(back.plainText(), doc.plainText());
    QCOMPARE(back.pageSetup().width, doc.pageSetup().width);
    QCOMPARE(back.pageSetup().leftMargin, doc.pageSetup().leftMargin);
    const RVItem *link = findText(back, QStringLiteral("link"));
    QVERIFY(link);
    QVERIFY(back.style().isJump(link->textStyle));
    QCOMPARE(link->tag, QStringLiteral("1:17\\Intro"));
    const RVItem *web = findText(back, QStringLiteral("Last words here"));
    QVERIFY(web && back.style().isJump(web->textStyle));
    QCOMPARE(web->tag, QStringLiteral("http://www.example.cz"));
    // The size of the text "Title" must come through equal to style 2 of the source document.
    QCOMPARE(back.style().textStyle(findText(back, QStringLiteral("Title"))->textStyle).sizePt,
             doc.style().textStyle(2).sizePt);
    const RVTable *table = firstTable(back);
    QVERIFY(table);
    QCOMPARE(table->rows, 2);
    QCOMPARE(table->cols, 2);
    // A valid colour on the first cell shows that the cell background came through.
    QVERIFY(table->cell(0, 0).color.isValid());
    int pictures = 0, breaks = 0;
    QStringList checkpoints;
    QList<const RVItem *> all;
    collect(back.items(), all);
    for (const RVItem *it : all) {
        if (it->kind == RVItemKind::Picture) {
            ++pictures;
            QCOMPARE(it->picture->width, 24);
            QCOMPARE(it->picture->data, fixtureJpeg());
        }
        breaks += it->kind == RVItemKind::Break;
        if (it->checkpoint)
            checkpoints << it->checkpoint->name;
    }
    QCOMPARE(pictures, 1);
    QCOMPARE(breaks, 1);
    // Bookmark names in document order, including one inside a table cell.
    QCOMPARE(checkpoints, (QStringList{"Top", "Pic", "InCell"}));
}

void TestRichViewRtf::changedVisibleText_winsOverTheCarriedBody()
{
    QByteArray rtf = RVRtfWriter::write(fixtureDocument());
    // Only the visible text is edited; the carried body still holds the old words.
    rtf.replace("Plain paragraph", "Edited paragraph");
    RVDocument back;
    QVERIFY(RVRtfReader::read(rtf, back));
    // The edit must show in the result, so the changed visible text, not the unchanged carried
    // body, decides the content.
    QVERIFY(back.plainText().contains(QStringLiteral("Edited paragraph with words.")));
}

void TestRichViewRtf::pandocReadsOurRtf()
{
    if (!havePandoc())
        QSKIP("pandoc is not installed");
    // Our RTF is turned into HTML by pandoc: the text, the web link as an href, and a two-row
    // table must survive.
    const QString html = QString::fromUtf8(pandoc({"-f", "rtf", "-t", "html"}, RVRtfWriter::write(fixtureDocument())));
    QVERIFY2(html.contains(QStringLiteral("Plain paragraph with words.")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("href=\"http://www.example.cz\"")), qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("Last words here")));
    QCOMPARE(html.count(QStringLiteral("<table")), 1);
    QCOMPARE(html.count(QStringLiteral("<tr")), 2);
    QVERIFY(html.contains(QStringLiteral("Cell alpha")));
    QVERIFY(html.contains(QStringLiteral("beta cell")));
    // The richer fixture must keep its numbered text and a table when pandoc reads it.
    const QString rich = QString::fromUtf8(pandoc({"-f", "rtf", "-t", "html"}, RVRtfWriter::write(richFixtureDocument())));
    QVERIFY2(rich.contains(QStringLiteral("numbered")) && rich.contains(QStringLiteral("<table")), qPrintable(rich));
    // pandoc up to 2.19 drops the character after a "\\uN?" escape; "\\uN\\'3f" keeps every one.
    RVDocument czech;
    czech.addText(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy."), 0, 0);
    const QString plain = QString::fromUtf8(pandoc({"-f", "rtf", "-t", "plain"}, RVRtfWriter::write(czech)));
    QVERIFY2(plain.contains(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy.")), qPrintable(plain));
}

void TestRichViewRtf::weReadPandocsRtf()
{
    QByteArray rtf = fixtureFile("pandoc.rtf");
    if (havePandoc()) // the same from the installed pandoc, whatever its version writes
        rtf = pandoc({"-s", "-f", "markdown", "-t", "rtf"}, fixtureFile("pandoc-source.md"));
    // The stored fixture is always read, and pandoc's fresh output too when pandoc is installed;
    // without pandoc the fixture is read twice.
    for (const QByteArray &input : {fixtureFile("pandoc.rtf"), rtf}) {
        RVDocument doc;
        QString error;
        QVERIFY2(RVRtfReader::read(input, doc, &error), qPrintable(error));
        const RVItem *bold = findText(doc, QStringLiteral("bold words"));
        QVERIFY(bold);
        QVERIFY(doc.style().textStyle(bold->textStyle).bold);
        QVERIFY(!doc.style().textStyle(bold->textStyle).italic);
        QVERIFY(doc.style().textStyle(findText(doc, QStringLiteral("italic words"))->textStyle).italic);
        const RVItem *link = findText(doc, QStringLiteral("link to the web"));
        QVERIFY(link && doc.style().isJump(link->textStyle));
        QCOMPARE(link->tag, QStringLiteral("http://www.example.org/page"));
        const RVTable *table = firstTable(doc);
        QVERIFY(table);
        QCOMPARE(table->rows, 3);
        QCOMPARE(table->cols, 2);
        // value(0) gives an empty item when the cell has none, so the comparison fails instead of
        // reading past the list.
        QCOMPARE(table->cell(2, 1).items.value(0).text, QStringLiteral("two"));
        QVERIFY(findText(doc, QStringLiteral("Příliš žluťoučký kůň.")));
    }
}

void TestRichViewRtf::weReadWordPadStyleRtf()
{
    RVDocument doc;
    QString error;
    QVERIFY2(RVRtfReader::read(fixtureFile("wordpad.rtf"), doc, &error), qPrintable(error));
    const RVItem *title = findText(doc, QStringLiteral("Zpráva o stavu"));
    QVERIFY(title);
    QVERIFY(doc.style().textStyle(title->textStyle).bold);
    // Alignment is a set of flags, so centring is tested with a mask.
    QVERIFY(doc.style().paraStyle(title->paraNo).alignment & Qt::AlignHCenter);
    QVERIFY(doc.style().textStyle(findText(doc, QStringLiteral("tučným"))->textStyle).bold);
    QVERIFY(doc.style().textStyle(findText(doc, QStringLiteral("kurzívou"))->textStyle).italic);
    const RVItem *under = findText(doc, QStringLiteral("podtrženým"));
    QVERIFY(doc.style().textStyle(under->textStyle).underline);
    QCOMPARE(doc.style().textStyle(under->textStyle).color, QColor(192, 0, 0));
    const RVItem *web = findText(doc, QStringLiteral("web"));
    QVERIFY(doc.style().isJump(web->textStyle));
    QCOMPARE(web->tag, QStringLiteral("https://www.example.cz/stranka"));
    const RVItem *marked = findText(doc, QStringLiteral("Odkaz:"));
    QVERIFY(marked->checkpoint);
    QCOMPARE(marked->checkpoint->name, QStringLiteral("Kapitola"));
    const RVTable *table = firstTable(doc);
    QVERIFY(table);
    QCOMPARE(table->rows, 2);
    QCOMPARE(table->cols, 3);
    // The first column's two rows are merged, so its lower cell is covered; in the second row the
    // last two cells are merged into one.
    QCOMPARE(table->cell(0, 0).rowSpan, 2);
    QVERIFY(table->cell(1, 0).isCovered());
    QCOMPARE(table->cell(1, 1).colSpan, 2);
    QCOMPARE(table->cell(1, 1).items.value(0).text, QStringLiteral("Široka buňka"));
    QVERIFY(findText(doc, QStringLiteral("Konec dokumentu.")));
}

// Tab stops written as "position+alignment" (l, c, r, d), in order.
static QString tabsText(const QList<RVTabStop> &tabs)
{
    QStringList out;
    for (const RVTabStop &t : tabs)
        out << QString::number(t.position) + QChar("lcrd"[t.align]);
    return out.join(' ');
}

void TestRichViewRtf::tabStops_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("tabs");
    // The tab stops our own writer puts out must come through the visible RTF too.
    QByteArray visible = visibleOnly(RVRtfWriter::write(richFixtureDocument()));
    QTest::newRow("our own, visible part only") << visible << "1000l 2000c 3000r 4000d";
    // Wraps the control words in a paragraph whose text is "Styled", the item that tabStops looks
    // up.
    auto para = [](const QByteArray &words) { return "{\\rtf1\\ansi\\pard" + words + " Styled \\par}"; };
    // An alignment word applies only to the next \tx; 720 has none, so it is left-aligned.
    QTest::newRow("each alignment") << para("\\tx720\\tqc\\tx1440\\tqr\\tx2160\\tqdec\\tx2880")
                                    << "720l 1440c 2160r 2880d";
    // The right alignment given before the bar tab does not carry over to the stop at 900.
    QTest::newRow("bar tab left out") << para("\\tqr\\tb500\\tx900") << "900l";
    // The result is sorted, the repeated 3000 is kept once, and -20 and 99999999 are dropped.
    QTest::newRow("out of order, twice, negative, far away")
        << para("\\tx3000\\tqc\\tx1000\\tx3000\\tx-20\\tx99999999") << "1000c 3000l";
    QByteArray many;
    for (int i = 1; i <= 500; ++i)
        many += "\\tx" + QByteArray::number(i * 10);
    // Only the first RVTabStop::kMaxCount stops are kept, in order: 10l 20l and so on.
    QTest::newRow("500 stops") << para(many) << [] {
        QStringList first;
        for (int i = 1; i <= RVTabStop::kMaxCount; ++i)
            first << QString::number(i * 10) + 'l';
        return first.join(' ');
    }();
    // \pard resets paragraph properties, so the second paragraph has no tab stops.
    QTest::newRow("pard forgets them") << QByteArray("{\\rtf1\\ansi\\pard\\tx700 a\\par\\pard Styled \\par}") << "";
}

void TestRichViewRtf::tabStops()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, tabs);
    RVDocument doc;
    QString error;
    QVERIFY2(RVRtfReader::read(rtf, doc, &error), qPrintable(error));
    const RVItem *styled = findText(doc, QStringLiteral("Styled"));
    QVERIFY(styled);
    QCOMPARE(tabsText(doc.style().paraStyle(styled->paraNo).tabs), tabs);
}

void TestRichViewRtf::badFiles_giveAClearError_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("words");
    const QByteArray good = RVRtfWriter::write(fixtureDocument());
    QTest::newRow("empty") << QByteArray() << "not an RTF";
    QTest::newRow("plain text") << QByteArray("Hello world") << "not an RTF";
    // Half of a valid file, or one that lacks its last brace, must be reported as incomplete.
    QTest::newRow("truncated") << good.left(good.size() / 2) << "incomplete";
    QTest::newRow("last brace missing") << good.left(good.lastIndexOf('}')) << "incomplete";
    // An empty expected message means that the read must succeed.
    QTest::newRow("extra closing") << QByteArray("{\\rtf1 a}}") << QString();
    // Groups nested beyond the limit are left out (the user is told), the rest is read.
    QTest::newRow("deep nesting, never closed") << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') << "incomplete";
    // With every group closed, nesting beyond the limit no longer makes the file incomplete.
    QTest::newRow("deep nesting, closed")
        << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + QByteArray(100000, '}') + "}" << QString();
}

void TestRichViewRtf::badFiles_giveAClearError()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, words);
    RVDocument doc;
    QString error;
    const bool ok = RVRtfReader::read(input, doc, &error);
    if (words.isEmpty()) {
        QVERIFY(ok); // text after the document's last brace is not part of it
        return;
    }
    QVERIFY(!ok);
    // The message must contain the expected words.
    QVERIFY2(error.contains(words), qPrintable(error));
}

void TestRichViewRtf::oversizedValues_openEditable_data()
{
    QTest::addColumn<QByteArray>("words");
    // The fixture picture as hex text, the form in which a \pict group carries it.
    const QByteArray png = fixtureJpeg().toHex();
    QTest::newRow("font size") << QByteArray("\\fs99999 big");
    QTest::newRow("indents and spacing") << QByteArray("\\li99999999\\fi-99999999\\sb99999999\\sa-5\\sl-99999 far");
    QTest::newRow("paper and margins") << QByteArray("\\paperw99999999\\paperh10\\margl-500\\margr99999 page");
    QTest::newRow("picture size") << QByteArray("{\\pict\\jpegblip\\picwgoal99999999\\pichgoal99999999\\picscalex900 ") + png + "}";
    QTest::newRow("cell padding and border") << QByteArray("\\trowd\\trgaph999999\\clbrdrt\\brdrs\\brdrw99999\\cellx2000\\pard\\intbl c\\cell\\row");
    // The list level asked for lies far beyond the single level the list defines.
    QTest::newRow("list level") << QByteArray("{\\*\\listtable{\\list{\\listlevel\\levelnfc0}\\listid7}}{\\listoverridetable{\\listoverride\\listid7\\ls1}}\\ls1\\ilvl99 item");
}

// Whatever a file declares is cut to the model's limits as it is read, so the
// stored body of an opened file loads whole again and stays editable.
void TestRichViewRtf::oversizedValues_openEditable()
{
    QFETCH(QByteArray, words);
    RVDocument doc;
    QString error;
    // Each row's control words are put into a single paragraph of a minimal file.
    QVERIFY2(RVRtfReader::read("{\\rtf1\\ansi\\pard " + words + "\\par}", doc, &error), qPrintable(error));
    QVERIFY(!doc.isEmpty());
    RVDocument again;
    // Starts at NotABody, so the compare below fails unless loadBody reports Loaded.
    RVBodyFormat::LoadStatus status = RVBodyFormat::LoadStatus::NotABody;
    QVERIFY(again.loadBody(doc.saveBody(), &status));
    QCOMPARE(status, RVBodyFormat::LoadStatus::Loaded);
    // A body saved from the read document must load back to identical bytes.
    QCOMPARE(again.saveBody(), doc.saveBody());
}

// A picture the model cannot show is named where it stood, not dropped unseen;
// with a PNG beside it (\\shppict) the PNG is taken and the copy skipped.
void TestRichViewRtf::metafile_leavesANamedPlaceholder()
{
    RVDocument doc;
    // Placeholder text naming the format must stand where the metafile was.
    QVERIFY(RVRtfReader::read("{\\rtf1\\ansi\\pard a {\\pict\\wmetafile8\\picw10\\pich10 0102030405} b\\par}", doc));
    QVERIFY2(doc.plainText().contains(QStringLiteral("WMF")), qPrintable(doc.plainText()));
    const QByteArray png = [] {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toHex();
    }();
    RVDocument both;
    // The PNG sits in \shppict, and a metafile copy of the picture follows in \nonshppict.
    QVERIFY(RVRtfReader::read("{\\rtf1\\ansi\\pard a {\\*\\shppict{\\pict\\pngblip " + png
                                  + "}}{\\nonshppict{\\pict\\wmetafile8 0102}} b\\par}",
                              both));
    int pictures = 0;
    for (const RVItem &it : both.items())
        pictures += it.picture != nullptr;
    // Exactly one picture item and no placeholder: the PNG is used and the metafile copy is
    // skipped.
    QCOMPARE(pictures, 1);
    QVERIFY(!both.plainText().contains(QStringLiteral("WMF")));
}

QTEST_MAIN(TestRichViewRtf)
// Override numbers far apart (as hostile files choose them) keep their own lists.
void TestRichViewRtf::listOverrideNumbers_neverMixTheirLists()
{
    // List 1 must come out decimal and list 2 as bullets, as the final compare expects; the
    // override numbers are 1 and 268435457.
    const QByteArray rtf = R"({\rtf1\ansi{\*\listtable
{\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}{\levelnumbers\'01;}}\listid1}
{\list{\listlevel\levelnfc23{\leveltext\'01\u8226\'95;}{\levelnumbers;}}\listid2}}
{\*\listoverridetable{\listoverride\listid1\ls1}{\listoverride\listid2\ls268435457}}
\pard\ls1 Cislo\par
\pard\ls268435457 Odrazka\par
})";
    RVDocument doc;
    QString error;
    QVERIFY2(RVRtfReader::read(rtf, doc, &error), qPrintable(error));
    QList<RVListStyle::Kind> kinds;
    // Each top-level item's paragraph must belong to a list, and the list kinds must come in
    // document order.
    for (const RVItem &it : doc.items()) {
        const RVParaStyle &p = doc.style().paraStyle(it.paraNo);
        QVERIFY(p.listNo >= 0);
        kinds << doc.style().listStyles()[p.listNo].kind;
    }
    QCOMPARE(kinds, (QList<RVListStyle::Kind>{RVListStyle::Decimal, RVListStyle::Bullet}));
}

// Cells whose text runs upwards or downwards (as Writer and Word write them)
// come in turned on their side, and go out so again; RTF has no half turn.
void TestRichViewRtf::cellTextDirection_readAndWritten()
{
    // Three cells whose text runs bottom to top, top to bottom, and left to right.
    const QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cltxbtlr\\cellx1000\\cltxtbrl\\cellx2000"
                         "\\cltxlrtb\\cellx6000\\pard\\intbl Up\\cell Down\\cell Across\\cell\\row\\pard\\par}");
    RVDocument doc;
    QString error;
    QVERIFY2(RVRtfReader::read(rtf, doc, &error), qPrintable(error));
    const RVTable *table = firstTable(doc);
    QVERIFY(table);
    // Upwards reads as 90, downwards as 270 and across as 0.
    QCOMPARE(table->cell(0, 0).rotation, 90);
    QCOMPARE(table->cell(0, 1).rotation, 270);
    QCOMPARE(table->cell(0, 2).rotation, 0);

    // The copy keeps the document's styles; its items are replaced by one table whose third cell
    // is turned 180.
    RVDocument turned = doc;
    RVTable all = *table;
    all.cells[2].rotation = 180;
    turned.items().clear();
    turned.addTable(all);
    RVDocument back;
    QVERIFY(RVRtfReader::read(visibleOnly(RVRtfWriter::write(turned)), back));
    QVERIFY(firstTable(back));
    QCOMPARE(firstTable(back)->cell(0, 0).rotation, 90);
    QCOMPARE(firstTable(back)->cell(0, 1).rotation, 270);
    // The half turn is written as no turn and reads back as 0.
    QCOMPARE(firstTable(back)->cell(0, 2).rotation, 0);
}

// \cellx is where a cell ends, gaps (\trgaph on each side) included, as Writer
// and Word read it: the text is narrower by them, and the view, which adds the
// padding, shows the column as wide as the file says.
void TestRichViewRtf::cellEdges_holdTheGapsBesideTheText()
{
    const QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\trgaph150\\cellx3000\\cellx6000"
                         "\\pard\\intbl a\\cell b\\cell\\row\\pard\\par}");
    RVDocument doc;
    QVERIFY(RVRtfReader::read(rtf, doc));
    const RVTable *table = firstTable(doc);
    QVERIFY(table);
    // 150 twips at 15 twips per pixel give 10 pixels of padding on each side.
    QCOMPARE(table->cellPadding, 10); // 150 twips
    // \cellx3000 ends the first cell at 200 pixels, and 10 pixels of gap on each side leave 180
    // for text; the second cell, from 3000 to 6000, is also 200 - 20 = 180.
    QCOMPARE(table->cell(0, 0).bestWidth, 200 - 2 * 10);
    QCOMPARE(table->cell(0, 1).bestWidth, 200 - 2 * 10);
    const QByteArray written = visibleOnly(RVRtfWriter::write(doc));
    // Writing adds the gaps back, so the cell edges come out as they were read.
    QVERIFY2(written.contains("\\cellx3000") && written.contains("\\cellx6000"), written.constData());

    // No room for text (a repeated edge, gaps wider than the cell): the width
    // is left to the layout, never fixed at a pixel.
    const QByteArray narrow("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\trgaph1500\\cellx1000\\cellx1000\\cellx2000"
                            "\\pard\\intbl a\\cell b\\cell c\\cell\\row\\pard\\par}");
    RVDocument squeezed;
    QVERIFY(RVRtfReader::read(narrow, squeezed));
    const RVTable *cramped = firstTable(squeezed);
    QVERIFY(cramped);
    // Gaps of 1500 twips (100 pixels) on each side exceed every cell, which are 1000, 0 and 1000
    // twips wide, so every width is left at 0.
    for (int col = 0; col < cramped->cols; ++col)
        QCOMPARE(cramped->cell(0, col).bestWidth, 0);
}

#include "tst_richview_rtf.moc"
