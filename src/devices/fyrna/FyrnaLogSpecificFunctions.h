#pragma once
// What differs between a Fyrna controller's two logs, behind one interface for the log uploaders:
// the record type, the upload command, the database operations that keep the uploaded records and
// their numbers, and how one record becomes rows of the database.

#include "core/DateTime.h"
#include "db/DBQueueItem.h"

#include <QString>
#include <functional>
#include <memory>

namespace ovd {

class TCUploadLogEntry;
class TFyrna;
class TFyrnaLogEntry;
class TMibObject;

// The value stored for a data-log column a Fyrna record does not have: a quiet not-a-number whose
// exponent and fraction bits are all set and whose sign bit is clear.
float FyrnaNotAvailableValue();
// A date and time as the program displays it.
QString FyrnaDateTimeText(TDateTime value);

class TFyrnaLogSpecificFunctions {
public:
    explicit TFyrnaLogSpecificFunctions(TFyrna& device) : Device(device) {}
    virtual ~TFyrnaLogSpecificFunctions() = default;
    TFyrnaLogSpecificFunctions(const TFyrnaLogSpecificFunctions&) = delete;
    TFyrnaLogSpecificFunctions& operator=(const TFyrnaLogSpecificFunctions&) = delete;

    virtual std::unique_ptr<TFyrnaLogEntry> CreateLogEntry(int recordNumber) = 0;
    // The earliest-number object is the device's.
    virtual std::unique_ptr<TCUploadLogEntry> CreateUploadCommand(TMibObject* earliestObject);
    // Handles of the queued work items.
    virtual int GetMissingIndexes(int first, int last, TDBQIErrorEvent onError, TDBQIDataEvent onData) = 0;
    virtual int FindIndexesByTimeStamps(TDateTime timeStamp, TDBQIErrorEvent onError, TDBQIDataEvent onData) = 0;
    // Every row written carries the entry's record number; updateLatest advances the device's
    // latest stored number.
    virtual void StoreRecord(const TFyrnaLogEntry& entry, bool updateLatest) = 0;
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
    virtual void SetLatestNumber(int number, bool queued) = 0;
    // -1 while the database is not ready.
    virtual int GetLatestNumber() = 0;
    // The same number read on the writer, behind what is queued; the handle, -1 when nothing was
    // queued (then neither callback runs, unless the number is known without the database).
    virtual int ReadLatestNumber(std::function<void(int number)> onNumber, std::function<void()> onFailed) = 0;
    // Whether ReadLatestNumber gives what the writes set, so that an uploader may keep the number it
    // wrote instead of reading it back.
    virtual bool ReadsWrittenNumber() const { return true; }
    virtual QString GetLogName() const = 0;

protected:
    TFyrna& Device;
};

class TFyrnaDataLogSpecificFunctions : public TFyrnaLogSpecificFunctions {
public:
    using TFyrnaLogSpecificFunctions::TFyrnaLogSpecificFunctions;

    std::unique_ptr<TFyrnaLogEntry> CreateLogEntry(int recordNumber) override;
    int GetMissingIndexes(int first, int last, TDBQIErrorEvent onError, TDBQIDataEvent onData) override;
    int FindIndexesByTimeStamps(TDateTime timeStamp, TDBQIErrorEvent onError, TDBQIDataEvent onData) override;
    // The six values in record order and two not-available values, as a remote data-log row.
    void StoreRecord(const TFyrnaLogEntry& entry, bool updateLatest) override;
    // The device's data-log views refresh.
    void EndBatch() override;
    void SetLatestNumber(int number, bool queued) override;
    // Also -1 for a controller whose real-time interface has no data log (version 38 and below).
    int GetLatestNumber() override;
    int ReadLatestNumber(std::function<void(int number)> onNumber, std::function<void()> onFailed) override;
    bool ReadsWrittenNumber() const override;
    QString GetLogName() const override { return QStringLiteral("data log"); }
};

}  // namespace ovd
