// The Belko's control processes end to end: commands written to the device simulator and confirmed
// by its state, their changes stored as control-function events in an embedded database, and a
// battery test sampled by its own recurring read. The sample timer is fired by the test.

#include "BelkoEndToEnd.h"

#include "devices/belko/BelkoBatteryTestElement.h"
#include "devices/belko/BelkoManualEqualiseElement.h"
#include "devices/framework/ListedObserver.h"
#include "devices/mini/MiniCommands.h"
#include "platform/Messages.h"
#include "simulator/BelkoProcesses.h"
#include "simulator/DeviceSimulator.h"

#include <gtest/gtest.h>
#include <set>

namespace ovd::test {
namespace {

// Long enough that the live timer never ticks by itself during a test.
constexpr int kSampleIntervalMs = 7000;

class TSampleCounter : public IRpsObserver {
public:
    void RpsMessage(TMessage& message) override
    {
        if (message.Msg == WM_RPS_BATTERY_TEST_SAMPLE && message.LParam_ != 0)
            ++Count;
    }
    int Count = 0;
};

class BelkoProcessesEndToEnd : public BelkoEndToEnd {
protected:
    // Logging at registration when asked, and a short battery-test interval.
    void Configure(bool logOnRegistration)
    {
        ResetAppConfig();
        WriteConfig("[DataLog]\nDataLog File=" + FPath.toUtf8() + "\nDataLog Enabled=1\nLocal Datalogging=1\n"
                    + (logOnRegistration ? "Log Control Processes on Registration=1\n" : "")
                    + "[Polling]\nBattery Test Poll Interval(sec)=7\n");
    }
    TBelko& Registered(bool logOnRegistration)
    {
        Configure(logOnRegistration);
        TBelko& rps = AddBelko(6);
        rps.EnableComms();
        EXPECT_TRUE(WaitForIdleAnd(rps, [&] { return rps.Registered; })) << Trail(rps);
        return rps;
    }
    QStringList ControlRows(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT c.StateID, c.Description FROM ControlFunction c JOIN EventLog e ON "
                                   "e.EventID = c.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                        .arg(rpsId));
    }
    int ItemId(const char* name) const { return Spec->GetItemSpec(QString::fromLatin1(name)).DataId; }
};

TEST_F(BelkoProcessesEndToEnd, RegistrationStoresEachLoggingProcessOnlyWhenSoConfigured)
{
    TBelko& rps = Registered(true);
    ASSERT_TRUE(rps.Registered);
    EXPECT_EQ(ControlRows(rps.RpsId),
              (QStringList{"5|Master LVD", "5|Master LVD 2", "5|Slave 1 LVD", "5|Slave 2 LVD", "5|Slave 3 LVD",
                           "2|Manual Equalise", "5|Periodic Equalise", "2|Battery Test", "5|Fast Charge",
                           "5|AC Metering"}));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(ControlRows(rps.RpsId).size(), 10);
}

TEST_F(BelkoProcessesEndToEnd, ManualEqualiseStartsAndStopsThroughTheHandshake)
{
    TBelko& rps = Registered(false);
    ASSERT_TRUE(rps.Registered);
    EXPECT_TRUE(ControlRows(rps.RpsId).isEmpty());

    rps.ManualEqualise->Start();
    EXPECT_EQ(rps.GetManualEqualiseState(), 5);
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.ManualEqualise->StartSent; })) << Trail(rps);
    EXPECT_EQ(rps.GetManualEqualiseState(), 8);
    EXPECT_TRUE(rps.ManualEqualise->StartTime->GetValueIsSet());
    ASSERT_TRUE(PollData(rps)) << Trail(rps);

    rps.ManualEqualise->Stop();
    EXPECT_EQ(rps.GetManualEqualiseState(), 6);
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.ManualEqualise->StopSent; })) << Trail(rps);
    EXPECT_EQ(rps.GetManualEqualiseState(), 2);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(ControlRows(rps.RpsId), (QStringList{"1|Manual Equalise", "2|Manual Equalise"}));
}

TEST_F(BelkoProcessesEndToEnd, ARunningBatteryTestIsSampledBetweenThePollsUntilItEnds)
{
    TBelko& rps = Registered(false);
    ASSERT_TRUE(rps.Registered);
    // The test's state is polled once the device is registered.
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    TSampleCounter samples;
    TListedObserver listed(rps, samples);
    rps.BatteryTest->Start();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.BatteryTest->StartSent; })) << Trail(rps);
    ASSERT_TRUE(rps.BatteryTest->IsSampling()) << Trail(rps);
    // The first sample is read at once, the others at each tick of the sample timer; the test ends
    // after the simulator's scripted reads.
    ASSERT_TRUE(RunUntil([&] { return samples.Count == 1; })) << Trail(rps);
    Device->Log.clear();
    for (int tick = 0; tick < 6 && rps.BatteryTest->IsSampling(); ++tick) {
        const int before = samples.Count;
        ASSERT_TRUE(CommTimers.FireOne(kSampleIntervalMs));
        ASSERT_TRUE(RunUntil([&] { return samples.Count > before; })) << Trail(rps);
    }
    listed.Remove();
    EXPECT_FALSE(rps.BatteryTest->IsSampling());
    EXPECT_EQ(samples.Count, 3);
    EXPECT_EQ(rps.BatteryTest->GetResultCount(), 3);
    EXPECT_EQ(rps.BatteryTest->GetResult(0).BusVoltage, 53.5f);
    EXPECT_FALSE(CommTimers.FireOne(kSampleIntervalMs));
    EXPECT_EQ(rps.GetBatteryTestState(), 2);
    // Only the sample's items were read: no poll ran between the samples.
    std::set<QString> read;
    for (const QString& line : Device->Log) {
        if (line.startsWith(QLatin1String("Read ")))
            read.insert(line.mid(5));
    }
    std::set<QString> sampleItems;
    for (const char* name : {"rbt-Battery-Test", "rana-Battery-Current", "rana-Load-Current",
                             "rana-Battery-Temperature", "rana-Bus-Voltage"})
        sampleItems.insert(QString::number(ItemId(name)));
    EXPECT_EQ(read, sampleItems) << Trail(rps);
}

// A test's last sample is read with its end, whichever read sees the end first: a data poll, when
// the controller ends the test, or the stop command's, when the operator stops it. Nothing fires
// the sample timer here.
TEST_F(BelkoProcessesEndToEnd, TheLastSampleOfATestIsReadWithItsEndWhicheverReadSeesItFirst)
{
    TBelko& rps = Registered(false);
    ASSERT_TRUE(rps.Registered);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    // The controller ends no test by itself.
    ScriptBelkoProcesses(*Device, *Spec, {.BatteryTestReads = 1000});
    TBelkoBatteryTest& test = *rps.BatteryTest;
    for (const bool byOperator : {false, true}) {
        SCOPED_TRACE(byOperator);
        SetBelkoItem(*Device, *Spec, QStringLiteral("rana-Bus-Voltage 53.5"));
        test.Start();
        ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !test.StartSent && test.IsSampling() && test.GetResultCount() == 1; }))
            << Trail(rps);

        SetBelkoItem(*Device, *Spec, QStringLiteral("rana-Bus-Voltage 48"));
        if (byOperator) {
            test.Stop();
        } else {
            SetBelkoItem(*Device, *Spec, QStringLiteral("rbt-Battery-Test 0"));
            ASSERT_TRUE(PollData(rps)) << Trail(rps);
        }
        ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !test.IsSampling() && !test.StopSent; })) << Trail(rps);
        ASSERT_EQ(test.GetResultCount(), 2) << Trail(rps);
        EXPECT_EQ(test.GetResult(0).BusVoltage, 53.5f);
        EXPECT_EQ(test.GetResult(1).BusVoltage, 48.0f);
        EXPECT_FALSE(CommTimers.FireOne(kSampleIntervalMs));
        EXPECT_EQ(rps.GetBatteryTestState(), 2);
    }
}

TEST_F(BelkoProcessesEndToEnd, AStopTheDeviceIgnoresFailsAfterTheReadLimit)
{
    TBelko& rps = Registered(false);
    ASSERT_TRUE(rps.Registered);
    rps.ManualEqualise->Start();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.ManualEqualise->StartSent; })) << Trail(rps);
    ScriptBelkoProcesses(*Device, *Spec, {.IgnoreStops = true});
    Device->Log.clear();
    rps.ManualEqualise->Stop();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.ManualEqualise->StopSent; })) << Trail(rps);
    EXPECT_EQ(Device->Log.count(QStringLiteral("Read %1").arg(ItemId("rme-Manual-Equalise"))),
              TCMiniSetProcessState::kMaxStateReads);
    EXPECT_EQ(rps.GetManualEqualiseState(), 8);
}

}  // namespace
}  // namespace ovd::test
