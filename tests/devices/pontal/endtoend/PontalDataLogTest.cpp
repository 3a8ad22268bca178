// The Pontal's data log on an embedded database through the real facade: logged channels get their
// rows and a FLOAT or INTEGER column in the Pontal's value table, a member's values become one row
// of that member's columns, and an edit of the map layout defers removals until it is saved or
// drops what it made when discarded.

#include "devices/pontal/PontalDataLogWorld.h"

#include "devices/framework/SimulatorLine.h"
#include "devices/pontal/PontalDataLog.h"
#include "app/browser/ViewServices.h"
#include "db/DBThreadedAccess.h"
#include "views/PontalDataQuery.h"

#include <QScopeGuard>
#include <chrono>
#include <thread>

namespace ovd::test {
namespace {

TEST_F(PontalDataLog, LoggedChannelsGetRowsAndTypedColumnsAndEachMemberPollOneRowOfItsOwn)
{
    Log({"R150CT2CN3", "R150CT7CN1", "R151CT6CN1", "R151CT10CN1"});
    // Synchronous: there when the call returns.
    EXPECT_EQ(ChannelRows(), (QStringList{"R150CT2CN3 150 2 3 ch3 0", "R150CT7CN1 150 7 3 ch1 0",
                                          "R151CT10CN1 151 10 3 ch1 0", "R151CT6CN1 151 6 3 ch1 0"}));
    EXPECT_EQ(Columns(), (QStringList{"R150CT2CN3 10", "R150CT7CN1 8", "R151CT10CN1 8", "R151CT6CN1 8"}));

    // A group's configuration on the reader thread, texts trimmed.
    QStringList config;
    bool done = false;
    GetDBQueuer().ReadPontalChannelConfig(
        kPontalId, 3, [&](TDBQIReader&, const QString& error) { config << error; done = true; },
        [&](TDBQIReader& item, TIBSQL&) {
            auto& reader = static_cast<TPontalChannelConfigReaderQI&>(item);
            for (int i = 0; i < reader.GetCount(); ++i) {
                std::unique_ptr<TPontalChannelConfigRecord> record = reader.TakeRecord(i);
                config << QStringLiteral("%1 %2 %3").arg(record->ChannelFieldName).arg(record->ChannelTypeID).arg(record->AlphaLabel);
            }
            done = true;
        });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    config.sort();
    EXPECT_EQ(config, (QStringList{"R150CT2CN3 2 ch3", "R150CT7CN1 7 ch1", "R151CT10CN1 10 ch1", "R151CT6CN1 6 ch1"}));

    const QString select = QStringLiteral("SELECT R150CT2CN3, R150CT7CN1, R151CT6CN1, R151CT10CN1 FROM Pontal%1 "
                                          "ORDER BY EventID")
                               .arg(kPontalId);
    Pontal->LogMemberChannelValues(*Plain);
    Pontal->LogMemberChannelValues(*KembaMember);
    // A disabled channel keeps its column and is not sampled; an unset value is skipped.
    Channel("R150CT2CN3").SetStatus(TPontalChannel::kStatusDisabled);
    Values.push_back(std::make_unique<TMibObject>(*Values[1]->GetSpec()));
    dynamic_cast<TInputChannel&>(*Plain->Channels[1]).Value = Values.back().get();
    Pontal->LogMemberChannelValues(*Plain);
    WaitForWriter();
    EXPECT_EQ(Rows(select), (QStringList{"12.5|1|null|null", "null|null|157|13"}));
    EXPECT_EQ(Columns().size(), 4);
    EXPECT_EQ(ChannelRows().first(), QStringLiteral("R150CT2CN3 150 2 3 ch3 1"));

    // Values changed on the member reach the row.
    PollText(Plain->Channels[0]->Label, QStringLiteral("Mains"));
    Plain->Config2Changed();
    WaitForWriter();
    EXPECT_EQ(ChannelRows().first(), QStringLiteral("R150CT2CN3 150 2 3 Mains 1"));

    // Unlogged outside an edit: row and column go; so do a device's before its node moves.
    Channel("R151CT6CN1").SetLogged(false);
    EXPECT_EQ(CountLoggedChannels(GetRpsList(), *Plain), 2);
    StopLoggingChannels(GetRpsList(), *Plain);
    EXPECT_EQ(CountLoggedChannels(GetRpsList(), *Plain), 0);
    WaitForWriter();
    EXPECT_EQ(Columns(), (QStringList{"R151CT10CN1 8"}));
}

TEST_F(PontalDataLog, AnEditKeepsUnloggedColumnsUntilSavedAndDiscardingDropsWhatItMade)
{
    Log({"R150CT2CN3", "R150CT7CN1"});
    Channel("R150CT7CN1").SetStatus(TPontalChannel::kStatusDisabled);
    SetMapLayoutEditMode(true);
    BeginPontalsMapEdit(GetRpsList());
    Channel("R150CT2CN3").SetLogged(false);
    WaitForWriter();
    EXPECT_EQ(Columns(), (QStringList{"R150CT2CN3 10", "R150CT7CN1 8"}));
    EndPontalsMapEdit(GetRpsList(), true, {});
    WaitForWriter();
    EXPECT_EQ(Columns(), (QStringList{"R150CT7CN1 8"}));

    // Discarded: the column made during the edit goes, the status of the one kept comes back.
    Pontal->GetDataLogManager()->BeginEdit();
    Log({"R151CT6CN1"});
    EXPECT_EQ(Columns(), (QStringList{"R150CT7CN1 8", "R151CT6CN1 8"}));
    Channel("R150CT7CN1").SetStatusValue(TPontalChannel::kStatusEnabled);
    Pontal->GetDataLogManager()->UpdateChannelStatus(Channel("R150CT7CN1"));
    Channel("R150CT7CN1").SetLogged(false);
    Pontal->GetDataLogManager()->EndEdit(false, {});
    WaitForWriter();
    EXPECT_EQ(Columns(), (QStringList{"R150CT7CN1 8"}));
    EXPECT_EQ(ChannelRows(), (QStringList{"R150CT7CN1 150 7 3 ch1 1"}));
    EXPECT_TRUE(Pontal->GetDataLogManager()->GetSnapshot().empty());
    EXPECT_TRUE(Pontal->GetDataLogManager()->GetRemovedInEdit().empty());

    // Devices deleted during a saved edit lose their channels.
    Pontal->GetDataLogManager()->BeginEdit();
    Pontal->GetDataLogManager()->EndEdit(true, {QStringLiteral("150")});
    WaitForWriter();
    EXPECT_TRUE(Columns().isEmpty());
}

TEST_F(PontalDataLog, TheStartUpCheckRepairsBothWays)
{
    Log({"R150CT2CN3", "R150CT7CN1"});
    // Lost from the database: the analogue input's row and column; a label the row does not know;
    // a row of a channel the Pontal lost, and one of a device that is gone.
    RunStatements(FPath, {QStringLiteral("ALTER TABLE Pontal%1 DROP R150CT2CN3").arg(kPontalId),
                          QStringLiteral("DELETE FROM PontalChannels WHERE ChannelFieldName = 'R150CT2CN3'"),
                          QStringLiteral("UPDATE PontalChannels SET AlphaLabel = 'old' WHERE ChannelFieldName = 'R150CT7CN1'")});
    TPontalChannelCompleteRecord lost;
    lost.ChannelFieldName = QStringLiteral("R151CT6CN1");
    lost.PontalID = kPontalId;
    lost.RpsID = 151;
    lost.ChannelNumber = 1;
    lost.ChannelTypeID = 6;
    lost.ChannelGroupID = 9;
    TPontalChannelCompleteRecord gone = lost;
    gone.ChannelFieldName = QStringLiteral("R105CT6CN1");
    gone.RpsID = 105;
    TPontalChannel* kembaInput = Pontal->GetChannelElement()->FindChannelByFieldName(lost.ChannelFieldName);
    Pontal->GetChannelElement()->DeleteChannel(kembaInput);
    ASSERT_GT(GetDBQueuer().AddPontalChannel(lost), 0);
    ASSERT_GT(GetDBQueuer().AddPontalChannel(gone), 0);
    GetRpsList().DeleteRps(105);

    GetDBQueuer().CheckRpsList();
    EXPECT_EQ(Columns(), (QStringList{"R150CT2CN3 10", "R150CT7CN1 8", "R151CT6CN1 8"}));
    EXPECT_EQ(ChannelRows(), (QStringList{"R150CT2CN3 150 2 3 ch3 0", "R150CT7CN1 150 7 3 ch1 0",
                                          "R151CT6CN1 151 6 9  0"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT e.RpsID, e.EventTypeID, e.GroupId FROM EventLog e WHERE e.EventTypeID = 19")),
              (QStringList{QStringLiteral("%1|19|3").arg(kPontalId)}));
    // The channel the Pontal lost comes back logged but disabled.
    TPontalChannel& adopted = Channel("R151CT6CN1");
    EXPECT_TRUE(adopted.IsLogged());
    EXPECT_FALSE(adopted.IsBound());
    EXPECT_EQ(adopted.GetStatus(), TPontalChannel::kStatusDisabled);
}

// A data manager over the group of the four logged channels, with its events counted.
class PontalDataQueryTest : public PontalDataLog {
protected:
    void SetUp() override
    {
        PontalDataLog::SetUp();
        Log({"R150CT2CN3", "R150CT7CN1", "R151CT6CN1", "R151CT10CN1"});
        Manager.OnColumnsChanged = [this] { ++ColumnChanges; };
        Manager.OnRecordsAdded = [this] { ++RecordBatches; };
        Manager.OnComplete = [this] { ++Completions; };
    }
    void Insert(const char* stamp, const QString& columns, const QString& values)
    {
        RunStatements(FPath, {QStringLiteral("INSERT INTO Pontal%1 (theTimeStamp, %2) VALUES ('%3', %4)")
                                  .arg(kPontalId)
                                  .arg(columns, QString::fromLatin1(stamp), values)});
    }
    // No window (kind 0), or the last two days (kind 1).
    static TRestrictionState Window(int kind)
    {
        TRestrictionState window;
        window.Kind = kind;
        window.Days = 2;
        return window;
    }
    bool Completes(int count)
    {
        return RunUntil([&] { return Completions == count; }) && !Manager.IsBusy();
    }
    QStringList Keys() const
    {
        QStringList keys;
        for (int i = 0; i < Manager.GetColumnCount(); ++i)
            keys << Manager.GetColumn(i).Key;
        return keys;
    }
    // Each record's texts in the visible column order, joined by "|".
    QStringList Texts() const
    {
        QStringList lines;
        for (int r = 0; r < Manager.GetRecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < Manager.GetColumnCount(); ++c) {
                const auto field = Manager.GetRecord(r).FindField(Manager.GetColumn(c).Key);
                cells << (field ? field->Text() : QStringLiteral("-"));
            }
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }

    TPontalDataManager Manager{[](int pontalId, int group) { return LoggedGroupFieldNames(GetRpsList(), pontalId, group); }};
    TRestrictionState NoWindow = Window(0);
    int ColumnChanges = 0;
    int RecordBatches = 0;
    int Completions = 0;
};

TEST_F(PontalDataQueryTest, ShowsTheGroupsRowsSortedAndARefreshAddsOnlyNewerRowsInPlace)
{
    RunStatements(FPath, {QStringLiteral("UPDATE PontalChannels SET Units = 'V', ThePrecision = 2 WHERE ChannelFieldName = "
                                         "'R150CT2CN3'")});
    Insert("2000-01-01 10:00:00", QStringLiteral("R150CT2CN3, R150CT7CN1"), QStringLiteral("12.5, 1"));
    Insert("2000-01-01 10:00:00", QStringLiteral("R151CT6CN1, R151CT10CN1"), QStringLiteral("157, 13"));
    Insert("2000-01-01 09:00:00", QStringLiteral("R150CT7CN1"), QStringLiteral("0"));
    // Rows do not come back in EventID order: the first row now has the highest id.
    RunStatements(FPath, {QStringLiteral("UPDATE Pontal%1 SET EventID = 1000 WHERE R150CT2CN3 = 12.5").arg(kPontalId),
                          QStringLiteral("SET GENERATOR gPontalEventID TO 2000")});

    Manager.Start(kPontalId, 3, &NoWindow);
    EXPECT_TRUE(Manager.IsBusy());
    ASSERT_TRUE(Completes(1));
    EXPECT_EQ(Manager.Query().GetLastEventId(), 1000);
    EXPECT_EQ(Keys(), (QStringList{kDateFieldKey, kTimeFieldKey, "R150CT7CN1", "R151CT10CN1", "R151CT6CN1", "R150CT2CN3"}));
    EXPECT_EQ(Manager.GetColumn(5).State.Caption, QStringLiteral("ch3 (V)"));
    EXPECT_EQ(Manager.FindColumn("R150CT2CN3")->SortKind, skFloat);
    EXPECT_EQ(Manager.FindColumn("R150CT7CN1")->SortKind, skText);
    EXPECT_EQ(ColumnChanges, 1);
    EXPECT_EQ(Manager.GetRecordCount(), 3);

    // Newest first, then by the Kemba input's text.
    TColumnDef& date = *Manager.FindColumn(kDateFieldKey);
    date.State.SetSortPosition(1);
    date.State.SetSortDirection(TColumnState::sdDescending);
    Manager.FindColumn("R151CT6CN1")->State.SetSortPosition(2);
    Manager.FindColumn("R151CT6CN1")->State.SetSortDirection(TColumnState::sdAscending);
    Manager.Resort();
    EXPECT_EQ(Texts(), (QStringList{"01/01/2000|10:00:00|db_null_data|Disabled|Active|db_null_data",
                                    "01/01/2000|10:00:00|True|db_null_data|db_null_data|12.50",
                                    "01/01/2000|09:00:00|False|db_null_data|db_null_data|db_null_data"}));
    QString description;
    Manager.GetSortDescription(description);
    EXPECT_EQ(description, QStringLiteral("Date and Time (reverse order) ch1 "));

    // A refresh inside a date window: only the newer row within it, placed first; the label
    // changed meanwhile reaches its column.
    RunStatements(FPath, {QStringLiteral("INSERT INTO Pontal%1 (theTimeStamp, R150CT2CN3) VALUES (CURRENT_TIMESTAMP, 13)")
                              .arg(kPontalId),
                          QStringLiteral("INSERT INTO Pontal%1 (theTimeStamp, R150CT2CN3) VALUES ('1990-01-01', 14)").arg(kPontalId),
                          QStringLiteral("UPDATE PontalChannels SET AlphaLabel = 'Battery' WHERE ChannelFieldName = 'R150CT2CN3'")});
    const TRestrictionState lastDays = Window(1);
    Manager.Refresh(&lastDays);
    ASSERT_TRUE(Completes(2));
    ASSERT_EQ(Manager.GetRecordCount(), 4);
    EXPECT_EQ(Manager.FindColumn("R150CT2CN3")->State.Caption, QStringLiteral("Battery (V)"));
    // The renamed column moved to its caption's place among the channels.
    EXPECT_EQ(Keys()[2], QStringLiteral("R150CT2CN3"));
    EXPECT_EQ(Texts().first().section(QLatin1Char('|'), 2, 2), QStringLiteral("13.00"));
    EXPECT_GT(Manager.Query().GetLastEventId(), 2000);

    // Cleared: the columns with their sort settings stay.
    Manager.ClearRecords();
    EXPECT_EQ(Manager.GetRecordCount(), 0);
    EXPECT_EQ(Manager.GetColumnCount(), 6);
    EXPECT_EQ(Manager.FindColumn(kDateFieldKey)->State.GetSortPosition(), 1);
}

TEST_F(PontalDataQueryTest, AGroupWithoutLoggedChannelsIsNeverReadAndAStoppedQueryStaysQuiet)
{
    Insert("2000-01-01 10:00:00", QStringLiteral("R150CT2CN3"), QStringLiteral("12.5"));
    Manager.Start(kPontalId, 9, &NoWindow);
    ASSERT_TRUE(Completes(1));
    EXPECT_EQ(Manager.GetColumnCount(), 0);
    EXPECT_EQ(RecordBatches, 1);

    // Stopped while reading the configuration: nothing more arrives.
    Manager.Start(kPontalId, 3, &NoWindow);
    Manager.Stop();
    EXPECT_FALSE(Manager.IsBusy());
    // Started again while reading: one complete read.
    Manager.Start(kPontalId, 3, &NoWindow);
    Manager.Start(kPontalId, 3, &NoWindow);
    ASSERT_TRUE(Completes(2));
    EXPECT_EQ(Manager.GetRecordCount(), 1);
    // The reads left behind have come back by the end of the next one: none of them counted.
    Manager.Refresh(&NoWindow);
    ASSERT_TRUE(Completes(3));
    EXPECT_EQ(Manager.GetRecordCount(), 1);
}

// The rows' read does not wait for the main thread to take the configuration: it is queued right
// behind the configuration's read, which the reader thread holds until the main thread takes it.
TEST_F(PontalDataQueryTest, TheRowsReadIsQueuedBehindTheConfigurationRead)
{
    Insert("2000-01-01 10:00:00", QStringLiteral("R150CT2CN3"), QStringLiteral("12.5"));
    TDBThreadedAccess& reader = GetUIDBThreadedAccess();
    Manager.Start(kPontalId, 3, &NoWindow);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (reader.GetActiveHandle() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_NE(reader.GetActiveHandle(), 0u) << "the reader thread never took the configuration's read";
    EXPECT_EQ(reader.GetQueueCount(), 1) << "the rows' read waits behind it";
    ASSERT_TRUE(Completes(1));
    EXPECT_EQ(Manager.GetColumnCount(), 6);
    EXPECT_EQ(Manager.GetRecordCount(), 1);
}

// The columns come in the same turn of the event loop as the first rows, so that the list is not
// painted empty under its headings first; a refresh that finds no newer row still brings a new
// label at its end.
TEST_F(PontalDataQueryTest, TheColumnsComeWithTheFirstRowsOrAtTheEndOfAReadWithout)
{
    Insert("2000-01-01 10:00:00", QStringLiteral("R150CT2CN3"), QStringLiteral("12.5"));
    bool turnEnded = false;
    Manager.OnColumnsChanged = [&] {
        ++ColumnChanges;
        turnEnded = false;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { turnEnded = true; }, Qt::QueuedConnection);
    };
    std::vector<std::pair<int, bool>> batches;  // rows held, and whether a turn ended since the columns
    Manager.OnRecordsAdded = [&] { batches.emplace_back(Manager.GetRecordCount(), turnEnded); };
    Manager.Start(kPontalId, 3, &NoWindow);
    ASSERT_TRUE(Completes(1));
    EXPECT_EQ(ColumnChanges, 1);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0], std::make_pair(1, false)) << "the first rows came in a later turn than the columns";

    RunStatements(FPath, {QStringLiteral("UPDATE PontalChannels SET AlphaLabel = 'Battery' WHERE ChannelFieldName = 'R150CT2CN3'")});
    Manager.Refresh(&NoWindow);
    ASSERT_TRUE(Completes(2));
    EXPECT_EQ(ColumnChanges, 2);
    EXPECT_EQ(Manager.FindColumn("R150CT2CN3")->State.Caption, QStringLiteral("Battery"));
    EXPECT_EQ(Manager.GetRecordCount(), 1);
}

// A long read: rows reach the manager in batches while it still reads, and each batch lands in the
// sorted places, the rows before it kept.
TEST_F(PontalDataQueryTest, RowsArriveInBatchesWhileReadingAndKeepTheSort)
{
    constexpr int kRows = 400;
    // Time stamps in a shuffled order (7919 is prime to 400); the value is the row's place in it.
    QStringList inserts;
    for (int i = 0; i < kRows; ++i)
        inserts << QStringLiteral("INSERT INTO Pontal%1 (theTimeStamp, R150CT2CN3) VALUES (DATEADD(%2 MINUTE TO TIMESTAMP "
                                  "'2000-01-01 00:00:00'), %2)")
                       .arg(kPontalId)
                       .arg(i * 7919 % kRows);
    RunStatements(FPath, inserts);
    // Newest first, set as the page sets it when the columns come.
    Manager.OnColumnsChanged = [this] {
        ++ColumnChanges;
        TColumnDef& date = *Manager.FindColumn(kDateFieldKey);
        date.State.SetSortPosition(1);
        date.State.SetSortDirection(TColumnState::sdDescending);
        Manager.Resort();
    };
    int shownWhileReading = 0;
    bool sortedEachTime = true;
    Manager.OnRecordsAdded = [&] {
        ++RecordBatches;
        if (Manager.IsBusy() && shownWhileReading == 0)
            shownWhileReading = Manager.GetRecordCount();
        for (int r = 1; r < Manager.GetRecordCount(); ++r)
            sortedEachTime = sortedEachTime
                             && Manager.GetRecord(r - 1).FindField(kDateFieldKey)->GetSortReal()
                                    > Manager.GetRecord(r).FindField(kDateFieldKey)->GetSortReal();
    };
    Manager.Start(kPontalId, 3, &NoWindow);
    ASSERT_TRUE(Completes(1));
    ASSERT_EQ(Manager.GetRecordCount(), kRows);
    EXPECT_GE(RecordBatches, 3) << "a screenful, then larger batches";
    EXPECT_GT(shownWhileReading, 0) << "rows shown before the read ended";
    EXPECT_LT(shownWhileReading, kRows) << "the first rows shown before the others were read";
    EXPECT_TRUE(sortedEachTime);
    for (int r = 0; r < kRows; ++r) {
        QString text;
        ASSERT_TRUE(Manager.CellText(r, QStringLiteral("R150CT2CN3"), text));
        ASSERT_EQ(text.toDouble(), kRows - 1 - r) << r;
    }
}

// A main thread that fell behind the reader finds several batches waiting: it takes them in turns
// of the event loop (timers and input run between them), as many in a turn as its time allows, in
// the order read, and the read ends after the last of them. With no time, one a turn.
TEST_F(PontalDataQueryTest, BatchesThatWaitedAreTakenInTurnsInOrderAndTheReadEndsAfterThem)
{
    const auto turn = std::exchange(TPontalDataQuery::TakeTurn, std::chrono::milliseconds(0));
    const auto restore = qScopeGuard([turn] { TPontalDataQuery::TakeTurn = turn; });
    constexpr int kRows = 1400;  // a screenful, then 256 and 1,024 rows, then the last 56
    QStringList inserts;
    for (int i = 0; i < kRows; ++i)
        inserts << QStringLiteral("INSERT INTO Pontal%1 (theTimeStamp, R150CT2CN3) VALUES (DATEADD(%2 MINUTE TO TIMESTAMP "
                                  "'2000-01-01 00:00:00'), %2)")
                       .arg(kPontalId)
                       .arg(i);
    RunStatements(FPath, inserts);
    TDBThreadedAccess& reader = GetUIDBThreadedAccess();
    bool turnEnded = false;
    std::vector<std::pair<int, bool>> batches;  // rows held, and whether a turn ended since the last batch
    bool completeAfterLast = false;
    Manager.OnRecordsAdded = [&] {
        batches.emplace_back(Manager.GetRecordCount(), turnEnded);
        if (batches.size() == 1) {
            // Held up: the reader reads on and queues every other batch and its end meanwhile.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!reader.IsWaitingForMainThread() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
        turnEnded = false;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { turnEnded = true; }, Qt::QueuedConnection);
    };
    Manager.OnComplete = [&] {
        ++Completions;
        completeAfterLast = !batches.empty() && batches.back().first == kRows;
    };
    Manager.Start(kPontalId, 3, &NoWindow);
    ASSERT_TRUE(Completes(1));
    EXPECT_EQ(batches, (std::vector<std::pair<int, bool>>{{64, false}, {320, true}, {1344, true}, {kRows, true}}));
    EXPECT_TRUE(completeAfterLast);
    for (int r = 0; r < kRows; ++r) {
        QString text;
        ASSERT_TRUE(Manager.CellText(r, QStringLiteral("R150CT2CN3"), text));
        ASSERT_EQ(text.toDouble(), r) << r;
    }
}

// Sorted on a channel with many equal values, each batch is merged into the rows held: rows that
// sort equal keep the order they were read in, the held ones before the new ones.
TEST_F(PontalDataQueryTest, BatchesMergedIntoAChannelSortKeepEqualRowsInTheOrderRead)
{
    constexpr int kRows = 400;  // a screenful, then 256 rows, then 80
    QStringList inserts;
    for (int i = 0; i < kRows; ++i)
        inserts << QStringLiteral("INSERT INTO Pontal%1 (theTimeStamp, R150CT2CN3) VALUES (DATEADD(%2 MINUTE TO TIMESTAMP "
                                  "'2000-01-01 00:00:00'), %3)")
                       .arg(kPontalId)
                       .arg(i)
                       .arg(i * 7919 % 7);
    RunStatements(FPath, inserts);
    Manager.OnColumnsChanged = [this] {
        ++ColumnChanges;
        TColumnDef& value = *Manager.FindColumn(QStringLiteral("R150CT2CN3"));
        value.State.SetSortPosition(1);
        value.State.SetSortDirection(TColumnState::sdDescending);
        Manager.Resort();
    };
    Manager.Start(kPontalId, 3, &NoWindow);
    ASSERT_TRUE(Completes(1));
    EXPECT_GE(RecordBatches, 3);
    ASSERT_EQ(Manager.GetRecordCount(), kRows);
    // Read in EventID order: the rows by value, descending, each value's rows in EventID order.
    std::vector<std::pair<int, int>> expected;  // value, row read
    for (int i = 0; i < kRows; ++i)
        expected.emplace_back(i * 7919 % 7, i);
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const int firstId = Manager.GetRecord(0).EventID() - expected[0].second;
    for (int r = 0; r < kRows; ++r) {
        QString text;
        ASSERT_TRUE(Manager.CellText(r, QStringLiteral("R150CT2CN3"), text));
        ASSERT_EQ(text.toDouble(), expected[std::size_t(r)].first) << r;
        ASSERT_EQ(Manager.GetRecord(r).EventID() - firstId, expected[std::size_t(r)].second) << r;
    }
}

// A channel no longer logged: the rows read before keep its values under its column, the rows read
// after have no field of it; a new read drops it.
TEST_F(PontalDataQueryTest, ValuesOfAChannelNoLongerLoggedStayWithTheRowsReadBefore)
{
    RunStatements(FPath, {QStringLiteral("UPDATE PontalChannels SET ThePrecision = 1 WHERE ChannelFieldName = 'R150CT2CN3'")});
    Insert("2000-01-01 10:00:00", QStringLiteral("R150CT2CN3, R150CT7CN1"), QStringLiteral("12.5, 1"));
    QStringList logged{"R150CT2CN3", "R150CT7CN1"};
    TPontalDataManager manager([&logged](int, int) { return logged; });
    int completions = 0;
    manager.OnComplete = [&] { ++completions; };
    const auto texts = [&manager](const QString& key) {
        QStringList cells;
        for (int r = 0; r < manager.GetRecordCount(); ++r) {
            QString text;
            cells << (manager.CellText(r, key, text) ? text : QStringLiteral("-"));
        }
        return cells;
    };
    manager.Start(kPontalId, 3, &NoWindow);
    ASSERT_TRUE(RunUntil([&] { return completions == 1; }));
    ASSERT_EQ(texts(QStringLiteral("R150CT7CN1")), (QStringList{"True"}));

    logged = QStringList{"R150CT2CN3"};
    Insert("2000-01-01 11:00:00", QStringLiteral("R150CT2CN3, R150CT7CN1"), QStringLiteral("13, 0"));
    manager.Refresh(&NoWindow);
    ASSERT_TRUE(RunUntil([&] { return completions == 2; }));
    ASSERT_EQ(manager.GetRecordCount(), 2);
    EXPECT_NE(manager.FindColumn(QStringLiteral("R150CT7CN1")), nullptr);
    EXPECT_EQ(texts(QStringLiteral("R150CT7CN1")), (QStringList{"True", "-"}));
    EXPECT_EQ(texts(QStringLiteral("R150CT2CN3")), (QStringList{"12.5", "13.0"}));
    EXPECT_EQ(manager.GetRecord(1).FindField(QStringLiteral("R150CT7CN1")), nullptr);

    manager.Start(kPontalId, 3, &NoWindow);
    ASSERT_TRUE(RunUntil([&] { return completions == 3; }));
    EXPECT_EQ(manager.FindColumn(QStringLiteral("R150CT7CN1")), nullptr);
    EXPECT_EQ(texts(QStringLiteral("R150CT7CN1")), (QStringList{"-", "-"}));
}

TEST(PontalSampling, StateCodes)
{
    const std::pair<int, int> codes[] = {{1, 156}, {2, 157}, {5, 157}, {3, 158}, {0, 155}, {4, 155}, {9, 155}};
    for (const auto& [value, code] : codes)
        EXPECT_EQ(MapStateCode(value), code) << value;
}

}  // namespace
}  // namespace ovd::test
