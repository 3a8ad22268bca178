#pragma once
// A worker thread over a queue of items: the first item added starts a run of the thread, which
// takes items until the queue is empty and then ends; the next item added starts a new run. Taking
// the last item and ending the run happen under the queue's lock, so an item added while a run
// ends is served by a new run, never lost.

#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

namespace ovd {

class TThreadedQueueItem {
public:
    virtual ~TThreadedQueueItem() = default;
    void SetResult(bool succeeded)
    {
        Done = true;
        Succeeded = succeeded;
    }
    quint32 Id = 0;
    bool Done = false;
    bool Succeeded = false;
};

// An item whose worker reports through two callbacks; Report calls the one that applies, once.
class TCallbackQueueItem : public TThreadedQueueItem {
public:
    void Report(bool succeeded, const QString& failure)
    {
        SetResult(succeeded);
        if (succeeded) {
            if (OnSucceed)
                OnSucceed();
        } else if (OnFail) {
            OnFail(failure);
        }
    }
    std::function<void()> OnSucceed;
    std::function<void(const QString&)> OnFail;
};

class TThreadedQueue {
public:
    TThreadedQueue() = default;
    // Waits for a running thread to finish its run.
    virtual ~TThreadedQueue();
    TThreadedQueue(const TThreadedQueue&) = delete;
    TThreadedQueue& operator=(const TThreadedQueue&) = delete;

    // Any thread: appends the item with the next id (one counter for every queue) and starts a run
    // when none is running; returns the id.
    quint32 Add(std::unique_ptr<TThreadedQueueItem> item);
    // Waits until the current run, if any, has ended.
    void Wait();

protected:
    // The thread body of one run; takes its items with Take.
    virtual void Run() = 0;
    // The next item; null ends the run (nothing was left, and nothing can slip in unseen). Run
    // answers every item it takes and returns only after Take has answered null.
    std::unique_ptr<TThreadedQueueItem> Take();

private:
    QMutex FLock;
    QWaitCondition FEnded;
    std::deque<std::unique_ptr<TThreadedQueueItem>> FItems;
    bool FRunning = false;
    std::thread FThread;
};

// Threads that each run one action and end (a sound, a mail), counted so that they can be waited for.
class TOneShotThreads {
public:
    // Starts body on a new thread; throws when the thread cannot start.
    void Start(std::function<void()> body);
    // Waits until none runs.
    void WaitAll();

private:
    QMutex FLock;
    QWaitCondition FEnded;
    int FRunning = 0;
};

}  // namespace ovd
