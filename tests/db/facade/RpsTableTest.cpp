// The device rows through the facade on an upgraded database: the column writers and the synchronous
// getters with their defaults, the notes, the data-log writer and the rows of new and deleted devices.

#include "RpsTableFixture.h"
#include "db/DataLogWriterQI.h"

#include <future>

namespace ovd::test {
namespace {

// The blocks run in order on one database: the second fills device 105's row, the fourth still
// expects its data-log number of 34, and that last block renames columns, after which three of the
// getters no longer work.
TEST_F(RpsTableTest, TheGettersGiveTheRowsValuesANullAsZeroAMissingRowTheirPresetAndAFailureZero)
{
    TDBQueuer& queuer = GetDBQueuer();
    struct TRead {
        int EventNumber;
        int DataNumber;
        TDateTime TimeStamp;
        QString Serial;
        QString Version;
    };
    // The two texts start out empty, so a "-1" found in them later was put there by the getter and
    // not by this helper.
    auto read = [&](int id) {
        TRead r;
        r.EventNumber = queuer.GetLatestEventLogNumber(id);
        r.DataNumber = queuer.GetLatestDataLogNumber(id);
        r.TimeStamp = queuer.GetLatestEventLogTimeStamp(id);
        queuer.GetLastRegisteredSerialNumber(id, r.Serial);
        queuer.GetLastRegisteredAppVersion(id, r.Version);
        return r;
    };
    auto expectRead = [&](int id, TRead expected) {
        const TRead r = read(id);
        EXPECT_EQ(r.EventNumber, expected.EventNumber);
        EXPECT_EQ(r.DataNumber, expected.DataNumber);
        EXPECT_DOUBLE_EQ(r.TimeStamp, expected.TimeStamp);
        EXPECT_EQ(r.Serial, expected.Serial);
        EXPECT_EQ(r.Version, expected.Version);
    };

    {
        SCOPED_TRACE("a row of NULLs, and no row");
        // A NULL column reads as 0 or an empty text, while a device without a row gives -1 in each
        // of the five, for the texts as the string "-1". A caller can therefore tell an empty
        // column from a missing row.
        expectRead(106, {0, 0, 0.0, QString(), QString()});
        expectRead(999, {-1, -1, -1.0, QStringLiteral("-1"), QStringLiteral("-1")});
    }
    {
        SCOPED_TRACE("written synchronously, the data-log number through the writer");
        EXPECT_GT(queuer.SetLatestEventLogNumber(105, 12, false), 0);
        EXPECT_GT(queuer.SetLatestDataLogNumber(105, 34, true), 0);
        // The data-log number was only queued, so reading it back before the writer is done could
        // still find the old value.
        WaitForWriter();
        EXPECT_GT(queuer.SetLastRegisteredSerialNumber(105, QStringLiteral("SN-0042")), 0);
        EXPECT_GT(queuer.SetLastRegisteredAppVersion(105, QStringLiteral("4.2.1")), 0);
        // The time stamp is set by plain SQL at noon on 10 January, the moment that Jan10() has to
        // equal below.
        RunStatements(FPath, {QStringLiteral("UPDATE Rps SET LatestEventlogTimeStamp = '2026-01-10 12:00:00' "
                                             "WHERE RpsID = 105")});
        expectRead(105, {12, 34, Jan10(), QStringLiteral("SN-0042"), QStringLiteral("4.2.1")});
    }
    {
        SCOPED_TRACE("names and locations, a location longer than the column cut to it");
        // The prefix has 12 characters (the doubled backslash is one), so the location has 112.
        // Its first 80, the prefix and 68 of the x's, are what the row must hold.
        const QString deep = QStringLiteral("Map Level 1\\") + QString(100, QLatin1Char('x'));
        EXPECT_GT(queuer.SetRpsName(105, QStringLiteral("North")), 0);
        EXPECT_GT(queuer.SetRpsLocation(105, deep), 0);
        EXPECT_GT(queuer.SetPontalName(106, QStringLiteral("Group")), 0);
        EXPECT_GT(queuer.SetPontalLocation(106, QStringLiteral("Map Level 1")), 0);
        // Firebird reports an error for text that is longer than its column. No error here shows
        // that the location was cut before it reached the statement.
        EXPECT_EQ(GetDBAccess().LastErrorText(), QString());
        EXPECT_EQ(RpsRows(), (QStringList{"105|North|" + deep.left(80), "106|Group|Map Level 1"}));
    }
    {
        SCOPED_TRACE("readers that fail, each after a success so that the connection stays");
        // With their columns renamed, the three getters name a column that does not exist and
        // their statements fail. LatestDatalogNumber keeps its name, so that reading it can supply
        // the successes in between.
        RunStatements(FPath, {QStringLiteral("ALTER TABLE Rps ALTER COLUMN LatestEventlogNumber TO GoneNumber"),
                              QStringLiteral("ALTER TABLE Rps ALTER COLUMN LastRegisteredAppVersion TO GoneVersion"),
                              QStringLiteral("ALTER TABLE Rps ALTER COLUMN LatestEventlogTimeStamp TO GoneStamp")});
        // The row is there and held 12, so this 0 is the answer to a failed read. It differs from
        // the -1 of a missing row.
        EXPECT_EQ(queuer.GetLatestEventLogNumber(105), 0);
        EXPECT_EQ(queuer.GetLatestDataLogNumber(105), 34);
        // The text is given a value first to show that a failing getter empties the caller's
        // string and does not leave the old content in it.
        QString version = QStringLiteral("left");
        queuer.GetLastRegisteredAppVersion(105, version);
        EXPECT_EQ(version, QString());
        EXPECT_EQ(queuer.GetLatestDataLogNumber(105), 34);
        EXPECT_DOUBLE_EQ(queuer.GetLatestEventLogTimeStamp(105), 0.0);
        EXPECT_TRUE(GetDBAccess().IsConnected());
    }
}

TEST_F(RpsTableTest, WithDataLoggingOffTheOperationsDoNothingAndTheGettersGiveZeroOrEmptyText)
{
    // The facade in use is freed before the setting changes, and the reference is fetched
    // afterwards. One fetched earlier would refer to the freed object.
    FreeDBQueuer();
    Configure(false);
    TDBQueuer& queuer = GetDBQueuer();
    queuer.CheckRpsList();
    // With logging off the answer is 0 and not the -1 of a missing row, although device 105 does
    // have a row.
    EXPECT_EQ(queuer.GetLatestEventLogNumber(105), 0);
    EXPECT_EQ(queuer.GetLatestDataLogNumber(105), 0);
    EXPECT_DOUBLE_EQ(queuer.GetLatestEventLogTimeStamp(105), 0.0);
    QString serial = QStringLiteral("x");
    queuer.GetLastRegisteredSerialNumber(105, serial);
    EXPECT_EQ(serial, QString());
    // These two setters answer 0 when logging is off, both in the synchronous and in the queued
    // form. The operations in the loop below answer -1 instead.
    EXPECT_EQ(queuer.SetLatestEventLogNumber(105, 1, false), 0);
    EXPECT_EQ(queuer.SetLatestDataLogNumber(105, 1, true), 0);
    for (int handle :
         {queuer.AddRps(200, {}, {}), queuer.AddMorra(201, {}, {}), queuer.AddPontal(202, {}, {}), queuer.DeleteRps(105),
          queuer.DeletePontal(106), queuer.SetRpsName(105, {}), queuer.SetLastRegisteredSerialNumber(105, {}),
          queuer.SetEventLogNote(1, {}), queuer.SetRpsNote(105, {}),
          queuer.AddLocalDataLogRecord(105, SomeValues(), Jan10()),
          queuer.AddRemoteDataLogRecord(105, SomeValues(), true, 3, Jan10())})
        EXPECT_EQ(handle, -1);
    EXPECT_EQ(queuer.GetWriterQueueCount(), 0);
    EXPECT_EQ(GetDBAccess().GetQueueCount(), 0);
    // Both rows are as they were at the start: 105 was neither deleted nor renamed, 106 was not
    // deleted, and 200 to 202 were not added.
    EXPECT_EQ(RpsRows(), (QStringList{"105|one-o-five|null", "106|one-o-six|null"}));
}

TEST_F(RpsTableTest, NotesAreStoredOnEveryEventOfTheirNoteIdOnTheRecordAndOnTheDeviceAndABlankOneClearsThem)
{
    // Two events of device 105 share note id 7 and differ in day and type. The event with id 8 is
    // the control, whose note must stay NULL throughout.
    RunStatements(FPath, {QStringLiteral("INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, GroupId) "
                                         "VALUES (105, '2026-01-10', 13, 7, 0)"),
                          QStringLiteral("INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, GroupId) "
                                         "VALUES (105, '2026-01-11', 14, 7, 0)"),
                          QStringLiteral("INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, GroupId) "
                                         "VALUES (106, '2026-01-11', 13, 8, 0)"),
                          QStringLiteral("INSERT INTO DataLog (RpsID, theTimeStamp) VALUES (105, '2026-01-10')")});
    // The insert gives no DataID, so the number that the database assigned is read back for use
    // with the setter and in the expected rows.
    const int dataId = Rows(QStringLiteral("SELECT DataID FROM DataLog")).value(0).toInt();
    TDBQueuer& queuer = GetDBQueuer();
    // UNION ALL keeps equal rows. A plain UNION would merge the two "event|7|door left open" rows
    // into one and hide whether both events got the note.
    const auto notes = [&] {
        return Rows(QStringLiteral("SELECT 'event', NoteID, Note FROM EventLog UNION ALL SELECT 'data', DataID, Note "
                                   "FROM DataLog UNION ALL SELECT 'rps', RpsID, Note FROM Rps WHERE RpsID = 106"));
    };
    queuer.SetEventLogNote(7, QStringLiteral("door left open"));
    queuer.SetDataLogNote(dataId, QStringLiteral(" fan noisy "));
    queuer.SetRpsNote(106, QStringLiteral("key at reception"));
    WaitForWriter();
    const QString data = QStringLiteral("data|%1|").arg(dataId);
    EXPECT_EQ(notes(), (QStringList{"event|7|door left open", "event|7|door left open", "event|8|null",
                                    data + "fan noisy", "rps|106|key at reception"}));
    // The angle brackets make the outer blanks visible, which the rows above do not show. The note
    // is stored as typed, with its blanks.
    EXPECT_EQ(Rows(QStringLiteral("SELECT '<' || CAST(Note AS VARCHAR(20)) || '>' FROM DataLog")),
              QStringList{"< fan noisy >"});

    // Two blanks, a null string and a tab with a blank all have to end as NULL in the column, not
    // as an empty or blank text.
    queuer.SetEventLogNote(7, QStringLiteral("  "));
    queuer.SetDataLogNote(dataId, QString());
    queuer.SetRpsNote(106, QStringLiteral("\t "));
    WaitForWriter();
    EXPECT_EQ(notes(), (QStringList{"event|7|null", "event|7|null", "event|8|null", data + "null", "rps|106|null"}));
    EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 0);
}

// Uploaded records and log numbers queued together share one transaction (and one forced write); a writer that
// fails among them rolls the batch back and each record is written again alone, its latest number
// with it, so that no number is stored ahead of its record.
TEST_F(RpsTableTest, UploadedRecordsQueuedTogetherShareATransactionAndOneThatFailsLeavesTheOthersWritten)
{
    TDBQueuer& queuer = GetDBQueuer();
    std::vector<int> transactions;
    {
        // The writer is held until the promise is fulfilled, so that everything below is queued
        // before the first item runs. Otherwise it could take the records one by one, and there
        // would be no batch to look at.
        std::promise<void> release = HoldWriter();
        // This and its twin after the records each add the number of the transaction they run in.
        // If the two are equal, the work queued between them ran in that transaction too.
        queuer.QueueWriter(NoteTransaction(transactions));
        for (int number : {1, 2, 3})
            queuer.AddRemoteDataLogRecord(105, SomeValues(), true, number, Jan10() + number / 100.0);
        queuer.SetLatestEventLogNumber(105, 9, true);
        queuer.QueueWriter(NoteTransaction(transactions));
        release.set_value();
        WaitForWriter();
        // An assertion that ends the test, because the next line indexes both elements.
        ASSERT_EQ(transactions.size(), 2U);
        EXPECT_EQ(transactions[0], transactions[1]);
        EXPECT_EQ(queuer.GetLatestDataLogNumber(105), 3);
        EXPECT_EQ(queuer.GetLatestEventLogNumber(105), 9);
    }
    {
        // The failing writer sits between records 4 and 5, so the rollback hits one record that
        // was already written and one that was still to come.
        std::promise<void> release = HoldWriter();
        queuer.AddRemoteDataLogRecord(105, SomeValues(), true, 4, Jan10() + 0.04);
        queuer.QueueWriter(FailingSharingWriter());
        queuer.AddRemoteDataLogRecord(105, SomeValues(), true, 5, Jan10() + 0.05);
        release.set_value();
        WaitForWriter();
    }
    // Record 4 appears once: its first insert went with the rollback and only the repeated one
    // stayed. Records 1 to 3 were committed with the earlier batch.
    EXPECT_EQ(Rows(QStringLiteral("SELECT RecordNumber FROM DataLog WHERE RpsID = 105 ORDER BY RecordNumber")),
              (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(queuer.GetLatestDataLogNumber(105), 5);
}

TEST_F(RpsTableTest, TheDataLogWriterSkipsGoneDevicesAndDuplicatesAdvancesTheLatestNumberAndStoresItsNote)
{
    TDBQueuer& queuer = GetDBQueuer();
    // Uploaded: twice within a day, once a day later; a device not listed; one without the latest flag.
    queuer.AddRemoteDataLogRecord(105, SomeValues(), true, 40, Jan10());
    // 0.9 of a day is 21 hours and 36 minutes, so the same record number for the same device
    // counts as a duplicate and is dropped. The next call is a full day after the first and is
    // stored, which gives two rows with number 40.
    queuer.AddRemoteDataLogRecord(105, SomeValues(), true, 40, Jan10() + 0.9);
    queuer.AddRemoteDataLogRecord(105, SomeValues(), true, 40, Jan10() + 1.0);
    // Device 999 is not in the list, so the writer drops the record without raising an error.
    queuer.AddRemoteDataLogRecord(999, SomeValues(), true, 41, Jan10());
    // The record is stored with its number 9, but the false flag keeps that number out of the
    // device's row, which still shows NULL at the end.
    queuer.AddRemoteDataLogRecord(106, SomeValues(), false, 9, Jan10());
    // The program's own samples: never duplicates, never a latest number.
    queuer.AddLocalDataLogRecord(106, SomeValues(), Jan10());
    queuer.AddLocalDataLogRecordIfEnabled(106, SomeValues(), Jan10());
    // The latest flag is true here, yet the record number of -1 must not become the device's
    // latest number.
    queuer.AddDataLogRecord(106, SomeValues(), true, -1, dsLocal, Jan10());
    // A note goes to the record just stored.
    auto noted = std::make_unique<TDataLogWriterQI>(105, false, -1, QStringLiteral("after the storm"), dsLocal,
                                                    SomeValues(), Jan10());
    queuer.QueueWriter(std::move(noted));
    // A note of blanks only is stored as NULL, as it is by the note setters.
    queuer.QueueWriter(std::make_unique<TDataLogWriterQI>(105, false, -1, QStringLiteral("  "), dsLocal, SomeValues(),
                                                          Jan10()));
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().LastErrorText(), QString());
    // Ten records were queued and eight rows remain: the duplicate and the one for device 999 are
    // missing. The second column is 2 for uploaded records and 1 for local ones.
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, DataSourceID, RecordNumber, Note FROM DataLog ORDER BY DataID")),
              (QStringList{"105|2|40|null", "105|2|40|null", "106|2|9|null", "106|1|-1|null", "106|1|-1|null",
                           "106|1|-1|null", "105|1|-1|after the storm", "105|1|-1|null"}));
    // The eight values are all different, so two swapped columns would show. As each record
    // carries the same values, it does not matter which row comes first.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ACVoltage, BusVoltage, LoadCurrent, BatteryCurrent, BatteryTemperature, "
                                  "CapacityRemaining, AhDischarged, AuxTemp FROM DataLog ROWS 1")),
              QStringList{"1|2|3|4|5|6|7|8"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, LatestDatalogNumber FROM Rps WHERE RpsID > 0 ORDER BY RpsID")),
              (QStringList{"105|40", "106|null"}));
    // Each local form was followed by the refresh of the device's data-log views.
    EXPECT_EQ(MainWindow->Count(WM_DATA_LOG_CHANGED), 2);

    // The loaded settings are dropped so that the new file counts. Data logging itself stays on
    // and only the local samples are switched off, so the call is refused with -1 and queues
    // nothing.
    ResetAppConfig();
    WriteConfig("[DataLog]\nDataLog File=" + FPath.toUtf8() + "\nDataLog Enabled=1\nLocal Datalogging=0\n");
    EXPECT_EQ(queuer.AddLocalDataLogRecordIfEnabled(106, SomeValues(), Jan10()), -1);
    EXPECT_EQ(queuer.GetWriterQueueCount(), 0);
}

TEST_F(RpsTableTest, DiscardingDropsUploadedRecordsAndKeepsTheProgramsOwnAndADeviceDeletedMeanwhileGetsNone)
{
    TDBQueuer& queuer = GetDBQueuer();
    // Holding the writer keeps all the items in the queue, so that the counts before and after the
    // discard are exact.
    std::promise<void> release = HoldWriter();
    queuer.AddRemoteDataLogRecord(105, SomeValues(), true, 50, Jan10());
    queuer.AddLocalDataLogRecord(105, SomeValues(), Jan10());
    queuer.AddLocalDataLogRecord(106, SomeValues(), Jan10());
    // One upload, two local records and one refresh token for each local record make five.
    EXPECT_EQ(queuer.GetWriterQueueCount(), 5);
    queuer.DiscardPendingLogItems();
    // The two local records stay; the upload and the refresh tokens go.
    EXPECT_EQ(queuer.GetWriterQueueCount(), 2);
    // Device 106 leaves the list while its record is already queued. The writer looks at the list
    // when it runs, so only the record of 105 reaches the table.
    GetRpsList().DeleteRps(106);
    release.set_value();
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, RecordNumber FROM DataLog")), QStringList{"105|-1"});
}

TEST_F(RpsTableTest, NewDevicesGetTheirRowsAndDeletedOnesTakeTheirLogsAndValueTableAlong)
{
    TDBQueuer& queuer = GetDBQueuer();
    EXPECT_GT(queuer.AddRps(200, QStringLiteral("Plain"), QStringLiteral("Map Level 1")), 0);
    EXPECT_GT(queuer.AddMorra(201, QStringLiteral("Batteries"), QStringLiteral("Map Level 1\\Hut")), 0);
    EXPECT_GT(queuer.AddPontal(202, QStringLiteral("Logger"), QStringLiteral("Map Level 1\\Hut")), 0);
    EXPECT_EQ(GetDBAccess().LastErrorText(), QString());
    // A row added by AddMorra starts with -2 as its latest event-log number, where the other two
    // kinds start with NULL.
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, Name, Location, LatestEventlogNumber FROM Rps WHERE RpsID >= 200 "
                                  "ORDER BY RpsID")),
              (QStringList{"200|Plain|Map Level 1|null", "201|Batteries|Map Level 1\\Hut|-2",
                           "202|Logger|Map Level 1\\Hut|null"}));
    // AddMorra also makes one row for each of the string numbers 1 to 4, here and in the life-time
    // table below, where the three values start at -1.
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsId, StringNumber FROM MorraLatestLogNumbers ORDER BY StringNumber")),
              (QStringList{"201|1", "201|2", "201|3", "201|4"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsId, StringNumber, EstimatedCap, PreciseCap, SOH FROM "
                                  "MorraLatestLifeTimeStamps ORDER BY StringNumber")),
              (QStringList{"201|1|-1|-1|-1", "201|2|-1|-1|-1", "201|3|-1|-1|-1", "201|4|-1|-1|-1"}));
    // The value table is named after the device id, 202 giving Pontal202, and the statements below
    // insert into it under that name.
    EXPECT_EQ(Rows(QStringLiteral("SELECT PontalID, ValueTableName FROM Pontals")), QStringList{"202|Pontal202"});
    // The trigger numbers the value table's rows.
    RunStatements(FPath, {QStringLiteral("INSERT INTO Pontal202 (theTIMESTAMP) VALUES ('2026-01-10')"),
                          QStringLiteral("INSERT INTO Pontal202 (theTIMESTAMP) VALUES ('2026-01-11')"),
                          QStringLiteral("INSERT INTO DataLog (RpsID, theTimeStamp) VALUES (200, '2026-01-10')"),
                          QStringLiteral("INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, NoteID, GroupId) "
                                         "VALUES (200, '2026-01-10', 13, 0, 0)")});
    const QStringList eventIds = Rows(QStringLiteral("SELECT EventID FROM Pontal202 ORDER BY theTIMESTAMP"));
    ASSERT_EQ(eventIds.size(), 2);
    // Only the step between the two numbers is checked, not where the numbering starts.
    EXPECT_EQ(eventIds[1].toInt(), eventIds[0].toInt() + 1);
    // The page asks for the rows after the newest it holds by the index of the EventIDs.
    EXPECT_EQ(Rows(QStringLiteral("SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s "
                                  "ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME WHERE i.RDB$RELATION_NAME = 'PONTAL202'")),
              QStringList{"EVENTID"});

    EXPECT_GT(queuer.DeleteRps(200), 0);
    EXPECT_GT(queuer.DeletePontal(202), 0);
    // The checks below wait for the writer to empty its queue, and the error text is read from the
    // threaded access because its work is not reported by the return values above.
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().LastErrorText(), QString());
    // Device 201 was not deleted and must keep its row, while 200 and 202 are gone.
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID FROM Rps WHERE RpsID >= 200")), QStringList{"201"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM DataLog")), QStringList{"0"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM EventLog")), QStringList{"0"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM Pontals")), QStringList{"0"});
    // The value table has to be dropped and not just emptied. The pattern asks for digits after
    // PONTAL, so the Pontals table itself does not match.
    EXPECT_EQ(PontalTables(), QStringList{});
}

}  // namespace
}  // namespace ovd::test
