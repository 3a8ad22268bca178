#pragma once
// The Fyrna event log: each record is an event code with up to eight bytes of event data, and
// becomes the matching row of the program's event log (system, rectifier or summary alarm, control
// function, configuration or real-time change, monitor reset, isolation).

#include "devices/fyrna/FyrnaLogSpecificFunctions.h"

namespace ovd {

class TFyrnaEventLogEntry;

class TFyrnaEventLogSpecificFunctions : public TFyrnaLogSpecificFunctions {
public:
    using TFyrnaLogSpecificFunctions::TFyrnaLogSpecificFunctions;

    std::unique_ptr<TFyrnaLogEntry> CreateLogEntry(int recordNumber) override;
    int GetMissingIndexes(int first, int last, TDBQIErrorEvent onError, TDBQIDataEvent onData) override;
    int FindIndexesByTimeStamps(TDateTime timeStamp, TDBQIErrorEvent onError, TDBQIDataEvent onData) override;
    // The row of the event's code; a code the program does not know writes nothing.
    void StoreRecord(const TFyrnaLogEntry& entry, bool updateLatest) override;
    // The main window's event-log update around the batch.
    void BeginBatch() override;
    void EndBatch() override;
    void SetLatestNumber(int number, bool queued) override;
    int GetLatestNumber() override;
    int ReadLatestNumber(std::function<void(int number)> onNumber, std::function<void()> onFailed) override;
    QString GetLogName() const override { return QStringLiteral("event log"); }
};

// The clock-change item of a controller whose time moved from oldTime to newTime, such as
// "Fyrna time adjusted 1 min 30 secs forward".
QString FyrnaClockChangeItem(TDateTime oldTime, TDateTime newTime);

}  // namespace ovd
