/*
 * Uses a self-pipe: the handler writes the signal number as one byte into a non-blocking pipe, and
 * a QSocketNotifier on the read end calls readPipe on the object's thread, which emits Received
 * for each byte. The pipe and the saved handlers are file-level statics, so Install refuses while
 * a pipe is already open.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};
const int Handled[] = {SIGTERM, SIGINT};
struct sigaction previous[2];

void onSignal(int number)
{
    // write may change errno, and the interrupted code must see the errno it had.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1); // a full pipe already has one waiting
    errno = saved;
}

void closePipe()
{
    for (int &end : pipeEnds)
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals() { restore(); }

bool TerminationSignals::Install()
{
    if (m_installed)
        return true;
    // Non-blocking, so the handler never blocks on a full pipe and readPipe's loop ends once the
    // pipe is empty.
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // An interrupted system call resumes instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        if (sigaction(Handled[i], &action, &previous[i]) != 0) {
            for (int j = 0; j < i; ++j)
                sigaction(Handled[j], &previous[j], nullptr);
            delete m_notifier;
            m_notifier = nullptr;
            closePipe();
            return false;
        }
    m_installed = true;
    return true;
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    // Drains every waiting byte, so signals that arrive together each emit Received.
    while (::read(pipeEnds[0], &byte, 1) == 1)
        Q_EMIT Received(byte);
}

void TerminationSignals::restore()
{
    if (!m_installed)
        return;
    for (int i = 0; i < 2; ++i)
        sigaction(Handled[i], &previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    closePipe();
    m_installed = false;
}
