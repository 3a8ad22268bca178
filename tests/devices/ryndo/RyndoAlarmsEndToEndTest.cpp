// The alarm elements of the Hesta (severities and urgencies), Kemba, Jarol and Gelvo polled against
// the device simulator over loopback TCP, with the program's global alarm list and its event writers
// on an embedded database: an alarm state set at the device raises an alarm with its description and
// severity and an active event row; held it stays; a new severity replaces it; cleared, it is cleared.

#include "RyndoEndToEndWorld.h"

#include "alarms/AlarmList.h"
#include "models/DeviceDriving.h"
#include "simulator/RyndoAlarms.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

class RyndoAlarmsEndToEnd : public RyndoEndToEnd {
protected:
    void SetUp() override
    {
        RyndoEndToEnd::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
    }
    void TearDown() override
    {
        for (int i = 0; i < GetRpsList().GetCount(); ++i)
            GetRpsList().GetRps(i)->DisableComms();
        ResetRpsList();
        FreeGlobalAlarmList();
        RyndoEndToEnd::TearDown();
    }

    // A data poll, done once the device was asked for that column.
    bool PollColumn(TMiniRps& rps, const QString& column)
    {
        Device->Log.clear();
        rps.PollDataNow();
        const QString read = QStringLiteral("Read %1").arg(RyndoColumnDataId(*Spec, column));
        return WaitForIdle(rps, [&] { return Device->Log.contains(read); });
    }
    // The device reports a changed configuration, so that the next poll reads it again.
    void ChangeConfiguration()
    {
        const std::pair<const char*, QByteArray> marks[] = {{"r-Configuration-Hash", QByteArray::fromHex("0BADF00D")},
                                                            {"ccc-Config-Write-Counter", QByteArray::fromHex("0099")},
                                                            {"r-Config-Write-Counter", QByteArray::fromHex("0099")}};
        for (const auto& [name, bytes] : marks) {
            const int dataId = RyndoDataId(*Spec, QString::fromLatin1(name));
            if (dataId >= 0)
                Device->SetData(dataId, bytes);
        }
    }
    // "<state>|<priority>|<alarm number>|<description>" of the device's rows of its own alarms.
    QStringList AlarmRows(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT s.StateID, s.PriorityID, s.AlarmNumber, s.Description FROM EventLog e "
                                   "JOIN SystemAlarm s ON s.EventID = e.EventID WHERE e.RpsID = %1 AND s.AlarmNumber > 0 "
                                   "ORDER BY e.EventID")
                        .arg(rpsId));
    }
    static bool GloballyListed(const TAlarm* alarm)
    {
        const TAlarmList& list = GetGlobalAlarmList();
        for (int i = 0; i < list.GetCount(); ++i) {
            if (list.GetAlarm(i) == alarm)
                return true;
        }
        return false;
    }

};

TEST_F(RyndoAlarmsEndToEnd, AnAlarmStateAtTheDeviceIsRaisedHeldRegradedAndCleared)
{
    struct Case {
        TMonitorType Model;
        int Version;
        const char* State;
        const char* Severity;
        // The table row and the alarm id of the alarm.
        int Index;
        int AlarmId;
        int Active;
        int Held;
        // The severity values at the device and the alarm severities they give.
        int FirstGrade;
        int FirstSeverity;
        int SecondGrade;
        int SecondSeverity;
    };
    const Case cases[] = {
        {Hesta, 137, "r-Alarm-State", "c-Alarm-Severity", 1, 2, 2, 4, 2, asMajor, 1, asCritical},
        {Hesta, 68, "r-Alarm-State", "c-Alarm-Urgency", 1, 2, 3, 4, 1, asUrgent, 2, asNonUrgent},
        {Kemba, 56, "r-Alarm-State", "c-Alarm-Severity", 1, 2, 5, 4, 2, asMajor, 1, asCritical},
        {Jarol, 14, "r-System-Alarm-State", "cSystemAlarmUrgency-System-Alarm-Severity", 1, 2, 4, 5, 2, asMajor, 1, asCritical},
        {Gelvo, 20, "rat-State", "cat-Urgency", 2, 2, 157, 159, 41, asUrgent, 42, asNonUrgent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(MonitorTypeName(c.Model)).arg(c.Version).toStdString());
        TMiniRps& rps = Start(c.Model, c.Version, "SN-" + QByteArray::number(c.Version));
        const QString state = QString::fromLatin1(c.State);
        ASSERT_TRUE(SetRyndoCell(*Device, *Spec, QString::fromLatin1(c.Severity), c.Index, QByteArray(1, static_cast<char>(c.FirstGrade))));
        rps.EnableComms();
        ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);
        TRpsAlarmList& own = *rps.GetRpsAlarmList();
        ASSERT_EQ(own.FindSystemAlarm(c.AlarmId), nullptr);

        SetRyndoCell(*Device, *Spec, state, c.Index, QByteArray(1, static_cast<char>(c.Active)));
        ASSERT_TRUE(PollColumn(rps, state)) << Trail(rps);
        TSystemAlarm* raised = own.FindSystemAlarm(c.AlarmId);
        ASSERT_NE(raised, nullptr) << Trail(rps);
        EXPECT_TRUE(raised->IsActive());
        EXPECT_EQ(raised->GetDescription(), "Battery Low");
        EXPECT_EQ(raised->Severity(), c.FirstSeverity);
        EXPECT_TRUE(GloballyListed(raised));

        SetRyndoCell(*Device, *Spec, state, c.Index, QByteArray(1, static_cast<char>(c.Held)));
        ASSERT_TRUE(PollColumn(rps, state)) << Trail(rps);
        EXPECT_EQ(own.FindSystemAlarm(c.AlarmId), raised);
        EXPECT_TRUE(raised->IsActive());

        // Active again: a held alarm whose severity changes goes without a successor.
        SetRyndoCell(*Device, *Spec, state, c.Index, QByteArray(1, static_cast<char>(c.Active)));
        SetRyndoCell(*Device, *Spec, QString::fromLatin1(c.Severity), c.Index, QByteArray(1, static_cast<char>(c.SecondGrade)));
        ChangeConfiguration();
        ASSERT_TRUE(PollColumn(rps, state)) << Trail(rps);
        ASSERT_TRUE(WaitForIdle(rps, [&] {
            const TSystemAlarm* now = own.FindSystemAlarm(c.AlarmId);
            return now && now->Severity() == c.SecondSeverity;
        })) << Trail(rps);
        EXPECT_TRUE(own.FindSystemAlarm(c.AlarmId)->IsActive());

        SetRyndoCell(*Device, *Spec, state, c.Index, QByteArray(1, 0));
        ASSERT_TRUE(PollColumn(rps, state)) << Trail(rps);
        const TSystemAlarm* left = own.FindSystemAlarm(c.AlarmId);
        EXPECT_TRUE(!left || !left->IsActive());

        const QString first = QString::number(PriorityIdOf(c.FirstSeverity));
        const QString second = QString::number(PriorityIdOf(c.SecondSeverity));
        const QString id = QString::number(c.AlarmId);
        EXPECT_EQ(AlarmRows(rps.RpsId), QStringList({"1|" + first + "|" + id + "|Battery Low", "2|" + first + "|" + id + "|Battery Low",
                                                     "1|" + second + "|" + id + "|Battery Low", "2|" + second + "|" + id + "|Battery Low"}));
        rps.DisableComms();
    }
}

TEST_F(RyndoAlarmsEndToEnd, AnAlarmActiveAtTheDeviceIsRaisedAtRegistration)
{
    TMiniRps& rps = Start(Kemba, 56, "KB-0056");
    SetRyndoCell(*Device, *Spec, QStringLiteral("r-Alarm-State"), 6, QByteArray(1, 3));
    rps.EnableComms();
    ASSERT_TRUE(WaitForIdle(rps, [&] { return rps.Registered; })) << Trail(rps);
    const TSystemAlarm* raised = rps.GetRpsAlarmList()->FindSystemAlarm(7);
    ASSERT_NE(raised, nullptr) << Trail(rps);
    EXPECT_TRUE(raised->IsActive());
    EXPECT_EQ(raised->GetDescription(), "Rectifier Comms Lost");
    EXPECT_EQ(AlarmRows(rps.RpsId), QStringList({"1|" + QString::number(PriorityIdOf(asMajor)) + "|7|Rectifier Comms Lost"}));
}

}  // namespace
}  // namespace ovd::test
