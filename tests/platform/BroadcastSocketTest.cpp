/*
 * Runs the process's broadcast socket against plain Unix datagram sockets that play the part of
 * other processes. A socket is reached through its file in a common directory, so a peer takes
 * part by binding a file there. Sending is checked by reading from the peers directly, receiving
 * by letting the event loop deliver the Received signal. Each test first sets up a runtime
 * directory of its own and then asks for the socket.
 */
#include "platform/BroadcastSocket.h"

#include "platform/TempRuntimeDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ovd {
namespace {

// A socket bound in the broadcast directory under a name of the test's choosing: another process.
class TPeerSocket {
public:
    explicit TPeerSocket(const QString& name)
    {
        FPath = QFile::encodeName(TBroadcastSocket::Directory() + QLatin1Char('/') + name);
        FFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // Zeroed, so that a path shorter than sun_path is followed by a null byte after the copy.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, FPath.constData(), static_cast<std::size_t>(FPath.size()));
        Bound = ::bind(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~TPeerSocket() { Close(); }
    // Closing does not remove the socket's file, and the tests rely on that. Setting FFd to -1
    // lets the destructor call this again without closing a foreign descriptor.
    void Close()
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }
    QByteArray Receive()
    {
        char buffer[256];
        // Does not wait: with nothing queued the result is an empty array, so a missing message
        // fails the test instead of hanging it.
        const ssize_t n = ::recv(FFd, buffer, sizeof buffer, MSG_DONTWAIT);
        return n < 0 ? QByteArray() : QByteArray(buffer, static_cast<int>(n));
    }
    bool Exists() const { return QFile::exists(QFile::decodeName(FPath)); }
    bool Bound = false;

private:
    int FFd = -1;
    QByteArray FPath;
};

TEST(BroadcastSocketTest, ReachesEveryOtherSocketAndDropsThoseOfEndedProcesses)
{
    test::TempRuntimeDir runtime;
    TBroadcastSocket& own = GetBroadcastSocket();
    TPeerSocket peerA(QStringLiteral("900001"));
    TPeerSocket peerB(QStringLiteral("900002"));
    TPeerSocket gone(QStringLiteral("900003"));
    ASSERT_TRUE(peerA.Bound && peerB.Bound && gone.Bound);
    gone.Close();  // its file stays behind, as after a kill -9
    QList<QByteArray> received;
    QObject::connect(&own, &TBroadcastSocket::Received, [&](const QByteArray& m) { received << m; });

    own.Broadcast("Sample-Message");
    EXPECT_EQ(peerA.Receive(), "Sample-Message");
    EXPECT_EQ(peerB.Receive(), "Sample-Message");
    // Sending to a file that no socket is bound to any more fails, and the broadcast then removes
    // that file; the files of living peers stay.
    EXPECT_FALSE(gone.Exists());
    EXPECT_TRUE(peerA.Exists());
    // Never to itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 0);
}

TEST(BroadcastSocketTest, ReceivesWhatAPeerSendsOnTheEventLoop)
{
    test::TempRuntimeDir runtime;
    TBroadcastSocket& own = GetBroadcastSocket();
    QList<QByteArray> received;
    QObject::connect(&own, &TBroadcastSocket::Received, [&](const QByteArray& m) { received << m; });
    // Needs no bind, as a sender of datagrams can stay without a name.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Copied before the reset below, after which own must not be used any more.
    const QByteArray path = QFile::encodeName(own.SocketFileName());
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    for (const char* message : {"one", "two"})
        ::sendto(fd, message, std::strlen(message), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    ASSERT_TRUE(test::WaitFor([&] { return received.count() == 2; }));
    EXPECT_EQ(received.at(0), "one");
    EXPECT_EQ(received.at(1), "two");
    // Resetting has to take the socket's file along, or other processes would go on finding it.
    ResetBroadcastSocket();
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path)));
}

}  // namespace
}  // namespace ovd
