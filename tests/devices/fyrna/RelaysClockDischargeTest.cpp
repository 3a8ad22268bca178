// The Fyrna relays, the controller clock and the discharge table test against the device
// simulator, which plays a release-3 controller of configuration interface 140 and real-time
// interface 41.

#include "FyrnaWorld.h"

#include "comms/transactions/FyrnaTransaction.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/FormatClockError.h"
#include "devices/framework/ListedObserver.h"
#include "devices/fyrna/CAcceptDischargeTest.h"
#include "devices/fyrna/FyrnaClockElement.h"
#include "devices/fyrna/FyrnaControlFunctions.h"
#include "devices/fyrna/FyrnaControlFunction.h"
#include "devices/fyrna/FyrnaDischargeTestElement.h"
#include "devices/fyrna/FyrnaRelays.h"
#include "devices/fyrna/FyrnaSimpleBatteryTestElement.h"
#include "mib/MibObject.h"
#include "polling/OvdCommands.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <cmath>
#include <memory>
#include <vector>

namespace ovd::test {
namespace {

// Data ids of the relay, clock and discharge items of configuration 140 and real-time 41.
constexpr int kRelayStatus = 16654;
constexpr int kRelayActiveState = 16656;
constexpr int kRelayMap = 16657;
constexpr int kUrgentRectifierAlarm = 16658;
constexpr int kDateSet = 16659;
constexpr int kTimeSet = 16660;
constexpr int kDischargeSettings = 16661;
constexpr int kPointCount = 16662;
constexpr int kConfiguredCellVoltage = 16663;
constexpr int kConfiguredCapacity = 16664;
constexpr int kDischargeState = 16724;
constexpr int kDischargeStart = 16725;
constexpr int kDischargeStop = 16726;
constexpr int kDischargeStartTime = 16727;
constexpr int kValidTest = 16728;
constexpr int kDischargeFinished = 16729;
constexpr int kMeasuredCellVoltage = 16730;
constexpr int kMeasuredCapacity = 16731;

// Configuration interface 160: the settings of fast charge, manual equalise and battery test, and
// the system alarms' status and relay columns.
constexpr int kFastChargeSettings = 16644;
constexpr int kManualEqualiseSettings = 16645;
constexpr int kBatteryTestSettings = 16652;
constexpr int kSystemAlarmRelayType = 16439;
constexpr int kSystemAlarmRelayNumber = 16440;

constexpr double kSecondsPerDay = 86400.0;

QByteArray Byte(int value)
{
    return QByteArray(1, static_cast<char>(value));
}

QByteArray Float(float value)
{
    return Single(value);
}

float FloatOf(const QByteArray& bytes)
{
    const quint32 bits = qFromBigEndian<quint32>(bytes.constData());
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A relay function of the "rm" group: type and number.
QByteArray Assignment(int type, int number)
{
    return Word(type) + Byte(number);
}

class TClockEventLog : public IDeviceEventLog {
public:
    TClockEventLog() : FPrevious(SetDeviceEventLog(this)) {}
    ~TClockEventLog() override { SetDeviceEventLog(FPrevious); }
    int LogCommsEnabled(int) override { return -1; }
    int LogCommsDisabled(int) override { return -1; }
    int LogMonitorReset(int, TSystemAlarm*, std::uint8_t, int, TDateTime) override { return -1; }
    int LogConfigChange(int, std::uint8_t initiatedFrom, TDateTime, const QString& item, const QString& oldValue,
                        const QString& newValue, int groupId, TSystemAlarm*, int recordNumber, bool updateLatest) override
    {
        Events << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                      .arg(initiatedFrom)
                      .arg(item, oldValue, newValue)
                      .arg(groupId)
                      .arg(recordNumber)
                      .arg(updateLatest);
        return 1;
    }
    QStringList Events;

private:
    IDeviceEventLog* FPrevious;
};

class FyrnaRelaysClock : public FyrnaWorld {
protected:
    void SetUp() override
    {
        FyrnaWorld::SetUp();
        // The transaction's database-state polls on timers the test can fire.
        GetCommManager().RegisterTransaction<TFyrnaTransaction>(TMonitorType::Fyrna, [this](TProtocol& app, TConnection& link) {
            return std::make_unique<TFyrnaTransaction>(app, link, GetMibSpecCatalogue(), CommTimers.Factory());
        });
    }
    // The controller plays the discharge test: a start written makes it run from start (the command
    // cleared), its clock half a day on; the test decides when it ends.
    void PlayDischargeStart(quint32 start)
    {
        Device->OnWritten = [this, start](int dataId) {
            if (dataId != kDischargeStart || Device->Data(dataId) != Byte(1))
                return;
            Device->SetData(kDischargeStart, Byte(0));
            Device->SetData(kDischargeState, Word(kFyrnaProcessActive));
            Device->SetData(kDischargeStartTime, BigEndian32(start));
            Device->SetData(kFyrnaSecondsOnId, BigEndian32(start + 43200));
        };
    }
    // A release-3 controller: relays 1 to 5 free at the controller (status 20), the system-OK
    // relay on 2, the urgent rectifier alarm (in use) on 4, the modem power on 15 (no relay).
    void CreateRelayDevice()
    {
        CreateDevice(140, 41);
        for (int n = 1; n <= 5; ++n)
            Device->SetCell(kRelayStatus, n, Byte(20));
        Device->SetCell(kRelayActiveState, 3, Byte(100));
        Device->SetData(kRelayMap, Assignment(306, 2) + Assignment(0, 0) + Assignment(306, 0) + Assignment(306, 15));
        Device->SetData(kUrgentRectifierAlarm, Byte(20) + Assignment(306, 4));
    }
    static std::vector<int> Controllable(const TFyrnaRelays& relays)
    {
        std::vector<int> numbers;
        for (int i = 0; i < relays.GetControllableCount(); ++i)
            numbers.push_back(relays.GetControllableRelay(i)->Number);
        return numbers;
    }
    int Index(const QString& entry, int from = 0) const { return static_cast<int>(Device->Log.indexOf(entry, from)); }
    // The relay controller with two discharge points configured and measured.
    void CreateDischargeDevice()
    {
        CreateRelayDevice();
        Device->SetData(kPointCount, Byte(2));
        Device->SetData(kDischargeSettings, Word(20) + Float(2.2f) + Float(1.8f));
        Device->SetCell(kMeasuredCellVoltage, 1, Float(2.1f));
        Device->SetCell(kMeasuredCellVoltage, 2, Float(1.9f));
        Device->SetCell(kMeasuredCapacity, 1, Float(80));
        Device->SetCell(kMeasuredCapacity, 2, Float(20));
    }
    // The accept command as the element queues it, for a test that needs its handle and its end.
    TCommandHandle QueueAccept(TFyrna& rps, QString& failure, bool& succeeded)
    {
        TFyrnaDischargeTestElement& test = *rps.DischargeTest;
        TMibObjectList toRead;
        std::vector<std::unique_ptr<TMibObject>> toWrite;
        for (int i = 0; i < test.GetPointCount(); ++i) {
            for (TMibObject* configured : {test.GetBatteryEntry(i).CellVoltage, test.GetBatteryEntry(i).PercentageCapacity}) {
                toWrite.push_back(TMibObject::CreateClone(*configured));
                toWrite.back()->SetRealValue(50);
                toRead.Add(configured);
            }
        }
        std::unique_ptr<TMibObject> flag = TMibObject::CreateClone(*test.Object(TFyrnaDischargeTestElement::dtValidTest));
        flag->SetIntegerValue(1);
        auto command = std::make_unique<TCAcceptDischargeTest>(toRead, std::move(flag), std::move(toWrite));
        command->SessionKind = skConnectNow;
        command->SetOnSuccess([&succeeded](TCommandHandle) { succeeded = true; });
        command->SetOnFailure([&failure](TCommandHandle, const QString& text) { failure = text.isEmpty() ? QStringLiteral("(empty)") : text; });
        return rps.AddCommand(std::move(command));
    }
};

TEST_F(FyrnaRelaysClock, OnlyFreeRelaysNoFunctionDrivesAreControllableAndAToggleInvertsTheActiveState)
{
    CreateRelayDevice();
    const int id = EnableRegisteredDevice();
    TFyrna& rps = Listed(id);
    ASSERT_NE(rps.Relays, nullptr);
    TFyrnaRelays& relays = *rps.Relays;
    EXPECT_EQ(Controllable(relays), (std::vector<int>{1, 3, 5})) << Trail(id);

    TFyrnaRelay& relay = *relays.GetRelay(3);
    EXPECT_EQ(relay.GetStateText(), QStringLiteral("de-energised"));
    EXPECT_EQ(relay.GetActionText(), QStringLiteral("energise"));
    Device->Log.clear();
    bool busyWhileWritten = false;
    Device->OnWritten = [&](int dataId) {
        if (dataId == kRelayActiveState)
            busyWhileWritten = relay.Busy && Device->Database() == TDeviceSimulator::dbOpen;
    };
    relay.Toggle();
    EXPECT_TRUE(relay.Busy);
    EXPECT_TRUE(relay.AwaitingStart);
    ASSERT_TRUE(WaitForDevice([&] { return !relay.Busy; })) << Trail(id);
    EXPECT_TRUE(busyWhileWritten);
    EXPECT_FALSE(relay.AwaitingStart);
    EXPECT_EQ(Device->Cell(kRelayActiveState, 3), Byte(101));
    EXPECT_TRUE(WrittenInsideLock(kRelayActiveState)) << Trail(id);
    EXPECT_EQ(relay.ActiveState->GetIntegerValue(), 101);
    EXPECT_EQ(relay.GetStateText(), QStringLiteral("energised"));

    // A refused switch frees the relay again and says why.
    Device->RefuseWrites(kRelayActiveState);
    relay.Toggle();
    ASSERT_TRUE(WaitForDevice([&] { return !relay.Busy; })) << Trail(id);
    EXPECT_FALSE(relay.AwaitingStart);
    EXPECT_FALSE(rps.StatusText.isEmpty());
}

// A function that lets go of its relay frees it at the next configuration poll, and taking it
// again takes it away.
TEST_F(FyrnaRelaysClock, ARelayBecomesControllableWhenItsUserLetsGoAtTheNextConfigurationPoll)
{
    CreateRelayDevice();
    const int id = EnableRegisteredDevice();
    ASSERT_EQ(Controllable(*Listed(id).Relays), (std::vector<int>{1, 3, 5})) << Trail(id);
    struct TStep {
        int UserStatus;
        std::vector<int> Controllable;
    };
    quint32 crc = 0x5000;
    for (const TStep& step : {TStep{0, {1, 3, 4, 5}}, TStep{20, {1, 3, 5}}}) {
        Device->SetData(kUrgentRectifierAlarm, Byte(step.UserStatus) + Assignment(306, 4));
        Device->SetData(kFyrnaCrcId, BigEndian32(++crc));
        Listed(id).PollDataNow();
        EXPECT_TRUE(WaitForIdle(id, [&](TFyrna& rps) { return Controllable(*rps.Relays) == step.Controllable; }))
            << step.UserStatus << " " << Trail(id);
    }
}

// Interface 160 carries the charging voltage in the fast-charge and the manual-equalise settings,
// and the duration in the manual-equalise and battery-test settings: one data item, one instance
// name, under two item names, each a field of its own command. The device registers; each name reads
// and writes its own field. Its system alarms drive relays beside the relay table: alarm 2, in use,
// holds relay 3; alarm 1, not in use, leaves relay 5 free.
TEST_F(FyrnaRelaysClock, SharedDataItemsAndSystemAlarmRelayUsersOfAnObjectStreamInterface)
{
    CreateDevice(160, 41);
    for (int n = 1; n <= 5; ++n)
        Device->SetCell(kRelayStatus, n, Byte(20));
    Device->SetData(kRelayMap, Assignment(306, 2) + Assignment(0, 0) + Assignment(306, 0) + Assignment(306, 15));
    Device->SetData(kUrgentRectifierAlarm, Byte(20) + Assignment(306, 4));
    Device->SetData(kFyrnaSystemAlarmCountId, Byte(2));
    for (const auto& [alarm, status, relay] : {std::tuple{1, 0, 5}, std::tuple{2, 20, 3}}) {
        Device->SetCell(kFyrnaSystemAlarmStatusId, alarm, Byte(status));
        Device->SetCell(kSystemAlarmRelayType, alarm, Word(306));
        Device->SetCell(kSystemAlarmRelayNumber, alarm, Byte(relay));
    }
    const QByteArray fastCharge = Word(0) + Word(5450) + Word(0) + Word(0) + Word(0) + Word(0);
    Device->SetData(kFastChargeSettings, fastCharge);
    Device->SetData(kManualEqualiseSettings, Word(1) + Word(5300) + Word(30));
    Device->SetData(kBatteryTestSettings, Word(1) + Word(45) + Word(0) + Word(0));
    const int id = EnableRegisteredDevice();
    TFyrna& rps = Listed(id);
    EXPECT_EQ(Controllable(*rps.Relays), (std::vector<int>{1, 5})) << Trail(id);

    TMibObject* voltage = rps.ManualEqualise->Object(TFyrnaManualEqualise::meVoltage);
    ASSERT_NE(voltage, nullptr);
    EXPECT_EQ(voltage->GetValueAsString(), "5300");
    EXPECT_EQ(rps.FastCharge->Object(TFyrnaFastCharge::fcVoltage)->GetValueAsString(), "5450");
    EXPECT_EQ(rps.ManualEqualise->Object(TFyrnaManualEqualise::meDuration)->GetValueAsString(), "30");
    TMibObject* duration = rps.BatteryTest->Object(TFyrnaSimpleBatteryTestElement::btDuration);
    ASSERT_NE(duration, nullptr);
    EXPECT_EQ(duration->GetValueAsString(), "45");

    // The manual-equalise voltage is written in its own settings, the fast-charge ones untouched.
    std::unique_ptr<TMibObject> edited = TMibObject::CreateClone(*voltage);
    edited->SetIntegerValue(5350);
    auto command = std::make_unique<TCSetConfigMibObject>(voltage, std::move(edited));
    command->SessionKind = skConnectNow;
    bool written = false;
    command->SetOnSuccess([&written](TCommandHandle) { written = true; });
    Device->Log.clear();
    rps.AddCommand(std::move(command));
    ASSERT_TRUE(WaitForDevice([&] { return written; })) << Trail(id);
    EXPECT_EQ(Device->Data(kManualEqualiseSettings), Word(1) + Word(5350) + Word(30));
    EXPECT_EQ(Device->Data(kFastChargeSettings), fastCharge);
    EXPECT_FALSE(Device->Log.contains(QStringLiteral("Write %1").arg(kFastChargeSettings))) << Trail(id);
}

TEST_F(FyrnaRelaysClock, StateAndActionTextsByValueAndActiveState)
{
    CreateRelayDevice();
    TFyrna& rps = Bound(140, 41);
    TFyrnaRelay& relay = *rps.Relays->GetRelay(1);
    TMibObject value(rps.RealTimeSpec->GetColumnSpec(QStringLiteral("riv-Value")), QList<int>{1});
    relay.Value = &value;
    struct TCase {
        int Value;
        int ActiveState;
        const char* State;
        const char* Action;
    };
    const TCase cases[] = {
        {152, 100, "indeterminate", "unknown"},
        {150, 100, "100", "de-energise"},
        {150, 101, "101", "energise"},
        {151, 100, "de-energised", "energise"},
        {151, 101, "energised", "de-energise"},
    };
    for (const TCase& c : cases) {
        value.SetIntegerValue(c.Value);
        relay.ActiveState->SetIntegerValue(c.ActiveState);
        EXPECT_EQ(relay.GetStateText(), QString::fromLatin1(c.State)) << c.Value << " " << c.ActiveState;
        EXPECT_EQ(relay.GetActionText(), QString::fromLatin1(c.Action)) << c.Value << " " << c.ActiveState;
    }
    relay.Value = nullptr;
}

TEST(FyrnaClockWrites, TheDateOnAnotherDayTheTimeUnlessWholeDaysApartWithinTheAccuracy)
{
    const double accuracy = 120 / kSecondsPerDay;
    struct TCase {
        double Difference;
        int DayDifference;
        bool Date;
        bool Time;
    };
    const TCase cases[] = {
        {180 / kSecondsPerDay, 0, false, true},
        {180 / kSecondsPerDay, 1, true, true},
        {1 + 40 / kSecondsPerDay, 1, true, true},
        {1 - 40 / kSecondsPerDay, 1, true, false},
        {-(1 - 40 / kSecondsPerDay), -1, true, false},
        {1 - 200 / kSecondsPerDay, 1, true, true},
    };
    for (const TCase& c : cases) {
        const TFyrnaClockWrites writes = FyrnaClockWrites(c.Difference, c.DayDifference, accuracy);
        EXPECT_EQ(writes.Date, c.Date) << c.Difference * kSecondsPerDay;
        EXPECT_EQ(writes.Time, c.Time) << c.Difference * kSecondsPerDay;
    }
}

TEST_F(FyrnaRelaysClock, AClockThreeMinutesBehindGetsItsTimeSetAndOneEventLogged)
{
    TClockEventLog log;
    GetAppConfig().SetEnableRpsClockUpdates(true);
    CreateRelayDevice();
    const QDateTime behind = QDateTime::currentDateTime().addSecs(-180);
    Device->SetData(kDateSet, BigEndian32(static_cast<quint32>(QDate(1970, 1, 1).daysTo(behind.date()))));
    Device->SetData(kTimeSet, BigEndian32(static_cast<quint32>(behind.time().msecsSinceStartOfDay() / 1000)));
    const bool otherDay = behind.date() != QDate::currentDate();
    const int id = EnableRegisteredDevice();
    TFyrnaClockElement& clock = *Listed(id).Clock;
    ASSERT_TRUE(RunUntil([&] { return !log.Events.isEmpty() && !clock.IsPending(); })) << Trail(id);
    EXPECT_EQ(Device->Log.count(QStringLiteral("Write %1").arg(kTimeSet)), 1) << Trail(id);
    EXPECT_EQ(Device->Log.count(QStringLiteral("Write %1").arg(kDateSet)), otherDay ? 1 : 0) << Trail(id);
    EXPECT_NEAR(clock.GetDifference() * kSecondsPerDay, 180, 5);
    ASSERT_EQ(log.Events.size(), 1);
    EXPECT_EQ(log.Events[0], QStringLiteral("4|Fyrna Clock Updated. %1|N/A|N/A|0|-1|1")
                                 .arg(FormatClockError(clock.GetDifference())));
}

TEST_F(FyrnaRelaysClock, AClockWithinTheAccuracyIsLeftAloneAndUpdatesOffWriteNothing)
{
    TClockEventLog log;
    CreateRelayDevice();
    const QDateTime now = QDateTime::currentDateTime();
    Device->SetData(kDateSet, BigEndian32(static_cast<quint32>(QDate(1970, 1, 1).daysTo(now.date()))));
    Device->SetData(kTimeSet, BigEndian32(static_cast<quint32>(now.time().msecsSinceStartOfDay() / 1000)));
    for (bool enabled : {true, false}) {
        GetAppConfig().SetEnableRpsClockUpdates(enabled);
        if (!enabled)
            Device->SetData(kTimeSet, BigEndian32(0));
        const int id = EnableRegisteredDevice();
        EXPECT_FALSE(Listed(id).Clock->IsPending());
        Listed(id).DisableComms();
    }
    EXPECT_FALSE(Device->Log.contains(QStringLiteral("Write %1").arg(kTimeSet)));
    EXPECT_TRUE(log.Events.isEmpty());
}

TEST_F(FyrnaRelaysClock, TheDischargeTestIsSupportedAboveRealTime38WithTheCountedPoints)
{
    // Release 3 on real-time 38 is never made (38 belongs to the first release); 39 without the
    // test's items stays idle as well.
    CreateRelayDevice();
    Device->SetData(kPointCount, Byte(2));
    Device->SetData(kDischargeSettings, Word(20) + Float(2.2f) + Float(1.8f));
    const int id = EnableRegisteredDevice();
    TFyrna& rps = Listed(id);
    ASSERT_NE(rps.DischargeTest, nullptr);
    EXPECT_TRUE(rps.DischargeTest->IsSupported());
    EXPECT_TRUE(rps.DischargeTest->IsEnabled());
    EXPECT_EQ(rps.DischargeTest->GetPointCount(), 2);
    EXPECT_NE(rps.GetDischargeTestState(), 12);

    rps.DisableComms();
    TFyrna& older = Bound(130, 40);
    ASSERT_NE(older.DischargeTest, nullptr);
    EXPECT_FALSE(older.DischargeTest->IsSupported());
    EXPECT_FALSE(older.DischargeTest->IsEnabled());
    EXPECT_EQ(older.DischargeTest->GetPointCount(), 0);
}

TEST_F(FyrnaRelaysClock, AnAcceptedTestBecomesTheConfiguredTableInsideTheLockAndIsReadBack)
{
    CreateDischargeDevice();
    const int id = EnableRegisteredDevice();
    TFyrnaDischargeTestElement& test = *Listed(id).DischargeTest;
    ASSERT_EQ(test.GetPointCount(), 2);
    EXPECT_FLOAT_EQ(test.GetDischargeEntry(1).CellVoltage->GetRealValue(), 1.9f);
    Device->Log.clear();
    test.AcceptTest();
    EXPECT_TRUE(test.IsAcceptPending());
    ASSERT_TRUE(WaitForDevice([&] { return !test.IsAcceptPending(); })) << Trail(id);
    EXPECT_FLOAT_EQ(FloatOf(Device->Cell(kConfiguredCellVoltage, 1)), 2.1f);
    EXPECT_FLOAT_EQ(FloatOf(Device->Cell(kConfiguredCapacity, 2)), 20);
    EXPECT_FLOAT_EQ(test.GetBatteryEntry(1).PercentageCapacity->GetRealValue(), 20);
    EXPECT_EQ(Device->Data(kValidTest), Byte(1));
    EXPECT_TRUE(WrittenInsideLock(kConfiguredCellVoltage)) << Trail(id);
    const int update = Index(QStringLiteral("Update"), Index(QStringLiteral("Write %1").arg(kConfiguredCellVoltage)));
    EXPECT_GT(Index(QStringLiteral("Read %1").arg(kFyrnaCrcId), update), update) << Trail(id);
    const int readBack = Index(QStringLiteral("Read %1").arg(kConfiguredCapacity), update);
    EXPECT_GT(readBack, update) << Trail(id);
    EXPECT_GT(Index(QStringLiteral("Write %1").arg(kValidTest), readBack), readBack) << Trail(id);
}

// The controller plays the test: a start written makes it run (the command cleared), and the
// test decides when it ends.
TEST_F(FyrnaRelaysClock, ADischargeTestIsSampledWhileItRunsThenReadsValidAndFinished)
{
    constexpr quint32 kStart = 1000;
    CreateDischargeDevice();
    PlayDischargeStart(kStart);
    const int id = EnableRegisteredDevice();
    TFyrna& rps = Listed(id);
    TFyrnaDischargeTestElement& test = *rps.DischargeTest;
    EXPECT_FALSE(test.IsFinished());
    EXPECT_FALSE(test.IsValidTest());
    TRecordingObserver observer;
    std::vector<double> elapsed;
    int batteryTestSamples = 0;
    observer.OnMessage = [&](TMessage& m) {
        if (m.Msg == WM_FYRNA_DISCHARGE_TEST_SAMPLE)
            elapsed.push_back(reinterpret_cast<const TFyrnaBatteryTestResult*>(m.LParam_)->Elapsed);
        batteryTestSamples += m.Msg == WM_FYRNA_BATTERY_TEST_SAMPLE ? 1 : 0;
    };
    const TListedObserver listed(rps, observer);

    test.Start();
    ASSERT_TRUE(RunUntil([&] { return elapsed.size() == 1; })) << Trail(id);
    EXPECT_DOUBLE_EQ(elapsed[0], 0.5);
    EXPECT_TRUE(test.IsSampling());
    EXPECT_EQ(rps.GetDischargeTestState(), 8);

    // The controller ends the test with a valid table: the sample that sees it is the last.
    Device->SetData(kDischargeState, Word(0));
    Device->SetData(kValidTest, Byte(1));
    Device->SetData(kDischargeFinished, Byte(1));
    const int interval = GetAppConfig().GetBatteryTestPollInterval() * 1000;
    ASSERT_TRUE(RunUntil([&] { return !test.IsSampling(); }, [&] { CommTimers.FireOne(interval); })) << Trail(id);
    EXPECT_GE(elapsed.size(), 2u);
    EXPECT_EQ(batteryTestSamples, 0);
    rps.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return test.IsValidTest() && test.IsFinished(); })) << Trail(id);

    // Clearing the finished flag writes 2 inside the lock; the controller's own poll shows it.
    // Asked right after the test's end, it may arrive while the poll's session closes: it then
    // waits for the next session and is written once.
    test.ClearFinished();
    ASSERT_TRUE(WaitForDevice([&] { return !test.IsSetFlagPending(); })) << Trail(id);
    EXPECT_EQ(Device->Data(kDischargeFinished), Byte(2)) << Trail(id);

    // The controller allows a test unless a battery test runs; a lock-out reads 9. (The reader
    // folds these two items into the battery test's, so they are set here, between polls.)
    TMibObject* allowed = test.Object(TFyrnaDischargeTestElement::dtControlAllowed);
    TMibObject* lockout = test.Object(TFyrnaDischargeTestElement::dtLockoutTimeRemaining);
    ASSERT_NE(allowed, nullptr);
    ASSERT_NE(lockout, nullptr);
    allowed->SetIntegerValue(1);
    EXPECT_TRUE(test.IsControlAllowed());
    EXPECT_EQ(rps.GetDischargeTestState(), 7);
    lockout->SetIntegerValue(600);
    EXPECT_EQ(test.GetLockoutTimeRemaining(), 600);
    EXPECT_EQ(rps.GetDischargeTestState(), 9);
    allowed->SetIntegerValue(0);
    EXPECT_FALSE(test.IsControlAllowed());
    allowed->SetIntegerValue(1);
    rps.BatteryTest->EnableObject()->SetIntegerValue(20);
    rps.BatteryTest->StateObject()->SetIntegerValue(kFyrnaProcessActive);
    ASSERT_EQ(rps.GetBatteryTestState(), 8);
    EXPECT_FALSE(test.IsControlAllowed());
}

// A discharge test's last sample is the one read with its end, whichever poll reads the end first:
// a data poll, when the controller ends the test, or the fast poll of the operator's stop, from a
// controller that leaves the stop command set (released by the program) or clears it itself.
TEST_F(FyrnaRelaysClock, TheValuesReadWithADischargeTestsEndAreItsLastSample)
{
    constexpr quint32 kStart = 1000;
    enum class TEnd { DataPoll, StopReleased, StopCleared };
    // The controller's answer to a stop reads the round's ending when it comes.
    auto end = std::make_shared<TEnd>(TEnd::DataPoll);
    CreateDischargeDevice();
    // The end: the test over a day after its start, the system voltage down to 48.
    const auto ended = [this] {
        Device->SetData(kDischargeState, Word(0));
        Device->SetData(kFyrnaSecondsOnId, BigEndian32(kStart + 86400));
        Device->SetData(kFyrnaAnalogsId, Float(48) + Float(20) + Float(-30) + Float(25));
    };
    Device->OnWritten = [this, end, ended](int dataId) {
        if (Device->Data(dataId) != Byte(1))
            return;
        if (dataId == kDischargeStart) {
            Device->SetData(kDischargeStart, Byte(0));
            Device->SetData(kDischargeState, Word(kFyrnaProcessActive));
            Device->SetData(kDischargeStartTime, BigEndian32(kStart));
            Device->SetData(kFyrnaSecondsOnId, BigEndian32(kStart + 43200));
        } else if (dataId == kDischargeStop) {
            ended();
            if (*end == TEnd::StopCleared)
                Device->SetData(kDischargeStop, Byte(0));
        }
    };
    const int id = EnableRegisteredDevice();
    TFyrna& rps = Listed(id);
    TFyrnaDischargeTestElement& test = *rps.DischargeTest;
    TRecordingObserver observer;
    std::vector<TFyrnaBatteryTestResult> samples;
    observer.OnMessage = [&](TMessage& m) {
        if (m.Msg == WM_FYRNA_DISCHARGE_TEST_SAMPLE)
            samples.push_back(*reinterpret_cast<const TFyrnaBatteryTestResult*>(m.LParam_));
    };
    const TListedObserver listed(rps, observer);
    // The release's read-back shares the command objects with a next start: it ends the rounds.
    for (const TEnd each : {TEnd::DataPoll, TEnd::StopCleared, TEnd::StopReleased}) {
        *end = each;
        SCOPED_TRACE(static_cast<int>(each));
        samples.clear();
        Device->SetData(kFyrnaAnalogsId, Float(53.5f) + Float(20) + Float(-2) + Float(25));
        test.Start();
        ASSERT_TRUE(WaitForIdle(id, [&](TFyrna&) { return samples.size() == 1 && !test.IsStarting(); })) << Trail(id);
        EXPECT_EQ(test.GetResultCount(), 1);

        if (each == TEnd::DataPoll) {
            ended();
            rps.PollDataNow();
        } else {
            test.Stop();
        }
        // Nothing fires the sampling timer: the end's own read gives the sample.
        const auto released = [&] { return each != TEnd::StopReleased || Device->Data(kDischargeStop) == Byte(2); };
        ASSERT_TRUE(WaitForIdle(id, [&](TFyrna&) { return !test.IsSampling() && !test.IsStopping() && released(); }))
            << Trail(id);
        ASSERT_EQ(samples.size(), 2u) << Trail(id);
        EXPECT_DOUBLE_EQ(samples[1].Elapsed, 1.0);
        EXPECT_FLOAT_EQ(samples[1].SystemVoltage, 48);
        EXPECT_FLOAT_EQ(samples[1].BatteryCurrent, -30);
        EXPECT_EQ(test.GetResultCount(), 2);
        EXPECT_FALSE(test.IsActive());
        EXPECT_FALSE(CommTimers.FireOne(GetAppConfig().GetBatteryTestPollInterval() * 1000));
    }
}

// A stop the controller does not carry out is released at the time-out; the test still runs and
// is sampled on until a sample reads its end.
TEST_F(FyrnaRelaysClock, ADischargeTestWhoseStopTimesOutIsSampledOn)
{
    constexpr quint32 kStart = 1000;
    CreateDischargeDevice();
    PlayDischargeStart(kStart);
    const int id = EnableRegisteredDevice();
    TFyrna& rps = Listed(id);
    TFyrnaDischargeTestElement& test = *rps.DischargeTest;
    test.Start();
    ASSERT_TRUE(WaitForIdle(id, [&](TFyrna&) { return test.GetResultCount() == 1 && !test.IsStarting(); })) << Trail(id);

    test.Stop();
    // Written, and the fast poll that follows the write has read the command.
    ASSERT_TRUE(RunUntil([&] {
        const int written = Index(QStringLiteral("Write %1").arg(kDischargeStop));
        return written >= 0 && Index(QStringLiteral("Read %1").arg(kDischargeStop), written) > written;
    })) << Trail(id);
    ASSERT_GE(Timers.FireEach(10000), 1) << "the state-change time-out of the default 10 s";
    ASSERT_TRUE(WaitForIdle(id, [&](TFyrna&) { return Device->Data(kDischargeStop) == Byte(2) && !test.IsStopping(); }))
        << Trail(id);
    EXPECT_TRUE(test.IsActive());
    EXPECT_TRUE(test.IsSampling());

    Device->SetData(kDischargeState, Word(0));
    ASSERT_TRUE(CommTimers.FireOne(GetAppConfig().GetBatteryTestPollInterval() * 1000));
    ASSERT_TRUE(RunUntil([&] { return !test.IsSampling(); })) << Trail(id);
    EXPECT_EQ(test.GetResultCount(), 2);
}

// An accept cancelled while the update runs goes no further and the device polls on; one whose
// update fails ends with the update's reason and leaves the test unaccepted.
TEST_F(FyrnaRelaysClock, AnAcceptStopsWhenCancelledDuringTheUpdateAndFailsWithAFailingUpdate)
{
    CreateDischargeDevice();
    const int id = EnableRegisteredDevice();
    TFyrna& rps = Listed(id);
    ASSERT_EQ(rps.DischargeTest->GetPointCount(), 2);

    Device->Log.clear();
    QString failure;
    bool succeeded = false;
    const TCommandHandle handle = QueueAccept(rps, failure, succeeded);
    ASSERT_TRUE(WaitForDevice([&] { return Device->Log.contains(QStringLiteral("Update")); })) << Trail(id);
    rps.CancelCommand(handle);
    for (int i = 0; i < 5; ++i)
        CommTimers.FireOne(GetAppConfig().GetFyrnaDatabaseStatePollDelay());
    rps.PollDataNow();
    ASSERT_TRUE(WaitForIdle(id, [](TFyrna&) { return true; })) << Trail(id);
    const int update = Index(QStringLiteral("Update"));
    EXPECT_LT(Index(QStringLiteral("Read %1").arg(kConfiguredCapacity), update), 0) << Trail(id);
    EXPECT_LT(Index(QStringLiteral("Write %1").arg(kValidTest)), 0) << Trail(id);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(failure.isEmpty());

    // The line drops at the update's first look at the database state.
    Device->Log.clear();
    Device->OnWritten = [this](int dataId) {
        if (dataId == kConfiguredCapacity)
            Device->DropLineAtRead(TDeviceSimulator::kStatusId);
    };
    QueueAccept(rps, failure, succeeded);
    ASSERT_TRUE(WaitForDevice([&] { return !failure.isEmpty() || succeeded; })) << Trail(id);
    EXPECT_FALSE(succeeded);
    EXPECT_NE(failure, QStringLiteral("(empty)"));
    EXPECT_GE(Index(QStringLiteral("Update")), 0) << Trail(id);
    EXPECT_LT(Index(QStringLiteral("Write %1").arg(kValidTest)), 0) << Trail(id);
    Device->OnWritten = nullptr;
}

}  // namespace
}  // namespace ovd::test
