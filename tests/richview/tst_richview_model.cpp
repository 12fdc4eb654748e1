/*
 * Tests the document model without a window. It covers saving and loading bodies (round trips,
 * older bodies, rejected foreign or broken bytes), plain text, and `RVSearch` with its folded
 * matcher and UTF-8 sieve. It also covers the text-run scan of a saved body, checkpoints, the
 * bridge to and from a `QTextDocument`, style pruning, hyperlink styles, units, languages and data
 * paths. Many tests rely on the item layout of `fixtureDocument()`: checkpoints at items 0 and 5,
 * a picture at item 5 and a table at item 7. Search offsets count positions from 1, so "Title"
 * alone in an item spans 1-6.
 */
#include "platform/Utf8Text.h"
#include "platform/VelmarError.h"
#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVSearch.h"
#include "platform/richview/RVTextBridge.h"
#include "platform/richview/RVUnits.h"
#include "tests/richview/RichViewFixture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

class TestRichViewModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bodyRoundTrip_sameBytesAndModel();
    void bodyRoundTrip_textsStartingWithU_FEFF();
    void richBody_roundTripsThroughBodyAndView();
    void olderBody_loadsWithDefaults();
    void bodyFromOtherPrograms_loadsEmpty_data();
    void bodyFromOtherPrograms_loadsEmpty();
    void plainText_data();
    void plainText();
    void plainText_fixture();
    void search_data();
    void search();
    void search_continuesAfterEachHit();
    void searchContext_data();
    void searchContext();
    void search_acrossItems_data();
    void search_acrossItems();
    void search_ignoringCaseFindsWhatTheMatcherFinds_data();
    void search_ignoringCaseFindsWhatTheMatcherFinds();
    void search_foldedMatcherAgreesWithQStringMatcher();
    void search_utf8SieveNeverHidesAHit_data();
    void search_utf8SieveNeverHidesAHit();
    void search_utf8SieveOverRandomTexts();
    void bodyTextRuns_areTheTextsASearchWalks_data();
    void bodyTextRuns_areTheTextsASearchWalks();
    void bodyTextRuns_cutOrForeignBodies();
    void checkpoints_createRenameFindRemove();
    void numbering_sameInTwoDocumentsOfOneBody();
    void bridge_readsBackWhatItShows();
    void deleteUnusedStyles_keepsBaseAndRenumbers();
    void hyperlinkStyle_foundOrAddedOnce();
    void units_data();
    void units();
    void language_switchAndError();
    void path_toStringAndBack();
};

void TestRichViewModel::bodyRoundTrip_sameBytesAndModel()
{
    const RVDocument doc = fixtureDocument();
    // The body is saved once; the same bytes must come back both after a load and from saving the
    // original again.
    const QByteArray body = doc.saveBody();
    RVDocument loaded;
    QVERIFY(loaded.loadBody(body));
    QCOMPARE(loaded.saveBody(), body);
    QVERIFY(loaded == doc);
    // The picture's stored bytes survive unchanged, and a checkpoint inside a table cell is kept
    // too.
    QCOMPARE(loaded.item(5)->picture->data, fixtureJpeg());
    QCOMPARE(loaded.pageSetup(), doc.pageSetup());
    QCOMPARE(loaded.style(), doc.style());
    QCOMPARE(loaded.item(7)->table->cell(1, 1).items[0].checkpoint->name, QString("InCell"));
    QCOMPARE(loaded.item(7)->styleNo(), int(rvsTable));
    // Deterministic: saving again gives the same bytes.
    QCOMPARE(doc.saveBody(), body);
}

// U+FEFF at the start of a text is a character of it (pasted with a text
// from a file, say), not a byte order mark: it stays through a save and a load.
void TestRichViewModel::bodyRoundTrip_textsStartingWithU_FEFF()
{
    const QString mark(QChar(0xFEFF));
    RVDocument doc;
    // The fourth argument is the item's tag, read back by `itemTag`.
    doc.addText(mark + QStringLiteral("first"), 0, 0, mark + QStringLiteral("tag"));
    // A text made of the mark alone is the hardest case: nothing else is in the item.
    doc.addText(mark, 1);
    doc.addText(mark + mark + QStringLiteral("third"), 0, 0);
    RVDocument loaded;
    QVERIFY(loaded.loadBody(doc.saveBody()));
    QCOMPARE(loaded.itemText(0), mark + QStringLiteral("first"));
    QCOMPARE(loaded.itemTag(0), mark + QStringLiteral("tag"));
    QCOMPARE(loaded.itemText(1), mark);
    QCOMPARE(loaded.itemText(2), mark + mark + QStringLiteral("third"));
    QVERIFY(loaded == doc);
}

void TestRichViewModel::richBody_roundTripsThroughBodyAndView()
{
    const RVDocument doc = richFixtureDocument();
    const QByteArray body = doc.saveBody();
    RVDocument loaded;
    QVERIFY(loaded.loadBody(body));
    QVERIFY(loaded == doc);
    QCOMPARE(loaded.saveBody(), body);

    QTextDocument text;
    RVTextBridge::PictureStore pictures;
    RVTextBridge::Context ctx;
    ctx.pictures = &pictures;
    RVItemMap map;
    // `build` fills the text document and the item map from the model. `read` uses that same map
    // to turn the text document back into items, which must equal the originals and save to the
    // same bytes.
    RVTextBridge::build(loaded, &text, ctx, map);
    const RVDocument back = RVTextBridge::read(&text, loaded, ctx, map);
    for (int i = 0; i < doc.itemCount(); ++i)
        QVERIFY2(*back.item(i) == *doc.item(i), qPrintable(QString("item %1").arg(i)));
    QCOMPARE(back.saveBody(), body);
    // The list numbers both of its paragraphs, across the picture between them.
    const QTextBlock second = text.findBlock(map.find({})->at(3));
    QVERIFY(second.textList());
    QCOMPARE(second.textList()->itemNumber(second), 1);
    QCOMPARE(second.textList()->count(), 2);
}

// A body as the first version wrote it: one style each, a text item and a 1x1 table.
static QByteArray versionOneBody()
{
    // The body starts with the 8-byte magic and the two bytes that byte 8 begins, then holds three
    // chunks.
    QByteArray b("VMRVBODY");
    // `u32` appends the four bytes of the value in host byte order, and `str` writes a 32-bit
    // length followed by the bytes.
    auto u32 = [](QByteArray &o, quint32 v) { o.append(reinterpret_cast<const char *>(&v), 4); };
    auto str = [&](QByteArray &o, const QByteArray &s) { u32(o, quint32(s.size())); o.append(s); };
    // Each chunk is a four-character id, the payload's 32-bit size, then the payload.
    auto chunk = [&](const char *id, const QByteArray &payload) {
        b.append(id, 4);
        u32(b, quint32(payload.size()));
        b.append(payload);
    };
    b.append("\x01\x00", 2);
    QByteArray t;
    // The comma-joined calls only append fields in order; the values are not explained here.
    u32(t, 1), u32(t, 1), str(t, "Normal"), str(t, "Arial"), u32(t, 1000), t.append(char(1)), u32(t, 0xff000000u),
        u32(t, 0);
    chunk("TSTY", t);
    QByteArray p;
    u32(p, 1), u32(p, 1), str(p, "Left"), u32(p, 1);
    for (int i = 0; i < 5; ++i)
        u32(p, 0);
    chunk("PSTY", p);
    QByteArray items;
    u32(items, 2);
    items.append(char(0)).append(char(1)), u32(items, 0), u32(items, 0), str(items, "old text");
    items.append(char(4)).append(char(1)), u32(items, 0);
    for (int v : {1, 1, 2, 4, 50, 0})
        u32(items, quint32(v));
    u32(items, 1), items.append(char(0)).append(char(1)), u32(items, 0), u32(items, 0), str(items, "cell");
    chunk("ITEM", items);
    return b;
}

void TestRichViewModel::olderBody_loadsWithDefaults()
{
    RVDocument doc;
    QVERIFY(doc.loadBody(versionOneBody()));
    // Fields the first version lacks take defaults on load: normal vertical alignment, 100 line
    // spacing, no list, no tabs, border width 2, spans of 1 and all cell borders.
    QCOMPARE(doc.itemText(0), QString("old text"));
    QVERIFY(doc.style().textStyle(0).bold);
    QCOMPARE(doc.style().textStyle(0).vAlign, RVTextStyle::Normal);
    QCOMPARE(doc.style().paraStyle(0).lineSpacing, 100);
    QCOMPARE(doc.style().paraStyle(0).listNo, -1);
    QVERIFY(doc.style().paraStyle(0).tabs.isEmpty());
    const RVTable &t = *doc.item(1)->table;
    QCOMPARE(t.borderWidth, 2);
    QCOMPARE(t.cell(0, 0).rowSpan, 1);
    QCOMPARE(t.cell(0, 0).borders, quint8(rvcsAll));
    // The path {1, 0, 0} selects item 1's cell at row 0, column 0.
    QCOMPARE(doc.itemText(0, {{1, 0, 0}}), QString("cell"));
    // Saved again it is a body of the current version that loads to the same model.
    RVDocument again;
    // Saving writes the current version, and loading that gives a model equal to the one loaded
    // from the old bytes.
    QVERIFY(again.loadBody(doc.saveBody()));
    QVERIFY(again == doc);
}

void TestRichViewModel::bodyFromOtherPrograms_loadsEmpty_data()
{
    QTest::addColumn<QByteArray>("body");
    // Every row must be refused by `loadBody`.
    const QByteArray valid = fixtureDocument().saveBody();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("Just some text\r\nof a document");
    QTest::newRow("rtf") << QByteArray("{\\rtf1\\ansi Hello}");
    QTest::newRow("magic only") << QByteArray("VMRVBODY");
    QTest::newRow("cut before the items") << valid.left(valid.indexOf("ITEM"));
    QByteArray newer = valid;
    // Byte 8 is the version that follows the magic; 99 is newer than any version the loader knows.
    newer[8] = char(99);
    QTest::newRow("newer version") << newer;
    QByteArray hugeCount = valid;
    const qsizetype items = hugeCount.indexOf("ITEM");
    // The four bytes just after the "ITEM" id and its size are replaced with a very large count,
    // one the rest of the body cannot hold.
    hugeCount.replace(items + 8, 4, QByteArray("\xff\xff\xff\x7f", 4));
    QTest::newRow("item count past the end") << hugeCount;
    RVDocument overlapping;
    RVTable t(2, 2);
    // `saveBody` writes these inconsistent tables without complaint; only loading refuses them.
    t.cell(0, 0).rowSpan = 2; // (1, 0) is not marked as covered
    overlapping.addTable(t);
    QTest::newRow("merged cell over a cell of its own") << overlapping.saveBody();
    RVDocument outside;
    RVTable u(1, 1);
    u.cell(0, 0).colSpan = 3;
    outside.addTable(u);
    QTest::newRow("merged cell past the table") << outside.saveBody();
}

void TestRichViewModel::bodyFromOtherPrograms_loadsEmpty()
{
    QFETCH(QByteArray, body);
    RVDocument doc = fixtureDocument();
    const RVStyle styleBefore = doc.style();
    const RVPageSetup pageBefore = doc.pageSetup();
    // A refused load leaves the document empty but keeps the style sheet and page setup it had
    // before.
    QVERIFY(!doc.loadBody(body));
    QVERIFY(doc.isEmpty());
    QCOMPARE(doc.style(), styleBefore);
    QCOMPARE(doc.pageSetup(), pageBefore);
    // An empty document's plain text is a single space, as in the "empty document" row.
    QCOMPARE(doc.plainText(), QString(" "));
}

void TestRichViewModel::plainText_data()
{
    QTest::addColumn<RVDocument>("doc");
    QTest::addColumn<QString>("expected");
    const QString dashes(80, '-'), equals(80, '=');

    // An empty document and one with a single empty paragraph both give one space.
    QTest::newRow("empty document") << RVDocument() << " ";
    RVDocument emptyPara;
    emptyPara.addText("", 0, 0);
    QTest::newRow("one empty paragraph") << emptyPara << " ";

    RVDocument paras;
    paras.addText("First", 0, 0);
    // A paragraph style of -1, or none given, continues the paragraph: items of one paragraph are
    // joined with nothing between them, and paragraphs are joined with CR LF.
    paras.addText(" continued", 4, -1, "1:2\\x");
    paras.addText("Second", 2, 1);
    QTest::newRow("paragraphs and continued items") << paras << "First continued\r\nSecond";

    RVDocument lines;
    // Line breaks inside a text, LF or CR LF, all come out as CR LF.
    lines.addText("a\nb\r\nc", 0, 0);
    QTest::newRow("text with line breaks") << lines << "a\r\nb\r\nc";

    RVDocument rules;
    rules.addText("above", 0, 0);
    rules.addBreak(1);
    rules.addBreak(2);
    rules.addText("below", 0, -1);
    // `addBreak(1)` is a line of 80 dashes and `addBreak(2)` a line of 80 equals signs; with no
    // argument it gives dashes.
    QTest::newRow("thin and thick rule") << rules << "above\r\n" + dashes + "\r\n" + equals + "\r\nbelow";

    RVDocument pictures;
    pictures.addText("before ", 0, 0);
    pictures.addBullet(3);
    pictures.addPicture(QImage(4, 4, QImage::Format_RGB32));
    pictures.addText("after", 0);
    QTest::newRow("pictures and bullets left out") << pictures << "before after";

    RVDocument table;
    table.addText("Head", 0, 0);
    RVTable t(1, 3);
    RVItem x;
    x.text = "x";
    RVItem y;
    y.text = "y";
    t.cell(0, 0).items = {x};
    t.cell(0, 2).items = {y};
    table.addTable(t);
    table.addText("Tail", 0, 0);
    // Each non-empty cell gives one line, and the empty middle cell gives none.
    QTest::newRow("table cells, one per line") << table << "Head\r\nx\r\ny\r\nTail";

    RVDocument onlyRule;
    onlyRule.addBreak();
    QTest::newRow("only a rule") << onlyRule << dashes;
}

void TestRichViewModel::plainText()
{
    QFETCH(RVDocument, doc);
    QFETCH(QString, expected);
    QCOMPARE(doc.plainText(), expected);
}

void TestRichViewModel::plainText_fixture()
{
    // The link item's text follows "words." directly because it is in the same paragraph; a thick
    // rule gives the line of equals signs.
    const QString expected = "Title\r\nPlain paragraph with words.link\r\nFolder\r\n\r\n" + QString(80, '=')
        + "\r\nCell alphago\r\nbeta cell\r\n\r\nLast words here";
    QCOMPARE(fixtureDocument().plainText(), expected);
}

using Hits = QStringList; // "path|item:start-end"

static QString describe(const RVSelection &s)
{
    // Top-level hits have an empty path, so they read as "|item:start-end".
    return QStringLiteral("%1|%2:%3-%4").arg(RVPath::toString(s.path)).arg(s.startItem).arg(s.startOffs).arg(s.endOffs);
}

void TestRichViewModel::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<Hits>("expected");
    // Cell hits carry their path as "item.row.column", for example "7.0.0" for item 7, row 0,
    // column 0.
    QTest::newRow("any case") << "words" << false << false << Hits{"|1:22-27", "|9:6-11"};
    QTest::newRow("match case") << "Words" << true << false << Hits{};
    QTest::newRow("match case hit") << "Title" << true << false << Hits{"|0:1-6"};
    QTest::newRow("part of a word") << "ell" << false << false << Hits{"7.0.0|0:2-5", "7.1.1|0:7-10"};
    QTest::newRow("whole word rejects parts") << "ell" << false << true << Hits{};
    QTest::newRow("whole word in cell") << "cell" << false << true << Hits{"7.0.0|0:1-5", "7.1.1|0:6-10"};
    QTest::newRow("whole word at item start and end") << "here" << false << true << Hits{"|9:12-16"};
    // As a whole word, "a" appears nowhere in the fixture.
    QTest::newRow("two hits in one item") << "a" << false << true << Hits{};
    QTest::newRow("several in one item") << "r" << false << false
                                          << Hits{"|1:9-10", "|1:12-13", "|1:24-25", "|4:6-7", "|9:8-9", "|9:14-15"};
    QTest::newRow("link text") << "LINK" << false << false << Hits{"|2:1-5"};
    QTest::newRow("empty text finds nothing") << "" << false << false << Hits{};
    QTest::newRow("not across items") << "wordslink" << false << false << Hits{};
}

void TestRichViewModel::search()
{
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(Hits, expected);
    const RVDocument doc = fixtureDocument();
    Hits got;
    // The two options are match case and whole word, in that order.
    for (const RVSelection &s : RVSearch(text, {matchCase, wholeWord}).findAll(doc))
        got.append(describe(s));
    QCOMPARE(got, expected);
}

void TestRichViewModel::search_continuesAfterEachHit()
{
    const RVDocument doc = fixtureDocument();
    const RVSearch search("r", {});
    Hits stepped;
    // `findNext` without a hit starts at the beginning; with a hit it continues after that hit.
    // Stepping until nothing is found must visit the same six hits as `findAll`.
    std::optional<RVSelection> hit = search.findNext(doc);
    while (hit) {
        stepped.append(describe(*hit));
        QCOMPARE(RVSearch::selectedText(doc, *hit).toLower(), QString("r"));
        hit = search.findNext(doc, *hit);
    }
    Hits all;
    for (const RVSelection &s : search.findAll(doc))
        all.append(describe(s));
    QCOMPARE(stepped, all);
    QCOMPARE(stepped.size(), 6);
}

// "Hello " + bold "World" + " and " + link "more" + " text" | "World peace"
static RVDocument mixedParagraphs()
{
    // Items 0 to 4 form one paragraph and item 5 starts the second, so a search may cross items 0
    // to 4 but never reach item 5.
    RVDocument doc;
    doc.addText("Hello ", 0, 0);
    doc.addText("World", 1);
    doc.addText(" and ", 0);
    doc.addText("more", 4, -1, "1:3\\x");
    doc.addText(" text", 0);
    doc.addText("World peace", 0, 0);
    return doc;
}

static QString span(const RVSelection &s)
{
    // Unlike `describe`, the span names both the start item and the end item.
    return QStringLiteral("%1:%2-%3:%4").arg(s.startItem).arg(s.startOffs).arg(s.endItem).arg(s.endOffs);
}

void TestRichViewModel::search_acrossItems_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<Hits>("expected");
    // "Hello World" runs from item 0 at offset 1 to the end of "World" in item 1, where offset 6
    // follows its fifth letter.
    QTest::newRow("over a style change") << "Hello World" << false << Hits{"0:1-1:6"};
    QTest::newRow("whole words over it") << "hello world" << true << Hits{"0:1-1:6"};
    QTest::newRow("over a link, three items") << "world and more text" << false << Hits{"1:1-4:6"};
    QTest::newRow("ends at an item's end") << "lo World" << false << Hits{"0:4-1:6"};
    // Word boundaries are judged across items: "orld" has the "W" of item 1 before it, so it is no
    // whole word.
    QTest::newRow("a word cut by items is not whole") << "orld and" << true << Hits{};
    QTest::newRow("never over a paragraph") << "text World" << false << Hits{};
    QTest::newRow("inside one item still") << "peace" << false << Hits{"5:7-5:12"};
}

void TestRichViewModel::search_acrossItems()
{
    QFETCH(QString, text);
    QFETCH(bool, wholeWord);
    QFETCH(Hits, expected);
    const RVDocument doc = mixedParagraphs();
    const RVSearch search(text, {false, wholeWord});
    Hits all, stepped;
    for (const RVSelection &s : search.findAll(doc)) {
        all.append(span(s));
        // The text selected by a hit spanning several items reads as the pattern, ignoring case.
        QCOMPARE(RVSearch::selectedText(doc, s).toLower(), text.toLower());
    }
    for (auto hit = search.findNext(doc); hit; hit = search.findNext(doc, *hit))
        stepped.append(span(*hit));
    QCOMPARE(all, expected);
    QCOMPARE(stepped, expected);
}

void TestRichViewModel::search_ignoringCaseFindsWhatTheMatcherFinds_data()
{
    QTest::addColumn<QStringList>("items"); // one paragraph; "|" starts a new one
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<int>("hits");
    // Each string is one item; a "|" inside one ends a paragraph, and the part after it starts the
    // next.
    const QStringList czech{"Žluťoučký KŮŇ úpěl ", "ďábelské ÓDY; ", "ŘEŘICHA, řeřicha, Řeřicha"};
    QTest::newRow("Czech, mixed case") << czech << "žluťoučký kůň" << false << 1;
    QTest::newRow("Czech, every case") << czech << "řeřicha" << true << 3;
    QTest::newRow("Czech, over a style change") << czech << "kůň ÚPĚL ĎÁBELSKÉ" << false << 1;
    const QStringList slovak{"Ľúbostné ", "ĽÚBOSTNÉ", " ľúbostné|Ôsmy ", "ÄŽ po Ŕ a Ĺ"};
    QTest::newRow("Slovak, mixed case") << slovak << "ľúbostné" << false << 3;
    QTest::newRow("Slovak, whole word over items") << slovak << "Ľúbostné ľúbostné" << true << 1;
    QTest::newRow("Slovak, letters") << slovak << "äž po ŕ a ĺ" << false << 1;
    QTest::newRow("never over a paragraph") << slovak << "ľúbostné ôsmy" << false << 0;
    // Letters whose folding is not simply the lower case: as a compare ignoring case sees them.
    const QStringList special{"Straße STRASSE straẞe ", "ſ S s K K k ", "ΣΟΦΟΣ σοφος σοφοσ ", "İi Iı 𐐀𐐨 ﬀ"};
    QTest::newRow("sharp s") << special << "straße" << false << 2;
    QTest::newRow("long s") << special << "s" << true << 3;
    QTest::newRow("Kelvin sign") << special << "k" << true << 3;
    QTest::newRow("final sigma") << special << "σοφοσ" << false << 3;
    QTest::newRow("dotted capital I") << special << "i" << false << 2;
    QTest::newRow("outside the first plane") << special << "𐐨" << false << 2;
    QTest::newRow("ligature") << special << "ff" << false << 0;
}

void TestRichViewModel::search_ignoringCaseFindsWhatTheMatcherFinds()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QFETCH(bool, wholeWord);
    QFETCH(int, hits);
    RVDocument doc;
    QStringList paragraphs; // as a search sees them: the items of each joined
    int style = 0;
    for (const QString &item : items) {
        const QStringList parts = item.split('|');
        for (int k = 0; k < parts.size(); ++k) {
            // The first part of an item string continues the paragraph before it, unless there is
            // none yet. Every later part starts a new paragraph.
            if (k > 0 || paragraphs.isEmpty()) {
                doc.addText(parts[k], style, 0);
                paragraphs.append(parts[k]);
            } else {
                doc.addText(parts[k], style);
                paragraphs.last() += parts[k];
            }
            // Alternating styles 0 and 1 makes every item boundary a style change.
            style = 1 - style; // each item in another style than the one before
        }
    }
    // Where each item begins: its paragraph and the offset in it.
    QList<QPair<int, int>> itemStart;
    // For each item, this records the paragraph it is in and the index of its first character in
    // that paragraph's joined text.
    int paragraph = -1, offset = 0;
    for (const RVItem &item : doc.items()) {
        if (item.newPara || paragraph < 0) {
            ++paragraph;
            offset = 0;
        }
        itemStart.append({paragraph, offset});
        offset += int(item.text.size());
    }
    const auto place = [&](int item, int offs) {
        // This turns a search place, an item and an offset from 1, into "paragraph:index" from 0.
        // Item 1 of the Czech rows starts at index 19, so a hit at its offset 1 reads "0:19".
        return QStringLiteral("%1:%2").arg(itemStart[item].first).arg(itemStart[item].second + offs - 1);
    };
    // What a matcher ignoring case at every compare finds, hit after hit.
    Hits expected;
    const QStringMatcher matcher(text, Qt::CaseInsensitive);
    const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == '_'; };
    for (int p = 0; p < paragraphs.size(); ++p) {
        const QString &t = paragraphs[p];
        for (qsizetype at = matcher.indexIn(t, 0); at >= 0;) {
            const qsizetype end = at + text.size();
            // A rejected place lets the search go on from the next character, so overlapping
            // candidates are tried. An accepted hit continues after its end, so hits never
            // overlap.
            if (wholeWord && ((at > 0 && wordChar(t[at - 1])) || (end < t.size() && wordChar(t[end])))) {
                at = matcher.indexIn(t, at + 1);
                continue;
            }
            expected.append(QStringLiteral("%1:%2").arg(p).arg(at));
            at = matcher.indexIn(t, end);
        }
    }
    const RVSearch search(text, {false, wholeWord});
    Hits all, stepped;
    for (const RVSelection &s : search.findAll(doc))
        all.append(place(s.startItem, s.startOffs));
    for (auto hit = search.findNext(doc); hit; hit = search.findNext(doc, *hit))
        stepped.append(place(hit->startItem, hit->startOffs));
    QCOMPARE(all, expected);
    QCOMPARE(stepped, expected);
    QCOMPARE(int(all.size()), hits);
}

// Texts and patterns drawn from letters whose folding is tricky, surrogate
// pairs and lone surrogates among them: every place found from every start
// is the one QStringMatcher finds ignoring case.
void TestRichViewModel::search_foldedMatcherAgreesWithQStringMatcher()
{
    // The letters include lone surrogates, which next to each other can form a pair, and letters
    // whose case folding differs from lower case.
    const QStringList letters{"a", "A", "á", "Á", "ß", "ẞ", "K", "k", "σ", "ς", "Σ", "𐐀", "𐐨", QString(QChar(0xD801)),
                              QString(QChar(0xDC00)), "Ř", "ř", " ", "ǅ", "ǆ", "Ǆ", "İ", "i"};
    // A fixed seed keeps every run drawing the same texts; `next(n)` takes the bits from bit 16
    // up, modulo n.
    quint32 seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };
    const auto draw = [&](int length) {
        QString out;
        for (int i = 0; i < length; ++i)
            out += letters[next(int(letters.size()))];
        return out;
    };
    for (int round = 0; round < 400; ++round) {
        const QString text = draw(5 + next(60));
        // Half of the patterns are cut from the text, so there is something to find.
        QString pattern = draw(1 + next(4));
        if (round % 2 == 0 && text.size() > 2) {
            // On even rounds the pattern is cut from the text. It starts at an index from 0 to
            // size - 2 and is 1 to min(5, size - at) characters long, so at least one hit exists.
            const int at = next(int(text.size()) - 1);
            pattern = text.mid(at, 1 + next(std::min<int>(5, int(text.size()) - at)));
        }
        const QStringMatcher reference(pattern, Qt::CaseInsensitive);
        const RVFoldedMatcher folded(pattern);
        // Every start up to the text's size is compared, including the end, where both matchers
        // must report no hit.
        for (qsizetype from = 0; from <= text.size(); ++from)
            QVERIFY2(folded.indexIn(text, from) == reference.indexIn(text, from),
                     qPrintable(QStringLiteral("round %1, from %2").arg(round).arg(from)));
    }
}

void TestRichViewModel::search_utf8SieveNeverHidesAHit_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<bool>("mayHold");
    // `mayHold` may say yes without a hit: "Czech, found" holds only "OBCI", and in the last rows
    // the sieve cannot tell. When it says no, the folded matcher must find nothing in the decoded
    // text, which is checked below.
    QTest::newRow("the same") << "Dokument 4242" << QByteArray("v Dokument 4242.") << true;
    QTest::newRow("other case") << "Dokument 4242" << QByteArray("DOKUMENT 4242") << true;
    QTest::newRow("missing") << "Dokument 4242" << QByteArray("Dokument 4243") << false;
    QTest::newRow("Kelvin sign for k") << "Dokument 4242" << QByteArray("DO\u212Aument 4242") << true;
    QTest::newRow("long s for s") << "Tests" << QByteArray("TE\u017FT") << true;
    QTest::newRow("long s: the rest missing") << "Testsxyz" << QByteArray("TE\u017FTxy") << false;
    QTest::newRow("Czech letters end a stretch") << "řeřicha" << QByteArray("ŘEŘICHA") << true;
    QTest::newRow("Czech, found") << "Zákon o obcích" << QByteArray("ZÁKON O OBCI") << true;
    QTest::newRow("Czech, missing") << "Zákon o obcích" << QByteArray("Zákon o městech") << false;
    QTest::newRow("no stretch long enough") << "kůň" << QByteArray("nothing") << true;
    // A low surrogate folded by its whole character may compare as ASCII.
    QTest::newRow("outside the first plane") << "abc" << QByteArray("x\U00010061bc") << true;
    QTest::newRow("bytes that are no UTF-8") << "abc" << QByteArray("\xff") << true;
}

void TestRichViewModel::search_utf8SieveNeverHidesAHit()
{
    QFETCH(QString, pattern);
    QFETCH(QByteArray, utf8);
    QFETCH(bool, mayHold);
    QCOMPARE(RVUtf8Sieve(pattern).mayHold(utf8), mayHold);
    if (!mayHold)
        QCOMPARE(RVFoldedMatcher(pattern).indexIn(Utf8Text::Decode(utf8), 0), -1);
}

// Texts drawn from ASCII, letters that fold into ASCII, Czech, characters
// outside the first plane (among them one whose low surrogate folds to an
// ASCII letter) and bytes that are no UTF-8: where the sieve says no, the
// search finds nothing, with or without case.
void TestRichViewModel::search_utf8SieveOverRandomTexts()
{
    // The first ten pieces are ASCII or letters that fold into it; the rest are other characters
    // and byte sequences that may break UTF-8.
    const QList<QByteArray> pieces{"a", "B", "c", "k", "K", "s", "S", " ", "4", "\u212A", "\u017F", "ř", "Ř",
                                   "\U00010061", "\U00010400", "\xC3", "\xF0\x90", "\xEF\xBB\xBF", "\x80"};
    quint32 seed = 777;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };
    int said = 0;
    for (int round = 0; round < 6000; ++round) {
        QByteArray text, pattern;
        for (int i = 0, n = 2 + next(12); i < n; ++i)
            text += pieces[next(int(pieces.size()))];
        for (int i = 0, n = 3 + next(4); i < n; ++i)
            pattern += pieces[next(10)]; // ASCII and the letters that fold into it
        if (round % 3 == 0 && text.size() > 4) // cut from the text: there is something to find
            pattern = text.mid(next(int(text.size()) - 3), 3 + next(3));
        const QString decoded = Utf8Text::Decode(text);
        const QString word = QString::fromUtf8(pattern);
        // Only rounds where the sieve says no are checked. In those, neither the folded matcher
        // nor an exact `indexOf` may find the pattern in the decoded text.
        if (RVUtf8Sieve(word).mayHold(text))
            continue;
        ++said;
        QVERIFY2(RVFoldedMatcher(word).indexIn(decoded, 0) < 0 && decoded.indexOf(word) < 0,
                 qPrintable(QStringLiteral("round %1").arg(round)));
    }
    // More than 100 rejections ensure the check above ran often enough to mean something.
    QVERIFY(said > 100); // the sieve had a say
}

void TestRichViewModel::searchContext_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("expectBefore");
    QTest::addColumn<int>("expectAfter");
    // Context is capped at 60 characters on each side and stops at the hit's item: "other item "
    // is never included. With 60 before and 61 after, both sides give 60.
    QTest::newRow("long both sides") << 100 << 100 << 60 << 60;
    QTest::newRow("short both sides") << 30 << 5 << 30 << 5;
    QTest::newRow("at the item edges") << 0 << 0 << 0 << 0;
    QTest::newRow("exactly 60") << 60 << 61 << 60 << 60;
}

void TestRichViewModel::searchContext()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(int, expectBefore);
    QFETCH(int, expectAfter);
    RVDocument doc;
    doc.addText("other item ", 0, 0);
    QString left, right;
    for (int i = 0; i < before; ++i)
        left += QChar('a' + i % 26);
    for (int i = 0; i < after; ++i)
        right += QChar('A' + i % 26);
    doc.addText(left + "#HIT#" + right, 0);
    // With no options the search ignores case, so "#hit#" finds "#HIT#".
    const auto hit = RVSearch("#hit#").findNext(doc);
    QVERIFY(hit);
    QCOMPARE(hit->startItem, 1);
    // Offsets count from 1, so the hit starts just after the `before` characters.
    QCOMPARE(hit->startOffs, before + 1);
    QCOMPARE(RVSearch::contextBefore(doc, *hit, 60), left.right(expectBefore));
    QCOMPARE(RVSearch::contextAfter(doc, *hit, 60), right.left(expectAfter));
    QCOMPARE(RVSearch::selectedText(doc, *hit), QString("#HIT#"));
    QCOMPARE(doc.offsBeforeItem(1), 1);
    // An item's last offset is its length plus 1: with 30 before and 5 after, 30 + 5 + 5 + 1 = 41.
    QCOMPARE(doc.offsAfterItem(1), int(left.size() + right.size()) + 6);
}

// "Hello " + bold "World" + link "more" + a footnote + " text", then a
// paragraph in a cell of a table nested in a cell.
static RVDocument runsOverEveryKind()
{
    RVDocument doc;
    doc.addText("Hello ", 0, 0);
    doc.addText("World", 1);
    doc.addText("more", 4, -1, "1:3\\x");
    doc.addNote(fixtureNote("In the note", false), 0);
    doc.addText(" text", 0);
    RVTable inner(1, 2);
    inner.cell(0, 1).items.append(RVItem{});
    inner.cell(0, 1).items.last().text = "Deep ";
    inner.cell(0, 1).items.append(RVItem{});
    inner.cell(0, 1).items.last().text = "inside";
    inner.cell(0, 1).items.last().newPara = false;
    RVDocument cell;
    cell.addText("Before", 0, 0);
    cell.addTable(inner);
    cell.addText("After", 0, 0);
    RVTable outer(2, 1);
    outer.cell(0, 0).items = cell.items();
    outer.cell(1, 0).items.append(RVItem{});
    outer.cell(1, 0).items.last().text = "Žluťoučký KŮŇ";
    doc.addTable(outer);
    doc.addText("", 0, 0);
    doc.addText("Last", 0, 0);
    doc.header().append(RVItem{});
    doc.header().last().text = "Head";
    return doc;
}

void TestRichViewModel::bodyTextRuns_areTheTextsASearchWalks_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QStringList>("runs");
    QTest::newRow("fixture: links, bullet, picture, cells")
        << 0 << QStringList{"Title", "Plain paragraph with words.link", "Folder", "Cell alphago", "beta cell",
                            "Last words here"};
    QTest::newRow("styles, notes, merged cells, header and footer")
        << 1 << QStringList{"Styled ", "numbered", "after", "Merged", "Up"};
    QTest::newRow("every kind, nested tables")
        << 2 << QStringList{"Hello Worldmore", " text", "Before", "Deep inside", "After", "Žluťoučký KŮŇ", "Last"};
}

void TestRichViewModel::bodyTextRuns_areTheTextsASearchWalks()
{
    QFETCH(int, which);
    QFETCH(QStringList, runs);
    const RVDocument doc = which == 0 ? fixtureDocument() : which == 1 ? richFixtureDocument() : runsOverEveryKind();
    const QByteArray body = doc.saveBody();
    RVBodyFormat::TextRuns scan;
    QStringList got;
    // The visitor returns whether the scan goes on, and it also checks that each run's bytes
    // decode as UTF-8 to its text. The scan returns true only when it walked the whole body.
    QVERIFY(scan.scan(body, [&got](const RVBodyFormat::TextRuns::Run &run) {
        got.append(run.text());
        return QString::fromUtf8(run.bytes()) == run.text(); // texts as stored
    }));
    QCOMPARE(got, runs);
    // Stopped by the visit: not whole.
    int seen = 0;
    // A visitor returning false on the second run stops the scan there, and the scan is then not
    // whole.
    QVERIFY(!scan.scan(body, [&seen](const RVBodyFormat::TextRuns::Run &) { return ++seen < 2; }));
    QCOMPARE(seen, 2);
    // Each run is a place the search finds in the loaded body.
    RVDocument loaded;
    QVERIFY(loaded.loadBody(body));
    for (const QString &run : runs)
        QVERIFY2(!RVSearch(run, {true, false}).findAll(loaded).isEmpty(), qPrintable(run));
}

// A body cut anywhere, foreign bytes, a newer version: never a crash, and
// "whole" only where the loaded items hold exactly the runs given.
void TestRichViewModel::bodyTextRuns_cutOrForeignBodies()
{
    const QByteArray body = runsOverEveryKind().saveBody();
    RVBodyFormat::TextRuns scan;
    const auto runsOf = [&scan](const QByteArray &bytes, bool *whole) {
        QStringList runs;
        *whole = scan.scan(bytes, [&runs](const RVBodyFormat::TextRuns::Run &run) {
            runs.append(run.text());
            return true;
        });
        return runs;
    };
    const qsizetype items = body.indexOf("ITEM");
    QVERIFY(items > 0);
    // Every prefix of the body is tried; no prefix loads as a whole document.
    for (qsizetype cut = 0; cut < body.size(); ++cut) {
        bool whole = false;
        const QStringList runs = runsOf(body.left(cut), &whole);
        RVDocument loaded;
        const bool loadedWhole = loaded.loadBody(body.left(cut));
        // Whole only where the cut leaves no item list: nothing to look
        // through and nothing loaded; inside the list only part of the
        // items load, and the scan says so.
        if (whole) {
            // A scan reports itself whole only when cut at or before the "ITEM" id, with no runs
            // and nothing loaded.
            QVERIFY(cut <= items);
            QVERIFY(runs.isEmpty());
            QVERIFY(loaded.items().isEmpty());
        }
        // Past the id and size of the item chunk, a cut body is never whole.
        if (cut > items + 8)
            QVERIFY2(!whole, qPrintable(QString::number(cut)));
        QVERIFY(!loadedWhole);
    }
    bool whole = false;
    // Foreign bytes, an empty body and a newer version all scan as whole, with no runs.
    QVERIFY(runsOf(QByteArray("{\\rtf1 Hello}"), &whole).isEmpty() && whole);
    QVERIFY(runsOf(QByteArray(), &whole).isEmpty() && whole);
    QByteArray newer = body;
    newer[8] = char(RVBodyFormat::kVersion + 1);
    QVERIFY(runsOf(newer, &whole).isEmpty() && whole);
}

void TestRichViewModel::checkpoints_createRenameFindRemove()
{
    RVDocument doc = fixtureDocument();
    // Only top-level items are searched for checkpoint names, and names match case-sensitively.
    QCOMPARE(doc.checkpointItems(), (QList<int>{0, 5}));
    QCOMPARE(doc.findCheckpointByName("Pic"), 5);
    QCOMPARE(doc.findCheckpointByName("pic"), -1);
    QCOMPARE(doc.findCheckpointByName("InCell"), -1); // tables are not entered
    doc.setCheckpoint(1, {"Intro", "tag", false});
    QCOMPARE(doc.findCheckpointByName("Intro"), 1);
    // Renaming keeps the tag that is passed back in, and the old name is no longer found.
    doc.setCheckpoint(1, {"Start", doc.checkpoint(1)->tag, false});
    QCOMPARE(doc.findCheckpointByName("Intro"), -1);
    QCOMPARE(doc.findCheckpointByName("Start"), 1);
    QCOMPARE(doc.checkpoint(1)->tag, QString("tag"));
    doc.removeCheckpoint(1);
    QVERIFY(!doc.checkpoint(1));
    // Removing a checkpoint from an item that has none changes nothing.
    doc.removeCheckpoint(3); // none there: nothing happens
    QCOMPARE(doc.checkpointItems(), (QList<int>{0, 5}));
    RVDocument again;
    QVERIFY(again.loadBody(doc.saveBody()));
    QCOMPARE(again.checkpoint(5)->raiseEvent, true);
}

void TestRichViewModel::numbering_sameInTwoDocumentsOfOneBody()
{
    const QByteArray body = fixtureDocument().saveBody();
    // `b` starts from an empty style sheet; after loading the same body it must give the same
    // items and search hits as `a`.
    RVDocument a, b(RVStyle{});
    QVERIFY(a.loadBody(body));
    QVERIFY(b.loadBody(body));
    QCOMPARE(a.itemCount(), b.itemCount());
    QCOMPARE(a.items(), b.items());
    const auto hitsA = RVSearch("cell").findAll(a);
    const auto hitsB = RVSearch("cell").findAll(b);
    QCOMPARE(hitsA, hitsB);
    QCOMPARE(RVSearch::selectedText(b, hitsA.last()), QString("cell"));
}

void TestRichViewModel::bridge_readsBackWhatItShows()
{
    const RVDocument doc = fixtureDocument();
    QTextDocument text;
    RVTextBridge::PictureStore pictures;
    RVTextBridge::Context ctx;
    ctx.pictures = &pictures;
    RVItemMap map;
    RVTextBridge::build(doc, &text, ctx, map);
    // `read` builds its own map, which must equal the one from `build` at the top level and in
    // cell (1, 1) of item 7.
    RVItemMap readMap;
    const RVDocument back = RVTextBridge::read(&text, doc, ctx, readMap);
    QCOMPARE(back.itemCount(), doc.itemCount());
    for (int i = 0; i < doc.itemCount(); ++i)
        QVERIFY2(*back.item(i) == *doc.item(i), qPrintable(QString("item %1").arg(i)));
    const RVTable &t = *back.item(7)->table, &u = *doc.item(7)->table;
    QCOMPARE(t.rows, u.rows);
    QCOMPARE(t.cols, u.cols);
    // The cell-by-cell comparison shows which field differs before the full equality check.
    for (int k = 0; k < t.cells.size(); ++k) {
        QCOMPARE(t.cells[k].bestWidth, u.cells[k].bestWidth);
        QCOMPARE(t.cells[k].color, u.cells[k].color);
        QCOMPARE(t.cells[k].items.size(), u.cells[k].items.size());
        for (int j = 0; j < t.cells[k].items.size(); ++j) {
            const RVItem &a = t.cells[k].items[j], &b = u.cells[k].items[j];
            QCOMPARE(a.text, b.text);
            QCOMPARE(a.paraNo, b.paraNo);
            QCOMPARE(a.newPara, b.newPara);
            QCOMPARE(a.textStyle, b.textStyle);
            QCOMPARE(a.tag, b.tag);
            QVERIFY(a == b);
        }
    }
    QCOMPARE(back.saveBody(), doc.saveBody());
    QCOMPARE(*readMap.find({}), *map.find({}));
    QCOMPARE(*readMap.find({{7, 1, 1}}), *map.find({{7, 1, 1}}));
}

void TestRichViewModel::deleteUnusedStyles_keepsBaseAndRenumbers()
{
    RVDocument doc;
    RVTextStyle red;
    red.name = "Red";
    red.color = Qt::red;
    RVTextStyle blue = red;
    blue.name = "Blue";
    blue.color = Qt::blue;
    const int redNo = doc.style().findOrAddTextStyle(red);
    const int blueNo = doc.style().findOrAddTextStyle(blue);
    RVParaStyle right;
    right.name = "Right";
    right.alignment = Qt::AlignRight;
    doc.style().paraStyles().append(right);
    doc.addText("blue", blueNo, 0);
    doc.addText("normal", 0, 2);
    // Red and Blue are appended after the standard text styles, at 5 and 6.
    QCOMPARE(redNo, 5);
    QCOMPARE(blueNo, 6);
    doc.deleteUnusedStyles();
    // Unused Red is dropped while the standard styles up to "Jump Arial" at 4 stay, even though
    // they are unused. Blue moves from 6 to 5, and item 0's style number follows it.
    QCOMPARE(doc.style().textStyles().size(), 6);
    QCOMPARE(doc.style().textStyles()[4].name, QString("Jump Arial"));
    QCOMPARE(doc.style().textStyles()[5].name, QString("Blue"));
    QCOMPARE(doc.item(0)->textStyle, 5);
    // After pruning there are three paragraph styles, and the used style 2 keeps its number.
    QCOMPARE(doc.style().paraStyles().size(), 3);
    QCOMPARE(doc.item(1)->paraNo, 2);
}

void TestRichViewModel::hyperlinkStyle_foundOrAddedOnce()
{
    RVStyle style = RVStyle::standard();
    // A style that already is a jump style is returned as it is.
    QCOMPARE(style.findOrAddHyperlinkStyle(RVStyle::tsJumpArial), 4);
    const int n = style.findOrAddHyperlinkStyle(-1);
    QCOMPARE(n, 5);
    QVERIFY(style.isJump(n));
    // A non-jump style gets the jump style added for -1 rather than a second new one, so the count
    // stays at six.
    QCOMPARE(style.findOrAddHyperlinkStyle(0), n);
    QCOMPARE(style.textStyles().size(), 6);
    QVERIFY(!style.isJump(0));
}

void TestRichViewModel::units_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("twips");
    // Each row is one inch, 1440 twips: 2.54 cm, 25.4 mm, 6 picas, 96 px or 72 pt. Twips convert
    // to themselves.
    QTest::newRow("inches") << int(RVUnit::Inches) << 1.0 << 1440.0;
    QTest::newRow("cm") << int(RVUnit::Centimeters) << 2.54 << 1440.0;
    QTest::newRow("mm") << int(RVUnit::Millimeters) << 25.4 << 1440.0;
    QTest::newRow("picas") << int(RVUnit::Picas) << 6.0 << 1440.0;
    QTest::newRow("pixels") << int(RVUnit::Pixels) << 96.0 << 1440.0;
    QTest::newRow("points") << int(RVUnit::Points) << 72.0 << 1440.0;
    QTest::newRow("twips") << int(RVUnit::Twips) << 7.0 << 7.0;
}

void TestRichViewModel::units()
{
    QFETCH(int, unit);
    QFETCH(double, value);
    QFETCH(double, twips);
    // Both directions are compared with a relative tolerance.
    QVERIFY(qFuzzyCompare(RVUnits::toTwips(value, RVUnit(unit)), twips));
    QVERIFY(qFuzzyCompare(RVUnits::fromTwips(twips, RVUnit(unit)), value));
}

void TestRichViewModel::language_switchAndError()
{
    QVERIFY(RVLanguage::names().contains("English (US)"));
    QVERIFY(RVLanguage::names().contains("Czech"));
    QVERIFY(RVLanguage::names().contains("Slovak"));
    RVLanguage::setCurrent("Czech");
    QCOMPARE(RVLanguage::current(), QString("Czech"));
    QCOMPARE(RVLanguage::format(RVLanguage::Text::PageOfPages, {2, 7}), QString("Stránka 2 z 7"));
    try {
        // Names match case-sensitively: "czech" throws a `VelmarError` and leaves the current
        // language unchanged.
        RVLanguage::setCurrent("czech");
        QFAIL("no error for an unknown name");
    } catch (const VelmarError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("Invalid language: czech"));
    }
    QCOMPARE(RVLanguage::current(), QString("Czech"));
    // "German" is accepted, but its texts come out in English.
    RVLanguage::setCurrent("German"); // known to the layer, English texts
    QCOMPARE(RVLanguage::format(RVLanguage::Text::ViewPage, {3}), QString("View page 3"));
    // This leaves English (US) as the current language.
    RVLanguage::setCurrent("English (US)");
    QCOMPARE(RVLanguage::text(RVLanguage::Text::UnitPoints), QString("points"));
}

void TestRichViewModel::path_toStringAndBack()
{
    const RVDataPath path{{7, 1, 0}, {2, 0, 3}};
    // Each element prints as "item.row.column", and elements are joined by "/".
    QCOMPARE(RVPath::toString(path), QString("7.1.0/2.0.3"));
    QCOMPARE(RVPath::fromString("7.1.0/2.0.3"), path);
    // An empty string and one with a non-number both give an empty path.
    QCOMPARE(RVPath::fromString(""), RVDataPath{});
    QCOMPARE(RVPath::fromString("7.x.0"), RVDataPath{});
}

QTEST_MAIN(TestRichViewModel)
#include "tst_richview_model.moc"
