/*
 * Builds a clock that reads the system's monotonic time afresh on each call.
 */
#include "app/instance/GuardianProcess.h"

#include <QElapsedTimer>

namespace ovd {

TMonotonicClock SystemMonotonicClock()
{
    return [] {
        QElapsedTimer timer;
        timer.start();
        return static_cast<std::int64_t>(timer.msecsSinceReference());
    };
}

}  // namespace ovd
