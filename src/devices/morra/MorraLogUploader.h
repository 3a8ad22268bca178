#pragma once
// Copies one of a Morra's logs (the event log, or one string's data log) into the database, each
// record once and none skipped: after every real-time poll it reads the records after the last one
// stored in batches of at most 11, and hands each batch to the database only while the database
// is ready, moving its last number with it. The stored numbers are read on the writer and kept in
// memory, so that no poll waits on the database.

#include "devices/framework/LogNumberCheck.h"
#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingComms.h"
#include "devices/morra/MorraLogEntries.h"
#include "devices/morra/MorraLogRing.h"
#include "devices/morra/MorraStoredNumbers.h"
#include "mib/MibObjectList.h"
#include "polling/LogNumbersReread.h"
#include "polling/OvdCommands.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovd {

class TMibObject;
class TMorraParts;
class TMorraDatalogUploader;
class TMorraLogSettings;

// The serial number last registered for the device, which an uploader made now starts from.
QString MorraLastRegisteredSerial(const TMorraParts& morra);
// The records the unit holds by its polled Earliest and Latest; 0 before Latest was polled.
int MorraEntriesHeld(const TMibObject* earliest, const TMibObject* latest);

class TMorraDatalogUploaderState {
public:
    explicit TMorraDatalogUploaderState(TMorraDatalogUploader& uploader) : Uploader(uploader) {}
    virtual ~TMorraDatalogUploaderState() = default;
    virtual const char* Name() const = 0;
    virtual void Enter() = 0;
    virtual int GetOutstanding() const;
    virtual void Cancel() {}
    virtual void Poll() {}
    virtual void LogDatabaseChanged() {}
    virtual void PollingDisabled() {}
    // A read of the state's is queued or under way.
    virtual bool ReadOut() const { return false; }

protected:
    TMorraDatalogUploader& Uploader;
};

class TMorraDatalogUploader {
public:
    // String 0 for the event log. The objects are the log element's; logExists and logNumber may
    // be null (event log; float logs have no log number).
    TMorraDatalogUploader(TMorraParts& morra, TMorraLogType logType, int string, TMorraLogSettings& settings,
                          TMibObject* earliest, TMibObject* latest, TMibObject* logExists, TMibObject* logNumber);
    // serialAtCreation: the serial number last registered when the log's objects were bound.
    TMorraDatalogUploader(TMorraParts& morra, TMorraLogType logType, int string, TMorraLogSettings& settings,
                          TMibObject* earliest, TMibObject* latest, TMibObject* logExists, TMibObject* logNumber,
                          QString serialAtCreation);
    ~TMorraDatalogUploader();
    TMorraDatalogUploader(const TMorraDatalogUploader&) = delete;
    TMorraDatalogUploader& operator=(const TMorraDatalogUploader&) = delete;

    void Poll();
    void Cancel();
    void LogDatabaseChanged();
    void PollingDisabled();
    int GetOutstanding() const;

    // Database ready with room for rows, upload on, and for a string's log the string and its log
    // present and both numbers polled.
    bool CanUpload() const;
    int GetDaysToRead() const;
    QString GetDescription() const;
    // The stored numbers known (read behind the rows queued before); false while they are read.
    bool LoadLastNumber();
    // LastNumber checked against the records the unit holds; a Latest that went back behind it is
    // reported as a device fault, once, and the log is read from its Earliest.
    void ValidateLastNumber();
    // The log restarted: its old event rows lose their numbers and it is read from its earliest record.
    void RestartFromEarliest(int mark);
    void InitialiseForNewDevice();
    void InitialiseForReplacedDevice();
    // The numbers written on the writer.
    void StoreNumbers();
    // The unit's numbers as believed; -1 before any is.
    int Earliest() const;
    int Latest() const;
    // The unit's current discharge log number; 0 for the other logs.
    int DeviceLogNumber() const;
    std::unique_ptr<TMorraLogEntry> CreateEntry(int number) const;
    // Hands the entries to the database in order while it takes them; the last record handed
    // over, or LastNumber when none was.
    int StoreEntries(const std::vector<std::unique_ptr<TMorraLogEntry>>& entries);
    std::unique_ptr<TOvdCommand> CreateFindCommand();
    // The reads go to the unit's command queue unless Commands says otherwise.
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command);
    void CancelCommand(TCommandHandle handle);

    template <class TState>
    void ChangeState()
    {
        Switch(std::make_unique<TState>(*this));
    }
    const TMorraDatalogUploaderState& GetState() const { return *State; }

    TMorraParts& Morra;
    const TMorraLogKind& Kind;
    const int String;
    TMorraLogSettings& Settings;
    TMibObject* const EarliestObject;
    TMibObject* const LatestObject;
    TMibObject* const LogExistsObject;
    TMibObject* const LogNumberObject;
    const QString SerialAtCreation;
    int LastNumber = -2;
    int StoredLogNumber = 0;
    // The record last stored and its time as read; a pass's first batch reads it again, and another
    // time under its number says the log restarted and grew past it.
    int MarkNumber = -1;
    QByteArray MarkTime;
    bool CheckMark = false;
    // The polled numbers, believed once a poll bears them out.
    TLogNumberCheck Numbers{morralog::kNumbers, 0};
    int ProgressBase = -1;
    // The stored numbers were taken over from the database since it last changed.
    bool NumbersLoaded = false;
    TMorraStoredNumbers StoredNumbers;
    // Where a fuzz target takes the reads in place of the unit's command queue; null: the queue.
    struct TCommands {
        std::function<TCommandHandle(std::unique_ptr<TOvdCommand>)> Add;
        std::function<void(TCommandHandle)> Cancel;
    };
    std::unique_ptr<TCommands> Commands;

private:
    // The numbers' reads again, in the poll's session; freed before Commands.
    TLogNumbersReread FReread;
    void Switch(std::unique_ptr<TMorraDatalogUploaderState> next);
    // The polled numbers to the check, at each poll or again at once to bear out the read before;
    // a fault it saw is reported.
    void TakeNumbers(bool again);
    // What a poll does once the stored numbers came in.
    void StoredNumbersRead();
    bool StoreEventEntry(const TMorraEventlogEntry& entry);

    std::unique_ptr<TMorraDatalogUploaderState> State;
    // The discharge log number of the believed numbers' read, and of the last read.
    int FBelievedLogNumber = 0;
    int FReadLogNumber = 0;
    // A replaced state lives on until the call into it returns.
    std::vector<std::unique_ptr<TMorraDatalogUploaderState>> FRetired;
    int FDepth = 0;
    friend class TMorraUploaderCall;
};

// Waits for the first poll at which the uploader may upload, then decides where it starts.
class TDUPInitialisingLogNumber : public TMorraDatalogUploaderState {
public:
    using TMorraDatalogUploaderState::TMorraDatalogUploaderState;
    const char* Name() const override { return "TDUPInitialisingLogNumber"; }
    void Enter() override {}
    int GetOutstanding() const override;
    void Poll() override;
};

class TDUPIdle : public TMorraDatalogUploaderState {
public:
    using TMorraDatalogUploaderState::TMorraDatalogUploaderState;
    const char* Name() const override { return "TDUPIdle"; }
    void Enter() override;
    void Poll() override;
    void LogDatabaseChanged() override;
};

class TDUPValidateUpload : public TMorraDatalogUploaderState {
public:
    using TMorraDatalogUploaderState::TMorraDatalogUploaderState;
    const char* Name() const override { return "TDUPValidateUpload"; }
    void Enter() override;
};

class TDUPUploadlogEntries;

// The read of one batch. Its cells and its status text are made when the read starts, not when it
// is queued: the logs of a unit that grow together would otherwise each hold a batch of cells
// while their reads wait behind one another, and the device's other reads before them.
class TMorraBatchRead : public TCGetObjectList {
public:
    explicit TMorraBatchRead(TDUPUploadlogEntries& state);
    // The batch's cells, made once.
    void MakeCells();
    void Execute() override;

private:
    TDUPUploadlogEntries& FState;
    // The state's: its callbacks find it gone once it was replaced.
    std::weak_ptr<int> FLife;
    bool FCellsMade = false;
};

class TDUPUploadlogEntries : public TMorraDatalogUploaderState {
public:
    using TMorraDatalogUploaderState::TMorraDatalogUploaderState;
    ~TDUPUploadlogEntries() override;
    const char* Name() const override { return "TDUPUploadlogEntries"; }
    void Enter() override;
    void Cancel() override { Stop(); }
    void PollingDisabled() override { Stop(); }
    bool ReadOut() const override { return Handle != 0; }

    TCommandHandle Handle = 0;
    // The records of the read and where they stand in the run, decided when it was queued.
    morralog::TBatch Batch{0, -1};
    morralog::TProgress Progress{};
    // Empty until the read starts.
    std::vector<std::unique_ptr<TMorraLogEntry>> Entries;
    // The record at the mark read again with the batch, or null.
    std::unique_ptr<TMorraLogEntry> MarkEntry;
    TMibObjectList Objects;

private:
    friend class TMorraBatchRead;
    TLifeToken Life;
    void MakeEntries();
    QString StatusText() const;
    void BatchRead();
    void ReadFailed();
    void Stop();
    void FreeBatch();
};

class TDUPFindingHistoricLogIndex : public TMorraDatalogUploaderState {
public:
    using TMorraDatalogUploaderState::TMorraDatalogUploaderState;
    ~TDUPFindingHistoricLogIndex() override;
    const char* Name() const override { return "TDUPFindingHistoricLogIndex"; }
    void Enter() override;
    int GetOutstanding() const override;
    void Poll() override;
    void Cancel() override { Stop(); }
    void PollingDisabled() override { Stop(); }
    bool ReadOut() const override { return Handle != 0; }

    TCommandHandle Handle = 0;
    bool Outstanding = false;

private:
    // Callbacks of the search find the state gone once it was replaced.
    TLifeToken Life;
    void Stop();
};

}  // namespace ovd
