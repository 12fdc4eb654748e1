#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// A database tool run as a child process: an argument list (no shell, nothing
// secret in it), the credentials in its environment, a time limit after which
// it is killed, and its exit code and error output checked.
class ToolProcess {
public:
    struct Outcome {
        bool ok = false;
        QString errorText; // the tool's own error output, or why it did not run
    };

    ToolProcess(const QString &program, const QStringList &arguments);

    void setCredentials(const QString &user, const QString &password);
    void setInput(const QByteArray &input) { m_input = input; }

    // Lets events through until the tool has ended, run out of time or been cancelled.
    Outcome run(int timeoutMs);
    void cancel(); // from an event handler while run() waits

    // The first program found: Configured when given, else each name on PATH.
    static QString find(const QString &configured, const QStringList &names);

    // Called with each child's process id once it runs (tests look at /proc).
    static void setStartedHook(std::function<void(qint64 pid)> hook);

private:
    QProcess m_process;
    QByteArray m_input;
    bool m_cancelled = false;
};
