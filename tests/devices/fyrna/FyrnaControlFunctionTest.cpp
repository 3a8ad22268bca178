// The Fyrna control functions against the device simulator, which plays the controller: the start
// and stop handshakes with their release writes and time-out, the control-state codes, logging at
// registration, battery-test sampling and the fail-state reset.

#include "FyrnaWorld.h"

#include "devices/framework/DeviceEventLog.h"
#include "devices/fyrna/FyrnaControlFunctions.h"
#include "devices/fyrna/FyrnaSimpleBatteryTestElement.h"
#include "mib/MibObject.h"

#include <gtest/gtest.h>
#include <array>
#include <functional>
#include <vector>

namespace ovd::test {
namespace {

// Data ids of the control-function items of the project's interfaces.
constexpr int kConfigFastCharge = 16644;
constexpr int kConfigManualEqualise = 16645;
constexpr int kConfigBatteryTest = 16652;
constexpr int kManualEqualiseState = 16688;
constexpr int kManualEqualiseStart = 16689;
constexpr int kManualEqualiseStop = 16690;
constexpr int kManualEqualiseStartTime = 16692;
constexpr int kBatteryTestState = 16703;
constexpr int kBatteryTestStartTime = 16706;
constexpr int kBatteryTestFailState = 16714;

// One-byte image of a value. The start and stop commands and the fail state are compared with it,
// while states and settings use the 16-bit Word, so the two are not interchangeable.
QByteArray ByteOf(int value)
{
    return QByteArray(1, static_cast<char>(value));
}

// An enable flag followed by that many other 16-bit settings.
QByteArray Settings(int enable, int others)
{
    // The enable value has to come first: Settings(20, 2) is Word(20) followed by two zero words.
    QByteArray bytes = Word(enable);
    for (int i = 0; i < others; ++i)
        bytes += Word(0);
    return bytes;
}

// The fatal assertion returns from this helper and not from the calling test, so a missing object
// is reported and skipped instead of being dereferenced, and the caller runs on.
void Set(TMibObject* obj, int value)
{
    ASSERT_NE(obj, nullptr);
    obj->SetIntegerValue(value);
}

// Stands in as the device event log for its own lifetime: the constructor installs it and keeps
// the log it displaced, the destructor puts that one back. Instances must therefore end in the
// reverse order of their creation. Events is declared before FPrevious, so the list already exists
// when the object is installed.
class TControlEventLog : public IDeviceEventLog {
public:
    TControlEventLog() : FPrevious(SetDeviceEventLog(this)) {}
    ~TControlEventLog() override { SetDeviceEventLog(FPrevious); }
    // The calls these tests do not look at record nothing and answer -1; LogControlFunction is the
    // one that adds to Events.
    int LogCommsEnabled(int) override { return -1; }
    int LogCommsDisabled(int) override { return -1; }
    int LogMonitorReset(int, TSystemAlarm*, std::uint8_t, int, TDateTime) override { return -1; }
    int LogConfigChange(int, std::uint8_t, TDateTime, const QString&, const QString&, const QString&, int,
                        TSystemAlarm*, int, bool) override
    {
        return -1;
    }
    int LogControlFunction(int, std::uint8_t stateId, bool updateLatest, int recordNumber, const QString& description,
                           std::uint8_t initiatedFrom, TDateTime) override
    {
        // One line per call, in the order description, state, update-latest, record number,
        // origin. An enabled idle manual equalise gives "Manual Equalise 2 1 -1 0": state 2, the
        // flag true as 1, record number -1, origin 0.
        Events << QStringLiteral("%1 %2 %3 %4 %5").arg(description).arg(stateId).arg(updateLatest).arg(recordNumber).arg(initiatedFrom);
        return 1;
    }
    QStringList Events;

private:
    IDeviceEventLog* FPrevious;
};

// Fixture that registers a device against the simulator and can also act the controller's part.
// PlayController arms two closures that share FWrittenAt: the write hook notes where in the log a
// command arrived, and FTurn, run through RunController, changes the state once enough polls have
// followed. WatchCodes fills Codes through Observer meanwhile.
class FyrnaControl : public FyrnaWorld {
protected:
    // A release-3 controller with manual equalise enabled and idle, polled and registered.
    int EnableRegistered()
    {
        // A test may create the simulator itself and set its data before registration; it is made
        // here when the test has not done so. Configuration version 120 is what makes this a
        // release-3 device.
        if (!Device)
            CreateDevice(120, 39);
        // Set on every call, so whatever a test put in the manual-equalise settings beforehand is
        // replaced by enabled (20).
        Device->SetData(kConfigManualEqualise, Settings(20, 1));
        TFyrna& rps = AddFyrna();
        // The id is handed out instead of the reference because applying an identity can put
        // another object in the device's place in the list. Tests fetch the current one with
        // Listed(id).
        const int id = rps.RpsId;
        EXPECT_TRUE(Connect(rps));
        rps.EnableComms();
        EXPECT_TRUE(WaitForIdle(id, [](TFyrna& r) { return r.Registered; })) << Trail(id);
        return id;
    }
    // Counts exact log entries from an index onwards. Passing the log's size at some moment counts
    // just what came after it; the index must not be negative.
    int Count(const QString& entry, int from = 0) const
    {
        int n = 0;
        for (int i = from; i < Device->Log.size(); ++i)
            n += Device->Log[i] == entry ? 1 : 0;
        return n;
    }
    // These two build the simulator's log text for an item, such as "Read 16688", so that log
    // entries can be counted and their order compared.
    static QString Read(int dataId) { return QStringLiteral("Read %1").arg(dataId); }
    static QString Write(int dataId) { return QStringLiteral("Write %1").arg(dataId); }
    // The controller: a 1 written to the command turns the state to the value two state polls
    // later; clearing also sets the command back to 0.
    void PlayController(int commandId, int newState, bool clearCommand)
    {
        // Notes the log's length when the command item holds 1. The later release writes 2 and
        // does not match, so it cannot arm the controller again.
        Device->OnWritten = [this, commandId, newState, clearCommand](int dataId) {
            if (dataId == commandId && Device->Data(dataId) == ByteOf(1))
                FWrittenAt = static_cast<int>(Device->Log.size());
        };
        // Replaces the closure of an earlier PlayController call, so one command is played at a
        // time: a test calls it again before it goes on from start to stop.
        FTurn = [this, commandId, newState, clearCommand] {
            // Two state reads since the write are demanded so that the device is seen to keep
            // polling through an unchanged state before the state turns.
            if (FWrittenAt >= 0 && Count(Read(kManualEqualiseState), FWrittenAt) >= 2) {
                Device->SetData(kManualEqualiseState, Word(newState));
                if (clearCommand)
                    Device->SetData(commandId, ByteOf(0));
                // Disarms the controller, so each written 1 turns the state once and a state the
                // test sets later is not overwritten.
                FWrittenAt = -1;
            }
        };
    }
    // Hands FTurn to RunUntil as its extra step. The check is needed because calling an empty
    // std::function throws, and FTurn stays empty until PlayController has run.
    bool RunController(const std::function<bool()>& done) { return RunUntil(done, [this] { if (FTurn) FTurn(); }); }

    // Records the manual-equalise code at every change of a control state.
    void WatchCodes(TFyrna& rps)
    {
        // Seeding the list with the present code makes Codes.back() valid in the handler and makes
        // the starting state part of the expected sequence.
        Codes = {rps.GetManualEqualiseState()};
        Observer.OnMessage = [this, &rps](TMessage& m) {
            // A message that leaves the code as it was adds nothing, so Codes lists transitions
            // and not notifications.
            if (m.Msg == WM_RPS_CHANGED && m.WParam_ == kChangedControlState && Codes.back() != rps.GetManualEqualiseState())
                Codes.push_back(rps.GetManualEqualiseState());
        };
        rps.AddObserver(&Observer);
    }
    // The observer has to be detached before the base class tears the devices down: its handler
    // may capture locals of the test body, which no longer exist by now, and a message sent during
    // tear-down would reach them.
    void TearDown() override
    {
        for (int i = 0; i < GetRpsList().GetCount(); ++i)
            GetRpsList().GetRps(i)->RemoveObserver(&Observer);
        FyrnaWorld::TearDown();
    }

    TRecordingObserver Observer;
    std::vector<int> Codes;
    // Log index noted at the command's write, or -1 while no command is waiting for the
    // controller's answer.
    int FWrittenAt = -1;
    std::function<void()> FTurn;
};

// Runs one full start and one full stop. The two halves differ in who ends the command: after the
// start the device must write 2 itself, after the stop the controller has already set the command
// back to 0.
TEST_F(FyrnaControl, ManualEqualiseStartsAndStopsByTheHandshake)
{
    CreateDevice(120, 39);
    Device->SetData(kManualEqualiseState, Word(0));
    Device->SetData(kManualEqualiseStartTime, BigEndian32(5000));
    const int id = EnableRegistered();
    TFyrna& rps = Listed(id);
    WatchCodes(rps);
    TFyrnaManualEqualise& equalise = *rps.ManualEqualise;

    // Start: 1 written, polled until the state runs, then released with 2 and read back once.
    PlayController(kManualEqualiseStart, kFyrnaProcessActive, false);
    equalise.Start();
    EXPECT_TRUE(equalise.IsStarting());
    // All three conditions are needed: the state may already be active before the release is
    // written, and the last one waits for the state read that follows the release. Comparing last
    // indexes skips the polls made before it.
    ASSERT_TRUE(RunController([&] {
        return equalise.IsActive() && Device->Data(kManualEqualiseStart) == ByteOf(2)
               && Device->Log.lastIndexOf(Read(kManualEqualiseState)) > Device->Log.lastIndexOf(Write(kManualEqualiseStart));
    })) << Trail(id);
    // Two writes to the start command: the 1 that asks and the 2 that releases.
    EXPECT_EQ(Count(Write(kManualEqualiseStart)), 2);
    EXPECT_FALSE(equalise.IsStarting());
    // 7 is idle, 5 starting and 8 active, with no other code seen in between.
    EXPECT_EQ(Codes, (std::vector<int>{7, 5, 8}));
    EXPECT_EQ(equalise.GetStartTime(), 5000u) << "the start time read with the fast poll";
    EXPECT_TRUE(equalise.IsStartTimeValid());

    // Stop: a controller that clears the command itself gets no release; a start meanwhile is ignored.
    PlayController(kManualEqualiseStop, 0, true);
    equalise.Stop();
    // Called while the stop is still pending. That it is ignored shows further down, where the
    // count of start writes is still 2.
    equalise.Start();
    EXPECT_TRUE(equalise.IsStopping());
    ASSERT_TRUE(RunController([&] { return !equalise.IsStopping(); })) << Trail(id);
    EXPECT_FALSE(equalise.IsActive());
    // The single write is the 1 of the request; a release would have made it two.
    EXPECT_EQ(Count(Write(kManualEqualiseStop)), 1);
    EXPECT_EQ(Count(Write(kManualEqualiseStart)), 2);
    // The stop adds 6, stopping, and then 7, idle again.
    EXPECT_EQ(Codes, (std::vector<int>{7, 5, 8, 6, 7}));
}

// No PlayController here, so the state never answers the command and the time-out is what ends the
// start.
TEST_F(FyrnaControl, AControllerThatNeverChangesIsReleasedAtTheTimeOut)
{
    CreateDevice(120, 39);
    const int id = EnableRegistered();
    TFyrnaManualEqualise& equalise = *Listed(id).ManualEqualise;
    equalise.Start();
    // Written, and the state polled at least once.
    ASSERT_TRUE(RunUntil([&] {
        // indexOf gives -1 until the write is logged. The test for written >= 0 must come first,
        // since Count would otherwise index the log at -1.
        const int written = static_cast<int>(Device->Log.indexOf(Write(kManualEqualiseStart)));
        return written >= 0 && Count(Read(kManualEqualiseState), written) > 0;
    })) << Trail(id);
    EXPECT_TRUE(equalise.IsStarting());
    // The data age's alarm-state tick runs at the same interval.
    ASSERT_GE(Timers.FireEach(10000), 1) << "the state-change time-out of the default 10 s";
    // The pending start is dropped as soon as the timer fires; the release and its read-back still
    // have to travel over the line, which the next wait covers.
    EXPECT_FALSE(equalise.IsStarting());
    EXPECT_FALSE(equalise.IsStarting());
    ASSERT_TRUE(RunUntil([&] {
        return Device->Data(kManualEqualiseStart) == ByteOf(2)
               && Device->Log.lastIndexOf(Read(kManualEqualiseState)) > Device->Log.lastIndexOf(Write(kManualEqualiseStart));
    })) << Trail(id);
    // Back to 7 and not 8, because the state item was never turned.
    EXPECT_EQ(Listed(id).GetManualEqualiseState(), 7);
}

TEST_F(FyrnaControl, AFailedCommandWriteGoesBackToIdleWithItsText)
{
    CreateDevice(120, 39);
    const int id = EnableRegistered();
    TFyrna& rps = Listed(id);
    // The simulator rejects writes to the start command, so the handshake fails at its first step,
    // before any state can change.
    Device->RefuseWrites(kManualEqualiseStart);
    // Emptied first, so that any text found afterwards comes from the failed write and not from
    // registration.
    rps.StatusText.clear();
    rps.ManualEqualise->Start();
    ASSERT_TRUE(RunUntil([&] { return !rps.ManualEqualise->IsStarting(); })) << Trail(id);
    EXPECT_FALSE(rps.StatusText.isEmpty());
}

// The start time comes with the first real-time poll only; a running process reads it again with
// each later data poll and after a monitor reset. (The battery test's: the fixture's start-time
// items of the timed functions are one item, which a poll reads once.)
TEST_F(FyrnaControl, TheStartTimeIsReadAtRegistrationAndAgainWhileRunning)
{
    CreateDevice(120, 39);
    Device->SetData(kConfigBatteryTest, Settings(20, 2));
    // Set before registration, so the very first real-time poll already meets a running test.
    Device->SetData(kBatteryTestState, Word(kFyrnaProcessActive));
    Device->SetData(kBatteryTestStartTime, BigEndian32(5000));
    const int id = EnableRegistered();
    TFyrna& rps = Listed(id);
    TFyrnaSimpleBatteryTestElement& test = *rps.BatteryTest;
    EXPECT_TRUE(test.IsStartTimeValid());
    EXPECT_EQ(test.GetStartTime(), 5000u);
    // Later counts are taken relative to this one, as registration may read the item more than
    // once.
    const int reads = Count(Read(kBatteryTestStartTime));
    EXPECT_GE(reads, 1);

    Device->SetData(kBatteryTestStartTime, BigEndian32(6000));
    rps.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return test.GetStartTime() == 6000u; })) << Trail(id);
    // Exactly one more read for one more data poll: were the item also in the poll list, the count
    // would go up by more.
    EXPECT_EQ(Count(Read(kBatteryTestStartTime)), reads + 1) << "by its own read, not in the poll list";

    rps.NotifyMonitorReset(NowDateTime());
    // The reset makes the known start time invalid at once. It becomes valid again without the
    // test asking for a poll, at the cost of one further read.
    EXPECT_FALSE(test.IsStartTimeValid());
    ASSERT_TRUE(RunUntil([&] { return test.IsStartTimeValid(); })) << Trail(id);
    EXPECT_EQ(Count(Read(kBatteryTestStartTime)), reads + 2);
}

// The rectifier elements make it on their own objects; here on the manual equalise's.
TEST_F(FyrnaControl, TheRectifierShutdownFunctionIsEnabledBy20AndActiveBy1)
{
    using enum TFyrnaObjectKind;
    // Names of manual-equalise objects, which the simulated interface has, so the rectifier class
    // can be driven here without a rectifier element.
    static const std::array<TFyrnaObjectRow, 4> rows{{
        {.Name = "cme-Manual-Equalise", .Kind = Config},
        {.Name = "rme-Manual-Equalise", .Kind = RealTime},
        {.Name = "rme-Start", .Kind = RealTime},
        {.Name = "rme-Stop", .Kind = RealTime},
    }};
    CreateDevice(120, 39);
    const int id = EnableRegistered();
    TFyrnaRectifierShutdownFunction shutdown(Listed(id), rows);
    // Has to come before the objects are used: the calls below read and set them.
    shutdown.MibSpecAvailable();
    // Already enabled, because EnableRegistered gave the manual equalise the value 20.
    EXPECT_TRUE(shutdown.IsEnabled());
    Set(shutdown.EnableObject(), 1);
    EXPECT_FALSE(shutdown.IsEnabled());
    // The value that means running for the other control functions does not count as active here;
    // 1 does.
    Set(shutdown.StateObject(), kFyrnaProcessActive);
    EXPECT_FALSE(shutdown.IsActive());
    Set(shutdown.StateObject(), 1);
    EXPECT_TRUE(shutdown.IsActive());
    EXPECT_EQ(shutdown.GetName(), QStringLiteral("Rectifier Shutdown Function"));
    shutdown.Start();
    shutdown.Stop();
    // Start and Stop leave no handshake pending on this function, whereas Restart goes into the
    // stopping state.
    EXPECT_FALSE(shutdown.IsStarting() || shutdown.IsStopping());
    shutdown.Restart();
    EXPECT_TRUE(shutdown.IsStopping());
    // Restart left a stop pending. It is abandoned first and the objects are given up after that,
    // before this local object goes out of scope.
    shutdown.PollingDisabled();
    shutdown.DestroyMibObjects();
}

// One case of a control-state query: the objects' values, what runs, the code.
struct TCodeCase {
    const char* Name;
    // Changes the device as the preceding cases left it; nothing is reset between cases.
    std::function<void(TFyrna&)> Arrange;
    std::function<int(const TFyrna&)> Query;
    int Code;
};

// Pins which condition wins when several hold. With the battery test, 5 in the lockout time and a
// stop pending give 6; with a start pending the same lockout gives 9; and once the lockout is set
// to 0, that start shows as 5. Being off (1) wins even over a running state, as "lvd off" shows
// with state 432.
TEST_F(FyrnaControl, ControlStateCodesInTheirOrderOfTest)
{
    CreateDevice(120, 39);
    const int id = EnableRegistered();
    using V = TFyrnaVoltageControl;
    using L = TFyrnaBatteryCurrentLimit;
    using C = TFyrnaControlFunction;
    auto vc = [](const TFyrna& r) { return r.GetVoltageControlState(); };
    auto tc = [](const TFyrna& r) { return r.GetTemperatureCompensationState(); };
    auto bcl = [](const TFyrna& r) { return r.GetBatteryCurrentLimitState(); };
    auto lvd = [](const TFyrna& r) { return r.GetLvdState(); };
    auto fc = [](const TFyrna& r) { return r.GetFastChargeState(); };
    auto me = [](const TFyrna& r) { return r.GetManualEqualiseState(); };
    auto pe = [](const TFyrna& r) { return r.GetPeriodicEqualiseState(); };
    auto bt = [](const TFyrna& r) { return r.GetBatteryTestState(); };
    auto dt = [](const TFyrna& r) { return r.GetDischargeTestState(); };
    // enable, state (and a second object) of a control function.
    auto control = [](C* f, int enable, int state) {
        Set(f->Object(C::cfEnable), enable);
        Set(f->Object(C::cfState), state);
    };
    // The order matters, since many cases set just what differs from the one before. "lvd active"
    // does no more than drop the pending reconnect and relies on the 20 and 432 set earlier, and
    // "fc pending" relies on the pending flag set two cases before it. The last case clears
    // Registered, which nothing here sets again, so it must stay last.
    const std::vector<TCodeCase> cases{
        {"vc enabled", [](TFyrna& r) { Set(r.VoltageControl->Object(V::vcEnable), 20); }, vc, 2},
        {"vc other", [](TFyrna& r) { Set(r.VoltageControl->Object(V::vcEnable), 21); }, vc, 1},
        {"tc enabled", [](TFyrna& r) { Set(r.TemperatureCompensation->EnableObject(), 20); }, tc, 2},
        {"tc off", [](TFyrna& r) { Set(r.TemperatureCompensation->EnableObject(), 0); }, tc, 1},
        {"bcl off", [](TFyrna& r) { Set(r.BatteryCurrentLimit->EnableObject(), 0); Set(r.BatteryCurrentLimit->VoltageReduction(), 3); }, bcl, 1},
        {"bcl reducing", [](TFyrna& r) { Set(r.BatteryCurrentLimit->EnableObject(), 20); Set(r.BatteryCurrentLimit->Object(L::bclVoltageReduction), 3); }, bcl, 8},
        {"bcl enabled", [](TFyrna& r) { Set(r.BatteryCurrentLimit->VoltageReduction(), 0); }, bcl, 2},
        {"lvd off", [&](TFyrna& r) { control(r.Lvd, 0, 432); }, lvd, 1},
        {"lvd reconnecting", [&](TFyrna& r) { control(r.Lvd, 20, 432); r.Lvd->Reconnect(); }, lvd, 11},
        {"lvd active", [&](TFyrna& r) { r.Lvd->PollingDisabled(); }, lvd, 8},
        {"lvd idle", [&](TFyrna& r) { control(r.Lvd, 20, 0); }, lvd, 7},
        {"fc off", [&](TFyrna& r) { control(r.FastCharge, 0, 432); }, fc, 1},
        {"fc stopping", [&](TFyrna& r) { control(r.FastCharge, 20, 432); Set(r.FastCharge->Object(TFyrnaFastCharge::fcPending), 1); r.FastCharge->Stop(); }, fc, 6},
        {"fc pending and active", [&](TFyrna& r) { r.FastCharge->PollingDisabled(); }, fc, 4},
        {"fc pending", [&](TFyrna& r) { control(r.FastCharge, 20, 0); }, fc, 3},
        {"fc cannot be started", [&](TFyrna& r) { Set(r.FastCharge->Object(TFyrnaFastCharge::fcPending), 0); r.FastCharge->Start(); }, fc, 7},
        {"fc active", [&](TFyrna& r) { control(r.FastCharge, 20, 432); }, fc, 8},
        {"me off", [&](TFyrna& r) { control(r.ManualEqualise, 0, 0); }, me, 1},
        {"me stopping", [&](TFyrna& r) { control(r.ManualEqualise, 20, 432); r.ManualEqualise->Stop(); }, me, 6},
        {"me starting", [&](TFyrna& r) { r.ManualEqualise->PollingDisabled(); control(r.ManualEqualise, 20, 0); r.ManualEqualise->Start(); }, me, 5},
        {"me active", [&](TFyrna& r) { r.ManualEqualise->PollingDisabled(); control(r.ManualEqualise, 20, 432); }, me, 8},
        {"pe off", [&](TFyrna& r) { control(r.PeriodicEqualise, 0, 432); }, pe, 1},
        {"pe cannot be started", [&](TFyrna& r) { control(r.PeriodicEqualise, 20, 0); r.PeriodicEqualise->Start(); }, pe, 7},
        {"pe stopping", [&](TFyrna& r) { control(r.PeriodicEqualise, 20, 432); r.PeriodicEqualise->Stop(); }, pe, 6},
        {"pe active", [&](TFyrna& r) { r.PeriodicEqualise->PollingDisabled(); }, pe, 8},
        {"bt off", [&](TFyrna& r) { control(r.BatteryTest, 0, 0); }, bt, 1},
        {"bt stopping before locked out", [&](TFyrna& r) { control(r.BatteryTest, 20, 432); Set(r.BatteryTest->Object(TFyrnaSimpleBatteryTestElement::btLockoutTimeRemaining), 5); r.BatteryTest->Stop(); }, bt, 6},
        {"bt locked out before starting", [&](TFyrna& r) { r.BatteryTest->PollingDisabled(); control(r.BatteryTest, 20, 0); r.BatteryTest->Start(); }, bt, 9},
        {"bt starting", [&](TFyrna& r) { Set(r.BatteryTest->Object(TFyrnaSimpleBatteryTestElement::btLockoutTimeRemaining), 0); }, bt, 5},
        {"bt active", [&](TFyrna& r) { r.BatteryTest->PollingDisabled(); control(r.BatteryTest, 20, 432); }, bt, 8},
        {"bt idle", [&](TFyrna& r) { control(r.BatteryTest, 20, 0); }, bt, 7},
        {"dt without the element", [](TFyrna&) {}, dt, 12},
        {"dt unregistered", [](TFyrna& r) { r.Registered = false; }, dt, 0},
    };
    for (const TCodeCase& c : cases) {
        TFyrna& rps = Listed(id);
        c.Arrange(rps);
        EXPECT_EQ(c.Query(rps), c.Code) << c.Name;
    }
    // A battery test may start unless the controller says no or a discharge test runs.
    TFyrna& rps = Listed(id);
    // Follows "bt idle", so no test is running and the permission object alone decides: 1 allows a
    // start, 0 forbids it.
    Set(rps.BatteryTest->Object(TFyrnaSimpleBatteryTestElement::btControlAllowed), 1);
    EXPECT_TRUE(rps.BatteryTest->CanStart());
    Set(rps.BatteryTest->Object(TFyrnaSimpleBatteryTestElement::btControlAllowed), 0);
    EXPECT_FALSE(rps.BatteryTest->CanStart());
    // Ends whatever handshake a case may have left pending on a control function. The cast gives
    // null for the other kinds of element, which are passed over.
    for (int i = 0; i < rps.GetElementCount(); ++i) {
        if (auto* function = dynamic_cast<TFyrnaControlFunction*>(rps.GetElement(i)))
            function->PollingDisabled();
    }
}

// At registration, with the setting on, a running process is logged as 1 and an enabled idle one
// as 2; a disabled one, or any with the setting off, not at all.
TEST_F(FyrnaControl, ControlProcessesAreLoggedAtRegistrationOnlyWhenAsked)
{
    for (const bool logging : {false, true}) {
        SCOPED_TRACE(logging);
        // A new log for each pass, so entries from one pass cannot show up in the other's
        // comparison.
        TControlEventLog events;
        GetAppConfig().GetIniFile().WriteBool(QStringLiteral("DataLog"), QStringLiteral("Log Control Processes on Registration"), logging);
        // EnableRegistered keeps a simulator that exists, so the old one is dropped here to start
        // each pass from fresh data.
        Device.reset();
        CreateDevice(120, 39);
        Device->SetData(kConfigBatteryTest, Settings(20, 2));
        Device->SetData(kBatteryTestState, Word(kFyrnaProcessActive));
        // An enable value of 0: the fast charge must be missing from the expected list even with
        // logging on.
        Device->SetData(kConfigFastCharge, Settings(0, 5));
        const int id = EnableRegistered();
        const QStringList expected{"Manual Equalise 2 1 -1 0", "Battery Test 1 1 -1 0"};
        EXPECT_EQ(events.Events, logging ? expected : QStringList());
        // Ends the session before the next pass takes its simulator away and before this pass's
        // event log is uninstalled.
        Listed(id).DisableComms();
    }
}

TEST_F(FyrnaControl, ARunningBatteryTestIsSampledUntilItStops)
{
    constexpr quint32 kStart = 1000;
    CreateDevice(120, 39);
    Device->SetData(kConfigBatteryTest, Settings(20, 2));
    const int id = EnableRegistered();
    TFyrna& rps = Listed(id);
    TFyrnaSimpleBatteryTestElement& test = *rps.BatteryTest;
    std::vector<double> elapsed;
    // The message carries a pointer to the result. The handler takes the elapsed time out of it at
    // once and does not keep the pointer.
    Observer.OnMessage = [&](TMessage& m) {
        if (m.Msg == WM_FYRNA_BATTERY_TEST_SAMPLE)
            elapsed.push_back(reinterpret_cast<const TFyrnaBatteryTestResult*>(m.LParam_)->Elapsed);
    };
    rps.AddObserver(&Observer);

    // A data poll finds the test running: the first sample is taken at once.
    Device->SetData(kBatteryTestState, Word(kFyrnaProcessActive));
    Device->SetData(kBatteryTestStartTime, BigEndian32(kStart));
    // The controller's running seconds, 43200 after the test's start: 43200 / 86400 gives the 0.5
    // expected below, so the elapsed time is in days.
    Device->SetData(kFyrnaSecondsOnId, BigEndian32(kStart + 43200));
    rps.PollDataNow();
    ASSERT_TRUE(RunUntil([&] { return elapsed.size() == 1; })) << Trail(id);
    EXPECT_DOUBLE_EQ(elapsed[0], 0.5);
    EXPECT_TRUE(test.IsSampling());
    const TFyrnaBatteryTestResult& first = test.GetResult(0);
    EXPECT_FLOAT_EQ(first.SystemVoltage, 53.5f);
    EXPECT_FLOAT_EQ(first.LoadCurrent, 20);
    EXPECT_FLOAT_EQ(first.BatteryCurrent, -2);

    // Then one every [Polling] "Battery Test Poll Interval(sec)".
    Device->SetData(kFyrnaSecondsOnId, BigEndian32(kStart + 86400));
    // Fires the sampling timer by its 60 s interval instead of waiting for it.
    ASSERT_TRUE(CommTimers.FireOne(60000));
    ASSERT_TRUE(RunUntil([&] { return elapsed.size() == 2; })) << Trail(id);
    // 86400 s after the start is one whole day.
    EXPECT_DOUBLE_EQ(elapsed[1], 1.0);

    // The sample that sees the test over is the last; the results stay.
    Device->SetData(kBatteryTestState, Word(0));
    ASSERT_TRUE(CommTimers.FireOne(60000));
    ASSERT_TRUE(RunUntil([&] { return !test.IsSampling(); })) << Trail(id);
    // The reading that finds the state at 0 is still reported and kept as the third result.
    EXPECT_EQ(elapsed.size(), 3u);
    EXPECT_EQ(test.GetResultCount(), 3);
    // No 60 s timer is left to fire, which shows that sampling has really ended and not merely
    // paused.
    EXPECT_FALSE(CommTimers.FireOne(60000));

    // The next test's first sample clears them.
    Device->SetData(kBatteryTestState, Word(kFyrnaProcessActive));
    rps.PollDataNow();
    // elapsed counts every message since the observer was added, so it goes to 4 while the
    // element's own results start again at 1.
    ASSERT_TRUE(RunUntil([&] { return elapsed.size() == 4; })) << Trail(id);
    EXPECT_EQ(test.GetResultCount(), 1);
}

TEST_F(FyrnaControl, TheFailStateIsResetInsideTheDatabaseTransactionThenPolled)
{
    CreateDevice(120, 39);
    Device->SetData(kBatteryTestFailState, ByteOf(1));
    const int id = EnableRegistered();
    TFyrnaSimpleBatteryTestElement& test = *Listed(id).BatteryTest;
    EXPECT_TRUE(test.IsInFailState());
    // Emptied so that the positions compared below belong to the reset and not to registration.
    Device->Log.clear();
    // With the item at 0 beforehand, the 2 found at the end can come from nothing but the reset's
    // write.
    Device->SetData(kBatteryTestFailState, ByteOf(0));
    test.ResetFailState();
    EXPECT_TRUE(test.IsSetFlagPending());
    // A second request while the first is pending must add nothing; the write count of 1 below
    // confirms it.
    test.ResetFailState();
    ASSERT_TRUE(RunUntil([&] { return !test.IsSetFlagPending() && Device->Log.contains(Read(kBatteryTestState)); }))
        << Trail(id);
    EXPECT_EQ(Device->Data(kBatteryTestFailState), ByteOf(2));
    EXPECT_EQ(Count(Write(kBatteryTestFailState)), 1);
    const int write = static_cast<int>(Device->Log.indexOf(Write(kBatteryTestFailState)));
    EXPECT_GT(write, Device->Log.indexOf(QStringLiteral("Open"))) << Trail(id);
    // The search begins at the write, so an earlier Close does not count; if none follows, indexOf
    // gives -1 and the check fails.
    EXPECT_GT(Device->Log.indexOf(QStringLiteral("Close"), write), write) << Trail(id);
    // The battery-test state is read after the write, so the display follows the reset without
    // waiting for the next regular poll.
    EXPECT_GT(Device->Log.lastIndexOf(Read(kBatteryTestState)), write);
}

}  // namespace
}  // namespace ovd::test
