#pragma once
// One unit of work for a line: open or end a session, read or write MIB objects (alone, inside a
// session, or again and again on a period), or close the connection. The queue owns a request
// from the moment it is queued; the port frees it before raising its end event, so handlers must
// not touch the request itself.

#include "comms/base/CommTimer.h"
#include "core/DateTime.h"
#include "mib/MibObjectList.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace ovd {

class ICommsSettings;

enum TRequestState : std::uint8_t { rqsQueued, rqsConnecting, rqsProcessing, rqsComplete };

enum TLockAction : std::uint8_t { claStartNotLocked, claStartLocked, claEndWithUpdate, claEndWithoutUpdate };

// The device-database transaction of a data request outside a session.
enum TTransactionMode : std::uint8_t { txmNone, txmLock, txmLockWithReset };

// Ids run 1 .. 4294967295 and wrap to 1; never 0.
std::uint32_t NewRequestId();
// The id the next request gets (tests only).
void ResetRequestIds(std::uint32_t next = 1);

class TRequest {
public:
    TRequest(std::uint8_t priority, const ICommsSettings& settings);
    virtual ~TRequest() = default;
    TRequest(const TRequest&) = delete;
    TRequest& operator=(const TRequest&) = delete;

    std::uint32_t RequestId() const { return FRequestId; }
    const ICommsSettings& Settings() const { return FSettings; }

    // Raises OnDataError when assigned, else OnError.
    void DoError(int code, const QString& text) const;
    // The queue asks these of every waiting request for each one it serves, so they answer
    // without a cast. A request that opens a session (only a TSessionCommandRequest does):
    virtual bool StartsSession() const { return false; }
    // A request that the open session of that handle, opened for that RPS, may serve.
    virtual bool ServesSession(int rpsId, std::uint32_t sessionHandle) const
    {
        (void)rpsId;
        (void)sessionHandle;
        return false;
    }
    void DoProgress(int position, int total) const;

    std::uint8_t Priority;
    // Waits in the queue's background list until no other background request is admitted.
    bool Background = false;
    TRequestState State = rqsQueued;

    std::function<void()> OnComplete;
    std::function<void(int position, int total, TRequestState state)> OnProgress;
    std::function<void(const QString& text)> OnError;
    std::function<void(int code, const QString& text)> OnDataError;

private:
    const std::uint32_t FRequestId;
    const ICommsSettings& FSettings;
};

class TSessionCommandRequest : public TRequest {
public:
    TSessionCommandRequest(std::uint8_t priority, const ICommsSettings& settings, TLockAction lockAction)
        : TRequest(priority, settings), LockAction(lockAction)
    {
    }

    bool StartsSession() const override { return LockAction == claStartNotLocked || LockAction == claStartLocked; }
    bool ServesSession(int, std::uint32_t sessionHandle) const override { return SessionHandle == sessionHandle; }

    const TLockAction LockAction;
    // A starting request gets its own id when queued; an ending one names the session it ends.
    std::uint32_t SessionHandle = 0;
    // A locking start that takes over a lock this system left in an earlier run.
    bool OverOwnLock = false;
    std::function<void(const QString& text)> OnSessionClosed;
};

class TCloseConnectionRequest : public TRequest {
public:
    using TRequest::TRequest;
};

class TDataRequest : public TRequest {
public:
    // Holds the caller's objects (duplicates kept): replies go straight into them.
    TDataRequest(std::uint8_t priority, const ICommsSettings& settings, bool isGet, TTransactionMode mode,
                 const TMibObjectList& objects);

    // A plain read, which may use a session that the same RPS has open.
    bool IsPlainRead() const { return IsGet && TransactionMode == txmNone; }
    // A plain read of that RPS.
    bool ServesSession(int rpsId, std::uint32_t sessionHandle) const override;
    TMibObjectList& Objects() { return FObjects; }
    const TMibObjectList& Objects() const { return FObjects; }

    const bool IsGet;
    const TTransactionMode TransactionMode;

private:
    TMibObjectList FObjects;
};

class TSessionDataRequest : public TDataRequest {
public:
    TSessionDataRequest(std::uint8_t priority, const ICommsSettings& settings, bool isGet, TTransactionMode mode,
                        const TMibObjectList& objects, std::uint32_t sessionHandle)
        : TDataRequest(priority, settings, isGet, mode, objects), SessionHandle(sessionHandle)
    {
    }
    bool ServesSession(int rpsId, std::uint32_t sessionHandle) const override
    {
        return SessionHandle == sessionHandle || TDataRequest::ServesSession(rpsId, sessionHandle);
    }

    const std::uint32_t SessionHandle;
};

class TOneOffDataRequest : public TDataRequest {
public:
    using TDataRequest::TDataRequest;
};

// Where requests are queued and cancelled: the comm manager.
class IRequestQueuer {
public:
    virtual void QueueRequest(std::unique_ptr<TRequest> request) = 0;
    // Deletes a queued request without any event; nothing when it is gone.
    virtual void CancelRequest(std::uint32_t requestId) = 0;

protected:
    ~IRequestQueuer() = default;
};

// Queues a one-off copy of itself every Interval, never a second while one is outstanding. Its
// own events report each one-off's end; it is never selected itself.
class TRecurringDataRequest : public TDataRequest {
public:
    TRecurringDataRequest(std::uint8_t priority, const ICommsSettings& settings, bool isGet, TTransactionMode mode,
                          const TMibObjectList& objects, TDateTime interval, IRequestQueuer& queuer,
                          TCommTimerFactory timers = CreateQtCommTimer);
    // Cancels an outstanding one-off.
    ~TRecurringDataRequest() override;

    // Queues the first one-off at once, then one every interval.
    void Start();
    int IntervalMs() const { return FIntervalMs; }
    bool Outstanding() const { return FOutstanding; }
    std::uint32_t OutstandingId() const { return FOutstandingId; }

private:
    void QueueOneOff();
    void TimerFired();

    const int FIntervalMs;
    IRequestQueuer& FQueuer;
    std::unique_ptr<ICommTimer> FTimer;
    bool FOutstanding = false;
    std::uint32_t FOutstandingId = 0;
};

}  // namespace ovd
