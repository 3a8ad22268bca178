// The battery-test results collector of the four models and the Hesta and Kemba clock elements,
// driven by hand: the fast poll's reads as one state table, its timer and its samples; the clock's
// binding, check and write.

#include "RyndoWorld.h"

#include "comms/ManualTimers.h"
#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/FormatClockError.h"
#include "devices/ryndo/common/RyndoBatteryTestCollector.h"
#include "devices/ryndo/common/RyndoClockElement.h"
#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolMeasurements.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/MibObject.h"
#include "mib/RpsMibObject.h"
#include "platform/Messages.h"
#include "polling/OvdCommands.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ovd::test {
namespace {

using enum TMonitorType;

constexpr double kDaySeconds = 86400.0;

// Counts the data-log rows a device writes of its real-time values.
template <class T>
class TCountingRows : public T {
public:
    void LogRealTimeValues() override { ++Rows; }
    int Rows = 0;
};

class TMessageLog : public IRpsObserver {
public:
    void RpsMessage(TMessage& message) override
    {
        if (message.Msg == WM_RPS_CHANGED)
            Seen << QStringLiteral("changed %1").arg(message.WParam_);
        else if (message.Msg == WM_RPS_BATTERY_TEST_SAMPLE)
            Seen << QString::number(message.Msg);
    }
    QStringList Seen;
};

class TConfigChanges : public IDeviceEventLog {
public:
    int LogCommsEnabled(int) override { return -1; }
    int LogCommsDisabled(int) override { return -1; }
    int LogMonitorReset(int, TSystemAlarm*, std::uint8_t, int, TDateTime) override { return -1; }
    int LogConfigChange(int rpsId, std::uint8_t from, TDateTime, const QString& item, const QString& oldValue,
                        const QString& newValue, int groupId, TSystemAlarm* alarm, int recordNumber,
                        bool updateLatest) override
    {
        Rows << QStringLiteral("%1 %2 %3 %4/%5 %6 %7 %8 %9")
                    .arg(rpsId)
                    .arg(from)
                    .arg(item, oldValue, newValue)
                    .arg(groupId)
                    .arg(alarm ? "alarm" : "-")
                    .arg(recordNumber)
                    .arg(updateLatest);
        return 1;
    }
    QStringList Rows;
};

class RyndoCollectorTest : public RyndoUnitTest {
protected:
    void SetUp() override
    {
        RyndoUnitTest::SetUp();
        TPollingServices services = DefaultPollingServices();
        services.Timers = Timers.Factory();
        TRyndoPontal::SetNextServices(services);
        RegisterRpsClass(Gelvo, [] { return std::make_unique<TCountingRows<TGelvo>>(); });
        RegisterRpsClass(Hesta, [] { return std::make_unique<TCountingRows<THesta>>(); });
        FPreviousLog = SetDeviceEventLog(&Changes);
    }
    void TearDown() override
    {
        Collector.reset();
        SetDeviceEventLog(FPreviousLog);
        RyndoUnitTest::TearDown();
    }

    // A bound device of the model with a collector of its class, as its battery-test element
    // would hold one.
    template <class TCollector>
    TMiniRps& WithCollector(TMonitorType model, int version)
    {
        TMiniRps& rps = New(model);
        Bind(rps, version);
        rps.AddObserver(&Messages);
        FTimer = Timers.Count();
        Collector = std::make_unique<TCollector>(rps);
        Collector->MibSpecAvailable();
        return rps;
    }
    void SetState(int state) { Collector->StateObject->SetIntegerValue(state); }
    TOvdCommand& Last() { return *Commands.back(); }
    TManualTimer& PollTimer() { return Timers.At(FTimer); }
    int Samples() const { return Collector->GetResultCount(); }

    TManualTimers Timers;
    TMessageLog Messages;
    TConfigChanges Changes;
    std::unique_ptr<TRyndoBatteryTestResultsCollector> Collector;

private:
    IDeviceEventLog* FPreviousLog = nullptr;
    // The collector's poll timer among the device's.
    std::size_t FTimer = 0;
};

TEST_F(RyndoCollectorTest, EachModelReadsItsSixObjectsAndCountsItsOwnStateAsRunning)
{
    struct Row {
        TMonitorType model;
        int version;
        std::function<std::unique_ptr<TRyndoBatteryTestResultsCollector>(TMiniRps&)> create;
        std::function<const TMibObject*(TMiniRps&)> sharedBusVoltage;
        int running;
        int notRunning;
    };
    const Row rows[] = {
        {Gelvo, 29, [](TMiniRps& r) { return std::make_unique<TGelvoBatteryTestResultsCollector>(r); },
         [](TMiniRps& r) { return static_cast<TGelvo&>(r).Voltages->BusVoltage; }, 97, 2},
        {Hesta, 68, [](TMiniRps& r) { return std::make_unique<THestaBatteryTestResultsCollector>(r); },
         [](TMiniRps& r) { return static_cast<THesta&>(r).Voltages->BusVoltage; }, 97, 96},
        {Kemba, 56, [](TMiniRps& r) { return std::make_unique<TKembaBatteryTestResultsCollector>(r); },
         [](TMiniRps& r) { return static_cast<TKemba&>(r).Voltages->BusVoltage; }, 97, 2},
        {Jarol, 14, [](TMiniRps& r) { return std::make_unique<TJarolBatteryTestResultsCollector>(r); },
         [](TMiniRps& r) { return static_cast<TJarol&>(r).Voltages->BusVoltage; }, 2, 97},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Ord(row.model));
        TMiniRps& rps = New(row.model);
        Bind(rps, row.version);
        auto collector = row.create(rps);
        collector->MibSpecAvailable();
        // The analogue objects are the measurement elements' own, polled by them only.
        EXPECT_EQ(collector->BusVoltageObject, row.sharedBusVoltage(rps));
        EXPECT_EQ(PollListName(rps, collector->BusVoltageObject), "R2");
        EXPECT_EQ(PollListName(rps, collector->StateObject), "R2");
        for (const TMibObject* obj : {collector->ACVoltageObject, collector->LoadCurrentObject,
                                      collector->BatteryCurrentObject, collector->BatteryTemperatureObject})
            EXPECT_NE(obj, nullptr);
        EXPECT_FALSE(collector->IsTestRunning());
        collector->StateObject->SetIntegerValue(row.notRunning);
        EXPECT_FALSE(collector->IsTestRunning());
        collector->StateObject->SetIntegerValue(row.running);
        EXPECT_TRUE(collector->IsTestRunning());
    }
}

TEST_F(RyndoCollectorTest, ATestRunningAtConnectionIsSampledAtOnceThenOneReadPerTick)
{
    GetAppConfig().SetBatteryTestPollInterval(5);
    auto& hesta = static_cast<TCountingRows<THesta>&>(WithCollector<THestaBatteryTestResultsCollector>(Hesta, 68));
    SetState(97);
    Collector->BusVoltageObject->SetIntegerValue(540);
    Collector->RealTime2Available();

    ASSERT_TRUE(Collector->IsFastPolling());
    EXPECT_EQ(PollTimer().LastInterval, 5000);
    ASSERT_EQ(Commands.size(), 1u);
    auto* read = dynamic_cast<TCGetObjectList*>(&Last());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Objects->Count(), 6);
    EXPECT_EQ(read->SessionKind, skBackground);
    EXPECT_TRUE(read->KeepQueued);
    EXPECT_EQ(read->StatusText, "Battery Test Fast Poll");

    // A tick while the read is queued reads nothing more; its end reads again at once.
    PollTimer().Fire();
    EXPECT_TRUE(Collector->PollAgain);
    EXPECT_EQ(Commands.size(), 1u);
    const TDateTime before = NowDateTime();
    Commands[0]->CommandComplete();
    ASSERT_EQ(Samples(), 1);
    EXPECT_GE(Collector->GetResult(0).TimeStamp, before);
    EXPECT_FLOAT_EQ(Collector->GetResult(0).BusVoltage, Collector->BusVoltageObject->GetRealValue());
    EXPECT_EQ(Messages.Seen, QStringList{"1427"});
    ASSERT_EQ(Commands.size(), 2u);
    EXPECT_FALSE(Collector->PollAgain);

    // A failed read is silent; the next tick reads again.
    Commands[1]->CommandFailed("timeout");
    EXPECT_EQ(Samples(), 1);
    EXPECT_EQ(Commands.size(), 2u);
    EXPECT_TRUE(PollTimer().IsActive());
    PollTimer().Fire();
    ASSERT_EQ(Commands.size(), 3u);
    Commands[2]->CommandComplete();
    EXPECT_EQ(Samples(), 2);
    // Only the Gelvo family writes its real-time values with each sample.
    EXPECT_EQ(hesta.Rows, 0);
}

TEST_F(RyndoCollectorTest, AGelvoWritesOneDataLogRowPerSample)
{
    auto& gelvo = static_cast<TCountingRows<TGelvo>&>(WithCollector<TGelvoBatteryTestResultsCollector>(Gelvo, 29));
    SetState(97);
    Collector->RealTime2Changed();
    Commands.back()->CommandComplete();
    PollTimer().Fire();
    Commands.back()->CommandComplete();
    EXPECT_EQ(Samples(), 2);
    EXPECT_EQ(gelvo.Rows, 2);
}

TEST_F(RyndoCollectorTest, TheEndOfATestKeepsTheSamplesUntilTheNextTestStarts)
{
    WithCollector<TJarolBatteryTestResultsCollector>(Jarol, 14);
    SetState(2);
    Collector->RealTime2Changed();
    Commands.back()->CommandComplete();
    PollTimer().Fire();
    const TCommandHandle queued = static_cast<TCommandHandle>(Commands.size());

    // Seen by a real-time poll: the values it read are the last sample, the unstarted read is
    // cancelled, the samples stay.
    SetState(0);
    Collector->BusVoltageObject->SetRealValue(48);
    Collector->RealTime2Changed();
    EXPECT_FALSE(Collector->IsFastPolling());
    EXPECT_FALSE(PollTimer().IsActive());
    EXPECT_TRUE(CoordinatorLog.contains(QStringLiteral("CancelCommand %1").arg(queued)));
    EXPECT_TRUE(Collector->ResultsKept);
    ASSERT_EQ(Samples(), 2);
    EXPECT_FLOAT_EQ(Collector->GetResult(1).BusVoltage, 48);
    EXPECT_EQ(Messages.Seen, (QStringList{"1427", "1427"}));

    // The interval is read again when the next test starts, which drops the last test's samples.
    GetAppConfig().SetBatteryTestPollInterval(7);
    SetState(2);
    Collector->RealTime2Changed();
    EXPECT_EQ(PollTimer().LastInterval, 7000);
    EXPECT_EQ(Samples(), 0);
    EXPECT_FALSE(Collector->ResultsKept);
}

TEST_F(RyndoCollectorTest, AStartedReadFinishesAfterTheTestEndsAndStillAddsItsSample)
{
    WithCollector<TKembaBatteryTestResultsCollector>(Kemba, 56);
    SetState(97);
    Collector->RealTime2Changed();
    Commands.back()->NotifyStarted();
    SetState(96);
    Collector->RealTime2Changed();
    EXPECT_FALSE(CoordinatorLog.filter("CancelCommand").size());
    Commands.back()->CommandComplete();
    EXPECT_EQ(Samples(), 1);
    EXPECT_TRUE(Collector->ResultsKept);
    EXPECT_FALSE(Collector->IsFastPolling());
}

TEST_F(RyndoCollectorTest, ATestStartingAgainWhileTheLastReadStillRunsWaitsForIt)
{
    WithCollector<TKembaBatteryTestResultsCollector>(Kemba, 56);
    SetState(97);
    Collector->RealTime2Changed();
    Commands.back()->NotifyStarted();
    SetState(96);
    Collector->RealTime2Changed();
    SetState(97);
    Collector->RealTime2Changed();
    // Never two reads at once: the next one follows the running one.
    EXPECT_EQ(Commands.size(), 1u);
    EXPECT_TRUE(Collector->PollAgain);
    Commands.back()->CommandComplete();
    EXPECT_EQ(Samples(), 1);
    EXPECT_EQ(Commands.size(), 2u);
    EXPECT_TRUE(Collector->IsFastPolling());
}

TEST_F(RyndoCollectorTest, ASampleReadAfterTheTestEndedStopsTheFastPollAndTellsTheDevice)
{
    TMiniRps& rps = WithCollector<THestaBatteryTestResultsCollector>(Hesta, 68);
    SetState(97);
    Collector->RealTime2Changed();
    SetState(96);
    Commands.back()->CommandComplete();
    EXPECT_FALSE(Collector->IsFastPolling());
    EXPECT_TRUE(Collector->ResultsKept);
    EXPECT_EQ(Samples(), 1);
    // Comms off: the pages hear that the control state changed instead of a data poll.
    ASSERT_FALSE(rps.IsCommsActive());
    EXPECT_EQ(Messages.Seen, (QStringList{"1427", "changed 3"}));
    EXPECT_FALSE(CoordinatorLog.contains("RequestDataPoll"));
}

TEST_F(RyndoCollectorTest, PollingDisabledStopsWithoutKeepingAndAReloadClears)
{
    TMiniRps& rps = WithCollector<THestaBatteryTestResultsCollector>(Hesta, 68);
    // Not online: nothing is checked.
    SetState(97);
    Collector->CheckNow();
    EXPECT_FALSE(Collector->IsFastPolling());
    Collector->RealTime2Changed();
    Commands.back()->CommandComplete();
    Collector->PollingDisabled();
    EXPECT_FALSE(Collector->IsFastPolling());
    EXPECT_FALSE(PollTimer().IsActive());
    EXPECT_FALSE(Collector->ResultsKept);
    EXPECT_EQ(Samples(), 1);
    Collector->DestroyMibObjects();
    EXPECT_EQ(Samples(), 0);
    EXPECT_EQ(Collector->StateObject, nullptr);
    (void)rps;
}

// The collector goes with its battery-test element's objects while a read runs: the read is
// cancelled, and a callback that still comes finds nothing to touch.
TEST_F(RyndoCollectorTest, AReadRunningWhenTheCollectorGoesIsCancelledAndItsLateCallbacksDropped)
{
    WithCollector<THestaBatteryTestResultsCollector>(Hesta, 68);
    SetState(97);
    Collector->RealTime2Changed();
    TOvdCommand& read = Last();
    read.NotifyStarted();
    const QString cancel = QStringLiteral("CancelCommand %1").arg(Commands.size());
    Collector.reset();
    EXPECT_TRUE(CoordinatorLog.contains(cancel));
    read.CommandComplete();
    read.CommandFailed("late");
    EXPECT_EQ(Messages.Seen, QStringList{});
}

class RyndoClockTest : public RyndoCollectorTest {
protected:
    void SetUp() override
    {
        RyndoCollectorTest::SetUp();
        GetAppConfig().SetEnableRpsClockUpdates(true);
        GetAppConfig().SetRpsClockAccuracy(120);
    }
    template <class T>
    TRyndoClockElement& ClockOf(TMonitorType model, int version)
    {
        auto& rps = NewAs<T>(model);
        Bind(rps, version);
        rps.AddObserver(&Messages);
        return *rps.ClockElement;
    }
    // The device's clock, which counts whole seconds, that many seconds and the fraction of the
    // computer's current second behind the computer's; that second of the computer's.
    static double Behind(TRyndoClockElement& clock, int seconds)
    {
        const double now = std::floor(NowDateTime() * kDaySeconds);
        clock.DeviceTimeObject->SetDateTimeValue((now - seconds) / kDaySeconds);
        return now;
    }
};

TEST_F(RyndoClockTest, TheClockObjectsFollowTheSettingAtEachRealTime1Read)
{
    GetAppConfig().SetEnableRpsClockUpdates(false);
    TRyndoClockElement& hesta = ClockOf<THesta>(Hesta, 68);
    hesta.RealTime1Available();
    EXPECT_FALSE(hesta.Bound);
    EXPECT_EQ(hesta.DeviceTimeObject, nullptr);

    GetAppConfig().SetEnableRpsClockUpdates(true);
    hesta.RealTime1Changed();
    ASSERT_TRUE(hesta.Bound);
    EXPECT_EQ(hesta.DeviceTimeObject->GetSpec()->ComponentName, "r-Supervisory-Module-Time");
    EXPECT_EQ(PollListName(hesta.Rps, hesta.DeviceTimeObject), "R2");
    EXPECT_NE(dynamic_cast<TDateTimeMibObject*>(hesta.SetTimeObject.get()), nullptr);

    GetAppConfig().SetEnableRpsClockUpdates(false);
    hesta.RealTime1Changed();
    EXPECT_FALSE(hesta.Bound);
    EXPECT_EQ(hesta.SetTimeObject, nullptr);
    EXPECT_EQ(PollListNameOf(hesta.Rps, QStringLiteral("r-Supervisory-Module-Time")), "-");

    // A Kemba reads and writes the controller's clock when its interface has no other.
    GetAppConfig().SetEnableRpsClockUpdates(true);
    struct Row {
        int version;
        const char* item;
    };
    for (const Row& row : {Row{56, "r-Controller-Time"}, Row{65, "r-Supervisory-Module-Time"}}) {
        TRyndoClockElement& kemba = ClockOf<TKemba>(Kemba, row.version);
        kemba.RealTime1Available();
        ASSERT_TRUE(kemba.Bound);
        EXPECT_EQ(kemba.DeviceTimeObject->GetSpec()->ComponentName, row.item);
        EXPECT_EQ(kemba.SetTimeObject->GetSpec()->ComponentName, row.item);
    }
}

TEST_F(RyndoClockTest, TheDriftIsTruncatedToWholeSecondsAndComparedWithTheAccuracy)
{
    // The drift is the seconds given and a fraction: a device ahead counts one second less.
    struct Row {
        int behind;
        int accuracy;
        bool writes;
    };
    const Row rows[] = {
        {121, 120, true}, {120, 120, false}, {-121, 120, false}, {-122, 120, true},
        {0, -1, true},    {0, 0, false},     {1, 0, true},       {-3600, 7200, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 s behind, accuracy %2").arg(row.behind).arg(row.accuracy).toStdString());
        GetAppConfig().SetRpsClockAccuracy(row.accuracy);
        // The check reads the computer's clock again: when its second turned after Behind read it,
        // the drift is a second longer (ahead: shorter) than the row says, and the row is tried again
        // on a new device. The turn is rare; a slow machine only makes it likelier.
        TRyndoClockElement* checked = nullptr;
        std::size_t before = 0;
        for (int attempt = 0; attempt < 5 && !checked; ++attempt) {
            TRyndoClockElement& clock = ClockOf<THesta>(Hesta, 68);
            clock.RealTime1Available();
            before = Commands.size();
            const double second = Behind(clock, row.behind);
            clock.RealTime2Available();
            if (std::floor(NowDateTime() * kDaySeconds) == second)
                checked = &clock;
        }
        ASSERT_NE(checked, nullptr) << "the computer's second turned at every check";
        TRyndoClockElement& clock = *checked;
        EXPECT_EQ(Commands.size() - before, row.writes ? 1u : 0u);
        EXPECT_EQ(clock.CommandHandle != 0, row.writes);
        // Within the second that both readings shared; kept in days, it comes back within a microsecond.
        if (row.writes) {
            EXPECT_NEAR(clock.Difference * kDaySeconds, row.behind + 0.5, 0.5 + 1e-3);
        }
    }
}

TEST_F(RyndoClockTest, OneWriteOfTheComputersTimeAtATimeLoggedWhenItSucceeds)
{
    TRyndoClockElement& clock = ClockOf<THesta>(Hesta, 68);
    clock.RealTime1Available();
    Behind(clock, 3 * 3600);
    clock.RealTime2Available();
    ASSERT_EQ(Commands.size(), 1u);
    auto* write = dynamic_cast<TCSetObject*>(&Last());
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->SessionKind, skAnySession);
    EXPECT_EQ(write->StatusText, "Updating the clock.");
    // The value written is the computer's time when it is read.
    EXPECT_NEAR(write->ValueObject->GetDateTimeValue() * kDaySeconds, NowDateTime() * kDaySeconds, 2);

    clock.RealTime2Changed();
    EXPECT_EQ(Commands.size(), 1u);

    // Switching updates off leaves the queued write to run and log.
    GetAppConfig().SetEnableRpsClockUpdates(false);
    clock.RealTime1Changed();
    EXPECT_FALSE(clock.Bound);
    write->CommandComplete();
    EXPECT_EQ(clock.CommandHandle, 0u);
    // The drift as queued: three hours and the fraction of a second the device's clock cannot show.
    const QString drift = FormatClockError(clock.Difference);
    EXPECT_TRUE(drift.startsWith("The clock was 3 hours ") && drift.endsWith(" behind")) << drift.toStdString();
    EXPECT_EQ(Changes.Rows,
              QStringList{QStringLiteral("%1 4 Clock Updated. %2 N/A/N/A 0 - -1 1").arg(clock.Rps.RpsId).arg(drift)});
}

TEST_F(RyndoClockTest, AFailedWriteOrDisabledPollingIsSilentAndTheNextCheckWritesAgain)
{
    TRyndoClockElement& clock = ClockOf<TKemba>(Kemba, 56);
    clock.RealTime1Available();
    Behind(clock, -500);
    clock.RealTime2Available();
    Commands.back()->CommandFailed("refused");
    EXPECT_EQ(clock.CommandHandle, 0u);
    clock.RealTime2Changed();
    EXPECT_EQ(Commands.size(), 2u);
    clock.PollingDisabled();
    EXPECT_EQ(clock.CommandHandle, 0u);
    clock.RealTime2Changed();
    EXPECT_EQ(Commands.size(), 3u);
    EXPECT_EQ(Changes.Rows, QStringList{});
    EXPECT_EQ(Messages.Seen, QStringList{});
}

}  // namespace
}  // namespace ovd::test
