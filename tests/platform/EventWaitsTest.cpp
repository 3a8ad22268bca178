// The tests' waits in the event loop.

#include "EventWaits.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

void Busy(int ms)
{
    QElapsedTimer spent;
    spent.start();
    while (spent.elapsed() < ms) {
    }
}

// A check that costs time (a query of the database) leaves the event loop most of the time: the
// work waited for, events handled one after another as a simulator's answers are, is not starved.
TEST(EventWaits, ACostlyCheckLeavesTheEventLoopMostOfTheTime)
{
    constexpr int kEvents = 200;
    int handled = 0;
    QObject context;
    std::function<void()> step = [&] {
        Busy(1);
        if (++handled < kEvents)
            QTimer::singleShot(0, &context, step);
    };
    QTimer::singleShot(0, &context, step);
    int checks = 0;
    ASSERT_TRUE(RunEventsUntil(kEventBoundMs, [&] {
        ++checks;
        Busy(20);
        return handled == kEvents;
    }));
    // Checked after every few events, the wait would take 40 checks or more: ten times the events' time.
    EXPECT_LT(checks, 20);
}

}  // namespace
}  // namespace ovd::test
