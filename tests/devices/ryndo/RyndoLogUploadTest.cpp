// The event-log and data-log elements of the Gelvo, Hesta, Kemba and Jarol models over the project's
// interface files and the real database facade: the commands a pass queues are kept, their records
// filled by the test and completed, and the rows read back from the embedded database.

#include "RyndoWorld.h"

#include "alarms/AlarmList.h"
#include "alarms/AlarmNotifier.h"
#include "core/VexUtils.h"
#include "db/facade/DBQueuer.h"
#include "db/facade/EventLogFixture.h"
#include "devices/ryndo/common/RyndoAlarmState.h"
#include "devices/ryndo/gelvo/GelvoElements.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/gelvo/GelvoSystemElement.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "platform/Messages.h"
#include "polling/OvdCommands.h"

#include <gtest/gtest.h>

#include <functional>

namespace ovd::test {
namespace {

using enum TMonitorType;

// Counts the log pages' redraw messages and the main window's event-log updates.
class TLogWatch : public IRpsObserver, public IAlarmListHost {
public:
    // The watch takes the place of the alarm list host and the destructor puts the previous one
    // back. It must be destroyed before the device it observes.
    explicit TLogWatch(TRps& rps) : FRps(rps), FPreviousHost(SetAlarmListHost(this)) { rps.AddObserver(this); }
    ~TLogWatch() override
    {
        FRps.RemoveObserver(this);
        SetAlarmListHost(FPreviousHost);
    }
    // The comparison adds 1 for the log status message and 0 for any other.
    void RpsMessage(TMessage& message) override { StatusChanges += message.Msg == WM_RPS_LOG_STATUS_CHANGED; }
    bool ApplicationShuttingDown() const override { return false; }
    void BeginEventLogUpdate() override { Updates << "begin"; }
    void EndEventLogUpdate() override { Updates << "end"; }
    void UpdateAlarmIndicators() override {}

    int StatusChanges = 0;
    QStringList Updates;

private:
    TRps& FRps;
    IAlarmListHost* FPreviousHost;
};

// A Pontal that only lends its id to its members' grouped rows.
class TIdPontal : public IPontal {
public:
    // The id is put into the device that GetPontalRps hands out. It has to be one the database
    // knows if rows are to be stored under it.
    explicit TIdPontal(int id) { Device.RpsId = id; }
    IEditableObjectOwner* GetEditableOwner() override { return nullptr; }
    void MemberRegistered(IPontalChannelSource&) override {}
    void MemberDestroyed(IPontalChannelSource&) override {}
    void ReleaseMemberChannels(IPontalChannelSource&) override {}
    void SyncMemberChannels(IPontalChannelSource&) override {}
    void LogMemberChannelValues(IPontalChannelSource&) override {}
    void NotifyValuesChanged() override {}
    TRps* GetPontalRps() override { return &Device; }

    TTestRps Device;
};

// The commands a pass queues are kept but not run. A test sets the numbers, starts a pass, fills
// the cells of the batch itself and then completes or fails the command.
class RyndoLogUpload : public RyndoUnitTestOn<EventLogTest> {
protected:
    // A bound device with its row in the database (none: a device the database does not know).
    template <class T>
    T& Device(TMonitorType model, int version, bool withRow = true)
    {
        // With its row in the database a log starts from stored number 0, and without one from -1,
        // meaning that nothing was ever stored.
        T& rps = NewAs<T>(model);
        if (withRow)
            RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'device')").arg(rps.RpsId)});
        Bind(rps, version);
        return rps;
    }
    // The device's numbers, as it has reported them at the reads before: believed.
    static void SetIndices(TRyndoLogUpload& log, int earliest, int latest, int lastRestart = 0)
    {
        // The values go both into the polled objects and into FNumbers. The same pair is taken
        // twice because numbers that moved count only once a second read repeats them.
        log.FEarliestIndex->SetIntegerValue(earliest);
        log.FLatestIndex->SetIntegerValue(latest);
        // Only some logs have a last restart number, and for the others the pointer is null and
        // lastRestart is ignored.
        if (log.FLastRestartIndex)
            log.FLastRestartIndex->SetIntegerValue(lastRestart);
        for (int read = 0; read < 2; ++read)
            log.FNumbers.Take({earliest, latest});
        log.FNumbers.TakeFault();
    }
    static QList<int> Batch(const TRyndoLogUpload& log)
    {
        // The list is empty when no batch is out, which is how the tests see that a pass asked for
        // nothing.
        QList<int> numbers;
        for (const auto& entry : log.FEntries)
            numbers << static_cast<int>(entry->Number);
        return numbers;
    }
    // Handles count from 1 in the order of queueing, so handle 3 is Commands[2]. A command must be
    // out, as handle 0 means none.
    TOvdCommand& Command(const TRyndoLogUpload& log) { return *Commands.at(log.FHandle - 1); }
    // Each entry's cells filled, then the command completes.
    void Complete(TRyndoLogUpload& log, const std::function<void(TRyndoLogEntry&)>& fill)
    {
        // CommandComplete stores the records at once, frees the batch and may already queue the
        // next one. Afterwards FHandle and FEntries no longer belong to the command completed
        // here.
        TOvdCommand& command = Command(log);
        for (const auto& entry : log.FEntries)
            fill(*entry);
        command.CommandComplete();
    }
    // "<number>|<kind and details>" of the device's event rows (also those of its Pontal id).
    QStringList EventRows(int rpsId)
    {
        // Rows are written in the background, so reading before the writer is done could miss
        // some.
        WaitForWriter();
        // Joining text with a NULL gives NULL in SQL, so a detail table without a row for the
        // event drops out and COALESCE takes the first that has one. An event with no detail at
        // all shows its type's description, such as "Database updated".
        return Rows(QStringLiteral(
                        "SELECT e.RecordNumber, COALESCE('alarm ' || sa.StateID || ' p' || sa.PriorityID || ' #' || "
                        "sa.AlarmNumber || ' ' || sa.Description, 'control ' || cf.StateID || ' ' || cf.Description, "
                        "'config ' || cc.ConfigItem, 'change ' || rc.RealtimeItem || ' ' || rc.NewValue || ' was ' || "
                        "rc.OldValue, 'rcp ' || rcp.Description, et.Description) FROM EventLog e "
                        "LEFT JOIN SystemAlarm sa ON sa.EventID = e.EventID "
                        "LEFT JOIN ControlFunction cf ON cf.EventID = e.EventID "
                        "LEFT JOIN ConfigChange cc ON cc.EventID = e.EventID "
                        "LEFT JOIN RealtimeChange rc ON rc.EventID = e.EventID "
                        "LEFT JOIN RCPCommand rcp ON rcp.EventID = e.EventID "
                        "LEFT JOIN EventType et ON et.EventTypeID = e.EventTypeID "
                        "WHERE e.RpsID = %1 ORDER BY e.RecordNumber")
                        .arg(rpsId));
    }
    QString LatestNumbers(int rpsId) const
    {
        // Both numbers come back as one text, event log first, as in "120|2". Callers cut out the
        // part they need.
        return Rows(QStringLiteral("SELECT LatestEventlogNumber, LatestDatalogNumber FROM Rps WHERE RpsID = %1").arg(rpsId))
            .value(0);
    }
    // The Hesta's event records of those types and information words, from record 1 on.
    void UploadHestaFamily(TRyndoLogUpload& log, const std::vector<std::pair<int, std::uint32_t>>& records)
    {
        // The stored number is set back to 0 on each call, so the same log can be filled again
        // from record 1. Pass at most ten records, as a batch holds no more.
        log.SetUploadEnabled(true);
        log.FLastRecord = 0;
        SetIndices(log, 1, static_cast<int>(records.size()));
        log.ActiveRealtimeChanged();
        ASSERT_NE(log.FHandle, 0u);
        Complete(log, [&](TRyndoLogEntry& entry) {
            const auto& [type, info] = records.at(entry.Number - 1);
            // Record n is stamped n hours after midnight, so record 3 is at 03:00.
            entry.Cell(0)->SetDateTimeValue(EncodeDate(2026, 3, 1) + entry.Number / 24.0);
            entry.Cell(1)->SetIntegerValue(type);
            // The cell takes a signed number. The cast hands over the information word with its
            // bits unchanged.
            entry.Cell(2)->SetIntegerValue(static_cast<std::int32_t>(info));
        });
    }
};

TEST_F(RyndoLogUpload, EachLogChoosesItsFirstRecordAndBatchesAtMostTen)
{
    auto& hesta = Device<THesta>(Hesta, 68);
    auto& kemba = Device<TKemba>(Kemba, 56);
    auto& jarol = Device<TJarol>(Jarol, 14);
    auto& gelvo = Device<TGelvo>(Gelvo, 20);
    struct TCase {
        const char* Label;
        TRyndoLogUpload* Log;
        std::int64_t Stored;
        int Earliest;
        int Latest;
        int LastRestart;
        QList<int> Batch;
    };
    const auto range = [](int first, int last) {
        QList<int> numbers;
        for (int n = first; n <= last; ++n)
            numbers << n;
        return numbers;
    };
    // Normally a batch starts after the stored number. A stored number past the latest means that
    // the log began again, so 120 against a log of 1 to 5 reads 1 to 5. The Jarol starts no
    // earlier than its last restart: with 10 stored and a restart at 50 it reads 50 to 59, and
    // with 55 stored it reads 56 to 60.
    const TCase cases[] = {
        {"Hesta events: the earliest first, ten of them", hesta.Eventlog, 0, 100, 120, 0, range(100, 109)},
        {"Hesta events: nothing new", hesta.Eventlog, 120, 100, 120, 0, {}},
        {"Hesta events: a cleared log restarts at its earliest", hesta.Eventlog, 120, 1, 5, 0, range(1, 5)},
        {"Hesta events: a cleared log whose earliest is 0", hesta.Eventlog, 9, 0, 3, 0, range(0, 3)},
        {"Kemba events: a log that went back restarts at its earliest", kemba.Eventlog, 120, 1, 5, 0, range(1, 5)},
        {"Kemba events: none stored reads from the earliest", kemba.Eventlog, -1, 100, 103, 0, range(100, 103)},
        {"Kemba data: a cleared log restarts at its earliest", kemba.Datalog, 120, 1, 5, 0, range(1, 5)},
        {"Hesta data: a single record is not read", hesta.Datalog, 0, 1, 1, 0, {}},
        {"Hesta data: two records are", hesta.Datalog, 0, 1, 2, 0, range(1, 2)},
        {"Jarol: from its last restart", jarol.Eventlog, 10, 1, 60, 50, range(50, 59)},
        {"Jarol: past its last restart", jarol.Eventlog, 55, 1, 60, 50, range(56, 60)},
        {"Jarol: a log that went back restarts at its earliest", jarol.Eventlog, 120, 1, 60, 0, range(1, 10)},
        {"Gelvo: the next record", gelvo.Eventlog, 5, 1, 8, 0, range(6, 8)},
        {"Gelvo: a renumbered log whose earliest is 0", gelvo.Eventlog, 9, 0, 3, 0, range(0, 3)},
        {"Gelvo: none stored reads from the earliest", gelvo.Eventlog, -1, 100, 102, 0, range(100, 102)},
    };
    for (const TCase& c : cases) {
        TRyndoLogUpload& log = *c.Log;
        // Switching off cancels the command the case before left out and frees its batch. Without
        // that the log would still be busy and start no new pass.
        log.SetUploadEnabled(false);
        log.SetUploadEnabled(true);
        log.FLastRecord = c.Stored;
        SetIndices(log, c.Earliest, c.Latest, c.LastRestart);
        const std::size_t queued = Commands.size();
        log.ActiveRealtimeChanged();
        EXPECT_EQ(Batch(log), c.Batch) << c.Label;
        // A batch is one command however many records it has, and an empty one must queue none.
        EXPECT_EQ(Commands.size(), queued + (c.Batch.isEmpty() ? 0 : 1)) << c.Label;
        if (!c.Batch.isEmpty()) {
            // The command reads one object for each cell: five Kemba data records of eight cells
            // make 40.
            EXPECT_EQ(log.FObjects.Count(), c.Batch.size() * static_cast<int>(log.FEntries.front()->Cells.size()))
                << c.Label;
        }
    }
}

TEST_F(RyndoLogUpload, AHestaLogIsStoredBatchByBatchOnceWithItsNumbers)
{
    auto& hesta = Device<THesta>(Hesta, 68);
    TLogWatch watch(hesta);
    THestaEventlog& log = *hesta.Eventlog;
    SetIndices(log, 100, 120);
    // A read of the numbers while the upload is off must leave the queue empty, although 21
    // records are waiting.
    log.RealTime1Changed();
    EXPECT_TRUE(Commands.empty()) << "switched off";
    log.SetUploadEnabled(true);
    log.RealTime1Changed();
    QStringList texts;
    std::vector<int> outstanding;
    // Completing a batch queues the next one by itself, so the handle stays set until the log is
    // read to its end. The limit of five ends the loop if it never is.
    while (log.FHandle != 0 && texts.size() < 5) {
        TOvdCommand& command = Command(log);
        EXPECT_NE(dynamic_cast<TCGetObjectList*>(&command), nullptr);
        EXPECT_EQ(command.SessionKind, skBackground);
        EXPECT_TRUE(command.KeepQueued);
        texts << command.StatusText;
        // Another read of the numbers while a command is out must not queue a second one, or the
        // same records would be stored twice.
        log.RealTime1Changed();
        EXPECT_EQ(&Command(log), &command) << "one command at a time";
        // The database-updated type writes a row of no detail.
        Complete(log, [](TRyndoLogEntry& entry) {
            entry.Cell(0)->SetDateTimeValue(EncodeDate(2026, 3, 1));
            entry.Cell(1)->SetIntegerValue(4);
            entry.Cell(2)->SetIntegerValue(0);
        });
        outstanding.push_back(log.GetOutstandingCount());
    }
    // The text is made when the command is queued and counts its own batch. The 21 records go as
    // ten, ten and one, hence 21, 11 and 1.
    EXPECT_EQ(texts, QStringList({"Uploading eventlog entries. 21 entries outstanding.",
                                  "Uploading eventlog entries. 11 entries outstanding.",
                                  "Uploading eventlog entries. 1 entries outstanding."}));
    // Here the count is taken after the batch is stored: with 109 stored and 120 the latest, 11
    // are left.
    EXPECT_EQ(outstanding, std::vector<int>({11, 1, 0}));
    EXPECT_EQ(watch.StatusChanges, 3);
    // Each batch opens and closes its own update, and none is nested in another.
    EXPECT_EQ(watch.Updates, QStringList({"begin", "end", "begin", "end", "begin", "end"}));
    QStringList numbers;
    for (const QString& row : EventRows(hesta.RpsId))
        numbers << row.section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(numbers.size(), 21);
    EXPECT_EQ(numbers.first(), "100");
    EXPECT_EQ(numbers.last(), "120");
    // removeDuplicates returns how many entries it took out, so 0 means that no record was stored
    // twice.
    EXPECT_EQ(numbers.removeDuplicates(), 0);
    EXPECT_EQ(LatestNumbers(hesta.RpsId).section(QLatin1Char('|'), 0, 0), "120");

    // Read again from the database: nothing is uploaded twice.
    hesta.NotifyLogsReloaded();
    // The reload takes the last number from the database, which now says 120. With the log grown
    // to 123, only 121 to 123 are left to ask for.
    EXPECT_EQ(log.FLastRecord, 120);
    SetIndices(log, 100, 123);
    log.RealTime1Changed();
    EXPECT_EQ(Batch(log), QList<int>({121, 122, 123}));
}

TEST_F(RyndoLogUpload, AFailedBatchIsAskedAgainAtTheNextRead)
{
    auto& kemba = Device<TKemba>(Kemba, 56);
    TKembaDatalog& log = *kemba.Datalog;
    log.SetUploadEnabled(true);
    SetIndices(log, 1, 4);
    log.RealTime1Changed();
    EXPECT_EQ(Command(log).StatusText, "Uploading datalog entries. 4 entries outstanding.");
    // A failure frees the batch as a completion does but leaves the stored number alone. That is
    // why the next read asks for records 1 to 4 again.
    Command(log).CommandFailed(QStringLiteral("comms"));
    EXPECT_EQ(log.FHandle, 0u);
    EXPECT_TRUE(log.FEntries.empty());
    EXPECT_EQ(log.FObjects.Count(), 0);
    log.RealTime1Changed();
    EXPECT_EQ(Batch(log), QList<int>({1, 2, 3, 4}));
}

TEST_F(RyndoLogUpload, StoppingCancelsTheCommandBeforeTheBatchGoes)
{
    // Each of these may come while a command is out. The command refers to the objects of the
    // batch, so it has to be cancelled whenever they are given up.
    const std::pair<const char*, std::function<void(TRyndoLogUpload&)>> stops[] = {
        {"switched off", [](TRyndoLogUpload& log) { log.SetUploadEnabled(false); }},
        {"polling stopped", [](TRyndoLogUpload& log) { log.PollingDisabled(); }},
        {"objects released", [](TRyndoLogUpload& log) { log.DestroyMibObjects(); }},
    };
    for (const auto& [label, stop] : stops) {
        auto& hesta = Device<THesta>(Hesta, 68);
        THestaEventlog& log = *hesta.Eventlog;
        log.SetUploadEnabled(true);
        SetIndices(log, 1, 3);
        log.RealTime1Changed();
        // The handle is noted before the stop, which sets FHandle to 0.
        const TCommandHandle handle = log.FHandle;
        ASSERT_NE(handle, 0u) << label;
        // The log is emptied so that the cancelling found in it can only come from this stop.
        CoordinatorLog.clear();
        stop(log);
        EXPECT_TRUE(CoordinatorLog.contains(QStringLiteral("CancelCommand %1").arg(handle))) << label;
        EXPECT_EQ(log.FHandle, 0u) << label;
        EXPECT_TRUE(log.FEntries.empty()) << label;
        EXPECT_EQ(log.FObjects.Count(), 0) << label;
    }
}

TEST_F(RyndoLogUpload, ADataBatchEndingAfterSwitchOffStoresNothing)
{
    auto& hesta = Device<THesta>(Hesta, 68);
    THestaDatalog& log = *hesta.Datalog;
    log.SetUploadEnabled(true);
    SetIndices(log, 1, 3);
    log.RealTime1Changed();
    // The page's switch lands while the answer is on its way.
    log.FUploadEnabled = false;
    // The flag was set directly because SetUploadEnabled would have cancelled the command, and
    // then no answer could arrive. The log has to look at the flag again when the command
    // completes.
    Complete(log, [](TRyndoLogEntry& entry) { entry.Cell(0)->SetDateTimeValue(EncodeDate(2026, 3, 1)); });
    WaitForWriter();
    EXPECT_TRUE(Rows(QStringLiteral("SELECT RecordNumber FROM DataLog WHERE RpsID = %1").arg(hesta.RpsId)).isEmpty());
    // The number must not advance, or these three records would be skipped once the upload is
    // switched on again.
    EXPECT_EQ(log.FLastRecord, 0);
    EXPECT_EQ(log.FHandle, 0u);
}

TEST_F(RyndoLogUpload, OutstandingCounts)
{
    auto& hesta = Device<THesta>(Hesta, 68);
    auto& gelvo = Device<TGelvo>(Gelvo, 20);
    // At this version the Hesta's event log is not bound, which is checked after the table.
    auto& older = Device<THesta>(Hesta, 13);
    struct TCase {
        const char* Label;
        TRyndoLogUpload* Log;
        std::int64_t Stored;
        int Earliest;
        int Latest;
        int Outstanding;
    };
    // With nothing of the present log stored, the count is latest minus earliest plus one: 120 -
    // 100 + 1 = 21. Within the log it is latest minus stored, 120 - 110 = 10. A Gelvo whose stored
    // number is past the latest counts 120 - 100 = 20.
    const TCase cases[] = {
        {"before the earliest: the whole log", hesta.Eventlog, 0, 100, 120, 21},
        {"within the log", hesta.Eventlog, 110, 100, 120, 10},
        {"past the latest", hesta.Eventlog, 130, 100, 120, 0},
        {"none stored", hesta.Datalog, -1, 0, 4, 5},
        {"Gelvo past the latest: the whole log but one", gelvo.Eventlog, 130, 100, 120, 20},
        {"Gelvo within", gelvo.Eventlog, 115, 100, 120, 5},
    };
    // Before the first read of the indices.
    EXPECT_EQ(hesta.Eventlog->GetOutstandingCount(), 0);
    for (const TCase& c : cases) {
        c.Log->FLastRecord = c.Stored;
        SetIndices(*c.Log, c.Earliest, c.Latest);
        EXPECT_EQ(c.Log->GetOutstandingCount(), c.Outstanding) << c.Label;
    }
    // A log that is not bound counts 0 outstanding, and neither switching it on nor a read of the
    // numbers queues a command.
    EXPECT_FALSE(older.Eventlog->IsBound());
    EXPECT_EQ(older.Eventlog->GetOutstandingCount(), 0);
    older.Eventlog->SetUploadEnabled(true);
    older.Eventlog->RealTime1Changed();
    EXPECT_TRUE(Commands.empty());

    GetDBQueuer().Enabled = false;
    // -1 says that the count cannot be known while the database is away, as opposed to 0 for a log
    // read to its end.
    EXPECT_EQ(hesta.Eventlog->GetOutstandingCount(), -1);
    hesta.Eventlog->SetUploadEnabled(true);
    hesta.Eventlog->RealTime1Changed();
    EXPECT_TRUE(Commands.empty()) << "no pass while the database is away";
    // The queuer is reached through a global function and not owned by the test, so it is switched
    // on again at the end.
    GetDBQueuer().Enabled = true;
}

TEST_F(RyndoLogUpload, ANewDatabaseStartsEveryLogAtItsEarliestRecord)
{
    // A device the database has no row of: no latest number yet.
    auto& kemba = Device<TKemba>(Kemba, 56, false);
    // -1 differs from 0 in that even a record numbered 0 is still to be read.
    EXPECT_EQ(kemba.Eventlog->FLastRecord, -1);
    // The casts give both logs the one type that the braced list needs.
    for (TRyndoLogUpload* log : {static_cast<TRyndoLogUpload*>(kemba.Eventlog), static_cast<TRyndoLogUpload*>(kemba.Datalog)}) {
        log->SetUploadEnabled(true);
        SetIndices(*log, 7, 9);
        log->RealTime1Changed();
        EXPECT_EQ(Batch(*log), QList<int>({7, 8, 9}));
    }
}

TEST_F(RyndoLogUpload, ADeviceRegisteredWithAnotherSerialSkipsItsOldLog)
{
    auto& jarol = Device<TJarol>(Jarol, 14);
    TJarolEventlog& log = *jarol.Eventlog;
    SetIndices(log, 1, 40, 1);
    // With a registered serial other than the device's own, the records in the log are taken to be
    // old ones. The latest number, 40, is stored as if they had been read.
    jarol.LastRegisteredCpuSerial = QStringLiteral("SN-OTHER");
    // Also while the upload is off.
    log.RealTime1Changed();
    EXPECT_EQ(log.FLastRecord, 40);
    EXPECT_EQ(LatestNumbers(jarol.RpsId).section(QLatin1Char('|'), 0, 0), "40");
    EXPECT_TRUE(Commands.empty());
    // With the serials equal again the log goes on as usual from 40, so only 41 and 42 are read.
    jarol.LastRegisteredCpuSerial = QStringLiteral("SN-0001");
    log.SetUploadEnabled(true);
    SetIndices(log, 1, 42, 1);
    log.RealTime1Changed();
    EXPECT_EQ(Batch(log), QList<int>({41, 42}));
}

TEST_F(RyndoLogUpload, AGelvoThatRestartedForgetsItsStoredNumbersAndReadsFromTheEarliest)
{
    auto& gelvo = Device<TGelvo>(Gelvo, 20);
    TGelvoEventlog& log = *gelvo.Eventlog;
    // The row stands for one stored before the restart. Its number, 7, could be met again in the
    // renumbered log.
    RunStatements(FPath, {QStringLiteral("INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, RecordNumber) "
                                         "VALUES (%1, CURRENT_TIMESTAMP, 20, 7)")
                              .arg(gelvo.RpsId)});
    const TDateTime started = EncodeDate(2026, 3, 1);
    // RunUpTime is the moment the device started. The Gelvo's records count their seconds from it,
    // so a change in it shows a restart.
    gelvo.System->RunUpTime = started;
    log.SetUploadEnabled(true);
    log.FLastRecord = 4;
    SetIndices(log, 3, 8);
    log.RealTime1Changed();
    ASSERT_EQ(Batch(log), QList<int>({5, 6, 7, 8}));
    EXPECT_EQ(log.FLastTime, started);
    // The device restarts while the batch is read: the batch is dropped at its first record.
    gelvo.System->RunUpTime = started + 1;
    // The start moves by one day, as a TDateTime counts in days, and the log now runs from 1 to 2
    // while the batch of 5 to 8 is still out.
    SetIndices(log, 1, 2);
    Complete(log, [](TRyndoLogEntry& entry) {
        entry.Cell(0)->SetIntegerValue(60);
        entry.Cell(1)->SetIntegerValue(126);
    });
    EXPECT_EQ(Batch(log), QList<int>({1, 2})) << "the next pass starts at once";
    // The old row stays but its number becomes -3, so it cannot be taken for a record of the new
    // log. No row was written for 5 to 8.
    EXPECT_EQ(EventRows(gelvo.RpsId), QStringList({"-3|Realtime Change"}));
}

// The device's log went back while a batch was read, and the batch ended at a record that could
// not be read: the log starts again from its earliest record with the old rows' numbers cleared,
// so that the new log's records, half a minute later than the old ones, are not taken for them.
TEST_F(RyndoLogUpload, AGelvoLogThatWentBackDuringABatchClearsTheOldNumbers)
{
    auto& gelvo = Device<TGelvo>(Gelvo, 20);
    TGelvoEventlog& log = *gelvo.Eventlog;
    gelvo.System->RunUpTime = EncodeDate(2026, 3, 1);
    log.SetUploadEnabled(true);
    // Record n is given 60 * n + shift seconds after the start: record 1 is at 60 seconds in the
    // old log and, with a shift of 30, at 90 in the new one.
    const auto records = [](int shift) {
        return [shift](TRyndoLogEntry& entry) {
            entry.Cell(0)->SetIntegerValue(static_cast<std::int32_t>(60 * entry.Number) + shift);
            entry.Cell(1)->SetIntegerValue(126);
        };
    };
    SetIndices(log, 1, 10);
    log.RealTime1Changed();
    Complete(log, records(0));
    SetIndices(log, 1, 14);
    log.RealTime1Changed();
    ASSERT_EQ(Batch(log), QList<int>({11, 12, 13, 14}));

    // The log falls back to 1 to 5 while 11 to 14 are being read.
    SetIndices(log, 1, 5);
    // The cells were not filled, so reading the first record throws and ends the batch before
    // anything of it is stored.
    EXPECT_ANY_THROW(Command(log).CommandComplete());
    log.RealTime1Changed();
    ASSERT_EQ(Batch(log), QList<int>({1, 2, 3, 4, 5}));
    Complete(log, records(30));
    QStringList numbers;
    for (const QString& row : EventRows(gelvo.RpsId))
        numbers << row.section('|', 0, 0);
    // The ten rows of the old log remain with number -3, and the new records 1 to 5 stand beside
    // them under their own numbers.
    EXPECT_EQ(numbers, QStringList(10, QStringLiteral("-3")) + QStringList({"1", "2", "3", "4", "5"}));
}

TEST_F(RyndoLogUpload, HestaAndKembaEventsBecomeTheirRows)
{
    auto& hesta = Device<THesta>(Hesta, 68);
    // The information word counts alarms from 0 and the states count from 1, so word 1 in records
    // 2 and 3 means state 2.
    TRyndoAlarmState& batteryLow = *hesta.AlarmElement->FindState(2);
    batteryLow.SeverityObject->SetIntegerValue(1);
    batteryLow.NameObject->SetStringValue(QStringLiteral("Battery Low"));
    // Severity 0 makes no row, which is why record 4, naming state 1, is not among the rows below.
    // Record 10, of type 12, makes none either.
    hesta.AlarmElement->FindState(1)->SeverityObject->SetIntegerValue(0);
    UploadHestaFamily(*hesta.Eventlog, {{1, 0},
                                         {2, 1},
                                         {3, 1},
                                         {2, 0},
                                         {4, 0},
                                         {5, 2},
                                         {6, 9},
                                         {7, 3},
                                         {9, 0},
                                         {12, 0}});
    EXPECT_EQ(EventRows(hesta.RpsId), QStringList({"1|Monitor Reset", "2|alarm 1 p3 #2 Battery Low",
                                                   "3|alarm 2 p3 #2 Battery Low", "5|Database updated",
                                                   "6|control 1 Fast Charge", "7|control 2", "8|control 14 Rectifier 3 Shutdown",
                                                   "9|Logs Cleared"}));
    EXPECT_EQ(hesta.Eventlog->FLastRecord, 10) << "skipped records advance the number";

    auto& kemba = Device<TKemba>(Kemba, 56);
    TRyndoAlarmState& fail = *kemba.AlarmElement->FindState(6);
    fail.SeverityObject->SetIntegerValue(3);
    // The lower half of the word names the alarm, 5 for state 6, and the upper half its urgency: 3
    // gives p2, 4 gives p4 and 1 gives no row. An upper half of 0 falls back on the state's own
    // severity, 3, which is also p4. Record 3, of type 23, makes no row.
    UploadHestaFamily(*kemba.Eventlog, {{2, (3u << 16) | 5},
                                         {2, (1u << 16) | 5},
                                         {23, (2u << 16) | 5},
                                         {2, 5},
                                         {3, (4u << 16) | 5}});
    const QString failName = fail.GetDescription();
    EXPECT_EQ(EventRows(kemba.RpsId), QStringList({"1|alarm 1 p2 #6 " + failName, "4|alarm 1 p4 #6 " + failName,
                                                   "5|alarm 2 p4 #6 " + failName}));
}

TEST_F(RyndoLogUpload, AGroupedAlarmOfAPontalMemberIsThePontalsRow)
{
    auto& hesta = Device<THesta>(Hesta, 68);
    // One of the listed devices the database knows stands for the Pontal.
    TIdPontal pontal(105);
    // User input 1, grouped.
    TRyndoAlarmState& input = *hesta.AlarmElement->FindState(21);
    // The severity has to be one that makes rows, and the group number is what should later appear
    // as GroupId.
    input.SeverityObject->SetIntegerValue(1);
    input.GroupObject->SetIntegerValue(3);
    // The same record is uploaded before and after the device joins the Pontal. The first time it
    // is stored under the device's own id with group 0.
    UploadHestaFamily(*hesta.Eventlog, {{2, 20}});
    hesta.AttachToPontal(&pontal);
    UploadHestaFamily(*hesta.Eventlog, {{2, 20}, {3, 20}});
    const auto rows = [&](int rpsId) {
        WaitForWriter();
        // Sorting by EventID gives the order of writing, as record numbers may repeat between the
        // two uploads.
        return Rows(QStringLiteral("SELECT RecordNumber, GroupId FROM EventLog WHERE RpsID = %1 ORDER BY EventID").arg(rpsId));
    };
    // The row written before joining stays where it was, and the second upload adds nothing under
    // the device's id.
    EXPECT_EQ(rows(hesta.RpsId), QStringList({"1|0"}));
    EXPECT_EQ(rows(105), QStringList({"1|3", "2|3"}));
    // The Pontal is a local object and goes at the end of the test while the device lives on, so
    // the device must let go of it first.
    hesta.DetachFromPontal();
}

TEST_F(RyndoLogUpload, ARowThatRaisesStillEndsTheUpdateAndFreesTheBatch)
{
    auto& hesta = Device<THesta>(Hesta, 68);
    TLogWatch watch(hesta);
    THestaEventlog& log = *hesta.Eventlog;
    log.SetUploadEnabled(true);
    SetIndices(log, 1, 2);
    log.RealTime1Changed();
    // Cells the command never filled cannot be read.
    EXPECT_ANY_THROW(Command(log).CommandComplete());
    // The update has to be closed even when a row throws, or the main window would stay in the
    // middle of it.
    EXPECT_EQ(watch.Updates, QStringList({"begin", "end"}));
    EXPECT_TRUE(log.FEntries.empty());
    EXPECT_EQ(log.FObjects.Count(), 0);
    EXPECT_EQ(log.FHandle, 0u);
    log.RealTime1Changed();
    // Nothing was stored, so the stored number has not moved and the same two records are asked
    // for again.
    EXPECT_EQ(Batch(log), QList<int>({1, 2}));
}

TEST_F(RyndoLogUpload, ClockEventsNameTheOtherTimeInLocalTime)
{
    auto& hesta = Device<THesta>(Hesta, 68);
    const std::uint32_t seconds = 1772323200;  // 2026-03-01 00:00:00 UTC
    UploadHestaFamily(*hesta.Eventlog, {{10, seconds}, {11, seconds}});
    // The seconds are turned into days: 1772323200 / 86400 is 20513, which is added to the epoch's
    // own date. The expected text is computed here because it depends on the time zone of the
    // machine.
    const QString other = DateTimeToStr(UtcToLocalDateTime(seconds / 86400.0 + kUnixEpochDateTime));
    EXPECT_EQ(EventRows(hesta.RpsId), QStringList({"1|config The clock was changed from " + other,
                                                   "2|config The clock was changed to " + other}));
}

TEST_F(RyndoLogUpload, AKembaOutputEventNamesItsChannelByLabel)
{
    auto& kemba = Device<TKemba>(Kemba, 56);
    IChannel* output = nullptr;
    // The first channel of type 10 that has a label is taken, and the loop stops as soon as one is
    // found.
    for (int i = 0; i < kemba.GetChannelCount() && !output; ++i) {
        if (kemba.GetChannel(i)->GetAlphaLabelObject() && kemba.GetChannel(i)->GetChannelType() == 10)
            output = kemba.GetChannel(i);
    }
    ASSERT_NE(output, nullptr);
    output->GetAlphaLabelObject()->SetStringValue(QStringLiteral("Door relay"));
    const auto number = static_cast<std::uint32_t>(output->GetChannelNumber());
    // Types 21, 25 and 22 give the three new values in that order. No channel has the number 99,
    // so the last record makes no row.
    UploadHestaFamily(*kemba.Eventlog, {{21, number}, {25, number}, {22, number}, {21, 99}});
    EXPECT_EQ(EventRows(kemba.RpsId), QStringList({"1|change Door relay Active Manual was Unknown",
                                                   "2|change Door relay Inactive Manual was Unknown",
                                                   "3|change Door relay Automatic was Unknown"}));
    // The record without a row still counts as read, or it would be asked for again at each pass.
    EXPECT_EQ(kemba.Eventlog->FLastRecord, 4);
}

TEST_F(RyndoLogUpload, GelvoAndJarolEventsCountTheirTimeFromTheDeviceStart)
{
    auto& gelvo = Device<TGelvo>(Gelvo, 20);
    const TDateTime started = EncodeDate(2026, 3, 1);
    gelvo.System->RunUpTime = started;
    TRyndoAlarmState* mains = gelvo.AlarmElement->GetStateForEventCode(0);
    ASSERT_NE(mains, nullptr);
    // The severity decides the row: 41 gives p3, 42 gives p5, and 40, set below, gives none.
    mains->SeverityObject->SetIntegerValue(41);
    TRyndoAlarmState* batteryLow = gelvo.AlarmElement->GetStateForEventCode(1);
    ASSERT_NE(batteryLow, nullptr);
    batteryLow->SeverityObject->SetIntegerValue(42);
    // Of an urgency that makes no row.
    gelvo.AlarmElement->GetStateForEventCode(4)->SeverityObject->SetIntegerValue(40);
    TGelvoEventlog& log = *gelvo.Eventlog;
    log.SetUploadEnabled(true);
    log.FLastRecord = 0;
    SetIndices(log, 1, 8);
    log.RealTime1Changed();
    // The first number is the event code and the second its state: 130 gives alarm state 1 and 131
    // state 2. Records 4, 6 and 8 make no row, the last because of its alarm's severity.
    const std::pair<int, int> records[] = {{0, 130}, {0, 131}, {85, 0}, {86, 0}, {126, 0}, {127, 0}, {1, 130}, {4, 130}};
    Complete(log, [&](TRyndoLogEntry& entry) {
        // Record n lies n hours after the start.
        entry.Cell(0)->SetIntegerValue(3600 * static_cast<int>(entry.Number));
        entry.Cell(1)->SetIntegerValue(records[entry.Number - 1].first);
        entry.Cell(2)->SetIntegerValue(records[entry.Number - 1].second);
    });
    const QString mainsText = mains->GetDescription();
    EXPECT_EQ(EventRows(gelvo.RpsId), QStringList({"1|alarm 1 p3 #" + QString::number(mains->GetAlarmId()) + " " + mainsText,
                                                   "2|alarm 2 p3 #" + QString::number(mains->GetAlarmId()) + " " + mainsText,
                                                   "3|rcp Equalise-Started", "5|Database updated",
                                                   "7|alarm 1 p5 #" + QString::number(batteryLow->GetAlarmId()) + " "
                                                       + batteryLow->GetDescription()}));
    EXPECT_EQ(log.FLastRecord, 8);
    // The time of the last record is kept even though record 8 made no row: eight hours are 8 / 24
    // of a day.
    EXPECT_DOUBLE_EQ(log.FLastTime, started + 8 / 24.0);
    // Record 3 is three hours after the start at midnight. The text is cut to 16 characters, which
    // leaves the minutes and drops the seconds.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CAST(theTimeStamp AS VARCHAR(30)) FROM EventLog WHERE RpsID = %1 AND "
                                  "RecordNumber = 3")
                       .arg(gelvo.RpsId))
                  .value(0)
                  .left(16),
              "2026-03-01 03:00");

    auto& jarol = Device<TJarol>(Jarol, 14);
    // Codes count from 0 and alarm numbers from 1, so code 7 appears as #8 in the rows.
    TRyndoAlarmState* code = jarol.AlarmElement->FindStateForCode(7);
    ASSERT_NE(code, nullptr);
    code->SeverityObject->SetIntegerValue(2);
    TJarolEventlog& jlog = *jarol.Eventlog;
    jlog.SetUploadEnabled(true);
    jlog.FLastRecord = 0;
    // The last restart is record 1, so the batch covers the whole log and all nine records fit in
    // it.
    SetIndices(jlog, 1, 9, 1);
    jlog.RealTime1Changed();
    // The second number is the alarm code for types 0 and 1 and the rectifier's number for types 5
    // and 6. Types 7 and 8 concern all rectifiers, and the last record, of type 3, makes no row.
    const std::pair<int, int> jrecords[] = {{0, 7}, {1, 7}, {4, 0}, {5, 2}, {6, 3}, {7, 0}, {8, 0}, {9, 0}, {3, 0}};
    Complete(jlog, [&](TRyndoLogEntry& entry) {
        entry.Cell(0)->SetIntegerValue(60);
        entry.Cell(1)->SetIntegerValue(jrecords[entry.Number - 1].first);
        entry.Cell(2)->SetIntegerValue(jrecords[entry.Number - 1].second);
    });
    const QString codeText = QStringLiteral(" p2 #8 ") + code->GetDescription();
    EXPECT_EQ(EventRows(jarol.RpsId),
              QStringList({"1|alarm 1" + codeText, "2|alarm 2" + codeText, "3|Monitor Reset",
                           "4|control 13 Restart Rectifier 2", "5|control 14 Shutdown Rectifier 3",
                           "6|control 14 Shutdown all Rectifiers", "7|control 13 Restart all Rectifiers", "8|Logs Cleared"}));
}

TEST_F(RyndoLogUpload, DataRecordsAndLocalRowsReadBackWithTheirValues)
{
    auto& hesta = Device<THesta>(Hesta, 68);
    THestaDatalog& log = *hesta.Datalog;
    log.SetUploadEnabled(true);
    SetIndices(log, 1, 2);
    log.RealTime1Changed();
    Complete(log, [](TRyndoLogEntry& entry) {
        entry.Cell(0)->SetDateTimeValue(EncodeDate(2026, 3, 1));
        // Record 1's AC voltage is not available.
        entry.Cell(1)->SetIntegerValue(entry.Number == 1 ? 0xFFFF : 230);
        // Each value tells its cell and its record, 52 being cell 5 of record 2, so a value stored
        // in the wrong column would show.
        for (int column = 2; column < 8; ++column)
            entry.Cell(column)->SetRealValue(static_cast<float>(column * 10 + entry.Number));
    });
    WaitForWriter();
    const QString columns = QStringLiteral("RecordNumber, DataSourceID, ACVoltage, BusVoltage, LoadCurrent, BatteryCurrent, "
                                           "BatteryTemperature, CapacityRemaining, AhDischarged, AuxTemp");
    // The reading 0xFFFF is stored as nan, as are the columns a Hesta record has no cell for. The
    // values of cell 4, 41 and 42, are in none of the columns asked for. Data source 2 marks
    // uploaded rows.
    EXPECT_EQ(Rows(QStringLiteral("SELECT %1 FROM DataLog WHERE RpsID = %2 ORDER BY RecordNumber").arg(columns).arg(hesta.RpsId)),
              QStringList({"1|2|nan|21|31|51|61|nan|nan|71", "2|2|230|22|32|52|62|nan|nan|72"}));
    // The data log has a number of its own in the Rps row, the second of the two.
    EXPECT_EQ(LatestNumbers(hesta.RpsId).section(QLatin1Char('|'), 1, 1), "2");

    // The Kemba's records carry Ah discharged in place of the auxiliary temperature.
    auto& kemba = Device<TKemba>(Kemba, 56);
    kemba.Datalog->SetUploadEnabled(true);
    SetIndices(*kemba.Datalog, 1, 2);
    kemba.Datalog->RealTime1Changed();
    // The filling below goes up to cell 7, so the test must stop here if there are fewer than
    // eight.
    ASSERT_EQ(kemba.Datalog->FEntries.front()->Cells.size(), 8u);
    Complete(*kemba.Datalog, [](TRyndoLogEntry& entry) {
        entry.Cell(0)->SetDateTimeValue(EncodeDate(2026, 3, 1));
        entry.Cell(1)->SetIntegerValue(230);
        for (int column = 2; column < 8; ++column)
            entry.Cell(column)->SetRealValue(static_cast<float>(column * 10 + entry.Number));
    });
    WaitForWriter();
    // The last cell now lands in AhDischarged and AuxTemp stays nan, the other way round from the
    // Hesta.
    EXPECT_EQ(Rows(QStringLiteral("SELECT %1 FROM DataLog WHERE RpsID = %2 ORDER BY RecordNumber").arg(columns).arg(kemba.RpsId)),
              QStringList({"1|2|230|21|31|51|61|nan|71|nan", "2|2|230|22|32|52|62|nan|72|nan"}));
}

TEST_F(RyndoLogUpload, EachModelWritesALocalRowOfItsPolledValuesWhileLocalLoggingIsOn)
{
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* BusVoltage;
    };
    const TCase cases[] = {{Gelvo, 20, "rana-Bus-Voltage"},
                           {Hesta, 68, "rDynamics-Bus-Voltage"},
                           {Kemba, 56, "rSystemAnalogs-Bus-Voltage"},
                           {Jarol, 14, "rSystemAnalogs-Bus-Voltage"}};
    for (const TCase& c : cases) {
        // The four models are handled through their common base, so their data logs have to be
        // searched for among the elements.
        auto& rps = Device<TRyndoPontal>(c.Model, c.Version);
        int index = -1;
        ASSERT_TRUE(rps.MibObjects.FindComponent(QString::fromLatin1(c.BusVoltage), index)) << c.BusVoltage;
        // The value is set as if it had been polled. 54.5 is exact in binary, so it reads back as
        // the same text.
        rps.MibObjects.GetMibObject(index)->SetRealValue(54.5f);
        TRyndoLogElement* datalog = nullptr;
        // An element whose flags are sfUpload alone is an uploader without local rows and is
        // passed over. Elements that are no logs give a null cast.
        for (TRpsElement* element : rps.Elements) {
            auto* log = dynamic_cast<TRyndoLogElement*>(element);
            if (log && log->StoredFlags != TRyndoLogElement::sfUpload)
                datalog = log;
        }
        ASSERT_NE(datalog, nullptr);
        // This first call comes while local logging is off and must write nothing. The single row
        // expected below proves that as well as the writing of the second call.
        rps.LogRealTimeValues();
        datalog->FLocalLogging = true;
        rps.LogRealTimeValues();
        WaitForWriter();
        // Data source 1 marks local rows. The remaining capacity was given no value here, so it is
        // stored as nan.
        EXPECT_EQ(Rows(QStringLiteral("SELECT DataSourceID, BusVoltage, CapacityRemaining FROM DataLog WHERE RpsID = %1")
                           .arg(rps.RpsId)),
                  QStringList({"1|54.5|nan"}))
            << c.BusVoltage;
    }
}

}  // namespace
}  // namespace ovd::test
