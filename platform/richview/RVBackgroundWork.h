#pragma once

#include <QString>

#include <atomic>
#include <functional>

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
};

// The dialog shows after this long.
constexpr int kProgressDelayMs = 300;

// Runs work and waits for it with the window's events going on. True when the
// work ended and returned true; false when it failed or was cancelled (a
// cancelled work is left to end on its own, its result dropped).
bool run(QWidget *parent, const QString &label, std::function<bool(Progress &)> work);

// A thread left to end on its own: deleted once it has ended, and waited for
// at the program's exit, so that nothing is cut mid-work.
void endOnItsOwn(QThread *thread);

// Tests and tools: called with the dialog once it shows.
void setDialogShown(std::function<void(QWidget *dialog)> shown);

} // namespace RVBackgroundWork
