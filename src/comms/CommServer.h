/*
 * Gives a line a single owner for its queue and port, and shares the modem device with the
 * connection that uses it. Requests pass from the queue to the port, while incoming calls reach
 * the port through handlers set on the modem when listening starts.
 */
#pragma once
// One line: its request queue, its port, and the modem that listens for calls on it.

#include "comms/CommManager.h"
#include "comms/Port.h"
#include "comms/base/RequestQueue.h"

#include <QString>
#include <memory>

namespace ovd {

class TCommServer {
public:
    TCommServer(QString portKey, TCommManager& manager, TCommTimerFactory timers);
    ~TCommServer();
    TCommServer(const TCommServer&) = delete;
    TCommServer& operator=(const TCommServer&) = delete;

    const QString& PortKey() const { return FPortKey; }
    TPort& Port() const { return *FPort; }
    TRequestQueue& Queue() const { return *FQueue; }

    void QueueRequest(std::unique_ptr<TRequest> request);
    bool CancelRequest(std::uint32_t requestId);
    bool IsConnectionRequestWaiting(bool includeBackground) const;
    void StartCallbackListening(ICommsSettings& settings, TListenFailedEvent onListenFailed,
                                TSessionClosedEvent onSessionClosed, TSessionOpenedEvent onSessionOpened);
    void StopCallbackListening();
    bool CallbackArrived(int rpsId);
    void PostRunQueue();
    // The session-opened event doubles as the listening flag: an empty one counts as not
    // listening.
    bool Listening() const { return static_cast<bool>(FOnSessionOpened); }
    // The modem device while listening.
    std::shared_ptr<TDevice> CallbackDevice() const { return FCallbackDevice; }

private:
    void ListenFailed();
    void DetachCallbackDevice();
    void CallAnswered();

    QString FPortKey;
    std::unique_ptr<TRequestQueue> FQueue;
    std::unique_ptr<TPort> FPort;
    std::shared_ptr<TDevice> FCallbackDevice;
    // Not owned: the settings passed to StartCallbackListening must outlive the listening, as each
    // answered call reads them through this pointer.
    ICommsSettings* FListeningSettings = nullptr;
    TListenFailedEvent FOnListenFailed;
    TSessionClosedEvent FOnSessionClosed;
    TSessionOpenedEvent FOnSessionOpened;
};

}  // namespace ovd
