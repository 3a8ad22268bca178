/*
 * Runs queued items one run at a time on a worker thread, and single actions on detached threads.
 * In both classes FRunning, guarded by FLock, tells waiters whether work remains, and FEnded wakes
 * them when it changes.
 */
#include "alarms/notify/ThreadedQueue.h"

#include <atomic>

namespace ovd {

namespace {
std::atomic<quint32> NextQueueItemId{1};
}

TThreadedQueue::~TThreadedQueue()
{
    if (FThread.joinable())
        FThread.join();
}

quint32 TThreadedQueue::Add(std::unique_ptr<TThreadedQueueItem> item)
{
    item->Id = NextQueueItemId++;
    // Copied now, because the item moves into the queue and belongs to the worker afterwards.
    const quint32 id = item->Id;
    QMutexLocker lock(&FLock);
    FItems.push_back(std::move(item));
    if (!FRunning) {
        FRunning = true;
        // The previous run has marked itself ended and is only returning.
        if (FThread.joinable())
            FThread.join();
        FThread = std::thread([this] { Run(); });
    }
    return id;
}

void TThreadedQueue::Wait()
{
    QMutexLocker lock(&FLock);
    while (FRunning)
        FEnded.wait(&FLock);
}

std::unique_ptr<TThreadedQueueItem> TThreadedQueue::Take()
{
    QMutexLocker lock(&FLock);
    if (FItems.empty()) {
        FRunning = false;
        FEnded.wakeAll();
        return nullptr;
    }
    auto item = std::move(FItems.front());
    FItems.pop_front();
    return item;
}

void TOneShotThreads::Start(std::function<void()> body)
{
    {
        QMutexLocker lock(&FLock);
        // Counted before the thread exists, so a WaitAll right after Start waits for it. The catch
        // below takes the count back, or WaitAll would never return.
        ++FRunning;
    }
    try {
        std::thread([this, body = std::move(body)] {
            body();
            QMutexLocker lock(&FLock);
            --FRunning;
            FEnded.wakeAll();
        }).detach();
    } catch (...) {
        QMutexLocker lock(&FLock);
        --FRunning;
        throw;
    }
}

void TOneShotThreads::WaitAll()
{
    QMutexLocker lock(&FLock);
    while (FRunning > 0)
        FEnded.wait(&FLock);
}

}  // namespace ovd
