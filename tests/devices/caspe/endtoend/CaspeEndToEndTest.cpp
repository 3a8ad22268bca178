// A Caspe of the program's own class in an RPS list, enabled, polled and registered against the
// device simulator over loopback TCP through the real comm manager and polling engine, with the
// program's global alarm list and its registration, alarms, data-log rows and rectifier events in an
// embedded database. The comm manager runs on live Qt timers; the polling engine's timers belong to
// the test, and every wait is bounded.

#include "devices/mini/MiniModelEndToEnd.h"

#include "devices/caspe/CaspeAlarmElement.h"
#include "devices/caspe/CaspeElements.h"
#include "devices/caspe/CaspeModel.h"
#include "devices/caspe/CaspeRps.h"
#include "devices/framework/RackImages.h"
#include "simulator/CaspeDevice.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class CaspeEndToEnd : public MiniModelEndToEnd<TCaspe> {
protected:
    CaspeEndToEnd() : MiniModelEndToEnd(BuiltFixturesPath("interfaces/"), true) {}

    void SetUp() override
    {
        MiniModelEndToEnd::SetUp();
        UseAlarmList();
        Install(BuiltFixturesPath("interfaces/"), {"Caspe-MIB-6.bin"});
        RegisterCaspeModel();
    }

    // The simulated Caspe and a listed device polling it, registered.
    TCaspe& StartCaspe()
    {
        TCaspe& rps = AddModel(TMonitorType::Caspe, 6, FillCaspeDevice, "Caspe");
        rps.EnableComms();
        EXPECT_TRUE(WaitForIdleAnd(rps, [&] { return rps.Registered; })) << Trail(rps);
        return rps;
    }
    // Values set at the device, with a new configuration CRC so that the next poll reads the
    // configuration again.
    void ChangeConfiguration(const QStringList& lines)
    {
        for (const QString& line : lines)
            SetCaspeItem(*Device, *Spec, line);
        SetCaspeItem(*Device, *Spec, QStringLiteral("ccc-Configuration-CRC %1").arg(++FCrc));
    }
    QStringList AlarmTimes(int rpsId, int alarmNumber)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT e.theTimeStamp FROM EventLog e JOIN SystemAlarm s ON s.EventID = e.EventID "
                                   "WHERE e.RpsID = %1 AND s.AlarmNumber = %2 ORDER BY e.EventID")
                        .arg(rpsId)
                        .arg(alarmNumber));
    }
    static TSystemAlarm* Alarm(TCaspe& rps, int id) { return rps.AlarmElement->OwnAlarms->FindSystemAlarm(id); }

private:
    int FCrc = 4661;
};

TEST_F(CaspeEndToEnd, RegistersWithItsAlarmsAndADataLogRowForEachPoll)
{
    TCaspe& rps = StartCaspe();
    EXPECT_EQ(GetRegisteredSerialStore().GetLastRegisteredSerialNumber(rps.RpsId), kCaspeSerial);
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT ACVoltage, BusVoltage, LoadCurrent, BatteryCurrent, BatteryTemperature, "
                                  "CapacityRemaining, AhDischarged, AuxTemp FROM DataLog WHERE RpsID = %1")
                       .arg(rps.RpsId)),
              QStringList{"230|53.5|20|-2|25|nan|3|21"});
    EXPECT_FALSE(rps.System->IsBatteryString());
    EXPECT_TRUE(rps.ACMetering->IsFitted());
    EXPECT_EQ(rps.Batteries->NumberOfTrays->GetIntegerValue(), 2);
    // Wider integers travel most significant byte first.
    EXPECT_EQ(rps.Batteries->ReserveTime->GetIntegerValue(), 240);
    // The layout record arrives whole, zero bytes and all.
    EXPECT_TRUE(IsValidRackRecord(rps.System->HostData->GetRawValue().value_or(QByteArray())));
    EXPECT_EQ(rps.Monitor->Rectifiers->GetRectifier(3).OutputCurrent->GetRealValue(), 12.0f);
    EXPECT_FALSE(rps.Monitor->Rectifiers->GetRectifier(4).OutputCurrentPolled);

    // Alarm 7 (mapping 53) urgent, alarm 12 (52) and input 2 (54) not, raised at the registration
    // time, in the global list and the event log.
    TSystemAlarm* urgent = Alarm(rps, 7);
    ASSERT_NE(urgent, nullptr);
    EXPECT_TRUE(urgent->IsUrgent() && urgent->IsActive());
    EXPECT_EQ(urgent->ActivationTime(), rps.RegisteredTime);
    EXPECT_TRUE(GloballyListed(urgent));
    ASSERT_NE(Alarm(rps, 12), nullptr);
    EXPECT_FALSE(Alarm(rps, 12)->IsUrgent());
    ASSERT_NE(Alarm(rps, 102), nullptr);
    EXPECT_EQ(Alarm(rps, 102)->DeviceDescription(), "Input-2");
    EXPECT_TRUE(rps.AlarmElement->HasMonitorAlarms());
    const QStringList registered = AlarmRows(rps.RpsId);
    ASSERT_EQ(registered.size(), 3) << registered.join(", ").toStdString();
    EXPECT_TRUE(registered[0].startsWith("1|") && registered[0].endsWith("|7|Low Load")) << registered[0].toStdString();

    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(DataLogRows(rps.RpsId), 2);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(DataLogRows(rps.RpsId), 3);
    EXPECT_EQ(AlarmRows(rps.RpsId).size(), 3);
}

TEST_F(CaspeEndToEnd, AConfigurationPollReplacesARegradedAlarmAndRenamesAnInputsAlarm)
{
    TCaspe& rps = StartCaspe();
    TSystemAlarm* input = Alarm(rps, 102);
    ASSERT_NE(input, nullptr);
    const QStringList before = AlarmRows(rps.RpsId);

    ChangeConfiguration({QStringLiteral("cat-LED-Mapping 12 55"), QStringLiteral("cdi-Alpha-Label 2 Door")});
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    TSystemAlarm* regraded = Alarm(rps, 12);
    ASSERT_NE(regraded, nullptr);
    EXPECT_TRUE(regraded->IsUrgent() && regraded->IsActive());
    // The old alarm's clearing and the new one's raising share the poll's time stamp.
    const QStringList times = AlarmTimes(rps.RpsId, 12);
    ASSERT_EQ(times.size(), 3) << times.join(", ").toStdString();
    EXPECT_EQ(times[1], times[2]);
    const QStringList after = AlarmRows(rps.RpsId).mid(before.size());
    ASSERT_EQ(after.size(), 2) << after.join(", ").toStdString();
    const QString alarm12 = "|12|" + regraded->DeviceDescription();
    EXPECT_TRUE(after[0].startsWith("2|") && after[0].endsWith(alarm12)) << after[0].toStdString();
    EXPECT_TRUE(after[1].startsWith("1|") && after[1].endsWith(alarm12)) << after[1].toStdString();

    // The input's alarm stays, renamed with a note.
    ASSERT_EQ(Alarm(rps, 102), input);
    EXPECT_EQ(input->DeviceDescription(), "Door");
    EXPECT_TRUE(input->Note().startsWith("* Alarm name changed from :Input-2\r\n")) << input->Note().toStdString();
}

TEST_F(CaspeEndToEnd, ARectifierShutDownAndRunAgainIsLogged)
{
    TCaspe& rps = StartCaspe();
    SetCaspeItem(*Device, *Spec, QStringLiteral("rrectct-Shutdown 3 1"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    SetCaspeItem(*Device, *Spec, QStringLiteral("rrectct-Shutdown 3 0"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT c.StateID, c.Description FROM ControlFunction c JOIN EventLog e ON "
                                  "e.EventID = c.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                       .arg(rps.RpsId)),
              (QStringList{"14|Rectifer 3 Shutdown", "13|Rectifer 3 Restart"}))
        << Trail(rps);
}

}  // namespace
}  // namespace ovd::test
