#pragma once
// A connected pair of non-blocking stream sockets: a test watches the near end and writes on the
// far one.

#include <gtest/gtest.h>

#include <array>
#include <sys/socket.h>
#include <unistd.h>

namespace ovd::test {

struct TSocketPair {
    TSocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, Fds.data()), 0); }
    TSocketPair(const TSocketPair&) = delete;
    TSocketPair& operator=(const TSocketPair&) = delete;
    ~TSocketPair()
    {
        CloseNear();
        ::close(Fds[1]);
    }
    int Near() const { return Fds[0]; }
    void Poke() const { EXPECT_EQ(::write(Fds[1], "x", 1), 1); }
    void Drain() const
    {
        char buffer[16];
        while (::read(Fds[0], buffer, sizeof buffer) > 0) {
        }
    }
    void CloseNear()
    {
        if (Fds[0] >= 0)
            ::close(Fds[0]);
        Fds[0] = -1;
    }
    std::array<int, 2> Fds {-1, -1};
};

}  // namespace ovd::test
