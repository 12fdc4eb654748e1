// The full-text search: the engine on document models and stored bodies, and
// the main window's result panel driven through the word filter's real fill.
#include "app/Units.h"
#include "mainwindow/DocListModel.h"
#include "mainwindow/DocListRows.h"
#include "filters/Filter_ByWordUnit.h"
#include "mainwindow/EscapeMonitor.h"
#include "mainwindow/FullTextSearch.h"
#include "mainwindow/SearchPipeline.h"
#include "mainwindow/SearchResultModel.h"
#include "mainwindow/SearchTargets.h"
#include "mainwindow/UniformListView.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/mainwindow/ListsFixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <atomic>

namespace {

TSearchOptions options(const QString &text, bool individual = false, bool onlyFirst = false)
{
    TSearchOptions o;
    o.Text = text;
    o.IndividualWord = individual;
    o.OnlyFirstRec = onlyFirst;
    return o;
}

} // namespace
Q_DECLARE_METATYPE(TSearchOptions)
namespace {

QStringList matches(const QList<TSearchHit> &hits)
{
    QStringList out;
    for (const TSearchHit &h : hits)
        out.append(QStringLiteral("%1@%2:%3").arg(h.Match).arg(h.Selection.startItem).arg(h.Selection.startOffs));
    return out;
}

// A hit as the result list shows it and jumps to it.
QStringList described(const QList<TSearchHit> &hits)
{
    QStringList out;
    for (const TSearchHit &h : hits) {
        const RVSelection &s = h.Selection;
        out.append(QStringLiteral("%1|%2:%3-%4:%5 [%6|%7|%8]")
                       .arg(RVPath::toString(s.path))
                       .arg(s.startItem)
                       .arg(s.startOffs)
                       .arg(s.endItem)
                       .arg(s.endOffs)
                       .arg(h.Before, h.Match, h.After));
    }
    return out;
}

QByteArray chunk(const char id[4], const QByteArray &payload)
{
    QByteArray out(id, 4);
    const quint32 len = qToLittleEndian(quint32(payload.size()));
    out.append(reinterpret_cast<const char *>(&len), 4);
    return out + payload;
}

// Words over style changes and links, in tables (nested), in notes, in the
// header; Czech and Slovak in mixed case.
RVDocument everyPlaceOfAWord()
{
    RVDocument doc;
    doc.addText("Žluťoučký ", 0, 0);
    doc.addText("KŮŇ", 1);
    doc.addText(" úpěl", 4, -1, "1:3\\x");
    RVNote note;
    note.items.append(RVItem{});
    note.items.last().text = "kůň v poznámce";
    doc.addNote(note, 0);
    doc.addText(" ĽÚBOSTNÉ ódy", 0);
    doc.addText("ľúbostné Ódy, Ľúbostné", 0, 0);
    RVTable inner(1, 2);
    inner.cell(0, 1).items.append(RVItem{});
    inner.cell(0, 1).items.last().text = "kůň v tabulce";
    RVDocument cell;
    cell.addText("Ďábelské ", 0, 0);
    cell.addText("ÓDY", 1);
    cell.addTable(inner);
    RVTable outer(2, 1);
    outer.cell(0, 0).items = cell.items();
    outer.cell(1, 0).items.append(RVItem{});
    outer.cell(1, 0).items.last().text = "Úpěl kůň";
    doc.addTable(outer);
    doc.addText("konec", 0, 0);
    doc.header().append(RVItem{});
    doc.header().last().text = "kůň v záhlaví";
    return doc;
}

// Tables nested deeper than a body may hold, after a sound paragraph.
RVDocument nestedTooDeep()
{
    RVItemList items;
    items.append(RVItem{});
    items.last().text = "kůň na dně";
    for (int depth = 0; depth < 20; ++depth) {
        RVDocument level;
        RVTable t(1, 1);
        t.cell(0, 0).items = items;
        level.addText("úpěl", 0, 0);
        level.addTable(t);
        items = level.items();
    }
    RVDocument doc;
    doc.addText("Žluťoučký kůň", 0, 0);
    doc.items().append(items);
    return doc;
}

// Sound, damaged and hostile bodies, named.
QList<QPair<QString, QByteArray>> bodiesToSearch()
{
    QList<QPair<QString, QByteArray>> bodies;
    const QByteArray sound = everyPlaceOfAWord().saveBody();
    const qsizetype items = sound.indexOf("ITEM");
    bodies.append({"sound", sound});
    bodies.append({"fixture", ListsFixture::body({"Kůň a ÓDY", "žluťoučký", "x\U00010061bc"}).saveBody()});
    bodies.append({"not a body", QByteArray("{\\rtf1 kůň}")});
    bodies.append({"empty", QByteArray()});
    QByteArray newer = sound;
    newer[8] = char(RVBodyFormat::kVersion + 1);
    bodies.append({"newer version", newer});
    bodies.append({"tables too deep", nestedTooDeep().saveBody()});
    // A style list that claims more than the body holds, before or after the items.
    const QByteArray badStyles = chunk("TSTY", QByteArray("\0\0\0\0\xff\xff\xff\x7f", 8));
    bodies.append({"damaged styles before the items", sound.left(items) + badStyles + sound.mid(items)});
    bodies.append({"damaged styles after the items", sound + badStyles});
    const QByteArray other = ListsFixture::body({"Ódy bez koně"}).saveBody();
    bodies.append({"two item lists", sound + other.mid(other.indexOf("ITEM"))});
    // Texts whose bytes are not UTF-8: cut sequences, stray continuation
    // bytes, a byte order mark, an encoded surrogate.
    QByteArray foreignText = sound;
    const qsizetype at = foreignText.indexOf("ĽÚBOSTNÉ");
    foreignText.replace(at, 6, QByteArray("\xC4\x80\xBF\xED\xA0\x80", 6));
    const qsizetype at2 = foreignText.indexOf("konec");
    foreignText.replace(at2, 5, QByteArray("\xEF\xBB\xBFk\xC3", 5)); // the item's text starts here
    bodies.append({"not UTF-8", foreignText});
    for (qsizetype cut = 10; cut < sound.size(); cut += 13)
        bodies.append({QStringLiteral("cut at %1").arg(cut), sound.left(cut)});
    quint32 seed = 4711;
    for (int round = 0; round < 200; ++round) {
        QByteArray flipped = sound;
        for (int k = 0; k < 1 + round % 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            const qsizetype where = items + qsizetype((seed >> 8) % quint32(sound.size() - items));
            flipped[where] = char(flipped[where] ^ (1 << ((seed >> 4) % 8)));
        }
        bodies.append({QStringLiteral("flipped %1").arg(round), flipped});
    }
    return bodies;
}

// Lets a test act at a given event turn of a running search and records what it shows.
class ScriptedObserver : public TSearchObserver {
public:
    std::function<void(int turn)> atTurn = [](int) {};
    TEscapeMonitor escape;
    QList<QList<TSearchHit>> found;
    QStringList labels;
    int turns = 0;

    void HitsFound(const QList<TSearchHit> &hits) override { found.append(hits); }
    void Progress(const QString &label) override { labels.append(label); }
    void LetEventsThrough() override
    {
        atTurn(++turns);
        QCoreApplication::processEvents();
    }
    std::function<bool()> stop = [] { return false; };
    bool StopRequested() override { return escape.Poll() || stop(); }
};

// Applies the shared (or user) word filter with the listing option.
void searchFor(TFilter &registry, const QString &text, bool showResult = true)
{
    TWordSearchOptions o;
    o.ShowResult = showResult;
    static_cast<TFilterByWord *>(registry.GetFilterItemByID(TFilterByWord::ID))->Apply(text, o, nullptr);
}

QList<QPair<int, int>> resultRows(const TSearchResultModel *results) // (document, start item) per row
{
    QList<QPair<int, int>> out;
    for (int i = 0; i < results->rowCount(); ++i) {
        const TSearchHit h = results->index(i).data(TSearchResultModel::HitRole).value<TSearchHit>();
        out.append({h.DocID, h.Selection.startItem});
    }
    return out;
}

void selectRow(QAbstractItemView *view, int row)
{
    view->setCurrentIndex(view->model()->index(row, 0));
}

// Runs what once the full-text search has begun (the list fill before it lets
// events through too, and is not what these events are meant for).
void onceTheSearchRuns(TForm1 *form, std::function<void()> what)
{
    auto *poll = new QTimer(form);
    QObject::connect(poll, &QTimer::timeout, form, [form, poll, what] {
        if (!form->SearchRunning())
            return;
        poll->deleteLater();
        poll->stop();
        what();
    });
    poll->start(0);
}

// Two documents with "hit" in the shared database: A (two hits, items 0 and 1) and B (one).
struct SearchFixture : ListsFixture {
    SearchFixture() : ListsFixture(TestEnv::Corpus::Empty)
    {
        insertDocument(data->ZConnection1, 10, "AAA", "Alfa", body({"first hit", "second hit"}));
        insertDocument(data->ZConnection1, 11, "BBB", "Beta", body({"only one hit here"}));
        insertDocument(data->ZConnection1, 12, "CCC", "Gama", body({"nothing"}));
    }
    // Documents in the order the shared list shows them.
    QList<int> listed() const { return listedIds(form->DocListView); }
    QList<QPair<int, int>> expectedRows() const
    {
        QList<QPair<int, int>> rows;
        for (int id : listed())
            rows += id == 10 ? QList<QPair<int, int>>{{10, 1}, {10, 0}} : QList<QPair<int, int>>{{11, 0}};
        return rows;
    }
};

// A thousand documents, ids 1..1000 in the order they are stored and listed,
// so a fill reads a screen of them and a search right after it reads the
// rest: "Doc N" in every one, "Dog" in every fourth, "dog" (three times) in
// every third, "zebra" in every 97th, "cat" (five times) in the 44 after the
// first screen and in the 900th.
struct LongListFixture : ListsFixture {
    static constexpr int Documents = 1000;
    LongListFixture() : ListsFixture(TestEnv::Corpus::Empty)
    {
        DbTransaction t(data->ZConnection1);
        for (int id = 1; id <= Documents; ++id)
            insertDocument(data->ZConnection1, id, QString("F%1").arg(id), QString("Doc %1").arg(id), body(texts(id)));
        t.commit();
    }
    static QStringList texts(int id)
    {
        QStringList paragraphs{QString("Doc %1 alpha").arg(id)};
        if (id % 4 == 0)
            paragraphs.append("the lazy Dog jumps");
        if (id % 3 == 0)
            paragraphs.append("doggy dog dog");
        if (id % 97 == 0)
            paragraphs.append("a zebra and a Dog");
        if ((id > 256 && id <= 300) || id == 900)
            paragraphs.append("cat cat cat cat cat");
        return paragraphs;
    }
};

// What a search gave: status, whether stopped, every hit in full, every progress line.
struct SearchOutcome {
    QString status;
    bool aborted = false;
    QStringList hits, labels;
};

SearchOutcome runSearch(TFullTextSearch &search, const QList<TSearchTarget> &targets, int stopAfter,
                        std::unique_ptr<TSearchPipeline> ahead = nullptr)
{
    ScriptedObserver observer;
    int documents = 0;
    observer.stop = [&] { return stopAfter > 0 && ++documents == stopAfter; };
    SearchOutcome out{search.Run(targets, observer, std::move(ahead)), search.Aborted(), {}, observer.labels};
    for (const QList<TSearchHit> &document : observer.found)
        for (const TSearchHit &h : document)
            out.hits.append(QStringLiteral("%1 %2 %3 %4:%5-%6:%7 %8").arg(h.Database).arg(h.DocID).arg(h.Caption())
                                .arg(h.Selection.startItem).arg(h.Selection.startOffs).arg(h.Selection.endItem)
                                .arg(h.Selection.endOffs).arg(h.Match));
    return out;
}

// The shared list over every document, filled as a fill fills it: its first screen read.
std::unique_ptr<TDocListModel> freshList(const DbConnection &connection)
{
    const TFilter everything;
    auto rows = std::make_unique<TDocListModel>();
    rows->Fill(DocListRows::ReadShared(connection, everything, QString(), 0));
    return rows;
}

} // namespace

class TstSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initUnits(); }
    void cleanupTestCase() { finalizeUnits(); }
    void init() { SearchAborted = false; }

    void wordsSplit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("individual");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("phrase") << "a b" << false << QStringList{"a b"};
        QTest::newRow("each word") << "a b" << true << QStringList{"a", "b"};
        QTest::newRow("double blank: empty word") << "a  b" << true << QStringList{"a", "", "b"};
        QTest::newRow("trailing blank") << "a " << true << QStringList{"a", ""};
        QTest::newRow("no blank") << "abc" << true << QStringList{"abc"};
    }
    void wordsSplit()
    {
        QFETCH(QString, text);
        QFETCH(bool, individual);
        QFETCH(QStringList, words);
        QCOMPARE(TFullTextSearch::SplitWords(text, individual), words);
    }

    // A stored body is looked through as stored and loaded only where it
    // may hold a word: the hits are always those of the loaded body.
    void bodySearchFindsWhatTheLoadedBodyHolds_data()
    {
        QTest::addColumn<TSearchOptions>("o");
        QTest::addColumn<bool>("inSound"); // found in the sound body
        const auto o = [](const QString &text, bool matchCase, bool wholeWord, bool individual, bool onlyFirst) {
            TSearchOptions r = options(text, individual, onlyFirst);
            r.MatchCase = matchCase;
            r.WholeWord = wholeWord;
            return r;
        };
        QTest::newRow("over style changes and a link") << o("žluťoučký kůň úpěl", false, false, false, false) << true;
        QTest::newRow("over a note: not") << o("úpěl ľúbostné", false, false, false, false) << false;
        QTest::newRow("in a note or the header: not") << o("poznámce záhlaví", false, false, true, false) << false;
        QTest::newRow("in nested cells") << o("kůň v tabulce", false, true, false, false) << true;
        QTest::newRow("Slovak, every case") << o("ľúbostné", false, true, false, false) << true;
        QTest::newRow("Czech, case matched") << o("ÓDY", true, false, false, false) << true;
        QTest::newRow("each word, first hit only") << o("ódy kůň", false, false, true, true) << true;
        QTest::newRow("whole word at a run's end") << o("ódy", false, true, false, false) << true;
        // A low surrogate folded by its whole character compares as "a".
        QTest::newRow("outside the first plane") << o("abc", false, false, false, false) << false;
        QTest::newRow("found nowhere") << o("Koně", true, true, false, false) << false;
        QTest::newRow("a byte order mark starting a text") << o(QChar(0xFEFF) + QString("k"), true, false, false, false) << false;
        QTest::newRow("in bytes that are not UTF-8") << o(QString(QChar(0xFFFD)), false, false, false, false) << false;
    }
    void bodySearchFindsWhatTheLoadedBodyHolds()
    {
        QFETCH(TSearchOptions, o);
        QFETCH(bool, inSound);
        TBodySearch search(o);
        const auto bodies = bodiesToSearch();
        for (const auto &[name, body] : bodies) {
            RVDocument loaded;
            loaded.loadBody(body);
            const QStringList expected = described(TFullTextSearch::SearchDocument(loaded, o, 5));
            const QStringList got = described(search.Search(body, 5));
            QVERIFY2(got == expected, qPrintable(name + ": " + got.join("; ") + " instead of " + expected.join("; ")));
            if (&body == &bodies.first().second)
                QCOMPARE(!got.isEmpty(), inSound);
        }
    }

    void hitsComeWordByWordInDocumentOrder()
    {
        const RVDocument doc = ListsFixture::body({"a b a", "b"});
        QCOMPARE(matches(TFullTextSearch::SearchDocument(doc, options("b a", true))),
                 (QStringList{"b@0:3", "b@1:1", "a@0:1", "a@0:5"}));
        // The empty word between two blanks finds nothing.
        QCOMPARE(TFullTextSearch::SearchDocument(doc, options("b  a", true)).size(), 4);
        QCOMPARE(TFullTextSearch::SearchDocument(doc, options("a a")).size(), 0);
    }

    void onlyFirstRecordGivesTheFirstHitOfTheFirstWordFound()
    {
        const RVDocument doc = ListsFixture::body({"gamma beta", "beta gamma"});
        QCOMPARE(matches(TFullTextSearch::SearchDocument(doc, options("alpha beta gamma", true, true))),
                 QStringList{"beta@0:7"});
        QCOMPARE(TFullTextSearch::SearchDocument(doc, options("alpha beta gamma", true, false)).size(), 4);
    }

    void caseAndWholeWordOptions()
    {
        const RVDocument doc = ListsFixture::body({"Hit hits hit"});
        TSearchOptions o = options("hit");
        QCOMPARE(TFullTextSearch::SearchDocument(doc, o).size(), 3);
        o.MatchCase = true;
        QCOMPARE(matches(TFullTextSearch::SearchDocument(doc, o)), (QStringList{"hit@0:5", "hit@0:10"}));
        o.WholeWord = true;
        QCOMPARE(matches(TFullTextSearch::SearchDocument(doc, o)), QStringList{"hit@0:10"});
    }

    void contextIsCutAtSixtyCharacters_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("100 before, 100 after") << 100 << 100;
        QTest::newRow("30 before, 61 after") << 30 << 61;
        QTest::newRow("60 before, none after") << 60 << 0;
    }
    void contextIsCutAtSixtyCharacters()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QString left, right;
        for (int i = 0; i < before; ++i)
            left += QChar('0' + i % 10);
        for (int i = 0; i < after; ++i)
            right += QChar('A' + i % 10);
        const RVDocument doc = ListsFixture::body({left + "XYZ" + right});
        const QList<TSearchHit> hits = TFullTextSearch::SearchDocument(doc, options("xyz"));
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits[0].Before, left.right(60));
        QCOMPARE(hits[0].Match, QString("XYZ"));
        QCOMPARE(hits[0].After, right.left(60));
    }

    void statusLine_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("line");
        QTest::newRow("2 of 10") << 2 << 10 << "[20 % ] - Records found [7]";
        QTest::newRow("half to even, down") << 1 << 8 << "[12 % ] - Records found [7]";
        QTest::newRow("half to even, up") << 3 << 8 << "[38 % ] - Records found [7]";
        QTest::newRow("a third") << 1 << 3 << "[33 % ] - Records found [7]";
        QTest::newRow("all") << 3 << 3 << "[100 % ] - Records found [7]";
    }
    void statusLine()
    {
        QFETCH(int, k);
        QFETCH(int, n);
        QFETCH(QString, line);
        QCOMPARE(TFullTextSearch::StatusLine(k, n, 7), line);
    }

    void escapeMonitorReportsEachPressOnce()
    {
        QWidget w;
        TEscapeMonitor escape;
        QVERIFY(!escape.Poll());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(escape.Poll());
        QVERIFY(!escape.Poll());
        QTest::keyPress(&w, Qt::Key_Escape);
        QVERIFY(!escape.Poll()); // still held down
        QTest::keyRelease(&w, Qt::Key_Escape);
        QVERIFY(escape.Poll());
        QTest::keyClick(&w, Qt::Key_A);
        QVERIFY(!escape.Poll());
    }

    void escapeWhileTheThirdOfTenIsSearched()
    {
        ListsFixture f(TestEnv::Corpus::Empty);
        QList<TSearchTarget> targets;
        for (int id = 1; id <= 10; ++id) {
            ListsFixture::insertDocument(f.data->ZConnection1, id, QString("F%1").arg(id), QString("Doc %1").arg(id),
                                         ListsFixture::body(id == 2 ? QStringList{"hit", "hit"} : QStringList{"hit"}));
            targets.append({id, QString("Doc %1").arg(id)});
        }
        QWidget w;
        ScriptedObserver observer;
        // Two event turns per document: after loading it and after searching it.
        observer.atTurn = [&w](int turn) {
            if (turn == 5)
                QTest::keyClick(&w, Qt::Key_Escape);
        };
        TFullTextSearch search(f.data->ZConnection1, "System", options("hit"));
        QCOMPARE(search.Run(targets, observer), QString("Aborted: [20 % ] - Records found [3]"));
        QVERIFY(search.Aborted());
        QCOMPARE(observer.found.size(), 3); // the third document is finished
        QCOMPARE(observer.labels,
                 (QStringList{"[10 % ] - Records found [1] - Looking for a document - Doc 1",
                              "[20 % ] - Records found [3] - Looking for a document - Doc 2"}));
        const TSearchHit hit = observer.found[2].value(0);
        QCOMPARE(hit.DocID, 3);
        QCOMPARE(hit.FileName, QString("Doc 3")); // the document's name, not its file code
        QCOMPARE(hit.Database, QString("System"));
        QCOMPARE(hit.Caption(), QString("Doc 3: hit"));
    }

    void missingRowFindsNothing()
    {
        ListsFixture f(TestEnv::Corpus::Empty);
        ScriptedObserver observer;
        TFullTextSearch search(f.data->ZConnection1, "System", options("hit"));
        QCOMPARE(search.Run({{404, "gone"}}, observer), QString("[100 % ] - Records found [0]"));
        QCOMPARE(observer.found.size(), 1);
        QVERIFY(observer.found[0].isEmpty());
    }

    // The same search on worker threads and one document after another: the
    // same hits in the same order, the same progress lines and status.
    void workerThreadsMatchOneAfterAnother_data()
    {
        QTest::addColumn<TSearchOptions>("opts");
        QTest::addColumn<int>("stopAfter"); // 0: no stop
        QTest::addColumn<int>("perDocument");
        QTest::addColumn<int>("inAll");
        TSearchOptions o = options("a");
        QTest::newRow("common word") << o << 0 << 10000 << 200000;
        QTest::newRow("rare word") << options("zebra") << 0 << 10000 << 200000;
        QTest::newRow("two words") << options("zebra dog", true) << 0 << 10000 << 200000;
        QTest::newRow("phrase") << options("brown fox") << 0 << 10000 << 200000;
        o = options("Dog");
        o.MatchCase = true;
        o.WholeWord = true;
        QTest::newRow("case and whole word") << o << 0 << 10000 << 200000;
        QTest::newRow("only first") << options("o", false, true) << 0 << 10000 << 200000;
        QTest::newRow("stop after document 3 of 10") << options("a") << 3 << 10000 << 200000;
        QTest::newRow("limit per document") << options("o") << 0 << 2 << 200000;
        QTest::newRow("limit in all") << options("o") << 0 << 10000 << 7;
    }
    void workerThreadsMatchOneAfterAnother()
    {
        QFETCH(TSearchOptions, opts);
        QFETCH(int, stopAfter);
        QFETCH(int, perDocument);
        QFETCH(int, inAll);
        ListsFixture f(TestEnv::Corpus::Empty);
        const QStringList texts = {"The quick brown fox", "jumps over the lazy Dog", "a zebra and a dog", "doggy dog",
                                   "nothing at all"};
        QList<TSearchTarget> targets;
        for (int id = 1; id <= 9; ++id) {
            QStringList paragraphs;
            for (int p = 0; p < id % 4 + 1; ++p)
                paragraphs.append(texts[(id + p) % texts.size()]);
            ListsFixture::insertDocument(f.data->ZConnection1, id, QString("F%1").arg(id), QString("Doc %1").arg(id),
                                         ListsFixture::body(paragraphs));
            targets.append({id, QString("Doc %1").arg(id)});
        }
        targets.insert(4, {404, "gone"}); // a listed id without a row
        struct Outcome {
            QString status;
            bool aborted;
            QStringList hits, labels;
        };
        auto run = [&](int threads) {
            ScriptedObserver observer;
            int documents = 0;
            observer.stop = [&] { return stopAfter > 0 && ++documents == stopAfter; };
            TFullTextSearch search(f.data->ZConnection1, "System", opts);
            search.SetSearchThreads(threads);
            search.SetHitLimits(perDocument, inAll);
            Outcome out{search.Run(targets, observer), search.Aborted(), {}, observer.labels};
            for (const QList<TSearchHit> &document : observer.found)
                for (const TSearchHit &h : document)
                    out.hits.append(QStringLiteral("%1 %2 %3 %4:%5-%6:%7 %8").arg(h.Database).arg(h.DocID)
                                        .arg(h.Caption()).arg(h.Selection.startItem).arg(h.Selection.startOffs)
                                        .arg(h.Selection.endItem).arg(h.Selection.endOffs).arg(h.Match));
            return out;
        };
        const Outcome one = run(0);
        QVERIFY(!one.hits.isEmpty());
        for (int threads : {1, 4}) {
            const Outcome many = run(threads);
            QCOMPARE(many.hits, one.hits);
            QCOMPARE(many.labels, one.labels);
            QCOMPARE(many.status, one.status);
            QCOMPARE(many.aborted, one.aborted);
        }
        QCOMPARE(one.aborted, stopAfter > 0);
        if (stopAfter > 0)
            QVERIFY(one.status.startsWith("Aborted: [20 % ]"));
        const bool limited = perDocument < 10000 || inAll < 200000;
        QCOMPARE(one.status.endsWith(QString("not all hits are listed: at most %1 in a document and %2 in all")
                                         .arg(perDocument).arg(inAll)),
                 limited);
        if (inAll < 200000)
            QCOMPARE(one.hits.size(), inAll);
    }

    // Several readers take turns by stretches of the list: the hits still come
    // in list order, a listed id twice and one without a row included.
    void severalReadersKeepTheListOrder()
    {
        ListsFixture f(TestEnv::Corpus::Empty);
        QList<TSearchTarget> targets;
        for (int id = 1; id <= 300; ++id) {
            ListsFixture::insertDocument(f.data->ZConnection1, id, QString("F%1").arg(id), QString(),
                                         ListsFixture::body(QStringList(id % 3 + 1, QString("hit %1").arg(id))));
            targets.prepend({id, QString()});
        }
        targets.insert(100, {404, "gone"});
        targets.insert(200, targets[7]);
        auto run = [&](int threads) {
            ScriptedObserver observer;
            TFullTextSearch search(f.data->ZConnection1, "System", options("hit"));
            search.SetSearchThreads(threads);
            QStringList out{search.Run(targets, observer)};
            for (const QList<TSearchHit> &document : observer.found)
                for (const TSearchHit &h : document)
                    out.append(QStringLiteral("%1 %2").arg(h.DocID).arg(h.Caption()));
            return out;
        };
        const QStringList one = run(0);
        QCOMPARE(one.size(), 1 + 600 + 3);
        QCOMPARE(run(6), one);
    }

    // Tight limits make the reader wait for room and leave places out, to be
    // read by themselves; ids close together are read by their range, ids far
    // apart by chunks. Every document still gives the result of searching it
    // alone, in list order.
    void tightLimitsKeepTheListOrder_data()
    {
        QTest::addColumn<int>("heldHits");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<int>("stretch");
        QTest::newRow("roomy") << 50000 << (64 << 20) << 512;
        QTest::newRow("one hit held, stretches of 16") << 1 << (64 << 20) << 16;
        QTest::newRow("one byte of bodies, stretches of 16") << 50000 << 1 << 16;
        QTest::newRow("both, stretches of 7") << 1 << 1 << 7;
    }
    void tightLimitsKeepTheListOrder()
    {
        QFETCH(int, heldHits);
        QFETCH(int, bodyBytes);
        QFETCH(int, stretch);
        ListsFixture f(TestEnv::Corpus::Empty);
        QList<TSearchTarget> targets;
        for (int n = 1; n <= 150; ++n) {
            const int id = n <= 120 ? n : 1000 * n; // the last ones far apart
            ListsFixture::insertDocument(f.data->ZConnection1, id, QString("F%1").arg(id), QString(),
                                         ListsFixture::body(QStringList(n % 4, QString("hit %1").arg(n))));
            if (n % 5 != 0) // the others are stored, not listed: passed over
                targets.prepend({id, QString()});
            if (n % 9 == 0)
                targets.prepend({140000 + n, QString()}); // listed, without a row
        }
        targets.insert(3, targets[5]);    // twice in one stretch
        targets.insert(60, targets[100]); // and in another
        ScriptedObserver observer;
        TFullTextSearch search(f.data->ZConnection1, "System", options("hit"));
        search.SetSearchThreads(0);
        search.Run(targets, observer);
        QCOMPARE(observer.found.size(), targets.size());

        QList<int> ids;
        for (const TSearchTarget &t : targets)
            ids.append(t.DocID);
        TSearchPipeline::Limits limits;
        limits.HeldHits = heldHits;
        limits.BodyBytes = bodyBytes;
        limits.Stretch = stretch;
        limits.FirstStretch = 5;
        limits.WindowBodies = 2 * stretch;
        TSearchPipeline pipeline(f.data->ZConnection1, options("hit"), TFullTextSearch::DefaultHitsPerDocument, ids,
                                 3, limits);
        for (int i = 0; i < targets.size(); ++i) {
            std::optional<TSearchPipeline::Result> result;
            for (int wait = 0; !result && wait < 500; ++wait)
                result = pipeline.Take(10);
            QVERIFY2(result, qPrintable(QString("no result for place %1").arg(i)));
            const QList<TSearchHit> &alone = observer.found[i];
            QCOMPARE(result->FileName, alone.isEmpty() ? result->FileName : alone[0].FileName);
            QCOMPARE(matches(result->Hits), matches(alone));
            QCOMPARE(result->FileName.isEmpty(), targets[i].DocID > 100000 && targets[i].DocID % 1000 != 0);
        }
        // Stopped after three documents, with the reader waiting for room: it ends at once.
        QElapsedTimer stopping;
        {
            TSearchPipeline stopped(f.data->ZConnection1, options("hit"), TFullTextSearch::DefaultHitsPerDocument,
                                    ids, 3, limits);
            for (int i = 0; i < 3; ++i) {
                std::optional<TSearchPipeline::Result> result;
                for (int wait = 0; !result && wait < 500; ++wait)
                    result = stopped.Take(10);
                QVERIFY(result);
            }
            stopping.start();
        }
        QVERIFY(stopping.elapsed() < 2000);
    }

    // ---- searched while the list is read

    // A search right after a fill searches the rows the list reads on as it
    // reads them: the same hits, order, progress lines and status as the
    // search one after another over the whole list, the limits and a stop
    // landing among the rows read that way or among the first screen's.
    void searchedAsTheListIsReadMatchesOneAfterAnother_data()
    {
        QTest::addColumn<TSearchOptions>("opts");
        QTest::addColumn<int>("stopAfter"); // 0: no stop
        QTest::addColumn<int>("perDocument");
        QTest::addColumn<int>("inAll");
        QTest::newRow("rare word") << options("zebra") << 0 << 10000 << 200000;
        QTest::newRow("common word, cut in all early") << options("dog") << 0 << 10000 << 30;
        QTest::newRow("common word, cut per document") << options("dog") << 0 << 1 << 200000;
        QTest::newRow("cut in all in the first screen") << options("zebra") << 0 << 10000 << 9;
        // Enough hits in the first rows read on: the rest is read once the list's end is known.
        QTest::newRow("cut in all among the first rows read on") << options("cat") << 0 << 10000 << 30;
        TSearchOptions o = options("Dog");
        o.MatchCase = true;
        o.WholeWord = true;
        QTest::newRow("case and whole word") << o << 0 << 10000 << 200000;
        QTest::newRow("two words, first hit only") << options("zebra dog", true, true) << 0 << 10000 << 200000;
        QTest::newRow("stop after document 3") << options("dog") << 3 << 10000 << 200000;
    }
    void searchedAsTheListIsReadMatchesOneAfterAnother()
    {
        QFETCH(TSearchOptions, opts);
        QFETCH(int, stopAfter);
        QFETCH(int, perDocument);
        QFETCH(int, inAll);
        LongListFixture f;
        const DbConnection &db = f.data->ZConnection1;
        const std::unique_ptr<TDocListModel> rows = freshList(db);
        const int firstScreen = rows->rowCount();
        QVERIFY(firstScreen < LongListFixture::Documents);

        TFullTextSearch fused(db, "System", opts);
        fused.SetSearchThreads(3);
        fused.SetHitLimits(perDocument, inAll);
        std::unique_ptr<TSearchPipeline> ahead = fused.SearchAhead();
        const TDocListCursor::BodySink feed = ahead->Feeding();
        int fed = 0;
        QVERIFY(rows->FetchAll([&](int place, int id, const QString &name, const std::function<QByteArray()> &body) {
            QCOMPARE(place, firstScreen + fed++);
            feed(place, id, name, body);
        }));
        QCOMPARE(fed, rows->rowCount() - firstScreen);
        const QList<TSearchTarget> targets = TSearchTargets(rows->Packed()).List();
        const SearchOutcome got = runSearch(fused, targets, stopAfter, std::move(ahead));

        TFullTextSearch alone(db, "System", opts);
        alone.SetSearchThreads(0);
        alone.SetHitLimits(perDocument, inAll);
        const SearchOutcome expected = runSearch(alone, targets, stopAfter);
        QVERIFY(!expected.hits.isEmpty());
        QCOMPARE(got.hits, expected.hits);
        QCOMPARE(got.labels, expected.labels);
        QCOMPARE(got.status, expected.status);
        QCOMPARE(got.aborted, expected.aborted);
    }

    // The rows the list reads on are searched as the list read them; the
    // first screen's, read when the search starts, as stored then.
    void bodiesAreTheOnesTheListRead()
    {
        LongListFixture f;
        const DbConnection &db = f.data->ZConnection1;
        const std::unique_ptr<TDocListModel> rows = freshList(db);
        TFullTextSearch search(db, "System", options("zebra"));
        std::unique_ptr<TSearchPipeline> ahead = search.SearchAhead();
        QVERIFY(rows->FetchAll(ahead->Feeding()));
        for (int id : {5, 900}) { // one in the first screen, one read on
            DbQuery q(db);
            q.add("update Dokumenty set Rtf = :RTF where IdDokumenty = :ID");
            q.bind("ID", id).bindBlob("RTF", ListsFixture::body({"zebra"}).saveBody());
            q.exec();
        }
        ScriptedObserver observer;
        search.Run(TSearchTargets(rows->Packed()).List(), observer, std::move(ahead));
        QList<int> found;
        for (const QList<TSearchHit> &document : observer.found)
            for (const TSearchHit &h : document)
                found.prepend(h.DocID);
        QCOMPARE(found, (QList<int>{5, 97, 194, 291, 388, 485, 582, 679, 776, 873, 970}));
    }

    // A body the list's read could not read fails the search when it gets
    // there; fed rows that turn out not to be the list's are read again.
    void fedRowsFailInTheirTurnOrAreReadAgain()
    {
        LongListFixture f;
        const DbConnection &db = f.data->ZConnection1;
        QList<int> ids; // search order: list rows 9 .. 0 hold documents 10 .. 1
        for (int id = 10; id >= 1; --id)
            ids.append(id);
        const auto feedRows = [](TSearchPipeline &pipeline, int failing) {
            for (int row = 2; row < 10; ++row) {
                if (row == failing)
                    pipeline.FeedFailure(row, row + 1, std::make_exception_ptr(DatabaseError("unreadable body")));
                else
                    pipeline.Feed(row, row + 1, {QString("F%1").arg(row + 1), ListsFixture::body({"dog"}).saveBody()});
            }
        };
        {
            TSearchPipeline pipeline(options("dog"), 10000, 200000, 2);
            feedRows(pipeline, 5);
            pipeline.Start(db, ids);
            for (int place = 0; place < 4; ++place) { // rows 9 .. 6
                std::optional<TSearchPipeline::Result> result;
                for (int wait = 0; !result && wait < 500; ++wait)
                    result = pipeline.Take(10);
                QVERIFY(result);
                QCOMPARE(result->Hits.size(), 1);
            }
            QVERIFY_THROWS_EXCEPTION(DatabaseError, pipeline.Take(5000));
        }
        {
            TSearchPipeline pipeline(options("dog"), 10000, 200000, 2);
            feedRows(pipeline, 5);
            ids.swapItemsAt(0, 1); // not the rows fed: all read as stored
            pipeline.Start(db, ids);
            for (int place = 0; place < ids.size(); ++place) {
                std::optional<TSearchPipeline::Result> result;
                for (int wait = 0; !result && wait < 500; ++wait)
                    result = pipeline.Take(10);
                QVERIFY(result);
                QCOMPARE(result->FileName, QString("Doc %1").arg(ids[place])); // shown under its name
                QCOMPARE(result->Hits.size(), LongListFixture::texts(ids[place]).join(' ').count("dog", Qt::CaseInsensitive));
            }
        }
    }

    // ---- the main window

    void resultsReadInListOrderWithinADocumentReversed()
    {
        SearchFixture f;
        searchFor(*DocFilter, "hit");
        QCOMPARE(f.listed().size(), 2);
        QVERIFY(f.form->SearchPanel->isVisibleTo(f.form.get()));
        QCOMPARE(resultRows(f.form->SearchResults), f.expectedRows());
        QCOMPARE(f.form->SearchLabel->text(), QString("[100 % ] - Records found [3]"));
        QCOMPARE(f.form->PageControl1->currentIndex(), 1);
        QCOMPARE(f.form->SearchResults->index(0).data().toString().startsWith(
                     f.listed().first() == 10 ? "Alfa: second hit" : "Beta: only one hit here"),
                 true);
        QVERIFY(!f.form->SearchRunning());
    }

    // "Hello " + bold "World": the word filter lists it and the full-text search
    // finds the phrase over the style change, selected across both items.
    void aPhraseOverAStyleChangeIsFound()
    {
        SearchFixture f;
        RVDocument doc;
        doc.addText("Hello ", 0, 0);
        doc.addText("World", 1);
        ListsFixture::insertDocument(f.data->ZConnection1, 13, "DDD", "Delta", doc);
        searchFor(*DocFilter, "Hello World");
        QCOMPARE(f.listed(), QList<int>{13});
        QCOMPARE(f.form->SearchLabel->text(), QString("[100 % ] - Records found [1]"));
        const TSearchHit hit = f.form->SearchResults->Hit(0);
        QCOMPARE(hit.Selection.startItem, 0);
        QCOMPARE(hit.Selection.endItem, 1);
        QCOMPARE(hit.Match, QString("Hello World"));
        selectRow(f.form->ListView2, 0);
        f.form->ListView2DblClick();
        QCOMPARE(CurrentDocInfo->fDocId, 13);
        QCOMPARE(f.form->SRichViewEdit->selectedText(), QString("Hello World"));
    }

    void noListingOptionNoSearch()
    {
        SearchFixture f;
        f.form->PageControl1->setCurrentIndex(0);
        searchFor(*DocFilter, "hit", false);
        QCOMPARE(f.listed().size(), 2);
        QVERIFY(!f.form->SearchPanel->isVisibleTo(f.form.get()));
        QCOMPARE(f.form->SearchResults->rowCount(), 0);
        QCOMPARE(f.form->PageControl1->currentIndex(), 0); // no search, no page change
    }

    void emptyListClearsTheResults()
    {
        SearchFixture f;
        searchFor(*DocFilter, "hit");
        f.form->PageControl1->setCurrentIndex(0);
        searchFor(*DocFilter, "absent");
        QCOMPARE(f.form->SearchResults->rowCount(), 0);
        QCOMPARE(f.form->SearchLabel->text(), QString());
        QCOMPARE(f.form->PageControl1->currentIndex(), 1);
    }

    void escapeStopsAfterTheCurrentDocument()
    {
        SearchFixture f;
        onceTheSearchRuns(f.form.get(), [&f] { QTest::keyClick(f.form->ListView2, Qt::Key_Escape); });
        searchFor(*DocFilter, "hit");
        QCOMPARE(f.form->SearchLabel->text(), QString("Aborted: "));
        QVERIFY(SearchAborted);
        const QList<QPair<int, int>> rows = resultRows(f.form->SearchResults);
        // Only the first searched document, that is the last listed one.
        QCOMPARE(rows, f.expectedRows().mid(f.expectedRows().size() - rows.size()));
        QCOMPARE(rows.first().first, f.listed().last());
    }

    // Closing the window stops the search after its current document: the
    // program ends then instead of searching on out of sight.
    void closingTheWindowStopsTheSearch()
    {
        SearchFixture f;
        f.form->show();
        onceTheSearchRuns(f.form.get(), [&f] { f.form->close(); });
        searchFor(*DocFilter, "hit");
        QVERIFY(!f.form->isVisible());
        QCOMPARE(f.form->SearchLabel->text(), QString("Aborted: "));
        QCOMPARE(resultRows(f.form->SearchResults).first().first, f.listed().last());
    }

    // Esc while the search still reads the list it is to go through: nothing
    // was searched, and the panel says so instead of showing the rows and the
    // status of the search before, as if they were this one's.
    void escWhileTheListIsReadForTheSearch()
    {
        SearchFixture f;
        f.form->show();
        searchFor(*DocFilter, "hit");
        QVERIFY(f.form->SearchResults->rowCount() > 0);
        execSql(f.data->ZConnection1, "execute block as declare i int = 1; begin while (i <= 600) do begin "
                                      "insert into Dokumenty (IdDokumenty, FileName, Smazano, PlainText) "
                                      "values (1000 + :i, 'F', 0, 'hit'); i = i + 1; end end");
        f.form->PageControl1->setCurrentIndex(0);
        // The fill reads first; the second read is the rest of the list for the
        // search. It starts only once the window has taken an Esc meanwhile.
        std::atomic<int> reads{0};
        std::atomic<bool> escTaken{false};
        TForm1 *form = f.form.get();
        TForm1::BeforeEachRead = [&reads, &escTaken, form](const DbConnection &) {
            if (++reads != 2)
                return;
            ListsFixture::escInTheWindowAndWait(form, escTaken);
        };
        const auto noHook = qScopeGuard([] { TForm1::BeforeEachRead = nullptr; });
        f.form->Fill_DocList(nullptr);
        QVERIFY(reads.load() >= 2); // then the list, shown, reads on as its view asks
        QVERIFY(escTaken);
        QVERIFY(!f.form->DocListView->Rows().FetchedAll());
        QVERIFY(f.form->SearchPanel->isVisibleTo(f.form.get()));
        QCOMPARE(f.form->SearchResults->rowCount(), 0);
        QCOMPARE(f.form->SearchLabel->text(), QString("Aborted: "));
        QCOMPARE(f.form->PageControl1->currentIndex(), 1);
        QVERIFY(!f.form->SearchRunning());
    }

    void refillDuringTheSearchStopsIt()
    {
        SearchFixture f;
        int refills = 0;
        onceTheSearchRuns(f.form.get(), [&] {
            execSql(f.data->ZConnection1, "delete from Dokumenty where IdDokumenty in (10, 11)");
            f.form->Fill_DocList(nullptr);
            ++refills;
        });
        searchFor(*DocFilter, "hit");
        QCOMPARE(refills, 1);
        QCOMPARE(f.listed(), QList<int>{});
        QCOMPARE(f.form->SearchLabel->text(), QString("Aborted: "));
        // The first document's rows stay; the refill's own search was refused, so nothing cleared them.
        const QList<QPair<int, int>> rows = resultRows(f.form->SearchResults);
        QVERIFY(!rows.isEmpty());
        QVERIFY(std::all_of(rows.begin(), rows.end(), [&](const auto &r) { return r.first == rows.first().first; }));
        QVERIFY(!f.form->SearchRunning());
    }

    // The documents searched and the captions the progress line names are
    // the list's when the search started, whatever the list does meanwhile.
    void targetsAreTheListAsItWasWhenTheSearchStarted()
    {
        SearchFixture f;
        DocFilter->GetFilterItemByID(4)->GetFilter(nullptr); // all documents
        TDocListModel &rows = f.form->DocListView->Rows();
        QVERIFY(rows.FetchAll());
        const QList<int> ids = f.listed();
        QStringList captions;
        for (int row = 0; row < rows.rowCount(); ++row)
            captions << rows.Text(row, 0);
        QVERIFY(ids.size() >= 3);
        const TSearchTargets targets(rows.Packed());

        rows.Sort(0, false);
        if (f.listed() == ids)
            rows.Sort(0, true);
        QVERIFY(f.listed() != ids);
        execSql(f.data->ZConnection1, "delete from Dokumenty where IdDokumenty = 10");
        f.form->Fill_DocList(nullptr);
        QCOMPARE(f.listed().size(), ids.size() - 1);

        const QList<TSearchTarget> list = targets.List();
        QCOMPARE(list.size(), ids.size());
        for (int i = 0; i < list.size(); ++i) { // from the last row up
            QCOMPARE(list[i].DocID, ids[ids.size() - 1 - i]);
            QCOMPARE(targets.Caption(i), captions[ids.size() - 1 - i]);
        }
    }

    void secondSearchIsRefusedWhileOneRuns()
    {
        SearchFixture f;
        onceTheSearchRuns(f.form.get(), [&f] {
            QVERIFY(f.form->SearchRunning());
            f.form->DoSearchResult(nullptr);
        });
        searchFor(*DocFilter, "hit");
        QCOMPARE(resultRows(f.form->SearchResults), f.expectedRows());
        QCOMPARE(f.form->SearchLabel->text(), QString("[100 % ] - Records found [3]"));
    }

    void openingAHitSelectsItInTheEditor()
    {
        SearchFixture f;
        searchFor(*DocFilter, "hit");
        const int row = int(resultRows(f.form->SearchResults).indexOf(QPair<int, int>{10, 1}));
        selectRow(f.form->ListView2, row);
        QTest::keyClick(f.form->ListView2, Qt::Key_Return);
        QCOMPARE(CurrentDocInfo->fDocId, 10);
        QCOMPARE(CurrentDocInfo->fdatabase, QString("System"));
        QVERIFY(!CurrentDocInfo->UserDoc);
        QCOMPARE(f.form->SRichViewEdit->selectedText(), QString("hit"));
        QCOMPARE(f.form->SRichViewEdit->selectionBounds().normalized().startItem, 1);
    }

    void userListSearchOpensFromTheUsersDatabase()
    {
        SearchFixture f;
        ListsFixture::insertDocument(f.data->ZConnection2, 7, "MINE", "Moje", ListsFixture::body({"my hit"}));
        f.form->PageControl1->setCurrentIndex(0);
        searchFor(*UserDocFilter, "hit");
        QCOMPARE(ListsFixture::listedIds(f.form->UserDocListView), QList<int>{7});
        QCOMPARE(f.form->PageControl1->currentIndex(), 0);
        QCOMPARE(resultRows(f.form->SearchResults), (QList<QPair<int, int>>{{7, 0}}));
        selectRow(f.form->ListView2, 0);
        f.form->ListView2DblClick();
        QCOMPARE(CurrentDocInfo->fDocId, 7);
        QCOMPARE(CurrentDocInfo->fdatabase, QString("User"));
        QVERIFY(CurrentDocInfo->UserDoc);
    }

    // The window's search right after a fill, the list read on as the
    // search needs it, shows what the same search shows once the list is read.
    void aSearchRightAfterAFillShowsWhatItShowsOverTheWholeList()
    {
        LongListFixture f;
        searchFor(*DocFilter, "dog");
        const int listed = int(f.form->DocListView->Rows().rowCount());
        QVERIFY(listed > TDocListModel::FirstRows(-1));
        const auto shown = [&f] {
            QStringList rows;
            for (int row = 0; row < f.form->SearchResults->rowCount(); ++row)
                rows.append(f.form->SearchResults->index(row).data().toString() + '@' +
                            QString::number(f.form->SearchResults->Hit(row).Selection.startItem));
            return rows;
        };
        const QStringList fused = shown();
        const QString fusedLabel = f.form->SearchLabel->text();

        f.form->DoSearchResult(nullptr); // the list is read by now
        const QStringList whole = shown();
        QCOMPARE(fused.size(), whole.size());
        QCOMPARE(fused, whole);
        QCOMPARE(fusedLabel, f.form->SearchLabel->text());
        QCOMPARE(fusedLabel, QString("[100 % ] - Records found [%1]").arg(whole.size()));
    }

    // A refill while the search reads the list to its end ends the search
    // before its first document, as when the list was read first; a failure
    // of that read leaves the results of the search before.
    void aRefillOrAFailureWhileTheListIsReadEndsTheSearch_data()
    {
        QTest::addColumn<bool>("refill");
        QTest::newRow("refill") << true;
        QTest::newRow("database error") << false;
    }
    void aRefillOrAFailureWhileTheListIsReadEndsTheSearch()
    {
        QFETCH(bool, refill);
        LongListFixture f;
        searchFor(*DocFilter, "zebra");
        const QList<QPair<int, int>> before = resultRows(f.form->SearchResults);
        QCOMPARE(before.size(), 10);
        const QString label = f.form->SearchLabel->text();

        // Past the first screen every row takes a while (or fails at the 700th).
        DocFilter->fAndScript = refill ? "(d.IdDokumenty <= 300 or (select count(*) from rdb$types a, rdb$types b) > 0)"
                                       : "(1 / (d.IdDokumenty - 700) is not null)";
        DocFilter->fFindText = "dog";
        int refills = 0;
        if (refill)
            onceTheSearchRuns(f.form.get(), [&] {
                DocFilter->fAndScript = "d.IdDokumenty between 1 and 100";
                f.form->Fill_DocList(nullptr);
                ++refills;
            });
        QElapsedTimer t;
        t.start();
        if (refill)
            f.form->Fill_DocList(nullptr);
        else
            QVERIFY_THROWS_EXCEPTION(DatabaseError, f.form->Fill_DocList(nullptr));
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(refills, refill ? 1 : 0);
        QVERIFY(!f.form->SearchRunning());
        QCOMPARE(resultRows(f.form->SearchResults), refill ? decltype(before)() : before);
        QCOMPARE(f.form->SearchLabel->text(), refill ? QString("Aborted: ") : label);
        if (refill)
            QCOMPARE(f.form->DocListView->Rows().rowCount(), 100);

        DocFilter->fAndScript = "d.IdDokumenty > 500";
        DocFilter->fFindText = "zebra";
        f.form->Fill_DocList(nullptr); // the next search runs as ever
        QList<QPair<int, int>> expected;
        for (int id : {582, 679, 776, 873, 970})
            expected.append({id, int(LongListFixture::texts(id).indexOf("a zebra and a Dog"))});
        QCOMPARE(resultRows(f.form->SearchResults), expected);
    }

    void panelClosesAndShowsAgainWithItsRows()
    {
        SearchFixture f;
        f.form->ShowResultAction->trigger(); // before any search: nothing found yet
        QVERIFY(f.form->SearchPanel->isVisibleTo(f.form.get()));
        QCOMPARE(f.form->SearchLabel->text(), QString("Records found: 0"));
        QCOMPARE(f.form->SearchResults->rowCount(), 0);
        searchFor(*DocFilter, "hit");
        f.form->CloseSearchPanelSpeedButtonClick();
        QVERIFY(!f.form->SearchPanel->isVisibleTo(f.form.get()));
        f.form->ShowResultAction->trigger();
        QVERIFY(f.form->SearchPanel->isVisibleTo(f.form.get()));
        QCOMPARE(f.form->SearchResults->rowCount(), 3);
    }
};

QTEST_MAIN(TstSearch)
#include "tst_search.moc"
