/*
 * Runs an external tool as a child process with its arguments, the inherited environment, optional
 * credentials and optional input. run() starts it, writes the input, closes its standard input and
 * waits in a local event loop that a time limit, a failure to start or the tool's end can stop.
 * While it waits, it keeps only the tail of the output. It then turns the result into an Outcome,
 * checking start failure, timeout, cancellation and exit status in that order. cancel() works only
 * from an event handler during that wait. The started hook is one static function shared by every
 * instance.
 */
#include "update/ToolProcess.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

namespace {
// A function-local static, so a hook set once applies to every later run; left empty, nothing is
// called.
std::function<void(qint64)> &startedHook()
{
    static std::function<void(qint64)> hook;
    return hook;
}
} // namespace

ToolProcess::ToolProcess(const QString &program, const QStringList &arguments)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // Merged, so the error output arrives through readyReadStandardOutput and can end up in
    // errorText.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

void ToolProcess::setCredentials(const QString &user, const QString &password)
{
    // Starts from the environment already set, so repeated calls replace the two variables and
    // keep the rest.
    QProcessEnvironment env = m_process.processEnvironment();
    env.insert(QStringLiteral("ISC_USER"), user);
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    m_process.setProcessEnvironment(env);
}

void ToolProcess::setStartedHook(std::function<void(qint64 pid)> hook) { startedHook() = std::move(hook); }

QString ToolProcess::find(const QString &configured, const QStringList &names)
{
    if (!configured.isEmpty())
        return configured;
    for (const QString &name : names) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    // With nothing found, the first name is returned unchanged, leaving start to resolve or fail
    // on it.
    return names.value(0);
}

ToolProcess::Outcome ToolProcess::run(int timeoutMs)
{
    Outcome outcome;
    bool timedOut = false;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // A kill here ends the loop through finished, and timedOut makes the outcome report the limit
    // instead of the exit code.
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        m_process.kill();
    });
    QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Only a failure to start ends the loop here; a crash or a kill still arrives through
    // finished.
    QObject::connect(&m_process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    QByteArray output;
    // Read as it comes: a full pipe would stop the tool.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [&] {
        output += m_process.readAllStandardOutput();
        // Keeps the last 65536 bytes, where a closing error message sits; after 70000 bytes, bytes
        // 4464 onward remain.
        if (output.size() > 65536)
            output = output.right(65536);
    });
    QObject::connect(&m_process, &QProcess::started, &loop, [&] {
        if (startedHook())
            startedHook()(m_process.processId());
    });
    m_process.start(QIODevice::ReadWrite);
    if (!m_input.isEmpty())
        m_process.write(m_input);
    // Closing standard input lets a tool that reads it see the end of its input instead of
    // waiting.
    m_process.closeWriteChannel();
    limit.start(timeoutMs);
    // The loop is skipped when the start has already failed, since no later signal would quit it.
    if (m_process.state() != QProcess::NotRunning || m_process.error() != QProcess::FailedToStart)
        loop.exec();
    limit.stop();
    output += m_process.readAllStandardOutput();
    const QString text = QString::fromLocal8Bit(output).trimmed();
    // A cancel kills the tool, which then also shows a crash exit, so m_cancelled is tested before
    // the exit status and the outcome reads cancelled.
    if (m_process.error() == QProcess::FailedToStart)
        outcome.errorText = QStringLiteral("%1: %2").arg(QFileInfo(m_process.program()).fileName(),
                                                         m_process.errorString());
    else if (timedOut)
        outcome.errorText = QStringLiteral("%1: no result within %2 s").arg(QFileInfo(m_process.program()).fileName())
                                .arg(timeoutMs / 1000.0);
    else if (m_cancelled)
        outcome.errorText = QStringLiteral("cancelled");
    else if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
        outcome.errorText = text.isEmpty() ? QStringLiteral("exit code %1").arg(m_process.exitCode()) : text;
    else
        outcome.ok = true;
    return outcome;
}

void ToolProcess::cancel()
{
    // Set before the kill, so run() reports cancelled even when the tool ends on its own
    // meanwhile.
    m_cancelled = true;
    if (m_process.state() != QProcess::NotRunning)
        m_process.kill();
}
