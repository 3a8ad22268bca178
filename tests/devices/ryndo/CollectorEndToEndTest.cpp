// The battery-test collector and the clock element against the device simulator over loopback TCP:
// a test running at connection is sampled in background reads, its end stops the fast poll, and a
// drifting clock is set in the next session and the correction recorded in the database.

#include "RyndoEndToEndWorld.h"

#include "db/facade/FacadeEventLogs.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/FormatClockError.h"
#include "devices/ryndo/common/RyndoBatteryTestCollector.h"
#include "devices/ryndo/common/RyndoClockElement.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/MibSpec.h"
#include "platform/Messages.h"
#include "simulator/ItemText.h"

#include <QDateTime>
#include <QtEndian>

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

constexpr int kConfigChangeEvent = 10;
// An interval no other timer of the device uses.
constexpr int kPollSeconds = 7;

class TSampleCount : public IRpsObserver {
public:
    void RpsMessage(TMessage& message) override { Count += message.Msg == WM_RPS_BATTERY_TEST_SAMPLE; }
    int Count = 0;
};

class CollectorEndToEnd : public RyndoEndToEnd {
protected:
    void SetUp() override
    {
        RyndoEndToEnd::SetUp();
        FPrevious = SetDeviceEventLog(&FacadeDeviceEventLog());
        GetAppConfig().SetBatteryTestPollInterval(kPollSeconds);
    }
    void TearDown() override
    {
        SetDeviceEventLog(FPrevious);
        RyndoEndToEnd::TearDown();
    }
    void SetState(const char* item, int state)
    {
        Device->SetData(RyndoDataId(*Spec, QString::fromLatin1(item)), QByteArray(1, static_cast<char>(state)));
    }
    // Each of the collector's six objects was read.
    bool ReadAllSix(const TRyndoBatteryTestResultsCollector& c) const
    {
        for (const TMibObject* obj : {c.ACVoltageObject, c.BusVoltageObject, c.LoadCurrentObject,
                                      c.BatteryCurrentObject, c.BatteryTemperatureObject, c.StateObject})
            if (!Device->Log.contains(QStringLiteral("Read %1").arg(obj->GetSpec()->DataId)))
                return false;
        return true;
    }
    // The model's battery-test element owns the collector, made when the interface is bound.
    TMiniRps& StartCounting(TMonitorType model, int version)
    {
        TMiniRps& rps = Start(model, version, "BT-0001");
        rps.AddObserver(&Samples);
        return rps;
    }
    static TRyndoBatteryTestResultsCollector& CollectorOf(TMiniRps& rps)
    {
        if (auto* gelvo = dynamic_cast<TGelvo*>(&rps))
            return *gelvo->BatteryTest->Collector;
        if (auto* hesta = dynamic_cast<THesta*>(&rps))
            return *hesta->BatteryTest->Collector;
        if (auto* kemba = dynamic_cast<TKemba*>(&rps))
            return *kemba->BatteryTest->Collector;
        return *dynamic_cast<TJarol&>(rps).BatteryTest->Collector;
    }

    TSampleCount Samples;

private:
    IDeviceEventLog* FPrevious = nullptr;
};

TEST_F(CollectorEndToEnd, AHestaTestRunningAtConnectionIsSampledInBackgroundReadsUntilItEnds)
{
    TMiniRps& rps = StartCounting(Hesta, 68);
    SetState("rStates-Battery-Test-State", 97);
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);
    auto& collector = CollectorOf(rps);

    // The first real-time 2 poll starts the fast poll and samples at once.
    Device->Log.clear();
    ASSERT_TRUE(PollData(rps, "rStates-Battery-Test-State")) << Trail(rps);
    ASSERT_TRUE(collector.IsFastPolling());
    ASSERT_TRUE(WaitForIdle(rps, [&] { return collector.GetResultCount() == 1; })) << Trail(rps);
    EXPECT_TRUE(ReadAllSix(collector)) << Trail(rps);
    EXPECT_EQ(Samples.Count, 1);

    // Each tick reads the six objects again.
    Device->Log.clear();
    ASSERT_TRUE(Timers.Fire(kPollSeconds * 1000));
    ASSERT_TRUE(WaitForIdle(rps, [&] { return collector.GetResultCount() == 2; })) << Trail(rps);
    EXPECT_TRUE(ReadAllSix(collector)) << Trail(rps);
    EXPECT_EQ(Samples.Count, 2);

    // A slow reply with a tick between: the next read follows at once.
    Device->SetReplyDelay(50);
    ASSERT_TRUE(Timers.Fire(kPollSeconds * 1000));
    ASSERT_TRUE(collector.CommandQueued);
    ASSERT_TRUE(Timers.Fire(kPollSeconds * 1000));
    EXPECT_TRUE(collector.PollAgain);
    ASSERT_TRUE(RunUntil([&] { return collector.GetResultCount() == 3; })) << Trail(rps);
    EXPECT_TRUE(collector.CommandQueued);
    ASSERT_TRUE(WaitForIdle(rps, [&] { return collector.GetResultCount() == 4 && !collector.CommandQueued; }))
        << Trail(rps);
    Device->SetReplyDelay(0);

    // The test ends: the next data poll's values are its last sample, the fast poll stops and the
    // samples stay.
    SetState("rStates-Battery-Test-State", 96);
    ASSERT_TRUE(PollData(rps, "rStates-Battery-Test-State")) << Trail(rps);
    EXPECT_FALSE(collector.IsFastPolling());
    EXPECT_TRUE(collector.ResultsKept);
    EXPECT_EQ(collector.GetResultCount(), 5);
}

// On every model a test whose end a data poll reads first keeps the values of that poll as its
// last sample, without a read of the collector's own.
TEST_F(CollectorEndToEnd, TheValuesOfTheDataPollThatReadsATestsEndAreItsLastSample)
{
    struct TRow {
        TMonitorType Model;
        int Version;
        const char* State;
        int Running;
        int Ended;
        const char* BusVoltage;
    };
    const TRow rows[] = {
        {Gelvo, 29, "rbt-Battery-Test-State", 97, 2, "rana-Bus-Voltage"},
        {Hesta, 68, "rStates-Battery-Test-State", 97, 96, "rDynamics-Bus-Voltage"},
        {Kemba, 56, "rControlProcesses-Battery-Test-State", 97, 2, "rSystemAnalogs-Bus-Voltage"},
        {Jarol, 14, "rControlProcess-Battery-Test-State", 2, 97, "rSystemAnalogs-Bus-Voltage"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(Ord(row.Model));
        TMiniRps& rps = StartCounting(row.Model, row.Version);
        SetState(row.State, row.Running);
        rps.EnableComms();
        ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);
        TRyndoBatteryTestResultsCollector& collector = CollectorOf(rps);
        ASSERT_TRUE(PollData(rps, row.State)) << Trail(rps);
        ASSERT_TRUE(WaitForIdle(rps, [&] { return collector.GetResultCount() == 1 && !collector.CommandQueued; }))
            << Trail(rps);

        SetState(row.State, row.Ended);
        QString error;
        ASSERT_TRUE(SetItemFromText(*Device, *Spec, QStringLiteral("%1 48").arg(QLatin1String(row.BusVoltage)), error))
            << error.toStdString();
        ASSERT_TRUE(PollData(rps, row.State)) << Trail(rps);
        EXPECT_FALSE(collector.IsFastPolling());
        ASSERT_EQ(collector.GetResultCount(), 2) << Trail(rps);
        EXPECT_FLOAT_EQ(collector.GetResult(1).BusVoltage, collector.BusVoltageObject->GetRealValue());
        EXPECT_NE(collector.GetResult(1).BusVoltage, collector.GetResult(0).BusVoltage);
        EXPECT_FALSE(Timers.Fire(kPollSeconds * 1000));
        rps.DisableComms();
    }
}

TEST_F(CollectorEndToEnd, AJarolSamplesAtState2)
{
    TMiniRps& rps = StartCounting(Jarol, 14);
    SetState("rControlProcess-Battery-Test-State", 2);
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);
    ASSERT_TRUE(PollData(rps, "rControlProcess-Battery-Test-State")) << Trail(rps);
    ASSERT_TRUE(WaitForIdle(rps, [&] { return CollectorOf(rps).GetResultCount() == 1; })) << Trail(rps);
    EXPECT_TRUE(ReadAllSix(CollectorOf(rps))) << Trail(rps);
}

TEST_F(CollectorEndToEnd, AKembaClockMoreThanTwoMinutesBehindIsSetInItsNextSessionAndTheCorrectionRecorded)
{
    GetAppConfig().SetEnableRpsClockUpdates(true);
    struct Case {
        int behind;
        bool written;
    };
    // The device's clock counts whole seconds and the program's runs on while the session goes: a
    // second either side of the two-minute accuracy keeps the check clear of the boundary.
    for (const Case& c : {Case{119, false}, Case{122, true}}) {
        SCOPED_TRACE(c.behind);
        TKemba& rps = static_cast<TKemba&>(Start(Kemba, 56, "KB-0056"));
        const int clockId = RyndoDataId(*Spec, QStringLiteral("r-Controller-Time"));
        // The device counts local wall-clock seconds since 1970.
        const auto localNow = [] {
            const QDateTime now = QDateTime::currentDateTime();
            return now.toSecsSinceEpoch() + now.offsetFromUtc();
        };
        const auto setClock = [&](qint64 seconds) {
            QByteArray bytes(4, '\0');
            qToBigEndian(static_cast<quint32>(seconds), bytes.data());
            Device->SetData(clockId, bytes);
        };
        setClock(localNow());
        int writes = 0;
        Device->OnWritten = [&](int dataId) { writes += dataId == clockId; };
        // The drift is seen in the first data read after it; the write runs in a later session, and once.
        rps.EnableComms();
        ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);
        setClock(localNow() - c.behind);
        ASSERT_TRUE(PollData(rps, "r-Controller-Time")) << Trail(rps);
        ASSERT_TRUE(PollData(rps, "r-Controller-Time")) << Trail(rps);
        EXPECT_EQ(writes, c.written ? 1 : 0) << Trail(rps);
        const qint64 deviceClock = qFromBigEndian<quint32>(Device->Data(clockId).constData());
        if (c.written) {
            EXPECT_LE(std::abs(deviceClock - localNow()), 1);
            EXPECT_EQ(rps.ClockElement->CommandHandle, 0u);
            WaitForWriter();
            EXPECT_EQ(Rows(QStringLiteral("SELECT e.RpsID, e.EventTypeID, e.GroupId, e.RecordNumber, "
                                          "c.InitiatedFromID, c.ConfigItem, c.OldValue, c.NewValue FROM EventLog e "
                                          "JOIN ConfigChange c ON c.EventID = e.EventID WHERE e.RpsID = %1")
                               .arg(rps.RpsId)),
                      QStringList{QStringLiteral("%1|%2|0|-1|4|Clock Updated. %3|N/A|N/A")
                                      .arg(rps.RpsId)
                                      .arg(kConfigChangeEvent)
                                      .arg(FormatClockError(rps.ClockElement->Difference))});
            EXPECT_TRUE(FormatClockError(rps.ClockElement->Difference).startsWith("The clock was 2 mins"));
        }
        rps.DisableComms();
    }
}

}  // namespace
}  // namespace ovd::test
