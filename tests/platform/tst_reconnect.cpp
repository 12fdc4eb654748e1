// Statements across a restart of the database server: a private server of
// the test's own on a free port, stopped and started again by the test.
#include "mainwindow/LoadedDocument.h"
#include "mainwindow/SearchPipeline.h"
#include "platform/Db.h"
#include "store/Data.h"
#include "store/DocumentRows.h"
#include "store/DocumentWrite.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/TestEnv.h"

#include <QElapsedTimer>
#include <QTest>

class TstReconnect : public QObject {
    Q_OBJECT

    static QString title(const DbConnection &c)
    {
        DbQuery q(c);
        q.setSql("select Nazev from Dokumenty where IdDokumenty = 1");
        q.open();
        return q.asString("NAZEV");
    }

    static void saveTitle(const DbConnection &c, const QString &text)
    {
        DbQuery q(c);
        q.setSql("update Dokumenty set Nazev = :N where IdDokumenty = 1").bindText("N", text);
        q.exec();
    }

    struct Fixture {
        PrivateServer server;
        TestEnv env;
        std::unique_ptr<TVelmarData> data;
        bool up = false;
        Fixture()
        {
            if (!server.start())
                return;
            data = env.connectTo(server.host(), PrivateServer::password());
            execSql(data->ZConnection1, "insert into Dokumenty (IdDokumenty, Nazev, Smazano) values (1, 'first', 0)");
            up = true;
        }
        void restart()
        {
            server.stop();
            QVERIFY(server.start());
        }
    };

private Q_SLOTS:
    // The server went away and came back between two statements: the next
    // read and the next save go through on a new connection, no restart of
    // the program needed.
    void statementsGoOnAfterTheServerIsBack()
    {
        Fixture f;
        if (!f.up)
            QSKIP(qPrintable(f.server.error()));
        const DbConnection &c = f.data->ZConnection1;
        QCOMPARE(title(c), QString("first"));
        f.restart();
        QCOMPARE(title(c), QString("first"));
        f.restart();
        saveTitle(c, "second");
        QCOMPARE(title(c), QString("second"));
        // A reused statement, prepared on the connection that was lost.
        DbQuery reused(c);
        reused.setSql("select Nazev from Dokumenty where IdDokumenty = :ID").bind("ID", 1);
        reused.open();
        f.restart();
        reused.bind("ID", 1);
        reused.open();
        QCOMPARE(reused.asString("NAZEV"), QString("second"));
    }

    // The statements that open a document stay prepared on their connection:
    // one prepared statement however often a document is opened, each open
    // sees what was saved since, and after a restart they are prepared again
    // on the new connection.
    void openStatementsArePreparedOnceAndAgainAfterARestart()
    {
        Fixture f;
        if (!f.up)
            QSKIP(qPrintable(f.server.error()));
        const DbConnection &c = f.data->ZConnection1;
        const auto prepared = [&c] {
            DbQuery q(c);
            q.setSql("select count(*) as N from mon$statements where mon$attachment_id = current_connection "
                     "and mon$sql_text containing :T")
                .bindText("T", "as RTFINLINE");
            q.open();
            return q.asInt("N");
        };
        for (const QString &expected : {QString("first"), QString("again")}) {
            QCOMPARE(ReadDocumentToOpen(c, 1, false).body.Nazev, expected);
            QVERIFY(ReadDocumentRow(c, 1, false).found);
            QVERIFY(!ReadDocumentRow(c, 2, false).found);
            QCOMPARE(prepared(), 1);
            saveTitle(c, "again");
        }
        f.restart();
        QCOMPARE(ReadDocumentToOpen(c, 1, false).body.Nazev, QString("again"));
        QCOMPARE(prepared(), 1);
        f.restart();
        QVERIFY(ReadDocumentRow(c, 1, false).found);
        saveTitle(c, "third");
        QCOMPARE(ReadDocumentToOpen(c, 1, false).body.Nazev, QString("third"));
    }

    // Reads that belong together share one transaction, which only reads. One
    // that loses its connection half-way runs again from its start on a new
    // connection; lost once more, it is reported, never tried a third time.
    void readsTogetherRunOnceMoreOnANewConnection()
    {
        Fixture f;
        if (!f.up)
            QSKIP(qPrintable(f.server.error()));
        const DbConnection &c = f.data->ZConnection1;
        const auto transaction = [&c] {
            DbQuery q(c);
            q.setSql("select mon$transaction_id as ID, mon$read_only as RO from mon$transactions "
                     "where mon$transaction_id = current_transaction");
            q.open();
            return qMakePair(q.asInt64("ID"), q.asInt("RO"));
        };
        int runs = 0;
        const QStringList seen = DbReadTogether(c, [&] {
            ++runs;
            const auto first = transaction();
            QStringList titles{title(c)};
            if (runs == 1)
                f.restart();
            titles << title(c);
            const auto second = transaction();
            if (first != second || first.second != 1)
                titles << "not one transaction that only reads";
            return titles;
        });
        QCOMPARE(runs, 2);
        QCOMPARE(seen, QStringList({"first", "first"}));

        runs = 0;
        QVERIFY_THROWS_EXCEPTION(DbConnectionLostError, DbReadTogether(c, [&] {
                                     ++runs;
                                     f.restart();
                                     return title(c);
                                 }));
        QCOMPARE(runs, 2);
        QVERIFY(!c.InTransaction());
        saveTitle(c, "after");
        QCOMPARE(title(c), QString("after"));
    }

    // The server goes away while a full-text search reads ahead: every
    // document read before comes out in list order with its hits, and the
    // first one that could not be read reports the failure, which the window
    // shows; the search then ends at once.
    void aSearchThatLosesItsServerKeepsWhatItFound()
    {
        Fixture f;
        if (!f.up)
            QSKIP(qPrintable(f.server.error()));
        RVDocument body;
        body.addText("a hit here", 0, 0);
        DbQuery ins(f.data->ZConnection1);
        ins.setSql("insert into Dokumenty (IdDokumenty, FileName, Smazano, Rtf) values (:ID, :F, 0, :RTF)");
        QList<int> ids;
        {
            DbTransaction t(f.data->ZConnection1);
            for (int id = 100; id < 700; ++id) {
                ins.bind("ID", id).bindText("F", QString("F%1").arg(id)).bindBlob("RTF", body.saveBody());
                ins.exec();
                ids.append(id);
            }
            t.commit();
        }
        TSearchOptions options;
        options.Text = "hit";
        TSearchLimits limits;
        limits.FirstStretch = 4;
        limits.Stretch = 8;
        limits.WindowBodies = 16; // at most a few hundred documents ahead of the results taken
        int taken = 0;
        QString failure;
        {
            TSearchPipeline pipeline(f.data->ZConnection1, options, 100, ids, 1, limits);
            try {
                for (; taken < ids.size(); ++taken) {
                    std::optional<TSearchPipeline::Result> result;
                    for (int wait = 0; !result && wait < 1000; ++wait)
                        result = pipeline.Take(10);
                    QVERIFY2(result, qPrintable(QString("no result for place %1").arg(taken)));
                    QCOMPARE(result->FileName, QString("F%1").arg(ids[taken]));
                    QCOMPARE(result->Hits.size(), 1);
                    if (taken == 50) // the reader has read ahead by now
                        f.server.stop();
                }
            } catch (const DatabaseError &e) {
                failure = e.message();
            }
        }
        QVERIFY2(taken > 50 && taken < ids.size(), qPrintable(QString::number(taken)));
        QVERIFY(!failure.isEmpty());
        qInfo("%d documents in list order before: %s", taken, qPrintable(failure.left(80)));
    }

    // Opening a document costs one transaction on the server however many
    // statements it runs, and reads what it read before: row, history, body
    // and tree paths.
    void anOpenIsOneTransaction()
    {
        Fixture f;
        if (!f.up)
            QSKIP(qPrintable(f.server.error()));
        const DbConnection &c = f.data->ZConnection1;
        execSql(c, "insert into Historie (IdHistorie, IdDokumenty, DatumZmeny, Aktualizace) values (1, 1, '2024-01-02', 7)");
        execSql(c, "insert into Historie (IdHistorie, IdDokumenty, DatumZmeny, Aktualizace) values (2, 1, '2023-05-06', 3)");
        execSql(c, "insert into Strom (IdStrom, IdPredka, Poradi, IdDokumenty, Nazev) values (10, 0, 1, 0, 'Top')");
        execSql(c, "insert into Strom (IdStrom, IdPredka, Poradi, IdDokumenty, Nazev) values (11, 10, 1, 0, 'Middle')");
        execSql(c, "insert into Strom (IdStrom, IdPredka, Poradi, IdDokumenty, Nazev) values (12, 11, 1, 1, 'Leaf')");
        execSql(c, "insert into Strom (IdStrom, IdPredka, Poradi, IdDokumenty, Nazev) values (13, 10, 2, 1, 'Other')");
        const auto nextTransaction = [&c] {
            DbQuery q(c);
            q.setSql("select mon$next_transaction as N from mon$database");
            q.open();
            return q.asInt64("N");
        };
        const qint64 before = nextTransaction();
        const LoadedDocument d = LoadedDocument::Read(c, 1, false, 13);
        QCOMPARE(nextTransaction() - before, 2); // the open's and this question's own
        QCOMPARE(d.body.Nazev, QString("first"));
        QVERIFY(d.row.found);
        QCOMPARE(d.newest.Aktualizace, 7);
        QCOMPARE(d.newest.DatumZmeny, QDate(2024, 1, 2));
        QCOMPARE(d.oldest.Aktualizace, 3);
        QCOMPARE(d.paths.Count(), 2);
        QCOMPARE(d.paths.fIndex, 1);
        QCOMPARE(d.paths.GetPath(0), QString("Top\\Middle\\Leaf"));
        QCOMPARE(d.paths.Item(0)->fIndexList, QStringList({"0", "10", "11"}));
        QCOMPARE(d.paths.GetPath(1), QString("Top\\Other"));
    }

    // While the server is down a statement fails at once with the engine's
    // text; once it is back, saving works again.
    void serverDownIsReportedThenSavingWorksAgain()
    {
        Fixture f;
        if (!f.up)
            QSKIP(qPrintable(f.server.error()));
        const DbConnection &c = f.data->ZConnection1;
        f.server.stop();
        QElapsedTimer timer;
        timer.start();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, saveTitle(c, "lost"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, title(c));
        QVERIFY(timer.elapsed() < 10000);
        QVERIFY(f.server.start());
        saveTitle(c, "after");
        QCOMPARE(title(c), QString("after"));
    }

    // A transaction whose connection was lost is not run again behind the
    // user's back (its first part may or may not have reached the server): it
    // is reported, nothing of it stays, and the next one works.
    void lostTransactionIsReportedNotRepeated()
    {
        Fixture f;
        if (!f.up)
            QSKIP(qPrintable(f.server.error()));
        const DbConnection &c = f.data->ZConnection1;
        {
            DbTransaction t(c);
            saveTitle(c, "in transaction");
            f.restart();
            QVERIFY_THROWS_EXCEPTION(DatabaseError, saveTitle(c, "more"));
            QVERIFY_THROWS_EXCEPTION(DatabaseError, t.commit());
        }
        QCOMPARE(title(c), QString("first"));
        DbTransaction t(c);
        saveTitle(c, "next");
        t.commit();
        QCOMPARE(title(c), QString("next"));
    }
};

QTEST_GUILESS_MAIN(TstReconnect)
#include "tst_reconnect.moc"
