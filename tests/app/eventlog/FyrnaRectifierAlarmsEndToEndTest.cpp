// A release-3 Fyrna with three rectifiers per unit and the packed alarm interface (real-time 106)
// polled against the device simulator, with the real global alarm list and an upgraded copy of the
// installed database: a rectifier alarm on the controller becomes a listed, logged rectifier alarm
// named by its position and clears; with both rectifier summaries disabled a new one is listed
// masked without a row; a long packed table is read across its objects in one session.
//
// The older interface is left to the unit tests: in the project's interface files items of one name
// share their object id, so a request asks for only one of the urgent and non-urgent enables of a
// kind, and tables have a single index, so release 2's two-index cells cannot be told apart.

#include "db/facade/EventLogFixture.h"
#include "devices/fyrna/FyrnaWorld.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "devices/fyrna/FyrnaAlarmStateElement.h"

namespace ovd::test {
namespace {

class FyrnaRectifierAlarmsEndToEnd : public FyrnaWorldOn<EventLogTest> {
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
    static QByteArray Byte(int value) { return QByteArray(1, static_cast<char>(value)); }
    static QByteArray Entry(int rectifier, int alarmBits)
    {
        return Byte(rectifier - 1) + Byte(alarmBits >> 8) + Byte(alarmBits & 0xFF);
    }
    // A packed table object as the controller sends it: its entries, then zeros to its full size.
    static QByteArray Table(const QByteArray& entries) { return entries.leftJustified(135, '\0', true); }
    // The one alarm kind urgent; the rectifier summaries enabled or both disabled, in the
    // configuration database and in the packed configuration bits (4 system alarms before them:
    // the non-urgent summary is bit 8, the kind's urgent enable bit 9).
    void Configure(bool summariesEnabled)
    {
        const int summary = summariesEnabled ? 20 : 21;
        Device->SetData(kFyrnaUrgentRectifierConfigId, Byte(summary) + Byte(20));
        Device->SetData(kFyrnaNonUrgentRectifierConfigId, Byte(summary) + Byte(21));
        Device->SetData(kFyrnaAlarmConfigurationBitsId, Byte(summariesEnabled ? 0x03 : 0x02) + Byte(0));
    }
    void NewConfigurationCrc() { Device->SetData(kFyrnaCrcId, BigEndian32(0x1234 + ++CrcChanges)); }
    // The controller reports alarm 1 on that rectifier, or none.
    void SetAlarmed(std::optional<int> rectifier)
    {
        Device->SetData(kFyrnaRectifierTableIds[0], Table(rectifier ? Entry(*rectifier, 1) : QByteArray()));
    }
    TRectifierAlarm* Alarm(int rectifier) { return Listed(Id).GetRpsAlarmList()->FindRectifierAlarm(1, rectifier); }
    bool Active(int rectifier) { return Alarm(rectifier) && Alarm(rectifier)->IsActive(); }
    // Configuration 150 with that many rectifiers per unit.
    int EnableDevice(int perUnit)
    {
        CreateDevice(150, 106);
        Device->SetData(kFyrnaRectifiersPerUnitId, Byte(perUnit));
        Configure(true);
        Id = EnableRegisteredDevice();
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Fyrna')").arg(Id)});
        return Id;
    }
    QStringList RectifierAlarmRows()
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT r.StateID, r.PriorityID, r.AlarmNumber, r.ThePosition, r.Description FROM EventLog e "
                                   "JOIN RectifierAlarm r ON r.EventID = e.EventID WHERE e.RpsID = %1 ORDER BY e.EventID")
                        .arg(Id));
    }

    int CrcChanges = 0;
    int Id = 0;
};

TEST_F(FyrnaRectifierAlarmsEndToEnd, ARectifierAlarmIsRaisedByPositionClearedAndListedMaskedWithoutSummaries)
{
    EnableDevice(3);
    ASSERT_NE(Listed(Id).AlarmState, nullptr);

    SetAlarmed(8);
    ASSERT_TRUE(PollAlarmsUntil(Id, [&] { return Active(8); })) << Trail(Id);
    TRectifierAlarm* alarm = Alarm(8);
    EXPECT_EQ(alarm->Position(), QStringLiteral("03:2"));
    EXPECT_EQ(alarm->DeviceDescription(), QStringLiteral("Fail"));
    EXPECT_TRUE(alarm->IsUrgent());
    EXPECT_FALSE(alarm->Masked());
    EXPECT_TRUE(GetGlobalAlarmList().Contains(*alarm));

    SetAlarmed(std::nullopt);
    ASSERT_TRUE(PollAlarmsUntil(Id, [&] { return !Active(8); })) << Trail(Id);

    // Both rectifier summaries disabled: a new alarm is listed masked, without a row.
    Configure(false);
    NewConfigurationCrc();
    SetAlarmed(5);
    ASSERT_TRUE(PollAlarmsUntil(Id, [&] { return Active(5); })) << Trail(Id);
    EXPECT_TRUE(Alarm(5)->Masked());
    EXPECT_EQ(Alarm(5)->Position(), QStringLiteral("02:2"));

    const int urgent = PriorityIdOf(asUrgent);
    EXPECT_EQ(RectifierAlarmRows(), (QStringList{QStringLiteral("1|%1|1|03:2|Fail").arg(urgent),
                                                 QStringLiteral("2|%1|1|03:2|Fail").arg(urgent)}));
}

TEST_F(FyrnaRectifierAlarmsEndToEnd, APackedTableOfFiftyEntriesIsReadAcrossItsObjectsInOneSession)
{
    EnableDevice(1);
    QByteArray entries;
    for (int r = 1; r <= 50; ++r)
        entries += Entry(r, 1);
    Device->SetData(kFyrnaRectifierTableIds[0], entries.left(135));
    Device->SetData(kFyrnaRectifierTableIds[1], Table(entries.mid(135)));
    Device->Log.clear();
    ASSERT_TRUE(PollAlarmsUntil(Id, [&] { return Active(50); })) << Trail(Id);
    for (int r = 1; r <= 50; ++r)
        EXPECT_TRUE(Active(r)) << r;
    // The continuation within the session that read the first object.
    const QStringList log = Device->Log;
    const qsizetype first = log.lastIndexOf(QStringLiteral("Read %1").arg(kFyrnaRectifierTableIds[0]));
    const qsizetype second = log.lastIndexOf(QStringLiteral("Read %1").arg(kFyrnaRectifierTableIds[1]));
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    EXPECT_FALSE(log.mid(first, second - first).contains(QStringLiteral("Close")));
}

}  // namespace
}  // namespace ovd::test
