/*
 * Supplies the item names through which the shared Ryndo control elements reach a Hesta's battery
 * test, fast charge, equalise, LVD, temperature compensation, BCL and AVC. Each constructor passes
 * its base the device, the Hesta model and the states constant of that process, and GetItems
 * returns the names when the base class's interface asks for them. The names are fixed text except
 * in two places: the fast charge picks one name by interface version, and an LVD builds its names
 * from its number.
 */
#include "devices/ryndo/hesta/HestaControlElements.h"

#include "devices/ryndo/common/RyndoControlStates.h"
#include "devices/ryndo/hesta/HestaRps.h"

namespace ovd {

THestaBatteryTest::THestaBatteryTest(THesta& rps) : TRyndoBatteryTest(rps, TRyndoModel::Hesta, RyndoStates::kBatteryTest)
{
}

TRyndoBatteryTestItems THestaBatteryTest::GetItems() const
{
    // Designated initialisers must follow the order in which the struct declares its fields, so a
    // new item goes in at its declared place. A field left out here gets its default value without
    // any compile error.
    return {.Enable = QStringLiteral("cConfigItems-Enable-Battery-Test"),
            .Duration = QStringLiteral("cConfigItems-Battery-Test-Duration"),
            .TerminationVoltage = QStringLiteral("cConfigItems-Battery-Test-Termination-Voltage"),
            .Interval = QStringLiteral("cConfigItems-Battery-Test-Interval"),
            .FirstDateTime = QStringLiteral("cConfigItems-Battery-Test-First-Date-Time"),
            .ExternalInputEnable = QStringLiteral("cConfigItems-Enable-Battery-Test-External-Input"),
            .State = QStringLiteral("rStates-Battery-Test-State"),
            .StartAllowed = QStringLiteral("rStates-Battery-Test-Start-Allowed"),
            .LockoutRemaining = QStringLiteral("rStates-Battery-Test-Lockout-Remaining"),
            .OffsetVoltage = QStringLiteral("rStates-Battery-Test-Offset-Voltage"),
            .RemainingTime = QStringLiteral("rStates-Battery-Test-Remaining-Time"),
            .NextStartTime = QStringLiteral("rStates-Next-Battery-Test-Start-Time"),
            .StartToggle = QStringLiteral("r-Start-Battery-Test"),
            .StopToggle = QStringLiteral("r-Stop-Battery-Test"),
            .ResetFailToggle = QStringLiteral("r-Reset-Battery-Test-Failed-Alarm")};
}

// The base is constructed before the Hesta member is set, so GetItems must not be relied on until
// this constructor has finished.
THestaFastCharge::THestaFastCharge(THesta& rps)
    : TRyndoFastCharge(rps, TRyndoModel::Hesta, RyndoStates::kHestaFastCharge), Hesta(rps)
{
}

TRyndoFastChargeItems THestaFastCharge::GetItems() const
{
    // Asked on every call rather than stored, so the answer follows the interface version the
    // device has at that moment.
    const bool remaining = Hesta.ReportsFastChargeTimeRemaining();
    // Exactly one of ElapsedTime and MaxTimeRemaining gets a name and the other stays a null
    // string. Version 135 gives an empty ElapsedTime and a named MaxTimeRemaining; version 137
    // gives the reverse. A stop toggle is named here, but no start toggle.
    return {.Enable = QStringLiteral("cConfigItems-Enable-Fast-Charge"),
            .Voltage = QStringLiteral("cConfigItems-Fast-Charge-Voltage"),
            .MaxDuration = QStringLiteral("cConfigItems-Fast-Charge-Maximum-Duration"),
            .AhThreshold = QStringLiteral("cConfigItems-Fast-Charge-Ampere-Hour-Threshold"),
            .VoltsThreshold = QStringLiteral("cConfigItems-Fast-Charge-Voltage-Threshold"),
            .RechargePercentage = QStringLiteral("cConfigItems-Fast-Charge-Recharge-Percentage"),
            .State = QStringLiteral("rStates-Fast-Charge-State"),
            .OffsetVoltage = QStringLiteral("rStates-Fast-Charge-Offset-Voltage"),
            .ElapsedTime = remaining ? QString() : QStringLiteral("rStates-Fast-Charge-Elapsed-Time"),
            .MaxTimeRemaining = remaining ? QStringLiteral("rStates-Fast-Charge-Maximum-Time-Remaining") : QString(),
            .StopToggle = QStringLiteral("r-Stop-Fast-Charge")};
}

THestaEqualise::THestaEqualise(THesta& rps) : TRyndoEqualise(rps, TRyndoModel::Hesta, RyndoStates::kHestaEqualise) {}

TRyndoEqualiseItems THestaEqualise::GetItems() const
{
    // The item names spell Equalize with a z while the C++ names use an s. The strings have to
    // match the interface, so a rename in the code must leave them alone.
    return {.Enable = QStringLiteral("cConfigItems-Enable-Equalize"),
            .Voltage = QStringLiteral("cConfigItems-Equalize-Voltage"),
            .Duration = QStringLiteral("cConfigItems-Equalize-Duration"),
            .Interval = QStringLiteral("cConfigItems-Equalize-Interval"),
            .FirstDateTime = QStringLiteral("cConfigItems-Periodic-Equalize-First-Date-Time"),
            .ExternalInput = QStringLiteral("cConfigItems-Enable-Equalize-External-Input"),
            .State = QStringLiteral("rStates-Equalize-State"),
            .StartAllowed = QStringLiteral("rStates-Equalize-Start-Allowed"),
            .OffsetVoltage = QStringLiteral("rStates-Equalize-Offset-Voltage"),
            .RemainingTime = QStringLiteral("rStates-Equalize-Remaining-Time"),
            .NextStartTime = QStringLiteral("rStates-Next-Equalize-Start-Time"),
            .StartToggle = QStringLiteral("r-Start-Equalize"),
            .StopToggle = QStringLiteral("r-Stop-Equalize")};
}

THestaLVD::THestaLVD(THesta& rps, int number) : TRyndoLvd(rps, TRyndoModel::Hesta, RyndoStates::kHestaLvd, number) {}

TRyndoLvdItems THestaLVD::GetItems() const
{
    // The number becomes part of every item name, so it has to be one for which the interface has
    // LVD items; the two derived classes pass 1 and 2.
    const QString n = QString::number(Number);
    // The enable item ends in the number, so it is appended; the others carry it in the middle and
    // use a placeholder. Number 2 gives cConfigItems-Enable-LVD2 and
    // cConfigItems-LVD2-Disconnect-Voltage. Slave mode is named for number 2 alone, and number 1
    // leaves that field null.
    return {.Enable = QStringLiteral("cConfigItems-Enable-LVD") + n,
            .DisconnectVoltage = QStringLiteral("cConfigItems-LVD%1-Disconnect-Voltage").arg(n),
            .ReconnectVoltage = QStringLiteral("cConfigItems-LVD%1-Reconnect-Voltage").arg(n),
            .RecognitionPeriod = QStringLiteral("cConfigItems-LVD%1-Recognition-Period").arg(n),
            .TimerEnable = QStringLiteral("cConfigItems-Enable-LVD%1-AC-Timer").arg(n),
            .TimerDelay = QStringLiteral("cConfigItems-LVD%1-AC-Timer-Disconnect-Delay").arg(n),
            .SlaveModeEnable = Number == 2 ? QStringLiteral("cConfigItems-Enable-LVD2-Slave-Mode") : QString(),
            .State = QStringLiteral("rStates-LVD%1-State").arg(n),
            .Inhibited = QStringLiteral("rStates-LVD%1-Inhibited").arg(n)};
}

THestaTC::THestaTC(THesta& rps) : TRyndoTC(rps, TRyndoModel::Hesta, RyndoStates::kHestaTC) {}

TRyndoTCItems THestaTC::GetItems() const
{
    // Compensation is described by its settings, state and offset; unlike the battery test and
    // equalise, it names no toggles to start or stop it.
    return {.Enable = QStringLiteral("cConfigItems-Enable-Temperature-Compensation"),
            .Slope = QStringLiteral("cConfigItems-Temperature-Compensation-Slope"),
            .ReferenceTemperature = QStringLiteral("cConfigItems-Temperature-Compensation-Reference-Temperature"),
            .State = QStringLiteral("rStates-Temperature-Compensation-State"),
            .OffsetVoltage = QStringLiteral("rStates-Temperature-Compensation-Offset-Voltage")};
}

THestaBCL::THestaBCL(THesta& rps) : TRyndoBCL(rps, TRyndoModel::Hesta, RyndoStates::kBCL) {}

TRyndoBCLItems THestaBCL::GetItems() const
{
    // The engine-run limit has its own enable, limit and state beside the ordinary ones, but a
    // single offset voltage item is named for both.
    return {.Enable = QStringLiteral("cConfigItems-Enable-Battery-Current-Limit"),
            .CurrentLimit = QStringLiteral("cConfigItems-BCL-Limit"),
            .EngineRunEnable = QStringLiteral("cConfigItems-Enable-BCL-Engine-Run"),
            .EngineRunLimit = QStringLiteral("cConfigItems-BCL-Engine-Run-Limit"),
            .State = QStringLiteral("rStates-BCL-State"),
            .EngineRunState = QStringLiteral("rStates-Engine-Run-State"),
            .OffsetVoltage = QStringLiteral("rStates-BCL-Offset-Voltage")};
}

THestaAVC::THestaAVC(THesta& rps) : TRyndoAVC(rps, TRyndoModel::Hesta, RyndoStates::kAVC) {}

TRyndoAVCItems THestaAVC::GetItems() const
{
    // The offset item ends in Offset, without the Voltage that closes the other processes' offset
    // names, so it can't be derived from their pattern.
    return {.Enable = QStringLiteral("cConfigItems-Enable-Active-Voltage-Control"),
            .State = QStringLiteral("rStates-AVC-State"),
            .OffsetVoltage = QStringLiteral("rStates-AVC-Offset")};
}

}  // namespace ovd
