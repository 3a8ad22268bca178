#pragma once
// What the purges and the Data Logging dialog ask of the database facade, in one narrow view: the
// purge, sweep and deletion items queued on the background writer with their end marker, the
// statistics read on the user-interface reader, and the writer's queue. The program's view is the
// facade itself; tests give their own.

#include "db/PurgeData.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ovd {

enum class TSweep {
    Rps,
    DataLog,
    EventLog,
    SystemAlarms,
    RectifierAlarms,
    ControlFunctions,
    ConfigChanges,
    LoggedChannelChanges,
    Pontals,
};

enum class TPurgeStatistic {
    EventLogCount,
    EarliestEventLog,
    EarliestDataLog,
    DataLogCount,
    FullDischargeLogs,
    FullDischargeLogEntries,
    OldestFullDischargeLog,
    PartialDischargeLogs,
    PartialDischargeLogEntries,
    OldestPartialDischargeLog,
};

// True for the statistics that are a time stamp (0 when there is none) rather than a count.
bool IsEarliestStatistic(TPurgeStatistic which);

// A statistic's value: a count, or a date-time.
using TStatisticData = std::function<void(double value)>;
using TStatisticError = std::function<void(const QString& errorText)>;
using TPurgeEndEvent = std::function<void()>;

class IPurgeDatabase {
public:
    virtual ~IPurgeDatabase() = default;

    virtual bool IsDatabaseReady() const = 0;
    virtual QString UnavailableReason() const = 0;

    virtual void PurgeDataLogByAge(int days, int hours) = 0;
    virtual void PurgeEventLogByAge(int days, int hours) = 0;
    virtual void PurgeMorraDischargeLogsByAge(int days, int hours) = 0;
    virtual void PurgeSelectedDataLog(const std::vector<TSelectedLogRecord>& records) = 0;
    virtual void PurgeSelectedEventLog(const std::vector<int>& eventIds) = 0;
    virtual void PurgeSelectedPontalDataLog(std::unique_ptr<TPontalRPurgeData> purgeData) = 0;
    virtual void Sweep(TSweep which) = 0;
    virtual void DeleteRps(int rpsId) = 0;
    virtual void DeletePontal(int pontalId) = 0;
    // The marker behind a purge's items; either callback comes on the main thread once they have run.
    virtual void EndDataPurging(TPurgeEndEvent onError, TPurgeEndEvent onComplete) = 0;

    // The read's handle, or -1 when the database is not ready (then nothing ever reports).
    virtual int ReadStatistic(TPurgeStatistic which, TStatisticData onData, TStatisticError onError) = 0;
    // EDBQINotFound passes when the read has already run.
    virtual void CancelRead(std::uint32_t handle) = 0;

    virtual int WriterQueueCount() const = 0;
    // The handle of the item the writer is running; 0 when idle.
    virtual std::uint32_t WriterActiveHandle() const = 0;
};

// The facade's view, made on first use; a test puts its own in place (not owned) and gets the
// previous one back; null goes back to the facade.
IPurgeDatabase& GetPurgeDatabase();
IPurgeDatabase* SetPurgeDatabase(IPurgeDatabase* database);

}  // namespace ovd
