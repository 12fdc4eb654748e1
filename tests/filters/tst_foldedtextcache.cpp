// The file of upper-cased texts the word filter scans: the newest copy of each
// text counts, wherever it lies, several writers may add to it, and writing it again without
// the older copies keeps every verdict, also of copies added meanwhile.
#include "filters/FoldedTextCache.h"
#include "filters/PlainTextMatch.h"
#include "tests/support/FileSizeLimit.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

TFoldedTextCache::Verdicts scan(const TFoldedTextCache &cache, const QString &pattern, qint64 *records = nullptr)
{
    const std::atomic<bool> stop{false};
    TFoldedTextCache::Scanned scanned = cache.Scan(TPlainTextMatch({pattern}, false), 3, stop);
    if (records)
        *records = scanned.Records;
    return scanned.Latest;
}

QList<int> matching(const TFoldedTextCache::Verdicts &verdicts)
{
    QList<int> ids;
    for (const auto &[id, verdict] : verdicts)
        if (verdict.Matches)
            ids.append(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

class TstFoldedTextCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newestCopyCountsAndCompactingKeepsIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("texts.folded");
        constexpr int Ids = 600;
        {
            TFoldedTextCache cache(path, "db", 10);
            for (int round = 0; round < 3; ++round)
                for (int id = 1; id <= Ids; ++id)
                    cache.Add({id, round, 0}, QStringLiteral("ROUND %1 ID %2 ŽLUŤOUČKÝ").arg(round).arg(id).toUtf8());
        }
        TFoldedTextCache cache(path, "db", 10);
        qint64 records = 0;
        const TFoldedTextCache::Verdicts verdicts = scan(cache, "%ROUND 2 ID 1_ Ž%", &records);
        QCOMPARE(records, 3 * Ids);
        QCOMPARE(int(verdicts.size()), Ids);
        QCOMPARE(matching(verdicts), (QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
        QCOMPARE(verdicts.at(7).Version, 2);
        { // a slower writer adds an older copy last: the newest still counts
            TFoldedTextCache slower(path, "db", 10);
            slower.Add({11, 1, 0}, "ROUND 1 ID 11");
        }
        QCOMPARE(matching(scan(cache, "%ROUND 2 ID 1_ Ž%", &records)), matching(verdicts));
        QCOMPARE(records, 3 * Ids + 1);

        const std::atomic<bool> stop{false};
        const TFoldedTextCache::Scanned scanned = cache.Scan(TPlainTextMatch({"%"}, false), 2, stop);
        QVERIFY(scanned.WorthCompacting());
        { // another workstation of the same user adds a copy after the scan
            TFoldedTextCache other(path, "db", 10);
            other.Add({12, 3, 0}, "ROUND 3 ID 12");
        }
        const qint64 before = QFileInfo(path).size();
        QVERIFY(cache.Compact(scanned));
        QVERIFY(QFileInfo(path).size() < before / 2);
        QVERIFY(!(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther)));
        QCOMPARE(matching(scan(cache, "%ROUND 2 ID 1_ Ž%", &records)),
                 (QList<int>{10, 11, 13, 14, 15, 16, 17, 18, 19}));
        QCOMPARE(records, Ids + 1); // the newest of each, and the copy added since
        QCOMPARE(matching(scan(cache, "ROUND 3%")), QList<int>{12});
        QVERIFY(!cache.Scan(TPlainTextMatch({"%"}, false), 2, stop).WorthCompacting());
    }

    // What a complete read says stays with the file, also when it is
    // written again; a file made again under a reader is never said complete,
    // and a database older than when it was said complete is another.
    void markedComplete()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("texts.folded");
        const std::atomic<bool> stop{false};
        TFoldedTextCache::OlderRows older;
        older.Add(1, 3);
        older.Add(2, 5);
        {
            TFoldedTextCache cache(path, "db", 5, 4);
            cache.Add({1, 3, 0}, "A");
            cache.Add({2, 5, 0}, "B");
            cache.Flush();
            QVERIFY(cache.MarkComplete(older));
        }
        TFoldedTextCache reader(path, "db", 12, 9);
        TFoldedTextCache::Scanned scanned = reader.Scan(TPlainTextMatch({"%"}, false), 2, stop);
        QCOMPARE(scanned.SyncedBelow, 4);
        QVERIFY(scanned.Older == older);
        for (int i = 0; i < 1200; ++i)
            reader.Add({1, 10 + i, 0}, "A");
        reader.Flush();
        scanned = reader.Scan(TPlainTextMatch({"%"}, false), 2, stop);
        QVERIFY(scanned.WorthCompacting());
        QVERIFY(reader.Compact(scanned));
        scanned = reader.Scan(TPlainTextMatch({"%"}, false), 2, stop);
        QCOMPARE(scanned.Records, 2);
        QCOMPARE(scanned.SyncedBelow, 4);
        QVERIFY(scanned.Older == older);
        QVERIFY(reader.MarkComplete(older)); // its own file written again holds all it read
        // Made again after this reader's scan: its texts went to a new file.
        QVERIFY(QFile::remove(path));
        reader.Add({3, 11, 0}, "C");
        reader.Flush();
        QVERIFY(!reader.MarkComplete(older));
        QCOMPARE(TFoldedTextCache(path, "db", 12, 9).Scan(TPlainTextMatch({"%"}, false), 2, stop).SyncedBelow, 0);
        { // said complete at transaction 12; the database now at 11 is an earlier copy
            TFoldedTextCache marking(path, "db", 12, 9);
            QVERIFY(!marking.Scan(TPlainTextMatch({"%"}, false), 2, stop).Latest.empty());
            QVERIFY(marking.MarkComplete(older));
        }
        QVERIFY(TFoldedTextCache(path, "db", 11, 9).Scan(TPlainTextMatch({"%"}, false), 2, stop).Latest.empty());
    }

    // A full disk: the block that did not fit is cut off again, the file
    // keeps what was written before, nothing more is written, and the
    // writer never says the file complete.
    void aFailedWriteLeavesTheFileAsItWas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("texts.folded");
        const std::atomic<bool> stop{false};
        TFoldedTextCache cache(path, "db", 5, 4);
        cache.Add({1, 3, 0}, "BEFORE");
        cache.Flush();
        const qint64 written = QFileInfo(path).size();
        {
            FileSizeLimit limit(64 * 1024);
            QVERIFY(limit.active());
            for (int id = 2; id < 60; ++id)
                cache.Add({id, 3, 0}, QByteArray(100 * 1024, 'X'));
            cache.Flush();
        }
        QCOMPARE(QFileInfo(path).size(), written);
        cache.Add({99, 3, 0}, "AFTER");
        cache.Flush();
        QVERIFY(!cache.MarkComplete({}));
        const TFoldedTextCache::Scanned scanned = TFoldedTextCache(path, "db", 5, 4).Scan(TPlainTextMatch({"%"}, false), 2, stop);
        QCOMPARE(scanned.Records, 1);
        QVERIFY(scanned.Latest.at(1).Matches);
    }

    // A file begun for another database, or for this one at a later state
    // (a higher next transaction), gives no verdict and goes.
    void anotherDatabasesFileGoes_data()
    {
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<qint64>("nextTransaction");
        QTest::newRow("another database") << QByteArray("other db") << qint64(10);
        QTest::newRow("the same gone back to an earlier copy") << QByteArray("db") << qint64(9);
    }
    void anotherDatabasesFileGoes()
    {
        QFETCH(QByteArray, identity);
        QFETCH(qint64, nextTransaction);
        QTemporaryDir dir;
        const QString path = dir.filePath("texts.folded");
        TFoldedTextCache(path, "db", 10).Add({1, 1, 1}, "TEXT");
        QCOMPARE(scan(TFoldedTextCache(path, "db", 11), "%").size(), size_t(1));
        QVERIFY(scan(TFoldedTextCache(path, identity, nextTransaction), "%").empty());
        QVERIFY(!QFileInfo::exists(path));
    }

    // Two programs of one user: one that asked the database before the other
    // wrote the file sees the file as of a later state. It takes no verdict
    // from it and leaves it, its texts and what it says, to the other; only a
    // fresh look at the database that is still behind (an earlier copy) removes it.
    void aLaterFileIsLeftToTheProgramThatWroteIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("texts.folded");
        const std::atomic<bool> stop{false};
        TFoldedTextCache::OlderRows older;
        older.Add(1, 3);
        const auto earlier = std::make_shared<TFoldedTextCache>(path, "db", 100, 90); // asked first
        {
            TFoldedTextCache later(path, "db", 105, 95);
            later.Add({1, 3, 0}, "A");
            later.Flush();
            QVERIFY(later.Scan(TPlainTextMatch({"%"}, false), 2, stop).Latest.size() == 1);
            QVERIFY(later.MarkComplete(older));
        }
        const qint64 written = QFileInfo(path).size();
        const auto match = std::make_shared<const TPlainTextMatch>(QStringList{"%"}, false);
        {
            TFoldedTextCache::Scanning scanning(earlier, match, 2, TFoldedTextCache::LaterFile::Leave);
            QVERIFY(scanning.Later());
            QVERIFY(!scanning.Usable());
            QVERIFY(!scanning.Matches({1, 3, 0}));
        }
        earlier->Add({2, 4, 0}, "B"); // nothing of it goes into the later file
        earlier->Flush();
        QVERIFY(!earlier->MarkComplete(older));
        QCOMPARE(QFileInfo(path).size(), written);
        TFoldedTextCache::Scanned scanned = TFoldedTextCache(path, "db", 106, 95).Scan(TPlainTextMatch({"%"}, false), 2, stop);
        QCOMPARE(scanned.Records, 1);
        QCOMPARE(scanned.SyncedBelow, 95);
        QVERIFY(scanned.Older == older);
        // Asked again, the database is still behind the file: an earlier copy.
        QVERIFY(TFoldedTextCache(path, "db", 101, 90).Scan(TPlainTextMatch({"%"}, false), 2, stop).Latest.empty());
        QVERIFY(!QFileInfo::exists(path));
    }

    // A file another program has just made and not written its first block
    // to yet is left to it.
    void anEmptyFileIsLeftToItsMaker()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("texts.folded");
        QFile made(path);
        QVERIFY(made.open(QIODevice::WriteOnly));
        QVERIFY(made.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        const std::atomic<bool> stop{false};
        QVERIFY(TFoldedTextCache(path, "db", 10).Scan(TPlainTextMatch({"%"}, false), 2, stop).Latest.empty());
        QVERIFY(QFileInfo::exists(path));
    }

    // Verdicts are told while the scan goes on, block by block: each one is
    // that of the very copy asked for (id, version, stamp), never of another
    // copy of the document; a key the file does not hold, or only an older
    // document version of which a newer copy came first, has none.
    void verdictsAsTheScanGoes_data()
    {
        QTest::addColumn<QList<QList<qint64>>>("asked"); // id, version, stamp; expected: 1 match, 0 not, -1 none
        QTest::newRow("in file order") << QList<QList<qint64>>{{1, 1, 0, 1}, {2, 1, 0, 0}, {1, 2, 0, 0}, {3, 5, 0, 1}, {4, 1, 0, -1}};
        QTest::newRow("a later block first") << QList<QList<qint64>>{{3, 5, 0, 1}, {1, 2, 0, 0}, {1, 1, 0, -1}, {2, 1, 0, 0}};
        QTest::newRow("an older copy written last") << QList<QList<qint64>>{{3, 4, 0, -1}, {3, 5, 0, 1}};
        QTest::newRow("another stamp") << QList<QList<qint64>>{{2, 1, 7, -1}, {2, 1, 0, 0}};
        QTest::newRow("not held, then held") << QList<QList<qint64>>{{9, 1, 0, -1}, {1, 2, 0, 0}, {2, 1, 0, 0}};
    }
    void verdictsAsTheScanGoes()
    {
        QFETCH(QList<QList<qint64>>, asked);
        QTemporaryDir dir;
        const QString path = dir.filePath("texts.folded");
        { // a block each
            TFoldedTextCache cache(path, "db", 10);
            for (const auto &[key, text] : std::initializer_list<std::pair<TTextKey, QByteArray>>{
                     {{1, 1, 0}, "KŮŇ"}, {{2, 1, 0}, "VŮZ"}, {{1, 2, 0}, "VŮZ"}, {{3, 5, 0}, "KŮŇ"}, {{3, 4, 0}, "VŮZ"}}) {
                cache.Add(key, text);
                cache.Flush();
            }
        }
        const auto cache = std::make_shared<const TFoldedTextCache>(path, "db", 10);
        TFoldedTextCache::Scanning scanning(cache, std::make_shared<const TPlainTextMatch>(QStringList{"%kůň%"}, false), 2);
        for (const QList<qint64> &a : asked) {
            const std::optional<bool> verdict = scanning.Matches({int(a[0]), a[1], a[2]});
            QCOMPARE(verdict ? int(*verdict) : -1, int(a[3]));
        }
        const auto all = scanning.Finish();
        QVERIFY(all);
        QCOMPARE(all->Records, 5);
        QCOMPARE(all->Latest.at(3).Version, 5);
    }

    // A damaged block met half-way: no verdict from there on, and the file goes.
    void aDamagedBlockStopsTheVerdicts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("texts.folded");
        {
            TFoldedTextCache cache(path, "db", 10);
            for (int id = 1; id <= 3; ++id) {
                cache.Add({id, 1, 0}, QByteArray("TEXT NUMBER ") + QByteArray::number(id));
                cache.Flush();
            }
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        bytes.replace("NUMBER 3", "NUMBER 4");
        QVERIFY(f.seek(0));
        f.write(bytes);
        f.close();
        const auto cache = std::make_shared<const TFoldedTextCache>(path, "db", 10);
        TFoldedTextCache::Scanning scanning(cache, std::make_shared<const TPlainTextMatch>(QStringList{"%4"}, false), 2);
        QVERIFY(scanning.Usable());
        // A good block before it tells, unless the damage was found first.
        const std::optional<bool> first = scanning.Matches({1, 1, 0});
        QVERIFY(first != std::optional<bool>(true));
        QCOMPARE(scanning.GaveVerdicts(), first.has_value());
        QCOMPARE(scanning.Matches({3, 1, 0}), std::nullopt);
        QCOMPARE(scanning.Matches({2, 1, 0}), std::nullopt);
        QVERIFY(!scanning.Finish());
        QVERIFY(!QFileInfo::exists(path));
    }

    // Written again on a thread of its own: the same verdicts, fewer copies.
    void compactedLater()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("texts.folded");
        const auto cache = std::make_shared<TFoldedTextCache>(path, "db", 10);
        for (int round = 0; round < 3; ++round)
            for (int id = 1; id <= 800; ++id)
                cache->Add({id, round, 0}, QByteArray("ROUND ") + QByteArray::number(round));
        cache->Flush();
        const std::atomic<bool> stop{false};
        const auto scanned = std::make_shared<const TFoldedTextCache::Scanned>(cache->Scan(TPlainTextMatch({"%"}, false), 2, stop));
        QVERIFY(scanned->WorthCompacting());
        TFoldedTextCache::CompactLater(cache, scanned);
        TFoldedTextCache::WaitForCompactions();
        qint64 records = 0;
        QCOMPARE(matching(scan(*cache, "ROUND 2", &records)).size(), 800);
        QCOMPARE(records, 800);
    }

    // Two scans of one file, the compaction of the first put in place, then
    // texts added until the file is as long again: the second scan's places
    // name other records now, and its compaction must leave the file alone.
    void aCompactionAfterAnotherOnesLeavesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("texts.folded");
        const std::atomic<bool> stop{false};
        auto cache = std::make_shared<TFoldedTextCache>(path, "db", 10, 9);
        for (int round = 0; round < 3; ++round) {
            for (int id = 1; id <= 600; ++id)
                cache->Add({id, round, 0}, QStringLiteral("ROUND %1 ID %2").arg(round).arg(id).toUtf8());
            cache->Flush();
        }
        const TFoldedTextCache::Scanned first = cache->Scan(TPlainTextMatch({"%"}, false), 2, stop);
        const TFoldedTextCache::Scanned second = cache->Scan(TPlainTextMatch({"%"}, false), 2, stop);
        QVERIFY(second.WorthCompacting());
        QVERIFY(cache->Compact(first));
        for (int id = 1001; QFileInfo(path).size() < second.Bytes; ++id) {
            cache->Add({id, 5, 0}, QByteArray(64, 'Z'));
            cache->Flush();
        }
        QVERIFY(!cache->Compact(second));
        qint64 records = 0;
        QCOMPARE(matching(scan(*cache, "ROUND 2 ID 1_", &records)), (QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
        QVERIFY(records > 600);
    }
};

QTEST_GUILESS_MAIN(TstFoldedTextCache)
#include "tst_foldedtextcache.moc"
