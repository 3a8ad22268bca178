/*
 * Turns the voltages of a disconnect cycle into points and puts them on the lines of a chart.
 * LvdCycleOf only computes and touches no control; DrawLvdCycle replaces all points of each line,
 * so nothing of an earlier cycle remains.
 */
#include "app/pages/LvdCycle.h"

#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

// Room above the highest voltage the system may run at.
constexpr double kVoltageHeadroom = 1.15;

}  // namespace

TLvdCycle LvdCycleOf(double floatVoltage, double disconnectVoltage, double reconnectVoltage, double maxSystemVoltage)
{
    // The maximum system voltage is not checked here, because it has a fallback below.
    for (double value : {floatVoltage, disconnectVoltage, reconnectVoltage})
        if (!std::isfinite(value))
            return {};
    TLvdCycle cycle;
    // With 54, 43 and 50 volts and a maximum of 0, the highest is 54 and the axis ends at 1.15 *
    // 54 = 62.1.
    const double highest = std::isfinite(maxSystemVoltage) && maxSystemVoltage > 0
                               ? maxSystemVoltage
                               : std::max({floatVoltage, disconnectVoltage, reconnectVoltage});
    cycle.AxisMaximum = kVoltageHeadroom * highest;
    cycle.Valid = true;
    // The last two points share one time, which draws the drop to zero as a vertical line.
    cycle.Fall = {{0, floatVoltage}, {kLvdAcFailTime, floatVoltage}, {kLvdDisconnectTime, disconnectVoltage},
                  {kLvdDisconnectTime, 0}};
    cycle.Reconnected = {{kLvdReconnectTime, 0}, {kLvdReconnectTime, floatVoltage}, {kLvdTimeAxisEnd, floatVoltage}};
    cycle.DisconnectLine = {{0, disconnectVoltage}, {kLvdDisconnectTime, disconnectVoltage}};
    cycle.ReconnectLine = {{0, reconnectVoltage}, {kLvdReconnectTime, reconnectVoltage}};
    cycle.ACFail = {{kLvdAcFailTime, floatVoltage}, {kLvdAcFailTime, 0}};
    return cycle;
}

void DrawLvdCycle(const TLvdCycle& cycle, const TLvdChartLines& lines)
{
    if (cycle.Valid && cycle.AxisMaximum > 0)
        lines.VoltageAxis->setRange(0, cycle.AxisMaximum);
    lines.Fall->replace(cycle.Fall);
    lines.Reconnected->replace(cycle.Reconnected);
    lines.DisconnectLine->replace(cycle.DisconnectLine);
    lines.ReconnectLine->replace(cycle.ReconnectLine);
    lines.ACFail->replace(cycle.ACFail);
}

}  // namespace ovd
