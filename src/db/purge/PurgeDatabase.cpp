/*
 * Forwards each call of the purge interface to the global database queuer, turning its reader
 * objects into plain numbers, strings and callbacks without arguments. Sweeps and statistics are
 * chosen by using an enum value as the index into a table of member function pointers, so tables
 * and enums must change together. Callers reach the view through GetPurgeDatabase, which prefers a
 * replacement put in place with SetPurgeDatabase and otherwise hands out the forwarding one.
 */
#include "db/purge/PurgeDatabase.h"

#include "db/DBAccess.h"
#include "db/DBThreadedAccess.h"
#include "db/DataLogStatsQI.h"
#include "db/facade/DBQueuer.h"

namespace ovd {

namespace {

// The facade itself, handing plain values back to the purges and the dialog.
class TFacadePurgeDatabase : public IPurgeDatabase {
public:
    bool IsDatabaseReady() const override { return GetDBQueuer().IsDatabaseReady(); }
    QString UnavailableReason() const override
    {
        QString text;
        GetDBQueuer().GetUnavailableReason(text);
        return text;
    }
    void PurgeDataLogByAge(int days, int hours) override { GetDBQueuer().PurgeDataLogByAge(days, hours); }
    void PurgeEventLogByAge(int days, int hours) override { GetDBQueuer().PurgeEventLogByAge(days, hours); }
    void PurgeMorraDischargeLogsByAge(int days, int hours) override
    {
        GetDBQueuer().PurgeMorraDischargeLogsByAge(days, hours);
    }
    void PurgeSelectedDataLog(const std::vector<TSelectedLogRecord>& records) override
    {
        GetDBQueuer().PurgeSelectedDataLog(records);
    }
    void PurgeSelectedEventLog(const std::vector<int>& eventIds) override
    {
        GetDBQueuer().PurgeSelectedEventLog(eventIds);
    }
    void PurgeSelectedPontalDataLog(std::unique_ptr<TPontalRPurgeData> purgeData) override
    {
        GetDBQueuer().PurgeSelectedPontalDataLog(std::move(purgeData));
    }
    void Sweep(TSweep which) override
    {
        using TSweepOperation = int (TDBQueuer::*)();
        // Entries stand in the order of TSweep: Pontals is 8 and picks the ninth entry,
        // SweepPontals. A value added in the middle of the enum without its entry here would shift
        // every later sweep, and the index is not range-checked.
        static constexpr TSweepOperation kSweeps[] = {
            &TDBQueuer::SweepRps,           &TDBQueuer::SweepDataLog,          &TDBQueuer::SweepEventLog,
            &TDBQueuer::SweepSystemAlarms,  &TDBQueuer::SweepRectifierAlarms,  &TDBQueuer::SweepControlFunctions,
            &TDBQueuer::SweepConfigChanges, &TDBQueuer::SweepLoggedChannelChanges, &TDBQueuer::SweepPontals,
        };
        (GetDBQueuer().*kSweeps[int(which)])();
    }
    void DeleteRps(int rpsId) override { GetDBQueuer().DeleteRps(rpsId); }
    void DeletePontal(int pontalId) override { GetDBQueuer().DeletePontal(pontalId); }
    void EndDataPurging(TPurgeEndEvent onError, TPurgeEndEvent onComplete) override
    {
        // The number the queuer passes is dropped. Both events must be set, since calling an empty
        // std::function throws std::bad_function_call.
        GetDBQueuer().EndDataPurging([onError = std::move(onError)](std::uint32_t) { onError(); },
                                     [onComplete = std::move(onComplete)](std::uint32_t) { onComplete(); });
    }
    int ReadStatistic(TPurgeStatistic which, TStatisticData onData, TStatisticError onError) override
    {
        using TStatisticOperation = int (TDBQueuer::*)(TDBQIErrorEvent, TDBQIDataEvent);
        // Same order as TPurgeStatistic: OldestFullDischargeLog is 6 and picks
        // GetOldestFullDischargeLog.
        static constexpr TStatisticOperation kReads[] = {
            &TDBQueuer::CountEventLog,
            &TDBQueuer::GetEarliestEventLog,
            &TDBQueuer::GetEarliestDataLog,
            &TDBQueuer::CountAllDataLogs,
            &TDBQueuer::CountFullDischargeLogs,
            &TDBQueuer::CountFullDischargeLogEntries,
            &TDBQueuer::GetOldestFullDischargeLog,
            &TDBQueuer::CountPartialDischargeLogs,
            &TDBQueuer::CountPartialDischargeLogEntries,
            &TDBQueuer::GetOldestPartialDischargeLog,
        };
        // Worked out before the read is queued and captured by value, as the data callback has no
        // other way to tell which field to deliver.
        const bool earliest = IsEarliestStatistic(which);
        return (GetDBQueuer().*kReads[int(which)])(
            [onError = std::move(onError)](TDBQIReader&, const QString& text) { onError(text); },
            [onData = std::move(onData), earliest](TDBQIReader& item, TIBSQL&) {
                // The cast is unchecked, so each operation in kReads must deliver its result
                // through a TDBQIStatsReader.
                const auto& stats = static_cast<const TDBQIStatsReader&>(item);
                onData(earliest ? stats.Earliest : double(stats.Count));
            });
    }
    void CancelRead(std::uint32_t handle) override { GetDBQueuer().CancelRead(handle); }
    int WriterQueueCount() const override { return GetDBQueuer().GetWriterQueueCount(); }
    std::uint32_t WriterActiveHandle() const override
    {
        // The writer need not exist yet; 0 then reads the same as an idle writer.
        const TDBThreadedAccess* writer = FindDBThreadedAccess();
        return writer ? writer->GetActiveHandle() : 0;
    }
};

// Returns a reference to the pointer so that SetPurgeDatabase can assign through it.
IPurgeDatabase*& InstalledDatabase()
{
    static IPurgeDatabase* database = nullptr;
    return database;
}

}  // namespace

// A new time-stamp statistic needs its own case: the default treats it as a count, and
// ReadStatistic would then deliver Count instead of Earliest.
bool IsEarliestStatistic(TPurgeStatistic which)
{
    switch (which) {
    case TPurgeStatistic::EarliestEventLog:
    case TPurgeStatistic::EarliestDataLog:
    case TPurgeStatistic::OldestFullDischargeLog:
    case TPurgeStatistic::OldestPartialDischargeLog:
        return true;
    default:
        return false;
    }
}

IPurgeDatabase& GetPurgeDatabase()
{
    static TFacadePurgeDatabase facade;
    // Looked up on every call, so a replacement takes effect at the next call, while references
    // fetched earlier still lead to the previous view.
    return InstalledDatabase() ? *InstalledDatabase() : facade;
}

IPurgeDatabase* SetPurgeDatabase(IPurgeDatabase* database)
{
    IPurgeDatabase* previous = InstalledDatabase();
    InstalledDatabase() = database;
    return previous;
}

}  // namespace ovd
