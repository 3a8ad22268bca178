#pragma once
// The data-log row of a Mini plant whose elements carry the family's names: AC voltage, bus
// voltage, load current, battery current and temperature, capacity remaining (none of these
// devices reports it), discharge condition and a temperature; NaN where the device gives none.

#include "devices/mini/MiniRps.h"

#include <array>
#include <limits>

namespace ovd {

template <class TModel>
std::array<float, 8> MiniDataLogRow(const TModel& rps, float acVoltage, const TMibObject* temperature)
{
    const auto* b = rps.Batteries.get();
    return {
        acVoltage,
        LoggedRealValue(rps.Voltages ? rps.Voltages->BusVoltage : nullptr),
        LoggedRealValue(rps.Load ? rps.Load->LoadCurrent : nullptr),
        LoggedRealValue(b ? b->BatteryCurrent : nullptr),
        LoggedRealValue(b ? b->BatteryTemperature : nullptr),
        std::numeric_limits<float>::quiet_NaN(),
        LoggedRealValue(b ? b->DischargeCondition : nullptr),
        LoggedRealValue(temperature),
    };
}

}  // namespace ovd
