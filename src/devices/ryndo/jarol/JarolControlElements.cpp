/*
 * Supplies the Jarol's object names to the shared control elements and implements the
 * auxiliary-temperature disconnect itself. Most classes here only pass the model and a state table
 * to their base and return a set of names from GetItems; the behaviour stays in the base. Battery
 * test and equalise also keep the device, because their next-start text needs its system element.
 * The auxiliary-temperature disconnect has several enables and two states, so it binds its own
 * objects and answers the enabled, active and process-state questions from them.
 */
#include "devices/ryndo/jarol/JarolControlElements.h"

#include "core/Translations.h"
#include "devices/ryndo/common/RyndoControlStates.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// Enables and states use different codes: this value is compared with enables only, the two below
// with states only.
constexpr int kEnabled = 20;
constexpr int kOn = 2;
constexpr int kOff = 1;

// Reads a state as a number and gives -1 when the object is null or has no value yet. As -1 is
// neither kOn nor kOff, callers need no separate check for an unread state.
int ValueOf(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? obj->GetIntegerValue() : -1;
}

}  // namespace

// Shared by the battery test and the equalise, whose UpdateTexts store the result. The system
// element is looked up again at each call, so the text follows the device's current one.
TRyndoTimeText JarolNextStartText(const TJarol& jarol, const TMibObject* countDown)
{
    const TJarolSystem* system = jarol.System;
    // Without a system element there is no power-on time to count from.
    if (!system)
        return TRyndoTimeText::NotAvailable();
    // Needs three parts: when the device started, how many seconds it has been on, and the
    // count-down itself.
    return CountDownText(system->GetPowerOnTime(), system->SecondsOn, countDown);
}

// The device is held by reference for UpdateTexts, so it must outlive this element.
TJarolBatteryTest::TJarolBatteryTest(TJarol& rps)
    : TRyndoBatteryTest(rps, TRyndoModel::Jarol, RyndoStates::kJarolBatteryTest), Jarol(rps)
{
}

// Names both a count-down, used for the next-start text, and a toggle that resets a failed test;
// the equalise has the first but not the second.
TRyndoBatteryTestItems TJarolBatteryTest::GetItems() const
{
    return {.Enable = QStringLiteral("cSystemControlsConfig-Enable-Battery-Test"),
            .Duration = QStringLiteral("cSystemControlsConfig-Battery-Test-Duration"),
            .TerminationVoltage = QStringLiteral("cSystemControlsConfig-Battery-Test-Termination-Voltage"),
            .Interval = QStringLiteral("cSystemControlsConfig-Battery-Test-Interval"),
            .State = QStringLiteral("rControlProcess-Battery-Test-State"),
            .StartAllowed = QStringLiteral("rControlProcess-Battery-Test-Start-Allowed"),
            .LockoutRemaining = QStringLiteral("rControlProcess-Battery-Test-Lockout-Remaining"),
            .OffsetVoltage = QStringLiteral("rControlProcess-Battery-Test-Offset-Voltage"),
            .RemainingTime = QStringLiteral("rControlProcess-Battery-Test-Remaining-Time"),
            .CountDown = QStringLiteral("rControlProcess-Battery-Test-CountDown"),
            .StartToggle = QStringLiteral("r-Battery-test-Start"),
            .StopToggle = QStringLiteral("r-Battery-test-Stop"),
            .ResetFailToggle = QStringLiteral("r-Reset-Battery-Test-Fail")};
}

TJarolFastCharge::TJarolFastCharge(TJarol& rps) : TRyndoFastCharge(rps, TRyndoModel::Jarol, RyndoStates::kJarolFastCharge)
{
}

// There is no interval, count-down or start toggle among these names, only a stop, which is why
// this class has no next-start text and does not keep the device.
TRyndoFastChargeItems TJarolFastCharge::GetItems() const
{
    return {.Enable = QStringLiteral("cSystemControlsConfig-Enable-Fast-Charge"),
            .Voltage = QStringLiteral("cSystemControlsConfig-Fast-Charge-Voltage"),
            .MaxDuration = QStringLiteral("cSystemControlsConfig-Fast-Charge-Maximum-Duration"),
            .AhThreshold = QStringLiteral("cSystemControlsConfig-Fast-Charge-Ampere-Hour-Threshold"),
            .VoltsThreshold = QStringLiteral("cSystemControlsConfig-Fast-Charge-Voltage-Threshold"),
            .RechargePercentage = QStringLiteral("cSystemControlsConfig-Fast-Charge-Recharge-Percentage"),
            .State = QStringLiteral("rControlProcess-Fast-Charge-State"),
            .OffsetVoltage = QStringLiteral("rControlProcess-Fast-Charge-Offset-Voltage"),
            .ElapsedTime = QStringLiteral("rControlProcess-Fast-Charge-Elapsed-Time"),
            .StopToggle = QStringLiteral("r-Fast-Charge-Stop")};
}

// Holds the device by reference for the same reason as the battery test: its next-start text is
// worked out from the system element.
TJarolEqualise::TJarolEqualise(TJarol& rps)
    : TRyndoEqualise(rps, TRyndoModel::Jarol, RyndoStates::kJarolEqualise), Jarol(rps)
{
}

// The count-down named here is the object that UpdateTexts later hands to JarolNextStartText.
TRyndoEqualiseItems TJarolEqualise::GetItems() const
{
    return {.Enable = QStringLiteral("cSystemControlsConfig-Enable-Equalize"),
            .Voltage = QStringLiteral("cSystemControlsConfig-Equalize-Voltage"),
            .Duration = QStringLiteral("cSystemControlsConfig-Equalize-Duration"),
            .Interval = QStringLiteral("cSystemControlsConfig-Equalize-Interval"),
            .State = QStringLiteral("rControlProcess-Equalize-State"),
            .StartAllowed = QStringLiteral("rControlProcess-Equalize-Start-Allowed"),
            .OffsetVoltage = QStringLiteral("rControlProcess-Equalize-Offset-Voltage"),
            .RemainingTime = QStringLiteral("rControlProcess-Equalize-Remaining-Time"),
            .CountDown = QStringLiteral("rControlProcess-Equalize-CountDown"),
            .StartToggle = QStringLiteral("r-Equalize-Start"),
            .StopToggle = QStringLiteral("r-Equalize-Stop")};
}

// The number becomes part of the object names in GetItems, so it has to be one the MIB has; the
// derived classes pass 1 and 2.
TJarolLVD::TJarolLVD(TJarol& rps, int number) : TRyndoLvd(rps, TRyndoModel::Jarol, RyndoStates::kJarolLvd, number) {}

// One set of names serves both LVDs, with two exceptions tied to the number: the AC timer enable
// is editable on LVD 1 only, and the slave mode enable is named for LVD 2 only.
TRyndoLvdItems TJarolLVD::GetItems() const
{
    // For number 2 this gives cSystemControlsConfig-LVD2-Disconnect-Voltage; the first name ends
    // in the number, so it is simply appended there.
    const QString n = QString::number(Number);
    return {.Enable = QStringLiteral("cSystemControlsConfig-Enable-LVD") + n,
            .DisconnectVoltage = QStringLiteral("cSystemControlsConfig-LVD%1-Disconnect-Voltage").arg(n),
            .ReconnectVoltage = QStringLiteral("cSystemControlsConfig-LVD%1-Reconnect-Voltage").arg(n),
            .RecognitionPeriod = QStringLiteral("cSystemControlsConfig-LVD%1-Recognition-Period").arg(n),
            .TimerEnable = QStringLiteral("cSystemControlsConfig-Enable-LVD%1-AC-Timer").arg(n),
            .TimerEnableEditable = Number == 1,
            .TimerDelay = QStringLiteral("cSystemControlsConfig-LVD%1-AC-Timer-Disconnect-Delay").arg(n),
            .SlaveModeEnable = Number == 2 ? QStringLiteral("cSystemControlsConfig-Enable-LVD2-Slave-Mode") : QString(),
            .State = QStringLiteral("rControlProcess-LVD%1-State").arg(n),
            .Inhibited = QStringLiteral("rControlProcess-LVD%1-Inhibited").arg(n)};
}

TJarolTC::TJarolTC(TJarol& rps) : TRyndoTC(rps, TRyndoModel::Jarol, RyndoStates::kJarolTC) {}

// The reference temperature and slope are settings, while the state and offset voltage are read
// back from the control process.
TRyndoTCItems TJarolTC::GetItems() const
{
    return {.Enable = QStringLiteral("cSystemControlsConfig-Enable-Temperature-Compensation"),
            .Slope = QStringLiteral("cSystemControlsConfig-Temperature-Compensation-Slope"),
            .ReferenceTemperature = QStringLiteral("cSystemControlsConfig-Temperature-Compensation-Reference-Temperature"),
            .State = QStringLiteral("rControlProcess-Temperature-Compensation-State"),
            .OffsetVoltage = QStringLiteral("rControlProcess-Temperature-Compensation-Offset-Voltage")};
}

TJarolBCL::TJarolBCL(TJarol& rps) : TRyndoBCL(rps, TRyndoModel::Jarol, RyndoStates::kJarolBCL) {}

// Covers two limits, the normal one and the engine-run one, each with its own enable, limit and
// state. They share a single offset voltage.
TRyndoBCLItems TJarolBCL::GetItems() const
{
    return {.Enable = QStringLiteral("cSystemControlsConfig-Enable-Battery-Current-Limit"),
            .CurrentLimit = QStringLiteral("cSystemControlsConfig-BCL-Limit"),
            .EngineRunEnable = QStringLiteral("cSystemControlsConfig-Enable-BCL-Engine-Run"),
            .EngineRunLimit = QStringLiteral("cSystemControlsConfig-BCL-Engine-Run-Limit"),
            .State = QStringLiteral("rControlProcess-BCL-State"),
            .EngineRunState = QStringLiteral("rControlProcess-BCL-Engine-Run-State"),
            .OffsetVoltage = QStringLiteral("rControlProcess-BCL-Offset-Voltage")};
}

TJarolAVC::TJarolAVC(TJarol& rps) : TRyndoAVC(rps, TRyndoModel::Jarol, RyndoStates::kJarolAVC) {}

// Has no settings besides the enable, so the remaining names are the state and the offset.
TRyndoAVCItems TJarolAVC::GetItems() const
{
    return {.Enable = QStringLiteral("cSystemControlsConfig-Enable-Active-Voltage-Control"),
            .State = QStringLiteral("rControlProcess-Active-Voltage-Control-State"),
            .OffsetVoltage = QStringLiteral("rControlProcess-Active-Voltage-Control-Offset-Voltage")};
}

// Passes an empty state table, because GetProcessState below is overridden to work out the state
// from DisconnectState.
TJarolAuxTempDisconnect::TJarolAuxTempDisconnect(TJarol& rps) : TRyndoControlElement(rps, TRyndoModel::Jarol, {}) {}

// Fills the object pointers that the methods below read. Until it has run they are null, and the
// element counts as neither enabled nor active.
void TJarolAuxTempDisconnect::MibSpecAvailable()
{
    // This enable and the next two are the ones IsEnabled looks at; a further one bound here would
    // have to be added there as well.
    BindEditable(LVD1Enable, QStringLiteral("cSystemControlsConfig-Enable-LVD1-Aux-Temp-Disconnect"));
    BindEditable(LVD2Enable, QStringLiteral("cSystemControlsConfig-Enable-LVD2-Aux-Temp-Disconnect"));
    BindEditable(RectifierShutdownEnable, QStringLiteral("cSystemControlsConfig-Enable-Auxiliary-Temp-Rectifier-Shutdown"));
    BindEditable(HighTurnOffThreshold, QStringLiteral("cSystemControlsConfig-Aux-Temp-Shutdown-High-Turn-Off-Threshold"));
    BindEditable(HighTurnOnThreshold, QStringLiteral("cSystemControlsConfig-Aux-Temp-Shutdown-High-Turn-On-Threshold"));
    BindEditable(LowTurnOnThreshold, QStringLiteral("cSystemControlsConfig-Aux-Temp-Shutdown-Low-Turn-On-Threshold"));
    BindEditable(LowTurnOffThreshold, QStringLiteral("cSystemControlsConfig-Aux-Temp-Shutdown-Low-Turn-Off-Threshold"));
    BindEditable(RecognitionPeriod, QStringLiteral("cSystemControlsConfig-Auxiliary-Temp-Disconnect-Recognition-Period"));
    // The states are bound to the second real-time list, apart from the editable settings above.
    BindRealTime2(DisconnectState, QStringLiteral("rAuxTempDisconnectStates-Aux-Temp-Disconnect-State"));
    BindRealTime2(RectifierShutdownState, QStringLiteral("rAuxTempDisconnectStates-Aux-Temp-Rectifier-Shutdown-State"));
}

QString TJarolAuxTempDisconnect::GetCaption() const
{
    return TranslateText(QStringLiteral("Auxiliary Temperature Disconnect"));
}

// One enable is enough, whichever of the two LVDs or the rectifier shutdown it belongs to.
bool TJarolAuxTempDisconnect::IsEnabled() const
{
    // The fallback 0 differs from kEnabled, so an enable without a value does not count as on.
    for (const TMibObject* enable : {LVD1Enable, LVD2Enable, RectifierShutdownEnable})
        if (IntegerValueOr(enable, 0) == kEnabled)
            return true;
    return false;
}

// Looks at both states, unlike GetProcessState. With the shutdown at 2 and the disconnect at 1,
// this returns true while the process state is Inactive.
bool TJarolAuxTempDisconnect::IsActive() const
{
    return ValueOf(RectifierShutdownState) == kOn || ValueOf(DisconnectState) == kOn;
}

std::uint8_t TJarolAuxTempDisconnect::GetProcessState() const
{
    switch (ValueOf(DisconnectState)) {
    case kOn:
        return ProcessState::Active;
    case kOff:
        return ProcessState::Inactive;
    // Also reached by the -1 of an unread or unbound state, so the element shows as Disabled until
    // a value arrives.
    default:
        return ProcessState::Disabled;
    }
}

}  // namespace ovd
