#pragma once
// A Firebird server that goes away and comes back, for the tests of what is lost meanwhile: the
// shared loopback server itself is never stopped.

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ovd::test {

// A loopback port in front of the Firebird server that the test can take down and bring back: while
// down, every open line is cut and new ones are refused at once, as when the server stops.
class TServerOutage {
public:
    TServerOutage()
    {
        FListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(FListener, 16) != 0 || ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        FPort = ntohs(address.sin_port);
        FThread = std::thread([this] { Run(); });
    }
    ~TServerOutage()
    {
        FEnd = true;
        if (FThread.joinable())
            FThread.join();
        CutAll();
        if (FListener >= 0)
            ::close(FListener);
    }
    TServerOutage(const TServerOutage&) = delete;
    TServerOutage& operator=(const TServerOutage&) = delete;

    int Port() const { return FPort; }
    // Takes effect within the thread's next turn; Cuts() counts the lines cut.
    void SetDown(bool down) { FDown = down; }
    int Cuts() const { return FCuts; }

private:
    struct TLine {
        int Client;
        int Server;
    };

    static int ConnectToServer()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(3050);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }

    void CutAll()
    {
        for (const TLine& line : FLines) {
            ::shutdown(line.Client, SHUT_RDWR);
            ::close(line.Client);
            ::close(line.Server);
            ++FCuts;
        }
        FLines.clear();
    }

    // Copies what one end has; false when that end has closed.
    static bool Pass(int from, int to)
    {
        char buffer[65536];
        const ssize_t n = ::read(from, buffer, sizeof(buffer));
        if (n <= 0)
            return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
            if (w <= 0)
                return false;
            done += w;
        }
        return true;
    }

    void Run()
    {
        while (!FEnd) {
            if (FDown)
                CutAll();
            std::vector<pollfd> polled{{FListener, POLLIN, 0}};
            for (const TLine& line : FLines) {
                polled.push_back({line.Client, POLLIN, 0});
                polled.push_back({line.Server, POLLIN, 0});
            }
            if (::poll(polled.data(), polled.size(), 20) <= 0)
                continue;
            if (polled[0].revents & POLLIN) {
                const int client = ::accept(FListener, nullptr, nullptr);
                const int server = FDown || client < 0 ? -1 : ConnectToServer();
                if (server < 0) {
                    if (client >= 0)
                        ::close(client);
                } else {
                    FLines.push_back({client, server});
                }
            }
            std::vector<TLine> kept;
            for (std::size_t i = 0; i < polled.size() / 2 && i < FLines.size(); ++i) {
                const TLine line = FLines[i];
                const short fromClient = polled[1 + 2 * i].revents;
                const short fromServer = polled[2 + 2 * i].revents;
                const bool open = (!fromClient || Pass(line.Client, line.Server))
                                  && (!fromServer || Pass(line.Server, line.Client));
                if (open) {
                    kept.push_back(line);
                } else {
                    ::close(line.Client);
                    ::close(line.Server);
                }
            }
            for (std::size_t i = polled.size() / 2; i < FLines.size(); ++i)
                kept.push_back(FLines[i]);
            FLines = std::move(kept);
        }
    }

    int FListener = -1;
    int FPort = 0;
    std::thread FThread;
    std::atomic<bool> FEnd = false;
    std::atomic<bool> FDown = false;
    std::atomic<int> FCuts = 0;
    std::vector<TLine> FLines;
};

}  // namespace ovd::test
