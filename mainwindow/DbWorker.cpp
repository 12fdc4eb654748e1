#include "mainwindow/DbWorker.h"

#include "platform/Db.h"

#include <QString>

#include <chrono>
#include <pthread.h>

namespace {
std::atomic<int> connectionSerial{0};
thread_local const TDbWorker::Ticket *runningJob = nullptr;
} // namespace

bool TDbWorker::JobCancelled() { return runningJob && runningJob->cancelled.load(); }

TDbWorker::TDbWorker(const DbConnection &source) : m_target(TConnectionTarget::Of(source)) {}

TDbWorker::~TDbWorker() { Stop(); }

bool TDbWorker::Reaches(const DbConnection &connection) const
{
    const TConnectionTarget now = TConnectionTarget::Of(connection);
    return now.HostName == m_target.HostName && now.Database == m_target.Database && now.User == m_target.User &&
           now.Password == m_target.Password;
}

TDbWorker::TicketPtr TDbWorker::Start(Job job, std::function<void()> finished)
{
    if (!Finished())
        m_current->superseded = true;
    Stop();
    m_cancelled = false;
    m_stopAsked = false;
    m_current = std::make_shared<Ticket>();
    m_thread = std::thread(&TDbWorker::run, this, std::move(job), m_current, std::move(finished));
    return m_current;
}

void TDbWorker::Cancel()
{
    if (Finished())
        return;
    m_cancelled = true;
    m_current->cancelled = true;
    const std::lock_guard lock(m_connectionLock);
    if (m_connection)
        m_connection->Cancel();
}

void TDbWorker::Stop()
{
    // A cancel that comes between two calls into the engine is not seen: it is
    // repeated until the job gives up.
    while (!Finished()) {
        Cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    join();
}

void TDbWorker::Finish(const TicketPtr &job)
{
    if (job == m_current)
        join();
    if (job->error)
        std::rethrow_exception(std::exchange(job->error, nullptr));
}

void TDbWorker::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TDbWorker::run(Job job, TicketPtr ticket, std::function<void()> finished)
{
    pthread_setname_np(pthread_self(), "db-worker"); // for profilers and debuggers
    runningJob = ticket.get();
    try {
        if (!m_connection) {
            auto connection =
                std::make_shared<DbConnection>(QStringLiteral("worker-%1").arg(connectionSerial.fetch_add(1)));
            m_target.ApplyTo(*connection);
            connection->Connect();
            const std::lock_guard lock(m_connectionLock);
            m_connection = std::move(connection);
        }
        if (m_lateCancelPossible) {
            // A cancel that reached the engine just as the last job's statement
            // ended is still pending: the next call meets it, so a call of no
            // consequence takes it instead of the job's first statement.
            m_lateCancelPossible = false;
            try {
                DbQuery q(*m_connection);
                q.setSql(QStringLiteral("select 1 as N from rdb$database"));
                q.open();
            } catch (const DbCancelledError &) {
            }
        }
        if (m_cancelled.load())
            throw DbCancelledError(QStringLiteral("Cancelled."));
        job(*m_connection);
    } catch (...) {
        ticket->error = std::current_exception();
    }
    // The connection stays: statements a job left open (a list's further rows) live on it.
    if (m_cancelled.load())
        m_lateCancelPossible = true;
    ticket->finished = true;
    if (finished)
        finished();
}
