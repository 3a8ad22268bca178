// The program's comms timers, which share one Qt timer per thread: each fires once, in order of
// its time, never while stopped or after it is freed, whatever the handlers of others do.

#include "comms/base/CommTimer.h"
#include "platform/EpollReactor.h"
#include "platform/EventWaits.h"
#include "platform/SocketPair.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>
#include <chrono>
#include <map>
#include <unistd.h>

namespace ovd {
namespace {

// Runs the message loop until done.
bool RunUntil(const std::function<bool()>& done, const std::source_location& where = std::source_location::current())
{
    return test::RunEventsUntil(test::kEventBoundMs, done, {}, where);
}

// A case whose order rests on its timers being started within a few milliseconds of each other
// is made again when the process was paused longer than that between two starts, as a loaded
// machine does now and then: this many times at most.
constexpr int kStartAttempts = 5;

TEST(CommTimer, TimersFireOnceInOrderOfTheirTimeAndNeverWhenStoppedOrFreed)
{
    QStringList fired;
    std::vector<std::unique_ptr<ICommTimer>> timers;
    for (const char* name : {"late", "early", "stopped", "freed", "middle"}) {
        timers.push_back(CreateQtCommTimer());
        timers.back()->OnTimer = [&fired, name] { fired << QLatin1String(name); };
    }
    // Each timer started no earlier than the ones due before it: a pause of the process between
    // two starts (a loaded machine) only moves the later ones further back.
    timers[1]->Start(1);
    timers[2]->Start(5);
    timers[3]->Start(5);
    timers[4]->Start(50);
    EXPECT_TRUE(timers[2]->IsActive());
    timers[2]->Stop();
    EXPECT_FALSE(timers[2]->IsActive());
    timers[3].reset();
    // Started again, a timer counts from now.
    timers[4]->Start(10);
    timers[0]->Start(40);
    ASSERT_TRUE(RunUntil([&] { return fired.size() == 3; })) << fired.join(' ').toStdString();
    EXPECT_EQ(fired, (QStringList{"early", "middle", "late"}));
    for (const auto& timer : timers)
        EXPECT_TRUE(!timer || !timer->IsActive());
}

// Timers of one interval wait in one list: stopping the first or one in the middle, or freeing
// the last, leaves the others in order, and a shorter interval started later still goes first.
TEST(CommTimer, TimersOfOneIntervalKeepTheirOrderWhenOthersLeave)
{
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, kStartAttempts) << "never started the timers within 10 ms";
        QStringList fired;
        std::vector<std::unique_ptr<ICommTimer>> timers;
        for (const char* name : {"a", "b", "c", "d", "e", "short"}) {
            timers.push_back(CreateQtCommTimer());
            timers.back()->OnTimer = [&fired, name] { fired << QLatin1String(name); };
        }
        QElapsedTimer starting;
        starting.start();
        for (int i = 0; i < 5; ++i)
            timers[i]->Start(15);
        // Due 14 ms before the others if started right after them.
        timers[5]->Start(1);
        if (starting.elapsed() >= 10)
            continue;
        timers[1]->Stop();
        timers[0]->Stop();
        timers[4].reset();
        // Started again, the first goes to the end of its list.
        timers[2]->Start(15);
        ASSERT_TRUE(RunUntil([&] { return fired.size() == 3; })) << fired.join(' ').toStdString();
        EXPECT_EQ(fired, (QStringList{"short", "d", "c"}));
        return;
    }
}

// A timer started again counts from then, whether it was the last of its list (it stays where it
// is), the first (it goes to the end) or alone in it; stopped after that, it leaves no trace.
TEST(CommTimer, TimersStartedAgainCountFromThenWhereverTheyStoodInTheirList)
{
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, kStartAttempts) << "never started the timers within 8 ms";
        QStringList fired;
        std::map<QString, std::unique_ptr<ICommTimer>> timers;
        for (const char* name : {"p", "q", "r", "alone", "between", "kick", "gone"}) {
            auto& timer = timers[QLatin1String(name)];
            timer = CreateQtCommTimer();
            timer->OnTimer = [&fired, name] { fired << QLatin1String(name); };
        }
        QElapsedTimer starting;
        starting.start();
        for (const char* name : {"p", "q", "r"})
            timers[QLatin1String(name)]->Start(15);
        timers["r"]->Start(15);  // the last: stays last
        timers["p"]->Start(15);  // the first: goes behind r
        timers["alone"]->Start(16);
        timers["between"]->Start(19);
        // Restarted a few ms on, by a handler, "alone" falls due after "between" whenever it runs.
        timers["kick"]->OnTimer = [&] {
            fired << "kick";
            timers["alone"]->Start(16);
            timers["gone"]->Start(7);
            timers["gone"]->Start(7);
            timers["gone"]->Stop();
        };
        // Due 11 ms before "q" if started right after it.
        timers["kick"]->Start(4);
        if (starting.elapsed() >= 8)
            continue;
        ASSERT_TRUE(RunUntil([&] { return fired.size() == 6; })) << fired.join(' ').toStdString();
        EXPECT_EQ(fired, (QStringList{"kick", "q", "r", "p", "between", "alone"}));
        for (const auto& [name, timer] : timers)
            EXPECT_FALSE(timer->IsActive()) << name.toStdString();
        // Whatever entries the restarts left behind, the queue still works.
        timers["gone"]->Start(1);
        ASSERT_TRUE(RunUntil([&] { return fired.size() == 7; }));
        EXPECT_EQ(fired.last(), "gone");
        return;
    }
}

// Timers stopped or started again leave the queue's view of their interval behind until it next
// looks: a timer started later in the same interval, or again in its own, still waits its whole
// interval, even when the Qt timer wakes at the time the one before would have been due.
TEST(CommTimer, ATimerNeverFiresBeforeItsTimeWhateverOthersOfItsIntervalLeftBehind)
{
    struct TCase {
        const char* Name;
        std::function<void(ICommTimer& before, ICommTimer& timer)> StartLater;
    };
    const TCase cases[] = {
        {"after one stopped", [](ICommTimer&, ICommTimer& timer) { timer.Start(20); }},
        {"behind one still running", [](ICommTimer& before, ICommTimer& timer) {
             before.Start(20);
             timer.Start(20);
             before.Stop();
         }},
        {"again, alone", [](ICommTimer&, ICommTimer& timer) {
             timer.Start(20);
             timer.Start(20);
         }},
    };
    for (const TCase& c : cases) {
        // Keeps the queue running while the timers of the interval come and go.
        auto keeper = CreateQtCommTimer();
        keeper->Start(10000);
        auto before = CreateQtCommTimer();
        auto timer = CreateQtCommTimer();
        QElapsedTimer sinceStart;
        qint64 waitedMs = -1;
        timer->OnTimer = [&] { waitedMs = sinceStart.elapsed(); };
        before->Start(20);
        before->Stop();
        // From outside the queue's own round, so that the Qt timer stays set for the stopped one.
        QObject context;
        QTimer::singleShot(8, &context, [&] {
            sinceStart.start();
            c.StartLater(*before, *timer);
        });
        ASSERT_TRUE(RunUntil([&] { return waitedMs >= 0; })) << c.Name;
        EXPECT_GE(waitedMs, 20) << c.Name;
    }
}

TEST(CommTimer, AHandlerMayFreeOrRestartTimersDueWithIt)
{
    QStringList fired;
    auto first = CreateQtCommTimer();
    auto second = CreateQtCommTimer();
    // Whichever fires first frees the other; a handler restarting its own timer with no interval
    // is not run again in the same round.
    first->OnTimer = [&] {
        fired << "first";
        second.reset();
        if (fired.size() < 3)
            first->Start(0);
    };
    second->OnTimer = [&] {
        fired << "second";
        first.reset();
    };
    first->Start(0);
    second->Start(0);
    ASSERT_TRUE(RunUntil([&] { return fired.size() == 3 || (!first && !second); }));
    ASSERT_TRUE(RunUntil([&] { return !first || !first->IsActive(); }));
    EXPECT_EQ(fired, (QStringList{"first", "first", "first"}));
    // A timer freed inside its own handler.
    auto self = CreateQtCommTimer();
    self->OnTimer = [&] { self.reset(); };
    self->Start(1);
    EXPECT_TRUE(RunUntil([&] { return !self; }));
}

TEST(CommTimer, ACoarseTimerFallsDueOnTheNextTickOfAGridOfATwentiethOfItsInterval)
{
    constexpr qint64 kMs = 1000000;
    struct TCase {
        int IntervalMs;
        qint64 DueNs;
        int GridMs;
        qint64 CoarseNs;
    };
    const TCase cases[] = {
        {39, 1234567, 0, 1234567},                       // too short: precise
        {40, 1234567, 2, 2 * kMs},
        {200, 100 * kMs + 1, 10, 110 * kMs},             // never early
        {200, 110 * kMs, 10, 110 * kMs},                 // on a tick: stays
        {1999, 12301 * kMs, 50, 12350 * kMs},
        {2000, 12349 * kMs, 100, 12400 * kMs},
        {3600000, 86400001 * kMs, 100, 86400100 * kMs},  // never coarser than 100 ms
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.IntervalMs);
        EXPECT_EQ(CoarseGridMs(c.IntervalMs), c.GridMs);
        EXPECT_EQ(CoarseDueNs(c.DueNs, c.IntervalMs), c.CoarseNs);
    }
}

// Two coarse timers started in one tick fall due together, and a precise one of the same interval
// started between them keeps its own time: it fires before both or after both.
TEST(CommTimer, CoarseTimersOfOneTickFireTogetherAndPreciseOnesKeepTheirTime)
{
    constexpr int kIntervalMs = 200;
    constexpr qint64 kTickNs = 10 * 1000000;
    const auto now = [] {
        return static_cast<qint64>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count());
    };
    const auto phase = [&] { return now() % kTickNs; };
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, kStartAttempts) << "never started both coarse timers in one tick";
        // Early in a tick, so that both coarse timers round up to the same one.
        ASSERT_TRUE(RunUntil([&] { return phase() < kTickNs / 10; }));
        QStringList fired;
        auto first = CreateQtCommTimer();
        auto precise = CreateQtCommTimer();
        auto second = CreateQtCommTimer();
        first->SetCoarse(true);
        second->SetCoarse(true);
        first->OnTimer = [&] { fired << "first"; };
        precise->OnTimer = [&] { fired << "precise"; };
        second->OnTimer = [&] { fired << "second"; };
        const qint64 tick = now() / kTickNs;
        first->Start(kIntervalMs);
        precise->Start(kIntervalMs);
        second->Start(kIntervalMs);
        // A pause of the process between the starts may have crossed into another tick.
        if (now() / kTickNs != tick)
            continue;
        ASSERT_TRUE(RunUntil([&] { return fired.size() == 3; })) << fired.join(' ').toStdString();
        EXPECT_TRUE(fired == (QStringList{"precise", "first", "second"})
                    || fired == (QStringList{"first", "second", "precise"}))
            << fired.join(' ').toStdString();
        return;
    }
}

// A reply that comes in while the thread is held up elsewhere, past the time its timer falls due,
// is read before the timer fires: on a busy machine a reply that came in time is no time-out.
TEST(CommTimer, InputThatCameInBeforeATimerFiresIsReadFirst)
{
    test::TSocketPair other;
    test::TSocketPair line;
    QStringList heard;
    auto reply = CreateQtCommTimer();
    reply->OnTimer = [&] { heard << "time-out"; };
    TEpollWatch lineWatch;
    ASSERT_TRUE(lineWatch.Start(line.Near(), kIoRead, [&](unsigned) {
        line.Drain();
        heard << "reply";
        reply->Stop();
    }));
    // The thread is busy with another line when the request goes out and its reply comes in:
    // the timer is due before the thread gets back to the event loop.
    TEpollWatch otherWatch;
    ASSERT_TRUE(otherWatch.Start(other.Near(), kIoRead, [&](unsigned) {
        other.Drain();
        reply->Start(0);
        line.Poke();
    }));
    other.Poke();
    ASSERT_TRUE(RunUntil([&] { return heard.contains("reply"); })) << heard.join(' ').toStdString();
    EXPECT_EQ(heard, QStringList{"reply"});
    EXPECT_FALSE(reply->IsActive());
}

}  // namespace
}  // namespace ovd
