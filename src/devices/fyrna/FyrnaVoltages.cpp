/*
 * Reports the rectifiers' current, power, utilisation and capacity, preferring the controller's
 * own figures and otherwise working them out. MibSpecAvailable fills the object array that the
 * getters read, and a null power or utilisation pointer sends a getter to the calculation. That
 * takes the currents from the load and batteries elements, which are held by reference and so must
 * outlive this one, and the voltage from the array.
 */
#include "devices/fyrna/FyrnaVoltages.h"

#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaLoad.h"
#include "mib/MibObject.h"

#include <cmath>

namespace ovd {
namespace {

using enum TFyrnaObjectKind;

// The release from which the controller reports its rectifiers' power and utilisation.
constexpr int kRelease3 = 2;

// In the order of TFyrnaVoltages::TObject.
const std::array<TFyrnaObjectRow, TFyrnaVoltages::voCount> kVoltageObjects{{
    {.Name = "csv-Max-Voltage", .Kind = Editable},
    {.Name = "csv-Min-Voltage", .Kind = Editable},
    {.Name = "csv-Float-Voltage", .Kind = Editable},
    {.Name = "rana-System-Voltage", .Kind = RealTime2},
    {.Name = "riv-Value", .Kind = RealTime2, .Cell = 5},
    {.Name = "riv-Value", .Kind = RealTime2, .Cell = 7, .FromRelease = kRelease3},
    {.Name = "riv-Value", .Kind = RealTime2, .Cell = 8, .FromRelease = kRelease3},
}};

constexpr float kKilo = 1000;
constexpr float kPercent = 100;

}  // namespace

float FiniteValue(const TMibObject* obj)
{
    if (!obj || !obj->GetValueIsSet())
        return 0;
    const float value = obj->GetRealValue();
    return std::isfinite(value) ? value : 0;
}

TFyrnaVoltages::TFyrnaVoltages(IFyrnaDevice& device, const TFyrnaLoad& load, const TFyrnaBatteries& batteries)
    : TFyrnaElement(device), FLoad(load), FBatteries(batteries)
{
}

void TFyrnaVoltages::MibSpecAvailable()
{
    // Rows and slots are matched by position, so a new row needs its TObject value at the same
    // place.
    BindObjects(kVoltageObjects, Objects);
}

float TFyrnaVoltages::GetSystemVoltage() const
{
    return FiniteValue(Objects[voSystemVoltage]);
}

float TFyrnaVoltages::GetRectifierCurrent() const
{
    // Each part is filtered on its own, so a missing battery reading still leaves the load
    // current.
    return FiniteValue(FLoad.LoadCurrent) + FiniteValue(FBatteries.Object(TFyrnaBatteries::boBatteryCurrent));
}

float TFyrnaVoltages::GetRectifierPower() const
{
    if (const TMibObject* power = Objects[voRectifierPower])
        return power->GetRealValue();
    return GetRectifierCurrent() * GetSystemVoltage() / kKilo;
}

float TFyrnaVoltages::GetRectifierUtilisation() const
{
    if (const TMibObject* utilisation = Objects[voRectifierUtilisation])
        return utilisation->GetRealValue();
    const float capacity = Device().GetTotalPowerLimit() / kKilo;
    const float power = GetRectifierCurrent() * GetSystemVoltage() / kKilo;
    // For example 100 A at 54 V is 5.4 kW, and against a limit of 10.8 kW that gives 50. The test
    // for 0 avoids the division when no limit is known.
    return capacity != 0 && power != 0 ? power / capacity * kPercent : 0;
}

float TFyrnaVoltages::GetRectifierCapacity() const
{
    const TMibObject* power = Objects[voRectifierPower];
    const TMibObject* utilisation = Objects[voRectifierUtilisation];
    if (power && utilisation) {
        const float percent = utilisation->GetRealValue();
        // 6 kW reported at 40 percent means a capacity of 15 kW. At 1 percent or less the quotient
        // is not used and the sum of the power limits answers instead.
        if (!std::isnan(percent) && percent > 1)
            return power->GetRealValue() / percent * kPercent;
    }
    return Device().GetTotalPowerLimit() / kKilo;
}

}  // namespace ovd
