/*
 * Binds the Kemba's measuring elements to the MIB objects they show. Voltages, load and the basic
 * battery values pass their object names to the base constructors; the other objects are bound in
 * MibSpecAvailable, once the interface version can be asked which features exist. What a version
 * lacks stays null or empty, and the battery actions and GetString check for that.
 * DestroyMibObjects drops the toggles and strings again before the base class clears its own part.
 */
#include "devices/ryndo/kemba/KembaMeasurements.h"

#include "core/Translations.h"
#include "devices/framework/PollingManager.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpec.h"

#include <cmath>

namespace ovd {
namespace {

// The nearest whole number, a half to the even neighbour: the default rounding mode of the
// floating-point environment.
int RoundHalfEven(double value)
{
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The value must be finite and fit
    // an int, as the cast is undefined otherwise; the caller below checks that it is finite.
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

TKembaVoltages::TKembaVoltages(TMiniRps& rps)
    : TRyndoVoltages(rps, {.MaxSystemVoltage = QStringLiteral("cSystemControlsConfig-Maximum-System-Voltage"),
                           .MinSystemVoltage = QStringLiteral("cSystemControlsConfig-Minimum-System-Voltage"),
                           .FloatVoltage = QStringLiteral("cSystemControlsConfig-Float-Voltage"),
                           .OperatingVoltage = QStringLiteral("rControlProcesses-Operating-Voltage"),
                           .TargetVoltage = QStringLiteral("rControlProcesses-Target-Voltage"),
                           .ControlVoltage = QStringLiteral("rControlProcesses-Base-Voltage"),
                           .BusVoltage = QStringLiteral("rSystemAnalogs-Bus-Voltage"),
                           .ACVoltage = QStringLiteral("rSystemAnalogs-AC-Voltage"),
                           .SystemPower = QStringLiteral("rSystemAnalogs-System-Power")})
{
}

TKembaLoad::TKembaLoad(TMiniRps& rps)
    : TRyndoLoad(rps, {.LoadCurrent = QStringLiteral("rSystemAnalogs-Load-Current"),
                       .RectifierCurrent = QStringLiteral("rSystemAnalogs-Rectifier-Current"),
                       .LoadPower = QStringLiteral("rSystemAnalogs-Load-Power")})
{
}

// Number picks the table row, and the four cells share the kPollRealTime2 group, so a string's
// name, voltage, imbalance and state are polled alike.
TKembaMPMStringTableEntry::TKembaMPMStringTableEntry(TMiniRps& rps, int number) : TRyndoElement(rps), Number(number)
{
    BindRealTimeCell(StringName, QStringLiteral("rMidpointMonitoringValues-String-Name"), number, kPollRealTime2);
    BindRealTimeCell(MidpointVoltage, QStringLiteral("rMidpointMonitoringValues-Midpoint-Voltage"), number,
                     kPollRealTime2);
    BindRealTimeCell(ImbalancePercent, QStringLiteral("rMidpointMonitoringValues-Imbalance-Percent"), number,
                     kPollRealTime2);
    BindRealTimeCell(StringState, QStringLiteral("rMidpointMonitoringValues-String-State"), number, kPollRealTime2);
}

TKembaBatteries::TKembaBatteries(TKemba& rps)
    : TRyndoBatteries(rps, {.CellsPerString = QStringLiteral("cSystemControlsConfig-Cells-Per-String"),
                            .BatteryCapacity = QStringLiteral("cSystemControlsConfig-Battery-Capacity"),
                            .SettingsEditable = false,
                            .BatteryCurrent = QStringLiteral("rSystemAnalogs-Battery-Current"),
                            .BatteryTemperature = QStringLiteral("rSystemAnalogs-Battery-Temperature"),
                            .AhDischarged = {QStringLiteral("rDynamics-Ampere-Hours-Discharged"),
                                             QStringLiteral("rControlProcesses-Fast-Charge-Ah-Discharged")},
                            .BatteryState = {QStringLiteral("rControlProcesses-Battery-State"),
                                             QStringLiteral("rControlProcesses-Battery-Charge-State")}}),
      Kemba(rps)
{
}

// The base class binds its objects first, on any interface. The rest follows only from the first
// three-phase version on; before it the method returns early, both toggles stay null and Strings
// stays empty.
void TKembaBatteries::MibSpecAvailable()
{
    TRyndoBatteries::MibSpecAvailable();
    if (!Kemba.HasThreePhaseObjects())
        return;
    // The bind comes before the toggle because the toggle is constructed with FResetObject, which
    // starts out null.
    BindRealTime(FResetObject, QStringLiteral("r-Reset-Battery-State"));
    ResetBatteryStateToggle = std::make_unique<TKembaToggleStateElement>(Rps, nullptr, FResetObject);
    ResetBatteryStateToggle->ActionText = TranslateText(QStringLiteral("Reset Battery State."));
    BindRealTime2(MPMState, QStringLiteral("r-MPM-State"));
    BindRealTime2(TimeInThisState, QStringLiteral("r-Time-In-This-State"));
    BindRealTime2(CurrentMPMThreshold, QStringLiteral("r-Current-MPM-Threshold"));
    BindRealTime2(ReferenceVoltage, QStringLiteral("r-Reference-Voltage"));
    // The number of strings is not fixed in the code: it comes from the range that the MIB
    // specification gives the table's index column.
    const TMibTableColumnSpec& index =
        Rps.MibSpec->GetColumnSpec(QStringLiteral("cr-Midpoint-Monitoring-String-Table-Index"));
    // A missing or unbounded range yields no strings. Both ends are included, so a range of 1 to 4
    // makes four entries, numbered 1, 2, 3 and 4. The finite check also keeps infinity and NaN
    // away from the conversion to int.
    if (index.Range && std::isfinite(index.Range->Minimum) && std::isfinite(index.Range->Maximum)) {
        const int last = RoundHalfEven(index.Range->Maximum);
        for (int number = RoundHalfEven(index.Range->Minimum); number <= last; ++number)
            Strings.push_back(std::make_unique<TKembaMPMStringTableEntry>(Rps, number));
    }
    BindRealTime(FClearObject, QStringLiteral("r-Clear-String-Fail"));
    ClearStringFailToggle = std::make_unique<TKembaToggleStateElement>(Rps, nullptr, FClearObject);
    ClearStringFailToggle->ActionText = TranslateText(QStringLiteral("Reset string state"));
}

// Polling end is passed on to the toggles as well as to the base class, as they are separate
// elements owned here. Both pointers are null on an interface without three-phase objects.
void TKembaBatteries::PollingDisabled()
{
    TRyndoBatteries::PollingDisabled();
    ForwardPollingDisabled({ResetBatteryStateToggle.get(), ClearStringFailToggle.get()});
}

// Frees the elements built in MibSpecAvailable before the base class drops its objects, the
// reverse of the order in which they were set up. Resetting an empty pointer or clearing an empty
// vector does nothing, so these steps may run again from the destructor.
void TKembaBatteries::DestroyMibObjects()
{
    Strings.clear();
    ResetBatteryStateToggle.reset();
    ClearStringFailToggle.reset();
    TRyndoBatteries::DestroyMibObjects();
}

// Does nothing when the interface has no such toggle, so a caller need not test the version first.
void TKembaBatteries::ResetBatteryState()
{
    if (ResetBatteryStateToggle)
        ResetBatteryStateToggle->Execute();
}

void TKembaBatteries::ResetStringState()
{
    if (ClearStringFailToggle)
        ClearStringFailToggle->Execute();
}

// The number is a position in Strings and not the entry's own Number; the two agree when the index
// range starts at 1. With three strings, 1 to 3 return an entry, while 0 and 4 return null.
TKembaMPMStringTableEntry* TKembaBatteries::GetString(int number) const
{
    if (number < 1 || number > GetStringCount())
        return nullptr;
    return Strings[static_cast<size_t>(number - 1)].get();
}

TKembaGenerator::TKembaGenerator(TKemba& rps) : TRyndoElement(rps), Kemba(rps) {}

// Needs Rps.MibSpec to be set, as it is used without a test. Captions are read from the
// specification before the feature check, so they are filled in, where the specification has them,
// even if the interface version has no generator.
void TKembaGenerator::MibSpecAvailable()
{
    const QString toggleNames[] = {QStringLiteral("r-Manual-Generator-Start"), QStringLiteral("r-Manual-Generator-Stop"),
                                   QStringLiteral("r-Clear-Fuel-Consumption-History")};
    // Runs parallel to toggleNames, as do the toggles and FToggleObjects below: index 0 is start,
    // 1 is stop and 2 is the fuel history. A change of order has to be made in each of them.
    QString* const captions[] = {&StartCaption, &StopCaption, &ClearFuelHistoryCaption};
    for (int i = 0; i < 3; ++i) {
        // The cast gives null both for an unknown name and for a component that is not an object;
        // the caption is then empty, which also wipes one left from an earlier specification.
        const auto* spec = dynamic_cast<const TMibObjectSpec*>(Rps.MibSpec->FindMibComponent(toggleNames[i]));
        *captions[i] = spec ? spec->GetDescriptionText() : QString();
    }
    if (!Kemba.HasGenerator())
        return;
    std::unique_ptr<TKembaToggleStateElement>* const toggles[] = {&StartToggle, &StopToggle, &ClearFuelHistoryToggle};
    for (int i = 0; i < 3; ++i) {
        // Each object is bound before its toggle is made, because the toggle receives the pointer.
        BindRealTime(FToggleObjects[i], toggleNames[i]);
        *toggles[i] = std::make_unique<TKembaToggleStateElement>(Rps, nullptr, FToggleObjects[i]);
    }
    BindRealTime2(FuelLevel, QStringLiteral("rSystemAnalogs-Fuel-Level"));
    BindRealTime2(BackupTime, QStringLiteral("rControlProcesses-Generator-Backup-Time"));
    BindRealTime2(TankEmptyTime, QStringLiteral("rControlProcesses-Tank-Empty-Date-Time"));
    BindConfig(FuelTankVolume, QStringLiteral("cSystemControlsConfig-Fuel-Tank-Volume"));
    BindRealTime2(RefuelDate, QStringLiteral("rControlProcesses-Generator-Refuel-Date"));
    BindRealTime2(RefuelVolume, QStringLiteral("rControlProcesses-Generator-Refuel-Volume"));
    BindConfig(ManualRunTime, QStringLiteral("cSystemControlsConfig-Manual-Generator-Run-Time"));
    BindRealTime2(RunTimeRemaining, QStringLiteral("rControlProcesses-Generator-Run-Time-Remaining"));
}

void TKembaGenerator::PollingDisabled()
{
    TRyndoElement::PollingDisabled();
    ForwardPollingDisabled({StartToggle.get(), StopToggle.get(), ClearFuelHistoryToggle.get()});
}

// The toggles were built with the objects in FToggleObjects, so they go before the base class
// destroys the MIB objects.
void TKembaGenerator::DestroyMibObjects()
{
    StartToggle.reset();
    StopToggle.reset();
    ClearFuelHistoryToggle.reset();
    TRyndoElement::DestroyMibObjects();
}

TKembaACMetering::TKembaACMetering(TKemba& rps) : TRyndoACMetering(rps), Kemba(rps) {}

// Phase voltages are bound from interface version 33 on; for an older one this adds nothing.
void TKembaACMetering::MibSpecAvailable()
{
    if (Kemba.HasThreePhaseObjects())
        BindPhaseVoltages(QStringLiteral("rSystemAnalogs-Phase-"));
}

}  // namespace ovd
