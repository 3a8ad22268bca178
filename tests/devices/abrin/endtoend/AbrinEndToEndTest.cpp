// Abrins of the program's own class in an RPS list, enabled, polled and registered against the
// device simulator over loopback TCP through the real comm manager and polling engine, with the
// real alarm list and their registration, alarms, events and data-log rows in an embedded
// database. The comm manager runs on live Qt timers; the polling engine's timers belong to the
// test, and every wait is bounded.

#include "devices/mini/MiniModelEndToEnd.h"

#include "alarms/Alarm.h"
#include "devices/abrin/AbrinAlarmElement.h"
#include "devices/abrin/AbrinControlElements.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinModel.h"
#include "devices/abrin/AbrinRps.h"
#include "simulator/AbrinDevice.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class AbrinEndToEnd : public MiniModelEndToEnd<TAbrin>, public testing::WithParamInterface<int> {
protected:
    AbrinEndToEnd() : MiniModelEndToEnd(BuiltFixturesPath("interfaces/"), true) {}

    void SetUp() override
    {
        MiniModelEndToEnd::SetUp();
        Install(BuiltFixturesPath("interfaces/"), {"Abrin-MIB-6.bin", "Abrin-MIB-7.bin"});
        RegisterAbrinModel();
    }

    // The simulated Abrin of that interface version, and a listed device polling it.
    TAbrin& AddAbrin(int version) { return AddModel(TMonitorType::Abrin, version, FillAbrinDevice, "Abrin"); }
    // Enabled and registered; false (with a trail) when it is not.
    ::testing::AssertionResult Register(TAbrin& rps)
    {
        rps.EnableComms();
        if (WaitForIdleAnd(rps, [&] { return rps.Registered; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << Trail(rps);
    }
    void Set(const QString& line) { SetAbrinItem(*Device, *Spec, line); }
    // The device reports a changed configuration, so that the next poll reads it again.
    void ChangeConfiguration()
    {
        static int crc = 5000;
        Set(QStringLiteral("ccc-Configuration-CRC %1").arg(++crc));
    }
    int Count(const QString& query)
    {
        WaitForWriter();
        return Rows(query).value(0).toInt();
    }
    QStringList ControlRows(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT c.StateID, c.Description FROM ControlFunction c JOIN EventLog e ON "
                                   "e.EventID = c.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                        .arg(rpsId));
    }
    static TSystemAlarm* Alarm(TAbrin& rps, int id) { return rps.AlarmElement->OwnAlarms->FindSystemAlarm(id); }
};

TEST_P(AbrinEndToEnd, PollsAndRegistersWithAnUrgentAlarmAndADataLogRowForEachPoll)
{
    TAbrin& rps = AddAbrin(GetParam());
    Set(QStringLiteral("rsysa-Active 3 1"));
    Set(QStringLiteral("cat-LED-Mapping 3 51"));
    ASSERT_TRUE(Register(rps));
    EXPECT_EQ(rps.Identity->Version, GetParam());
    EXPECT_EQ(GetRegisteredSerialStore().GetLastRegisteredSerialNumber(rps.RpsId), kAbrinSerial);
    EXPECT_EQ(rps.KeypadAccess->AccessLevels.size(), GetParam() == 6 ? 13 : 12);
    // The row of the registration: no AC metering, no capacity (stored as NaN).
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT ACVoltage, BusVoltage, LoadCurrent, BatteryCurrent, BatteryTemperature, "
                                  "CapacityRemaining, AhDischarged, AuxTemp FROM DataLog WHERE RpsID = %1")
                       .arg(rps.RpsId)),
              QStringList{"nan|53.5|20|-2|25|nan|3|21"});

    TSystemAlarm* alarm = Alarm(rps, 3);
    ASSERT_NE(alarm, nullptr);
    EXPECT_TRUE(alarm->IsActive() && alarm->IsUrgent());
    EXPECT_EQ(alarm->ActivationTime(), rps.RegisteredTime);
    EXPECT_TRUE(GloballyListed(alarm));
    EXPECT_EQ(AlarmRows(rps.RpsId).size(), 1);
    EXPECT_TRUE(AlarmRows(rps.RpsId).value(0).endsWith(QStringLiteral("|3|High Float"))) << AlarmRows(rps.RpsId).join(';').toStdString();
    EXPECT_EQ(rps.Rectifiers->GetRectifier(2).OutputCurrent->GetRealValue(), 12.5f);

    Set(QStringLiteral("rana-Bus-Voltage 52.5"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(DataLogRows(rps.RpsId), 2);
    EXPECT_EQ(rps.Voltages->BusVoltage->GetRealValue(), 52.5f);
}

INSTANTIATE_TEST_SUITE_P(Versions, AbrinEndToEnd, testing::Values(6, 7));

using AbrinAlarmsEndToEnd = AbrinEndToEnd;

TEST_F(AbrinAlarmsEndToEnd, AChangedMappingOrLabelReplacesTheAlarmAtTheNextConfigurationPoll)
{
    TAbrin& rps = AddAbrin(7);
    Set(QStringLiteral("rsysa-Active 7 1"));
    Set(QStringLiteral("rd-Digital-Input-State 2 1"));
    Set(QStringLiteral("cdi-LED-Mapping 2 51"));
    Set(QStringLiteral("cdi-Alpha-Label 2 Door"));
    ASSERT_TRUE(Register(rps));
    ASSERT_NE(Alarm(rps, 7), nullptr);
    EXPECT_FALSE(Alarm(rps, 7)->IsUrgent());
    ASSERT_NE(Alarm(rps, 29), nullptr);
    EXPECT_EQ(Alarm(rps, 29)->DeviceDescription(), "Door");

    Set(QStringLiteral("cat-LED-Mapping 7 51"));
    Set(QStringLiteral("cdi-Alpha-Label 2 Gate"));
    ChangeConfiguration();
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_NE(Alarm(rps, 7), nullptr);
    EXPECT_TRUE(Alarm(rps, 7)->IsActive() && Alarm(rps, 7)->IsUrgent());
    ASSERT_NE(Alarm(rps, 29), nullptr);
    EXPECT_TRUE(Alarm(rps, 29)->IsActive());
    EXPECT_EQ(Alarm(rps, 29)->DeviceDescription(), "Gate");
    EXPECT_TRUE(GloballyListed(Alarm(rps, 7)) && GloballyListed(Alarm(rps, 29)));
    // Each raised, then cleared and raised again under its new mapping or label.
    const QStringList rows = AlarmRows(rps.RpsId);
    // (An input's alarm writes two rows each time: the full text, then the device's.)
    EXPECT_EQ(rows.size(), 9) << rows.join(';').toStdString();
    EXPECT_EQ(rows.filter(QStringLiteral("|7|Load Fuse Fail")),
              (QStringList{"1|5|7|Load Fuse Fail", "2|5|7|Load Fuse Fail", "1|3|7|Load Fuse Fail"}));
    EXPECT_EQ(rows.filter(QStringLiteral("|29|Gate")).size(), 2);
}

TEST_F(AbrinAlarmsEndToEnd, RectifierAndProcessCommandsAndARestartAreLogged)
{
    TAbrin& rps = AddAbrin(7);
    ASSERT_TRUE(Register(rps));
    TAbrinRectifier& rectifier = rps.Rectifiers->GetRectifier(2);
    const int shutdownId = Spec->GetColumnSpec(QStringLiteral("rrectc-Shutdown")).DataId;

    ASSERT_TRUE(rectifier.Shutdown());
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return rectifier.Command == TMiniRectifierCommand::None; })) << Trail(rps);
    EXPECT_EQ(Device->Cell(shutdownId, 2), QByteArray(1, '\xFF'));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(rectifier.Restart());
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return rectifier.Command == TMiniRectifierCommand::None; })) << Trail(rps);
    EXPECT_EQ(Device->Cell(shutdownId, 2), QByteArray(1, '\0'));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);

    rps.ManualEqualise->Start();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.ManualEqualise->StartPending; })) << Trail(rps);
    EXPECT_EQ(rps.GetManualEqualiseState(), apsActive);
    rps.ManualEqualise->Stop();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.ManualEqualise->StopPending; })) << Trail(rps);
    rps.FastCharge->Stop();
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] { return !rps.FastCharge->StopPending; })) << Trail(rps);
    EXPECT_EQ(rps.GetFastChargeState(), apsEnabled);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(ControlRows(rps.RpsId),
              (QStringList{"14|Rectifer 2 Shutdown", "13|Rectifer 2 Restart", "1|Manual Equalise", "2|Manual Equalise",
                           "2|Fast Charge"}));

    const QString resets = QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE RpsID = %1 AND EventTypeID = 11").arg(rps.RpsId);
    EXPECT_EQ(Count(resets), 0);
    Set(QStringLiteral("rsv-Seconds-On 30"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(Count(resets), 1);
    EXPECT_EQ(DataLogRows(rps.RpsId), 6);
}

}  // namespace
}  // namespace ovd::test
