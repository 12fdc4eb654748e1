// The word filter tests the plain texts in the program, not with the engine's
// Upper over every blob. Its rows must be exactly those of the filter's own
// statement (Upper(d.plaintext) like Upper('%...%')) run by the engine, in
// the engine's order, for letters of every case, wildcards typed by the user,
// quotes, NULL and empty texts, deleted documents, and a stored order that is
// not the order of the ids.
#include "filters/DocListQuery.h"
#include "filters/FilterUnit.h"
#include "filters/Filter_ByWordUnit.h"
#include "mainwindow/DocListRows.h"
#include "platform/Db.h"
#include "store/Data.h"
#include "tests/support/TestEnv.h"

#include <QTest>

#include <optional>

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
