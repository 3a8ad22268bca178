#include "comms/devices/TcpStream.h"

#include <QDeadlineTimer>
#include <QHostInfo>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

namespace ovd {

namespace {

using TError = QAbstractSocket::SocketError;

struct TErrnoError {
    int Errno;
    TError Error;
};

// The system's failures on the socket errors QTcpSocket reports for them.
constexpr TErrnoError kErrnoErrors[] = {
    {.Errno = ECONNREFUSED, .Error = QAbstractSocket::ConnectionRefusedError},
    {.Errno = ETIMEDOUT, .Error = QAbstractSocket::SocketTimeoutError},
    {.Errno = ENETUNREACH, .Error = QAbstractSocket::NetworkError},
    {.Errno = EHOSTUNREACH, .Error = QAbstractSocket::NetworkError},
    {.Errno = ENETDOWN, .Error = QAbstractSocket::NetworkError},
    {.Errno = EHOSTDOWN, .Error = QAbstractSocket::NetworkError},
    {.Errno = EADDRINUSE, .Error = QAbstractSocket::NetworkError},
    {.Errno = EPIPE, .Error = QAbstractSocket::RemoteHostClosedError},
    {.Errno = ECONNRESET, .Error = QAbstractSocket::RemoteHostClosedError},
    {.Errno = ECONNABORTED, .Error = QAbstractSocket::RemoteHostClosedError},
    {.Errno = EACCES, .Error = QAbstractSocket::SocketAccessError},
    {.Errno = EPERM, .Error = QAbstractSocket::SocketAccessError},
    {.Errno = EMFILE, .Error = QAbstractSocket::SocketResourceError},
    {.Errno = ENFILE, .Error = QAbstractSocket::SocketResourceError},
    {.Errno = ENOBUFS, .Error = QAbstractSocket::SocketResourceError},
    {.Errno = ENOMEM, .Error = QAbstractSocket::SocketResourceError},
    {.Errno = EAFNOSUPPORT, .Error = QAbstractSocket::UnsupportedSocketOperationError},
    {.Errno = EPROTONOSUPPORT, .Error = QAbstractSocket::UnsupportedSocketOperationError},
};

TError ErrorForErrno(int error)
{
    for (const TErrnoError& row : kErrnoErrors) {
        if (row.Errno == error)
            return row.Error;
    }
    return QAbstractSocket::UnknownSocketError;
}

QString RemoteClosedText()
{
    return QStringLiteral("The remote host closed the connection");
}

// Bytes taken from the socket per read call.
constexpr std::size_t kReadChunk = 16384;
// Sent bytes are dropped from the front of the output buffer once this many have gone.
constexpr qsizetype kCompactAfter = 65536;

qint64 MonotonicMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool ToSocketAddress(const QHostAddress& address, quint16 port, sockaddr_storage& storage, socklen_t& length)
{
    std::memset(&storage, 0, sizeof storage);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, &bytes, sizeof bytes);
        const QString scope = address.scopeId();
        if (!scope.isEmpty()) {
            bool numeric = false;
            in6->sin6_scope_id = scope.toUInt(&numeric);
            if (!numeric)
                in6->sin6_scope_id = ::if_nametoindex(scope.toLatin1().constData());
        }
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

}  // namespace

// The connect attempts' time limits of one thread, on one timer descriptor in the reactor: a
// timer object per socket would put thousands of timers in the dispatcher's list.
class TConnectDeadlines {
public:
    static TConnectDeadlines& ForThisThread()
    {
        thread_local TConnectDeadlines deadlines;
        return deadlines;
    }

    TConnectDeadlines(const TConnectDeadlines&) = delete;
    TConnectDeadlines& operator=(const TConnectDeadlines&) = delete;

    ~TConnectDeadlines()
    {
        FWatch.Stop();
        if (FTimerFd >= 0)
            ::close(FTimerFd);
    }

    void Add(TTcpStream* stream, qint64 dueMs)
    {
        FDue.emplace(dueMs, stream);
        Arm();
    }

    void Remove(TTcpStream* stream, qint64 dueMs)
    {
        FDue.erase({dueMs, stream});
        // The timer stays armed: an early expiry finds nothing due and arms for the next.
    }

private:
    TConnectDeadlines()
    {
        // The reactor is made first so that it outlives this watch of it.
        TEpollReactor::ForThisThread();
        FTimerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (FTimerFd >= 0)
            FWatch.Start(FTimerFd, kIoRead, [this](unsigned) { Expired(); });
    }

    void Arm()
    {
        const qint64 first = FDue.empty() ? 0 : FDue.begin()->first;
        // Armed for no later than the first deadline, it stays: the early expiry finds nothing
        // due and arms for the next. Connections made at once (most) would otherwise re-arm it
        // at each attempt, a system call a session; now it is a wake-up a time-out period.
        if (FTimerFd < 0 || first == FArmedFor || (FArmedFor != 0 && FArmedFor < first))
            return;
        itimerspec when {};
        when.it_value.tv_sec = static_cast<time_t>(first / 1000);
        when.it_value.tv_nsec = static_cast<long>(first % 1000) * 1000000;
        ::timerfd_settime(FTimerFd, TFD_TIMER_ABSTIME, &when, nullptr);
        FArmedFor = first;
    }

    void Expired()
    {
        std::uint64_t expirations = 0;
        static_cast<void>(::read(FTimerFd, &expirations, sizeof expirations));
        FArmedFor = 0;
        const qint64 now = MonotonicMs();
        // A stream's time-out may end or start other attempts: take one at a time.
        while (!FDue.empty() && FDue.begin()->first <= now) {
            TTcpStream* stream = FDue.begin()->second;
            FDue.erase(FDue.begin());
            stream->FConnectDeadline = 0;
            stream->ConnectAttemptTimedOut();
        }
        Arm();
    }

    int FTimerFd = -1;
    TEpollWatch FWatch;
    std::set<std::pair<qint64, TTcpStream*>> FDue;
    qint64 FArmedFor = 0;
};

TTcpStream::TTcpStream() = default;

TTcpStream::~TTcpStream()
{
    for (TLifeGuard* guard = FGuards; guard; guard = guard->FOuter)
        guard->FStream = nullptr;
    CloseSocket();
}

void TTcpStream::ConnectToHost(const QString& host, quint16 port)
{
    if (FState != QAbstractSocket::UnconnectedState) {
        SetError(QAbstractSocket::OperationError, QStringLiteral("Trying to connect while connection is in progress"));
        emit ErrorOccurred(FError);
        return;
    }
    ++FAttempt;
    FError = QAbstractSocket::UnknownSocketError;
    FErrorString.clear();
    FWriteBuffer.clear();
    FWritten = 0;
    FUnreported = 0;
    FPort = port;
    FState = QAbstractSocket::HostLookupState;
    QHostAddress address;
    if (address.setAddress(host)) {
        // As QTcpSocket did, every address gets a second try.
        FAddresses = {address, address};
        FReportingConnectFailure = true;
        ConnectToNextAddress();
        FReportingConnectFailure = false;
        return;
    }
    FLookupId = QHostInfo::lookupHost(host, this, [this, attempt = FAttempt](const QHostInfo& info) {
        if (attempt == FAttempt)
            HostLookedUp(info);
    });
}

void TTcpStream::HostLookedUp(const QHostInfo& info)
{
    if (FState != QAbstractSocket::HostLookupState)
        return;
    FLookupId = -1;
    FAddresses = info.addresses();
    FAddresses += info.addresses();
    if (FAddresses.isEmpty()) {
        FailConnect(QAbstractSocket::HostNotFoundError, QStringLiteral("Host not found"));
        return;
    }
    ConnectToNextAddress();
}

void TTcpStream::ConnectToNextAddress()
{
    for (;;) {
        CloseSocket();
        if (FAddresses.isEmpty()) {
            if (FError == QAbstractSocket::UnknownSocketError && FErrorString.isEmpty())
                SetError(QAbstractSocket::ConnectionRefusedError, QStringLiteral("Connection refused"));
            FailConnect(FError, FErrorString);
            return;
        }
        const QHostAddress address = FAddresses.takeFirst();
        FState = QAbstractSocket::ConnectingState;
        sockaddr_storage storage {};
        socklen_t length = 0;
        if (!ToSocketAddress(address, FPort, storage, length)) {
            SetError(QAbstractSocket::UnsupportedSocketOperationError, QStringLiteral("Unsupported address"));
            continue;
        }
        FFd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        if (FFd < 0) {
            SetErrorFromErrno(errno);
            continue;
        }
        if (!FWatch.Start(FFd, kIoWrite, [this](unsigned ready) { SocketReady(ready); })) {
            SetErrorFromErrno(errno);
            continue;
        }
        // Even a connect that completes at once is reported from the event loop, by the socket
        // turning writable.
        int result = ::connect(FFd, reinterpret_cast<const sockaddr*>(&storage), length);
        if (result != 0 && errno != EINPROGRESS && errno != EINTR && errno != EALREADY) {
            SetErrorFromErrno(errno);
            continue;
        }
        FConnectDeadline = MonotonicMs() + kConnectTimeoutMs;
        TConnectDeadlines::ForThisThread().Add(this, FConnectDeadline);
        return;
    }
}

void TTcpStream::ConnectAttemptTimedOut()
{
    if (FState != QAbstractSocket::ConnectingState)
        return;
    SetError(QAbstractSocket::SocketTimeoutError, QStringLiteral("Connection timed out"));
    if (FAddresses.isEmpty())
        FailConnect(FError, FErrorString);
    else
        ConnectToNextAddress();
}

void TTcpStream::SocketReady(unsigned ready)
{
    switch (FState) {
    case QAbstractSocket::ConnectingState:
        if (ready != kIoSoon)
            TestConnection(ready);
        return;
    case QAbstractSocket::ConnectedState:
        if ((ready & (kIoRead | kIoError)) && (ReadFromSocket() & kReadStopped))
            return;
        if (BytesToWrite() > 0 || FUnreported > 0)
            WriteToSocket();
        return;
    case QAbstractSocket::ClosingState:
        WriteToSocket();
        return;
    default:
        return;
    }
}

void TTcpStream::TestConnection(unsigned ready)
{
    // A failed connect always leaves an error pending, which the socket reports as such: writable
    // alone, it is connected, and asking for the error would cost a system call a connection.
    int error = 0;
    socklen_t length = sizeof error;
    if ((ready & kIoError) && ::getsockopt(FFd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error == 0) {
        ConnectionMade();
        return;
    }
    SetErrorFromErrno(error);
    ConnectToNextAddress();
}

void TTcpStream::ConnectionMade()
{
    if (FConnectDeadline != 0) {
        TConnectDeadlines::ForThisThread().Remove(this, FConnectDeadline);
        FConnectDeadline = 0;
    }
    FAddresses.clear();
    FState = QAbstractSocket::ConnectedState;
    UpdateInterest();
    emit Connected();
}

unsigned TTcpStream::ReadFromSocket()
{
    unsigned result = 0;
    int ended = -1;  // 0 for the peer's orderly close, else the errno that ended the connection
    for (;;) {
        // On the stack, each call its own: a handler that waits for input from within (a drain)
        // reads into another while the bytes it was handed stay as they were.
        char chunk[kReadChunk];
        const ssize_t got = ::recv(FFd, chunk, sizeof chunk, 0);
        if (got > 0) {
            result |= kReadData;
            if (OnReceived) {
                const TLifeGuard self(*this);
                const quint64 attempt = FAttempt;
                OnReceived(QByteArrayView(chunk, static_cast<qsizetype>(got)));
                if (!self.Alive() || attempt != FAttempt || FState != QAbstractSocket::ConnectedState)
                    return result | kReadStopped;
            }
            // A short read took all there was.
            if (static_cast<std::size_t>(got) < sizeof chunk)
                break;
            continue;
        }
        if (got == 0) {
            ended = 0;
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            ended = errno;
        break;
    }
    if (ended < 0)
        return result;
    if (ended == 0 || ErrorForErrno(ended) == QAbstractSocket::RemoteHostClosedError)
        ConnectionLost(QAbstractSocket::RemoteHostClosedError, RemoteClosedText());
    else
        ConnectionLost(ended);
    return result | kReadStopped;
}

qint64 TTcpStream::SendBuffered(int& failure)
{
    qint64 sent = 0;
    while (FWritten < FWriteBuffer.size()) {
        const ssize_t count = ::send(FFd, FWriteBuffer.constData() + FWritten,
                                     static_cast<std::size_t>(FWriteBuffer.size() - FWritten), MSG_NOSIGNAL);
        if (count >= 0) {
            FWritten += count;
            sent += count;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            failure = errno;
        break;
    }
    if (FWritten == FWriteBuffer.size()) {
        FWriteBuffer.clear();
        FWritten = 0;
    } else if (FWritten >= kCompactAfter) {
        FWriteBuffer.remove(0, FWritten);
        FWritten = 0;
    }
    FUnreported += sent;
    return sent;
}

qint64 TTcpStream::WriteToSocket()
{
    int failure = 0;
    SendBuffered(failure);
    if (failure != 0) {
        // As QTcpSocket: a failed send ends the connection with what was still to go.
        FWriteBuffer.clear();
        FWritten = 0;
        FUnreported = 0;
        ConnectionLost(failure);
        return -1;
    }
    UpdateInterest();
    qint64 reported = 0;
    if (FUnreported > 0 && !FEmittingBytesWritten) {
        reported = std::exchange(FUnreported, 0);
        const TLifeGuard self(*this);
        const quint64 attempt = FAttempt;
        FEmittingBytesWritten = true;
        if (OnBytesWritten)
            OnBytesWritten(reported);
        if (!self.Alive())
            return -1;
        FEmittingBytesWritten = false;
        if (attempt != FAttempt)
            return -1;
        // Sent by the handlers meanwhile: reported on the next call.
        if (FUnreported > 0)
            FWatch.CallSoon();
    }
    if (FState == QAbstractSocket::ClosingState && BytesToWrite() == 0 && FUnreported == 0) {
        FinishDisconnect();
        return -1;
    }
    return reported;
}

bool TTcpStream::Flush()
{
    if (FState != QAbstractSocket::ConnectedState && FState != QAbstractSocket::ClosingState)
        return false;
    if (BytesToWrite() == 0 && FUnreported == 0)
        return false;
    return WriteToSocket() > 0;
}

qint64 TTcpStream::Write(const QByteArray& data)
{
    if (FState == QAbstractSocket::UnconnectedState) {
        SetError(QAbstractSocket::UnknownSocketError, QStringLiteral("Socket is not connected"));
        return -1;
    }
    FWriteBuffer.append(data);
    // Sent at the end of the reactor's round, so that what one handler writes leaves in one
    // segment, as the socket's own buffer did (the peer's delayed acknowledgement would hold a
    // second one back), and without asking the reactor for writability twice a frame.
    if (FState == QAbstractSocket::ConnectedState)
        FWatch.CallSoon();
    return data.size();
}

bool TTcpStream::WaitForReadyRead(int ms)
{
    if (FState != QAbstractSocket::ConnectedState)
        return false;
    const QDeadlineTimer deadline(ms < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(ms));
    for (;;) {
        pollfd entry {};
        entry.fd = FFd;
        entry.events = static_cast<short>(POLLIN | (BytesToWrite() > 0 ? POLLOUT : 0));
        const int count = ::poll(&entry, 1, deadline.isForever() ? -1 : static_cast<int>(deadline.remainingTime()));
        if (count < 0 && errno != EINTR)
            return false;
        if (count == 0)
            return false;
        if (count > 0) {
            if (entry.revents & (POLLIN | POLLHUP | POLLERR)) {
                const unsigned result = ReadFromSocket();
                if (result & kReadData)
                    return true;
                if (result & kReadStopped)
                    return false;
            }
            if ((entry.revents & POLLOUT) && WriteToSocket() < 0)
                return false;
        }
        if (deadline.hasExpired() || FState != QAbstractSocket::ConnectedState)
            return false;
    }
}

void TTcpStream::DisconnectFromHost()
{
    switch (FState) {
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
        Abort();
        return;
    case QAbstractSocket::ConnectedState:
        FState = QAbstractSocket::ClosingState;
        if (BytesToWrite() > 0 || FUnreported > 0)
            UpdateInterest();
        else
            FinishDisconnect();
        return;
    default:
        return;
    }
}

void TTcpStream::Abort()
{
    ++FAttempt;
    FWriteBuffer.clear();
    FWritten = 0;
    FUnreported = 0;
    if (FState == QAbstractSocket::UnconnectedState)
        return;
    FAddresses.clear();
    FinishDisconnect();
}

void TTcpStream::FailConnect(TError error, const QString& text)
{
    CloseSocket();
    FAddresses.clear();
    FState = QAbstractSocket::UnconnectedState;
    SetError(error, text);
    if (!FReportingConnectFailure) {
        emit ErrorOccurred(error);
        return;
    }
    // Failed before ConnectToHost returned: the caller hears of it from the event loop.
    QMetaObject::invokeMethod(
        this,
        [this, attempt = FAttempt, error] {
            if (attempt == FAttempt)
                emit ErrorOccurred(error);
        },
        Qt::QueuedConnection);
}

void TTcpStream::ConnectionLost(int error)
{
    ConnectionLost(ErrorForErrno(error), QString::fromLocal8Bit(std::strerror(error)));
}

void TTcpStream::ConnectionLost(TError error, const QString& text)
{
    // The error comes while the socket still reads as connected, then the disconnect, as before.
    SetError(error, text);
    const TLifeGuard self(*this);
    const quint64 attempt = FAttempt;
    emit ErrorOccurred(error);
    if (!self.Alive() || attempt != FAttempt || FState == QAbstractSocket::UnconnectedState)
        return;
    FinishDisconnect();
}

void TTcpStream::FinishDisconnect()
{
    const bool wasConnected = FState == QAbstractSocket::ConnectedState || FState == QAbstractSocket::ClosingState;
    CloseSocket();
    FState = QAbstractSocket::UnconnectedState;
    if (wasConnected)
        emit Disconnected();
}

void TTcpStream::CloseSocket()
{
    if (FLookupId >= 0) {
        QHostInfo::abortHostLookup(FLookupId);
        FLookupId = -1;
    }
    if (FConnectDeadline != 0) {
        TConnectDeadlines::ForThisThread().Remove(this, FConnectDeadline);
        FConnectDeadline = 0;
    }
    FWatch.StopBeforeClose();
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

void TTcpStream::SetError(TError error, const QString& text)
{
    FError = error;
    FErrorString = text;
}

void TTcpStream::SetErrorFromErrno(int error)
{
    SetError(ErrorForErrno(error), QString::fromLocal8Bit(std::strerror(error)));
}

void TTcpStream::UpdateInterest()
{
    unsigned interest = kIoNone;
    switch (FState) {
    case QAbstractSocket::ConnectingState:
    case QAbstractSocket::ClosingState:
        interest = kIoWrite;
        break;
    case QAbstractSocket::ConnectedState:
        interest = BytesToWrite() > 0 ? (kIoRead | kIoWrite) : kIoRead;
        break;
    default:
        return;
    }
    // A refused change (the kernel out of memory) leaves the old interest; the next change retries.
    FWatch.SetInterest(interest);
}

}  // namespace ovd
