/*
 * Runs work on a separate thread while a local event loop keeps the caller's events flowing, then
 * rethrows what the work threw.
 */
#include "update/OffThread.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

void RunOffThread(const std::function<void()> &work)
{
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Queued to the caller's loop, so a thread that ends before loop.exec() still quits it.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec();
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}
