// Tree and document queries and tree paths against a fresh shared database.
#include "store/Data.h"
#include "store/IdChunks.h"
#include "store/TreePlaces.h"
#include "tests/support/TestEnv.h"

#include <QtTest>

#include <functional>

namespace {

// Inserts one STROM row: its id, its parent (0 for top level), its position PORADI among its
// siblings, its document (0 for a folder, see "folder node"), and its caption.
void addNode(const DbConnection &c, int id, int parent, int position, int doc, const QString &caption)
{
    DbQuery q(c);
    q.add("INSERT INTO STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) VALUES (:ID, :P, :POS, :DOC, :NAME)");
    q.bind("ID", id).bind("P", parent).bind("POS", position).bind("DOC", doc).bind("NAME", caption);
    q.exec();
}

// FILENAME and NAZEV both receive the file name. SMAZANO 1 marks the document as deleted, which
// the manager counts skip.
void addDocument(const DbConnection &c, int id, const QString &fileName, int manager, int deleted)
{
    DbQuery q(c);
    q.add("INSERT INTO DOKUMENTY (IDDOKUMENTY, FILENAME, NAZEV, IDSPRAVCI, SMAZANO) VALUES (:ID, :F, :F, :M, :S)");
    q.bind("ID", id).bind("F", fileName).bind("M", manager).bind("S", deleted);
    q.exec();
}

// Node ids under a parent in position order, as "id@position" texts.
QStringList childrenOf(const DbConnection &c, int parent)
{
    DbQuery q(c);
    // Ordering by PORADI then IDSTROM fixes the order of two siblings that share a position, as
    // after Dec_Poradi.
    q.add("Select IDSTROM, PORADI From STROM Where IDPREDKA=:P Order By PORADI, IDSTROM").bind("P", parent);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << QStringLiteral("%1@%2").arg(q.asInt("IDSTROM")).arg(q.asInt("PORADI"));
    return out;
}

// Laws(1) { Civil(3) { Act A(4, doc 20) }, Tail(6, doc 30) }, O'Neil(2, doc 10) { Act A copy(5, doc 20) }
void fillTree(const DbConnection &c)
{
    addNode(c, 1, 0, 1, 0, "Laws");
    addNode(c, 2, 0, 2, 10, "O'Neil");
    addNode(c, 3, 1, 1, 0, "Civil");
    addNode(c, 4, 3, 1, 20, "Act A");
    addNode(c, 5, 2, 1, 20, "Act A copy");
    addNode(c, 6, 1, 2, 30, "Tail");
}

} // namespace

class TreeTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TVelmarData> data;

    // Maps an operation name to one data-module call and returns the result as text, so reads_data
    // can mix numeric and text results in one column. An unknown name stops the run with qFatal
    // rather than passing silently.
    QString ask(const QString &op, int arg)
    {
        if (op == "count")
            return QString::number(data->GetTreeNodeCount(arg));
        if (op == "poradi")
            return QString::number(data->GetTreeNodePoradi(arg));
        if (op == "docOfNode")
            return QString::number(data->GetDocIDByStromID(arg));
        if (op == "docName")
            return data->GetDocNameByID(arg);
        if (op == "managerCount")
            return data->GetDocCountByUserID(arg);
        if (op == "idPath")
            return data->GetTreeIDPathByTreeID(arg);
        if (op == "path")
            return data->GetTreePath(data->ZConnection1, arg);
        qFatal("unknown operation");
    }

private Q_SLOTS:
    // Each test function gets a fresh database holding the tree from fillTree. Manager 7 owns
    // documents 10 and 20 plus the deleted 30; manager 8 owns only the deleted 31.
    void init()
    {
        env = std::make_unique<TestEnv>();
        data = env->connect();
        fillTree(data->ZConnection1);
        addDocument(data->ZConnection1, 10, "o'neil.rtf", 7, 0);
        addDocument(data->ZConnection1, 20, "act.rtf", 7, 0);
        addDocument(data->ZConnection1, 30, "tail.rtf", 7, 1);
        addDocument(data->ZConnection1, 31, "gone.rtf", 8, 1);
    }
    // The data module is released before the environment it was connected through.
    void cleanup()
    {
        data.reset();
        env.reset();
    }

    void reads_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("arg");
        QTest::addColumn<QString>("expected");
        // Two rows sit under parent 0: Laws and O'Neil.
        QTest::newRow("top level count") << "count" << 0 << "2";
        QTest::newRow("children count") << "count" << 1 << "2";
        QTest::newRow("no children") << "count" << 4 << "0";
        QTest::newRow("position") << "poradi" << 6 << "2";
        // A node that does not exist reports position 0.
        QTest::newRow("position of a missing node") << "poradi" << 99 << "0";
        QTest::newRow("document of a node") << "docOfNode" << 4 << "20";
        QTest::newRow("folder node") << "docOfNode" << 3 << "0";
        QTest::newRow("file name with a quote") << "docName" << 10 << "o'neil.rtf";
        QTest::newRow("file name of a missing document") << "docName" << 99 << "";
        // Manager 7 has two live documents (10 and 20) and one deleted (30), so the count is "2".
        QTest::newRow("deleted documents are not counted") << "managerCount" << 7 << "2";
        QTest::newRow("only deleted documents") << "managerCount" << 8 << "0";
        // A manager with no documents at all gives an empty text, unlike manager 8 whose only
        // documents are deleted and who gives "0".
        QTest::newRow("administrator without documents") << "managerCount" << 9 << "";
        // The id path runs from the top down to the node itself, separated by backslashes: node 4
        // lies under 3, which lies under 1.
        QTest::newRow("id path") << "idPath" << 4 << "1\\3\\4";
        QTest::newRow("id path of a top-level node") << "idPath" << 2 << "2";
        // "path" takes a document id: document 10 sits at row 2, O'Neil; document 30 sits at Tail
        // under Laws; document 99 has no row.
        QTest::newRow("caption path of a top-level row") << "path" << 10 << "O'Neil";
        QTest::newRow("caption path") << "path" << 30 << "Laws\\Tail";
        QTest::newRow("caption path of a document without rows") << "path" << 99 << "";
    }
    void reads()
    {
        QFETCH(QString, op);
        QFETCH(int, arg);
        QFETCH(QString, expected);
        QCOMPARE(ask(op, arg), expected);
    }

    void nodeByPosition_data()
    {
        QTest::addColumn<int>("parent");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("stromId");
        QTest::addColumn<int>("docId");
        QTest::newRow("top level with a quote") << 0 << 2 << "O'Neil" << 2 << 10;
        QTest::newRow("child") << 3 << 1 << "Act A" << 4 << 20;
        // A missing position resets the outputs to "", 0 and 0 despite the presets. Every row
        // expects the database name "System".
        QTest::newRow("missing position") << 0 << 5 << "" << 0 << 0;
    }
    void nodeByPosition()
    {
        QFETCH(int, parent);
        QFETCH(int, position);
        QString name = "x", database;
        int stromId = -5, docId = -5;
        data->GetTreeNodeNameID(parent, position, name, stromId, docId, database);
        QTEST(name, "name");
        QTEST(stromId, "stromId");
        QTEST(docId, "docId");
        QCOMPARE(database, QStringLiteral("System"));
    }

    void positionShifts_data()
    {
        QTest::addColumn<bool>("increment");
        QTest::addColumn<int>("from");
        QTest::addColumn<QStringList>("expected");
        // Inc_Poradi(parent, from) moves every child of the parent at position from or later one
        // place up, and Dec_Poradi moves them one place down. With Civil at 1 and Tail at 2 under
        // Laws, dec from 2 leaves both at position 1.
        QTest::newRow("inc from 1 moves the first too") << true << 1 << QStringList{"3@2", "6@3"};
        QTest::newRow("inc from 2") << true << 2 << QStringList{"3@1", "6@3"};
        QTest::newRow("dec from 2") << false << 2 << QStringList{"6@1", "3@1"};
    }
    void positionShifts()
    {
        QFETCH(bool, increment);
        QFETCH(int, from);
        QFETCH(QStringList, expected);
        if (increment)
            data->Inc_Poradi(1, from);
        else
            data->Dec_Poradi(1, from);
        QStringList got = childrenOf(data->ZConnection1, 1);
        // Sorting by numeric position, then by text, makes ties such as the two nodes at position
        // 1 independent of the database's row order.
        std::sort(got.begin(), got.end(), [](const QString &a, const QString &b) {
            return a.section('@', 1).toInt() < b.section('@', 1).toInt() ||
                   (a.section('@', 1) == b.section('@', 1) && a < b);
        });
        std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
            return a.section('@', 1).toInt() < b.section('@', 1).toInt() ||
                   (a.section('@', 1) == b.section('@', 1) && a < b);
        });
        QCOMPARE(got, expected);
        QCOMPARE(childrenOf(data->ZConnection1, 3), QStringList{"4@1"}); // other parents untouched
    }

    // The tree editor's two moves keep positions 1..n under every parent.
    void moveDownAndUp()
    {
        auto &d = *data;
        // Tail (6) one level down: to the end of Civil (3), its previous sibling.
        d.Dec_Poradi(1, d.GetTreeNodePoradi(6) + 1);
        d.ChangePoradi(d.GetTreeNodeCount(3) + 1, 6);
        d.ChangeParent(3, 6);
        QCOMPARE(childrenOf(d.ZConnection1, 1), QStringList{"3@1"});
        QCOMPARE(childrenOf(d.ZConnection1, 3), (QStringList{"4@1", "6@2"}));
        // Act A (4) one level up: out of Civil, just below it.
        const int nodePos = d.GetTreeNodePoradi(4);
        const int parentPos = d.GetTreeNodePoradi(3);
        d.Dec_Poradi(3, nodePos + 1);
        // The slot after Civil under Laws is opened before Act A is moved into it at position 2.
        d.Inc_Poradi(1, parentPos + 1);
        d.ChangeParent(1, 4);
        d.ChangePoradi(parentPos + 1, 4);
        QCOMPARE(childrenOf(d.ZConnection1, 1), (QStringList{"3@1", "4@2"}));
        QCOMPARE(childrenOf(d.ZConnection1, 3), QStringList{"6@1"});
    }

    void maxDate()
    {
        // With no HISTORIE rows the newest date is the zero date.
        QVERIFY(IsZeroDate(data->GetMaxDate()));
        // The insert gives no date column, yet the newest date must fall within a day of now.
        execSql(data->ZConnection1, "INSERT INTO HISTORIE (IDDOKUMENTY, AKTUALIZACE) VALUES (10, 3)");
        const QDateTime newest = data->GetMaxDate();
        QVERIFY(!IsZeroDate(newest));
        QVERIFY(qAbs(newest.secsTo(QDateTime::currentDateTime())) < 3600 * 24);
    }

    void docIdsByDate()
    {
        // Preset with 99 to show the list is replaced rather than appended to. All four documents,
        // deleted ones included, were made today.
        TIArray ids{99};
        data->GetDocIDByDate(ids, QDate::currentDate());
        ids.removeIf([](int id) { return id <= 0; }); // the fixed rows of the fresh database
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, (TIArray{10, 20, 30, 31}));
        // Tomorrow has no documents, and the list comes back empty with the previous ids gone.
        data->GetDocIDByDate(ids, QDate::currentDate().addDays(1));
        QVERIFY(ids.isEmpty());
    }

    void pathList_data()
    {
        QTest::addColumn<int>("treeId");
        QTest::addColumn<int>("docId");
        QTest::addColumn<QStringList>("paths"); // "fID|path|ids", in row order
        QTest::addColumn<int>("result");
        // Document 20 has two rows, 4 and 5, and the result is the list index of the asked tree
        // id. The ids list runs from 0 down to the row's parent, excluding the row itself: row 4
        // gives 0,1,3.
        QTest::newRow("two folders, second row asked")
            << 5 << 20 << QStringList{"4|Laws\\Civil\\Act A|0,1,3", "5|O'Neil\\Act A copy|0,2"} << 1;
        QTest::newRow("two folders, first row asked")
            << 4 << 20 << QStringList{"4|Laws\\Civil\\Act A|0,1,3", "5|O'Neil\\Act A copy|0,2"} << 0;
        // Tree id 77 is not among the rows, so the result stays 0.
        QTest::newRow("no row of the tree id") << 77 << 20
                                               << QStringList{"4|Laws\\Civil\\Act A|0,1,3", "5|O'Neil\\Act A copy|0,2"}
                                               << 0;
        QTest::newRow("top-level row") << 2 << 10 << QStringList{"2|O'Neil|0"} << 0;
        // Document 0 selects the folder row by its tree id alone, since every folder has document
        // 0.
        QTest::newRow("folder by tree id") << 3 << 0 << QStringList{"3|Laws\\Civil|0,1"} << 0;
        // A document without rows gives an empty list and a result of 0.
        QTest::newRow("document without rows") << 1 << 99 << QStringList{} << 0;
    }
    void pathList()
    {
        QFETCH(int, treeId);
        QFETCH(int, docId);
        QFETCH(QStringList, paths);
        TTaglist list;
        // A stale entry is placed first, so the set comparison proves the list is emptied before
        // it is filled.
        list.AddItem()->fPach = "stale";
        list.SetPathIndex(1);
        const int result = data->GetTreePathList(data->ZConnection1, treeId, docId, &list);
        QStringList got;
        for (int i = 0; i < list.Count(); ++i)
            got << QStringLiteral("%1|%2|%3").arg(list.Item(i)->fID).arg(list.Item(i)->fPach,
                                                                          list.Item(i)->fIndexList.join(','));
        // Row order is the database's: compare as sets, then check the index.
        QStringList sortedGot = got, sortedPaths = paths;
        sortedGot.sort();
        sortedPaths.sort();
        QCOMPARE(sortedGot, sortedPaths);
        // When no row has the asked tree id, the result must be 0 and not an index.
        if (!paths.isEmpty() && treeId != 77)
            QCOMPARE(list.Item(result)->fID, treeId);
        else
            QCOMPARE(result, 0);
        QCOMPARE(list.fIndex, 1); // the loader sets it again
    }

    void pathOfMissingAncestorAndOfALoop()
    {
        // Parent 99 does not exist. The missing ancestor reads as an empty caption with parent 0,
        // so the path starts with a backslash and the ids are 0,99.
        addNode(data->ZConnection1, 7, 99, 1, 40, "Orphan");
        addNode(data->ZConnection1, 8, 9, 1, 50, "Loop8");
        addNode(data->ZConnection1, 9, 8, 1, 0, "Loop9");
        TTaglist list;
        data->GetTreePathList(data->ZConnection1, 7, 40, &list);
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.GetPath(0), QStringLiteral("\\Orphan"));
        QCOMPARE(list.Item(0)->fIndexList, (QStringList{"0", "99"}));
        // A parent chain that comes back stops at the node seen before.
        data->GetTreePathList(data->ZConnection1, 8, 50, &list);
        QCOMPARE(list.Count(), 1);
        // Row 8's parent 9 is added, then 8, whose parent 9 has already been seen, so the climb
        // stops. The row's own id is not marked at the start, so Loop8 appears twice. The id path
        // stops sooner, at 9\8.
        QCOMPARE(list.GetPath(0), QStringLiteral("Loop8\\Loop9\\Loop8"));
        QCOMPARE(data->GetTreeIDPathByTreeID(8), QStringLiteral("9\\8"));
        QCOMPARE(data->GetTreePath(data->ZConnection1, 50), QStringLiteral("Loop8\\Loop9\\Loop8"));
    }

    // The paths as the path list's statements give them one row and one
    // step at a time: every row of the document in the database's order,
    // each climbed to the top, a missing row read as an empty caption, a
    // loop stopped at the node met before.
    static QStringList climbedOneStepAtATime(const DbConnection &c, int treeId, int docId, int *index)
    {
        DbQuery rows(c);
        rows.add(QStringLiteral("Select IDPredka, IDStrom, NAZEV From STROM Where IDDokumenty=%1").arg(docId));
        // Document 0 is shared by every folder, so the folder row is picked by its tree id as
        // well.
        if (docId == 0)
            rows.add(QStringLiteral(" And IDStrom=%1").arg(treeId));
        rows.open();
        QStringList paths;
        *index = 0;
        for (; !rows.eof(); rows.next()) {
            int node = rows.asInt("IDPredka");
            QString path = rows.asString("NAZEV");
            QStringList ids{QString::number(node)};
            // The seen set is kept per row, and the starting row's own id is never added, so a
            // loop back to it shows its caption once more.
            QSet<int> visited;
            while (node != 0 && !visited.contains(node)) {
                visited.insert(node);
                DbQuery step(c);
                step.add(QStringLiteral("Select IDStrom, NAZEV, IDPredka From STROM Where IDStrom=%1").arg(node));
                step.open();
                path = step.asString("NAZEV") + '\\' + path;
                node = step.asInt("IDPredka");
                // Prepending makes the ids run from the top, 0, down to the row's parent.
                ids.prepend(QString::number(node));
            }
            if (rows.asInt("IDStrom") == treeId)
                *index = int(paths.size());
            paths << QStringLiteral("%1|%2|%3").arg(rows.asInt("IDStrom")).arg(path, ids.join(','));
        }
        return paths;
    }

    void pathListGivesWhatTheClimbGives_data()
    {
        QTest::addColumn<QList<QList<int>>>("rows"); // id, parent, document
        QTest::addColumn<int>("treeId");
        QTest::addColumn<int>("docId");
        // For example, chain(1000, 3, 0) gives rows 1000 under 0, 1001 under 1000 and 1002 under
        // 1001, all folders.
        const auto chain = [](int from, int length, int top) { // from+length-1 under ... under from, from under top
            QList<QList<int>> rows;
            for (int i = 0; i < length; ++i)
                rows.append({from + i, i == 0 ? top : from + i - 1, 0});
            return rows;
        };
        QTest::newRow("rows of one document out of id order")
            << QList<QList<int>>{{130, 3, 60}, {110, 2, 60}, {120, 0, 60}, {140, 4, 60}} << 110 << 60;
        // Document row 1400 sits under 1299, the last of a chain 300 rows deep whose top, 1000,
        // lies under 0.
        QTest::newRow("deeper than one statement climbs") << chain(1000, 300, 0) + QList<QList<int>>{{1400, 1299, 61}}
                                                          << 1400 << 61;
        // The chain's top, 1000, has parent 999, which does not exist.
        QTest::newRow("deep chain whose top is missing") << chain(1000, 300, 999) + QList<QList<int>>{{1400, 1299, 61}}
                                                         << 1400 << 61;
        // The top hangs under 1150, which lies inside the chain, so the climb comes back round to
        // rows it has already passed.
        QTest::newRow("deep chain ending in a loop") << chain(1000, 300, 1150) + QList<QList<int>>{{1400, 1299, 61}}
                                                     << 1400 << 61;
        // Rows 150 and 151 are each other's parent, and 150 holds the document.
        QTest::newRow("loop through the document's own row")
            << QList<QList<int>>{{150, 151, 62}, {151, 150, 0}} << 150 << 62;
        QTest::newRow("the row its own parent") << QList<QList<int>>{{152, 152, 63}} << 152 << 63;
        // Row 153 hangs under Laws (1), while row 154 of the same document has the missing parent
        // 888.
        QTest::newRow("missing parent of a second row")
            << QList<QList<int>>{{153, 1, 64}, {154, 888, 64}} << 154 << 64;
        QTest::newRow("folder row by tree id") << QList<QList<int>>{{155, 4, 0}} << 155 << 0;
    }
    void pathListGivesWhatTheClimbGives()
    {
        QFETCH(QList<QList<int>>, rows);
        QFETCH(int, treeId);
        QFETCH(int, docId);
        const DbConnection &c = data->ZConnection1;
        for (const QList<int> &row : rows)
            addNode(c, row[0], row[1], 1, row[2], QStringLiteral("N%1").arg(row[0]));
        int expectedIndex = 0;
        const QStringList expected = climbedOneStepAtATime(c, treeId, docId, &expectedIndex);
        TTaglist list;
        const int index = data->GetTreePathList(c, treeId, docId, &list);
        QStringList got;
        for (int i = 0; i < list.Count(); ++i)
            got << QStringLiteral("%1|%2|%3").arg(list.Item(i)->fID).arg(list.Item(i)->fPach,
                                                                          list.Item(i)->fIndexList.join(','));
        // The list and the index must equal exactly what the one-step climb gives, entry for
        // entry.
        QCOMPARE(got, expected);
        QCOMPARE(index, expectedIndex);
    }

    void pathsOfAUserDocumentComeFromTheUsersDatabase()
    {
        // The user's database has its own rows with ids 1 and 2. The path must come from the
        // connection passed in, "Mine\Notes", and not from the system tree's rows with the same
        // ids.
        addNode(data->ZConnection2, 1, 0, 1, 0, "Mine");
        addNode(data->ZConnection2, 2, 1, 1, 20, "Notes");
        TTaglist list;
        QCOMPARE(data->GetTreePathList(data->ZConnection2, 2, 20, &list), 0);
        QCOMPARE(list.Count(), 1);
        QCOMPARE(list.GetActivePath(), QStringLiteral("Mine\\Notes"));
    }

    // The demo corpus, walked as the tree does, on every configured route.
    void demoTreeWalk_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("embedded") << false;
        // The server route is added only where a server is available; the embedded route always
        // runs.
        if (TestEnv::serverAvailable())
            QTest::newRow("server") << true;
    }
    void demoTreeWalk()
    {
        QFETCH(bool, server);
        data.reset(); // one data module at a time: the connections are named
        TestEnv demo(TestEnv::Corpus::Demo);
        auto d = demo.connect(server);
        QSet<int> seen;
        int documents = 0;
        // Walks depth-first in position order. Each position 1..count must give a new non-zero
        // node whose own stored position is that number. For the first 50 documents, the entry at
        // the returned index must carry the node and the walked caption path.
        std::function<void(int, const QString &)> walk = [&](int parent, const QString &parentPath) {
            const int count = d->GetTreeNodeCount(parent);
            for (int i = 1; i <= count; ++i) {
                QString name, database;
                int stromId = 0, docId = 0;
                d->GetTreeNodeNameID(parent, i, name, stromId, docId, database);
                QVERIFY2(stromId != 0 && !seen.contains(stromId), qPrintable(QStringLiteral("%1@%2").arg(parent).arg(i)));
                seen.insert(stromId);
                QCOMPARE(d->GetTreeNodePoradi(stromId), i);
                const QString path = parentPath.isEmpty() ? name : parentPath + '\\' + name;
                if (docId > 0 && documents++ < 50) {
                    TTaglist list;
                    const int index = d->GetTreePathList(d->ZConnection1, stromId, docId, &list);
                    QCOMPARE(list.Item(index)->fID, stromId);
                    QCOMPARE(list.GetPath(index), path);
                }
                walk(stromId, path);
            }
        };
        walk(0, QString());
        QVERIFY(documents > 0);
        // Every STROM row must be reached exactly once, so the demo tree has no row the walk
        // cannot reach.
        QCOMPARE(seen.size(), queryInt(d->ZConnection1, "select count(*) as N from STROM"));
    }

    // The name search narrows by the pattern's plain beginning; it must find
    // exactly what the bare LIKE finds, in every case and accent form.
    void nameSearchFindsWhatTheLikeFinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inFolder");
        QTest::addColumn<int>("count");
        // The counts come from the five rows below. "%zení" finds 2 because "Správní rizeni",
        // without the accent, does not match. The trailing blank matches only "Řízení soudní", and
        // an empty text matches every row.
        QTest::newRow("as written") << "Řízení" << false << 2;
        QTest::newRow("small letters") << "řízení" << false << 2;
        QTest::newRow("capitals") << "ŘÍZENÍ S" << false << 1;
        QTest::newRow("one letter") << "ř" << false << 2;
        QTest::newRow("wildcard inside") << "Ř_zení" << false << 2;
        QTest::newRow("anywhere") << "%zení" << false << 2;
        QTest::newRow("leading blank") << " odstavec" << false << 1;
        QTest::newRow("trailing blank") << "Řízení " << false << 1;
        QTest::newRow("no match") << "Žádný" << false << 0;
        QTest::newRow("in a folder") << "řízení" << true << 1;
        QTest::newRow("every row") << "" << false << 5;
    }
    void nameSearchFindsWhatTheLikeFinds()
    {
        QFETCH(QString, text);
        QFETCH(bool, inFolder);
        QFETCH(int, count);
        const DbConnection &c = data->ZConnection1;
        // STROM is emptied so that only the five rows below can match.
        DbQuery wipe(c);
        wipe.add("DELETE FROM STROM");
        wipe.exec();
        addNode(c, 1, 0, 1, 0, "Řízení soudní");
        addNode(c, 2, 1, 1, 20, "řízení");
        addNode(c, 3, 0, 2, 0, "Správní rizeni");
        addNode(c, 4, 0, 3, 0, " odstavec");
        addNode(c, 5, 0, 4, 0, "odstavec");
        const int folder = 1;
        // The folder is passed by pointer; nullptr searches the whole tree.
        const TIArray found = data->FindStromIDsByName(text, inFolder ? &folder : nullptr);
        DbQuery like(c);
        like.add("Select IDStrom From Strom where Nazev collate Unicode_CI like cast(:P as varchar(1000) character set UTF8) Collate Unicode_CI");
        if (inFolder)
            like.add("And IDPredka = 1");
        // A trailing "%" makes the reference a prefix match on the raw text.
        like.bind("P", text + '%');
        QList<int> expected;
        for (like.open(); !like.eof(); like.next())
            expected.append(like.asInt("IDStrom"));
        QList<int> got(found.begin(), found.end());
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(got, expected);
        QCOMPARE(int(got.size()), count);
    }

    void tagList()
    {
        TTaglist list;
        // Items a, b and c share id 1, and d is given id 2 below. GetTreePath(1) returns the last
        // item with that id, c.
        for (const char *p : {"a", "b", "c", "d"}) {
            TTagItem *item = list.AddItem();
            item->fPach = p;
            item->fID = 1;
        }
        list.Item(3)->fID = 2;
        QCOMPARE(list.GetTreePath(1), QStringLiteral("c")); // the last of that row
        QCOMPARE(list.GetTreePath(5), QString());
        list.SetPathIndex(2);
        QCOMPARE(list.GetActivePath(), QStringLiteral("c"));
        QCOMPARE(list.GetNextPath(), QStringLiteral("d"));
        // From d, the next path wraps back to the first item.
        QCOMPARE(list.GetNextPath(), QStringLiteral("a")); // wraps
        list.DelItem(0);
        list.DelItem(3);
        QCOMPARE(list.Count(), 4); // the first and the last stay
        // With the first and last items kept, deleting index 1 removes b, so c moves to index 1.
        list.DelItem(1);
        QCOMPARE(list.GetPath(1), QStringLiteral("c"));
        list.SetPathIndex(2);
        list.Clear();
        QCOMPARE(list.Count(), 0);
        // Clear empties the items but leaves fIndex at 2.
        QCOMPARE(list.fIndex, 2);
    }

    // Ways read by chunks of ids: lists of one chunk, one past it and
    // several, a deep chain whose parents are counted in more than one
    // chunk, and a row placed beyond its parent's rows.
    void treePlacesAcrossIdChunks_data()
    {
        QTest::addColumn<int>("siblings"); // rows side by side under folder 1
        QTest::addColumn<int>("depth");    // rows one under another below the last sibling
        QTest::newRow("one row") << 1 << 0;
        QTest::newRow("one chunk") << 64 << 0;
        QTest::newRow("one past a chunk") << 65 << 0;
        QTest::newRow("several chunks") << 130 << 0;
        QTest::newRow("chain one past a chunk deep") << 2 << 65;
        QTest::newRow("chain of several chunks") << 1 << 140;
    }
    void treePlacesAcrossIdChunks()
    {
        QFETCH(int, siblings);
        QFETCH(int, depth);
        const DbConnection &c = data->ZConnection1;
        QList<int> ids;
        QHash<int, QList<int>> expected;
        for (int i = 0; i < siblings; ++i) {
            addNode(c, 1000 + i, 1, 3 + i, 0, QStringLiteral("S%1").arg(i)); // after Civil and Tail
            ids.append(1000 + i);
            // A way holds zero-based positions from the top down. Laws is at position 1, so index
            // 0, and the sibling at position 3+i has index 2+i; for example 1000 gives {0, 2}.
            expected.insert(1000 + i, {0, 2 + i});
        }
        // The parent starts at the last sibling and then becomes each D row in turn, so every D
        // row sits at position 1 below the one before it.
        for (int parent = 1000 + siblings - 1, i = 0; i < depth; parent = 5000 + i, ++i) {
            addNode(c, 5000 + i, parent, 1, 0, QStringLiteral("D%1").arg(i));
            expected.insert(5000 + i, expected.value(parent) + QList<int>{0});
        }
        // Only the deepest chain row is put in the ids; its ancestors are never asked for
        // directly.
        if (depth > 0)
            ids.append(5000 + depth - 1);
        addNode(c, 900, 1000, 3, 0, "beyond its parent's rows"); // its parent has two rows at most
        ids.append(900);

        TTreePlaces places(c);
        places.Load(ids);
        for (int id : std::as_const(ids)) {
            if (id == 900)
                continue;
            QCOMPARE(places.WayOf(id), expected.value(id));
            QCOMPARE(places.PathOf(id), expected.value(id));
        }
        // Row 900 sits at position 3, so its way ends in index 2, but that place lies beyond its
        // parent's rows, so its path is empty.
        QCOMPARE(places.WayOf(900), (QList<int>{0, 2, 2}));
        QCOMPARE(places.PathOf(900), QList<int>{});
        QCOMPARE(places.WayOf(77777), QList<int>{}); // no such row
    }

    // A statement over chunks of ids gives the rows of those ids and no
    // other, also beside the rows made by hand near 0 (the favourites' and
    // the history's pages).
    void idChunksGiveTheRowsOfTheirIdsOnly_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QList<int> many;
        // Ids -3 to 66, seventy in all, covering the rows made by hand near 0 as well as the
        // ordinary ones.
        for (int id = -3; id < 67; ++id)
            many.append(id);
        QTest::newRow("one") << QList<int>{20};
        QTest::newRow("a page made by hand") << QList<int>{-1};
        QTest::newRow("none of them a row") << QList<int>{77, 78};
        QTest::newRow("more than a chunk") << many;
    }
    void idChunksGiveTheRowsOfTheirIdsOnly()
    {
        QFETCH(QList<int>, ids);
        const DbConnection &c = data->ZConnection1;
        QSet<int> expected;
        // The expected ids are taken by reading every DOKUMENTY row and keeping those in the list.
        DbQuery all(c);
        all.add("select IDDOKUMENTY from DOKUMENTY");
        for (all.open(); !all.eof(); all.next())
            if (ids.contains(all.asInt("IDDOKUMENTY")))
                expected.insert(all.asInt("IDDOKUMENTY"));
        QVERIFY(!ids.contains(-1) || expected.contains(-1)); // the template has that page
        DbQuery q(c);
        // One statement is prepared with the chunk's markers. Bind fills them starting at from and
        // returns the next start, and the loop reopens the statement until every id has been
        // bound.
        q.setSql(QStringLiteral("select IDDOKUMENTY from DOKUMENTY where IDDOKUMENTY in (%1)").arg(IdChunks::Markers()));
        QList<int> got;
        for (int from = 0; from < ids.size();) {
            from = IdChunks::Bind(q, ids, from);
            for (q.open(); !q.eof(); q.next())
                got.append(q.asInt("IDDOKUMENTY"));
        }
        QCOMPARE(QSet<int>(got.begin(), got.end()), expected);
        // Equal sizes show that no row came back twice across chunks.
        QCOMPARE(got.size(), expected.size());
    }
};

QTEST_GUILESS_MAIN(TreeTest)
#include "tst_store_tree.moc"
