/*
 * Sends URL opens and program starts to the desktop and QProcess, or, while recording is on, into
 * two lists that tests read back; urlFromText turns typed text into a URL for open.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace Shell {
namespace {
bool recording = false;
QList<QUrl> calls;
QList<QStringList> programs;
} // namespace

bool startProgram(const QString &program, const QStringList &arguments)
{
    if (recording) {
        programs.append(QStringList{program} + arguments);
        return true;
    }
    return QProcess::startDetached(program, arguments);
}

bool open(const QUrl &url)
{
    // Checked before recording, so recorded() holds only valid URLs.
    if (!url.isValid())
        return false;
    if (recording) {
        calls.append(url);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

QUrl urlFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QUrl();
    // An absolute path without a scheme, such as "/home/a.txt", becomes a file URL.
    if (QFileInfo(t).isAbsolute() && !t.contains(QLatin1String("://")))
        return QUrl::fromLocalFile(t);
    if (t.contains('@') && !t.contains(QLatin1String("://")) && !t.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("mailto:") + t);
    return QUrl::fromUserInput(t);
}

void setRecording(bool on) { recording = on; }
QList<QUrl> recorded() { return calls; }
QList<QStringList> recordedPrograms() { return programs; }
void clearRecorded()
{
    calls.clear();
    programs.clear();
}

} // namespace Shell
