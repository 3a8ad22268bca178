/*
 * Runs the callback state machine of one modem. Events from the comm manager, from queued requests
 * and from timers enter through the server's handlers, which trace them, update shared fields and
 * pass them to the current state. A state answers by replacing itself through ChangeState, usually
 * while its own method is still running, so replaced states wait in FRetired until the outermost
 * Dispatch ends. Callbacks handed out hold a weak link to FAlive and do nothing after the server
 * is destroyed. The registry must be set before a server is created.
 */
#include "comms/CallBackServer.h"

#include "comms/CallBackServerStates.h"
#include "comms/CommManager.h"
#include "comms/base/ICommsSettings.h"
#include "comms/base/Request.h"
#include "mib/MibSpecCatalogue.h"

#include <QDebug>
#include <QMetaObject>

namespace ovd {
namespace {

// Stateless adapter that fetches the comm manager at each call, so one static instance can serve
// all servers.
class TManagerCallbackComms : public ICallbackComms {
public:
    std::uint32_t QueueRequest(const ICommsSettings& settings, std::unique_ptr<TRequest> request) override
    {
        return GetCommManager().QueueRequest(settings, std::move(request));
    }
    void CancelRequest(const ICommsSettings& settings, std::uint32_t requestId) override
    {
        GetCommManager().CancelRequest(settings, requestId);
    }
    void StartCallbackListening(ICommsSettings& settings, std::function<void()> onSetupFailed,
                                TSessionClosedEvent onSessionClosed, TSessionOpenedEvent onSessionOpened) override
    {
        GetCommManager().StartCallbackListening(settings, std::move(onSetupFailed), std::move(onSessionClosed),
                                                std::move(onSessionOpened));
    }
    void StopCallbackListening(const ICommsSettings& settings) override
    {
        GetCommManager().StopCallbackListening(settings);
    }
    bool CallbackArrived(const ICommsSettings& settings) override { return GetCommManager().CallbackArrived(settings); }
};

}  // namespace

TCallBackServices& GetCallBackServices()
{
    static TCallBackServices services;
    return services;
}

TCallBackServer::TCallBackServer(const QString& modemName, int rpsId)
    : ModemName(modemName), FAlive(std::make_shared<TCallBackServer*>(this))
{
    // Registry() dereferences this pointer unchecked. Comms, Timers and Catalogue have fallbacks,
    // the registry has none.
    if (!GetCallBackServices().Registry)
        throw Exception(QStringLiteral("No device list to find callers in"));
    // Must come before SetMonitorType, which changes the protocol of these settings.
    FSettings = Registry().CreateCallbackSettings(modemName, rpsId);
    SetMonitorType(TMonitorType::Fyrna);
    Comms().StartCallbackListening(*FSettings, Guarded(&TCallBackServer::SetupFailed),
                                   Guarded(&TCallBackServer::SessionError), Guarded(&TCallBackServer::SessionOpened));
    // Set directly because ChangeState needs a previous state to trace and retire. Enter does not
    // run for this first state; SessionHandle is already 0.
    FState = CreateIdleState(*this);
    Trace(QStringLiteral("Creating callback server on %1.").arg(modemName));
}

// FAlive is emptied first, so a callback set off by the clean-up below cannot enter a server that
// is being destroyed.
TCallBackServer::~TCallBackServer()
{
    *FAlive = nullptr;
    CloseRetryForm();
    // A state with an unfinished read cancels it in its destructor through Comms and
    // CurrentSettings, so it goes while the settings still exist.
    FState.reset();
    FRetired.clear();
}

ICallbackComms& TCallBackServer::Comms() const
{
    static TManagerCallbackComms manager;
    ICallbackComms* comms = GetCallBackServices().Comms;
    return comms ? *comms : manager;
}

ICallbackRegistry& TCallBackServer::Registry() const
{
    return *GetCallBackServices().Registry;
}

TMibSpecCatalogue& TCallBackServer::Catalogue() const
{
    TMibSpecCatalogue* catalogue = GetCallBackServices().Catalogue;
    return catalogue ? *catalogue : GetMibSpecCatalogue();
}

std::unique_ptr<ICommTimer> TCallBackServer::CreateTimer() const
{
    const TCommTimerFactory& timers = GetCallBackServices().Timers;
    return timers ? timers() : CreateQtCommTimer();
}

void TCallBackServer::Trace(const QString& line) const
{
    const auto& trace = GetCallBackServices().Trace;
    if (trace)
        trace(line);
    else
        qDebug().noquote() << "Callback Server:" << line;
}

// The weak pointer leads to a shared cell holding the server's address. It fails to lock once the
// server is gone, and the null test covers the time when the destructor is still running. The
// event reaches whichever state is current by then, not necessarily the one that queued the
// request.
std::function<void()> TCallBackServer::Guarded(void (TCallBackServer::*handler)())
{
    return [alive = std::weak_ptr<TCallBackServer*>(FAlive), handler] {
        if (auto self = alive.lock(); self && *self)
            ((*self)->*handler)();
    };
}

std::function<void(const QString&)> TCallBackServer::Guarded(void (TCallBackServer::*handler)(const QString&))
{
    return [alive = std::weak_ptr<TCallBackServer*>(FAlive), handler](const QString& text) {
        if (auto self = alive.lock(); self && *self)
            ((*self)->*handler)(text);
    };
}

std::function<void(std::uint32_t)> TCallBackServer::Guarded(void (TCallBackServer::*handler)(std::uint32_t))
{
    return [alive = std::weak_ptr<TCallBackServer*>(FAlive), handler](std::uint32_t value) {
        if (auto self = alive.lock(); self && *self)
            ((*self)->*handler)(value);
    };
}

// Example: a ResponseOK runs at depth 1, its ChangeState nests to 2 and retires the running state,
// and only the return to 0 frees that state. Clearing FRetired any earlier would delete an object
// whose method is still on the stack.
template <class F>
void TCallBackServer::Dispatch(F&& f)
{
    ++FDepth;
    try {
        f(*FState);
    } catch (...) {
        // The count must also come down on an exception, or retired states would never be freed
        // again.
        if (--FDepth == 0)
            FRetired.clear();
        throw;
    }
    if (--FDepth == 0)
        FRetired.clear();
}

void TCallBackServer::Stop()
{
    Dispatch([](TCallBackServerState& s) { s.Stop(); });
}

QString TCallBackServer::StateName() const
{
    return QString::fromLatin1(FState->Name());
}

void TCallBackServer::SessionOpened(std::uint32_t sessionHandle)
{
    Trace(QStringLiteral("(%1) Connection Made, Session handle %2").arg(CurrentSettings().GetPortKey()).arg(sessionHandle));
    // Stored before the dispatch, because the next state's first read is sent with this handle.
    SessionHandle = sessionHandle;
    // A new call starts on the modem's own settings, whatever RPS the previous call was handed to.
    FAltSettings = nullptr;
    Dispatch([](TCallBackServerState& s) { s.ConnectionMade(); });
}

void TCallBackServer::ResponseOK()
{
    Trace(QStringLiteral("(%1) ResponseOK, state: %2").arg(CurrentSettings().GetPortKey(), StateName()));
    Dispatch([](TCallBackServerState& s) {
        // Cleared before the handler runs, so that the state's destructor does not cancel a
        // request that has already finished.
        s.Outstanding = false;
        s.ResponseOK();
    });
}

void TCallBackServer::DataError(const QString& text)
{
    Trace(QStringLiteral("(%1) DataError, state: %2, errorMsg: %3").arg(CurrentSettings().GetPortKey(), StateName(), text));
    Dispatch([&text](TCallBackServerState& s) {
        s.Outstanding = false;
        s.DataError(text);
    });
}

void TCallBackServer::SessionError(const QString& text)
{
    Trace(QStringLiteral("(%1) SessionError, state: %2, errorMsg: %3")
              .arg(CurrentSettings().GetPortKey(), StateName(), text));
    // Dropped after the trace but before the dispatch, so what the state queues next goes to the
    // modem's own settings. DataError keeps the alternative.
    FAltSettings = nullptr;
    Dispatch([&text](TCallBackServerState& s) {
        s.Outstanding = false;
        s.SessionError(text);
    });
}

void TCallBackServer::SetupFailed()
{
    Trace(QStringLiteral("(%1) Callback Setup Failed, state: %2").arg(CurrentSettings().GetPortKey(), StateName()));
    Dispatch([](TCallBackServerState& s) { s.SetupFailed(); });
}

void TCallBackServer::Retry()
{
    Dispatch([](TCallBackServerState& s) { s.Retry(); });
}

void TCallBackServer::SetMonitorType(TMonitorType monitorType)
{
    // Changes FSettings even while alternative settings are in use.
    MonitorType = monitorType;
    if (monitorType == TMonitorType::Lisko)
        FSettings->ChangeProtocol(cpLisko, monitorType, QStringLiteral("1"));
    else
        FSettings->ChangeProtocol(cpTarselP, monitorType, QStringLiteral("0"));
}

ICommsSettings& TCallBackServer::CurrentSettings() const
{
    // The found RPS's settings are only read through this reference.
    return FAltSettings ? const_cast<ICommsSettings&>(*FAltSettings) : *FSettings;
}

void TCallBackServer::UseAlternativeSettings(const ICommsSettings& settings)
{
    Trace(QStringLiteral("Using Alternative Comms Settings"));
    // Only the address is kept, so the RPS's settings must live until the alternative is cleared
    // or replaced.
    FAltSettings = &settings;
}

void TCallBackServer::ShowRetryForm()
{
    // FRetryPosted covers the wait for the message loop and FRetryShown the open window; together
    // they allow one window at a time.
    if (FRetryShown || FRetryPosted)
        return;
    FRetryPosted = true;
    // Shown from the message loop: a modal window must not run inside the comms event that failed.
    QMetaObject::invokeMethod(
        &FWindow,
        [alive = std::weak_ptr<TCallBackServer*>(FAlive)] {
            if (auto self = alive.lock(); self && *self)
                (*self)->ShowRetryFormNow();
        },
        Qt::QueuedConnection);
}

void TCallBackServer::ShowRetryFormNow()
{
    // Cleared even when there is no window factory, so a later failure can post again.
    FRetryPosted = false;
    const auto& factory = GetCallBackServices().RetryWindows;
    if (!factory)
        return;
    FRetryForm = factory();
    // Set before Show, which may run the closing callback before it returns; set afterwards, it
    // would mark a closed window as open.
    FRetryShown = true;
    FRetryForm->Show(ModemName, [alive = std::weak_ptr<TCallBackServer*>(FAlive)] {
        if (auto self = alive.lock(); self && *self)
            (*self)->FRetryShown = false;
    });
}

void TCallBackServer::CloseRetryForm()
{
    if (FRetryShown && FRetryForm) {
        // Cleared before Close, so a nested call finds nothing left to close.
        FRetryShown = false;
        FRetryForm->Close();
    }
}

void TCallBackServer::ChangeState(std::unique_ptr<TCallBackServerState> next)
{
    Trace(QStringLiteral("(%1)  State %2  -> %3")
              .arg(CurrentSettings().GetPortKey(), StateName(), QString::fromLatin1(next->Name())));
    // Enter may change state again, as TCbsFindRps does, and the calls then nest. FRetired is not
    // cleared here because the caller is usually a method of the state just retired.
    ++FDepth;
    FRetired.push_back(std::move(FState));
    FState = std::move(next);
    try {
        FState->Enter();
    } catch (...) {
        --FDepth;
        throw;
    }
    --FDepth;
}

}  // namespace ovd
