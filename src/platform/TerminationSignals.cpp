/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls on a Qt event loop through a socket pair: a byte
 * goes in at one end for a signal, and a QSocketNotifier watches the other. The writer is a
 * sigwait thread if HoldTerminationSignals blocked the signals before, else a signal handler. The
 * first OnTerminationSignal call settles which, so the hold must come earlier.
 */
#include "platform/TerminationSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ovd {

namespace {

int gSignalPipe[2] = {-1, -1};
bool gHeld = false;

sigset_t TerminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, signal);
    return set;
}

// Async-signal-safe: only a write of one byte.
extern "C" void WriteSignal(int signal)
{
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
}

bool InstallHandlers()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        return false;
    if (gHeld) {
        // The signals stay held in every thread; this one takes them as they come.
        std::thread([] {
            const sigset_t set = TerminationSet();
            for (;;) {
                int signal = 0;
                if (::sigwait(&set, &signal) == 0)
                    WriteSignal(signal);
            }
        }).detach();
        return true;
    }
    struct sigaction action = {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    // Lets many system calls interrupted by the handler resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

}  // namespace

void HoldTerminationSignals()
{
    const sigset_t set = TerminationSet();
    // A new thread inherits its creator's mask, so blocking here covers the threads started later.
    gHeld = ::pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

void ReleaseTerminationSignals()
{
    const sigset_t set = TerminationSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    // With this cleared, a later first OnTerminationSignal installs handlers instead of starting
    // the sigwait thread.
    gHeld = false;
}

void OnTerminationSignal(QObject* context, std::function<void()> handler)
{
    // Runs once even if threads race here; a failed attempt is not repeated.
    static const bool installed = InstallHandlers();
    if (!installed)
        return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
        char byte = 0;
        // One byte per activation: any left over keep the socket readable, so the notifier fires
        // again.
        if (::read(gSignalPipe[0], &byte, 1) == 1)
            handler();
    });
}

}  // namespace ovd
