// The event-log writers through the facade on an upgraded database: the event row and the detail row
// of each kind, the rules that keep events out, the latest number, alarm notes, the refresh messages
// and the tokens behind them, the discarding of log items and the synchronous sleep events.

#include "EventLogFixture.h"
#include "db/facade/FacadeEventLogs.h"

#include <future>

namespace ovd::test {
namespace {

// The columns stand in the order of TCase::EventRow, so a column added or moved here changes the
// expected row of each case in the table below. The select has no filter, which is why the loop
// empties the table before each case.
QString EventRowsSelect()
{
    return QStringLiteral("SELECT RpsID, UserID, EventTypeID, GroupId, RecordNumber FROM EventLog ORDER BY EventID");
}

// Runs one table of cases through the same steps: empty EventLog, queue one operation, wait for
// the writer, then compare the event row, the detail row found by its EventID, and the messages
// sent. A new kind of event needs only a new entry in the table.
TEST_F(EventLogTest, EachOperationWritesItsEventRowAndDetailRow)
{
    // 45 characters over the limit, so a description stored without cutting would not match; cut
    // is what must remain, exactly kEventDescriptionLength characters.
    const QString longText = QString(kEventDescriptionLength + 45, QLatin1Char('d'));
    const QString cut = QString(kEventDescriptionLength, QLatin1Char('d'));
    // 21 characters, of which the expected rows keep the first 15, "AVeryLongOperat".
    User.Name = QStringLiteral("AVeryLongOperatorName");
    // Queue returns the handle of the queued item. Some entries ignore the queuer they are given
    // and go through FacadeDeviceEventLog() instead, so both ways in meet the same checks. An
    // empty Detail marks a kind for which no detail row is looked up.
    struct TCase {
        const char* Name;
        std::function<int(TDBQueuer&)> Queue;
        QString EventRow;   // RpsID|UserID|EventTypeID|GroupId|RecordNumber
        QString Detail;     // a select of the detail row by :id, its expected row
        QString DetailRow;
    };
    // The lambdas capture longText by reference, so they must run inside this test. Where an
    // operation takes an urgency flag, the expected PriorityID follows from it: true is stored as
    // 3, false as 5. The order of the entries matters for the last check: those with a record
    // number are all for device 106 and carry 21, 22 and 23 in turn, while the entries for 105
    // pass -1. A new entry with a record number changes that result.
    const std::vector<TCase> cases = {
        {"system alarm", [&](TDBQueuer& q) { return q.LogSystemAlarm(105, 1, false, -1, nullptr, 4, longText, 3, 12, Jan10()); },
         "105|AVeryLongOperat|5|4|-1", "SELECT StateID, AlarmNumber, PriorityID, Description FROM SystemAlarm", "1|12|3|" + cut},
        {"device system alarm by urgency",
         [&](TDBQueuer& q) { return q.LogDeviceSystemAlarm(105, 2, nullptr, -1, QStringLiteral("Mains"), false, 7, Jan10()); },
         "105|AVeryLongOperat|5|0|-1", "SELECT StateID, AlarmNumber, PriorityID, Description FROM SystemAlarm", "2|7|5|Mains"},
        {"rectifier alarm",
         [&](TDBQueuer& q) { return q.LogRectifierAlarm(106, 1, false, -1, nullptr, longText, QStringLiteral("R3"), true, 2, Jan10()); },
         "106|AVeryLongOperat|6|0|-1", "SELECT StateID, AlarmNumber, PriorityID, ThePosition, Description FROM RectifierAlarm",
         "1|2|3|R3|" + cut},
        {"control function",
         [&](TDBQueuer& q) { return q.LogControlFunction(105, 3, false, -1, nullptr, longText, 1, Jan10()); },
         "105|AVeryLongOperat|9|0|-1", "SELECT StateID, InitiatedFromID, Description FROM ControlFunction", "3|1|" + cut},
        {"configuration change",
         [&](TDBQueuer& q) {
             // The new value is passed before the old one, while the select reads OldValue first,
             // so the expected row ends in "old|new". Swapped arguments would show here.
             return q.LogConfigChange(105, 3, false, -1, nullptr, 2, QStringLiteral("new"), QStringLiteral("old"),
                                      QStringLiteral("Float Voltage"), Jan10());
         },
         "105|AVeryLongOperat|10|2|-1", "SELECT InitiatedFromID, ConfigItem, OldValue, NewValue FROM ConfigChange",
         "3|Float Voltage|old|new"},
        {"clock set", [&](TDBQueuer& q) { return q.LogRealTimeClockSet(105, -1, Jan10()); }, "105|AVeryLongOperat|10|0|-1",
         "SELECT InitiatedFromID, ConfigItem, OldValue, NewValue FROM ConfigChange", "2|Real Time Clock Set||"},
        {"realtime change",
         [&](TDBQueuer& q) {
             // Here too the new value comes first: "b" is new and "a" is old, giving "Clock|a|b".
             return q.LogRealtimeChange(106, QStringLiteral("Clock"), false, -1, nullptr, 0, QStringLiteral("b"),
                                        QStringLiteral("a"), Jan10());
         },
         "106|AVeryLongOperat|20|0|-1", "SELECT RealtimeItem, OldValue, NewValue FROM RealtimeChange", "Clock|a|b"},
        {"logged channel change",
         [&](TDBQueuer& q) { return q.LogLoggedChannelChange(105, 9, -1, 106, 5, 2, 1, QStringLiteral("Door"), Jan10()); },
         "105|AVeryLongOperat|19|9|-1",
         "SELECT AlphaLabel, NewStateID, ChannelNumber, ChannelTypeID, SourceRpsId FROM LoggedChannelChange",
         "Door|1|2|5|106"},
        {"summary alarm", [&](TDBQueuer& q) { return q.LogSummaryAlarm(105, 2, false, -1, false, Jan10()); },
         "105|AVeryLongOperat|30|0|-1", "SELECT StateID, PriorityID FROM SummaryAlarm", "2|5"},
        {"rejected command", [&](TDBQueuer& q) { return q.LogRCPCommand(105, longText, -1, Jan10()); },
         "105|AVeryLongOperat|31|0|-1", "SELECT Description FROM RCPCommand", cut},
        {"string/bloc alarm",
         [&](TDBQueuer& q) { return q.LogStringBlocAlarm(106, 1, nullptr, 21, 4, 2, longText, true, 9, Jan10()); },
         "106|AVeryLongOperat|24|0|21",
         "SELECT StateID, AlarmNumber, PriorityID, String, Bloc, Description FROM MorraStringBlocAlarm",
         "1|9|3|2|4|" + cut},
        {"full discharge complete", [&](TDBQueuer& q) { return q.LogFullDischargeComplete(106, 3, 22, Jan10()); },
         "106|AVeryLongOperat|27|0|22", "SELECT String, Bloc FROM MorraSystemEvent", "3|0"},
        {"partial discharge complete", [&](TDBQueuer& q) { return q.LogPartialDischargeComplete(105, 1, -1, Jan10()); },
         "105|AVeryLongOperat|28|0|-1", "SELECT String, Bloc FROM MorraSystemEvent", "1|0"},
        {"discharge table initialised",
         [&](TDBQueuer& q) { return q.LogDischargeTableInitialised(106, 2, 23, 5, Jan10()); },
         "106|AVeryLongOperat|29|0|23", "SELECT String, Bloc FROM MorraSystemEvent", "2|5"},
        {"comms enabled through the framework's interface",
         [&](TDBQueuer&) { return FacadeDeviceEventLog().LogCommsEnabled(106); }, "106|AVeryLongOperat|13|0|-1", {}, {}},
        {"monitor reset through the framework's interface",
         [&](TDBQueuer&) { return FacadeDeviceEventLog().LogMonitorReset(105, nullptr, 1, -1, Jan10()); },
         "105|AVeryLongOperat|11|0|-1", {}, {}},
        {"control process at registration through the framework's interface",
         [&](TDBQueuer&) {
             // This call has no alarm argument and passes true where the direct call above passes
             // false. State 1 and initiator 0 must still reach the same columns, as "1|0|Manual
             // Equalise".
             return FacadeDeviceEventLog().LogControlFunction(105, 1, true, -1, QStringLiteral("Manual Equalise"), 0, Jan10());
         },
         "105|AVeryLongOperat|9|0|-1", "SELECT StateID, InitiatedFromID, Description FROM ControlFunction",
         "1|0|Manual Equalise"},
        {"comms suspended", [&](TDBQueuer& q) { return q.LogCommsSuspended(); }, "-1|AVeryLongOperat|15|0|-1", {}, {}},
        {"start-up has no user", [&](TDBQueuer& q) { return q.LogApplicationStartup(QStringLiteral("v1")); },
         "-1||1|0|-1", {}, {}},
    };
    TDBQueuer& queuer = GetDBQueuer();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // With the table empty, the one row found afterwards can only come from this case, and
        // comparing with a list of one also catches an event written twice.
        RunStatements(FPath, {QStringLiteral("DELETE FROM EventLog")});
        // A positive handle means the item was queued; the facade answers -1 when data logging is
        // off.
        EXPECT_GT(c.Queue(queuer), 0);
        // The row is written on the writer's thread, so reading before this wait could find the
        // table still empty.
        WaitForWriter();
        // Checked before the rows, so a failing statement is reported by its own text and not just
        // as a missing row.
        EXPECT_EQ(GetDBThreadedAccess().LastErrorText(), QString());
        EXPECT_EQ(Rows(EventRowsSelect()), QStringList{c.EventRow});
        if (!c.Detail.isEmpty()) {
            // The id is not known in advance, so it is read back from the single event row and
            // used to find the detail row that belongs to it.
            const QString id = Rows(QStringLiteral("SELECT EventID FROM EventLog")).value(0);
            EXPECT_EQ(Rows(c.Detail + QStringLiteral(" WHERE EventID = ") + id), QStringList{c.DetailRow});
        }
        // TakeMessages also empties the record, so the next case starts without this one's
        // message. Exactly one refresh is expected for one event.
        EXPECT_EQ(TakeMessages(), std::vector<unsigned>{WM_EVENT_LOG_CHANGED});
    }
    // Only the events with a record number advanced the device's latest number.
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, LatestEventlogNumber FROM Rps WHERE RpsID > 0 ORDER BY RpsID")),
              (QStringList{"105|null", "106|23"}));
}

// Queues eight events and expects six rows: the one for the unknown device 999 and the repeated
// upload are left out. The rows are then compared with the latest number kept in Rps, which
// follows rules of its own.
TEST_F(EventLogTest, DeletedDevicesDuplicatesNotesAndTheLatestNumberDecideWhatIsWritten)
{
    TDBQueuer& queuer = GetDBQueuer();
    // A device no longer in the list: nothing written, the views still told.
    queuer.LogMonitorReset(999, nullptr, false, -1, Jan10());
    // Uploaded twice within a day, then once more a day later.
    queuer.LogDatabaseUpdated(105, 40, Jan10());
    // Times count in days, so this upload is 0.9 of a day after the stored one with the same
    // device and number, and is left out.
    queuer.LogDatabaseUpdated(105, 40, Jan10() + 0.9);
    // Exactly one day after the first upload is already far enough to be written. It is only 0.1
    // of a day after the one left out, so the distance is measured from the stored row and not
    // from the last attempt.
    queuer.LogDatabaseUpdated(105, 40, Jan10() + 1.0);
    // Latest asked for without a record number, and a clearing that never advances it.
    queuer.LogMorraSystemRestart(106, -1, Jan10());
    // The number 77 appears in the event row, yet the latest number of 106 must stay null.
    queuer.LogLogsCleared(106, nullptr, 77, Jan10());
    // Notes: a blank one is not stored, a real one is stored as given.
    queuer.LogUserLogon(QStringLiteral("   "));
    queuer.LogUserLogoff(QStringLiteral(" bye "));
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().LastErrorText(), QString());
    // Eight calls, eight messages: the two events that leave no row still tell the views.
    EXPECT_EQ(MainWindow->Count(WM_EVENT_LOG_CHANGED), 8);

    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, EventTypeID, RecordNumber, Note FROM EventLog ORDER BY EventID")),
              (QStringList{"105|32|40|null", "105|32|40|null", "106|22|-1|null", "106|33|77|null", "-1|3|-1|null",
                           "-1|4|-1|bye"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Note FROM EventLog WHERE EventTypeID = 4")).value(0), QStringLiteral("bye"));
    // The latest number of 105 is its last upload's; 106 never advanced.
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, LatestEventlogNumber, LatestEventlogTimeStamp FROM Rps ORDER BY RpsID")),
              (QStringList{"-1|null|null", "105|40|" + DateTimeToQDateTime(Jan10() + 1.0).toString(Qt::ISODate), "106|null|null"}));
}

// Shows that the device is looked up again when the event is written, not only when it is queued:
// 106 is still in the list at the moment its event goes into the queue.
TEST_F(EventLogTest, ADeviceDeletedWhileItsEventWaitsInTheQueueGetsNoRow)
{
    TDBQueuer& queuer = GetDBQueuer();
    // The writer stands still until the promise is fulfilled. Without this it could write the
    // event of 106 before the device is deleted, and the outcome would depend on timing.
    std::promise<void> release = HoldWriter();
    queuer.LogCommsEnabled(106);
    queuer.LogCommsEnabled(105);
    GetRpsList().DeleteRps(106);
    release.set_value();
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, EventTypeID FROM EventLog")), QStringList{"105|13"});
    // The event that was dropped still sends its refresh, so two messages come for one row.
    EXPECT_EQ(TakeMessages(), (std::vector<unsigned>{WM_EVENT_LOG_CHANGED, WM_EVENT_LOG_CHANGED}));
}

// Follows the note id both ways: from the first written event back to the alarm, and from the
// alarm into its later events. The second half checks that the id is handed back only to an alarm
// still in the list.
TEST_F(EventLogTest, TheEventsOfOneAlarmShareTheNoteIdItsFirstEventGot)
{
    TDBQueuer& queuer = GetDBQueuer();
    TFakeEventAlarm alarm(1);
    alarm.FNote = QStringLiteral("fan noisy");
    // The alarm must be listed before its event completes, since an alarm not in the list is not
    // given the id.
    Alarms.Add(alarm);
    queuer.LogSystemAlarm(105, kEventStateActive, false, -1, &alarm, 0, QStringLiteral("Fan"), 3, 5, Jan10());
    // Waiting here gives the alarm its id before the second event is queued. The next test covers
    // events queued without that wait.
    WaitForWriter();
    ASSERT_GT(alarm.NoteId(), 0);
    queuer.LogSystemAlarm(105, kEventStateInactive, false, -1, &alarm, 0, QStringLiteral("Fan"), 3, 5, Jan10() + 0.1);

    // Removed from the list before its first event completes: the new id goes nowhere, also not to a
    // new alarm at the same address.
    auto gone = std::make_unique<TFakeEventAlarm>(2);
    Alarms.Add(*gone);
    queuer.LogSystemAlarm(106, kEventStateActive, false, -1, gone.get(), 0, QStringLiteral("Door"), 5, 6, Jan10());
    Alarms.Listed.erase(2);
    // The event was queued with a raw pointer to this alarm, which dangles from here on. The
    // writer is not held, but its callbacks reach the main thread only once WaitForWriter lets
    // events run, so the alarm is gone before the id comes back.
    gone.reset();
    // Allocated right after the old alarm was freed, so it may get the same address, though
    // nothing guarantees it. Its key is 3 and not 2, so a match by address alone would give it a
    // note that is not its own.
    auto successor = std::make_unique<TFakeEventAlarm>(3);
    Alarms.Add(*successor);
    WaitForWriter();
    // Still -1, the value of an alarm that has been given no note.
    EXPECT_EQ(successor->NoteId(), -1);

    const QStringList rows = Rows(QStringLiteral("SELECT RpsID, NoteID, Note FROM EventLog ORDER BY EventID"));
    ASSERT_EQ(rows.size(), 3);
    const QString note = QString::number(alarm.NoteId());
    EXPECT_EQ(rows[0], "105|" + note + "|fan noisy");
    EXPECT_EQ(rows[1], "105|" + note + "|fan noisy");
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("106|"))) << rows[2].toStdString();
    // Field 1 of "RpsID|NoteID|Note" is the note id; another alarm's event must not share the
    // first alarm's note.
    EXPECT_NE(rows[2].section(QLatin1Char('|'), 1, 1), note);
}

// Raised and cleared before its first event is written (the writer busy, or the database away): the
// waiting events take the note the first one makes, and so does the alarm.
TEST_F(EventLogTest, EventsOfOneAlarmQueuedBeforeItsFirstIsWrittenShareItsNote)
{
    TDBQueuer& queuer = GetDBQueuer();
    TFakeEventAlarm alarm(7);
    Alarms.Add(alarm);
    // Holding the writer keeps the alarm without an id while all three events are queued, so none
    // of them can take the id from the alarm at that time.
    std::promise<void> release = HoldWriter();
    // Dividing by 10.0 and not by 10 keeps the fraction, so the states get different times within
    // the day.
    for (std::uint8_t state : {kEventStateActive, kEventStateInactive, kEventStateAcknowledged})
        queuer.LogSystemAlarm(105, state, false, -1, &alarm, 0, QStringLiteral("Fan"), 3, 5, Jan10() + state / 10.0);
    release.set_value();
    WaitForWriter();
    ASSERT_GT(alarm.NoteId(), 0);
    const QString note = QString::number(alarm.NoteId());
    EXPECT_EQ(Rows(QStringLiteral("SELECT NoteID FROM EventLog ORDER BY EventID")), (QStringList{note, note, note}));
}

// An event whose detail row cannot be written, among others in one transaction.
class TFailingEventQI : public TEventLogWriterQI {
public:
    // Device 105 and type 5 are the same as those of the alarm events in the test below, so a row
    // left behind by this item would show there as a fourth "105|5".
    TFailingEventQI() : TEventLogWriterQI(105, 5, Jan10(), QStringLiteral("Test")) {}

protected:
    void WriteDetails(TIBSQL& sql) override
    {
        // The table does not exist, so the statement fails after the item has joined the batch's
        // transaction.
        sql.SetSQL(QStringLiteral("INSERT INTO NoSuchTable (A) VALUES (1)"));
        sql.ExecQuery();
    }
};

// Events queued together share a transaction; one that fails rolls the batch back and the others are
// written again alone, also the program's own that ran before the failure. The alarm's events still
// share one note, and the alarm is handed its id.
TEST_F(EventLogTest, AnAlarmsEventsInABatchThatFailsStillShareTheNoteTheAlarmIsGiven)
{
    TDBQueuer& queuer = GetDBQueuer();
    TFakeEventAlarm alarm(8);
    Alarms.Add(alarm);
    // The five items must wait together to be taken as one batch; with the writer free, the first
    // could be committed before the failing one arrives.
    std::promise<void> release = HoldWriter();
    queuer.LogSystemAlarm(105, kEventStateActive, false, -1, &alarm, 0, QStringLiteral("Fan"), 3, 5, Jan10());
    queuer.LogUserLogon(QString());
    queuer.LogSystemAlarm(105, kEventStateInactive, false, -1, &alarm, 0, QStringLiteral("Fan"), 3, 5, Jan10() + 0.1);
    // Placed fourth on purpose: three items have run and are rolled back with it, and one is still
    // to come. Both sorts must end up written once, in the order they were queued.
    queuer.QueueWriter(std::make_unique<TFailingEventQI>());
    queuer.LogSystemAlarm(105, kEventStateAcknowledged, false, -1, &alarm, 0, QStringLiteral("Fan"), 3, 5, Jan10() + 0.2);
    release.set_value();
    WaitForWriter();
    // The failing event is not written; each of the others is, once.
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, EventTypeID FROM EventLog ORDER BY EventID")),
              (QStringList{"105|5", "-1|3", "105|5", "105|5"}));
    ASSERT_GT(alarm.NoteId(), 0);
    const QString note = QString::number(alarm.NoteId());
    // Comparing with the id the alarm holds shows that it belongs to the rows finally stored, and
    // not to a note that went with the rollback.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NoteID FROM EventLog WHERE RpsID = 105 ORDER BY EventID")),
              (QStringList{note, note, note}));
}

// Goes through four stages on one queuer: a failing writer followed by tokens, tokens between
// successful writers, a Pontal record with its refresh, and the same calls after shutdown has
// begun. TakeMessages between the stages keeps their messages apart.
TEST_F(EventLogTest, TokensPostBehindTheWritersLeaveTheFailureCountAloneAndNothingPostsOnceShuttingDown)
{
    TDBQueuer& queuer = GetDBQueuer();
    // A failed item counts once; the tokens do not reset it, a writer's success does.
    queuer.QueueWriter(std::make_unique<TTestWriter>([](TIBSQL& sql) {
        sql.SetSQL(QStringLiteral("SELECT nothing FROM NoSuchTable"));
        sql.ExecQuery();
    }));
    queuer.SendEventUpdates();
    queuer.RefreshDataLogForms(106);
    WaitForWriter();
    // Both tokens ran after the failure and the count is still 1, so a token counts neither as a
    // success nor as a failure.
    EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 1);
    EXPECT_EQ(TakeMessages(), (std::vector<unsigned>{WM_EVENT_UPDATES_SENT, WM_DATA_LOG_CHANGED}));

    queuer.LogCommsEnabled(105);
    queuer.SendEventUpdates();
    queuer.LogCommsDisabled(105);
    queuer.RefreshDataLogForms(105);
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 0);
    // The messages come in the order of the calls, so a token's message follows that of the writer
    // queued before it and precedes that of the one queued after.
    EXPECT_EQ(TakeMessages(), (std::vector<unsigned>{WM_EVENT_LOG_CHANGED, WM_EVENT_UPDATES_SENT,
                                                     WM_EVENT_LOG_CHANGED, WM_DATA_LOG_CHANGED}));

    // The Pontal row is followed by the refresh of that Pontal's data-log views.
    RunStatements(FPath, {QStringLiteral("CREATE TABLE Pontal300 (EventID INTEGER, theTIMESTAMP TIMESTAMP, R1 FLOAT)")});
    std::vector<TPontalDataWrittenField> fields(1);
    fields[0].ColumnName = QStringLiteral("R1");
    fields[0].ChannelType = 1;
    fields[0].FloatValue = 1.5;
    queuer.AddPontalDataRecord(300, fields, Jan10());
    // The messages were taken above, so the first one to arrive now belongs to this record.
    ASSERT_TRUE(WaitFor([&] { return !MainWindow->Received.empty(); }));
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 0);
    EXPECT_EQ(Rows(QStringLiteral("SELECT R1 FROM Pontal300")), QStringList{"1.5"});
    EXPECT_EQ(TakeMessages(), std::vector<unsigned>{WM_DATA_LOG_CHANGED});

    // From here on the events must still be written, but no message may be sent for them or for
    // the tokens.
    SetDatabaseShuttingDown(true);
    queuer.LogApplicationShutdown(QStringLiteral("closing"));
    queuer.SendEventUpdates();
    queuer.RefreshDataLogForms(105);
    queuer.LogSleepState(true);
    WaitForWriter();
    EXPECT_EQ(TakeMessages(), std::vector<unsigned>{});
    // Type 34 is the sleep event and type 2 the shutdown; both rows are present although nothing
    // was posted.
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM EventLog WHERE EventTypeID IN (2, 34)")), QStringList{"2"});
}

// Puts own events, an uploaded event and tokens in the queue in mixed order, so that discarding
// has to pick items out from between others and leave the order of the rest unchanged.
TEST_F(EventLogTest, DiscardingDropsTokensAndUploadedEventsAndKeepsTheProgramsOwn)
{
    TDBQueuer& queuer = GetDBQueuer();
    // Without the hold the writer could take items before the counts are read.
    std::promise<void> release = HoldWriter();
    queuer.LogCommsEnabled(105);
    queuer.LogDatabaseUpdated(105, 12, Jan10());
    queuer.SendEventUpdates();
    queuer.RefreshDataLogForms(105);
    queuer.LogMonitorReset(106, nullptr, false, -1, Jan10());
    // The five are the calls just made; the item that holds the writer is already running and is
    // not counted.
    EXPECT_EQ(queuer.GetWriterQueueCount(), 5);
    queuer.DiscardPendingLogItems();
    // Gone are the uploaded event and the two tokens; the comms event of 105 and the reset of 106
    // stay.
    EXPECT_EQ(queuer.GetWriterQueueCount(), 2);
    release.set_value();
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, EventTypeID FROM EventLog ORDER BY EventID")),
              (QStringList{"105|13", "106|11"}));
    // Discarded items send nothing, unlike an event dropped when it is written, so two messages
    // remain.
    EXPECT_EQ(TakeMessages(), (std::vector<unsigned>{WM_EVENT_LOG_CHANGED, WM_EVENT_LOG_CHANGED}));
}

// There is deliberately no WaitForWriter here: the rows must be readable as soon as the calls
// return, which an event on the queue could not promise.
TEST_F(EventLogTest, SleepAndWakeUpAreWrittenAtOnceOnTheSynchronousExecutor)
{
    TDBQueuer& queuer = GetDBQueuer();
    EXPECT_GT(queuer.LogSleepState(true), 0);
    EXPECT_GT(queuer.LogSleepState(false), 0);
    // Written before anything else ran.
    EXPECT_EQ(Rows(QStringLiteral("SELECT RpsID, UserID, EventTypeID FROM EventLog ORDER BY EventID")),
              (QStringList{"-1|Operator|34", "-1|Operator|35"}));
    // The rows are written at once but the refreshes are posted, so they have to be delivered
    // before they can be counted.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(TakeMessages(), (std::vector<unsigned>{WM_EVENT_LOG_CHANGED, WM_EVENT_LOG_CHANGED}));
}

// Covers the different ways in: queued events, the synchronous sleep event, the tokens and the
// framework's interface. Each must answer -1, where a queued item gives a positive handle.
TEST_F(EventLogTest, WithDataLoggingOffNoEventOperationQueuesAnything)
{
    // A facade keeps the configuration it was made with, so the old one has to go before logging
    // is switched off; the next GetDBQueuer then makes one that reads the new setting.
    FreeDBQueuer();
    Configure(false);
    TDBQueuer& queuer = GetDBQueuer();
    TFakeEventAlarm alarm(1);
    const std::vector<int> handles = {
        queuer.LogApplicationStartup(QString()), queuer.LogUserLogoff(QString()), queuer.LogCommsEnabled(105),
        queuer.LogSystemAlarm(105, 1, false, -1, &alarm, 0, QString(), 3, 1, Jan10()),
        queuer.LogRCPCommand(105, QString(), 3, Jan10()), queuer.LogSleepState(true), queuer.SendEventUpdates(),
        queuer.RefreshDataLogForms(105), FacadeDeviceEventLog().LogCommsDisabled(105),
        queuer.LogDischargeTableInitialised(105, 1, 4, 2, Jan10())};
    for (int handle : handles)
        EXPECT_EQ(handle, -1);
}

// The benchmarks measure the database as the installation makes it, every commit waiting for the
// disk; the cases keep the template's forced writes off.
class InstalledEventLogDatabase : public EventLogTest {
protected:
    // Set in the constructor because GoogleTest runs it before SetUp, so the flag already holds
    // when the fixture prepares the test.
    InstalledEventLogDatabase() { ForcedWrites = true; }
};

// Guards the premise of the benchmarks: if the setting were lost on the way, they would still run
// but measure commits that do not wait for the disk.
TEST_F(InstalledEventLogDatabase, WaitsForTheDiskAtEveryCommit)
{
    // Asks Firebird's monitoring table for the state of the open database, where 1 means forced
    // writes are on, and so does not rely on the fixture's own flag.
    EXPECT_EQ(Rows(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")), QStringList{QStringLiteral("1")});
}

}  // namespace
}  // namespace ovd::test
