// Feeds arbitrary bytes from a peer to the TCP stream over a real loopback connection, cut into
// pieces, then the peer closes in order or resets (the input's first byte chooses both). Checked:
// the stream hands on exactly the bytes that came, in order, and nothing after a reset that the
// peer did not send; it answers each piece it gets with the piece back, which the peer receives
// whole; it reports the end once, as a remote close after an orderly one, and ends unconnected.

#include "FuzzSupport.h"

#include "comms/devices/TcpStream.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ovd;

namespace {

// Far beyond a loopback round trip; only a fault reaches it.
constexpr int kBoundMs = 10000;

// A listening socket on loopback, kept for the process.
struct TListener {
    TListener()
    {
        Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (Fd < 0 || ::bind(Fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(Fd, 4) != 0
            || ::getsockname(Fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            fuzz::Fail("cannot listen on loopback");
        Port = ntohs(address.sin_port);
    }
    int Fd = -1;
    quint16 Port = 0;
};

// Serves the stream's thread until the condition holds.
template <typename TCondition>
void ServeUntil(TCondition done, const char* what)
{
    QDeadlineTimer deadline(kBoundMs);
    while (!done()) {
        if (deadline.hasExpired())
            fuzz::Fail(what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// What the peer has been sent back so far, read without waiting.
void DrainEcho(int fd, QByteArray& echoed)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0)
            return;
        echoed.append(buffer, static_cast<qsizetype>(got));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsureApplication();
    static const TListener listener;
    const std::uint8_t mode = size > 0 ? data[0] : 0;
    const QByteArray bytes = size > 0 ? QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1))
                                      : QByteArray();
    const bool reset = (mode & 1) != 0;
    const qsizetype piece = 1 + (mode >> 1) * 97;

    TTcpStream stream;
    QByteArray received;
    int ends = 0;
    int errors = 0;
    QAbstractSocket::SocketError lastError = QAbstractSocket::UnknownSocketError;
    stream.OnReceived = [&](QByteArrayView got) {
        received += got;
        stream.Write(got.toByteArray());
    };
    QObject::connect(&stream, &TTcpStream::Disconnected, [&] { ++ends; });
    QObject::connect(&stream, &TTcpStream::ErrorOccurred, [&](QAbstractSocket::SocketError error) {
        ++errors;
        lastError = error;
    });

    stream.ConnectToHost(QStringLiteral("127.0.0.1"), listener.Port);
    const int peer = ::accept4(listener.Fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0)
        fuzz::Fail("the stream's connect never reached the listener");
    ServeUntil([&] { return stream.State() == QAbstractSocket::ConnectedState; }, "the stream never connected");

    QByteArray echoed;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        const QByteArray part = bytes.mid(at, piece);
        if (::send(peer, part.constData(), static_cast<std::size_t>(part.size()), MSG_NOSIGNAL) != part.size())
            fuzz::Fail("the peer could not send");
        ServeUntil([&] { return received.size() >= at + part.size(); }, "sent bytes never arrived");
        DrainEcho(peer, echoed);
    }
    fuzz::Check(received == bytes, "the bytes handed on are not the bytes that came", QString::fromLatin1(bytes.toHex()));
    // Read everything back before the end, which a reset would cut short.
    ServeUntil([&] {
        DrainEcho(peer, echoed);
        return echoed.size() >= bytes.size();
    }, "the echo never came back whole");
    fuzz::Check(echoed == bytes, "the peer got other bytes back", QString::fromLatin1(bytes.toHex()));

    if (reset) {
        const linger abortive{1, 0};
        ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    ::close(peer);
    ServeUntil([&] { return ends > 0; }, "the end of the connection was never reported");
    QCoreApplication::processEvents();
    fuzz::Check(ends == 1, "the end was reported more than once");
    fuzz::Check(errors == 1, "the end came with other than one error");
    fuzz::Check(reset || lastError == QAbstractSocket::RemoteHostClosedError, "an orderly close was not a remote close");
    fuzz::Check(stream.State() == QAbstractSocket::UnconnectedState, "the stream is not unconnected after the end");
    fuzz::Check(received == bytes, "bytes came after the last the peer sent");
    return 0;
}
