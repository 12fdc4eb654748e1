// The query helper against real databases made by the schema scripts: every
// statement form the program uses, through the embedded engine and, when the
// test server is configured (VELMAR_TEST_SERVER), through the server as well.
#include "platform/VelmarError.h"
#include "store/Data.h"
#include "tests/support/TestEnv.h"

#include <QElapsedTimer>
#include <QTest>

#include <thread>

class TstDb : public QObject {
    Q_OBJECT

    static QString queryText(const DbConnection &connection, const QString &sql)
    {
        // Returns column T of the first row, so callers alias the value they want as T.
        DbQuery q(connection);
        q.setSql(sql);
        q.open();
        return q.asString("T");
    }


private Q_SLOTS:
    // Blobs read back whole around the sizes where the writing and reading
    // pieces end, at the fetch and when asked for; a text blob with two-byte
    // letters cut across them; a NULL blob.
    void blobsReadBackWhole_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<int>("size");
        // Seven sizes on each route give fourteen rows: 0 and 1 cover the empty and one-byte blob,
        // the next four sit one byte either side of 32768 and 65536, and 200001 runs past both.
        for (const bool server : {false, true})
            for (const int size : {0, 1, 32767, 32768, 65535, 65536, 200001})
                QTest::addRow("%s, %d bytes", server ? "server" : "embedded", size) << server << size;
    }
    void blobsReadBackWhole()
    {
        QFETCH(bool, server);
        QFETCH(int, size);
        // The server route needs a configured test server; without one the row is skipped, not
        // failed.
        if (server && !TestEnv::serverAvailable())
            QSKIP("no test server");
        TestEnv env;
        auto data = env.connect(server);
        const DbConnection &sys = data->ZConnection1;
        QByteArray bytes(size, Qt::Uninitialized);
        // Each byte depends on its position, so a piece dropped, repeated or shifted on the way
        // back would not compare equal.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + i / 251);
        // Half as many letters as the blob has bytes makes the text blob cross about the same
        // piece ends: 65535 bytes give 32767 letters, 65534 bytes.
        const QString text = QString(size / 2, QChar(0x10D)); // "č", two bytes each
        DbQuery ins(sys);
        ins.add("insert into Dokumenty (IdDokumenty, FileName, Nazev, IdSpravci, Smazano, RTF, PLAINTEXT)")
            .add("values (77001, 'b', 'b', 3, 0, :RTF, :TEXT)");
        ins.bindBlob("RTF", bytes).bindText("TEXT", text);
        ins.exec();
        // The same row is read twice, once with the blobs fetched along with the row and once with
        // them loaded only when asked for; both reads must give the same values.
        for (const bool onDemand : {false, true}) {
            DbQuery sel(sys);
            if (onDemand)
                sel.setBlobsOnDemand();
            sel.add("select RTF, PLAINTEXT, cast(null as blob sub_type 0) as NOTHING from Dokumenty where IdDokumenty = 77001");
            sel.open();
            QCOMPARE(sel.asBytes("RTF"), bytes);
            QCOMPARE(sel.asBytes("RTF"), bytes); // asked twice
            QCOMPARE(sel.asString("PLAINTEXT"), text);
            QVERIFY(sel.isNull("NOTHING"));
        }
    }

    void statementForms_data() { TestEnv::addRouteRows(); }
    void statementForms()
    {
        QFETCH(bool, server);
        TestEnv env;
        auto data = env.connect(server);
        const DbConnection &sys = data->ZConnection1;

        // GEN_ID as a statement of its own.
        DbQuery gen(sys);
        // The appended ";" leaves a trailing semicolon the helper must accept; the generator
        // stepped by 1 gives the fresh positive id used for the document row below.
        gen.add("select GEN_ID(GEN_DOKUMENTY_ID, 1) as ID from RDB$DATABASE").add(";");
        gen.open();
        const int id = gen.asInt("ID");
        QVERIFY(id > 0);

        // Texts with quotes travel bound; names match without regard to case.
        const QString title = QStringLiteral("O'Brien's \"zákon\" – Žluťoučký kůň");
        DbQuery ins(sys);
        ins.add("insert into Dokumenty (IdDokumenty, FileName, Nazev, IdSpravci, Smazano, RTF, PLAINTEXT)")
            .add("values (:ID, :name, :Name2, 3, 0, :ARVF, :atext)");
        // Bind names differ in case from the placeholders: "id" fills :ID, "NAME" fills :name and
        // "name2" fills :Name2.
        ins.bind("id", id).bind("NAME", "f'1").bind("name2", title);
        // The explicit length 8 keeps the leading zero byte; without it the byte array would stop
        // at that NUL and be empty.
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
        // char_length of the blob gives its 8 bytes: zero, 0x01, 0xff and " body".
        QCOMPARE(sel.asInt("VELIKOST"), 8);
        QVERIFY(sel.isNull("PLATNOSTOD"));
        // PlatnostOd was never set, so it is null and reading it as a date time gives ZeroDate.
        QCOMPARE(sel.asDateTime("PLATNOSTOD"), ZeroDate());

        // Prefix search with the collation the lists use, on a doubled-quote literal.
        DbQuery like(sys);
        // escapedLiteral doubles the quote, giving 'o''brien%'; with the case-insensitive
        // collation on both sides it matches the title starting "O'Brien's" and no other row.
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
        // Neither IdHistorie nor Zmeneno was bound, so a positive id and a set date show the
        // database filled them in.
        QVERIFY(!IsZeroDate(newest.asDateTime("ZMENENO")));

        // USING join.
        QCOMPARE(queryInt(sys, "select count(*) as N from Dokumenty join Historie using (IdDokumenty)"), 3);

        // A missing row reads as 0, "" and the zero date.
        DbQuery none(sys);
        none.setSql("select IdDokumenty, Nazev, PlatnostOd from Dokumenty where IdDokumenty = -999");
        none.open();
        // No row matches, so the query is at its end at once and each reader below returns its
        // empty value instead of throwing.
        QVERIFY(none.eof());
        QCOMPARE(none.asInt("IDDOKUMENTY"), 0);
        QCOMPARE(none.asString("NAZEV"), QString());
        QCOMPARE(none.asDateTime("PLATNOSTOD"), ZeroDate());

        // The fixed rows of the shared database.
        QCOMPARE(queryInt(sys, "select count(*) as N from Dokumenty where IdDokumenty in (0, -1, -2)"), 3);
        QCOMPARE(queryInt(sys, "select VERZE as N from LASTUPDATE"), 0);
    }

    void loginProcedure_data() { TestEnv::addRouteRows(); }
    void loginProcedure()
    {
        QFETCH(bool, server);
        TestEnv env;
        auto data = env.connect(server);
        // The doubled quotes in this literal store the name o'neil and the password pa'ss; the
        // bound values below carry single quotes and must match them.
        execSql(data->ZConnection2, "insert into SPRAVCI (IDSPRAVCI, USERNAME, USERPASS) values (7, 'o''neil', 'pa''ss')");
        // Each call runs the procedure with both values bound and returns its RESULT: the user's
        // id on a match, 0 otherwise.
        auto login = [&](const QString &user, const QString &pass) {
            DbQuery q(data->ZConnection2);
            q.setSql("execute procedure LOGIN(:UserName, :UserPass)");
            q.bind("UserName", user).bind("UserPass", pass);
            q.open();
            return q.asInt("RESULT");
        };
        QCOMPARE(login("o'neil", "pa'ss"), 7);
        // A wrong password and an unknown user both give 0, not an error.
        QCOMPARE(login("o'neil", "wrong"), 0);
        QCOMPARE(login("nobody", ""), 0);
    }

    // An empty text, null or not, is stored and compared as '' (an account
    // with an empty password logs in whatever form the password comes in).
    void emptyTextsTravelAsEmptyStrings_data() { TestEnv::addRouteRows(); }
    void emptyTextsTravelAsEmptyStrings()
    {
        QFETCH(bool, server);
        TestEnv env;
        auto data = env.connect(server);
        const DbConnection &user = data->ZConnection2;
        DbQuery ins(user);
        ins.setSql("insert into SPRAVCI (IDSPRAVCI, USERNAME, USERPASS, JMENO) values (:ID, :U, :P, :J)");
        // The password is a null QString and JMENO an empty literal; the count below finds both
        // stored as ''.
        ins.bind("ID", 8).bindText("U", "anna").bindText("P", QString()).bindText("J", QStringLiteral(""));
        ins.exec();
        QCOMPARE(queryInt(user, "select count(*) as N from SPRAVCI where USERPASS = '' and JMENO = ''"), 1);
        // Logging in with a null and with an empty password must both find the account and give
        // its id 8.
        for (const QString &pass : {QString(), QStringLiteral("")}) {
            DbQuery q(user);
            q.setSql("execute procedure LOGIN(:UserName, :UserPass)");
            q.bind("UserName", "anna").bind("UserPass", pass);
            q.open();
            QCOMPARE(q.asInt("RESULT"), 8);
        }
    }

    // A text comes back exactly as it was stored, from a column and from a
    // text blob: U+FEFF at its start is a character of it (a title pasted
    // from a file, say), not a byte order mark to drop.
    void textsComeBackAsStored_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("text");
        // U+FEFF, the character a byte order mark is written with.
        const QString mark(QChar(0xFEFF));
        const QList<std::pair<const char *, QString>> texts{
            {"plain", QStringLiteral("Žluťoučký kůň")},
            {"mark first", mark + QStringLiteral("Zákon")},
            {"two marks first", mark + mark + QStringLiteral("x")},
            {"the mark alone", mark},
            {"mark inside", QStringLiteral("a") + mark + QStringLiteral("b")},
            {"four-byte letters", QStringLiteral("\U0001F600 \U0001D11E")},
        };
        for (const bool server : {false, true})
            for (const auto &[name, text] : texts)
                QTest::addRow("%s, %s", server ? "server" : "embedded", name) << server << text;
    }
    void textsComeBackAsStored()
    {
        QFETCH(bool, server);
        QFETCH(QString, text);
        if (server && !TestEnv::serverAvailable())
            QSKIP("no test server");
        TestEnv env;
        auto data = env.connect(server);
        const DbConnection &sys = data->ZConnection1;
        DbQuery ins(sys);
        ins.setSql("insert into Dokumenty (IdDokumenty, Nazev, PLAINTEXT, Smazano) values (500, :N, :P, 0)");
        // The same text goes into a plain column and into the PLAINTEXT blob, so both storage
        // paths are checked.
        ins.bindText("N", text).bindText("P", text);
        ins.exec();
        // char_length counts code points, so the expectation comes from toUcs4, not from the
        // UTF-16 length: the four-byte row is 5 UTF-16 units but 3 code points, and a kept mark
        // counts as one.
        QCOMPARE(queryInt(sys, "select char_length(Nazev) as N from Dokumenty where IdDokumenty = 500"),
                 int(text.toUcs4().size()));
        DbQuery sel(sys);
        // Cast to octets, the column gives its raw stored bytes; read as text they must still
        // equal the input, so no mark was added or dropped on storing.
        sel.setSql("select Nazev, PLAINTEXT, cast(Nazev as varchar(200) character set octets) as BYTES "
                   "from Dokumenty where IdDokumenty = 500");
        sel.open();
        QCOMPARE(sel.asString("NAZEV"), text);
        QCOMPARE(sel.asString("PLAINTEXT"), text);
        QCOMPARE(sel.asString("BYTES"), text);
    }

    // Read committed, and a statement opened again sees what another
    // connection committed in the meantime.
    void reusedStatementSeesCommittedRows_data() { TestEnv::addRouteRows(); }
    void reusedStatementSeesCommittedRows()
    {
        QFETCH(bool, server);
        TestEnv env;
        // Two separate connections from one environment: the reader keeps its statement while the
        // writer changes the row.
        auto reader = env.connect(server);
        auto writer = env.connect(server);
        // Asks the engine's system context for the isolation level of the reader's connection.
        QCOMPARE(queryText(reader->ZConnection1,
                           "select rdb$get_context('SYSTEM', 'ISOLATION_LEVEL') as T from rdb$database"),
                 QString("READ COMMITTED"));
        execSql(writer->ZConnection1, "insert into Dokumenty (IdDokumenty, Nazev, Smazano) values (500, 'old', 0)");
        DbQuery q(reader->ZConnection1);
        q.setSql("select Nazev from Dokumenty where IdDokumenty = :ID").bind("ID", 500);
        q.open();
        QCOMPARE(q.asString("NAZEV"), QString("old"));
        execSql(writer->ZConnection1, "update Dokumenty set Nazev = 'new' where IdDokumenty = 500");
        // The same DbQuery is bound and opened again, not rebuilt; reopening must show the
        // writer's committed 'new', not the earlier result.
        q.bind("ID", 500);
        q.open();
        QCOMPARE(q.asString("NAZEV"), QString("new"));
    }

    // A connection keeps the statements it used last prepared, never more
    // than 64 (a list's statement carries its filter, so their texts have no
    // end), and lets the least recently used go, never one in use.
    void keptStatementsAreBounded()
    {
        TestEnv env;
        auto data = env.connect();
        const DbConnection &c = data->ZConnection1;
        // The texts differ only in their number, so 81 distinct statements share the marker
        // comment; the union gives each statement a second row, 0.
        const auto text = [](int i) {
            return QStringLiteral("select %1 as T from rdb$database union all select 0 from rdb$database /* kept */").arg(i);
        };
        // Counts this connection's prepared statements whose text contains the given string; the
        // string is bound, so the counting statement's own text never holds the marker and never
        // counts itself.
        const auto prepared = [&c](const QString &containing) {
            DbQuery q(c);
            q.setSql("select count(*) as N from mon$statements where mon$attachment_id = current_connection "
                     "and mon$sql_text containing :T")
                .bindText("T", containing);
            q.open();
            return q.asInt("N");
        };
        // text(0) is opened first and stays open, so it becomes the least recently used statement
        // yet must not be let go.
        DbKeptQuery inUse(c, text(0));
        inUse->open(); // its cursor stays open through the rest
        for (int i = 1; i <= 80; ++i) {
            DbKeptQuery q(c, text(i));
            q->open();
            QCOMPARE(q->asInt("T"), i);
        }
        // Of the 81 texts, 64 stay prepared: text(0), still in use, and the 63 most recently used,
        // text(18) to text(80).
        QCOMPARE(prepared("/* kept */"), 64);
        QCOMPARE(prepared(text(0)), 1);
        QCOMPARE(prepared(text(80)), 1);
        // text(1), the oldest statement not in use, has been let go.
        QCOMPARE(prepared(text(1)), 0);
        QCOMPARE(inUse->asInt("T"), 0);
        inUse->next();
        QCOMPARE(inUse->asInt("T"), 0);
        // The in-use cursor still stands on its second row, the 0 from the union, and is not at
        // its end, so letting others go never closed it.
        QVERIFY(!inUse->eof());
    }

    // Texts longer than their column (counted in characters, 4-byte ones
    // included) are refused whole; nothing is stored cut short.
    void textLongerThanItsColumnIsRefused_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        const QString smile = QString::fromUcs4(U"\U0001F642");
        for (bool server : {false, true}) {
            // Server rows are left out here when no server is configured, since the test function
            // has no skip of its own.
            if (server && !TestEnv::serverAvailable())
                continue;
            const char *route = server ? "server" : "embedded";
            QTest::addRow("%s 500 ascii", route) << server << QString(500, 'a') << true;
            QTest::addRow("%s 501 ascii", route) << server << QString(501, 'a') << false;
            // Five hundred smileys are 2000 UTF-8 bytes yet fit, so the limit is counted in
            // characters, not bytes.
            QTest::addRow("%s 500 smileys", route) << server << smile.repeated(500) << true;
            QTest::addRow("%s 600 smileys", route) << server << smile.repeated(600) << false;
            // 499 letters and two smileys make 501 characters, one over the 500 the rows above
            // show fit, though QString counts 503 units and UTF-8 507 bytes.
            QTest::addRow("%s 499 + 2 smileys", route) << server << QString(499, 'x') + smile + smile << false;
        }
    }
    void textLongerThanItsColumnIsRefused()
    {
        QFETCH(bool, server);
        QFETCH(QString, text);
        QFETCH(bool, fits);
        TestEnv env;
        auto data = env.connect(server);
        // The row first gets a known FileName so a refused update can be seen to leave it
        // unchanged.
        execSql(data->ZConnection1, "insert into Dokumenty (IdDokumenty, FileName, Smazano) values (501, 'before', 0)");
        DbQuery up(data->ZConnection1);
        up.setSql("update Dokumenty set FileName = :F where IdDokumenty = 501").bindText("F", text);
        if (fits) {
            up.exec();
            QCOMPARE(queryText(data->ZConnection1, "select FileName as T from Dokumenty where IdDokumenty = 501"), text);
        } else {
            // The too-long text throws its own error type, and FileName still reads "before"
            // afterwards.
            QVERIFY_THROWS_EXCEPTION(DbTextTooLongError, up.exec());
            QCOMPARE(queryText(data->ZConnection1, "select FileName as T from Dokumenty where IdDokumenty = 501"),
                     QString("before"));
        }
    }

    // A row another transaction holds is waited for at most the lock timeout,
    // then refused with the conflict text, not the engine's deadlock message.
    void lockedRowIsRefusedAfterTheLockTimeout_data() { TestEnv::addRouteRows(); }
    void lockedRowIsRefusedAfterTheLockTimeout()
    {
        QFETCH(bool, server);
        TestEnv env;
        auto first = env.connect(server);
        auto second = env.connect(server);
        execSql(first->ZConnection1, "insert into Dokumenty (IdDokumenty, Nazev, Smazano) values (502, 'a', 0)");
        // The holder's transaction updates the row and stays open, so the row stays locked until
        // the commit below.
        DbTransaction holder(first->ZConnection1);
        execSql(first->ZConnection1, "update Dokumenty set Nazev = 'b' where IdDokumenty = 502");
        QElapsedTimer timer;
        timer.start();
        try {
            // The second connection's transaction tries the same row while the holder still has
            // it, so the update must throw.
            DbTransaction waiter(second->ZConnection1, 1);
            execSql(second->ZConnection1, "update Dokumenty set Nazev = 'c' where IdDokumenty = 502");
            QFAIL("no conflict");
        } catch (const DbConflictError &e) {
            QVERIFY2(e.message().startsWith(DbMessages::Conflict()), qPrintable(e.message()));
        }
        // Finishing under three seconds shows the wait was cut off, not left to run until the
        // holder commits.
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        holder.commit();
        // After the holder commits the row holds its 'b'; the refused 'c' left nothing behind.
        QCOMPARE(queryText(second->ZConnection1, "select Nazev as T from Dokumenty where IdDokumenty = 502"),
                 QString("b"));
    }

    // Another thread stops a long statement.
    void cancelStopsARunningStatement()
    {
        TestEnv env;
        auto data = env.connect();
        DbQuery q(data->ZConnection1);
        // The block counts to two billion, far longer than the test waits, so only the cancel can
        // end it.
        q.setSql("execute block returns (N bigint) as begin N = 0; while (N < 2000000000) do N = N + 1; suspend; end");
        // The canceller waits 300 ms so that open is already running the statement when Cancel
        // arrives.
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            data->ZConnection1.Cancel();
        });
        QElapsedTimer timer;
        timer.start();
        QVERIFY_THROWS_EXCEPTION(DbCancelledError, q.open());
        // The thread is joined before the checks; a std::thread still joinable when destroyed ends
        // the program.
        canceller.join();
        QVERIFY(timer.elapsed() < 10000);
        // The connection runs statements again after a cancel.
        QCOMPARE(queryInt(data->ZConnection1, "select 7 as N from RDB$DATABASE"), 7);
    }

    void psqlVariablesUntouchedWithoutBinds()
    {
        TestEnv env;
        auto data = env.connect();
        DbQuery q(data->ZConnection1);
        // :X here is a PSQL variable inside the block, not a parameter; with no binds the helper
        // must leave it as written so the block computes 41 + 1.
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
        // The next statement reconnects by itself and runs; 0 is the empty SPRAVCI of a new
        // database.
        QCOMPARE(queryInt(data->ZConnection2, "select count(*) as N from SPRAVCI"), 0);
        QVERIFY(data->ZConnection2.Connected());
    }

    void neverOpenedConnectionRefusesStatements()
    {
        // A connection that was never opened refuses the statement, unlike the disconnected one
        // above, which reconnects.
        DbConnection never("never");
        DbQuery q(never);
        q.setSql("select 1 as N from RDB$DATABASE");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open());
    }

    // The engine reads the whole statement: a NUL inside a literal does not end it
    // there, and a statement longer than the engine takes is refused with a readable text.
    void statementGoesWithItsLength()
    {
        TestEnv env;
        auto data = env.connect();
        DbQuery nul(data->ZConnection1);
        // The literal is x, NUL, y, so 'x' differs from it and the count is 1; cut at the NUL, the
        // statement would end inside an open literal.
        nul.setSql(QStringLiteral("select count(*) as N from RDB$DATABASE where 'x' <> 'x") + QChar(0)
                   + QStringLiteral("y'"));
        nul.open();
        QCOMPARE(nul.asInt("N"), 1);
        DbQuery huge(data->ZConnection1);
        // A 70000-character literal makes the statement longer than the engine takes, which must
        // come back as the StatementTooLong text.
        huge.setSql("select 1 as N from RDB$DATABASE where '" + QString(70000, 'a') + "' <> ''");
        try {
            huge.open();
            QFAIL("no error");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.message(), DbMessages::StatementTooLong());
        }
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
            // The driver's message names the unknown column, checked without regard to case.
            QVERIFY2(e.message().contains("NOSUCHCOLUMN", Qt::CaseInsensitive), qPrintable(e.message()));
        }
        DbQuery missing(data->ZConnection1);
        missing.setSql("select 1 as N from RDB$DATABASE where 1 = :A");
        // Binding B when the statement only has :A fails at open instead of being ignored.
        missing.bind("B", 1);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, missing.open());
        DbQuery unknown(data->ZConnection1);
        unknown.setSql("select 1 as N from RDB$DATABASE");
        unknown.open();
        // Asking for a column the result does not have throws rather than reading as 0.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, unknown.asInt("NOPE"));
    }
};

QTEST_GUILESS_MAIN(TstDb)
#include "tst_db.moc"
