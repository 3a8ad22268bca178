/*
 * Runs purges by queueing deletions, then any sweeps, then an end marker, and takes the marker's
 * callback as the sign that the run is over. The state set at the start tells PurgeEnded what has
 * finished: a purge gets its duration recorded, while device deletions are counted down until the
 * last one brings the manager back to idle. The marker must be queued last, because both the
 * duration and the return to idle hang on it.
 */
#include "db/purge/PurgeManager.h"

#include "core/AppConfig.h"
#include "db/EventLogContext.h"
#include "db/facade/DBQueuer.h"
#include "db/purge/AutoPurger.h"
#include "db/purge/PurgeConditions.h"
#include "devices/framework/NodeTreeServices.h"
#include "devices/framework/ShellState.h"
#include "platform/Messages.h"

namespace ovd {

namespace {

TDateTime WallClock()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

std::unique_ptr<TPurgeManager>& ManagerInstance()
{
    static std::unique_ptr<TPurgeManager> instance;
    return instance;
}

}  // namespace

// FSelf is a shared cell holding this manager's address; queued callbacks keep only a weak
// reference to it, so they do not prolong its life.
TPurgeManager::TPurgeManager(IPurgeDatabase* database, TPurgeClock clock)
    : FDatabase(database), FClock(clock ? std::move(clock) : TPurgeClock(WallClock)),
      FSelf(std::make_shared<TPurgeManager*>(this))
{
}

// A callback that has already locked the cell finds null in it, and later ones fail to lock it, so
// neither reaches a destroyed manager.
TPurgeManager::~TPurgeManager()
{
    *FSelf = nullptr;
}

// Without a view of its own the manager asks again each time, and so follows a later
// SetPurgeDatabase.
IPurgeDatabase& TPurgeManager::Database() const
{
    return FDatabase ? *FDatabase : GetPurgeDatabase();
}

void TPurgeManager::SetState(TPurgeManagerState state)
{
    // Stored before the form is told, because the form may read State() while it updates.
    FState = state;
    if (FForm)
        FForm->UpdatePurgeState();
}

void TPurgeManager::QueueEndMarker()
{
    const std::weak_ptr<TPurgeManager*> self = FSelf;
    const auto ended = [self] {
        if (const auto manager = self.lock(); manager && *manager)
            (*manager)->PurgeEnded();
    };
    // Success and failure share one callback, so a failed purge also brings the manager back to
    // idle.
    Database().EndDataPurging(ended, ended);
}

void TPurgeManager::QueueDataLogSweeps()
{
    for (TSweep sweep : {TSweep::DataLog, TSweep::Pontals})
        Database().Sweep(sweep);
}

void TPurgeManager::QueueEventLogSweeps()
{
    for (TSweep sweep : {TSweep::EventLog, TSweep::SystemAlarms, TSweep::RectifierAlarms, TSweep::ControlFunctions,
                         TSweep::ConfigChanges})
        Database().Sweep(sweep);
}

// Rps and LoggedChannelChanges are swept only from here, not after a purge. A new TSweep value has
// to be added to this list by hand.
void TPurgeManager::QueueAllSweeps()
{
    for (TSweep sweep : {TSweep::Rps, TSweep::DataLog, TSweep::EventLog, TSweep::SystemAlarms, TSweep::RectifierAlarms,
                         TSweep::ControlFunctions, TSweep::ConfigChanges, TSweep::LoggedChannelChanges,
                         TSweep::Pontals})
        Database().Sweep(sweep);
}

void TPurgeManager::StartManual()
{
    SetState(pmsManualPurge);
    // Kept for PurgeEnded, which subtracts it from the time of the end to get the duration.
    FStartTime = Now();
    TAppConfig& config = GetAppConfig();
    config.SetLastManualPurge(FStartTime);
    config.SetLastManualPurgeInitiator(GetLoggedOnUserName());
}

void TPurgeManager::StartManualPurge()
{
    StartManual();
    TManualPurgeCondition condition;
    condition.Load();
    IPurgeDatabase& database = Database();
    if (condition.DataLog.Enabled) {
        database.PurgeDataLogByAge(condition.DataLog.DaysOld, condition.DataLog.HoursOld);
        QueueDataLogSweeps();
    }
    if (condition.EventLog.Enabled) {
        database.PurgeEventLogByAge(condition.EventLog.DaysOld, condition.EventLog.HoursOld);
        QueueEventLogSweeps();
    }
    if (condition.DischargeLog.Enabled)
        database.PurgeMorraDischargeLogsByAge(condition.DischargeLog.DaysOld, condition.DischargeLog.HoursOld);
    // Queued even when no kind of log is enabled; without it the state would stay at
    // pmsManualPurge.
    QueueEndMarker();
}

void TPurgeManager::StartAutomaticPurge()
{
    SetState(pmsAutomaticPurge);
    FStartTime = Now();
    GetAppConfig().SetLastAutomaticPurge(FStartTime);
    TAutoPurgeCondition condition;
    condition.Load();
    IPurgeDatabase& database = Database();
    if (condition.DataLog.Enabled)
        database.PurgeDataLogByAge(condition.DataLog.DaysOld, condition.DataLog.HoursOld);
    if (condition.EventLog.Enabled)
        database.PurgeEventLogByAge(condition.EventLog.DaysOld, condition.EventLog.HoursOld);
    if (condition.DischargeLog.Enabled)
        database.PurgeMorraDischargeLogsByAge(condition.DischargeLog.DaysOld, condition.DischargeLog.HoursOld);
    QueueEndMarker();
}

void TPurgeManager::PurgeSelectedPontalData(std::unique_ptr<TPontalRPurgeData> purgeData)
{
    StartManual();
    Database().PurgeSelectedPontalDataLog(std::move(purgeData));
    QueueDataLogSweeps();
    QueueEndMarker();
}

void TPurgeManager::PurgeSelectedDataLogRecords(const std::vector<TSelectedLogRecord>& records)
{
    StartManual();
    // With batches of 500, 1200 records go out as 0 to 499, 500 to 999 and 1000 to 1199, the last
    // end being clamped to the size. An empty selection queues no batch, but still the sweeps and
    // the marker.
    for (std::size_t first = 0; first < records.size(); first += kMaxIdsPerStatement) {
        const auto begin = records.begin() + std::ptrdiff_t(first);
        const auto end = records.begin() + std::ptrdiff_t(std::min(records.size(), first + kMaxIdsPerStatement));
        Database().PurgeSelectedDataLog(std::vector<TSelectedLogRecord>(begin, end));
    }
    QueueDataLogSweeps();
    QueueEndMarker();
}

void TPurgeManager::PurgeSelectedEventLogRecords(const std::vector<int>& eventIds)
{
    StartManual();
    ForEachIdBatch(eventIds, [this](const std::vector<int>& batch) { Database().PurgeSelectedEventLog(batch); });
    QueueEventLogSweeps();
    QueueEndMarker();
}

void TPurgeManager::DeleteDevice(const std::function<void(IPurgeDatabase&)>& deletion)
{
    IPurgeDatabase& database = Database();
    // Nothing is queued or counted here when the database is not ready, so no marker is awaited.
    if (!database.IsDatabaseReady())
        return;
    // Queued before the state changes: a deletion the facade refuses leaves the manager as it was.
    deletion(database);
    SetState(pmsDeleting);
    // Each deletion has its own marker: with two under way the first return leaves 1, and the
    // second reaches 0 and ends the deleting state.
    ++FPendingDeletions;
    QueueEndMarker();
}

void TPurgeManager::DeleteRpsData(int rpsId)
{
    DeleteDevice([rpsId](IPurgeDatabase& database) { database.DeleteRps(rpsId); });
}

void TPurgeManager::DeletePontalData(int pontalId)
{
    DeleteDevice([pontalId](IPurgeDatabase& database) { database.DeletePontal(pontalId); });
}

void TPurgeManager::PurgeEnded()
{
    if (FState != pmsDeleting) {
        TAppConfig& config = GetAppConfig();
        if (FState == pmsManualPurge)
            config.SetLastManualPurgeDuration(Now() - FStartTime);
        else if (FState == pmsAutomaticPurge)
            config.SetLastAutomaticPurgeDuration(Now() - FStartTime);
        // Taken before SetState overwrites the state it depends on.
        const bool manual = FState == pmsManualPurge;
        // Moved out and cleared before the call, so the handler runs at most once and may install
        // another or start a purge, the manager being idle by then. After an automatic purge it is
        // dropped without being called.
        std::function<void()> ended = std::move(OnManualPurgeEnded);
        OnManualPurgeEnded = nullptr;
        SetState(pmsIdle);
        if (manual && ended)
            ended();
        return;
    }
    // While the application closes, the count and state are still brought up to date, but no
    // sweeps are queued and no message is posted.
    const bool closing = IsApplicationClosing();
    if (--FPendingDeletions <= 0) {
        FPendingDeletions = 0;
        SetState(pmsIdle);
        // These sweeps carry no end marker, so the manager already reports idle while they wait or
        // run.
        if (!closing)
            QueueAllSweeps();
    }
    if (!closing)
        if (IDBMainWindow* window = GetDBMainWindow())
            PostMessage(window->MainWindowHandle(), WM_EVENT_LOG_CHANGED);
}

TPurgeManager& GetPurgeManager()
{
    auto& instance = ManagerInstance();
    if (!instance) {
        instance = std::make_unique<TPurgeManager>();
        // The check comes first because GetPurgeManager would otherwise create a manager just to
        // answer the question.
        SetPurgeStateSource([] { return PurgeManagerExists() ? int(GetPurgeManager().State()) : int(psIdle); });
    }
    return *instance;
}

bool PurgeManagerExists()
{
    return ManagerInstance() != nullptr;
}

void FreePurgeManager()
{
    // The program's purger works on this manager.
    FreeAutoPurger();
    // Cleared before the manager goes, so the node tree no longer asks for its state.
    SetPurgeStateSource({});
    ManagerInstance().reset();
}

}  // namespace ovd
