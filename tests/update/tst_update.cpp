// The update from the network against servers of the test's own on 127.0.0.1
// (plain http and https with a certificate only the test trusts) and packages
// made with gbak from databases holding DATAUPDATE rows.
#include "app/Units.h"
#include "lang/LANG_Lokalize.h"
#include "platform/IniFile.h"
#include "platform/richview/SRichViewEdit.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/TestEnv.h"
#include "tests/update/TestHttpServer.h"
#include "update/ToolProcess.h"
#include "update/UpdateDescriptor.h"
#include "update/UpdateLedger.h"
#include "update/UpdateLock.h"
#include "update/UpdateUnit.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

// The password the update is given. With the test server running the update
// goes through it (its own password); the embedded engine takes any password,
// but would first try that server with it and be slowed down by its refusals.
QString password() { return TestEnv::serverAvailable() ? TestEnv::serverPassword() : QStringLiteral("pw-Secret-4711"); }
// The host used for direct connections: the test server when one is set, otherwise empty, which
// means the embedded engine.
QString host() { return TestEnv::serverAvailable() ? TestEnv::serverHost() : QString(); }

// Connects as SYSDBA through the same route and with the same password the update is given. The
// fixtures and the checks therefore see the databases as the update does.
void openOn(DbConnection &c, const QString &file)
{
    c.HostName = host();
    c.Database = file;
    c.User = "SYSDBA";
    c.Password = password();
    c.Connect();
}

void shareWithServer(const QString &path, bool folder)
{
    // The values are Qt's permission bits. 0x7777 grants read, write and execute to owner, user,
    // group and others; 0x6666 grants read and write only.
    QFile::setPermissions(path, folder ? QFile::Permissions(0x7777) : QFile::Permissions(0x6666));
}

// One DATAUPDATE row: the statement and its three data values. appliesPackagesInOrder expects
// :DATA1BIN, :DATA1TEXT and :DATA2TEXT in a statement to be filled from the row's own values.
struct Command {
    QString sql;
    QByteArray data1bin;
    QString data1text;
    QString data2text;
};

// The digest is lower-case hex, the form in which section() writes it after "SHA256=".
QByteArray sha256(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

// A file that cannot be opened aborts the whole run rather than yielding empty bytes.
QByteArray readFile(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(name));
    return f.readAll();
}

// The credentials travel in ISC_USER and ISC_PASSWORD rather than on the command line. Output is
// merged, so the warning shows everything the tool printed. A run longer than a minute, or a
// non-zero exit, returns false.
bool runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_USER", "SYSDBA");
    env.insert("ISC_PASSWORD", password());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), p.readAll().constData());
        return false;
    }
    return true;
}

void writeUpdateIni(const QString &folder, const QString &url, const QStringList &more = {})
{
    // The file is replaced whole. Extra lines follow the url and so fall under [Server] unless one
    // opens another section: {"[Tools]", "Gbak=..."} puts Gbak under [Tools].
    QFile f(folder + "update.ini");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write update.ini");
    f.write(("[Server]\nurl=" + url + "\n" + more.join('\n') + "\n").toUtf8());
}

// A package: the empty update database with Commands in DATAUPDATE, and Setup
// run on it last (its own triggers, say), backed up with gbak.
QByteArray makePackage(const QString &folder, const QString &name, const QList<Command> &commands,
                       const QStringList &setup = {})
{
    // Works on a copy of the empty update template, opened to the server's user so that a server
    // route can attach to it.
    const QString fdb = folder + name + ".fdb";
    QFile::copy(TestEnv::templates() + "empty/update.fdb", fdb);
    shareWithServer(fdb, false);
    {
        DbConnection c("package-" + name);
        openOn(c, fdb);
        // IDs run 10, 20, 30 in command order. The refused-command numbers that
        // packages_applyInSteps expects (10, 20) are these IDs.
        int id = 10;
        for (const Command &command : commands) {
            DbQuery q(c);
            q.add("insert into DATAUPDATE (IDDATAUPDATE, SQLCOMMAND, DATA1BIN, DATA1TEXT, DATA2TEXT)");
            q.add("values (:ID, :SQLCOMMAND, :DATA1BIN, :DATA1TEXT, :DATA2TEXT)");
            q.bind("ID", id);
            q.bindText("SQLCOMMAND", command.sql);
            q.bindBlob("DATA1BIN", command.data1bin);
            q.bindText("DATA1TEXT", command.data1text);
            q.bindText("DATA2TEXT", command.data2text);
            q.exec();
            id += 10;
        }
        // Setup runs after the rows are in, on the same connection. An ON CONNECT trigger made
        // here, such as looping's, does not fire for a connection already open.
        for (const QString &sql : setup)
            execSql(c, sql);
        // The connection is closed before gbak reads the file.
        c.Disconnect();
    }
    const QString fbk = folder + name + ".fbk";
    // -nodbtriggers keeps gbak's own attachment from firing database triggers, such as looping's
    // endless one. Through a server the file is named "host:path"; embedded, it is the bare path.
    if (!runTool("gbak", {"-b", "-nodbtriggers", host().isEmpty() ? fdb : host() + ':' + fdb, fbk}))
        qFatal("cannot make package %s", qPrintable(name));
    // The package is the backup's bytes. The .fdb and .fbk files stay in the fixtures folder until
    // the test object is gone.
    return readFile(fbk);
}

// The explicit length of 13 keeps the embedded NUL from ending the array. The NUL and the 0xFF
// byte check that a blob arrives byte for byte.
const QByteArray Body101 = QByteArray("body\0with\xffnul", 13);
// Non-ASCII letters and single quotes check that text survives binding unchanged.
const QString Text101 = QStringLiteral("Žluťoučký kůň: 'quoted'");

// Wraps plain statements as commands that carry no data values.
QList<Command> statements(const QStringList &sql)
{
    QList<Command> commands;
    for (const QString &s : sql)
        commands.append({s, {}, {}, {}});
    return commands;
}

// The resident set of this process now, in bytes.
qint64 residentBytes()
{
    // The second field of statm counts resident pages, taken here as 4096 bytes each.
    const QList<QByteArray> fields = readFile("/proc/self/statm").split(' ');
    return fields.value(1).toLongLong() * 4096;
}

// One package per way of applying in steps.
enum class Steps { DdlThenDml, CreateThenInsert, CommitInside, AutonomousBlock, Rollback, SetTransaction };

// Built once in initTestCase. Every Rig serves these same bytes, so no package is rebuilt between
// tests.
struct Packages {
    QByteArray one, two, failing, garbage, marked;
    QMap<Steps, QByteArray> steps;
    QByteArray resumable, appendX, looping, slowAppendX;
};

// One value per row of faults_stopWithTheirMessageAndChangeNothing; the switch there turns each
// into routes and settings.
enum class Fault {
    ChecksumMismatch,
    NotFound,
    Truncated,
    NeverAnswers,
    GbakFails,
    HttpRefused,
    PackageOverHttp,
    NonNumericSection,
    UntrustedCertificate,
    TooLarge,
    GbakHangs,
    EmptyDatafile,
    HugeDescriptor,
    HugeDescriptorNoLength,
    OneByteASecond,
    Deadline,
    NegativeLength,
    NoServerConfigured,
    HostUnreachable,
};

} // namespace

// Registered so that QTest's data columns and QFETCH can carry these enums.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Steps)

class tst_Update : public QObject {
    Q_OBJECT

    QTemporaryDir m_fixtures;
    Packages m_packages;
    // The self-signed certificate and key made in initTestCase; every https server in the tests
    // answers with them.
    QSslConfiguration m_serverTls;
    QSslConfiguration m_trusting; // trusts the test certificate and nothing else

    // One run's world: the databases, both servers and the update window.
    struct Rig {
        // Only https gets the TLS configuration; http stays plain, for the tests where the update
        // must refuse or allow insecure addresses.
        explicit Rig(tst_Update &t) : https(&t.m_serverTls)
        {
            // Routes the settings to the test server when one is set. Pass is then replaced with
            // password(), so the update logs in exactly as openOn() does.
            env.writeSettings(TestEnv::serverAvailable());
            TIniFile settings(env.settingsFile());
            settings.WriteString("DB", "Pass", password());
            form.SettingsFolder = env.folder();
            // With no close delay the window hides as soon as a run ends; several tests check that
            // it is hidden afterwards.
            form.CloseDelayMs = 0;
            form.Ssl = t.m_trusting;
            // Packages are routed on https only. Each test sets its own descriptor with
            // setDescriptor().
            https.setRoute("/p1.fbk", {200, t.m_packages.one});
            https.setRoute("/p2.fbk", {200, t.m_packages.two});
            https.setRoute("/p3.fbk", {200, t.m_packages.failing});
            https.setRoute("/bad.fbk", {200, t.m_packages.garbage});
            https.setRoute("/resumable.fbk", {200, t.m_packages.resumable});
            https.setRoute("/appendx.fbk", {200, t.m_packages.appendX});
            https.setRoute("/looping.fbk", {200, t.m_packages.looping});
            // update.ini points at the https server unless a test rewrites it.
            setUpdateIni(https.baseUrl());
        }
        void setUpdateIni(const QString &url, const QStringList &more = {}) { writeUpdateIni(env.folder(), url, more); }
        // Descriptor lines: "[n]", "Datafile=...", "SHA256=..." as given.
        void setDescriptor(const QStringList &lines, TestHttpServer::Mode mode = TestHttpServer::Mode::Normal)
        {
            // Both servers serve the same descriptor, so a test that points update.ini at http
            // finds it there too.
            https.setRoute("/vel-ver.ini", {200, lines.join("\r\n").toUtf8(), mode});
            http.setRoute("/vel-ver.ini", {200, lines.join("\r\n").toUtf8(), mode});
        }
        QStringList section(int n, const QString &file, const QByteArray &bytes = {})
        {
            QStringList s{QStringLiteral("[%1]").arg(n), "Datafile=" + https.baseUrl() + '/' + file};
            if (!bytes.isEmpty())
                s << "SHA256=" + sha256(bytes);
            return s;
        }
        int query(const QString &sql)
        {
            // A fresh connection for each check reads what earlier runs committed.
            DbConnection c("check");
            openOn(c, env.databaseFolder() + "MAINDATA.FDB");
            return queryInt(c, sql);
        }
        int version() { return query("select max(coalesce(VERZE, 0)) as N from LASTUPDATE"); }
        // Subtracting 13 from the length of document 0's name leaves the number of "x" that
        // appendX runs have added, given the template's name.
        int appendedX() { return query("select char_length(NAZEV) - 13 as N from DOKUMENTY where IDDOKUMENTY = 0"); }
        // The update's restored files show as update-* in the database folder; every test expects
        // none to remain.
        QStringList leftovers() const { return QDir(env.databaseFolder()).entryList({"update-*"}); }

        // env is declared before the servers and the form, so it exists by the time the
        // constructor body writes settings into it.
        TestEnv env;
        TestHttpServer http;
        TestHttpServer https;
        TUpdateForm form;
    };

    // A main window on the empty databases with its update window and an https server.
    struct WindowRig {
        // update is built from fixture.form, which works only because fixture is declared, and
        // thus constructed, before update.
        explicit WindowRig(tst_Update &t) : update(fixture.form.get()), https(&t.m_serverTls)
        {
            update.SettingsFolder = fixture.env.folder();
            update.CloseDelayMs = 0;
            update.Ssl = t.m_trusting;
        }
        MainWindowFixture fixture{TestEnv::Corpus::Empty};
        TUpdateForm update;
        TestHttpServer https;
    };

private Q_SLOTS:
    void initTestCase()
    {
        // Every form needs the units initialised; cleanupTestCase finalizes them after the last
        // test.
        initUnits();
        // English messages make the GetLangMessage texts the tests compare against match what the
        // form shows.
        SetCurrentLanguage(QStringLiteral("English (US)"));
        const QString dir = m_fixtures.path() + '/';
        // The fixtures folder is opened to others so that a server running as another user can
        // reach the package databases made in it.
        shareWithServer(m_fixtures.path(), true);
        QVERIFY(runTool("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                    dir + "key.pem", "-out", dir + "cert.pem"}));
        const QList<QSslCertificate> certs = QSslCertificate::fromPath(dir + "cert.pem");
        QCOMPARE(certs.size(), 1);
        m_serverTls = QSslConfiguration::defaultConfiguration();
        m_serverTls.setLocalCertificate(certs.first());
        m_serverTls.setPrivateKey(QSslKey(readFile(dir + "key.pem"), QSsl::Rsa));
        // Replacing the CA list drops the system authorities, so m_trusting accepts this one
        // certificate and nothing else.
        m_trusting = QSslConfiguration::defaultConfiguration();
        m_trusting.setCaCertificates(certs);

        // Package one inserts document 101, filling FILENAME, RTF and PLAINTEXT from DATA1TEXT,
        // DATA1BIN and DATA2TEXT, then sets its PLATNOSTOD. The update's DATA1TEXT is stored but
        // never named in the statement.
        m_packages.one = makePackage(dir, "one", {
            {"insert into DOKUMENTY (IDDOKUMENTY, FILENAME, NAZEV, IDTYPDOKUMENTU, IDSPRAVCI, SMAZANO, RTF, PLAINTEXT)"
             " values (101, :DATA1TEXT, 'a:b', 1, 0, 0, :DATA1BIN, :DATA2TEXT)",
             Body101, "doc-101", Text101},
            {"update DOKUMENTY set PLATNOSTOD = '1.2.2026' where IDDOKUMENTY = 101", {}, "unused", {}},
        });
        // Package two renames document 101 to "second", so the name shows whether two ran after
        // one.
        m_packages.two = makePackage(dir, "two", {
            {"update DOKUMENTY set NAZEV = :DATA1TEXT where IDDOKUMENTY = 101", {}, "second", {}},
        });
        // The last command writes to UPDATELOG, which the template lacks. The package therefore
        // fails after two inserts that must not stay.
        m_packages.failing = makePackage(dir, "three", {
            {"insert into DOKUMENTY (IDDOKUMENTY, FILENAME, IDTYPDOKUMENTU, SMAZANO) values (301, 'a', 1, 0)", {}, {}, {}},
            {"insert into DOKUMENTY (IDDOKUMENTY, FILENAME, IDTYPDOKUMENTU, SMAZANO) values (302, 'b', 1, 0)", {}, {}, {}},
            {"insert into UPDATELOG (N) values (3)", {}, {}, {}},
        });
        // 3200 bytes of plain text that gbak cannot restore; served with its own correct checksum,
        // it reaches the restore step.
        m_packages.garbage = QByteArray("this is no backup of a database\n").repeated(100);
        // A command saved with a byte order mark (as some editors save a script),
        // and a text whose first character is U+FEFF.
        m_packages.marked = makePackage(dir, "four", {
            {QChar(0xFEFF) + QStringLiteral("update DOKUMENTY set NAZEV = :DATA1TEXT where IDDOKUMENTY = 101"), {},
             QChar(0xFEFF) + QStringLiteral("marked"), {}},
        });

        const QString insert401 =
            "insert into DOKUMENTY (IDDOKUMENTY, FILENAME, IDTYPDOKUMENTU, SMAZANO) values (401, 'a', 1, 0)";
        const QString insert402 =
            "insert into DOKUMENTY (IDDOKUMENTY, FILENAME, IDTYPDOKUMENTU, SMAZANO) values (402, 'b', 1, 0)";
        // One statement list per Steps value. Each becomes a package named after the value's
        // number, e.g. DdlThenDml becomes "steps0".
        const QMap<Steps, QStringList> steps{
            {Steps::DdlThenDml,
             {"ALTER TABLE DOKUMENTY ADD EXTRA27 INTEGER", insert401,
              "UPDATE DOKUMENTY SET EXTRA27 = 7 WHERE IDDOKUMENTY = 401"}},
            {Steps::CreateThenInsert,
             {"CREATE TABLE T27 (N INTEGER)", "INSERT INTO T27 VALUES (3)", "INSERT INTO T27 VALUES (4)"}},
            {Steps::CommitInside, {insert401, "COMMIT", insert402, " commit  work ;"}},
            {Steps::AutonomousBlock,
             {insert401, "EXECUTE BLOCK AS BEGIN\n  IN AUTONOMOUS TRANSACTION DO\n    " + insert402 + ";\nEND"}},
            {Steps::Rollback, {insert401, "/* undo */ ROLLBACK"}},
            {Steps::SetTransaction, {"SET TRANSACTION READ ONLY", insert401}},
        };
        for (auto it = steps.begin(); it != steps.end(); ++it)
            m_packages.steps[it.key()] =
                makePackage(dir, QStringLiteral("steps%1").arg(int(it.key())), statements(it.value()));
        // Fails at its sixth command, after two committed steps of four commands.
        m_packages.resumable = makePackage(dir, "resumable", statements({
            "CREATE TABLE T27 (N INTEGER)",
            "INSERT INTO T27 (N) VALUES (1)",
            "UPDATE DOKUMENTY SET NAZEV = NAZEV || 'x' WHERE IDDOKUMENTY = 0",
            "ALTER TABLE T27 ADD K INTEGER",
            "INSERT INTO T27 (N, K) VALUES (2, 2)",
            "INSERT INTO MISSING27 VALUES (1)",
            "INSERT INTO T27 (N, K) VALUES (3, 3)",
        }));
        // A single command that appends one "x" to document 0's name. appendedX() then counts how
        // many times the package was applied.
        m_packages.appendX = makePackage(dir, "appendx", statements({
            "UPDATE DOKUMENTY SET NAZEV = NAZEV || 'x' WHERE IDDOKUMENTY = 0"}));
        // A database trigger that never ends, and a command that runs for minutes.
        m_packages.looping = makePackage(
            dir, "looping",
            statements({"EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 20000000000) DO I = I + 1; END"}),
            {"CREATE TRIGGER LOOP27 ON CONNECT AS DECLARE I INTEGER = 0; BEGIN WHILE (1 = 1) DO I = I + 1; END"});
    }

    void cleanupTestCase() { finalizeUnits(); }
    // Clears any hook a test set, so that it cannot fire in the next test's tool starts.
    void cleanup() { ToolProcess::setStartedHook({}); }

    void descriptor_keepsFileOrder()
    {
        // The sections come in file order 3, 1, 5 and must stay unsorted. The test also expects
        // the checksum lower-cased, the Datafile trimmed, and an empty Datafile for a section
        // without one.
        const UpdateDescriptor d =
            UpdateDescriptor::parse("[3]\nDatafile=https://x/3.fbk\nSHA256=ABCDEF\n[1]\n[5]\nDatafile= https://x/5 \n");
        QVERIFY(d.ok());
        QCOMPARE(d.Packages.size(), 3);
        QCOMPARE(d.Packages[0].Number, 3);
        QCOMPARE(d.Packages[0].Sha256, QByteArray("abcdef"));
        QCOMPARE(d.Packages[1].Number, 1);
        QCOMPARE(d.Packages[1].Datafile, QString());
        QCOMPARE(d.Packages[2].Datafile, QStringLiteral("https://x/5"));
        // A header that is not a plain non-negative number, or is too large for an int
        // ("[99999999999]"), must fail the whole descriptor and leave no packages.
        for (const char *bad : {"[1]\n[x2]\n", "[-1]\n", "[ 7a]\n", "[]\n", "[99999999999]\n"}) {
            const UpdateDescriptor b = UpdateDescriptor::parse(QString::fromLatin1(bad));
            QVERIFY2(!b.ok(), bad);
            QVERIFY(b.Packages.isEmpty());
        }
    }

    // 5 GiB does not fit an int, so the bar must scale: half of the total still reads as half of
    // the maximum. A total of -1 makes a busy bar (maximum 0), and small sizes are set as given.
    void progress_handlesHugeAndUnknownSizes()
    {
        QProgressBar bar;
        const qint64 fiveGb = 5LL * 1024 * 1024 * 1024;
        SetUpdateProgress(&bar, fiveGb / 2, fiveGb);
        QVERIFY(bar.maximum() > 1000);
        QCOMPARE(bar.value(), bar.maximum() / 2);
        SetUpdateProgress(&bar, fiveGb, fiveGb);
        QCOMPARE(bar.value(), bar.maximum());
        SetUpdateProgress(&bar, 12345, -1);
        QCOMPARE(bar.maximum(), 0); // busy
        SetUpdateProgress(&bar, 3, 7);
        QCOMPARE(bar.maximum(), 7);
        QCOMPARE(bar.value(), 3);
    }

    void appliesPackagesInOrder()
    {
        Rig rig(*this);
        rig.setDescriptor(rig.section(1, "p1.fbk", m_packages.one) + rig.section(2, "p2.fbk", m_packages.two));
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Done);
        QCOMPARE(rig.form.Label1->text(), GetLangMessage(Lang_Hotovo));
        QCOMPARE(rig.version(), 2);
        DbConnection c("read");
        openOn(c, rig.env.databaseFolder() + "MAINDATA.FDB");
        DbQuery q(c);
        q.setSql("select NAZEV, FILENAME, RTF, PLAINTEXT, PLATNOSTOD from DOKUMENTY where IDDOKUMENTY = 101");
        q.open();
        QCOMPARE(q.asString("NAZEV"), QStringLiteral("second")); // package 2 after package 1
        QCOMPARE(q.asString("FILENAME"), QStringLiteral("doc-101"));
        QCOMPARE(q.asBytes("RTF"), Body101);
        QCOMPARE(q.asString("PLAINTEXT"), Text101);
        QCOMPARE(q.asDate("PLATNOSTOD"), QDate(2026, 2, 1));
        // The descriptor is fetched first, then each package exactly once, in section order.
        QCOMPARE(rig.https.requests(), QStringList({"/vel-ver.ini", "/p1.fbk", "/p2.fbk"}));
        QVERIFY(rig.leftovers().isEmpty());
        QVERIFY(!rig.form.isVisible());
        QVERIFY(TestEnv::shownMessages().isEmpty());
    }

    // A package's texts arrive as they were packed, U+FEFF at the start
    // included; a command's own leading byte order mark is no part of it.
    void textsArriveWhole()
    {
        Rig rig(*this);
        rig.https.setRoute("/p2.fbk", {200, m_packages.marked});
        rig.setDescriptor(rig.section(1, "p1.fbk") + rig.section(2, "p2.fbk"));
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Done);
        QCOMPARE(rig.version(), 2);
        DbConnection c("read");
        openOn(c, rig.env.databaseFolder() + "MAINDATA.FDB");
        DbQuery q(c);
        q.setSql("select NAZEV from DOKUMENTY where IDDOKUMENTY = 101");
        q.open();
        QCOMPARE(q.asString("NAZEV"), QChar(0xFEFF) + QStringLiteral("marked"));
    }

    void skipsPackagesAlreadyApplied()
    {
        Rig rig(*this);
        // Version 1 stands for package one already applied, so only package two is due, although
        // the descriptor lists it first.
        execSqlOn(rig, "update LASTUPDATE set VERZE = 1");
        rig.setDescriptor(rig.section(2, "p2.fbk") + rig.section(1, "p1.fbk"));
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Done);
        QCOMPARE(rig.version(), 2);
        QCOMPARE(rig.https.requests(), QStringList({"/vel-ver.ini", "/p2.fbk"}));
        // Document 101 is absent because package one, which creates it, was never fetched.
        QCOMPARE(rig.query("select count(*) as N from DOKUMENTY where IDDOKUMENTY = 101"), 0);
        // Nothing newer: nothing fetched but the descriptor.
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Done);
        // The second run fetches only the descriptor again, making three requests in all.
        QCOMPARE(rig.https.requests().size(), 3);
    }

    void versionRowAndColumnAreMadeWhenMissing()
    {
        Rig rig(*this);
        execSqlOn(rig, "alter table LASTUPDATE drop VERZE");
        // The settings are loaded into the form here because GetDataVersion is called without a
        // run.
        rig.form.VelDB = TVelDB::read(rig.env.settingsFile());
        QCOMPARE(rig.form.GetDataVersion(), 0);
        execSqlOn(rig, "delete from LASTUPDATE");
        rig.setDescriptor(rig.section(1, "p1.fbk"));
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Done);
        QCOMPARE(rig.query("select count(*) as N from LASTUPDATE"), 1);
        QCOMPARE(rig.version(), 1);
    }

    void failedPackageLeavesNoTraceAndIsAppliedWholeNextTime()
    {
        Rig rig(*this);
        rig.setDescriptor(rig.section(1, "p1.fbk") + rig.section(3, "p3.fbk"));
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Failed);
        QVERIFY(rig.form.Label1->text().startsWith(GetLangMessage(Lang_AktualizaceApply)));
        QCOMPARE(TestEnv::shownMessages().size(), 1);
        // Package one is committed before package three starts, so its version survives the later
        // failure.
        QCOMPARE(rig.version(), 1); // package 1 stays applied; package 3 left nothing
        QCOMPARE(rig.query("select count(*) as N from DOKUMENTY where IDDOKUMENTY in (301, 302)"), 0);
        QVERIFY(rig.leftovers().isEmpty());

        // With UPDATELOG created, package three's last command succeeds; the next run must apply
        // all three commands.
        execSqlOn(rig, "create table UPDATELOG (N integer)");
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Done);
        QCOMPARE(rig.version(), 3);
        QCOMPARE(rig.query("select count(*) as N from DOKUMENTY where IDDOKUMENTY in (301, 302)"), 2);
        QCOMPARE(rig.query("select count(*) as N from UPDATELOG"), 1);
        // Package one is not fetched again, since its version was recorded.
        QCOMPARE(rig.https.requests().count("/p1.fbk"), 1);
    }

    void insecureHttpOnlyWhenAllowed()
    {
        Rig rig(*this);
        rig.http.setRoute("/p1.fbk", {200, m_packages.one});
        rig.setDescriptor({"[1]", "Datafile=" + rig.http.baseUrl() + "/p1.fbk"});
        // The same http address that Fault::HttpRefused rejects is accepted once AllowInsecure=1
        // is set.
        rig.setUpdateIni(rig.http.baseUrl(), {"AllowInsecure=1"});
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Done);
        QCOMPARE(rig.version(), 1);
    }

    void faults_stopWithTheirMessageAndChangeNothing_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("message");
        // Outcomes and messages are carried as ints so that the columns need no further registered
        // types.
        const int failed = int(TUpdateForm::Outcome::Failed);
        QTest::newRow("checksum mismatch") << Fault::ChecksumMismatch << failed << int(Lang_AktualizaceChecksum);
        QTest::newRow("404") << Fault::NotFound << failed << int(Lang_AktualizaceDownload);
        QTest::newRow("truncated") << Fault::Truncated << failed << int(Lang_AktualizaceDownload);
        QTest::newRow("never answers") << Fault::NeverAnswers << failed << int(Lang_AktualizaceTimeout);
        QTest::newRow("gbak fails") << Fault::GbakFails << failed << int(Lang_AktualizaceGbak);
        QTest::newRow("http refused") << Fault::HttpRefused << int(TUpdateForm::Outcome::AddressRefused)
                                      << int(Lang_AktualizaceInsecure);
        QTest::newRow("package over http") << Fault::PackageOverHttp << failed << int(Lang_AktualizaceInsecure);
        QTest::newRow("non-numeric section") << Fault::NonNumericSection << failed << int(Lang_AktualizaceSection);
        QTest::newRow("untrusted certificate") << Fault::UntrustedCertificate << failed
                                               << int(Lang_AktualizaceDownload);
        QTest::newRow("too large") << Fault::TooLarge << failed << int(Lang_AktualizaceTooLarge);
        QTest::newRow("gbak hangs") << Fault::GbakHangs << failed << int(Lang_AktualizaceGbak);
        QTest::newRow("empty Datafile") << Fault::EmptyDatafile << failed << int(Lang_AktualizaceDownload);
        QTest::newRow("1.5 GB descriptor") << Fault::HugeDescriptor << failed << int(Lang_AktualizaceTooLarge);
        QTest::newRow("1.5 GB descriptor, no length") << Fault::HugeDescriptorNoLength << failed
                                                      << int(Lang_AktualizaceTooLarge);
        QTest::newRow("one byte a second") << Fault::OneByteASecond << failed << int(Lang_AktualizaceTooSlow);
        QTest::newRow("past the deadline") << Fault::Deadline << failed << int(Lang_AktualizaceTooSlow);
        QTest::newRow("negative Content-Length") << Fault::NegativeLength << failed << int(Lang_AktualizaceDownload);
        QTest::newRow("no server configured") << Fault::NoServerConfigured << failed << int(Lang_AktualizaceNoServer);
        QTest::newRow("server unreachable") << Fault::HostUnreachable << failed << int(Lang_AktualizaceHostNotFound);
    }

    void faults_stopWithTheirMessageAndChangeNothing()
    {
        QFETCH(Fault, fault);
        QFETCH(int, outcome);
        QFETCH(int, message);
        Rig rig(*this);
        // The default descriptor names package one with its correct checksum; each fault case
        // changes what it needs.
        QStringList descriptor = rig.section(1, "p1.fbk", m_packages.one);
        switch (fault) {
        case Fault::ChecksumMismatch:
            descriptor = rig.section(1, "p1.fbk", m_packages.two);
            break;
        case Fault::NotFound:
            descriptor = rig.section(1, "missing.fbk");
            break;
        case Fault::Truncated:
            rig.https.setRoute("/p1.fbk", {200, m_packages.one, TestHttpServer::Mode::Truncate});
            descriptor = rig.section(1, "p1.fbk");
            break;
        case Fault::NeverAnswers:
            rig.setUpdateIni(rig.https.baseUrl(), {"TimeoutMs=300"});
            rig.https.setRoute("/vel-ver.ini", {200, {}, TestHttpServer::Mode::Silent});
            break;
        case Fault::GbakFails:
            descriptor = rig.section(1, "bad.fbk", m_packages.garbage);
            break;
        case Fault::HttpRefused:
            rig.setUpdateIni(rig.http.baseUrl());
            break;
        case Fault::PackageOverHttp:
            rig.http.setRoute("/p1.fbk", {200, m_packages.one});
            descriptor = QStringList{"[1]", "Datafile=" + rig.http.baseUrl() + "/p1.fbk"};
            break;
        case Fault::NonNumericSection:
            descriptor << "[next]" << "Datafile=" + rig.https.baseUrl() + "/p2.fbk";
            break;
        case Fault::UntrustedCertificate:
            rig.form.Ssl = QSslConfiguration::defaultConfiguration();
            break;
        case Fault::TooLarge:
            rig.setUpdateIni(rig.https.baseUrl(), {"MaxSizeMB=1"});
            rig.https.setRoute("/p1.fbk", {200, QByteArray(3 * 1024 * 1024, 'x')});
            descriptor = rig.section(1, "p1.fbk");
            break;
        case Fault::GbakHangs: {
            const QString tool = rig.env.folder() + "gbak-hangs.sh";
            QFile script(tool);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nexec sleep 60\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
            rig.setUpdateIni(rig.https.baseUrl(), {"[Tools]", "Gbak=" + tool, "RestoreTimeoutMs=300"});
            break;
        }
        case Fault::EmptyDatafile:
            descriptor = QStringList{"[1]", "Datafile="};
            break;
        case Fault::HugeDescriptor:
        case Fault::HugeDescriptorNoLength: {
            TestHttpServer::Route huge{200, {}, TestHttpServer::Mode::Stream};
            huge.length = 1536LL * 1024 * 1024;
            if (fault == Fault::HugeDescriptorNoLength)
                huge.contentLength = "";
            rig.https.setRoute("/vel-ver.ini", huge);
            break;
        }
        case Fault::OneByteASecond:
        case Fault::Deadline:
            rig.setUpdateIni(rig.https.baseUrl(), {fault == Fault::Deadline ? "DeadlineMs=700" : "MinRate=100",
                                                   fault == Fault::Deadline ? "MinRate=0" : "RateWindowMs=500"});
            rig.https.setRoute("/vel-ver.ini", {200, descriptor.join('\n').toUtf8(), TestHttpServer::Mode::Trickle});
            break;
        case Fault::NegativeLength:
            rig.https.setRoute("/vel-ver.ini", {200, descriptor.join('\n').toUtf8(), TestHttpServer::Mode::Hang, "-5"});
            break;
        case Fault::NoServerConfigured:
            QVERIFY(QFile::remove(rig.env.folder() + "update.ini"));
            rig.form.DefaultServerUrl = "https://127.0.0.1:1";
            break;
        case Fault::HostUnreachable:
            rig.setUpdateIni("https://127.0.0.1:1");
            break;
        }
        // These faults route /vel-ver.ini themselves, and setDescriptor() would replace those
        // routes.
        if (fault != Fault::NeverAnswers && fault != Fault::HugeDescriptor && fault != Fault::HugeDescriptorNoLength &&
            fault != Fault::OneByteASecond && fault != Fault::Deadline && fault != Fault::NegativeLength)
            rig.setDescriptor(descriptor);

        // The run's temporary files go to a folder of the test's own, to see that none stays.
        QTemporaryDir temp;
        // TMPDIR points at a folder of the test's own during the run and is restored afterwards.
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        qint64 peak = 0;
        const qint64 before = residentBytes();
        QTimer sample;
        // Samples resident growth over the value before the run every 5 ms. Samples are taken only
        // while DoUpdateFromNet keeps the event loop turning.
        connect(&sample, &QTimer::timeout, &sample, [&] { peak = qMax(peak, residentBytes() - before); });
        sample.start(5);
        QElapsedTimer took;
        took.start();
        const int result = int(rig.form.DoUpdateFromNet());
        const qint64 elapsed = took.elapsed();
        sample.stop();
        qputenv("TMPDIR", oldTemp);
        QCOMPARE(result, outcome);
        // Every fault must end within 20 seconds, timeouts included.
        QVERIFY2(elapsed < 20000, qPrintable(QString::number(elapsed)));
        // What a misbehaving server sends is refused at once, and never held in memory.
        if (fault == Fault::HugeDescriptor || fault == Fault::NegativeLength || fault == Fault::OneByteASecond ||
            fault == Fault::Deadline)
            QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
        if (fault == Fault::HugeDescriptor || fault == Fault::HugeDescriptorNoLength) {
            // The 1.5 GiB descriptor must be refused before 64 MiB of it is held, or even sent by
            // the server.
            QVERIFY2(peak < 64 * 1024 * 1024, qPrintable(QString::number(peak)));
            QVERIFY(rig.https.bytesStreamed() < 64 * 1024 * 1024);
        }
        QVERIFY2(QDir(temp.path()).isEmpty(), qPrintable(QDir(temp.path()).entryList().join(' ')));
        // Only the text before the message's first '%' is compared, since the rest is filled in by
        // the run.
        QVERIFY2(rig.form.Label1->text().startsWith(GetLangMessage(TLangMessageID(message)).section('%', 0, 0)),
                 qPrintable(rig.form.Label1->text()));
        if (fault == Fault::NoServerConfigured || fault == Fault::HostUnreachable) {
            // Names the setting and its file.
            QVERIFY(rig.form.Label1->text().contains("[Server]"));
            QVERIFY(rig.form.Label1->text().contains(rig.env.folder() + "update.ini"));
        }
        // Version 0 and no document 101: nothing from package one was applied.
        QCOMPARE(rig.version(), 0);
        QCOMPARE(rig.query("select count(*) as N from DOKUMENTY where IDDOKUMENTY = 101"), 0);
        QVERIFY(rig.leftovers().isEmpty());
        QVERIFY(!rig.form.isVisible());
        QVERIFY(!rig.form.IsRunning());
        // A refused plain-http address must not even be contacted.
        if (fault == Fault::HttpRefused || fault == Fault::PackageOverHttp)
            QVERIFY(rig.http.requests().isEmpty());
        // The bad section stops the run before any package is fetched.
        if (fault == Fault::NonNumericSection)
            QCOMPARE(rig.https.requests(), QStringList{"/vel-ver.ini"});
    }

    void noPasswordInChildArguments()
    {
        Rig rig(*this);
        // The tools linger a moment before they run, so /proc still shows them when
        // the test looks (a tool that has already ended shows an empty command line).
        QStringList tools;
        for (const char *tool : {"gbak"}) {
            const QString wrapper = rig.env.folder() + QString::fromLatin1(tool) + "-slow.sh";
            QFile script(wrapper);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The wrapper waits a second, then execs the real gbak, so /proc shows the tool's
            // arguments while the hook reads them.
            script.write(QByteArray("#!/bin/sh\nsleep 1\nexec ") + tool + " \"$@\"\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
            tools << wrapper;
        }
        rig.setUpdateIni(rig.https.baseUrl(), {"[Tools]", "Gbak=" + tools[0]});
        QStringList commandLines, environments;
        const QByteArray ownCommandLine = readFile("/proc/self/cmdline");
        // The hook receives the pid of each tool the update starts.
        ToolProcess::setStartedHook([&](qint64 pid) {
            const QString proc = QStringLiteral("/proc/%1/").arg(pid);
            // Just started, the child may not have replaced itself with the tool yet:
            // wait (the wrappers linger a second) until /proc shows the tool.
            QByteArray commandLine;
            QElapsedTimer waited;
            waited.start();
            do {
                commandLine = readFile(proc + "cmdline");
                // Until its exec, the forked child still shows the test's own command line, and an
                // exited tool shows an empty one. Either way the loop keeps polling, for up to 3
                // seconds.
                if (!commandLine.isEmpty() && commandLine != ownCommandLine)
                    break;
                QThread::msleep(5);
            } while (waited.elapsed() < 3000);
            // The NULs between arguments become spaces, so that a password could be found as a
            // substring.
            commandLines << QString::fromLocal8Bit(commandLine.replace('\0', ' '));
            environments << QString::fromLocal8Bit(readFile(proc + "environ").replace('\0', '\n'));
        });
        rig.setDescriptor(rig.section(1, "p1.fbk", m_packages.one));
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Done);
        QVERIFY2(!commandLines.isEmpty(), "gbak ran");
        QVERIFY2(commandLines.first().contains("gbak"), qPrintable(commandLines.join(" / ")));
        for (const QString &line : commandLines)
            QVERIFY2(!line.contains(password()), qPrintable(line));
        for (const QString &env : environments)
            QVERIFY(env.split('\n').contains("ISC_PASSWORD=" + password()));
    }

    void cancelDuringRestoreStopsCleanly()
    {
        Rig rig(*this);
        // Cancels the moment gbak starts, so the restore is what the cancel interrupts.
        ToolProcess::setStartedHook([&](qint64) { rig.form.Cancel(); });
        rig.setDescriptor(rig.section(1, "p1.fbk", m_packages.one));
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Cancelled);
        QCOMPARE(rig.form.Label1->text(), GetLangMessage(Lang_AktualizaceCancelled));
        QVERIFY(TestEnv::shownMessages().isEmpty());
        QCOMPARE(rig.version(), 0);
        QVERIFY(rig.leftovers().isEmpty());
    }

    // The main window's update action: disabled while the update runs, a second
    // start does nothing, and closing the window cancels the update first.
    void mainWindow_cancelsOnCloseAndRunsOneAtATime()
    {
        WindowRig rig(*this);
        MainWindowFixture &fixture = rig.fixture;
        TUpdateForm &update = rig.update;
        TestHttpServer &https = rig.https;
        // Eight copies served in small steps keep the download running for about two seconds, long
        // enough for the check at 700 ms.
        https.setRoute("/p1.fbk", {200, m_packages.one.repeated(8), TestHttpServer::Mode::Slow});
        https.setRoute("/vel-ver.ini", {200, ("[1]\nDatafile=" + https.baseUrl() + "/p1.fbk\n").toUtf8()});
        writeUpdateIni(fixture.env.folder(), https.baseUrl());
        fixture.form->show();
        TForm1 *form = fixture.form.get();
        bool checked = false;
        // The timer fires while trigger() is still inside the update, since the run keeps the
        // event loop turning.
        QTimer::singleShot(700, form, [&] {
            QVERIFY(update.isVisible());
            QVERIFY(!form->AktualizaceAction->isEnabled());
            QCOMPARE(update.DoUpdateFromNet(), TUpdateForm::Outcome::AlreadyRunning);
            const QString shot = qEnvironmentVariable("VELMAR_UPDATE_SHOT");
            if (!shot.isEmpty())
                update.grab().save(shot);
            checked = true;
            // Closing the main window must cancel the running update before the window goes.
            form->close();
        });
        // trigger() returns only after the update has ended.
        form->AktualizaceAction->trigger();
        QVERIFY(checked);
        QVERIFY(!update.IsRunning());
        QVERIFY(!update.isVisible());
        QVERIFY(!form->isVisible());
        QCOMPARE(update.Label1->text(), GetLangMessage(Lang_AktualizaceCancelled));
        QCOMPARE(fixture.queryInt("select max(VERZE) as N from LASTUPDATE"), 0);
        QVERIFY(QDir(fixture.env.databaseFolder()).entryList({"update-*"}).isEmpty());
    }

    // The changed-since page follows an update that ran through (or fetched
    // nothing because its address was refused), never one stopped by an error.
    void mainWindow_writesTheChangedPageUnlessTheUpdateFailed()
    {
        WindowRig rig(*this);
        MainWindowFixture &fixture = rig.fixture;
        TestHttpServer &https = rig.https;
        // Returns whether the page after the run starts with the changed-documents heading.
        const auto run = [&](const QString &url, const QByteArray &descriptor) {
            https.setRoute("/vel-ver.ini", {200, descriptor});
            writeUpdateIni(fixture.env.folder(), url);
            fixture.form->SRichViewEdit->clear();
            fixture.form->AktualizaceAction->trigger();
            const RVDocument &doc = fixture.form->SRichViewEdit->document();
            return doc.itemCount() > 0 && doc.itemText(0).startsWith("Aktualizované dokumenty podle data:");
        };
        // A missing package and a non-numeric section fail the run, so no page follows. An empty
        // descriptor runs through, and a plain-http address (refused without AllowInsecure)
        // fetches nothing; both still write the page.
        QVERIFY(!run(https.baseUrl(), "[1]\nDatafile=" + https.baseUrl().toUtf8() + "/missing.fbk\n"));
        QVERIFY(!run(https.baseUrl(), "[one]\n"));
        QVERIFY(run(https.baseUrl(), ""));
        QVERIFY(run("http://127.0.0.1:9", ""));
        QVERIFY(fixture.form->AktualizaceAction->isEnabled());
    }


    // Every package applies whatever it changes first: a metadata change ends
    // a step and is committed before the commands that use it; a COMMIT ends
    // a step too. Commands that control transactions otherwise are refused
    // before any command runs.
    void packages_applyInSteps_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("refusedCommand"); // 0: the package is applied
        const QString both = "select count(*) as N from DOKUMENTY where IDDOKUMENTY in (401, 402)";
        QTest::newRow("DDL then DML") << Steps::DdlThenDml
                                      << "select EXTRA27 as N from DOKUMENTY where IDDOKUMENTY = 401" << 7 << 0;
        QTest::newRow("CREATE TABLE then INSERT") << Steps::CreateThenInsert << "select sum(N) as N from T27" << 7
                                                  << 0;
        QTest::newRow("COMMIT inside") << Steps::CommitInside << both << 2 << 0;
        // 20 is the ID of the second command, the block with its own autonomous transaction.
        QTest::newRow("autonomous block") << Steps::AutonomousBlock << both << 0 << 20;
        QTest::newRow("ROLLBACK") << Steps::Rollback << both << 0 << 20;
        // 10 is the first command's ID: SET TRANSACTION is refused before the insert runs.
        QTest::newRow("SET TRANSACTION") << Steps::SetTransaction << both << 0 << 10;
    }

    void packages_applyInSteps()
    {
        QFETCH(Steps, steps);
        QFETCH(QString, check);
        QFETCH(int, expected);
        QFETCH(int, refusedCommand);
        Rig rig(*this);
        rig.https.setRoute("/steps.fbk", {200, m_packages.steps[steps]});
        rig.setDescriptor(rig.section(1, "steps.fbk"));
        const TUpdateForm::Outcome outcome = rig.form.DoUpdateFromNet();
        if (refusedCommand == 0) {
            QCOMPARE(outcome, TUpdateForm::Outcome::Done);
            QCOMPARE(rig.version(), 1);
        } else {
            QCOMPARE(outcome, TUpdateForm::Outcome::Failed);
            // Lang_AktualizaceRefused is filled with package number 1 and the refused command's
            // ID.
            QVERIFY2(rig.form.Label1->text().startsWith(
                         GetLangMessage(Lang_AktualizaceRefused).arg(1).arg(refusedCommand)),
                     qPrintable(rig.form.Label1->text()));
            QCOMPARE(rig.version(), 0);
        }
        // DdlThenDml expects EXTRA27 = 7; CreateThenInsert sums 3 + 4 = 7.
        QCOMPARE(rig.query(check), expected);
        QVERIFY(rig.leftovers().isEmpty());
    }

    // A package stopped after committed steps goes on the next time right
    // after its last committed command: nothing twice, nothing skipped.
    void failureAfterDdl_nextRunFinishesExactly()
    {
        Rig rig(*this);
        rig.setDescriptor(rig.section(1, "resumable.fbk"));
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Failed);
        // The message is filled with package 1 and the numbers 4 and 7. These match the four
        // commands committed before the failure and the seven in the package.
        const QString stopped = GetLangMessage(Lang_AktualizaceStopped).arg(1).arg(4).arg(7);
        QVERIFY2(rig.form.Label1->text().startsWith(stopped), qPrintable(rig.form.Label1->text()));
        QVERIFY2(rig.form.Label1->text().contains("MISSING27"), qPrintable(rig.form.Label1->text()));
        const QString shot = qEnvironmentVariable("VELMAR_UPDATE_STOPPED_SHOT");
        if (!shot.isEmpty())
            rig.form.grab().save(shot);
        QCOMPARE(TestEnv::shownMessages().size(), 1);
        QCOMPARE(rig.version(), 0);
        QCOMPARE(rig.query("select count(*) as N from T27"), 1); // the step with row 2 was rolled back
        // The "x" appended in the committed steps stays, once.
        QCOMPARE(rig.appendedX(), 1);
        QVERIFY(rig.leftovers().isEmpty());

        execSqlOn(rig, "create table MISSING27 (N integer)");
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Done);
        QCOMPARE(rig.version(), 1);
        QCOMPARE(rig.query("select count(*) as N from T27"), 3);
        // Rows (1, null), (2, 2) and (3, 3) give 10 + 22 + 33: the rolled-back row 2 comes back,
        // and row 1 is not inserted twice.
        QCOMPARE(rig.query("select sum(N * 10 + coalesce(K, 0)) as N from T27"), 10 + 22 + 33);
        QCOMPARE(rig.query("select count(*) as N from MISSING27"), 1);
        // Still one "x": the rerun starts after command four, so the UPDATE is not repeated.
        QCOMPARE(rig.appendedX(), 1);
        // UPDATEPROGRESS is expected to be empty once the package has finished.
        QCOMPARE(rig.query("select count(*) as N from UPDATEPROGRESS"), 0);
    }

    // LASTUPDATE as older databases have it. Without a row there is nowhere
    // to record a number: every run applies every package again.
    void lastUpdateShapes_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("appliedTimes"); // over two runs
        QTest::addColumn<int>("rows");
        const QStringList noId{"drop table LASTUPDATE", "create table LASTUPDATE (VERZE CISLO)"};
        // Without any row no version is recorded, so both runs apply the package: version 0,
        // applied twice, no row made.
        QTest::newRow("no ID, no row") << noId << 0 << 2 << 0;
        QTest::newRow("no ID, a row") << (noId + QStringList{"insert into LASTUPDATE (VERZE) values (null)"}) << 1
                                      << 1 << 1;
        QTest::newRow("no VERZE") << QStringList{"alter table LASTUPDATE drop VERZE"} << 1 << 1 << 1;
        QTest::newRow("ID, no row") << QStringList{"delete from LASTUPDATE"} << 1 << 1 << 1;
    }

    void lastUpdateShapes()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, version);
        QFETCH(int, appliedTimes);
        QFETCH(int, rows);
        Rig rig(*this);
        for (const QString &sql : setup)
            execSqlOn(rig, sql);
        rig.setDescriptor(rig.section(1, "appendx.fbk"));
        for (int run = 0; run < 2; ++run) {
            QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Done);
            QVERIFY(TestEnv::shownMessages().isEmpty());
        }
        QCOMPARE(rig.version(), version);
        QCOMPARE(rig.appendedX(), appliedTimes);
        QCOMPARE(rig.query("select count(*) as N from LASTUPDATE"), rows);
    }

    // Two workstations on one database server at once: the second waits for
    // the first, then skips what the first applied.
    void twoWorkstationsAtOnce_applyEachPackageOnce()
    {
        if (!TestEnv::serverAvailable())
            QSKIP("needs the Firebird test server (VELMAR_TEST_SERVER)");
        Rig rig(*this);
        rig.setDescriptor(rig.section(1, "appendx.fbk"));
        // Holding the package keeps the first child in the middle of its update while the second
        // starts.
        rig.https.hold("/appendx.fbk");
        QProcess a, b;
        for (QProcess *p : {&a, &b}) {
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Both children run this same program in --update-child mode, on the same settings
            // folder and the test's certificate.
            p->start(QCoreApplication::applicationFilePath(),
                     {"--update-child", rig.env.folder(), m_fixtures.path() + "/cert.pem"});
        }
        // runUpdateChild prints every status text after "text=", so the waiting message is found
        // this way.
        const QString waiting = "text=" + GetLangMessage(Lang_AktualizaceWaiting);
        QString outA, outB;
        const auto readSoFar = [&] {
            outA += QString::fromUtf8(a.readAllStandardOutput());
            outB += QString::fromUtf8(b.readAllStandardOutput());
            return outA.contains(waiting) || outB.contains(waiting);
        };
        // The first has the lock and asks for the package; the package comes
        // only once the second has said it waits for the lock (a fixed pause
        // was too short for a slow start of the second on a loaded machine).
        QTRY_VERIFY_WITH_TIMEOUT(rig.https.requests().count("/vel-ver.ini") == 2 &&
                                     rig.https.requests().contains("/appendx.fbk") && readSoFar(),
                                 60000);
        // Released only once both children have asked for the descriptor, one has asked for the
        // package and one reports waiting.
        rig.https.release();
        QTRY_VERIFY_WITH_TIMEOUT(a.state() == QProcess::NotRunning && b.state() == QProcess::NotRunning, 60000);
        readSoFar();
        QVERIFY2(outA.contains("outcome=0") && outB.contains("outcome=0"), qPrintable(outA + outB));
        // Exactly one child waited for the lock.
        QVERIFY2(outA.contains(waiting) != outB.contains(waiting), qPrintable(outA + outB));
        // The package is fetched once: the waiting child finds version 1 and skips it.
        QCOMPARE(rig.https.requests().count("/appendx.fbk"), 1);
        QCOMPARE(rig.appendedX(), 1);
        QCOMPARE(rig.version(), 1);
        QVERIFY(rig.leftovers().isEmpty());
    }

    // A package's own database trigger never runs on the update's connection,
    // and Cancel stops a command that runs for minutes within a second.
    void loopingTriggerAndLongCommand_cancelWithinASecond()
    {
        Rig rig(*this);
        rig.setDescriptor(rig.section(1, "looping.fbk"));
        QElapsedTimer sinceCancel;
        QTimer watch;
        bool responsive = false;
        connect(&watch, &QTimer::timeout, &rig.form, [&] {
            // Acts once, as soon as the label shows that the package's commands are being applied.
            if (sinceCancel.isValid() || rig.form.Label1->text() != GetLangMessage(Lang_AplikujDataAktualizace))
                return;
            QTimer::singleShot(700, &rig.form, [&] {
                // That the single shot fires at all shows the window's event loop running during
                // the command.
                responsive = true; // the window's thread runs while the command does
                sinceCancel.start();
                rig.form.Cancel();
            });
            sinceCancel.invalidate();
            watch.stop();
        });
        watch.start(20);
        QElapsedTimer took;
        took.start();
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Cancelled);
        QVERIFY(responsive);
        // The cancel must end the run within a second of being issued.
        QVERIFY2(sinceCancel.elapsed() < 1000, qPrintable(QString::number(sinceCancel.elapsed())));
        QVERIFY(took.elapsed() < 60000);
        QCOMPARE(rig.form.Label1->text(), GetLangMessage(Lang_AktualizaceCancelled));
        QCOMPARE(rig.version(), 0);
        QVERIFY(rig.leftovers().isEmpty());
    }

    // A restored package the database server will not drop (another
    // attachment holds it) is reported with its name, not left silently.
    void failedDrop_isReportedAndNamed()
    {
        if (!TestEnv::serverAvailable())
            QSKIP("the embedded engine's file is removed by the program itself");
        Rig rig(*this);
        rig.setDescriptor(rig.section(1, "looping.fbk"));
        DbConnection holder("holder");
        // Without this the holder's own attachment would fire the package's endless ON CONNECT
        // trigger and never finish connecting.
        holder.NoDbTriggers = true;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &rig.form, [&] {
            // Acts once, when the apply step has started and exactly one restored file exists; it
            // attaches to that file and then cancels.
            if (holder.Connected() || rig.form.Label1->text() != GetLangMessage(Lang_AplikujDataAktualizace))
                return;
            const QStringList files = rig.leftovers();
            if (files.size() != 1)
                return;
            watch.stop();
            openOn(holder, rig.env.databaseFolder() + files.first());
            rig.form.Cancel();
        });
        watch.start(20);
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Cancelled);
        QVERIFY(holder.Connected());
        const QStringList files = rig.leftovers();
        QCOMPARE(files.size(), 1);
        QCOMPARE(TestEnv::shownMessages().size(), 1);
        const QString shown = TestEnv::shownMessages().first();
        // The drop failure is shown once, starting with the Lang_AktualizaceDropFailed text and
        // naming the file.
        QVERIFY2(shown.startsWith(GetLangMessage(Lang_AktualizaceDropFailed).section('%', 0, 0)), qPrintable(shown));
        QVERIFY2(shown.contains(files.first()), qPrintable(shown));
        // The holder itself then drops the leftover, so the folder is empty again.
        holder.DropDatabase();
        QVERIFY(rig.leftovers().isEmpty());
    }

    // Another workstation's lock: the update says it waits, and Cancel ends
    // the wait within a second, before anything was fetched.
    void lockHeldElsewhere_waitsWithMessageUntilCancelled()
    {
        Rig rig(*this);
        rig.setDescriptor(rig.section(1, "p1.fbk"));
        DbConnection other("other");
        openOn(other, rig.env.databaseFolder() + "MAINDATA.FDB");
        // The ledger is prepared before the lock is taken, in the same order holdLock() uses.
        UpdateLedger(other).prepare();
        UpdateLock lock("other-lock");
        // The callback never asks to stop, so acquire() waits until it holds the lock.
        QVERIFY(lock.acquire(other, {}, [] { return false; }));
        QElapsedTimer sinceCancel;
        QTimer watch;
        connect(&watch, &QTimer::timeout, &rig.form, [&] {
            if (rig.form.Label1->text() != GetLangMessage(Lang_AktualizaceWaiting))
                return;
            watch.stop();
            QTimer::singleShot(300, &rig.form, [&] {
                sinceCancel.start();
                rig.form.Cancel();
            });
        });
        watch.start(20);
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Cancelled);
        QVERIFY(sinceCancel.isValid());
        QVERIFY2(sinceCancel.elapsed() < 1000, qPrintable(QString::number(sinceCancel.elapsed())));
        // Only the descriptor was fetched: the wait for the lock comes before any package
        // download.
        QCOMPARE(rig.https.requests(), QStringList{"/vel-ver.ini"});
        // With the lock released, the next run goes through and applies package one.
        lock.release();
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Done);
        QCOMPARE(rig.version(), 1);
    }

    // A workstation that dies while it holds the lock leaves nothing behind:
    // its transaction ends with its connection.
    void lockOfAKilledWorkstation_isGone()
    {
        if (!TestEnv::serverAvailable())
            QSKIP("needs the Firebird test server (VELMAR_TEST_SERVER)");
        Rig rig(*this);
        rig.setDescriptor(rig.section(1, "p1.fbk"));
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QCoreApplication::applicationFilePath(), {"--hold-lock", rig.env.settingsFile()});
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAllStandardOutput()).contains("held"), 30000);
        // The kill gives the holder no chance to release the lock; the test expects it to go with
        // the holder's connection.
        holder.kill();
        QVERIFY(holder.waitForFinished(10000));
        QElapsedTimer took;
        took.start();
        QCOMPARE(rig.form.DoUpdateFromNet(), TUpdateForm::Outcome::Done);
        // The lock of the dead holder must not delay the run by 10 seconds or more.
        QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(rig.version(), 1);
    }

private:
    // Runs one fixture statement on a fresh connection to the rig's main database.
    static void execSqlOn(Rig &rig, const QString &sql)
    {
        DbConnection c("fixture");
        openOn(c, rig.env.databaseFolder() + "MAINDATA.FDB");
        execSql(c, sql);
    }
};

// "--update-child Folder Cert": one workstation's update with the settings of
// Folder, trusting Cert; prints each status text and the outcome.
int runUpdateChild(const QString &folder, const QString &cert)
{
    initUnits();
    SetCurrentLanguage(QStringLiteral("English (US)"));
    // Prints each dialog text for the parent to read and answers Ok.
    Dialogs::setAnswerer([](const Dialogs::Request &r) {
        std::printf("message=%s\n", qPrintable(r.text));
        return Dialogs::Answer::Ok;
    });
    int outcome = -1;
    {
        TUpdateForm form;
        form.SettingsFolder = folder;
        form.CloseDelayMs = 0;
        form.Ssl.setCaCertificates(QSslCertificate::fromPath(cert));
        QString shown;
        QTimer watch;
        // Prints each new status text once and flushes at once, so the parent reads it while the
        // child still runs.
        QObject::connect(&watch, &QTimer::timeout, &form, [&] {
            if (form.Label1->text() != shown) {
                shown = form.Label1->text();
                std::printf("text=%s\n", qPrintable(shown));
                std::fflush(stdout);
            }
        });
        watch.start(10);
        outcome = int(form.DoUpdateFromNet());
    }
    // The outcome is printed after the form is destroyed, so it comes last in the output.
    std::printf("outcome=%d\n", outcome);
    std::fflush(stdout);
    finalizeUnits();
    return 0;
}

// "--hold-lock SettingsFile": takes the update lock of that shared database
// like a workstation in the middle of an update, says "held" and waits to be killed.
int holdLock(const QString &settingsFile)
{
    // Reads the route, database folder and credentials from the test's settings file, so the lock
    // is taken on the test's own database.
    const TVelDB db = TVelDB::read(settingsFile);
    DbConnection data("holder");
    data.HostName = db.Server;
    data.Database = db.DatabaseFolder + "MAINDATA.FDB";
    data.User = db.Login;
    data.Password = db.Password;
    data.Connect();
    UpdateLedger(data).prepare();
    UpdateLock lock("holder-lock");
    if (!lock.acquire(data, {}, [] { return false; }))
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    // Never returns: the process waits here, holding the lock, until the parent kills it.
    for (;;)
        QThread::sleep(1);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The child modes are chosen by exact argument count before QTest parses the arguments.
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0)
        return holdLock(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], "--update-child") == 0)
        return runUpdateChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_Update test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_update.moc"
