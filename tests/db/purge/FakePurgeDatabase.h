/*
 * Turns each purge, sweep and deletion into a line of text in Calls, so a test can compare a whole
 * sequence at once. The constructor installs the object as the purge database and the destructor
 * puts the previous one back, so nested fakes must end in reverse order. Nothing completes by
 * itself: end markers wait for EndOldest, and reads wait for Answer, FailAll or CancelRead.
 */
#pragma once
// Stands in for the facade while it lives: records every purge, sweep and deletion queued, keeps
// the end markers and the statistics reads for the test to answer.

#include "db/DBQueueItem.h"
#include "db/purge/PurgeDatabase.h"

#include <QStringList>
#include <map>
#include <vector>

namespace ovd::test {

class TFakePurgeDatabase : public IPurgeDatabase {
public:
    // One read still waiting, with the two callbacks of which at most one is run.
    struct TRead {
        TPurgeStatistic Which;
        TStatisticData OnData;
        TStatisticError OnError;
    };

    TFakePurgeDatabase() : FPrevious(SetPurgeDatabase(this)) {}
    ~TFakePurgeDatabase() override { SetPurgeDatabase(FPrevious); }
    // A copy would put the previous database back a second time from its own destructor, so
    // copying is ruled out.
    TFakePurgeDatabase(const TFakePurgeDatabase&) = delete;
    TFakePurgeDatabase& operator=(const TFakePurgeDatabase&) = delete;

    bool IsDatabaseReady() const override { return Ready; }
    QString UnavailableReason() const override { return Reason; }
    void PurgeDataLogByAge(int days, int hours) override { Add(QStringLiteral("PurgeDataLogByAge(%1,%2)"), days, hours); }
    void PurgeEventLogByAge(int days, int hours) override
    {
        Add(QStringLiteral("PurgeEventLogByAge(%1,%2)"), days, hours);
    }
    void PurgeMorraDischargeLogsByAge(int days, int hours) override
    {
        Add(QStringLiteral("PurgeMorraDischargeLogsByAge(%1,%2)"), days, hours);
    }
    void PurgeSelectedDataLog(const std::vector<TSelectedLogRecord>& records) override
    {
        // Notes the size of the batch and its first record only: 500 records starting at Id 501 in
        // table 3 give "PurgeSelectedDataLog(500 from 501 in 3)". The batch must not be empty,
        // because front() is read.
        Calls << QStringLiteral("PurgeSelectedDataLog(%1 from %2 in %3)")
                     .arg(records.size())
                     .arg(records.front().Id)
                     .arg(records.front().StorageTable);
    }
    void PurgeSelectedEventLog(const std::vector<int>& eventIds) override
    {
        Calls << QStringLiteral("PurgeSelectedEventLog(%1 from %2)").arg(eventIds.size()).arg(eventIds.front());
    }
    void PurgeSelectedPontalDataLog(std::unique_ptr<TPontalRPurgeData> purgeData) override
    {
        // Only the table name is kept; the data is owned by the parameter and freed with it.
        Calls << QStringLiteral("PurgeSelectedPontalDataLog(%1)").arg(purgeData->TableName);
    }
    void Sweep(TSweep which) override
    {
        // Indexed by the numeric value of TSweep, so the order here must follow the enumeration.
        static const char* const names[] = {"SweepRps",           "SweepDataLog",     "SweepEventLog",
                                            "SweepSystemAlarms",  "SweepRectifierAlarms",
                                            "SweepControlFunctions", "SweepConfigChanges",
                                            "SweepLoggedChannelChanges", "SweepPontals"};
        Calls << QString::fromLatin1(names[int(which)]);
    }
    void DeleteRps(int rpsId) override { Calls << QStringLiteral("DeleteRps(%1)").arg(rpsId); }
    void DeletePontal(int pontalId) override { Calls << QStringLiteral("DeletePontal(%1)").arg(pontalId); }
    void EndDataPurging(TPurgeEndEvent onError, TPurgeEndEvent onComplete) override
    {
        Calls << QStringLiteral("EndDataPurging");
        // The error callback comes first in the pair and the completion second; EndOldest relies
        // on that order.
        EndMarkers.push_back({std::move(onError), std::move(onComplete)});
    }
    int ReadStatistic(TPurgeStatistic which, TStatisticData onData, TStatisticError onError) override
    {
        // Without the database no callback is stored and -1 is returned, so neither callback will
        // ever run for this read.
        if (!Ready)
            return -1;
        const int handle = ++FLastHandle;
        Reads[handle] = {which, std::move(onData), std::move(onError)};
        return handle;
    }
    void CancelRead(std::uint32_t handle) override
    {
        // The handle is noted even when the cancel fails. A read already answered, failed or
        // cancelled is no longer in the map and raises the exception.
        Cancelled.push_back(int(handle));
        if (Reads.erase(int(handle)) == 0)
            throw EDBQINotFound(QStringLiteral("Item not found"));
    }
    int WriterQueueCount() const override { return QueueCount; }
    std::uint32_t WriterActiveHandle() const override { return ActiveHandle; }

    // Ends the oldest end marker still waiting, through its completion or its error callback.
    void EndOldest(bool withError = false)
    {
        // Moved out and erased before its callback runs, since the callback may queue another
        // marker and so reallocate the vector. At least one marker must be waiting.
        auto marker = std::move(EndMarkers.front());
        EndMarkers.erase(EndMarkers.begin());
        (withError ? marker.first : marker.second)();
    }
    // Answers every outstanding read of that statistic.
    void Answer(TPurgeStatistic which, double value)
    {
        for (auto it = Reads.begin(); it != Reads.end();) {
            if (it->second.Which == which) {
                // The callback is copied and the read removed before the call, so the read already
                // counts as finished while the callback runs.
                const TStatisticData onData = it->second.OnData;
                it = Reads.erase(it);
                onData(value);
            } else {
                ++it;
            }
        }
    }
    void FailAll(const QString& text)
    {
        // The reads are moved to a local first, so a read started by an error callback goes into
        // the emptied member and is not failed in the same pass.
        auto reads = std::move(Reads);
        Reads.clear();
        for (auto& [handle, read] : reads)
            read.OnError(text);
    }

    // Makes ReadStatistic refuse; purges and deletions are recorded whatever its value, so holding
    // them back is up to the caller.
    bool Ready = true;
    QString Reason = QStringLiteral("Data logging is disabled.");
    int QueueCount = 0;
    std::uint32_t ActiveHandle = 0;
    QStringList Calls;
    std::vector<std::pair<TPurgeEndEvent, TPurgeEndEvent>> EndMarkers;
    std::map<int, TRead> Reads;
    std::vector<int> Cancelled;

private:
    // Fills %1 with the days and %2 with the hours, as in "PurgeDataLogByAge(30,6)".
    void Add(const QString& pattern, int days, int hours) { Calls << pattern.arg(days).arg(hours); }
    IPurgeDatabase* FPrevious;
    // Raised before use, so the first handle given out is 101.
    int FLastHandle = 100;
};

}  // namespace ovd::test
