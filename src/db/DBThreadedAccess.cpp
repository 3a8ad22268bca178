/*
 * Runs database items on a worker thread and their callbacks on the main thread. AddItem queues
 * under FLock, starts the thread on first use and wakes it; Execute alternates between emptying
 * the queue, sleeping, and holding sharing writers back for a while so that they form larger
 * batches. Callbacks cross over through CallOnMainThread, which posts an event and blocks the
 * worker until ServeMainThreadCall has run the call. FLock guards the queue and the wake flags,
 * FCallLock the handover and the thread's end. Shutdown is Stop, then WaitForFinish on the main
 * thread.
 */
#include "db/DBThreadedAccess.h"

#include "db/DBConnection.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <utility>

namespace ovd {

namespace {

QEvent::Type CallEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

TDBThreadedAccess::TDBThreadedAccess(QString name) : FName(std::move(name)), FReceiver(*this)
{
    SetRunsBatches(true);
}

TDBThreadedAccess::~TDBThreadedAccess()
{
    if (FStarted && FThread.joinable()) {
        Stop();
        WaitForFinish();
    }
}

void TDBThreadedAccess::Start()
{
    if (FStarted)
        return;
    FStarted = true;
    FThread = std::thread([this] { Execute(); });
}

std::uint32_t TDBThreadedAccess::AddItem(std::unique_ptr<TDBQueueItem> item)
{
    std::uint32_t handle;
    {
        std::lock_guard lock(FLock);
        const auto* writer = dynamic_cast<const TDBQIWriter*>(item.get());
        // The first rider sets the deadline and later ones leave it, so a stream of readers cannot
        // keep postponing it. An item that neither rides, follows nor shares ends the gathering at
        // once.
        if (item->RidesWrites()) {
            if (!FReaderDeadline)
                FReaderDeadline = std::chrono::steady_clock::now() + kReaderGatherWait;
        } else if ((!writer || !writer->SharesTransaction()) && !item->FollowsWrites()) {
            FUrgentQueued = true;
        }
        handle = FQueue.Push(std::move(item));
        FWakeRequested = true;
    }
    FWake.notify_one();
    Start();
    return handle;
}

void TDBThreadedAccess::CancelItem(std::uint32_t handle)
{
    // Declared ahead of the lock, so that a removed item is destroyed after FLock is released.
    std::unique_ptr<TQueueItem> removed;
    {
        std::lock_guard lock(FLock);
        if (TDBQueueItem* running = FindRunning(handle)) {
            running->Cancelled = true;
            return;
        }
        removed = FQueue.Remove(handle);
    }
    if (!removed)
        throw EDBQINotFound(QStringLiteral("Cannot find QueueItem to cancel."));
}

void TDBThreadedAccess::DiscardPendingLogItems()
{
    std::lock_guard lock(FLock);
    FQueue.RemoveIf([](const TQueueItem& item) { return static_cast<const TDBQueueItem&>(item).IsDiscardable(); });
}

void TDBThreadedAccess::ConnectionReopened()
{
    {
        std::lock_guard lock(FLock);
        if (FQueue.IsEmpty())
            return;
        FWakeRequested = true;
    }
    FWake.notify_one();
    Start();
}

void TDBThreadedAccess::SetGatherWindow(std::chrono::milliseconds window)
{
    {
        std::lock_guard lock(FLock);
        FGatherWindow = window;
    }
    FWake.notify_one();
}

void TDBThreadedAccess::Gather(std::unique_lock<std::mutex>& lock)
{
    if (FGatherWindow.count() <= 0 || FQueue.IsEmpty())
        return;
    const auto* head = dynamic_cast<const TDBQIWriter*>(&FQueue.Front());
    if (!head || !head->SharesTransaction())
        return;
    const auto windowEnd = std::chrono::steady_clock::now() + FGatherWindow;
    // A reader queued meanwhile brings the end nearer: AddItem wakes the wait to take it in.
    for (;;) {
        if (FStopRequested || FUrgentQueued || FGatherWindow.count() <= 0
            || FQueue.Count() >= static_cast<int>(kBatchLimit))
            return;
        // With windowEnd at 12.0 s and a reader's deadline at 11.3 s the wait ends at 11.3 s. Each
        // wake-up, spurious or not, goes round the loop and works the end out again.
        const auto end = FReaderDeadline ? std::min(windowEnd, *FReaderDeadline) : windowEnd;
        if (std::chrono::steady_clock::now() >= end)
            return;
        FWake.wait_until(lock, end);
    }
}

void TDBThreadedAccess::Stop()
{
    {
        std::lock_guard lock(FLock);
        FStopRequested = true;
    }
    FWake.notify_one();
    Start();
}

void TDBThreadedAccess::WaitForFinish()
{
    if (!FStarted)
        return;
    {
        std::unique_lock lock(FCallLock);
        for (;;) {
            // While this thread waits here it delivers no posted events, so a worker blocked in
            // CallOnMainThread would never get its answer and both would wait forever; the call is
            // therefore served in place. ServeMainThreadCall takes FCallLock itself, hence the
            // unlock.
            if (FPendingCall) {
                lock.unlock();
                ServeMainThreadCall();
                lock.lock();
            } else if (FThreadEnded) {
                break;
            } else {
                FCallChanged.wait(lock);
            }
        }
    }
    if (FThread.joinable())
        FThread.join();
}

void TDBThreadedAccess::Execute()
{
    for (;;) {
        ProcessQueue();
        std::unique_lock lock(FLock);
        FPassDone = true;
        if (FStopRequested)
            break;
        FWake.wait(lock, [this] { return FWakeRequested || FStopRequested; });
        Gather(lock);
        // Cleared after Gather, not before: what was queued during the wait belongs to the coming
        // pass and must not trigger another, empty one.
        FWakeRequested = false;
        FPassDone = false;
        if (FStopRequested)
            break;
    }
    // What was queued before the stop is still written while the connection is open.
    ProcessQueue();
    FFinished = true;
    {
        std::lock_guard lock(FCallLock);
        FThreadEnded = true;
    }
    FCallChanged.notify_all();
}

void TDBThreadedAccess::ProcessQueue()
{
    {
        // What this pass finds queued it writes; only what comes later may end the next gathering.
        std::lock_guard lock(FLock);
        FUrgentQueued = false;
        FReaderDeadline.reset();
    }
    FBusy = true;
    while (std::unique_ptr<TDBQueueItem> item = PopActive())
        RunActive(std::move(item));
    FBusy = false;
}

bool TDBThreadedAccess::IsSettled() const
{
    std::lock_guard lock(FLock);
    // An item queued while the worker sleeps leaves FPassDone true until the worker wakes;
    // FWakeRequested covers that gap.
    return FStarted && FPassDone && !FWakeRequested;
}

void TDBThreadedAccess::CallOnMainThread(const std::function<void()>& call)
{
    std::unique_lock lock(FCallLock);
    FPendingCall = &call;
    FCallDone = false;
    FCallFault = nullptr;
    QCoreApplication::postEvent(&FReceiver, new QEvent(CallEventType()));
    FCallChanged.notify_all();
    // FPendingCall points at the caller's own function object, which stays valid because the
    // worker does not return before FCallDone.
    FCallChanged.wait(lock, [this] { return FCallDone; });
    if (std::exception_ptr fault = std::exchange(FCallFault, nullptr))
        std::rethrow_exception(fault);
}

void TDBThreadedAccess::ServeMainThreadCall()
{
    const std::function<void()>* call;
    {
        std::lock_guard lock(FCallLock);
        // The posted event and WaitForFinish may both come for the same call; taking the pointer
        // out under the lock keeps it from running twice.
        call = std::exchange(FPendingCall, nullptr);
    }
    if (!call)
        return;
    std::exception_ptr fault;
    try {
        (*call)();
    } catch (...) {
        fault = std::current_exception();
    }
    {
        std::lock_guard lock(FCallLock);
        FCallFault = fault;
        FCallDone = true;
    }
    FCallChanged.notify_all();
}

bool TDBThreadedAccess::IsWaitingForMainThread() const
{
    std::lock_guard lock(FCallLock);
    return FPendingCall != nullptr;
}

bool TDBThreadedAccess::TCallReceiver::event(QEvent* e)
{
    if (e->type() != CallEventType())
        return QObject::event(e);
    FOwner.ServeMainThreadCall();
    return true;
}

}  // namespace ovd
