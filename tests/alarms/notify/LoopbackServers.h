#pragma once
// Real peers on loopback for the notification transports: an SMTP sink that can refuse chosen
// recipients and an HTTP server that answers from a script. Each serves its connections on a
// thread of its own with plain blocking sockets.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ovd::test {

class TLoopbackServer {
public:
    using THandler = std::function<void(int socket)>;
    explicit TLoopbackServer(THandler handler) : FHandler(std::move(handler))
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
        ::listen(FListen, 8);
        FThread = std::thread([this] {
            for (;;) {
                const int client = ::accept(FListen, nullptr, nullptr);
                if (client < 0 || FStopping)
                    break;
                ++Connections;
                FHandler(client);
                ::close(client);
            }
        });
    }
    ~TLoopbackServer()
    {
        FStopping = true;
        ::shutdown(FListen, SHUT_RDWR);
        ::close(FListen);
        FThread.join();
    }
    quint16 Port() const { return FPort; }
    std::atomic<int> Connections{0};

    static void Write(int socket, const QByteArray& data) { (void)!::send(socket, data.constData(), data.size(), MSG_NOSIGNAL); }
    // One line without its CR LF; false at the end of the connection.
    static bool ReadLine(int socket, QByteArray& line)
    {
        line.clear();
        char c = 0;
        while (::recv(socket, &c, 1, 0) == 1) {
            if (c == '\n') {
                if (line.endsWith('\r'))
                    line.chop(1);
                return true;
            }
            line += c;
        }
        return false;
    }

private:
    THandler FHandler;
    int FListen = -1;
    quint16 FPort = 0;
    std::atomic<bool> FStopping{false};
    std::thread FThread;
};

// The mail it received, one per DATA, with the envelope.
struct TReceivedMail {
    QByteArray From;
    QList<QByteArray> To;
    QByteArray Data;
};

class TSmtpSink {
public:
    TSmtpSink() : Server([this](int s) { Serve(s); }) {}
    ~TSmtpSink() { Open(); }
    // Holds the greeting until Open, so that a test can queue several e-mails for one connection.
    void Hold()
    {
        std::lock_guard lock(FLock);
        FHeld = true;
    }
    void Open()
    {
        std::lock_guard lock(FLock);
        FHeld = false;
        FOpened.notify_all();
    }
    quint16 Port() const { return Server.Port(); }
    QList<TReceivedMail> Mails()
    {
        std::lock_guard lock(FLock);
        return FMails;
    }
    QList<QByteArray> Refused;

private:
    void Serve(int s)
    {
        {
            std::unique_lock lock(FLock);
            FOpened.wait(lock, [this] { return !FHeld; });
        }
        TLoopbackServer::Write(s, "220 sink ready\r\n");
        TReceivedMail mail;
        QByteArray line;
        while (TLoopbackServer::ReadLine(s, line)) {
            const QByteArray verb = line.left(4).toUpper();
            if (verb == "EHLO" || verb == "HELO") {
                TLoopbackServer::Write(s, "250 sink\r\n");
            } else if (verb == "MAIL") {
                mail = {};
                mail.From = line.mid(10);
                TLoopbackServer::Write(s, "250 ok\r\n");
            } else if (verb == "RCPT") {
                const QByteArray to = line.mid(8);
                if (Refused.contains(to)) {
                    TLoopbackServer::Write(s, "550 no such user\r\n");
                } else {
                    mail.To << to;
                    TLoopbackServer::Write(s, "250 ok\r\n");
                }
            } else if (verb == "DATA") {
                TLoopbackServer::Write(s, "354 go on\r\n");
                while (TLoopbackServer::ReadLine(s, line) && line != ".")
                    mail.Data += line + "\r\n";
                {
                    std::lock_guard lock(FLock);
                    FMails << mail;
                }
                TLoopbackServer::Write(s, "250 queued\r\n");
            } else if (verb == "QUIT") {
                TLoopbackServer::Write(s, "221 bye\r\n");
                return;
            } else {
                TLoopbackServer::Write(s, "250 ok\r\n");
            }
        }
    }
    std::mutex FLock;
    std::condition_variable FOpened;
    bool FHeld = false;
    QList<TReceivedMail> FMails;

public:
    // Last, so that its thread has ended before the rest goes.
    TLoopbackServer Server;
};

// Hostile HTTP peers: one reads the request and never answers, one answers 200 and then sends its
// body without end; both stop when the client goes.
inline void StaySilent(int s)
{
    char c = 0;
    while (::recv(s, &c, 1, 0) == 1) {
    }
}

inline void AnswerWithoutEnd(int s)
{
    QByteArray line;
    while (TLoopbackServer::ReadLine(s, line) && !line.isEmpty()) {
    }
    TLoopbackServer::Write(s, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n");
    const QByteArray chunk(4096, 'x');
    while (::send(s, chunk.constData(), chunk.size(), MSG_NOSIGNAL) > 0) {
    }
}

// Answers each request with the next scripted status; a 3xx answer carries "Location: " + Location.
class THttpServer {
public:
    explicit THttpServer(QList<int> statuses, QByteArray location = "/next")
        : Statuses(std::move(statuses)), Location(std::move(location)), Server([this](int s) { Serve(s); })
    {
    }
    quint16 Port() const { return Server.Port(); }
    QStringList Targets()
    {
        std::lock_guard lock(FLock);
        return FTargets;
    }
    QList<int> Statuses;
    QByteArray Location;

private:
    void Serve(int s)
    {
        QByteArray line;
        while (TLoopbackServer::ReadLine(s, line)) {
            const QByteArray target = line.split(' ').value(1);
            while (TLoopbackServer::ReadLine(s, line) && !line.isEmpty()) {
            }
            int status = 200;
            {
                std::lock_guard lock(FLock);
                FTargets << QString::fromLatin1(target);
                status = FAnswered < Statuses.size() ? Statuses[FAnswered] : 200;
                ++FAnswered;
            }
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: 0\r\n";
            if (status >= 300 && status < 400)
                reply += "Location: " + Location + "\r\n";
            TLoopbackServer::Write(s, reply + "\r\n");
        }
    }
    std::mutex FLock;
    QStringList FTargets;
    int FAnswered = 0;

public:
    TLoopbackServer Server;
};

}  // namespace ovd::test
