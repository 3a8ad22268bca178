// The ten event-log kinds over the real stored procedures of an upgraded embedded database: their
// SQL texts with and without a group, the string and bloc filter the reader gets, and the rows each
// kind reads from events written by the facade's own writers, with their texts, integers and
// sort ordinals. Rows without a record number are made with a statement of the test's own.

#include "EventLogTestBase.h"
#include "app/model/GroupNameList.h"

namespace ovd::test {
namespace {

TEST(EventLogQuerySqlTest, TheTenKindsAndTheirTexts)
{
    struct TCase {
        int Kind;
        const char* Title;
        const char* Procedure;
        bool Filter;
        const char* Full;
        const char* New;
        // A null here means that the kind takes no notice of a group: its texts must then stay
        // equal to Full and New.
        const char* GroupFull;  // group 256
        const char* GroupNew;
    };
    // The texts are compared letter by letter, uneven blanks included, so tidying a statement in
    // the query breaks this table. The full read passes 0 as the first argument; the text for new
    // rows has %d there, which is still unfilled at this point.
    const TCase cases[] = {
        {0, "All Events", "AllEvents", true, "SELECT * FROM AllEvents( 0, :gt, :lt )",
         "SELECT * FROM AllEvents( %d, :gt, :lt )", "SELECT * FROM AllEvents( 0, :gt, :lt ) WHERE aeGroupId =  256",
         "SELECT * FROM AllEvents( %d, :gt, :lt ) WHERE aeGroupId = 256"},
        {1, "System Events", "SystemEvents", true, "SELECT * FROM SystemEvents (0, :gt, :lt )",
         "SELECT * FROM SystemEvents(%d, :gt, :lt )", nullptr, nullptr},
        {2, "All Alarms", "AllAlarmEvents", true, "SELECT * FROM AllAlarmEvents( 0, :gt, :lt )",
         "SELECT * FROM AllAlarmEvents( %d, :gt, :lt )",
         "SELECT * FROM  AllAlarmEvents( 0, :gt, :lt ) WHERE aaeGroupId =  256",
         "SELECT * FROM AllAlarmEvents( %d, :gt, :lt ) WHERE aaeGroupId = 256"},
        {3, "System Alarms", "SystemAlarmEvents", false, "SELECT * FROM SystemAlarmEvents( 0, :gt, :lt )",
         "SELECT * FROM SystemAlarmEvents( %d, :gt, :lt )",
         "SELECT * FROM  SystemAlarmEvents( 0, :gt, :lt ) WHERE saeGroupId =  256",
         "SELECT * FROM SystemAlarmEvents( %d, :gt, :lt ) WHERE saeGroupId = 256"},
        {4, "Rectifier Alarms", "RectifierAlarmEvents", false, "SELECT * FROM RectifierAlarmEvents (0, :gt, :lt )",
         "SELECT * FROM RectifierAlarmEvents(%d, :gt, :lt )", nullptr, nullptr},
        {5, "ControlFunctions", "ControlFunctionEvents", false, "SELECT * FROM ControlFunctionEvents (0, :gt, :lt )",
         "SELECT * FROM ControlFunctionEvents(%d, :gt, :lt )", nullptr, nullptr},
        {6, "Config Changes", "ConfigChangeEvents", false, "SELECT * FROM ConfigChangeEvents( 0, :gt, :lt )",
         "SELECT * FROM ConfigChangeEvents( %d, :gt, :lt )",
         "SELECT * FROM ConfigChangeEvents( 0, :gt, :lt ) WHERE cceGroupId = 256",
         "SELECT * FROM ConfigChangeEvents( %d, :gt, :lt ) WHERE cceGroupId = 256"},
        {14, "Logged Channel Changes", "", false, "SELECT * FROM LoggedChannelChangeEvents( 0, :gt, :lt )",
         "SELECT * FROM LoggedChannelChangeEvents( %d, :gt, :lt )",
         "SELECT * FROM LoggedChannelChangeEvents( 0, :gt, :lt ) WHERE lcceGroupId = 256",
         "SELECT * FROM LoggedChannelChangeEvents( %d, :gt, :lt ) WHERE lcceGroupId = 256"},
        {15, "Realtime Changes", "RealtimeChangeEvents", false, "SELECT * FROM RealtimeChangeEvents( 0, :gt, :lt )",
         "SELECT * FROM RealtimeChangeEvents( %d, :gt, :lt )",
         "SELECT * FROM RealtimeChangeEvents( 0, :gt, :lt ) WHERE rtceGroupId = 256",
         "SELECT * FROM RealtimeChangeEvents( %d, :gt, :lt ) WHERE rtceGroupId = 256"},
        {21, "String/Bloc Alarms", "MorraStringBlocAlarmEvents", true,
         "SELECT * FROM MorraStringBlocAlarmEvents( 0, :gt, :lt )",
         "SELECT * FROM MorraStringBlocAlarmEvents( %d, :gt,:lt)", nullptr, nullptr},
    };
    // Kind 7 is none of the ten, and the factory answers with null instead of some default kind.
    EXPECT_EQ(CreateEventLogQuery(7), nullptr);
    // A Pontal device node itself: its id and the coded group 256.
    TIntList pontalNode;
    pontalNode.Add(105);
    pontalNode.Add(-256);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        const std::unique_ptr<TEventLogQuery> query = CreateEventLogQuery(c.Kind);
        // A failed ASSERT leaves the whole test, so the kinds after this one are not checked in
        // that run; the EXPECT lines below let the loop go on.
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(query->QueryKind, c.Kind);
        EXPECT_EQ(query->Title, QString::fromLatin1(c.Title));
        EXPECT_EQ(query->ProcedureName, QString::fromLatin1(c.Procedure));
        EXPECT_EQ(query->GetStringBlocFilter() != nullptr, c.Filter);
        // No ids have been set yet, so these are the texts without a group.
        EXPECT_EQ(query->GetRefreshSql(), QString::fromLatin1(c.Full));
        EXPECT_EQ(query->GetUpdateSql(), QString::fromLatin1(c.New));
        query->SetRpsIds(&pontalNode);
        // The same object is asked again after the ids changed, so its texts have to follow the
        // ids now set. The pair 105, -256 decodes to group 256, the number in the WHERE clauses.
        EXPECT_EQ(query->GetRefreshSql(), QString::fromLatin1(c.GroupFull ? c.GroupFull : c.Full));
        EXPECT_EQ(query->GetUpdateSql(), QString::fromLatin1(c.GroupNew ? c.GroupNew : c.New));
    }
}

TEST(EventLogQuerySqlTest, TheStringAndBlocFilterComesFromTheCodedIds)
{
    TAllEventsQuery query;
    TIntList ids;
    // One id from each band: string 2, bloc 3, 4 strings in all and 6 blocs per string.
    for (int id : {105, -1002, -2003, -3004, -4006})
        ids.Add(id);
    query.SetRpsIds(&ids);
    const TStringBlocFilter* filter = query.GetStringBlocFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->StringNumber, 2);
    EXPECT_EQ(filter->BlocNumber, 3);
    EXPECT_EQ(filter->StringCount, 4);
    EXPECT_EQ(filter->BlocCount, 6);
    // Of the four strings only the one named by -1002 is selected.
    EXPECT_EQ(filter->SelectedStrings(), QList<int>({2}));
    // Outside a Morra node the filter lists nothing.
    TIntList plain;
    plain.Add(105);
    query.SetRpsIds(&plain);
    EXPECT_TRUE(query.GetStringBlocFilter()->SelectedStrings().isEmpty());
}

TEST(EventLogQuerySqlTest, ShownEventType)
{
    // Type 24 covers two kinds of alarm, told apart by the second argument: 0 gives 25 and a bloc
    // number, here 3, gives 26. Another type such as 5 passes through unchanged, whatever the
    // bloc.
    EXPECT_EQ(GetShownEventType(24, 0), 25);
    EXPECT_EQ(GetShownEventType(24, 3), 26);
    EXPECT_EQ(GetShownEventType(5, 3), 5);
}

// The events every kind reads, written through the facade, in this order.
enum TSeed : int {
    // The values are indexes into EventIds, so their order must be the order in which SetUp writes
    // the events.
    sdSystemAlarm,
    sdRectifierAlarm,
    sdControlFunction,
    sdConfigChange,
    sdRealtimeChange,
    sdChannelChange,
    sdStringAlarm,
    sdBlocAlarm,
    sdSummaryAlarm,
    sdFullDischarge,
    // Stays last, as it counts the seeds; SetUp compares it with the number of rows in the table.
    sdSeedCount
};

class EventLogQueryReadTest : public EventLogQueryTestBase {
protected:
    void SetUp() override
    {
        EventLogQueryTestBase::SetUp();
        TDBQueuer& db = GetDBQueuer();
        // 0.01 of a day is 14.4 minutes. The ten seeds start there and follow a second apart, so
        // all of them lie in the past and their stamps differ.
        const TDateTime t = NowDateTime() - 0.01;
        const auto at = [t](int i) { return t + i / 86400.0; };
        // The 2 and the 12 come back as the priority "Major" and the alarm number in
        // "Active,12,Major,Mains Fail". The 7 is a record number, which SetUp sets to NULL further
        // down.
        db.LogSystemAlarm(105, 1, false, 7, nullptr, 0, QStringLiteral("Mains Fail"), 2, 12, at(0));
        db.LogRectifierAlarm(105, 1, false, 8, nullptr, QStringLiteral("Rect Fail"), QStringLiteral("R3"), true, 4,
                             at(1));
        db.LogControlFunction(105, 1, false, 9, nullptr, QStringLiteral("Battery Test"), 1, at(2));
        db.LogConfigChange(105, 3, false, 10, nullptr, 0, QString(), QString(), QStringLiteral("Float Voltage"),
                           at(3));
        db.LogRealtimeChange(105, QStringLiteral("Clock"), false, 11, nullptr, 0, QStringLiteral("new"),
                             QStringLiteral("old"), at(4));
        // The blanks after the label are deliberate: the lists are expected to show "Label"
        // without them.
        db.LogLoggedChannelChange(105, 3, 12, 106, 1, 5, 2, QStringLiteral("Label  "), at(5));
        // This call and the next differ in the bloc, 0 and then 3, besides record number and time.
        // That alone makes the first a string alarm and the second a bloc alarm, both of string 2.
        db.LogStringBlocAlarm(105, 1, nullptr, 13, 0, 2, QStringLiteral("Low Volts"), false, 3, at(6));
        db.LogStringBlocAlarm(105, 1, nullptr, 14, 3, 2, QStringLiteral("Low Volts"), false, 3, at(7));
        db.LogSummaryAlarm(105, 1, false, 15, true, at(8));
        db.LogFullDischargeComplete(105, 2, 16, at(9));
        // The writers only queue their events. Without this wait the SELECT below could run before
        // all ten rows are in the table.
        WaitForWriter();
        const QStringList ids = Rows(QStringLiteral("SELECT EventID FROM EventLog ORDER BY EventID"));
        // Checked before the ids are used: with a row too few, the seeds would index past the end
        // of EventIds or name the wrong event.
        ASSERT_EQ(ids.size(), sdSeedCount);
        for (const QString& id : ids)
            EventIds << id.toInt();
        // Rows written before record numbers existed, through isql-fb.
        Isql(QStringLiteral("UPDATE EventLog SET RecordNumber = NULL WHERE EventID IN (%1, %2, %3, %4);\nCOMMIT;\n")
                 .arg(EventIds[sdSystemAlarm])
                 .arg(EventIds[sdControlFunction])
                 .arg(EventIds[sdConfigChange])
                 .arg(EventIds[sdRealtimeChange]));
        // A Morra node: strings 1 to 4 of 6 blocs each.
        for (int id : {-3004, -4006})
            Ids.Add(id);
    }

    // A copy of a shown row: the list keeps its rows as columns.
    static std::unique_ptr<const TEventLogRec> Copy(const TRowRef& row)
    {
        // release() gives up the base pointer and the new unique_ptr takes it over, so the clone
        // has one owner throughout. The unchecked cast holds because the rows of these queries
        // derive from TEventLogRec.
        return std::unique_ptr<const TEventLogRec>(static_cast<const TEventLogRec*>(row->Clone().release()));
    }
    // Finds a shown row by its event id, wherever the sort put it. The result is null when the
    // query does not list the event, so callers test it before use.
    static std::unique_ptr<const TEventLogRec> Row(const TDataQuery& query, int eventId)
    {
        for (const TRowRef& row : query.ShownRows())
            if (static_cast<const TEventLogRec&>(*row).EventId == eventId)
                return Copy(row);
        return nullptr;
    }
    // Turns the shown rows into seed numbers. An event that is no seed appears as -1, so an
    // unexpected row is not overlooked.
    QList<int> Seeds(const TDataQuery& query) const
    {
        QList<int> seeds;
        for (const TRowRef& row : query.ShownRows())
            seeds << static_cast<int>(EventIds.indexOf(static_cast<const TEventLogRec&>(*row).EventId));
        // Sorted by seed, so that a comparison does not depend on the order in which the list
        // shows its rows.
        std::sort(seeds.begin(), seeds.end());
        return seeds;
    }

    // The event ids in order of writing, indexed by TSeed.
    QList<int> EventIds;
};

TEST_F(EventLogQueryReadTest, EachKindReadsItsRowsWithTheirTexts)
{
    // Taken from the group list and not written out, so the expected texts follow whatever name
    // the database gives group 3.
    const QString group3 = GetGroupNameList().GetGroupName(3);
    struct TCase {
        int Kind;
        int Seed;
        int Column;
        QString Text;
    };
    // The same event is looked at through several kinds, since each has its own columns and
    // wording: column 16 of the system alarm reads "Active,12,Major,Mains Fail" among all events
    // but only "Mains Fail" among all alarms. The four seeds whose record number was set to NULL
    // show "N/A" in column 56 and, where asked, "Unknown" in column 39.
    const TCase cases[] = {
        // All events: the shown type, the composed details, the group after the device.
        {0, sdSystemAlarm, 6, "System Alarm"},
        {0, sdSystemAlarm, 16, "Active,12,Major,Mains Fail"},
        {0, sdSystemAlarm, 56, "N/A"},
        {0, sdSystemAlarm, 39, "Unknown"},
        {0, sdRectifierAlarm, 16, "Active,4,Urgent,R3,Rect Fail"},
        {0, sdRectifierAlarm, 56, "8"},
        {0, sdRectifierAlarm, 39, "Remote"},
        {0, sdControlFunction, 16, "Active,Local User,Battery Test"},
        {0, sdConfigChange, 16, "Remote User,Float Voltage"},
        {0, sdRealtimeChange, 16, "Clock,old,new"},
        {0, sdChannelChange, 5, "one-o-five," + group3},
        {0, sdChannelChange, 16, "Label,Enabled,5,Analog Input,one-o-six"},
        {0, sdStringAlarm, 6, "String Alarm"},
        {0, sdStringAlarm, 16, "Active,3,Non-Urgent,Low Volts,String 2"},
        {0, sdBlocAlarm, 6, "Bloc Alarm"},
        {0, sdBlocAlarm, 16, "Active,3,Non-Urgent,Low Volts,String 2,Bloc 3"},
        {0, sdSummaryAlarm, 16, "Active,N/A,Urgent"},
        {0, sdFullDischarge, 6, "Full Discharge Complete String 2"},
        {0, sdSystemAlarm, 5, "one-o-five"},
        {0, sdSystemAlarm, 4, "Operator"},
        // All alarms.
        {2, sdSystemAlarm, 16, "Mains Fail"},
        {2, sdRectifierAlarm, 16, "R3,Rect Fail"},
        {2, sdStringAlarm, 6, "String Alarm"},
        {2, sdBlocAlarm, 16, "Low Volts,String 2,Bloc 3"},
        {2, sdSummaryAlarm, 9, "N/A"},
        {2, sdSummaryAlarm, 6, "Summary Alarm"},
        {2, sdSystemAlarm, 56, "N/A"},
        // System, rectifier alarms.
        {3, sdSystemAlarm, 15, "Mains Fail"},
        {3, sdSystemAlarm, 10, "Major"},
        {3, sdSystemAlarm, 56, "N/A"},
        {4, sdRectifierAlarm, 11, "R3"},
        {4, sdRectifierAlarm, 7, "Active"},
        {4, sdRectifierAlarm, 39, "Remote"},
        // The NULL record number reads as nullable in these lists too.
        {5, sdControlFunction, 15, "Battery Test"},
        {5, sdControlFunction, 8, "Local User"},
        {5, sdControlFunction, 56, "N/A"},
        {5, sdControlFunction, 39, "Unknown"},
        {6, sdConfigChange, 12, "Float Voltage"},
        {6, sdConfigChange, 13, ""},
        {6, sdConfigChange, 56, "N/A"},
        {15, sdRealtimeChange, 54, "Clock"},
        {15, sdRealtimeChange, 14, "new"},
        {15, sdRealtimeChange, 39, "Unknown"},
        // Logged channel changes: no record number.
        {14, sdChannelChange, 49, "Label"},
        {14, sdChannelChange, 50, "Enabled"},
        {14, sdChannelChange, 51, "5"},
        {14, sdChannelChange, 52, "Analog Input"},
        {14, sdChannelChange, 53, "one-o-six"},
        {14, sdChannelChange, 56, ""},
        // Morra string and bloc alarms.
        {21, sdStringAlarm, 92, "-"},
        {21, sdBlocAlarm, 92, "3"},
        {21, sdBlocAlarm, 55, "2"},
        {21, sdBlocAlarm, 15, "Low Volts"},
        {1, sdFullDischarge, 6, "Full Discharge Complete String 2"},
    };
    // Each kind is read once, when its first case comes up, and kept for the later cases and for
    // the checks after the loop.
    std::map<int, std::unique_ptr<TEventLogQuery>> queries;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.Kind << " seed " << c.Seed << " column " << c.Column);
        // A reference to the map's own entry, so that assigning the query below stores it.
        auto& query = queries[c.Kind];
        if (!query)
            query = Read(c.Kind);
        const auto row = Row(*query, EventIds[c.Seed]);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetFieldText(c.Column), c.Text);
        // A clone shows the same.
        EXPECT_EQ(row->Clone()->GetFieldText(c.Column), c.Text);
    }
    // Which events each kind lists.
    EXPECT_EQ(Seeds(*queries[0]).size(), sdSeedCount);
    // Indexing the map with a kind that no case above uses would add a null entry and dereference
    // it. Kinds 0, 3, 4, 14 and 21 therefore need at least one case in the table.
    EXPECT_EQ(Seeds(*queries[3]), QList<int>({sdSystemAlarm}));
    EXPECT_EQ(Seeds(*queries[4]), QList<int>({sdRectifierAlarm}));
    // One raised for the whole string and one for a single bloc: the kind lists both.
    EXPECT_EQ(Seeds(*queries[21]), QList<int>({sdStringAlarm, sdBlocAlarm}));
    EXPECT_EQ(Seeds(*queries[14]), QList<int>({sdChannelChange}));
}

// A message of the program longer than the 255 characters the descriptions once held reads whole
// in the event log and the alarm lists.
TEST_F(EventLogQueryReadTest, ADescriptionLongerThan255CharactersReadsWhole)
{
    // The 250 filler characters put the old limit inside the sentence that follows: a text cut at
    // 255 would keep just " the " of it.
    const QString text = QString(250, QLatin1Char('x'))
                         + QStringLiteral(" the Customer Code of the [Comms] settings must be the device's.");
    GetDBQueuer().LogSystemAlarm(105, 1, false, 20, nullptr, 0, text, 2, 12, NowDateTime() - 0.005);
    WaitForWriter();
    // The highest id belongs to the event just written, since the wait above has let the queue run
    // empty.
    const int id = Rows(QStringLiteral("SELECT MAX(EventID) FROM EventLog")).value(0).toInt();
    const struct {
        int Kind;
        int Column;
        QString Text;
    } cases[] = {{0, 16, "Active,12,Major," + text}, {2, 16, text}, {3, 15, text}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.Kind);
        const auto query = Read(c.Kind);
        // Looked up by id, because the seeded system alarm is listed by these three kinds as well.
        const auto row = Row(*query, id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetFieldText(c.Column), c.Text);
    }
}

TEST_F(EventLogQueryReadTest, IntegersAndSortOrdinals)
{
    // Kind 2 lists both alarms looked at here, so a single read serves the two rows.
    const auto all = Read(2);
    const auto alarm = Row(*all, EventIds[sdSystemAlarm]);
    const auto bloc = Row(*all, EventIds[sdBlocAlarm]);
    ASSERT_TRUE(alarm && bloc);
    // Column 5 shows the device's name as text but gives its number as an integer.
    EXPECT_EQ(alarm->GetFieldInteger(5), 105);
    EXPECT_EQ(alarm->GetFieldInteger(7), 1);
    EXPECT_EQ(alarm->GetFieldInteger(9), 12);
    EXPECT_EQ(alarm->GetFieldInteger(10), 2);
    // A NULL record number reads as -2, not as 0 or -1, and the data source derived from it is 0,
    // the "Unknown" of the texts.
    EXPECT_EQ(alarm->GetFieldInteger(56), -2);
    EXPECT_EQ(alarm->GetFieldInteger(39), 0);
    EXPECT_EQ(alarm->GetFieldInteger(42), 0);
    // The integer is the shown type, 26 for an alarm with a bloc, and not the 24 that string and
    // bloc alarms share.
    EXPECT_EQ(bloc->GetFieldInteger(6), 26);
    EXPECT_EQ(bloc->GetFieldInteger(92), 3);
    EXPECT_EQ(bloc->GetFieldInteger(55), 2);
    // Columns with a looked-up name sort by the rank of that name, so that the list is in order of
    // what the user reads. A plain number such as the 12 in column 9 is its own ordinal.
    EXPECT_EQ(bloc->GetSortOrdinal(6), LookupRank(TLookupTable::EventTypes, 26));
    EXPECT_EQ(alarm->GetSortOrdinal(10), LookupRank(TLookupTable::Priorities, 2));
    EXPECT_EQ(alarm->GetSortOrdinal(39), LookupRank(TLookupTable::DataSources, 0));
    EXPECT_EQ(alarm->GetSortOrdinal(9), 12);
    // Even when asked about column 9, the float value of a row is its time stamp.
    EXPECT_EQ(alarm->GetFieldFloat(9), alarm->TimeStamp);
    EXPECT_EQ(alarm->GetImageIndex(1), -1);
    EXPECT_GE(alarm->NoteId, 0);
    EXPECT_EQ(alarm->GetNoteKey(), alarm->NoteId);

    // The control functions sort the data source by its code.
    const auto control = Read(5);
    const auto function = Row(*control, EventIds[sdControlFunction]);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetSortOrdinal(39), 0);
    // The other looked-up columns of this kind still sort by rank; only the data source goes by
    // its code.
    EXPECT_EQ(function->GetSortOrdinal(8), LookupRank(TLookupTable::InitiatedFrom, 1));
    EXPECT_EQ(function->GetFieldInteger(6), 0);
}

TEST_F(EventLogQueryReadTest, GroupsAndTheMorraFilterRestrictTheRows)
{
    // A Pontal channel-group page: the device and the coded group 3.
    TIntList group;
    // Device 105 with the coded id -3 decodes to group 3, which among the seeds only the channel
    // change carries.
    group.Add(105);
    group.Add(-3);
    const auto grouped = Read(0, &group);
    EXPECT_EQ(Seeds(*grouped), QList<int>({sdChannelChange}));
    // The check above has shown that exactly one row is listed, so row 0 is the channel change.
    EXPECT_EQ(grouped->VisibleRow(0)->GetFieldText(5), "one-o-five," + GetGroupNameList().GetGroupName(3));
    // Outside a Morra node the string and bloc alarms are not listed.
    TIntList plain;
    plain.Add(105);
    EXPECT_TRUE(Seeds(*Read(21, &plain)).isEmpty());
    // The same holds in the list of all events: without the Morra ids the string alarm is left
    // out, while the other events of the device stay.
    const QList<int> all = Seeds(*Read(0, &plain));
    EXPECT_FALSE(all.contains(sdStringAlarm));
    EXPECT_TRUE(all.contains(sdSystemAlarm));
    // A string other than the alarms' one.
    TIntList otherString;
    otherString.Add(105);
    // -1001 asks for string 1, whereas both alarms were raised on string 2.
    otherString.Add(-1001);
    EXPECT_TRUE(Seeds(*Read(21, &otherString)).isEmpty());
}

TEST_F(EventLogQueryReadTest, NewRowsFollowTheHighestId)
{
    const auto query = Read(3);
    // Later seeds have higher ids, but this kind lists only the system alarm. HighestId therefore
    // counts the rows the query itself has read, not the whole table.
    EXPECT_EQ(query->HighestId, EventIds[sdSystemAlarm]);
    GetDBQueuer().LogSystemAlarm(105, 2, false, 20, nullptr, 0, QStringLiteral("Mains Fail"), 2, 12, NowDateTime());
    // The event has to be in the table before the fetch starts, or the fetch would find nothing
    // new.
    WaitForWriter();
    query->FetchNewRecords();
    // The fetch runs in the background, and its rows are in the list only once nothing is pending.
    ASSERT_TRUE(WaitFor([&] { return query->PendingCount == 0; }));
    // One row from the first read and one new. A fetch that started again from 0 would add the
    // first alarm a second time and give 3.
    EXPECT_EQ(query->VisibleCount(), 2);
    EXPECT_GT(query->HighestId, EventIds[sdSystemAlarm]);
}

// A read longer than its first screenful makes its rows on a thread of their own from copies of
// the fetched rows, the notes (blobs) read with them: every row comes, in order, with its own user
// and note, through more rows than the copies' chunks hold at once.
TEST_F(EventLogQueryReadTest, ALongReadMakesEveryRowInOrderWithItsNote)
{
    constexpr int kAdded = 2500;
    // SET TERM moves the statement end to ^, so that the semicolons inside the block do not cut it
    // short. Row i is one second older than the row before it, starting an hour back and so behind
    // all the seeds. Its user is i % 13, and every fifth row has a note of two lines, which lets
    // each row be checked from its number alone.
    Isql(QStringLiteral("SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
                        "  WHILE (i < %1) DO BEGIN\n"
                        "    INSERT INTO EventLog (RpsID, UserID, theTimeStamp, EventTypeID, NoteID, GroupId, Note)\n"
                        "    VALUES (105, 'User' || MOD(:i, 13), DATEADD(SECOND, -3600 - :i, CURRENT_TIMESTAMP), 1, 0, 0,\n"
                        "            IIF(MOD(:i, 5) = 0, 'note ' || :i || ASCII_CHAR(13) || ASCII_CHAR(10) || 'second line', NULL));\n"
                        "    i = i + 1;\n"
                        "  END\n"
                        "END^\nSET TERM ; ^\nCOMMIT;\n")
             .arg(kAdded));
    // The block's rows get the ids right after this one, so the first of them is i = 0.
    const int lastSeed = *std::max_element(EventIds.begin(), EventIds.end());
    const auto query = Read(0, nullptr, true);
    ASSERT_EQ(query->VisibleCount(), sdSeedCount + kAdded);
    QList<int> order;
    for (const TRowRef& row : query->ShownRows()) {
        const auto& event = static_cast<const TEventLogRec&>(*row);
        // The seeds are listed as well but do not follow the pattern, so they are passed over.
        if (event.EventId <= lastSeed)
            continue;
        const int i = event.EventId - lastSeed - 1;
        order << i;
        ASSERT_EQ(row->GetFieldText(4), QStringLiteral("User%1").arg(i % 13)) << i;
        // Column 42 shows only the first line, with "..." for the rest, while Note below keeps the
        // whole text with its line break. A row without a note must show nothing, which would
        // reveal a note carried over from a neighbour.
        ASSERT_EQ(row->GetFieldText(42), i % 5 == 0 ? QStringLiteral("note %1...").arg(i) : QString()) << i;
        ASSERT_EQ(QString(row->Note), i % 5 == 0 ? QStringLiteral("note %1\r\nsecond line").arg(i) : QString()) << i;
    }
    // Also makes sure that the list is not empty before its front and back are read.
    ASSERT_EQ(order.size(), kAdded);
    // Each older than the one before it: they come one after another, by date.
    const bool rising = order.front() < order.back();
    // Either direction of the date sort will do, but each step must be exactly one, so a row that
    // is missing, doubled or out of place fails here.
    for (int at = 1; at < order.size(); ++at)
        ASSERT_EQ(order[at], order[at - 1] + (rising ? 1 : -1)) << at;
}

// The values are shared whatever device raised them: a network whose devices raise the same alarms
// keeps one set of them, each row with its own device.
TEST_F(EventLogQueryReadTest, RowsOfEqualValuesShareThemAndKeepTheirOwn)
{
    // The seeded alarm again, twice, with their own stamps and record numbers, and once of the
    // other device; and another alarm.
    TDBQueuer& db = GetDBQueuer();
    // The two repeats differ from the seed only in record number (21 and 22) and in time, none of
    // which appears in the text of column 16.
    for (int i = 1; i <= 2; ++i)
        db.LogSystemAlarm(105, 1, false, 20 + i, nullptr, 0, QStringLiteral("Mains Fail"), 2, 12,
                          NowDateTime() - i / 86400.0);
    db.LogSystemAlarm(106, 1, false, 20, nullptr, 0, QStringLiteral("Mains Fail"), 2, 12, NowDateTime() - 3 / 86400.0);
    db.LogSystemAlarm(105, 1, false, 23, nullptr, 0, QStringLiteral("Low Float"), 2, 12, NowDateTime());
    WaitForWriter();
    const auto query = Read(0);
    std::vector<std::unique_ptr<const TEventLogRec>> same;
    std::unique_ptr<const TEventLogRec> other;
    for (const TRowRef& row : query->ShownRows()) {
        // The composed text does not name the device, so the alarm of device 106 matches too: the
        // seed, two repeats and that one make four.
        if (row->GetFieldText(16) == QLatin1String("Active,12,Major,Mains Fail"))
            same.push_back(Copy(row));
        else if (row->GetFieldText(16) == QLatin1String("Active,12,Major,Low Float"))
            other = Copy(row);
    }
    ASSERT_EQ(same.size(), 4u);
    ASSERT_NE(other, nullptr);
    // The addresses are compared, not the contents: equal values in separate copies would fail.
    for (const auto& row : same)
        EXPECT_EQ(&row->Values(), &same[0]->Values());
    // Each row still gives its own device number and name although the values are shared. The list
    // is sorted because the order of the rows does not matter here.
    QStringList devices;
    for (const auto& row : same)
        devices << QString::number(row->GetFieldInteger(5)) + QLatin1Char(' ') + row->GetFieldText(5);
    devices.sort();
    EXPECT_EQ(devices, (QStringList{"105 " + GetRpsList().FindRps(105)->Name, "105 " + GetRpsList().FindRps(105)->Name,
                                    "105 " + GetRpsList().FindRps(105)->Name, "106 " + GetRpsList().FindRps(106)->Name}));
    // One differing text is enough for a set of values of its own.
    EXPECT_NE(&other->Values(), &same[0]->Values());
    EXPECT_NE(same[0]->EventId, same[1]->EventId);
    EXPECT_NE(same[0]->TimeStamp, same[1]->TimeStamp);
    EXPECT_NE(same[0]->GetFieldText(2), same[1]->GetFieldText(2));
    // A clone shares them too; a note set on it stays its own.
    const std::unique_ptr<TDataRecord> clone = same[0]->Clone();
    EXPECT_EQ(&static_cast<const TEventLogRec&>(*clone).Values(), &same[0]->Values());
    clone->SetNote(QStringLiteral("mine"));
    EXPECT_EQ(clone->GetFieldText(42), QStringLiteral("mine"));
    // The note went to the clone alone; the row it was made from still has none.
    EXPECT_EQ(same[0]->GetFieldText(42), QString());
}

// The event lists keep their rows as columns: a row asked for comes back as it was added, of its
// own class; two rows read at once are two rows; a note set on a row leaves the rows that shared
// its text alone.
TEST(EventRowColumnsTest, RowsComeBackAsAddedAndANoteChangesOnlyItsRow)
{
    struct TCase {
        int EventId;
        double Stamp;
        int RecordNumber;
        QString Note;
    };
    // The last two rows have the same note on purpose, so that changing one of them can show
    // whether the other is touched. The record numbers cover both negative values and a real one.
    const TCase cases[] = {{7, 46000.5, -2, {}}, {8, 46001.25, 4711, QStringLiteral("checked")},
                           {9, 46002.75, -1, QStringLiteral("checked")}};
    TEventRowColumns rows;
    for (const TCase& c : cases) {
        auto row = std::make_unique<TSystemAlarmRec>();
        row->EventId = c.EventId;
        // Kept apart from the event id, so that mixing up the two columns would be noticed.
        row->NoteId = c.EventId + 100;
        row->TimeStamp = c.Stamp;
        row->RecordNumber = c.RecordNumber;
        row->SetNote(c.Note);
        // Add takes over the row and returns its number. The numbers count up from 0, which is the
        // index of the case in the array.
        EXPECT_EQ(rows.Add(std::move(row)), static_cast<std::uint32_t>(&c - cases));
    }
    ASSERT_EQ(rows.End(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const TRowRef row = rows.Row(i);
        // A dynamic_cast to a reference throws if the row comes back as another class, which fails
        // the test; a static_cast would hide it.
        const auto& event = dynamic_cast<const TSystemAlarmRec&>(*row);
        EXPECT_EQ(event.EventId, cases[i].EventId);
        EXPECT_EQ(event.GetNoteKey(), cases[i].EventId + 100);
        EXPECT_EQ(event.TimeStamp, cases[i].Stamp);
        EXPECT_EQ(event.GetFieldText(56), RecordNumberText(cases[i].RecordNumber));
        EXPECT_EQ(QString(event.Note), cases[i].Note);
    }
    // Both references are held at the same time: reading the second row must not overwrite what
    // the first one shows.
    const TRowRef first = rows.Row(0);
    const TRowRef second = rows.Row(1);
    EXPECT_EQ(static_cast<const TEventLogRec&>(*first).EventId, 7);
    EXPECT_EQ(static_cast<const TEventLogRec&>(*second).EventId, 8);

    // Rows 1 and 2 both read "checked" until now. Row 2 must keep that text when row 1 gets a new
    // one.
    rows.SetNote(1, QStringLiteral("moved"));
    EXPECT_EQ(rows.Row(1)->GetFieldText(42), QStringLiteral("moved"));
    EXPECT_EQ(rows.Row(2)->GetFieldText(42), QStringLiteral("checked"));
    // An empty text takes the note away.
    rows.SetNote(2, QString());
    EXPECT_TRUE(rows.Row(2)->Note.isEmpty());

    rows.Clear();
    EXPECT_EQ(rows.End(), 0u);
}

}  // namespace
}  // namespace ovd::test
