#include "db/DBExecutor.h"

#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "db/DBConnection.h"
#include "db/IBDatabase.h"
#include "db/IBError.h"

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

void TDBExecutor::RunActive(std::unique_ptr<TDBQueueItem> item)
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
        CallOnMainThread([&] { HandleItemError(fault); });
        return;
    }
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
        std::lock_guard lock(FLock);
        FActiveHandle = 0;
        FActiveItem = nullptr;
    }
    item.reset();
}

void TDBExecutor::HandleItemError(const std::exception_ptr& fault)
{
    {
        std::lock_guard lock(FLock);
        FLastErrorText = ExceptionText(fault);
    }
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
