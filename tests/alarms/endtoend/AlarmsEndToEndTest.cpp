// The alarms on an upgraded copy of the installed database: the event rows of each alarm class
// through the facade, and a Mini test model polled against the device simulator whose test alarm
// element owns the device's alarm list and communications-lost alarm, with the real global list.

#include "alarms/endtoend/AlarmsEndToEndFixture.h"

#include "alarms/notify/LoopbackServers.h"
#include "alarms/notify/NotificationKinds.h"
#include "alarms/notify/SnmpManagers.h"
#include "alarms/notify/SnmpTrapd.h"
#include "alarms/notify/TrapSender.h"
#include "comms/AtModemSim.h"
#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "core/FullDisk.h"
#include "core/VexUtils.h"
#include "db/ServerOutage.h"
#include "pager/PagerMessenger.h"
#include "TestPaths.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

namespace ovd::test {
namespace {

// Each alarm is driven by hand, without a device poll, in a different order of clearing and
// acknowledging, so that the state column tells the orders apart: 1 is the raising, 2 the
// clearing, 3 the acknowledgement. The queries below have no WHERE on the device, so the expected
// lists hold only while the copied database starts without alarm rows.
TEST_F(AlarmsEndToEnd, EachAlarmClassWritesItsRowsThroughTheFacade)
{
    TRps& rps = *GetRpsList().FindRps(105);
    // Severity, group and description are set before Activate because the activation row carries
    // them; a value set later would show up only in the rows of later steps. The alarm comes back
    // by reference so that a clearing can be chained to the raising.
    auto raise = [](TAlarm& alarm, int severity, int group) -> TAlarm& {
        alarm.SetSeverityValue(severity);
        alarm.SetGroupId(group);
        alarm.SetDescription(QStringLiteral("Fail"));
        alarm.Activate(true, -1, true);
        return alarm;
    };
    // A Minor alarm cleared without acknowledgement leaves the list at once and writes two rows,
    // 3|1|8|4 and 3|2|8|4: group, state, alarm number, priority.
    raise(*new TSystemAlarm(rps, 8), asMinor, 3).Deactivate(true, -1);
    // Acknowledged before it is cleared, this alarm gives states 1, 3, 2. Raising and clearing
    // write two rows, first group 0 with the input named in the text, then group 4 with the plain
    // description; the acknowledgement writes just the group 0 row, so five rows come from three
    // steps.
    TAlarm& input = raise(*new TDigitalInputAlarm(rps, 9, 2), asCritical, 4);
    input.Acknowledge();
    input.Deactivate(true, -1);
    TAlarm& rectifier = raise(*new TRectifierAlarm(rps, 10, 3, QStringLiteral("R3")), asUrgent, 0);
    rectifier.Acknowledge();
    rectifier.Deactivate(true, -1);
    // An Urgent alarm that is cleared but not acknowledged would stay listed, hence the call that
    // removes it as well. It still leaves the usual pair of rows, states 1 and 2, with no
    // acknowledgement row between them.
    raise(*new TStringAlarm(rps, 11, 2), asUrgent, 0).DeactivateAndRemove(true, -1);
    TAlarm& bloc = raise(*new TBlocAlarm(rps, 12, 2, 14), asNonUrgent, 0);
    bloc.Acknowledge();
    // Four of the five alarms are gone by now; the bloc alarm is acknowledged but still active,
    // and that keeps it listed.
    EXPECT_EQ(GetGlobalAlarmList().GetCount(), 1);
    // Rows are written by the writer behind the queue, not by the calls above. Reading the tables
    // or the error count before it has finished could find too little.
    WaitForWriter();
    EXPECT_EQ(GetDBThreadedAccess().ErrorCount(), 0) << GetDBThreadedAccess().LastErrorText().toStdString();

    // Activation, clearing; a digital input writes its full text without a group, then the device's row.
    EXPECT_EQ(Rows(QStringLiteral("SELECT e.GroupId, s.StateID, s.AlarmNumber, s.PriorityID, s.Description "
                                  "FROM EventLog e JOIN SystemAlarm s ON s.EventID = e.EventID ORDER BY e.EventID")),
              (QStringList{"3|1|8|4|Fail", "3|2|8|4|Fail", "0|1|9|1|Fail Digitial Input 2", "4|1|9|1|Fail",
                           "0|3|9|1|Fail Digitial Input 2", "0|2|9|1|Fail Digitial Input 2", "4|2|9|1|Fail"}));
    // The position column holds the text given to the constructor, R3, and not the rectifier
    // number 3. Group 0 adds no second row here.
    EXPECT_EQ(Rows(QStringLiteral("SELECT s.StateID, s.AlarmNumber, s.PriorityID, s.ThePosition, s.Description "
                                  "FROM EventLog e JOIN RectifierAlarm s ON s.EventID = e.EventID ORDER BY e.EventID")),
              (QStringList{"1|10|3|R3|Fail", "3|10|3|R3|Fail", "2|10|3|R3|Fail"}));
    // String and bloc alarms share one table: a string alarm stores 0 as its bloc, as in
    // 1|11|3|2|0, while the bloc alarm stores both of its numbers, as in 1|12|5|2|14.
    EXPECT_EQ(Rows(QStringLiteral("SELECT s.StateID, s.AlarmNumber, s.PriorityID, s.String, s.Bloc "
                                  "FROM EventLog e JOIN MorraStringBlocAlarm s ON s.EventID = e.EventID ORDER BY e.EventID")),
              (QStringList{"1|11|3|2|0", "2|11|3|2|0", "1|12|5|2|14", "3|12|5|2|14"}));
    // The device has no alarm list yet to free it.
    bloc.Deactivate(false, -1);
}

// Follows one Critical alarm from the device's item to the database in the order raised, cleared,
// acknowledged, and checks at each step the device's list, the global list, the tree node and the
// rows.
TEST_F(AlarmsEndToEnd, ACriticalAlarmItemIsListedClearedAndAcknowledgedWithRowsSharingOneNote)
{
    StartDevice();
    ASSERT_EQ(Alarms().GetCount(), 0);
    // StartDevice may already have updated the node, so later checks count from this value: one
    // update each for the raising, the clearing and the acknowledgement.
    const int updates = Node->Updates;

    Device->SetData(kMiniLoadId, Word(kLoadAlarmLevel));
    // Emptied just before the poll, so that the notifier's lines checked below can come only from
    // this raising.
    Parties.Log.clear();
    Rps->PollAlarmsNow();
    // PollAlarmsNow only starts the session. The wait needs both an idle line and the alarm in the
    // list, as idleness by itself does not show that the new value was read.
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms().FindSystemAlarm(kLoadAlarmId) != nullptr; })) << Trail();
    TSystemAlarm* alarm = Alarms().FindSystemAlarm(kLoadAlarmId);
    EXPECT_TRUE(alarm->IsCritical());
    EXPECT_TRUE(GetGlobalAlarmList().Contains(*alarm));
    EXPECT_EQ(GetGlobalAlarmList().GetUnacknowledgedCount(), 1);
    EXPECT_EQ(Node->Updates, updates + 1);
    EXPECT_EQ(Node->AlarmState, 6);
    EXPECT_EQ(Parties.Of("notifier"), (QStringList{"notifier begin", "notifier activated Load High", "notifier end"}));
    WaitForWriter();
    // The note id is read after the writer is done, because the raising's write creates the note;
    // the clearing and acknowledgement rows refer to the same one.
    ASSERT_GT(alarm->NoteId(), 0);

    // Cleared unacknowledged, a Critical alarm stays listed.
    Device->SetData(kMiniLoadId, Word(16));
    Rps->PollAlarmsNow();
    // The pointer taken at the raising may still be used here because an unacknowledged Critical
    // alarm is not removed when it clears. The node is updated once more, yet its image stays 6
    // until the acknowledgement.
    ASSERT_TRUE(WaitForIdleAnd([&] { return !alarm->IsActive(); })) << Trail();
    EXPECT_EQ(Alarms().FindSystemAlarm(kLoadAlarmId), alarm);
    EXPECT_EQ(Node->Updates, updates + 2);
    EXPECT_EQ(Node->AlarmState, 6);
    WaitForWriter();

    {
        // The inner block ends the batch before the checks that follow. The acknowledgement takes
        // the cleared alarm off the list, so the pointer is not used after this block.
        TAlarmUpdateBatch batch;
        alarm->Acknowledge();
    }
    EXPECT_EQ(Alarms().GetCount(), 0);
    EXPECT_EQ(Node->Updates, updates + 3);
    EXPECT_EQ(Node->AlarmState, 0);
    WaitForWriter();
    const QStringList rows = SystemAlarmRows();
    ASSERT_EQ(rows.size(), 3) << rows.join('\n').toStdString();
    // The columns are state, priority, alarm number and note, separated by spaces, so section 3 is
    // the note. Building all three expected rows from the first row's note proves that they share
    // it without knowing its number.
    const QString note = rows[0].section(' ', 3);
    EXPECT_EQ(rows, (QStringList{"1 1 1 " + note, "2 1 1 " + note, "3 1 1 " + note}));
}

// The alarm element decides how far each alarm-state session goes. Without alarms the first state
// (the enabling's) and a later one over an unchanged configuration read no more than the alarm
// state; a configuration CRC changed at the device brings exactly one full data poll. The line
// stays open between sessions; each later session starts with the identity check.
TEST_F(AlarmsEndToEnd, AnAlarmStateWithoutAlarmsReadsNoMoreAndAChangedCrcBringsOneDataPoll)
{
    // Builds the lines the simulator logs for a sequence of item reads, in order, so that whole
    // sessions can be compared and not just the presence of a read.
    auto read = [](std::initializer_list<int> ids) {
        QStringList reads;
        for (int id : ids)
            reads << QStringLiteral("Read %1").arg(id);
        return reads;
    };
    const QStringList identity = read({kMiniSerialId, kMiniProtocolVersionId});
    // Four reads make up a quiet session: serial, protocol version, CRC, load. The load item comes
    // last, which is why the polling helper below waits for it.
    const QStringList alarmPoll = identity + read({kMiniCrcId, kMiniLoadId});
    StartDevice();
    // The enabling's session, then the first data poll's.
    EXPECT_EQ(Reads(Device->Log).mid(0, 5), read({kMiniSlaveTypeId, kMiniProtocolVersionId, kMiniSerialId, kMiniLoadId})
                                                + identity.mid(0, 1))
        << Trail();
    EXPECT_GE(Rps->GetAlarmDataAge(), 0);

    // The log is cleared first, so the load read waited for belongs to this poll. Waiting for idle
    // as well lets a data poll that follows the alarm state finish before the log is compared;
    // without it the extra reads could be cut off.
    auto pollAlarms = [&] {
        Device->Log.clear();
        Rps->PollAlarmsNow();
        EXPECT_TRUE(WaitForIdleAnd([&] { return Device->Log.contains(QStringLiteral("Read %1").arg(kMiniLoadId)); }))
            << Trail();
        return Reads(Device->Log);
    };
    EXPECT_EQ(pollAlarms(), alarmPoll) << Trail();

    // Configuration group 1, real-time groups 1 (which holds the alarm item too) and 2, once.
    Device->SetData(kMiniCrcId, Word(0x4321));
    // The load item appears twice in these seven reads, once as the alarm state and once as part
    // of real-time group 1.
    EXPECT_EQ(pollAlarms(), alarmPoll + read({kMiniVoltagesId, kMiniLoadId, kMiniOutputId})) << Trail();

    // The CRC is still the changed one, but the session before has taken it over, so this poll is
    // back to four reads. A device that kept comparing with the old CRC would fetch all its data
    // again here.
    EXPECT_EQ(pollAlarms(), alarmPoll) << Trail();
    EXPECT_EQ(Alarms().GetCount(), 0);
}

// The communications-lost alarm has number 0 in the device's own list. It is raised by a failed
// session and cleared by a good one, with no alarm item of the device involved.
TEST_F(AlarmsEndToEnd, ADroppedLineRaisesTheCommsLostAlarmAndTheNextGoodSessionClearsIt)
{
    StartDevice();
    const int updates = Node->Updates;
    // Armed before the poll starts, so that the poll's next request is the one that meets the
    // dropped line.
    Device->DropNextRequest();
    Rps->PollDataNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms().FindSystemAlarm(0) != nullptr; })) << Trail();
    TSystemAlarm* lost = Alarms().FindSystemAlarm(0);
    EXPECT_TRUE(lost->IsActive());
    EXPECT_TRUE(lost->GetDescription().startsWith("Remote Communications Lost - ")) << Trail();
    // The lost alarm is active and listed, yet HasActiveAlarms does not count it: the device
    // itself has reported nothing.
    EXPECT_FALSE(Alarms().HasActiveAlarms());
    EXPECT_EQ(Node->Updates, updates + 1);
    // The expected image is worked out from the alarm's own severity, so this check follows a
    // change of that severity; the rows below fix the priority at 3.
    EXPECT_EQ(Node->AlarmState, StateImageIndexOf(lost->Severity(), true, false, false));

    // The retry runs on the test's timers, so nothing happens until they are fired here. The
    // session that follows finds the line working again and clears the alarm.
    EXPECT_EQ(Timers.FireEach(kRetryMs), 3);
    ASSERT_TRUE(WaitForIdleAnd([&] { return !lost->IsActive(); })) << Trail();
    // Urgent, so it stays until acknowledged.
    EXPECT_EQ(Alarms().FindSystemAlarm(0), lost);
    EXPECT_EQ(Node->Updates, updates + 2);
    WaitForWriter();
    const QStringList rows = SystemAlarmRows();
    ASSERT_EQ(rows.size(), 2) << rows.join('\n').toStdString();
    // State, priority and alarm number are compared and the note is left open. The trailing space
    // ends the number, so an alarm whose number merely began with 0 would not match.
    EXPECT_TRUE(rows[0].startsWith("1 3 0 ")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("2 3 0 ")) << rows[1].toStdString();
}

// The facade on the loopback server, which goes away while the Mini is polled, its alarm comes and
// goes and is acknowledged, and operators log off and on, and comes back: every event reaches the
// database once, in the order it happened, with the user of its time, and the alarm's rows share
// the note its raising made. The server goes while a batch of those events is committing.
TEST_F(AlarmsEndToEnd, EventsOfAPolledDeviceAndLogOnsDuringAServerOutageAreWrittenOnceInOrder)
{
    if (!ServerUsable())
        GTEST_SKIP() << "no usable Firebird server on the loopback port";
    TServerOutage outage;
    ASSERT_GT(outage.Port(), 0);
    // The fixture's queuer and executors are still tied to the embedded copy. They are freed,
    // queuer first, so that the ones made further down open the database anew with the server
    // configuration.
    FreeDBQueuer();
    FreeDBExecutors();
    StartSimulator(GetAppConfig().GetDataPath());
    // This path goes straight to the server, while the configuration written below sends the
    // facade through the outage's port. The set-up and the final reading therefore do not depend
    // on whether the outage is up or down.
    const QString onServer = QString::fromLatin1(kServerHost) + QLatin1Char(':') + FPath;
    RunStatements(onServer, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Mini')").arg(Rps->RpsId)});
    ResetAppConfig();
    WriteConfig("[DataLog]\nDataLog File=" + FPath.toUtf8() + "\nDataLog Server=127.0.0.1/"
                + QByteArray::number(outage.Port()) + "\nDataLog Enabled=1\n");
    // Asked for only after the new configuration is written, since that is where it finds the
    // server and port.
    TDBQueuer& queuer = GetDBQueuer();
    ASSERT_TRUE(queuer.IsDatabaseReady()) << GetDBAccess().GetErrorText().toStdString();

    User.Name = QStringLiteral("Administrator");
    ASSERT_GT(queuer.LogUserLogon(QString()), 0);
    Node = std::make_unique<TAlarmStateNode>(*Rps);
    Rps->EnableComms();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();
    // The log-on and whatever the start of the device has queued are written before the gates are
    // set, so the batch that meets the outage holds only the events queued below.
    WaitForWriter();

    // The writer held, the alarm's raising and the change of operator queue behind it and then run
    // as one batch that stops before its commit at the test's gate: the server goes under that batch.
    TWriterGate held;
    TWriterGate committing;
    ASSERT_GT(queuer.QueueWriter(std::make_unique<TTestWriter>(held.Wait())), 0u);
    // Until the writer is known to stand at the first gate it could take the next events one by
    // one; held there, it leaves them to collect into one batch.
    ASSERT_TRUE(WaitFor([&] { return held.Reached(); }));
    Device->SetData(kMiniLoadId, Word(kLoadAlarmLevel));
    Rps->PollAlarmsNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms().FindSystemAlarm(kLoadAlarmId) != nullptr; })) << Trail();
    // The log-off is queued before the user's name changes, because each event takes the name in
    // force when it is made. Swapping the two would record the log-off under Night Shift.
    EXPECT_GT(queuer.LogUserLogoff(QString()), 0);
    User.Name = QStringLiteral("Night Shift");
    EXPECT_GT(queuer.LogUserLogon(QString()), 0);
    // Queued last and able to share a transaction, this writer joins the batch of the events
    // before it and halts it with their rows written but not committed.
    ASSERT_GT(queuer.QueueWriter(std::make_unique<TTestSharingWriter>(committing.Wait())), 0u);
    // A fatal assertion inside the helper returns only from the helper; the wrapper stops the test
    // too, which would otherwise go on without the outage it needs.
    ASSERT_NO_FATAL_FAILURE(CommitIntoOutage(held, committing, outage));
    ASSERT_TRUE(ReconnectTimer);
    // A reconnect tried while the server is still away must fail and leave the waiting events as
    // they are.
    ReconnectTimer->Fire();
    EXPECT_FALSE(queuer.IsDatabaseReady());
    Device->SetData(kMiniLoadId, Word(16));
    Rps->PollAlarmsNow();
    // Find returns the alarm throughout this wait because a Critical one stays listed until it is
    // acknowledged. Its clearing and acknowledgement are made without a database and have to be
    // kept in memory behind the interrupted batch.
    ASSERT_TRUE(WaitForIdleAnd([&] { return !Alarms().FindSystemAlarm(kLoadAlarmId)->IsActive(); })) << Trail();
    {
        TAlarmUpdateBatch batch;
        Alarms().FindSystemAlarm(kLoadAlarmId)->Acknowledge();
    }
    EXPECT_EQ(Alarms().GetCount(), 0);

    outage.SetDown(false);
    ReconnectTimer->Fire();
    ASSERT_TRUE(queuer.IsDatabaseReady()) << GetDBAccess().GetErrorText().toStdString();
    WaitForWriter();
    EXPECT_FALSE(queuer.KeepingLogItems());
    // The report of the lost connection is posted to the main window, so it is counted only after
    // the posted events are delivered. One is expected although a reconnect failed in between: it
    // is still the same outage.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(MainWindow->Count(WM_DB_CONNECTION_LOST), 1);
    FreeDBQueuer();
    FreeDBExecutors();

    TTestSession session(onServer);
    session.Transaction.StartTransaction();
    // Gives each row as its columns joined by bars. Null is spelled out, so it cannot be mistaken
    // for an empty text, and trimming drops the padding of fixed-width columns.
    auto rows = [&session](const char* select) {
        session.Sql.Close();
        session.Sql.SetSQL(QString::fromLatin1(select));
        session.Sql.ExecQuery();
        QStringList found;
        for (; !session.Sql.Eof(); session.Sql.Next()) {
            QStringList columns;
            for (int i = 0; i < session.Sql.FieldCount(); ++i)
                columns << (session.Sql.Fields(i).IsNull() ? QStringLiteral("null")
                                                           : session.Sql.Fields(i).AsString().trimmed());
            found << columns.join(QLatin1Char('|'));
        }
        return found;
    };
    const QString mini = QString::number(Rps->RpsId);
    // Six rows in the order of the events: log-on, raising, log-off, log-on, clearing,
    // acknowledgement. Device -1 marks the events without a device. A batch written twice after
    // the outage would add rows here, and a lost one would leave gaps.
    EXPECT_EQ(rows("SELECT RpsID, EventTypeID, UserID FROM EventLog ORDER BY EventID"),
              (QStringList{"-1|3|Administrator", mini + "|5|Administrator", "-1|4|Administrator",
                           "-1|3|Night Shift", mini + "|5|Night Shift", mini + "|5|Night Shift"}));
    const QStringList alarms = rows("SELECT s.StateID, s.AlarmNumber, e.NoteID FROM EventLog e "
                                    "JOIN SystemAlarm s ON s.EventID = e.EventID ORDER BY e.EventID");
    ASSERT_EQ(alarms.size(), 3);
    const QString note = alarms[0].section('|', 2);
    // Needed before the comparison below: three null notes would also be equal to each other and
    // would pass as shared.
    EXPECT_NE(note, QStringLiteral("null"));
    EXPECT_EQ(alarms, (QStringList{"1|1|" + note, "2|1|" + note, "3|1|" + note}));
}

// The same on a full disk under the embedded database: operators log on until the database has used
// its last free page, then the Mini's alarm comes and goes and they log off and on; a try that opens
// the database while the disk is still full changes nothing; once there is room every event is in
// the database once, in the order it happened.
TEST_F(AlarmsEndToEnd, EventsOfAPolledDeviceAndLogOnsOnAFullDiskAreWrittenOnceInOrder)
{
    // Room enough, once the filler goes, for everything that waited.
    TFullDisk disk(static_cast<int>(QFileInfo(FPath).size() / 1024) + 16 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    FreeDBQueuer();
    FreeDBExecutors();
    const QString onDisk = disk.Path(QStringLiteral("DataLogv5.FDB"));
    // The copy is made after the queuer and executors are freed, so nothing has the database open
    // while its file is read. From here on FPath names the copy, which the configuration and the
    // final queries use.
    ASSERT_TRUE(QFile::copy(FPath, onDisk));
    FPath = onDisk;
    StartSimulator(GetAppConfig().GetDataPath());
    RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Mini')").arg(Rps->RpsId)});
    Configure(true, FPath);
    TDBQueuer& queuer = GetDBQueuer();
    ASSERT_TRUE(queuer.IsDatabaseReady()) << GetDBAccess().GetErrorText().toStdString();
    // The device rows take their names now: a reopen on the full disk then has nothing to write.
    queuer.CheckRpsList();

    // Each event as its device, type, user and the start of its note.
    constexpr int kLogOn = 3, kLogOff = 4, kSystemAlarm = 5;
    QStringList expected;
    const QString mini = QString::number(Rps->RpsId);
    // Takes the user's name at the moment of the call, so it has to be called beside the event it
    // describes and before the name changes. The order of the calls is the order the stored rows
    // must have.
    auto expect = [&](const QString& device, int type, const QString& note = QStringLiteral("null")) {
        expected << QStringLiteral("%1|%2|%3|%4").arg(device).arg(type).arg(User.Name, note);
    };
    int logOns = 0;
    auto logOn = [&] {
        // The number is padded to five digits, giving for example log-on 00001, exactly the 12
        // characters that the final query cuts from the note. The 200 dots after it use up the
        // database's pages sooner.
        const QString number = QStringLiteral("log-on %1").arg(++logOns, 5, 10, QLatin1Char('0'));
        // A failed assertion leaves only this lambda, and before the event is added to the
        // expected list, so a log-on that was refused is not expected in the database.
        ASSERT_GT(queuer.LogUserLogon(number + QLatin1Char(' ') + QString(200, QLatin1Char('.'))), 0);
        expect(QStringLiteral("-1"), kLogOn, number);
    };
    User.Name = QStringLiteral("Administrator");
    logOn();
    Node = std::make_unique<TAlarmStateNode>(*Rps);
    Rps->EnableComms();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Rps->Registered; })) << Trail();
    WaitForWriter();

    ASSERT_TRUE(disk.Fill());
    // Filling the disk does not stop the writer at once, as the database can still use free pages
    // inside its file. Each try first looks whether events are being kept and only then adds up to
    // 100 log-ons, with fewer than 1000 waiting.
    ASSERT_TRUE(WaitFor([&] {
        if (queuer.KeepingLogItems())
            return true;
        // Fed as fast as the writer takes them: on a slow machine a flood would reach the queue's
        // bound before the disk is full.
        for (int i = 0; i < 100 && queuer.GetWriterQueueCount() < 1000; ++i)
            logOn();
        return false;
    })) << logOns << " log-ons";
    Device->SetData(kMiniLoadId, Word(kLoadAlarmLevel));
    Rps->PollAlarmsNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms().FindSystemAlarm(kLoadAlarmId) != nullptr; })) << Trail();
    expect(mini, kSystemAlarm);
    EXPECT_GT(queuer.LogUserLogoff(QString()), 0);
    expect(QStringLiteral("-1"), kLogOff);
    User.Name = QStringLiteral("Night Shift");
    logOn();

    // The database opens, and the writer meets the full disk again: the same outage, a longer wait.
    ASSERT_TRUE(ReconnectTimer);
    // Read before the timer fires, because the successful opening sets the delay aside until the
    // writer fails again. If the wait was 5 seconds, the next must be 10: an opening alone does
    // not count as the end of the outage.
    const int delay = queuer.ReconnectDelay();
    ReconnectTimer->Fire();
    EXPECT_TRUE(queuer.IsDatabaseReady());
    ASSERT_TRUE(WaitFor([&] { return queuer.ReconnectDelay() > 0; }));
    EXPECT_EQ(queuer.ReconnectDelay(), 2 * delay);
    EXPECT_TRUE(queuer.KeepingLogItems());

    Device->SetData(kMiniLoadId, Word(16));
    Rps->PollAlarmsNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return !Alarms().FindSystemAlarm(kLoadAlarmId)->IsActive(); })) << Trail();
    expect(mini, kSystemAlarm);
    {
        TAlarmUpdateBatch batch;
        Alarms().FindSystemAlarm(kLoadAlarmId)->Acknowledge();
    }
    expect(mini, kSystemAlarm);
    // This last log-on is queued behind the clearing and the acknowledgement, so it also shows
    // that events made late in the outage do not overtake earlier ones.
    logOn();

    disk.Free();
    // Freeing the space does not wake the writer by itself; the reconnect timer has to fire for
    // the kept events to be tried again.
    ReconnectTimer->Fire();
    ASSERT_TRUE(queuer.IsDatabaseReady()) << GetDBAccess().GetErrorText().toStdString();
    WaitForWriter();
    ASSERT_TRUE(WaitFor([&] { return !queuer.KeepingLogItems(); }))
        << GetDBThreadedAccess().LastErrorText().toStdString() << " " << queuer.GetWriterQueueCount() << " waiting";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(MainWindow->Count(WM_DB_CONNECTION_LOST), 1);
    FreeDBQueuer();
    FreeDBExecutors();

    const QStringList stored = Rows(QStringLiteral(
        "SELECT RpsID, EventTypeID, UserID, CAST(SUBSTRING(Note FROM 1 FOR 12) AS VARCHAR(12)) FROM EventLog "
        "ORDER BY EventID"));
    EXPECT_EQ(stored.size(), expected.size());
    // The shorter length bounds the loop, so a difference in size, reported just above, cannot
    // lead past the end of either list. The assertion stops at the first event that differs,
    // because one lost event would shift all those after it.
    for (int i = 0; i < std::min(stored.size(), expected.size()); ++i)
        ASSERT_EQ(stored[i], expected[i]) << "event " << i;
    const QStringList alarms = Rows(QStringLiteral("SELECT s.StateID, e.NoteID FROM EventLog e "
                                                   "JOIN SystemAlarm s ON s.EventID = e.EventID ORDER BY e.EventID"));
    ASSERT_EQ(alarms.size(), 3);
    const QString note = alarms[0].section('|', 1);
    EXPECT_EQ(alarms, (QStringList{"1|" + note, "2|" + note, "3|" + note}));
}

// Two notifications hang on one Critical alarm: an immediate e-mail, which the settings turn into
// a report in the log, and a sound two minutes later, which the acknowledgement must cancel.
TEST_F(AlarmsEndToEnd, APolledAlarmWritesTheDisabledEmailReportAndItsAcknowledgementSilencesTheDelayedSound)
{
    QStringList log;
    TTestKinds kinds(log);
    TManualTimer* timer = nullptr;
    TDateTime clock = NowDateTime();
    // The notifier owns its timer; the test keeps a plain pointer to fire it. Clock and timer are
    // both moved by hand, so the two minutes pass without waiting.
    TAlarmNotifier notifier(
        [&] {
            auto made = std::make_unique<TManualTimer>();
            timer = made.get();
            return made;
        },
        [&] { return clock; });
    notifier.SetKinds(&kinds);
    QList<QObject*> dialogs;
    notifier.SetFailureDialog([&](QObject* window) { dialogs << window; });
    // Declared after the notifier and so destroyed before it, this puts the previous notifier back
    // while the test's own still exists, also when an assertion ends the test early.
    struct TRestore {
        IAlarmNotifier* Previous;
        ~TRestore() { SetAlarmNotifier(Previous); }
    } restore{SetAlarmNotifier(&notifier)};
    GetAppConfig().SetEmailType(QStringLiteral("DISABLED"));
    TNode* node = nullptr;
    // The tree holds a reference to the pointer variable and not its present value. It finds no
    // node while the device starts, and finds the device's node once the variable is set after the
    // behaviour is in place.
    TOneNodeTree tree(node);

    StartDevice();
    Rps->Name = QStringLiteral("Mini");
    auto behaviour = std::make_unique<TNodeAlarmBehaviour>();
    behaviour->Critical.Immediate.EmailEnabled = true;
    behaviour->Critical.Immediate.EmailSendTo = QStringLiteral("ops@site; ");
    behaviour->Critical.Immediate.EmailTextFile = QStringLiteral("alarm.txt");
    behaviour->Critical.Delayed.SoundEnabled = true;
    behaviour->Critical.Delayed.SoundFile = QStringLiteral("siren.wav");
    behaviour->Critical.Delayed.SoundDelay = 2;
    Node->AlarmBehaviour = std::move(behaviour);
    node = Node.get();

    Device->SetData(kMiniLoadId, Word(kLoadAlarmLevel));
    Rps->PollAlarmsNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms().FindSystemAlarm(kLoadAlarmId) != nullptr; })) << Trail();
    // The failure dialog is asked for through a posted event, so it has not been counted before
    // this call.
    QCoreApplication::sendPostedEvents();
    const QString logFile = GetAppConfig().GetDataPath() + QStringLiteral("Alarm Notification Log 1.log");
    EXPECT_EQ(notifier.GetLogFileName(), logFile);
    EXPECT_TRUE(QString::fromLatin1(ReadFile(logFile))
                    .endsWith("\r\rEMAIL SETUP DISABLED\rSend to : ops@site; \rText file : alarm.txt\r\n"))
        << ReadFile(logFile).toStdString();
    EXPECT_EQ(dialogs.size(), 1);
    ASSERT_TRUE(timer && timer->Active);
    // The delay is given in minutes and the timer runs in milliseconds: 2 minutes are 120000, and
    // one more makes 120001.
    EXPECT_EQ(timer->Interval, 2 * 60000 + 1) << "the delayed sound";

    {
        TAlarmUpdateBatch batch;
        Alarms().FindSystemAlarm(kLoadAlarmId)->Acknowledge();
    }
    // The clock counts in days, so the interval is divided by the milliseconds of a day: 120001 ms
    // is about 0.00139. It moves before OnTimer because the notifier judges by the clock what is
    // due; otherwise the sound would be silent merely for being early.
    clock += timer->Interval / kMsecsPerDay;
    timer->OnTimer();
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    EXPECT_EQ(notifier.PendingCount(), 0);
}

// The real e-mail and pager kinds run against loopback servers, so the text is checked as
// received, after the placeholders are filled in and the transport has encoded it.
TEST_F(AlarmsEndToEnd, APolledAlarmIsMailedBySmtpAndPagedOverHttpAndTheClearingPageSaysFalse)
{
    TRealKindsNotifier real;
    TSmtpSink sink;
    THttpServer gateway({});
    QTemporaryDir scratch;
    QFile report(scratch.filePath(QStringLiteral("alarm.txt")));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    // The first line of the text file becomes the subject and the rest the body: the subject reads
    // Mini: Load High, the body Alarm 1 is Critical.
    report.write("[AlarmRpsName]: [AlarmDescription]\r\nAlarm [AlarmNumber] is [AlarmUrgency].\r\n");
    report.close();
    TAppConfig& config = GetAppConfig();
    config.SetEmailType(QStringLiteral("SMTP"));
    config.SetEmailSmtpHost(QStringLiteral("127.0.0.1:%1").arg(sink.Port()));
    config.SetEmailSmtpSender(QStringLiteral("ovd@site"));
    config.SetSmsGateway(QStringLiteral("HTTP"));
    config.SetSmsUrl(QStringLiteral("http://127.0.0.1:%1/send?msg=[msg]&phone=[num]").arg(gateway.Port()));
    TNode* node = nullptr;
    TOneNodeTree tree(node);
    StartDevice();
    Rps->Name = QStringLiteral("Mini");
    auto behaviour = std::make_unique<TNodeAlarmBehaviour>();
    behaviour->Critical.Immediate.EmailEnabled = true;
    behaviour->Critical.Immediate.EmailSendTo = QStringLiteral("ops@site; boss@site");
    behaviour->Critical.Immediate.EmailTextFile = report.fileName();
    behaviour->Critical.Immediate.PagerEnabled = true;
    behaviour->Critical.Immediate.PagerNumber = QStringLiteral("+44 1");
    behaviour->Critical.Immediate.PagerMessage = QStringLiteral("[AlarmDescription] [AlarmActive]");
    Node->AlarmBehaviour = std::move(behaviour);
    node = Node.get();

    Device->SetData(kMiniLoadId, Word(kLoadAlarmLevel));
    Rps->PollAlarmsNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms().FindSystemAlarm(kLoadAlarmId) != nullptr; })) << Trail();
    // Mail and page are sent independently and either may finish first. Two Ok entries in the log
    // mean that both are done.
    ASSERT_TRUE(RunUntil([&] { return real.LogText().count(" Ok, ") == 2; })) << real.LogText().toStdString();
    const QList<TReceivedMail> mails = sink.Mails();
    ASSERT_EQ(mails.size(), 1);
    // Two recipients separated by a semicolon get one mail with two envelope addresses, not a mail
    // each.
    EXPECT_EQ(mails[0].To, QList<QByteArray>({"<ops@site>", "<boss@site>"}));
    EXPECT_TRUE(mails[0].Data.contains("\r\nSubject: Mini: Load High\r\n")) << mails[0].Data.toStdString();
    EXPECT_TRUE(mails[0].Data.endsWith("\r\n\r\nAlarm 1 is Critical.\r\n")) << mails[0].Data.toStdString();
    EXPECT_TRUE(real.LogText().contains(
        " : Email Notification (SMTP) Ok, Sent to: ops@site,boss@site, Alarm: 1 - Load High\r\n"));
    // Message and number are percent-encoded when put into the address: a space becomes %20 and
    // the plus sign %2B, as a bare plus in a query is commonly read as a space.
    EXPECT_EQ(gateway.Targets(), QStringList({"/send?msg=Load%20High%20true&phone=%2B44%201"}));

    Device->SetData(kMiniLoadId, Word(0));
    Rps->PollAlarmsNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return !Alarms().FindSystemAlarm(kLoadAlarmId)->IsActive(); })) << Trail();
    // The request reaches the gateway before the notifier has handled the reply, so the wait also
    // asks for an empty queue.
    ASSERT_TRUE(RunUntil([&] { return gateway.Targets().size() == 2 && real.Notifier.PendingCount() == 0; }));
    EXPECT_EQ(gateway.Targets().last(), "/send?msg=Load%20High%20false&phone=%2B44%201");
}

TEST_F(AlarmsEndToEnd, APolledAlarmIsPagedThroughTheMessengerAndTheModem)
{
    TQuickPagerTimers quickTimers;
    TRealKindsNotifier real;
    TPseudoTerminal pty;
    TAtModemSim modem(pty);
    QTemporaryDir scratch;
    const QString ini = scratch.filePath(QStringLiteral("Pager.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Modem]\nDevice=/dev/" + pty.SlaveName().toUtf8() + "\n[Services]\nList=TAP\n[TAP]\nNumber=5550100\n");
    file.close();
    // The messenger finds its modem and service through this variable, so it is set before the
    // alarm can cause a page.
    qputenv("OVD_PAGER_INI", ini.toUtf8());
    GetAppConfig().SetSmsGateway(QStringLiteral("TAP"));
    GetAppConfig().SetPagerMessenger(PagerMessenger());
    TNode* node = nullptr;
    TOneNodeTree tree(node);
    StartDevice();
    auto behaviour = std::make_unique<TNodeAlarmBehaviour>();
    behaviour->Critical.Immediate.PagerEnabled = true;
    behaviour->Critical.Immediate.PagerNumber = QStringLiteral("0123");
    behaviour->Critical.Immediate.PagerMessage = QStringLiteral("[AlarmDescription] [AlarmActive]");
    Node->AlarmBehaviour = std::move(behaviour);
    node = Node.get();

    Device->SetData(kMiniLoadId, Word(kLoadAlarmLevel));
    Rps->PollAlarmsNow();
    const QByteArray first = TapBlock(QStringLiteral("0123"), QStringLiteral("Load High true"));
    // The pseudo-terminal is passed to the wait so that it is served meanwhile; the simulated
    // modem answers only what arrives through it. The clearing is sent only after the first block
    // is complete, which keeps the order of the two pages certain.
    ASSERT_TRUE(WaitUntil([&] { return modem.DataReceived() == first; }, kEventBoundMs, {&pty})) << real.LogText().toStdString();
    Device->SetData(kMiniLoadId, Word(0));
    Rps->PollAlarmsNow();
    // The block reaches the modem through the pseudo-terminal's buffers, the result over the link,
    // and the log line is written after the page leaves the queue: none waits for the others.
    const QByteArray both = first + TapBlock(QStringLiteral("0123"), QStringLiteral("Load High false"));
    const QString sent = QStringLiteral(" : Pager Notification Ok, Pager Number: 0123, Alarm: 1 - Load High\r\n");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return real.Notifier.PendingCount() == 0 && modem.DataReceived() == both &&
                   real.LogText().count(sent) == 2;
        },
        30000, {&pty}))
        << real.LogText().toStdString() << "\ndata: " << modem.DataReceived().toStdString();
    // Each page makes its own call, a reset followed by dialling the service's number from the ini
    // file, and not both pages over one connection.
    EXPECT_EQ(modem.Commands(), QStringList({"ATZ", "ATDT5550100", "ATZ", "ATDT5550100"}));
    // The environment belongs to the whole process, so a value left behind would reach the tests
    // that run after this one.
    qunsetenv("OVD_PAGER_INI");
}

// One alarm goes to two managers that differ in what they receive. The test fires the sender's and
// the notifier's timers in turn, and each firing moves their common clock on by that timer's
// interval.
TEST_F(AlarmsEndToEnd, APolledMajorAlarmIsTrappedToTwoManagersRepeatedClearedAndTheHeartbeatKeepsItsPeriod)
{
    TSnmpTrapd repeating(QStringLiteral("127.0.0.1"));
    // The second receiver takes the port of the first on another loopback address, because the
    // managers share a single remote port and differ only in address.
    TSnmpTrapd pair(QStringLiteral("127.0.0.2"), repeating.Port());
    ASSERT_TRUE(repeating.Ready && pair.Ready);
    TSnmpManagers managers(GetAppConfig().GetDataPath() + QStringLiteral("SnmpManagers.bin"));
    managers.RemotePort = repeating.Port();
    managers.AgentAddress = QStringLiteral("192.0.2.7");
    TSnmpManager& first = managers.AddManager();
    first.Address = QStringLiteral("127.0.0.1");
    // The counts below show the effect of the two values: the manager with 1 gets the raising and
    // its repeat but not the clearing, the one with 3 gets the raising and the clearing but not
    // the repeat.
    first.Frequency = 1;
    TSnmpManager& second = managers.AddManager();
    second.Address = QStringLiteral("127.0.0.2");
    second.Frequency = 3;
    second.Heartbeat = true;

    TTrapNotifier traps(managers);
    TAlarmNotifier& notifier = traps.Notifier;
    const TManualTimer* const& senderTimer = traps.SenderTimer;
    auto send = [&] { traps.Send(); };
    auto fireNotifier = [&] { traps.FireNotifier(); };
    TNode* node = nullptr;
    TOneNodeTree tree(node);

    // As the main window does when it first shows.
    notifier.UpdateHeartbeats();
    send();
    ASSERT_TRUE(pair.WaitForTraps(1));
    EXPECT_TRUE(pair.Lines()[0].contains("|6|.25|")) << pair.Lines()[0].toStdString();
    EXPECT_TRUE(pair.Lines()[0].endsWith("|.1.3.6.1.4.1.32473.4.2.1.0 = STRING: \"Status OK\""));

    StartDevice();
    Rps->Name = QStringLiteral("Mini");
    // Set before the load rises, because the raised alarm takes its severity from the element; the
    // third trap variable must then read Major.
    Rps->AlarmElement->Severity = asMajor;
    auto behaviour = std::make_unique<TNodeAlarmBehaviour>();
    TTrapBehaviour& trap = behaviour->Trap;
    trap.Enabled = true;
    trap.Managers.Add(first.Id);
    trap.Managers.Add(second.Id);
    trap.String1 = QStringLiteral("[AlarmRpsName]");
    trap.String2 = QStringLiteral("[AlarmDescription]");
    trap.String3 = QStringLiteral("[AlarmUrgency]");
    // Only the third number is set, and it becomes variable 6. Variables 4 and 5 keep their
    // defaults, which the traps show to be the activation time in Unix seconds and the alarm
    // number.
    trap.Number3 = 7;
    trap.UseDefaultRepeatDelay = false;
    trap.RepeatDelay = 10;
    Node->AlarmBehaviour = std::move(behaviour);
    node = Node.get();

    Device->SetData(kMiniLoadId, Word(kLoadAlarmLevel));
    Rps->PollAlarmsNow();
    ASSERT_TRUE(WaitForIdleAnd([&] { return Alarms().FindSystemAlarm(kLoadAlarmId) != nullptr; })) << Trail();
    const TAlarm& alarm = *Alarms().FindSystemAlarm(kLoadAlarmId);
    const QString variables = QStringLiteral("|.1.3.6.1.4.1.32473.4.2.1.0 = STRING: \"Mini\"\t"
                                             ".1.3.6.1.4.1.32473.4.2.2.0 = STRING: \"Load High\"\t"
                                             ".1.3.6.1.4.1.32473.4.2.3.0 = STRING: \"Major\"\t"
                                             ".1.3.6.1.4.1.32473.4.2.4.0 = INTEGER: %1\t"
                                             ".1.3.6.1.4.1.32473.4.2.5.0 = INTEGER: 1\t"
                                             ".1.3.6.1.4.1.32473.4.2.6.0 = INTEGER: 7")
                                  .arg(DateTimeToUnixTime(alarm.ActivationTime()));
    const QString head = QStringLiteral("TRAP TRAP, SNMP v1, community Public|.1.3.6.1.4.1.32473.4|192.0.2.7|6|");
    send();
    // The second manager already has the heartbeat as its first trap, so the raising is its second
    // line but the first line of the other.
    ASSERT_TRUE(repeating.WaitForTraps(1) && pair.WaitForTraps(2));
    for (const QString& line : {repeating.Lines()[0], pair.Lines()[1]}) {
        EXPECT_TRUE(line.startsWith(head + ".1|")) << line.toStdString();
        EXPECT_TRUE(line.endsWith(variables)) << line.toStdString();
    }

    // Ten minutes after the send, less the batching delay, the repeat leaves.
    fireNotifier();
    send();
    ASSERT_TRUE(repeating.WaitForTraps(2));
    EXPECT_TRUE(repeating.Lines()[1].startsWith(head + ".1|")) << repeating.Lines()[1].toStdString();

    Device->SetData(kMiniLoadId, Word(0));
    Rps->PollAlarmsNow();
    // An unacknowledged Major alarm stays listed after clearing, so Find still returns it and its
    // pending repeat has to be dropped by the notifier, not by the alarm's removal.
    ASSERT_TRUE(WaitForIdleAnd([&] { return !Alarms().FindSystemAlarm(kLoadAlarmId)->IsActive(); })) << Trail();
    send();
    ASSERT_TRUE(pair.WaitForTraps(3));
    EXPECT_TRUE(pair.Lines()[2].startsWith(head + ".11|")) << pair.Lines()[2].toStdString();
    // The repeat that falls due after the clearing is dropped; the heartbeat comes after its period.
    fireNotifier();
    // An idle sender timer shows that the due repeat queued no trap. The one entry still pending
    // is the heartbeat, which the next firing brings.
    EXPECT_FALSE(senderTimer->Active);
    EXPECT_EQ(notifier.PendingCount(), 1);
    fireNotifier();
    send();
    ASSERT_TRUE(pair.WaitForTraps(4));
    EXPECT_TRUE(pair.Lines()[3].contains("|6|.25|")) << pair.Lines()[3].toStdString();
    EXPECT_EQ(repeating.Lines().size(), 2);
    QCoreApplication::sendPostedEvents();
    const QString log = QString::fromLatin1(ReadFile(notifier.GetLogFileName()));
    EXPECT_EQ(log.count("Heartbeat Trap Notification Ok, Destination: 127.0.0.2"), 2);
    // The raising and the repeat, both to the first manager. The address and the alarm text in the
    // pattern keep out the heartbeat lines, which contain the same words about a trap.
    EXPECT_EQ(log.count("Trap Notification Ok, Destination: 127.0.0.1, Alarm: 1 - Load High"), 2);
}

}  // namespace
}  // namespace ovd::test
