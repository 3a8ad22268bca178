/*
 * Holds the settings of the float voltage's temperature compensation and computes the voltage
 * shift for a given temperature. MibSpecAvailable creates the settings and hands borrowed pointers
 * to the base class, RpsRegistered then gives the slope its range, and DestroyMibObjects undoes
 * this in reverse. The limits and the compensation are computed afresh from the current settings
 * at each call.
 */
#include "devices/lisko/LiskoTemperatureCompensation.h"

#include "core/TemperatureScale.h"
#include "mib/FreeRangingEditableMibObject.h"

namespace ovd {
namespace {

// The slope's range by system voltage; a 24 V controller's reaches a positive slope.
constexpr double kMinSlope24V = -96.0;
constexpr double kMaxSlope24V = 12.0;
constexpr double kMinSlope48V = -192.0;
constexpr double kMaxSlope48V = -24.0;

// A setting that is missing or unread counts as 0: without a slope the compensation is 0, and
// without a reference the limits are -10 and 10.
float RealOf(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? obj->GetRealValue() : 0.0f;
}

}  // namespace

TLiskoTemperatureCompensation::~TLiskoTemperatureCompensation()
{
    DestroyMibObjects();
}

QString TLiskoTemperatureCompensation::GetProcessName() const
{
    return QStringLiteral("Temperature Compensation");
}

void TLiskoTemperatureCompensation::MibSpecAvailable()
{
    Enable = NewEditableObject(QStringLiteral("ctc-Temperature-Compensation"));
    // A borrowed pointer to the object Enable owns; teardown must null it as well.
    EnableObject = Enable.get();
    Slope = NewRangedObject(QStringLiteral("ctc-Slope"));
    ReferenceTemperature = NewEditableObject(QStringLiteral("ctc-Reference-Temperature"));
    AlarmTracking = NewEditableObject(QStringLiteral("ctc-Alarm-Tracking"));
    ConditionalObjects.Add(Slope.get());
    ConditionalObjects.Add(ReferenceTemperature.get());
    ConditionalObjects.Add(AlarmTracking.get());
    // Called last, so that the base class finds EnableObject and ConditionalObjects already
    // filled.
    TLiskoControlElement::MibSpecAvailable();
}

void TLiskoTemperatureCompensation::RpsRegistered()
{
    TLiskoControlElement::RpsRegistered();
    // Anything other than a 48 V system takes the 24 V range.
    if (Device.GetSystemVoltage() == sv48VSystem)
        SetRange(Slope.get(), kMinSlope48V, kMaxSlope48V);
    else
        SetRange(Slope.get(), kMinSlope24V, kMaxSlope24V);
}

void TLiskoTemperatureCompensation::DestroyMibObjects()
{
    // The base class goes first, while the objects it was given pointers to still exist.
    TLiskoControlElement::DestroyMibObjects();
    EnableObject = nullptr;
    Enable.reset();
    Slope.reset();
    ReferenceTemperature.reset();
    AlarmTracking.reset();
}

float TLiskoTemperatureCompensation::Reference() const
{
    return RealOf(ReferenceTemperature.get());
}

float TLiskoTemperatureCompensation::TMax() const
{
    return Reference() + kMaxDeviation;
}

float TLiskoTemperatureCompensation::TMin() const
{
    return Reference() - kMaxDeviation;
}

float TLiskoTemperatureCompensation::DisplayTMax() const
{
    return static_cast<float>(TemperatureToDisplay(TMax()));
}

float TLiskoTemperatureCompensation::DisplayTMin() const
{
    return static_cast<float>(TemperatureToDisplay(TMin()));
}

float TLiskoTemperatureCompensation::CompensationVoltage(float temperature) const
{
    float deviation = temperature - Reference();
    if (deviation > kMaxDeviation)
        deviation = kMaxDeviation;
    // Also a temperature that is not a number.
    if (!(deviation >= -kMaxDeviation))
        deviation = -kMaxDeviation;
    // With a slope of -72 and a reference of 25, a temperature of 20 gives -5 degrees and +360 mV;
    // 40 is 15 degrees away, is held to 10 and gives -720 mV.
    return RealOf(Slope.get()) * deviation;
}

}  // namespace ovd
