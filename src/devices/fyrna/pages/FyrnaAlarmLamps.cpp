/*
 * Reads the three alarm states from the device's alarm list and turns them into lamp colours,
 * greying an unacknowledged lamp during the dark half of the flash.
 */
#include "devices/fyrna/pages/FyrnaAlarmLamps.h"

#include "alarms/RpsAlarmList.h"
#include "devices/framework/Rps.h"

namespace ovd {
namespace {

constexpr std::uint8_t kUnacknowledgedMajor = 5;
constexpr std::uint8_t kUnacknowledgedMinor = 4;
// Above it an alarm is unacknowledged.
constexpr std::uint8_t kHighestAcknowledged = 3;

const QColor kLampRed(0xFF, 0x00, 0x00);
const QColor kLampYellow(0xFF, 0xFF, 0x00);
const QColor kLampGrey(0x80, 0x80, 0x80);

}  // namespace

std::optional<TRpsAlarmStates> FyrnaAlarmStatesOf(TRps& rps)
{
    const TRpsAlarmList* list = rps.GetRpsAlarmList();
    if (!list)
        return std::nullopt;
    // Taken in one go as plain values, so the lamps can be worked out without the device.
    return TRpsAlarmStates{
        .Overall = list->GetAlarmState(), .Major = list->GetMajorAlarmState(), .Minor = list->GetMinorAlarmState()};
}

TFyrnaLamps FyrnaAlarmLamps(const TRpsAlarmStates& states, bool dark)
{
    TFyrnaLamps lamps;
    lamps.Flashing = states.Overall > kHighestAcknowledged;
    const bool off = lamps.Flashing && dark;
    // With Major 5 and Minor 1 the dark phase greys the urgent lamp and leaves the other yellow;
    // Major 2 stays red.
    const bool urgentLit = states.Major != 0 && !(off && states.Major == kUnacknowledgedMajor);
    const bool nonUrgentLit = states.Minor != 0 && !(off && states.Minor == kUnacknowledgedMinor);
    lamps.Urgent = urgentLit ? kLampRed : kLampGrey;
    lamps.NonUrgent = nonUrgentLit ? kLampYellow : kLampGrey;
    return lamps;
}

}  // namespace ovd
