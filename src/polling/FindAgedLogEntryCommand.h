#pragma once
// Searches a device's log by bisection for the record logged at a given time, reading one record's
// time stamp per request inside the polling session. Device models supply the time-stamp object of
// a record, and may map search positions to their own log numbers.

#include "core/DateTime.h"
#include "polling/OvdCommands.h"

#include <functional>
#include <memory>

namespace ovd {

class TFindAgedLogEntryCommand : public TCRequestCommand {
public:
    using TFoundEvent = std::function<void(TCommandHandle handle, int logNumber)>;

    // The two objects are the device's: its newest and oldest log numbers.
    TFindAgedLogEntryCommand(bool preferLater, TMibObject* earliestObject, TMibObject* latestObject);
    ~TFindAgedLogEntryCommand() override;

    // Reads both numbers, then probes records until one is found; OnFound fires before the command
    // completes.
    void Execute() override;

    virtual void InitSearch();
    virtual int GetLatestNumber() const;
    virtual int GetEarliestNumber() const;
    virtual int GetUpperBound() const { return GetLatestNumber(); }
    // The number of the record at a search position, for logs whose numbers wrap.
    virtual int ToLogNumber(int position) const { return position; }
    // The time-stamp object (seconds since 1970-01-01) of that record.
    virtual std::unique_ptr<TMibObject> CreateTimeObject(int logNumber) = 0;

    // When the time lies between two records: the later of them, else the earlier.
    const bool PreferLater;
    TMibObject* const LatestObject;
    TMibObject* const EarliestObject;
    std::unique_ptr<TMibObject> TimeObject;
    TDateTime TargetTime = 0;
    TFoundEvent OnFound;
    int Middle = 0;
    int High = 0;
    int Low = 0;

private:
    void Probe(int position);
    void Compare();
    void Found(int position);

    TMibObjectList FObjects;
};

}  // namespace ovd
