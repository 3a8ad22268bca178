#pragma once
// The uploaders that copy a Fyrna controller's numbered log records into the database, each record
// once. Both work in cycles: prepare (ask the database, at most 20 numbers at a time, which numbers
// are stored, until 10 missing ones are collected or the range is exhausted), upload (read those
// records in one command of the polling session and store them), prepare again. The automatic
// uploader follows the device's newest record after every real-time poll; the manual uploader
// fetches a range the user asks for. Hold and release tokens keep the session open between the
// commands of a cycle.

#include "db/DBQIGetMissingLogIndexes.h"
#include "devices/framework/OvdCommand.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ovd {

class TFyrna;
class TLogNumberCheck;
class TFyrnaLogEntry;
class TFyrnaLogSpecificFunctions;
class TFyrnaLogUploader;
class TMibObject;

// The base of both machines' states; the uploader frees a replaced state only once no call into
// it is running any more.
class TFyrnaUploaderStateBase {
public:
    virtual ~TFyrnaUploaderStateBase() = default;
    virtual const char* Name() const = 0;
};

// Keeps the uploader's replaced states alive until the outermost call into the uploader returns.
class TUploaderDispatchScope {
public:
    explicit TUploaderDispatchScope(TFyrnaLogUploader& uploader);
    ~TUploaderDispatchScope();
    TUploaderDispatchScope(const TUploaderDispatchScope&) = delete;
    TUploaderDispatchScope& operator=(const TUploaderDispatchScope&) = delete;

private:
    TFyrnaLogUploader& FUploader;
};

// A device's stored latest record number of one log, shared by the log's two uploaders so that
// their polls never wait on the database. It is read on the writer, behind everything queued
// before, once; an uploader that queues a change to it knows it again once the change has been
// written, and forgets it when a write failed: the next need reads it again.
struct TStoredLogNumber {
    bool Known = false;
    bool Reading = false;
    int Value = -1;
    // A poll went without the number; OnLoaded runs once it is in.
    bool PollWaiting = false;
    // Answers of reads asked before the last change are stale.
    int Generation = 0;
    // The device's newest number when the log's stored record numbers were last cleared; -1 once
    // rows may carry numbers again.
    int ClearedAt = -1;
    std::function<void()> OnLoaded;

    void Forget()
    {
        Known = Reading = false;
        ++Generation;
    }
    // The number is in: a poll that went without it goes on.
    void Loaded(int number)
    {
        Known = true;
        Reading = false;
        Value = number;
        if (std::exchange(PollWaiting, false) && OnLoaded)
            OnLoaded();
    }
};

class TFyrnaLogUploader {
public:
    // The objects are the element's; kind 0 to 3 as the log page knows them (manual event, manual
    // data, automatic event, automatic data).
    TFyrnaLogUploader(TFyrna& device, int kind, bool localLogging, bool autoEnabled, TMibObject* latestObject,
                      TMibObject* earliestObject);
    virtual ~TFyrnaLogUploader();
    TFyrnaLogUploader(const TFyrnaLogUploader&) = delete;
    TFyrnaLogUploader& operator=(const TFyrnaLogUploader&) = delete;

    // After every real-time poll.
    virtual void Poll() = 0;
    virtual void StoreRecord(const TFyrnaLogEntry& entry) = 0;
    virtual std::uint8_t GetSessionKind() const = 0;
    virtual bool IsBusy() const = 0;
    // Forgets the collected numbers and stops the machine (back to idle, commands cancelled).
    virtual void Stop();

    // True when LatestNumber holds the stored latest number; otherwise it is being read, and the
    // poll that asked waits for it.
    bool LoadLatestNumber();
    // The device's newest number becomes the stored latest number, written on the writer unless
    // already stored.
    void ResetLogNumber();
    // The number becomes the stored latest number, written on the writer unless already stored.
    void SetLogNumber(int number);
    // The stored number may have changed behind the uploaders: it is read again at the next need.
    void ForgetStoredNumber() { Stored->Forget(); }
    // After an automatic batch whose writes left number in the row (-1: they wrote none).
    void BatchWritten(int number, std::uint64_t failuresBefore);
    // Tokens of the uploader's session kind: the session stays open while a hold is registered.
    void HoldToken();
    void ReleaseToken();
    // The device's newest and oldest record numbers; -1 while unread.
    int DeviceLatestNumber() const;
    int DeviceEarliestNumber() const;
    // Entries of RecordsToProcess not yet in the database.
    int CountToUpload() const;
    void NotifyStateChanged();
    void NotifyKind();

    // The element's: the device's stored record numbers are cleared.
    std::function<void()> OnClearStoredRecordNumbers;
    // The element's, for the manual uploader: true while the log's automatic uploader is on, which
    // then keeps the stored number.
    std::function<bool()> AutomaticOn;
    // Off for an uploader being discarded with its device's objects: its last stop tells the log
    // page nothing.
    bool Announce = true;

    bool EndReached = false;
    int LatestNumber = -1;
    // The record the automatic uploader stored last, and its time. The first command of a run reads
    // it again (MarkToCheck): another time under its number is a log that restarted and grew past
    // it unseen, whose records up to it the old rows would otherwise stand in for.
    int MarkNumber = -1;
    TDateTime MarkTime = 0;
    bool MarkToCheck = false;
    TCommandHandle HoldHandle = 0;
    bool HoldActive = false;
    TFyrna& Device;
    TMibObject* const LatestObject;
    TMibObject* const EarliestObject;
    const int Kind;
    bool LocalLogging;
    bool AutoEnabled;
    std::unique_ptr<TFyrnaLogSpecificFunctions> Functions;
    std::vector<TLogIndexObject> RecordsToProcess;
    // The element's: the device's log numbers, believed once a read bears them out; none: as read.
    const TLogNumberCheck* Numbers = nullptr;
    // The element gives both uploaders of a log the same one.
    std::shared_ptr<TStoredLogNumber> Stored = std::make_shared<TStoredLogNumber>();

    // The Poll rules of both machines, true when the database is ready and the device's numbers
    // are read; automatic selects the automatic uploader's rule for a stored number below the
    // device's oldest record.
    bool ApplyPollRules(bool automatic);
    // The log restarted: the old rows' numbers are cleared and the automatic uploader reads what
    // the device holds from its oldest record.
    void RestartFromEarliest();

protected:
    friend class TUploaderDispatchScope;
    // The next state is current, traced and announced; the old one is freed later.
    void Retire(std::unique_ptr<TFyrnaUploaderStateBase> old, const char* next);

private:
    void ClearStoredRecordNumbers();
    // Queues the read of the stored number on the writer.
    void ReadStoredNumber();
    // In place of that read after queued writes that leave number in the row: known once they have
    // run, unless a write of the writer failed since failuresBefore was taken.
    void AwaitWrittenNumber(int number, std::uint64_t failuresBefore);

    int FDepth = 0;
    std::vector<std::unique_ptr<TFyrnaUploaderStateBase>> FRetired;
};

class TFyrnaAutomaticUploaderState;
class TFyrnaManualUploaderState;

class TFyrnaAutomaticLogUploader : public TFyrnaLogUploader {
public:
    TFyrnaAutomaticLogUploader(TFyrna& device, int kind, bool localLogging, bool autoEnabled, TMibObject* latestObject,
                               TMibObject* earliestObject);
    ~TFyrnaAutomaticLogUploader() override;

    void Poll() override;
    void StoreRecord(const TFyrnaLogEntry& entry) override;
    std::uint8_t GetSessionKind() const override { return skBackground; }
    bool IsBusy() const override;
    void Stop() override;
    // Stops the machine without forgetting anything else (the element's restart and stop).
    void StopState();

    template <class TState>
    void ChangeState()
    {
        Switch(std::make_unique<TState>(*this));
    }
    TFyrnaAutomaticUploaderState& GetState() const { return *State; }

    std::unique_ptr<TFyrnaAutomaticUploaderState> State;
    // Progress of the current run: where it started and how many numbers it has passed over.
    int StartNumber = 0;
    int Total = 0;

private:
    void Switch(std::unique_ptr<TFyrnaAutomaticUploaderState> next);
};

class TFyrnaManualLogUploader : public TFyrnaLogUploader {
public:
    TFyrnaManualLogUploader(TFyrna& device, int kind, bool localLogging, bool autoEnabled, TMibObject* latestObject,
                            TMibObject* earliestObject);
    ~TFyrnaManualLogUploader() override;

    void Poll() override;
    void StoreRecord(const TFyrnaLogEntry& entry) override;
    std::uint8_t GetSessionKind() const override { return skConnectNow; }
    bool IsBusy() const override;
    void Stop() override;
    void RequestUpload(int from, int to);
    // The range narrowed to the records the device holds; -1, -1 when it holds none of them.
    void ClampRange();
    // Percent of the range passed over, 0 to 100.
    int GetProgress() const;

    template <class TState>
    void ChangeState()
    {
        Switch(std::make_unique<TState>(*this));
    }
    TFyrnaManualUploaderState& GetState() const { return *State; }

    // The requested range; From is the next number to fetch.
    int From = -1;
    int To = -1;
    std::unique_ptr<TFyrnaManualUploaderState> State;
    bool RequestFlag = false;
    int StartFrom = 0;
    int ScannedNumbers = 0;

private:
    void Switch(std::unique_ptr<TFyrnaManualUploaderState> next);
};

class TFyrnaAutomaticDataLogUploader : public TFyrnaAutomaticLogUploader {
public:
    TFyrnaAutomaticDataLogUploader(TFyrna& device, int kind, bool localLogging, bool autoEnabled,
                                   TMibObject* latestObject, TMibObject* earliestObject);
};

class TFyrnaAutomaticEventLogUploader : public TFyrnaAutomaticLogUploader {
public:
    TFyrnaAutomaticEventLogUploader(TFyrna& device, int kind, bool localLogging, bool autoEnabled,
                                    TMibObject* latestObject, TMibObject* earliestObject);
};

class TFyrnaManualDataLogUploader : public TFyrnaManualLogUploader {
public:
    TFyrnaManualDataLogUploader(TFyrna& device, int kind, bool localLogging, bool autoEnabled,
                                TMibObject* latestObject, TMibObject* earliestObject);
};

class TFyrnaManualEventLogUploader : public TFyrnaManualLogUploader {
public:
    TFyrnaManualEventLogUploader(TFyrna& device, int kind, bool localLogging, bool autoEnabled,
                                 TMibObject* latestObject, TMibObject* earliestObject);
};

// The prepare step of a cycle: which numbers from StartPoint on need uploading.
class TPrepareUploadStateFunctions {
public:
    TPrepareUploadStateFunctions(TFyrna& device, TFyrnaLogUploader& uploader);
    ~TPrepareUploadStateFunctions();
    TPrepareUploadStateFunctions(const TPrepareUploadStateFunctions&) = delete;
    TPrepareUploadStateFunctions& operator=(const TPrepareUploadStateFunctions&) = delete;

    // Runs at the start and after every answer of the database.
    void Step();
    // A query that failed is asked again (the next poll calls it, not the failure itself).
    void RetryFailedQuery();
    void Cancel();

    TFyrna& Device;
    TFyrnaLogUploader& Uploader;
    bool QueryPending = false;
    bool QueryFailed = false;
    int QueryHandle = -1;
    int StartPoint = -1;
    std::function<int()> GetEndPoint;
    std::function<void()> NothingToDo;
    std::function<void()> ReadyToUpload;
    std::function<void(int count)> ScannedCount;

    // Numbers asked of the database at once, and records read in one command.
    static constexpr int kBatchNumbers = 20;
    static constexpr int kUploadRecords = 10;

private:
    void QueryDone(const std::vector<TLogIndexObject>& indexes);

    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The upload step of a cycle: the device's oldest number first, then the collected records in
// one command, stored as they arrive.
class TUploadRecordsStateFunctions {
public:
    TUploadRecordsStateFunctions(TFyrna& device, TFyrnaLogUploader& uploader);
    ~TUploadRecordsStateFunctions();
    TUploadRecordsStateFunctions(const TUploadRecordsStateFunctions&) = delete;
    TUploadRecordsStateFunctions& operator=(const TUploadRecordsStateFunctions&) = delete;

    void Start();
    void Cancel();

    TFyrna& Device;
    TFyrnaLogUploader& Uploader;
    int EarliestFailures = 0;
    int UploadFailures = 0;
    int LastInDatabase = -1;
    TCommandHandle UploadHandle = 0;
    bool UploadPending = false;
    TCommandHandle EarliestHandle = 0;
    bool EarliestPending = false;
    std::vector<std::unique_ptr<TFyrnaLogEntry>> Batch;
    // The last stored record, read with the first batch of a run to compare its time.
    std::unique_ptr<TFyrnaLogEntry> MarkEntry;
    std::function<int()> GetEndPoint;
    std::function<void(int number)> SetNumber;
    std::function<int()> GetNumber;
    std::function<void()> Failed;
    std::function<void()> BatchDone;

    // Consecutive failed reads of the oldest number after which the cycle gives up.
    static constexpr int kEarliestFailureLimit = 3;

private:
    void EarliestSucceeded();
    void EarliestFailed();
    void BuildAndQueue();
    void UploadSucceeded();
    void UploadFailed();
    // The uploader's calls, guarded so that a freed step ignores late answers.
    template <class F>
    auto Guarded(F call);

    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace ovd
