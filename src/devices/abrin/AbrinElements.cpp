/*
 * Binds the batteries, identity, rectifiers, relays and digital inputs to named interface objects,
 * and detects restarts of the controller from its seconds counter. Objects created in
 * MibSpecAvailable must leave the polling group they were registered in before DestroyMibObjects
 * releases them. The battery values join their group later than the others, so a flag records
 * whether they did. The start time is first set when real-time group 2 becomes available and is
 * checked against the counter at each later change.
 */
#include "devices/abrin/AbrinElements.h"

#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniCommands.h"
#include "devices/mini/MiniRps.h"
#include "devices/abrin/AbrinValues.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"

#include <cmath>

namespace ovd {
namespace {

// Times are reckoned in days, so seconds are divided by 86400 before they meet a TDateTime; one
// minute is 60 / 86400, about 0.000694.
constexpr double kSecondsPerDay = 86400.0;
constexpr double kMinute = 60.0 / kSecondsPerDay;

// Releases configuration objects polled in configuration group 2.
void ReleaseConfig(TMiniElement& element, std::initializer_list<TMibObject**> objects)
{
    for (TMibObject** obj : objects) {
        // A pointer that was never bound has no registration to undo. Unregistering comes first
        // because it needs the object that the next call releases.
        if (*obj)
            element.UnregisterConfig2Object(*obj);
        element.ReleaseMibObject(*obj);
    }
}

// Only for objects registered as soon as they are created; the battery values may not be
// registered yet and have their own loop.
void ReleaseRealTime2(TMiniElement& element, std::initializer_list<TMibObject**> objects)
{
    for (TMibObject** obj : objects) {
        if (*obj)
            element.UnregisterRealTime2Object(*obj);
        element.ReleaseMibObject(*obj);
    }
}

}  // namespace

void TAbrinBatteries::MibSpecAvailable()
{
    CellsPerString = CreateEditableObject(QStringLiteral("cb-Cells-Per-String"));
    TotalBatteryCapacity = CreateEditableObject(QStringLiteral("cb-Total-Battery-Capacity"));
    BatteryCurrent = CreateRealTimeObject(QStringLiteral("rana-Battery-Current"));
    BatteryTemperature = CreateRealTimeObject(QStringLiteral("rana-Battery-Temperature"));
    DischargeCondition = CreateRealTimeObject(QStringLiteral("rfc-Battery-Discharge-Condition"));
}

void TAbrinBatteries::RealTime1Available()
{
    // The three objects are created together, so BatteryCurrent stands for them all. The flag
    // keeps a repeated call from registering them twice.
    if (RealTimeRegistered || !BatteryCurrent)
        return;
    for (TMibObject* obj : {BatteryCurrent, BatteryTemperature, DischargeCondition})
        RegisterRealTime2Object(obj);
    RealTimeRegistered = true;
}

void TAbrinBatteries::DestroyMibObjects()
{
    ReleaseConfig(*this, {&CellsPerString, &TotalBatteryCapacity});
    for (TMibObject** obj : {&BatteryCurrent, &BatteryTemperature, &DischargeCondition}) {
        // If the interface goes before group 1 has been read, the objects exist but were never in
        // group 2. Clearing the flag afterwards lets the next binding register its new objects.
        if (*obj && RealTimeRegistered)
            UnregisterRealTime2Object(*obj);
        ReleaseMibObject(*obj);
    }
    RealTimeRegistered = false;
}

void TAbrinSystem::MibSpecAvailable()
{
    SerialNumber = CreateConfigObject(QStringLiteral("cid-Abrin-Serial-Number"));
    Address = CreateConfigObject(QStringLiteral("cid-Abrin-Address"));
    // The order must match SharedObjects(), as the two are paired by index: entry 4,
    // csys-Software-Version, goes to SoftwareVersion. A new item needs an entry in both.
    const char* const names[] = {"cid-System-Type",       "cid-System-Serial-Number", "cid-System-Location",
                                 "csys-Run-Up-Date",      "csys-Software-Version",    "csys-Hardware-Version",
                                 "ci-Configuration-Name", "cid-Baud-Rate"};
    QList<TMibObject**> shared = SharedObjects();
    for (int i = 0; i < shared.size(); ++i) {
        // The identity items are the device's own, polled with the live values.
        *shared[i] = GetMibObject(MibObjectClassOf<TMibObject>(), QString::fromLatin1(names[i]));
        RegisterRealTime2Object(*shared[i]);
    }
    SecondsOn = CreateRealTimeObject(QStringLiteral("rsv-Seconds-On"));
    RegisterRealTime2Object(SecondsOn);
    RoomTemp = CreateRealTimeObject(QStringLiteral("rana-Room-Temp"));
    RegisterRealTime2Object(RoomTemp);
}

void TAbrinSystem::DestroyMibObjects()
{
    ReleaseConfig(*this, {&SerialNumber, &Address});
    for (TMibObject** obj : SharedObjects()) {
        if (*obj)
            UnregisterRealTime2Object(*obj);
        ReleaseMibObject(*obj);
    }
    ReleaseRealTime2(*this, {&SecondsOn, &RoomTemp});
}

TDateTime TAbrinSystem::GetRunUpTime() const
{
    const std::uint32_t seconds = SecondsOn && SecondsOn->GetValueIsSet() ? SecondsOn->GetCardinalValue() : 0;
    // A counter of 43200 gives a start half a day ago. An unread counter counts as 0 and gives the
    // present time, so both hooks check for a reading first.
    return Clock() - seconds / kSecondsPerDay;
}

void TAbrinSystem::RealTime2Available()
{
    const bool read = SecondsOn && SecondsOn->GetValueIsSet();
    // No start time until the counter has been read: not the time of this poll.
    RunUpTime = read ? GetRunUpTime() : 0;
    FSecondsOn = read ? SecondsOn->GetCardinalValue() : 0;
}

void TAbrinSystem::RealTime2Changed()
{
    if (!SecondsOn || !SecondsOn->GetValueIsSet())
        return;
    const std::uint32_t seconds = SecondsOn->GetCardinalValue();
    // Catches quick restarts that the minute's tolerance would hide: if the counter reads 30 and
    // ten seconds later 5, the start has moved by only 35 seconds. The old count must be compared
    // before it is overwritten.
    const bool fellBack = seconds < FSecondsOn;
    FSecondsOn = seconds;
    // The clock and the counter tick apart, so a second of jitter may cross a minute boundary: only
    // a counter that fell back or a start that moved by more than a minute is a restart.
    const TDateTime runUp = GetRunUpTime();
    // Catches a restart after which the counter has already passed its old value: 100, then 200
    // ten minutes later, puts the start 500 seconds on.
    if (!fellBack && std::fabs(runUp - RunUpTime) <= kMinute)
        return;
    // Smaller shifts never get this far, so the stored start does not creep along with the jitter.
    RunUpTime = runUp;
    Rps.LogMonitorReset(GetRunUpTime());
}

void TAbrinRectifier::MibSpecAvailable()
{
    BindCells(QStringLiteral("rectv"), QStringLiteral("rectc"), Number, false);
}

void TAbrinRectifiers::MibSpecAvailable()
{
    OutputPower = CreateConfigObject(QStringLiteral("crect-Rectifier-Output-Power"));
    RatedCurrent = CreateConfigObject(QStringLiteral("crect-Rated-Rectifier-Current"));
    TAbrinCollection::MibSpecAvailable();
}

void TAbrinRectifiers::DestroyMibObjects()
{
    ReleaseConfig(*this, {&OutputPower, &RatedCurrent});
    // This still reaches the members when called from the destructor, because Destroying is set
    // only later, in the base class's destructor.
    TAbrinCollection::DestroyMibObjects();
}

void TAbrinRelay::MibSpecAvailable()
{
    // Number, 1 to 7, is the table index, so relay 3 binds the entries under {3}.
    ActiveState = CreateConfigTableObject(QStringLiteral("cir-Active-State"), {Number}, 1);
    RelayState = CreateRealTimeTableObject(QStringLiteral("rr-Relay-State"), {Number}, 1);
    RegisterRealTime2Object(RelayState);
}

void TAbrinRelay::DestroyMibObjects()
{
    ReleaseConfig(*this, {&ActiveState});
    ReleaseRealTime2(*this, {&RelayState});
}

void TAbrinDigitalInput::MibSpecAvailable()
{
    LedMapping = CreateConfigTableObject(QStringLiteral("cdi-LED-Mapping"), {Number}, 1);
    RelayMapping = CreateConfigTableObject(QStringLiteral("cdi-Relay-Mapping"), {Number}, 1);
    Label = CreateConfigTableObject(QStringLiteral("cdi-Alpha-Label"), {Number}, 1);
    State = CreateRealTimeTableObject(QStringLiteral("rd-Digital-Input-State"), {Number}, 1);
    RegisterRealTime2Object(State);
}

void TAbrinDigitalInput::DestroyMibObjects()
{
    // Each object is listed under the group it belongs to, the mappings and label under
    // configuration and the state under real time; a new one must go into the matching list.
    ReleaseConfig(*this, {&LedMapping, &RelayMapping, &Label});
    ReleaseRealTime2(*this, {&State});
}

}  // namespace ovd
