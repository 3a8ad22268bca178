/*
 * Decides what the line does with an event according to the state it is in. A request enters
 * through ProcessRequest; from the closed state it opens the link, and RunOnOpenLink then runs it
 * as plain data, as data in a transaction or as the start of a session. Replies, errors and lost
 * links come back to the state that waits for them. A handler that moves to another state does so
 * before it finishes the request or starts the next exchange, because both depend on the port's
 * current state. The line goes back to the manager through PortReleased.
 */
#include "comms/PortStates.h"

#include "comms/base/CommException.h"
#include "comms/CommManager.h"
#include "comms/devices/Connection.h"
#include "comms/base/ICommsSettings.h"
#include "comms/base/Protocol.h"
#include "comms/base/Request.h"
#include "comms/base/RequestQueue.h"
#include "comms/transactions/StateTransaction.h"
#include "comms/devices/TapiDevice.h"
#include "comms/base/Transaction.h"
#include "core/Translations.h"

namespace ovd {

namespace {

constexpr int kCodeConnectionRefused = 10061;
constexpr int kCodeCallbackNotHungUp = 108;
// Only TPSOpeningForCallback::LinkFailed looks for this code: with it no other protocol is tried
// and the modem is not abandoned.
constexpr int kCodeConnectionDropped = 111;
constexpr int kCodeSessionRequestOutsideSession = 116;
constexpr int kCodeNoSessionToEnd = 117;
constexpr int kCodeNoResponse = 118;
constexpr int kCodeLinkLostDuringRequest = 119;
constexpr int kCodeLinkLostBeforeTransaction = 120;
constexpr int kCodeLinkLostAfterTransaction = 121;
constexpr int kCodeDatabaseUnavailable = 122;
constexpr int kCodeNotLegalInSession = 123;
constexpr int kCodeEthernetLinkLost = 131;

QString TargetStateUnknownText()
{
    return TranslateText(QStringLiteral("Communications link failed during processing.  Target state unknown."));
}

QString NoResponseText()
{
    return TranslateText(QStringLiteral("Target failed to respond.  Closing Link."));
}

// A missing transaction permits neither reading nor writing.
bool AllowedInTransaction(const TDataRequest& request, const TTransaction* transaction)
{
    if (!transaction)
        return false;
    return request.IsGet ? transaction->CanGet() : transaction->CanSet();
}

}  // namespace

// ---- routines every state shares ----

// The current request is freed as it finishes: its handlers are taken out of it, not copied.
void TPortState::CompleteRequest()
{
    std::function<void()> onComplete;
    if (TRequest* r = Current())
        onComplete = std::move(r->OnComplete);
    // The request is finished before its handler runs, so the handler finds it gone from the port
    // and can queue or cancel others.
    FPort.FinishCurrentRequest();
    if (onComplete)
        onComplete();
}

// Calls at most one handler: OnDataError with code and text when it is set, otherwise OnError with
// the text alone. With no current request there is nobody to tell, and only a queue run is posted.
void TPortState::FailRequest(int code, const QString& text)
{
    std::function<void(const QString&)> onError;
    std::function<void(int, const QString&)> onDataError;
    if (TRequest* r = Current()) {
        onError = std::move(r->OnError);
        onDataError = std::move(r->OnDataError);
    }
    FPort.FinishCurrentRequest();
    if (onDataError)
        onDataError(code, text);
    else if (onError)
        onError(text);
}

void TPortState::FailWithCode(int code)
{
    FailRequest(code, CommCodeText(code));
}

// Tells the session's owner that the session is over; a request under way is finished without
// calling its own handlers. The caller must have left the session state first, or
// FinishCurrentRequest would not offer the line to the manager. Without a request the same two
// steps, idle notice and queue run, are taken here directly.
void TPortState::EndSession(const QString& text)
{
    const TSessionClosedEvent onSessionClosed = FPort.OnSessionClosed;
    if (Current()) {
        FPort.FinishCurrentRequest();
    } else {
        FPort.NotifyIdle();
        FPort.PostRunQueue();
    }
    FPort.Queue().RemoveSessionRequests(FPort.SessionHandle);
    if (onSessionClosed)
        onSessionClosed(text);
}

// The caller must first change to the state that awaits the reply. The events are routed again for
// each request because a transaction uses the same layer for its own items.
void TPortState::StartDataRequest(TDataRequest& request)
{
    FPort.RouteAppLayerEvents();
    TProtocol& appLayer = *FPort.AppLayer();
    if (request.OnProgress) {
        // The layer keeps the handler after the request has ended and been freed, and a
        // transaction reuses the layer for its own items (the update after a write): only the
        // request itself, while it is the port's current one, hears of progress.
        appLayer.OnProgress = [port = &FPort, id = request.RequestId()](int position, int total) {
            TRequest* r = port->CurrentRequest();
            if (r && r->RequestId() == id && r->OnProgress)
                r->OnProgress(position, total, r->State);
        };
    } else {
        appLayer.OnProgress = nullptr;
    }
    const QString address = request.Settings().GetAddress();
    // A request the layer refuses before sending anything ends like a refusal by the device;
    // otherwise the port would wait for a reply that never comes, and its line would stay blocked.
    try {
        if (request.IsGet)
            appLayer.Get(address, request.Objects());
        else
            appLayer.Set(address, request.Objects());
    } catch (const ECommException& e) {
        const auto* coded = dynamic_cast<const ECommCodedException*>(&e);
        // Sent to the port's state and not to this object, which the caller has already replaced;
        // an exception without a code is reported as 0.
        FPort.State().RequestError(coded ? coded->ErrorCode() : 0, e.Text());
    }
}

void TPortState::ProgressToProcessing(TRequest& request)
{
    request.State = rqsProcessing;
    if (request.OnProgress)
        request.OnProgress(0, 1, rqsProcessing);
}

void TPortState::PortReleased()
{
    FPort.Manager().PortReleased(FPort);
}

// Meant for a link that is lost or given up; where the link still works, the states use End and
// wait for TransactionEnded.
void TPortState::AbortTransaction()
{
    if (TTransaction* t = FPort.Transaction())
        t->Abort();
}

// The target is silent, so the transaction is aborted and not ended over the link. HardDisconnect
// leads to the LinkClosed on which TPSClosing releases the line.
void TPortState::TransactionSessionNoResponse()
{
    FPort.ChangeState<TPSClosing>();
    EndSession(NoResponseText());
    FPort.Connection()->HardDisconnect();
    AbortTransaction();
}

// The link is already gone, so the port goes straight to closed and releases the line itself, with
// no LinkClosed to wait for.
void TPortState::TransactionSessionLinkFailed(const QString& text)
{
    AbortTransaction();
    ResetAppLayer();
    FPort.ChangeState<TPSClosed>();
    EndSession(text);
    PortReleased();
}

QString CallbackErrorText(int code)
{
    return TranslateFormat(QStringLiteral("Callback Error %d %s"), {code, CommCodeText(code)});
}

void TPortState::ResetAppLayer()
{
    if (TProtocol* a = FPort.AppLayer())
        a->Reset();
}

// ---- connecting and plain requests ----

void TPSClosed::ProcessRequest(TRequest& request)
{
    TPort& port = Port();
    // Without a connection the request is complete at once. With one that is already closed,
    // HardDisconnect still raises the closed event, so TPSHardClosing gets the LinkClosed that
    // completes the request.
    if (dynamic_cast<TCloseConnectionRequest*>(&request)) {
        ProgressToProcessing(request);
        if (!port.Connection()) {
            CompleteRequest();
        } else {
            port.ChangeState<TPSHardClosing>();
            port.Connection()->HardDisconnect();
        }
        return;
    }
    if (request.Settings().PollsByCallback())
        port.ChangeState<TPSPromptingCallback>();
    else
        port.ChangeState<TPSOpening>();
    // Set before OpenConnection, since a failed open can end and free the request inside that
    // call.
    request.State = rqsConnecting;
    port.OpenConnection(request.Settings());
}

void TPSClosed::CallAccepted()
{
    Port().ChangeState<TPSAnsweringCallback>();
}

// A request that is current in this state is still waiting for the manager to grant the line, so
// the manager is told to drop it.
void TPSClosed::CancelRequest()
{
    Port().Manager().PortRequestCancelled(Port());
}

void TPSOpening::LinkConnected()
{
    TPort& port = Port();
    // With nothing to run the link is kept: the queue is looked at and the line offered as idle.
    if (!Current()) {
        port.ChangeState<TPSOpen>();
        port.PostRunQueue();
        port.NotifyIdle();
        return;
    }
    RunOnOpenLink();
}

// Sorts the current request by its kind, for a link just connected as well as for one found open.
// A request that cannot run is failed from TPSOpen, so the link stays for the next one.
void TPSOpening::RunOnOpenLink()
{
    TPort& port = Port();
    TRequest& r = *Current();
    ProgressToProcessing(r);
    port.EnsureTransactionFor(r.Settings());
    const QString address = r.Settings().GetAddress();
    if (auto* command = dynamic_cast<TSessionCommandRequest*>(&r)) {
        // Stored before the session opens: the queue is asked for further requests by this handle,
        // and EndSession calls this handler.
        port.SessionHandle = command->SessionHandle;
        port.OnSessionClosed = command->OnSessionClosed;
        switch (command->LockAction) {
        case claStartNotLocked:
            // A session without a lock begins no transaction, so its command is complete now.
            port.ChangeState<TPSSessionOpen>();
            CompleteRequest();
            return;
        case claStartLocked:
            if (!port.Transaction()) {
                port.ChangeState<TPSOpen>();
                FailWithCode(kCodeDatabaseUnavailable);
                return;
            }
            // The state comes first, as Begin answers through TransactionBegun or
            // TransactionError, which must reach the new state.
            port.ChangeState<TPSBeginningTransactionSession>();
            if (command->OverOwnLock)
                port.Transaction()->BeginOverOwnLock(address);
            else
                port.Transaction()->Begin(address);
            return;
        case claEndWithUpdate:
        case claEndWithoutUpdate:
            port.ChangeState<TPSOpen>();
            FailWithCode(kCodeNoSessionToEnd);
            return;
        }
        return;
    }
    // Tested before the general data request, so that session data without its session is refused
    // with code 116 and not sent as plain data.
    if (dynamic_cast<TSessionDataRequest*>(&r)) {
        port.ChangeState<TPSOpen>();
        FailWithCode(kCodeSessionRequestOutsideSession);
        return;
    }
    auto* data = dynamic_cast<TDataRequest*>(&r);
    if (!data) {
        // A close-connection request never gets here: the open states close for it.
        port.ChangeState<TPSOpen>();
        CompleteRequest();
        return;
    }
    if (data->TransactionMode == txmNone) {
        port.ChangeState<TPSProcessingRequest>();
        StartDataRequest(*data);
        return;
    }
    if (!port.Transaction()) {
        port.ChangeState<TPSOpen>();
        FailWithCode(kCodeDatabaseUnavailable);
        return;
    }
    port.ChangeState<TPSBeginningTransaction>();
    if (data->TransactionMode == txmLockWithReset)
        port.Transaction()->BeginWithReset(address);
    else
        port.Transaction()->Begin(address);
}

// A refused connection (10061) keeps the link's own text; code 5 with text X becomes Connection
// Error 5 X. The line is released last, after the request has been failed.
void TPSOpening::LinkFailed(int code, const QString& text)
{
    TPort& port = Port();
    port.ChangeState<TPSClosed>();
    if (Current()) {
        if (code == kCodeConnectionRefused)
            FailRequest(code, text);
        else
            FailRequest(code, TranslateFormat(QStringLiteral("Connection Error %d %s"), {code, text}));
    }
    PortReleased();
}

void TPSOpening::ReleaseLine()
{
    TPort& port = Port();
    port.ChangeState<TPSClosed>();
    if (port.Connection())
        port.Connection()->Cancel();
    PortReleased();
}

// Only the opening is stopped here; CancelCurrentRequest deletes the request after this returns.
void TPSOpening::CancelRequest()
{
    TPort& port = Port();
    if (port.Connection())
        port.Connection()->Cancel();
    port.ChangeState<TPSClosed>();
    PortReleased();
}

// The timer runs only for links whose AutoDisconnects says so; when it expires it calls Shut,
// which closes the link.
TPSOpen::TPSOpen(TPort& port) : TPSOpening(port)
{
    if (port.Connection() && port.Connection()->AutoDisconnects())
        port.StartIdleTimer(this);
}

TPSOpen::~TPSOpen()
{
    Port().StopIdleTimer(this);
}

void TPSOpen::ProcessRequest(TRequest& request)
{
    TPort& port = Port();
    if (dynamic_cast<TCloseConnectionRequest*>(&request)) {
        ProgressToProcessing(request);
        port.ChangeState<TPSHardClosing>();
        port.Connection()->HardDisconnect();
        return;
    }
    // An RPS pointed elsewhere since the link was opened is connected afresh, as another RPS is.
    const TConnection& link = *port.Connection();
    if (request.Settings().GetRpsId() == link.RpsId() && request.Settings().GetRemoteEnd() == link.RemoteEnd()) {
        RunOnOpenLink();
        return;
    }
    // The request stays current while the old link closes; TPSClosingForNewRps then opens a new
    // link for it.
    port.ChangeState<TPSClosingForNewRps>();
    port.Connection()->Disconnect();
}

void TPSOpen::LinkClosed()
{
    Port().ChangeState<TPSClosed>();
    PortReleased();
}

// An idle link has no request to fail, so an error counts as a close and its code and text are
// dropped.
void TPSOpen::LinkFailed(int, const QString&)
{
    LinkClosed();
}

// HardDisconnect raises the closed event even if the link has already dropped, so TPSClosing is
// not left waiting in that case.
void TPSOpen::Shut()
{
    TPort& port = Port();
    port.ChangeState<TPSClosing>();
    port.Connection()->HardDisconnect();
}

// The line is not free yet when this returns: TPSClosing releases it on LinkClosed.
void TPSOpen::ReleaseLine()
{
    TPort& port = Port();
    port.ChangeState<TPSClosing>();
    port.Connection()->Disconnect();
}

void TPSOpen::CancelRequest()
{
    Port().Manager().PortRequestCancelled(Port());
}

void TPSClosingForNewRps::LinkClosed()
{
    TPort& port = Port();
    TRequest* r = Current();
    if (!r) {
        // The request was cancelled meanwhile: nothing to reconnect for.
        port.ChangeState<TPSClosed>();
        PortReleased();
        port.PostRunQueue();
        return;
    }
    // PortReleased is not called on this path, so the line stays with the port between the two
    // links.
    if (r->Settings().PollsByCallback())
        port.ChangeState<TPSPromptingCallback>();
    else
        port.ChangeState<TPSOpening>();
    r->State = rqsConnecting;
    port.OpenConnection(r->Settings());
}

void TPSClosingForNewRps::ReleaseLine()
{
    Port().ChangeState<TPSClosing>();
}

// The disconnect is already under way; the new state only makes its LinkClosed release the line
// instead of connecting again.
void TPSClosingForNewRps::CancelRequest()
{
    Port().ChangeState<TPSClosing>();
}

void TPSClosing::LinkClosed()
{
    TPort& port = Port();
    port.ChangeState<TPSClosed>();
    PortReleased();
    port.PostRunQueue();
}

// The close request is complete only when the link is down. CompleteRequest posts the queue run,
// so none is posted here.
void TPSHardClosing::LinkClosed()
{
    Port().ChangeState<TPSClosed>();
    PortReleased();
    CompleteRequest();
}

void TPSHardClosing::CancelRequest()
{
    Port().ChangeState<TPSClosing>();
}

// The new TPSOpen starts the idle timer where the link uses one, and FinishCurrentRequest, seeing
// no session, offers the line to the manager.
void TPSProcessingRequest::RequestDone()
{
    Port().ChangeState<TPSOpen>();
    CompleteRequest();
}

void TPSProcessingRequest::RequestError(int code, const QString& text)
{
    Port().ChangeState<TPSOpen>();
    FailRequest(code, AsProtocolError(text));
}

// Silence costs the link as well: the request is failed first, then the link is closed, and
// TPSClosing frees the line on LinkClosed.
void TPSProcessingRequest::NoResponse()
{
    TPort& port = Port();
    port.ChangeState<TPSClosing>();
    FailWithCode(kCodeNoResponse);
    port.Connection()->HardDisconnect();
}

void TPSProcessingRequest::LinkClosed()
{
    LinkFailed(kCodeLinkLostDuringRequest, CommCodeText(kCodeLinkLostDuringRequest));
}

void TPSProcessingRequest::LinkFailed(int code, const QString& text)
{
    Port().ChangeState<TPSClosed>();
    ResetAppLayer();
    FailRequest(code, text);
    PortReleased();
}

void TPSProcessingRequest::CancelRequest()
{
    TPort& port = Port();
    port.AppLayer()->Cancel();
    port.ChangeState<TPSOpen>();
    // CancelCurrentRequest drops the request without FinishCurrentRequest, so the line has to be
    // offered to the manager here.
    port.NotifyIdle();
}

// ---- data requests inside a device-database transaction ----

void TPSBeginningTransaction::TransactionBegun()
{
    TPort& port = Port();
    TTransaction& transaction = *port.Transaction();
    auto* r = dynamic_cast<TDataRequest*>(Current());
    // Nobody wants the lock any more, so it is given back. With no current request the outcome
    // Done reports to no one: CompleteRequest then only posts the queue run.
    if (!r) {
        port.ChangeState<TPSClosingTransaction>(TTransactionOutcome::Done);
        transaction.End();
        return;
    }
    // Having begun does not mean that the operation is allowed: a write needs CanSet, a read
    // CanGet.
    if (AllowedInTransaction(*r, &transaction)) {
        port.ChangeState<TPSPerformingTransaction>();
        StartDataRequest(*r);
        return;
    }
    QString state;
    transaction.GetStateText(state);
    // The refusal travels with the new state and is reported on TransactionEnded, after the lock
    // is given back; a state text X ends the message with (X).
    port.ChangeState<TPSClosingTransaction>(
        TTransactionOutcome::Failed, kCodeDatabaseUnavailable,
        TranslateFormat(QStringLiteral("The Database is not available for the attempted operation. (%s)"), {state}));
    transaction.End();
}

// Begin failed, so there is no transaction to end, and the link is kept.
void TPSBeginningTransaction::TransactionError(int code, const QString& text)
{
    Port().ChangeState<TPSOpen>();
    FailRequest(code, text);
}

void TPSBeginningTransaction::LinkClosed()
{
    // An Ethernet link reports 131, other links 120.
    const int code = Port().LinkType == ltEthernet ? kCodeEthernetLinkLost : kCodeLinkLostBeforeTransaction;
    LinkFailed(code, CommCodeText(code));
}

void TPSBeginningTransaction::LinkFailed(int code, const QString& text)
{
    Port().ChangeState<TPSClosed>();
    AbortTransaction();
    ResetAppLayer();
    FailRequest(code, text);
    PortReleased();
}

// Begin is under way and is left to finish: TPSCancellingTransaction waits for TransactionBegun
// and then gives the lock back.
void TPSBeginningTransaction::CancelRequest()
{
    Port().ChangeState<TPSCancellingTransaction>();
}

void TPSPerformingTransaction::RequestDone()
{
    TPort& port = Port();
    auto* r = dynamic_cast<TDataRequest*>(Current());
    // A request that is gone counts as a read, so the transaction ends without an update.
    const bool isGet = !r || r->IsGet;
    if (r) {
        r->State = rqsComplete;
        if (r->OnProgress)
            r->OnProgress(100, 100, rqsComplete);
    }
    // The request stays current until TransactionEnded, and its OnComplete is called only then. A
    // write is followed by EndWithUpdate, a read by End.
    port.ChangeState<TPSClosingTransaction>(TTransactionOutcome::Done);
    if (isGet)
        port.Transaction()->End();
    else
        port.Transaction()->EndWithUpdate();
}

void TPSPerformingTransaction::RequestError(int code, const QString& text)
{
    TPort& port = Port();
    // The error is kept in the new state while the lock is given back, and no update is asked for
    // after a failed write.
    port.ChangeState<TPSClosingTransaction>(TTransactionOutcome::Failed, code, text);
    port.Transaction()->End();
}

void TPSPerformingTransaction::NoResponse()
{
    TPort& port = Port();
    port.ChangeState<TPSClosing>();
    FailWithCode(kCodeNoResponse);
    port.Connection()->HardDisconnect();
    AbortTransaction();
}

void TPSPerformingTransaction::CancelRequest()
{
    TPort& port = Port();
    port.AppLayer()->Cancel();
    // The outcome Cancelled tells the ending state that there will be no request to report to.
    port.ChangeState<TPSClosingTransaction>(TTransactionOutcome::Cancelled);
    port.Transaction()->End();
}

void TPSPerformingTransaction::LinkClosed()
{
    LinkFailed(kCodeLinkLostDuringRequest, CommCodeText(kCodeLinkLostDuringRequest));
}

void TPSPerformingTransaction::LinkFailed(int code, const QString& text)
{
    Port().ChangeState<TPSClosed>();
    AbortTransaction();
    ResetAppLayer();
    FailRequest(code, text);
    PortReleased();
}

// Reports the outcome fixed before the end was asked for. After a cancel there is no request to
// finish, so the idle notice and queue run that FinishCurrentRequest would make are made here.
void TPSClosingTransaction::TransactionEnded()
{
    TPort& port = Port();
    port.ChangeState<TPSOpen>();
    switch (FOutcome) {
    case TTransactionOutcome::Done:
        CompleteRequest();
        break;
    case TTransactionOutcome::Failed:
        FailRequest(FCode, FText);
        break;
    case TTransactionOutcome::Cancelled:
        port.NotifyIdle();
        port.PostRunQueue();
        break;
    }
}

// The first failure wins: a request refused with 122 reports 122 even if the end fails too. A Done
// outcome turns into a failure, since the transaction did not end properly.
void TPSClosingTransaction::TransactionError(int code, const QString& text)
{
    TPort& port = Port();
    port.ChangeState<TPSOpen>();
    switch (FOutcome) {
    case TTransactionOutcome::Done:
        FailRequest(code, text);
        break;
    case TTransactionOutcome::Failed:
        FailRequest(FCode, FText);
        break;
    case TTransactionOutcome::Cancelled:
        port.NotifyIdle();
        port.PostRunQueue();
        break;
    }
}

void TPSClosingTransaction::LinkClosed()
{
    TPort& port = Port();
    port.ChangeState<TPSClosed>();
    AbortTransaction();
    ResetAppLayer();
    switch (FOutcome) {
    case TTransactionOutcome::Done:
        // The data exchange had finished, but the link was lost before the end was confirmed, so
        // the request is not reported as complete.
        FailWithCode(kCodeLinkLostAfterTransaction);
        break;
    case TTransactionOutcome::Failed:
        FailRequest(FCode, FText);
        break;
    case TTransactionOutcome::Cancelled:
        port.PostRunQueue();
        break;
    }
    PortReleased();
}

void TPSClosingTransaction::LinkFailed(int code, const QString& text)
{
    Port().ChangeState<TPSClosed>();
    AbortTransaction();
    ResetAppLayer();
    FailRequest(code, text);
    PortReleased();
}

// End has already been asked for; only what follows changes: on TransactionEnded the link is
// closed instead of kept.
void TPSClosingTransaction::ReleaseLine()
{
    Port().ChangeState<TPSQuittingTransaction>();
}

// The lock came after the cancel; it is given back, and TPSQuittingTransaction then closes the
// link.
void TPSCancellingTransaction::TransactionBegun()
{
    TPort& port = Port();
    port.ChangeState<TPSQuittingTransaction>();
    port.Transaction()->End();
}

void TPSQuittingTransaction::TransactionEnded()
{
    TPort& port = Port();
    port.ChangeState<TPSClosing>();
    port.Connection()->HardDisconnect();
}

void TPSQuittingTransaction::LinkClosed()
{
    TPort& port = Port();
    port.ChangeState<TPSClosed>();
    AbortTransaction();
    ResetAppLayer();
    // Requests queued while the lock was given back wait for the line.
    PortReleased();
    port.PostRunQueue();
}

// ---- sessions ----

void TPSSessionOpen::ProcessRequest(TRequest& request)
{
    TPort& port = Port();
    ProgressToProcessing(request);
    if (auto* data = dynamic_cast<TDataRequest*>(&request)) {
        port.ChangeState<TPSProcessingSessionRequest>();
        StartDataRequest(*data);
        return;
    }
    // In a session without a lock any request other than data is taken as its end. The link stays
    // open, and the owner hears of it by the request's completion, not by OnSessionClosed.
    port.ChangeState<TPSOpen>();
    CompleteRequest();
}

void TPSSessionOpen::LinkClosed()
{
    LinkFailed(0, TranslateText(QStringLiteral("Communication with the Target has been lost.  The Target state is unknown.")));
}

// An idle session has no request to fail, so its owner is told through OnSessionClosed, after the
// session's queued requests are removed. The queue is run last, for the requests that remain.
void TPSSessionOpen::LinkFailed(int, const QString& text)
{
    TPort& port = Port();
    const TSessionClosedEvent onSessionClosed = port.OnSessionClosed;
    port.ChangeState<TPSClosed>();
    AbortTransaction();
    port.Queue().RemoveSessionRequests(port.SessionHandle);
    if (onSessionClosed)
        onSessionClosed(text);
    PortReleased();
    port.PostRunQueue();
}

void TPSSessionOpen::ReleaseLine()
{
    TPort& port = Port();
    port.ChangeState<TPSClosing>();
    port.Connection()->Disconnect();
}

// The port is back in the session before completing, so FinishCurrentRequest sees an open session
// and does not offer the line as idle.
void TPSProcessingSessionRequest::RequestDone()
{
    Port().ChangeState<TPSSessionOpen>();
    CompleteRequest();
}

void TPSProcessingSessionRequest::RequestError(int code, const QString& text)
{
    Port().ChangeState<TPSSessionOpen>();
    FailRequest(code, text);
}

// A silent target ends the whole session: the owner gets the text, and the request's own handlers
// are not called.
void TPSProcessingSessionRequest::NoResponse()
{
    TPort& port = Port();
    port.ChangeState<TPSClosing>();
    EndSession(NoResponseText());
    port.Connection()->HardDisconnect();
}

void TPSProcessingSessionRequest::LinkClosed()
{
    LinkFailed(kCodeLinkLostDuringRequest, CommCodeText(kCodeLinkLostDuringRequest));
}

void TPSProcessingSessionRequest::LinkFailed(int, const QString& text)
{
    Port().ChangeState<TPSClosed>();
    ResetAppLayer();
    EndSession(text);
    PortReleased();
}

// Unlike a plain request, no idle notice is given, as the session keeps the line.
void TPSProcessingSessionRequest::CancelRequest()
{
    TPort& port = Port();
    port.AppLayer()->Cancel();
    port.ChangeState<TPSSessionOpen>();
}

void TPSBeginningTransactionSession::TransactionBegun()
{
    TPort& port = Port();
    // Completing the command tells its sender that the transaction has begun. If the command is
    // gone, the lock is given back at once.
    if (Current()) {
        port.ChangeState<TPSTransactionSessionOpen>();
        CompleteRequest();
        return;
    }
    port.ChangeState<TPSClosingTransaction>(TTransactionOutcome::Done);
    port.Transaction()->End();
}

void TPSTransactionSessionOpen::ProcessRequest(TRequest& request)
{
    TPort& port = Port();
    ProgressToProcessing(request);
    if (auto* data = dynamic_cast<TDataRequest*>(&request)) {
        // Refused without a change of state: the session and its lock go on, and only this request
        // fails, with code 123.
        if (!AllowedInTransaction(*data, port.Transaction())) {
            FailWithCode(kCodeNotLegalInSession);
            return;
        }
        // A set moves the session to the WithSet states, and later reads stay in them too. That is
        // how the end of the session knows whether an update can be due.
        if (data->IsGet)
            port.ChangeState<TPSProcessingTransactionSessionRequest>();
        else
            port.ChangeState<TPSProcessingTransactionSessionWithSetRequest>();
        StartDataRequest(*data);
        return;
    }
    // Nothing was set, so the lock ends without an update even if the command asks for one.
    port.ChangeState<TPSClosingTransactionSession>(TTransactionOutcome::Done);
    port.Transaction()->End();
}

void TPSTransactionSessionOpen::LinkClosed()
{
    LinkFailed(0, QStringLiteral("Connection is Down"));
}

void TPSTransactionSessionOpen::LinkFailed(int code, const QString& text)
{
    AbortTransaction();
    TPSSessionOpen::LinkFailed(code, text);
}

// The lock is given back first; TPSQuittingTransaction closes the link on TransactionEnded.
void TPSTransactionSessionOpen::ReleaseLine()
{
    TPort& port = Port();
    port.ChangeState<TPSQuittingTransaction>();
    port.Transaction()->End();
}

void TPSProcessingTransactionSessionRequest::BackToSession()
{
    Port().ChangeState<TPSTransactionSessionOpen>();
}

void TPSProcessingTransactionSessionRequest::RequestDone()
{
    BackToSession();
    CompleteRequest();
}

void TPSProcessingTransactionSessionRequest::RequestError(int code, const QString& text)
{
    BackToSession();
    FailRequest(code, text);
}

void TPSProcessingTransactionSessionRequest::NoResponse()
{
    TransactionSessionNoResponse();
}

void TPSProcessingTransactionSessionRequest::LinkClosed()
{
    LinkFailed(0, TargetStateUnknownText());
}

void TPSProcessingTransactionSessionRequest::LinkFailed(int, const QString& text)
{
    TransactionSessionLinkFailed(text);
}

void TPSProcessingTransactionSessionRequest::CancelRequest()
{
    Port().AppLayer()->Cancel();
    BackToSession();
}

void TPSProcessingTransactionSessionWithSetRequest::RequestDone()
{
    Port().ChangeState<TPSTransactionSessionWithSetOpen>();
    CompleteRequest();
}

// A set that failed still counts as one, as does a cancelled one: the session can end with an
// update afterwards.
void TPSProcessingTransactionSessionWithSetRequest::RequestError(int code, const QString& text)
{
    Port().ChangeState<TPSTransactionSessionWithSetOpen>();
    FailRequest(code, text);
}

void TPSProcessingTransactionSessionWithSetRequest::NoResponse()
{
    TransactionSessionNoResponse();
}

void TPSProcessingTransactionSessionWithSetRequest::LinkClosed()
{
    LinkFailed(0, TargetStateUnknownText());
}

void TPSProcessingTransactionSessionWithSetRequest::LinkFailed(int, const QString& text)
{
    TransactionSessionLinkFailed(text);
}

void TPSProcessingTransactionSessionWithSetRequest::CancelRequest()
{
    Port().AppLayer()->Cancel();
    Port().ChangeState<TPSTransactionSessionWithSetOpen>();
}

void TPSTransactionSessionWithSetOpen::ProcessRequest(TRequest& request)
{
    TPort& port = Port();
    ProgressToProcessing(request);
    if (auto* data = dynamic_cast<TDataRequest*>(&request)) {
        if (!AllowedInTransaction(*data, port.Transaction())) {
            FailWithCode(kCodeNotLegalInSession);
            return;
        }
        // Reads take this state as well, so the earlier set is not forgotten.
        port.ChangeState<TPSProcessingTransactionSessionWithSetRequest>();
        StartDataRequest(*data);
        return;
    }
    auto* command = dynamic_cast<TSessionCommandRequest*>(&request);
    port.ChangeState<TPSClosingTransactionSession>(TTransactionOutcome::Done);
    // Only claEndWithUpdate asks for the update; claEndWithoutUpdate and other requests end the
    // lock plainly.
    if (command && command->LockAction == claEndWithUpdate)
        port.Transaction()->EndWithUpdate();
    else
        port.Transaction()->End();
}

// Differs from a single transaction in the Cancelled case: with the ending command gone, the
// session's owner is told by EndSession instead.
void TPSClosingTransactionSession::TransactionEnded()
{
    TPort& port = Port();
    port.ChangeState<TPSOpen>();
    switch (FOutcome) {
    case TTransactionOutcome::Done:
        CompleteRequest();
        break;
    case TTransactionOutcome::Failed:
        FailRequest(FCode, FText);
        break;
    case TTransactionOutcome::Cancelled:
        EndSession(TranslateText(QStringLiteral("Request to cancel close command failed - Session Closed")));
        break;
    }
}

void TPSClosingTransactionSession::TransactionError(int code, const QString& text)
{
    TPort& port = Port();
    port.ChangeState<TPSOpen>();
    switch (FOutcome) {
    case TTransactionOutcome::Done:
        FailRequest(code, text);
        break;
    case TTransactionOutcome::Failed:
        FailRequest(FCode, FText);
        break;
    case TTransactionOutcome::Cancelled:
        EndSession(QStringLiteral("Request to cancel close command failed - Session Closed"));
        break;
    }
}

void TPSClosingTransactionSession::LinkClosed()
{
    TPort& port = Port();
    port.ChangeState<TPSClosed>();
    AbortTransaction();
    ResetAppLayer();
    switch (FOutcome) {
    case TTransactionOutcome::Done:
        FailWithCode(kCodeLinkLostAfterTransaction);
        break;
    case TTransactionOutcome::Failed:
        FailRequest(FCode, FText);
        break;
    case TTransactionOutcome::Cancelled:
        EndSession(TranslateText(QStringLiteral("Communications link failed.")));
        break;
    }
    PortReleased();
}

void TPSClosingTransactionSession::LinkFailed(int code, const QString& text)
{
    // With its ending command cancelled, the session has no request left to fail: its owner must
    // still hear that it is gone.
    if (FOutcome != TTransactionOutcome::Cancelled) {
        TPSClosingTransaction::LinkFailed(code, text);
        return;
    }
    Port().ChangeState<TPSClosed>();
    AbortTransaction();
    ResetAppLayer();
    EndSession(text);
    PortReleased();
}

// ---- the callback handshake and wait ----

void TPSPromptingCallback::LinkConnected()
{
    TPort& port = Port();
    // The closed event arrives by a hop, so it finds TPSClosing and not this state, which would
    // take it for the hang-up it waits for and start the callback wait.
    port.Connection()->Disconnect();
    port.ChangeState<TPSClosing>();
    if (Current())
        FailRequest(kCodeCallbackNotHungUp, CallbackErrorText(kCodeCallbackNotHungUp));
}

// The hang-up is the expected answer to the prompt. BeginCallbackWait notes the id of the current
// request and then clears it, so the request must still be current here.
void TPSPromptingCallback::LinkClosed()
{
    TPort& port = Port();
    port.BeginCallbackWait();
    port.ChangeState<TPSIdleAfterCallbackPrompt>();
}

void TPSIdleAfterCallbackPrompt::CallbackWaitOver()
{
    TPort& port = Port();
    port.ChangeState<TPSClosed>();
    port.PostRunQueue();
}

void TPSAnsweringCallback::CallAnswered(ICommsSettings& settings, std::uint32_t sessionHandle,
                                        TSessionOpenedEvent onSessionOpened, TSessionClosedEvent onSessionClosed)
{
    TPort& port = Port();
    auto& next = port.ChangeState<TPSOpeningForCallback>(std::move(onSessionOpened));
    // Handle and handler are in place before Setup, because Setup starts the connecting and
    // LinkConnected passes the handle on.
    port.SessionHandle = sessionHandle;
    port.OnSessionClosed = std::move(onSessionClosed);
    next.Setup(settings);
}

void TPSAnsweringCallback::CallLost()
{
    TPort& port = Port();
    // The wait goes on with its timer still running, so the RPS can call again.
    if (port.IsWaitingForCallback()) {
        port.ChangeState<TPSIdleAfterCallbackPrompt>();
        return;
    }
    port.ChangeState<TPSClosed>();
    port.PostRunQueue();
}

namespace {

// The protocol to try when connecting over an answered call fails, with its model and address.
struct TCallbackAlternative {
    TCommProtocol Protocol;
    TMonitorType Model;
    const char* Address;
};

// Each of the two protocols names the other as its alternative; on false the output is left
// untouched.
bool AlternativeOf(TCommProtocol protocol, TCallbackAlternative& alternative)
{
    switch (protocol) {
    case cpTarselP:
        alternative = {cpLisko, TMonitorType::Lisko, "1"};
        return true;
    case cpLisko:
        alternative = {cpTarselP, TMonitorType::Fyrna, "0"};
        return true;
    default:
        return false;
    }
}

}  // namespace

void TPSOpeningForCallback::Setup(ICommsSettings& settings)
{
    TPort& port = Port();
    FSettings = &settings;
    // Kept because the settings themselves are changed when the alternative is tried.
    FAnsweredProtocol = settings.GetProtocol();
    try {
        port.PrepareLayers(settings);
        // The call is already on the modem, so the link takes over the open device instead of
        // dialling.
        port.Connection()->ConnectOpenDevice(settings.GetConnectionSettings());
    } catch (const ECommException& e) {
        LinkFailed(0, e.Text());
    }
}

void TPSOpeningForCallback::LinkConnected()
{
    TPort& port = Port();
    // Copied before this state is replaced and called after it, so the owner finds the session
    // open.
    const TSessionOpenedEvent onSessionOpened = FOnSessionOpened;
    port.ChangeState<TPSSessionOpen>();
    if (onSessionOpened)
        onSessionOpened(port.SessionHandle);
}

void TPSOpeningForCallback::LinkFailed(int code, const QString& text)
{
    TPort& port = Port();
    TCallbackAlternative alternative{};
    // The alternative is tried once. After an answer as cpTarselP, the first failure switches the
    // settings to cpLisko; at the second the alternative is cpTarselP, equal to FAnsweredProtocol,
    // so the call is given up.
    if (code != kCodeConnectionDropped && FSettings && AlternativeOf(FSettings->GetProtocol(), alternative)
        && alternative.Protocol != FAnsweredProtocol) {
        FSettings->ChangeProtocol(alternative.Protocol, alternative.Model, QString::fromLatin1(alternative.Address));
        try {
            port.PrepareLayers(*FSettings);
            port.Connection()->ConnectOpenDevice(FSettings->GetConnectionSettings());
            return;
        } catch (const ECommException&) {
            // The other stack cannot be built either: hang up below.
        }
    }
    // A dropped call needs no hanging up; after any other failure the modem may still hold it.
    if (code != kCodeConnectionDropped && port.Connection()) {
        if (TTapiDevice* modem = port.Connection()->GetTapiDevice())
            modem->Abandon();
    }
    // A request still waiting for its callback keeps the port in the wait until the timer runs
    // out.
    if (port.IsWaitingForCallback()) {
        port.ChangeState<TPSIdleAfterCallbackPrompt>();
    } else {
        port.ChangeState<TPSClosed>();
        // Requests queued while the call was answered wait for the line.
        port.PostRunQueue();
    }
    PortReleased();
}

void TPSOpeningForCallback::ReleaseLine()
{
    TPort& port = Port();
    if (port.Connection())
        port.Connection()->Cancel();
    port.ChangeState<TPSClosed>();
    PortReleased();
}

}  // namespace ovd
