/*
 * Gives the shared pages one view of four unrelated device classes, and turns their readings into
 * text and estimates. The RyndoPagePartsOf overloads gather the element pointers, and the
 * remaining functions are free of state, working only on the object or numbers they are given. A
 * reading that is missing, or a number that cannot be used, comes back as a text or an empty
 * result.
 */
#include "devices/ryndo/pages/RyndoPageParts.h"

#include "core/VexUtils.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/jarol/JarolMeasurements.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "devices/ryndo/kemba/KembaRps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ovd {
namespace {

constexpr double kShuntFraction = 0.03 * 0.05;
constexpr double kLeastDischargeCurrent = 5.0;
constexpr double kSecondsPerHour = 3600.0;

// The devices are matched by member name alone, so each must keep these eight names. Their element
// classes have to be complete here for the pointers to convert to the shared classes.
template <class TDevice>
TRyndoPageParts PartsOf(const TDevice& device)
{
    return {.Voltages = device.Voltages,
            .Batteries = device.Batteries,
            .Equalise = device.Equalise,
            .BatteryTest = device.BatteryTest,
            .FastCharge = device.FastCharge,
            .TC = device.TC,
            .BCL = device.BCL,
            .AVC = device.AVC};
}

}  // namespace

TRyndoPageParts RyndoPagePartsOf(const TGelvo& device)
{
    return PartsOf(device);
}

TRyndoPageParts RyndoPagePartsOf(const THesta& device)
{
    return PartsOf(device);
}

TRyndoPageParts RyndoPagePartsOf(const TKemba& device)
{
    return PartsOf(device);
}

TRyndoPageParts RyndoPagePartsOf(const TJarol& device)
{
    return PartsOf(device);
}

QString RyndoObjectText(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? obj->GetValueAsString() : NotAvailableText();
}

double RyndoNumericValue(const TMibObject& obj)
{
    // An integer item without decimals holds no real.
    const TMibObjectSpec* spec = obj.GetSpec();
    // An object without a spec is read as a real, as is an integer item scaled with decimals.
    const bool integer = spec && spec->GetSysType() == TSysType::stInteger && !spec->IsScaledInteger();
    return integer ? obj.GetIntegerValue() : obj.GetRealValue();
}

bool HestaBatteryDischarging(double current, int shuntRating)
{
    // A rating of 2000 gives 3 A, so the 5 A floor applies; a rating of 5000 gives 7.5 A.
    // Discharge is negative, and a current exactly at the threshold counts.
    const double threshold = std::max(shuntRating * kShuntFraction, kLeastDischargeCurrent);
    return std::isfinite(current) && current <= -threshold;
}

std::optional<QString> BatteryTimeRemaining(int capacity, double ahDischarged, double current, int correctionPercent)
{
    // Nothing here raises: every way the division can fail is checked for.
    if (!std::isfinite(current) || current == 0.0 || !std::isfinite(ahDischarged))
        return std::nullopt;
    const double remaining = capacity - ahDischarged;
    // A battery past its capacity has nothing left; the size of the overdraw is no time to run.
    if (remaining <= 0.0)
        return FormatHoursMinutes(0);
    // The sign of the current is dropped. With capacity 100, 20 Ah discharged, -10 A and a
    // correction of 20, 8 hours become 6.4, which is 23040 seconds.
    double hours = std::fabs(remaining / current);
    if (correctionPercent > 0 && correctionPercent < 100)
        hours = hours * (100 - correctionPercent) / 100.0;
    const double seconds = std::trunc(hours * kSecondsPerHour);
    // The range is tested before the cast, because converting a double too large for the integer
    // type is undefined.
    if (!std::isfinite(seconds) || seconds > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return FormatHoursMinutes(static_cast<std::uint32_t>(seconds));
}

}  // namespace ovd
