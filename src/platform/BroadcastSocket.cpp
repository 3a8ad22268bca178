/*
 * Passes datagrams between the user's processes through socket files named by process id in one
 * directory. The constructor binds this process's file and hooks its descriptor to a notifier,
 * which calls ReadPending. Broadcast sends over that same descriptor and lists the directory on
 * each call, so no list of peers is kept. One instance per process sits behind a mutex.
 */
#include "platform/BroadcastSocket.h"

#include "platform/RuntimeDirectory.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ovd {

namespace {

std::mutex gSocketMutex;
std::unique_ptr<TBroadcastSocket> gSocket;

// The kernel drops whatever part of a datagram exceeds the receive buffer, so a longer message
// arrives cut to this length.
constexpr int kMaxMessage = 512;

bool MakeAddress(const QString& fileName, sockaddr_un& address)
{
    const QByteArray path = QFile::encodeName(fileName);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must be strictly shorter than sun_path, so that the zeroed buffer still ends it:
    // with 108 bytes, 107 are usable.
    if (path.size() >= static_cast<int>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

}  // namespace

QString TBroadcastSocket::Directory()
{
    return RuntimeDirectory() + QStringLiteral("/ovidane-broadcast");
}

TBroadcastSocket::TBroadcastSocket()
{
    FDirectory = Directory();
    ::mkdir(QFile::encodeName(FDirectory).constData(), 0700);
    FFileName = FDirectory + QLatin1Char('/') + QString::number(::getpid());
    sockaddr_un address {};
    if (!MakeAddress(FFileName, address))
        throw std::runtime_error("broadcast socket path too long: " + FFileName.toStdString());
    FFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (FFd < 0)
        throw std::runtime_error(std::string("broadcast socket: ") + std::strerror(errno));
    // A file left by an earlier process of the same id is stale: this id is ours now.
    ::unlink(address.sun_path);
    if (::bind(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(FFd);
        throw std::runtime_error(std::string("broadcast socket bind: ") + std::strerror(error));
    }
    FNotifier = new QSocketNotifier(FFd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TBroadcastSocket::ReadPending);
}

TBroadcastSocket::~TBroadcastSocket()
{
    // The notifier goes while its descriptor is still open, so it never watches a closed or reused
    // number.
    delete FNotifier;
    ::close(FFd);
    ::unlink(QFile::encodeName(FFileName).constData());
}

void TBroadcastSocket::Broadcast(const QByteArray& message) const
{
    // Sockets are listed only with QDir::System.
    const QStringList peers = QDir(FDirectory).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    const QString own = QString::number(::getpid());
    for (const QString& peer : peers) {
        if (peer == own)
            continue;
        sockaddr_un address {};
        if (!MakeAddress(FDirectory + QLatin1Char('/') + peer, address))
            continue;
        const ssize_t sent = ::sendto(FFd, message.constData(), static_cast<std::size_t>(message.size()),
                                      MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                                      sizeof address);
        // Nobody bound to it any more: its process is gone.
        if (sent < 0 && errno == ECONNREFUSED)
            ::unlink(address.sun_path);
    }
}

void TBroadcastSocket::ReadPending()
{
    char buffer[kMaxMessage];
    for (;;) {
        const ssize_t n = ::recv(FFd, buffer, sizeof buffer, MSG_DONTWAIT);
        // Normally an emptied queue; an empty datagram gives 0 and is still delivered.
        if (n < 0)
            return;
        emit Received(QByteArray(buffer, static_cast<int>(n)));
    }
}

TBroadcastSocket& GetBroadcastSocket()
{
    // The lock covers creation, not later use of the reference, so ResetBroadcastSocket must not
    // run while another thread still holds it. If the constructor throws, gSocket stays empty and
    // the next call tries again.
    std::lock_guard lock(gSocketMutex);
    if (!gSocket)
        gSocket.reset(new TBroadcastSocket);
    return *gSocket;
}

void ResetBroadcastSocket()
{
    std::lock_guard lock(gSocketMutex);
    gSocket.reset();
}

}  // namespace ovd
