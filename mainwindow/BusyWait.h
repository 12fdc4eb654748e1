#pragma once

#include "mainwindow/DbWorker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

// Runs a job on a worker while the window's thread waits with its events going
// on: the window paints, shows the wait cursor and a status text, and takes no
// other input meanwhile, so nothing else starts half-way through. Esc stops
// the job; closing the window stops it too, and the window closes once it has
// stopped.
class TBusyWait : public QObject {
public:
    enum class Outcome {
        Done,       // the job ran to its end
        Stopped,    // Esc, a close of the window or the program ending stopped it
        Superseded, // a newer job on the same worker took its place
    };
    using Status = std::function<void(const QString &text)>; // "" takes the text away
    // What a job does when it finds the worker busy with another one.
    enum class WhenBusy {
        ReplaceRunning, // the running job is stopped: a newer request stands for it
        AfterRunning,   // it waits for the running job, which keeps its result
    };
    // How Esc or a close stops the job.
    enum class StopBy {
        Cancelling,  // its statement is cancelled at once
        AskingFirst, // it is asked to end between its steps (TDbWorker::StopAsked), and
                     // cancelled only when it has not within a moment
    };

    TBusyWait(QWidget *window, Status status);

    // Rethrows what the job threw, unless it was stopped or superseded. A job
    // asked to stop that ended by itself is Stopped too.
    Outcome Run(TDbWorker &worker, TDbWorker::Job job, const QString &text,
                WhenBusy whenBusy = WhenBusy::ReplaceRunning, StopBy stopBy = StopBy::Cancelling);
    // The same for work that goes on in the window's own event loop, a slice
    // at a time: waits until finished() says it is over; stop() asks it to end.
    Outcome Wait(const std::function<bool()> &finished, std::function<void()> stop, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Lets events through until the running job has ended; false when the
    // program's end or a stop came first.
    bool waitForTheRunningJob(TDbWorker &worker);
    // Around a wait: the status text and the input filter on, then off (and a
    // close asked for meanwhile carried out).
    void begin(const QString &text);
    void end();
    void stop();

    QPointer<QWidget> m_window;
    Status m_status;
    TDbWorker *m_worker = nullptr;
    std::function<void()> m_stopWork; // of Wait()
    QTimer m_repeat; // sends a stop again until the job gives up
    QTimer m_grace;  // a job asked to stop is cancelled when it has not ended by then
    bool m_askFirst = false;
    bool m_stopRequested = false;
    bool m_closeLater = false;
};
