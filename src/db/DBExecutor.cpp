#include "db/DBExecutor.h"

#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "db/DBConnection.h"
#include "db/IBDatabase.h"
#include "db/IBError.h"
#include "db/IBSQL.h"
#include "db/IBTransaction.h"

#include <ibase.h>

#include <algorithm>
#include <deque>
#include <iterator>

namespace ovd {

QString ExceptionText(const std::exception_ptr& fault)
{
    try {
        std::rethrow_exception(fault);
    } catch (const Exception& e) {
        return e.Text();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

bool IsDatabaseOutage(const std::exception_ptr& fault)
{
    static const long kOutageCodes[] = {
        isc_network_error, isc_net_connect_err, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
        isc_conn_lost,     isc_shutdown,        isc_shutinprog,   isc_att_shutdown,  isc_io_error,
        isc_io_write_err,  isc_unavailable,     isc_bad_db_handle,
    };
    try {
        std::rethrow_exception(fault);
    } catch (const EIBInterBaseError& e) {
        return std::find(std::begin(kOutageCodes), std::end(kOutageCodes), e.IBErrorCode()) != std::end(kOutageCodes);
    } catch (...) {
        return false;
    }
}

TDBExecutor::TDBExecutor() : FConnection(std::make_unique<TDBConnection>()) {}

TDBExecutor::~TDBExecutor() = default;

bool TDBExecutor::IsConnected() const
{
    return FConnection->Connected();
}

void TDBExecutor::Reconnect()
{
    HoldConnection();
    FConnection->Reconnect();
    // The failures that closed the connection belong to the one before.
    if (FConnection->Connected())
        FErrorCount = 0;
    ReleaseConnection();
}

void TDBExecutor::Disconnect()
{
    HoldConnection();
    FConnection->Close();
    ReleaseConnection();
}

bool TDBExecutor::IsWaitingForItem() const
{
    std::lock_guard lock(FLock);
    return FWaitingForItem;
}

void TDBExecutor::HoldConnection()
{
    std::unique_lock lock(FLock);
    FConnectionHeld = true;
    FWaitingForItem = FItemOnConnection;
    // An item never waits for the main thread while it works on the connection, so this ends.
    FItemLeft.wait(lock, [this] { return !FItemOnConnection; });
    FWaitingForItem = false;
}

void TDBExecutor::ReleaseConnection()
{
    {
        std::lock_guard lock(FLock);
        FConnectionHeld = false;
    }
    if (FConnection->Connected())
        ConnectionReopened();
}

void TDBExecutor::LeaveConnection()
{
    {
        std::lock_guard lock(FLock);
        FItemOnConnection = false;
    }
    FItemLeft.notify_all();
}

QString TDBExecutor::GetErrorText() const
{
    if (!FConnection->Connected() && !FConnection->ErrorText().isEmpty())
        return FConnection->ErrorText();
    return LastErrorText();
}

int TDBExecutor::GetQueueCount() const
{
    std::lock_guard lock(FLock);
    return FQueue.Count();
}

std::uint32_t TDBExecutor::GetActiveHandle() const
{
    std::lock_guard lock(FLock);
    return FActiveHandle;
}

bool TDBExecutor::IsDrained() const
{
    std::lock_guard lock(FLock);
    return FQueue.IsEmpty() && FActiveHandle == 0;
}

QString TDBExecutor::LastErrorText() const
{
    std::lock_guard lock(FLock);
    return FLastErrorText;
}

std::unique_ptr<TDBQueueItem> TDBExecutor::PopActive()
{
    std::lock_guard lock(FLock);
    // The connection's state changes only while it is held, so it is read safely here.
    if (FConnectionHeld || !FConnection->Connected() || FQueue.IsEmpty())
        return nullptr;
    std::unique_ptr<TDBQueueItem> item(static_cast<TDBQueueItem*>(FQueue.Pop().release()));
    FActiveHandle = item->Handle;
    FActiveItem = item.get();
    FItemOnConnection = true;
    return item;
}

TDBQueueItem* TDBExecutor::FindRunning(std::uint32_t handle) const
{
    if (FActiveItem && FActiveHandle == handle)
        return FActiveItem;
    for (TDBQueueItem* item : FBatch) {
        if (item->Handle == handle)
            return item;
    }
    return nullptr;
}

void TDBExecutor::SetActive(TDBQueueItem* item)
{
    std::lock_guard lock(FLock);
    FActiveItem = item;
    FActiveHandle = item ? item->Handle : 0;
}

void TDBExecutor::RunActive(std::unique_ptr<TDBQueueItem> item)
{
    const auto* writer = dynamic_cast<const TDBQIWriter*>(item.get());
    if (!FRunsBatches || !writer || !writer->SharesTransaction() || TakeAloneTurn()) {
        RunOne(std::move(item));
        return;
    }
    RunBatch(StartBatch(std::move(item)));
}

bool TDBExecutor::TakeAloneTurn()
{
    std::lock_guard lock(FLock);
    if (FAloneCount == 0)
        return false;
    --FAloneCount;
    return true;
}

TDBExecutor::TBatch TDBExecutor::StartBatch(std::unique_ptr<TDBQueueItem> first)
{
    TBatch batch;
    batch.reserve(kBatchLimit);
    batch.push_back(std::move(first));
    std::lock_guard lock(FLock);
    FBatch.push_back(batch.front().get());
    TakeQueuedSharers(batch);
    return batch;
}

void TDBExecutor::TakeQueuedSharers(TBatch& batch)
{
    // A close or a reopen waiting for the connection gets it at the next commit.
    if (FConnectionHeld)
        return;
    while (batch.size() < kBatchLimit && !FQueue.IsEmpty()) {
        const auto& front = static_cast<const TDBQueueItem&>(FQueue.Front());
        const auto* next = dynamic_cast<const TDBQIWriter*>(&front);
        if (!front.FollowsWrites() && !front.RidesWrites() && (!next || !next->SharesTransaction()))
            break;
        batch.emplace_back(static_cast<TDBQueueItem*>(FQueue.Pop().release()));
        FBatch.push_back(batch.back().get());
    }
}

void TDBExecutor::RunBatch(TBatch batch)
{
    TIBDatabase& database = *FConnection->Database();
    // Sharing writers write alike: the first one's transaction words serve the batch.
    TIBTransaction transaction;
    static_cast<TDBQIQuery&>(*batch.front()).SetTransactionParams(transaction);
    transaction.DefaultDatabase = &database;
    TIBSQL sql;
    sql.Database = &database;
    sql.Transaction = &transaction;
    sql.ParamCheck = true;
    // A reader writes nothing: its cancel only drops its answer.
    const auto anyCancelled = [&batch] {
        return std::any_of(batch.begin(), batch.end(), [](const auto& item) {
            return !item->FollowsWrites() && !item->RidesWrites() && item->Cancelled.load();
        });
    };
    bool written = false;
    try {
        transaction.StartTransaction();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            TDBQueueItem& item = *batch[i];
            SetActive(&item);
            if (!item.FollowsWrites()) {
                if (item.Cancelled && !item.RidesWrites())
                    break;
                if (!item.Cancelled)
                    static_cast<TDBQIQuery&>(item).DoQuery(sql);
            }
            // What was queued while the batch wrote joins it before the commit: a writer woken by
            // the first item of a burst would otherwise commit that item alone, and the rest of the
            // burst in a batch out of step with the limit.
            if (i + 1 == batch.size()) {
                std::lock_guard lock(FLock);
                TakeQueuedSharers(batch);
            }
        }
        if (anyCancelled()) {
            transaction.Rollback();
        } else {
            transaction.Commit();
            written = true;
        }
    } catch (...) {
        if (transaction.InTransaction()) {
            try {
                transaction.Rollback();
            } catch (const EIBError&) {
                // The items' own runs meet the failure again and report it.
            }
        }
    }
    sql.FreeHandle();
    LeaveConnection();
    if (!written) {
        // Each item runs again alone, in its own transaction, so it fails, waits for the connection
        // or is dropped when cancelled exactly as it would alone, and the others are written.
        std::lock_guard lock(FLock);
        FBatch.clear();
        FActiveItem = nullptr;
        FActiveHandle = 0;
        for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
            if (!(*it)->Cancelled) {
                // A token or a reader never starts a batch, so it takes no alone turn.
                if (!(*it)->FollowsWrites() && !(*it)->RidesWrites())
                    ++FAloneCount;
                FQueue.PushFront(std::move(*it));
            }
        }
        return;
    }
    for (auto& item : batch) {
        {
            std::lock_guard lock(FLock);
            FBatch.erase(FBatch.begin());
            FActiveItem = item.get();
            FActiveHandle = item->Handle;
        }
        std::exception_ptr fault;
        if (item->FollowsWrites()) {
            try {
                if (!item->Cancelled)
                    item->Execute(database);
            } catch (...) {
                fault = std::current_exception();
            }
        } else if (!item->Cancelled) {
            auto& query = static_cast<TDBQIQuery&>(*item);
            // A reader's answer is copied out already; its handler still gets a statement, one
            // that holds no results.
            if (item->RidesWrites() && !query.Sql)
                query.Sql = std::make_unique<TIBSQL>();
            query.Committed();
        }
        FinishItem(std::move(item), fault);
    }
}

void TDBExecutor::RunOne(std::unique_ptr<TDBQueueItem> item)
{
    std::exception_ptr fault;
    try {
        item->Execute(*FConnection->Database());
    } catch (...) {
        fault = std::current_exception();
    }
    LeaveConnection();
    if (fault && FKeepsItems && !item->Cancelled && IsDatabaseOutage(fault)) {
        // Not the item's fault: it waits, first in line, for the connection to come back.
        {
            std::lock_guard lock(FLock);
            FActiveHandle = 0;
            FActiveItem = nullptr;
            FQueue.PushFront(std::move(item));
        }
        FErrorCount = kConnectionLostErrorCount;
        // The facade reports the outage, with this reason, once for as long as it lasts; a report for
        // each try that meets a disk still full would say nothing new.
        CallOnMainThread([&] { HandleItemError(fault, false); });
        return;
    }
    FinishItem(std::move(item), fault);
}

void TDBExecutor::FinishItem(std::unique_ptr<TDBQueueItem> item, std::exception_ptr fault)
{
    if (!fault) {
        try {
            if (!item->Cancelled && item->OnComplete)
                CallOnMainThread(item->OnComplete);
            if (item->IsDatabaseItem())
                FErrorCount = 0;
        } catch (...) {
            fault = std::current_exception();
        }
    }
    if (fault) {
        ++FFailedItems;
        // Also a failure in OnComplete, or one before the transaction began, reaches OnError with its text.
        item->ErrorMessage = ExceptionText(fault);
        if (!item->Cancelled && item->OnError) {
            try {
                CallOnMainThread(item->OnError);
            } catch (...) {
                WriteFaultReport(std::current_exception());
            }
        }
        try {
            std::rethrow_exception(fault);
        } catch (const EDBQIFatalError&) {
            FErrorCount = kConnectionLostErrorCount;
        } catch (...) {
        }
        // Closing a broken connection may fail too: reported, it must not end the worker thread.
        try {
            CallOnMainThread([&] { HandleItemError(fault); });
        } catch (...) {
            WriteFaultReport(std::current_exception());
        }
    }
    {
        // The rest of a committed batch is still running: between its items the executor must not
        // look idle, or a caller waiting for it to drain would go on before their callbacks.
        std::lock_guard lock(FLock);
        FActiveItem = FBatch.empty() ? nullptr : FBatch.front();
        FActiveHandle = FActiveItem ? FActiveItem->Handle : 0;
    }
    item.reset();
}

void TDBExecutor::HandleItemError(const std::exception_ptr& fault, bool reportFault)
{
    {
        std::lock_guard lock(FLock);
        FLastErrorText = ExceptionText(fault);
    }
    if (reportFault)
        WriteFaultReport(fault);
    if (++FErrorCount < kConnectionLostErrorCount)
        return;
    HoldConnection();
    FConnection->Close();
    ReleaseConnection();
    if (!FKeepsItems)
        FailQueuedItems();
    if (OnConnectionLost) {
        try {
            OnConnectionLost(*this);
        } catch (...) {
            WriteFaultReport(std::current_exception());
        }
    }
}

void TDBExecutor::FailQueuedItems()
{
    // Taken out under the lock, failed outside it: a handler may submit or cancel work.
    std::deque<std::unique_ptr<TQueueItem>> items;
    {
        std::lock_guard lock(FLock);
        items = FQueue.TakeAll();
    }
    const QString text = GetErrorText();
    for (auto& queued : items) {
        auto& item = static_cast<TDBQueueItem&>(*queued);
        ++FFailedItems;
        item.ErrorMessage = text;
        if (item.OnError) {
            try {
                item.OnError();
            } catch (...) {
                WriteFaultReport(std::current_exception());
            }
        }
        queued.reset();
    }
}

}  // namespace ovd
