/*
 * Runs the database's availability as a small state machine and routes work to three executors: a
 * synchronous one, a background writer and a user-interface reader. A lost connection marks the
 * database away and starts a timer whose tries reopen the connections, upgrade the schema and
 * bring the device rows into line. Meanwhile gated log entries pile up in the writer's queue up to
 * a limit, and the outage ends once the writer has worked through them or the operator reconnects.
 * Reads are refused unless the three connections are open. The window, the factories and the
 * facade itself live in function-local statics, so they are created at first use.
 */
#include "db/facade/DBQueuer.h"

#include "core/AppConfig.h"
#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "core/Translations.h"
#include "db/DBAccess.h"
#include "db/DBConnection.h"
#include "db/DBQIFindLogIndexesByTimeStamps.h"
#include "db/DBQIGetMissingLogIndexes.h"
#include "db/DBThreadedAccess.h"
#include "db/DBUpgrade.h"
#include "db/DatabaseWarmup.h"
#include "db/PontalDataWriterQI.h"
#include "devices/framework/RpsList.h"
#include "platform/Messages.h"

#include <algorithm>
#include <utility>

namespace ovd {

namespace {

IDBMainWindow*& MainWindow()
{
    static IDBMainWindow* window = nullptr;
    return window;
}

// Handing out a reference lets the setter exchange the factory in place. The default is built on
// first use, so a replacement set earlier still gets the default back as the previous one.
TUpgradeItemFactory& UpgradeItemFactory()
{
    static TUpgradeItemFactory factory = [] { return std::make_unique<TDBUpgraderQI>(); };
    return factory;
}

TReconnectTimerFactory& ReconnectTimerFactory()
{
    static TReconnectTimerFactory factory = [] { return CreateQtWindowTimer(); };
    return factory;
}

// The exception is built but not thrown: it merely carries the text to the fault report, and the
// caller carries on.
void ReportFault(const QString& text)
{
    Exception report(text);
    WriteFaultReport(report);
}

std::unique_ptr<TDBQueuer>& Instance()
{
    static std::unique_ptr<TDBQueuer> instance;
    return instance;
}

// The open begun by BeginDatabaseOpen, until the facade is made.
std::unique_ptr<TDatabaseWarmup>& PendingOpen()
{
    static std::unique_ptr<TDatabaseWarmup> warmup;
    return warmup;
}

// A missing executor counts as not connected, so callers can pass the result of a lookup without a
// null check.
bool Connected(const TDBExecutor* executor)
{
    return executor && executor->IsConnected();
}

// Executors number their items with unsigned handles, while the facade returns int so that -1 can
// mean that nothing was queued.
int AsHandle(std::uint32_t handle)
{
    return static_cast<int>(handle);
}

// Without an executor nothing can have been queued, so a cancel ends in the same exception type as
// one for an unknown item.
TDBThreadedAccess& ExistingOrNotFound(TDBThreadedAccess* executor)
{
    if (!executor)
        throw EDBQINotFound(QStringLiteral("Cannot find QueueItem to cancel."));
    return *executor;
}

// Queued behind what waited for the database: once the writer reaches it, all of that has run.
class TWaitingItemsRunQI : public TDBQueueItem {
public:
    // There is no work to do: the item matters for its place in the queue and for the callbacks
    // that run when its turn comes.
    void Execute(TIBDatabase&) override {}
    bool IsDatabaseItem() const override { return false; }
};

// Rides in the batch of the writes queued before it: it runs once they are committed.
class TAfterWritesQI : public TDBQueueItem {
public:
    void Execute(TIBDatabase&) override {}
    bool IsDatabaseItem() const override { return false; }
    bool IsDiscardable() const override { return true; }
    bool FollowsWrites() const override { return true; }
};

}  // namespace

IDBMainWindow* SetDBMainWindow(IDBMainWindow* window)
{
    IDBMainWindow* previous = std::exchange(MainWindow(), window);
    // Looks at the instance directly instead of calling GetDBQueuer, which would create the facade
    // and open the database just because a window registered.
    if (window && Instance())
        Instance()->MainWindowRegistered();
    return previous;
}

TReconnectTimerFactory SetReconnectTimerFactory(TReconnectTimerFactory factory)
{
    return std::exchange(ReconnectTimerFactory(), std::move(factory));
}

IDBMainWindow* GetDBMainWindow()
{
    return MainWindow();
}

TUpgradeItemFactory SetUpgradeItemFactory(TUpgradeItemFactory factory)
{
    return std::exchange(UpgradeItemFactory(), std::move(factory));
}

TDBQueuer::TDBQueuer() : Enabled(GetAppConfig().GetDataLogEnabled())
{
    // With logging off no executor is made here. The methods that look executors up with the Find
    // functions therefore have to cope with null.
    if (!Enabled)
        return;
    GetDBAccess();
    GetDBThreadedAccess();
    GetUIDBThreadedAccess();
    // The handlers are attached after the executors were made, so a connection that failed while
    // opening has reported to nobody; the readiness test below catches that case.
    SetConnectionLostHandlers();
    // A database that cannot be opened at start (missing, damaged, read-only, no server) is away
    // like one lost later: events wait for it and the operator hears of it.
    if (!IsDatabaseReady())
        DatabaseAway();
}

void TDBQueuer::SetConnectionLostHandlers()
{
    // The handler captures this facade, so it is valid for as long as the facade lives. One
    // handler serves the three executors because a loss on one of them puts the whole database
    // away.
    auto lost = [this](TDBExecutor& sender) { ConnectionLost(sender); };
    GetDBAccess().OnConnectionLost = lost;
    GetDBThreadedAccess().OnConnectionLost = lost;
    GetUIDBThreadedAccess().OnConnectionLost = lost;
}

bool TDBQueuer::IsDatabaseReady() const
{
    return Enabled && Connected(FindDBAccess()) && Connected(FindUIDBThreadedAccess())
           && Connected(FindDBThreadedAccess());
}

void TDBQueuer::UpgradeDatabase()
{
    // Asks the configuration instead of Enabled: ReconnectDatabase refreshes Enabled after the
    // connections are reopened, and this method runs during that reopening.
    if (!GetAppConfig().GetDataLogEnabled())
        return;
    // The upgrade needs the database to itself: the two workers' connections are closed around it
    // and the ones that were open are opened again, whatever the upgrade did.
    TDBThreadedAccess* writer = FindDBThreadedAccess();
    TDBThreadedAccess* reader = FindUIDBThreadedAccess();
    // Remembered before closing, so that a worker that was already closed stays closed afterwards.
    // ReopenConnections relies on this to keep the writer shut until the schema is current.
    const bool writerWasOpen = Connected(writer);
    const bool readerWasOpen = Connected(reader);
    if (writerWasOpen)
        writer->Disconnect();
    if (readerWasOpen)
        reader->Disconnect();
    // The destructor does the reopening, so it also happens when the upgrade throws. A flag can be
    // true just for a pointer that is not null, because Connected tests that first.
    struct TReopen {
        TDBThreadedAccess* Writer;
        TDBThreadedAccess* Reader;
        bool WriterWasOpen;
        bool ReaderWasOpen;
        ~TReopen()
        {
            if (WriterWasOpen)
                Writer->Reconnect();
            if (ReaderWasOpen)
                Reader->Reconnect();
        }
    } reopen{writer, reader, writerWasOpen, readerWasOpen};
    TDBAccess* sync = FindDBAccess();
    if (Connected(sync) && UpgradeItemFactory()) {
        std::unique_ptr<TDBQueueItem> item = UpgradeItemFactory()();
        // The item's own error handler is taken out and wrapped, so that the failure is noted here
        // and the item's handling still runs.
        auto onError = std::move(item->OnError);
        item->OnError = [this, onError] {
            FUpgradeFailed = true;
            if (onError)
                onError();
        };
        // Cleared before the item is handed over, since its error handler may set the flag during
        // AddItem. ReopenConnections reads the flag directly after this method returns.
        FUpgradeFailed = false;
        sync->AddItem(std::move(item));
    }
}

void TDBQueuer::ReconnectDatabase()
{
    // Lifts the block a failed upgrade left behind; otherwise ReopenConnections would return at
    // once and the operator's request would do nothing.
    FUpgradeFailed = false;
    ReopenConnections();
    Enabled = GetAppConfig().GetDataLogEnabled();
    if (!IsDatabaseReady())
        return;
    DatabaseReopened(true);
}

void TDBQueuer::ReopenConnections()
{
    // A database whose upgrade failed waits for the operator, all closed: each try would fail
    // alike, report it again and back the database up again.
    if (FUpgradeFailed)
        return;
    GetDBAccess().Reconnect();
    GetUIDBThreadedAccess().Reconnect();
    // The writer opens last, once the schema is current: the events that waited for it would fail
    // on an older one.
    if (Connected(FindDBAccess()) && Connected(FindUIDBThreadedAccess()))
        UpgradeDatabase();
    if (FUpgradeFailed)
        return;
    GetDBThreadedAccess().Reconnect();
}

void TDBQueuer::DatabaseReopened(bool byOperator)
{
    // Comes before the notifications, so that views reloading their logs find device rows that
    // match the RPS list.
    CheckRpsList();
    if (byOperator)
        LogDatabaseReset();
    TRpsList& list = GetRpsList();
    for (int i = 0; i < list.GetCount(); ++i)
        list.GetRps(i)->NotifyLogsReloaded();
    if (IDBMainWindow* window = MainWindow())
        window->SendToBrowsers(WM_RPS_LOGS_RELOADED);
    SetConnectionLostHandlers();
    // Tested again because the check above can itself close the synchronous connection when it
    // fails.
    if (!IsDatabaseReady())
        return;
    // The operator's reconnect ends the outage at once. A timer's try queues a marker instead and
    // leaves the database marked away until the writer has reached it.
    if (byOperator || !FAway)
        DatabaseBack();
    else
        AwaitWaitingItems();
}

void TDBQueuer::AwaitWaitingItems()
{
    // One marker at a time is enough: if the connection drops and reopens while a marker still
    // waits, that marker serves the new reopening too.
    if (FAwaitingWaitingItems)
        return;
    FAwaitingWaitingItems = true;
    auto marker = std::make_unique<TWaitingItemsRunQI>();
    marker->OnComplete = [] {
        // Looks the facade up instead of capturing this, because the facade can be freed while the
        // executors and their queued items live on.
        if (TDBQueuer* queuer = Instance().get()) {
            queuer->FAwaitingWaitingItems = false;
            queuer->DatabaseBack();
        }
    };
    // A marker failed with the queue (the writer given up) leaves the next reopen free to queue its own.
    marker->OnError = [] {
        if (TDBQueuer* queuer = Instance().get())
            queuer->FAwaitingWaitingItems = false;
    };
    QueueWriter(std::move(marker));
}

void TDBQueuer::RetryConnections()
{
    // Each try is a single shot: the timer stays off during the attempt and is started again, with
    // a longer delay, if the database is still away.
    if (FReconnectTimer)
        FReconnectTimer->SetEnabled(false);
    if (!Enabled || !FAway)
        return;
    // All three, as the operator's Reset does: a connection that has not failed yet may be dead too.
    ReopenConnections();
    if (IsDatabaseReady()) {
        // Open is not yet back: a full disk opens and still refuses every write. The outage ends once
        // the writer has written what waited; should the connection be lost first, the next try
        // waits longer, as after a try that failed.
        FReconnectDelay = std::min(FReconnectDelay * 2, kLongestReconnectDelayMs);
        DatabaseReopened(false);
        return;
    }
    // With the default limits the delays run 1000, 2000, 4000, 8000, 16000, 32000 and then 60000
    // ms, since 64000 is cut to the longest. The timer exists here because DatabaseAway makes it
    // before it sets FAway.
    FReconnectDelay = std::min(FReconnectDelay * 2, kLongestReconnectDelayMs);
    FReconnectTimer->SetInterval(FReconnectDelay);
    FReconnectTimer->SetEnabled(true);
}

int TDBQueuer::ReconnectDelay() const
{
    return FReconnectTimer && FReconnectTimer->Enabled() ? FReconnectTimer->Interval() : 0;
}

// May be called repeatedly during one outage, for instance when several executors lose their
// connections. The report and the message belong to the first call; later calls just make sure the
// timer is running.
void TDBQueuer::DatabaseAway()
{
    if (!FReconnectTimer) {
        FReconnectTimer = ReconnectTimerFactory()();
        FReconnectTimer->OnTimer = [this] { RetryConnections(); };
    }
    if (!FAway) {
        FAway = true;
        FReconnectDelay = kFirstReconnectDelayMs;
        QString reason;
        GetUnavailableReason(reason);
        ReportFault(TranslateFormat(QStringLiteral("The database is not available: %s"), {reason}));
        TellMainWindow();
    }
    // A timer already counting down is left alone, so that repeated losses cannot keep pushing the
    // next try back.
    if (!FReconnectTimer->Enabled()) {
        FReconnectTimer->SetInterval(FReconnectDelay);
        FReconnectTimer->SetEnabled(true);
    }
}

void TDBQueuer::DatabaseBack()
{
    // Makes the call harmless when no outage is in progress, as after an operator's reconnect of a
    // working database.
    if (!FAway)
        return;
    FAway = false;
    FMainWindowTold = false;
    FReconnectDelay = kFirstReconnectDelayMs;
    if (FReconnectTimer)
        FReconnectTimer->SetEnabled(false);
    // Reported before the counter is cleared: this is where the final number of lost entries is
    // known.
    if (FLostLogItems > 0)
        ReportFault(TranslateFormat(
            QStringLiteral("%d events could not wait for the database while it was not available and were lost."),
            {FLostLogItems}));
    FLostLogItems = 0;
    FOverflowReported = false;
}

void TDBQueuer::TellMainWindow()
{
    if (FMainWindowTold)
        return;
    if (IDBMainWindow* window = MainWindow()) {
        // Set only when there is a window to tell. Without one the flag stays false, and
        // MainWindowRegistered delivers the message later.
        FMainWindowTold = true;
        PostMessage(window->MainWindowHandle(), WM_DB_CONNECTION_LOST, 0, 0);
    }
}

void TDBQueuer::MainWindowRegistered()
{
    if (FAway)
        TellMainWindow();
}

QString TDBQueuer::WaitingLogItemsText() const
{
    if (!FAway)
        return {};
    return TranslateText(QStringLiteral("New events are kept and will be written to the database when it is available again."));
}

bool TDBQueuer::CanQueueLogItem()
{
    const bool ready = IsDatabaseReady();
    // Being connected is not enough: after a timer's reopening FAway stays set until the backlog
    // is written, and the queue limit applies until then.
    if (ready && !FAway)
        return true;
    if (!Enabled)
        return false;
    // Also a connection that failed without any item noticing: the tries start now.
    if (!ready)
        DatabaseAway();
    // With the default limit of 20000, an entry is accepted while 19999 wait and refused while
    // 20000 wait. Refusing the new one keeps the oldest entries.
    if (GetWriterQueueCount() < MaxWaitingLogItems)
        return true;
    ++FLostLogItems;
    // The overflow is reported once per outage; further refusals just raise the counter, whose
    // total DatabaseBack reports.
    if (!FOverflowReported) {
        FOverflowReported = true;
        ReportFault(TranslateFormat(
            QStringLiteral("%d events wait for the database; further events are lost until it is available again."),
            {MaxWaitingLogItems}));
    }
    return false;
}

// The same decision as CanQueueLogItem but without its side effects: it counts no loss, writes no
// report and starts no reconnecting, so it can be asked freely.
bool TDBQueuer::HasRoomForLogItem() const
{
    if (IsDatabaseReady() && !FAway)
        return true;
    return Enabled && GetWriterQueueCount() < MaxWaitingLogItems;
}

void TDBQueuer::StopThreadsAndWait()
{
    if (!Enabled)
        return;
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    TDBThreadedAccess& reader = GetUIDBThreadedAccess();
    // Both workers are told to stop before either is waited for, so that they wind down side by
    // side and not one after the other.
    writer.Stop();
    reader.Stop();
    writer.WaitForFinish();
    reader.WaitForFinish();
}

// Returns without waiting; the caller can poll ThreadsFinished to learn when both workers have
// ended.
void TDBQueuer::StopThreads()
{
    if (!Enabled)
        return;
    GetDBThreadedAccess().Stop();
    GetUIDBThreadedAccess().Stop();
}

bool TDBQueuer::ThreadsFinished() const
{
    if (!Enabled)
        return true;
    const TDBThreadedAccess* writer = FindDBThreadedAccess();
    const TDBThreadedAccess* reader = FindUIDBThreadedAccess();
    return (!writer || writer->IsFinished()) && (!reader || reader->IsFinished());
}

void TDBQueuer::DiscardPendingLogItems()
{
    if (!Enabled)
        return;
    GetDBThreadedAccess().DiscardPendingLogItems();
    GetUIDBThreadedAccess().DiscardPendingLogItems();
}

void TDBQueuer::GetUnavailableReason(QString& text) const
{
    if (!Enabled) {
        text = TranslateText(QStringLiteral("Datalogging is disabled."));
        return;
    }
    // The first closed executor gives the text, in the order synchronous, writer, reader. The
    // casts give the list one element type, as the lookups return different pointer types.
    for (const TDBExecutor* executor :
         {static_cast<const TDBExecutor*>(FindDBAccess()), static_cast<const TDBExecutor*>(FindDBThreadedAccess()),
          static_cast<const TDBExecutor*>(FindUIDBThreadedAccess())}) {
        if (executor && !executor->IsConnected()) {
            text = executor->GetErrorText();
            return;
        }
    }
}

bool TDBQueuer::CancelWrite(std::uint32_t handle)
{
    ExistingOrNotFound(FindDBThreadedAccess()).CancelItem(handle);
    return true;
}

bool TDBQueuer::CancelRead(std::uint32_t handle)
{
    ExistingOrNotFound(FindUIDBThreadedAccess()).CancelItem(handle);
    return true;
}

std::uint32_t TDBQueuer::QueueWriter(std::unique_ptr<TDBQueueItem> item)
{
    return GetDBThreadedAccess().AddItem(std::move(item));
}

std::uint64_t TDBQueuer::WriterFailureCount() const
{
    const TDBThreadedAccess* writer = FindDBThreadedAccess();
    return writer ? writer->FailedItemCount() : 0;
}

int TDBQueuer::QueueAfterWrites(std::uint64_t failuresBefore, std::function<void(bool written)> onDone)
{
    if (!CanQueueLogItem())
        return -1;
    TDBThreadedAccess& writer = GetDBThreadedAccess();
    // The writer runs its items in order and hands each one's callbacks over before the next: a
    // count unchanged when the token's turn comes means that nothing before it failed since then.
    auto token = std::make_unique<TAfterWritesQI>();
    // Shared because the completion and error callbacks both need the one function that was moved
    // in.
    auto done = std::make_shared<std::function<void(bool)>>(std::move(onDone));
    // Compares the totals when the token completes: with 3 failures noted before, a count still at
    // 3 reports true and a count of 4 reports false.
    token->OnComplete = [done, &writer, failuresBefore] { (*done)(writer.FailedItemCount() == failuresBefore); };
    token->OnError = [done] { (*done)(false); };
    return AsHandle(QueueWriter(std::move(token)));
}

int TDBQueuer::GetWriterQueueCount() const
{
    const TDBThreadedAccess* writer = FindDBThreadedAccess();
    return writer ? writer->GetQueueCount() : 0;
}

void TDBQueuer::ConnectionLost(TDBExecutor&)
{
    DatabaseAway();
}

int TDBQueuer::ReadData(int kind, const QString& sql, const TStringBlocFilter* stringBlocFilter,
                        const TDateRestriction& restriction, TDataReaderHooks hooks, HWND window,
                        const TIntList& rpsIds)
{
    if (!CheckReady())
        return -1;
    // The RPS list belongs to the main thread: the ids are resolved here, not on the reader thread.
    const TRpsList& list = GetRpsList();
    TIntList ids;
    ids.Reserve(rpsIds.Count());
    // Translates the callers' ids: with 0, 7 and 9 given and device 9 no longer in the list, the
    // reader gets -1 and 7. The value -1 is the row of the application's own events.
    for (int i = 0; i < rpsIds.Count(); ++i) {
        const int id = rpsIds.GetItem(i);
        if (id == 0)
            ids.Add(-1);
        else if (list.FindRps(id))
            ids.Add(id);
    }
    auto item = std::make_unique<TDataReaderQI>(kind, window, ids, stringBlocFilter, restriction);
    item->SqlText = sql;
    item->Hooks = std::move(hooks);
    // A failed read ends like one that found no row, so that its view stops waiting for it.
    item->SetOnError([window, kind](TDBQIReader& reader, const QString&) {
        PostMessage(window, WM_DATA_READ, reader.Handle, kind);
    });
    return AsHandle(GetUIDBThreadedAccess().AddItem(std::move(item)));
}

int TDBQueuer::AddPontalDataRecord(int pontalId, std::vector<TPontalDataWrittenField> fields, TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    const int handle =
        AsHandle(QueueWriter(std::make_unique<TPontalDataWriterQI>(pontalId, std::move(fields), timeStamp)));
    // Queued behind the record, so that the views reload after the row has been dealt with. The
    // handle returned is the record's, not the refresh's.
    RefreshDataLogForms(pontalId);
    return handle;
}

int TDBQueuer::ClearRemoteDataLogRecordNumbers(int rpsId)
{
    return AsHandle(QueueWriter(std::make_unique<TDBQIClearRemoteDatalogRecordNumbers>(rpsId)));
}

int TDBQueuer::ClearRemoteEventLogRecordNumbers(int rpsId)
{
    return AsHandle(QueueWriter(std::make_unique<TDBQIClearRemoteEventlogRecordNumbers>(rpsId)));
}

namespace {

// Runs a read on the writer instead of the reader, so that it comes after the log rows queued
// earlier and takes them into account. The callbacks are attached before queueing, because the
// item is given away then.
std::uint32_t QueueReaderOnWriter(TDBQueuer& queuer, std::unique_ptr<TDBQIReader> item, TDBQIErrorEvent onError,
                                  TDBQIDataEvent onData)
{
    item->SetOnError(std::move(onError));
    item->SetOnData(std::move(onData));
    return queuer.QueueWriter(std::move(item));
}

}  // namespace

int TDBQueuer::GetMissingEventLogIndexes(int rpsId, int rangeStart, TDBQIErrorEvent onError, TDBQIDataEvent onData,
                                         int rangeEnd)
{
    // The item takes the end of the range before its start, the reverse of this method's own
    // parameter order.
    return AsHandle(QueueReaderOnWriter(*this, std::make_unique<TDBQIGetMissingEventlogIndexes>(rpsId, rangeEnd, rangeStart),
                                        std::move(onError), std::move(onData)));
}

int TDBQueuer::GetMissingDataLogIndexes(int rpsId, int rangeStart, TDBQIErrorEvent onError, TDBQIDataEvent onData,
                                        int rangeEnd)
{
    return AsHandle(QueueReaderOnWriter(*this, std::make_unique<TDBQIGetMissingDatalogIndexes>(rpsId, rangeEnd, rangeStart),
                                        std::move(onError), std::move(onData)));
}

int TDBQueuer::FindEventLogIndexesByTimeStamps(int rpsId, TDBQIErrorEvent onError, TDBQIDataEvent onData,
                                               TDateTime timeStamp)
{
    return AsHandle(QueueReaderOnWriter(*this, std::make_unique<TDBQIFindEventLogIndexesByTimeStamps>(rpsId, timeStamp),
                                        std::move(onError), std::move(onData)));
}

int TDBQueuer::FindDataLogIndexesByTimeStamps(int rpsId, TDBQIErrorEvent onError, TDBQIDataEvent onData,
                                              TDateTime timeStamp)
{
    return AsHandle(QueueReaderOnWriter(*this, std::make_unique<TDBQIFindDataLogIndexesByTimeStamps>(rpsId, timeStamp),
                                        std::move(onError), std::move(onData)));
}

TDBQueuer& GetDBQueuer()
{
    if (!Instance()) {
        // Moved out of the static, so that the pending open is used up by this call and closed by
        // the local pointer even if making the facade throws.
        std::unique_ptr<TDatabaseWarmup> warmup = std::move(PendingOpen());
        if (warmup)
            warmup->Wait();
        // Stored before the upgrade starts, so that a nested GetDBQueuer call during the upgrade
        // gets this facade instead of making a second one.
        Instance() = std::make_unique<TDBQueuer>();
        if (warmup) {
            // Closed first: the upgrade needs the database to itself.
            warmup.reset();
            Instance()->UpgradeDatabase();
        }
    }
    return *Instance();
}

void FreeDBQueuer()
{
    // An open that was begun but not yet claimed is dropped too; otherwise the next GetDBQueuer
    // would pick it up.
    PendingOpen().reset();
    Instance().reset();
}

void BeginDatabaseOpen(std::function<void()> first)
{
    // A second call while an open is pending changes nothing, and its function is not run.
    if (PendingOpen())
        return;
    // With logging off, this makes a disabled facade, and UpgradeDatabase returns without touching
    // a database.
    if (Instance() || !GetAppConfig().GetDataLogEnabled()) {
        GetDBQueuer().UpgradeDatabase();
        return;
    }
    PendingOpen() = std::make_unique<TDatabaseWarmup>(TDBConnection::DatabaseName(), TDBConnection::Params(),
                                                      std::move(first));
}

}  // namespace ovd
