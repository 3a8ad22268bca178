// The RPS-list check on the program's own upgraded database: the rows it leaves for plain devices, a
// battery monitor, Pontals and devices that changed kind, read back with isql-fb; a check that fails
// part way; and the check that deletes nothing when the list or the node tree did not load cleanly.

#include "RpsTableFixture.h"
#include "db/facade/CheckRpsListQI.h"

namespace ovd::test {
namespace {

// Records each Pontal it is given and whether the check's transaction already holds its Pontals row;
// fails with a server error on the Pontal named.
class TRecordingChannelSync : public IPontalChannelSync {
public:
    // Installing the recorder on construction and putting the previous one back in the destructor
    // means that a check run while this object lives calls it instead, and that nothing is left
    // pointing at a dead object.
    TRecordingChannelSync() : FPrevious(SetPontalChannelSync(this)) {}
    ~TRecordingChannelSync() override { SetPontalChannelSync(FPrevious); }
    void SyncPontalChannelsToDatabase(TRps& pontal, TIBSQL& sql) override
    {
        // The count runs on the check's own statement object, so it sees a Pontals row that is not
        // committed yet. A Pontal 105 whose row is in place is recorded as "105:1", one without it
        // as "105:0".
        sql.SetSQL(QStringLiteral("SELECT count(*) FROM Pontals WHERE PontalID = %1").arg(pontal.RpsId));
        sql.ExecQuery();
        Calls << QStringLiteral("%1:%2").arg(pontal.RpsId).arg(sql.Fields(0).AsInteger());
        sql.Close();
        // The call is recorded before this point, so the Pontal that fails still appears in Calls.
        // Selecting from a table that does not exist makes the server itself raise the error, in
        // the middle of the check's transaction.
        if (pontal.RpsId == FailOn) {
            sql.SetSQL(QStringLiteral("SELECT nothing FROM NoSuchTable"));
            sql.ExecQuery();
        }
    }
    QStringList Calls;
    // Zero matches none of the device ids used here, so no call fails unless a test sets this.
    int FailOn = 0;

private:
    IPontalChannelSync* FPrevious;
};

class CheckRpsListTest : public RpsTableTest {
protected:
    // Beside the fixture's plain devices 105 and 106: Pontal 107 and plain 108 with a log row each.
    void SetUp() override
    {
        RpsTableTest::SetUp();
        TDBQueuer& queuer = GetDBQueuer();
        ASSERT_GT(queuer.AddPontal(107, QStringLiteral("old logger"), QStringLiteral("Map Level 1")), 0);
        ASSERT_GT(queuer.AddRps(108, QStringLiteral("gone"), QStringLiteral("Map Level 1")), 0);
        queuer.SetRpsNote(106, QStringLiteral("key at reception"));
        // The additions and the note go through the queue, so they have to be finished before the
        // database file is written to directly.
        WaitForWriter();
        RunStatements(FPath, {QStringLiteral("INSERT INTO DataLog (RpsID, theTimeStamp) VALUES (108, '2026-01-10')")});
    }

    // What the check may change: the device rows, the Pontals, their tables and the monitors' rows.
    QStringList Picture() const
    {
        // The last two parts hold only row counts per device, so a row changed in place in those
        // tables would not show up as a difference.
        return RpsRows() + Rows(QStringLiteral("SELECT PontalID, ValueTableName FROM Pontals ORDER BY 1"))
               + PontalTables()
               + Rows(QStringLiteral("SELECT RpsId, count(*) FROM MorraLatestLifeTimeStamps GROUP BY RpsId"))
               + Rows(QStringLiteral("SELECT RpsID, count(*) FROM DataLog GROUP BY RpsID"));
    }

    // As a member it is installed before SetUp runs and removed after TearDown, so every check a
    // test makes reaches it.
    TRecordingChannelSync ChannelSync;
};

TEST_F(CheckRpsListTest, TheRowsFollowTheListPontalsGetTheirValueTableAndTriggerAndUploadsAreStoredOnce)
{
    // Against the rows from SetUp, 105 turns from plain into a Pontal, 106 stays plain, 107 stops
    // being a Pontal, 108 is missing, and 109 and 110 are new.
    LoadList({{105, TMonitorType::Pontal, "Logger A", "Map Level 1"},
              {106, TMonitorType::Abrin, "Six", "Map Level 1\\Hut"},
              {107, TMonitorType::Lisko, "Was a logger", "Map Level 1"},
              {109, TMonitorType::Morra, "Batteries", "Map Level 1\\Hut"},
              {110, TMonitorType::Pontal, "Logger B", "Map Level 1"}});
    TDBQueuer& queuer = GetDBQueuer();
    queuer.CheckRpsList();
    ASSERT_TRUE(queuer.IsDatabaseReady()) << GetDBAccess().LastErrorText().toStdString();
    // Each Pontal's channels were brought in line inside the check, its Pontals row already there.
    EXPECT_EQ(ChannelSync.Calls, (QStringList{"105:1", "110:1"}));
    // The list built above carries no notes, so this one can only have come from the device's row.
    // The comparison for 105 does not tell a null string from an empty one.
    EXPECT_EQ(GetRpsList().FindRps(106)->Note, QStringLiteral("key at reception"));
    EXPECT_EQ(GetRpsList().FindRps(105)->Note, QString());

    // An upload twice, and a sample with a note.
    queuer.AddRemoteDataLogRecord(106, SomeValues(), true, 7, Jan10());
    // Same device and record number 7 but a later time: only one "data 106 7" line is expected
    // below, so a different time does not make it a new record.
    queuer.AddRemoteDataLogRecord(106, SomeValues(), true, 7, Jan10() + 0.5);
    auto noted = std::make_unique<TDataLogWriterQI>(109, false, -1, QStringLiteral("string 2 low"), dsLocal,
                                                    SomeValues(), Jan10());
    // Ownership goes to the queue here; noted must not be used afterwards.
    queuer.QueueWriter(std::move(noted));
    WaitForWriter();

    // The insert gives no EventID, so the trigger has to supply it. GEN_ID with a step of 0 reads
    // the generator without advancing it: if the trigger drew 1, the difference is 1 - 1 = 0. The
    // quoted words label the lines of the last three queries.
    const QStringList lines = Isql(QStringLiteral(
        "SELECT RpsID, Name, Location, LatestEventlogNumber, LatestDatalogNumber FROM Rps ORDER BY RpsID;\n"
        "SELECT PontalID, ValueTableName FROM Pontals ORDER BY 1;\n"
        "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME "
        "LIKE 'PONTAL%' ORDER BY 1;\n"
        "INSERT INTO Pontal110 (theTIMESTAMP) VALUES ('2026-01-10 12:00:00');\n"
        "SELECT EventID - GEN_ID(gPontalEventID, 0), theTIMESTAMP FROM Pontal110;\n"
        "SELECT 'lifetime', RpsId, count(*), min(EstimatedCap), max(SOH) FROM MorraLatestLifeTimeStamps GROUP BY RpsId;\n"
        "SELECT 'numbers', RpsId, count(*) FROM MorraLatestLogNumbers GROUP BY RpsId;\n"
        "SELECT 'data', RpsID, RecordNumber, CAST(Note AS VARCHAR(40)) FROM DataLog ORDER BY DataID;\n"));
    // The row with id -1 stays although the list does not name it. Device 108 is gone along with
    // its DataLog row, and 107 keeps a device row but has no Pontals row, table or trigger. The 7
    // for 106 comes from the upload.
    EXPECT_EQ(lines, (QStringList{"-1 Ovidane <null> <null>",
                                  "105 Logger A Map Level 1 <null> <null>",
                                  "106 Six Map Level 1\\Hut <null> 7",
                                  "107 Was a logger Map Level 1 <null> <null>",
                                  "109 Batteries Map Level 1\\Hut -2 <null>",
                                  "110 Logger B Map Level 1 <null> <null>",
                                  "105 Pontal105",
                                  "110 Pontal110",
                                  "PONTAL105_BEFOREINSERT PONTAL105",
                                  "PONTAL110_BEFOREINSERT PONTAL110",
                                  "0 2026-01-10 12:00:00.0000",
                                  "lifetime 109 4 -1 -1",
                                  "numbers 109 4",
                                  "data 106 7 <null>",
                                  "data 109 -1 string 2 low"}));
}

TEST_F(CheckRpsListTest, AStartWithEveryRowInPlaceRenamesAndReadsTheNotesFromTheRowsReadFirst)
{
    // The usual start: nothing to delete or add, so the rows read before the deletions are compared.
    LoadList({{105, TMonitorType::Abrin, "one-o-five", "Map Level 1"},
              {106, TMonitorType::Abrin, "Six", "Map Level 1\\Hut"},
              {107, TMonitorType::Pontal, "old logger", "Map Level 1"},
              {108, TMonitorType::Abrin, "gone", "Map Level 1"}});
    TDBQueuer& queuer = GetDBQueuer();
    queuer.CheckRpsList();
    ASSERT_TRUE(queuer.IsDatabaseReady()) << GetDBAccess().LastErrorText().toStdString();
    // Before the check 105 and 106 had a null location and 106 was named "one-o-six"; both columns
    // now follow the list.
    EXPECT_EQ(RpsRows(), (QStringList{"105|one-o-five|Map Level 1", "106|Six|Map Level 1\\Hut",
                                      "107|old logger|Map Level 1", "108|gone|Map Level 1"}));
    EXPECT_EQ(GetRpsList().FindRps(106)->Note, QStringLiteral("key at reception"));
    EXPECT_EQ(GetRpsList().FindRps(105)->Note, QString());
    // A Pontal that was already in place still has its channels synchronised.
    EXPECT_EQ(ChannelSync.Calls, QStringList{"107:1"});
}

TEST_F(CheckRpsListTest, ACheckFailingPartWayLeavesTheDatabaseAsItWasClosesItsConnectionAndTellsTheMainWindow)
{
    LoadList({{105, TMonitorType::Pontal, "Logger A", "Map Level 1"},
              {106, TMonitorType::Abrin, "Six", "Map Level 1"},
              {109, TMonitorType::Morra, "Batteries", "Map Level 1"},
              {110, TMonitorType::Pontal, "Logger B", "Map Level 1"}});
    // Failing on 110 rather than 105 lets the work for 105 happen first, so there is something to
    // roll back.
    ChannelSync.FailOn = 110;
    const QStringList before = Picture();
    TDBQueuer& queuer = GetDBQueuer();
    queuer.CheckRpsList();
    // The last step failed: every deletion, addition, table and update before it is gone too.
    EXPECT_EQ(ChannelSync.Calls, (QStringList{"105:1", "110:1"}));
    EXPECT_EQ(Picture(), before);
    EXPECT_FALSE(GetDBAccess().IsConnected());
    EXPECT_FALSE(queuer.IsDatabaseReady());
    QString reason;
    queuer.GetUnavailableReason(reason);
    EXPECT_TRUE(reason.startsWith(QStringLiteral("Database and OVDII synchronisation failed. "))) << reason.toStdString();
    // Posted events are delivered only when they are dispatched, and no event loop is running in
    // the test, so the count below would miss the message without this.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(MainWindow->Count(WM_DB_CONNECTION_LOST), 1);
    // The five rows are the one with id -1 and devices 105 to 108.
    EXPECT_EQ(Isql(QStringLiteral("SELECT PontalID FROM Pontals;\nSELECT count(*) FROM Rps;\n")),
              (QStringList{"107", "5"}));
}

TEST_F(CheckRpsListTest, AReconnectChecksTheListAgain)
{
    LoadList({{105, TMonitorType::Abrin, "A", "Map Level 1"},
              {106, TMonitorType::Abrin, "B", "Map Level 1"},
              {111, TMonitorType::Morra, "C", "Map Level 1"}});
    // The check is never called directly here: 111 appearing and 107 and 108 disappearing show
    // that the reconnect ran it.
    GetDBQueuer().ReconnectDatabase();
    EXPECT_TRUE(GetDBQueuer().IsDatabaseReady());
    EXPECT_EQ(RpsRows(), (QStringList{"105|A|Map Level 1", "106|B|Map Level 1", "111|C|Map Level 1"}));
    EXPECT_EQ(PontalTables(), QStringList{});
}

struct TSourceCase {
    const char* Name;
    // Run from the test body, after SetUp, so it can fill the list and change the fixture's node
    // tree.
    std::function<void(TFakeNodeTree&)> Sources;
    QStringList Rows;    // id|name|location after the check
    QStringList Tables;  // the Pontal value tables after it
};

// GoogleTest finds this by argument type and prints the case's name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const TSourceCase& c, std::ostream* os)
{
    *os << c.Name;
}

class CheckRpsListSourcesTest : public CheckRpsListTest, public ::testing::WithParamInterface<TSourceCase> {};

TEST_P(CheckRpsListSourcesTest, RowsAreDeletedOnlyWhenTheListAndTheTreeLoadedCleanly)
{
    GetParam().Sources(NodeTree);
    GetDBQueuer().CheckRpsList();
    // A source that did not load cleanly holds back deletions but does not count as a failed
    // check, so the database is ready in every case.
    EXPECT_TRUE(GetDBQueuer().IsDatabaseReady()) << GetDBAccess().LastErrorText().toStdString();
    EXPECT_EQ(RpsRows(), GetParam().Rows);
    EXPECT_EQ(PontalTables(), GetParam().Tables);
}

// The device rows as SetUp leaves them. "null" marks a location never stored, unlike the empty one
// that ends "105|node 105|" in a case below.
const QStringList kAllRows = {"105|one-o-five|null", "106|one-o-six|null", "107|old logger|Map Level 1",
                              "108|gone|Map Level 1"};

INSTANTIATE_TEST_SUITE_P(
    , CheckRpsListSourcesTest,
    ::testing::Values(
        TSourceCase{"EmptyListReadCleanlyEveryDeviceRowAndPontalTableGoes",
                    [](TFakeNodeTree&) { LoadList({}); }, {}, {}},
        TSourceCase{"ListFileUnreadableNothingGoes", [](TFakeNodeTree&) { FailToLoadList(); },
                    kAllRows, {"PONTAL107"}},
        TSourceCase{"ListFileUnreadableTheTreesDevicesAreAddedAndRenamedNothingGoes",
                    [](TFakeNodeTree&) {
                        FailToLoadList();
                        // 105 already has a row and is renamed, while 109 has none and is added.
                        // Neither is given a location, so an empty one is stored. 106 to 108 are
                        // in neither source and still stay.
                        for (int id : {105, 109}) {
                            TRps& rps = GetRpsList().AddRps(TRps::CreateNew(id, CreateRpsIdentity(TMonitorType::Abrin)));
                            rps.Name = QStringLiteral("node %1").arg(id);
                        }
                    },
                    {"105|node 105|", "106|one-o-six|null", "107|old logger|Map Level 1", "108|gone|Map Level 1",
                     "109|node 109|"},
                    {"PONTAL107"}},
        TSourceCase{"TreeUnreadableADeviceThatChangedKindKeepsItsRowNothingGoes",
                    [](TFakeNodeTree& tree) {
                        // 105 is now a Pontal in the list and its row takes the new name and
                        // location, yet PONTAL107 remains the only value table: the change of kind
                        // is not carried through while deletions are held back.
                        LoadList({{105, TMonitorType::Pontal, "Logger A", "Map Level 1"},
                                  {106, TMonitorType::Abrin, "Six", "Map Level 1"}});
                        tree.Clean = false;
                    },
                    {"105|Logger A|Map Level 1", "106|Six|Map Level 1", "107|old logger|Map Level 1",
                     "108|gone|Map Level 1"},
                    {"PONTAL107"}}),
    [](const ::testing::TestParamInfo<TSourceCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace ovd::test
