// The control processes of the Hesta, Kemba and Gelvo polled against the device simulator over
// loopback TCP, with the event writers on an embedded database: a battery test started and stopped
// from its element, its state changes stored as "Control Function" rows; the Kemba's LVDs from its
// table or its two fixed items; a Gelvo equalise started with one write; an enable edit counted at
// once and an LVD edit that breaks the interface's rule kept from the device; the latched alarms
// cleared from the alarm view in each model's order.

#include "RyndoEndToEndWorld.h"
#include "app/browser/ModalAnswer.h"
#include "app/pages/UserMainForm.h"
#include "common/ToggleWorld.h"

#include "db/facade/FacadeEventLogs.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/ryndo/common/RyndoAlarmElement.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaAlarmElement.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/kemba/KembaAlarmElement.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "polling/PendingChangeRecord.h"
#include "simulator/RyndoAlarms.h"
#include "simulator/RyndoToggle.h"
#include "views/forms/AlarmFrm.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

// The same bytes go to the simulator through LearnRyndoLogin and to the device object as its
// Password, so the two sides of the log-on agree.
const QByteArray kPassword = "secret";

// Fixture for the control tests. A test calls Registered to create the device, puts the starting
// values into the simulator, then calls Register to connect. From there it moves a command on by
// hand: Actions->Act changes the simulated device, and CheckState fires the delay after which the
// command reads the state again.
class ControlEndToEnd : public RyndoEndToEnd {
protected:
    void SetUp() override
    {
        RyndoEndToEnd::SetUp();
        // The configuration is reset before this test's settings are written. They turn on data
        // logging to the file at FPath and append kStateDelayConfig; the tests find the
        // state-check timer by kStateDelayMs.
        ResetAppConfig();
        WriteConfig("[DataLog]\nDataLog File=" + FPath.toUtf8() + "\nDataLog Enabled=1\n" + kStateDelayConfig);
        FPrevious = SetDeviceEventLog(&FacadeDeviceEventLog());
    }
    void TearDown() override
    {
        // Comms stop on every listed device first, while the simulator, the toggle actions and
        // this fixture's event log are still in place.
        for (int i = 0; i < GetRpsList().GetCount(); ++i)
            GetRpsList().GetRps(i)->DisableComms();
        Actions.reset();
        SetDeviceEventLog(FPrevious);
        RyndoEndToEnd::TearDown();
    }

    // A device that logs in with the stored password, enabled and registered; its toggles act on
    // the device when the test lets them.
    template <class T>
    T& Registered(TMonitorType model, int version)
    {
        // A test may call this more than once. The old actions refer to the previous simulator and
        // spec, so they go before Start and are built again from the current ones afterwards.
        Actions.reset();
        // The cast is to a reference, so a model that does not match T throws instead of giving a
        // null. Version 135 is named "CP-135".
        T& rps = dynamic_cast<T&>(Start(model, version, "CP-" + QByteArray::number(version)));
        rps.Password = QString::fromLatin1(kPassword);
        LearnRyndoLogin(*Device, *Spec, kPassword);
        Actions = std::make_unique<TRyndoToggleActions>(*Device, *Spec);
        // Comms are still off here, which lets the test set the device's data before Register
        // makes the first connection.
        return rps;
    }
    bool Register(TMiniRps& rps)
    {
        rps.EnableComms();
        return WaitForIdle(rps, [&] { return rps.Registered; });
    }
    int Id(const char* item) const { return RyndoDataId(*Spec, QString::fromLatin1(item)); }
    // Stores exactly one byte, so it suits state and flag items with values up to 255. Two-byte
    // items such as the LVD voltages need their bytes built by the test.
    void Set(const char* item, int value) { Device->SetData(Id(item), QByteArray(1, static_cast<char>(value))); }
    // The control-function rows of the device: "<state id>|<description>".
    QStringList ControlRows(int rpsId)
    {
        // The rows are stored by a separate writer, so the query waits for it; otherwise the
        // newest events could be absent.
        WaitForWriter();
        return Rows(QStringLiteral("SELECT c.StateID, c.Description FROM EventLog e JOIN ControlFunction c "
                                   "ON c.EventID = e.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                        .arg(rpsId));
    }
    // The delay before the next state read passes, once a state check waits for it.
    bool CheckState()
    {
        // Fire returns false while no timer of this interval is running, so the loop keeps
        // processing events until the command has started its delay, then fires it once.
        return RunUntil([this] { return Timers.Fire(kStateDelayMs); });
    }
    bool StateCheckWaits() const
    {
        // Only looks at the running timers and fires none, so a test can check the state between
        // two reads.
        const std::vector<int> running = Timers.Running();
        return std::find(running.begin(), running.end(), kStateDelayMs) != running.end();
    }
    // Builds the text of a simulator log entry, for example "Write 12" for data id 12, to compare
    // with Device->Log.
    static QString Op(const char* kind, int dataId) { return QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(dataId); }
    // The comms-lost reset and the battery-test fail reset still running.
    static int Commands(TRyndoPontal& rps)
    {
        // Adds two flags, so the result is 0, 1 or 2. A model other than these two gives 0, and a
        // wait for 0 would then end at once.
        int busy = 0;
        if (auto* hesta = dynamic_cast<THesta*>(&rps))
            busy = hesta->AlarmElement->HestaToggle->IsBusy() + hesta->BatteryTest->IsResetBusy();
        else if (auto* kemba = dynamic_cast<TKemba*>(&rps))
            busy = kemba->AlarmElement->HestaToggle->IsBusy() + kemba->BatteryTest->IsResetBusy();
        return busy;
    }
    // Keeps the order of the log, so callers can compare the sequence of writes as well as their
    // number.
    QStringList Writes() const { return Device->Log.filter(QRegularExpression(QStringLiteral("^Write "))); }

    // Pairs a toggle item with the state bytes its write leads to. The device's state changes only
    // when the test calls Act, which leaves time to check the steps in between.
    std::unique_ptr<TRyndoToggleActions> Actions;

private:
    IDeviceEventLog* FPrevious = nullptr;
};

// Follows one test through process states 7, 5, 8, 6 and 7: raw state 96 reads as 7 and 97 as 8,
// while 5 and 6 are shown as soon as Start or Stop is called.
TEST_F(ControlEndToEnd, AHestaBatteryTestStartedAndStoppedLogsActiveThenInactive)
{
    auto& hesta = Registered<THesta>(Hesta, 135);
    Set("rStates-Battery-Test-State", 96);
    Actions->Add(Id("r-Start-Battery-Test"), Id("rStates-Battery-Test-State"), QByteArray(1, 97));
    Actions->Add(Id("r-Stop-Battery-Test"), Id("rStates-Battery-Test-State"), QByteArray(1, 96));
    ASSERT_TRUE(Register(hesta)) << Trail(hesta);
    ASSERT_TRUE(PollData(hesta, "rStates-Battery-Test-State")) << Trail(hesta);
    THestaBatteryTest& test = *hesta.BatteryTest;
    ASSERT_EQ(test.GetProcessState(), 7);

    // During is the process state from the call until the device has changed; After is the state
    // once a data poll has read the new value.
    struct Step {
        std::function<void()> Action;
        const char* Toggle;
        const char* Progress;
        std::uint8_t During;
        std::uint8_t After;
    };
    // The order matters: Stop needs the running test that the first step leaves behind.
    const Step steps[] = {
        {[&] { test.Start(); }, "r-Start-Battery-Test", "Starting battery test", 5, 8},
        {[&] { test.Stop(); }, "r-Stop-Battery-Test", "Stopping battery test", 6, 7},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Toggle);
        // Cleared for each step, because the exact comparison of Writes() below must not see the
        // previous step's entries.
        Device->Log.clear();
        s.Action();
        EXPECT_EQ(test.GetProcessState(), s.During);
        ASSERT_TRUE(CheckState()) << Trail(hesta);
        EXPECT_EQ(hesta.StatusText, s.Progress);
        // The first read finds the device as it was: the command reads again one delay later.
        ASSERT_TRUE(RunUntil([&] { return StateCheckWaits(); })) << Trail(hesta);
        EXPECT_EQ(test.GetProcessState(), s.During);
        // Written inside a log-on.
        EXPECT_EQ(Writes(), (QStringList{Op("Write", Id("r-Remote-Access-Login")), Op("Write", Id(s.Toggle)),
                                         Op("Write", Id("r-Remote-Access-Login"))}))
            << Trail(hesta);
        // One toggle has been written and not yet acted on, so exactly one action runs. The next
        // state check then finds the expected value.
        ASSERT_EQ(Actions->Act(), 1);
        ASSERT_TRUE(CheckState()) << Trail(hesta);
        ASSERT_TRUE(WaitForIdle(hesta, [&] { return !test.StartToggle->IsBusy() && !test.StopToggle->IsBusy(); }))
            << Trail(hesta);
        ASSERT_TRUE(PollData(hesta, "rStates-Battery-Test-State")) << Trail(hesta);
        EXPECT_EQ(test.GetProcessState(), s.After);
    }
    // Only reaching 8 and returning to 7 give rows, with state ids 1 and 2. The starting state and
    // the interim 5 and 6 add none.
    EXPECT_EQ(ControlRows(hesta.RpsId), (QStringList{"1|Battery Test", "2|Battery Test"}));
}

TEST_F(ControlEndToEnd, AKembaShowsItsTableLvdsOrItsTwoFixedOnes)
{
    auto& table = Registered<TKemba>(Kemba, 56);
    // Raw table values for LVDs 1 to 4. They are expected as process states 20, 23, 22 and 1 in
    // that order; LVD numbers start at 1 and the array at 0, hence n - 1.
    const int values[] = {0, 1, 2, 75};
    for (int n = 1; n <= 4; ++n)
        ASSERT_TRUE(SetRyndoCell(*Device, *Spec, QStringLiteral("r-LVD-State"), n, QByteArray(1, static_cast<char>(values[n - 1]))));
    ASSERT_TRUE(Register(table)) << Trail(table);
    ASSERT_TRUE(PollData(table, "rControlProcesses-Battery-Test-State")) << Trail(table);
    ASSERT_EQ(table.LVDs->GetLvdCount(), 4);
    QList<int> states;
    for (int n = 1; n <= 4; ++n)
        states << table.LVDs->GetLvd(n)->GetProcessState();
    EXPECT_EQ(states, (QList<int>{20, 23, 22, 1}));
    table.DisableComms();

    auto& fixed = Registered<TKemba>(Kemba, 36);
    // Version 36 takes its LVDs from two single items instead of table rows. Raw 71 gives state
    // 23, and raw 4 gives 25.
    Set("rControlProcesses-LVD1-State", 71);
    Set("rControlProcesses-LVD2-State", 4);
    ASSERT_TRUE(Register(fixed)) << Trail(fixed);
    ASSERT_TRUE(PollData(fixed, "rControlProcesses-LVD2-State")) << Trail(fixed);
    ASSERT_EQ(fixed.LVDs->GetLvdCount(), 2);
    EXPECT_EQ(fixed.LVDs->GetLvd(1)->GetProcessState(), 23);
    EXPECT_EQ(fixed.LVDs->GetLvd(2)->GetProcessState(), 25);
}

TEST_F(ControlEndToEnd, AGelvoEqualiseStartsWithOneWriteAndADataPoll)
{
    auto& gelvo = Registered<TGelvo>(Gelvo, 20);
    ASSERT_TRUE(Register(gelvo)) << Trail(gelvo);
    Device->Log.clear();
    gelvo.Equalise->Start();
    EXPECT_EQ(gelvo.Equalise->GetProcessState(), 5);
    const QString polled = Read("req-Equalise-State");
    // The toggle can finish before the data poll that follows it, so the wait covers both the idle
    // toggle and the logged read.
    ASSERT_TRUE(WaitForIdle(gelvo, [&] { return !gelvo.Equalise->StartToggle->IsBusy() && Device->Log.contains(polled); }))
        << Trail(gelvo);
    EXPECT_EQ(Device->Log.count(Op("Write", Id("req-Start"))), 1) << Trail(gelvo);
    // indexOf finds the first match, and the log was cleared before Start, so this shows that the
    // state was not read ahead of the write.
    EXPECT_GT(Device->Log.indexOf(polled), Device->Log.indexOf(Op("Write", Id("req-Start")))) << Trail(gelvo);
}

TEST_F(ControlEndToEnd, AKembaEnableEditCountsAtOnceAndAnLvdEditBreakingTheRuleIsNotDownloaded)
{
    auto& kemba = Registered<TKemba>(Kemba, 36);
    // Gives a value as two bytes, high byte first: 460 is hex 1cc, padded to 01cc, so the bytes
    // are 01 and CC. A value above 65535 would no longer fit in two bytes.
    const auto word = [](int value) { return QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(4, '0')); };
    Device->SetData(Id("cSystemControlsConfig-LVD1-Disconnect-Voltage"), word(460));
    Device->SetData(Id("cSystemControlsConfig-LVD1-Reconnect-Voltage"), word(500));
    Set("cSystemControlsConfig-Enable-Equalize", 0);
    ASSERT_TRUE(Register(kemba)) << Trail(kemba);
    // Being registered does not show that this setting has been read, so the test waits for its
    // value before relying on the 0 it stored.
    ASSERT_TRUE(WaitForIdle(kemba, [&] { return kemba.Equalise->EnableObject->GetValueIsSet(); })) << Trail(kemba);
    ASSERT_FALSE(kemba.Equalise->IsEnabled());

    auto& enable = dynamic_cast<TEditableMibObject&>(*kemba.Equalise->EnableObject);
    enable.BeginEdit();
    enable.SetNewIntegerValue(1);
    enable.EndEdit();
    EXPECT_TRUE(kemba.Equalise->IsEnabled());
    // Drops the enable edit, so the LVD edit is the only one left when the pending changes are
    // sent.
    enable.CancelChange();

    auto& disconnect = dynamic_cast<TEditableMibObject&>(*kemba.LVDs->GetLvd(1)->DisconnectVoltage);
    ASSERT_EQ(disconnect.GetPolledIntegerValue(), 460);
    disconnect.BeginEdit();
    // The stored pair is disconnect 460 and reconnect 500. An edit to 520 would put the disconnect
    // voltage above the reconnect voltage, and the object turns invalid once the edit ends.
    disconnect.SetNewIntegerValue(520);
    disconnect.EndEdit();
    EXPECT_FALSE(disconnect.IsValid());
    Device->Log.clear();
    // Sending still runs to its end with an invalid edit. The edit is left out and keeps its
    // invalid state, and the device keeps 460.
    kemba.SendPendingChanges();
    ASSERT_TRUE(WaitForIdle(kemba, [&] { return !kemba.IsSendingPendingChanges(); })) << Trail(kemba);
    EXPECT_FALSE(Device->Log.contains(Op("Write", Id("cSystemControlsConfig-LVD1-Disconnect-Voltage")))) << Trail(kemba);
    EXPECT_EQ(Device->Data(Id("cSystemControlsConfig-LVD1-Disconnect-Voltage")), word(460));
    EXPECT_EQ(disconnect.GetState(), TEditableItemState::pcsInvalid);
}

// The link lost while the download holds the Hesta's lock: the device stays locked by this
// system, which ends the lock without an update at its next session; the failed change then
// downloads.
TEST_F(ControlEndToEnd, AHestaLinkLostInsideTheLockIsReleasedAtTheNextSession)
{
    auto& hesta = Registered<THesta>(Hesta, 137);
    ASSERT_TRUE(Register(hesta)) << Trail(hesta);
    const int floatId = Id("cConfigItems-Float-Voltage");
    const QByteArray before = Device->Data(floatId);
    auto& voltage = dynamic_cast<TEditableMibObject&>(*hesta.Voltages->FloatVoltage);
    voltage.BeginEdit();
    // Taken relative to the current value, so the edit is a real change whatever the simulator
    // starts with.
    const int wanted = voltage.GetIntegerValue() + 5;
    voltage.SetNewIntegerValue(wanted);
    voltage.EndEdit();
    // The line drops at the write of this very item, which falls after the lock is taken and
    // before the value is stored. That is why the database is still open below.
    Device->DropLineAtWrite(floatId);
    Device->Log.clear();
    hesta.SendPendingChanges();
    ASSERT_TRUE(WaitForIdle(hesta, [&] { return !hesta.IsSendingPendingChanges(); })) << Trail(hesta);
    ASSERT_TRUE(Device->Log.contains(QStringLiteral("Drop"))) << Trail(hesta);
    EXPECT_EQ(voltage.GetState(), TEditableItemState::pcsFailed);
    ASSERT_EQ(Device->Database(), TDeviceSimulator::dbOpen) << Trail(hesta);

    hesta.PollDataNow();
    // Waits for the device to close its database and for the pending-change record file of this
    // device to disappear; either alone would not show that the recovery has finished.
    ASSERT_TRUE(WaitForIdle(hesta, [&] {
        return Device->Database() == TDeviceSimulator::dbClosed && !QFile::exists(PendingChangeRecordFileName(hesta.RpsId));
    })) << Trail(hesta);
    EXPECT_EQ(Device->Data(floatId), before);
    // The log has not been cleared since before the drop, so this covers both the broken download
    // and the session that released the lock.
    EXPECT_FALSE(Device->Log.contains(QStringLiteral("Update"))) << Trail(hesta);

    Device->Log.clear();
    // No new edit is made: the failed change still holds its value and is sent again as it is.
    hesta.SendPendingChanges();
    ASSERT_TRUE(WaitForIdle(hesta, [&] { return !hesta.IsSendingPendingChanges(); })) << Trail(hesta);
    EXPECT_EQ(voltage.GetState(), TEditableItemState::pcsNormal) << Trail(hesta);
    EXPECT_EQ(voltage.GetIntegerValue(), wanted);
    EXPECT_NE(Device->Data(floatId), before);
    EXPECT_EQ(Device->Database(), TDeviceSimulator::dbClosed);
}

TEST_F(ControlEndToEnd, TheAlarmViewClearsTheLatchedAlarmsInEachModelsOrderEachOnlyWhenIdle)
{
    struct Case {
        TMonitorType Model;
        int Version;
        // The view's menu tag of the model.
        int Tag;
        // The reset items in the order in which the model must write them.
        QStringList Toggles;
    };
    const Case cases[] = {
        {Hesta, 68, 4, {"r-Reset-Rectifier-Comms-Lost-Alarm", "r-Reset-Battery-Test-Failed-Alarm"}},
        {Kemba, 56, 7, {"r-Reset-Battery-Test-Failed-Alarm", "r-Reset-Rectifier-Comms-Lost-Alarm"}},
    };
    TUserMainForm main;
    main.User.SetRight(ar_ControlProcesses, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tag);
        auto& rps = Registered<TRyndoPontal>(c.Model, c.Version);
        const char* state = c.Model == Hesta ? "rStates-Battery-Test-State" : "rControlProcesses-Battery-Test-State";
        // A failed test: the reset is done once the state leaves Failed.
        Set(state, 98);
        // Only the battery-test reset has an action that changes a state; the comms-lost reset
        // leaves the simulated state as it is.
        Actions->Add(Id("r-Reset-Battery-Test-Failed-Alarm"), Id(state), QByteArray(1, 96));
        ASSERT_TRUE(Register(rps)) << Trail(rps);
        std::unique_ptr<TAlarmForm> view = CreateForm<TAlarmForm>(nullptr, nullptr);
        TIntList ids;
        ids.Add(rps.RpsId);
        view->SetRpsIds(ids);
        Device->Log.clear();
        // Asked again while both run: nothing more is sent.
        for (int click = 0; click < 2; ++click) {
            // The answer is set up before the click, because the click itself opens the question
            // and waits for it.
            AnswerNextModal(QStringLiteral("Yes"));
            view->ClearLatchedAlarmsClick(c.Tag);
        }
        // At most five rounds, so a reset that never ends fails the wait below instead of looping
        // forever. Act comes before Fire so that the read after the delay finds the changed state.
        for (int check = 0; check < 5 && Commands(rps) > 0; ++check) {
            ASSERT_TRUE(RunUntil([&] { return StateCheckWaits() || Commands(rps) == 0; })) << Trail(rps);
            Actions->Act();
            Timers.Fire(kStateDelayMs);
        }
        ASSERT_TRUE(WaitForIdle(rps, [&] { return Commands(rps) == 0; })) << Trail(rps);
        // Leaves out other writes, such as the log-on, and keeps the order. A reset sent again by
        // the second click would appear twice and break the comparison.
        QStringList written;
        for (const QString& write : Writes())
            for (const QString& toggle : c.Toggles)
                if (write == Op("Write", Id(toggle.toLatin1().constData())))
                    written << toggle;
        EXPECT_EQ(written, c.Toggles) << Trail(rps);
        rps.DisableComms();
    }
}

}  // namespace
}  // namespace ovd::test
