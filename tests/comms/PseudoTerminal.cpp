/*
 * Plays the far side of a serial line on the master end of a pseudo-terminal. The constructor
 * opens the pair, Write sends to the slave, and Pump drains the master, turning bytes and read
 * errors into callbacks and the open flag. WaitUntil has the event wait call Pump on each given
 * terminal.
 */
#include "comms/PseudoTerminal.h"

#include "platform/EventWaits.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace ovd::test {


TPseudoTerminal::TPseudoTerminal()
{
    FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0)
        throw std::runtime_error("no pseudo-terminal");
    // "/dev/pts/4" is kept as "pts/4".
    FSlaveName = QString::fromLocal8Bit(::ptsname(FMaster)).mid(5);  // without "/dev/"
    // A wire, not a terminal: no echo or line editing even while no device holds the slave.
    termios raw{};
    ::tcgetattr(FMaster, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(FMaster, TCSANOW, &raw);
}

TPseudoTerminal::~TPseudoTerminal()
{
    ::close(FMaster);
}

void TPseudoTerminal::Write(const QByteArray& bytes)
{
    // The master does not block, so a full buffer gives a short count or -1; both end in the
    // exception.
    if (::write(FMaster, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
        throw std::runtime_error("pseudo-terminal write failed");
}

void TPseudoTerminal::Pump()
{
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
        if (n > 0) {
            FSlaveOpen = true;
            const QByteArray bytes(buffer, static_cast<int>(n));
            FReceived += bytes;
            if (OnBytes)
                OnBytes(bytes);
            continue;
        }
        if (n < 0 && errno == EIO) {
            // No process holds the slave any longer.
            if (FSlaveOpen) {
                // Cleared before the callback, so later reads that fail with EIO again do not
                // report the same close twice.
                FSlaveOpen = false;
                if (OnSlaveClosed)
                    OnSlaveClosed();
            }
        } else if (n < 0 && errno == EAGAIN) {
            FSlaveOpen = true;
        }
        return;
    }
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs,
               std::initializer_list<TPseudoTerminal*> terminals, const std::source_location& where)
{
    return RunEventsUntil(
        timeoutMs, done,
        [terminals] {
            for (TPseudoTerminal* t : terminals)
                t->Pump();
        },
        where);
}

}  // namespace ovd::test
