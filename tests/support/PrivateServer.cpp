/*
 * Runs a private Firebird server for tests. prepareRoot builds a root directory with links to the
 * installed plugins and message files, a config bound to localhost, and a new security database
 * made through isql with password(). start prepares the root on first use, launches the server on
 * a free port and waits until that port accepts connections. stop kills the process, and the
 * destructor calls it.
 */
#include "tests/support/PrivateServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

const QString kServer = QStringLiteral("/usr/sbin/firebird");
const QString kLibraryRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/");

// Listening on port 0 lets the system pick an unused port; the probe releases it when destroyed.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool portOpen(int port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    // A connection that fails or gets no answer within 200 ms counts as closed.
    return s.waitForConnected(200);
}

} // namespace

PrivateServer::PrivateServer() = default;

PrivateServer::~PrivateServer() { stop(); }

QString PrivateServer::host() const { return QStringLiteral("127.0.0.1/%1").arg(m_port); }

bool PrivateServer::prepareRoot()
{
    if (!QFileInfo::exists(kServer) || !QFileInfo::exists(kLibraryRoot + "plugins")) {
        m_error = QStringLiteral("no Firebird server program at %1").arg(kServer);
        return false;
    }
    const QString root = m_root.path() + '/';
    QDir().mkpath(root + "lock");
    for (const char *name : {"plugins", "intl", "firebird.msg", "plugins.conf"})
        QFile::link(kLibraryRoot + QLatin1String(name), root + QLatin1String(name));
    m_port = freePort();
    QFile conf(root + "firebird.conf");
    conf.open(QIODevice::WriteOnly);
    conf.write(QStringLiteral("RemoteBindAddress = 127.0.0.1\nSecurityDatabase = %1security3.fdb\n")
                   .arg(root)
                   .toUtf8());
    conf.close();
    // A new security database whose only account is the test's own.
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD makes isql and the server read this root's firebird.conf and security database;
    // FIREBIRD_LOCK keeps their lock files there too.
    env.insert("FIREBIRD", root);
    env.insert("FIREBIRD_LOCK", root + "lock");
    isql.setProcessEnvironment(env);
    isql.start(QStringLiteral("isql-fb"), {"-q"});
    isql.write(QStringLiteral("create database '%1security3.fdb' user 'SYSDBA';\n"
                              "create user SYSDBA password '%2' using plugin Srp;\ncommit;\nquit;\n")
                   .arg(root, password())
                   .toUtf8());
    // Closing input lets isql reach the end of the script and exit.
    isql.closeWriteChannel();
    if (!isql.waitForFinished(30000) || isql.exitCode() != 0 || !QFileInfo::exists(root + "security3.fdb")) {
        m_error = QStringLiteral("cannot make the security database: ") + QString::fromUtf8(isql.readAll());
        return false;
    }
    m_server.setProcessEnvironment(env);
    // Merged channels let start's error text include the server's own output.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_prepared = true;
    return true;
}

bool PrivateServer::start()
{
    // Later starts skip preparation and reuse the same port and security database.
    if (!m_prepared && !prepareRoot())
        return false;
    const QString root = m_root.path() + '/';
    m_server.start(kServer, {"-p", QString::number(m_port), "-e", root, "-el", root + "lock"});
    if (!m_server.waitForStarted(5000)) {
        m_error = QStringLiteral("the server program did not start");
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // Polls every 50 ms, giving up after 10 s or as soon as the server process exits.
    while (!portOpen(m_port)) {
        if (timer.elapsed() > 10000 || m_server.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("the server did not open port %1: %2")
                          .arg(m_port)
                          .arg(QString::fromUtf8(m_server.readAll()));
            stop();
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

void PrivateServer::stop()
{
    // Returns at once when never started or already exited, so the destructor can follow a failed
    // start.
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.kill();
    m_server.waitForFinished(10000);
}
