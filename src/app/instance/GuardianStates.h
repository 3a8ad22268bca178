#pragma once
// What the Guardian shows and logs for each of its states, and its time-out choices.

#include <QString>
#include <cstdint>

namespace ovd {

enum TGuardianState {
    gsGuardianStarted,
    gsGuardianShutdown,
    gsLaunching,
    gsLaunched,
    gsLaunchFailed,
    gsAlreadyRunning,
    gsNotResponding,
    gsStarting,
    gsStarted,
    gsRunning,
    gsShutdownByUser,
    gsTerminating,
    gsTerminated,
    gsTerminationFailed,
};
constexpr int kGuardianStateCount = gsTerminationFailed + 1;

// Colours as 0xRRGGBB.
struct TStateDescription {
    const char* Caption;  // the state label
    const char* Hint;  // the tray hint and the log line
    std::uint32_t Back;
    std::uint32_t Font;
};

const TStateDescription& GuardianStateDescription(int state);

constexpr int kTimeoutPositions = 8;
// Minutes of a trackbar position (0..7).
int GuardianTimeoutMinutes(int position);
// The first position whose minutes are at least the given ones; the last when none is.
int GuardianTimeoutPosition(int minutes);

}  // namespace ovd
