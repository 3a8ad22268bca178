#pragma once
// Waits of the tests that block in the event loop between their checks. A loop of
// processEvents(flags, ms) spins instead: it returns at once when nothing is pending, and its
// WaitForMoreEvents is dropped, so it keeps a core busy that the other test processes need.

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <functional>
#include <source_location>

namespace ovd::test {

// The bound of a wait for something the program or a peer does at its own pace. It ends only a
// wait that fails: a busy shared machine (load 40 on 8 cores) runs a test process at a fifth of an
// idle machine's pace or slower, and the sanitizers slow it several times more. It stays below a
// case's time limit, so that a wait that gives up says so before the case is killed.
#ifdef __SANITIZE_ADDRESS__
inline constexpr int kEventBoundMs = 100000;
#else
inline constexpr int kEventBoundMs = 60000;
#endif

// Says on the case's output which wait gave up and after how long: the assertion that follows it
// can only say that its condition was false.
inline void ReportWaitGivenUp(qint64 waitedMs, const std::source_location& where, const char* what = nullptr)
{
    std::fprintf(stderr, "%s:%u: a wait gave up after %.1f s without %s\n", where.file_name(),
                 static_cast<unsigned>(where.line()), static_cast<double>(waitedMs) / 1000.0,
                 what && *what ? what : "its condition");
    std::fflush(stderr);
}

// Runs the event loop for ms, handling whatever comes meanwhile.
inline void RunEventsFor(int ms)
{
    QEventLoop slice;
    QTimer::singleShot(ms, &slice, &QEventLoop::quit);
    slice.exec();
}

// How long the event loop runs between two checks of a wait: a short slice, or three times what the
// last check took. A check that queries the database costs a loaded machine tens of milliseconds;
// made every few milliseconds it would leave the program and the simulator on this thread a small
// part of the time, and the wait would grow with the load many times over.
inline int EventSliceAfterCheck(qint64 checkMs)
{
    constexpr int kSliceMs = 5;
    constexpr qint64 kLongestSliceMs = 1000;
    return static_cast<int>(std::clamp<qint64>(3 * checkMs, kSliceMs, kLongestSliceMs));
}

// Runs the event loop in short slices until done, calling eachTurn before every check; false, said
// on the output with where the wait was made, when stallBoundMs passes without progress moving.
// For work whose length grows with the machine's load (a log read in many sessions, a storm of
// events): a loaded machine only makes the wait longer, and a stalled one still gives up.
inline bool RunEventsWhileAdvancing(int stallBoundMs, const std::function<std::size_t()>& progress,
                                    const std::function<bool()>& done, const std::function<void()>& eachTurn = {},
                                    const std::source_location& where = std::source_location::current())
{
    QElapsedTimer waited;
    waited.start();
    QDeadlineTimer deadline(stallBoundMs);
    std::size_t seen = progress();
    QElapsedTimer check;
    for (;;) {
        check.start();
        if (eachTurn)
            eachTurn();
        if (done())
            return true;
        if (const std::size_t now = progress(); now != seen) {
            seen = now;
            deadline.setRemainingTime(stallBoundMs);
        }
        if (deadline.hasExpired()) {
            ReportWaitGivenUp(waited.elapsed(), where);
            return false;
        }
        RunEventsFor(EventSliceAfterCheck(check.elapsed()));
    }
}

// Processor time, in tenths of a second, that the process's threads other than the calling one
// have used: progress of work the program does on its own threads (a database query) that shows
// nothing until it is done. A stalled program uses next to none of it.
inline std::size_t OtherThreadsCpuTenths()
{
    timespec process{};
    timespec thread{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
    const long long ms = (process.tv_sec - thread.tv_sec) * 1000LL + (process.tv_nsec - thread.tv_nsec) / 1000000;
    return static_cast<std::size_t>(std::max(ms, 0LL) / 100);
}

// The same within a fixed bound.
inline bool RunEventsUntil(int boundMs, const std::function<bool()>& done, const std::function<void()>& eachTurn = {},
                           const std::source_location& where = std::source_location::current())
{
    return RunEventsWhileAdvancing(boundMs, [] { return std::size_t{0}; }, done, eachTurn, where);
}

}  // namespace ovd::test
