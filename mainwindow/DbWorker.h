#pragma once

#include "mainwindow/SearchPipeline.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class DbConnection;

// A thread with a connection of its own to the database of another connection,
// for reads that would otherwise hold up the window. One read runs at a time;
// the connection stays open from one read to the next (and for the worker's
// whole life), so a statement one job leaves open can be read on by a later job.
// No widgets.
class TDbWorker {
public:
    using Job = std::function<void(const DbConnection &)>;
    // One started job: how it ended.
    struct Ticket {
        std::atomic<bool> finished{false};
        std::atomic<bool> superseded{false}; // stopped because a newer job was started
        std::atomic<bool> cancelled{false};  // Cancel() while it ran
        std::exception_ptr error;           // read after finished
    };
    using TicketPtr = std::shared_ptr<Ticket>;

    explicit TDbWorker(const DbConnection &source);
    ~TDbWorker(); // stops a running job and waits for it
    TDbWorker(const TDbWorker &) = delete;
    TDbWorker &operator=(const TDbWorker &) = delete;

    // Whether the worker's connection goes where this connection goes.
    bool Reaches(const DbConnection &connection) const;
    // Starts job on the worker's thread; a job still running is stopped (it
    // is superseded) and waited for first. finished is called on the worker's
    // thread once the job has ended, however it ended.
    TicketPtr Start(Job job, std::function<void()> finished);
    // Whether no job runs.
    bool Finished() const { return !m_current || m_current->finished.load(); }
    // Stops the running job: its statement throws DbCancelledError (only the
    // engine call crosses threads). Nothing happens when no job runs.
    void Cancel();
    // Whether the job running on the calling thread was cancelled: for a
    // job's own waits outside the engine, which end by DbCancelledError
    // too. False off a worker's thread.
    static bool JobCancelled();
    // Asks the running job to end by itself: a job that reads step by step
    // looks at StopAsked() between steps and leaves its statement usable.
    void AskToStop() { m_stopAsked = true; }
    bool StopAsked() const { return m_stopAsked.load(); }
    // Cancels the running job until it ends, and waits for it.
    void Stop();
    // Waits for the job to end and rethrows what it threw.
    void Finish(const TicketPtr &job);
    // The connection the running job reads on, for a job that keeps a statement
    // open beyond its end: the statement keeps its connection alive even when
    // the worker goes. Only from the job itself.
    std::shared_ptr<const DbConnection> Connection() const { return m_connection; }

private:
    void run(Job job, TicketPtr ticket, std::function<void()> finished);
    void join();

    const TConnectionTarget m_target;
    std::mutex m_connectionLock; // Cancel reads the connection from another thread
    std::shared_ptr<DbConnection> m_connection;
    std::thread m_thread;
    TicketPtr m_current; // the job started last
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_stopAsked{false};
    bool m_lateCancelPossible = false; // the last job was cancelled (worker thread only)
};
