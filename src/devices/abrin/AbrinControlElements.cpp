/*
 * Binds the controller's processes to their named interface objects, works out each one's state
 * and polls the live values only while they are wanted. MibSpecAvailable fills the pointers, the
 * polling hooks then put objects into real-time groups 1 and 2 or take them out, and
 * DestroyMibObjects undoes both. Each polled pointer has its own registered flag, which is handed
 * to SetPolled and Release along with it. Fast charge and manual equalise also write a control
 * object through a queued command, whose success or failure callback clears the pending flags and
 * notifies the device.
 */
#include "devices/abrin/AbrinControlElements.h"

#include "core/Translations.h"
#include "devices/abrin/AbrinAlarmElement.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniCommands.h"
#include "devices/abrin/AbrinValues.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"

#include <cmath>
#include <limits>

namespace ovd {
namespace {

// The state values of an active and of a running process.
constexpr int kActive = 30;
constexpr int kRunning = 32;
constexpr int kLvdActiveSlot = 18;

}  // namespace

// The device is kept again under its own type because the processes reach its voltages, batteries,
// alarms and system element through it.
TAbrinControlElement::TAbrinControlElement(TAbrin& rps) : TMiniControlElement(rps), Abrin(rps) {}

bool TAbrinControlElement::IsEnabled() const
{
    return IsEnabledBy(EnableObject);
}

std::uint8_t TAbrinControlElement::GetState() const
{
    return ProcessState(IsEnabled(), IsActive());
}

void TAbrinControlElement::LogState(bool force)
{
    LogProcessState(GetState(), LastLoggedState, force, GetName());
}

void TAbrinControlElement::RpsRegistered()
{
    // The callback goes through the virtual LogState, so a process that overrides it to do nothing
    // stays silent here too.
    RegisterProcessState(GetState(), LastLoggedState, [this] { LogState(true); });
}

void TAbrinControlElement::DestroyMibObjects()
{
    // Zero is none of the states 1, 3 and 4, so after a new binding no state counts as already
    // logged.
    LastLoggedState = 0;
    ReleaseConfigObjects(FConfigObjects);
}

void TAbrinACMetering::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("cacm-AC-Metering"));
    // The list holds the addresses of the pointer members, not the objects. It is assigned whole,
    // so binding again replaces the old entries instead of adding to them.
    FConfigObjects = {&EnableObject};
    ACVoltage = CreateRealTimeObject(QStringLiteral("rana-AC-Voltage"));
    ACCurrent = CreateRealTimeObject(QStringLiteral("rana-AC-Current"));
}

void TAbrinACMetering::DestroyMibObjects()
{
    // The real-time objects are not in FConfigObjects, so the base class would not release them;
    // each is released here with the group and flag it was polled under.
    Release(ACVoltage, kPollRealTime2, VoltageRegistered);
    Release(ACCurrent, kPollRealTime2, CurrentRegistered);
    TAbrinControlElement::DestroyMibObjects();
}

// Voltage and current join and leave group 2 together. The configuration hooks can switch them
// either way, while RealTime2Changed only switches them off.
void TAbrinACMetering::SetPolling(bool polled)
{
    SetPolled(ACVoltage, kPollRealTime2, VoltageRegistered, polled);
    SetPolled(ACCurrent, kPollRealTime2, CurrentRegistered, polled);
}

QString TAbrinACMetering::GetName() const
{
    return TranslateText(QStringLiteral("AC Metering"));
}

float TAbrinACMetering::GetACVoltage() const
{
    // NaN keeps a voltage that has not been read apart from a real 0 V. It compares unequal to
    // everything, itself included, so callers must test for it with isnan.
    return AbrinIsSet(ACVoltage) ? ACVoltage->GetRealValue() : std::numeric_limits<float>::quiet_NaN();
}

void TAbrinActiveVoltageControl::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("cavc-Active-Voltage-Control"));
    Gain = CreateConfigObject(QStringLiteral("cavc-Gain"));
    ControlOffsetLimit = CreateConfigObject(QStringLiteral("cavc-Control-Offset-Limit"));
    FConfigObjects = {&EnableObject, &Gain, &ControlOffsetLimit};
}

bool TAbrinActiveVoltageControl::IsActive() const
{
    const TAbrinVoltages* v = Abrin.Voltages.get();
    // Without the voltages element, or before both values have been read, there is nothing to
    // compare and the process counts as idle.
    if (!IsEnabled() || !v || !AbrinIsSet(v->ControlVoltage) || !AbrinIsSet(v->TargetVoltage))
        return false;
    // The text forms are compared, not the numbers: a control voltage reading 54.5 against a
    // target of 54.0 is active, and two equal texts are idle.
    return v->ControlVoltage->GetValueAsString() != v->TargetVoltage->GetValueAsString();
}

QString TAbrinActiveVoltageControl::GetName() const
{
    return TranslateText(QStringLiteral("Active Voltage Control"));
}

void TAbrinTemperatureCompensation::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("ctc-Temperature-Compensation"));
    Slope = CreateEditableObject(QStringLiteral("ctc-Slope"));
    ReferenceTemperature = CreateEditableObject(QStringLiteral("ctc-Reference-Temperature"));
    LowTemperatureCutoff = CreateEditableObject(QStringLiteral("ctc-Low-Temperature-Cutoff"));
    HighTemperatureCutoff = CreateEditableObject(QStringLiteral("ctc-High-Temperature-Cutoff"));
    FConfigObjects = {&EnableObject, &Slope, &ReferenceTemperature, &LowTemperatureCutoff, &HighTemperatureCutoff};
}

bool TAbrinTemperatureCompensation::IsActive() const
{
    const TAbrinBatteries* b = Abrin.Batteries.get();
    // A temperature that was read but is NaN or infinite counts as no measurement, so an enabled
    // process then shows state 4 and not 3.
    return IsEnabled() && b && AbrinIsSet(b->BatteryTemperature) && std::isfinite(b->BatteryTemperature->GetRealValue());
}

QString TAbrinTemperatureCompensation::GetName() const
{
    return TranslateText(QStringLiteral("Temperature Compensation"));
}

void TAbrinPolledStateElement::UpdateStatePolling()
{
    SetPolled(StateObject, kPollRealTime1, StateRegistered, IsEnabled());
}

void TAbrinPolledStateElement::RpsRegistered()
{
    UpdateStatePolling();
    TAbrinControlElement::RpsRegistered();
}

void TAbrinPolledStateElement::Config2Available()
{
    // The first configuration read always polls the state once, so that it is known.
    SetPolled(StateObject, kPollRealTime1, StateRegistered, true);
}

void TAbrinPolledStateElement::RealTime1Changed()
{
    // With the flag set, the state can both join and leave group 1 here. Without it, the state can
    // only leave, which also ends the unconditional poll of a disabled process; one enabled later
    // rejoins through Config2Changed or RpsRegistered.
    if (FReevaluateAtRealTime1)
        UpdateStatePolling();
    else if (!IsEnabled())
        SetPolled(StateObject, kPollRealTime1, StateRegistered, false);
}

void TAbrinPolledStateElement::DestroyMibObjects()
{
    Release(StateObject, kPollRealTime1, StateRegistered);
    TAbrinControlElement::DestroyMibObjects();
}

void TAbrinLowVoltsDisconnect::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("clvd-Low-Volts-Disconnect"));
    DisconnectVoltage = CreateEditableObject(QStringLiteral("clvd-Disconnect-Voltage"));
    ReconnectVoltage = CreateEditableObject(QStringLiteral("clvd-Reconnect-Voltage"));
    RecognitionTime = CreateEditableObject(QStringLiteral("clvd-Recognition-Time"));
    FConfigObjects = {&EnableObject, &DisconnectVoltage, &ReconnectVoltage, &RecognitionTime};
    StateObject = CreateRealTimeObject(QStringLiteral("rlvd-Low-Volts-Disconnect"));
}

bool TAbrinLowVoltsDisconnect::IsActive() const
{
    // Activity is taken from an alarm slot and not from StateObject, so without an alarm element
    // an enabled disconnect reads as idle.
    const TAbrinAlarmElement* alarms = Abrin.AlarmElement.get();
    return IsEnabled() && alarms && alarms->IsSlotActive(kLvdActiveSlot);
}

QString TAbrinLowVoltsDisconnect::GetName() const
{
    return TranslateText(QStringLiteral("LVD"));
}

void TAbrinBatteryCurrentLimit::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("cbcl-Battery-Current-Limit"));
    CurrentLimit = CreateEditableObject(QStringLiteral("cbcl-Current-Limit"));
    Deadband = CreateEditableObject(QStringLiteral("cbcl-Deadband"));
    // TAbrinBatteries binds the same named item through a pointer of its own, so each element
    // releases only what it bound.
    TotalBatteryCapacity = CreateEditableObject(QStringLiteral("cb-Total-Battery-Capacity"));
    VoltageStep = CreateConfigObject(QStringLiteral("cbcl-Voltage-Step"));
    FConfigObjects = {&EnableObject, &CurrentLimit, &Deadband, &TotalBatteryCapacity, &VoltageStep};
    StateObject = CreateRealTimeObject(QStringLiteral("rbcl-Battery-Current-Limit"));
}

bool TAbrinBatteryCurrentLimit::IsActive() const
{
    return IsEnabled() && AbrinInteger(StateObject, 0) == kActive;
}

QString TAbrinBatteryCurrentLimit::GetName() const
{
    return TranslateText(QStringLiteral("Battery Current Limit"));
}

int TAbrinCommandedProcess::StateValue() const
{
    // The fallback of 0 matches neither 30 nor 32, so a process whose state is not yet known is
    // neither active nor running.
    return AbrinInteger(StateObject, 0);
}

bool TAbrinCommandedProcess::IsActive() const
{
    // Only 30 counts as active. A fast charge in state 32 therefore gives GetState 4 although
    // IsRunning is true.
    return IsEnabled() && StateValue() == kActive;
}

void TAbrinCommandedProcess::UpdateStartTimePolling()
{
    SetPolled(StartTime, kPollRealTime2, StartTimeRegistered, WantsStartTime());
}

void TAbrinCommandedProcess::RealTime1Available()
{
    UpdateStartTimePolling();
}

// Group 1 carries the state and group 2 the start time: a state that has just become 30 puts the
// start time into group 2 from here, and one that has left it takes the start time out.
void TAbrinCommandedProcess::RealTime1Changed()
{
    TAbrinPolledStateElement::RealTime1Changed();
    UpdateStartTimePolling();
}

void TAbrinCommandedProcess::RealTime2Changed()
{
    UpdateStartTimePolling();
}

void TAbrinCommandedProcess::PollingDisabled()
{
    // A queued command is not cancelled, but nothing is pending once polling stops.
    StartPending = false;
    StopPending = false;
}

void TAbrinCommandedProcess::DestroyMibObjects()
{
    Release(StartTime, kPollRealTime2, StartTimeRegistered);
    // The control object is written but never put into a polling group, so it is released without
    // a group or flag.
    ReleaseMibObject(Control);
    StartPending = false;
    StopPending = false;
    TAbrinPolledStateElement::DestroyMibObjects();
}

// Control and StateObject are dereferenced and must not be null; Start and Stop check both before
// they call this.
void TAbrinCommandedProcess::Queue(bool withFollowUps, bool start)
{
    TMibObjectList followUps;
    if (withFollowUps) {
        followUps.Add(StartTime);
        // The system element or its counter may be absent; the start time is then the only
        // follow-up.
        if (Abrin.System && Abrin.System->SecondsOn)
            followUps.Add(Abrin.System->SecondsOn);
    }
    auto command = std::make_unique<TCMiniSetProcessState>(*Control, withFollowUps ? &followUps : nullptr, *StateObject);
    command->SessionKind = skConnectNow;
    command->SetOnSuccess([this, start](TCommandHandle) { Succeeded(start); });
    command->SetOnFailure([this](TCommandHandle, const QString&) { Failed(); });
    (start ? StartPending : StopPending) = true;
    // Ownership of the command passes to the device and only the handle is kept. The pending flag
    // is set beforehand, so a callback can never be overtaken by it and leave it standing.
    CommandHandle = Rps.AddCommand(std::move(command));
    Rps.NotifyControlStateChanged();
}

void TAbrinCommandedProcess::Succeeded(bool start)
{
    // Polling follows the kind of command here, without asking WantsStartTime. The next real-time
    // hook does ask, and so corrects the choice if the state says otherwise.
    SetPolled(StartTime, kPollRealTime2, StartTimeRegistered, start);
    (start ? StartPending : StopPending) = false;
    // The command has waited for the state to change, so the new state can be logged now instead
    // of at the next PollComplete.
    LogState(false);
    Rps.NotifyControlStateChanged();
}

void TAbrinCommandedProcess::Failed()
{
    // The callback is not told whether a start or a stop failed, so both flags are cleared. Start
    // time polling stays as it was.
    StartPending = false;
    StopPending = false;
    Rps.NotifyControlStateChanged();
}

void TAbrinFastCharge::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("cfc-Fast-Charge"));
    Voltage = CreateEditableObject(QStringLiteral("cfc-Voltage"));
    MaxDuration = CreateEditableObject(QStringLiteral("cfc-Max-Duration"));
    AmpHrThreshold = CreateEditableObject(QStringLiteral("cfc-Amp-Hr-Threshold"));
    VoltsThreshold = CreateEditableObject(QStringLiteral("cfc-Volts-Threshold"));
    RechargePercentage = CreateEditableObject(QStringLiteral("cfc-Recharge-Percentage"));
    FConfigObjects = {&EnableObject, &Voltage, &MaxDuration, &AmpHrThreshold, &VoltsThreshold, &RechargePercentage};
    StateObject = CreateRealTimeObject(QStringLiteral("rfc-Fast-Charge"));
    StartTime = CreateRealTimeObject(QStringLiteral("rfc-Start-Time"));
    Control = CreateRealTimeObject(QStringLiteral("rfc-Stop"));
}

QString TAbrinFastCharge::GetName() const
{
    return TranslateText(QStringLiteral("Fast Charge"));
}

bool TAbrinFastCharge::IsRunning() const
{
    return IsEnabled() && StateValue() == kRunning;
}

bool TAbrinFastCharge::WantsStartTime() const
{
    // Wider than for manual equalise, which wants its start time only in state 30: here 32 counts
    // as well.
    return IsEnabled() && (StateValue() == kActive || StateValue() == kRunning);
}

void TAbrinFastCharge::Stop()
{
    // Without a bound interface the call does nothing: no flag is set and no notification follows.
    if (!Control || !StateObject)
        return;
    // The write itself asks for the stop; an interface that gives the control no default value
    // would leave nothing to write, so it then says "stop".
    if (!Control->GetValueIsSet())
        Control->SetBooleanValue(true);
    Queue(true, false);
}

void TAbrinManualEqualise::MibSpecAvailable()
{
    EnableObject = CreateEditableObject(QStringLiteral("cme-Manual-Equalise"));
    Voltage = CreateEditableObject(QStringLiteral("cme-Voltage"));
    Duration = CreateEditableObject(QStringLiteral("cme-Duration"));
    FConfigObjects = {&EnableObject, &Voltage, &Duration};
    StateObject = CreateRealTimeObject(QStringLiteral("rme-Manual-Equalise"));
    StartTime = CreateRealTimeObject(QStringLiteral("rme-Start-Time"));
    Control = CreateRealTimeObject(QStringLiteral("rme-Start"));
}

QString TAbrinManualEqualise::GetName() const
{
    return TranslateText(QStringLiteral("Manual Equalise"));
}

void TAbrinManualEqualise::Start()
{
    if (!Control || !StateObject)
        return;
    // The value goes into the object before queueing, because Queue passes on the object and not a
    // value.
    Control->SetBooleanValue(true);
    Queue(true, true);
}

void TAbrinManualEqualise::Stop()
{
    if (!Control || !StateObject)
        return;
    // The same control serves both directions, true to start and false to stop, whereas fast
    // charge has a control for stopping only.
    Control->SetBooleanValue(false);
    // No follow-up list is passed here, unlike in Start; Succeeded then takes the start time out
    // of group 2.
    Queue(false, false);
}

}  // namespace ovd
