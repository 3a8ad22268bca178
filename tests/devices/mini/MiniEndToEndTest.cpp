// A Mini test model enabled and polled against the device simulator end to end.

#include "MiniEndToEndWorld.h"

#include "mib/EditableMibObject.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using MiniEndToEnd = MiniEndToEndWorld<TTestMini>;

TEST_F(MiniEndToEnd, EnablingLoadsTheInterfaceAndTheFirstDataPollRegistersTheDevice)
{
    EXPECT_EQ(Rps->GetRealTimeDataAge(), -1);
    Rps->EnableComms();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();
    ASSERT_NE(Rps->MibSpec, nullptr);
    EXPECT_EQ(Rps->Identity->Version, kMiniVersion);
    EXPECT_EQ(Rps->LastSerialNumber, "BK-0001");
    EXPECT_EQ(Store.Writes, QStringList{QStringLiteral("%1 BK-0001").arg(Rps->RpsId)});
    // The enabling's alarm state, then the first data poll.
    EXPECT_EQ(Rps->Log, (QStringList{"e.MibSpecAvailable", "e.AlarmStateAvailable", "e.AlarmStateAvailable",
                                     "e.Config1Available", "e.Config2Available", "e.ConfigCrcReset",
                                     "e.RealTime1Available", "e.RealTime2Available", "e.RpsRegistered",
                                     "LogRealTimeValues"}))
        << Trail();
    TTestMiniElement& e = Rps->Element();
    EXPECT_EQ(e.Config->GetIntegerValue(), 5310);
    EXPECT_EQ(e.Editable->GetIntegerValue(), 5520);
    EXPECT_EQ(e.Output->GetIntegerValue(), 5320);
    EXPECT_GE(Rps->GetRealTimeDataAge(), 0);

    // The next poll: the identity is checked with the serial number and the protocol version in
    // one request, the elements hear "Changed", and the configuration is not read again.
    Rps->Log.clear();
    Device->Log.clear();
    Device->SetData(kMiniOutputId, Word(5330));
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Log.contains("e.RealTime2Changed"); })) << Trail();
    EXPECT_EQ(Rps->Log, (QStringList{"e.AlarmStateAvailable", "e.RealTime1Changed", "e.RealTime2Changed",
                                     "LogRealTimeValues", "e.PollComplete"}));
    EXPECT_EQ(e.Output->GetIntegerValue(), 5330);
    EXPECT_FALSE(Device->Log.contains(QStringLiteral("Read %1").arg(kMiniVoltagesId))) << Trail();
}

TEST_F(MiniEndToEnd, ADroppedLineRaisesTheCommsLostAlarmAndTheNextGoodSessionClearsIt)
{
    Rps->EnableComms();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();
    ASSERT_EQ(Alarms.Alarm(0), nullptr);

    Device->DropNextRequest();
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms.Alarm(0) != nullptr; })) << Trail();
    EXPECT_TRUE(Alarms.Alarm(0)->Active);
    EXPECT_TRUE(Alarms.Alarm(0)->Description.startsWith("Remote Communications Lost - ")) << Trail();

    // The retry interval has passed for both connectors (and a minute of the data age's timer): the
    // next session clears the alarm.
    EXPECT_EQ(Timers.FireEach(kRetryMs), 3);
    ASSERT_TRUE(WaitForIdleAnd([&] { return !Alarms.Alarm(0)->Active; })) << Trail();
    EXPECT_EQ(Alarms.Log.filter("deactivate").size(), 1);
}

TEST_F(MiniEndToEnd, TheCommsLostAlarmStaysRaisedWhileTheDeviceAnswersButEverySessionFails)
{
    Rps->EnableComms();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();

    // Every data reply damaged: the line opens at each retry, the session fails.
    Device->GarbleReplies(1000000);
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms.Alarm(0) != nullptr; })) << Trail();
    for (int retry = 1; retry <= 4; ++retry) {
        const qsizetype garbled = Device->Log.count(QStringLiteral("Garbled"));
        Timers.FireEach(kRetryMs);
        ASSERT_TRUE(WaitForIdleAnd([&] { return Device->Log.count(QStringLiteral("Garbled")) > garbled; }))
            << "retry " << retry << " to reach the device: " << Trail();
        EXPECT_TRUE(Alarms.Alarm(0)->Active) << "retry " << retry;
    }
    EXPECT_EQ(Alarms.Log.filter(QRegularExpression(QStringLiteral("^activate"))).size(), 1)
        << Alarms.Log.join(", ").toStdString();
    EXPECT_TRUE(Alarms.Log.filter("deactivate").isEmpty()) << Alarms.Log.join(", ").toStdString();

    // The first session that goes through clears it.
    Device->GarbleReplies(0);
    Timers.FireEach(kRetryMs);
    ASSERT_TRUE(WaitForIdleAnd([&] { return !Alarms.Alarm(0)->Active; })) << Trail();
    EXPECT_EQ(Alarms.Log.filter("deactivate").size(), 1);
}

// A read the program fails on inside the session (here a fault of its own: a poll list holding one
// item twice, so that the item's command cannot be shared out) ends the session at once with its
// message, as a protocol error does: in the device's status and the comms-lost alarm.
TEST_F(MiniEndToEnd, AFailureInsideTheSessionEndsItWithItsMessage)
{
    Rps->EnableComms();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();
    ASSERT_EQ(Alarms.Alarm(0), nullptr);

    TMibObject& setting = *Rps->Element().Config;
    TMibObjectList& polled = *Rps->Manager().PollList(kPollRealTime2);
    polled.Add(&setting, true);
    polled.Add(&setting, true);
    const auto forget = qScopeGuard([&] { Rps->Manager().ForgetPolledObject(setting); });
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms.Alarm(0) != nullptr; })) << Trail();
    const QString message = QStringLiteral("String list does not allow duplicates");
    EXPECT_TRUE(Alarms.Alarm(0)->Active);
    EXPECT_TRUE(Alarms.Alarm(0)->Description.contains(message)) << Alarms.Alarm(0)->Description.toStdString();
    EXPECT_TRUE(Rps->StatusText.contains(message)) << Trail();
    EXPECT_TRUE(Machine().LastErrorText.startsWith(QStringLiteral("Protocol Error: ") + message)) << Trail();
}

// A pending change downloaded under the database-state item's lock: read, lock, write, update and
// unlock, CRC read, then a data poll.
TEST_F(MiniEndToEnd, APendingChangeIsDownloadedUnderTheDatabaseLock)
{
    Rps->EnableComms();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();
    auto& boost = static_cast<TEditableMibObject&>(*Rps->Element().Editable);
    boost.BeginEdit();
    boost.SetNewIntegerValue(5530);
    Device->Log.clear();
    Rps->SendPendingChanges();
    // Done when the data poll after the download has read the load.
    ASSERT_TRUE(WaitForIdleAnd([&] {
        return !Rps->IsSendingPendingChanges()
               && Device->Log.mid(Device->Log.indexOf("Update")).contains(QStringLiteral("Read %1").arg(kMiniLoadId));
    })) << Trail();
    EXPECT_EQ(boost.GetState(), TEditableItemState::pcsNormal) << Trail();
    EXPECT_EQ(Device->Data(kMiniVoltagesId), Word(5310) + Word(5530));
    const QStringList steps = Device->Log.filter(QRegularExpression(QStringLiteral("^(Read 16397|Open|Write 16397|Update|Close|Read 16394)$")));
    // The item layer reads the data item again inside the lock before writing a part of it.
    EXPECT_EQ(steps.mid(steps.indexOf("Read 16397"), 7),
              (QStringList{"Read 16397", "Open", "Read 16397", "Write 16397", "Update", "Close", "Read 16394"}))
        << Trail();
}

}  // namespace
}  // namespace ovd::test
