#include "app/pages/LvdCycle.h"

#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

constexpr double kAcFailTime = 10;
constexpr double kDisconnectTime = 35;
constexpr double kReconnectTime = 60;
// Room above the highest voltage the system may run at.
constexpr double kVoltageHeadroom = 1.15;

}  // namespace

TLvdCycle LvdCycleOf(double floatVoltage, double disconnectVoltage, double reconnectVoltage, double maxSystemVoltage)
{
    for (double value : {floatVoltage, disconnectVoltage, reconnectVoltage})
        if (!std::isfinite(value))
            return {};
    TLvdCycle cycle;
    const double highest = std::isfinite(maxSystemVoltage) && maxSystemVoltage > 0
                               ? maxSystemVoltage
                               : std::max({floatVoltage, disconnectVoltage, reconnectVoltage});
    cycle.AxisMaximum = kVoltageHeadroom * highest;
    cycle.Valid = true;
    cycle.Fall = {{0, floatVoltage}, {kAcFailTime, floatVoltage}, {kDisconnectTime, disconnectVoltage},
                  {kDisconnectTime, 0}};
    cycle.Reconnected = {{kReconnectTime, 0}, {kReconnectTime, floatVoltage}, {kLvdTimeAxisEnd, floatVoltage}};
    cycle.DisconnectLine = {{0, disconnectVoltage}, {kDisconnectTime, disconnectVoltage}};
    cycle.ReconnectLine = {{0, reconnectVoltage}, {kReconnectTime, reconnectVoltage}};
    cycle.ACFail = {{kAcFailTime, floatVoltage}, {kAcFailTime, 0}};
    return cycle;
}

}  // namespace ovd
