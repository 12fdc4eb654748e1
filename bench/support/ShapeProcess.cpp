/*
 * Measures each file in a fresh run of this same program, started with --shape FILE. command tells
 * that measuring mode apart from a run over an optional scale and a list of names. figuresOf
 * starts the measuring child and hands back the one line it printed, or a short reason when it
 * printed nothing usable. peakRssMb reports the memory high-water mark of whichever process calls
 * it. openOnThread reads a document while events keep being processed, and libreOfficeMs times a
 * headless LibreOffice conversion as the reference figure.
 */
#include "bench/support/ShapeProcess.h"

#include "platform/richview/RVFileIO.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace ShapeProcess {

// The measuring mode needs exactly two arguments. Otherwise a leading positive number becomes the
// scale: "0.5 a b" gives scale 0.5 and names a, b, while "a b" keeps scale 1 because a non-number
// converts to 0.
Command command(QStringList args)
{
    Command c;
    if (args.size() == 2 && args[0] == QLatin1String("--shape")) {
        c.shapeFile = args[1];
        return c;
    }
    if (!args.isEmpty() && args.first().toDouble() > 0)
        c.scale = args.takeFirst().toDouble();
    c.names = args;
    return c;
}

qint64 peakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:   204800 kB" loses its label, and its first field in kB is divided by
    // 1024, giving 200. The result is -1 when the file or the line is missing.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

QString figuresOf(const QString &file, int timeoutMs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--shape", file});
    // On timeout the child is killed and then waited for, so it does not outlive the call.
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("timeout_ms=%1").arg(timeoutMs);
    }
    // The child's output is used only after a normal exit with code 0.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QStringLiteral("crashed exit=%1").arg(child.exitCode());
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

bool openOnThread(const QString &file, RVDocument &doc, QString *error)
{
    // done is atomic because this thread polls it while the reader sets it. ok and doc are read
    // only after join.
    std::atomic<bool> done{false};
    bool ok = false;
    std::thread reader([&] {
        ok = RVFileIO::load(file, doc, error);
        done = true;
    });
    // Each poll processes events for at most 5 ms, so the window keeps responding during the load.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    reader.join();
    return ok;
}

QString libreOfficeMs(const QString &file, const QString &folder, int timeoutMs)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty() || file.endsWith(QLatin1String(".rvf")))
        return QStringLiteral("n/a");
    // A new temporary profile keeps the runs from sharing one user installation. It is removed
    // when profile goes out of scope.
    QTemporaryDir profile;
    QProcess lo;
    QElapsedTimer t;
    t.start();
    lo.start(soffice, {"-env:UserInstallation=file://" + profile.path(), "--headless", "--convert-to", "pdf",
                       "--outdir", folder + "/lo", file});
    if (!lo.waitForFinished(timeoutMs)) {
        lo.kill();
        lo.waitForFinished();
        return QStringLiteral("timeout");
    }
    // The time covers LibreOffice's own start-up as well as the conversion.
    return QString::number(t.elapsed());
}

} // namespace ShapeProcess
