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
};

QTEST_GUILESS_MAIN(TstFoldedTextCache)
#include "tst_foldedtextcache.moc"
