// SIGTERM and SIGINT close the running program as its Exit command does.
#include "platform/IniFile.h"
#include "store/Data.h"
#include "tests/store/TextFile.h"
#include "tests/support/TestEnv.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {
// The embedded engine is loaded: the program has opened its databases.
bool engineLoaded(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libEngine");
}
} // namespace

class TerminateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signalClosesAsExitDoes_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("errorBoxOpen");
        QTest::addColumn<int>("status");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false << 0;
        QTest::newRow("SIGINT") << int(SIGINT) << false << 0;
        // The tree cannot be read at start-up: an error box waits for an answer,
        // and the start-up has failed.
        QTest::newRow("SIGTERM, an error box open") << int(SIGTERM) << true << 1;
    }
    void signalClosesAsExitDoes()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, errorBoxOpen);
        QFETCH(int, status);
        TestEnv env;
        if (errorBoxOpen) {
            auto data = env.connect();
            execSql(data->ZConnection1, "drop table STROM");
        }
        // The program beside its own settings file, with a home of its own.
        const QString program = env.folder() + "velmar";
        QVERIFY(QFile::copy(QStringLiteral(VELMAR_EXECUTABLE), program));
        QVERIFY(QFile::copy(env.settingsFile(), env.folder() + "velmar.ini"));
        const QString home = env.folder() + "home/";
        const QString data = home + "Documents/VEL-MAR/";
        QVERIFY(QDir().mkpath(data));
        QVERIFY(writeTextFile(data + "HeartList.ini", "[Item0]\nName=kept.rtf\nID=3\nDatabase=System\nStale=1\n"));
        QVERIFY(writeTextFile(data + "Option.ini", "[Option]\nMax History Count=7\n"));

        QProcess velmar;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_CONFIG_HOME", home + ".config");
        environment.insert("XDG_DATA_HOME", home + ".local/share");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        velmar.setProcessEnvironment(environment);
        velmar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        velmar.start(program, {});
        QVERIFY(velmar.waitForStarted());
        QDeadlineTimer deadline(60000);
        while (!engineLoaded(velmar.processId()) && !deadline.hasExpired() && velmar.state() == QProcess::Running)
            QTest::qWait(50);
        QVERIFY2(velmar.state() == QProcess::Running, "the program ended at start-up");
        // Until its own handlers are in place the engine's swallow the signal: send it again.
        while (!velmar.waitForFinished(300) && !deadline.hasExpired())
            ::kill(static_cast<pid_t>(velmar.processId()), signalNumber);
        if (velmar.state() != QProcess::NotRunning) {
            velmar.kill();
            velmar.waitForFinished();
            QFAIL("the program did not end on the signal");
        }
        QCOMPARE(velmar.exitStatus(), QProcess::NormalExit);
        QCOMPARE(velmar.exitCode(), status);

        // The clean close rewrote the lists and options.
        const TIniFile heart(data + "HeartList.ini");
        QCOMPARE(heart.ReadString("Item0", "Name", ""), QStringLiteral("kept.rtf"));
        QVERIFY(!heart.ValueExists("Item0", "Stale"));
        const TIniFile options(data + "Option.ini");
        QCOMPARE(options.ReadString("Option", "Max History Count", ""), QStringLiteral("7"));
        QVERIFY(options.ValueExists("Option", "LanguageID"));
    }
};

QTEST_GUILESS_MAIN(TerminateTest)
#include "tst_terminate.moc"
