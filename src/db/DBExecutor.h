#pragma once
// What the three executors share: a connection, a queue of work items guarded by a lock, the item
// being run, the count of consecutive failures and the connection-lost road. The two threaded
// executors run their items on a worker thread; the synchronous one on the caller's thread.

#include "db/DBQueueItem.h"
#include "db/Queue.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ovd {

class TDBConnection;
class TDBExecutor;

using TDBConnectionLostEvent = std::function<void(TDBExecutor& sender)>;

// Consecutive failures (or one fatal error) after which the connection is declared lost.
constexpr int kConnectionLostErrorCount = 3;

class TDBExecutor {
public:
    // The most writers a batch takes: enough to spread a commit's cost thin; few enough that a
    // batch holds its locks briefly.
    static constexpr std::size_t kBatchLimit = 100;
    virtual ~TDBExecutor();
    TDBExecutor(const TDBExecutor&) = delete;
    TDBExecutor& operator=(const TDBExecutor&) = delete;

    // Set by the facade; runs on the main thread once the connection is declared lost.
    TDBConnectionLostEvent OnConnectionLost;

    // Takes the item; returns its handle.
    virtual std::uint32_t AddItem(std::unique_ptr<TDBQueueItem> item) = 0;

    bool IsConnected() const;
    // Both wait until the running item has finished with the connection (its callbacks may still be
    // due), and no item starts on it meanwhile: an attachment closed under a statement breaks it.
    void Reconnect();
    void Disconnect();
    // True while a close or a reopen waits for the running item.
    bool IsWaitingForItem() const;
    // Why the connection failed to open while it is closed, else the last failed item's message.
    QString GetErrorText() const;
    // Waiting items, the running one not counted.
    int GetQueueCount() const;
    // The running item's handle; 0 when none runs.
    std::uint32_t GetActiveHandle() const;
    // Nothing waits and nothing runs, both read at one moment: read one after the other, they can
    // meet a failed batch between its leaving the running state and its items' going back in line.
    bool IsDrained() const;
    int ErrorCount() const { return FErrorCount; }
    // Items that have failed on this executor so far (their OnError due or run); never goes down.
    std::uint64_t FailedItemCount() const { return FFailedItems; }
    QString LastErrorText() const;
    // The background writer keeps what it was given when its connection is lost: an item that the
    // database's going away broke goes back to the head of the queue, nothing queued is failed, and
    // all of it runs, in order, once the connection is open again.
    void SetKeepsItemsWhenLost(bool keeps) { FKeepsItems = keeps; }
    bool KeepsItemsWhenLost() const { return FKeepsItems; }

protected:
    TDBExecutor();

    // Runs call on the main thread and waits for it; an exception of call comes back out of it.
    virtual void CallOnMainThread(const std::function<void()>& call) = 0;
    // The connection has just been opened again: a worker takes up what waited meanwhile.
    virtual void ConnectionReopened() {}
    // Pops the first item into the running fields; null when the queue is empty or the connection is
    // closed or being closed or reopened.
    std::unique_ptr<TDBQueueItem> PopActive();
    // Runs the item that PopActive returned, its callbacks and its failure handling, then frees it.
    // With batches on, writers that share a transaction and wait right behind it run with it, and
    // so do those queued behind them while the batch writes, until it commits.
    void RunActive(std::unique_ptr<TDBQueueItem> item);
    // The threaded executors write sharing writers in batches.
    void SetRunsBatches(bool runs) { FRunsBatches = runs; }
    // Under FLock: the item with the handle, running or in the running batch; null for none.
    TDBQueueItem* FindRunning(std::uint32_t handle) const;

    mutable std::mutex FLock;
    TQueue FQueue;
    TDBQueueItem* FActiveItem = nullptr;
    std::uint32_t FActiveHandle = 0;

private:
    using TBatch = std::vector<std::unique_ptr<TDBQueueItem>>;
    // True when the item just popped is one of a failed batch's, to run alone again.
    bool TakeAloneTurn();
    // first, and the sharing writers queued right behind it.
    TBatch StartBatch(std::unique_ptr<TDBQueueItem> first);
    // Under FLock: moves the sharing writers at the head of the queue into the batch, up to the limit.
    void TakeQueuedSharers(TBatch& batch);
    void RunBatch(TBatch batch);
    void RunOne(std::unique_ptr<TDBQueueItem> item);
    // The callbacks and failure handling of an item that has run; then frees it.
    void FinishItem(std::unique_ptr<TDBQueueItem> item, std::exception_ptr fault);
    void SetActive(TDBQueueItem* item);
    void HandleItemError(const std::exception_ptr& fault, bool reportFault = true);
    void FailQueuedItems();
    // Takes the connection from the items for a close or an open, and gives it back.
    void HoldConnection();
    void ReleaseConnection();
    void LeaveConnection();

    std::unique_ptr<TDBConnection> FConnection;
    // Under FLock: an item works on the connection; a close or an open has it; one waits for the other.
    bool FItemOnConnection = false;
    bool FConnectionHeld = false;
    bool FWaitingForItem = false;
    std::condition_variable FItemLeft;
    std::atomic<int> FErrorCount = 0;
    std::atomic<std::uint64_t> FFailedItems = 0;
    QString FLastErrorText;
    std::atomic<bool> FKeepsItems = false;
    bool FRunsBatches = false;
    // Under FLock: the batch being written, and how many items still run alone after a batch
    // that failed or was cancelled was put back.
    std::vector<TDBQueueItem*> FBatch;
    int FAloneCount = 0;
};

// True for the failures that say the database itself went away (the server stopped, the line broke,
// the disk refused a write), not that the item was wrong.
bool IsDatabaseOutage(const std::exception_ptr& fault);

// The text of any exception: the program's own without its stack dump.
QString ExceptionText(const std::exception_ptr& fault);

}  // namespace ovd
