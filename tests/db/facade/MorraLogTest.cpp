// The Morra logs through the facade on an upgraded database: analogue rows with their bloc columns
// and average, the latest record numbers stored with uploaded rows in one transaction, the readers'
// answers for NULLs, missing rows, failures and a database not ready, and the lifetime rows and marks.

#include "RpsTableFixture.h"
#include "db/MorraLogType.h"
#include "db/MorraRecordNumberQI.h"
#include "devices/framework/MorraLogEntry.h"

#include <future>

namespace ovd::test {
namespace {

// The device of these tests. Number 999 stands for one without any rows.
constexpr int kMorra = 201;

// Adding the Morra also creates its rows of latest numbers and lifetime marks, one for each
// string. The tests rely on those rows being there and empty before anything is stored.
class MorraLogTest : public EventLogTest {
protected:
    void SetUp() override
    {
        // The base must set up the database before the Morra can be added to it. A failed
        // assertion here keeps the test's body from running.
        EventLogTest::SetUp();
        ASSERT_GT(GetDBQueuer().AddMorra(kMorra, QStringLiteral("Batteries"), QString()), 0);
    }

    // An entry of the string with the given bloc voltages; the blocs after them are missing.
    template <class TEntry = TAnalogLogEntry>
    static std::unique_ptr<TEntry> MakeEntry(int string, int recordNumber, std::initializer_list<int> blocs)
    {
        // The entry type is a parameter so that a discharge entry gets the same measurements
        // before its own fields are set. The three floats have exact binary values, so the text
        // read back can be compared as it is. The list must not be longer than BlocVoltages, as
        // the copy does not check.
        auto entry = std::make_unique<TEntry>();
        entry->StringNumber = string;
        entry->RecordNumber = recordNumber;
        entry->TimeStamp = Jan10();
        entry->Current = -12.5f;
        entry->StringTemperature = 21.5f;
        entry->AmbientTemperature = 19.25f;
        std::copy(blocs.begin(), blocs.end(), entry->BlocVoltages.begin());
        return entry;
    }

    // The bloc columns that hold a value, and their sum, as SQL.
    static QString StoredBlocs()
    {
        // Builds two SQL expressions over the columns BlocV1 and up, which go into a SELECT as two
        // results. COALESCE is needed because a single NULL term would make the whole sum NULL. A
        // row with 2100, 65535 and 2300 gives 3 and 69935.
        QStringList count;
        QStringList sum;
        for (int n = 1; n <= kMorraBlocsPerString; ++n) {
            count << QStringLiteral("IIF(BlocV%1 IS NULL, 0, 1)").arg(n);
            sum << QStringLiteral("COALESCE(BlocV%1, 0)").arg(n);
        }
        return count.join(QLatin1Char('+')) + QStringLiteral(", ") + sum.join(QLatin1Char('+'));
    }

    // The string's latest-number row: weekly, yearly, full, its log number, A, its log number, B, its
    // log number.
    QStringList LatestNumbers(int string) const
    {
        // The columns come back as one text joined by bars, with null for NULL. The callers
        // compare with a list of one element, so the string must have exactly one row.
        return Rows(QStringLiteral("SELECT Weekly, Yearly, DischargeRecordNumber, DischargeLogNumber, PartialA, "
                                   "PartialALogNumber, PartialB, PartialBLogNumber FROM MorraLatestLogNumbers "
                                   "WHERE RpsId = %1 AND StringNumber = %2")
                        .arg(kMorra)
                        .arg(string));
    }
};

TEST_F(MorraLogTest, ALocalRowFillsTheBlocsUpToTheFirstMissingOneAndAveragesTheReadableOnesInVolts)
{
    struct TCase {
        const char* Name;
        std::vector<int> Blocs;
        int Columns;
        int Sum;
        const char* Average;
    };
    std::vector<int> full(kMorraBlocsPerString, 2000);
    // The last bloc differs so that leaving it out shows in the average: 50250 / 25 is 2010 mV,
    // stored as 2.0100, while the 24 others give 2.0000.
    full.back() = 2250;
    std::vector<int> twentyFour(full.begin(), full.end() - 1);
    // Columns and Sum describe what the bloc columns hold, Average what is calculated from the
    // entry. 65535 is stored as it came but left out of the average: (2100 + 2300) / 2 gives
    // 2.2000, and with no readable bloc the average is 0. A missing bloc, -1, ends the columns but
    // not the average: of 2000, -1, 2600 just the first is stored, yet the average is 2.3000.
    const TCase cases[] = {
        {"25 blocs", full, 25, 24 * 2000 + 2250, "2.0100"},
        {"24 blocs: bloc 25 missing", twentyFour, 24, 24 * 2000, "2.0000"},
        {"an unreadable bloc is stored, not averaged", {2100, 65535, 2300}, 3, 2100 + 65535 + 2300, "2.2000"},
        {"none readable", {65535, 65535}, 2, 2 * 65535, "0.0000"},
        {"no blocs", {}, 0, 0, "0.0000"},
        {"a bloc after a missing one is averaged but has no column", {2000, -1, 2600}, 1, 2000, "2.3000"},
    };
    TDBQueuer& queuer = GetDBQueuer();
    int string = 0;
    for (const TCase& c : cases) {
        // The entry starts without blocs, since a vector's contents cannot be passed as an
        // initializer list. Each case takes the next string number, so rows ordered by string
        // stand in the order of the cases.
        auto entry = MakeEntry(++string, kMorraOwnRecordNumber, {});
        std::copy(c.Blocs.begin(), c.Blocs.end(), entry->BlocVoltages.begin());
        EXPECT_GT(queuer.AddLocalAnalogLogEntry(kMorra, *entry), 0) << c.Name;
    }
    WaitForWriter();
    // The handles only say that the rows were queued; a write that fails later shows up here.
    EXPECT_EQ(GetDBThreadedAccess().LastErrorText(), QString());

    // The cast fixes the average at four decimals, so that it can be compared as text.
    const QStringList rows =
        Isql(QStringLiteral("SELECT StringNumber, LogTypeID, RecordNumber, theCurrent, StringTemp, AmbientTemp, %1, "
                            "CAST(AverageBlocVoltage AS NUMERIC(9, 4)) FROM MorraAnalogValues ORDER BY StringNumber;\n")
                 .arg(StoredBlocs()));
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(std::size(cases))) << rows.join(QLatin1Char('\n')).toStdString();
    string = 0;
    for (const TCase& c : cases) {
        ++string;
        // The third case, for example, reads "3 0 -2 -12.500000 21.500000 19.250000 3 69935
        // 2.2000": string, log type 0, the record number of the program's own rows, the three
        // measurements, then count, sum and average.
        EXPECT_EQ(rows.value(string - 1), QStringLiteral("%1 0 -2 -12.500000 21.500000 19.250000 %2 %3 %4")
                                              .arg(string)
                                              .arg(c.Columns)
                                              .arg(c.Sum)
                                              .arg(QLatin1String(c.Average)))
            << c.Name;
    }
    // The program's own samples keep no latest number.
    for (int s = 1; s <= kMorraStringCount; ++s)
        EXPECT_EQ(LatestNumbers(s), QStringList{"null|null|null|null|null|null|null|null"}) << s;
}

TEST_F(MorraLogTest, AnUploadedRowStoresItsLatestNumberWithItADischargeRowItsDischargeNumberToo)
{
    TDBQueuer& queuer = GetDBQueuer();
    // The record number counts the row in the log, the discharge number names the discharge it
    // belongs to. Both are kept as latest numbers, in neighbouring columns, so the tests give them
    // different values.
    auto discharge = [](int string, int record, int number, std::uint32_t ampHours) {
        auto entry = MakeEntry<TDischargeLogEntry>(string, record, {2000, 2010});
        entry->DischargeNumber = number;
        entry->AmpHoursDischarged = ampHours;
        return entry;
    };
    // The weekly and yearly rows share string 1 to show that storing one number leaves the other
    // alone: its row ends with 17 and 9. The three discharges go to strings of their own, and the
    // last has 0 ampere-hours, which must be stored as 0 and not as NULL.
    EXPECT_GT(queuer.AddWeeklyFloatLogEntry(kMorra, *MakeEntry(1, 17, {2000})), 0);
    EXPECT_GT(queuer.AddYearlyFloatLogEntry(kMorra, *MakeEntry(1, 9, {2000})), 0);
    EXPECT_GT(queuer.AddFullDischargeLogEntry(kMorra, *discharge(2, 40, 3, 120)), 0);
    EXPECT_GT(queuer.AddPartialADischargeLogEntry(kMorra, *discharge(3, 5, 2, 7)), 0);
    EXPECT_GT(queuer.AddPartialBDischargeLogEntry(kMorra, *discharge(4, 6, 1, 0)), 0);
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().LastErrorText(), QString());

    // Float rows have NULL for both discharge columns. In the second result each upload has
    // changed just the columns of its own log: partial A with record 5 of discharge 2 gives "5 2"
    // on string 3 and NULL elsewhere.
    EXPECT_EQ(Isql(QStringLiteral("SELECT LogTypeID, StringNumber, RecordNumber, DischargeNumber, AmpHrsD, BlocV1, "
                                  "BlocV2, BlocV3 FROM MorraAnalogValues ORDER BY DataID;\n"
                                  "SELECT StringNumber, Weekly, Yearly, DischargeRecordNumber, DischargeLogNumber, "
                                  "PartialA, PartialALogNumber, PartialB, PartialBLogNumber FROM "
                                  "MorraLatestLogNumbers ORDER BY StringNumber;\n")),
              (QStringList{
                  "1 1 17 <null> <null> 2000 <null> <null>",
                  "2 1 9 <null> <null> 2000 <null> <null>",
                  "3 2 40 3 120 2000 2010 <null>",
                  "4 3 5 2 7 2000 2010 <null>",
                  "5 4 6 1 0 2000 2010 <null>",
                  "1 17 9 <null> <null> <null> <null> <null> <null>",
                  "2 <null> <null> 40 3 <null> <null> <null> <null>",
                  "3 <null> <null> <null> <null> 5 2 <null> <null>",
                  "4 <null> <null> <null> <null> <null> <null> 6 1",
              }));
}

// An upload's rows and numbers queued together go in one transaction (one forced write, not one
// a row); a writer that fails among them rolls the batch back and each row is written again alone,
// its latest number with it.
TEST_F(MorraLogTest, UploadedRowsQueuedTogetherShareATransactionAndOneThatFailsLeavesTheOthersWritten)
{
    TDBQueuer& queuer = GetDBQueuer();
    std::vector<int> transactions;
    auto discharge = MakeEntry<TDischargeLogEntry>(2, 40, {2000});
    discharge->DischargeNumber = 3;
    {
        // With the writer held, everything below is in the queue before any of it runs. Otherwise
        // the first item could be written and committed before the next was queued, and there
        // would be no batch to test.
        std::promise<void> release = HoldWriter();
        // This item and its twin at the end note the transaction they run in. Equal numbers mean
        // that the two rows and the number queued between them shared it as well.
        queuer.QueueWriter(NoteTransaction(transactions));
        EXPECT_GT(queuer.AddWeeklyFloatLogEntry(kMorra, *MakeEntry(1, 17, {2000})), 0);
        EXPECT_GT(queuer.AddFullDischargeLogEntry(kMorra, *discharge), 0);
        // Stores a latest number without a row: the yearly 8 appears in the numbers below, but no
        // yearly row does.
        EXPECT_GT(queuer.StoreMorraLogNumbers(kMorra, ltYearlyFloat, 1, 8, 0), 0);
        queuer.QueueWriter(NoteTransaction(transactions));
        // The wait that follows can end only after the writer has been let go.
        release.set_value();
        WaitForWriter();
    }
    ASSERT_EQ(transactions.size(), 2U);
    EXPECT_EQ(transactions[0], transactions[1]);
    {
        // The failing writer stands between two good rows, so the batch is rolled back with one
        // row already written and the other still to come.
        std::promise<void> release = HoldWriter();
        EXPECT_GT(queuer.AddWeeklyFloatLogEntry(kMorra, *MakeEntry(1, 18, {2000})), 0);
        queuer.QueueWriter(FailingSharingWriter());
        EXPECT_GT(queuer.AddWeeklyFloatLogEntry(kMorra, *MakeEntry(1, 19, {2000})), 0);
        release.set_value();
        WaitForWriter();
    }
    // Records 18 and 19 are each there once and in order, so the second attempt neither lost nor
    // doubled a row. The latest weekly number is 19, from the row written last.
    EXPECT_EQ(Isql(QStringLiteral("SELECT LogTypeID, RecordNumber FROM MorraAnalogValues ORDER BY DataID;\n"
                                  "SELECT StringNumber, Weekly, Yearly, DischargeRecordNumber, DischargeLogNumber "
                                  "FROM MorraLatestLogNumbers WHERE Weekly IS NOT NULL OR DischargeRecordNumber "
                                  "IS NOT NULL ORDER BY StringNumber;\n")),
              (QStringList{"1 17", "3 40", "1 18", "1 19", "1 19 8 <null> <null>", "2 <null> <null> 40 3"}));
}

TEST_F(MorraLogTest, ARowWhoseNumberCannotBeStoredIsNotStoredEither)
{
    // The latest weekly number may not pass 999 here: the row goes in, its number fails.
    RunStatements(FPath, {QStringLiteral("ALTER TABLE MorraLatestLogNumbers ADD CONSTRAINT ckTestWeekly "
                                         "CHECK (Weekly < 1000)")});
    TDBQueuer& queuer = GetDBQueuer();
    // Queuing succeeds, since the constraint is not met until the writer stores the number. Row
    // and number share a transaction, so the failure must take the row away too.
    EXPECT_GT(queuer.AddWeeklyFloatLogEntry(kMorra, *MakeEntry(1, 5000, {2000})), 0);
    WaitForWriter();
    EXPECT_NE(GetDBThreadedAccess().LastErrorText(), QString());
    // A number the constraint allows shows that the writer goes on after the failure. Just this
    // row and its number may be found.
    EXPECT_GT(queuer.AddWeeklyFloatLogEntry(kMorra, *MakeEntry(1, 500, {2000})), 0);
    WaitForWriter();
    EXPECT_EQ(Isql(QStringLiteral("SELECT RecordNumber FROM MorraAnalogValues;\n"
                                  "SELECT Weekly FROM MorraLatestLogNumbers WHERE StringNumber = 1;\n")),
              (QStringList{"500", "500"}));
}

TEST_F(MorraLogTest, TheNumberReadersGiveMinusTwoForNullOrNoRowZeroForANullLogNumberAndRunBesideTheWriter)
{
    TDBQueuer& queuer = GetDBQueuer();
    int number = 0;
    int logNumber = 0;
    {
        SCOPED_TRACE("a new Morra's rows, and no rows");
        // The new Morra has a row of numbers that are all NULL, 999 has no row at all; the readers
        // must not tell the two apart.
        for (int rpsId : {kMorra, 999}) {
            EXPECT_EQ(queuer.GetWeeklyFloatRecordNumber(rpsId, 1), -2);
            EXPECT_EQ(queuer.GetYearlyFloatRecordNumber(rpsId, 1), -2);
            queuer.GetPartialBDischargeRecordNumber(rpsId, 1, number, logNumber);
            EXPECT_EQ(std::pair(number, logNumber), std::pair(-2, 0));
        }
        // The Morra has no row for a string 5, so this is a missing row of a device that exists.
        EXPECT_EQ(queuer.GetWeeklyFloatRecordNumber(kMorra, 5), -2);
        EXPECT_EQ(queuer.GetMorraEventLogRecordNumber(kMorra), -2);
        EXPECT_EQ(queuer.GetMorraEventLogRecordNumber(105), -2) << "NULL";
        EXPECT_EQ(queuer.GetMorraEventLogRecordNumber(999), -2);
    }
    {
        SCOPED_TRACE("written synchronously while the writer is held");
        // While the writer is held a queued row cannot be stored. What the setters below write and
        // the getters read back at once therefore did not go through the queue.
        std::promise<void> release = HoldWriter();
        // Queued first but written last: its number 77 waits behind the held writer while 12 is
        // stored directly for the same string and log.
        EXPECT_GT(queuer.AddYearlyFloatLogEntry(kMorra, *MakeEntry(2, 77, {})), 0);
        EXPECT_GT(queuer.SetWeeklyFloatRecordNumber(kMorra, 2, 11), 0);
        EXPECT_GT(queuer.SetYearlyFloatRecordNumber(kMorra, 2, 12), 0);
        EXPECT_GT(queuer.SetFullDischargeRecordNumber(kMorra, 2, 13, 1), 0);
        EXPECT_GT(queuer.SetPartialADischargeRecordNumber(kMorra, 2, 14, 2), 0);
        EXPECT_GT(queuer.SetPartialBDischargeRecordNumber(kMorra, 2, 15, 3), 0);
        EXPECT_GT(queuer.SetLatestEventLogNumber(kMorra, 30, false), 0);
        // The six values differ from each other in their record numbers, so a setter that wrote to
        // another log's column would show.
        EXPECT_EQ(LatestNumbers(2), QStringList{"11|12|13|1|14|2|15|3"});
        EXPECT_EQ(queuer.GetWeeklyFloatRecordNumber(kMorra, 2), 11);
        EXPECT_EQ(queuer.GetYearlyFloatRecordNumber(kMorra, 2), 12);
        queuer.GetFullDischargeRecordNumber(kMorra, 2, number, logNumber);
        EXPECT_EQ(std::pair(number, logNumber), std::pair(13, 1));
        queuer.GetPartialADischargeRecordNumber(kMorra, 2, number, logNumber);
        EXPECT_EQ(std::pair(number, logNumber), std::pair(14, 2));
        queuer.GetPartialBDischargeRecordNumber(kMorra, 2, number, logNumber);
        EXPECT_EQ(std::pair(number, logNumber), std::pair(15, 3));
        EXPECT_EQ(queuer.GetMorraEventLogRecordNumber(kMorra), 30);
        release.set_value();
        WaitForWriter();
        // After the release the queued row is written and its number replaces the 12 stored in the
        // meantime.
        EXPECT_EQ(queuer.GetYearlyFloatRecordNumber(kMorra, 2), 77) << "the queued row's number came after";
    }
    {
        SCOPED_TRACE("a discharge record number without a log number");
        // The log number stays NULL. The reader must still give the 7, and set the log number to 0
        // instead of leaving the 3 from the call before.
        RunStatements(FPath, {QStringLiteral("UPDATE MorraLatestLogNumbers SET PartialA = 7 WHERE StringNumber = 3")});
        queuer.GetPartialADischargeRecordNumber(kMorra, 3, number, logNumber);
        EXPECT_EQ(std::pair(number, logNumber), std::pair(7, 0));
    }
    {
        SCOPED_TRACE("readers that fail give what they give for nothing stored");
        // Real marks are stored first, so that the empty answer below can come only from the
        // failure and not from a row without marks.
        EXPECT_GT(queuer.SetLatestLifetimeStamps(kMorra, 1, {.EstimatedCap = 1, .PreciseCap = 2, .SOH = 3}), 0);
        // Renaming a column makes the statements that name it fail, while those for the other
        // columns still work.
        RunStatements(FPath, {QStringLiteral("ALTER TABLE MorraLatestLogNumbers ALTER COLUMN Weekly TO GoneWeekly"),
                              QStringLiteral("ALTER TABLE MorraLatestLifeTimeStamps ALTER COLUMN SOH TO GoneSOH")});
        EXPECT_EQ(queuer.GetWeeklyFloatRecordNumber(kMorra, 2), -2);
        // Read again after each failure: a reader that fails must not spoil the next one.
        EXPECT_EQ(queuer.GetYearlyFloatRecordNumber(kMorra, 2), 77);
        EXPECT_EQ(queuer.GetLatestLifetimeStamps(kMorra, 1), TMorraLifeTimeStamps{});
        EXPECT_EQ(queuer.GetYearlyFloatRecordNumber(kMorra, 2), 77);
    }
}

TEST_F(MorraLogTest, LifetimeRowsAndTheLatestMarksOfEachString)
{
    TDBQueuer& queuer = GetDBQueuer();
    // Times are counted in days, so a quarter is six hours. From noon on 10 January the three
    // measurements fall on the 9th at 12:00 and 18:00 and on the 10th at 00:00; three different
    // times show that none lands in another's column.
    const TDateTime measured = Jan10() - 1.0;
    const TMorraLifeTimeValues values{.EstimatedCapacity = 480,
                                      .PreciseCapacity = 470,
                                      .SOH = 97,
                                      .EstCapTimeStamp = measured,
                                      .PrecCapTimeStamp = measured + 0.25,
                                      .SOHTimeStamp = measured + 0.5};
    // The battery's values are stored under string 0 without a bloc or times of measurement, the
    // string's without a bloc, and the bloc's with both numbers.
    EXPECT_GT(queuer.AddBatteryLifetimeEntry(kMorra, 1900, Jan10(), 1880, 95), 0);
    EXPECT_GT(queuer.AddStringLifetimeEntry(kMorra, 3, Jan10(), values), 0);
    EXPECT_GT(queuer.AddBlocLifetimeEntry(kMorra, 3, Jan10(), 12, values), 0);
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().LastErrorText(), QString());

    // The row of a new Morra holds -1 in its three marks, and a device without a row gives the
    // same answer.
    EXPECT_EQ(queuer.GetLatestLifetimeStamps(kMorra, 3), TMorraLifeTimeStamps{}) << "a new Morra's marks";
    EXPECT_EQ(queuer.GetLatestLifetimeStamps(999, 3), TMorraLifeTimeStamps{});
    // Stored at once, so the next line can read it without waiting for the writer.
    EXPECT_GT(queuer.SetLatestLifetimeStamps(kMorra, 3, {.EstimatedCap = 1000, .PreciseCap = 2000, .SOH = 3000}), 0);
    EXPECT_EQ(queuer.GetLatestLifetimeStamps(kMorra, 3),
              (TMorraLifeTimeStamps{.EstimatedCap = 1000, .PreciseCap = 2000, .SOH = 3000}));
    // A NULL mark reads as -1 and leaves the two others as they are.
    RunStatements(FPath, {QStringLiteral("UPDATE MorraLatestLifeTimeStamps SET PreciseCap = NULL "
                                         "WHERE StringNumber = 3")});
    EXPECT_EQ(queuer.GetLatestLifetimeStamps(kMorra, 3),
              (TMorraLifeTimeStamps{.EstimatedCap = 1000, .PreciseCap = -1, .SOH = 3000}));

    EXPECT_EQ(Isql(QStringLiteral(
                  "SELECT StringNumber, BlocNumber, EstimatedCapacity, PreciseCapacity, SOH, theTimeStamp, "
                  "EstCapTimeStamp, PrecCapTimeStamp, SOHTimeStamp FROM MorraLifeTimeValues ORDER BY DataID;\n"
                  "SELECT StringNumber, EstimatedCap, PreciseCap, SOH FROM MorraLatestLifeTimeStamps "
                  "ORDER BY StringNumber;\n")),
              (QStringList{
                  "0 <null> 1900 1880 95 2026-01-10 12:00:00.0000 <null> <null> <null>",
                  "3 <null> 480 470 97 2026-01-10 12:00:00.0000 2026-01-09 12:00:00.0000 2026-01-09 18:00:00.0000 "
                  "2026-01-10 00:00:00.0000",
                  "3 12 480 470 97 2026-01-10 12:00:00.0000 2026-01-09 12:00:00.0000 2026-01-09 18:00:00.0000 "
                  "2026-01-10 00:00:00.0000",
                  "1 -1 -1 -1",
                  "2 -1 -1 -1",
                  "3 1000 <null> 3000",
                  "4 -1 -1 -1",
              }));
}

TEST_F(MorraLogTest, TheQueuedNumberReaderAnswersBehindTheRowsQueuedBeforeIt)
{
    TDBQueuer& queuer = GetDBQueuer();
    QStringList answers;
    // The answer comes after this call has returned, so the log type is captured by value. An
    // answer reads type:number/log number, for example 3:40/3 for record 40 of discharge 3.
    auto read = [&](std::uint8_t logType, int string) {
        return queuer.ReadMorraLogNumbers(
            kMorra, logType, string,
            [&answers, logType](int number, int logNumber) {
                answers << QStringLiteral("%1:%2/%3").arg(logType).arg(number).arg(logNumber);
            },
            [&answers] { answers << QStringLiteral("failed"); });
    };
    {
        std::promise<void> release = HoldWriter();
        // The same question is asked before and after the weekly row is queued. Since the queue
        // keeps its order, the first answer is -2 and the second 17.
        EXPECT_GT(read(ltWeeklyFloat, 1), 0);
        EXPECT_GT(queuer.AddWeeklyFloatLogEntry(kMorra, *MakeEntry(1, 17, {2000})), 0);
        auto discharge = MakeEntry<TDischargeLogEntry>(2, 40, {2000});
        discharge->DischargeNumber = 3;
        EXPECT_GT(queuer.AddFullDischargeLogEntry(kMorra, *discharge), 0);
        EXPECT_GT(queuer.SetLatestEventLogNumber(kMorra, 30, true), 0);
        // The last pair asks for the device's event log number, which belongs to no string, hence
        // the 0; its answer is the 30 queued above.
        for (auto [logType, string] : {std::pair{ltWeeklyFloat, 1}, std::pair{ltFullDischarge, 2},
                                       std::pair{ltYearlyFloat, 1}, std::pair{ltOVD2Logged, 0}})
            EXPECT_GT(read(logType, string), 0);
        // The calls have returned while the writer is still held, so asking does not block the
        // caller.
        EXPECT_TRUE(answers.isEmpty()) << "nothing waits on the writer";
        release.set_value();
        WaitForWriter();
    }
    EXPECT_EQ(answers, (QStringList{"1:-2/0", "1:17/0", "3:40/3", "2:-2/0", "0:30/0"}));

    // The facade is freed before the configuration changes, so that the next GetDBQueuer starts
    // with the database switched off.
    FreeDBQueuer();
    Configure(false);
    answers.clear();
    TDBQueuer& away = GetDBQueuer();
    ASSERT_FALSE(away.IsDatabaseReady());
    EXPECT_EQ(away.ReadMorraLogNumbers(kMorra, ltWeeklyFloat, 1, [&answers](int, int) { answers << "number"; },
                                       [&answers] { answers << "failed"; }),
              -1);
    // Gives a posted answer the chance to arrive: a refused read returns -1 and calls neither
    // function.
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(MorraLogTest, WhileTheDatabaseIsNotReadyNothingIsStoredAndTheReadersGiveNothingStored)
{
    FreeDBQueuer();
    Configure(false);
    TDBQueuer& queuer = GetDBQueuer();
    ASSERT_FALSE(queuer.IsDatabaseReady());
    const TDischargeLogEntry discharge;
    // What goes through the queue answers -1 when refused; the setters below, which write
    // directly, answer 0.
    for (int handle :
         {queuer.AddLocalAnalogLogEntry(kMorra, *MakeEntry(1, -2, {2000})),
          queuer.AddWeeklyFloatLogEntry(kMorra, *MakeEntry(1, 1, {})), queuer.AddYearlyFloatLogEntry(kMorra, discharge),
          queuer.AddFullDischargeLogEntry(kMorra, discharge), queuer.AddPartialADischargeLogEntry(kMorra, discharge),
          queuer.AddPartialBDischargeLogEntry(kMorra, discharge),
          queuer.AddBatteryLifetimeEntry(kMorra, 1, Jan10(), 2, 3), queuer.AddStringLifetimeEntry(kMorra, 1, Jan10(), {}),
          queuer.AddBlocLifetimeEntry(kMorra, 1, Jan10(), 1, {})})
        EXPECT_EQ(handle, -1);
    for (int written : {queuer.SetWeeklyFloatRecordNumber(kMorra, 1, 5), queuer.SetYearlyFloatRecordNumber(kMorra, 1, 5),
                        queuer.SetFullDischargeRecordNumber(kMorra, 1, 5, 1),
                        queuer.SetPartialADischargeRecordNumber(kMorra, 1, 5, 1),
                        queuer.SetPartialBDischargeRecordNumber(kMorra, 1, 5, 1),
                        queuer.SetLatestLifetimeStamps(kMorra, 1, {1, 2, 3})})
        EXPECT_EQ(written, 0);
    // Read straight from the file and not through the facade: the rows are still as they were when
    // the Morra was added.
    EXPECT_EQ(LatestNumbers(1), QStringList{"null|null|null|null|null|null|null|null"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT EstimatedCap, PreciseCap, SOH FROM MorraLatestLifeTimeStamps "
                                  "WHERE StringNumber = 1")),
              QStringList{"-1|-1|-1"});

    // Values are now put in by SQL, so that the readers have something to find. Their unchanged
    // answers show that they do not read the file while the database is not ready.
    RunStatements(FPath, {QStringLiteral("UPDATE MorraLatestLogNumbers SET Weekly = 8, PartialB = 9, "
                                         "PartialBLogNumber = 4"),
                          QStringLiteral("UPDATE MorraLatestLifeTimeStamps SET SOH = 5")});
    int number = 0;
    // Starts at 1 so that the expected 0 must have been set by the call.
    int logNumber = 1;
    queuer.GetPartialBDischargeRecordNumber(kMorra, 1, number, logNumber);
    EXPECT_EQ(std::pair(number, logNumber), std::pair(-2, 0));
    EXPECT_EQ(queuer.GetWeeklyFloatRecordNumber(kMorra, 1), -2);
    EXPECT_EQ(queuer.GetMorraEventLogRecordNumber(kMorra), -2);
    EXPECT_EQ(queuer.GetLatestLifetimeStamps(kMorra, 1), TMorraLifeTimeStamps{});
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM MorraAnalogValues")), QStringList{"0"});
}

}  // namespace
}  // namespace ovd::test
