#include "devices/fyrna/FyrnaLogUploader.h"

#include "core/Translations.h"
#include "db/DBQueueItem.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/LogNumberCheck.h"
#include "devices/framework/ShellState.h"
#include "devices/fyrna/CFyrnaGetEarliestLogIndex.h"
#include "devices/fyrna/FyrnaEventLogSpecificFunctions.h"
#include "devices/fyrna/FyrnaLogEntry.h"
#include "devices/fyrna/FyrnaLogSpecificFunctions.h"
#include "devices/fyrna/FyrnaLogUploaderStates.h"
#include "devices/fyrna/FyrnaRps.h"
#include "mib/MibObject.h"
#include "polling/OvdCommands.h"
#include "polling/Trace.h"

#include <algorithm>
#include <utility>

namespace ovd {
namespace {

const TTrace& UploadTrace()
{
    static const TTrace trace(QStringLiteral("FyrnaLogUpload"));
    return trace;
}

int NumberOf(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? obj->GetIntegerValue() : -1;
}

// The automatic uploaders' kinds; 0 and 1 are the manual ones.
bool IsAutomaticKind(int kind)
{
    return kind >= 2;
}

}  // namespace

TUploaderDispatchScope::TUploaderDispatchScope(TFyrnaLogUploader& uploader) : FUploader(uploader)
{
    ++FUploader.FDepth;
}

TUploaderDispatchScope::~TUploaderDispatchScope()
{
    if (--FUploader.FDepth > 0)
        return;
    std::vector<std::unique_ptr<TFyrnaUploaderStateBase>> retired;
    retired.swap(FUploader.FRetired);
}

TFyrnaLogUploader::TFyrnaLogUploader(TFyrna& device, int kind, bool localLogging, bool autoEnabled,
                                     TMibObject* latestObject, TMibObject* earliestObject)
    : Device(device),
      LatestObject(latestObject),
      EarliestObject(earliestObject),
      Kind(kind),
      LocalLogging(localLogging),
      AutoEnabled(autoEnabled)
{
}

TFyrnaLogUploader::~TFyrnaLogUploader() = default;

void TFyrnaLogUploader::Stop()
{
    RecordsToProcess.clear();
}

void TFyrnaLogUploader::ReadStoredNumber()
{
    const std::shared_ptr<TStoredLogNumber> stored = Stored;
    const std::weak_ptr<TStoredLogNumber> weak = stored;
    const int generation = stored->Generation;
    auto onNumber = [weak, generation](int number) {
        const std::shared_ptr<TStoredLogNumber> current = weak.lock();
        if (current && current->Generation == generation)
            current->Loaded(number);
    };
    // A failed read is no number: the next need asks again.
    auto onFailed = [weak, generation] {
        const std::shared_ptr<TStoredLogNumber> current = weak.lock();
        if (current && current->Generation == generation)
            current->Reading = false;
    };
    stored->Reading = true;
    if (Functions->ReadLatestNumber(std::move(onNumber), std::move(onFailed)) < 0 && stored->Generation == generation)
        stored->Reading = false;
}

void TFyrnaLogUploader::AwaitWrittenNumber(int number, std::uint64_t failuresBefore)
{
    const std::shared_ptr<TStoredLogNumber> stored = Stored;
    const std::weak_ptr<TStoredLogNumber> weak = stored;
    const int generation = stored->Generation;
    auto onDone = [weak, generation, number](bool written) {
        const std::shared_ptr<TStoredLogNumber> current = weak.lock();
        if (!current || current->Generation != generation)
            return;
        if (written) {
            current->Loaded(number);
            return;
        }
        // The row may hold less than was written: the next need reads it.
        current->Known = current->Reading = false;
    };
    stored->Reading = true;
    if (GetDBQueuer().QueueAfterWrites(failuresBefore, std::move(onDone)) < 0 && stored->Generation == generation)
        stored->Reading = false;
}

void TFyrnaLogUploader::BatchWritten(int number, std::uint64_t failuresBefore)
{
    // Nothing written leaves the row, and so the number known of it, as it was.
    if (number < 0)
        return;
    Stored->Forget();
    if (Functions->ReadsWrittenNumber())
        AwaitWrittenNumber(number, failuresBefore);
}

bool TFyrnaLogUploader::LoadLatestNumber()
{
    if (!Stored->Known && !Stored->Reading)
        ReadStoredNumber();
    if (!Stored->Known) {
        Stored->PollWaiting = true;
        return false;
    }
    LatestNumber = Stored->Value;
    return true;
}

void TFyrnaLogUploader::ResetLogNumber()
{
    // A replaced controller starts at its newest number even before a second read bears it out:
    // a mark beyond the believed latest is set back to it at the next poll.
    const int latest = DeviceLatestNumber() >= 0 ? DeviceLatestNumber() : NumberOf(LatestObject);
    // Nothing is known of the device's log before its numbers are read.
    if (latest < 0)
        return;
    SetLogNumber(latest);
}

void TFyrnaLogUploader::SetLogNumber(int number)
{
    LatestNumber = number;
    if (Stored->Known && Stored->Value == number)
        return;
    // Behind the records of a run still queued for the writer, which set the number as they are
    // stored: once it has run, the row holds this number, unless a write failed.
    const std::uint64_t failures = GetDBQueuer().WriterFailureCount();
    Functions->SetLatestNumber(number, true);
    Stored->Forget();
    Stored->Known = true;
    Stored->Value = number;
    if (Functions->ReadsWrittenNumber())
        AwaitWrittenNumber(number, failures);
    else
        ReadStoredNumber();
}

void TFyrnaLogUploader::HoldToken()
{
    if (!Device.PollingManager)
        return;
    // One hold at a time: a hold still registered would keep the session open for good.
    ReleaseToken();
    auto token = std::make_unique<TCTokenCommand>();
    token->SessionKind = GetSessionKind();
    token->HoldAction = haHold;
    HoldHandle = Device.AddCommand(std::move(token));
    HoldActive = true;
}

void TFyrnaLogUploader::ReleaseToken()
{
    if (!HoldActive || !Device.PollingManager)
        return;
    auto token = std::make_unique<TCTokenCommand>();
    token->SessionKind = GetSessionKind();
    token->HoldAction = haRelease;
    token->HoldHandle = HoldHandle;
    Device.AddCommand(std::move(token));
    HoldActive = false;
    HoldHandle = 0;
}

int TFyrnaLogUploader::DeviceLatestNumber() const
{
    if (Numbers)
        return Numbers->Known() ? static_cast<int>(Numbers->Believed().Latest) : -1;
    return NumberOf(LatestObject);
}

int TFyrnaLogUploader::DeviceEarliestNumber() const
{
    if (Numbers)
        return Numbers->Known() ? static_cast<int>(Numbers->Believed().Earliest) : -1;
    return NumberOf(EarliestObject);
}

int TFyrnaLogUploader::CountToUpload() const
{
    return static_cast<int>(std::ranges::count_if(RecordsToProcess, [](const TLogIndexObject& i) { return !i.InDatabase; }));
}

void TFyrnaLogUploader::NotifyStateChanged()
{
    if (Announce)
        Device.NotifyLogUploadStateChanged();
}

void TFyrnaLogUploader::NotifyKind()
{
    if (Announce)
        Device.NotifyLogUploadKind(static_cast<std::uint8_t>(Kind));
}

void TFyrnaLogUploader::ClearStoredRecordNumbers()
{
    if (OnClearStoredRecordNumbers)
        OnClearStoredRecordNumbers();
}

bool TFyrnaLogUploader::ApplyPollRules(bool automatic)
{
    // Switched off, the automatic uploader has nothing to do; the log page still shows the stored
    // number as far as it is known.
    if (automatic && !AutoEnabled) {
        if (Stored->Known)
            LatestNumber = Stored->Value;
        return true;
    }
    if (!GetDBQueuer().IsDatabaseReady()) {
        // The database that comes back may hold other numbers.
        ForgetStoredNumber();
        Stored->ClearedAt = -1;
        return false;
    }
    const int latest = DeviceLatestNumber();
    const int earliest = DeviceEarliestNumber();
    // Unread numbers would look like a cleared log.
    if (latest < 0 || earliest < 0)
        return false;
    if (!LoadLatestNumber())
        return false;
    if (automatic) {
        if (LatestNumber < earliest + 1)
            LatestNumber = earliest + 1;
    } else if (AutomaticOn && AutomaticOn()) {
        // The automatic uploader's run may be reading up from below the number: set to the newest
        // here, it would pass over what that run had not stored, were the run to end first.
        return true;
    } else if (LatestNumber < earliest + 1) {
        ResetLogNumber();
    }
    if (latest < LatestNumber) {
        // An empty device log asks for the same clear at every poll: once is enough until rows
        // are stored again.
        if (Stored->ClearedAt != latest) {
            ClearStoredRecordNumbers();
            Stored->ClearedAt = latest;
        }
        // The log was cleared or is another controller's: the automatic uploader reads what it
        // holds, from its oldest record, or the records it made before this poll were never stored.
        if (automatic)
            SetLogNumber(earliest);
        else
            ResetLogNumber();
    }
    return true;
}

void TFyrnaLogUploader::RestartFromEarliest()
{
    MarkNumber = -1;
    ClearStoredRecordNumbers();
    SetLogNumber(DeviceEarliestNumber());
}

void TFyrnaLogUploader::Retire(std::unique_ptr<TFyrnaUploaderStateBase> old, const char* next)
{
    UploadTrace().Write(QStringLiteral("FyrnaDataLogManager (RpsId %1) State %2  -> %3 ")
                            .arg(Device.RpsId)
                            .arg(QLatin1String(old ? old->Name() : "nil"), QLatin1String(next)));
    NotifyStateChanged();
    if (old)
        FRetired.push_back(std::move(old));
}

// Automatic uploader.

TFyrnaAutomaticLogUploader::TFyrnaAutomaticLogUploader(TFyrna& device, int kind, bool localLogging, bool autoEnabled,
                                                       TMibObject* latestObject, TMibObject* earliestObject)
    : TFyrnaLogUploader(device, kind, localLogging, autoEnabled, latestObject, earliestObject),
      State(std::make_unique<TASUninitialized>(*this))
{
}

TFyrnaAutomaticLogUploader::~TFyrnaAutomaticLogUploader() = default;

void TFyrnaAutomaticLogUploader::Switch(std::unique_ptr<TFyrnaAutomaticUploaderState> next)
{
    TUploaderDispatchScope scope(*this);
    std::unique_ptr<TFyrnaAutomaticUploaderState> old = std::exchange(State, std::move(next));
    TFyrnaAutomaticUploaderState& current = *State;
    Retire(std::move(old), current.Name());
    // An observer of the change may have stopped the machine meanwhile.
    if (State.get() == &current)
        current.Enter();
}

void TFyrnaAutomaticLogUploader::Poll()
{
    TUploaderDispatchScope scope(*this);
    State->Poll();
}

void TFyrnaAutomaticLogUploader::StoreRecord(const TFyrnaLogEntry& entry)
{
    Functions->StoreRecord(entry, true);
}

bool TFyrnaAutomaticLogUploader::IsBusy() const
{
    return State->IsBusy();
}

void TFyrnaAutomaticLogUploader::Stop()
{
    TUploaderDispatchScope scope(*this);
    TFyrnaLogUploader::Stop();
    State->Stop();
}

void TFyrnaAutomaticLogUploader::StopState()
{
    TUploaderDispatchScope scope(*this);
    State->Stop();
}

// Manual uploader.

TFyrnaManualLogUploader::TFyrnaManualLogUploader(TFyrna& device, int kind, bool localLogging, bool autoEnabled,
                                                 TMibObject* latestObject, TMibObject* earliestObject)
    : TFyrnaLogUploader(device, kind, localLogging, autoEnabled, latestObject, earliestObject),
      State(std::make_unique<TMSUninitialized>(*this))
{
}

TFyrnaManualLogUploader::~TFyrnaManualLogUploader() = default;

void TFyrnaManualLogUploader::Switch(std::unique_ptr<TFyrnaManualUploaderState> next)
{
    TUploaderDispatchScope scope(*this);
    std::unique_ptr<TFyrnaManualUploaderState> old = std::exchange(State, std::move(next));
    TFyrnaManualUploaderState& current = *State;
    Retire(std::move(old), current.Name());
    // An observer of the change may have stopped the machine meanwhile.
    if (State.get() == &current)
        current.Enter();
}

void TFyrnaManualLogUploader::Poll()
{
    TUploaderDispatchScope scope(*this);
    State->Poll();
}

void TFyrnaManualLogUploader::StoreRecord(const TFyrnaLogEntry& entry)
{
    Functions->StoreRecord(entry, false);
}

bool TFyrnaManualLogUploader::IsBusy() const
{
    return State->IsBusy();
}

void TFyrnaManualLogUploader::Stop()
{
    TUploaderDispatchScope scope(*this);
    TFyrnaLogUploader::Stop();
    State->Stop();
}

void TFyrnaManualLogUploader::RequestUpload(int from, int to)
{
    TUploaderDispatchScope scope(*this);
    // A running upload keeps its range.
    if (State->IsBusy())
        return;
    From = from;
    To = to;
    RequestFlag = false;
    State->RequestUpload();
}

void TFyrnaManualLogUploader::ClampRange()
{
    if (From == -1 && To == -1)
        return;
    // Wide arithmetic: the device's numbers may be anything up to the largest integer.
    const long long first = static_cast<long long>(DeviceEarliestNumber()) + 1;
    const int latest = DeviceLatestNumber();
    if ((From < first && To < first) || (From > latest && To > latest)) {
        From = To = -1;
        return;
    }
    From = static_cast<int>(std::max<long long>(From, first));
    To = std::min(To, latest);
}

int TFyrnaManualLogUploader::GetProgress() const
{
    if (ScannedNumbers <= 0)
        return 0;
    const long long range = static_cast<long long>(To) - StartFrom + 1;
    if (range <= 0)
        return 0;
    return static_cast<int>(std::clamp(static_cast<long long>(ScannedNumbers) * 100 / range, 0LL, 100LL));
}

// The four uploaders of the two logs.

TFyrnaAutomaticDataLogUploader::TFyrnaAutomaticDataLogUploader(TFyrna& device, int kind, bool localLogging,
                                                               bool autoEnabled, TMibObject* latestObject,
                                                               TMibObject* earliestObject)
    : TFyrnaAutomaticLogUploader(device, kind, localLogging, autoEnabled, latestObject, earliestObject)
{
    Functions = std::make_unique<TFyrnaDataLogSpecificFunctions>(device);
}

TFyrnaAutomaticEventLogUploader::TFyrnaAutomaticEventLogUploader(TFyrna& device, int kind, bool localLogging,
                                                                 bool autoEnabled, TMibObject* latestObject,
                                                                 TMibObject* earliestObject)
    : TFyrnaAutomaticLogUploader(device, kind, localLogging, autoEnabled, latestObject, earliestObject)
{
    Functions = std::make_unique<TFyrnaEventLogSpecificFunctions>(device);
}

TFyrnaManualDataLogUploader::TFyrnaManualDataLogUploader(TFyrna& device, int kind, bool localLogging, bool autoEnabled,
                                                         TMibObject* latestObject, TMibObject* earliestObject)
    : TFyrnaManualLogUploader(device, kind, localLogging, autoEnabled, latestObject, earliestObject)
{
    Functions = std::make_unique<TFyrnaDataLogSpecificFunctions>(device);
}

TFyrnaManualEventLogUploader::TFyrnaManualEventLogUploader(TFyrna& device, int kind, bool localLogging,
                                                           bool autoEnabled, TMibObject* latestObject,
                                                           TMibObject* earliestObject)
    : TFyrnaManualLogUploader(device, kind, localLogging, autoEnabled, latestObject, earliestObject)
{
    Functions = std::make_unique<TFyrnaEventLogSpecificFunctions>(device);
}

// Prepare step.

TPrepareUploadStateFunctions::TPrepareUploadStateFunctions(TFyrna& device, TFyrnaLogUploader& uploader)
    : Device(device), Uploader(uploader)
{
}

TPrepareUploadStateFunctions::~TPrepareUploadStateFunctions() = default;

void TPrepareUploadStateFunctions::Step()
{
    Uploader.NotifyKind();
    const int endPoint = GetEndPoint();
    if (endPoint == -1 && StartPoint == -1) {
        Uploader.ReleaseToken();
        NothingToDo();
        return;
    }
    if (Uploader.EndReached) {
        if (Uploader.CountToUpload() == 0) {
            Uploader.ReleaseToken();
            NothingToDo();
        } else {
            ReadyToUpload();
        }
        return;
    }
    if (Uploader.CountToUpload() == kUploadRecords) {
        ReadyToUpload();
        return;
    }
    // Without the database nothing is asked: the next poll with a ready database asks again, and
    // meanwhile the session need not stay open.
    if (!GetDBQueuer().IsDatabaseReady()) {
        QueryFailed = true;
        Uploader.ReleaseToken();
        return;
    }
    int last = endPoint;
    if (StartPoint >= endPoint)
        last = StartPoint;
    else if (endPoint - StartPoint >= kBatchNumbers)
        last = StartPoint + kBatchNumbers - 1;
    const std::weak_ptr<bool> alive = FAlive;
    TFyrnaLogUploader& uploader = Uploader;
    auto onData = [this, alive, &uploader](TDBQIReader& item, TIBSQL&) {
        if (alive.expired())
            return;
        TUploaderDispatchScope scope(uploader);
        QueryDone(static_cast<TDBQIGetMissingLogIndexes&>(item).Indexes);
    };
    auto onError = [this, alive, &uploader](TDBQIReader&, const QString&) {
        if (alive.expired())
            return;
        TUploaderDispatchScope scope(uploader);
        QueryPending = false;
        QueryFailed = true;
        uploader.ReleaseToken();
    };
    QueryPending = true;
    QueryFailed = false;
    QueryHandle = Uploader.Functions->GetMissingIndexes(StartPoint, last, std::move(onError), std::move(onData));
    if (QueryHandle < 0) {
        QueryPending = false;
        QueryFailed = true;
        Uploader.ReleaseToken();
    }
}

void TPrepareUploadStateFunctions::RetryFailedQuery()
{
    if (!QueryFailed || QueryPending)
        return;
    QueryFailed = false;
    Step();
}

void TPrepareUploadStateFunctions::QueryDone(const std::vector<TLogIndexObject>& indexes)
{
    QueryPending = false;
    int taken = 0;
    for (const TLogIndexObject& index : indexes) {
        if (Uploader.CountToUpload() == kUploadRecords)
            break;
        Uploader.RecordsToProcess.push_back(index);
        ++taken;
    }
    // The numbers not taken are asked again by the next query.
    StartPoint += taken;
    if (GetEndPoint() < StartPoint)
        Uploader.EndReached = true;
    ScannedCount(taken);
    Step();
}

void TPrepareUploadStateFunctions::Cancel()
{
    if (!QueryPending)
        return;
    QueryPending = false;
    try {
        GetDBQueuer().CancelWrite(static_cast<std::uint32_t>(QueryHandle));
    } catch (const EDBQINotFound&) {
        // The query has already run; its answer is ignored.
    }
    FAlive = std::make_shared<bool>(true);
}

// Upload step.

TUploadRecordsStateFunctions::TUploadRecordsStateFunctions(TFyrna& device, TFyrnaLogUploader& uploader)
    : Device(device), Uploader(uploader)
{
}

TUploadRecordsStateFunctions::~TUploadRecordsStateFunctions() = default;

template <class F>
auto TUploadRecordsStateFunctions::Guarded(F call)
{
    const std::weak_ptr<bool> alive = FAlive;
    TFyrnaLogUploader& uploader = Uploader;
    return [this, alive, &uploader, call](auto&&...) {
        if (alive.expired())
            return;
        TUploaderDispatchScope scope(uploader);
        (this->*call)();
    };
}

void TUploadRecordsStateFunctions::Start()
{
    auto command = std::make_unique<TCFyrnaGetEarliestLogIndex>(Uploader.EarliestObject);
    command->SessionKind = Uploader.GetSessionKind();
    command->SetOnSuccess(Guarded(&TUploadRecordsStateFunctions::EarliestSucceeded));
    command->SetOnFailure(Guarded(&TUploadRecordsStateFunctions::EarliestFailed));
    EarliestPending = true;
    EarliestHandle = Device.AddCommand(std::move(command));
    Uploader.ReleaseToken();
}

void TUploadRecordsStateFunctions::EarliestSucceeded()
{
    EarliestPending = false;
    EarliestFailures = 0;
    Uploader.HoldToken();
    BuildAndQueue();
}

void TUploadRecordsStateFunctions::EarliestFailed()
{
    EarliestPending = false;
    if (++EarliestFailures >= kEarliestFailureLimit) {
        Failed();
        return;
    }
    Start();
}

void TUploadRecordsStateFunctions::BuildAndQueue()
{
    LastInDatabase = -1;
    std::unique_ptr<TCUploadLogEntry> command = Uploader.Functions->CreateUploadCommand(Uploader.EarliestObject);
    const std::vector<TLogIndexObject>& records = Uploader.RecordsToProcess;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].InDatabase) {
            if (i + 1 == records.size())
                LastInDatabase = records[i].RecordNumber;
            continue;
        }
        Batch.push_back(Uploader.Functions->CreateLogEntry(records[i].RecordNumber));
        command->AddEntry(*Batch.back());
    }
    Uploader.RecordsToProcess.clear();
    if (Batch.empty()) {
        BatchDone();
        return;
    }
    MarkEntry.reset();
    const int mark = GetNumber();
    if (IsAutomaticKind(Uploader.Kind) && std::exchange(Uploader.MarkToCheck, false) && Uploader.MarkNumber == mark
        && mark >= Uploader.DeviceEarliestNumber() + 1 && Batch.front()->RecordNumber == mark + 1) {
        MarkEntry = Uploader.Functions->CreateLogEntry(mark);
        command->AddEntry(*MarkEntry);
    }
    const int outstanding = GetEndPoint() - GetNumber() + (IsAutomaticKind(Uploader.Kind) ? 0 : 1);
    command->SessionKind = Uploader.GetSessionKind();
    command->StatusText = TranslateFormat(QStringLiteral("Uploading %s entries. %s entries outstanding."),
                                          {Uploader.Functions->GetLogName(), QString::number(outstanding)});
    command->SetOnSuccess(Guarded(&TUploadRecordsStateFunctions::UploadSucceeded));
    command->SetOnFailure(Guarded(&TUploadRecordsStateFunctions::UploadFailed));
    UploadPending = true;
    UploadHandle = Device.AddCommand(std::move(command));
    Uploader.ReleaseToken();
}

void TUploadRecordsStateFunctions::UploadSucceeded()
{
    // The stores would be refused: the records are read again once the database is back.
    if (!GetDBQueuer().IsDatabaseReady()) {
        UploadFailed();
        return;
    }
    UploadPending = false;
    UploadFailures = 0;
    Uploader.HoldToken();
    const std::unique_ptr<TFyrnaLogEntry> mark = std::move(MarkEntry);
    if (mark && mark->IsValid() && mark->RecordNumber == Uploader.MarkNumber && mark->RecordNumber == GetNumber()
        && mark->GetTimeStamp() != Uploader.MarkTime) {
        UploadTrace().Write(QStringLiteral("FyrnaDataLogManager (RpsId %1) record %2 holds another time than when it "
                                           "was stored; the log restarted and is read from its oldest record")
                                .arg(Device.RpsId)
                                .arg(mark->RecordNumber));
        Batch.clear();
        Uploader.RestartFromEarliest();
        BatchDone();
        return;
    }
    TFyrnaLogSpecificFunctions& functions = *Uploader.Functions;
    // Taken before the first store: the writer may run it at once.
    const std::uint64_t failures = GetDBQueuer().WriterFailureCount();
    functions.BeginBatch();
    const bool automatic = IsAutomaticKind(Uploader.Kind);
    const int earliest = Uploader.DeviceEarliestNumber();
    bool refused = false;
    // The number the automatic stores leave in the row.
    int written = -1;
    for (const std::unique_ptr<TFyrnaLogEntry>& entry : Batch) {
        // Unread or already overwritten by the device: never stored.
        if (!entry->IsValid() || entry->RecordNumber < earliest + 1) {
            SetNumber(earliest + 1);
        } else if (!IsApplicationClosing()) {
            // While the writes of an outage catch up, a full queue would drop the store: the number
            // stays before the record, which the device still holds and the next cycle reads again.
            if (!GetDBQueuer().HasRoomForLogItem()) {
                refused = true;
                break;
            }
            Uploader.StoreRecord(*entry);
            SetNumber(automatic ? entry->RecordNumber : entry->RecordNumber + 1);
            written = entry->RecordNumber;
            if (automatic) {
                Uploader.MarkNumber = entry->RecordNumber;
                Uploader.MarkTime = entry->GetTimeStamp();
            }
        }
    }
    Batch.clear();
    if (automatic && LastInDatabase != -1 && !refused) {
        functions.SetLatestNumber(LastInDatabase, true);
        Uploader.LatestNumber = written = LastInDatabase;
    }
    Uploader.RecordsToProcess.clear();
    functions.EndBatch();
    Uploader.Stored->ClearedAt = -1;
    // The automatic stores move the stored number as they run.
    if (automatic)
        Uploader.BatchWritten(written, failures);
    const std::weak_ptr<bool> alive = FAlive;
    Uploader.NotifyStateChanged();
    // An observer may have stopped the upload on hearing of the batch.
    if (!alive.expired())
        BatchDone();
}

void TUploadRecordsStateFunctions::UploadFailed()
{
    UploadPending = false;
    Batch.clear();
    MarkEntry.reset();
    ++UploadFailures;
    Uploader.HoldToken();
    // Finds nothing to upload: the state prepares the same numbers again.
    BuildAndQueue();
}

void TUploadRecordsStateFunctions::Cancel()
{
    // Late answers of the cancelled commands are ignored.
    FAlive = std::make_shared<bool>(true);
    if (UploadPending)
        Device.CancelCommand(UploadHandle);
    if (EarliestPending)
        Device.CancelCommand(EarliestHandle);
    UploadPending = EarliestPending = false;
    Uploader.ReleaseToken();
    Batch.clear();
    MarkEntry.reset();
}

}  // namespace ovd
