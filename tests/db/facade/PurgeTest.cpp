// Purges by age and of selected rows, the Morra's discharge-log purge, the sweeps and the end marker,
// as items on an upgraded database and through the facade's writer.

#include "PurgeFixture.h"
#include "db/MorraLogType.h"

#include <numeric>

namespace ovd::test {
namespace {

// The batch sizes show that no list exceeds the bound, and the joined batches show that no id is
// lost, repeated or moved. 1200 ids come as 500, 500 and 200; 501 leaves a last list of one.
TEST(PurgeIds, SelectedIdsGoInListsOfAtMostFiveHundred)
{
    for (const auto& [count, sizes] : std::vector<std::pair<int, std::vector<int>>>{
             {0, {}}, {1, {1}}, {500, {500}}, {501, {500, 1}}, {1200, {500, 500, 200}}}) {
        // Numbered 1 to count, so a dropped or repeated batch shows in the comparison. For a count
        // of 0 both vectors stay empty, which means the callback must not be called at all, not
        // even with an empty list.
        std::vector<int> ids(static_cast<std::size_t>(count));
        std::iota(ids.begin(), ids.end(), 1);
        std::vector<int> seen;
        std::vector<int> all;
        ForEachIdBatch(ids, [&](const std::vector<int>& batch) {
            seen.push_back(static_cast<int>(batch.size()));
            all.insert(all.end(), batch.begin(), batch.end());
        });
        EXPECT_EQ(seen, sizes) << count;
        EXPECT_EQ(all, ids) << count;
    }
    EXPECT_EQ(JoinIds({7, 12, 3}, QStringLiteral(", ")), QStringLiteral("7, 12, 3"));
}

// Each case: days, hours, and the cut-off they make on the items' clock. Rows lie a second before,
// at and a second after it.
TEST_F(PurgeTest, TheDataLogAgePurgeCutsEveryDataLogAtItsOwnBoundary)
{
    struct TCase {
        int Days;
        int Hours;
        TDateTime CutOff;
    };
    // Hours are not limited to a day: 36 hours make 1.5 days, and 2 days 12 hours make 2.5, so
    // that cut-off is 46032.5 - 2.5 = 46030, midnight at the start of 8 January.
    for (const TCase& c : {TCase{2, 12, kNow - 2.5}, TCase{0, 36, kNow - 1.5}, TCase{0, 0, kNow}}) {
        SCOPED_TRACE(testing::Message() << c.Days << " days " << c.Hours << " hours");
        // The rounds use different cut-offs, so rows left by one round would falsify the counts of
        // the next.
        Exec({QStringLiteral("DELETE FROM DataLog"), QStringLiteral("DELETE FROM Pontal120"),
              QStringLiteral("DELETE FROM MorraAnalogValues"), QStringLiteral("DELETE FROM MorraLifeTimeValues")});
        // The fourth row lies a day after the items' clock. It shows that an age of 0 days and 0
        // hours really empties the data-log table instead of cutting at the present, since even a
        // future row goes.
        for (TDateTime at : {c.CutOff - kSecond, c.CutOff, c.CutOff + kSecond, kNow + 1}) {
            InsertDataLog(105, at);
            InsertPontalRow(at);
            InsertLifetime(107, at);
        }
        // One row of each log type just before the cut-off, all old enough by time, so what
        // remains depends on the type alone. Types 3 to 5 carry discharge number 1, the others
        // NULL.
        for (int logType = 0; logType <= 5; ++logType)
            InsertAnalog(107, logType, 1, logType >= 3 ? 1 : 0, c.CutOff - kSecond);
        // A second row of type 2, exactly at the cut-off. The older one from the loop must go
        // while this one stays, so type 2 still appears once in the list of types below.
        InsertAnalog(107, 2, 1, 0, c.CutOff);

        ASSERT_EQ(Run(std::make_unique<TDlAgePurgeQI>(AgeAt(kNow, c.Days, c.Hours))), QString());

        // The same text form is used for inserting and for comparing, so a row written at the
        // cut-off compares equal to it on the server.
        const QString at = Literal(c.CutOff);
        const QStringList left = {QStringLiteral("SELECT count(*) FROM DataLog"),
                                  QStringLiteral("SELECT count(*) FROM Pontal120 WHERE theTimeStamp >= ") + at,
                                  QStringLiteral("SELECT count(*) FROM Pontal120"),
                                  QStringLiteral("SELECT count(*) FROM MorraLifeTimeValues WHERE theTimeStamp >= ") + at,
                                  QStringLiteral("SELECT count(*) FROM MorraLifeTimeValues")};
        std::vector<int> counts;
        for (const QString& select : left)
            counts.push_back(Count(select));
        // A day count of 0 empties the data-log table; with days or hours it keeps the rows after the
        // cut-off. The Pontal and Morra tables keep the row at the cut-off.
        const int dataLog = c.Days + c.Hours == 0 ? 0 : 2;
        // Of the four rows, the data log loses those before and at the cut-off and keeps 2; the
        // other two tables lose only the one before and keep 3. Each of those is counted with and
        // without the time condition, and equal numbers mean that no older row survived.
        EXPECT_EQ(counts, (std::vector<int>{dataLog, 3, 3, 3, 3}));
        // Yearly and local go; weekly and the discharge logs stay, as does the yearly row at the cut-off.
        EXPECT_EQ(Rows(QStringLiteral("SELECT LogTypeID FROM MorraAnalogValues ORDER BY LogTypeID")),
                  (QStringList{"1", "2", "3", "4", "5"}));
        // The list of types would look the same had the wrong row of type 2 been deleted; this
        // count shows that the one at the cut-off is the survivor.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM MorraAnalogValues WHERE theTimeStamp = ") + at), 1);
    }
}

// The boundary works as in the data log and not as in the Pontal and Morra tables: an event
// exactly at the cut-off goes. With 2 days one of three events is left; with 0 days none is,
// although one lies a second after the clock.
TEST_F(PurgeTest, TheEventLogAgePurgeTakesTheEventsAtOrBeforeItsCutOffWithTheirDetails)
{
    for (int days : {2, 0}) {
        SCOPED_TRACE(days);
        Exec({QStringLiteral("DELETE FROM EventLog")});
        const TDateTime cutOff = kNow - days;
        for (TDateTime at : {cutOff - kSecond, cutOff, cutOff + kSecond})
            GetDBQueuer().LogRealTimeClockSet(105, -1, at);
        // The events are written on the writer thread, while the purge below runs on the
        // synchronous executor. Without the wait the purge could run before its rows exist.
        WaitForWriter();
        // Each event has one detail row. In the second round the count also shows that clearing
        // EventLog took the detail row left by the first round, otherwise there would be 4.
        ASSERT_EQ(Count(QStringLiteral("SELECT count(*) FROM ConfigChange")), 3);

        ASSERT_EQ(Run(std::make_unique<TElAgePurgeQI>(AgeAt(kNow, days, 0))), QString());
        const int left = days == 0 ? 0 : 1;
        // The two event counts must agree: the first finds the events after the cut-off, the
        // second would also show one wrongly kept at or before it.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM EventLog WHERE theTimeStamp > ") + Literal(cutOff)), left);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM EventLog")), left);
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM ConfigChange")), left);
    }
}

// String 1 records discharge 5 of the full log and 9 of partial log A; string 2 has no stored numbers.
TEST_F(PurgeTest, DischargeLogsGoByTheMiddleOfTheirSamplesAndTheCurrentLogOfAStringStays)
{
    Exec({QStringLiteral("INSERT INTO MorraLatestLogNumbers (RpsId, StringNumber, DischargeLogNumber, "
                         "PartialALogNumber) VALUES (107, 1, 5, 9)")});
    struct TLog {
        int RpsId, LogType, String, Discharge;
        TDateTime First, Last;
        bool Stays;
    };
    // Each log is two rows, and its age is that of the point halfway between them. Log 4 runs from
    // 6 days before the clock to 1 day after it, so its middle is (6 - 1) / 2 = 2.5 days back and
    // it goes, although its last row is in the future. Log 6 has a middle of 1.5 days and stays
    // whole, although its first row is older than the 2 days.
    const std::vector<TLog> logs{
        {107, 3, 1, 3, kNow - 10, kNow - 8, false},
        {107, 3, 1, 4, kNow - 6, kNow + 1, false},  // middle 2.5 days ago
        {107, 3, 1, 6, kNow - 3, kNow, true},       // middle 1.5 days ago
        {107, 3, 1, 7, kNow - 12, kNow + 2, false}, // middle 5 days ago
        {107, 3, 1, 5, kNow - 20, kNow - 19, true}, // the string's current full log
        {107, 3, 2, 5, kNow - 20, kNow - 19, false},
        {107, 4, 1, 9, kNow - 20, kNow - 19, true}, // the string's current partial log A
        {107, 4, 1, 8, kNow - 20, kNow - 19, false},
        {107, 5, 4, 2, kNow - 20, kNow - 19, false},
        {108, 3, 1, 3, kNow - 20, kNow - 19, true},  // a device the purge was not given
    };
    // The log of 108 has its middle 19.5 days back, so age alone would condemn it; it stays
    // because the purge below is given only device 107.
    Exec({QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (108, 'other morra')")});
    for (const TLog& log : logs) {
        InsertAnalog(log.RpsId, log.LogType, log.String, log.Discharge, log.First);
        InsertAnalog(log.RpsId, log.LogType, log.String, log.Discharge, log.Last);
    }
    // These two rows are far older than the age but belong to no discharge, so the discharge-log
    // purge must leave them to the other purge.
    InsertAnalog(107, 1, 1, 0, kNow - 30);
    InsertAnalog(107, 2, 1, 0, kNow - 30);

    // The candidates of the full log of string 1, earliest middle first, without the current log.
    auto candidates = std::make_unique<TGetCandidateLogs>(107, 1, ltFullDischarge);
    std::vector<int> order;
    // The item is given away to Run, so its result is copied out inside the callback. The callback
    // receives the base type; the downcast holds because it is set on this one item.
    candidates->SetOnData([&order](TDBQIReader& item, TIBSQL&) {
        for (const TDischargeLogInfo& log : static_cast<TGetCandidateLogs&>(item).Logs)
            order.push_back(log.DischargeNumber);
    });
    ASSERT_EQ(Run(std::move(candidates)), QString());
    // The middles lie 9, 5, 2.5 and 1.5 days back. Log 6 is listed although it is younger than the
    // purge age, so the candidates are not yet filtered by age; log 5 would come first by its
    // middle but is left out as the current one.
    EXPECT_EQ(order, (std::vector<int>{3, 7, 4, 6}));

    ASSERT_EQ(Run(std::make_unique<TMorraDischargeLogAgePurge>(std::vector<int>{107}, AgeAt(kNow, 2, 0))),
              QString());
    QStringList expected;
    for (const TLog& log : logs) {
        // The trailing 2 is the row count of the log. A purge that took only the older rows of a
        // log would leave a 1 here, so the comparison also proves that logs go or stay as a whole.
        if (log.Stays)
            expected << QStringLiteral("%1|%2|%3|%4|2").arg(log.RpsId).arg(log.LogType).arg(log.String).arg(log.Discharge);
    }
    expected << QStringLiteral("107|1|1|null|1") << QStringLiteral("107|2|1|null|1");
    // The query has no ORDER BY, and text order differs from numeric order anyway, so both lists
    // are sorted the same way before they are compared.
    expected.sort();
    QStringList left = Rows(QStringLiteral("SELECT RpsID, LogTypeID, StringNumber, DischargeNumber, count(*) FROM "
                                           "MorraAnalogValues GROUP BY 1, 2, 3, 4"));
    left.sort();
    EXPECT_EQ(left, expected);
}

// Rows of every storage table, two of three selected in each; then 1200 data-log rows in one go.
TEST_F(PurgeTest, SelectedRowsAreDeletedFromTheirStorageTableInItemsOfAtMostFiveHundred)
{
    for (int i = 0; i < 3; ++i) {
        InsertDataLog(105, kNow + i);
        InsertAnalog(107, 0, 1, 0, kNow + i);
        InsertLifetime(107, kNow + i);
    }
    TDBQueuer& queuer = GetDBQueuer();
    const QStringList tables{QStringLiteral("DataLog"), QStringLiteral("MorraAnalogValues"),
                             QStringLiteral("MorraLifeTimeValues")};
    for (std::uint8_t storage : {stDataLog, stMorraAnalogValues, stMorraLifeTimeValues}) {
        // The storage constants index the table list less one, so the list must keep the order of
        // the constants.
        const QString table = tables[storage - 1];
        const QStringList ids = Rows(QStringLiteral("SELECT DataID FROM %1 ORDER BY DataID").arg(table));
        ASSERT_EQ(ids.size(), 3);
        // The first and last ids are selected and the middle one must survive, which would fail if
        // the ids were treated as a range.
        EXPECT_GT(queuer.PurgeSelectedDataLog({{ids[0].toInt(), storage}, {ids[2].toInt(), storage}}), 0);
        WaitForWriter();
        EXPECT_EQ(Rows(QStringLiteral("SELECT DataID FROM %1").arg(table)), QStringList{ids[1]}) << table.toStdString();
    }

    // These rows belong to 106, so they can be counted apart from the single row of 105 that the
    // first part left.
    Exec({QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 1200) DO BEGIN "
                         "INSERT INTO DataLog (RpsID, theTimeStamp, DataSourceID) VALUES (106, CURRENT_TIMESTAMP, 1); "
                         "i = i + 1; END END")});
    std::vector<TSelectedLogRecord> records;
    for (const QString& id : Rows(QStringLiteral("SELECT DataID FROM DataLog WHERE RpsID = 106")))
        records.push_back({id.toInt(), stDataLog});
    ASSERT_EQ(records.size(), 1200u);
    // With the writer held, the queue can be counted before anything is taken from it: 1200
    // records make items of 500, 500 and 200, hence 3. It must be released before WaitForWriter,
    // which could not finish otherwise.
    std::promise<void> release = HoldWriter();
    const int last = queuer.PurgeSelectedDataLog(records);
    EXPECT_EQ(queuer.GetWriterQueueCount(), 3);
    release.set_value();
    WaitForWriter();
    EXPECT_GT(last, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM DataLog WHERE RpsID = 106")), 0);
    // The row of 105 that was not selected in the first part is still there, so the large purge
    // touched nothing but its own ids.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM DataLog")), 1);
    // An empty selection queues nothing and gives 0, which differs from the -1 given when data
    // logging is off.
    EXPECT_EQ(queuer.PurgeSelectedDataLog({}), 0);
    EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 0) << GetDBThreadedAccess().LastErrorText().toStdString();
}

// EventLog and ConfigChange share the EventID, so after the first and last events are purged both
// tables must hold exactly the middle id.
TEST_F(PurgeTest, SelectedEventsGoWithTheirDetailRows)
{
    TDBQueuer& queuer = GetDBQueuer();
    for (int i = 0; i < 3; ++i)
        queuer.LogRealTimeClockSet(105, -1, kNow + i);
    WaitForWriter();
    const QStringList ids = Rows(QStringLiteral("SELECT EventID FROM EventLog ORDER BY EventID"));
    ASSERT_EQ(ids.size(), 3);
    EXPECT_GT(queuer.PurgeSelectedEventLog({ids[0].toInt(), ids[2].toInt()}), 0);
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT EventID FROM EventLog")), QStringList{ids[1]});
    EXPECT_EQ(Rows(QStringLiteral("SELECT EventID FROM ConfigChange")), QStringList{ids[1]});
}

// More rows than Firebird takes in one IN list: the selection is cleared in lists of 500.
TEST_F(PurgeTest, SelectedPontalChannelsBecomeNullInTheSelectedRowsAndTheRowsStay)
{
    // The insert leaves EventID out because the table's trigger fills it from the generator; the
    // ids are therefore read back afterwards instead of being assumed.
    Exec({QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 1700) DO BEGIN "
                         "INSERT INTO Pontal120 (theTimeStamp, R105CT1CN3, R105CT4CN1, R106CT1CN2) "
                         "VALUES (CURRENT_TIMESTAMP, 1.5, 2, 3.5); i = i + 1; END END")});
    const QStringList ids = Rows(QStringLiteral("SELECT EventID FROM Pontal120 ORDER BY EventID"));
    ASSERT_EQ(ids.size(), 1700);
    auto data = std::make_unique<TPontalRPurgeData>();
    data->TableName = QStringLiteral("Pontal120");
    data->AddColumnName(QStringLiteral("R105CT1CN3"));
    data->AddColumnName(QStringLiteral("R105CT4CN1"));
    // The 1600 lowest ids are selected, which makes lists of 500, 500, 500 and 100 and leaves the
    // last 100 rows as a control.
    for (int i = 0; i < 1600; ++i)
        data->AddEventId(ids[i].toInt());
    TDBQueuer& queuer = GetDBQueuer();
    EXPECT_GT(queuer.PurgeSelectedPontalDataLog(std::move(data)), 0);
    // Nothing selected: nothing written, and no failure.
    auto none = std::make_unique<TPontalRPurgeData>();
    none->TableName = QStringLiteral("Pontal120");
    none->AddColumnName(QStringLiteral("R106CT1CN2"));
    // Unlike PurgeSelectedDataLog, this call gives a positive handle for an empty selection too:
    // the item is queued and posts its refresh, as the two messages expected at the end show.
    EXPECT_GT(queuer.PurgeSelectedPontalDataLog(std::move(none)), 0);
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 0) << GetDBThreadedAccess().LastErrorText().toStdString();
    // count(column) skips NULLs: both chosen columns keep 1700 - 1600 = 100 values, the third
    // keeps all 1700, and no row is gone.
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*), count(R105CT1CN3), count(R105CT4CN1), count(R106CT1CN2) "
                                  "FROM Pontal120")),
              QStringList{"1700|100|100|1700"});
    // The lowest id that still has a value is the first one not selected. Together with the count
    // of 100 this places the remaining values in exactly the unselected rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT min(EventID) FROM Pontal120 WHERE R105CT1CN3 IS NOT NULL")),
              ids[1600].toInt());
    // One refresh for each call, not one for each list of 500.
    EXPECT_EQ(TakeMessages(), (std::vector<unsigned>{WM_DATA_LOG_PURGED, WM_DATA_LOG_PURGED}));
}

// The refreshes follow the commit of each purge, the sweeps post none, and the marker reports last.
TEST_F(PurgeTest, EachPurgePostsItsRefreshUntilTheDatabaseShutsDownAndTheMarkerCompletesBehindThem)
{
    TDBQueuer& queuer = GetDBQueuer();
    std::vector<std::uint32_t> completed;
    for (bool shuttingDown : {false, true}) {
        SCOPED_TRACE(shuttingDown);
        SetDatabaseShuttingDown(shuttingDown);
        // The data is moved into the queue in each round, so it has to be built anew. Pontal120
        // holds no row in this test, which shows that the refresh does not depend on rows having
        // been changed.
        auto data = std::make_unique<TPontalRPurgeData>();
        data->TableName = QStringLiteral("Pontal120");
        data->AddColumnName(QStringLiteral("R105CT1CN3"));
        data->AddEventId(1);
        // A braced list is evaluated from left to right, so the calls are queued in the order
        // written; the order of the expected refreshes rests on that.
        for (int handle : {queuer.PurgeDataLogByAge(1000, 0), queuer.PurgeEventLogByAge(1000, 0),
                           queuer.PurgeSelectedDataLog({{1, stDataLog}}), queuer.PurgeSelectedEventLog({1}),
                           queuer.PurgeSelectedPontalDataLog(std::move(data)),
                           queuer.PurgeMorraDischargeLogsByAge(1000, 0), queuer.SweepRps(), queuer.SweepDataLog(),
                           queuer.SweepEventLog(), queuer.SweepSystemAlarms(), queuer.SweepRectifierAlarms(),
                           queuer.SweepControlFunctions(), queuer.SweepConfigChanges(),
                           queuer.SweepLoggedChannelChanges(), queuer.SweepPontals()})
            EXPECT_GT(handle, 0);
        // EndDataPurging takes the error callback first and the completion callback second, the
        // reverse of the constructor of TDataPurgingEndQI.
        const int marker = queuer.EndDataPurging([&](std::uint32_t) { ADD_FAILURE() << "marker failed"; },
                                                 [&](std::uint32_t handle) { completed.push_back(handle); });
        ASSERT_TRUE(WaitFor([&] { return completed.size() == (shuttingDown ? 2u : 1u); }));
        EXPECT_EQ(completed.back(), static_cast<std::uint32_t>(marker));
        WaitForWriter();
        EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 0) << GetDBThreadedAccess().LastErrorText().toStdString();
        const std::vector<unsigned> refreshes{WM_DATA_LOG_PURGED, WM_EVENT_LOG_PURGED, WM_DATA_LOG_PURGED,
                                              WM_EVENT_LOG_PURGED, WM_DATA_LOG_PURGED, WM_DATA_LOG_PURGED};
        // Six refreshes for fifteen calls: the nine sweeps add none, and the selected Pontal
        // values and the discharge logs both report as data-log purges. The messages of the first
        // round have to be taken here, because the second expects an empty list.
        EXPECT_EQ(TakeMessages(), shuttingDown ? std::vector<unsigned>{} : refreshes);
    }
}

// A cursor merely opened visits no row, and the server collects old versions only of rows it visits.
TEST_F(PurgeTest, TheSweepsReadEveryRowOfTheirTables)
{
    Exec({QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 300) DO BEGIN "
                         "INSERT INTO DataLog (RpsID, theTimeStamp, DataSourceID) VALUES (106, CURRENT_TIMESTAMP, 1); "
                         "INSERT INTO Pontal120 (theTimeStamp) VALUES (CURRENT_TIMESTAMP); i = i + 1; END END")});
    TDBQueuer& queuer = GetDBQueuer();
    for (int handle : {queuer.SweepRps(), queuer.SweepDataLog(), queuer.SweepEventLog(), queuer.SweepSystemAlarms(),
                       queuer.SweepRectifierAlarms(), queuer.SweepControlFunctions(), queuer.SweepConfigChanges(),
                       queuer.SweepLoggedChannelChanges(), queuer.SweepPontals()})
        EXPECT_GT(handle, 0);
    // The MON$ tables describe only attachments that still exist, so the writer's connection must
    // stay open until the reads are counted below. That query leaves out its own connection and
    // the server's system attachments.
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 0) << GetDBThreadedAccess().LastErrorText().toStdString();
    // The rows read by the program's own connections (the writer's), table by table.
    EXPECT_EQ(Rows(QStringLiteral("SELECT t.MON$TABLE_NAME, sum(r.MON$RECORD_SEQ_READS) FROM MON$TABLE_STATS t "
                                  "JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
                                  "JOIN MON$ATTACHMENTS a ON a.MON$STAT_ID = t.MON$STAT_ID "
                                  "WHERE a.MON$SYSTEM_FLAG = 0 AND a.MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                  "AND t.MON$TABLE_NAME IN ('RPS', 'DATALOG', 'PONTALS', 'PONTAL120') "
                                  "GROUP BY 1 ORDER BY 1")),
              (QStringList{"DATALOG|300", "PONTAL120|300", "PONTALS|2", "RPS|5"}));
}

// The item is driven by hand, without a queue or a database. The constructor takes the completion
// callback first, then the error callback.
TEST(DataPurgingEnd, TheMarkerReportsItsHandleOnCompletionAndOnErrorAndNothingOnceCancelled)
{
    std::vector<std::pair<char, std::uint32_t>> calls;
    TDataPurgingEndQI marker([&](std::uint32_t h) { calls.emplace_back('c', h); },
                             [&](std::uint32_t h) { calls.emplace_back('e', h); });
    // No queue assigns a handle here, so it is set directly; both callbacks must pass on this
    // value.
    marker.Handle = 42;
    EXPECT_FALSE(marker.IsDatabaseItem());
    marker.OnComplete();
    marker.OnError();
    // From here on neither call may reach its callback, so the list stays at the two entries made
    // before.
    marker.Cancelled = true;
    marker.OnComplete();
    marker.OnError();
    EXPECT_EQ(calls, (std::vector<std::pair<char, std::uint32_t>>{{'c', 42}, {'e', 42}}));
}

TEST_F(FacadeTest, WithDataLoggingOffThePurgesSweepsAndStatisticsGiveMinusOneAndTheMarkerStillRuns)
{
    // Switches data logging off before the queuer is first used in this test.
    Configure(false);
    TDBQueuer& queuer = GetDBQueuer();
    for (int handle :
         {queuer.PurgeDataLogByAge(1, 0), queuer.PurgeEventLogByAge(1, 0), queuer.PurgeSelectedDataLog({{1, 1}}),
          queuer.PurgeSelectedEventLog({1}), queuer.PurgeSelectedPontalDataLog(std::make_unique<TPontalRPurgeData>()),
          queuer.SweepRps(), queuer.SweepPontals(), queuer.SyncPontalChannels(120, {QStringLiteral("105")}),
          queuer.CountAllDataLogs({}, {}), queuer.CountEventLog({}, {}), queuer.GetEarliestDataLog({}, {}),
          queuer.GetEarliestEventLog({}, {}), queuer.CountFullDischargeLogs({}, {}),
          queuer.CountFullDischargeLogEntries({}, {}), queuer.GetOldestFullDischargeLog({}, {}),
          queuer.CountPartialDischargeLogs({}, {}), queuer.CountPartialDischargeLogEntries({}, {}),
          queuer.GetOldestPartialDischargeLog({}, {})})
        EXPECT_EQ(handle, -1);
    // This call returns nothing, so its effect is checked through the executors: neither it nor
    // the refused calls above may have created one of the three.
    queuer.SetPontalGroupName(1, QStringLiteral("Batteries"));
    EXPECT_EQ(FindDBAccess(), nullptr);
    EXPECT_EQ(FindUIDBThreadedAccess(), nullptr);
    EXPECT_EQ(FindDBThreadedAccess(), nullptr);

    // The discharge-log purge and the marker are queued whatever the state.
    std::uint32_t completed = 0;
    EXPECT_GT(queuer.PurgeMorraDischargeLogsByAge(1, 0), 0);
    // The error callback is left empty. The initial 0 can stand for "not yet completed" because
    // queued items have positive handles.
    const int marker = queuer.EndDataPurging({}, [&](std::uint32_t handle) { completed = handle; });
    ASSERT_TRUE(WaitFor([&] { return completed != 0; }));
    EXPECT_EQ(completed, static_cast<std::uint32_t>(marker));
}

}  // namespace
}  // namespace ovd::test

namespace ovd::test {
namespace {

// The rows written by isql-fb and by the program's own writers, purged on the writer thread the way the
// purge manager asks for it, and what is left counted by isql-fb.
TEST_F(PurgeTest, EndToEndOldRowsOfEveryLogArePurgedOnTheWriterThread)
{
    // isql-fb writes to the database while the program's queuer and executors are gone;
    // GetDBQueuer below brings the queuer up again on the seeded data.
    FreeDBQueuer();
    FreeDBExecutors();
    const QString seeded = Isql(QStringLiteral(
        "INSERT INTO DataLog (RpsID, theTimeStamp, DataSourceID) VALUES (105, CURRENT_TIMESTAMP - 10, 1);\n"
        "INSERT INTO DataLog (RpsID, theTimeStamp, DataSourceID) VALUES (105, CURRENT_TIMESTAMP - 1, 1);\n"
        "INSERT INTO MorraLatestLogNumbers (RpsId, StringNumber, DischargeLogNumber) VALUES (107, 1, 2);\n"
        "INSERT INTO MorraAnalogValues (RpsID, LogTypeID, theTimeStamp, StringNumber) "
        "VALUES (107, 2, CURRENT_TIMESTAMP - 10, 1);\n"
        "INSERT INTO MorraAnalogValues (RpsID, LogTypeID, theTimeStamp, StringNumber) "
        "VALUES (107, 2, CURRENT_TIMESTAMP - 1, 1);\n"
        "INSERT INTO MorraAnalogValues (RpsID, LogTypeID, theTimeStamp, StringNumber) "
        "VALUES (107, 1, CURRENT_TIMESTAMP - 10, 1);\n"
        "INSERT INTO MorraAnalogValues (RpsID, LogTypeID, theTimeStamp, StringNumber) "
        "VALUES (107, 0, CURRENT_TIMESTAMP - 10, 1);\n"
        "INSERT INTO MorraAnalogValues (RpsID, LogTypeID, theTimeStamp, StringNumber, DischargeNumber) "
        "VALUES (107, 3, CURRENT_TIMESTAMP - 10, 1, 1);\n"
        "INSERT INTO MorraAnalogValues (RpsID, LogTypeID, theTimeStamp, StringNumber, DischargeNumber) "
        "VALUES (107, 3, CURRENT_TIMESTAMP - 10, 1, 2);\n"
        "INSERT INTO MorraAnalogValues (RpsID, LogTypeID, theTimeStamp, StringNumber, DischargeNumber) "
        "VALUES (106, 3, CURRENT_TIMESTAMP - 10, 1, 1);\n"
        "INSERT INTO MorraLifeTimeValues (RpsID, theTimeStamp, StringNumber) VALUES (107, CURRENT_TIMESTAMP - 10, 0);\n"
        "INSERT INTO MorraLifeTimeValues (RpsID, theTimeStamp, StringNumber) VALUES (107, CURRENT_TIMESTAMP - 1, 0);\n"
        "COMMIT;\n")).join(QLatin1Char('\n'));
    // isql-fb prints nothing for a successful insert, so any text here is an error message and the
    // seed is incomplete.
    ASSERT_EQ(seeded, QString());

    TDBQueuer& queuer = GetDBQueuer();
    ASSERT_TRUE(queuer.IsDatabaseReady());
    // The purges called through the facade take no clock, unlike the items made with AgeAt, so the
    // rows are placed by the purge's own time and not by kNow. Rows 10 days and 1 day old lie far
    // from the 2-day limit on either side, so the time the test takes cannot change the result.
    const TDateTime now = PurgeClockNow();
    for (TDateTime at : {now - 10, now - 1}) {
        queuer.LogRealTimeClockSet(105, -1, at);
        TPontalDataWrittenField field;
        field.ColumnName = QStringLiteral("R105CT1CN3");
        field.ChannelType = 1;
        field.FloatValue = 1.5;
        queuer.AddPontalDataRecord(120, {field}, at);
    }
    WaitForWriter();

    std::uint32_t ended = 0;
    // The marker is queued last, so a handle in ended means that the purges and sweeps before it
    // have been dealt with.
    for (int handle : {queuer.PurgeDataLogByAge(2, 0), queuer.SweepDataLog(), queuer.SweepPontals(),
                       queuer.PurgeEventLogByAge(2, 0), queuer.SweepEventLog(), queuer.SweepConfigChanges(),
                       queuer.PurgeMorraDischargeLogsByAge(2, 0),
                       queuer.EndDataPurging({}, [&](std::uint32_t handle) { ended = handle; })})
        EXPECT_GT(handle, 0);
    ASSERT_TRUE(WaitFor([&] { return ended != 0; }));
    EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 0) << GetDBThreadedAccess().LastErrorText().toStdString();

    FreeDBQueuer();
    FreeDBExecutors();
    // The pairs of 1 are the recent and the total count of a table: equal, so the old row went and
    // the new one stayed. In the list of analogue rows, discharge 1 of 107 is gone while 2 stays
    // as the current log, the rows of types 0 and 2 from 10 days ago are gone, and 106, which the
    // fixture does not add as a Morra, keeps its old log. A NULL discharge number prints as 0.
    EXPECT_EQ(Isql(QStringLiteral(
                  "SELECT count(*) FROM DataLog WHERE theTimeStamp > CURRENT_TIMESTAMP - 2;\n"
                  "SELECT count(*) FROM DataLog;\n"
                  "SELECT count(*) FROM Pontal120 WHERE theTimeStamp > CURRENT_TIMESTAMP - 2;\n"
                  "SELECT count(*) FROM Pontal120;\n"
                  "SELECT count(*) FROM EventLog;\n"
                  "SELECT count(*) FROM ConfigChange;\n"
                  "SELECT RpsID, LogTypeID, coalesce(DischargeNumber, 0) FROM MorraAnalogValues ORDER BY 1, 2, 3;\n"
                  "SELECT count(*) FROM MorraLifeTimeValues WHERE theTimeStamp > CURRENT_TIMESTAMP - 2;\n"
                  "SELECT count(*) FROM MorraLifeTimeValues;\n")),
              (QStringList{"1", "1", "1", "1", "1", "1", "106 3 1", "107 1 0", "107 2 0", "107 3 2", "1", "1"}));
}

}  // namespace
}  // namespace ovd::test
