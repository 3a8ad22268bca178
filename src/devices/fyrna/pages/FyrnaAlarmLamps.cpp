#include "devices/fyrna/pages/FyrnaAlarmLamps.h"

namespace ovd {
namespace {

constexpr std::uint8_t kUnacknowledgedMajor = 5;
constexpr std::uint8_t kUnacknowledgedMinor = 4;
// Above it an alarm is unacknowledged.
constexpr std::uint8_t kHighestAcknowledged = 3;

const QColor kLampRed(0xFF, 0x00, 0x00);
const QColor kLampYellow(0xFF, 0xFF, 0x00);
const QColor kLampGrey(0x80, 0x80, 0x80);

IFyrnaAlarmStates*& Registered()
{
    static IFyrnaAlarmStates* states = nullptr;
    return states;
}

}  // namespace

IFyrnaAlarmStates* SetFyrnaAlarmStates(IFyrnaAlarmStates* states)
{
    IFyrnaAlarmStates* previous = Registered();
    Registered() = states;
    return previous;
}

std::optional<TRpsAlarmStates> FyrnaAlarmStatesOf(TRps& rps)
{
    IFyrnaAlarmStates* states = Registered();
    return states ? states->AlarmStatesOf(rps) : std::nullopt;
}

TFyrnaLamps FyrnaAlarmLamps(const TRpsAlarmStates& states, bool dark)
{
    TFyrnaLamps lamps;
    lamps.Flashing = states.Overall > kHighestAcknowledged;
    const bool off = lamps.Flashing && dark;
    const bool urgentLit = states.Major != 0 && !(off && states.Major == kUnacknowledgedMajor);
    const bool nonUrgentLit = states.Minor != 0 && !(off && states.Minor == kUnacknowledgedMinor);
    lamps.Urgent = urgentLit ? kLampRed : kLampGrey;
    lamps.NonUrgent = nonUrgentLit ? kLampYellow : kLampGrey;
    return lamps;
}

}  // namespace ovd
