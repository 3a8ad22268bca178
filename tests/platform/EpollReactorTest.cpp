// The thread's epoll reactor over socket pairs, driven by the ordinary event loop.

#include "platform/EpollReactor.h"
#include "platform/SocketPair.h"
#include "platform/TempRuntimeDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <array>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ovd {
namespace {

using test::WaitFor;
using TPair = test::TSocketPair;

TEST(EpollReactor, OnlyReadyDescriptorsAreCalledBackAndInterestFollowsChanges)
{
    TPair quiet;
    TPair busy;
    int quietCalls = 0;
    std::vector<unsigned> busyCalls;
    TEpollWatch quietWatch;
    TEpollWatch busyWatch;
    const std::size_t before = TEpollReactor::ForThisThread().WatchCount();
    ASSERT_TRUE(quietWatch.Start(quiet.Near(), kIoRead, [&](unsigned) { ++quietCalls; }));
    ASSERT_TRUE(busyWatch.Start(busy.Near(), kIoRead, [&](unsigned ready) {
        busyCalls.push_back(ready);
        busy.Drain();
    }));
    EXPECT_EQ(TEpollReactor::ForThisThread().WatchCount(), before + 2);

    busy.Poke();
    ASSERT_TRUE(WaitFor([&] { return !busyCalls.empty(); }));
    EXPECT_EQ(busyCalls.front(), unsigned{kIoRead});
    EXPECT_EQ(quietCalls, 0);

    // Writable at once, and only while asked for.
    busyCalls.clear();
    ASSERT_TRUE(busyWatch.SetInterest(kIoRead | kIoWrite));
    ASSERT_TRUE(WaitFor([&] { return !busyCalls.empty(); }));
    EXPECT_EQ(busyCalls.front(), unsigned{kIoWrite});
    ASSERT_TRUE(busyWatch.SetInterest(kIoRead));
    busyCalls.clear();
    quiet.Poke();
    ASSERT_TRUE(WaitFor([&] { return quietCalls > 0; }));
    EXPECT_TRUE(busyCalls.empty());

    quietWatch.Stop();
    busyWatch.Stop();
    EXPECT_EQ(TEpollReactor::ForThisThread().WatchCount(), before);
}

// Both descriptors are ready in the same round: whichever is called first stops the other (and
// closes its descriptor, whose number the next watch takes) and stops itself; the stopped one is
// not called, the new one is.
TEST(EpollReactor, AWatchStoppedDuringARoundGetsNoCallbackFromIt)
{
    TPair first;
    TPair second;
    std::unique_ptr<TPair> third;
    std::array<TEpollWatch, 2> watches;
    TEpollWatch late;
    std::array<int, 2> calls {0, 0};
    int lateCalls = 0;
    std::array<TPair*, 2> pairs {&first, &second};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(watches[i].Start(pairs[i]->Near(), kIoRead, [&, i](unsigned) {
            ++calls[i];
            const int other = 1 - i;
            watches[other].Stop();
            pairs[other]->CloseNear();
            watches[i].Stop();
            third = std::make_unique<TPair>();
            third->Poke();
            ASSERT_TRUE(late.Start(third->Near(), kIoRead, [&](unsigned) {
                ++lateCalls;
                third->Drain();
            }));
        }));
    }
    first.Poke();
    second.Poke();
    ASSERT_TRUE(WaitFor([&] { return lateCalls > 0; }));
    EXPECT_EQ(calls[0] + calls[1], 1);
    late.Stop();
}

// A watch stopped for a descriptor about to close is not taken out of the set by a call of its
// own. Even while a copy (a child's, between fork and exec) keeps the old socket in the set and
// ready, its events reach no callback, and the descriptor's number serves a new watch at once.
TEST(EpollReactor, AWatchStoppedBeforeCloseIsSilentEvenWhileACopyKeepsItInTheSet)
{
    TPair old;
    int oldCalls = 0;
    TEpollWatch watch;
    const std::size_t before = TEpollReactor::ForThisThread().WatchCount();
    ASSERT_TRUE(watch.Start(old.Near(), kIoRead, [&](unsigned) { ++oldCalls; }));
    const int number = old.Near();
    const int copy = ::dup(number);
    ASSERT_GE(copy, 0);
    watch.StopBeforeClose();
    old.CloseNear();
    EXPECT_EQ(TEpollReactor::ForThisThread().WatchCount(), before);
    old.Poke();

    TPair next;
    ASSERT_EQ(next.Near(), number);
    std::vector<unsigned> nextCalls;
    int emptyCalls = 0;
    ASSERT_TRUE(watch.Start(next.Near(), kIoRead, [&](unsigned ready) {
        nextCalls.push_back(ready);
        char byte = 0;
        if (::recv(next.Near(), &byte, 1, MSG_PEEK) <= 0)
            ++emptyCalls;
        next.Drain();
    }));
    next.Poke();
    ASSERT_TRUE(WaitFor([&] { return !nextCalls.empty(); }));
    EXPECT_EQ(nextCalls.front(), unsigned{kIoRead});
    ::close(copy);
    next.Poke();
    ASSERT_TRUE(WaitFor([&] { return nextCalls.size() >= 2; }));
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(emptyCalls, 0);
    watch.Stop();
}

// Asked for twice, a call comes once and from the event loop; a watch stopped before it comes gets
// none.
TEST(EpollReactor, ACallSoonComesOnceFromTheEventLoop)
{
    TPair pair;
    TPair other;
    std::vector<unsigned> calls;
    int otherCalls = 0;
    TEpollWatch watch;
    TEpollWatch stopped;
    ASSERT_TRUE(watch.Start(pair.Near(), kIoRead, [&](unsigned ready) { calls.push_back(ready); }));
    ASSERT_TRUE(stopped.Start(other.Near(), kIoRead, [&](unsigned) { ++otherCalls; }));
    watch.CallSoon();
    watch.CallSoon();
    stopped.CallSoon();
    stopped.Stop();
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(WaitFor([&] { return !calls.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, std::vector<unsigned>{kIoSoon});
    EXPECT_EQ(otherCalls, 0);
}

// Calls asked for outside a round come at the end of the next one, after every descriptor ready
// by then: what they send is answered in a later pass, with the other answers, not one by one.
TEST(EpollReactor, CallsAskedForOutsideARoundComeAfterTheReadyDescriptors)
{
    std::array<TPair, 3> pairs;
    std::array<TEpollWatch, 3> watches;
    std::vector<std::pair<int, unsigned>> calls;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(watches[i].Start(pairs[i].Near(), kIoRead, [&, i](unsigned ready) {
            calls.emplace_back(i, ready);
            pairs[i].Drain();
        }));
    }
    watches[0].CallSoon();
    pairs[1].Poke();
    pairs[2].Poke();
    ASSERT_TRUE(WaitFor([&] { return calls.size() >= 3; }));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.back(), std::make_pair(0, unsigned{kIoSoon}));
}

// Calls asked for within a round still come when the round cannot end first: a callback waiting
// in an event loop of its own, and a call asked for again from the call itself.
TEST(EpollReactor, CallsAskedForWithinARoundStillCome)
{
    TPair pair;
    std::vector<unsigned> calls;
    bool waited = false;
    TEpollWatch watch;
    ASSERT_TRUE(watch.Start(pair.Near(), kIoRead, [&](unsigned ready) {
        calls.push_back(ready);
        if (ready == kIoRead) {
            pair.Drain();
            watch.CallSoon();
            // Held until the call comes: the round stays open meanwhile.
            QEventLoop loop;
            QTimer giveUp;
            giveUp.setSingleShot(true);
            QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
            giveUp.start(10000);
            while (calls.back() != kIoSoon && giveUp.isActive())
                loop.processEvents(QEventLoop::WaitForMoreEvents);
            waited = calls.back() == kIoSoon;
        } else if (calls.size() < 4) {
            watch.CallSoon();
        }
    }));
    pair.Poke();
    ASSERT_TRUE(WaitFor([&] { return calls.size() >= 4; }));
    EXPECT_TRUE(waited);
    EXPECT_EQ(calls, (std::vector<unsigned>{kIoRead, kIoSoon, kIoSoon, kIoSoon}));
}

// Descriptor-less calls: asked for within a round they come at its end, in the order asked among
// the watches' calls, once however often asked; one asked again from itself comes in a later
// round; a stopped one never comes, nor does one that a call before it stops; a call that stops
// itself is not cut short, and its slot serves the next call once the round is over.
TEST(EpollReactor, SoonCallsComeAtTheEndOfTheRoundInTheOrderAsked)
{
    TPair pair;
    std::vector<std::string> calls;
    TEpollWatch watch;
    TSoonCall first;
    TSoonCall second;
    TSoonCall stopped;
    TSoonCall stoppedByFirst;
    auto selfStopping = std::make_unique<TSoonCall>();
    int again = 0;
    first.Start([&] {
        calls.emplace_back("first");
        stoppedByFirst.Stop();
        if (++again < 2)
            first.CallSoon();
    });
    second.Start([&] { calls.emplace_back("second"); });
    stopped.Start([&] { calls.emplace_back("stopped"); });
    stoppedByFirst.Start([&] { calls.emplace_back("stoppedByFirst"); });
    selfStopping->Start([&] {
        selfStopping->Stop();
        calls.emplace_back("selfStopping");
    });
    ASSERT_TRUE(watch.Start(pair.Near(), kIoRead, [&](unsigned ready) {
        if (ready != kIoRead) {
            calls.emplace_back("watch soon");
            return;
        }
        pair.Drain();
        calls.emplace_back("ready");
        second.CallSoon();
        stopped.CallSoon();
        first.CallSoon();
        watch.CallSoon();
        second.CallSoon();
        stoppedByFirst.CallSoon();
        selfStopping->CallSoon();
        stopped.Stop();
        // Nothing runs before the round is over.
        EXPECT_EQ(calls, std::vector<std::string>{"ready"});
    }));
    pair.Poke();
    ASSERT_TRUE(WaitFor([&] { return calls.size() >= 6; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (std::vector<std::string>{"ready", "second", "first", "watch soon", "selfStopping", "first"}));
    TSoonCall next;
    bool nextCame = false;
    next.Start([&] { nextCame = true; });
    next.CallSoon();
    ASSERT_TRUE(WaitFor([&] { return nextCame; }));
    selfStopping.reset();
}

}  // namespace
}  // namespace ovd
