#pragma once
// Waits of the tests that block in the event loop between their checks. A loop of
// processEvents(flags, ms) spins instead: it returns at once when nothing is pending, and its
// WaitForMoreEvents is dropped, so it keeps a core busy that the other test processes need.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace ovd::test {

// Runs the event loop for ms, handling whatever comes meanwhile.
inline void RunEventsFor(int ms)
{
    QEventLoop slice;
    QTimer::singleShot(ms, &slice, &QEventLoop::quit);
    slice.exec();
}

// Runs the event loop in short slices until done, calling eachTurn before every check; false when
// boundMs passes first.
inline bool RunEventsUntil(int boundMs, const std::function<bool()>& done, const std::function<void()>& eachTurn = {})
{
    constexpr int kSliceMs = 5;
    const QDeadlineTimer deadline(boundMs);
    for (;;) {
        if (eachTurn)
            eachTurn();
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        RunEventsFor(kSliceMs);
    }
}

}  // namespace ovd::test
