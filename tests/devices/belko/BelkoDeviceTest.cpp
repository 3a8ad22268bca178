// The Belko device: its class, its objects and poll groups, its data-log row, its controllers,
// rectifiers and keypad access.

#include "BelkoWorld.h"

#include "alarms/Alarm.h"
#include "devices/belko/BelkoAlarmElement.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoKeypadAccessElements.h"
#include "devices/belko/BelkoModel.h"
#include "devices/belko/BelkoMonitorElements.h"
#include "devices/belko/BelkoSystemElement.h"
#include "devices/framework/RpsClasses.h"
#include "devices/mini/MiniCommands.h"

#include <QBuffer>
#include <cmath>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Most cases look at every controller: the slaves are reported present.
class BelkoDevice : public BelkoWorld {
protected:
    // This hides the Make of the base. A case that needs slaves which are not reported present has
    // to call BelkoWorld::Make by name, as the last one does.
    TTestBelko& Make(int version = 6)
    {
        TTestBelko& rps = BelkoWorld::Make(version);
        WithSlavesPresent(rps);
        return rps;
    }
};

TEST_F(BelkoDevice, TheClassTableMakesABelkoThatAnswersWithItsOwnObjects)
{
    // The class table must know the Belko before CreateNew can make one from the identity; the
    // cast then shows that the right class came out.
    RegisterBelkoModel();
    std::unique_ptr<TRps> made = TRps::CreateNew(3, CreateRpsIdentity(TMonitorType::Belko));
    ASSERT_NE(dynamic_cast<TBelko*>(made.get()), nullptr);
    made.reset();

    TTestBelko& rps = Make(6);
    TInterfaceVersions versions;
    rps.GetSupportedInterfaceVersions(versions);
    // The count together with the three tests proves that 3, 4 and 6 are supported and no other
    // version is.
    EXPECT_EQ(versions.count(), 3u);
    EXPECT_TRUE(versions.test(3) && versions.test(4) && versions.test(6));
    EXPECT_EQ(rps.GetConfigCrcObject()->GetSpec()->ComponentName, "ccc-Configuration-CRC");
    EXPECT_EQ(rps.GetSerialNumberObject()->GetSpec()->ComponentName, "cid-Belko-Serial-Number");
    // The caller owns this object. It comes with its value already true, ready to be written to
    // the device.
    const std::unique_ptr<TMibObject> flag = rps.CreateAlarmReportFlagObject();
    EXPECT_EQ(flag->GetSpec()->ComponentName, "ra-Modem-Alarms-Read");
    EXPECT_TRUE(flag->GetBooleanValue());
    EXPECT_EQ(rps.GetRpsAlarmList(), rps.AlarmElement->OwnAlarms.get());
}

// Channels and the keypad's protected settings follow the interface's major version.
TEST_F(BelkoDevice, TheInterfaceVersionDecidesChannelsAndKeypadCells)
{
    // Tenth is the name in the tenth place. It differs between the versions, so the lists differ
    // inside and not only in their length of 12 or 13.
    struct TCase {
        int Version;
        bool Channels;
        int KeypadCells;
        const char* Tenth;
    };
    for (const TCase& c : {TCase{4, false, 12, "ca-High-AC-Volts-Threshold"}, TCase{6, true, 13, "clvd-Disconnect-Voltage"}}) {
        SCOPED_TRACE(c.Version);
        TTestBelko& rps = Make(c.Version);
        EXPECT_EQ(rps.SupportsChannels(), c.Channels);
        EXPECT_EQ(rps.ChannelsSupported(), c.Channels);
        TBelkoKeypadAccess& keypad = *rps.KeypadAccess;
        // A wrong size ends the case here, because last() below needs a list that is not empty.
        ASSERT_EQ(keypad.AccessLevels.size(), c.KeypadCells);
        EXPECT_EQ(keypad.Names->GetCount(), c.KeypadCells);
        QString tenth;
        keypad.Names->GetName(10, tenth);
        EXPECT_EQ(tenth, c.Tenth);
        // The cells are numbered from 1, so the index of the last one equals their number: 12 for
        // version 4 and 13 for version 6.
        EXPECT_EQ(keypad.AccessLevels.last(), &Object("ckp-Keypad-Access", c.KeypadCells));
        EXPECT_TRUE(Polled(kPollConfig2, *keypad.AccessLevels.last()));
        EXPECT_TRUE(Polled(kPollConfig2, Object("ckp-Parameter", 1)));
    }
}

TEST_F(BelkoDevice, FittedFlagsFollowTheDeviceRecord)
{
    TTestBelko& rps = Make();
    // Slave 2 stays unfitted between two fitted ones, so flags that are shifted or all read alike
    // would show.
    rps.Slave1Fitted = true;
    rps.Slave3Fitted = true;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer);
        rps.WriteToStream(writer);
    }
    RegisterBelkoModel();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    // The record opens with its identifier, which has to be read before CreateFromStream takes the
    // rest.
    reader.ReadIdent();
    const std::unique_ptr<TRps> read = TRps::CreateFromStream(reader, TRpsList::kFileVersion);
    auto& back = dynamic_cast<TBelko&>(*read);
    EXPECT_TRUE(back.Slave1Fitted);
    EXPECT_FALSE(back.Slave2Fitted);
    EXPECT_TRUE(back.Slave3Fitted);
}

// Lists before version 22 have no fitted flags: the slaves read as not fitted and the record ends
// where its base ends.
TEST_F(BelkoDevice, FittedFlagsAreReadFromListVersion22On)
{
    // Versions 21 and 22 lie on either side of the change in the record.
    for (int version : {21, 22}) {
        SCOPED_TRACE(version);
        QByteArray data;
        TWriter writer(data);
        // The record is written by hand in the order in which it is read: the strings, the boolean
        // and the communication settings of the base, then the flags from version 22 on.
        writer.WriteString(QStringLiteral("North"));
        writer.WriteString(QStringLiteral("Site"));
        writer.WriteBoolean(false);
        TCommsSettings(TMonitorType::Belko, 5).WriteToStream(writer);
        if (version >= 22) {
            for (bool fitted : {true, false, true})
                writer.WriteBoolean(fitted);
        }
        // This string marks the end of the record. Reading one flag too many or too few would
        // leave the reader at the wrong byte, and the string would not come back as "next".
        writer.WriteString(QStringLiteral("next"));
        TTestBelko read(Services());
        // The flags start as true, so for version 21 the reading has to clear them; leaving them
        // untouched would fail.
        read.Slave1Fitted = read.Slave2Fitted = read.Slave3Fitted = true;
        TReader reader(data);
        read.ReadFromStream(reader, version);
        EXPECT_EQ(read.Slave1Fitted, version >= 22);
        EXPECT_FALSE(read.Slave2Fitted);
        EXPECT_EQ(read.Slave3Fitted, version >= 22);
        EXPECT_EQ(reader.ReadString(), QStringLiteral("next"));
    }
}

TEST_F(BelkoDevice, TheDataLogRowTakesTheSystemValuesWithNaNWhereThereIsNone)
{
    TTestBelko& rps = Make();
    Register();
    // The values all differ, so two exchanged columns would be noticed.
    const std::pair<TMibObject*, float> values[] = {
        {rps.Voltages->BusVoltage, 53.5f},         {rps.Load->LoadCurrent, 20},
        {rps.Batteries->BatteryCurrent, -2},       {rps.Batteries->BatteryTemperature, 25},
        {rps.Batteries->DischargeCondition, 3.5f}, {rps.System->AuxTemperature, 21},
    };
    for (auto [obj, value] : values)
        obj->SetRealValue(value);
    TDataLogValues row = rps.GetDataLogValues();
    EXPECT_TRUE(std::isnan(row[0]));
    EXPECT_TRUE(std::isnan(row[5]));
    // Elements 0 and 5 are left out because they are NaN, and a NaN would make the arrays unequal
    // whatever the others hold.
    EXPECT_EQ((std::array<float, 6>{row[1], row[2], row[3], row[4], row[6], row[7]}),
              (std::array<float, 6>{53.5f, 20, -2, 25, 3.5f, 21}));

    // Once the AC voltage is bound and read it leads the row; the capacity stays NaN.
    TMibObject* ac = rps.GetRealTimeMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("rana-AC-Voltage"));
    ac->SetRealValue(231);
    row = rps.GetDataLogValues();
    EXPECT_EQ(row[0], 231);
    EXPECT_TRUE(std::isnan(row[5]));
    // An object obtained through GetRealTimeMibObject is given back by hand when it is no longer
    // needed.
    rps.ReleaseMibObject(ac);
}

TEST_F(BelkoDevice, ObjectsJoinTheirPollGroups)
{
    TTestBelko& rps = Make();
    EXPECT_TRUE(Polled(kPollConfig2, *rps.Voltages->FloatVoltage));
    EXPECT_TRUE(Polled(kPollRealTime2, *rps.Voltages->BusVoltage));
    EXPECT_TRUE(Polled(kPollRealTime2, *rps.System->SecondsOn));
    EXPECT_TRUE(Polled(kPollConfig2, *rps.System->HostData));
    EXPECT_TRUE(Polled(kPollConfig1, Object("ci-Slave-3-Present")));
    EXPECT_TRUE(Polled(kPollRealTime1, Object("ranas2-Bus-Voltage")));
    // The rows of one table can belong to different groups: row 8 of raledt-Active is in real-time
    // group 2, and row 2 is in the alarm-state group.
    EXPECT_TRUE(Polled(kPollRealTime2, Object("raledt-Active", 8)));
    EXPECT_TRUE(Polled(kPollAlarmState, Object("raledt-Active", 2)));
    EXPECT_TRUE(Polled(kPollConfig2, Object("crects3-Rated-Rectifier-Current")));
    // The battery's values wait for the first reading of real-time group 1.
    EXPECT_FALSE(Polled(kPollRealTime2, *rps.Batteries->BatteryCurrent));
    Register();
    for (TMibObject* obj : {rps.Batteries->BatteryCurrent, rps.Batteries->BatteryTemperature, rps.Batteries->DischargeCondition})
        EXPECT_TRUE(Polled(kPollRealTime2, *obj));
}

// Seconds-on is unsigned: a count above the signed range still lies in the past.
TEST_F(BelkoDevice, TheLastResetTimeIsNowLessTheSecondsOn)
{
    TTestBelko& rps = Make();
    // The first value is exactly one day. The second is 4294967040 seconds, about 49710 days; read
    // as signed it would be -256 and put the reset four minutes into the future.
    for (std::uint32_t seconds : {86400u, 0xFFFFFF00u}) {
        rps.System->SecondsOn->SetIntegerValue(static_cast<std::int32_t>(seconds));
        // The clock is read before the call, so the result can be slightly later than expected.
        // The tolerance of 1/86400 day allows one second for that.
        const TDateTime before = NowDateTime();
        rps.System->RealTime2Changed();
        EXPECT_NEAR(rps.System->LastResetTime, before - seconds / 86400.0, 1.0 / 86400) << seconds;
    }
}

TEST_F(BelkoDevice, ControllersHaveTheirKindsNamesAndLvdAlarms)
{
    TTestBelko& rps = Make();
    const char* names[] = {"Master", "Slave 1", "Slave 2", "Slave 3"};
    for (int index = 1; index <= 4; ++index) {
        TBelkoMonitor& monitor = rps.Monitors->GetMonitor(index);
        QString name;
        monitor.GetName(name);
        EXPECT_EQ(name, names[index - 1]);
        // The kind is one more than the controller's number, so the master has kind 2 and slave 3
        // has kind 5.
        EXPECT_EQ(monitor.Kind, index + 1);
        // Each controller has two rows in this table, the first of them at 2 * index - 1: rows 1,
        // 3, 5 and 7.
        EXPECT_EQ(monitor.SummaryActive1, &Object("raledt-Active", 2 * index - 1));
        EXPECT_FALSE(monitor.IsLvdFailed());
        EXPECT_FALSE(monitor.IsLvd2Failed());
    }
    // The master reports failures of its two LVDs in rows 15 and 17, a slave that of its one LVD
    // in row 16. Slave 2 is controller 3, so controller 2 must stay clear.
    Object("ramt-Active", 15).SetBooleanValue(true);
    Object("ramt-Active", 17).SetBooleanValue(true);
    Object("ras2t-Active", 16).SetBooleanValue(true);
    EXPECT_TRUE(rps.Monitors->GetMonitor(1).IsLvdFailed());
    EXPECT_TRUE(rps.Monitors->GetMonitor(1).IsLvd2Failed());
    EXPECT_TRUE(rps.Monitors->GetMonitor(3).IsLvdFailed());
    EXPECT_FALSE(rps.Monitors->GetMonitor(3).IsLvd2Failed());
    EXPECT_FALSE(rps.Monitors->GetMonitor(2).IsLvdFailed());
}

// The rectifier's own alarm first, then the controller's alarms over several rectifiers.
TEST_F(BelkoDevice, RectifierAlarmSeverityLooksForTheAlarmsInOrder)
{
    struct TCase {
        int Monitor;
        int Position;
        std::vector<std::pair<int, bool>> Active;  // alarm id, urgent
        bool Found;
        bool Urgent;
    };
    // An alarm id starts with the controller's number in thousands. For position 3 of the master,
    // its own alarm is 1004, then come the controller's 1009 and 1008. With 1004 not urgent and
    // 1009 urgent the answer is not urgent, as 1004 is found first; with 1008 and 1009 it is
    // urgent, as 1009 decides. 1005 belongs to another rectifier and finds nothing.
    const TCase cases[] = {
        {1, 3, {}, false, false},
        {1, 3, {{1008, false}}, true, false},
        {1, 3, {{1008, false}, {1009, true}}, true, true},
        {1, 3, {{1004, false}, {1009, true}}, true, false},
        {1, 3, {{1005, true}}, false, false},
        {2, 1, {{2003, true}}, true, true},
        {4, 6, {{4009, false}, {4010, true}}, true, true},
        {4, 6, {{4009, false}}, true, false},
    };
    TTestBelko& rps = Make();
    for (const TCase& c : cases) {
        std::vector<TSystemAlarm*> raised;
        for (auto [id, urgent] : c.Active) {
            // The alarms are made with new and kept in the list, so that RemoveAndFree can take
            // them off the device again. One left active would be found by the following row.
            auto* alarm = new TSystemAlarm(rps, id);
            alarm->SetUrgent(urgent);
            alarm->Activate(false, -1, false);
            raised.push_back(alarm);
        }
        // It starts as false, because with no alarm found the call must leave it that way.
        bool urgent = false;
        EXPECT_EQ(rps.Monitors->GetMonitor(c.Monitor).GetRectifierAlarmSeverity(c.Position, urgent), c.Found)
            << c.Monitor << "/" << c.Position;
        EXPECT_EQ(urgent, c.Urgent) << c.Monitor << "/" << c.Position;
        for (TSystemAlarm* alarm : raised)
            alarm->RemoveAndFree();
    }
}

TEST_F(BelkoDevice, OutputCurrentIsPolledOnlyWhilePresent)
{
    TTestBelko& rps = Make();
    TBelkoRectifier& slave = rps.Monitors->GetMonitor(2).Rectifiers->GetRectifier(2);
    EXPECT_EQ(slave.Present, &Object("rrects1t-Rectifier-Present", 2));
    EXPECT_EQ(slave.ShutdownObject, &Object("rrectcs1t-Shutdown", 2));
    // The presence is polled in real-time group 1 whether the rectifier is there or not, since
    // otherwise its return would go unnoticed.
    EXPECT_TRUE(Polled(kPollRealTime1, *slave.Present));
    slave.Present->SetBooleanValue(true);
    Register();
    EXPECT_TRUE(Polled(kPollRealTime2, *slave.OutputCurrent));
    slave.Present->SetBooleanValue(false);
    // The handler of group 2 is called directly: it drops the output current of a rectifier that
    // has gone.
    rps.RealTime2Changed();
    EXPECT_FALSE(Polled(kPollRealTime2, *slave.OutputCurrent));
    slave.Present->SetBooleanValue(true);
    LaterPoll();
    EXPECT_TRUE(Polled(kPollRealTime2, *slave.OutputCurrent));
    // Rectifier 3 was not reported present, so its current stays out although its neighbour's is
    // polled.
    EXPECT_FALSE(Polled(kPollRealTime2, *rps.Monitors->GetMonitor(2).Rectifiers->GetRectifier(3).OutputCurrent));
}

TEST_F(BelkoDevice, ARectifierLogsEachShutdownAndRestart)
{
    TTestBelko& rps = Make();
    TBelkoRectifier& rectifier = rps.Monitors->GetMonitor(1).Rectifiers->GetRectifier(4);
    rectifier.ShutdownObject->SetBooleanValue(true);
    // Shut down at registration: not logged unless asked for.
    Register();
    EXPECT_TRUE(Events.Events.isEmpty());
    // The shutdown was remembered at registration, so this poll finds no change and logs nothing.
    LaterPoll();
    rectifier.ShutdownObject->SetBooleanValue(false);
    LaterPoll();
    rectifier.ShutdownObject->SetBooleanValue(true);
    LaterPoll();
    // Event 13 is a restart and 14 a shutdown. The restart comes first, as the shutdown from
    // before the registration was not logged.
    EXPECT_EQ(Events.Events, (QStringList{"7 13 1 -1 Rectifer 4 Restart 0", "7 14 1 -1 Rectifer 4 Shutdown 0"}));
    // An event found by a poll carries the time of that poll.
    EXPECT_EQ(Events.Times.last(), rps.LastPollTime);
}

class BelkoLoggingOnRegistration : public BelkoDevice {
protected:
    QByteArray ConfigBody() const override { return "[DataLog]\nLog Control Processes on Registration=1\n"; }
};

TEST_F(BelkoLoggingOnRegistration, ARectifierShutDownAtRegistrationIsLogged)
{
    TTestBelko& rps = Make();
    rps.Monitors->GetMonitor(3).Rectifiers->GetRectifier(1).ShutdownObject->SetBooleanValue(true);
    Register();
    // The control processes log their states at registration as well.
    const qsizetype at = Events.Events.indexOf(QStringLiteral("7 14 1 -1 Rectifer 1 Shutdown 0"));
    // indexOf gives -1 when the event is missing, and the case must stop then, because the
    // position is used as an index into Times below.
    ASSERT_GE(at, 0) << Events.Events.join(QLatin1Char(';')).toStdString();
    // Only the one rectifier that is shut down writes an event; the running ones stay silent even
    // with the setting on.
    EXPECT_EQ(Events.Events.filter(QStringLiteral("Rectifer")).size(), 1);
    EXPECT_EQ(Events.Times[at], rps.RegisteredTime);
}

TEST_F(BelkoDevice, ShutdownAndRestartQueueSetProcessStateCommands)
{
    TTestBelko& rps = Make();
    TBelkoRectifier& rectifier = rps.Monitors->GetMonitor(1).Rectifiers->GetRectifier(4);
    // With its presence not yet known the rectifier refuses the command: Shutdown returns false
    // and queues nothing.
    EXPECT_FALSE(rectifier.Shutdown());
    rectifier.Present->SetBooleanValue(true);
    rectifier.ShutdownObject->SetBooleanValue(false);
    Register();
    // A reference to the counter, so each comparison below sees the current number.
    const int& controlChanges = ControlStates.Count;

    ASSERT_TRUE(rectifier.Shutdown());
    ASSERT_EQ(Keeper->Kept.size(), 1u);
    auto* shutdown = dynamic_cast<TCMiniSetProcessState*>(Keeper->Kept[0].get());
    ASSERT_NE(shutdown, nullptr);
    EXPECT_EQ(shutdown->SessionKind, skConnectNow);
    EXPECT_TRUE(shutdown->ControlObject->GetBooleanValue());
    EXPECT_EQ(shutdown->StateObject, rectifier.ShutdownObject);
    // A shutdown needs no further readings, so its list is null. The restart below asks for four
    // objects.
    EXPECT_EQ(shutdown->FollowUpObjects, nullptr);
    EXPECT_TRUE(rectifier.Command == TMiniRectifierCommand::Shutdown);
    EXPECT_EQ(rectifier.CommandHandle, 1);
    // The device's answer is put in place before completion: shut down and no longer present.
    // Completion then takes the output current out of its group.
    rectifier.ShutdownObject->SetBooleanValue(true);
    rectifier.Present->SetBooleanValue(false);
    shutdown->CommandComplete();
    EXPECT_FALSE(rectifier.Command != TMiniRectifierCommand::None);
    EXPECT_FALSE(Polled(kPollRealTime2, *rectifier.OutputCurrent));
    // A rectifier notifies its observers when a command ends and not when it is queued, so the
    // count is 1 here, 2 after the restart and 3 after the failure.
    EXPECT_EQ(controlChanges, 1);

    // The rectifier is reported absent while it is shut down, so Restart must not ask for its
    // presence as Shutdown does.
    ASSERT_TRUE(rectifier.Restart());
    auto* restart = dynamic_cast<TCMiniSetProcessState*>(Keeper->Kept[1].get());
    ASSERT_NE(restart, nullptr);
    EXPECT_FALSE(restart->ControlObject->GetBooleanValue());
    ASSERT_NE(restart->FollowUpObjects, nullptr);
    EXPECT_EQ(restart->FollowUpObjects->Count(), 4);
    EXPECT_TRUE(rectifier.Command == TMiniRectifierCommand::Restart);
    // Back without a fault: its current is polled at once.
    rectifier.ShutdownObject->SetBooleanValue(false);
    rectifier.Present->SetBooleanValue(true);
    restart->CommandComplete();
    EXPECT_TRUE(Polled(kPollRealTime2, *rectifier.OutputCurrent));
    EXPECT_FALSE(rectifier.Command != TMiniRectifierCommand::None);
    EXPECT_EQ(controlChanges, 2);

    // A failure and a polling stop both forget the command.
    ASSERT_TRUE(rectifier.Shutdown());
    Keeper->Kept[2]->CommandFailed(QStringLiteral("lost"));
    EXPECT_FALSE(rectifier.Command != TMiniRectifierCommand::None);
    EXPECT_EQ(controlChanges, 3);
    ASSERT_TRUE(rectifier.Restart());
    rps.Monitors->PollingDisabled();
    EXPECT_FALSE(rectifier.Command != TMiniRectifierCommand::None);
    // The handle is 1 for the first command queued, and 0 means that there is none.
    EXPECT_EQ(rectifier.CommandHandle, 0);
}

// An absent slave's own cells and its rectifiers' are not made or polled until the slave is first
// reported present; then they are polled, and stay (with their last values) while it is absent again.
TEST_F(BelkoDevice, AnAbsentSlavesCellsComeWhenItIsFirstReportedPresent)
{
    TTestBelko& rps = BelkoWorld::Make();
    TBelkoMonitor& slave2 = rps.Monitors->GetMonitor(3);
    TBelkoRectifier& rectifier = slave2.Rectifiers->GetRectifier(1);
    // Presence is an integer: 20 means present, and 0 is used here for absent.
    Object("ci-Slave-2-Present").SetIntegerValue(0);
    Register();
    // The presence object itself exists from the start and is polled in configuration group 1, as
    // it is what brings in the other cells.
    ASSERT_NE(slave2.PresentObject, nullptr);
    EXPECT_TRUE(Polled(kPollConfig1, *slave2.PresentObject));
    // These pointers are null until the slave appears, so code that reads a controller's or
    // rectifier's cells has to test them first.
    for (const TMibObject* cell : std::initializer_list<const TMibObject*>{slave2.BusVoltage, slave2.SummaryActive1, slave2.LvdFailedActive, rectifier.Present,
                                   rectifier.ShutdownObject, rectifier.OutputCurrent, slave2.Rectifiers->OutputPower})
        EXPECT_EQ(cell, nullptr);
    EXPECT_FALSE(rectifier.Shutdown());

    Object("ci-Slave-2-Present").SetIntegerValue(20);
    LaterPoll();
    // The cells are made when configuration group 1 is read and the presence has turned to 20, so
    // its handler is called here directly.
    rps.Monitors->Config1Changed();
    ASSERT_NE(rectifier.Present, nullptr);
    EXPECT_EQ(rectifier.Present, &Object("rrects2t-Rectifier-Present", 1));
    EXPECT_EQ(slave2.BusVoltage, &Object("ranas2-Bus-Voltage"));
    EXPECT_TRUE(Polled(kPollRealTime1, *rectifier.Present));
    EXPECT_TRUE(Polled(kPollRealTime1, *slave2.BusVoltage));
    EXPECT_TRUE(Polled(kPollRealTime2, *slave2.SummaryActive2));
    EXPECT_TRUE(Polled(kPollConfig2, *slave2.Rectifiers->RatedCurrent));

    const TMibObject* present = rectifier.Present;
    Object("ci-Slave-2-Present").SetIntegerValue(0);
    rps.Monitors->Config1Changed();
    // The same address shows that the object was kept and not released and made again, so pointers
    // held elsewhere stay valid.
    EXPECT_EQ(rectifier.Present, present);
    EXPECT_TRUE(Polled(kPollRealTime1, *rectifier.Present));
}

}  // namespace
}  // namespace ovd::test

