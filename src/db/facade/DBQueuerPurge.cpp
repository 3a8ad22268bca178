// The facade's purges, sweeps and end marker, its statistics readers and its Pontal channel rows.

#include "db/DBAccess.h"
#include "db/DBThreadedAccess.h"
#include "db/DataLogStatsQI.h"
#include "db/PontalChannelQI.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/RpsList.h"

namespace ovd {

namespace {

HWND MainWindowHandle()
{
    const IDBMainWindow* window = GetDBMainWindow();
    // No main window may be registered, for which kNoWindow stands in, so purges can be queued
    // without one.
    return window ? window->MainWindowHandle() : kNoWindow;
}

// Copies both parts as given: Age(30, 12) sets DaysOld to 30 and HoursOld to 12. Hours are not
// carried over into days, and no range is checked.
TPurgeAge Age(int days, int hours)
{
    TPurgeAge age;
    age.DaysOld = days;
    age.HoursOld = hours;
    return age;
}

// Every purge in this group passes through here, so that it carries the window handle. The handle
// is looked up when the purge is queued, not when it runs.
int QueuePurge(TDBQueuer& queuer, std::unique_ptr<TPurgeWriterQI> item)
{
    // Must come before the item is moved into the queue, which owns it from then on.
    item->MainWindow = MainWindowHandle();
    return static_cast<int>(queuer.QueueWriter(std::move(item)));
}

// Shared by all the sweeps, which differ only in the item they create. The item is built before
// readiness is known; if the database is not ready it is simply destroyed and the caller gets -1.
int QueueSweep(TDBQueuer& queuer, std::unique_ptr<TForceDBSweepQI> item)
{
    if (!queuer.CheckReady())
        return -1;
    return static_cast<int>(queuer.QueueWriter(std::move(item)));
}

// Statistics only read, so they go to the UI's threaded access and not to the writer's queue. An
// unready database gives -1 and neither handler is called.
int QueueStats(TDBQueuer& queuer, std::unique_ptr<TDBQIStatsReader> item, TDBQIErrorEvent onError,
               TDBQIDataEvent onData)
{
    if (!queuer.CheckReady())
        return -1;
    item->SetOnError(std::move(onError));
    item->SetOnData(std::move(onData));
    return static_cast<int>(GetUIDBThreadedAccess().AddItem(std::move(item)));
}

}  // namespace

int TDBQueuer::PurgeDataLogByAge(int days, int hours)
{
    if (!CheckReady())
        return -1;
    return QueuePurge(*this, std::make_unique<TDlAgePurgeQI>(Age(days, hours)));
}

int TDBQueuer::PurgeEventLogByAge(int days, int hours)
{
    if (!CheckReady())
        return -1;
    return QueuePurge(*this, std::make_unique<TElAgePurgeQI>(Age(days, hours)));
}

int TDBQueuer::PurgeSelectedDataLog(const std::vector<TSelectedLogRecord>& records)
{
    if (!CheckReady())
        return -1;
    // Returned as it is when records is empty, so 0 means there was nothing to purge, while -1
    // means the database was not ready.
    int handle = 0;
    // Splits the ids so that no statement gets more than kMaxIdsPerStatement of them. With a limit
    // of 100, for example, 250 records become three purges: 0 to 99, 100 to 199 and 200 to 249.
    for (std::size_t first = 0; first < records.size(); first += kMaxIdsPerStatement) {
        // The end is exclusive, and std::min cuts the final batch short at the end of the list.
        const std::size_t last = std::min(records.size(), first + kMaxIdsPerStatement);
        std::vector<int> ids;
        for (std::size_t i = first; i < last; ++i)
            ids.push_back(records[i].Id);
        // Each batch is a separate queued item and overwrites the handle, so the caller only gets
        // that of the last one.
        handle = QueuePurge(*this, std::make_unique<TDlPurgeSelectedQI>(std::move(ids), records[first].StorageTable));
    }
    return handle;
}

// Batches like PurgeSelectedDataLog and likewise returns the last handle, or 0 for an empty list.
// The lambda writes to a local by reference, so it relies on ForEachIdBatch calling it before it
// returns.
int TDBQueuer::PurgeSelectedEventLog(const std::vector<int>& eventIds)
{
    if (!CheckReady())
        return -1;
    int handle = 0;
    ForEachIdBatch(eventIds, [&](const std::vector<int>& batch) {
        handle = QueuePurge(*this, std::make_unique<TElPurgeSelectedQI>(batch));
    });
    return handle;
}

// Takes over the purge data, which is destroyed unused if the database is not ready.
int TDBQueuer::PurgeSelectedPontalDataLog(std::unique_ptr<TPontalRPurgeData> purgeData)
{
    if (!CheckReady())
        return -1;
    return QueuePurge(*this, std::make_unique<TPontalDlPurgeSelectedQI>(std::move(purgeData)));
}

// The device ids are collected when the purge is requested, so a Morra added to the list later is
// not covered by it. With no Morra in the list, the item is still queued with an empty id list.
int TDBQueuer::PurgeMorraDischargeLogsByAge(int days, int hours)
{
    std::vector<int> morras;
    const TRpsList& list = GetRpsList();
    for (int i = 0; i < list.GetCount(); ++i) {
        const TRps* rps = list.GetRps(i);
        // GetRps may give null and a device may have no Identity yet; both are passed over, since
        // the monitor type can't be known without it.
        if (rps && rps->Identity && rps->Identity->MonitorType == TMonitorType::Morra)
            morras.push_back(rps->RpsId);
    }
    return QueuePurge(*this, std::make_unique<TMorraDischargeLogAgePurge>(std::move(morras), Age(days, hours)));
}

int TDBQueuer::SweepRps()
{
    return QueueSweep(*this, std::make_unique<TSweepRpsQI>());
}

int TDBQueuer::SweepDataLog()
{
    return QueueSweep(*this, std::make_unique<TSweepDataLogQI>());
}

int TDBQueuer::SweepEventLog()
{
    return QueueSweep(*this, std::make_unique<TSweepEventLogQI>());
}

int TDBQueuer::SweepSystemAlarms()
{
    return QueueSweep(*this, std::make_unique<TSweepSystemAlarmQI>());
}

int TDBQueuer::SweepRectifierAlarms()
{
    return QueueSweep(*this, std::make_unique<TSweepRectifierAlarmQI>());
}

int TDBQueuer::SweepControlFunctions()
{
    return QueueSweep(*this, std::make_unique<TSweepControlFunctionQI>());
}

int TDBQueuer::SweepConfigChanges()
{
    return QueueSweep(*this, std::make_unique<TSweepConfigChangeQI>());
}

int TDBQueuer::SweepLoggedChannelChanges()
{
    return QueueSweep(*this, std::make_unique<TSweepLoggedChannelChangeQI>());
}

int TDBQueuer::SweepPontals()
{
    return QueueSweep(*this, std::make_unique<TSweepPontalsQI>());
}

// Goes through the same writer as the purges, so it takes its turn behind those queued earlier and
// marks their end.
int TDBQueuer::EndDataPurging(TDataPurgingEvent onError, TDataPurgingEvent onComplete)
{
    // The item's constructor takes onComplete first, the reverse of this method. Both have the
    // same type, so the compiler would not notice a swap, and success would be reported as
    // failure.
    return static_cast<int>(
        QueueWriter(std::make_unique<TDataPurgingEndQI>(std::move(onComplete), std::move(onError))));
}

int TDBQueuer::CountAllDataLogs(TDBQIErrorEvent onError, TDBQIDataEvent onData)
{
    return QueueStats(*this, std::make_unique<TAllDataLogsCountQI>(), std::move(onError), std::move(onData));
}

int TDBQueuer::CountEventLog(TDBQIErrorEvent onError, TDBQIDataEvent onData)
{
    return QueueStats(*this, std::make_unique<TEventLogCountQI>(), std::move(onError), std::move(onData));
}

int TDBQueuer::GetEarliestDataLog(TDBQIErrorEvent onError, TDBQIDataEvent onData)
{
    return QueueStats(*this, std::make_unique<TAllDataLogsEarliestQI>(), std::move(onError), std::move(onData));
}

int TDBQueuer::GetEarliestEventLog(TDBQIErrorEvent onError, TDBQIDataEvent onData)
{
    return QueueStats(*this, std::make_unique<TEventLogEarliestQI>(), std::move(onError), std::move(onData));
}

// Takes a ready-made item, so the caller chooses which statistic is read. The discharge log
// statistics below all use it and differ only in the item they pass.
int TDBQueuer::ReadDataLogStats(std::unique_ptr<TDataLogStatsQI> item, TDBQIErrorEvent onError,
                                TDBQIDataEvent onData)
{
    return QueueStats(*this, std::move(item), std::move(onError), std::move(onData));
}

int TDBQueuer::CountFullDischargeLogs(TDBQIErrorEvent onError, TDBQIDataEvent onData)
{
    return ReadDataLogStats(std::make_unique<TMorraNumberOfFullDischargeLogs>(), std::move(onError), std::move(onData));
}

int TDBQueuer::CountFullDischargeLogEntries(TDBQIErrorEvent onError, TDBQIDataEvent onData)
{
    return ReadDataLogStats(std::make_unique<TMorraTotalFullDischargeLogEntries>(), std::move(onError),
                            std::move(onData));
}

int TDBQueuer::GetOldestFullDischargeLog(TDBQIErrorEvent onError, TDBQIDataEvent onData)
{
    return ReadDataLogStats(std::make_unique<TMorraOldestFullDischargeLog>(), std::move(onError), std::move(onData));
}

int TDBQueuer::CountPartialDischargeLogs(TDBQIErrorEvent onError, TDBQIDataEvent onData)
{
    return ReadDataLogStats(std::make_unique<TMorraNumberOfPartialDischargeLogs>(), std::move(onError),
                            std::move(onData));
}

int TDBQueuer::CountPartialDischargeLogEntries(TDBQIErrorEvent onError, TDBQIDataEvent onData)
{
    return ReadDataLogStats(std::make_unique<TMorraTotalPartialDischargeLogEntries>(), std::move(onError),
                            std::move(onData));
}

int TDBQueuer::GetOldestPartialDischargeLog(TDBQIErrorEvent onError, TDBQIDataEvent onData)
{
    return ReadDataLogStats(std::make_unique<TMorraOldestPartialDischargeLog>(), std::move(onError),
                            std::move(onData));
}

// Runs on the synchronous executor and returns nothing, so an unready database is passed over
// without a sign to the caller.
void TDBQueuer::SetPontalGroupName(int groupId, const QString& name)
{
    if (!CheckReady())
        return;
    GetDBAccess().AddItem(std::make_unique<TPontalGroupNameWriterQI>(groupId, name));
}

// Queued on the writer, so it runs after channel removals and updates queued before it.
int TDBQueuer::SyncPontalChannels(int pontalId, const QStringList& rpsIds)
{
    if (!CheckReady())
        return -1;
    return static_cast<int>(QueueWriter(std::make_unique<TSyncChannels>(pontalId, rpsIds)));
}

}  // namespace ovd
