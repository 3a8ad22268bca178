/*
 * Runs the trap listener's thread and manages the life of its receivers. The thread binds a UDP
 * socket, polls it together with an eventfd, decodes each datagram and blocks while the main
 * thread handles the resulting trap. Terminate sets a flag and signals the eventfd, which ends
 * either wait. One receiver at a time is shared through gShared under gLock, while gLive also
 * holds those still ending, so that FinaliseTrapReceivers can wait for them at program end.
 */
#include "devices/traps/TrapReceiver.h"

#include "core/AppConfig.h"
#include "devices/traps/DeviceTrap.h"
#include "devices/traps/TrapDecoder.h"
#include "platform/Guarded.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ovd {

namespace {

// Larger than the payload a UDP datagram over IPv4 can have (65507 bytes), so none is cut short.
constexpr int kMaxDatagram = 65536;
// At program end a pending hand-over is dropped this often while the threads end.
constexpr int kFinaliseStepMs = 20;

// The shared reference is cleared by the main thread and by an ending receiver thread.
QMutex gLock;
TTrapReceiver* gShared = nullptr;
quint16 gPort = TTrapReceiver::kTrapPort;
// Every receiver object not yet freed (main thread only).
std::vector<TTrapReceiver*> gLive;

}  // namespace

TTrapReceiver::TTrapReceiver(quint16 port) : FPort(port), FWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    gLive.push_back(this);
    // The object belongs to the thread that created it, so the deletion is queued there and needs
    // that thread's event loop.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TTrapReceiver::~TTrapReceiver()
{
    // The thread uses the members and the eventfd, so it must have ended before they go. For a
    // receiver never started, the wait returns at once.
    Terminate();
    wait();
    {
        QMutexLocker locker(&gLock);
        if (gShared == this)
            gShared = nullptr;
    }
    gLive.erase(std::remove(gLive.begin(), gLive.end(), this), gLive.end());
    if (FWakeFd >= 0)
        close(FWakeFd);
}

void TTrapReceiver::Resume()
{
    if (!isRunning() && !isFinished())
        start();
}

void TTrapReceiver::Terminate()
{
    // The flag goes first: a thread woken by the write must already see it. Nothing reads the
    // eventfd, so it stays readable and every later poll on it returns at once.
    FTerminated = true;
    if (FWakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(FWakeFd, &one, sizeof one);
    }
}

bool TTrapReceiver::WaitForWake(int ms) const
{
    // Only the flag decides the result; a poll that times out or is interrupted gives true.
    pollfd wake{.fd = FWakeFd, .events = POLLIN, .revents = 0};
    poll(&wake, 1, ms);
    return !FTerminated;
}

bool TTrapReceiver::Bind(int& socket)
{
    ++FBindAttempts;
    socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(FPort);
    socklen_t length = sizeof address;
    // For port 0 the system picks the port, and getsockname puts the chosen number into address
    // for FBoundPort.
    if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(socket);
        // The value -1 tells run that there is no socket, so its next pass binds again.
        socket = -1;
        return false;
    }
    FBoundPort = ntohs(address.sin_port);
    emit Listening(FBoundPort);
    return true;
}

void TTrapReceiver::run()
{
    int socket = -1;
    std::vector<char> buffer(kMaxDatagram);
    while (!FTerminated) {
        // A port held by another program fails at once: wait before trying again rather than spin.
        if (socket < 0 && !Bind(socket)) {
            WaitForWake(FBindRetryMs);
            continue;
        }
        // Both descriptors are watched, so Terminate does not have to wait for a datagram or the
        // timeout.
        pollfd fds[2] = {{.fd = socket, .events = POLLIN, .revents = 0}, {.fd = FWakeFd, .events = POLLIN, .revents = 0}};
        const int ready = poll(fds, 2, kReceiveTimeoutMs);
        if (FTerminated)
            break;
        // A timeout, an interrupted poll or a wake-up alone has nothing to read. POLLERR goes on
        // to recv, which reports and clears the socket's pending error.
        if (ready <= 0 || !(fds[0].revents & (POLLIN | POLLERR)))
            continue;
        const ssize_t size = recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (size < 0) {
            // After any other error the socket is given up, and the next pass opens a new one.
            if (errno != EAGAIN && errno != EINTR) {
                close(socket);
                socket = -1;
            }
            continue;
        }
        HandleDatagram(buffer.data(), static_cast<int>(size));
        emit DatagramRead();
    }
    if (socket >= 0)
        close(socket);
    // From here on GetTrapReceiver creates a new receiver instead of returning one whose thread
    // has ended. The comparison spares a successor that already took the place.
    QMutexLocker locker(&gLock);
    if (gShared == this)
        gShared = nullptr;
}

void TTrapReceiver::HandleDatagram(const char* data, int size)
{
    const std::optional<TSnmpTrap> trap = DecodeTrapDatagram(QByteArray(data, size));
    if (!trap)
        return;
    const std::optional<TDeviceTrap> deviceTrap = ReadDeviceTrap(*trap);
    if (!deviceTrap || FTerminated)
        return;
    // Emitted before the blocking call, as this thread can do nothing more until that call has run
    // or been dropped.
    emit HandingOver();
    // The main thread runs it while this thread waits; at program end the call is dropped instead.
    QMetaObject::invokeMethod(
        this,
        [deviceTrap] {
            RunGuarded("TTrapReceiver.HandleDeviceTrap", [&] {
                HandleDeviceTrap(deviceTrap->MonitorType, deviceTrap->SerialNumber, deviceTrap->ReceiverIndex);
            });
        },
        Qt::BlockingQueuedConnection);
}

TTrapReceiver& GetTrapReceiver()
{
    // Held over both test and creation, so that an ending thread cannot clear the reference
    // between them.
    QMutexLocker locker(&gLock);
    if (!gShared)
        gShared = new TTrapReceiver(gPort);
    return *gShared;
}

void FreeTrapReceiver()
{
    TTrapReceiver* receiver = nullptr;
    {
        // The lock is released before the delete below: the destructor takes it again, and a
        // QMutex is not recursive.
        QMutexLocker locker(&gLock);
        std::swap(receiver, gShared);
    }
    if (!receiver)
        return;
    receiver->Terminate();
    // One never started has no thread to free it.
    if (!receiver->isRunning() && !receiver->isFinished())
        delete receiver;
}

void StartTrapDirectedPolling()
{
    if (GetAppConfig().GetTrapDirectedPolling())
        GetTrapReceiver().Resume();
}

void SetTrapReceiverPort(quint16 port)
{
    gPort = port;
}

void FinaliseTrapReceivers()
{
    FreeTrapReceiver();
    // A copy, because each destructor erases its receiver from gLive while the loops run.
    const std::vector<TTrapReceiver*> receivers = gLive;
    // All are told to end before the first is waited for, so their endings overlap and can share
    // the one deadline.
    for (TTrapReceiver* receiver : receivers)
        receiver->Terminate();
    const QDeadlineTimer deadline(TTrapReceiver::kReceiveTimeoutMs);
    for (TTrapReceiver* receiver : receivers) {
        // A hand-over the main thread no longer serves: removing its event releases the thread.
        while (!receiver->wait(QDeadlineTimer(kFinaliseStepMs)) && !deadline.hasExpired())
            QCoreApplication::removePostedEvents(receiver, QEvent::MetaCall);
        // A thread still running after the deadline keeps its object, since the destructor would
        // wait for it without a limit.
        if (receiver->isFinished() || !receiver->isRunning())
            delete receiver;
    }
}

}  // namespace ovd
