// A worker's read on a connection of its own, through the embedded engine and
// through a server: it sees what the window's connection committed, a cancel
// stops a slow statement within moments, a newer job takes the place of a
// running one, and the worker reads normally after a cancel.
#include "mainwindow/DbWorker.h"
#include "platform/Db.h"
#include "store/Data.h"
#include "tests/support/TestEnv.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Cross-joining the same table three times makes the count grow with the cube of its row count, so
// the statement is still running hundreds of milliseconds after it starts, which the cancel and
// replacement tests depend on.
const QString SlowCount = QStringLiteral("select count(*) as N from rdb$types a, rdb$types b, rdb$types c");

// Every caller aliases its single value as N, which is the column read here.
int readInt(const DbConnection &connection, const QString &sql)
{
    DbQuery q(connection);
    q.add(sql);
    q.open();
    return q.asInt("N");
}

// Waits (at most ten seconds) until the worker's job has ended.
bool waitForEnd(const TDbWorker &worker)
{
    // Polls about once a millisecond and returns the final state, so a timeout gives false rather
    // than throwing.
    QElapsedTimer clock;
    clock.start();
    while (!worker.Finished() && clock.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return worker.Finished();
}

} // namespace

class TstDbWorker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsWhatTheWindowsConnectionCommitted_data() { TestEnv::addRouteRows(); }
    void readsWhatTheWindowsConnectionCommitted()
    {
        QFETCH(bool, server);
        TestEnv env;
        auto data = env.connect(server);
        // The worker is built from the window's first connection, and Reaches must tell it apart
        // from the second one.
        TDbWorker worker(data->ZConnection1);
        QVERIFY(worker.Reaches(data->ZConnection1));
        QVERIFY(!worker.Reaches(data->ZConnection2));
        // Two rounds with different names, so the second read has to see the second commit and not
        // a value left over from the first.
        for (int round = 1; round <= 2; ++round) {
            execSql(data->ZConnection1, QString("update Dokumenty set Nazev = 'round %1' where IdDokumenty = -1").arg(round));
            QString seen;
            std::atomic<bool> finishedCalled{false};
            // Finish blocks until the job has ended, so the completion callback must already have
            // run when it returns.
            const TDbWorker::TicketPtr job = worker.Start(
                [&seen](const DbConnection &connection) {
                    DbQuery q(connection);
                    q.add("select Nazev from Dokumenty where IdDokumenty = -1");
                    q.open();
                    seen = q.asString("Nazev");
                },
                [&finishedCalled] { finishedCalled = true; });
            worker.Finish(job);
            QVERIFY(finishedCalled.load());
            QCOMPARE(seen, QString("round %1").arg(round));
        }
    }

    void cancelStopsASlowStatementAtOnce_data() { TestEnv::addRouteRows(); }
    void cancelStopsASlowStatementAtOnce()
    {
        QFETCH(bool, server);
        TestEnv env;
        auto data = env.connect(server);
        TDbWorker worker(data->ZConnection1);
        const TDbWorker::TicketPtr slow =
            worker.Start([](const DbConnection &connection) { readInt(connection, SlowCount); }, {});
        // Waiting first ensures the slow count is actually executing when Stop is called.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QVERIFY(!worker.Finished());
        QElapsedTimer clock;
        clock.start();
        worker.Stop();
        const qint64 stopMs = clock.elapsed();
        qInfo("stopped %lld ms after the cancel", stopMs);
        QVERIFY2(stopMs < 250, qPrintable(QString::number(stopMs)));
        bool cancelled = false;
        // A cancelled job is not superseded, and Finish then rethrows the cancellation as
        // DbCancelledError.
        QVERIFY(!slow->superseded);
        try {
            worker.Finish(slow);
        } catch (const DbCancelledError &) {
            cancelled = true;
        }
        QVERIFY(cancelled);

        // The next job runs to its end on the same connection.
        int documents = -1;
        // Comparing with the window connection's own count shows the worker's connection still
        // reads correctly after a cancel.
        const TDbWorker::TicketPtr next = worker.Start([&documents](const DbConnection &connection) {
            documents = readInt(connection, "select count(*) as N from Dokumenty");
        }, {});
        worker.Finish(next);
        QCOMPARE(documents, readInt(data->ZConnection1, "select count(*) as N from Dokumenty"));
    }

    // Has no data rows, so it runs only on the route env.connect() picks by default.
    void aNewerJobTakesThePlaceOfARunningOne()
    {
        TestEnv env;
        auto data = env.connect();
        TDbWorker worker(data->ZConnection1);
        const TDbWorker::TicketPtr first =
            worker.Start([](const DbConnection &connection) { readInt(connection, SlowCount); }, {});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QElapsedTimer clock;
        clock.start();
        int answer = 0;
        // Starting a job while another runs marks the running ticket finished and superseded
        // before Start returns, as checked on the next line.
        const TDbWorker::TicketPtr second = worker.Start([&answer](const DbConnection &connection) {
            answer = readInt(connection, "select 42 as N from rdb$database");
        }, {});
        QVERIFY(first->finished && first->superseded);
        QVERIFY(waitForEnd(worker));
        QVERIFY(!second->superseded);
        worker.Finish(second);
        // The 500 ms bound covers both the replacement and the second job, so the slow count
        // cannot have run to its end.
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(answer, 42);
    }
};

QTEST_MAIN(TstDbWorker)
#include "tst_dbworker.moc"
