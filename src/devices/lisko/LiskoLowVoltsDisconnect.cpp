/*
 * Shows and resets the controller's low-volts disconnect and works out the system voltage from its
 * threshold. MibSpecAvailable creates the objects, ConfigAvailable derives the voltage from the
 * polled threshold, and RpsRegistered uses that voltage to set the ranges, so it has to run after
 * ConfigAvailable. Whether the battery is disconnected comes from the alarms element, not from an
 * object of this one.
 */
#include "devices/lisko/LiskoLowVoltsDisconnect.h"

#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/LiskoCommands.h"
#include "mib/FreeRangingEditableMibObject.h"

namespace ovd {
namespace {

// The ranges of the threshold and hysteresis, by system voltage.
struct TLvdRanges {
    double ThresholdMin, ThresholdMax, HysteresisMin, HysteresisMax;
};
// The two threshold ranges do not overlap, and the 24 V one ends at kMax24VThreshold, so a
// threshold within either range identifies its system.
constexpr TLvdRanges kLvdRanges24V{.ThresholdMin = 19.5, .ThresholdMax = 22.5, .HysteresisMin = 1.0, .HysteresisMax = 60.0};
constexpr TLvdRanges kLvdRanges48V{.ThresholdMin = 38.0, .ThresholdMax = 45.0, .HysteresisMin = 2.0, .HysteresisMax = 12.0};

}  // namespace

TLiskoLowVoltsDisconnect::~TLiskoLowVoltsDisconnect()
{
    DestroyMibObjects();
}

bool TLiskoLowVoltsDisconnect::IsActive() const
{
    const TLiskoAlarmState* alarm = Alarms.FindAlarmStateByCode(kDisconnectAlarm);
    return alarm && alarm->IsActive();
}

QString TLiskoLowVoltsDisconnect::GetProcessName() const
{
    return QStringLiteral("LVD");
}

void TLiskoLowVoltsDisconnect::Stop()
{
    if (!ResetObject)
        return;
    TMibObjectList readBack;
    const TLiskoAlarmState* alarm = Alarms.FindAlarmStateByCode(kDisconnectAlarm);
    if (alarm && alarm->IsFitted())
        readBack.Add(alarm->ActiveObject.get());
    // Without a fitted alarm there is nothing to read back, and a null list is passed instead of
    // an empty one.
    QueueCommand(std::make_unique<TCLiskoSetCommand>(*ResetObject, readBack.Count() > 0 ? &readBack : nullptr));
    TLiskoControlElement::Stop();
}

void TLiskoLowVoltsDisconnect::MibSpecAvailable()
{
    Enable = NewEditableObject(QStringLiteral("clvd-Low-Volts-Disconnect"));
    EnableObject = Enable.get();
    ThresholdVoltage = NewRangedObject(QStringLiteral("clvd-Threshold-Voltage"));
    Hysteresis = NewRangedObject(QStringLiteral("clvd-Hysteresis"));
    ResetObject = NewDefaultObject(QStringLiteral("rlvd-Reset"));
    ConditionalObjects.Add(ThresholdVoltage.get());
    ConditionalObjects.Add(Hysteresis.get());
    TLiskoControlElement::MibSpecAvailable();
}

void TLiskoLowVoltsDisconnect::ConfigAvailable()
{
    TLiskoControlElement::ConfigAvailable();
    // A threshold of 43.0 means 48 V, while exactly 22.5 still means 24 V. If it was not read, the
    // earlier voltage stays, at first 24 V. The polled value is used so that a pending edit can't
    // change the result.
    if (ThresholdVoltage && ThresholdVoltage->GetValueIsSet())
        SystemVoltage = ThresholdVoltage->GetPolledRealValue() > kMax24VThreshold ? sv48VSystem : sv24VSystem;
}

void TLiskoLowVoltsDisconnect::RpsRegistered()
{
    TLiskoControlElement::RpsRegistered();
    const TLvdRanges& ranges = SystemVoltage == sv48VSystem ? kLvdRanges48V : kLvdRanges24V;
    SetRange(ThresholdVoltage.get(), ranges.ThresholdMin, ranges.ThresholdMax);
    SetRange(Hysteresis.get(), ranges.HysteresisMin, ranges.HysteresisMax);
}

void TLiskoLowVoltsDisconnect::DestroyMibObjects()
{
    TLiskoControlElement::DestroyMibObjects();
    EnableObject = nullptr;
    Enable.reset();
    ThresholdVoltage.reset();
    Hysteresis.reset();
    ResetObject.reset();
}

}  // namespace ovd
