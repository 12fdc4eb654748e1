/*
 * Runs long work behind a modal progress dialog that appears only after kProgressDelayMs.
 * runInSteps calls a step function on the GUI thread, while run moves the work to a QThread and
 * waits in nested event loops. Shared holds the Progress that the worker updates and each tick
 * reads. Cancelling sets cancelled and calls request_stop on the worker's stop source, then
 * returns at once; the thread runs on, is deleted when it finishes, and is waited for when the
 * application quits.
 */
#include "platform/richview/RVBackgroundWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <memory>

namespace RVBackgroundWork {
namespace {
std::function<void(QWidget *)> &shownHook()
{
    static std::function<void(QWidget *)> hook;
    return hook;
}

QList<QPointer<QThread>> &threadsLeft()
{
    // Entries turn null once their thread is deleted, and those nulls are pruned.
    static QList<QPointer<QThread>> threads;
    return threads;
}

struct Shared {
    Progress progress;
    std::atomic_bool finished{false};
    bool result = false; // written by the worker before finished
};
} // namespace

void endOnItsOwn(QThread *thread)
{
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QList<QPointer<QThread>> &left = threadsLeft();
    left.removeAll(nullptr);
    left.append(thread);
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, thread, [] { waitForThreadsLeft(); });
}

void waitForThreadsLeft()
{
    // Blocks until every thread still alive has finished.
    for (const QPointer<QThread> &thread : std::as_const(threadsLeft()))
        if (thread)
            thread->wait();
    threadsLeft().removeAll(nullptr);
}

void setDialogShown(std::function<void(QWidget *dialog)> shown) { shownHook() = std::move(shown); }

namespace {
// The modal progress dialog, shown; cancel runs on Cancel and on Esc.
std::unique_ptr<QProgressDialog> showDialog(QWidget *parent, const QString &label, const std::function<void()> &cancel)
{
    auto dialog = std::make_unique<QProgressDialog>(label, QProgressDialog::tr("Cancel"), 0, 0, parent);
    dialog->setObjectName(QStringLiteral("RVBackgroundWorkProgress"));
    dialog->setWindowModality(Qt::WindowModal);
    // The delay is already counted by the callers, so the dialog shows at once.
    dialog->setMinimumDuration(0);
    // With both off, reaching the maximum neither hides nor resets the dialog; it closes only when
    // the caller destroys it.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    QObject::connect(dialog.get(), &QProgressDialog::canceled, dialog.get(), cancel);
    // Esc reaches the dialog as a rejection when its shortcut does not take it.
    QObject::connect(dialog.get(), &QDialog::rejected, dialog.get(), cancel);
    dialog->show();
    if (shownHook())
        shownHook()(dialog.get());
    return dialog;
}

void showProgress(QProgressDialog &dialog, const Progress &progress)
{
    const int total = progress.total;
    dialog.setMaximum(total);
    // A total of 0 keeps the range 0 to 0, which shows a busy bar instead of a value.
    if (total > 0)
        dialog.setValue(std::min(int(progress.done), total));
}
} // namespace

bool runInSteps(QWidget *parent, const QString &label, const std::function<bool(Progress &)> &step)
{
    Progress progress;
    std::unique_ptr<QProgressDialog> dialog;
    bool cancelled = false;
    QElapsedTimer started;
    started.start();
    // step returns true when the work is done; after each false return the loop updates the dialog
    // and lets events run.
    while (!step(progress)) {
        if (!dialog && started.elapsed() >= kProgressDelayMs)
            dialog = showDialog(parent, label, [&cancelled] { cancelled = true; });
        if (dialog)
            showProgress(*dialog, progress);
        // Until the dialog shows, user input is held back so the window cannot start the work
        // again.
        QCoreApplication::processEvents(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        // After a cancel, step is not called again.
        if (cancelled)
            return false;
    }
    return true;
}

bool run(QWidget *parent, const QString &label, std::function<bool(Progress &)> work, bool *cancelled)
{
    auto shared = std::make_shared<Shared>();
    QThread *thread = QThread::create([shared, work = std::move(work)] {
        shared->result = work(shared->progress);
        shared->finished = true;
    });
    // A cancelled work runs on to its end.
    endOnItsOwn(thread);
    QPointer<QThread> guard(thread);
    // Until the dialog shows, the window takes no input (the work could be
    // started twice); from then on the dialog is modal and has Cancel.
    QEventLoop waiting, withDialog;
    auto quitBoth = [&] {
        waiting.quit();
        withDialog.quit();
    };
    // When the thread finishes, both loops quit, whichever one is running.
    QObject::connect(thread, &QThread::finished, &waiting, quitBoth);
    thread->start();

    std::unique_ptr<QProgressDialog> dialog;
    QTimer tick;
    QElapsedTimer started;
    started.start();
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &waiting, [&] {
        if (!dialog && started.elapsed() >= kProgressDelayMs) {
            dialog = showDialog(parent, label, [&] {
                shared->progress.cancelled = true;
                shared->progress.stop.request_stop();
                quitBoth();
            });
            // Once the dialog shows, waiting ends so that withDialog takes over with user input
            // allowed.
            waiting.quit();
        }
        if (dialog)
            showProgress(*dialog, shared->progress);
    });
    tick.start();
    // The work may already have finished before exec; waiting then is skipped.
    if (!shared->finished)
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
    // Runs only while the work still runs and has not been cancelled; the thread's finish or the
    // dialog's cancel quits it.
    if (dialog && !shared->finished && !shared->progress.cancelled)
        withDialog.exec();
    tick.stop();
    dialog.reset();
    if (cancelled)
        *cancelled = shared->progress.cancelled;
    // A cancelled call returns without waiting for the thread.
    if (shared->progress.cancelled)
        return false;
    // guard is null when the thread object has already been deleted.
    if (guard)
        guard->wait(); // finished has been signalled: this returns at once
    return shared->result;
}

} // namespace RVBackgroundWork
