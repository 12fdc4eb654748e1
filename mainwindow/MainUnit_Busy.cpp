// Database reads that run off the window's thread while the window waits busy.
#include "lang/LANG_Lokalize.h"
#include "mainwindow/BusyWait.h"
#include "mainwindow/DocListView.h"
#include "mainwindow/MainUnit.h"

#include <QStatusBar>

namespace {
constexpr int StoppedMessageMs = 8000;
}

bool TForm1::ReadOffThread(const DbConnection &Connection, const std::function<void(const DbConnection &)> &Read,
                           bool AfterRunningRead)
{
    std::unique_ptr<TDbWorker> &worker = m_workers[&Connection];
    if (!worker || !worker->Reaches(Connection)) {
        dropListStatements(Connection);
        worker = std::make_unique<TDbWorker>(Connection);
    }
    TBusyWait wait(this, [this](const QString &text) {
        if (text.isEmpty())
            stat1->clearMessage();
        else
            stat1->showMessage(text);
        stat1->repaint();
    });
    const auto whenBusy = AfterRunningRead ? TBusyWait::WhenBusy::AfterRunning : TBusyWait::WhenBusy::ReplaceRunning;
    switch (wait.Run(*worker, Read, GetLangMessage(Lang_ReadingDatabase), whenBusy)) {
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

void TForm1::dropListStatements(const DbConnection &Connection)
{
    for (TDocListView *list : {DocListView, UserDocListView})
        if (list)
            list->Rows().DropCursorOf(Connection);
}
