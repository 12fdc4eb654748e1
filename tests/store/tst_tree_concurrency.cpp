// Several workstations editing one branch of the shared tree: two connections
// in one process for the stale-view cases, and eight processes (this program
// started again with --workstation) moving and adding nodes under one parent.
#include "lang/LANG_Lokalize.h"
#include "platform/Db.h"
#include "store/Data.h"
#include "store/TreeEdit.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <thread>

namespace {

void addNode(const DbConnection &c, int id, int parent, int position, const QString &caption)
{
    DbQuery q(c);
    q.setSql("insert into STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) values (:ID, :P, :POS, 0, :NAME)");
    q.bind("ID", id).bind("P", parent).bind("POS", position).bind("NAME", caption);
    q.exec();
}

// Children of a parent in position order.
QList<int> childrenOf(const DbConnection &c, int parent)
{
    DbQuery q(c);
    q.setSql("select IDSTROM from STROM where IDPREDKA = :P order by PORADI, IDSTROM").bind("P", parent);
    q.open();
    QList<int> ids;
    for (; !q.eof(); q.next())
        ids << q.asInt("IDSTROM");
    return ids;
}

// Parents whose children do not stand at exactly 1..n, as "parent: positions".
QStringList brokenBranches(const DbConnection &c)
{
    DbQuery q(c);
    q.setSql("select IDPREDKA, PORADI from STROM order by IDPREDKA, PORADI");
    q.open();
    QMap<int, QList<int>> positions;
    for (; !q.eof(); q.next())
        positions[q.asInt("IDPREDKA")] << q.asInt("PORADI");
    QStringList broken;
    for (auto it = positions.begin(); it != positions.end(); ++it)
        for (int i = 0; i < it->size(); ++i)
            if (it->at(i) != i + 1) {
                QStringList list;
                for (int p : *it)
                    list << QString::number(p);
                broken << QStringLiteral("%1: %2").arg(it.key()).arg(list.join(','));
                break;
            }
    return broken;
}

// Parent 1 "Laws" with children 2, 3, 4 at 1..3; 5 "Other" at the top level.
void fillBranch(const DbConnection &c)
{
    addNode(c, 1, 0, 1, "Laws");
    addNode(c, 2, 1, 1, "A");
    addNode(c, 3, 1, 2, "B");
    addNode(c, 4, 1, 3, "C");
    addNode(c, 5, 0, 2, "Other");
    execSql(c, "alter sequence GEN_STROM_ID restart with 100");
}

// One workstation of the multi-process run: from the moment StartAt (ms since
// the epoch, so that all begin together) Count changes under Parent (and one
// level below it), each as the user would make it from a view read just
// before: random ones, or only additions when insertsOnly. Prints its figures
// as one line.
int runWorkstation(const QString &folder, int parent, int count, bool insertsOnly, quint32 seed, qint64 startAt)
{
    Lang_EngUS_Initialization();
    TVelmarData data;
    if (!data.LoadDataLogin(folder))
        return 2;
    VelmarData = &data;
    QRandomGenerator random(seed);
    int done = 0, refused = 0, conflicts = 0;
    qint64 longest = 0;
    childrenOf(data.ZConnection1, parent); // the connection is warm before the start
    while (QDateTime::currentMSecsSinceEpoch() < startAt)
        QThread::usleep(200);
    for (int i = 0; i < count; ++i) {
        const QList<int> view = childrenOf(data.ZConnection1, parent);
        QElapsedTimer timer;
        timer.start();
        try {
            const int k = view.isEmpty() ? 0 : random.bounded(view.size());
            switch (insertsOnly ? 0 : random.bounded(4)) {
            case 0:
                InsertTreeItem(parent, 0, QStringLiteral("n%1-%2").arg(seed).arg(i));
                break;
            case 1:
                if (k + 1 < view.size())
                    SwapTreeOrder(view[k], view[k + 1], k + 1, k + 2);
                break;
            case 2:
                if (k > 0)
                    MoveTreeItemIn(view[k], parent, view[k - 1]);
                break;
            default: {
                const QList<int> below = view.isEmpty() ? QList<int>() : childrenOf(data.ZConnection1, view[k]);
                if (!below.isEmpty())
                    MoveTreeItemOut(below.first(), view[k], parent);
                break;
            }
            }
            ++done;
        } catch (const TreeChangedError &) {
            ++refused;
        } catch (const DbConflictError &) {
            ++conflicts;
        }
        longest = std::max(longest, timer.elapsed());
    }
    VelmarData = nullptr;
    std::printf("done=%d refused=%d conflicts=%d longest_ms=%lld\n", done, refused, conflicts,
                static_cast<long long>(longest));
    return 0;
}

// Runs one change written as "swap ID1 ID2 P1 P2", "in ID PARENT SIBLING",
// "out ID PARENT GRANDPARENT", "delete ID", "rename ID" or "insert PARENT".
void change(const QString &text)
{
    const QStringList w = text.split(' ');
    auto n = [&](int i) { return w.value(i).toInt(); };
    if (w[0] == "swap")
        SwapTreeOrder(n(1), n(2), n(3), n(4));
    else if (w[0] == "in")
        MoveTreeItemIn(n(1), n(2), n(3));
    else if (w[0] == "out")
        MoveTreeItemOut(n(1), n(2), n(3));
    else if (w[0] == "delete")
        DeleteTreeItem(n(1));
    else if (w[0] == "rename")
        WriteTreeItem(QStringLiteral("renamed"), 0, n(1));
    else
        InsertTreeItem(n(1), 0, QStringLiteral("new"));
}

} // namespace

class TstTreeConcurrency : public QObject {
    Q_OBJECT

    // Two workstations on copies of one database: "mine" is current (VelmarData).
    struct TwoWorkstations {
        TestEnv env;
        std::unique_ptr<TVelmarData> mine;
        std::unique_ptr<TVelmarData> other;
        explicit TwoWorkstations(bool server)
        {
            mine = env.connect(server);
            other = env.connect(server);
            fillBranch(mine->ZConnection1);
            VelmarData = mine.get();
        }
        ~TwoWorkstations() { VelmarData = nullptr; }
        // Runs a change as the other workstation.
        template <typename F>
        void asOther(F change)
        {
            VelmarData = other.get();
            change();
            VelmarData = mine.get();
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        Lang_EngUS_Initialization();
        Data_Initialization(); // the database layer's texts come from the language tables
    }
    void cleanupTestCase() { Data_Finalization(); }

    // My view is stale: the other workstation changed the branch first. My
    // change is refused (or, where my view still holds, made) and every
    // branch keeps positions 1..n. Laws(1) { A(2), B(3) { B1(6) }, C(4) }, Other(5)
    void staleViewIsRefused_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<bool>("refused");
        const struct {
            const char *theirs, *mine;
            bool refused;
        } cases[] = {
            {"swap 2 3 1 2", "swap 2 3 1 2", true},  // A and B shown at 1, 2: no longer
            {"swap 2 3 1 2", "in 4 1 3", true},      // B is no longer just above C
            {"swap 2 3 1 2", "rename 2", false},     // a rename does not depend on places
            {"delete 4", "rename 4", true},          // renaming a deleted node
            {"delete 4", "insert 4", true},          // adding under a deleted node
            {"delete 2", "swap 3 4 2 3", true},      // B and C moved up
            {"in 4 1 3", "out 4 1 0", true},         // C is under B by now
            {"out 6 3 1", "out 6 3 1", true},        // moved out already
            {"in 4 1 3", "insert 1", false},         // adding at the end of a changed branch
        };
        for (bool server : {false, true}) {
            if (server && !TestEnv::serverAvailable())
                continue;
            for (const auto &c : cases)
                QTest::addRow("%s: they %s, I %s", server ? "server" : "embedded", c.theirs, c.mine)
                    << server << QString(c.theirs) << QString(c.mine) << c.refused;
        }
    }
    void staleViewIsRefused()
    {
        QFETCH(bool, server);
        QFETCH(QString, theirs);
        QFETCH(QString, mine);
        QFETCH(bool, refused);
        TwoWorkstations w(server);
        addNode(w.mine->ZConnection1, 6, 3, 1, "B1");
        w.asOther([&] { change(theirs); });
        if (refused)
            QVERIFY_THROWS_EXCEPTION(TreeChangedError, change(mine));
        else
            change(mine);
        QCOMPARE(brokenBranches(w.mine->ZConnection1), QStringList());
    }

    // A change waits while another workstation holds the branch, and goes
    // through (reading the rows afresh) once that one has committed.
    void changeWaitsForAnotherAndThenGoesThrough_data() { TestEnv::addRouteRows(); }
    void changeWaitsForAnotherAndThenGoesThrough()
    {
        QFETCH(bool, server);
        TwoWorkstations w(server);
        std::thread other([&] {
            DbTransaction t(w.other->ZConnection1);
            execSql(w.other->ZConnection1, "update STROM set PORADI = 4 where IDSTROM = 4");
            execSql(w.other->ZConnection1,
                    "insert into STROM (IDSTROM, IDPREDKA, PORADI, IDDOKUMENTY, NAZEV) values (50, 1, 3, 0, 'x')");
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            t.commit();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QElapsedTimer timer;
        timer.start();
        InsertTreeItem(1, 0, "mine");
        other.join();
        QVERIFY(timer.elapsed() < DbConnection::LockTimeoutSeconds * 1000);
        QCOMPARE(childrenOf(w.mine->ZConnection1, 1).size(), 5);
        QCOMPARE(brokenBranches(w.mine->ZConnection1), QStringList());
    }

    // A branch held longer than the lock timeout: the change is refused with
    // the conflict text after about that long, never an endless wait.
    void heldBranchGivesTheConflictText()
    {
        TwoWorkstations w(false);
        DbTransaction holder(w.other->ZConnection1);
        execSql(w.other->ZConnection1, "update STROM set NAZEV = 'held' where IDSTROM = 3");
        QElapsedTimer timer;
        timer.start();
        QString message;
        try {
            SwapTreeOrder(2, 3, 1, 2);
            QFAIL("no conflict");
        } catch (const DbConflictError &e) {
            message = e.message();
        }
        // Ours first; the engine's own text only follows it.
        QVERIFY2(message.startsWith(GetLangMessage(Msg_ConcurrentChange) + '\n'), qPrintable(message));
        QVERIFY2(timer.elapsed() < (DbConnection::LockTimeoutSeconds + 2) * 1000,
                 qPrintable(QString::number(timer.elapsed()) + ' ' + message));
    }

    // Eight workstations (processes) change one parent's children at once:
    // random changes in a filled branch, or additions to an empty top level,
    // where the first ones find no row at all to lock.
    void eightWorkstations_data()
    {
        QTest::addColumn<int>("parent");
        QTest::addColumn<bool>("insertsOnly");
        QTest::newRow("random changes under one parent") << 1 << false;
        QTest::newRow("additions to an empty top level") << 0 << true;
    }
    void eightWorkstations()
    {
        QFETCH(int, parent);
        QFETCH(bool, insertsOnly);
        if (!TestEnv::serverAvailable())
            QSKIP("the embedded engine opens a file from one process only; needs VELMAR_TEST_SERVER");
        TestEnv env;
        {
            auto data = env.connect(true);
            if (parent != 0)
                fillBranch(data->ZConnection1);
        }
        const int changes = insertsOnly ? 10 : 40;
        const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 2000;
        QList<QProcess *> processes;
        for (int i = 0; i < 8; ++i) {
            auto *p = new QProcess(this);
            p->start(QCoreApplication::applicationFilePath(),
                     {"--workstation", env.folder(), QString::number(parent), QString::number(changes),
                      insertsOnly ? "inserts" : "random", QString::number(1000 + i), QString::number(startAt)});
            processes << p;
        }
        int done = 0;
        for (QProcess *p : processes) {
            QVERIFY(p->waitForFinished(120000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
            QVERIFY2(p->exitCode() == 0, qPrintable(out + p->readAllStandardError()));
            qInfo().noquote() << out;
            const QStringList fields = out.split(' ');
            done += fields.value(0).section('=', 1).toInt();
            const int longest = fields.value(3).section('=', 1).toInt();
            // Each wait ends within the lock timeout; a change retries a few times at most.
            QVERIFY2(longest < 3 * DbConnection::LockTimeoutSeconds * 1000, qPrintable(out));
            delete p;
        }
        QVERIFY(done > 0);
        auto data = env.connect(true);
        QCOMPARE(brokenBranches(data->ZConnection1), QStringList());
        if (insertsOnly)
            QCOMPARE(childrenOf(data->ZConnection1, parent).size(), done);
    }
};

int main(int argc, char **argv)
{
    if (argc == 8 && QByteArray(argv[1]) == "--workstation") {
        QCoreApplication app(argc, argv);
        return runWorkstation(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt(),
                              QByteArray(argv[5]) == "inserts", QByteArray(argv[6]).toUInt(),
                              QByteArray(argv[7]).toLongLong());
    }
    QCoreApplication app(argc, argv);
    TstTreeConcurrency test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tree_concurrency.moc"
