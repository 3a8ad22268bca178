#pragma once
// Where a Morra's log uploads put what they read: the rows of each record, the stored last numbers
// and whether there is room for more. The program's database is the one store; a fuzz target puts
// its own in its place to see every record the uploader hands over.

#include "core/DateTime.h"
#include "db/MorraLogType.h"

#include <functional>

namespace ovd {

class TAnalogLogEntry;
class TDischargeLogEntry;
struct TMorraAlarmName;
struct TMorraEvent;

class IMorraLogStore {
public:
    virtual ~IMorraLogStore() = default;

    virtual bool IsReady() const = 0;
    // The writer's queue takes one more record.
    virtual bool HasRoom() const = 0;
    // Queues the read of a log's stored numbers: onNumbers(number, logNumber) or onFailed later;
    // negative when the store is not ready, and neither runs then.
    virtual int ReadNumbers(int rpsId, TMorraLogType logType, int string, std::function<void(int, int)> onNumbers,
                            std::function<void()> onFailed) = 0;
    virtual void StoreNumbers(int rpsId, TMorraLogType logType, int string, int number, int logNumber) = 0;
    // A replaced unit's event records start again: the numbers stored of its old records go.
    virtual void ClearEventNumbers(int rpsId) = 0;
    // One record's row queued; false when it was refused. An event that names no alarm (or one the
    // interface cannot name: alarm null) stores its number only.
    virtual bool AddEvent(int rpsId, int number, TDateTime time, const TMorraEvent& event,
                          const TMorraAlarmName* alarm) = 0;
    virtual bool AddAnalog(int rpsId, TMorraLogType logType, const TAnalogLogEntry& row) = 0;
    virtual bool AddDischarge(int rpsId, TMorraLogType logType, const TDischargeLogEntry& row) = 0;
    // The data-log pages of the device read their rows again.
    virtual void RefreshDataLogForms(int rpsId) = 0;
};

// The program's database, unless another store was set.
IMorraLogStore& GetMorraLogStore();
// Null: the database again. Returns the store set before.
IMorraLogStore* SetMorraLogStore(IMorraLogStore* store);

}  // namespace ovd
