/*
 * Looks up the Guardian's state texts and colours and converts between time-out positions and
 * minutes. Both tables are constant and indexed by position, so their order carries the meaning.
 */
#include "app/instance/GuardianStates.h"

#include <algorithm>
#include <array>

namespace ovd {

namespace {

constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kMaroon = 0x800000;
constexpr std::uint32_t kLime = 0x00FF00;
constexpr std::uint32_t kPurple = 0x800080;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Indexed by TGuardianState, so the rows must stay in the order of the enum; std::array fixes
// their number but cannot notice two rows swapped.
constexpr std::array<TStateDescription, kGuardianStateCount> kStates = {{
    {"Guardian Started", "Guardian - Started", kBlue, kBlack},
    {"Guardian Shutdown", "Guardian - Shutdown", kBlue, kBlack},
    {"Launching", "Application - Launching", kBlue, kBlack},
    {"Launched", "Application - Launched", kBlue, kBlack},
    {"Launch Failed", "Application - Launch Failed", kRed, kWhite},
    {"Already Running", "Application - Already Running", kRed, kWhite},
    {"Not Responding", "Ovidane - Not Responding", kMaroon, kWhite},
    {"Starting", "Ovidane - Starting", kBlue, kBlack},
    {"Started", "Ovidane - Started", kBlue, kBlack},
    {"Running", "Ovidane - Running", kLime, kBlack},
    {"Shutdown", "Ovidane - Shutdown by User", kLime, kBlack},
    {"Terminating", "Application - Terminating", kPurple, kWhite},
    {"Terminated", "Application - Terminated", kPurple, kWhite},
    {"Termination Failed", "Application - Termination Failed", kRed, kWhite},
}};

constexpr std::array<int, kTimeoutPositions> kTimeoutMinutes = {1, 2, 3, 5, 10, 15, 20, 30};

}  // namespace

const TStateDescription& GuardianStateDescription(int state)
{
    // at() throws std::out_of_range for a number outside the enum instead of reading past the
    // table.
    return kStates.at(static_cast<std::size_t>(state));
}

int GuardianTimeoutMinutes(int position)
{
    return kTimeoutMinutes.at(static_cast<std::size_t>(std::clamp(position, 0, kTimeoutPositions - 1)));
}

int GuardianTimeoutPosition(int minutes)
{
    // The table ascends, so the first entry that is large enough is also the nearest one above: 4
    // minutes gives position 3, which stands for 5.
    for (int position = 0; position < kTimeoutPositions; ++position) {
        if (kTimeoutMinutes[static_cast<std::size_t>(position)] >= minutes)
            return position;
    }
    return kTimeoutPositions - 1;
}

}  // namespace ovd
