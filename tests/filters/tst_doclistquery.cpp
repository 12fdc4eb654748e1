// Each filter's fragments inside the real list statements on the demo
// databases: the statements run, and they list the rows the filter means.
// Expectations come from the rows read back and checked in C++.
#include "filters/DocListQuery.h"
#include "filters/FilterByActUnit.h"
#include "filters/FilterBySizeUnit.h"
#include "filters/Filter_ByWordUnit.h"
#include "filters/filter_ByFilemanagerUnit.h"
#include "store/Data.h"
#include "tests/filters/FilterTestSupport.h"
#include "tests/support/TestEnv.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
// One Dokumenty row read back into C++, so that expectations come from the data and not from the
// statements under test; hasText and hasBody keep NULL apart from empty.
struct DocRow {
    int id = 0;
    bool deleted = false;
    int manager = 0;
    bool hasText = false;
    QString text;
    bool hasBody = false; // a NULL body has no length and passes no size test
    qint64 size = 0;
    QString name;
    QString fileName;
};

struct Corpus {
    QList<DocRow> docs;
    // One pair per HISTORIE row, so a document with two rows of one update appears twice.
    QList<QPair<int, int>> history; // document id, update number
};

Corpus readCorpus(const DbConnection &connection, bool withHistory)
{
    Corpus c;
    DbQuery q(connection);
    q.add("select IdDokumenty, Smazano, IdSpravci, PlainText, Rtf, Nazev, FileName from Dokumenty");
    for (q.open(); !q.eof(); q.next())
        c.docs.append({q.asInt("IdDokumenty"), q.asInt("Smazano") == 1, q.asInt("IdSpravci"), !q.isNull("PlainText"),
                       q.asString("PlainText"), !q.isNull("Rtf"), q.asBytes("Rtf").size(), q.asString("Nazev"), q.asString("FileName")});
    if (withHistory) {
        DbQuery h(connection);
        h.add("select IdDokumenty, Aktualizace from Historie");
        for (h.open(); !h.eof(); h.next())
            c.history.append({h.asInt("IdDokumenty"), h.asInt("Aktualizace")});
    }
    return c;
}

// SQL LIKE in C++: "%" any run, "_" one character, the whole text must match.
bool like(const QString &text, const QString &pattern, bool caseSensitive)
{
    // Example: "%z_kon%" becomes ".*z.kon.*", with every other character escaped;
    // DotMatchesEverything lets % span line breaks.
    QString rx;
    for (const QChar ch : pattern)
        rx += ch == '%' ? QStringLiteral(".*") : ch == '_' ? QStringLiteral(".") : QRegularExpression::escape(ch);
    // Without case sensitivity, both the text and the built pattern are upper-cased before
    // matching.
    const QString subject = caseSensitive ? text : text.toUpper();
    const QString anchored = QRegularExpression::anchoredPattern(caseSensitive ? rx : rx.toUpper());
    return QRegularExpression(anchored, QRegularExpression::DotMatchesEverythingOption).match(subject).hasMatch();
}

using Predicate = std::function<bool(const DocRow &)>;
using Expect = std::function<QList<int>(const Corpus &)>;
using Application = std::function<void(TFilter &)>;

// Every listable row (never the program's own pages, ids below 1) that satisfies keep.
Expect rowsWhere(Predicate keep)
{
    // The id test keeps out the row with id -1 that initTestCase inserts and checks for.
    return [keep](const Corpus &c) {
        QList<int> ids;
        for (const DocRow &d : c.docs)
            if (d.id > 0 && keep(d))
                ids.append(d.id);
        return ids;
    };
}

// With no argument, only the deleted flag decides.
Predicate notDeleted(Predicate more = [](const DocRow &) { return true; })
{
    return [more](const DocRow &d) { return !d.deleted && more(d); };
}

Predicate textLike(const QStringList &words, bool caseSensitive)
{
    return [words, caseSensitive](const DocRow &d) {
        return d.hasText && std::any_of(words.begin(), words.end(), [&](const QString &w) {
                   // Each word is wrapped in % so it may match anywhere in the text, and one
                   // matching word is enough.
                   return like(d.text, '%' + w + '%', caseSensitive);
               });
    };
}

Predicate nameBegins(const QString &prefix)
{
    return [prefix](const DocRow &d) {
        // The quick search compares the start of the title or of the file name, ignoring case.
        return d.name.startsWith(prefix, Qt::CaseInsensitive) || d.fileName.startsWith(prefix, Qt::CaseInsensitive);
    };
}

Application applyWord(const QString &text, bool caseSensitive, bool eachWord)
{
    return [=](TFilter &r) {
        TWordSearchOptions options;
        options.DiferentChar = caseSensitive;
        options.IndividualWord = eachWord;
        static_cast<TFilterByWord *>(r.GetFilterItemByID(2))->Apply(text, options, nullptr);
    };
}

Application applyId(int id)
{
    return [id](TFilter &r) { r.GetFilterItemByID(id)->GetFilter(nullptr); };
}

Application applySize(TSizeComparison comparison, qint64 bytes)
{
    return [=](TFilter &r) { static_cast<TFilterBySize *>(r.GetFilterItemByID(3))->Apply(comparison, bytes); };
}

// The same bound serves the at-least and at-most cases, so a row exactly at the limit must appear
// in both.
const qint64 kSizeLimit = 4000;

// Order is not compared, but duplicates survive the sort, so a row listed once per history row
// must be listed that often.
QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}
} // namespace

class TstDocListQuery : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TVelmarData> data;
    std::unique_ptr<FilterUnits> units;
    std::unique_ptr<RefreshRecorder> sharedRefresh, userRefresh;
    Corpus shared, user;

    // Collects idDokumenty in the order the statement returns rows.
    QList<int> listed(const DbConnection &connection, const QStringList &lines)
    {
        DbQuery q(connection);
        DocListQuery::AddTo(q, lines);
        QList<int> ids;
        for (q.open(); !q.eof(); q.next())
            ids.append(q.asInt("idDokumenty"));
        return ids;
    }

    // Each row as the list shows it: id, file name, title, size and the
    // manager's id ("none" where the managers' table has no such manager).
    QStringList shownRows(const DbConnection &connection, const QStringList &lines)
    {
        // Managers are read first, so a MyIDSpravci that points at no Spravci row shows as "none"
        // just as NULL does; that makes a form that joins Spravci comparable with one that does
        // not.
        QSet<int> managers;
        {
            DbQuery q(connection);
            q.setSql("select IdSpravci from Spravci");
            for (q.open(); !q.eof(); q.next())
                managers.insert(q.asInt("IdSpravci"));
        }
        DbQuery q(connection);
        DocListQuery::AddTo(q, lines);
        QStringList rows;
        for (q.open(); !q.eof(); q.next()) {
            const int manager = q.asInt("MyIDSpravci");
            rows.append(QStringList{q.asString("idDokumenty"), q.asString("FileName"), q.asString("Nazev"),
                                    q.asString("velikost"),
                                    !q.isNull("MyIDSpravci") && managers.contains(manager) ? QString::number(manager)
                                                                                           : QStringLiteral("none")}
                            .join('|'));
        }
        return rows;
    }

    // The rows a count statement gives; -1 when the list has none, because
    // the filter leaves a text test to the program.
    int counted(const DbConnection &connection, const QStringList &lines)
    {
        // Empty lines mean there is no count statement.
        if (lines.isEmpty())
            return -1;
        DbQuery q(connection);
        DocListQuery::AddTo(q, lines);
        q.open();
        return q.asInt("N");
    }

    // Rtf gets the UTF-8 bytes of the text, so a size test sees that byte length; each added
    // document has manager 1.
    static void addDocument(const DbConnection &c, int id, const QString &name, const QString &text, bool deleted)
    {
        DbQuery q(c);
        q.add("insert into Dokumenty (IdDokumenty, FileName, Nazev, IdSpravci, Smazano, Rtf, PlainText)");
        q.add("values (:id, :file, :name, 1, :deleted, :rtf, :text)");
        q.bind("id", id).bindText("file", "F" + QString::number(id)).bindText("name", name);
        q.bind("deleted", deleted ? 1 : 0).bindBlob("rtf", text.toUtf8()).bindText("text", text);
        q.exec();
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>(TestEnv::Corpus::Demo);
        data = env->connect();
        // The global is cleared in cleanupTestCase before data is destroyed, so it never points at
        // a freed object.
        VelmarData = data.get();
        // The apostrophe in document 100 feeds the quote cases of the word filter and the quick
        // search.
        addDocument(data->ZConnection1, 100, "O'Brien zpráva", "Zpráva pana O'Brien o kontrole.", false);
        execSql(data->ZConnection2, "insert into Dokumenty (IdDokumenty, FileName, Nazev, Smazano) "
                                    "values (-1, 'favorites', 'Favorites', 0)");
        addDocument(data->ZConnection2, 50, "Smazaná poznámka", "Smazáno.", true);
        // The corpora are read after the inserts, so expectations include the added rows.
        shared = readCorpus(data->ZConnection1, true);
        user = readCorpus(data->ZConnection2, false);
        // Without a deleted row and a row with id -1 in the shared data, the deleted cases and the
        // id test in rowsWhere would test nothing.
        QVERIFY(std::any_of(shared.docs.begin(), shared.docs.end(), [](const DocRow &d) { return d.deleted; }));
        QVERIFY(std::any_of(shared.docs.begin(), shared.docs.end(), [](const DocRow &d) { return d.id == -1; }));
    }
    void cleanupTestCase()
    {
        VelmarData = nullptr;
        data.reset();
        env.reset();
    }
    void init()
    {
        // QTest runs init before each data row, so each case starts from freshly started filter
        // units; the recorders are created after them because they attach to DocFilter and
        // UserDocFilter.
        units = std::make_unique<FilterUnits>();
        sharedRefresh = std::make_unique<RefreshRecorder>(*DocFilter);
        userRefresh = std::make_unique<RefreshRecorder>(*UserDocFilter);
    }
    void cleanup()
    {
        // Releases in reverse order of init.
        sharedRefresh.reset();
        userRefresh.reset();
        units.reset();
    }

    void sharedList_data()
    {
        QTest::addColumn<Application>("apply");
        QTest::addColumn<QString>("search");
        QTest::addColumn<Expect>("expect");
        // none applies no filter, so the first row expects deleted documents as well.
        auto none = Application([](TFilter &) {});
        QTest::newRow("before any filter, deleted ones too") << none << "" << rowsWhere([](const DocRow &) { return true; });
        QTest::newRow("all") << applyId(4) << "" << rowsWhere(notDeleted());
        QTest::newRow("all deleted") << applyId(5) << "" << rowsWhere([](const DocRow &d) { return d.deleted; });
        QTest::newRow("managers 3 and 1") << Application([](TFilter &r) {
            static_cast<TFilterManager *>(r.GetFilterItemByID(6))->Apply({3, 1});
        }) << "" << rowsWhere(notDeleted([](const DocRow &d) { return d.manager == 1 || d.manager == 3; }));
        QTest::newRow("word, any case") << applyWord("ZÁKON", false, false) << ""
                                        << rowsWhere(notDeleted(textLike({"ZÁKON"}, false)));
        QTest::newRow("word, case-sensitive") << applyWord("Zákon", true, false) << ""
                                              << rowsWhere(notDeleted(textLike({"Zákon"}, true)));
        QTest::newRow("word with a quote") << applyWord("o'brien", false, false) << ""
                                           << rowsWhere(notDeleted(textLike({"o'brien"}, false)));
        QTest::newRow("word with a wildcard") << applyWord("z_kon", true, false) << ""
                                              << rowsWhere(notDeleted(textLike({"z_kon"}, true)));
        QTest::newRow("each word") << applyWord("kontrole evidence", false, true) << ""
                                   << rowsWhere(notDeleted(textLike({"kontrole", "evidence"}, false)));
        // The double space splits off an empty word, which matches any text, so the expectation
        // reduces to every non-deleted row that has text.
        QTest::newRow("each word with an empty one") << applyWord("zzz  qqq", true, true) << ""
                                                     << rowsWhere(notDeleted(textLike({""}, true)));
        // One id per matching history row, so a document with two rows of update 5 is expected
        // twice.
        QTest::newRow("update number 5, once per history row")
            << Application([](TFilter &r) { static_cast<TFilterByActNum *>(r.GetFilterItemByID(1))->Apply(5); }) << ""
            << Expect([](const Corpus &c) {
                   QList<int> ids;
                   for (const auto &[doc, update] : c.history)
                       for (const DocRow &d : c.docs)
                           if (d.id == doc && d.id > 0 && !d.deleted && update == 5)
                               ids.append(doc);
                   return ids;
               });
        QTest::newRow("size at least") << applySize(TSizeComparison::AtLeast, kSizeLimit) << ""
                                       << rowsWhere(notDeleted([](const DocRow &d) { return d.hasBody && d.size >= kSizeLimit; }));
        QTest::newRow("size at most") << applySize(TSizeComparison::AtMost, kSizeLimit) << ""
                                      << rowsWhere(notDeleted([](const DocRow &d) { return d.hasBody && d.size <= kSizeLimit; }));
        // A bound above 2^32 must reach the statement without being cut to 32 bits; every row with
        // a body then passes.
        QTest::newRow("size beyond 32 bits") << applySize(TSizeComparison::AtMost, 1048575998951424) << ""
                                             << rowsWhere(notDeleted([](const DocRow &d) { return d.hasBody; }));
        QTest::newRow("all and quick search") << applyId(4) << "vyhl" << rowsWhere(notDeleted(nameBegins("vyhl")));
        QTest::newRow("quick search with a quote") << applyId(4) << "o'b" << rowsWhere(notDeleted(nameBegins("o'b")));
    }
    // The indexes the shared list is sorted by hold the very key the
    // statements order by: else the engine would sort every row itself.
    void nameIndexesHoldTheNameKey()
    {
        DbQuery q(data->ZConnection1);
        q.add("select rdb$index_name as Name, rdb$expression_source as Source from rdb$indices "
              "where rdb$index_name starting with 'DOKUMENTY_LIST_NAME'");
        int indexes = 0;
        // Whitespace is collapsed on both sides by simplified before comparing; exactly two such
        // indexes must exist.
        for (q.open(); !q.eof(); q.next(), ++indexes)
            QCOMPARE(q.asString("Source").simplified(), ('(' + DocListQuery::NameKey(QString()) + ')').simplified());
        QCOMPARE(indexes, 2);
    }

    void sharedList()
    {
        QFETCH(Application, apply);
        QFETCH(QString, search);
        QFETCH(Expect, expect);
        apply(*DocFilter);
        const QList<int> expected = sorted(expect(shared));
        // Stops a case that selects nothing from passing trivially.
        QVERIFY2(!expected.isEmpty(), "the case must select some rows");
        QCOMPARE(sorted(listed(data->ZConnection1, DocListQuery::SharedList(*DocFilter, search))), expected);
        // The form the program reads joins the managers' table only where a
        // fragment names it, and gives the same rows in the same order.
        if (!DocFilter->TextMatch()) {
            const QStringList read = DocListQuery::SharedListWithBodies(*DocFilter, search, DocListQuery::BodySize());
            // A join on Spravci must appear exactly when the filter's AND or join fragments
            // mention spravci.
            QCOMPARE(read.join(' ').contains("join Spravci", Qt::CaseInsensitive),
                     (DocFilter->fAndScript + DocFilter->fJoinScript).contains("spravci", Qt::CaseInsensitive));
            QCOMPARE(shownRows(data->ZConnection1, read),
                     shownRows(data->ZConnection1, DocListQuery::SharedList(*DocFilter, search)));
        }
        // The count gives as many rows as the list, each history row's too.
        QCOMPARE(counted(data->ZConnection1, DocListQuery::SharedCount(*DocFilter, search)),
                 DocFilter->TextMatch() ? -1 : int(expected.size()));
    }

    void userList_data()
    {
        QTest::addColumn<Application>("apply");
        QTest::addColumn<Expect>("expect");
        QTest::newRow("all") << applyId(4) << rowsWhere(notDeleted());
        QTest::newRow("all deleted") << applyId(5) << rowsWhere([](const DocRow &d) { return d.deleted; });
        QTest::newRow("word") << applyWord("archivnictví", false, false)
                              << rowsWhere(notDeleted(textLike({"archivnictví"}, false)));
        QTest::newRow("size") << applySize(TSizeComparison::AtLeast, 1) << rowsWhere(notDeleted([](const DocRow &d) {
                                     return d.hasBody && d.size >= 1;
                                 }));
    }
    void userList()
    {
        QFETCH(Application, apply);
        QFETCH(Expect, expect);
        apply(*UserDocFilter);
        // Non-empty like the shared cases, so a user case cannot pass on an empty list.
        const QList<int> expected = sorted(expect(user));
        QVERIFY(!expected.isEmpty());
        // The user list is checked with an empty quick search only.
        QCOMPARE(sorted(listed(data->ZConnection2, DocListQuery::UserList(*UserDocFilter, QString()))), expected);
        QCOMPARE(counted(data->ZConnection2, DocListQuery::UserCount(*UserDocFilter, QString())),
                 UserDocFilter->TextMatch() ? -1 : int(expected.size()));
    }
};

QTEST_MAIN(TstDocListQuery)
#include "tst_doclistquery.moc"
