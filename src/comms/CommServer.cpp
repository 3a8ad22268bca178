/*
 * Takes requests for a line and has the port run them, and connects a modem's call events to that
 * port while the line listens. A new request goes into the queue before the port is posted to run
 * it. StartCallbackListening keeps the caller's events and hooks the modem; an answered call then
 * passes those events on to the port. Stopping, a failed start and a failed listen all go through
 * DetachCallbackDevice, which undoes both the hooks and the kept state.
 */
#include "comms/CommServer.h"

#include "comms/base/CommException.h"
#include "comms/base/ICommsSettings.h"
#include "comms/base/Request.h"
#include "comms/devices/TapiDevice.h"
#include "platform/Guarded.h"

namespace ovd {

namespace {

constexpr int kCodeModemUnavailable = 133;

}  // namespace

TCommServer::TCommServer(QString portKey, TCommManager& manager, TCommTimerFactory timers)
    : FPortKey(std::move(portKey)),
      FQueue(std::make_unique<TRequestQueue>(FPortKey)),
      FPort(std::make_unique<TPort>(FPortKey, manager, std::move(timers)))
{
    FPort->SetQueue(FQueue.get());
}

TCommServer::~TCommServer()
{
    if (Listening())
        StopCallbackListening();
    // The port holds a bare pointer to the queue, so it is destroyed while the queue still exists.
    FPort.reset();
}

void TCommServer::PostRunQueue()
{
    // The port's own hop: a second one of the server's before it would only delay the request.
    FPort->PostRunQueue();
}

void TCommServer::QueueRequest(std::unique_ptr<TRequest> request)
{
    // Only a session command starts a session; asked without a cast, as every request passes here.
    if (request->StartsSession()) {
        // The cast relies on StartsSession being true for session commands alone. The session
        // takes the id of the request that opens it, so request 42 gets handle 42; this is set
        // before Add takes ownership.
        auto& command = static_cast<TSessionCommandRequest&>(*request);
        command.SessionHandle = command.RequestId();
    }
    FQueue->Add(std::move(request));
    PostRunQueue();
}

bool TCommServer::CancelRequest(std::uint32_t requestId)
{
    // A request the port is already running is cancelled there, and the port's answer is returned.
    if (const TRequest* current = FPort->CurrentRequest(); current && current->RequestId() == requestId)
        return FPort->CancelCurrentRequest();
    FQueue->Delete(requestId);
    return true;
}

bool TCommServer::IsConnectionRequestWaiting(bool includeBackground) const
{
    return FQueue->IsConnectionRequestWaiting(includeBackground);
}

void TCommServer::StartCallbackListening(ICommsSettings& settings, TListenFailedEvent onListenFailed,
                                         TSessionClosedEvent onSessionClosed, TSessionOpenedEvent onSessionOpened)
{
    std::shared_ptr<TDevice> device = FPort->GetCallbackDevice(settings);
    auto* modem = dynamic_cast<TTapiDevice*>(device.get());
    // The cast gives null for an empty device as well as for another kind. Throwing here comes
    // before the server's fields change.
    if (!modem)
        throw ECommCodedException::CreateCoded(kCodeModemUnavailable);
    FCallbackDevice = std::move(device);
    FListeningSettings = &settings;
    FOnListenFailed = std::move(onListenFailed);
    FOnSessionClosed = std::move(onSessionClosed);
    FOnSessionOpened = std::move(onSessionOpened);
    modem->OnCallAccepted = [this] {
        if (Listening())
            FPort->CallAccepted();
    };
    modem->OnCallLost = [this] {
        if (Listening())
            FPort->CallLost();
    };
    modem->OnListenFailed = [this] { ListenFailed(); };
    try {
        modem->Configure(settings.GetConnectionSettings());
        modem->SetOnCallAnswered([this] { CallAnswered(); });
    } catch (...) {
        // Clears the fields filled above, so that Listening() is false again when the caller gets
        // the exception.
        DetachCallbackDevice();
        throw;
    }
}

void TCommServer::CallAnswered()
{
    if (!FOnSessionOpened || !FListeningSettings)
        return;
    FPort->CallAnswered(*FListeningSettings, NewRequestId(), FOnSessionOpened, FOnSessionClosed);
}

void TCommServer::ListenFailed()
{
    // Detaching empties the member, so the handler is copied first. It runs last, and listening
    // started from inside it is not wiped.
    const TListenFailedEvent onListenFailed = FOnListenFailed;
    DetachCallbackDevice();
    if (onListenFailed)
        onListenFailed();
}

void TCommServer::DetachCallbackDevice()
{
    if (auto* modem = dynamic_cast<TTapiDevice*>(FCallbackDevice.get())) {
        RunGuarded("TCommServer stop listening", [modem] { modem->SetOnCallAnswered(nullptr); });
        modem->OnCallAccepted = nullptr;
        modem->OnCallLost = nullptr;
        modem->OnListenFailed = nullptr;
    }
    FCallbackDevice.reset();
    FListeningSettings = nullptr;
    FOnListenFailed = nullptr;
    FOnSessionClosed = nullptr;
    FOnSessionOpened = nullptr;
}

void TCommServer::StopCallbackListening()
{
    // Detaching first makes Listening() false and unhooks the modem before the port shuts.
    DetachCallbackDevice();
    FPort->Shut();
}

bool TCommServer::CallbackArrived(int rpsId)
{
    return FPort->CallbackArrived(rpsId);
}

}  // namespace ovd
