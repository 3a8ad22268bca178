/*
 * Runs the discharge test through the shared battery-test code and adds the per-point tables and
 * their acceptance. MibSpecAvailable decides whether the interface has the test; without it the
 * overridden events skip the base class, whose objects were not bound. The two point tables grow
 * in step once the polled count is known, so one index names the same point in both. AcceptTest
 * copies the measured values into clones of the configured objects and queues them as one command,
 * and AcceptPending blocks a second one while it is set.
 */
#include "devices/fyrna/FyrnaDischargeTestElement.h"

#include "devices/framework/Rps.h"
#include "devices/fyrna/CAcceptDischargeTest.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibTableType.h"

#include <algorithm>
#include <array>

namespace ovd {
namespace {

using enum TFyrnaObjectKind;

constexpr int kValidTest = 1;
constexpr int kFinished = 1;
constexpr int kControlAllowed = 1;
constexpr int kClearFinished = 2;
// The battery test's control-state code while it runs.
constexpr int kBatteryTestActive = 8;
constexpr int kFirstSupportedRtdbVersion = 39;

const std::array<TFyrnaObjectRow, TFyrnaDischargeTestElement::dtCount> kDischargeTestObjects{{
    {.Name = "cdt-Discharge-Test", .Kind = Editable},
    {.Name = "rdt-Discharge-Table-Test", .Kind = RealTime2},
    {.Name = "rdt-Start", .Kind = RealTime},
    {.Name = "rdt-Stop", .Kind = RealTime},
    {.Name = "rdt-Start-Time", .Kind = RealTime},
    {.Name = "rsv-Seconds-On", .Kind = RealTime},
    {.Name = "cdt-Duration", .Kind = Editable, .OnlyWhenPresent = true},
    {.Name = "cdt-Lockout-Time", .Kind = Editable, .OnlyWhenPresent = true},
    {.Name = "cdt-Start-Voltage", .Kind = Editable},
    {.Name = "cdt-End-Voltage", .Kind = Editable},
    {.Name = "rdt-Lockout-Time-Remaining", .Kind = RealTime2, .OnlyWhenPresent = true},
    {.Name = "rdt-Valid-Test", .Kind = RealTime2},
    {.Name = "rdt-Discharge-Test-Finished", .Kind = RealTime2},
    {.Name = "riv-Value", .Kind = RealTime2, .Cell = 6},
    {.Name = "rdt-Control-Allowed", .Kind = RealTime2, .OnlyWhenPresent = true},
}};

}  // namespace

TFyrnaDischargeTestElement::TFyrnaDischargeTestElement(IFyrnaDevice& device)
    : TFyrnaBatteryTest(device, kDischargeTestObjects, "Discharge Table Test")
{
}

TFyrnaDischargeTestElement::~TFyrnaDischargeTestElement() = default;

void TFyrnaDischargeTestElement::MibSpecAvailable()
{
    // Interfaces without the test's items have no test either.
    const TMibSpec* realTime = Device().GetRealTimeMibSpec();
    const TIMibSpec* config = Device().GetConfigMibSpec();
    // The version alone is not enough: 39 passes the first test and 38 fails it, but both specs
    // must also be loaded and hold the test's items. The base class is called only when this comes
    // out true.
    Supported = Device().GetRealTimeVersion() >= kFirstSupportedRtdbVersion && realTime && config
                && realTime->HasMibComponent(QStringLiteral("rdt-Discharge-Table-Test"))
                && config->HasMibComponent(QStringLiteral("cdt-Discharge-Test"));
    if (!Supported)
        return;
    TFyrnaBatteryTest::MibSpecAvailable();
    // This call puts the flag on no poll list. Creating the count below does register it with
    // configuration group 2, which later brings BindPoints its number.
    FinishedFlag = CreateRealTimeObject(QStringLiteral("rdt-Discharge-Test-Finished"));
    PointCount = CreateConfigObject(QStringLiteral("cb-Num-Of-Points"));
    BindPoints();
}

// The points follow once their count has been read: the table may allow far more rows than the
// controller has points.
void TFyrnaDischargeTestElement::BindPoints()
{
    const int count = FyrnaCountedRows(PointCount, Device().GetConfigMibSpec(), QStringLiteral("cb-Cell-Voltage"));
    // Starts after the points already bound, so repeated calls add only what is missing. With 12
    // bound, a count of 15 adds 13 to 15; a count of 10 adds and removes nothing, and
    // GetPointCount then reports 10. Table rows count from 1, the vectors from 0.
    for (int point = static_cast<int>(PointTable.size()) + 1; point <= count; ++point) {
        const QList<int> cell{point};
        auto battery = std::make_unique<TBatteryEntry>();
        battery->CellVoltage = CreateConfigTableObject(QStringLiteral("cb-Cell-Voltage"), cell, 1);
        battery->PercentageCapacity = CreateConfigTableObject(QStringLiteral("cb-Percentage-Capacity"), cell, 1);
        PointTable.push_back(std::move(battery));
        auto measured = std::make_unique<TDischargeEntry>();
        measured->CellVoltage = CreateRealTimeTableObject(QStringLiteral("rdt-Cell-Voltage"), cell, 1);
        measured->CellCapacity = CreateRealTimeTableObject(QStringLiteral("rdt-Cell-Capacity"), cell, 1);
        measured->ValidPoint = CreateRealTimeTableObject(QStringLiteral("rdt-Cell-Valid-Point"), cell, 1);
        // The real-time create calls only fetch the object, unlike the configuration ones above,
        // so these must be registered to be polled.
        for (TMibObject* obj : {measured->CellVoltage, measured->CellCapacity, measured->ValidPoint})
            RegisterRealTime2(obj);
        MeasuredTable.push_back(std::move(measured));
    }
}

int TFyrnaDischargeTestElement::GetPointCount() const
{
    if (!Supported || !PointCount || !PointCount->GetValueIsSet())
        return 0;
    // The polled count can run ahead of the rows bound, and callers index the vectors by it, so it
    // is held to their size.
    return std::clamp(PointCount->GetIntegerValue(), 0, static_cast<int>(PointTable.size()));
}

void TFyrnaDischargeTestElement::DestroyMibObjects()
{
    // The device frees the objects and empties its poll lists itself.
    PointTable.clear();
    MeasuredTable.clear();
    FinishedFlag = PointCount = nullptr;
    // Supported is cleared only after this test; clearing it earlier would skip the base class's
    // own clean-up.
    if (Supported)
        TFyrnaBatteryTest::DestroyMibObjects();
    Supported = false;
}

void TFyrnaDischargeTestElement::Config2Available()
{
    if (!Supported)
        return;
    BindPoints();
    TFyrnaBatteryTest::Config2Available();
}

void TFyrnaDischargeTestElement::Config2Changed()
{
    if (!Supported)
        return;
    // The count may have grown since the last poll, so the points are extended before the base
    // class handles the change.
    BindPoints();
    TFyrnaBatteryTest::Config2Changed();
}

void TFyrnaDischargeTestElement::RealTime1Changed()
{
    if (Supported)
        TFyrnaBatteryTest::RealTime1Changed();
}

void TFyrnaDischargeTestElement::RealTime2Available()
{
    if (Supported)
        TFyrnaBatteryTest::RealTime2Available();
}

void TFyrnaDischargeTestElement::RealTime2Changed()
{
    if (Supported)
        TFyrnaBatteryTest::RealTime2Changed();
}

void TFyrnaDischargeTestElement::RpsRegistered()
{
    if (Supported)
        TFyrnaBatteryTest::RpsRegistered();
}

void TFyrnaDischargeTestElement::PollingDisabled()
{
    AcceptPending = false;
    if (Supported)
        TFyrnaBatteryTest::PollingDisabled();
}

void TFyrnaDischargeTestElement::ResetCommandState()
{
    AcceptPending = false;
    if (Supported)
        TFyrnaBatteryTest::ResetCommandState();
}

bool TFyrnaDischargeTestElement::IsValidTest() const
{
    return FyrnaHolds(Object(dtValidTest), kValidTest);
}

bool TFyrnaDischargeTestElement::IsFinished() const
{
    return FyrnaHolds(Object(dtFinished), kFinished);
}

bool TFyrnaDischargeTestElement::IsControlAllowed() const
{
    // The battery test's state arrives as a control-state code, so a running battery test blocks
    // this one even while the controller's flag is set.
    return FyrnaHolds(Object(dtControlAllowed), kControlAllowed) && Device().GetBatteryTestState() != kBatteryTestActive;
}

int TFyrnaDischargeTestElement::GetLockoutTimeRemaining() const
{
    // Unsupported, unbound or unread gives 0, which the control state takes as no lockout.
    const TMibObject* remaining = Supported ? Object(dtLockoutTimeRemaining) : nullptr;
    return remaining && remaining->GetValueIsSet() ? remaining->GetIntegerValue() : 0;
}

void TFyrnaDischargeTestElement::AcceptTest()
{
    if (!Supported || AcceptPending)
        return;
    // Clones take the new values, so the shared, polled objects keep what was last read from the
    // controller.
    std::unique_ptr<TMibObject> validFlag = TMibObject::CreateClone(*Object(dtValidTest));
    validFlag->SetIntegerValue(kValidTest);
    TMibObjectList objectsToRead;
    std::vector<std::unique_ptr<TMibObject>> objectsToWrite;
    auto take = [&](TMibObject* configured, const TMibObject* measured) {
        std::unique_ptr<TMibObject> copy = TMibObject::CreateClone(*configured);
        copy->SetRealValue(measured->GetRealValue());
        objectsToWrite.push_back(std::move(copy));
        objectsToRead.Add(configured);
    };
    // Each point adds two writes and two reads in the same order, so 12 points make 24 of each.
    for (size_t i = 0; i < static_cast<size_t>(GetPointCount()); ++i) {
        take(PointTable[i]->CellVoltage, MeasuredTable[i]->CellVoltage);
        take(PointTable[i]->PercentageCapacity, MeasuredTable[i]->CellCapacity);
    }
    auto command = std::make_unique<TCAcceptDischargeTest>(objectsToRead, std::move(validFlag), std::move(objectsToWrite));
    command->SessionKind = skConnectNow;
    // The command may finish after this element is gone, so the callback checks the weak token
    // before it touches any member.
    const std::weak_ptr<int> life = FLife.Watch();
    auto finished = [this, life] {
        if (life.expired())
            return;
        AcceptPending = false;
        Rps().NotifyControlStateChanged();
    };
    command->SetOnSuccess([finished](TCommandHandle) { finished(); });
    // Failure has to clear the flag as well, or a later AcceptTest would return at once.
    command->SetOnFailure([finished](TCommandHandle, const QString&) { finished(); });
    // Set before the command is handed over, so that a result arriving at once is not overwritten.
    AcceptPending = true;
    Rps().AddCommand(std::move(command));
}

void TFyrnaDischargeTestElement::ClearFinished()
{
    if (!FinishedFlag)
        return;
    FinishedFlag->SetIntegerValue(kClearFinished);
    FlagObject = FinishedFlag;
    SendSetFlag();
}

}  // namespace ovd
