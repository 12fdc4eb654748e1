/*
 * Runs a database job, or work driven by the window's own event loop, while the window's thread
 * spins a local loop. Meanwhile an application-wide event filter swallows input and turns Esc or a
 * window close into a stop. Run and Wait both wrap the wait in begin and end, which set the status
 * text and the filter and then undo them. stop picks how the work ends: through Wait's callback,
 * through an immediate Cancel that m_repeat repeats, or through AskToStop, with a cancel once
 * m_grace runs out.
 */
#include "mainwindow/BusyWait.h"

#include "platform/CursorGuard.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

namespace {

// A cancel that reaches the engine between two of its calls is not seen: a
// stop is sent again this often until the job gives up.
constexpr int CancelRepeatMs = 10;
// A job asked to stop that has not ended within this is cancelled.
constexpr int AskedStopGraceMs = 200;

// Events that could start other work; everything else, painting and timers included, passes the
// filter.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

TBusyWait::TBusyWait(QWidget *window, Status status) : m_window(window), m_status(std::move(status))
{
    m_repeat.setInterval(CancelRepeatMs);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        if (m_worker)
            m_worker->Cancel();
    });
    m_grace.setSingleShot(true);
    m_grace.setInterval(AskedStopGraceMs);
    // Fires once, 200 ms after an ask-first stop: if the job is still running it is cancelled, and
    // the cancel then repeats every 10 ms.
    connect(&m_grace, &QTimer::timeout, this, [this] {
        if (!m_worker)
            return;
        m_worker->Cancel();
        m_repeat.start();
    });
}

TBusyWait::Outcome TBusyWait::Run(TDbWorker &worker, TDbWorker::Job job, const QString &text, WhenBusy whenBusy,
                                  StopBy stopBy)
{
    CursorGuard wait(Qt::WaitCursor);
    m_worker = &worker;
    m_askFirst = stopBy == StopBy::AskingFirst;
    begin(text);
    const auto finish = qScopeGuard([this] {
        m_grace.stop();
        m_repeat.stop();
        m_worker = nullptr;
        end();
    });

    if (whenBusy == WhenBusy::AfterRunning && !worker.Finished() && !waitForTheRunningJob(worker))
        return Outcome::Stopped;

    QEventLoop loop;
    const TDbWorker::TicketPtr ticket = worker.Start(std::move(job), [&loop] {
        // Queued, so the quit is delivered through this thread's event loop whichever thread
        // reports the end.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A quit that arrives while the ticket is neither finished nor superseded means the loop was
    // left for another reason. The job is then stopped once, and the loop runs again until the
    // ticket reports.
    while (!ticket->finished && !ticket->superseded) {
        loop.exec();
        if (!ticket->finished && !ticket->superseded && !m_stopRequested) {
            // Only the program's end leaves the loop before the job has ended.
            m_stopRequested = true;
            worker.Stop();
        }
    }
    // A superseded ticket returns without Finish, so nothing its job threw is rethrown.
    if (ticket->superseded)
        return Outcome::Superseded;
    try {
        worker.Finish(ticket);
    } catch (const DbCancelledError &) {
        // A cancellation counts as Stopped only when this wait asked for it; any other
        // cancellation reaches the caller.
        if (!m_stopRequested)
            throw;
        return Outcome::Stopped;
    }
    // An ask-first job that ended by itself after Esc still reports Stopped. With Cancelling, a
    // job that finished before the cancel took hold reports Done.
    return m_stopRequested && m_askFirst ? Outcome::Stopped : Outcome::Done;
}

bool TBusyWait::waitForTheRunningJob(TDbWorker &worker)
{
    QEventLoop idle;
    QTimer poll;
    poll.setInterval(CancelRepeatMs);
    connect(&poll, &QTimer::timeout, &idle, [&] {
        if (worker.Finished())
            idle.quit();
    });
    poll.start();
    while (!worker.Finished() && !m_stopRequested)
        if (idle.exec() != 0 || !worker.Finished())
            return false; // the program ends
    return !m_stopRequested;
}

TBusyWait::Outcome TBusyWait::Wait(const std::function<bool()> &finished, std::function<void()> stop,
                                   const QString &text)
{
    CursorGuard wait(Qt::BusyCursor);
    m_stopWork = std::move(stop);
    begin(text);
    while (!finished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_stopWork = nullptr;
    end();
    return m_stopRequested ? Outcome::Stopped : Outcome::Done;
}

void TBusyWait::begin(const QString &text)
{
    m_stopRequested = false;
    m_closeLater = false;
    if (m_status)
        m_status(text);
    QCoreApplication::instance()->installEventFilter(this);
}

void TBusyWait::end()
{
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_status)
        m_status(QString());
    if (m_closeLater && m_window)
        QTimer::singleShot(0, m_window, [window = m_window] {
            if (window)
                window->close();
        });
}

void TBusyWait::stop()
{
    m_stopRequested = true;
    if (m_stopWork) {
        m_stopWork();
        return;
    }
    if (!m_worker)
        return;
    if (m_askFirst) {
        // Ended between its steps, the job leaves its statement usable.
        m_worker->AskToStop();
        // Pressing Esc again neither restarts the grace period nor starts it once cancelling has
        // already begun.
        if (!m_grace.isActive() && !m_repeat.isActive())
            m_grace.start();
        return;
    }
    m_worker->Cancel();
    m_repeat.start();
}

bool TBusyWait::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == m_window) {
        // The window goes once the job has stopped, not while it still reads.
        m_closeLater = true;
        stop();
        // The close is refused for now; end() closes the window once the work has stopped.
        event->ignore();
        return true;
    }
    if (!isInput(event->type()))
        return QObject::eventFilter(watched, event);
    // Esc stops the work. It and every other input event are then swallowed, whichever window of
    // the application they were aimed at.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        stop();
    return true;
}
