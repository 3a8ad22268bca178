#pragma once
// The event-log and data-log elements of the Gelvo, Hesta, Kemba and Jarol models: their switches
// as the RPS list file keeps them, and the upload that copies the device's numbered log records
// into the database in batches, each record once.

#include "core/DateTime.h"
#include "db/DataLogWriterQI.h"
#include "devices/framework/LogNumberCheck.h"
#include "devices/framework/OvdCommand.h"
#include "devices/ryndo/common/RyndoElement.h"
#include "mib/MibObjectList.h"
#include "polling/LogNumbersReread.h"

#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace ovd {

class IChannel;
class TMibSpec;
class TReader;
class TRyndoAlarmState;
class TWriter;

class TRyndoLogElement : public TRyndoElement {
public:
    // Which switches the stored state holds, in their order.
    enum TStoredFlags { sfUpload, sfLocal, sfLocalThenUpload };

    TRyndoLogElement(TMiniRps& rps, QString identifier, TStoredFlags storedFlags)
        : TRyndoElement(rps), Identifier(std::move(identifier)), StoredFlags(storedFlags)
    {
    }

    // The identifier is taken without a check, as older programs wrote other ones.
    void ReadState(TReader& reader);
    void WriteState(TWriter& writer) const;
    // The local data-log row of the polled values after a real-time poll; event logs have none.
    virtual void LogLocalValues() {}

    const QString Identifier;
    const TStoredFlags StoredFlags;
    bool FUploadEnabled = false;
    bool FLocalLogging = false;
};

// One device record being read: its number and one cell of each column, owned.
class TRyndoLogEntry {
public:
    TRyndoLogEntry(const TMibSpec& spec, std::uint32_t number, const QStringList& columns);
    ~TRyndoLogEntry();
    TRyndoLogEntry(const TRyndoLogEntry&) = delete;
    TRyndoLogEntry& operator=(const TRyndoLogEntry&) = delete;

    // Null for a column the interface lacks.
    TMibObject* Cell(int column) const;

    const std::uint32_t Number;
    std::vector<std::unique_ptr<TMibObject>> Cells;
};

// What every uploaded log does alike: the pass after each real-time read, its batch and command.
// Record numbers are unsigned 32-bit on the device; they are held wider here so that "before the
// earliest record" (the earliest number less one, also when that is 0) and "none stored yet" (-1
// from the database) stay below every record number instead of wrapping to the largest.
class TRyndoLogUpload : public TRyndoLogElement {
public:
    static constexpr int kBatchSize = 10;
    // No log of these controllers holds more records than its table's 65,536 rows.
    static constexpr std::int64_t kMaxLogRecords = 65536;

    using TRyndoLogElement::TRyndoLogElement;
    ~TRyndoLogUpload() override;

    // Binds the index objects into real-time group 1, then reads the last stored number.
    void MibSpecAvailable() override;
    // The command is cancelled before the batch it reads into goes.
    void DestroyMibObjects() override;
    void PollingDisabled() override { CancelUpload(); }
    void RealTime1Available() override { ActiveRealtimeChanged(); }
    void RealTime1Changed() override { ActiveRealtimeChanged(); }
    // The last stored number read again from the database.
    void LogDatabaseChanged() override;

    // The device's numbers were read again: one upload pass.
    void ActiveRealtimeChanged();
    // Switching off cancels a running upload.
    void SetUploadEnabled(bool value);
    // Records still to read; 0 while the log is not bound, -1 while the database is not ready.
    virtual int GetOutstandingCount() const;
    bool IsUploading() const { return FHandle != 0; }
    bool IsBound() const { return FLatestIndex != nullptr; }

    // The number of the last record stored; see the class comment.
    std::int64_t FLastRecord = 0;
    // The device's numbers as far as they are believed.
    TLogNumberCheck FNumbers{0, kMaxLogRecords};
    TMibObject* FEarliestIndex = nullptr;
    TMibObject* FLatestIndex = nullptr;
    // Only logs that restart their numbering at the device's restart.
    TMibObject* FLastRestartIndex = nullptr;
    TCommandHandle FHandle = 0;
    std::vector<std::unique_ptr<TRyndoLogEntry>> FEntries;
    // The time cell of record FMarkNumber as it was stored. The first batch of a pass reads that
    // record again (FMarkEntry): another time under its number is a log that restarted and grew past
    // the mark unseen, whose records up to the mark the old rows would otherwise stand in for.
    std::int64_t FMarkNumber = -1;
    QByteArray FMarkTime;
    std::unique_ptr<TRyndoLogEntry> FMarkEntry;
    // Every cell of FEntries, in entry order: what the command reads.
    TMibObjectList FObjects;
    // The numbers' reads again, in the poll's session.
    TLogNumbersReread FReread{[this](std::unique_ptr<TOvdCommand> command) { return AddReread(std::move(command)); },
                              [this](TCommandHandle handle) { CancelReread(handle); }};

protected:
    struct TIndexNames {
        QString Earliest;
        QString Latest;
        QString LastRestart;
    };
    // False while the interface version has no such log.
    virtual bool LogSupported() const { return true; }
    virtual TIndexNames IndexNames() const = 0;
    // The columns of one record, in order.
    virtual QStringList Columns() const = 0;
    virtual bool IsDataLog() const = 0;
    // The old log of a device that registered with another serial number is skipped.
    virtual bool ChecksDevice() const { return true; }
    // Checks after the upload switch and before the first record is chosen.
    virtual void BeforeUpload() {}
    // The first record of the next batch; -1 when nothing is to be read.
    virtual std::int64_t FirstRecord() const;
    // Stores the read batch; the callback has cleared FHandle and checked the database.
    virtual void StoreBatch() = 0;
    virtual QString ProgressFormat() const = 0;

    // The device's numbers as believed; 0 before any is.
    std::int64_t Earliest() const;
    std::int64_t Latest() const;
    std::int64_t LastRestart() const;
    // The device's shared start time plus a record's seconds.
    static TDateTime SecondsAfter(TDateTime start, const TMibObject* seconds);
    // Queued behind the rows waiting for the writer, or written at once.
    void SetStoredLatest(std::int64_t number, bool queued = false);
    // The log went back (cleared, restarted or another unit's): what it holds is read from its
    // earliest record. Queued ahead of the new log's rows, the numbers of the rows stored of the old
    // one go (they become -3) and the stored latest number goes back, so that neither the old rows
    // nor the old mark stand in for the new log's records.
    void RestartFromEarliest();
    // The record was stored: the mark moves to it.
    void RecordStored(const TRyndoLogEntry& entry);
    // False while the writer's queue would refuse a row: the record stays on the device, read again
    // at a later pass, and the mark stays before it.
    static bool HasRoomForRecord();
    void CancelUpload();
    void FreeBatch();

private:
    // The read numbers to the check, at each real-time read or again at once to bear out the one
    // before; a fault it saw is logged.
    void TakeNumbers(bool again);
    // Reads the next batch by the believed numbers; the first of a pass also the stored mark's record.
    void UploadPass(bool checkMark = false);
    // The mark's record read again holds another time than when it was stored.
    bool MarkRecordChanged() const;
    // Queues a read again of the numbers (none while the device is not polled), or drops it.
    TCommandHandle AddReread(std::unique_ptr<TOvdCommand> command);
    void CancelReread(TCommandHandle handle);
    void DeviceCheck();
    void UploadEntriesSuccess(TCommandHandle handle);
    void UploadEntriesFailed(TCommandHandle handle);
};

// An event log: each record becomes an event row, the batch inside the main window's event-log
// update.
class TRyndoEventlog : public TRyndoLogUpload {
public:
    using TRyndoLogUpload::TRyndoLogUpload;

    // Writes the record's row, when it makes one.
    virtual void ProcessEntry(const TRyndoLogEntry& entry) = 0;

protected:
    bool IsDataLog() const override { return false; }
    QString ProgressFormat() const override;
    void StoreBatch() override;
    // False drops the rest of the batch.
    virtual bool EntryMayBeStored() { return true; }
    virtual void EntryStored(const TRyndoLogEntry& entry) { (void)entry; }

    // A row of a channel group goes to the device's Pontal: its id then, else the device's.
    int RowRpsId(int group) const;
    // The device's id when that row is its Pontal's (it holds the device's record), else 0.
    int MemberRpsId(int group) const;
    // The group when the device is in a Pontal, else 0.
    int GroupInPontal(int group) const;
    // The database's priority id of a severity 0..4, 0 for none.
    static std::uint8_t PriorityOfSeverity(int severity);
};

// A Hesta or Kemba event log: typed records with one information word.
class TRyndoTypedEventlog : public TRyndoEventlog {
public:
    using TRyndoEventlog::TRyndoEventlog;
    void ProcessEntry(const TRyndoLogEntry& entry) override;

protected:
    QStringList Columns() const override;
    // The Kemba has its own alarm types, severities and output events.
    virtual bool IsKemba() const = 0;
    // The alarm element's state for the event and index; null for none.
    virtual TRyndoAlarmState* FindAlarmState(int type, int index) const = 0;
    virtual IChannel* FindOutputChannel(int type, std::uint32_t info) const = 0;

private:
    void WriteAlarm(const TRyndoLogEntry& entry, int type, std::uint32_t info, TDateTime time);
    void WriteOutputChange(const TRyndoLogEntry& entry, int type, std::uint32_t info, TDateTime time);
};

// A data log: Hesta and Kemba upload theirs, every model writes local rows of its polled values.
class TRyndoDatalog : public TRyndoLogUpload {
public:
    using TRyndoLogUpload::TRyndoLogUpload;

    // While local logging is on.
    void LogLocalValues() override;

protected:
    bool IsDataLog() const override { return true; }
    QString ProgressFormat() const override;
    std::int64_t FirstRecord() const override;
    void StoreBatch() override;
    // The database's values of a record; the Kemba has Ah discharged, the Hesta its aux temperature.
    virtual TDataLogValues RecordValues(const TRyndoLogEntry& entry) const = 0;
    // The values both models' records hold (time, AC voltage, bus voltage, load, rectifier and
    // battery current, battery temperature), the others none.
    static TDataLogValues RemoteDataLogValues(const TRyndoLogEntry& entry);
    static constexpr std::size_t kAhDischargedValue = 6;
    static constexpr std::size_t kAuxTemperatureValue = 7;
    // The polled objects' names, in the database's order; empty for none.
    virtual QStringList LocalValueNames() const = 0;
};

// A log's value cells: NaN (all bits of the mantissa set) for none.
float NoLoggedValue();
float LoggedValueOf(const TMibObject* obj);
// A local data-log row of the device's polled objects of those names, in the database's order (an
// empty name, or an object not polled, gives no value).
void WriteLocalDataLogRow(TMiniRps& rps, const QStringList& names);

}  // namespace ovd
