// The Abrin device: its class and elements, its data-log row, its alarm slots and digital-input
// alarms, its run-up time, rectifiers and keypad access.

#include "AbrinWorld.h"

#include "devices/abrin/AbrinModel.h"
#include "devices/framework/RpsClasses.h"
#include "devices/mini/MiniCommands.h"
#include "mib/EditableMibObject.h"
#include "mib/MibSpecCatalogue.h"
#include "polling/PendingChangeRecord.h"
#include "polling/ReleaseOwnLockCommand.h"
#include "polling/RpsPendingChangeCommand.h"

#include <QFile>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using AbrinDevice = AbrinWorld;

TEST_F(AbrinDevice, TheClassTableMakesAnAbrinWithItsElementsInOrder)
{
    // Has to come before CreateNew, which is given only an identity and finds the class to build
    // from it.
    RegisterAbrinModel();
    std::unique_ptr<TRps> made = TRps::CreateNew(3, CreateRpsIdentity(TMonitorType::Abrin));
    ASSERT_NE(dynamic_cast<TAbrin*>(made.get()), nullptr);
    // The first device is gone before Make() builds the next, so the two never exist side by side.
    made.reset();

    TTestAbrin& rps = Make();
    TInterfaceVersions versions;
    rps.GetSupportedInterfaceVersions(versions);
    EXPECT_EQ(versions.count(), 2u);
    EXPECT_TRUE(versions.test(6) && versions.test(7));
    // The same set is passed again, so this call also has to clear the 6 and 7 the previous one
    // left in it.
    rps.GetRejectedInterfaceVersions(versions);
    EXPECT_TRUE(versions.none());
    EXPECT_EQ(rps.GetConfigCrcObject()->GetSpec()->ComponentName, "ccc-Configuration-CRC");
    EXPECT_EQ(rps.GetSerialNumberObject()->GetSpec()->ComponentName, "cid-Abrin-Serial-Number");
    // This device offers neither an alarm-report flag nor a comms-enable object, and says so with
    // null; code that asks for them has to expect that.
    EXPECT_EQ(rps.CreateAlarmReportFlagObject(), nullptr);
    EXPECT_EQ(rps.GetCommsEnableObject(), nullptr);
    EXPECT_EQ(rps.GetRpsAlarmList(), rps.AlarmElement->OwnAlarms.get());

    const QList<TRpsElement*> order{rps.System.get(), rps.Voltages.get(), rps.Load.get(), rps.Batteries.get(),
                                    rps.ActiveVoltageControl.get(), rps.TemperatureCompensation.get(),
                                    rps.ManualEqualise.get(), rps.FastCharge.get(), rps.LowVoltsDisconnect.get(),
                                    rps.BatteryCurrentLimit.get(), rps.Rectifiers.get(), rps.Relays.get(),
                                    rps.KeypadAccess.get(), rps.ACMetering.get(), rps.DigitalInputs.get(),
                                    rps.AlarmElement.get()};
    // Other elements may stand before these, so only the run of sixteen starting at System is
    // compared. indexOf gives -1 for a missing element, which the assertion stops before mid()
    // uses it.
    const int first = static_cast<int>(rps.Elements.indexOf(order.first()));
    ASSERT_GE(first, 0);
    EXPECT_EQ(rps.Elements.mid(first, order.size()), order);
}

// Version 6 has thirteen keypad entries and version 7 twelve, and the lists already differ at
// entry 10, so an entry number means nothing without the version.
TEST_F(AbrinDevice, KeypadAccessFollowsTheInterfaceVersion)
{
    struct TCase {
        int Version;
        int Entries;
        const char* Tenth;
    };
    for (const TCase& c : {TCase{6, 13, "clvd-Disconnect-Voltage"}, TCase{7, 12, "ca-High-AC-Volts-Threshold"}}) {
        SCOPED_TRACE(c.Version);
        TAbrinKeypadAccess& keypad = *Make(c.Version).KeypadAccess;
        ASSERT_EQ(keypad.AccessLevels.size(), c.Entries);
        EXPECT_EQ(keypad.Names->GetCount(), c.Entries);
        QString tenth;
        keypad.Names->GetName(10, tenth);
        EXPECT_EQ(tenth, c.Tenth);
        // Addresses are compared: the list must hold the device's own item, not a copy. The last
        // instance number equals the entry count, 13 or 12.
        EXPECT_EQ(keypad.AccessLevels.last(), &Object("ckp-Keypad-Access", c.Entries));
        EXPECT_TRUE(Polled(kPollConfig2, *keypad.AccessLevels.last()));
    }
}

// A process's setting and its running state are two items of one name, each on its own command:
// read under the setting's, the state would be the setting and could never be changed.
TEST_F(AbrinDevice, EachProcessHasASettingAndARunningStateOfItsOwn)
{
    struct TCase {
        const char* Process;
        int SettingCommand;
        int StateCommand;
    };
    // The gap between the two commands differs for each process: 84 - 63 = 21 for fast charge, 87
    // - 69 = 18 for manual equalise, 35 for the LVD and 32 for the battery current limit. A state
    // read under the setting's command would give a gap of 0.
    const TCase cases[] = {{"fc-Fast-Charge", 63, 84},
                           {"me-Manual-Equalise", 69, 87},
                           {"lvd-Low-Volts-Disconnect", 55, 90},
                           {"bcl-Battery-Current-Limit", 59, 91}};
    for (const int version : {6, 7}) {
        Make(version);
        for (const TCase& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(version).arg(QLatin1String(c.Process)).toStdString());
            // The prefix makes the pair: c and r before fc-Fast-Charge give cfc-Fast-Charge, the
            // setting, and rfc-Fast-Charge, the running state.
            const TMibObjectSpec& setting = *Object(QStringLiteral("c") + QLatin1String(c.Process)).GetSpec();
            const TMibObjectSpec& state = *Object(QStringLiteral("r") + QLatin1String(c.Process)).GetSpec();
            EXPECT_EQ(setting.Access, TMibAccess::maReadWrite);
            EXPECT_EQ(state.Access, TMibAccess::maReadOnly);
            // Both commands' ids carry the same protocol bits.
            EXPECT_EQ(state.DataId - setting.DataId, c.StateCommand - c.SettingCommand);
            EXPECT_NE(setting.ObjectId, state.ObjectId);
        }
    }
}

TEST_F(AbrinDevice, TheDataLogRowHasNoACVoltageUntilPolledAndNeverACapacity)
{
    TTestAbrin& rps = Make();
    // Every value is different, so two swapped columns would show up. AC voltage and battery
    // capacity are left out on purpose: their columns, 0 and 5, must say that there is no value.
    for (auto [name, value] : {std::pair{"rana-Bus-Voltage", 54.0f}, std::pair{"rana-Load-Current", 20.0f},
                               std::pair{"rana-Battery-Current", -3.0f}, std::pair{"rana-Battery-Temperature", 25.0f},
                               std::pair{"rfc-Battery-Discharge-Condition", 7.0f}, std::pair{"rana-Room-Temp", 22.0f}})
        Object(QString::fromLatin1(name)).SetRealValue(value);
    TDataLogValues row = rps.GetDataLogValues();
    // An unread voltage is NaN, not 0, which would look like a real reading. It needs isnan
    // because NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(row[0]));
    EXPECT_EQ(row[1], 54.0f);
    EXPECT_EQ(row[2], 20.0f);
    EXPECT_EQ(row[3], -3.0f);
    EXPECT_EQ(row[4], 25.0f);
    EXPECT_TRUE(std::isnan(row[5]));
    EXPECT_EQ(row[6], 7.0f);
    EXPECT_EQ(row[7], 22.0f);
    Object("rana-AC-Voltage").SetRealValue(230.0f);
    // The row is a snapshot, so it has to be fetched again to see the new voltage.
    row = rps.GetDataLogValues();
    EXPECT_EQ(row[0], 230.0f);
    EXPECT_TRUE(std::isnan(row[5]));
}

// Sets what the device would report for a slot; the alarm itself is raised or cleared only by the
// next Register or LaterPoll. In the cases below a mapping of 51 makes an alarm urgent, 52 and 53
// make it non-urgent, and 50 raises none.
void SetSlot(TAbrin& rps, int slot, bool active, int led)
{
    TAbrinAlarmState& state = rps.AlarmElement->GetAlarmState(slot);
    state.Active->SetBooleanValue(active);
    state.LedMapping->SetIntegerValue(led);
}

// The counterpart of SetSlot for a digital input, whose alarm takes its description from the
// label. Alarm numbers run 27 above the input number: input 2 raises alarm 29 and input 3 alarm
// 30.
void SetInput(TAbrin& rps, int input, bool active, int led, const QString& label)
{
    TAbrinDigitalInput& in = rps.DigitalInputs->GetInput(input);
    in.State->SetBooleanValue(active);
    in.LedMapping->SetIntegerValue(led);
    in.Label->SetStringValue(label);
}

// The setup pairs each condition with its opposite: slots 3 and 8 are active and mapped, slot 4 is
// active but mapped to no alarm, and slot 9 is mapped but inactive. Only the first two may raise
// an alarm, and the inputs follow the same rule.
TEST_F(AbrinDevice, RegistrationRaisesTheActiveSlotsAndInputsAtTheRegistrationTime)
{
    TTestAbrin& rps = Make();
    SetSlot(rps, 3, true, kLedMappingUrgent);
    SetSlot(rps, 4, true, kLedMappingNoAlarm);
    SetSlot(rps, 8, true, 52);
    SetSlot(rps, 9, false, kLedMappingUrgent);
    SetInput(rps, 2, true, kLedMappingUrgent, QStringLiteral("Door"));
    SetInput(rps, 3, true, kLedMappingNoAlarm, QStringLiteral("Smoke"));
    Object("rsuma-Active", 1).SetBooleanValue(false);
    Object("rsuma-Active", 2).SetBooleanValue(false);
    // Three slots are already active, yet the answer is no: it turns to yes only once registration
    // has raised the alarms.
    EXPECT_FALSE(rps.AlarmElement->HasSystemAlarms());
    Register();

    TSystemAlarm* slot3 = Alarm(3);
    ASSERT_NE(slot3, nullptr);
    EXPECT_TRUE(slot3->IsActive() && slot3->IsUrgent());
    // The device doesn't tell when the alarm began, so one found at registration gets the
    // registration time.
    EXPECT_EQ(slot3->ActivationTime(), rps.RegisteredTime);
    // The name comes from the alarm enumeration; the polled item keeps what the device gave it.
    EXPECT_EQ(slot3->DeviceDescription(), "High Float");
    EXPECT_FALSE(rps.AlarmElement->AlarmNames->GetValueIsSet());
    EXPECT_EQ(Alarm(4), nullptr);
    ASSERT_NE(Alarm(8), nullptr);
    EXPECT_FALSE(Alarm(8)->IsUrgent());
    EXPECT_EQ(Alarm(9), nullptr);
    // The cast gives null both for a missing alarm and for one that is not a digital-input alarm,
    // so the assertion covers both.
    auto* door = dynamic_cast<TDigitalInputAlarm*>(Alarm(29));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->InputNumber(), 2);
    EXPECT_EQ(door->DeviceDescription(), "Door");
    EXPECT_TRUE(door->IsUrgent());
    EXPECT_EQ(Alarm(30), nullptr);

    EXPECT_TRUE(rps.AlarmElement->IsMainsFailActive());
    EXPECT_TRUE(rps.AlarmElement->HasSystemAlarms());
    EXPECT_FALSE(rps.AlarmElement->HasMonitorAlarms());
    // Needs no poll: HasMonitorAlarms follows the second summary item directly.
    Object("rsuma-Active", 2).SetBooleanValue(true);
    EXPECT_TRUE(rps.AlarmElement->HasMonitorAlarms());
}

// What a later poll does to alarm 7 (a slot) and alarm 29 (input 2), both raised non-urgent at
// registration.
TEST_F(AbrinDevice, ALaterPollReplacesAlarmsOnlyAfterAConfigurationOrRealTimeRead)
{
    struct TCase {
        const char* Name;
        std::function<void(TAbrin&)> Change;
        // Passed on to LaterPoll, to say which lists count as read in that poll.
        bool ConfigRead;
        bool RealTime1Read;
        int AlarmId;
        // True when the old alarm had to give way to another object or to none. Listed tells the
        // two apart: it is false only where the alarm must be gone.
        bool Replaced;
        bool Listed;
        bool Urgent;
        const char* Description;
    };
    // All rows start from mapping 52 and label Door. Going from 52 to 53 keeps the alarm because
    // both are non-urgent: the resulting urgency counts, not the number. Labels are compared with
    // case, so door replaces Door. The state-only row shows that a real-time read alone does not
    // apply a new mapping.
    const TCase cases[] = {
        {"urgent now", [](TAbrin& r) { r.AlarmElement->GetAlarmState(7).LedMapping->SetIntegerValue(51); }, true, true, 7,
         true, true, true, "Load Fuse Fail"},
        {"no alarm now", [](TAbrin& r) { r.AlarmElement->GetAlarmState(7).LedMapping->SetIntegerValue(50); }, true, true,
         7, true, false, false, ""},
        {"new label", [](TAbrin& r) { r.DigitalInputs->GetInput(2).Label->SetStringValue(QStringLiteral("Gate")); }, true,
         true, 29, true, true, false, "Gate"},
        {"label case", [](TAbrin& r) { r.DigitalInputs->GetInput(2).Label->SetStringValue(QStringLiteral("door")); }, true,
         true, 29, true, true, false, "door"},
        {"nothing read", [](TAbrin& r) { r.AlarmElement->GetAlarmState(7).LedMapping->SetIntegerValue(51); }, false, false,
         7, false, true, false, "Load Fuse Fail"},
        {"state only", [](TAbrin& r) { r.AlarmElement->GetAlarmState(7).LedMapping->SetIntegerValue(51); }, false, true, 7,
         false, true, false, "Load Fuse Fail"},
        {"same mapping", [](TAbrin& r) { r.AlarmElement->GetAlarmState(7).LedMapping->SetIntegerValue(53); }, true, true,
         7, false, true, false, "Load Fuse Fail"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The device and the global alarm list outlive a row, so both are cleared first; otherwise
        // Alarm() could find an alarm raised by the row before.
        Rps.reset();
        FreeGlobalAlarmList();
        TTestAbrin& rps = Make();
        SetSlot(rps, 7, true, 52);
        SetInput(rps, 2, true, 52, QStringLiteral("Door"));
        Register();
        TSystemAlarm* before = Alarm(c.AlarmId);
        ASSERT_NE(before, nullptr);
        // A replacement may reuse the old one's memory: the mark tells them apart.
        constexpr int kMark = 4242;
        before->SetNoteId(kMark);
        // Only the items change here. The alarm stays as it was until the poll below compares it
        // with them.
        c.Change(rps);
        LaterPoll(c.ConfigRead, c.RealTime1Read);
        TSystemAlarm* after = Alarm(c.AlarmId);
        // Checks presence and absence in one go; the row that expects no alarm ends just after,
        // before the pointer is used.
        ASSERT_EQ(after != nullptr, c.Listed);
        if (!after)
            continue;
        // A kept alarm still carries 4242, while one raised anew does not.
        EXPECT_EQ(after->NoteId() != kMark, c.Replaced);
        EXPECT_TRUE(after->IsActive());
        EXPECT_EQ(after->IsUrgent(), c.Urgent);
        EXPECT_EQ(after->DeviceDescription(), c.Description);
    }
}

// An alarm that cleared but waits for its acknowledgement cannot be cleared again: it is dropped
// and the new one raised in its place.
TEST_F(AbrinDevice, AClearedUnacknowledgedAlarmIsReplacedWithoutError)
{
    TTestAbrin& rps = Make();
    SetInput(rps, 2, true, kLedMappingUrgent, QStringLiteral("Door"));
    Register();
    rps.DigitalInputs->GetInput(2).State->SetBooleanValue(false);
    // This poll clears the alarm, but nobody has acknowledged it, so it stays listed as inactive:
    // the starting point this case needs.
    LaterPoll();
    ASSERT_NE(Alarm(29), nullptr);
    ASSERT_FALSE(Alarm(29)->IsActive());
    rps.DigitalInputs->GetInput(2).Label->SetStringValue(QStringLiteral("Gate"));
    // The configuration read is what makes the new label count and forces the replacement.
    EXPECT_NO_THROW(LaterPoll(true));
    // Raised under the new label and, the input being clear, cleared again.
    ASSERT_NE(Alarm(29), nullptr);
    EXPECT_EQ(Alarm(29)->DeviceDescription(), "Gate");
    EXPECT_FALSE(Alarm(29)->IsActive());
}

TEST_F(AbrinDevice, ARegistrationPollDropsTheAlarmsOfBefore)
{
    TTestAbrin& rps = Make();
    SetSlot(rps, 5, true, 51);
    Register();
    ASSERT_NE(Alarm(5), nullptr);
    // Makes the next Register a fresh registration rather than a later poll. The difference
    // matters: a later poll would keep the cleared alarm until it is acknowledged, while a
    // registration drops it altogether.
    rps.Reinitialise();
    // The mapping stays at 51, so the only thing that changes is that the slot is no longer
    // active.
    SetSlot(rps, 5, false, 51);
    Register();
    EXPECT_EQ(Alarm(5), nullptr);
}

// The controller started at 11:43:59.8; the clock then moves with the counter, with jitter, or
// the counter falls back.
TEST_F(AbrinDevice, AMonitorResetIsLoggedOnlyWhenTheControllerRestarted)
{
    const TDateTime day = EncodeDate(2026, 3, 1);
    // With 1000 seconds on the counter, which is 16 min 40 s, 12:00:39.8 gives a start at
    // 11:43:59.8, just short of a full minute, so that a small jitter crosses it.
    const TDateTime start = day + EncodeTime(12, 0, 39, 800);
    // TDateTime counts in days, so a second is 1/86400.
    const double second = 1.0 / 86400.0;
    struct TCase {
        const char* Name;
        double ClockAdvance;
        std::uint32_t SecondsOn;
        bool Logged;
    };
    // The start time is the clock less the counter. In step it stays 11:43:59.8. With jitter it
    // becomes 11:44:00.2, a new minute but only 0.4 s away, and is not logged. With the counter
    // back at 5 it becomes 12:01:34.8, and with the clock 180 s on but the counter only 60 s it
    // becomes 11:45:59.8; both count as a restart.
    for (const TCase& c : {TCase{"in step", 60.0, 1060, false}, TCase{"jitter over the minute", 60.4, 1060, false},
                           TCase{"fell back", 60.0, 5, true}, TCase{"moved two minutes", 180.0, 1060, true}}) {
        SCOPED_TRACE(c.Name);
        TTestAbrin& rps = Make();
        TDateTime now = start;
        // The clock captures now by reference, so assigning to now further down moves the device's
        // time.
        rps.System->Clock = [&now] { return now; };
        rps.System->SecondsOn->SetCardinalValue(1000);
        Register();
        const TDateTime runUp = rps.System->RunUpTime;
        // Times are fractions of a day in floating point, hence a tolerance of a hundredth of a
        // second instead of equality.
        EXPECT_NEAR(runUp, day + EncodeTime(11, 43, 59, 800), second / 100);
        now = start + c.ClockAdvance * second;
        rps.System->SecondsOn->SetCardinalValue(c.SecondsOn);
        // The event lists belong to the fixture and carry over from row to row, so they are
        // emptied to judge this poll alone.
        Events.Resets.clear();
        Events.ResetTimes.clear();
        LaterPoll();
        if (!c.Logged) {
            EXPECT_TRUE(Events.Resets.isEmpty());
            // Exactly equal: the old start time is kept, not shifted by the 0.4 s of jitter.
            EXPECT_EQ(rps.System->RunUpTime, runUp);
            continue;
        }
        const TDateTime moved = now - c.SecondsOn * second;
        EXPECT_EQ(Events.Resets, QStringList{"9 -1"});
        // The event is dated with the moment the controller restarted, not with the poll that
        // noticed it.
        EXPECT_NEAR(Events.ResetTimes.value(0), moved, second / 100);
        EXPECT_NEAR(rps.System->RunUpTime, moved, second / 100);
    }
}

TEST_F(AbrinDevice, OutputCurrentIsPolledOnlyWhileTheRectifierIsPresent)
{
    TTestAbrin& rps = Make();
    TAbrinRectifier& rectifier = rps.Rectifiers->GetRectifier(2);
    // These two are polled even before registration, because they decide what else has to be read.
    EXPECT_TRUE(Polled(kPollRealTime1, *rectifier.Present));
    EXPECT_TRUE(Polled(kPollRealTime1, *rectifier.ShutdownObject));
    rectifier.Present->SetBooleanValue(true);
    Register();
    EXPECT_TRUE(Polled(kPollRealTime2, *rectifier.OutputCurrent));
    // Rectifier 3 was never reported present, so its current stays off the list.
    EXPECT_FALSE(Polled(kPollRealTime2, *rps.Rectifiers->GetRectifier(3).OutputCurrent));
    rectifier.Present->SetBooleanValue(false);
    // Reading the second list is enough to drop the current of an absent rectifier; adding it
    // again takes the full poll below.
    Rps->Manager().RealTime2Polled();
    EXPECT_FALSE(Polled(kPollRealTime2, *rectifier.OutputCurrent));
    rectifier.Present->SetBooleanValue(true);
    LaterPoll();
    EXPECT_TRUE(Polled(kPollRealTime2, *rectifier.OutputCurrent));
}

TEST_F(AbrinDevice, ARectifierLogsEachShutdownAndRestart)
{
    TTestAbrin& rps = Make();
    TAbrinRectifier& rectifier = rps.Rectifiers->GetRectifier(4);
    rectifier.ShutdownObject->SetBooleanValue(true);
    // Shut down at registration: not logged unless asked for.
    Register();
    EXPECT_TRUE(Events.Events.isEmpty());
    rectifier.ShutdownObject->SetBooleanValue(false);
    LaterPoll();
    rectifier.ShutdownObject->SetBooleanValue(true);
    LaterPoll();
    // Taken right after the poll that first saw the shutdown. One more poll follows with nothing
    // changed: it must neither add a line nor move the time of the last one.
    const TDateTime shutDownSeen = rps.LastPollTime;
    LaterPoll();
    // 13 marks a restart and 14 a shutdown. The state found at registration left no line; it
    // served only as the baseline for the restart.
    EXPECT_EQ(Events.Events, (QStringList{"9 13 1 -1 Rectifer 4 Restart 0", "9 14 1 -1 Rectifer 4 Shutdown 0"}));
    EXPECT_EQ(Events.Times.last(), shutDownSeen);
}

// The setting that makes the control processes log at registration covers the rectifiers too, so
// the same configuration is used here.
class AbrinLoggingOnRegistration : public AbrinWorld {
protected:
    QByteArray ConfigBody() const override { return "[DataLog]\nLog Control Processes on Registration=1\n"; }
};

TEST_F(AbrinLoggingOnRegistration, ARectifierShutDownAtRegistrationIsLogged)
{
    TTestAbrin& rps = Make();
    rps.Rectifiers->GetRectifier(1).ShutdownObject->SetBooleanValue(true);
    // The other four are explicitly reported as running, so only rectifier 1 has something to log.
    for (int n = 2; n <= 5; ++n)
        rps.Rectifiers->GetRectifier(n).ShutdownObject->SetBooleanValue(false);
    Register();
    EXPECT_EQ(Events.Events.filter(QStringLiteral("Rectifer")), QStringList{"9 14 1 -1 Rectifer 1 Shutdown 0"});
}

// The case plays the device again: each command waits in the keeper until the state it asks for
// has been set and it is completed, failed or cut off by a polling stop.
TEST_F(AbrinDevice, ShutdownAndStartupQueueSetProcessStateCommands)
{
    TTestAbrin& rps = Make();
    TAbrinRectifier& rectifier = rps.Rectifiers->GetRectifier(2);
    // Nothing is asked of a rectifier whose shutdown flag was never read.
    EXPECT_FALSE(rectifier.Shutdown());
    rectifier.Present->SetBooleanValue(true);
    rectifier.Failed->SetBooleanValue(false);
    rectifier.ShutdownObject->SetBooleanValue(false);
    Register();
    const int& controlChanges = ControlStates.Count;

    ASSERT_TRUE(rectifier.Shutdown());
    ASSERT_EQ(Keeper->Kept.size(), 1u);
    auto* shutdown = dynamic_cast<TCMiniSetProcessState*>(Keeper->Kept[0].get());
    ASSERT_NE(shutdown, nullptr);
    EXPECT_EQ(shutdown->SessionKind, skConnectNow);
    EXPECT_TRUE(shutdown->ControlObject->GetBooleanValue());
    // The request goes into the command's own control object. The polled flag stays false, because
    // only the device's answer may change it.
    EXPECT_FALSE(rectifier.ShutdownObject->GetBooleanValue());
    EXPECT_EQ(shutdown->StateObject, rectifier.ShutdownObject);
    EXPECT_EQ(shutdown->FollowUpObjects, nullptr);
    EXPECT_TRUE(rectifier.Command == TMiniRectifierCommand::Shutdown);
    // The device's answer has to be in place before CommandComplete. Present goes false with it,
    // which is why the output current leaves the polling list without a further poll.
    rectifier.ShutdownObject->SetBooleanValue(true);
    rectifier.Present->SetBooleanValue(false);
    shutdown->CommandComplete();
    EXPECT_FALSE(rectifier.Command != TMiniRectifierCommand::None);
    EXPECT_FALSE(Polled(kPollRealTime2, *rectifier.OutputCurrent));
    // A whole shutdown, from request to completion, counts as one change; the restart below brings
    // the count to 2 and the failed command to 3.
    EXPECT_EQ(controlChanges, 1);

    ASSERT_TRUE(rectifier.Restart());
    auto* startup = dynamic_cast<TCMiniSetProcessState*>(Keeper->Kept[1].get());
    ASSERT_NE(startup, nullptr);
    EXPECT_FALSE(startup->ControlObject->GetBooleanValue());
    ASSERT_NE(startup->FollowUpObjects, nullptr);
    // A restart brings three follow-up objects with it, while the shutdown above has none.
    EXPECT_EQ(startup->FollowUpObjects->Count(), 3);
    EXPECT_TRUE(rectifier.Command == TMiniRectifierCommand::Restart);
    rectifier.ShutdownObject->SetBooleanValue(false);
    rectifier.Present->SetBooleanValue(true);
    startup->CommandComplete();
    EXPECT_TRUE(Polled(kPollRealTime2, *rectifier.OutputCurrent));
    EXPECT_FALSE(rectifier.Command != TMiniRectifierCommand::None);
    EXPECT_EQ(controlChanges, 2);

    // A failure and a polling stop both forget the command.
    ASSERT_TRUE(rectifier.Shutdown());
    // Kept still holds the first two commands, so the third request is at index 2.
    Keeper->Kept[2]->CommandFailed(QStringLiteral("lost"));
    EXPECT_FALSE(rectifier.Command != TMiniRectifierCommand::None);
    EXPECT_EQ(controlChanges, 3);
    ASSERT_TRUE(rectifier.Restart());
    // Called on the element that holds the rectifiers, not on the rectifier: it has to reach the
    // pending command of each one.
    rps.Rectifiers->PollingDisabled();
    EXPECT_FALSE(rectifier.Command != TMiniRectifierCommand::None);
    // A handle of 0 means that no command is outstanding.
    EXPECT_EQ(rectifier.CommandHandle, 0);
}

// The first command of that class the device queued, or null.
template <class TCommand>
TCommand* KeptCommand(const TCommandKeeper& keeper)
{
    for (const auto& command : keeper.Kept)
        if (auto* found = dynamic_cast<TCommand*>(command.get()))
            return found;
    return nullptr;
}

// The record of a download says the device holds a lock of this system's only while it does: the
// lock of an interrupted download until its release has run, then the new download's once the
// device has answered its lock.
TEST_F(AbrinDevice, ThePendingChangeRecordSaysTheLockOnlyWhileOneOfThisSystemsIsHeld)
{
    // Built from the version 7 specification only to get the name and raw value in the form the
    // record needs; it does not belong to the device under test.
    const std::unique_ptr<TMibObject> recorded = GetMibSpecCatalogue()
                                                     .LoadInterface(TMonitorType::Abrin, 7, false)
                                                     .CreateMibObject(QStringLiteral("cb-Total-Battery-Capacity"));
    recorded->SetIntegerValue(300);
    // Written before the device is made, as an interrupted download would leave it: one unsent
    // change and a lock still held on the device.
    SavePendingChangeRecord({.RpsId = 9,
                             .Model = MonitorTypeEnumName(TMonitorType::Abrin),
                             .Changes = {{.Name = recorded->GetInstanceName(), .Value = recorded->GetRawValue()}},
                             .LockTaken = true});
    // Loads the record again on each call, so it judges what is stored at that moment. A missing
    // record fails the case and reads as no lock.
    const auto lockTaken = [] {
        const std::optional<TPendingChangeRecord> record = LoadPendingChangeRecord(9);
        EXPECT_TRUE(record) << "no record";
        return record && record->LockTaken;
    };

    TTestAbrin& rps = Make();
    // The release is already queued once the device is made, before registration, so the old lock
    // is given back without waiting for a new download.
    TReleaseOwnLockCommand* release = KeptCommand<TReleaseOwnLockCommand>(*Keeper);
    ASSERT_NE(release, nullptr);
    Register();
    auto& capacity = dynamic_cast<TEditableMibObject&>(*rps.Batteries->TotalBatteryCapacity);
    // Registration restored the recorded change as pending, so the 300 is offered as a new value
    // and not taken for the device's own.
    ASSERT_EQ(capacity.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(capacity.GetNewIntegerValue(), 300);
    // A queued release proves nothing yet: until it has run, the record must go on saying that the
    // lock is held.
    EXPECT_TRUE(lockTaken());

    // Downloaded again before the release has run: the record still proves the lock of before.
    rps.SendPendingChanges();
    TRpsPendingChangeCommand* download = KeptCommand<TRpsPendingChangeCommand>(*Keeper);
    ASSERT_NE(download, nullptr);
    EXPECT_TRUE(lockTaken());
    release->CommandComplete();
    // The download is queued by now, but queueing takes no lock, so the record must say that none
    // is held.
    EXPECT_FALSE(lockTaken());
    download->OnLockTaken();
    EXPECT_TRUE(lockTaken());
    download->CommandComplete();
    // Once the download is through, no change is pending and no lock is held, so the whole record
    // goes instead of being kept with an empty list.
    EXPECT_FALSE(QFile::exists(PendingChangeRecordFileName(9)));
}

}  // namespace
}  // namespace ovd::test
