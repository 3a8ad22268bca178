// The Lisko battery test over the project's interface file, the polling steps and the commands
// driven by the test: start and stop with their read-back, sampling on the test's timer with at
// most one read outstanding, the poll hooks, the per-device termination-voltage range and the
// device's display state.

#include "devices/lisko/LiskoWorld.h"

#include "core/AppConfig.h"
#include "devices/lisko/LiskoBatteryTest.h"
#include "devices/lisko/LiskoCommands.h"
#include "devices/lisko/LiskoLowVoltsDisconnect.h"
#include "devices/lisko/LiskoSystem.h"
#include "mib/MibSpec.h"
#include "platform/Messages.h"
#include "polling/OvdCommands.h"

#include <cmath>
#include <type_traits>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr int kBatteryTestIntervalMs = 60000;

class TSampleObserver : public IRpsObserver {
public:
    void RpsMessage(TMessage& message) override
    {
        if (message.Msg == WM_LISKO_BATTERY_TEST_SAMPLE)
            Samples.push_back(reinterpret_cast<const TLiskoBatteryTestResult*>(message.LParam_));
    }
    std::vector<const TLiskoBatteryTestResult*> Samples;
};

class LiskoBatteryTestElement : public LiskoWorld {
protected:
    void SetUp() override
    {
        LiskoWorld::SetUp();
        Enable(QStringLiteral("LK-1"));
        Rps->AddObserver(&Observer);
    }
    void TearDown() override
    {
        Rps->RemoveObserver(&Observer);
        LiskoWorld::TearDown();
    }
    TLiskoBatteryTest& Test() { return *Rps->BatteryTest; }
    TOvdCommandQueue& Queue() { return Manager().Coordinator->Machine->Queue; }
    // The first data poll with the test enabled in that state; the device is then registered.
    void Register(int state, int enable = 255, float disconnectThreshold = 21.0f)
    {
        Rps->LowVoltsDisconnect->ThresholdVoltage->SetRealValue(disconnectThreshold);
        Test().EnableObject->SetIntegerValue(enable);
        Test().State->SetIntegerValue(state);
        Rps->System->FloatVoltage->SetRealValue(52.0f);
        DataPoll();
    }
    TTestTimer& SampleTimer() { return static_cast<TTestTimer&>(*Test().SampleTimer); }
    // The sample timer fires; false when it does not run.
    bool Tick()
    {
        if (!SampleTimer().Active)
            return false;
        SampleTimer().Active = false;
        SampleTimer().OnTimer();
        return true;
    }
    // The first queued command of its kind (control commands connect at once, sample reads go to a
    // background data session).
    template <class T>
    std::unique_ptr<T> Take()
    {
        std::unique_ptr<TOvdCommand> command =
            Queue().PopFirstOfKind(std::is_same_v<T, TCGetObjectList> ? skBackground : skConnectNow);
        auto* typed = dynamic_cast<T*>(command.get());
        if (typed)
            command.release();
        return std::unique_ptr<T>(typed);
    }
    static QStringList Names(const TMibObjectList& list)
    {
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names << list.GetMibObject(i)->GetSpec()->ComponentName;
        return names;
    }
    // Starts a test that the controller accepts.
    void StartTest()
    {
        Test().Start();
        auto start = Take<TCLiskoSetCommand>();
        ASSERT_NE(start, nullptr);
        Test().State->SetIntegerValue(TLiskoBatteryTest::kActiveState);
        start->CommandComplete();
    }

    TSampleObserver Observer;
};

TEST_F(LiskoBatteryTestElement, StartWritesTheControlReadsTheSamplesBackAndSamplesUntilTheStop)
{
    Register(0);
    EXPECT_EQ(Rps->GetBatteryTestState(), 7);
    Test().Start();
    EXPECT_EQ(Rps->GetBatteryTestState(), 5);
    auto start = Take<TCLiskoSetCommand>();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->SessionKind, skConnectNow);
    EXPECT_EQ(start->ValueObject->GetSpec()->ComponentName, "rbt-Battery-Test");
    EXPECT_EQ(start->ValueObject->GetIntegerValue(), 255);
    // No channel is fitted: no channel value is read.
    QStringList readBack = Names(start->ReadBack);
    readBack.sort();
    EXPECT_EQ(readBack, (QStringList{"cbt-Battery-Test", "rana-Float-Current", "rana-Float-Voltage", "rbt-Flags", "rbt-State"}));
    Test().State->SetIntegerValue(TLiskoBatteryTest::kActiveState);
    Rps->System->FloatVoltage->SetRealValue(51.5f);
    start->CommandComplete();

    EXPECT_TRUE(Test().IsSampling());
    EXPECT_EQ(Rps->GetBatteryTestState(), 8);
    EXPECT_TRUE(SampleTimer().Active);
    EXPECT_EQ(SampleTimer().Interval, kBatteryTestIntervalMs);
    ASSERT_EQ(Test().GetResultCount(), 1);
    EXPECT_FLOAT_EQ(Test().GetResult(0).FloatVoltage, 51.5f);
    // A channel that has no value gives NaN.
    EXPECT_TRUE(std::isnan(Test().GetResult(0).BatteryTemperature));
    EXPECT_TRUE(std::isnan(Test().GetResult(0).BoostBusCurrent));
    ASSERT_EQ(Observer.Samples.size(), 1U);
    EXPECT_EQ(Observer.Samples[0], &Test().GetResult(0));

    Test().Stop();
    EXPECT_EQ(Rps->GetBatteryTestState(), 6);
    auto stop = Take<TCLiskoSetCommand>();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->ValueObject->GetIntegerValue(), 0);
    Test().State->SetIntegerValue(0);
    Rps->System->FloatVoltage->SetRealValue(50.0f);
    stop->CommandComplete();
    EXPECT_FALSE(Test().IsSampling());
    EXPECT_FALSE(SampleTimer().Active);
    EXPECT_EQ(Test().GetResultCount(), 2);
    EXPECT_FLOAT_EQ(Test().GetFinalFloatVoltage(), 50.0f);
    EXPECT_EQ(Test().GetLastDuration(), 0);
    EXPECT_GT(Test().GetEndTime(), 0);
    EXPECT_EQ(Rps->GetBatteryTestState(), 7);
}

TEST_F(LiskoBatteryTestElement, AFailedCommandLeavesSamplingAsItWas)
{
    Register(0);
    Test().Start();
    Take<TCLiskoSetCommand>()->CommandFailed(QString());
    EXPECT_FALSE(Test().IsSampling());
    EXPECT_EQ(Test().GetResultCount(), 0);
    EXPECT_EQ(Rps->GetBatteryTestState(), 7);

    StartTest();
    Test().Stop();
    Take<TCLiskoSetCommand>()->CommandFailed(QString());
    EXPECT_TRUE(Test().IsSampling());
    EXPECT_EQ(Rps->GetBatteryTestState(), 8);
    // A later sample that shows the test ended finishes it.
    ASSERT_TRUE(Tick());
    auto read = Take<TCGetObjectList>();
    ASSERT_NE(read, nullptr);
    Test().State->SetIntegerValue(0);
    read->CommandComplete();
    EXPECT_FALSE(Test().IsSampling());
    EXPECT_EQ(Test().GetResultCount(), 2);
}

TEST_F(LiskoBatteryTestElement, OneReadIsOutstandingAtATimeAndATickThatFindsOneIsServedWhenItEnds)
{
    Register(0);
    StartTest();
    ASSERT_TRUE(Tick());
    auto read = Take<TCGetObjectList>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->SessionKind, skBackground);
    EXPECT_TRUE(Test().IsReadPending());
    // Slower than the interval: no second read.
    ASSERT_TRUE(Tick());
    EXPECT_FALSE(Queue().HasKind(skBackground));
    EXPECT_TRUE(Test().SampleDue);
    read->CommandComplete();
    EXPECT_EQ(Test().GetResultCount(), 2);
    // The tick that came due runs at once.
    auto next = Take<TCGetObjectList>();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(Test().SampleDue);
    // A failed read is skipped; the timer keeps running.
    next->CommandFailed(QStringLiteral("timeout"));
    EXPECT_EQ(Test().GetResultCount(), 2);
    EXPECT_FALSE(Test().IsReadPending());
    EXPECT_TRUE(Test().IsSampling());
    EXPECT_TRUE(SampleTimer().Active);
}

TEST_F(LiskoBatteryTestElement, TheIntervalComesFromTheConfiguration)
{
    GetAppConfig().SetBatteryTestPollInterval(5);
    Register(0);
    StartTest();
    EXPECT_EQ(SampleTimer().Interval, 5000);
}

TEST_F(LiskoBatteryTestElement, ATestStartedOnTheControllerIsSampledFromTheNextDataPoll)
{
    Register(0);
    EXPECT_FALSE(Test().IsSampling());
    Test().State->SetIntegerValue(TLiskoBatteryTest::kActiveState);
    DataPoll();
    EXPECT_TRUE(Test().IsSampling());
    // Seen to begin between two polls: its start is known to within one.
    EXPECT_NE(Test().StartTime, 0);
    EXPECT_EQ(Test().GetResultCount(), 0);
    // A data poll while a sample read is pending stands in for it.
    ASSERT_TRUE(Tick());
    auto read = Take<TCGetObjectList>();
    ASSERT_NE(read, nullptr);
    Test().RealTime2Available();
    EXPECT_FALSE(Test().IsReadPending());
    EXPECT_EQ(Test().GetResultCount(), 1);
}

TEST_F(LiskoBatteryTestElement, ATestRunningAtTheFirstPollIsSampledWithItsStartUnknownAndADisabledOneReadsIdle)
{
    Register(TLiskoBatteryTest::kActiveState);
    EXPECT_TRUE(Test().IsSampling());
    // It began before the program watched: its start is not known, its samples count from the first.
    EXPECT_EQ(Test().StartTime, 0);
    EXPECT_NE(Test().ElapsedOrigin(), 0);
    Rps->ReloadMibObjects();
    EXPECT_FALSE(Test().IsSampling());
    EXPECT_EQ(Test().GetResultCount(), 0);
    Register(TLiskoBatteryTest::kActiveState, 0);
    EXPECT_FALSE(Test().IsSampling());
    EXPECT_EQ(Test().State->GetIntegerValue(), 0);
    EXPECT_EQ(Test().Flags->GetIntegerValue(), 0);
}

TEST_F(LiskoBatteryTestElement, TheTerminationVoltageRangeIsThisDevicesOwn)
{
    const TRange* shared = Rps->InterfaceSpec->GetItemSpec(QStringLiteral("cbt-Termination-Voltage")).Range.get();
    const std::pair<double, double> before{shared->Minimum, shared->Maximum};
    Register(0, 255, 42.0f);
    EXPECT_EQ(Test().TerminationVoltage->GetRange()->Minimum, 43.0);
    EXPECT_EQ(Test().TerminationVoltage->GetRange()->Maximum, 55.0);
    EXPECT_EQ((std::pair<double, double>{shared->Minimum, shared->Maximum}), before);
    Rps->ReloadMibObjects();
    Register(0);
    EXPECT_EQ(Test().TerminationVoltage->GetRange()->Minimum, 21.5);
    EXPECT_EQ(Test().TerminationVoltage->GetRange()->Maximum, 27.5);
}

TEST_F(LiskoBatteryTestElement, TheDisplayStateTakesTheFirstRuleThatApplies)
{
    Register(0);
    struct TCase {
        int Enable;
        int State;
        bool Starting;
        bool Stopping;
        int Expected;
    };
    const TCase cases[] = {
        {.Enable = 0, .State = 1, .Starting = true, .Stopping = false, .Expected = 1},
        {.Enable = 255, .State = 2, .Starting = true, .Stopping = false, .Expected = 5},
        {.Enable = 255, .State = 1, .Starting = false, .Stopping = true, .Expected = 6},
        {.Enable = 255, .State = 1, .Starting = false, .Stopping = false, .Expected = 8},
        {.Enable = 255, .State = 2, .Starting = false, .Stopping = false, .Expected = 10},
        {.Enable = 255, .State = 3, .Starting = false, .Stopping = false, .Expected = 7},
    };
    for (const TCase& c : cases) {
        Test().EnableObject->SetIntegerValue(c.Enable);
        Test().State->SetIntegerValue(c.State);
        Test().CommandPending = c.Starting || c.Stopping;
        Test().Starting = c.Starting;
        Test().Stopping = c.Stopping;
        EXPECT_EQ(Rps->GetBatteryTestState(), c.Expected) << c.Enable << ' ' << c.State;
    }
}

}  // namespace
}  // namespace ovd::test
