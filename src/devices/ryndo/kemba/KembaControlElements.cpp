/*
 * Names the MIB objects behind the Kemba's control processes and binds its low voltage
 * disconnects. The process classes only pass a model, a state table and a set of names to their
 * shared base classes. The LVDs are handled here in full: TKembaLVDs decides how many there are,
 * makes them and passes the spec on, and each TKembaLVD then binds either table cells or fixed
 * objects. Both levels ask HasLvdTable, so they choose the same layout. The LVDs are made anew
 * each time a spec becomes available.
 */
#include "devices/ryndo/kemba/KembaControlElements.h"

#include "devices/framework/PollingManager.h"
#include "devices/ryndo/common/RyndoControlStates.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/MibSpec.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/Range.h"

#include <cmath>

namespace ovd {
namespace {

// Named once because the fast charge both tests for this object and returns its name; the two must
// be identical.
const QString kElapsed = QStringLiteral("rControlProcesses-Fast-Charge-Elapsed-Time");
const QString kEngineRunState = QStringLiteral("rControlProcesses-Engine-Run-State");
const QString kLvdTableIndex = QStringLiteral("cr-LVD-Table-Index");

}  // namespace

TKembaBatteryTest::TKembaBatteryTest(TKemba& rps) : TRyndoBatteryTest(rps, TRyndoModel::Kemba, RyndoStates::kBatteryTest)
{
}

TRyndoBatteryTestItems TKembaBatteryTest::GetItems() const
{
    // Returns names only and binds nothing. The designated fields must keep the order in which the
    // struct declares them, or the code does not compile.
    return {.Enable = QStringLiteral("cSystemControlsConfig-Enable-Battery-Test"),
            .Duration = QStringLiteral("cSystemControlsConfig-Battery-Test-Duration"),
            .TerminationVoltage = QStringLiteral("cSystemControlsConfig-Battery-Test-Termination-Voltage"),
            .Interval = QStringLiteral("cSystemControlsConfig-Battery-Test-Interval"),
            .FirstDateTime = QStringLiteral("cSystemControlsConfig-Battery-Test-First-Date-Time"),
            .State = QStringLiteral("rControlProcesses-Battery-Test-State"),
            .StartAllowed = QStringLiteral("rControlProcesses-Battery-Test-Start-Allowed"),
            .LockoutRemaining = QStringLiteral("rControlProcesses-Battery-Test-Lockout-Remaining"),
            .OffsetVoltage = QStringLiteral("rControlProcesses-Battery-Test-Offset-Voltage"),
            .RemainingTime = QStringLiteral("rControlProcesses-Battery-Test-Remaining-Time"),
            .NextStartTime = QStringLiteral("rControlProcesses-Next-Battery-Test-Start-Time"),
            .StartToggle = QStringLiteral("r-Start-Battery-Test"),
            .StopToggle = QStringLiteral("r-Stop-Battery-Test"),
            .ResetFailToggle = QStringLiteral("r-Reset-Battery-Test-Failed-Alarm")};
}

// The model is Kemba but the state table is Hesta's, as it is for equalise and temperature
// compensation. The other three processes use tables without a model in their name.
TKembaFastCharge::TKembaFastCharge(TKemba& rps)
    : TRyndoFastCharge(rps, TRyndoModel::Kemba, RyndoStates::kHestaFastCharge)
{
}

TRyndoFastChargeItems TKembaFastCharge::GetItems() const
{
    // Asked on every call, so the answer follows the interface loaded at that time.
    const bool elapsed = HasMibObject(kElapsed);
    // Exactly one of ElapsedTime and MaxTimeRemaining gets a name. Code that shows the time must
    // therefore cope with either one being absent.
    return {.Enable = QStringLiteral("cSystemControlsConfig-Enable-Fast-Charge"),
            .Voltage = QStringLiteral("cSystemControlsConfig-Fast-Charge-Voltage"),
            .MaxDuration = QStringLiteral("cSystemControlsConfig-Fast-Charge-Maximum-Duration"),
            .AhThreshold = QStringLiteral("cSystemControlsConfig-Fast-Charge-Ampere-Hour-Threshold"),
            .VoltsThreshold = QStringLiteral("cSystemControlsConfig-Fast-Charge-Voltage-Threshold"),
            .RechargePercentage = QStringLiteral("cSystemControlsConfig-Fast-Charge-Recharge-Percentage"),
            .State = QStringLiteral("rControlProcesses-Fast-Charge-State"),
            .OffsetVoltage = QStringLiteral("rControlProcesses-Fast-Charge-Offset-Voltage"),
            .ElapsedTime = elapsed ? kElapsed : QString(),
            .MaxTimeRemaining =
                elapsed ? QString() : QStringLiteral("rControlProcesses-Fast-Charge-Maximum-Time-Remaining"),
            .StopToggle = QStringLiteral("r-Stop-Fast-Charge")};
}

TKembaEqualise::TKembaEqualise(TKemba& rps) : TRyndoEqualise(rps, TRyndoModel::Kemba, RyndoStates::kHestaEqualise) {}

TRyndoEqualiseItems TKembaEqualise::GetItems() const
{
    // The strings are lookup keys and keep the device's spelling, Equalize, although the class is
    // spelled Equalise. Changing them to match would break the lookup.
    return {.Enable = QStringLiteral("cSystemControlsConfig-Enable-Equalize"),
            .Voltage = QStringLiteral("cSystemControlsConfig-Equalize-Voltage"),
            .Duration = QStringLiteral("cSystemControlsConfig-Equalize-Duration"),
            .Interval = QStringLiteral("cSystemControlsConfig-Equalize-Interval"),
            .FirstDateTime = QStringLiteral("cSystemControlsConfig-Periodic-Equalize-First-Date-Time"),
            .State = QStringLiteral("rControlProcesses-Equalize-State"),
            .StartAllowed = QStringLiteral("rControlProcesses-Equalize-Start-Allowed"),
            .OffsetVoltage = QStringLiteral("rControlProcesses-Equalize-Offset-Voltage"),
            .RemainingTime = QStringLiteral("rControlProcesses-Equalize-Remaining-Time"),
            .NextStartTime = QStringLiteral("rControlProcesses-Next-Equalize-Start-Time"),
            .StartToggle = QStringLiteral("r-Start-Equalize"),
            .StopToggle = QStringLiteral("r-Stop-Equalize")};
}

TKembaTC::TKembaTC(TKemba& rps) : TRyndoTC(rps, TRyndoModel::Kemba, RyndoStates::kHestaTC) {}

TRyndoTCItems TKembaTC::GetItems() const
{
    // There are no start or stop toggles in this set, nor in those of the current limit and AVC.
    return {.Enable = QStringLiteral("cSystemControlsConfig-Enable-Temperature-Compensation"),
            .Slope = QStringLiteral("cSystemControlsConfig-Temperature-Compensation-Slope"),
            .ReferenceTemperature = QStringLiteral("cSystemControlsConfig-Temperature-Compensation-Reference-Temperature"),
            .State = QStringLiteral("rControlProcesses-Temperature-Compensation-State"),
            .OffsetVoltage = QStringLiteral("rControlProcesses-Temperature-Compensation-Offset-Voltage")};
}

TKembaBCL::TKembaBCL(TKemba& rps) : TRyndoBCL(rps, TRyndoModel::Kemba, RyndoStates::kBCL) {}

TRyndoBCLItems TKembaBCL::GetItems() const
{
    // EitherName settles the engine-run name between its two candidates, so the base class sees
    // one field whichever name the interface uses.
    return {.Enable = QStringLiteral("cSystemControlsConfig-Enable-Battery-Current-Limit"),
            .CurrentLimit = QStringLiteral("cSystemControlsConfig-BCL-Limit"),
            .EngineRunLimit = QStringLiteral("cSystemControlsConfig-BCL-Engine-Run-Limit"),
            .State = QStringLiteral("rControlProcesses-BCL-State"),
            .EngineRunState = EitherName(kEngineRunState, QStringLiteral("rControlProcesses-Generator-State")),
            .OffsetVoltage = QStringLiteral("rControlProcesses-BCL-Offset-Voltage")};
}

TKembaAVC::TKembaAVC(TKemba& rps) : TRyndoAVC(rps, TRyndoModel::Kemba, RyndoStates::kAVC) {}

TRyndoAVCItems TKembaAVC::GetItems() const
{
    // The offset's name ends in Offset, whereas the other five processes use Offset-Voltage.
    return {.Enable = QStringLiteral("cSystemControlsConfig-Enable-Active-Voltage-Control"),
            .State = QStringLiteral("rControlProcesses-AVC-State"),
            .OffsetVoltage = QStringLiteral("rControlProcesses-AVC-Offset")};
}

TKembaLVD::TKembaLVD(TKemba& rps, int number) : TRyndoElement(rps), Kemba(rps), Number(number) {}

void TKembaLVD::MibSpecAvailable()
{
    // The two layouts fill different members. Table cells leave SlaveModeEnable,
    // AIDisconnectTrigger and AINumber null; fixed objects leave SADisconnectEnable,
    // SADisconnectIndex and ChainedToPrevious null. Users of these pointers must test them.
    if (Kemba.HasLvdTable())
        BindTableCells();
    else
        BindFixed();
}

void TKembaLVD::BindTableCells()
{
    // The LVD's number is the table index of every cell below.
    const int n = Number;
    BindRealTimeCell(StateObject, QStringLiteral("r-LVD-State"), n, kPollRealTime2);
    BindConfigCell(VoltageDisconnectEnable, QStringLiteral("c-Enable-LVD-Voltage-Disconnect"), n);
    BindEditableCell(DisconnectVoltage, QStringLiteral("c-LVD-Disconnect-Voltage"), n);
    BindEditableCell(ReconnectVoltage, QStringLiteral("c-LVD-Reconnect-Voltage"), n);
    BindEditableCell(RecognitionPeriod, QStringLiteral("c-LVD-Recognition-Period"), n);
    BindConfigCell(ACTimerEnable, QStringLiteral("c-Enable-LVD-AC-Timer"), n);
    BindEditableCell(ACTimerDelay, QStringLiteral("c-LVD-AC-Timer-Disconnect-Delay"), n);
    BindConfigCell(SADisconnectEnable, QStringLiteral("c-Enable-LVD-SA-Disconnect"), n);
    BindEditableCell(SADisconnectIndex, QStringLiteral("c-LVD-SA-Disconnect-Index"), n);
    // Bound as an editable cell although it is an enable; the three enables above use
    // BindConfigCell.
    BindEditableCell(ChainedToPrevious, QStringLiteral("c-Enable-LVD-Chained-To-Previous"), n);
}

void TKembaLVD::BindFixed()
{
    // LVD 1 binds the LVD1 items, every other number the LVD2 items.
    const QString lvd = Number == 1 ? QStringLiteral("LVD1") : QStringLiteral("LVD2");
    // Puts LVD1 or LVD2 in place of %1. For number 2, cSystemControlsConfig-Enable-%1-AC-Timer
    // becomes cSystemControlsConfig-Enable-LVD2-AC-Timer.
    auto name = [&](const char* pattern) { return QString::fromLatin1(pattern).arg(lvd); };
    BindRealTime2(StateObject, name("rControlProcesses-%1-State"));
    BindConfig(VoltageDisconnectEnable, name("cSystemControlsConfig-Enable-%1"));
    BindEditable(DisconnectVoltage, name("cSystemControlsConfig-%1-Disconnect-Voltage"));
    BindEditable(ReconnectVoltage, name("cSystemControlsConfig-%1-Reconnect-Voltage"));
    BindEditable(RecognitionPeriod, name("cSystemControlsConfig-%1-Recognition-Period"));
    BindConfig(ACTimerEnable, name("cSystemControlsConfig-Enable-%1-AC-Timer"));
    BindEditable(ACTimerDelay, name("cSystemControlsConfig-%1-AC-Timer-Disconnect-Delay"));
    // Only the second LVD has this object, so the pointer stays null for LVD 1.
    if (Number != 1)
        BindConfig(SlaveModeEnable, QStringLiteral("cSystemControlsConfig-Enable-LVD2-Slave-Mode"));
    const QString trigger = name("cSystemControlsConfig-%1-AI-Disconnect-Trigger");
    // The trigger's presence stands for both objects: without it the input number is not bound
    // either.
    if (HasMibObject(trigger)) {
        BindConfig(AIDisconnectTrigger, trigger);
        BindConfig(AINumber, name("cSystemControlsConfig-%1-AI-Number"));
    }
}

std::uint8_t TKembaLVD::GetProcessState() const
{
    using namespace ProcessState;
    // Covers both an object that was never bound and one that has no value yet; reading the
    // integer in those cases would pass off a missing value as a state.
    if (!StateObject || !StateObject->GetValueIsSet())
        return Unknown;
    // Two sets of codes, 0 to 4 and 70 to 75, lead to the same results, but not at a constant
    // distance. Manual is 3 in one and 74 in the other, so subtracting 70 would turn 73, which is
    // Failed, into 3, Manual. NoContactors exists only in the low set, Failed and Disabled only in
    // the high one.
    switch (StateObject->GetIntegerValue()) {
    case 0:
    case 70:
        return Idle;
    case 1:
    case 71:
        return Connected;
    case 2:
    case 72:
        return Disconnected;
    case 3:
    case 74:
        return Manual;
    case 4:
        return NoContactors;
    case 73:
        return Failed;
    case 75:
        return Disabled;
    // A code outside both sets is reported as Unknown, not as Idle.
    default:
        return Unknown;
    }
}

TKembaLVDs::TKembaLVDs(TKemba& rps) : TRyndoElement(rps), Kemba(rps) {}

TKembaLVDs::~TKembaLVDs()
{
    // The qualified name says which version runs: inside a destructor, an override in a further
    // derived class can no longer be reached.
    TKembaLVDs::DestroyMibObjects();
}

void TKembaLVDs::MibSpecAvailable()
{
    BindConfig(InhibitPeriod, QStringLiteral("cSystemControlsConfig-LVD-Inhibit-Period"));
    BindConfig(AllowFrontPanelControl, QStringLiteral("cSystemControlsConfig-Allow-Front-Panel-LVD-Control"));
    // Clearing first keeps a second call from adding to the LVDs of the previous interface.
    Lvds.clear();
    // The range for an interface without the table, which gives LVD1 and LVD2.
    int first = 1;
    int last = 2;
    if (Kemba.HasLvdTable()) {
        // A missing index item raises; an index without a range gives no LVDs.
        const TMibTableColumnSpec& index = Kemba.MibSpec->GetColumnSpec(kLvdTableIndex);
        // A range of 1 to 4 makes four LVDs. Without a range, first is 1 and last is 0, so the
        // loop below does not run. GetLvd looks up by position, which equals the LVD's Number when
        // the range starts at 1.
        first = index.Range ? static_cast<int>(std::trunc(index.Range->Minimum)) : 1;
        last = index.Range ? static_cast<int>(std::trunc(index.Range->Maximum)) : 0;
    }
    for (int number = first; number <= last; ++number)
        Lvds.push_back(std::make_unique<TKembaLVD>(Kemba, number));
    // The LVDs are not in the device's element list, so their spec call has to come from here.
    for (const auto& lvd : Lvds)
        lvd->MibSpecAvailable();
}

void TKembaLVDs::DestroyMibObjects()
{
    // Deletes the LVDs before the base class drops this element's own objects. Any pointer
    // obtained from GetLvd is invalid afterwards.
    Lvds.clear();
    TRyndoElement::DestroyMibObjects();
}

TKembaLVD* TKembaLVDs::GetLvd(int number) const
{
    // Must come before the cast: number 0 would give -1, which becomes a huge unsigned index. With
    // two LVDs, 1 and 2 return entries 0 and 1, and 3 returns null.
    if (number < 1 || number > GetLvdCount())
        return nullptr;
    return Lvds[static_cast<std::size_t>(number - 1)].get();
}

}  // namespace ovd
