/*
 * Turns each reported process state into an event-log state id through one table and writes an
 * event per change, with the Jarol variant replacing a single state before it falls back to the
 * same table.
 */
#include "devices/ryndo/common/RyndoControlLogger.h"

#include "core/DateTime.h"
#include "devices/framework/DeviceEventLog.h"

#include <array>

namespace ovd {
namespace {

// Event-log state ids by process state 0..12.
constexpr std::array<std::uint8_t, 13> kEventStates{0, 5, 4, 6, 12, 8, 9, 2, 1, 7, 11, 2, 5};
constexpr std::uint8_t kStarting = 8;
constexpr std::uint8_t kStopping = 9;
constexpr std::uint8_t kLostControl = 18;
constexpr std::uint8_t kInactive = 2;

}  // namespace

std::uint8_t TGelvoControlLogger::EventStateFor(std::uint8_t state) const
{
    return state < kEventStates.size() ? kEventStates[state] : 0;
}

std::uint8_t TJarolControlLogger::EventStateFor(std::uint8_t state) const
{
    return state == kLostControl ? kInactive : TGelvoControlLogger::EventStateFor(state);
}

void TGelvoControlLogger::UpdateState(std::uint8_t state)
{
    if (state == State)
        return;
    // Stored before the filter below, so an unwritten state still separates two written ones:
    // states 1, 5, 1 give ids 5, 8, 5, and 5 is written twice.
    State = state;
    const std::uint8_t eventState = EventStateFor(state);
    if (eventState == 0 || eventState == kStarting || eventState == kStopping)
        return;
    GetDeviceEventLog().LogControlFunction(RpsId, eventState, true, -1, Description, 0, NowDateTime());
}

}  // namespace ovd
