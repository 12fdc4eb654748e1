// Database reads that run off the window's thread while the window waits busy.
#include "lang/LANG_Lokalize.h"
#include "mainwindow/BusyWait.h"
#include "mainwindow/MainUnit.h"

#include <QCoreApplication>
#include <QStatusBar>

#include <atomic>
#include <thread>

namespace {
// How long, in milliseconds, the "reading stopped" message stays in the status bar before it
// clears.
constexpr int StoppedMessageMs = 8000;

// A busy wait's text shown in the status bar at once.
TBusyWait::Status statusIn(QStatusBar *bar)
{
    return [bar](const QString &text) {
        if (text.isEmpty())
            bar->clearMessage();
        else
            bar->showMessage(text);
        bar->repaint();
    };
}
} // namespace

TDbWorker &TForm1::WorkerFor(const DbConnection &Connection) { return workerIn(m_workers, Connection); }

TDbWorker &TForm1::workerIn(Workers &workers, const DbConnection &Connection)
{
    // Workers are keyed by the connection's address; operator[] makes an empty slot on first use,
    // so a new connection object always gets a worker of its own.
    std::unique_ptr<TDbWorker> &worker = workers[&Connection];
    if (!worker || !worker->Reaches(Connection))
        worker = std::make_unique<TDbWorker>(Connection);
    return *worker;
}

bool TForm1::WorkOffThread(const std::function<void(const std::atomic<bool> &stopped)> &Work, const QString &Text)
{
    TBusyWait wait(this, statusIn(stat1));
    std::atomic<bool> stopped{false}, finished{false};
    std::exception_ptr failure;
    // The thread captures the locals by reference, so it must be joined before they go out of
    // scope.
    std::thread worker([&] {
        try {
            Work(stopped);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        // Wakes the wait below, which sleeps until an event comes.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    const TBusyWait::Outcome outcome =
        wait.Wait([&finished] { return finished.load(); }, [&stopped] { stopped = true; }, Text);
    // Joined even after a stop, so the thread's writes to failure are seen before they are read
    // here.
    worker.join();
    // An exception thrown by Work reaches the caller on the window's thread, ahead of any stopped
    // message.
    if (failure)
        std::rethrow_exception(failure);
    // Work may still return normally after Esc set stopped; that run counts as stopped too, since
    // Work may have ended early.
    if (outcome == TBusyWait::Outcome::Done && !stopped)
        return true;
    stat1->showMessage(GetLangMessage(Lang_ReadingStopped), StoppedMessageMs);
    return false;
}

bool TForm1::ReadOffThread(const DbConnection &Connection, const std::function<void(const DbConnection &)> &Read,
                           bool AfterRunningRead, bool StopBetweenSteps)
{
    TDbWorker *worker = &WorkerFor(Connection);
    TBusyWait wait(this, statusIn(stat1));
    const auto whenBusy = AfterRunningRead ? TBusyWait::WhenBusy::AfterRunning : TBusyWait::WhenBusy::ReplaceRunning;
    const auto stopBy = StopBetweenSteps ? TBusyWait::StopBy::AskingFirst : TBusyWait::StopBy::Cancelling;
    const auto read = [&Read](const DbConnection &connection) {
        if (BeforeEachRead)
            BeforeEachRead(connection);
        Read(connection);
    };
    switch (wait.Run(*worker, read, GetLangMessage(Lang_ReadingDatabase), whenBusy, stopBy)) {
    case TBusyWait::Outcome::Done:
        return true;
    case TBusyWait::Outcome::Stopped:
        stat1->showMessage(GetLangMessage(Lang_ReadingStopped), StoppedMessageMs);
        return false;
    // Superseded means a newer read took this one's place: false, but no stopped message, since
    // nothing was stopped.
    case TBusyWait::Outcome::Superseded:
        break;
    }
    return false;
}
