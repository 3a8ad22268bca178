// The log uploaders of a release-3 Fyrna polled against the device simulator, with the real facade
// over an upgraded copy of the installed database: the automatic uploader follows the controller's
// newest record after every real-time poll, the manual one fetches a requested range, and every
// record the controller holds is stored once, with its number.

#include "app/eventlog/FyrnaLogUploadFixture.h"

#include "app/eventlog/FacadeRegisteredSerialStore.h"
#include "db/DBAccess.h"
#include "devices/framework/RegisteredSerialStore.h"
#include "devices/fyrna/FyrnaLogUploaderStates.h"
#include "devices/framework/FalseLogNumbers.h"
#include "db/facade/FullDiskDatabase.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>
#include <QtEndian>
#include <bit>
#include <utility>
#include <utility>

namespace ovd::test {
namespace {

struct TUploadCase {
    const char* Name;
    bool DataLog;
    int Earliest;
    int Latest;
    // The stored latest number before the upload; none: never stored.
    std::optional<int> StoredLatest;
    // Rows already stored, with these numbers.
    QList<int> Stored;
    // The range asked of the manual uploader (automatic upload stays off); none: automatic upload.
    std::optional<std::pair<int, int>> Manual;
    // The controller's log grows to this newest number after the first upload; 0: it does not.
    int GrowTo;
    // Records per upload command over the whole case; the first command of a run that follows a
    // stored record also reads that record again, to see that the log did not restart meanwhile.
    QList<int> Commands;
    // The numbers of the device's rows afterwards.
    QList<int> Rows;
    // The stored latest number afterwards; none: not looked at.
    std::optional<int> LatestAfter;
};

class FyrnaLogUploadCases : public FyrnaLogUploadersEndToEnd, public ::testing::WithParamInterface<TUploadCase> {};

TEST_P(FyrnaLogUploadCases, EveryHeldRecordIsStoredOnceWithItsNumber)
{
    const TUploadCase& c = GetParam();
    Hold(c.DataLog, c.Earliest, c.Latest);
    TFyrnaLogElement& element = Register(c.DataLog);
    Store(c.DataLog, c.Stored, c.StoredLatest);
    Device->Log.clear();
    if (c.Manual) {
        // The range is narrowed to numbers a second read has borne out.
        ASSERT_TRUE(Settle(c.DataLog)) << Trail(Id);
        Device->Log.clear();
        element.RequestUpload(c.Manual->first, c.Manual->second);
        ASSERT_TRUE(element.IsManualBusy());
    } else {
        element.EnableAutomatic();
    }
    // The hold tokens keep one session open from the first record read to the last.
    QList<int> commands;
    auto upload = [&] {
        // The second poll bears out the numbers of a log that grew.
        ASSERT_TRUE(Settle(c.DataLog)) << Trail(Id);
        ASSERT_TRUE(Settle(c.DataLog)) << Trail(Id);
        EXPECT_EQ(SessionsEndedWhileUploading(c.DataLog), 0) << Trail(Id);
        commands << UploadCommands(c.DataLog);
        Device->Log.clear();
    };
    upload();
    if (c.GrowTo) {
        Hold(c.DataLog, c.Earliest, c.GrowTo);
        upload();
    }

    EXPECT_EQ(Numbers(c.DataLog), c.Rows);
    EXPECT_EQ(commands, c.Commands);
    if (c.LatestAfter) {
        EXPECT_EQ(StoredLatest(c.DataLog), *c.LatestAfter);
    }
    if (c.Manual) {
        EXPECT_EQ(Observer->MaxProgress, 100);
        EXPECT_EQ(element.GetManualProgress(), 0);
    }
    EXPECT_GT(Observer->StateChanges, 0);
    // The prepare step announces its uploader's kind: manual event 0, manual data 1, automatic 2, 3.
    EXPECT_EQ(Observer->Kinds.count((c.Manual ? 0 : 2) + (c.DataLog ? 1 : 0)), 1u);
}

const TUploadCase kUploadCases[] = {
    {.Name = "NewerRecordsInOneQueryAndOneCommand", .DataLog = false, .Earliest = 89, .Latest = 100,
     .StoredLatest = 95, .Stored = Range(90, 95), .Manual = {}, .GrowTo = 0, .Commands = {5},
     .Rows = Range(90, 100), .LatestAfter = 100},
    {.Name = "ClearedLogClearsTheNumbersAndIsReadFromItsOldest", .DataLog = false, .Earliest = 0, .Latest = 12,
     .StoredLatest = 40, .Stored = {38, 39, 40}, .Manual = {}, .GrowTo = 15, .Commands = {10, 2, 4},
     .Rows = QList<int>{kClearedNumber, kClearedNumber, kClearedNumber} + Range(1, 15), .LatestAfter = 15},
    {.Name = "NothingStoredStartsAfterTheOldestReadable", .DataLog = false, .Earliest = 500, .Latest = 530,
     .StoredLatest = {}, .Stored = {}, .Manual = {}, .GrowTo = 555, .Commands = {10, 10, 9, 11, 10, 5},
     .Rows = Range(502, 555), .LatestAfter = 555},
    {.Name = "TenOfFifteenMissingThenTheNextQueryAfterTheTenth", .DataLog = true, .Earliest = 0, .Latest = 40,
     .StoredLatest = 0, .Stored = {2, 4, 6, 8, 10}, .Manual = {}, .GrowTo = 0, .Commands = {10, 10, 10, 4},
     .Rows = Range(2, 40), .LatestAfter = 40},
    {.Name = "ManualRangeNarrowedToTheHeldRecords", .DataLog = false, .Earliest = 600, .Latest = 900,
     .StoredLatest = 900, .Stored = Range(650, 655), .Manual = std::pair{1, 1000}, .GrowTo = 0,
     .Commands = QList<int>(30, 10).mid(0, 29) << 4, .Rows = Range(601, 900), .LatestAfter = 900},
};

INSTANTIATE_TEST_SUITE_P(Examples, FyrnaLogUploadCases, ::testing::ValuesIn(kUploadCases),
                         [](const ::testing::TestParamInfo<TUploadCase>& info) { return std::string(info.param.Name); });

// Data polls left to their timer, as in a plant: a new controller with automatic upload on from the
// start has its log numbers believed and its uploaders' marks set within seconds of registration,
// not at the first timed data poll, and the records it makes after are stored by that poll.
TEST_F(FyrnaLogUploadersEndToEnd, ANewControllersRecordsMadeAfterRegistrationAreStoredAtItsFirstTimedDataPoll)
{
    Hold(false, 500, 530);
    Hold(true, 40, 52);
    TFyrna& rps = AddFyrna();
    Id = rps.RpsId;
    RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Fyrna')").arg(Id)});
    rps.PollingRates.SetProperties({.UseDefaults = false, .DataPollingEnabled = true, .DataInterval = 90, .AlarmInterval = 3600});
    // Switched on as the RPS list file keeps them, before polling starts.
    rps.EventLog->EnableAutomatic();
    rps.DataLog->EnableAutomatic();
    ASSERT_TRUE(Connect(rps));
    rps.EnableComms();
    // No poll timer fires while this waits.
    EXPECT_TRUE(WaitForIdle(Id, [&](TFyrna& r) {
        return r.Registered && Element(false).GetLatestNumber() == 530 && Element(true).GetLatestNumber() == 52
            && Element(false).GetLastUploadedNumber() == 530 && Element(true).GetLastUploadedNumber() == 52;
    })) << Element(false).GetLatestNumber() << " " << Element(true).GetLatestNumber() << " " << Trail(Id);
    WaitForWriter();
    EXPECT_EQ(StoredLatest(false), 530);
    EXPECT_EQ(StoredLatest(true), 52);
    EXPECT_EQ(Element(false).AutomaticUploader->GetState().Name(), std::string("TASIdle"));

    // The records it makes after registration are stored by the first timed data poll, not the
    // one after it; and so are those it makes while comms are turned off and on, which registers
    // it again without a data poll.
    for (const bool toggled : {false, true}) {
        SCOPED_TRACE(toggled ? "comms turned off and on" : "registered");
        const int events = toggled ? 540 : 536;
        const int data = toggled ? 60 : 57;
        if (toggled) {
            Listed(Id).DisableComms();
            ASSERT_TRUE(RunUntil([&] { return !Listed(Id).Stopping; })) << Trail(Id);
        }
        Hold(false, 500, events);
        Hold(true, 40, data);
        if (toggled) {
            Listed(Id).EnableComms();
            ASSERT_TRUE(WaitForIdle(Id, [](TFyrna& r) { return r.Enabled && r.Registered; })) << Trail(Id);
        }
        const int due = Timers.RunningWithin(60'000, 90'000);
        ASSERT_NE(due, 0) << ::testing::PrintToString(Timers.Running());
        const qsizetype sessions = Device->Log.count(QStringLiteral("Close"));
        ASSERT_TRUE(Timers.Fire(due));
        ASSERT_TRUE(WaitForIdle(Id, [&](TFyrna&) {
            return Device->Log.count(QStringLiteral("Close")) > sessions && !Element(false).AutomaticUploader->IsBusy()
                && !Element(true).AutomaticUploader->IsBusy();
        })) << Trail(Id);
        WaitForWriter();
        EXPECT_EQ(Numbers(false), Range(531, events)) << Trail(Id);
        EXPECT_EQ(Numbers(true), Range(53, data));
        EXPECT_EQ(StoredLatest(false), events);
        EXPECT_EQ(StoredLatest(true), data);
    }
}

// The database goes away while the automatic uploader is in its second upload: nothing is asked or
// stored meanwhile, the manual request is ignored, and once it is back every record is stored once.
TEST_F(FyrnaLogUploadersEndToEnd, ADatabaseAwayMidUploadMakesTheUploaderWaitAndResume)
{
    Hold(false, 500, 530);
    TFyrnaLogElement& element = Register(false);
    Store(false, {}, std::nullopt);
    int uploads = 0;
    Observer->OnMessage = [&](TMessage& message) {
        if (message.Msg == WM_FYRNA_LOG_UPLOAD_STATE_CHANGED
            && QLatin1String(element.AutomaticUploader->GetState().Name()) == QLatin1String("TASUploadRecords")
            && ++uploads == 2)
            GetDBQueuer().Enabled = false;
    };
    element.EnableAutomatic();
    const qsizetype sessions = Device->Log.count(QStringLiteral("Close"));
    Listed(Id).PollDataNow();
    ASSERT_TRUE(WaitForIdle(Id, [&](TFyrna&) {
        return !GetDBQueuer().IsDatabaseReady() && Device->Log.count(QStringLiteral("Close")) > sessions;
    })) << Trail(Id);
    element.RequestUpload(1, 1000);
    EXPECT_FALSE(element.IsManualBusy());
    Listed(Id).PollDataNow();
    ASSERT_TRUE(WaitForIdle(Id, [&](TFyrna&) { return Device->Log.count(QStringLiteral("Close")) > sessions + 1; }))
        << Trail(Id);
    EXPECT_TRUE(element.AutomaticUploader->IsBusy());
    // Only the first batch is stored; looked at before the database is back, since any poll from
    // then on resumes the upload.
    WaitForWriter();
    EXPECT_EQ(Numbers(false), Range(502, 511));

    GetDBQueuer().Enabled = true;
    ASSERT_TRUE(Settle(false)) << Trail(Id);
    EXPECT_EQ(Numbers(false), Range(502, 530));
    EXPECT_EQ(StoredLatest(false), 530);
}

// A program's earlier run and its restart, with the program's own store of registered identities.
class FyrnaProgramRestart : public FyrnaLogUploadersEndToEnd {
protected:
    // The earlier run: the controller registered with the database on, then the RPS gone as a
    // restart leaves it. The serial number and software version it registered.
    std::pair<QString, QString> RegisterThenDelete()
    {
        Register(false);
        std::pair<QString, QString> registered{GetRegisteredSerialStore().GetLastRegisteredSerialNumber(Id),
                                               GetRegisteredSerialStore().GetLastRegisteredAppVersion(Id)};
        DeleteListed();
        return registered;
    }
};

// A controller this database knows (an earlier run stored its records up to 510, with the serial
// number and software version it registered) is polled by a program whose database is not ready at
// the first poll (or whose data log is switched off): every poll's session still closes, and once
// the database is back the upload goes on after 510. An identity read while the database was away
// is unknown, never a replaced controller whose numbering starts again at its newest record.
TEST_F(FyrnaProgramRestart, PollsGoOnWhileTheDatabaseIsOffFromTheFirstPollAndUploadOnceItIsBack)
{
    Hold(false, 500, 530);
    // The program's own store of registered identities, which reads nothing while the database is off.
    IRegisteredSerialStore* const fixtureStore = SetRegisteredSerialStore(&FacadeRegisteredSerialStore());
    const auto restoreStore = qScopeGuard([fixtureStore] { SetRegisteredSerialStore(fixtureStore); });
    // The earlier run: registered with the database on.
    const auto [serial, version] = RegisterThenDelete();
    ASSERT_FALSE(serial.isEmpty() || serial == QLatin1String("-1") || version.isEmpty());

    // This run: the same controller listed again, the database off from the start.
    Id = AddFyrna().RpsId;
    QStringList earlier{QStringLiteral("INSERT INTO Rps (RpsID, Name, LastRegisteredSerialNumber, LastRegisteredAppVersion, "
                                       "LatestEventlogNumber) VALUES (%1, 'Fyrna', '%2', '%3', 510)")
                            .arg(Id)
                            .arg(serial, version)};
    for (int n : Range(502, 510))
        earlier << QStringLiteral("INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, RecordNumber) "
                                  "VALUES (%1, CURRENT_TIMESTAMP, 20, %2)")
                       .arg(Id)
                       .arg(n);
    RunStatements(FPath, earlier);
    GetDBQueuer().Enabled = false;
    ASSERT_TRUE(Connect(Listed(Id)));
    Listed(Id).EnableComms();
    ASSERT_TRUE(WaitForIdle(Id, [](TFyrna& rps) { return rps.Registered; })) << Trail(Id);
    TFyrnaLogElement& events = Element(false);
    events.EnableAutomatic();
    for (int poll = 1; poll <= 3; ++poll) {
        const qsizetype sessions = Device->Log.count(QStringLiteral("Close"));
        Listed(Id).PollDataNow();
        ASSERT_TRUE(WaitForIdle(Id, [&](TFyrna&) { return Device->Log.count(QStringLiteral("Close")) > sessions; }))
            << "poll " << poll << ": " << Trail(Id);
    }

    GetDBQueuer().Enabled = true;
    ASSERT_TRUE(Settle(false)) << Trail(Id);
    EXPECT_EQ(Numbers(false), Range(502, 530));
    EXPECT_EQ(StoredLatest(false), 530);
}

// A restart with the database on: the controller the database knows keeps its stored marks through
// registration, so the records it made while the program was away are read, not passed over.
TEST_F(FyrnaProgramRestart, AKnownControllerAfterARestartHasItsNewRecordsRead)
{
    Hold(false, 500, 510);
    Hold(true, 40, 45);
    IRegisteredSerialStore* const fixtureStore = SetRegisteredSerialStore(&FacadeRegisteredSerialStore());
    const auto restoreStore = qScopeGuard([fixtureStore] { SetRegisteredSerialStore(fixtureStore); });
    // The earlier run.
    const auto [serial, version] = RegisterThenDelete();
    ASSERT_FALSE(serial.isEmpty() || serial == QLatin1String("-1") || version.isEmpty());

    // This run: the same controller listed again with automatic upload on, as the list file keeps it.
    TFyrna& rps = AddFyrna();
    Id = rps.RpsId;
    QStringList earlier{QStringLiteral("INSERT INTO Rps (RpsID, Name, LastRegisteredSerialNumber, LastRegisteredAppVersion, "
                                       "LatestEventlogNumber, LatestDatalogNumber) VALUES (%1, 'Fyrna', '%2', '%3', 510, 45)")
                            .arg(Id)
                            .arg(serial, version)};
    for (int n : Range(502, 510))
        earlier << QStringLiteral("INSERT INTO EventLog (RpsID, theTimeStamp, EventTypeID, RecordNumber) "
                                  "VALUES (%1, CURRENT_TIMESTAMP, 20, %2)")
                       .arg(Id)
                       .arg(n);
    for (int n : Range(42, 45))
        earlier << QStringLiteral("INSERT INTO DataLog (RpsID, theTimeStamp, DataSourceID, RecordNumber) "
                                  "VALUES (%1, CURRENT_TIMESTAMP, 2, %2)")
                       .arg(Id)
                       .arg(n);
    RunStatements(FPath, earlier);
    // Records made while the program was away.
    Hold(false, 500, 530);
    Hold(true, 40, 52);
    rps.PollingRates.SetProperties({.UseDefaults = false, .DataPollingEnabled = true, .DataInterval = 90, .AlarmInterval = 3600});
    rps.EventLog->EnableAutomatic();
    rps.DataLog->EnableAutomatic();
    ASSERT_TRUE(Connect(rps));
    rps.EnableComms();
    // No poll timer fires while this waits: the data poll that follows registration reads them.
    ASSERT_TRUE(WaitForIdle(Id, [&](TFyrna& r) {
        return r.Registered && Element(false).GetLastUploadedNumber() == 530 && Element(true).GetLastUploadedNumber() == 52
            && Element(false).AutomaticUploader->GetState().Name() == std::string("TASIdle")
            && Element(true).AutomaticUploader->GetState().Name() == std::string("TASIdle");
    })) << Trail(Id);
    WaitForWriter();
    EXPECT_EQ(Numbers(false), Range(502, 530));
    EXPECT_EQ(StoredLatest(false), 530);
    EXPECT_EQ(Numbers(true), Range(42, 52));
    EXPECT_EQ(StoredLatest(true), 52);
    EXPECT_EQ(Device->Log.count(QStringLiteral("Read %1").arg(kEventLogId)), 20) << Trail(Id);
}

// Stopping ends a run where it is: the session closes and nothing more is read or stored; a
// restart of the automatic uploader skips the outstanding records.
TEST_F(FyrnaLogUploadersEndToEnd, StopAndRestartEndTheRunAndLetTheSessionClose)
{
    Hold(false, 600, 900);
    TFyrnaLogElement& element = Register(false);
    Store(false, {}, 900);
    // The device's numbers are believed once the next read bears them out.
    ASSERT_TRUE(Settle(false)) << Trail(Id);
    // Stopped from the event loop as soon as the first batch is stored, however slow the machine:
    // the next batch is still to be asked of the database and read from the controller.
    bool stopping = false;
    bool stopped = false;
    QObject context;
    Observer->OnMessage = [&](TMessage& message) {
        if (message.Msg != WM_FYRNA_LOG_UPLOAD_STATE_CHANGED || stopping || element.ManualUploader->From <= 601)
            return;
        stopping = true;
        QTimer::singleShot(0, &context, [&] {
            element.StopManual();
            stopped = true;
        });
    };
    element.RequestUpload(1, 1000);
    ASSERT_TRUE(RunUntil([&] { return stopped; })) << Trail(Id);
    EXPECT_FALSE(element.IsManualBusy());
    EXPECT_STREQ(element.ManualUploader->GetState().Name(), "TMSIdle");
    ASSERT_TRUE(Settle(false)) << Trail(Id);
    const QList<int> stoppedRows = Numbers(false);
    EXPECT_EQ(stoppedRows, Range(601, 610));

    // The automatic uploader, stopped on hearing of its first batch, starts again at the newest.
    Store(false, {}, 850);
    Observer->OnMessage = [&](TMessage& message) {
        if (message.Msg == WM_FYRNA_LOG_UPLOAD_STATE_CHANGED && element.AutomaticUploader->GetState().IsBusy()
            && element.GetLastUploadedNumber() > 850)
            element.RestartAutomatic();
    };
    element.EnableAutomatic();
    ASSERT_TRUE(Settle(false)) << Trail(Id);
    EXPECT_EQ(element.GetLastUploadedNumber(), 900);
    EXPECT_EQ(StoredLatest(false), 900);
    const QList<int> after = Numbers(false);
    EXPECT_EQ(after.size(), stoppedRows.size() + 10) << Trail(Id);
    ASSERT_TRUE(Settle(false)) << Trail(Id);
    EXPECT_EQ(Numbers(false), after);
}

// A replaced or re-programmed controller numbers anew: the stored rows lose their numbers and both
// uploaders restart at the newest record, so nothing of the new numbering is taken for stored.
TEST_F(FyrnaLogUploadersEndToEnd, ANewSoftwareVersionClearsTheStoredNumbersAndRestartsAtTheNewest)
{
    Hold(false, 0, 20);
    TFyrnaLogElement& element = Register(false);
    Store(false, {5, 6, 7}, 7);
    element.SoftwareVersion = QStringLiteral("an older program");
    element.EnableAutomatic();
    Device->Log.clear();
    ASSERT_TRUE(Settle(false)) << Trail(Id);

    EXPECT_EQ(Numbers(false), (QList<int>{kClearedNumber, kClearedNumber, kClearedNumber}));
    EXPECT_EQ(StoredLatest(false), 20);
    EXPECT_EQ(element.GetLastUploadedNumber(), 20);
    EXPECT_EQ(element.ManualUploader->LatestNumber, 20);
    EXPECT_EQ(UploadCommands(false), QList<int>());
    EXPECT_EQ(element.SoftwareVersion, Listed(Id).GetSoftwareVersion());
}

// The polls of a registered Fyrna never make the main thread wait on the database, through a whole
// upload and the idle polls after it: the stored numbers are read on the writer and kept. An empty
// device log, whose stored number is already its newest, is not written again poll after poll.
TEST_F(FyrnaLogUploadersEndToEnd, PollsNeverWaitOnTheDatabaseAndRewriteNothingUnchanged)
{
    Hold(false, 40, 40);
    Hold(true, 0, 25);
    TFyrnaLogElement& data = Register(true);
    Store(true, {}, 10);
    data.ClearLocalLogging();
    Element(false).EnableAutomatic();
    data.EnableAutomatic();
    const int waits = GetDBAccess().SubmittedCount();
    ASSERT_TRUE(Settle(true)) << Trail(Id);
    ASSERT_TRUE(Settle(true)) << Trail(Id);
    EXPECT_EQ(Numbers(true), Range(11, 25));
    EXPECT_EQ(Numbers(false), QList<int>());

    // Items queued on the writer during one more poll, between two markers.
    const int before = GetDBQueuer().SendEventUpdates();
    ASSERT_TRUE(Settle(true)) << Trail(Id);
    EXPECT_EQ(GetDBQueuer().SendEventUpdates() - before, 1);
    EXPECT_EQ(GetDBAccess().SubmittedCount(), waits);
    EXPECT_EQ(StoredLatest(true), 25);
    EXPECT_EQ(StoredLatest(false), 40);
}

// The data log of a registered device holds records 1 to 25, of which 10 are stored; the statements
// run on the database before the automatic upload of the others.
class FyrnaKeptNumberTest : public FyrnaLogUploadersEndToEnd {
protected:
    TFyrnaLogElement& UploadAfterTen(const QStringList& statements)
    {
        Hold(true, 0, 25);
        TFyrnaLogElement& data = Register(true);
        Store(true, {}, 10);
        data.ClearLocalLogging();
        if (!statements.isEmpty())
            RunStatements(FPath, statements);
        data.EnableAutomatic();
        EXPECT_TRUE(Settle(true)) << Trail(Id);
        return data;
    }
};

// Once the writer has stored a batch, the automatic uploader knows the number the batch left in the
// row without reading it back.
TEST_F(FyrnaKeptNumberTest, TheNumberABatchStoredIsKnownWithoutReadingItBack)
{
    const TStoredLogNumber& stored = *UploadAfterTen({}).AutomaticUploader->Stored;
    EXPECT_EQ(Numbers(true), Range(11, 25));
    EXPECT_TRUE(stored.Known);
    EXPECT_FALSE(stored.Reading);
    EXPECT_EQ(stored.Value, 25);
    EXPECT_EQ(StoredLatest(true), 25);
}

// A store that fails (here the newest record's number is refused, and its row with it) leaves the
// number unknown: the next poll reads what the row holds and asks the device for that record again.
TEST_F(FyrnaKeptNumberTest, AFailedStoreLeavesTheNumberToBeReadAndItsRecordIsAskedForAgain)
{
    const TFyrnaLogElement& data = UploadAfterTen(
        {QStringLiteral("ALTER TABLE Rps ADD CONSTRAINT ckTestNewest CHECK (LatestDatalogNumber <> 25)")});
    EXPECT_EQ(Numbers(true), Range(11, 24));
    EXPECT_FALSE(data.AutomaticUploader->Stored->Known);
    EXPECT_EQ(UploadCommands(true), (QList<int>{10, 5}));

    ASSERT_TRUE(Settle(true)) << Trail(Id);
    EXPECT_EQ(UploadCommands(true), (QList<int>{10, 5, 1}));
    EXPECT_EQ(Numbers(true), Range(11, 24));
    EXPECT_EQ(StoredLatest(true), 24);
}

// The automatic uploader of either log against a controller that now and then answers a log
// number that is not its own: whatever it answers, every record it holds is stored once.
class FyrnaFalseLogNumbers : public FyrnaLogUploadersEndToEnd {
protected:
    // The controller holds records 1 to latest; 10 of them were stored by an earlier run.
    TFyrnaLogElement& StartLog(bool dataLog, int latest)
    {
        // A fresh controller for each case: nothing an earlier case held answers for it.
        if (Id != 0)
            CreateDevice(150, 39);
        Hold(dataLog, 0, latest);
        TFyrnaLogElement& element = Register(dataLog);
        Store(dataLog, {}, 10);
        if (dataLog)
            element.ClearLocalLogging();
        Device->OnReply = [this, dataLog](QByteArray& reply) {
            if (Device->Log.isEmpty() || !Rewrite)
                return;
            QString asked = Device->Log.last();
            // The event log's latest number shares its data id with the system alarms, read
            // earlier in the poll: it is the read that follows the earliest number.
            if (!dataLog && asked == LatestItem(false)
                && (Device->Log.size() < 2 || Device->Log[Device->Log.size() - 2] != EarliestItem(false)))
                asked = QStringLiteral("Read alarms");
            Rewrite(asked, reply);
        };
        element.EnableAutomatic();
        return element;
    }
    // The item that holds the log's latest number, and where in a reply (after its status) the
    // latest and the earliest number are.
    static QString LatestItem(bool dataLog)
    {
        return QStringLiteral("Read %1").arg(dataLog ? kDatalogNumbersId : kFyrnaLatestEventId);
    }
    static QString EarliestItem(bool dataLog)
    {
        return QStringLiteral("Read %1").arg(dataLog ? kDatalogNumbersId : kEarliestEventId);
    }
    static void Replace(QByteArray& reply, qsizetype at, quint32 value)
    {
        if (reply.size() < at + 4)
            return;
        qToBigEndian(value, reply.data() + at);
    }
    // A real-time poll, until its session closes; the uploaders and the writer may still be busy.
    bool PollOnce()
    {
        const qsizetype sessions = Device->Log.count(QStringLiteral("Close"));
        Listed(Id).PollDataNow();
        return WaitForIdle(Id, [&](TFyrna&) { return Device->Log.count(QStringLiteral("Close")) > sessions; });
    }
    // Sees each reply with the request it answers.
    std::function<void(const QString& asked, QByteArray& reply)> Rewrite;
};

TEST_F(FyrnaFalseLogNumbers, OneFalseLatestNumberNeitherStoresNorSkipsNorRepeatsARecord)
{
    for (const bool dataLog : {false, true}) {
        for (const TFalseLatest& f : FalseLatestNumbers()) {
            SCOPED_TRACE(std::string(dataLog ? "data " : "events ") + f.Name);
            Rewrite = nullptr;
            TFyrnaLogElement& element = StartLog(dataLog, 30);
            ASSERT_TRUE(SettlePolls(dataLog, 2)) << Trail(Id);
            ASSERT_EQ(Numbers(dataLog), Range(11, 30));

            // The controller made ten records; one reply of its latest number says otherwise.
            Hold(dataLog, 0, 40);
            bool rewritten = false;
            const auto forget = qScopeGuard([this] { Rewrite = nullptr; });
            Rewrite = [&](const QString& asked, QByteArray& reply) {
                if (asked == LatestItem(dataLog) && !std::exchange(rewritten, true))
                    Replace(reply, 1, f.Latest(40));
            };
            ASSERT_TRUE(Settle(dataLog)) << Trail(Id);
            ASSERT_TRUE(rewritten);
            Hold(dataLog, 0, 60);
            ASSERT_TRUE(SettlePolls(dataLog, 3)) << Trail(Id);
            EXPECT_EQ(Numbers(dataLog), Range(11, 60));
            EXPECT_EQ(StoredLatest(dataLog), 60);
            EXPECT_EQ(element.GetLastUploadedNumber(), 60);
            DeleteListed();
        }
    }
}

TEST_F(FyrnaFalseLogNumbers, RandomFalseNumbersForAWhileThenASoundLineStoreEveryRecordOnce)
{
    constexpr int kPolls = 60;
    constexpr double kSharePercent = 3.0;
    for (const bool dataLog : {false, true}) {
        SCOPED_TRACE(dataLog ? "data" : "events");
        Rewrite = nullptr;
        int held = 12;
        StartLog(dataLog, held);
        // Replies of both numbers rewritten now and then: a value of any size, one far ahead, one
        // behind, or a byte changed.
        QRandomGenerator random(176);
        int rewritten = 0;
        const auto forget = qScopeGuard([this] { Rewrite = nullptr; });
        Rewrite = [&](const QString& asked, QByteArray& reply) {
            const bool latest = asked == LatestItem(dataLog);
            if ((!latest && asked != EarliestItem(dataLog)) || reply.size() < 5 || random.bounded(100.0) >= kSharePercent)
                return;
            // The data log's one item holds both numbers: either is rewritten.
            const qsizetype at = dataLog && random.bounded(2) ? 5 : 1;
            ++rewritten;
            switch (random.bounded(4)) {
            case 0:
                Replace(reply, at, random.generate());
                break;
            case 1:
                Replace(reply, at, static_cast<quint32>(held) + random.bounded(1u, 70000u));
                break;
            case 2:
                Replace(reply, at, random.bounded(static_cast<quint32>(held)));
                break;
            default:
                reply[at + random.bounded(4)] ^= static_cast<char>(1 + random.bounded(255));
                break;
            }
        };
        for (int poll = 0; poll < kPolls; ++poll) {
            if (poll % 3 == 0)
                Hold(dataLog, 0, ++held);
            ASSERT_TRUE(Settle(dataLog)) << "poll " << poll << ": " << Trail(Id);
        }
        EXPECT_GT(rewritten, 0);

        Rewrite = nullptr;
        ASSERT_TRUE(SettlePolls(dataLog, 3)) << Trail(Id);
        EXPECT_EQ(Numbers(dataLog), Range(11, held));
        EXPECT_EQ(StoredLatest(dataLog), held);
        DeleteListed();
    }
}

// A log that went back (cleared, or another controller's) holds new records under numbers already
// stored, a little later than the old ones or from a clock a year behind: the automatic uploader
// reads what it holds, each record once, and the old log's rows stay without their numbers.
TEST_F(FyrnaFalseLogNumbers, ALogThatWentBackIsReadWholeAndKeepsTheOldRows)
{
    constexpr qint64 kYear = 365 * 86400;
    for (const bool dataLog : {false, true}) {
        for (const qint64 shift : {qint64{30}, -kYear}) {
            SCOPED_TRACE(std::string(dataLog ? "data " : "events ") + std::to_string(shift) + " s");
            TFyrnaLogElement& element = StartLog(dataLog, 130);
            ASSERT_TRUE(SettlePolls(dataLog, 2)) << Trail(Id);
            ASSERT_EQ(Numbers(dataLog), Range(11, 130));

            Hold(dataLog, 0, 20, shift);
            ASSERT_TRUE(SettlePolls(dataLog, 3)) << Trail(Id);
            Hold(dataLog, 0, 40, shift);
            ASSERT_TRUE(SettlePolls(dataLog, 3)) << Trail(Id);
            const QList<int> rows = Numbers(dataLog);
            EXPECT_EQ(rows.count(kClearedNumber), 120);
            EXPECT_EQ(rows.mid(rows.count(kClearedNumber)), Range(1, 40));
            EXPECT_EQ(StoredLatest(dataLog), 40);
            EXPECT_EQ(element.GetLastUploadedNumber(), 40);
            DeleteListed();
        }
    }
}

// A log that restarted and grew past the stored number before a poll saw it holds new records
// under the numbers stored and beyond: the automatic uploader reads it whole, each record once,
// and the old log's rows stay without their numbers.
TEST_F(FyrnaFalseLogNumbers, ALogThatRestartedAndGrewPastTheStoredNumberIsReadWhole)
{
    constexpr qint64 kYear = 365 * 86400;
    for (const bool dataLog : {false, true}) {
        for (const qint64 shift : {qint64{30}, -kYear}) {
            SCOPED_TRACE(std::string(dataLog ? "data " : "events ") + std::to_string(shift) + " s");
            StartLog(dataLog, 60);
            ASSERT_TRUE(SettlePolls(dataLog, 2)) << Trail(Id);
            ASSERT_EQ(Numbers(dataLog), Range(11, 60));

            Hold(dataLog, 0, 100, shift);
            ASSERT_TRUE(SettlePolls(dataLog, 3)) << Trail(Id);
            const QList<int> rows = Numbers(dataLog);
            EXPECT_EQ(rows.count(kClearedNumber), 50);
            EXPECT_EQ(rows.mid(rows.count(kClearedNumber)), Range(1, 100));
            DeleteListed();
        }
    }
}

// A log that went back is read by an automatic run that ends before it stores anything (the
// controller fails every read of its oldest number that the run asks for): the manual uploader's
// poll left the stored number alone meanwhile, so that the next run takes the records up, from the
// one after the oldest as any run below the controller's oldest record does, instead of taking the
// newest for stored.
TEST_F(FyrnaFalseLogNumbers, ARunThatStoredNothingIsTakenUpAgain)
{
    for (const bool dataLog : {false, true}) {
        SCOPED_TRACE(dataLog ? "data" : "events");
        Rewrite = nullptr;
        TFyrnaLogElement& element = StartLog(dataLog, 130);
        ASSERT_TRUE(SettlePolls(dataLog, 2)) << Trail(Id);
        ASSERT_EQ(Numbers(dataLog), Range(11, 130));

        Hold(dataLog, 0, 20, 30);
        int failed = 0;
        const auto forget = qScopeGuard([this] { Rewrite = nullptr; });
        Rewrite = [&](const QString& asked, QByteArray& reply) {
            if (asked == EarliestItem(dataLog)
                && QLatin1String(element.AutomaticUploader->GetState().Name()) == QLatin1String("TASUploadRecords")) {
                ++failed;
                reply = QByteArray(1, '\x01');
            }
        };
        ASSERT_TRUE(SettlePolls(dataLog, 3)) << Trail(Id);
        ASSERT_GE(failed, TUploadRecordsStateFunctions::kEarliestFailureLimit);
        ASSERT_EQ(Numbers(dataLog), QList<int>(120, kClearedNumber));

        Rewrite = nullptr;
        Hold(dataLog, 0, 40, 30);
        ASSERT_TRUE(SettlePolls(dataLog, 3)) << Trail(Id);
        const QList<int> rows = Numbers(dataLog);
        EXPECT_EQ(rows.count(kClearedNumber), 120);
        EXPECT_EQ(rows.mid(rows.count(kClearedNumber)), Range(2, 40));
        EXPECT_EQ(StoredLatest(dataLog), 40);
        DeleteListed();
    }
}

// The disk fills under the database while the controller gains records, and once it is freed the
// writer is slower than the upload while it writes what waited: no record the controller holds is
// given up, and each is stored once when the writer has room again.
TEST_F(FyrnaFalseLogNumbers, AFullDiskGivesUpNoRecordTheDeviceHoldsAndEachIsStoredOnce)
{
    TFullDisk disk(64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    ASSERT_TRUE(MoveDatabaseOnto(disk, FPath, [this](const QString& path) { Configure(true, path); }))
        << GetDBAccess().GetErrorText().toStdString();
    TDBQueuer& db = GetDBQueuer();
    for (const bool dataLog : {false, true}) {
        SCOPED_TRACE(dataLog ? "data" : "events");
        Rewrite = nullptr;
        StartLog(dataLog, 30);
        ASSERT_TRUE(SettlePolls(dataLog, 2)) << Trail(Id);
        ASSERT_EQ(Numbers(dataLog), Range(11, 30));

        db.MaxWaitingLogItems = 20;
        const auto restoreRoom = qScopeGuard([&db] { db.MaxWaitingLogItems = kMaxWaitingLogItems; });
        ASSERT_TRUE(disk.Fill());
        LogFillerAlarms(2000);
        ASSERT_TRUE(WaitFor([&] { return db.KeepingLogItems(); }));
        Hold(dataLog, 0, 60);
        ASSERT_TRUE(PollOnce()) << Trail(Id);

        // Once the disk is freed the writer, held behind a full queue, is slower than the upload.
        TWriterHeldBehindAFullQueue writer;
        disk.Free();
        ASSERT_TRUE(ReconnectTimer);
        ReconnectTimer->Fire();
        ASSERT_TRUE(db.IsDatabaseReady()) << GetDBAccess().GetErrorText().toStdString();
        ASSERT_TRUE(WaitFor([&] { return writer.Held(); }));
        Hold(dataLog, 0, 90);
        for (int poll = 0; poll < 3; ++poll)
            ASSERT_TRUE(PollOnce()) << "poll " << poll << ": " << Trail(Id);

        writer.Release();
        WaitForWriter();
        ASSERT_TRUE(WaitFor([&] { return !db.KeepingLogItems(); }));
        // The run the freed writer lets go on keeps its session; a poll asked meanwhile would wait
        // behind that hold until it times out.
        ASSERT_TRUE(WaitForIdle(Id, [&](TFyrna&) {
            return !Element(dataLog).AutomaticUploader->IsBusy() && GetDBThreadedAccess().IsDrained();
        })) << Trail(Id);
        ASSERT_TRUE(SettlePolls(dataLog, 3)) << Trail(Id);
        EXPECT_EQ(Numbers(dataLog), Range(11, 90));
        EXPECT_EQ(StoredLatest(dataLog), 90);
        DeleteListed();
    }
}

// Every real-time group 2 poll writes a local row of the polled values, with the two values a
// Fyrna record lacks not available, while the switch is on.
TEST_F(FyrnaLogUploadersEndToEnd, LocalDataRowsFollowTheRealTimePollsWhileSwitchedOn)
{
    Hold(true, 0, 0);
    TFyrnaLogElement& element = Register(true);
    const QString local = QStringLiteral("SELECT AhDischarged, AuxTemp, RecordNumber FROM DataLog WHERE RpsID = %1 AND "
                                         "DataSourceID = 1");
    auto localRows = [&] { return Rows(local.arg(Id)).size(); };
    ASSERT_GT(localRows(), 0);
    TTestSession session(FPath);
    session.Transaction.StartTransaction();
    session.Sql.SetSQL(local.arg(Id));
    session.Sql.ExecQuery();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::bit_cast<quint32>(static_cast<float>(session.Sql.Fields(i).AsDouble())), 0x7FFFFFFFu);
    EXPECT_TRUE(session.Sql.Fields(2).IsNull() || session.Sql.Fields(2).AsInteger() == -1);
    session.Transaction.Commit();

    element.ClearLocalLogging();
    const qsizetype before = localRows();
    ASSERT_TRUE(Settle(true)) << Trail(Id);
    EXPECT_EQ(localRows(), before);
    element.SetLocalLogging();
    ASSERT_TRUE(Settle(true)) << Trail(Id);
    EXPECT_GT(localRows(), before);
}

}  // namespace
}  // namespace ovd::test
