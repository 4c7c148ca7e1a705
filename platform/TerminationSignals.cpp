/*
 * Carries a signal from its handler to the event loop through a socket pair: the handler writes
 * one byte, the notifier sees the other end become readable, and onReadable emits received for
 * each byte. The pair is global because a handler has no object to reach, and a second object that
 * finds it open stays inactive.
 */
#include "platform/TerminationSignals.h"

#include <QPointer>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace cofrix::platform {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// [0] is read by the event loop, [1] written by the handler.
int gPipe[2] = {-1, -1};

extern "C" void WriteSignal(int signal) {
    // The interrupted code may be about to read errno from its own failed call, and write can
    // change it.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &number, 1);
    errno = saved;
}

void ClosePipe() {
    for (int& end : gPipe) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // Non-blocking, so the handler cannot hang on a full pair; close-on-exec, so started programs
    // do not inherit it.
    if (gPipe[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gPipe) != 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            for (int done : kSignals) {
                ::signal(done, SIG_DFL);
            }
            ClosePipe();
            return;
        }
    }
    m_notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
}

TerminationSignals::~TerminationSignals() {
    if (m_notifier == nullptr) {
        return;
    }
    // The handlers go first, then the notifier, then the pair: a late signal would otherwise write
    // to a closed descriptor.
    for (int signal : kSignals) {
        ::signal(signal, SIG_DFL);
    }
    delete m_notifier;
    ClosePipe();
}

// Takes up to 16 signals; more keep the socket readable, so the notifier fires again. A failed
// read gives -1 and skips the loop.
void TerminationSignals::onReadable() {
    std::array<unsigned char, 16> numbers{};
    const ssize_t count = ::read(gPipe[0], numbers.data(), numbers.size());
    // A receiver may end the program and this object with it.
    const QPointer<TerminationSignals> alive(this);
    for (ssize_t i = 0; i < count && alive; ++i) {
        emit received(numbers[static_cast<std::size_t>(i)]);
    }
}

}  // namespace cofrix::platform
