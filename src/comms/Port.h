#pragma once
// The state machine of one line: takes the line's requests one at a time, builds the layers for
// the request's protocol, opens the connection, runs the request (plain, in a session, in a
// device-database transaction), reports its outcome and closes the idle link. One class per state
// (PortStates.h); the callback handshake and wait run here too.

#include "comms/base/CommTimer.h"
#include "comms/base/StateMachine.h"
#include "core/CommTypes.h"
#include "platform/EpollReactor.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovd {

class ICommsSettings;
class TCommManager;
class TConnection;
class TDevice;
class TPortState;
class TProtocol;
class TRequest;
class TRequestQueue;
class TTransaction;

using TSessionClosedEvent = std::function<void(const QString& text)>;
using TSessionOpenedEvent = std::function<void(std::uint32_t sessionHandle)>;

class TPort {
public:
    TPort(QString portKey, TCommManager& manager, TCommTimerFactory timers);
    ~TPort();
    TPort(const TPort&) = delete;
    TPort& operator=(const TPort&) = delete;

    const QString& PortKey() const { return FPortKey; }
    // The line's queue; the comm server owns it.
    void SetQueue(TRequestQueue* queue) { FQueue = queue; }
    TRequestQueue& Queue() const { return *FQueue; }
    TRequest* CurrentRequest() const { return FCurrentRequest; }

    void PostRunQueue();
    bool CancelCurrentRequest();
    void Shut();
    // Builds the layers for the settings when there are none and gives the modem device of the
    // connection (created when it has none); empty when the line has no modem.
    std::shared_ptr<TDevice> GetCallbackDevice(const ICommsSettings& settings);
    bool CallbackArrived(int rpsId);

    // Events of the modem that listens for calls, routed by the comm server.
    void CallAccepted();
    void CallLost();
    void CallAnswered(ICommsSettings& settings, std::uint32_t sessionHandle, TSessionOpenedEvent onSessionOpened,
                      TSessionClosedEvent onSessionClosed);

    // For the states.
    TPortState& State() const { return FMachine.Current(); }
    const char* StateName() const;
    template <class TNext, class... Args>
    TNext& ChangeState(Args&&... args);
    TCommManager& Manager() const { return FManager; }
    TConnection* Connection() const { return FConnection.get(); }
    TProtocol* AppLayer() const { return FAppLayer.get(); }
    TTransaction* Transaction() const { return FTransaction.get(); }
    void StartProcessing();
    void PrepareLayers(const ICommsSettings& settings);
    // Replaces the transaction when it is not of the class the monitor type asks for.
    void EnsureTransactionFor(const ICommsSettings& settings);
    void OpenConnection(const ICommsSettings& settings);
    void FinishCurrentRequest();
    void NotifyIdle();
    void ReleaseLine();
    void RouteAppLayerEvents();
    void BeginCallbackWait();
    bool IsWaitingForCallback() const { return FWaitingRequestId != 0; }
    // Old layers stay until the message loop runs again: one of them may be raising the event
    // during which they are replaced. Their events are cut off at once.
    void RetireLayers(std::unique_ptr<TTransaction> transaction, std::unique_ptr<TProtocol> appLayer,
                      std::unique_ptr<TConnection> connection);
    // The idle link's auto-disconnect timer runs while the state that started it is current.
    void StartIdleTimer(const TPortState* owner);
    void StopIdleTimer(const TPortState* owner);

    std::uint32_t SessionHandle = 0;
    TSessionClosedEvent OnSessionClosed;
    TLinkType LinkType = ltDirect;

private:
    // What the port takes in at the end of the reactor's round, in the order asked.
    enum class THop : unsigned char { RunQueue, LinkLost };

    // Runs one event on the current state; a state replaced during it lives until it returns.
    template <class F>
    void Dispatch(F&& event)
    {
        FMachine.Dispatch(std::forward<F>(event));
    }
    void Hop(THop hop);
    void TakeHops();
    void RunQueue();
    TRequest* SelectNextRequest();
    void SetCurrentRequest(TRequest* request);
    void CallbackWaitTimedOut();
    void RouteLinkEvents();
    void FreeRetiredLayers();
    void RouteTransactionEvents();

    QString FPortKey;
    TCommManager& FManager;
    TCommTimerFactory FTimers;
    // The reactor's own hop to the end of the round: a posted event would write and read the
    // thread's wake-up descriptor and take a pass of the event loop for each request.
    TSoonCall FHops;
    std::vector<THop> FPendingHops;
    // Gone with the port: a hop's handler that lets the port go ends the round of hops.
    std::shared_ptr<const bool> FLife = std::make_shared<const bool>(true);
    bool FRunQueuePending = false;
    bool FDestroying = false;
    struct TLayers {
        std::unique_ptr<TTransaction> Transaction;
        std::unique_ptr<TProtocol> AppLayer;
        std::unique_ptr<TConnection> Connection;
    };
    std::vector<TLayers> FRetiredLayers;
    std::unique_ptr<TConnection> FConnection;
    std::unique_ptr<TProtocol> FAppLayer;
    std::unique_ptr<TTransaction> FTransaction;
    TRequest* FCurrentRequest = nullptr;
    TRequestQueue* FQueue = nullptr;
    std::unique_ptr<ICommTimer> FIdleTimer;
    const TPortState* FIdleTimerOwner = nullptr;
    // The configured idle time, read once for each connection: an edit shows at the next one.
    std::optional<int> FIdleTimeoutMs;
    std::unique_ptr<ICommTimer> FCallbackWaitTimer;
    std::uint32_t FWaitingRequestId = 0;
    TStateMachine<TPortState> FMachine;
};

}  // namespace ovd

#include "comms/PortStates.h"

namespace ovd {

template <class TNext, class... Args>
TNext& TPort::ChangeState(Args&&... args)
{
    TNext& next = FMachine.template ChangeTo<TNext>(*this, std::forward<Args>(args)...);
    next.Enter();
    return next;
}

}  // namespace ovd
