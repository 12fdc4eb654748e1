// The word filter tests the plain texts in the program, not with the engine's
// Upper over every blob. Its rows must be exactly those of the filter's own
// statement (Upper(d.plaintext) like Upper('%...%')) run by the engine, in
// the engine's order, for letters of every case, wildcards typed by the user,
// quotes, NULL and empty texts, deleted documents, and a stored order that is
// not the order of the ids; also when the texts come from the workstation's
// cache of upper-cased texts: after another workstation changed, added or
// deleted documents, with a damaged or foreign cache file, and after the
// database file was replaced.
#include "filters/DocListQuery.h"
#include "filters/FoldedTextCache.h"
#include "filters/PlainTextMatch.h"
#include "filters/FilterUnit.h"
#include "filters/Filter_ByWordUnit.h"
#include "mainwindow/DbWorker.h"
#include "mainwindow/DocListRows.h"
#include "platform/Db.h"
#include "store/Data.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <optional>
#include <thread>

namespace {

struct Text {
    int id;
    std::optional<QString> text; // nullopt: NULL
    bool deleted = false;
};

// Texts with Czech and Slovak letters in both cases, wildcards and quotes.
const QList<Text> &texts()
{
    static const QList<Text> t = {
        {101, QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy.")},
        {102, QStringLiteral("ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY")},
        {103, QStringLiteral("Zlutoucky kun upel dabelske ody")},
        {104, QStringLiteral("Ľúbostná báseň: Ŕ ŕ Ĺ ĺ Ľ ľ Ô ô Ä ä ě Ě ř Ř ů Ů ň Ň")},
        {105, QStringLiteral("Sleva 100% na vše, 50 % jen dnes")},
        {106, QStringLiteral("soubor_se_jmenem a_b.txt")},
        {107, QStringLiteral("O'Brien řekl: 'dobře'")},
        {108, std::nullopt},
        {109, QString()},
        {110, QStringLiteral("smazaný kůň"), true},
        {111, QStringLiteral("Straße, STRASSE, ǅ, ǆ, İ, ı, µ, ÿ")},
        {112, QStringLiteral("kůň") + QString(70000, QChar('x')) + QStringLiteral(" ódy na konci")},
        {113, QStringLiteral("KŮŇ\npřes řádek\tkůň")},
        {114, QStringLiteral("set empty below")}, // empty, not NULL: "%%" matches it
        {115, QStringLiteral("smajlík ") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" a ") +
                  QString::fromUcs4(U"\U00010400") + QStringLiteral(" konec")}, // beyond the basic plane
    };
    return t;
}

void insertDocument(const DbConnection &connection, int id, const std::optional<QString> &text, bool deleted)
{
    DbQuery q(connection);
    q.setSql("INSERT INTO DOKUMENTY (IDDOKUMENTY, FILENAME, NAZEV, IDSPRAVCI, SMAZANO, RTF, PLAINTEXT) "
             "VALUES (:ID, :F, :N, 1, :S, :R, :P)");
    q.bind("ID", id).bind("F", QStringLiteral("F%1").arg(id)).bind("N", QStringLiteral("Dokument %1").arg(id));
    q.bind("S", deleted ? 1 : 0).bind("R", QByteArray("body"));
    q.bind("P", text ? QVariant(text->toUtf8()) : QVariant(QMetaType::fromType<QByteArray>()));
    q.exec();
}

// The texts above, then filler documents, with holes left by deleted rows
// filled by later ones, so that the stored order is not the order of the ids.
// In the users' database a third of them are public.
void fill(const DbConnection &connection, bool users)
{
    DbTransaction transaction(connection);
    if (users)
        execSql(connection, "delete from Verejne");
    execSql(connection, "delete from Dokumenty where IdDokumenty > 0");
    for (const Text &t : texts())
        insertDocument(connection, t.id, t.text, t.deleted);
    execSql(connection, "update Dokumenty set PlainText = '' where IdDokumenty = 114");
    for (int i = 0; i < 300; ++i)
        insertDocument(connection, 1000 + i,
                       QStringLiteral("Výplň %1 %2").arg(i).arg(i % 7 == 0 ? QStringLiteral("KŮŇ") : QStringLiteral("vůz")),
                       false);
    execSql(connection, "delete from Dokumenty where IdDokumenty between 1000 and 1099");
    for (int i = 0; i < 40; ++i)
        insertDocument(connection, 5000 - i, QStringLiteral("Pozdější %1 kůň a %2").arg(i).arg(i % 2 ? "Ódy" : "vůz"),
                       false);
    if (users)
        execSql(connection, "insert into Verejne (IdDokumenty, ReadOnly) select IdDokumenty, mod(IdDokumenty, 2) "
                        "from Dokumenty where IdDokumenty > 0 and mod(IdDokumenty, 3) = 0");
    transaction.commit();
}

QList<int> ids(const QList<TDocListRow> &rows)
{
    QList<int> out;
    for (const TDocListRow &r : rows)
        out.append(r.DocID);
    return out;
}

// The rows of a cursor, read a few at a time as a scrolled list reads them.
QList<int> readInSteps(TDocListCursor &cursor, int step)
{
    QList<int> out;
    while (!cursor.AtEnd())
        out += ids(cursor.Read(step));
    return out;
}

// The filter's statement as the engine runs it: the text test in SQL.
QList<int> engineRows(const DbConnection &connection, bool userList, const TFilter &applied, const QString &quick)
{
    TFilter sqlOnly;
    sqlOnly.fAndScript = applied.fAndScript;
    sqlOnly.fJoinScript = applied.fJoinScript;
    DbQuery q(connection);
    DocListQuery::AddTo(q, userList ? DocListQuery::UserList(sqlOnly, quick) : DocListQuery::SharedList(sqlOnly, quick));
    QList<int> out;
    for (q.open(); !q.eof(); q.next())
        out.append(q.asInt("idDokumenty"));
    return out;
}

// A registry with the word filter applied, without case sensitivity.
std::unique_ptr<TFilter> wordFilter(const QString &word)
{
    auto registry = std::make_unique<TFilter>();
    registry->fAndScript = TFilterByWord::Condition(word, false, false);
    registry->fTextCondition =
        std::make_shared<const TTextCondition>(TFilterByWord::ProgramCondition(word, false, false));
    return registry;
}

// The shared list's rows with the word filter, and the engine's own. After
// such a read, what the cache says it holds every text below is true: the
// engine's rows below that version are those it was complete for.
void compareSharedList(const DbConnection &connection, const QString &word)
{
    const auto registry = wordFilter(word);
    const QList<int> expected = engineRows(connection, false, *registry, QString());
    QCOMPARE(readInSteps(*DocListRows::ReadShared(connection, *registry, QString(), 0), 1000), expected);
    const std::atomic<bool> stop{false};
    const TFoldedTextCache::Scanned scanned =
        TFoldedTextCache::ForConnection(connection)->Scan(TPlainTextMatch({"%"}, false), 2, stop);
    QVERIFY(scanned.SyncedBelow > 0);
    DbQuery q(connection);
    DocListQuery::AddTo(q, DocListQuery::SharedOlderRows(scanned.SyncedBelow));
    q.open();
    const TFoldedTextCache::OlderRows engine{q.asInt64("N"), q.asInt64("Versions"), q.asInt64("Mixed")};
    QCOMPARE(engine.Count, scanned.Older.Count);
    QVERIFY(engine == scanned.Older);
}

QString cacheFile()
{
    const QStringList files = QDir(TFoldedTextCache::Folder()).entryList({QStringLiteral("*.folded")}, QDir::Files);
    return files.size() == 1 ? TFoldedTextCache::Folder() + '/' + files.first() : QString();
}

// Adds a copy of a document's present version with another text to the cache.
void plantText(const DbConnection &connection, int id, const QByteArray &folded)
{
    DbQuery q(connection);
    DocListQuery::AddTo(q, {QStringLiteral("select d.idDokumenty, d.rdb$record_version as %1, "
                                           "datediff(millisecond from timestamp '2000-01-01 00:00' to d.zmeneno) as %2 "
                                           "from Dokumenty d where d.idDokumenty = %3")
                                .arg(DocListQuery::VersionColumn(), DocListQuery::StampColumn())
                                .arg(id)});
    q.open();
    const auto cache = TFoldedTextCache::ForConnection(connection);
    cache->Add({id, q.asInt64(DocListQuery::VersionColumn()), q.asInt64(DocListQuery::StampColumn())}, folded);
}

void setText(const DbConnection &connection, int id, const QString &text)
{
    DbQuery q(connection);
    q.setSql("update Dokumenty set PlainText = :P where IdDokumenty = :ID");
    q.bind("P", text.toUtf8()).bind("ID", id);
    q.exec();
}

// Replaces the first occurrence of what in the file by as many bytes of with.
void patchFile(const QString &path, const QByteArray &what, const QByteArray &with)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf(what);
    QVERIFY2(at >= 0, what.constData());
    bytes.replace(at, with.size(), with);
    f.seek(0);
    f.write(bytes);
}

} // namespace

class TstWordFilterScan : public QObject {
    Q_OBJECT

    // One fixture for every case: nothing writes to it.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TVelmarData> m_data;

private Q_SLOTS:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>(TestEnv::Corpus::Demo);
        m_data = m_env->connect();
        fill(m_data->ZConnection1, false);
        fill(m_data->ZConnection2, true);
    }
    void cleanupTestCase()
    {
        m_data.reset();
        m_env.reset();
    }

    void rowsAreThoseOfTheEnginesStatement_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("eachWord");
        QTest::addColumn<QString>("quick"); // the quick-search text beside the filter
        QTest::addColumn<bool>("someRows"); // the engine lists at least one row (or none)

        QTest::newRow("lower case finds every case") << "kůň" << false << false << "" << true;
        QTest::newRow("upper case finds every case") << "KŮŇ" << false << false << "" << true;
        QTest::newRow("mixed case") << "kŮň úPĚL" << false << false << "" << true;
        QTest::newRow("slovak letters") << "ľúbostná" << false << false << "" << true;
        QTest::newRow("slovak capitals") << "ŕ ŕ ĺ ĺ ľ ľ ô ô ä ä" << false << false << "" << true;
        QTest::newRow("case-sensitive lower") << "kůň" << true << false << "" << true;
        QTest::newRow("case-sensitive upper") << "KŮŇ" << true << false << "" << true;
        QTest::newRow("percent typed: any run") << "ž%ódy" << false << false << "" << true;
        QTest::newRow("underscore: one letter") << "k_ň" << false << false << "" << true;
        QTest::newRow("underscore for a czech letter") << "ŽLU_OUČKÝ" << false << false << "" << true;
        QTest::newRow("two underscores are two letters") << "k__" << false << false << "" << true;
        QTest::newRow("underscore after a czech letter") << "ť_u" << false << false << "" << true;
        QTest::newRow("underscore for a letter beyond the basic plane") << "smajlík _ a" << false << false << "" << true;
        QTest::newRow("a letter beyond the basic plane in any case")
            << QString::fromUcs4(U"a \U00010428 k") << false << false << "" << true;
        QTest::newRow("the text's first letters") << "žluť" << false << false << "" << true;
        QTest::newRow("the text's last letters") << "ÓDY." << false << false << "" << true;
        QTest::newRow("a whole text") << "kůň\npřes řádek\tkůň" << false << false << "" << true;
        QTest::newRow("underscore at the start") << "_ůň" << true << false << "" << true;
        QTest::newRow("percent as text is a wildcard too") << "100%na" << false << false << "" << true;
        QTest::newRow("percent and underscore only") << "%_%" << false << false << "" << true;
        QTest::newRow("underscore in a file name") << "soubor_se" << false << false << "" << true;
        QTest::newRow("quote") << "O'Brien" << false << false << "" << true;
        QTest::newRow("quotes around a word") << "'dobře'" << false << false << "" << true;
        QTest::newRow("a lone quote") << "'" << true << false << "" << true;
        QTest::newRow("sharp s and special capitals") << "straße" << false << false << "" << true;
        QTest::newRow("ss") << "ss" << false << false << "" << true;
        QTest::newRow("titlecase and dotless i") << "ǆ, ǅ, İ, i" << false << false << "" << true;
        QTest::newRow("micro and y with diaeresis") << "µ, Ÿ" << false << false << "" << true;
        QTest::newRow("across a line break") << "kůň\npřes" << false << false << "" << true;
        QTest::newRow("word after a long text") << "ódy na konci" << false << false << "" << true;
        QTest::newRow("nothing found") << "velbloud" << false << false << "" << false;
        QTest::newRow("each word") << "velbloud ódy" << false << true << "" << true;
        QTest::newRow("each word, two blanks give an empty word") << "velbloud  x" << false << true << "" << true;
        QTest::newRow("each word, blank at the end") << "ÓDY " << true << true << "" << true;
        QTest::newRow("each word, case-sensitive") << "Ódy kůň" << true << true << "" << true;
        QTest::newRow("with the quick search") << "kůň" << false << false << "dokument 11" << true;
    }
    void rowsAreThoseOfTheEnginesStatement()
    {
        QFETCH(QString, word);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, eachWord);
        QFETCH(QString, quick);
        QFETCH(bool, someRows);
        const TVelmarData *data = m_data.get();

        TFilter registry;
        registry.fAndScript = TFilterByWord::Condition(word, caseSensitive, eachWord);
        registry.fTextCondition = std::make_shared<const TTextCondition>(
            TFilterByWord::ProgramCondition(word, caseSensitive, eachWord));
        QVERIFY(registry.TextMatch());

        for (const bool userList : {false, true}) {
            const DbConnection &connection = userList ? data->ZConnection2 : data->ZConnection1;
            const QList<int> expected = engineRows(connection, userList, registry, quick);
            QCOMPARE(!expected.isEmpty(), someRows);
            for (const int step : {1, 7, 100000}) {
                auto cursor = userList ? DocListRows::ReadUser(connection, registry, quick, 1)
                                       : DocListRows::ReadShared(connection, registry, quick, 0);
                QCOMPARE(readInSteps(*cursor, step), expected);
            }
        }
    }

    // Changes another workstation makes after this one filled its cache: the
    // rows are the engine's at once, and only what changed is read again.
    void cachedTextsFollowOtherWorkstations_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("changes"); // run by the other workstation, each committed alone

        QTest::newRow("text changed to match") << "velbloud"
                                               << QStringList{"update Dokumenty set PlainText = 'Velbloud' where IdDokumenty = 103"};
        QTest::newRow("text changed to match no more")
            << "kůň" << QStringList{"update Dokumenty set PlainText = 'nic' where IdDokumenty = 101"};
        QTest::newRow("document added")
            << "kůň" << QStringList{"insert into Dokumenty (IdDokumenty, FileName, Nazev, PlainText) values (7000, 'N', 'N', 'nový KŮŇ')"};
        QTest::newRow("document removed") << "kůň" << QStringList{"delete from Dokumenty where IdDokumenty = 102"};
        QTest::newRow("document flagged deleted")
            << "kůň" << QStringList{"update Dokumenty set Smazano = 1 where IdDokumenty = 113"};
        QTest::newRow("changed twice at once, back and forth")
            << "ódy"
            << QStringList{"update Dokumenty set PlainText = 'bez' where IdDokumenty = 101",
                           "update Dokumenty set PlainText = 'zase ódy' where IdDokumenty = 101",
                           "update Dokumenty set PlainText = 'nic' where IdDokumenty = 101"};
        QTest::newRow("removed and added again with another text")
            << "velbloud"
            << QStringList{"delete from Dokumenty where IdDokumenty = 104",
                           "insert into Dokumenty (IdDokumenty, FileName, Nazev, PlainText) values (104, 'N', 'N', 'velbloud')"};
        QTest::newRow("the change stamp written by hand") // the trigger sets it again
            << "velbloud"
            << QStringList{"update Dokumenty set PlainText = 'velbloud', Zmeneno = '2000-01-01' where IdDokumenty = 105"};
    }
    void cachedTextsFollowOtherWorkstations()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, changes);
        TestEnv env(TestEnv::Corpus::Demo);
        const auto here = env.connect();
        const auto there = env.connect();
        fill(here->ZConnection1, false);
        compareSharedList(here->ZConnection1, word);
        compareSharedList(here->ZConnection1, "kůň"); // and another word, from the cache
        QVERIFY(!cacheFile().isEmpty());
        for (const QString &change : changes)
            execSql(there->ZConnection1, change);
        compareSharedList(here->ZConnection1, word);
        compareSharedList(here->ZConnection1, word);
    }

    // The same through a database server, where the file is the server's.
    void throughAServerToo_data() { TestEnv::addRouteRows(); }
    void throughAServerToo()
    {
        QFETCH(bool, server);
        TestEnv env(TestEnv::Corpus::Demo);
        const auto here = env.connect(server);
        const auto there = env.connect(server);
        fill(here->ZConnection1, false);
        compareSharedList(here->ZConnection1, "kůň");
        compareSharedList(here->ZConnection1, "ódy");
        QVERIFY(!cacheFile().isEmpty());
        execSql(there->ZConnection1, "update Dokumenty set PlainText = 'ódy' where IdDokumenty = 103");
        execSql(there->ZConnection1,
                "insert into Dokumenty (IdDokumenty, FileName, Nazev, PlainText) values (7000, 'N', 'N', 'ÓDY')");
        compareSharedList(here->ZConnection1, "ódy");
        compareSharedList(here->ZConnection1, "ódy");
    }

    // A change another workstation has not committed yet is not the
    // engine's text: the cache must neither take it nor keep the old verdict
    // once it is committed.
    void aChangeNotYetCommitted()
    {
        TestEnv env(TestEnv::Corpus::Demo);
        const auto here = env.connect();
        const auto there = env.connect();
        fill(here->ZConnection1, false);
        compareSharedList(here->ZConnection1, "velbloud");
        {
            DbTransaction transaction(there->ZConnection1);
            setText(there->ZConnection1, 106, QStringLiteral("velbloud"));
            compareSharedList(here->ZConnection1, "velbloud");
            setText(there->ZConnection1, 107, QStringLiteral("velbloud"));
            transaction.commit();
        }
        compareSharedList(here->ZConnection1, "velbloud");
        const auto registry = wordFilter("velbloud");
        QCOMPARE(engineRows(here->ZConnection1, false, *registry, QString()).size(), 2);
    }

    // Texts are read from the database once: a fill with another word reads
    // none, a change reads that one text again.
    void onlyChangedTextsAreReadAgain()
    {
        TestEnv env(TestEnv::Corpus::Demo);
        const auto data = env.connect();
        fill(data->ZConnection1, false);
        compareSharedList(data->ZConnection1, "kůň");
        const QString file = cacheFile();
        QVERIFY(!file.isEmpty());
        QCOMPARE(QFile::permissions(file) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        const qint64 filled = QFileInfo(file).size();
        compareSharedList(data->ZConnection1, "vůz");
        QCOMPARE(QFileInfo(file).size(), filled);
        setText(data->ZConnection1, 103, QStringLiteral("vůz"));
        compareSharedList(data->ZConnection1, "vůz");
        const qint64 blockAndRecord = 16 + 24 + QByteArray("VŮZ").size();
        QCOMPARE(QFileInfo(file).size(), filled + blockAndRecord);
    }

    // A cache file that cannot be trusted gives no verdict: it is built again.
    void aDamagedOrForeignCacheIsBuiltAgain_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a text changed") << "text";
        QTest::newRow("cut short") << "cut";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("a record count beyond its block") << "count";
        QTest::newRow("another database's") << "foreign";
        QTest::newRow("readable by others") << "mode";
        QTest::newRow("a link to another file") << "link";
    }
    void aDamagedOrForeignCacheIsBuiltAgain()
    {
        QFETCH(QString, damage);
        TestEnv env(TestEnv::Corpus::Demo);
        const auto data = env.connect();
        const DbConnection &connection = data->ZConnection1;
        fill(connection, false);
        compareSharedList(connection, "velbloud");
        const QString file = cacheFile();
        QVERIFY(!file.isEmpty());
        // Trusted, each damage would list document 103 for a word it lacks.
        if (damage == "text") {
            patchFile(file, "ZLUTOUCKY", "VELBLOUD ");
        } else if (damage == "cut") {
            QFile f(file);
            QVERIFY(f.resize(f.size() - 5));
        } else if (damage == "count") { // the first block's count, which no checksum covers
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 fileHeader = 128, recordsInBlockHeader = 8;
            QVERIFY(f.seek(fileHeader + recordsInBlockHeader));
            const quint32 huge = 0xFFFFFFF0u;
            QCOMPARE(f.write(reinterpret_cast<const char *>(&huge), sizeof huge), qint64(sizeof huge));
        } else if (damage == "garbage") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else if (damage == "foreign") { // where document 103 holds the word
            QVERIFY(QFile::rename(file, file + ".own"));
            {
                TestEnv other(TestEnv::Corpus::Demo);
                const auto otherData = other.connect();
                fill(otherData->ZConnection1, false);
                setText(otherData->ZConnection1, 103, QStringLiteral("velbloud"));
                compareSharedList(otherData->ZConnection1, "velbloud");
                QVERIFY(QFile::copy(cacheFile(), file));
            }
            TFoldedTextCache::SetFolder(QFileInfo(file).path()); // back to this test's
            QFile::remove(file + ".own");
        } else {
            // A well-formed copy of 103's version with the word: a lie the
            // cache would tell if it trusted the file.
            plantText(connection, 103, "VELBLOUD");
            const auto registry = wordFilter("velbloud");
            QCOMPARE(readInSteps(*DocListRows::ReadShared(connection, *registry, QString(), 0), 1000), QList<int>{103});
            if (damage == "mode") {
                QVERIFY(QFile::setPermissions(file, QFile::permissions(file) | QFile::ReadOther | QFile::ReadGroup));
            } else {
                QVERIFY(QFile::rename(file, file + ".elsewhere"));
                QVERIFY(QFile::link(file + ".elsewhere", file));
            }
        }
        compareSharedList(connection, "velbloud");
        compareSharedList(connection, "velbloud"); // from the cache built again
        const QString rebuilt = cacheFile();
        QVERIFY(!rebuilt.isEmpty());
        QVERIFY(!QFileInfo(rebuilt).isSymLink());
        QVERIFY(!(QFile::permissions(rebuilt) & (QFile::ReadOther | QFile::ReadGroup)));
    }

    // The database file replaced under the workstation (a copy taken before
    // or after other changes): the cache's texts of the old file never count.
    void aReplacedDatabase_data()
    {
        QTest::addColumn<bool>("older"); // the copy is older than the cached state
        QTest::newRow("by a copy changed elsewhere") << false;
        QTest::newRow("by an older copy") << true;
    }
    void aReplacedDatabase()
    {
        QFETCH(bool, older);
        TestEnv env(TestEnv::Corpus::Demo);
        auto data = env.connect();
        fill(data->ZConnection1, false);
        data.reset();
        const QString live = env.databaseFolder() + "MAINDATA.FDB";
        const QString copy = env.databaseFolder() + "COPY.FDB";
        QVERIFY(QFile::copy(live, copy));
        if (!older) { // the copy goes its own way
            DbConnection c(QStringLiteral("copy"));
            c.Database = copy;
            c.User = QStringLiteral("SYSDBA");
            c.Password = QStringLiteral("masterkey");
            c.Connect();
            setText(c, 103, QStringLiteral("velbloud"));
            setText(c, 104, QStringLiteral("velbloud"));
        }
        data = env.connect();
        if (older)
            setText(data->ZConnection1, 103, QStringLiteral("velbloud"));
        compareSharedList(data->ZConnection1, "velbloud");
        compareSharedList(data->ZConnection1, "kůň");
        data.reset();
        QVERIFY(QFile::remove(live));
        QVERIFY(QFile::rename(copy, live));
        data = env.connect();
        const auto registry = wordFilter("velbloud");
        QCOMPARE(engineRows(data->ZConnection1, false, *registry, QString()).size(), older ? 0 : 2);
        compareSharedList(data->ZConnection1, "velbloud");
        compareSharedList(data->ZConnection1, "kůň");
    }

    // Esc while the list waits for the cache's verdicts, which no engine
    // call stands for: the read ends as a cancelled statement does (the list
    // stays as it was), and the cache stays for the next fill.
    void aCancelWhileTheCacheIsScanned_data()
    {
        QTest::addColumn<bool>("complete"); // the file said complete: the list waits for the scan's end first
        QTest::newRow("before the statement, for few matches") << true;
        QTest::newRow("row by row") << false;
    }
    void aCancelWhileTheCacheIsScanned()
    {
        QFETCH(bool, complete);
        TestEnv env(TestEnv::Corpus::Demo);
        const auto data = env.connect();
        const DbConnection &connection = data->ZConnection1;
        fill(connection, false);
        const auto registry = wordFilter("kůň");
        if (complete) // every text, said complete
            compareSharedList(connection, "velbloud");
        else // the texts of some rows only
            QVERIFY(!readInSteps(*DocListRows::ReadShared(connection, *registry, "dokument 1", 0), 1000).isEmpty());
        const QString file = cacheFile();
        QVERIFY(!file.isEmpty());
        const qint64 filled = QFileInfo(file).size();
        TDbWorker worker(connection);
        std::atomic<bool> running{false};
        const TDbWorker::TicketPtr job = worker.Start(
            [&registry, &running](const DbConnection &c) {
                running = true;
                while (!TDbWorker::JobCancelled()) // Esc comes while no engine call runs
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                DocListRows::ReadShared(c, *registry, QString(), 0)->Read(1000);
            },
            {});
        while (!running)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        worker.Cancel();
        QVERIFY_THROWS_EXCEPTION(DbCancelledError, worker.Finish(job));
        QCOMPARE(QFileInfo(file).size(), filled);
        compareSharedList(connection, "kůň");
    }

    // Another program of the same user asked the database before this one
    // wrote the cache: to it the file is of a later state. Its scan leaves
    // the file, and with it the work of the fill that wrote it.
    void aProgramThatAskedEarlierLeavesTheCache()
    {
        TestEnv env(TestEnv::Corpus::Demo);
        const auto data = env.connect();
        const DbConnection &connection = data->ZConnection1;
        fill(connection, false);
        const std::shared_ptr<const TFoldedTextCache> earlier = TFoldedTextCache::ForConnection(connection);
        execSql(connection, "update Dokumenty set PlainText = 'velbloud' where IdDokumenty = 103"); // time goes on
        compareSharedList(connection, "velbloud"); // the other program fills the cache
        const QString file = cacheFile();
        QVERIFY(!file.isEmpty());
        const qint64 filled = QFileInfo(file).size();
        {
            TFoldedTextCache::Scanning scanning(earlier, std::make_shared<const TPlainTextMatch>(QStringList{"%VELBLOUD%"}, false),
                                                2, TFoldedTextCache::LaterFile::Leave);
            QVERIFY(scanning.Later());
        }
        QCOMPARE(QFileInfo(file).size(), filled);
        compareSharedList(connection, "velbloud"); // from the cache, still complete
        QCOMPARE(QFileInfo(file).size(), filled);
    }

    // The stored order of the fixture is not the order of the ids, or the
    // order compared above would prove nothing.
    void theStoredOrderIsNotTheIdOrder()
    {
        TFilter all;
        const QList<int> stored = engineRows(m_data->ZConnection1, false, all, QString());
        QList<int> sorted = stored;
        std::sort(sorted.begin(), sorted.end());
        QVERIFY(stored != sorted);
    }

    // Another filter's fragment, or a fragment written over the word
    // filter's, goes to the engine as it stands.
    void onlyTheWordFiltersOwnFragmentIsTestedInTheProgram()
    {
        TFilter registry;
        registry.fAndScript = TFilterByWord::Condition("kůň", false, false);
        registry.fTextCondition = std::make_shared<const TTextCondition>(
            TFilterByWord::ProgramCondition("kůň", false, false));
        QCOMPARE(registry.EngineAndScript(), QStringLiteral("d.smazano=0"));
        registry.fAndScript = QStringLiteral("d.smazano=1");
        QCOMPARE(registry.EngineAndScript(), QStringLiteral("d.smazano=1"));
        QVERIFY(!registry.TextMatch());
    }
};

QTEST_MAIN(TstWordFilterScan)
#include "tst_wordfilterscan.moc"
