#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

// Opens files, web and e-mail addresses with the desktop's handler. Always a
// proper URL, never a command line. Tests record the calls instead.
namespace Shell {

bool open(const QUrl &url);
// A local file path or an address as typed ("www.x.cz", "a@b.cz", "C:/x.pdf").
QUrl urlFromText(const QString &text);

// Starts a program of our own with arguments, not waiting for it.
bool startProgram(const QString &program, const QStringList &arguments);

void setRecording(bool on);
QList<QUrl> recorded();
// Each started program: its path, then its arguments.
QList<QStringList> recordedPrograms();
void clearRecorded();

} // namespace Shell
