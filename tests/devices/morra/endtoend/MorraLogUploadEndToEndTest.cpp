// A Morra polled against the device simulator with the real facade on an embedded database: its
// event log and its strings' data logs uploaded, every record stored once and none skipped.

#include "devices/mini/MiniModelEndToEnd.h"

#include "core/AppConfig.h"
#include "core/ConfigSections.h"
#include "core/VexUtils.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/RegisteredSerialStore.h"
#include "devices/morra/MorraLogElements.h"
#include "devices/morra/MorraLogUploader.h"
#include "devices/morra/MorraModel.h"
#include "devices/morra/MorraRps.h"
#include "simulator/MorraDevice.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

namespace ovd::test {
namespace {

constexpr std::uint32_t kHalfDay = 12 * 3600;

// Hears of each batch of events the device stored.
class TBatchListener : public IRpsObserver {
public:
    void RpsMessage(TMessage& message) override
    {
        if (message.Msg == WM_MORRA_EVENTS_UPLOADED && OnBatch)
            OnBatch();
    }
    std::function<void()> OnBatch;
};

class MorraLogUploadEndToEnd : public MiniModelEndToEnd<TMorra> {
protected:
    MorraLogUploadEndToEnd() : MiniModelEndToEnd(BuiltFixturesPath("interfaces/"), true) {}

    void SetUp() override
    {
        MiniModelEndToEnd::SetUp();
        Install(BuiltFixturesPath("interfaces/"), {"Morra-MIB-5.bin"});
        RegisterMorraModel();
    }

    TMorra& StartMorra()
    {
        TMorra& rps = AddModel(TMonitorType::Morra, 5, FillMorraDevice, "Morra");
        RunStatements(FPath, {QStringLiteral("DELETE FROM Rps WHERE RpsID = %1").arg(rps.RpsId)});
        EXPECT_GE(GetDBQueuer().AddMorra(rps.RpsId, QStringLiteral("Morra"), QString()), 0);
        // Only the logs a test switches on.
        for (int log = 0; log < kMorraUploadLogCount; ++log)
            rps.UploadLogSettings(static_cast<TMorraUploadLog>(log)).Enabled = false;
        return rps;
    }
    bool Register(TMorra& rps)
    {
        rps.EnableComms();
        return WaitForIdleAnd(rps, [&] { return rps.Registered; });
    }
    // Data polls until done holds after one (at most 40).
    bool PollUntil(TMorra& rps, const std::function<bool()>& done)
    {
        // A poll that times out on a loaded machine is tried again: what these cases follow is the
        // upload across polls, and a device that never answers still fails after the last try.
        for (int i = 0; i < 40; ++i) {
            PollData(rps);
            WaitForWriter();
            if (done())
                return true;
        }
        return false;
    }
    // "<string>|<rows>|<distinct numbers>|<first>|<last>" of the device's rows of a log type.
    QStringList Stored(int rpsId, int logType)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT StringNumber, COUNT(*), COUNT(DISTINCT RecordNumber), MIN(RecordNumber), "
                                   "MAX(RecordNumber) FROM MorraAnalogValues WHERE RpsID = %1 AND LogTypeID = %2 GROUP "
                                   "BY StringNumber ORDER BY StringNumber")
                        .arg(rpsId)
                        .arg(logType));
    }
    static std::string UploaderTrail(TMorra& rps)
    {
        const TMorraDatalogUploader* u = rps.EventlogElement->Uploader.get();
        return u ? QStringLiteral("%1 last %2 earliest %3 latest %4")
                       .arg(QLatin1String(u->GetState().Name()))
                       .arg(u->LastNumber)
                       .arg(u->Earliest())
                       .arg(u->Latest())
                       .toStdString()
                 : std::string("no uploader");
    }
    int Count(const QString& sql)
    {
        WaitForWriter();
        return Rows(sql).value(0).toInt();
    }
};

// The yearly log of a new unit is read whole, in batches, then only what is new; a log that wrapped
// past the last record stored is read from its earliest record; the database off between polls
// loses and doubles nothing.
TEST_F(MorraLogUploadEndToEnd, EveryStringsYearlyLogIsStoredOnceWithoutGaps)
{
    TMorra& rps = StartMorra();
    const std::uint32_t start = DateTimeToUnixTime(NowDateTime()) - 100000;
    for (int s : {1, 3}) {
        SetMorraDataLog(*Device, *Spec, QStringLiteral("lyfl"), s, 100, 125);
        for (int r = 100; r <= 125; ++r)
            SetMorraDataRecord(*Device, *Spec, QStringLiteral("lyfl"), s, r, start + r * 60);
    }
    // String 2's log is about to wrap.
    SetMorraDataLog(*Device, *Spec, QStringLiteral("lyfl"), 2, 65520, 65525);
    for (int r = 65520; r <= 65535; ++r)
        SetMorraDataRecord(*Device, *Spec, QStringLiteral("lyfl"), 2, r, start + 9000 + r);
    for (int r = 0; r <= 5; ++r)
        SetMorraDataRecord(*Device, *Spec, QStringLiteral("lyfl"), 2, r, start + 9000 + 65536 + r);
    rps.UploadLogSettings(TMorraUploadLog::YearlyFloat).Enabled = true;
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    // One batch in, then the database goes away for two polls.
    ASSERT_TRUE(PollUntil(rps, [&] { return !Stored(rps.RpsId, ltYearlyFloat).isEmpty(); })) << Trail(rps);
    GetDBQueuer().Enabled = false;
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    GetDBQueuer().Enabled = true;
    const QStringList whole{"1|26|26|100|125", "2|6|6|65520|65525", "3|26|26|100|125"};
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltYearlyFloat) == whole; }))
        << Stored(rps.RpsId, ltYearlyFloat).join(", ").toStdString();
    EXPECT_EQ(rps.YearlyFloatLog->GetOutstanding(), 0);
    EXPECT_EQ(rps.YearlyFloatLog->GetTotalEntries(), 55);
    // The records read leave no names behind in the interface.
    EXPECT_EQ(rps.MibSpec->GetColumnSpec(QStringLiteral("rlyflg-Time-Stamp")).SharedCellNameCount(), 0U);
    EXPECT_EQ(Rows(QStringLiteral("SELECT StringNumber, Yearly FROM MorraLatestLogNumbers WHERE RpsID = %1 ORDER BY "
                                  "StringNumber")
                       .arg(rps.RpsId)),
              (QStringList{"1|125", "2|65525", "3|125", "4|null"}));
    // A row as the unit logged it: 12 blocs, the rest absent.
    EXPECT_EQ(Rows(QStringLiteral("SELECT theCurrent, AmbientTemp, BlocV1, BlocV12, BlocV13 FROM MorraAnalogValues "
                                  "WHERE RpsID = %1 AND LogTypeID = 2 AND StringNumber = 3 AND RecordNumber = 110")
                       .arg(rps.RpsId)),
              QStringList{"55|21.5|2011|2022|null"});

    // Twenty new records on string 1; string 2 wrapped past 65535; string 3's newest number went
    // back (the unit restarted that log): what it now holds is read from its earliest, once.
    SetMorraDataLog(*Device, *Spec, QStringLiteral("lyfl"), 1, 100, 145);
    for (int r = 126; r <= 145; ++r)
        SetMorraDataRecord(*Device, *Spec, QStringLiteral("lyfl"), 1, r, start + r * 60);
    SetMorraDataLog(*Device, *Spec, QStringLiteral("lyfl"), 2, 65520, 5);
    SetMorraDataLog(*Device, *Spec, QStringLiteral("lyfl"), 3, 100, 110);
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltYearlyFloat).value(1) == "2|22|22|0|65535"; }))
        << Stored(rps.RpsId, ltYearlyFloat).join(", ").toStdString();
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltYearlyFloat).value(0) == "1|46|46|100|145"; }))
        << Stored(rps.RpsId, ltYearlyFloat).join(", ").toStdString();
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltYearlyFloat).value(2) == "3|37|26|100|125"; }))
        << Stored(rps.RpsId, ltYearlyFloat).join(", ").toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT Yearly FROM MorraLatestLogNumbers WHERE RpsID = %1 AND StringNumber = 3")
                        .arg(rps.RpsId)),
              110);
    SetMorraDataLog(*Device, *Spec, QStringLiteral("lyfl"), 3, 100, 128);
    for (int r = 126; r <= 128; ++r)
        SetMorraDataRecord(*Device, *Spec, QStringLiteral("lyfl"), 3, r, start + r * 60);
    // A writer as far behind as its queue may grow: the new records wait on the unit, unread, until
    // it has room again.
    GetDBQueuer().MaxWaitingLogItems = 0;
    const bool polled = PollData(rps) && PollData(rps);
    const QString heldBack = Stored(rps.RpsId, ltYearlyFloat).value(2);
    const QString state = QLatin1String(rps.YearlyFloatLog->Strings[2]->Uploader->GetState().Name());
    GetDBQueuer().MaxWaitingLogItems = kMaxWaitingLogItems;
    ASSERT_TRUE(polled) << Trail(rps);
    EXPECT_EQ(heldBack, "3|37|26|100|125");
    EXPECT_EQ(state, "TDUPIdle");
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltYearlyFloat).value(2) == "3|55|29|100|128"; }))
        << Stored(rps.RpsId, ltYearlyFloat).join(", ").toStdString();

    // Switched off: nothing more is read.
    rps.SetUploadEnabled(TMorraUploadLog::YearlyFloat, false);
    SetMorraDataLog(*Device, *Spec, QStringLiteral("lyfl"), 3, 100, 130);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(Stored(rps.RpsId, ltYearlyFloat).value(2), "3|55|29|100|128");
    rps.DisableComms();
}

// A new unit with 7 days of its event log asked for: the search finds that midnight's record and
// the upload starts there; each event code becomes its row, other codes only move the number. The
// descriptions are as long as their events need, one the whole field.
TEST_F(MorraLogUploadEndToEnd, ANewUnitsEventLogIsReadFromTheMidnightAskedFor)
{
    GetAppConfig().GetIniFile().WriteInteger(kDataLogSection, QStringLiteral("Days of Eventlog to read for new Morra"), 7);
    TMorra& rps = StartMorra();
    // Record i was logged i half-days after midnight ten days ago: record 6 at midnight seven days ago.
    const std::uint32_t tenDaysAgo = DateTimeToUnixTime(std::trunc(NowDateTime()) - 10);
    const QList<QByteArray> events{
        QByteArray("\x64", 1),          QByteArray("\x65", 1),           QByteArray("\x66", 1),
        QByteArray("\x67", 1),          QByteArray("\x68\x02", 2),       QByteArray("\x69\x03", 2),
        QByteArray("\x6A", 1),          QByteArray("\x6B\x01\x04", 3),   QByteArray("\x6C\x07\x00\x00\x00", 5),
        QByteArray("\x6D\x02\x00\x02\x00\x00\x00\x00", 8), QByteArray("\x6E\x03\x00\x02\x05", 5), QByteArray("\x6F\x01", 2),
    };
    for (int r = 0; r <= 31; ++r)
        SetMorraEventRecord(*Device, *Spec, r, tenDaysAgo + r * kHalfDay, r >= 20 ? events[r - 20] : QByteArray("\x67", 1));
    SetMorraEventLog(*Device, *Spec, 0, 31);
    rps.UploadLogSettings(TMorraUploadLog::EventLog).Enabled = true;
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    ASSERT_TRUE(PollUntil(rps, [&] {
        return Count(QStringLiteral("SELECT LatestEventlogNumber FROM Rps WHERE RpsID = %1").arg(rps.RpsId)) == 31;
    })) << UploaderTrail(rps);
    EXPECT_EQ(rps.EventlogElement->GetOutstanding(), 0);
    const QStringList rows = Rows(QStringLiteral("SELECT RecordNumber, EventTypeID FROM EventLog WHERE RpsID = %1 AND "
                                                 "RecordNumber >= 0 ORDER BY RecordNumber")
                                      .arg(rps.RpsId));
    ASSERT_FALSE(rows.isEmpty());
    // Nothing before the midnight asked for.
    EXPECT_EQ(rows.front().section('|', 0, 0).toInt(), 20);
    EXPECT_EQ(rows.size(), 10) << rows.join(", ").toStdString();
    EXPECT_TRUE(rows.contains("20|22") && rows.contains("21|23") && rows.contains("24|28") && rows.contains("25|27")
                && rows.contains("27|29"))
        << rows.join(", ").toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT e.RecordNumber, s.StateID, s.AlarmNumber, s.PriorityID, s.String, s.Bloc FROM "
                                  "EventLog e JOIN MorraStringBlocAlarm s ON s.EventID = e.EventID WHERE e.RpsID = %1 "
                                  "ORDER BY e.RecordNumber")
                       .arg(rps.RpsId)),
              (QStringList{"29|2|21|3|2|0", "30|1|40|5|2|5"}));

    // Twenty new records later only they are read.
    for (int r = 32; r <= 51; ++r)
        SetMorraEventRecord(*Device, *Spec, r, tenDaysAgo + r * kHalfDay, QByteArray("\x64", 1));
    SetMorraEventLog(*Device, *Spec, 0, 51);
    ASSERT_TRUE(PollUntil(rps, [&] {
        return Count(QStringLiteral("SELECT LatestEventlogNumber FROM Rps WHERE RpsID = %1").arg(rps.RpsId)) == 51;
    })) << Trail(rps);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE RpsID = %1 AND EventTypeID = 22").arg(rps.RpsId)),
              21);
    rps.DisableComms();
}

// Each stored batch of events is announced with the counts after it: what hears of it (the
// log-management page) reads what is still to come.
TEST_F(MorraLogUploadEndToEnd, EachStoredBatchOfEventsIsAnnouncedWithWhatItLeft)
{
    TMorra& rps = StartMorra();
    const std::uint32_t now = DateTimeToUnixTime(NowDateTime());
    SetMorraEventRecord(*Device, *Spec, 0, now, QByteArray("\x64", 1));
    SetMorraEventLog(*Device, *Spec, 0, 0);
    rps.UploadLogSettings(TMorraUploadLog::EventLog).Enabled = true;
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    // A new unit's mark is set from the log's newest record once its stored numbers are read: on a
    // loaded machine that may take more than the first poll, and records added before it are passed over.
    ASSERT_TRUE(PollUntil(rps, [&] {
        const TMorraDatalogUploader* u = rps.EventlogElement->Uploader.get();
        return u && u->LastNumber == 0 && QLatin1String(u->GetState().Name()) == QLatin1String("TDUPIdle");
    })) << UploaderTrail(rps);
    QStringList left;
    TBatchListener listener;
    listener.OnBatch = [&] { left << QString::number(rps.EventlogElement->GetOutstanding()); };
    rps.AddObserver(&listener);
    for (int r = 1; r <= 30; ++r)
        SetMorraEventRecord(*Device, *Spec, r, now + r, QByteArray("\x64", 1));
    SetMorraEventLog(*Device, *Spec, 0, 30);
    EXPECT_TRUE(PollUntil(rps, [&] { return rps.EventlogElement->GetOutstanding() == 0 && left.size() == 3; }))
        << UploaderTrail(rps);
    rps.RemoveObserver(&listener);
    // Batches of 11, 11 and 8.
    EXPECT_EQ(left, (QStringList{"19", "8", "0"}));
    rps.DisableComms();
}

// The weekly log's search settles on the later of the two records around the midnight asked for.
TEST_F(MorraLogUploadEndToEnd, ANewUnitsWeeklyLogIsReadFromTheFirstRecordAfterTheMidnightAskedFor)
{
    GetAppConfig().GetIniFile().WriteInteger(kDataLogSection, QStringLiteral("Days of Weekly Float Log to read for new Morra"),
                                             7);
    TMorra& rps = StartMorra();
    // Record r five hours apart from midnight ten days ago: midnight seven days ago lies between 14 and 15.
    const std::uint32_t tenDaysAgo = DateTimeToUnixTime(std::trunc(NowDateTime()) - 10);
    SetMorraDataLog(*Device, *Spec, QStringLiteral("lwfl"), 1, 0, 40);
    for (int r = 0; r <= 40; ++r)
        SetMorraDataRecord(*Device, *Spec, QStringLiteral("lwfl"), 1, r, tenDaysAgo + r * 5 * 3600);
    rps.UploadLogSettings(TMorraUploadLog::WeeklyFloat).Enabled = true;
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltWeeklyFloat) == QStringList{"1|26|26|15|40"}; }))
        << Stored(rps.RpsId, ltWeeklyFloat).join(", ").toStdString();
    rps.DisableComms();
}

// The hand-served unit's growing logs: with every upload on, a new unit's yearly and discharge logs
// are read whole, its weekly and event logs from their Latest; what each log adds later is read.
TEST_F(MorraLogUploadEndToEnd, EveryLogOfAGrowingUnitIsFollowed)
{
    TMorra& rps = StartMorra();
    const std::uint32_t now = DateTimeToUnixTime(NowDateTime());
    ASSERT_TRUE(AddMorraLogRecords(*Device, *Spec, 5, now));
    for (int log = 0; log < kMorraUploadLogCount; ++log)
        rps.UploadLogSettings(static_cast<TMorraUploadLog>(log)).Enabled = true;
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    const auto outstanding = [&] {
        int total = rps.EventlogElement->GetOutstanding();
        for (const TMorraDataLogElement* log : {rps.WeeklyFloatLog.get(), rps.YearlyFloatLog.get(), rps.FullDischargeLog.get(),
                                                rps.PartialADischargeLog.get(), rps.PartialBDischargeLog.get()})
            total += log->GetOutstanding();
        return total;
    };
    const QStringList whole{"1|5|5|0|4", "2|5|5|0|4", "3|5|5|0|4"};
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltPartialDischargeB) == whole && outstanding() == 0; }))
        << UploaderTrail(rps);
    for (int logType : {ltYearlyFloat, ltFullDischarge, ltPartialDischargeA})
        EXPECT_EQ(Stored(rps.RpsId, logType), whole) << logType;
    EXPECT_TRUE(Stored(rps.RpsId, ltWeeklyFloat).isEmpty());

    ASSERT_TRUE(AddMorraLogRecords(*Device, *Spec, 3, now + 60));
    const QStringList grown{"1|8|8|0|7", "2|8|8|0|7", "3|8|8|0|7"};
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltPartialDischargeB) == grown && outstanding() == 0; }))
        << UploaderTrail(rps);
    EXPECT_EQ(Stored(rps.RpsId, ltWeeklyFloat), (QStringList{"1|3|3|5|7", "2|3|3|5|7", "3|3|3|5|7"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT RecordNumber FROM EventLog WHERE RpsID = %1 AND RecordNumber >= 0 ORDER BY "
                                  "RecordNumber")
                       .arg(rps.RpsId)),
              (QStringList{"5", "6", "7"}))
        << Rows(QStringLiteral("SELECT RecordNumber, EventTypeID FROM EventLog WHERE RpsID = %1 ORDER BY EventID").arg(rps.RpsId))
               .join(", ")
               .toStdString();
    rps.DisableComms();
}

// A new unit's full discharge log, its upload on from the start, is read whole; the uploads switched
// on once it registered read its yearly log whole too, and its event log from its Latest on.
TEST_F(MorraLogUploadEndToEnd, UploadsSwitchedOnAfterRegistrationStart)
{
    TMorra& rps = StartMorra();
    const std::uint32_t now = DateTimeToUnixTime(NowDateTime());
    ASSERT_TRUE(AddMorraLogRecords(*Device, *Spec, 5, now));
    // The full discharge log's upload is on from the start, as the program has it.
    rps.UploadLogSettings(TMorraUploadLog::FullDischarge).Enabled = true;
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    const QStringList whole{"1|5|5|0|4", "2|5|5|0|4", "3|5|5|0|4"};
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltFullDischarge) == whole; }))
        << Stored(rps.RpsId, ltFullDischarge).join(", ").toStdString();
    for (int log = 0; log < kMorraUploadLogCount; ++log)
        rps.SetUploadEnabled(static_cast<TMorraUploadLog>(log), true);
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltYearlyFloat) == whole; }))
        << UploaderTrail(rps) << " " << Stored(rps.RpsId, ltYearlyFloat).join(", ").toStdString();
    ASSERT_TRUE(AddMorraLogRecords(*Device, *Spec, 3, now + 60));
    const QString events = QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE RpsID = %1 AND RecordNumber >= 0");
    ASSERT_TRUE(PollUntil(rps, [&] { return Count(events.arg(rps.RpsId)) == 3; })) << UploaderTrail(rps);
    rps.DisableComms();
}

// Data polls left to their timer, as in a plant: a unit known to this database has the records of
// its logs stored within seconds of its registration, before its first data poll falls due, not two
// data intervals later; the first timed data poll then stores the records made since, not the poll
// after it, and nothing twice.
TEST_F(MorraLogUploadEndToEnd, ARegisteredUnitsLogsAreStoredBeforeItsFirstTimedDataPollAndRecordsMadeAfterAtIt)
{
    constexpr int kDataSeconds = 90;
    TMorra& rps = StartMorra();
    rps.PollingRates.SetProperties(
        {.UseDefaults = false, .DataPollingEnabled = true, .DataInterval = kDataSeconds, .AlarmInterval = 3600});
    GetRegisteredSerialStore().SetLastRegisteredSerialNumber(rps.RpsId, kMorraSerial);
    const std::uint32_t start = DateTimeToUnixTime(NowDateTime()) - 100000;
    for (int r = 0; r <= 14; ++r)
        SetMorraEventRecord(*Device, *Spec, r, start + r, QByteArray("\x64", 1));
    SetMorraEventLog(*Device, *Spec, 0, 14);
    SetMorraDataLog(*Device, *Spec, QStringLiteral("lyfl"), 1, 0, 4);
    for (int r = 0; r <= 4; ++r)
        SetMorraDataRecord(*Device, *Spec, QStringLiteral("lyfl"), 1, r, start + r * 60);
    rps.UploadLogSettings(TMorraUploadLog::EventLog).Enabled = true;
    rps.UploadLogSettings(TMorraUploadLog::YearlyFloat).Enabled = true;
    const QString events = QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE RpsID = %1 AND RecordNumber >= 0").arg(rps.RpsId);
    // No poll timer fires while this waits.
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    EXPECT_TRUE(WaitForIdleAnd(rps, [&] {
        return Count(events) == 15 && Stored(rps.RpsId, ltYearlyFloat) == QStringList{"1|5|5|0|4"};
    })) << UploaderTrail(rps) << " " << Count(events);
    EXPECT_EQ(rps.EventlogElement->GetOutstanding(), 0);
    EXPECT_EQ(rps.YearlyFloatLog->GetOutstanding(), 0);

    // Records made since, then the first timed data poll: the timer of at most one interval from
    // now. It reads the numbers that moved again at once and stores the new records.
    for (int r = 15; r <= 19; ++r)
        SetMorraEventRecord(*Device, *Spec, r, start + r, QByteArray("\x64", 1));
    SetMorraEventLog(*Device, *Spec, 0, 19);
    for (int r = 5; r <= 6; ++r)
        SetMorraDataRecord(*Device, *Spec, QStringLiteral("lyfl"), 1, r, start + r * 60);
    SetMorraDataLog(*Device, *Spec, QStringLiteral("lyfl"), 1, 0, 6);
    const int due = Timers.RunningWithin((kDataSeconds - 30) * 1000, kDataSeconds * 1000);
    ASSERT_NE(due, 0) << ::testing::PrintToString(Timers.Running());
    ASSERT_TRUE(Timers.Fire(due));
    EXPECT_TRUE(WaitForIdleAnd(rps, [&] {
        return Count(events) == 20 && Stored(rps.RpsId, ltYearlyFloat) == QStringList{"1|7|7|0|6"};
    })) << UploaderTrail(rps) << " " << Count(events);
    EXPECT_EQ(Count(events), 20);
    EXPECT_EQ(Stored(rps.RpsId, ltYearlyFloat), QStringList{"1|7|7|0|6"});
    EXPECT_EQ(rps.EventlogElement->GetOutstanding(), 0);
    EXPECT_EQ(rps.YearlyFloatLog->GetOutstanding(), 0);
    rps.DisableComms();
}

// A Morra whose replies of its log numbers a faulty line or unit may change.
class MorraFalseLogNumbers : public MorraLogUploadEndToEnd {
protected:
    // A unit registered before, whose event log of records 0 to last is read whole.
    TMorra& StartKnownUnit(int last)
    {
        TMorra& rps = StartMorra();
        GetRegisteredSerialStore().SetLastRegisteredSerialNumber(rps.RpsId, kMorraSerial);
        HoldEvents(0, last);
        Device->OnReply = [this](QByteArray& reply) {
            if (!Device->Log.isEmpty() && Rewrite)
                Rewrite(Device->Log.last(), reply);
        };
        rps.UploadLogSettings(TMorraUploadLog::EventLog).Enabled = true;
        return rps;
    }
    void HoldEvents(int first, int last, std::uint32_t start = 1772323200)
    {
        for (int r = first; r <= last; ++r)
            SetMorraEventRecord(*Device, *Spec, r, start + r, QByteArray("\x64", 1));
        SetMorraEventLog(*Device, *Spec, first, last);
    }
    // The highest number of the log's records asked of the unit since that many cells were read;
    // -1 for none. Cells of the record tables are asked for by the string (data logs) and the
    // record number, the number last, in two bytes.
    int HighestRecordAsked(qsizetype since, const char* column = "rel-Time-Stamp") const
    {
        const QString asked = QStringLiteral("Read %1[").arg(
            Spec->CreateTableCell(QLatin1String(column), {0})->GetSpec()->DataId);
        int highest = -1;
        for (qsizetype i = since; i < Device->CellLog.size(); ++i) {
            const QString& line = Device->CellLog[i];
            if (line.startsWith(asked))
                highest = std::max(highest, line.mid(asked.size()).chopped(1).right(4).toInt(nullptr, 16));
        }
        return highest;
    }
    QString ReadOf(const char* item) const
    {
        return QStringLiteral("Read %1").arg(Spec->CreateMibObject(QLatin1String(item))->GetSpec()->DataId);
    }
    // Every event row of the device, numbered or not: a record stored twice shows, whatever number
    // its second row has.
    QStringList EventNumbers(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT RecordNumber FROM EventLog WHERE RpsID = %1 ORDER BY RecordNumber, EventID")
                        .arg(rpsId));
    }
    static QStringList Range(int first, int last)
    {
        QStringList numbers;
        for (int n = first; n <= last; ++n)
            numbers << QString::number(n);
        return numbers;
    }
    // A reply's value replaced in its own width, its status kept.
    static void Replace(QByteArray& reply, quint32 value)
    {
        for (qsizetype i = reply.size() - 1; i >= 1; --i, value >>= 8)
            reply[i] = static_cast<char>(value & 0xFF);
    }

    std::function<void(const QString& asked, QByteArray& reply)> Rewrite;
};

TEST_F(MorraFalseLogNumbers, OneFalseEventLogNumberNeitherStoresNorSkipsAnEvent)
{
    struct TFalse {
        const char* Name;
        quint32 Latest;
    };
    for (const TFalse f : {TFalse{"+1,000", 1049}, TFalse{"+60,000", 60049}, TFalse{"65,535", 65535}, TFalse{"back to 5", 5},
                           TFalse{"+32,768 (half the ring)", 49 + 32768}}) {
        Rewrite = nullptr;
        TMorra& rps = StartKnownUnit(49);
        ASSERT_TRUE(Register(rps)) << Trail(rps);
        ASSERT_TRUE(PollUntil(rps, [&] { return EventNumbers(rps.RpsId) == Range(0, 49); })) << f.Name << UploaderTrail(rps);

        const QString latest = ReadOf("re-Latest-Log");
        bool rewritten = false;
        const auto forget = qScopeGuard([this] { Rewrite = nullptr; });
        Rewrite = [&](const QString& asked, QByteArray& reply) {
            if (asked == latest && !std::exchange(rewritten, true))
                Replace(reply, f.Latest);
        };
        const qsizetype cells = Device->CellLog.size();
        ASSERT_TRUE(PollData(rps)) << Trail(rps);
        ASSERT_TRUE(rewritten) << f.Name;
        // A sound read of the same log bears out nothing but the unit's own number: no record it
        // does not hold is asked for.
        ASSERT_TRUE(PollData(rps)) << Trail(rps);
        EXPECT_LE(HighestRecordAsked(cells), 49) << f.Name << " " << UploaderTrail(rps);
        HoldEvents(0, 159);
        ASSERT_TRUE(PollUntil(rps, [&] { return rps.EventlogElement->Uploader->LastNumber == 159; }))
            << f.Name << " " << UploaderTrail(rps);
        // Polls enough for a number wrongly believed to have been read past, or gone back from.
        for (int poll = 0; poll < 3; ++poll)
            ASSERT_TRUE(PollData(rps)) << Trail(rps);
        EXPECT_EQ(EventNumbers(rps.RpsId), Range(0, 159)) << f.Name;
        EXPECT_EQ(rps.EventlogElement->Uploader->LastNumber, 159) << f.Name << " " << UploaderTrail(rps);
        EXPECT_EQ(rps.EventlogElement->GetOutstanding(), 0) << f.Name;
        rps.DisableComms();
    }
}

TEST_F(MorraFalseLogNumbers, RandomFalseNumbersForAWhileThenASoundLineStoreEveryEventOnce)
{
    constexpr int kPolls = 24;
    constexpr double kSharePercent = 3.0;
    TMorra& rps = StartKnownUnit(10);
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    QRandomGenerator random(176);
    const QStringList numbers{ReadOf("re-Earliest-Log"), ReadOf("re-Latest-Log")};
    int rewritten = 0;
    int held = 10;
    const auto forget = qScopeGuard([this] { Rewrite = nullptr; });
    Rewrite = [&](const QString& asked, QByteArray& reply) {
        if (!numbers.contains(asked) || reply.size() < 2 || random.bounded(100.0) >= kSharePercent)
            return;
        ++rewritten;
        // A value of any size, one a little ahead, or one behind.
        switch (random.bounded(3)) {
        case 0:
            Replace(reply, random.generate());
            break;
        case 1:
            Replace(reply, static_cast<quint32>(held) + random.bounded(1u, 2000u));
            break;
        default:
            Replace(reply, random.bounded(static_cast<quint32>(held)));
            break;
        }
    };
    for (int poll = 0; poll < kPolls; ++poll) {
        if (poll % 3 == 0)
            HoldEvents(0, ++held);
        ASSERT_TRUE(PollData(rps)) << "poll " << poll << Trail(rps);
    }
    EXPECT_GT(rewritten, 0);
    Rewrite = nullptr;
    ASSERT_TRUE(PollUntil(rps, [&] { return rps.EventlogElement->Uploader->LastNumber == held; })) << UploaderTrail(rps);
    EXPECT_EQ(EventNumbers(rps.RpsId), Range(0, held));
    rps.DisableComms();
}

// A new unit asked for its whole event log, whose reply to one step of the search for where to start
// fails: the search is asked again and every event it holds is stored; the mark is never set to its
// newest record meanwhile.
TEST_F(MorraFalseLogNumbers, ANewUnitsWholeEventLogIsStoredWhenOneSearchStepFails)
{
    GetAppConfig().GetIniFile().WriteInteger(kDataLogSection, QStringLiteral("Days of Eventlog to read for new Morra"),
                                             36500);
    TMorra& rps = StartMorra();
    HoldEvents(0, 39, DateTimeToUnixTime(NowDateTime()) - 100000);
    Device->OnReply = [this](QByteArray& reply) {
        if (!Device->Log.isEmpty() && Rewrite)
            Rewrite(Device->Log.last(), reply);
    };
    const QString stamp =
        QStringLiteral("Read %1").arg(Spec->CreateTableCell(QStringLiteral("rel-Time-Stamp"), {0})->GetSpec()->DataId);
    bool failed = false;
    const auto forget = qScopeGuard([this] { Rewrite = nullptr; });
    Rewrite = [&](const QString& asked, QByteArray& reply) {
        // The device's "command failed" status in place of the first time stamp of the search.
        if (asked == stamp && !std::exchange(failed, true))
            reply = QByteArray(1, '\x01');
    };
    rps.UploadLogSettings(TMorraUploadLog::EventLog).Enabled = true;
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    const QString mark = QStringLiteral("SELECT LatestEventlogNumber FROM Rps WHERE RpsID = %1").arg(rps.RpsId);
    QStringList marks;
    ASSERT_TRUE(PollUntil(rps, [&] {
        marks << Rows(mark).value(0);
        return EventNumbers(rps.RpsId) == Range(0, 39);
    })) << UploaderTrail(rps) << " " << EventNumbers(rps.RpsId).join(", ").toStdString();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(marks.mid(0, marks.size() - 1).contains(QStringLiteral("39"))) << marks.join(", ").toStdString();
    EXPECT_EQ(rps.EventlogElement->GetOutstanding(), 0);
    rps.DisableComms();
}

// A unit that restarted its log, or another unit in its place, is read from its earliest record on,
// whether its records are a little later than the old ones of their numbers or a year earlier.
TEST_F(MorraFalseLogNumbers, AnEventLogThatWentBackIsReadFromItsEarliest)
{
    constexpr std::uint32_t kOldStart = 1772323200;
    struct TNewLog {
        const char* Name;
        std::uint32_t Start;
    };
    for (const TNewLog n : {TNewLog{"21 h later", 1772400000}, TNewLog{"30 s later", kOldStart + 30},
                            TNewLog{"a year behind", kOldStart - 365 * 86400}}) {
        TMorra& rps = StartKnownUnit(50);
        ASSERT_TRUE(Register(rps)) << Trail(rps);
        ASSERT_TRUE(PollUntil(rps, [&] { return EventNumbers(rps.RpsId) == Range(0, 50); })) << UploaderTrail(rps);

        // The earlier rows are kept, without numbers the new records could be taken for.
        const QStringList old(51, QStringLiteral("-3"));
        HoldEvents(20, 22, n.Start);
        ASSERT_TRUE(PollUntil(rps, [&] { return EventNumbers(rps.RpsId) == old + Range(20, 22); }))
            << n.Name << " " << UploaderTrail(rps) << " " << EventNumbers(rps.RpsId).join(", ").toStdString();
        EXPECT_EQ(rps.EventlogElement->GetOutstanding(), 0) << n.Name;

        // And it goes on with its new records.
        HoldEvents(20, 30, n.Start);
        ASSERT_TRUE(PollUntil(rps, [&] { return EventNumbers(rps.RpsId) == old + Range(20, 30); }))
            << n.Name << " " << UploaderTrail(rps);
        rps.DisableComms();
    }
}

// A unit whose log restarted and grew past the record stored last before it was polled again: the
// record at the mark holds another time, the old rows lose their numbers and the new log is stored
// whole, once.
TEST_F(MorraFalseLogNumbers, AnEventLogThatRestartedPastTheMarkIsReadFromItsEarliest)
{
    TMorra& rps = StartKnownUnit(60);
    HoldEvents(1, 60);
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    ASSERT_TRUE(PollUntil(rps, [&] { return EventNumbers(rps.RpsId) == Range(1, 60); })) << UploaderTrail(rps);

    HoldEvents(1, 100, 1772400000);
    const QStringList expected = QStringList(60, QStringLiteral("-3")) + Range(1, 100);
    ASSERT_TRUE(PollUntil(rps, [&] { return EventNumbers(rps.RpsId) == expected; }))
        << UploaderTrail(rps) << " " << EventNumbers(rps.RpsId).join(", ").toStdString();
    // Polls enough for a record to be read twice.
    for (int poll = 0; poll < 3; ++poll)
        ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(EventNumbers(rps.RpsId), expected);
    EXPECT_EQ(rps.EventlogElement->Uploader->LastNumber, 100) << UploaderTrail(rps);
    EXPECT_EQ(rps.EventlogElement->GetOutstanding(), 0);
    rps.DisableComms();
}

// The same for a string's yearly log: the new records are stored whole besides the old rows.
TEST_F(MorraFalseLogNumbers, AStringsLogThatRestartedPastTheMarkIsReadFromItsEarliest)
{
    TMorra& rps = StartMorra();
    GetRegisteredSerialStore().SetLastRegisteredSerialNumber(rps.RpsId, kMorraSerial);
    const std::uint32_t start = DateTimeToUnixTime(NowDateTime()) - 100000;
    const auto hold = [&](int last, std::uint32_t from) {
        for (int r = 1; r <= last; ++r)
            SetMorraDataRecord(*Device, *Spec, QStringLiteral("lyfl"), 1, r, from + r * 60);
        SetMorraDataLog(*Device, *Spec, QStringLiteral("lyfl"), 1, 1, last);
    };
    hold(60, start);
    rps.UploadLogSettings(TMorraUploadLog::YearlyFloat).Enabled = true;
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltYearlyFloat) == QStringList{"1|60|60|1|60"}; }))
        << Stored(rps.RpsId, ltYearlyFloat).join(", ").toStdString();

    hold(100, start + 50000);
    const QStringList expected{"1|160|100|1|100"};
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltYearlyFloat) == expected; }))
        << Stored(rps.RpsId, ltYearlyFloat).join(", ").toStdString();
    for (int poll = 0; poll < 3; ++poll)
        ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(Stored(rps.RpsId, ltYearlyFloat), expected);
    EXPECT_EQ(rps.YearlyFloatLog->GetOutstanding(), 0);
    rps.DisableComms();
}

// One reply of a string's yearly log's latest number half a ring ahead (its top bit flipped) is
// never believed: every record is stored once and nothing the unit does not hold is read.
TEST_F(MorraFalseLogNumbers, AHalfRingLatestOfAStringsLogStoresEveryRecordOnce)
{
    TMorra& rps = StartMorra();
    GetRegisteredSerialStore().SetLastRegisteredSerialNumber(rps.RpsId, kMorraSerial);
    const std::uint32_t start = DateTimeToUnixTime(NowDateTime()) - 100000;
    const auto hold = [&](int last) {
        for (int r = 0; r <= last; ++r)
            SetMorraDataRecord(*Device, *Spec, QStringLiteral("lyfl"), 1, r, start + r * 60);
        SetMorraDataLog(*Device, *Spec, QStringLiteral("lyfl"), 1, 0, last);
    };
    hold(49);
    Device->OnReply = [this](QByteArray& reply) {
        if (!Device->Log.isEmpty() && Rewrite)
            Rewrite(Device->Log.last(), reply);
    };
    rps.UploadLogSettings(TMorraUploadLog::YearlyFloat).Enabled = true;
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltYearlyFloat) == QStringList{"1|50|50|0|49"}; }))
        << Stored(rps.RpsId, ltYearlyFloat).join(", ").toStdString();

    const QString latest = QStringLiteral("Read %1").arg(
        Spec->CreateTableCell(QStringLiteral("rlyfl-Latest-Log"), {1})->GetSpec()->DataId);
    bool rewritten = false;
    const auto forget = qScopeGuard([this] { Rewrite = nullptr; });
    Rewrite = [&](const QString& asked, QByteArray& reply) {
        if (asked == latest && Device->CellLog.last().endsWith(QStringLiteral("01]")) && !std::exchange(rewritten, true))
            Replace(reply, 49 + 32768);
    };
    const qsizetype cells = Device->CellLog.size();
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(rewritten);
    // A sound read of the same log bears out nothing but the unit's own number: no record it does
    // not hold is asked for.
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_LE(HighestRecordAsked(cells, "rlyflg-Time-Stamp"), 49);
    hold(159);
    TMorraDatalogUploader& uploader = *rps.YearlyFloatLog->Strings[0]->Uploader;
    ASSERT_TRUE(PollUntil(rps, [&] { return uploader.LastNumber == 159; })) << uploader.LastNumber;
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(Stored(rps.RpsId, ltYearlyFloat), QStringList{"1|160|160|0|159"});
    EXPECT_EQ(rps.YearlyFloatLog->GetOutstanding(), 0);
    rps.DisableComms();
}

// Another unit at the address: each log starts at its Latest, the old unit's event rows lose their
// record numbers, and only what the new unit logs later is read; a new discharge log on the unit
// is read whole.
TEST_F(MorraLogUploadEndToEnd, AReplacedUnitStartsEachLogAtItsLatest)
{
    TMorra& rps = StartMorra();
    GetRegisteredSerialStore().SetLastRegisteredSerialNumber(rps.RpsId, QStringLiteral("MO-0001"));
    GetDBQueuer().LogMorraSystemRestart(rps.RpsId, 5, NowDateTime());
    const std::uint32_t start = DateTimeToUnixTime(NowDateTime()) - 100000;
    for (int r = 0; r <= 12; ++r)
        SetMorraEventRecord(*Device, *Spec, r, start + r, QByteArray("\x64", 1));
    SetMorraEventLog(*Device, *Spec, 0, 10);
    SetMorraDataLog(*Device, *Spec, QStringLiteral("fdl"), 1, 0, 4, 3);
    for (int r = 0; r <= 9; ++r)
        SetMorraDataRecord(*Device, *Spec, QStringLiteral("fdl"), 1, r, start + r);
    rps.UploadLogSettings(TMorraUploadLog::EventLog).Enabled = true;
    rps.UploadLogSettings(TMorraUploadLog::FullDischarge).Enabled = true;
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    ASSERT_TRUE(PollUntil(rps, [&] {
        return Count(QStringLiteral("SELECT LatestEventlogNumber FROM Rps WHERE RpsID = %1").arg(rps.RpsId)) == 10;
    })) << UploaderTrail(rps);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT RecordNumber FROM EventLog WHERE RpsID = %1 AND EventTypeID = 22").arg(rps.RpsId)),
              QStringList{"-3"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT DischargeRecordNumber, DischargeLogNumber FROM MorraLatestLogNumbers WHERE "
                                  "RpsID = %1 AND StringNumber = 1")
                       .arg(rps.RpsId)),
              QStringList{"4|3"});
    EXPECT_TRUE(Stored(rps.RpsId, ltFullDischarge).isEmpty());

    // New records after the replacement are read; a new discharge log is read whole.
    SetMorraEventLog(*Device, *Spec, 0, 12);
    SetMorraDataLog(*Device, *Spec, QStringLiteral("fdl"), 1, 5, 9, 4);
    ASSERT_TRUE(PollUntil(rps, [&] { return Stored(rps.RpsId, ltFullDischarge) == QStringList{"1|5|5|5|9"}; }))
        << Stored(rps.RpsId, ltFullDischarge).join(", ").toStdString();
    ASSERT_TRUE(PollUntil(rps, [&] {
        return Count(QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE RpsID = %1 AND EventTypeID = 22").arg(rps.RpsId))
               == 3;
    })) << UploaderTrail(rps);
    EXPECT_EQ(Rows(QStringLiteral("SELECT RecordNumber FROM EventLog WHERE RpsID = %1 AND EventTypeID = 22 ORDER BY "
                                  "RecordNumber")
                       .arg(rps.RpsId)),
              (QStringList{"-3", "11", "12"}));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM MorraAnalogValues WHERE RpsID = %1 AND DischargeNumber = 4 AND "
                                   "AmpHrsD = 4")
                        .arg(rps.RpsId)),
              5);
    rps.DisableComms();
}

}  // namespace
}  // namespace ovd::test
