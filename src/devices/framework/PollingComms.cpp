/*
 * Connects the polling engine to the comm manager and wraps the two kinds of request it keeps
 * going. TConnectorRequest queues one session-opening request and remembers its id, so that it can
 * be withdrawn. TRecurringPoll queues a repeating data request and serves as that request's own
 * queuer, so its one-off requests travel over the same comms object and settings. The functions at
 * the end decide which failures reach the device's alarm and how a refused connection is worded.
 */
#include "devices/framework/PollingComms.h"

#include "comms/CommManager.h"
#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "core/Translations.h"
#include "devices/framework/Rps.h"

#include <QDateTime>

namespace ovd {
namespace {

constexpr int kMsPerSecond = 1000;

// The single instance is looked up at each call: tests replace it.
class TCommManagerRequests : public IPollingComms {
public:
    std::uint32_t QueueRequest(const ICommsSettings& settings, std::unique_ptr<TRequest> request) override
    {
        return GetCommManager().QueueRequest(settings, std::move(request));
    }
    void CancelRequest(const ICommsSettings& settings, std::uint32_t requestId) override
    {
        GetCommManager().CancelRequest(settings, requestId);
    }
    bool IsConnectionRequestWaiting(const ICommsSettings& settings, bool includeBackground) const override
    {
        return GetCommManager().IsConnectionRequestWaiting(settings, includeBackground);
    }
    TCommTimerFactory RequestTimers() const override { return GetCommManager().Timers(); }
};

}  // namespace

TPollingServices DefaultPollingServices()
{
    // Static, because callers keep the pointer after this function has returned.
    static TCommManagerRequests requests;
    return {.Comms = &requests, .Timers = CreateQtCommTimer};
}

std::unique_ptr<TSessionCommandRequest> CreateSessionRequest(const TRps& rps, const ICommsSettings& settings,
                                                             std::uint8_t priority)
{
    return std::make_unique<TSessionCommandRequest>(
        priority, settings, rps.UsesTransactionSession() ? claStartLocked : claStartNotLocked);
}

void TConnectorRequest::Queue(const TPollingServices& services, const TRps& rps, const ICommsSettings& settings,
                              std::uint8_t priority, bool background, TEvents events)
{
    // The request's id is taken from it before it is queued, since queuing hands over its
    // ownership.
    auto request = CreateSessionRequest(rps, settings, priority);
    request->Background = background;
    request->OnComplete = std::move(events.Opened);
    // The two numbers that come with a progress event are dropped; the handler gets the state
    // alone.
    if (events.Progress)
        request->OnProgress = [progress = std::move(events.Progress)](int, int, TRequestState state) { progress(state); };
    // Must be set before OnError, which takes a copy of it. Failed cannot be left empty, because
    // that copy is called without a test; Progress can.
    request->OnDataError = std::move(events.Failed);
    // A request the comm manager cannot even queue fails like a connection; the state would
    // otherwise wait for it for ever.
    request->OnError = [failed = request->OnDataError](const QString& text) { failed(0, text); };
    request->OnSessionClosed = std::move(events.SessionClosed);
    RequestId = request->RequestId();
    // The id and the flag are stored before the request is queued, so an event raised during that
    // call finds them set.
    Outstanding = true;
    services.Comms->QueueRequest(settings, std::move(request));
}

void TConnectorRequest::Cancel(const TPollingServices& services, const ICommsSettings& settings)
{
    // The flag is down after the first call, so a second one withdraws nothing.
    if (Outstanding)
        services.Comms->CancelRequest(settings, RequestId);
    Outstanding = false;
}

TRecurringPoll::~TRecurringPoll()
{
    Stop();
}

void TRecurringPoll::Start(const TPollingServices& services, const ICommsSettings& settings, std::uint8_t priority,
                           bool isGet, const TMibObjectList& objects, int intervalMs, std::function<void()> complete,
                           std::function<void(const QString& text)> error)
{
    // The fields below hold one request. Without this stop the id of a running one would be
    // overwritten and it could no longer be withdrawn.
    Stop();
    constexpr double kMsPerDay = 86400000.0;
    // The interval is passed in days: 43200000 ms divided by 86400000 gives 0.5. Passing this
    // object as the queuer brings the one-off requests to QueueRequest and CancelRequest below.
    auto request = std::make_unique<TRecurringDataRequest>(priority, settings, isGet, txmNone, objects,
                                                           intervalMs / kMsPerDay, static_cast<IRequestQueuer&>(*this),
                                                           services.Comms->RequestTimers());
    // A handler that stops the poll frees the request whose event runs: the handler is held by a
    // copy of its own for the call.
    auto onComplete = std::make_shared<std::function<void()>>(std::move(complete));
    auto onError = std::make_shared<std::function<void(const QString&)>>(std::move(error));
    request->OnComplete = [onComplete] {
        const auto keep = onComplete;
        if (*keep)
            (*keep)();
    };
    request->OnError = [onError](const QString& text) {
        const auto keep = onError;
        if (*keep)
            (*keep)(text);
    };
    // Set before the request is queued: a one-off that it queues at once comes back through this
    // object, which drops requests while FComms is null. The settings are kept by address, so they
    // must outlive the poll.
    FComms = services.Comms;
    FSettings = &settings;
    FRequestId = request->RequestId();
    FComms->QueueRequest(settings, std::move(request));
}

void TRecurringPoll::Stop()
{
    // Nothing is running, so the destructor and Start can call this without asking first.
    if (!FComms)
        return;
    // Freeing the request withdraws its outstanding one-off through CancelRequest below.
    FComms->CancelRequest(*FSettings, FRequestId);
    // Cleared after the cancel and not before, because CancelRequest does nothing once FComms is
    // null.
    FComms = nullptr;
    FSettings = nullptr;
}

void TRecurringPoll::QueueRequest(std::unique_ptr<TRequest> request)
{
    // When the poll is stopped, the request is not passed on and is freed on return.
    if (FComms)
        FComms->QueueRequest(*FSettings, std::move(request));
}

void TRecurringPoll::CancelRequest(std::uint32_t requestId)
{
    if (FComms)
        FComms->CancelRequest(*FSettings, requestId);
}

int RegistrationRetryIntervalMs()
{
    // The setting is in seconds: 30 gives 30000.
    return GetAppConfig().GetRegistrationRetryInterval() * kMsPerSecond;
}

void ReportCommsFailure(TRps& rps, int code, const QString& text)
{
    if (code == kCodeDatabaseInUseElsewhere || code == kCodeDatabaseInUseAtPanel)
        return;
    // With the setting off, a refused connection raises the alarm like other failures.
    if (code == kCodeConnectionRefused && GetAppConfig().GetIgnoreWinsockConnectionRefused())
        return;
    rps.CommsFailed(text);
}

QString FormatConnectionError(TRps& rps, int code, const QString& text)
{
    if (code != kCodeConnectionRefused)
        return text;
    // The time since the settings changed is in days and is compared with the age of the alarm
    // data. Settings changed 3 days ago with data 1 day old give the busy text, since the data
    // came in under these settings. Changed half a day ago, with the same data, they give the
    // second text, as nothing has been read with them yet.
    const double daysSinceSet = QDateTimeToDateTime(QDateTime::currentDateTime()) - rps.PropertiesChangedTime;
    // Polled since the settings were last changed: they work, so the port is only busy.
    if (rps.Registered && daysSinceSet > rps.GetAlarmDataAge())
        return TranslateText(QStringLiteral("Port busy. Retry may succeed when the port becomes available."));
    return TranslateText(
        QStringLiteral("Port unavailable. The port may be in use by another user, or configured incorrectly."));
}

}  // namespace ovd
