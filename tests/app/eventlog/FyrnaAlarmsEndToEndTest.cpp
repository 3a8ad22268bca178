// A release-3 Fyrna polled against the device simulator, with real-time interface 39 (one state
// object per alarm) and 106 (bit fields), the real global alarm list and an upgraded copy of the
// installed database: the controller's system alarms become listed, logged alarm objects, keep their
// identity through a new name, are cleared and raised again when their urgency changes, and clear.

#include "db/facade/EventLogFixture.h"
#include "devices/fyrna/FyrnaWorld.h"

#include "alarms/AlarmList.h"
#include "core/AppConfig.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaAlarmStateElement.h"

namespace ovd::test {
namespace {

constexpr int kSystemAlarms = 4;

class FyrnaAlarmsEndToEnd : public FyrnaWorldOn<EventLogTest>, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        FyrnaWorldOn::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
    }
    void TearDown() override
    {
        FyrnaWorldOn::TearDown();
        FreeGlobalAlarmList();
    }
    bool Packed() const { return GetParam() > 105; }
    static QByteArray Byte(int value) { return QByteArray(1, static_cast<char>(value)); }
    // Bits as the controller sends them: bit k of the value is bit k of the last byte onwards.
    static QByteArray Bits(const QList<int>& set)
    {
        QByteArray bytes(2, '\0');
        for (int k : set)
            bytes[1 - k / 8] = static_cast<char>(bytes[1 - k / 8] | (1 << (k % 8)));
        return bytes;
    }
    // Alarm n enabled on the controller with its name and urgency, in both interfaces' forms.
    void Configure(int n, const char* name, bool urgent)
    {
        Device->SetCell(kFyrnaSystemAlarmStatusId, n, Byte(20));
        Device->SetCell(kFyrnaSystemAlarmLabelId, n, FyrnaText(name));
        Device->SetCell(kFyrnaSystemAlarmUrgencyId, n, Byte(urgent ? 210 : 211));
        Urgent[n] = urgent;
        QList<int> bits;
        for (const auto& [alarm, isUrgent] : Urgent)
            bits << (isUrgent ? alarm - 1 : kSystemAlarms + alarm - 1);
        Device->SetData(kFyrnaAlarmConfigurationBitsId, Bits(bits));
    }
    // The controller reports alarm n active (or nothing) with a new latest event.
    void SetActive(std::optional<int> n)
    {
        ++LatestEvent;
        if (Packed()) {
            Device->SetData(kFyrnaSystemAlarmBitsId, n ? Bits({*n - 1}) : Bits({}));
            return;
        }
        for (int i = 1; i <= kSystemAlarms; ++i)
            Device->SetCell(kFyrnaSystemAlarmStateId, i, Byte(n && *n == i ? 2 : 0));
        Device->SetData(kFyrnaAlarmSummariesId, n ? Byte(Urgent[*n] ? 2 : 1) + Byte(Urgent[*n] ? 1 : 2) : Byte(1) + Byte(1));
        Device->SetData(kFyrnaLatestEventId, BigEndian32(LatestEvent));
    }
    void NewConfigurationCrc() { Device->SetData(kFyrnaCrcId, BigEndian32(0x1234 + ++CrcChanges)); }
    TRpsAlarmList& Alarms() { return *Listed(Id).GetRpsAlarmList(); }
    TSystemAlarm* Alarm(int n) { return Alarms().FindSystemAlarm(n); }
    // State, priority, alarm number, group and text of the device's system alarm rows.
    QStringList SystemAlarmRows()
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT s.StateID, s.PriorityID, s.AlarmNumber, e.GroupId, s.Description FROM EventLog e "
                                   "JOIN SystemAlarm s ON s.EventID = e.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                        .arg(Id));
    }

    std::map<int, bool> Urgent;
    quint32 LatestEvent = 0;
    int CrcChanges = 0;
    int Id = 0;
};

TEST_P(FyrnaAlarmsEndToEnd, SystemAlarmsAreRaisedRenamedReraisedAndClearedWithTheirRows)
{
    CreateDevice(150, GetParam());
    Configure(1, "Mains Fail", true);
    Configure(2, "Door", false);
    Id = AddFyrna().RpsId;
    RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Fyrna')").arg(Id)});
    ASSERT_TRUE(Connect(Listed(Id)));
    Listed(Id).EnableComms();
    ASSERT_TRUE(WaitForIdle(Id, [](TFyrna& rps) { return rps.Registered; })) << Trail(Id);
    ASSERT_NE(Listed(Id).AlarmState, nullptr);

    // Raised: listed, logged, and a data poll follows.
    SetActive(1);
    Device->Log.clear();
    ASSERT_TRUE(PollAlarmsUntil(Id, [&] { return Alarm(1) != nullptr; })) << Trail(Id);
    TSystemAlarm* alarm = Alarm(1);
    EXPECT_TRUE(alarm->IsActive());
    EXPECT_TRUE(alarm->IsUrgent());
    EXPECT_EQ(alarm->GetDescription(), QStringLiteral("Mains Fail"));
    EXPECT_TRUE(GetGlobalAlarmList().Contains(*alarm));
    EXPECT_EQ(Alarm(2), nullptr);
    EXPECT_TRUE(WaitForIdle(Id, [&](TFyrna&) { return Device->Log.contains(QStringLiteral("Read 16484")); })) << Trail(Id);

    // Renamed with a new configuration: the name comes from the alarm session's own read, before
    // the configuration poll that the new CRC asks for.
    Device->SetCell(kFyrnaSystemAlarmLabelId, 1, FyrnaText("Mains Lost"));
    NewConfigurationCrc();
    SetActive(1);
    bool fromSnapshot = false;
    ASSERT_TRUE(PollAlarmsUntil(Id, [&] {
        const bool renamed = alarm->GetDescription() == QLatin1String("Mains Lost");
        if (renamed && !fromSnapshot)
            fromSnapshot = Listed(Id).AlarmState->ConfigView().IsSnapshot();
        return renamed;
    })) << Trail(Id);
    EXPECT_EQ(Alarm(1), alarm);
    EXPECT_TRUE(alarm->IsActive());
    EXPECT_TRUE(alarm->Note().startsWith(QStringLiteral("* Alarm name changed from :Mains Fail\r\n"))) << alarm->Note().toStdString();
    EXPECT_TRUE(fromSnapshot);

    // Made non-urgent: cleared with its note and raised again in one batch.
    Configure(1, "Mains Lost", false);
    NewConfigurationCrc();
    SetActive(1);
    ASSERT_TRUE(PollAlarmsUntil(Id, [&] { return Alarm(1) && !Alarm(1)->IsUrgent(); })) << Trail(Id);
    alarm = Alarm(1);
    EXPECT_TRUE(alarm->IsActive());
    EXPECT_EQ(alarm->GetDescription(), QStringLiteral("Mains Lost"));

    // Cleared on the controller.
    SetActive(std::nullopt);
    // A non-urgent alarm is not kept for acknowledgement.
    ASSERT_TRUE(PollAlarmsUntil(Id, [&] { return Alarm(1) == nullptr; })) << Trail(Id);

    const int urgent = PriorityIdOf(asUrgent);
    const int nonUrgent = PriorityIdOf(asNonUrgent);
    EXPECT_EQ(SystemAlarmRows(), (QStringList{QStringLiteral("1|%1|1|0|Mains Fail").arg(urgent),
                                              QStringLiteral("2|%1|1|0|Mains Lost").arg(urgent),
                                              QStringLiteral("1|%1|1|0|Mains Lost").arg(nonUrgent),
                                              QStringLiteral("2|%1|1|0|Mains Lost").arg(nonUrgent)}));
}

TEST_P(FyrnaAlarmsEndToEnd, ADroppedLinePastTheThresholdRaisesTheCommsLostAlarm)
{
    ASSERT_EQ(GetAppConfig().GetCommsLostAlarmThreshold(), 1);
    CreateDevice(150, GetParam());
    Id = EnableRegisteredDevice();
    EXPECT_EQ(Alarm(0), nullptr);
    Device->DropNextRequest();
    Listed(Id).PollAlarmsNow();
    ASSERT_TRUE(WaitForIdle(Id, [&](TFyrna&) { return Alarm(0) != nullptr; })) << Trail(Id);
    EXPECT_TRUE(Alarm(0)->IsActive());
    EXPECT_TRUE(Alarm(0)->GetDescription().startsWith("Remote Communications Lost - "));
    // Never counted as an alarm of the device.
    EXPECT_FALSE(Listed(Id).AlarmState->HasActiveAlarms(TFyrnaAlarmClass::Any));
}

INSTANTIATE_TEST_SUITE_P(RealTime, FyrnaAlarmsEndToEnd, ::testing::Values(39, 106),
                         [](const ::testing::TestParamInfo<int>& info) { return "Rtdb" + std::to_string(info.param); });

}  // namespace
}  // namespace ovd::test
