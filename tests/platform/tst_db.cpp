// The query helper against real databases made by the schema scripts: every
// statement form the program uses, through the embedded engine and, when the
// test server is configured (VELMAR_TEST_SERVER), through the server as well.
#include "platform/VelmarError.h"
#include "store/Data.h"
#include "tests/support/TestEnv.h"

#include <QTest>

class TstDb : public QObject {
    Q_OBJECT

    void addRoutes()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("embedded") << false;
        if (TestEnv::serverAvailable())
            QTest::newRow("server") << true;
    }

private Q_SLOTS:
    void statementForms_data() { addRoutes(); }
    void statementForms()
    {
        QFETCH(bool, server);
        TestEnv env;
        auto data = env.connect(server);
        const DbConnection &sys = data->ZConnection1;

        // GEN_ID as a statement of its own.
        DbQuery gen(sys);
        gen.add("select GEN_ID(GEN_DOKUMENTY_ID, 1) as ID from RDB$DATABASE").add(";");
        gen.open();
        const int id = gen.asInt("ID");
        QVERIFY(id > 0);

        // Texts with quotes travel bound; names match without regard to case.
        const QString title = QStringLiteral("O'Brien's \"zákon\" – Žluťoučký kůň");
        DbQuery ins(sys);
        ins.add("insert into Dokumenty (IdDokumenty, FileName, Nazev, IdSpravci, Smazano, RTF, PLAINTEXT)")
            .add("values (:ID, :name, :Name2, 3, 0, :ARVF, :atext)");
        ins.bind("id", id).bind("NAME", "f'1").bind("name2", title);
        ins.bindBlob("arvf", QByteArray("\x00\x01\xff body", 8)).bindText("ATEXT", QStringLiteral("čeština text"));
        ins.exec();

        DbQuery sel(sys);
        sel.add("select Nazev, FileName, RTF, PLAINTEXT, char_length(RTF) as VELIKOST, PlatnostOd from Dokumenty")
            .add("where IdDokumenty = :ID").add(";");
        sel.bind("ID", id);
        sel.open();
        QCOMPARE(sel.asString("NAZEV"), title);
        QCOMPARE(sel.asString("FILENAME"), QString("f'1"));
        QCOMPARE(sel.asBytes("RTF"), QByteArray("\x00\x01\xff body", 8));
        QCOMPARE(sel.asString("PLAINTEXT"), QStringLiteral("čeština text"));
        QCOMPARE(sel.asInt("VELIKOST"), 8);
        QVERIFY(sel.isNull("PLATNOSTOD"));
        QCOMPARE(sel.asDateTime("PLATNOSTOD"), ZeroDate());

        // Prefix search with the collation the lists use, on a doubled-quote literal.
        DbQuery like(sys);
        like.add("select count(*) as N from Dokumenty where Nazev collate Unicode_CI like '" +
                 DbQuery::escapedLiteral(QStringLiteral("o'brien")) + "%' Collate Unicode_CI");
        like.open();
        QCOMPARE(like.asInt("N"), 1);

        // UPDATE OR INSERT ... MATCHING on the users' database.
        for (int readOnly : {0, 1}) {
            DbQuery up(data->ZConnection2);
            up.setSql(QStringLiteral("update or insert into VEREJNE (IDDOKUMENTY, READONLY) values (%1, %2) matching "
                                     "(IDDOKUMENTY)").arg(77).arg(readOnly));
            up.exec();
        }
        QCOMPARE(queryInt(data->ZConnection2, "select count(*) as N from VEREJNE where IDDOKUMENTY = 77"), 1);
        QCOMPARE(queryInt(data->ZConnection2, "select READONLY as N from VEREJNE where IDDOKUMENTY = 77"), 1);

        // ROWS, newest history row; ZMENENO and IDHISTORIE kept by the database.
        for (int upd : {3, 5, 4}) {
            DbQuery h(sys);
            h.add("insert into Historie (IdDokumenty, DatumZmeny, Aktualizace) values (:D, :DATUM, :A)");
            h.bind("D", id).bindDate("DATUM", QDate(2025, 1, upd)).bind("A", upd);
            h.exec();
        }
        DbQuery newest(sys);
        newest.add("select IdHistorie, Aktualizace, DatumZmeny, Zmeneno from Historie where IdDokumenty = :D")
            .add("order by DatumZmeny desc rows 1");
        newest.bind("D", id);
        newest.open();
        QCOMPARE(newest.asInt("AKTUALIZACE"), 5);
        QCOMPARE(newest.asDate("DATUMZMENY"), QDate(2025, 1, 5));
        QVERIFY(newest.asInt("IDHISTORIE") > 0);
        QVERIFY(!IsZeroDate(newest.asDateTime("ZMENENO")));

        // USING join.
        QCOMPARE(queryInt(sys, "select count(*) as N from Dokumenty join Historie using (IdDokumenty)"), 3);

        // A missing row reads as 0, "" and the zero date.
        DbQuery none(sys);
        none.setSql("select IdDokumenty, Nazev, PlatnostOd from Dokumenty where IdDokumenty = -999");
        none.open();
        QVERIFY(none.eof());
        QCOMPARE(none.asInt("IDDOKUMENTY"), 0);
        QCOMPARE(none.asString("NAZEV"), QString());
        QCOMPARE(none.asDateTime("PLATNOSTOD"), ZeroDate());

        // The fixed rows of the shared database.
        QCOMPARE(queryInt(sys, "select count(*) as N from Dokumenty where IdDokumenty in (0, -1, -2)"), 3);
        QCOMPARE(queryInt(sys, "select VERZE as N from LASTUPDATE"), 0);
    }

    void loginProcedure_data() { addRoutes(); }
    void loginProcedure()
    {
        QFETCH(bool, server);
        TestEnv env;
        auto data = env.connect(server);
        execSql(data->ZConnection2, "insert into SPRAVCI (IDSPRAVCI, USERNAME, USERPASS) values (7, 'o''neil', 'pa''ss')");
        auto login = [&](const QString &user, const QString &pass) {
            DbQuery q(data->ZConnection2);
            q.setSql("execute procedure LOGIN(:UserName, :UserPass)");
            q.bind("UserName", user).bind("UserPass", pass);
            q.open();
            return q.asInt("RESULT");
        };
        QCOMPARE(login("o'neil", "pa'ss"), 7);
        QCOMPARE(login("o'neil", "wrong"), 0);
        QCOMPARE(login("nobody", ""), 0);
    }

    void psqlVariablesUntouchedWithoutBinds()
    {
        TestEnv env;
        auto data = env.connect();
        DbQuery q(data->ZConnection1);
        q.setSql("execute block returns (N integer) as declare variable X integer = 41; begin N = :X + 1; suspend; end");
        q.open();
        QCOMPARE(q.asInt("N"), 42);
    }

    void disconnectedConnectionReopensAtTheNextStatement()
    {
        TestEnv env;
        auto data = env.connect();
        data->ZConnection2.Disconnect();
        QVERIFY(!data->ZConnection2.Connected());
        QCOMPARE(queryInt(data->ZConnection2, "select count(*) as N from SPRAVCI"), 0);
        QVERIFY(data->ZConnection2.Connected());
    }

    void neverOpenedConnectionRefusesStatements()
    {
        DbConnection never("never");
        DbQuery q(never);
        q.setSql("select 1 as N from RDB$DATABASE");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open());
    }

    void failuresThrowWithDriverText()
    {
        TestEnv env;
        auto data = env.connect();
        DbQuery q(data->ZConnection1);
        q.setSql("select NoSuchColumn from Dokumenty");
        try {
            q.open();
            QFAIL("no error");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains("NOSUCHCOLUMN", Qt::CaseInsensitive), qPrintable(e.message()));
        }
        DbQuery missing(data->ZConnection1);
        missing.setSql("select 1 as N from RDB$DATABASE where 1 = :A");
        missing.bind("B", 1);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, missing.open());
        DbQuery unknown(data->ZConnection1);
        unknown.setSql("select 1 as N from RDB$DATABASE");
        unknown.open();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, unknown.asInt("NOPE"));
    }
};

QTEST_GUILESS_MAIN(TstDb)
#include "tst_db.moc"
