#pragma once
// An executor with a worker thread of its own: the background writer ("TDBThreadedAccess") and the
// user-interface reader ("TUIDBThreadedAccess"). Items run one at a time in queue order, sharing
// writers queued together in one transaction; their callbacks are handed to the main thread, and
// the worker waits until each has returned.

#include "db/DBExecutor.h"

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <optional>
#include <thread>

namespace ovd {

class TDBThreadedAccess : public TDBExecutor {
public:
    // The thread starts with the first item or Stop; the connection opens at once.
    explicit TDBThreadedAccess(QString name);
    // Stops the thread and waits for it if it is still running.
    ~TDBThreadedAccess() override;

    const QString& Name() const { return FName; }

    std::uint32_t AddItem(std::unique_ptr<TDBQueueItem> item) override;
    // Cancels the running item (it rolls back, no callback) or frees a queued one; raises
    // EDBQINotFound when neither has the handle.
    void CancelItem(std::uint32_t handle);
    // Frees, without callbacks, every queued item that says it may go.
    void DiscardPendingLogItems();

    // A sharing writer that wakes the thread waits up to this long for others to join its
    // transaction, so that a steady trickle of small records costs one forced-write commit per
    // window instead of one each; a writer that does not share, a full batch or a stop ends the
    // wait at once. Zero (the default) writes at once. What waits is only queued, not stored: a
    // record's number is stored in its own transaction, so a kill loses nothing stored. A reader
    // that rides the writes (the uploaders' question of which numbers are stored, asked at every
    // step) ends it kReaderGatherWait after it came, and runs in the batch, after the writes.
    void SetGatherWindow(std::chrono::milliseconds window);
    static constexpr std::chrono::milliseconds kReaderGatherWait{200};

    // After a last pass over what is queued, the thread ends.
    void Stop();
    // Blocks until the thread has ended, running the callbacks it hands over meanwhile.
    void WaitForFinish();
    bool IsFinished() const { return FFinished; }
    bool IsBusy() const { return FBusy; }
    // Every wake-up so far (an item added, a stop, a reopened connection) has been followed by a
    // whole pass over the queue: what is still queued was seen and kept.
    bool IsSettled() const;

    // Runs a callback the worker is waiting on, if there is one; the main thread's event loop
    // does this by itself.
    void ServeMainThreadCall();
    // The worker waits for the main thread to run a callback: what it posted before is queued.
    bool IsWaitingForMainThread() const;

protected:
    void CallOnMainThread(const std::function<void()>& call) override;
    void ConnectionReopened() override;

private:
    class TCallReceiver : public QObject {
    public:
        explicit TCallReceiver(TDBThreadedAccess& owner) : FOwner(owner) {}
        bool event(QEvent* e) override;

    private:
        TDBThreadedAccess& FOwner;
    };

    void Start();
    void Execute();
    void ProcessQueue();
    // Under the lock: waits while a lone sharing writer gathers others, as SetGatherWindow says.
    void Gather(std::unique_lock<std::mutex>& lock);

    QString FName;
    std::thread FThread;
    bool FStarted = false;
    std::condition_variable FWake;
    bool FWakeRequested = false;
    bool FPassDone = false;
    bool FStopRequested = false;
    // Under FLock: something was queued since the last pass that must not wait for a batch.
    bool FUrgentQueued = false;
    // Under FLock: when the first reader queued since the last pass ends a gathering wait.
    std::optional<std::chrono::steady_clock::time_point> FReaderDeadline;
    std::chrono::milliseconds FGatherWindow{0};
    std::atomic<bool> FBusy = false;
    std::atomic<bool> FFinished = false;

    // The hand-over of callbacks to the main thread.
    TCallReceiver FReceiver;
    mutable std::mutex FCallLock;
    std::condition_variable FCallChanged;
    const std::function<void()>* FPendingCall = nullptr;
    std::exception_ptr FCallFault;
    bool FCallDone = false;
    bool FThreadEnded = false;
};

// The background writer and the user-interface reader, created on first use.
TDBThreadedAccess& GetDBThreadedAccess();
TDBThreadedAccess& GetUIDBThreadedAccess();

}  // namespace ovd
