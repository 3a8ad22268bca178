/*
 * Carries requests from the queue, and events from the link layers, to the line's current state.
 * PostRunQueue leads by a hop to RunQueue, which picks a request, asks the manager for the line
 * unless a session is open, and hands the request to the state in StartProcessing. Layer events
 * reach the state at once, except a closed link, which waits for a hop. A state change must come
 * before FinishCurrentRequest, which reads the new state to decide whether the line is idle.
 */
#include "comms/Port.h"

#include "comms/base/CommException.h"
#include "comms/CommManager.h"
#include "comms/devices/Connection.h"
#include "comms/devices/Device.h"
#include "comms/base/ICommsSettings.h"
#include "comms/base/Protocol.h"
#include "comms/base/Request.h"
#include "comms/base/RequestQueue.h"
#include "comms/base/Transaction.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "platform/Guarded.h"

namespace ovd {

namespace {

constexpr int kCodeCallbackDidNotOccur = 112;
constexpr int kCodeCallbackForOtherTarget = 113;
constexpr int kMsPerSecond = 1000;

}  // namespace

TPort::TPort(QString portKey, TCommManager& manager, TCommTimerFactory timers)
    : FPortKey(std::move(portKey)), FManager(manager), FTimers(std::move(timers))
{
    FHops.Start([this] { TakeHops(); });
    FMachine.ChangeTo<TPSClosed>(*this).Enter();
}

TPort::~TPort()
{
    FDestroying = true;
    FHops.Stop();
    FManager.PortDestroyed(*this);
    FCallbackWaitTimer.reset();
    FIdleTimer.reset();
    // The handlers are cut before anything is freed, so a layer that raises an event while it is
    // destroyed cannot reach the half-destroyed port.
    RetireLayers(std::move(FTransaction), std::move(FAppLayer), std::move(FConnection));
    FreeRetiredLayers();
    // The state itself goes after this body, with FMachine; a TPSOpen destroyed then calls
    // StopIdleTimer, finds it is not the owner and returns at once.
    FIdleTimerOwner = nullptr;
}

const char* TPort::StateName() const
{
    return FMachine.Current().Name();
}

void TPort::RetireLayers(std::unique_ptr<TTransaction> transaction, std::unique_ptr<TProtocol> appLayer,
                         std::unique_ptr<TConnection> connection)
{
    if (transaction) {
        transaction->OnBegun = nullptr;
        transaction->OnEnded = nullptr;
        transaction->OnError = nullptr;
    }
    if (appLayer) {
        appLayer->OnComplete = nullptr;
        appLayer->OnProgress = nullptr;
        appLayer->OnError = nullptr;
        appLayer->OnNoResponse = nullptr;
    }
    if (connection) {
        connection->OnConnected = nullptr;
        connection->OnClosed = nullptr;
        connection->OnError = nullptr;
    }
    // No hop is asked for here: a stored set is freed with the next hop that runs, or by the
    // destructor.
    if (transaction || appLayer || connection)
        FRetiredLayers.push_back({std::move(transaction), std::move(appLayer), std::move(connection)});
}

void TPort::FreeRetiredLayers()
{
    // Each set goes transaction first, the connection last: the upper layers refer to it.
    for (TLayers& layers : FRetiredLayers) {
        layers.Transaction.reset();
        layers.AppLayer.reset();
        layers.Connection.reset();
    }
    FRetiredLayers.clear();
}

void TPort::Hop(THop hop)
{
    FPendingHops.push_back(hop);
    FHops.CallSoon();
}

void TPort::TakeHops()
{
    // Hops asked for while these run wait for the next call, as posted messages waited for the
    // next pass of the event loop.
    std::vector<THop> hops;
    hops.swap(FPendingHops);
    // A hop's handlers may let the port go, which dropped its other messages with its window.
    const std::weak_ptr<const bool> life = FLife;
    for (const THop hop : hops) {
        if (life.expired())
            return;
        // Each as a message handler of its own: a fault in one leaves the others to run.
        RunGuarded("TPort hop", [this, hop] {
            FreeRetiredLayers();
            if (hop == THop::RunQueue) {
                // Cleared before the run, so that a PostRunQueue made during it asks for a new hop
                // instead of being taken for this one.
                FRunQueuePending = false;
                RunQueue();
            } else if (!FDestroying) {
                Dispatch([](TPortState& s) { s.LinkClosed(); });
            }
        });
    }
    if (!life.expired() && FPendingHops.empty()) {
        // The vector's room is kept for the next hops.
        hops.clear();
        FPendingHops.swap(hops);
    }
}

// Merges repeated calls: three of them before the hop runs store one RunQueue hop and give one
// queue run.
void TPort::PostRunQueue()
{
    if (FRunQueuePending)
        return;
    FRunQueuePending = true;
    Hop(THop::RunQueue);
}

void TPort::RunQueue()
{
    if (FDestroying || !FQueue)
        return;
    Dispatch([this](TPortState& s) {
        if (s.CanProcessRequest())
            SetCurrentRequest(SelectNextRequest());
    });
}

// In a session only that session's requests are asked for, by RPS id and session handle; without a
// connection the id passed is 0.
TRequest* TPort::SelectNextRequest()
{
    if (State().IsSessionOpen())
        return FQueue->GetNextSessionRequest(FConnection ? FConnection->RpsId() : 0, SessionHandle);
    return FQueue->GetNextRequest();
}

// Makes the request current and gets it started. Being given the current one again changes
// nothing, so a running request is not started twice.
void TPort::SetCurrentRequest(TRequest* request)
{
    if (request == FCurrentRequest)
        return;
    FCurrentRequest = request;
    if (!request)
        return;
    // An open session already holds the line; any other request waits until the manager calls
    // StartProcessing back.
    if (State().IsSessionOpen()) {
        StartProcessing();
        return;
    }
    FManager.RequestPort(
        *this, request->Settings(),
        [](void* data, TPort&, const ICommsSettings&) { static_cast<TPort*>(data)->StartProcessing(); }, this,
        request->Priority);
}

// The request may have been cancelled between asking for the line and getting it.
void TPort::StartProcessing()
{
    if (FCurrentRequest)
        State().ProcessRequest(*FCurrentRequest);
}

// OpenLayers is given the owning pointers themselves and may exchange the layers, so the events
// are routed afterwards. Clearing the idle time makes the next StartIdleTimer read the setting
// again.
void TPort::PrepareLayers(const ICommsSettings& settings)
{
    FIdleTimeoutMs.reset();
    FManager.OpenLayers(*this, settings, FConnection, FTransaction, FAppLayer);
    LinkType = settings.GetLinkType();
    RouteLinkEvents();
    RouteAppLayerEvents();
    RouteTransactionEvents();
}

void TPort::RouteLinkEvents()
{
    if (!FConnection)
        return;
    FConnection->OnConnected = [this] { Dispatch([](TPortState& s) { s.LinkConnected(); }); };
    // A close is taken in at the end of the round, after the link has finished its own work.
    FConnection->OnClosed = [this] { Hop(THop::LinkLost); };
    FConnection->OnError = [this](int code, const QString& text) {
        Dispatch([&](TPortState& s) { s.LinkFailed(code, text); });
    };
}

void TPort::RouteAppLayerEvents()
{
    if (!FAppLayer)
        return;
    FAppLayer->OnComplete = [this] { Dispatch([](TPortState& s) { s.RequestDone(); }); };
    FAppLayer->OnError = [this](int code, const QString& text) {
        Dispatch([&](TPortState& s) { s.RequestError(code, text); });
    };
    FAppLayer->OnNoResponse = [this] { Dispatch([](TPortState& s) { s.NoResponse(); }); };
}

void TPort::RouteTransactionEvents()
{
    if (!FTransaction)
        return;
    FTransaction->OnBegun = [this] { Dispatch([](TPortState& s) { s.TransactionBegun(); }); };
    FTransaction->OnEnded = [this] { Dispatch([](TPortState& s) { s.TransactionEnded(); }); };
    FTransaction->OnError = [this](int code, const QString& text) {
        Dispatch([&](TPortState& s) { s.TransactionError(code, text); });
    };
}

void TPort::EnsureTransactionFor(const ICommsSettings& settings)
{
    if (!FAppLayer || !FConnection)
        return;
    if (FManager.ReplaceTransaction(settings.GetMonitorType(), *FAppLayer, *FConnection, FTransaction))
        RouteTransactionEvents();
}

// The caller must already have changed to the state that waits for the link: a failure to build or
// open it goes to the current state as LinkFailed with code 0, without leaving this method as an
// exception.
void TPort::OpenConnection(const ICommsSettings& settings)
{
    if (FCurrentRequest && FCurrentRequest->OnProgress)
        FCurrentRequest->OnProgress(0, 100, rqsConnecting);
    try {
        PrepareLayers(settings);
        FConnection->Open(settings.GetConnectionSettings());
    } catch (const ECommException& e) {
        State().LinkFailed(0, e.Text());
    }
}

// The pointer is cleared because the request is gone after RemoveActive. Outside a session the
// line is offered to the manager; the queue run is posted even when there was no current request.
void TPort::FinishCurrentRequest()
{
    if (FCurrentRequest) {
        FQueue->RemoveActive(FCurrentRequest->RequestId());
        FCurrentRequest = nullptr;
        if (!State().IsSessionOpen())
            NotifyIdle();
    }
    PostRunQueue();
}

void TPort::NotifyIdle()
{
    FManager.PortIdle(*this, [](void* data) { static_cast<TPort*>(data)->ReleaseLine(); }, this);
}

// A port waiting for a callback gives up that wait when its line is taken, and the waiting request
// fails with code 112.
void TPort::ReleaseLine()
{
    Dispatch([](TPortState& s) { s.ReleaseLine(); });
    if (IsWaitingForCallback())
        CallbackWaitTimedOut();
}

// The state hears of the cancel while the request is still current. Then the request is deleted
// without calling its handlers; the result is true even when there was none.
bool TPort::CancelCurrentRequest()
{
    Dispatch([](TPortState& s) { s.CancelRequest(); });
    if (FCurrentRequest) {
        FQueue->Delete(FCurrentRequest->RequestId());
        FCurrentRequest = nullptr;
    }
    PostRunQueue();
    return true;
}

void TPort::Shut()
{
    Dispatch([](TPortState& s) { s.Shut(); });
}

void TPort::StartIdleTimer(const TPortState* owner)
{
    if (!FIdleTimer) {
        FIdleTimer = FTimers();
        FIdleTimer->OnTimer = [this] { RunGuarded("TPort idle timer", [this] { Shut(); }); };
    }
    FIdleTimerOwner = owner;
    if (!FIdleTimeoutMs)
        FIdleTimeoutMs = GetAppConfig().GetCommsAutoDisconnectTimeout();
    FIdleTimer->Start(*FIdleTimeoutMs);
}

// During an event the next state is built before the old one is destroyed: when one TPSOpen
// replaces another, the old destructor must not stop the timer the new one has just started.
void TPort::StopIdleTimer(const TPortState* owner)
{
    if (FIdleTimerOwner != owner)
        return;
    FIdleTimerOwner = nullptr;
    if (FIdleTimer)
        FIdleTimer->Stop();
}

std::shared_ptr<TDevice> TPort::GetCallbackDevice(const ICommsSettings& settings)
{
    if (!FConnection)
        PrepareLayers(settings);
    return FManager.CallbackDeviceOf(*FConnection, settings);
}

// ---- callbacks ----

void TPort::BeginCallbackWait()
{
    if (!FCallbackWaitTimer) {
        FCallbackWaitTimer = FTimers();
        FCallbackWaitTimer->OnTimer = [this] { RunGuarded("TPort callback wait", [this] { CallbackWaitTimedOut(); }); };
    }
    // The id is kept, not the pointer, as the request can leave the queue during the wait; 0 means
    // that none is waiting.
    FWaitingRequestId = FCurrentRequest ? FCurrentRequest->RequestId() : 0;
    FQueue->HoldAdmitted();
    NotifyIdle();
    FCurrentRequest = nullptr;
    // The timer takes milliseconds: a setting of 60 gives 60 * 1000 = 60000.
    FCallbackWaitTimer->Start(GetAppConfig().GetModemCallbackTimeout() * kMsPerSecond);
}

// Runs on the timer or when the line is released. The handler is copied before Delete, which takes
// the request away, and called after it.
void TPort::CallbackWaitTimedOut()
{
    if (FCallbackWaitTimer)
        FCallbackWaitTimer->Stop();
    if (TRequest* waiting = FWaitingRequestId ? FQueue->Find(FWaitingRequestId) : nullptr) {
        const auto onError = waiting->OnError;
        FQueue->Delete(FWaitingRequestId);
        if (onError)
            onError(CallbackErrorText(kCodeCallbackDidNotOccur));
    }
    FWaitingRequestId = 0;
    Dispatch([](TPortState& s) { s.CallbackWaitOver(); });
}

bool TPort::CallbackArrived(int rpsId)
{
    TRequest* waiting = FWaitingRequestId ? FQueue->Find(FWaitingRequestId) : nullptr;
    bool result = false;
    if (waiting) {
        // Both must hold: with a request waiting for RPS 7, a call from RPS 9 gives false and
        // fails the request with code 113. On success the request stays in the queue.
        result = waiting->Settings().GetRpsId() == rpsId && State().CanTakeCallback();
        if (result) {
            // The answered call is the RPS's own line from now on, for its next requests too.
            FConnection->SetOpenedFor(waiting->Settings().GetConnectionSettings());
        } else {
            const auto onError = waiting->OnError;
            FQueue->Delete(FWaitingRequestId);
            if (onError)
                onError(CallbackErrorText(kCodeCallbackForOtherTarget));
        }
    }
    if (FCallbackWaitTimer)
        FCallbackWaitTimer->Stop();
    FWaitingRequestId = 0;
    // A port still idling for the callback would otherwise never serve its queue again.
    if (waiting && !result)
        Dispatch([](TPortState& s) { s.CallbackWaitOver(); });
    return result;
}

void TPort::CallAccepted()
{
    Dispatch([](TPortState& s) { s.CallAccepted(); });
}

void TPort::CallLost()
{
    Dispatch([](TPortState& s) { s.CallLost(); });
}

// TPSOpeningForCallback keeps a pointer to the settings and may change their protocol, so they
// must outlive the connecting.
void TPort::CallAnswered(ICommsSettings& settings, std::uint32_t sessionHandle, TSessionOpenedEvent onSessionOpened,
                         TSessionClosedEvent onSessionClosed)
{
    Dispatch([&](TPortState& s) {
        s.CallAnswered(settings, sessionHandle, std::move(onSessionOpened), std::move(onSessionClosed));
    });
}

}  // namespace ovd
