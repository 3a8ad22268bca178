#pragma once
// Where a device's polling machine stands; values 4 to 7 also name the kind of a poll session.

#include <cstdint>

namespace ovd {

enum TOvdMetaState : std::uint8_t {
    msDisabled,
    msEnabling,
    msReenabling,
    msIdle,
    msAlarmPoll,
    msCommandPoll,
    msDataPoll,
    msDataPollWithoutBckgndCmds,
    msStopping,
};

// The value's name, as diagnostics show it.
const char* MetaStateName(TOvdMetaState state);

// Raising a poll type takes the larger of the two.
inline TOvdMetaState RaisePollType(TOvdMetaState a, TOvdMetaState b)
{
    return a > b ? a : b;
}

}  // namespace ovd
