// The Fyrna test model polled end to end: holds, the configuration cache, a dropped line, commands.

#include "PollingEndToEnd.h"

#include "devices/framework/PolledValueWriter.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Three polls of one simulated device run in sequence, and each relies on what the one before left
// behind: the first stores the CRC 0x1234 with the configuration, the second finds the same CRC,
// the third meets 0x1235. Splitting the test would lose that history.
TEST_F(PollingEndToEnd, AnEnabledDeviceIsPolledHeldClosedAndRegisteredAndReadsConfigurationOnlyWhenItsCrcChanged)
{
    TRecordingTrace trace;
    // Enabled, a device never read is polled at once; a hold keeps that session open.
    const TCommandHandle hold = Token(haHold);
    // The hold is already queued at this point, so the first session stops in the hold state
    // instead of closing and can be inspected while open.
    Rps->EnableComms();
    ASSERT_TRUE(WaitForState("TPSHoldConnection")) << Machine().StateName() << ": " << Trail();
    // In the order of one full poll: identity, CRC, alarm state, then the configuration items
    // 16395, 16397 and 16396, then the real-time items 16408, 16405 and 16406. The second poll
    // below expects this list without the three configuration reads.
    const QStringList allReads = {"Read 16394", "Read 16387", "Read 16404", "Read 16395", "Read 16397",
                                  "Read 16396", "Read 16408", "Read 16405", "Read 16406"};
    // Enabling read the interface version, the serial number and the alarm state.
    EXPECT_EQ(Reads(), QStringList({"Read 16393", "Read 16394", "Read 16404"}) + allReads);
    EXPECT_TRUE(Device->HasClient());
    Token(haRelease, hold);
    ASSERT_TRUE(WaitForState("TPSIdle")) << Machine().StateName() << ": " << Trail();
    QStringList states;
    // The text after the arrow and before the semicolon is the state entered: "TESEnabled  ->
    // TPSIdle; metaState: msEnabling" gives "TPSIdle".
    for (const QString& line : trace.Lines.filter("  -> "))
        states << line.section("  -> ", 1).section(';', 0, 0);
    // Everything up to the first idle state belongs to enabling and is cut off. TPSProcessCommands
    // appears twice because releasing the hold sends the machine through the queue once more
    // before it closes.
    EXPECT_EQ(states.mid(states.indexOf("TPSIdle") + 1),
              (QStringList{"TPSCheckIdentity", "TPSGetCRC", "TPSGetAlarmState", "TPSClearAlarmReportFlag",
                           "TPSProcessAlarmCommands", "TPSAlarmPollComplete", "TPSGetConfig1", "TPSGetConfig2",
                           "TPSGetRealTime1", "TPSGetRealTime2", "TPSProcessCommands", "TPSHoldConnection",
                           "TPSProcessCommands", "TPSCloseSession", "TPSSessionClosed", "TPSIdle"}));
    EXPECT_TRUE(Rps->Registered);
    EXPECT_EQ(Object("csite-Site-Name").GetStringValue(), "North");
    EXPECT_EQ(Object("csite-Site-Address").GetStringValue(), "Hill Road");
    EXPECT_EQ(Object("clim-Float-Voltage").GetIntegerValue(), 531);
    EXPECT_EQ(Object("clim-Alarm-Delay").GetIntegerValue(), 30);
    EXPECT_EQ(Object("ral-Alarm-State").GetIntegerValue(), 2);
    EXPECT_EQ(Object("rrd-Bus-Voltage").GetIntegerValue(), 532);
    EXPECT_EQ(Object("rrd-Load-Current").GetIntegerValue(), 16);
    EXPECT_EQ(Object("ccc-Configuration-CRC").GetIntegerValue(), 0x1234);
    GetPolledValueWriter().Flush();  // the caches are written on the writer's thread
    const QStringList caches = QDir(GetAppConfig().GetRpsDataDirectory()).entryList(QDir::Files);
    EXPECT_EQ(caches.size(), 2) << caches.join(", ").toStdString();
    EXPECT_EQ(caches.filter("c1-FY-0001").size(), 1) << caches.join(", ").toStdString();

    // The same CRC: no configuration item is read; a hold that nothing releases times out.
    Token(haHold);
    Device->Log.clear();
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForState("TPSHoldConnection")) << Machine().StateName() << ": " << Trail();
    EXPECT_EQ(Reads(), (QStringList{"Read 16394", "Read 16387", "Read 16404", "Read 16408", "Read 16405", "Read 16406"}));
    ASSERT_TRUE(Timers.Fire(kHoldMs));
    ASSERT_TRUE(WaitForState("TPSIdle")) << Machine().StateName() << ": " << Trail();

    // A changed CRC: both groups are read again.
    Device->SetData(kCrcId, QByteArray("\x00\x00\x12\x35", 4));
    // A new value next to the new CRC shows that 540 came from the device and not from the cached
    // 531.
    Device->SetData(kFloatId, Word(540));
    ASSERT_TRUE(PollData()) << Machine().StateName() << ": " << Trail();
    EXPECT_EQ(Reads(), allReads);
    EXPECT_EQ(Object("clim-Float-Voltage").GetIntegerValue(), 540);
}

TEST_F(PollingEndToEnd, ADroppedLineFailsTheSessionAndItsCommandsAndTheRetryReconnects)
{
    ASSERT_TRUE(EnableAndPoll()) << Machine().StateName() << ": " << Trail();

    QStringList failures;
    // The command is queued and unfinished when the line drops, so the failing session must fail
    // it too.
    auto waiting = std::make_unique<TCGetObjectList>(*Rps->PollingManager->RealTime1List);
    waiting->SetOnFailure([&failures](TCommandHandle, const QString& text) { failures << text; });
    Rps->AddCommand(std::move(waiting));
    Device->DropNextRequest();
    TRecordingTrace trace;
    Rps->PollDataNow();
    ASSERT_TRUE(WaitFor([&] { return !failures.isEmpty(); })) << Machine().StateName() << ": " << Trail();
    ASSERT_TRUE(WaitForState("TPSIdle")) << Machine().StateName() << ": " << Trail();
    // One drop counts as one session error, and the waiting command receives the same text the
    // machine keeps.
    EXPECT_EQ(trace.Lines.filter("SessionError(").size(), 1) << trace.Lines.join("\n").toStdString();
    EXPECT_EQ(failures, QStringList{Machine().LastErrorText});
    EXPECT_FALSE(failures.first().isEmpty());
    EXPECT_EQ(Rps->Manager().Coordinator.DataStatusState, csError);

    // The retry interval has passed (and with it the alarm poll's, of the same length).
    Device->Log.clear();
    EXPECT_EQ(Timers.Running(), (std::vector<int>{kRetryMs, kRetryMs}));
    // Both timers have the same length, so firing one could hit the alarm poll's and not the
    // retry's; the loop goes on until none of that length is left.
    while (Timers.Fire(kRetryMs)) {
    }
    // Idle alone would not prove that the retry polled; the load item is the last read of a full
    // poll.
    ASSERT_TRUE(WaitFor([&] { return Device->Log.contains(QStringLiteral("Read %1").arg(kLoadId)); }))
        << Machine().StateName() << ": " << Trail();
    ASSERT_TRUE(WaitForState("TPSIdle")) << Machine().StateName() << ": " << Trail();
    EXPECT_EQ(Rps->Manager().Coordinator.DataStatusState, csNone);
}

// The line drops after the first configuration group was read and before the second: the changed
// CRC is not taken as read, so the retry reads the second group and its new values arrive.
TEST_F(PollingEndToEnd, ALineDroppedBetweenTheConfigurationGroupsReadsTheSecondOnTheRetry)
{
    ASSERT_TRUE(EnableAndPoll()) << Machine().StateName() << ": " << Trail();
    Device->SetData(kCrcId, QByteArray("\x00\x00\x12\x35", 4));
    Device->SetData(kSiteId, Text("South") + Text("Hill Road"));
    Device->SetData(kFloatId, Word(540));
    // The alarm delay is read before the float voltage, so a drop here cuts the second group
    // before the float voltage is asked for.
    Device->DropLineAtRead(kDelayId);
    Device->Log.clear();
    Rps->PollDataNow();
    ASSERT_TRUE(WaitFor([&] { return !Device->HasClient() && QLatin1String(Machine().StateName()) == "TPSIdle"; }))
        << Machine().StateName() << ": " << Trail();
    // The first group came in; the second never did.
    EXPECT_TRUE(Reads().contains(QStringLiteral("Read %1").arg(kSiteId))) << Trail();
    EXPECT_FALSE(Reads().contains(QStringLiteral("Read %1").arg(kFloatId))) << Trail();
    EXPECT_EQ(Object("clim-Float-Voltage").GetIntegerValue(), 531);

    Device->Log.clear();
    while (Timers.Fire(kRetryMs)) {
    }
    ASSERT_TRUE(WaitFor([&] { return Device->Log.contains(QStringLiteral("Read %1").arg(kLoadId)); }))
        << Machine().StateName() << ": " << Trail();
    ASSERT_TRUE(WaitForState("TPSIdle")) << Machine().StateName() << ": " << Trail();
    // Had the new CRC been kept from the broken session, the retry would see it unchanged and skip
    // both items.
    for (const int dataId : {kDelayId, kFloatId})
        EXPECT_TRUE(Reads().contains(QStringLiteral("Read %1").arg(dataId))) << dataId << " " << Trail();
    EXPECT_EQ(Object("csite-Site-Name").GetStringValue(), "South");
    EXPECT_EQ(Object("clim-Float-Voltage").GetIntegerValue(), 540);
}

TEST_F(PollingEndToEnd, ASetProcessStateCommandCompletesOnceTheDeviceShowsTheNewState)
{
    ASSERT_TRUE(EnableAndPoll()) << Machine().StateName() << ": " << Trail();
    TMibObject& state = Object("rctl-Battery-Test-State");
    ASSERT_EQ(state.GetIntegerValue(), 0);

    // The test starts on the device.
    Device->SetData(kTestStateId, QByteArray(1, 1));
    // 520 differs from the 532 read while enabling, so finding it later proves the follow-up read
    // took place.
    Device->SetData(kBusId, Word(520));
    // The value to write goes into a clone, so the manager's own control object is not altered by
    // preparing the command.
    auto control = TMibObject::CreateClone(Object("rctl-Battery-Test"));
    control->SetIntegerValue(1);
    TMibObjectList followUps;
    followUps.Add(&Object("rrd-Bus-Voltage"));
    auto command = std::make_unique<TCMiniSetProcessState>(*control, &followUps, state);
    // Nothing below asks for a poll or fires a timer, so the command itself has to bring about the
    // session.
    command->SessionKind = skConnectNow;
    QString outcome;
    command->SetOnSuccess([&outcome](TCommandHandle) { outcome = "success"; });
    command->SetOnFailure([&outcome](TCommandHandle, const QString& text) { outcome = "failure " + text; });
    Device->Log.clear();
    Rps->AddCommand(std::move(command));
    // Waiting for either outcome lets a failure end the wait at once and show its text.
    ASSERT_TRUE(WaitFor([&] { return !outcome.isEmpty(); })) << Machine().StateName() << ": " << Trail();
    EXPECT_EQ(outcome, "success");
    EXPECT_EQ(Device->Data(kTestId), QByteArray(1, 1));
    EXPECT_EQ(state.GetIntegerValue(), 1);
    EXPECT_EQ(Object("rrd-Bus-Voltage").GetIntegerValue(), 520);
    // The filter keeps the control 16407, the state 16408 and the bus voltage 16405, and reads
    // before the write are cut off. The device already shows state 1, so one state read is enough
    // before the follow-up.
    const QStringList steps = Device->Log.filter(QRegularExpression("^(Read|Write) 1640[578]$"));
    EXPECT_EQ(steps.mid(steps.indexOf("Write 16407")), (QStringList{"Write 16407", "Read 16408", "Read 16405"}));
    ASSERT_TRUE(WaitForState("TPSIdle"));
}

}  // namespace
}  // namespace ovd::test
