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

struct Shared {
    Progress progress;
    std::atomic_bool finished{false};
    bool result = false; // written by the worker before finished
};
} // namespace

void endOnItsOwn(QThread *thread)
{
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QPointer<QThread> guard(thread);
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, thread, [guard] {
            if (guard)
                guard->wait();
        });
}

void setDialogShown(std::function<void(QWidget *dialog)> shown) { shownHook() = std::move(shown); }

bool run(QWidget *parent, const QString &label, std::function<bool(Progress &)> work)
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
    QObject::connect(thread, &QThread::finished, &waiting, quitBoth);
    thread->start();

    std::unique_ptr<QProgressDialog> dialog;
    QTimer tick;
    QElapsedTimer started;
    started.start();
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &waiting, [&] {
        if (!dialog && started.elapsed() >= kProgressDelayMs) {
            dialog = std::make_unique<QProgressDialog>(label, QProgressDialog::tr("Cancel"), 0, 0, parent);
            dialog->setObjectName(QStringLiteral("RVBackgroundWorkProgress"));
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setMinimumDuration(0);
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
            QObject::connect(dialog.get(), &QProgressDialog::canceled, &waiting, [&] {
                shared->progress.cancelled = true;
                quitBoth();
            });
            dialog->show();
            waiting.quit();
            if (shownHook())
                shownHook()(dialog.get());
        }
        if (dialog) {
            const int total = shared->progress.total;
            dialog->setMaximum(total);
            if (total > 0)
                dialog->setValue(std::min(int(shared->progress.done), total));
        }
    });
    tick.start();
    if (!shared->finished)
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
    if (dialog && !shared->finished && !shared->progress.cancelled)
        withDialog.exec();
    tick.stop();
    dialog.reset();
    if (shared->progress.cancelled)
        return false;
    if (guard)
        guard->wait(); // finished has been signalled: this returns at once
    return shared->result;
}

} // namespace RVBackgroundWork
