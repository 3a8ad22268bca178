// A Morra of 3 strings of 12 blocs polled against the device simulator with the real facade on an
// embedded database: the rows of its own polled values (local datalogging) and the history of its
// lifetime measurements.

#include "devices/mini/MiniModelEndToEnd.h"

#include "db/DBAccess.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/RpsList.h"
#include "devices/morra/MorraLifeTime.h"
#include "devices/morra/MorraModel.h"
#include "devices/morra/MorraRps.h"
#include "simulator/MorraDevice.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class MorraLocalLogEndToEnd : public MiniModelEndToEnd<TMorra> {
protected:
    MorraLocalLogEndToEnd() : MiniModelEndToEnd(BuiltFixturesPath("interfaces/"), true) {}

    void SetUp() override
    {
        MiniModelEndToEnd::SetUp();
        Install(BuiltFixturesPath("interfaces/"), {"Morra-MIB-5.bin"});
        RegisterMorraModel();
    }

    // The simulated Morra and a listed device polling it, with the database rows a new Morra has.
    TMorra& StartMorra(bool localLogging)
    {
        TMorra& rps = AddModel(TMonitorType::Morra, 5, FillMorraDevice, "Morra");
        RunStatements(FPath, {QStringLiteral("DELETE FROM Rps WHERE RpsID = %1").arg(rps.RpsId)});
        EXPECT_GE(GetDBQueuer().AddMorra(rps.RpsId, QStringLiteral("Morra"), QString()), 0);
        rps.LogSettings->Enabled = localLogging;
        return rps;
    }
    bool Register(TMorra& rps)
    {
        rps.EnableComms();
        return WaitForIdleAnd(rps, [&] { return rps.Registered; });
    }
    // No lifetime read is waiting and the writer has stored what they gave.
    bool LifeTimeReadsDone(TMorra& rps)
    {
        const bool done = WaitForIdleAnd(rps, [&] {
            const TMorraLifeTimeLogsContainer& logs = *rps.LifeTimeLogs;
            bool reading = logs.Battery->Reading;
            for (const auto& string : logs.Strings) {
                reading = reading || string->Reading;
                for (const auto& bloc : string->Blocs)
                    reading = reading || bloc->Reading;
            }
            return !reading;
        });
        WaitForWriter();
        return done;
    }
    // Registered, polled once and its first lifetime records stored.
    bool RegisterAndStoreFirstMeasurements(TMorra& rps)
    {
        return Register(rps) && PollData(rps) && LifeTimeReadsDone(rps);
    }
    int Count(const QString& where)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT COUNT(*) FROM ") + where).value(0).toInt();
    }
    // "<string>|<bloc>|<estimated>|<precise>|<SOH>|<seconds of the three times>" of the device's
    // lifetime rows, in the order stored.
    QStringList LifeTimeRows(int rpsId, int afterId = 0)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT StringNumber, COALESCE(BlocNumber, 0), EstimatedCapacity, PreciseCapacity, "
                                   "SOH, COALESCE(DATEDIFF(SECOND FROM TIMESTAMP '1970-01-01 00:00:00' TO "
                                   "EstCapTimeStamp), 0), COALESCE(DATEDIFF(SECOND FROM TIMESTAMP '1970-01-01 00:00:00' "
                                   "TO PrecCapTimeStamp), 0), COALESCE(DATEDIFF(SECOND FROM TIMESTAMP "
                                   "'1970-01-01 00:00:00' TO SOHTimeStamp), 0) FROM MorraLifeTimeValues WHERE RpsID = "
                                   "%1 AND DataID > %2 ORDER BY DataID")
                        .arg(rpsId)
                        .arg(afterId));
    }
    int LastLifeTimeId(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT COALESCE(MAX(DataID), 0) FROM MorraLifeTimeValues WHERE RpsID = %1")
                        .arg(rpsId))
            .value(0)
            .toInt();
    }
    QStringList Stamps(int rpsId)
    {
        WaitForWriter();
        return Rows(QStringLiteral("SELECT StringNumber, EstimatedCap, PreciseCap, SOH FROM MorraLatestLifeTimeStamps "
                                   "WHERE RpsID = %1 ORDER BY StringNumber")
                        .arg(rpsId));
    }
    // The rows string s of the simulator gives: its own, its 12 blocs', then the battery's.
    static QStringList MeasurementRows(int s, std::uint32_t estimated, std::uint32_t precise, std::uint32_t soh)
    {
        const QString times = QStringLiteral("%1|%2|%3").arg(estimated).arg(precise).arg(soh);
        QStringList rows{QStringLiteral("%1|0|%2|%3|%4|").arg(s).arg(180 + s).arg(190 + s).arg(90 + s) + times};
        for (int b = 1; b <= kMorraSimulatedBlocs; ++b)
            rows << QStringLiteral("%1|%2|%3|%4|%5|").arg(s).arg(b).arg(150 + b).arg(160 + b).arg(80 + b) + times;
        return rows;
    }
    static QStringList BatteryRow() { return {QStringLiteral("0|0|560|570|95|0|0|0")}; }
    static std::uint32_t Measured(int s, int which) { return kMorraMeasuredAt + s * 60 + which; }
};

TEST_F(MorraLocalLogEndToEnd, EachPollAddsARowOfEveryStringsValues)
{
    TMorra& rps = StartMorra(true);
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    const QString rows = QStringLiteral("MorraAnalogValues WHERE RpsID = %1").arg(rps.RpsId);
    // Once at registration.
    EXPECT_EQ(Count(rows), 3);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(Count(rows), 9);
    EXPECT_EQ(Count(rows + " AND LogTypeID = 0 AND RecordNumber = -2 AND AmbientTemp = 21.5 AND BlocV12 IS NOT NULL "
                           "AND BlocV13 IS NULL"),
              9);
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT StringNumber, theCurrent, StringTemp, BlocV1, BlocV12, AverageBlocVoltage "
                                  "FROM MorraAnalogValues WHERE RpsID = %1 ORDER BY DataID ROWS 3")
                       .arg(rps.RpsId)),
              (QStringList{"1|-1.5|21|2211|2222|2.2165", "2|-3|22|2221|2232|2.2265", "3|-4.5|23|2231|2242|2.2365"}));

    // Switched off: nothing more.
    rps.LogSettings->Enabled = false;
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_EQ(Count(rows), 9);
    rps.DisableComms();
}

TEST_F(MorraLocalLogEndToEnd, ANewMeasurementIsRecordedOnceForItsStringItsBlocsAndTheBattery)
{
    TMorra& rps = StartMorra(false);
    ASSERT_TRUE(RegisterAndStoreFirstMeasurements(rps)) << Trail(rps);
    // A new Morra: every string with its blocs, the battery once.
    QStringList first;
    for (int s = 1; s <= kMorraSimulatedStrings; ++s) {
        const QStringList string = MeasurementRows(s, Measured(s, 0), Measured(s, 1), Measured(s, 2));
        first << string;
    }
    QStringList stored = LifeTimeRows(rps.RpsId);
    EXPECT_EQ(stored.count(BatteryRow().front()), 1);
    stored.removeAll(BatteryRow().front());
    std::sort(stored.begin(), stored.end());
    std::sort(first.begin(), first.end());
    EXPECT_EQ(stored, first);
    EXPECT_EQ(Stamps(rps.RpsId), (QStringList{QStringLiteral("1|%1|%2|%3").arg(Measured(1, 0)).arg(Measured(1, 1)).arg(Measured(1, 2)),
                                              QStringLiteral("2|%1|%2|%3").arg(Measured(2, 0)).arg(Measured(2, 1)).arg(Measured(2, 2)),
                                              QStringLiteral("3|%1|%2|%3").arg(Measured(3, 0)).arg(Measured(3, 1)).arg(Measured(3, 2)),
                                              "4|-1|-1|-1"}));

    // A new state-of-health time on string 3 only.
    int last = LastLifeTimeId(rps.RpsId);
    const std::uint32_t soh = Measured(3, 2) + 86400;
    SetMorraLifeTimes(*Device, *Spec, 3, Measured(3, 0), Measured(3, 1), soh);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(LifeTimeReadsDone(rps)) << Trail(rps);
    EXPECT_EQ(LifeTimeRows(rps.RpsId, last), MeasurementRows(3, Measured(3, 0), Measured(3, 1), soh) + BatteryRow());
    EXPECT_EQ(Stamps(rps.RpsId).value(2), QStringLiteral("3|%1|%2|%3").arg(Measured(3, 0)).arg(Measured(3, 1)).arg(soh));
    // Its blocs' readers go once their reads are over, without waiting for another poll.
    EXPECT_TRUE(WaitForIdleAnd(rps, [&] { return rps.LifeTimeLogs->Strings[2]->Blocs.empty(); }));

    // Nothing new: nothing recorded; the program started again over the same database neither.
    last = LastLifeTimeId(rps.RpsId);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(LifeTimeReadsDone(rps)) << Trail(rps);
    // Between measurements no bloc keeps a reader or its objects.
    for (const auto& string : rps.LifeTimeLogs->Strings)
        EXPECT_TRUE(string->Blocs.empty()) << string->String;
    TMorraLifeTimeLogsContainer restarted(rps);
    restarted.MibSpecAvailable();
    restarted.Config2Available();
    restarted.RealTime2Available();
    EXPECT_FALSE(restarted.Battery->Reading);
    EXPECT_EQ(LastLifeTimeId(rps.RpsId), last);
    restarted.DestroyMibObjects();

    // The marks changed in the database (a purge, another program) are read again.
    RunStatements(FPath, {QStringLiteral("UPDATE MorraLatestLifeTimeStamps SET SOH = -1 WHERE RpsID = %1 AND "
                                         "StringNumber = 1")
                              .arg(rps.RpsId)});
    rps.LifeTimeLogs->LogDatabaseChanged();
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(LifeTimeReadsDone(rps)) << Trail(rps);
    EXPECT_EQ(LifeTimeRows(rps.RpsId, last), MeasurementRows(1, Measured(1, 0), Measured(1, 1), Measured(1, 2)) + BatteryRow());
    rps.DisableComms();
}

// A new unit's registration and first lifetime records make the main thread wait on the database
// only for what it cannot go on without: the serial number last registered, read once for the
// device and its six logs, its storing, and the marks of the strings the unit has; the marks it
// moves are written on the writer, after the records queued before them.
TEST_F(MorraLocalLogEndToEnd, ARegistrationWaitsOnTheDatabaseOnlyForWhatItNeeds)
{
    TMorra& rps = StartMorra(false);
    for (int log = 0; log < kMorraUploadLogCount; ++log)
        rps.UploadLogSettings(static_cast<TMorraUploadLog>(log)).Enabled = true;
    const int waits = GetDBAccess().SubmittedCount();
    ASSERT_TRUE(Register(rps)) << Trail(rps);
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(LifeTimeReadsDone(rps)) << Trail(rps);
    EXPECT_EQ(GetDBAccess().SubmittedCount() - waits, 2 + kMorraSimulatedStrings);
    EXPECT_EQ(Stamps(rps.RpsId).value(kMorraSimulatedStrings - 1),
              QStringLiteral("%1|%2|%3|%4")
                  .arg(kMorraSimulatedStrings)
                  .arg(Measured(kMorraSimulatedStrings, 0))
                  .arg(Measured(kMorraSimulatedStrings, 1))
                  .arg(Measured(kMorraSimulatedStrings, 2)));
    rps.DisableComms();
}

// The read of a new measurement fails (the line drops in its midst): the string's marks stay where
// they were, so that the next poll reads it again and it is recorded, once, instead of lost.
TEST_F(MorraLocalLogEndToEnd, AMeasurementWhoseReadFailedIsReadAgain)
{
    TMorra& rps = StartMorra(false);
    ASSERT_TRUE(RegisterAndStoreFirstMeasurements(rps)) << Trail(rps);
    const int last = LastLifeTimeId(rps.RpsId);
    const QStringList stamps = Stamps(rps.RpsId);
    const TMorraLifeTimeStringElement& string = *rps.LifeTimeLogs->Strings[2];
    const int capacity = string.EstimatedCapacity->GetSpec()->DataId;
    bool armed = true;
    Device->OnRead = [&](int dataId) {
        if (armed && dataId == capacity && string.Reading) {
            armed = false;
            Device->DropNextRequest();
        }
    };
    const std::uint32_t soh = Measured(3, 2) + 86400;
    SetMorraLifeTimes(*Device, *Spec, 3, Measured(3, 0), Measured(3, 1), soh);
    PollData(rps);
    ASSERT_TRUE(LifeTimeReadsDone(rps)) << Trail(rps);
    ASSERT_FALSE(armed) << Trail(rps);
    const QString row = MeasurementRows(3, Measured(3, 0), Measured(3, 1), soh).front();
    EXPECT_FALSE(LifeTimeRows(rps.RpsId, last).contains(row));
    EXPECT_EQ(Stamps(rps.RpsId), stamps);

    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(LifeTimeReadsDone(rps)) << Trail(rps);
    EXPECT_EQ(LifeTimeRows(rps.RpsId, last).count(row), 1);
    EXPECT_EQ(Stamps(rps.RpsId).value(2), QStringLiteral("3|%1|%2|%3").arg(Measured(3, 0)).arg(Measured(3, 1)).arg(soh));
    Device->OnRead = nullptr;
    rps.DisableComms();
}

// A measurement seen while the database is away is recorded once it is back, not lost.
TEST_F(MorraLocalLogEndToEnd, AMeasurementWhileTheDatabaseIsOffIsRecordedWhenItIsBack)
{
    TMorra& rps = StartMorra(false);
    ASSERT_TRUE(RegisterAndStoreFirstMeasurements(rps)) << Trail(rps);
    const int last = LastLifeTimeId(rps.RpsId);
    GetDBQueuer().Enabled = false;
    SetMorraLifeTimes(*Device, *Spec, 2, Measured(2, 0) + 5, Measured(2, 1), Measured(2, 2));
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    EXPECT_FALSE(rps.LifeTimeLogs->Strings[1]->Reading);
    GetDBQueuer().Enabled = true;
    ASSERT_TRUE(PollData(rps)) << Trail(rps);
    ASSERT_TRUE(LifeTimeReadsDone(rps)) << Trail(rps);
    EXPECT_EQ(LifeTimeRows(rps.RpsId, last), MeasurementRows(2, Measured(2, 0) + 5, Measured(2, 1), Measured(2, 2)) + BatteryRow());
    rps.DisableComms();
}

}  // namespace
}  // namespace ovd::test
