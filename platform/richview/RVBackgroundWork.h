#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <stop_token>

class QThread;
class QWidget;

// Long output work (a PDF, a print job) on a worker thread, so that the window
// keeps answering: after a short wait a progress dialog shows how far it got
// and offers Cancel. The work must use nothing of the window's thread: it gets
// its own copy of what it reads.
namespace RVBackgroundWork {

struct Progress {
    std::atomic_bool cancelled{false};
    std::atomic_int done{0};
    std::atomic_int total{0}; // 0 while unknown
    std::stop_source stop;    // asked to stop when cancelled, for work that takes a stop token
};

// The dialog shows after this long.
constexpr int kProgressDelayMs = 300;

// Runs work and waits for it with the window's events going on. True when the
// work ended and returned true; false when it failed or was cancelled (a
// cancelled work is left to end on its own, its result dropped; *cancelled
// tells which).
bool run(QWidget *parent, const QString &label, std::function<bool(Progress &)> work, bool *cancelled = nullptr);

// Work that must run on the window's thread (it changes what the window shows),
// in steps: step is called until it returns true, the window's events served
// between steps (no input until the dialog shows, then only the dialog's). True
// when all steps ran; false when cancelled, after the step under way.
bool runInSteps(QWidget *parent, const QString &label, const std::function<bool(Progress &)> &step);

// A thread left to end on its own: deleted once it has ended, and waited for
// at the program's exit, so that nothing is cut mid-work.
void endOnItsOwn(QThread *thread);
// Waits for the threads left to end on their own (the program's exit does).
void waitForThreadsLeft();

// Tests and tools: called with the dialog once it shows.
void setDialogShown(std::function<void(QWidget *dialog)> shown);

} // namespace RVBackgroundWork
