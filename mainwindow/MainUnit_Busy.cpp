// Database reads that run off the window's thread while the window waits busy.
#include "lang/LANG_Lokalize.h"
#include "mainwindow/BusyWait.h"
#include "mainwindow/MainUnit.h"

#include <QStatusBar>

namespace {
constexpr int StoppedMessageMs = 8000;
}

TDbWorker &TForm1::WorkerFor(const DbConnection &Connection) { return workerIn(m_workers, Connection); }

TDbWorker &TForm1::workerIn(Workers &workers, const DbConnection &Connection)
{
    std::unique_ptr<TDbWorker> &worker = workers[&Connection];
    if (!worker || !worker->Reaches(Connection))
        worker = std::make_unique<TDbWorker>(Connection);
    return *worker;
}

bool TForm1::ReadOffThread(const DbConnection &Connection, const std::function<void(const DbConnection &)> &Read,
                           bool AfterRunningRead, bool StopBetweenSteps)
{
    TDbWorker *worker = &WorkerFor(Connection);
    TBusyWait wait(this, [this](const QString &text) {
        if (text.isEmpty())
            stat1->clearMessage();
        else
            stat1->showMessage(text);
        stat1->repaint();
    });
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
    case TBusyWait::Outcome::Superseded:
        break;
    }
    return false;
}
