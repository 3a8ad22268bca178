// A Belko's alarm tables and channels polled end to end against the device simulator, with the
// program's alarm list and the event log in an embedded database: alarms raised, replaced and
// renamed as the device changes, a slave's entries polled once it is present, and a Pontal stand-in
// that the device joins and that hands back a relay command.

#include "BelkoEndToEnd.h"

#include "../BelkoPontalStandIn.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/AppConfig.h"
#include "core/FileSave.h"
#include "devices/belko/BelkoAlarmElement.h"
#include "devices/belko/BelkoChannels.h"
#include "devices/mini/MiniPontalPendingChangeElement.h"
#include "mib/EditableMibObject.h"
#include "mib/readers/BinMibSpecWriter.h"
#include "mib/readers/MibSpecSource.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class BelkoAlarmsEndToEnd : public BelkoEndToEnd {
protected:
    BelkoAlarmsEndToEnd() : BelkoEndToEnd(true) {}

    void SetUp() override
    {
        BelkoEndToEnd::SetUp();
        UseAlarmList();
    }
    void TearDown() override
    {
        Pontal.Device.AlarmList->Clear();
        BelkoEndToEnd::TearDown();
    }

    // The simulated Belko at interface version 6 with those values, and a listed device polling
    // it, registered.
    TBelko& StartBelko(const QStringList& lines = {})
    {
        TBelko& rps = AddBelko(6);
        for (const QString& line : lines)
            SetBelkoItem(*Device, *Spec, line);
        rps.EnableComms();
        EXPECT_TRUE(WaitForIdleAnd(rps, [&] { return rps.Registered; })) << Trail(rps);
        return rps;
    }
    // Values set at the device, with a new configuration CRC so that the next poll reads the
    // configuration again.
    void ChangeConfiguration(const QStringList& lines)
    {
        for (const QString& line : lines)
            SetBelkoItem(*Device, *Spec, line);
        SetBelkoItem(*Device, *Spec, QStringLiteral("ccc-Configuration-CRC %1").arg(++FCrc));
    }
    static TSystemAlarm* Alarm(TBelko& rps, int id) { return rps.AlarmElement->OwnAlarms->FindSystemAlarm(id); }
    static bool Polled(TBelko& rps, std::uint8_t kind, const TMibObject* obj)
    {
        int index = -1;
        return obj && rps.PollingManager->PollList(kind)->FindMibObject(*obj, index);
    }

    // Its device one the event log knows.
    TBelkoPontalStandIn Pontal{105};

private:
    int FCrc = 4660;
};

TEST_F(BelkoAlarmsEndToEnd, ASystemAlarmIsRaisedAndReplacedWhenItsMappingChanges)
{
    TBelko& rps = StartBelko();
    EXPECT_EQ(Alarm(rps, 10), nullptr);
    EXPECT_TRUE(AlarmRows(rps.RpsId).isEmpty());

    SetBelkoItem(*Device, *Spec, QStringLiteral("rat-Active 10 1"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    TSystemAlarm* urgent = Alarm(rps, 10);
    ASSERT_NE(urgent, nullptr);
    EXPECT_TRUE(urgent->IsUrgent() && urgent->IsActive());
    EXPECT_TRUE(GloballyListed(urgent));
    EXPECT_TRUE(rps.AlarmElement->IsMainsFail());
    const QStringList raised = AlarmRows(rps.RpsId);
    ASSERT_EQ(raised.size(), 1);
    EXPECT_TRUE(raised[0].startsWith("1|") && raised[0].endsWith("|10|System, Mains Fail")) << raised[0].toStdString();

    ChangeConfiguration({QStringLiteral("cat-LED-Mapping 10 54")});
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    TSystemAlarm* replaced = Alarm(rps, 10);
    ASSERT_NE(replaced, nullptr);
    EXPECT_FALSE(replaced->IsUrgent());
    EXPECT_TRUE(replaced->IsActive());
    const QStringList rows = AlarmRows(rps.RpsId);
    ASSERT_EQ(rows.size(), 3) << rows.join(", ").toStdString();
    EXPECT_TRUE(rows[1].startsWith("2|") && rows[1].endsWith("|10|System, Mains Fail")) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith("1|") && rows[2].endsWith("|10|System, Mains Fail")) << rows[2].toStdString();
    EXPECT_NE(rows[1].section('|', 1, 1), rows[2].section('|', 1, 1));
}

TEST_F(BelkoAlarmsEndToEnd, ASlaveReportedPresentBringsItsEntriesIntoThePolls)
{
    TBelko& rps = StartBelko({QStringLiteral("cas2t-LED-Mapping 4 51"), QStringLiteral("ras2t-Active 4 1")});
    const TBelkoAlarmState& entry = rps.AlarmElement->GetTableState(btSlave2, 3);
    const TMibObject* input = rps.ChannelCollection->GetIntDigitalInput(6).StateObject;
    EXPECT_FALSE(Polled(rps, kPollConfig2, entry.LedMapping));
    EXPECT_FALSE(Polled(rps, kPollRealTime2, entry.Active));
    EXPECT_FALSE(Polled(rps, kPollRealTime2, input));
    EXPECT_EQ(Alarm(rps, 3004), nullptr);

    ChangeConfiguration({QStringLiteral("ci-Slave-2-Present 20")});
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_TRUE(Polled(rps, kPollConfig2, entry.LedMapping));
    EXPECT_TRUE(Polled(rps, kPollRealTime2, entry.Active));
    EXPECT_TRUE(Polled(rps, kPollRealTime2, input));
    ChangeConfiguration({});
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_NE(Alarm(rps, 3004), nullptr);
    EXPECT_TRUE(Alarm(rps, 3004)->IsUrgent());
    EXPECT_EQ(Alarm(rps, 3004)->DeviceDescription(), "Slave 2, High Load");
}

TEST_F(BelkoAlarmsEndToEnd, AnExternalInputRenamedAtTheDeviceRenamesItsAlarm)
{
    TBelko& rps = StartBelko({QStringLiteral("redt-Value 1 30")});
    TSystemAlarm* alarm = Alarm(rps, 5501);
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->DeviceDescription(), "Door-1");
    EXPECT_TRUE(alarm->IsUrgent());

    ChangeConfiguration({QStringLiteral("cdiet-Alpha-Label 1 Hatch")});
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_EQ(Alarm(rps, 5501), alarm);
    EXPECT_EQ(alarm->DeviceDescription(), "Hatch");
    EXPECT_TRUE(alarm->Note().startsWith("* Alarm name changed from :Door-1\r\n")) << alarm->Note().toStdString();
    EXPECT_TRUE(alarm->IsActive());
}

// Joining the Pontal moves the grouped input's alarm there; a relay commanded off on the Pontal is
// written to the device as a relay command and confirmed by the relay state read back.
TEST_F(BelkoAlarmsEndToEnd, APontalTakesTheGroupedAlarmsAndHandsBackARelayCommand)
{
    TBelko& rps = StartBelko({QStringLiteral("cdiet-Group-Tag 1 2"), QStringLiteral("redt-Value 1 30"),
                              QStringLiteral("rrt-Relay-State 2 1"), QStringLiteral("cir-Group-Tag 2 2")});
    ASSERT_NE(Alarm(rps, 5501), nullptr);
    rps.AttachToPontal(&Pontal);
    EXPECT_EQ(Alarm(rps, 5501), nullptr);
    TPontalAlarm* moved = Pontal.Device.AlarmList->FindPontalAlarm(5501, rps.RpsId);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(moved->IsActive());
    EXPECT_EQ(moved->GroupId(), 2);

    TBelkoRelayChannel& relay = rps.ChannelCollection->GetRelay(1);
    ASSERT_TRUE(relay.CanControl());
    auto& state = *static_cast<TEditableMibObject*>(relay.GetValueObject());
    EXPECT_EQ(state.GetIntegerValue(), 30);
    state.BeginEdit();
    state.SetNewIntegerValue(31);
    ASSERT_EQ(Pontal.List.GetCount(), 1);

    // The device takes a command: it switches the relay and reports the command cell idle again.
    const int command = CellId("rrc-Relay-New-State");
    QList<QByteArray> commands;
    Device->OnWritten = [&](int dataId) {
        if (dataId != command || Device->Cell(command, 62) == QByteArray(1, 35))
            return;
        commands << Device->Cell(command, 62);
        SetBelkoItem(*Device, *Spec, QStringLiteral("rrt-Relay-State 2 %1").arg(commands.last() == QByteArray(1, 30)));
        SetBelkoItem(*Device, *Spec, QStringLiteral("rrc-Relay-New-State 62 35"));
    };
    TMibObjectList changes;
    changes.Add(&Pontal.List.GetItem(0));
    rps.AddPendingChanges(changes);
    ASSERT_TRUE(RunUntil([&] { return !rps.PontalPendingChange()->IsWriting(); }, [this] { Timers.Fire(1000); }))
        << Trail(rps);
    EXPECT_EQ(commands, QList<QByteArray>{QByteArray(1, 31)});
    EXPECT_EQ(Device->Cell(CellId("rrt-Relay-State"), 2), QByteArray(1, 0));
    EXPECT_EQ(state.GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(Pontal.List.GetCount(), 0);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(state.GetIntegerValue(), 31);
    rps.DetachFromPontal();
}

// An interface file that gives the system alarms as a single item: the device is not polled
// without them, and its status says why.
TEST_F(BelkoAlarmsEndToEnd, AnAlarmItemThatIsNoTableColumnIsNamedAtRegistration)
{
    QFile source(FixturesPath("interface-sources/Belko-MIB-6.xml"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray xml = source.readAll();
    const QByteArray column = R"(<Command commandId="2232" name="at" table="true"><Data>Alarm</Data></Command>)";
    ASSERT_TRUE(xml.contains(column));
    xml.replace(column, R"(<Command commandId="2232" name="at"><Data>Alarm</Data></Command>)");
    const QString single = GetAppConfig().GetDataPath() + QStringLiteral("single.xml");
    SaveFile(single, xml);
    TMibSpec spec;
    TMibSpecSource::Read(spec, single);
    ASSERT_TRUE(spec.HasMibComponent(QStringLiteral("cat-Alarm")));
    ASSERT_FALSE(spec.HasMibTableColumn(QStringLiteral("cat-Alarm")));
    SaveFile(GetAppConfig().GetDataPath() + QStringLiteral("Belko-MIB-6.bin"), WriteBinMibSpec(spec));

    TBelko& rps = AddBelko(6);
    rps.EnableComms();
    const QString said = QStringLiteral("has \"cat-Alarm\" as a single item, not a table column");
    ASSERT_TRUE(RunUntil([&] { return rps.StatusText.contains(said); })) << "the status naming the item: " << Trail(rps);
    EXPECT_FALSE(rps.Registered);
}

}  // namespace
}  // namespace ovd::test
