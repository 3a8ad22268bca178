/*
 * Binds the smaller control processes to their MIB objects by name and decides when they count as
 * active. MibSpecAvailable creates the objects; DestroyMibObjects releases the real-time and table
 * ones first, then leaves those listed by ConfigObjects to the base. Activity comes from the
 * enable object alone, from a polled state, from an alarm cell, or from voltages and temperature
 * held by other parts reached through Belko. The low-volts disconnects share one class and differ
 * only in their constructor arguments.
 */
#include "devices/belko/BelkoControlElements.h"

#include "core/Translations.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoParts.h"
#include "devices/framework/PollingManager.h"
#include "mib/MibObject.h"

#include <cmath>
#include <limits>

namespace ovd {
namespace {

// The numbers of the disconnected alarms in the controllers' tables.
constexpr int kMasterDisconnectedAlarm = 14;
constexpr int kMasterDisconnected2Alarm = 16;
// The three slaves share this number because each is given its own alarm column; the master's two
// disconnects need different numbers instead.
constexpr int kSlaveDisconnectedAlarm = 15;

bool HasValue(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet();
}

}  // namespace

void TBelkoACMetering::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("cacm-AC-Metering"));
    ACVoltage = CreateRealTimeObject(QStringLiteral("rana-AC-Voltage"));
    ACCurrent = CreateRealTimeObject(QStringLiteral("rana-AC-Current"));
}

void TBelkoACMetering::DestroyMibObjects()
{
    // Both objects are released together with their poll registrations, which the base does not
    // know about: it handles only the enable object here.
    Release(ACVoltage, kPollRealTime2, VoltageRegistered);
    Release(ACCurrent, kPollRealTime2, CurrentRegistered);
    TBelkoControlElement::DestroyMibObjects();
}

// This read only ever stops the polling. Once the process is enabled again, Config2Changed starts
// it.
void TBelkoACMetering::RealTime2Changed()
{
    if (!IsEnabled())
        SetPolling(false);
}

void TBelkoACMetering::SetPolling(bool polled)
{
    SetPolled(ACVoltage, kPollRealTime2, VoltageRegistered, polled);
    SetPolled(ACCurrent, kPollRealTime2, CurrentRegistered, polled);
}

void TBelkoACMetering::GetControlName(QString& name) const
{
    name = TranslateText(QStringLiteral("AC Metering"));
}

float TBelkoACMetering::GetACVoltage() const
{
    // NaN keeps a missing reading apart from a real 0 V. It compares unequal to everything, itself
    // included, so callers have to test for it with isnan.
    return HasValue(ACVoltage) ? ACVoltage->GetRealValue() : std::numeric_limits<float>::quiet_NaN();
}

void TBelkoActiveVoltageControl::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("cavc-Active-Voltage-Control"));
    Gain = CreateConfigObject(QStringLiteral("cavc-Gain"));
    ControlOffsetLimit = CreateConfigObject(QStringLiteral("cavc-Control-Offset-Limit"));
}

bool TBelkoActiveVoltageControl::IsActive() const
{
    const TBelkoVoltages* v = Belko.VoltagesPart();
    if (!IsEnabled() || !v || !HasValue(v->ControlVoltage) || !HasValue(v->TargetVoltage))
        return false;
    // The texts are compared, not the numbers, so differences too small to be shown do not count.
    // If the text carries one decimal, 54.01 and 54.04 both read 54.0 and the control is idle.
    return v->ControlVoltage->GetValueAsString() != v->TargetVoltage->GetValueAsString();
}

void TBelkoActiveVoltageControl::GetControlName(QString& name) const
{
    name = TranslateText(QStringLiteral("Active Voltage Control"));
}

void TBelkoTemperatureCompensation::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("ctc-Temperature-Compensation"));
    Slope = CreateEditableObject(QStringLiteral("ctc-Slope"));
    ReferenceTemperature = CreateEditableObject(QStringLiteral("ctc-Reference-Temperature"));
    LowTemperatureCutoff = CreateEditableObject(QStringLiteral("ctc-Low-Temperature-Cutoff"));
    HighTemperatureCutoff = CreateEditableObject(QStringLiteral("ctc-High-Temperature-Cutoff"));
}

bool TBelkoTemperatureCompensation::IsActive() const
{
    const TBelkoBatteries* b = Belko.BatteriesPart();
    // A temperature object can hold a value that is NaN or infinite; that counts as unknown, just
    // like a missing object or an unset one.
    if (!IsEnabled() || !b || !HasValue(b->BatteryTemperature) || !std::isfinite(b->BatteryTemperature->GetRealValue()))
        return false;
    // The controller does not compensate while it tests the battery.
    return !Belko.BatteryTestActive();
}

void TBelkoTemperatureCompensation::GetControlName(QString& name) const
{
    name = TranslateText(QStringLiteral("Temperature Compensation"));
}

void TBelkoBatteryCurrentLimit::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("cbcl-Battery-Current-Limit"));
    CurrentLimit = CreateEditableObject(QStringLiteral("cbcl-Current-Limit"));
    Deadband = CreateEditableObject(QStringLiteral("cbcl-Deadband"));
    TotalBatteryCapacity = CreateEditableObject(QStringLiteral("cb-Total-Battery-Capacity"));
    VoltageStep = CreateConfigObject(QStringLiteral("cbcl-Voltage-Step"));
    // The inherited IsActive reads this object: when the process is enabled, a value of 30 gives
    // control state 3 and any other value gives 4.
    StateObject = CreateRealTimeObject(QStringLiteral("rbcl-Battery-Current-Limit"));
}

void TBelkoBatteryCurrentLimit::GetControlName(QString& name) const
{
    name = TranslateText(QStringLiteral("Battery Current Limit"));
}

// The prefix and name are kept as pointers without copying the characters, so both must outlive
// the element. The derived classes pass string literals, which do.
TBelkoLowVoltsDisconnect::TBelkoLowVoltsDisconnect(TBelkoParts& rps, QString alarmColumn, const char* prefix, int alarm,
                                                   const char* name)
    : TBelkoPolledStateElement(rps), FAlarmColumn(std::move(alarmColumn)), FPrefix(prefix), FAlarm(alarm), FName(name)
{
}

void TBelkoLowVoltsDisconnect::MibSpecAvailable()
{
    // Builds a setting's name from the prefix: "lvd2" with "Recognition-Time" gives
    // "clvd2-Recognition-Time". The state object below uses the same prefix after an "r", as in
    // "rlvd2-Low-Volts-Disconnect".
    auto setting = [this](const char* item) { return QStringLiteral("c%1-%2").arg(FPrefix, QLatin1String(item)); };
    EnableObject = CreateEditableObject(setting("Low-Volts-Disconnect"));
    DisconnectVoltage = CreateEditableObject(setting("Disconnect-Voltage"));
    ReconnectVoltage = CreateEditableObject(setting("Reconnect-Voltage"));
    RecognitionTime = CreateEditableObject(setting("Recognition-Time"));
    StateObject = CreateRealTimeObject(QStringLiteral("r%1-Low-Volts-Disconnect").arg(FPrefix));
    // The alarm number picks the cell within the column, so the second master disconnect reads the
    // one for alarm 16. This cell, not StateObject, decides IsActive for these processes.
    DisconnectedActive = CreateRealTimeTableObject(FAlarmColumn, {FAlarm}, 1);
}

void TBelkoLowVoltsDisconnect::DestroyMibObjects()
{
    // Released without a poll list, since this class never registers the cell for polling.
    ReleaseMibObject(DisconnectedActive);
    TBelkoPolledStateElement::DestroyMibObjects();
}

bool TBelkoLowVoltsDisconnect::IsDisconnected() const
{
    return HasValue(DisconnectedActive) && DisconnectedActive->GetBooleanValue();
}

void TBelkoLowVoltsDisconnect::GetControlName(QString& name) const
{
    // FName stays the untranslated source text and is looked up at each call.
    name = TranslateText(QString::fromLatin1(FName));
}

TBelkoMasterLowVoltsDisconnect::TBelkoMasterLowVoltsDisconnect(TBelkoParts& rps, QString alarmColumn)
    : TBelkoLowVoltsDisconnect(rps, std::move(alarmColumn), "lvd", kMasterDisconnectedAlarm, "Master LVD")
{
}

TBelkoMasterLowVoltsDisconnect2::TBelkoMasterLowVoltsDisconnect2(TBelkoParts& rps, QString alarmColumn)
    : TBelkoLowVoltsDisconnect(rps, std::move(alarmColumn), "lvd2", kMasterDisconnected2Alarm, "Master LVD 2")
{
}

TBelkoSlave1LowVoltsDisconnect::TBelkoSlave1LowVoltsDisconnect(TBelkoParts& rps, QString alarmColumn)
    : TBelkoLowVoltsDisconnect(rps, std::move(alarmColumn), "lvds1", kSlaveDisconnectedAlarm, "Slave 1 LVD")
{
}

TBelkoSlave2LowVoltsDisconnect::TBelkoSlave2LowVoltsDisconnect(TBelkoParts& rps, QString alarmColumn)
    : TBelkoLowVoltsDisconnect(rps, std::move(alarmColumn), "lvds2", kSlaveDisconnectedAlarm, "Slave 2 LVD")
{
}

TBelkoSlave3LowVoltsDisconnect::TBelkoSlave3LowVoltsDisconnect(TBelkoParts& rps, QString alarmColumn)
    : TBelkoLowVoltsDisconnect(rps, std::move(alarmColumn), "lvds3", kSlaveDisconnectedAlarm, "Slave 3 LVD")
{
}

}  // namespace ovd
