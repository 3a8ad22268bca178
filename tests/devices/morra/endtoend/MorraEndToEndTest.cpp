// A Morra of the program's own class in an RPS list, enabled, polled and registered against the
// device simulator over loopback TCP through the real comm manager and polling engine, registering
// and logging its clock settings into an embedded database. The comm manager runs on live Qt
// timers; the polling engine's timers belong to the test, and every wait is bounded.

#include "devices/mini/MiniModelEndToEnd.h"
#include "app/browser/ModalAnswer.h"
#include "app/pages/UserMainForm.h"

#include "core/Writer.h"
#include "devices/framework/FormatClockError.h"
#include "devices/framework/RpsList.h"
#include "alarms/Alarm.h"
#include "devices/morra/MorraAlarmElement.h"
#include "devices/morra/MorraClock.h"
#include "devices/morra/MorraModel.h"
#include "devices/morra/MorraRps.h"
#include "devices/morra/MorraStrings.h"
#include "devices/morra/MorraSystemElements.h"
#include "simulator/HandServed.h"
#include "simulator/MorraDevice.h"
#include "views/forms/AlarmFrm.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr int kConfigChangeEvent = 10;
constexpr double kSecond = 1.0 / 86400;

class TStructureCounter : public IRpsObserver {
public:
    void RpsMessage(TMessage& message) override { Count += message.Msg == WM_MORRA_STRUCTURE_CHANGED; }
    int Count = 0;
};

QByteArray Written(const TRps& rps)
{
    QByteArray bytes;
    TWriter writer(bytes);
    rps.WriteToStream(writer);
    return bytes;
}

class MorraEndToEnd : public MiniModelEndToEnd<TMorra> {
protected:
    MorraEndToEnd() : MiniModelEndToEnd(BuiltFixturesPath("interfaces/"), true) {}

    void SetUp() override
    {
        MiniModelEndToEnd::SetUp();
        UseAlarmList();
        Install(BuiltFixturesPath("interfaces/"), {"Morra-MIB-5.bin"});
        RegisterMorraModel();
    }
    void TearDown() override
    {
        TRpsList& list = GetRpsList();
        for (int i = 0; i < list.GetCount(); ++i)
            list.GetRps(i)->RemoveObserver(&Structure);
        MiniModelEndToEnd::TearDown();
    }

    // The simulated Morra and a listed device polling it, registered.
    TMorra& StartMorra(bool standalone = false)
    {
        TMorra& rps = AddModel(TMonitorType::Morra, 5, FillMorraDevice, "Morra");
        rps.AddObserver(&Structure);
        rps.SetStandalone(standalone);
        return rps;
    }
    bool Register(TMorra& rps)
    {
        rps.EnableComms();
        return WaitForIdleAnd(rps, [&] { return rps.Registered; });
    }
    int ClockId() const { return Spec->CreateMibObject(QStringLiteral("rsv-Time-Date"))->GetSpec()->DataId; }

    TStructureCounter Structure;
};

TEST_F(MorraEndToEnd, RegistersReadsEveryStringAndBlocAndFollowsAShrinkingBattery)
{
    TMorra& rps = StartMorra();
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    EXPECT_EQ(GetRegisteredSerialStore().GetLastRegisteredSerialNumber(rps.RpsId), kMorraSerial);
    EXPECT_TRUE(rps.IsDataValid());
    EXPECT_EQ(Structure.Count, 1);
    ASSERT_EQ(rps.Strings->GetCount(), kMorraSimulatedStrings);
    for (int s = 0; s < kMorraSimulatedStrings; ++s) {
        const TMorraString& string = rps.Strings->GetString(s);
        ASSERT_EQ(string.GetBlocCount(), kMorraSimulatedBlocs) << s;
        EXPECT_EQ(string.Current->GetRealValue(), -1.5f * (s + 1)) << s;
        EXPECT_EQ(string.StateOfHealth->GetIntegerValue(), 91 + s) << s;
        for (int b = 0; b < kMorraSimulatedBlocs; ++b) {
            const TMorraBloc& bloc = string.GetBloc(b);
            EXPECT_EQ(bloc.GetVoltageValue(), 2200 + 10 * (s + 1) + b + 1) << s << " " << b;
            EXPECT_EQ(bloc.StateOfHealth->GetIntegerValue(), 81 + b) << s << " " << b;
        }
    }
    EXPECT_EQ(rps.Summary->AmbientTemperature->GetRealValue(), 21.5f);
    EXPECT_EQ(rps.SystemParameters->SystemLocation->GetStringValue(), "Depot");
    EXPECT_EQ(rps.SystemParameters->GetRatedBatteryCapacity(), 600);

    SetMorraLayout(*Device, *Spec, 2, 10);
    SetMorraItem(*Device, *Spec, QStringLiteral("ccc-Configuration-CRC 5002"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(rps.Strings->GetCount(), 2);
    EXPECT_EQ(rps.Strings->GetString(1).GetBlocCount(), 10);
    EXPECT_EQ(rps.Strings->GetString(1).GetBloc(9).GetVoltageValue(), 2230);
    EXPECT_EQ(Structure.Count, 2);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(Structure.Count, 2);

    // The list keeps the counts: saved (as the device's node does on the change) and read back from
    // its file, the device is the same.
    GetRpsList().SaveToFile();
    TRpsList loaded;
    loaded.LoadFromFile();
    const TRps* back = loaded.FindRps(rps.RpsId);
    ASSERT_NE(back, nullptr);
    const auto& morra = dynamic_cast<const TMorra&>(*back);
    EXPECT_EQ(morra.GetNumberOfStrings(), 2);
    EXPECT_EQ(morra.GetBlocsPerString(), 10);
    EXPECT_EQ(Written(morra), Written(rps));
    rps.DisableComms();
}

// Alarms raised and cleared at the unit reach the device's and the program's alarm lists and the
// event log, as far as their alarm types are configured to raise alarms.
TEST_F(MorraEndToEnd, TheUnitsAlarmsAreRaisedAndClearedAsTheirTypesAreConfigured)
{
    TMorra& rps = StartMorra();
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    // Battery alarm 2 is of alarm type 2, which raises alarms.
    SetMorraItem(*Device, *Spec, QStringLiteral("rbta-Urgent-Active 2 1"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    TBatteryAlarm* low = rps.GetRpsAlarmList()->FindBatteryAlarm(2, true);
    ASSERT_NE(low, nullptr);
    EXPECT_TRUE(low->IsActive() && low->IsUrgent());
    EXPECT_TRUE(GloballyListed(low));
    QStringList rows = AlarmRows(rps.RpsId);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith("1|") && rows[0].endsWith("|2|Battery Low Voltage")) << rows[0].toStdString();

    // Battery alarm 3 (type 3) configured 2 stays out until its type is configured 3.
    SetMorraItem(*Device, *Spec, QStringLiteral("cat-Urgent-State 3 2"));
    SetMorraItem(*Device, *Spec, QStringLiteral("ccc-Configuration-CRC 5002"));
    SetMorraItem(*Device, *Spec, QStringLiteral("rbta-Urgent-Active 3 1"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(rps.GetRpsAlarmList()->FindBatteryAlarm(3, true), nullptr);
    SetMorraItem(*Device, *Spec, QStringLiteral("cat-Urgent-State 3 3"));
    SetMorraItem(*Device, *Spec, QStringLiteral("ccc-Configuration-CRC 5003"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    const TBatteryAlarm* hot = rps.GetRpsAlarmList()->FindBatteryAlarm(3, true);
    ASSERT_NE(hot, nullptr);
    EXPECT_TRUE(hot->IsActive());

    // Cleared at the unit: deactivated and logged.
    SetMorraItem(*Device, *Spec, QStringLiteral("rbta-Urgent-Active 2 0"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    const TBatteryAlarm* cleared = rps.GetRpsAlarmList()->FindBatteryAlarm(2, true);
    EXPECT_TRUE(!cleared || !cleared->IsActive());
    rows = AlarmRows(rps.RpsId);
    ASSERT_EQ(rows.size(), 3) << rows.join(", ").toStdString();
    EXPECT_TRUE(rows[2].startsWith("2|") && rows[2].endsWith("|2|Battery Low Voltage")) << rows[2].toStdString();

    // Bloc 7 of string 2.
    SetMorraItem(*Device, *Spec, QStringLiteral("rba-Bloc-Low-Voltage 2 7 1"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    const TBlocAlarm* bloc = rps.GetRpsAlarmList()->FindBlocAlarm(2, false, 2, 7);
    ASSERT_NE(bloc, nullptr);
    EXPECT_TRUE(bloc->IsActive() && bloc->IsNonUrgent());
    std::array<std::uint8_t, 104> states{};
    rps.Strings->GetAlarmStates(states);
    EXPECT_EQ(states[25], 1);
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT s.StateID, s.AlarmNumber, s.String, s.Bloc FROM EventLog e JOIN "
                                  "MorraStringBlocAlarm s ON s.EventID = e.EventID WHERE e.RpsID = %1")
                       .arg(rps.RpsId)),
              QStringList{"1|2|2|7"});
    rps.DisableComms();
}

// An alarm raised at the unit by name sets its summary flag too, as the unit does, and the program
// reads it; cleared, the summary goes and so does the alarm.
TEST_F(MorraEndToEnd, AnAlarmRaisedByNameSetsItsSummaryAndIsRead)
{
    TMorra& rps = StartMorra();
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    // "<battery urgent><battery non-urgent><strings urgent><strings non-urgent><blocs urgent><blocs non-urgent>"
    auto summaries = [&] {
        QString flags;
        for (int row = 1; row <= 3; ++row)
            for (const char* item : {"rsuma-Urgent-Active", "rsuma-NonUrgent-Active"}) {
                const int id = Spec->CreateTableCell(QLatin1String(item), {row})->GetSpec()->DataId;
                const QByteArray value = Device->Cell(id, {row});
                flags += !value.isEmpty() && value.at(0) != 0 ? QLatin1Char('1') : QLatin1Char('0');
            }
        return flags;
    };
    auto batteryActive = [&] {
        const TBatteryAlarm* alarm = rps.GetRpsAlarmList()->FindBatteryAlarm(2, true);
        return alarm && alarm->IsActive();
    };
    auto blocActive = [&] {
        const TBlocAlarm* alarm = rps.GetRpsAlarmList()->FindBlocAlarm(2, false, 2, 7);
        return alarm && alarm->IsActive();
    };
    QString message;
    ASSERT_TRUE(SetNamedAlarm(*Device, {Spec}, QStringLiteral("Battery-Low-Voltage"), true, message)) << message.toStdString();
    ASSERT_TRUE(SetNamedAlarm(*Device, {Spec}, QStringLiteral("Bloc-Low-Voltage.2.7"), true, message)) << message.toStdString();
    EXPECT_EQ(summaries(), QStringLiteral("100001"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_TRUE(batteryActive() && blocActive());
    ASSERT_TRUE(SetNamedAlarm(*Device, {Spec}, QStringLiteral("String-High-Voltage-Warning.3"), true, message));
    EXPECT_EQ(summaries(), QStringLiteral("100101"));
    ASSERT_TRUE(SetNamedAlarm(*Device, {Spec}, QStringLiteral("Battery-Low-Voltage"), false, message));
    ASSERT_TRUE(SetNamedAlarm(*Device, {Spec}, QStringLiteral("String-High-Voltage-Warning.3"), false, message));
    ASSERT_TRUE(SetNamedAlarm(*Device, {Spec}, QStringLiteral("Bloc-Low-Voltage.2.7"), false, message));
    EXPECT_EQ(summaries(), QStringLiteral("000000"));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_FALSE(batteryActive() || blocActive());
    EXPECT_FALSE(SetNamedAlarm(*Device, {Spec}, QStringLiteral("Mains-Fail"), true, message));
    EXPECT_TRUE(message.contains(QStringLiteral("String-Low-Voltage-Warning"))) << message.toStdString();
    rps.DisableComms();
}

// A unit that reached the program over other comms settings (it called in) has its alarm-report
// flag cleared by the next alarm poll: "ra-alarms-read" written True.
TEST_F(MorraEndToEnd, AUnitThatCalledInHasItsAlarmReportFlagWritten)
{
    TMorra& rps = StartMorra();
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    const int flag = Spec->GetItemSpec(QStringLiteral("ra-alarms-read")).DataId;
    Device->SetData(flag, QByteArray(1, '\0'));
    rps.ConnectUsing(*rps.CommsSettings);
    rps.PollAlarmsNow();
    EXPECT_TRUE(WaitForIdleAnd(rps, [&] {
        const QByteArray value = Device->Data(flag);
        return !value.isEmpty() && value.at(0) != 0;
    })) << "the flag written: "
        << Trail(rps);
    rps.DisableComms();
}

// The alarm view's "Clear 'Latched' Morra Alarms" writes the unit's clear item and the alarm state
// is read again at once; with the device's comms disabled nothing is written.
TEST_F(MorraEndToEnd, TheAlarmViewClearsTheUnitsLatchedAlarms)
{
    TUserMainForm main;
    main.User.SetRight(ar_ControlProcesses, true);
    TMorra& rps = StartMorra();
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    const int clearId = Spec->CreateMibObject(QStringLiteral("ra-Clear-All-Cap-and-SoH-Alarms"))->GetSpec()->DataId;
    // A summary flag of the alarm state.
    const int summaryId = Spec->CreateTableCell(QStringLiteral("rsuma-Urgent-Active"), {1})->GetSpec()->DataId;
    const QString write = QStringLiteral("Write %1").arg(clearId);
    std::unique_ptr<TAlarmForm> view = CreateForm<TAlarmForm>(nullptr, nullptr);
    TIntList ids;
    ids.Add(rps.RpsId);
    view->SetRpsIds(ids);
    Device->Log.clear();
    AnswerNextModal(QStringLiteral("Yes"));
    view->ClearLatchedAlarmsClick(0);
    ASSERT_TRUE(WaitForIdleAnd(rps, [&] {
        const qsizetype written = Device->Log.indexOf(write);
        return written >= 0 && Device->Log.indexOf(QStringLiteral("Read %1").arg(summaryId), written) > written;
    })) << Trail(rps);
    EXPECT_EQ(Device->Log.count(write), 1);

    rps.DisableComms();
    ASSERT_TRUE(RunUntil([&] { return !rps.Stopping; }));
    Device->Log.clear();
    AnswerNextModal(QStringLiteral("Yes"));
    view->ClearLatchedAlarmsClick(0);
    rps.ClearLatchedAlarms();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Device->Log.contains(write));
}

// The unit's clock five minutes behind with clock updates on: a standalone unit has it set once,
// outside the configuration database, and the correction logged; an attached one is left alone.
TEST_F(MorraEndToEnd, AStandaloneUnitsClockIsSetOnceAndLogged)
{
    GetAppConfig().SetEnableRpsClockUpdates(true);
    for (bool standalone : {true, false}) {
        SCOPED_TRACE(standalone);
        TMorra& rps = StartMorra(standalone);
        const TDateTime behind = NowDateTime() - 300 * kSecond;
        SetMorraClock(*Device, *Spec, behind);
        int writes = 0;
        Device->OnWritten = [&](int dataId) { writes += dataId == ClockId(); };
        ASSERT_TRUE(Register(rps)) << Trail(rps);
        ASSERT_TRUE(PollData(rps)) << Trail(rps);
        ASSERT_TRUE(PollData(rps)) << Trail(rps);
        EXPECT_FALSE(rps.Clock->SetPending);
        EXPECT_FALSE(Device->Log.contains(QStringLiteral("Open"))) << Trail(rps);
        WaitForWriter();
        const QStringList events = Rows(QStringLiteral("SELECT e.RpsID, e.EventTypeID, e.GroupId, e.RecordNumber, "
                                                       "c.InitiatedFromID, c.ConfigItem, c.OldValue, c.NewValue FROM "
                                                       "EventLog e JOIN ConfigChange c ON c.EventID = e.EventID WHERE "
                                                       "e.RpsID = %1")
                                            .arg(rps.RpsId));
        if (standalone) {
            EXPECT_EQ(writes, 1) << Trail(rps);
            EXPECT_NEAR(MorraClock(*Device, *Spec), NowDateTime(), 5 * kSecond);
            EXPECT_NEAR(rps.Clock->Drift, 300 * kSecond, 5 * kSecond);
            EXPECT_EQ(events, QStringList{QStringLiteral("%1|%2|0|-1|4|Morra Clock Updated. %3|N/A|N/A")
                                              .arg(rps.RpsId)
                                              .arg(kConfigChangeEvent)
                                              .arg(FormatClockError(rps.Clock->Drift))});
        } else {
            EXPECT_EQ(writes, 0) << Trail(rps);
            EXPECT_NEAR(MorraClock(*Device, *Spec), behind, kSecond);
            EXPECT_EQ(events, QStringList{});
        }
        rps.DisableComms();
        Device->OnWritten = nullptr;
    }
}

}  // namespace
}  // namespace ovd::test
