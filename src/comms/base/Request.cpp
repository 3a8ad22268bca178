/*
 * Hands out request ids, passes a request's errors and progress to its handlers, and repeats a
 * data request on a period. A recurring request reads and writes nothing itself: each timer round
 * gives the queuer a one-off with the same settings, mode and objects. Until that one-off's end
 * handler clears the outstanding flag, further rounds queue nothing. Settings and queuer are held
 * by reference and must outlive the request.
 */
#include "comms/base/Request.h"

#include "comms/base/ICommsSettings.h"

#include <cmath>
#include <limits>

namespace ovd {
namespace {

// Turns an interval counted in days into milliseconds: 1/1440, one minute, becomes 60000.
constexpr double kMsPerDay = 86400000.0;

std::uint32_t& RequestIdCounter()
{
    static std::uint32_t counter = 1;
    return counter;
}

}  // namespace

std::uint32_t NewRequestId()
{
    std::uint32_t& counter = RequestIdCounter();
    const std::uint32_t id = counter;
    counter = counter == std::numeric_limits<std::uint32_t>::max() ? 1 : counter + 1;
    return id;
}

void ResetRequestIds(std::uint32_t next)
{
    RequestIdCounter() = next == 0 ? 1 : next;
}

TRequest::TRequest(std::uint8_t priority, const ICommsSettings& settings)
    : Priority(priority), FRequestId(NewRequestId()), FSettings(settings)
{
}

void TRequest::DoError(int code, const QString& text) const
{
    if (OnDataError)
        OnDataError(code, text);
    else if (OnError)
        OnError(text);
}

void TRequest::DoProgress(int position, int total) const
{
    if (OnProgress)
        OnProgress(position, total, State);
}

TDataRequest::TDataRequest(std::uint8_t priority, const ICommsSettings& settings, bool isGet,
                           TTransactionMode mode, const TMibObjectList& objects)
    : TRequest(priority, settings), IsGet(isGet), TransactionMode(mode)
{
    FObjects.AddList(objects, true);
}

bool TDataRequest::ServesSession(int rpsId, std::uint32_t) const
{
    return IsPlainRead() && Settings().GetRpsId() == rpsId;
}

TRecurringDataRequest::TRecurringDataRequest(std::uint8_t priority, const ICommsSettings& settings, bool isGet,
                                             TTransactionMode mode, const TMibObjectList& objects,
                                             TDateTime interval, IRequestQueuer& queuer, TCommTimerFactory timers)
    : TDataRequest(priority, settings, isGet, mode, objects),
      FIntervalMs(static_cast<int>(std::lround(interval * kMsPerDay))),
      FQueuer(queuer),
      FTimer(timers())
{
    FTimer->OnTimer = [this] { TimerFired(); };
}

TRecurringDataRequest::~TRecurringDataRequest()
{
    // The one-off's handlers point back to this object, so a one-off still outstanding must be
    // cancelled before the object goes.
    FTimer->Stop();
    if (FOutstanding) {
        FOutstanding = false;
        FQueuer.CancelRequest(FOutstandingId);
    }
}

void TRecurringDataRequest::Start()
{
    QueueOneOff();
    FTimer->Start(FIntervalMs);
}

void TRecurringDataRequest::TimerFired()
{
    // The comms timer fires once; a failed or slow one-off never stops the period.
    FTimer->Start(FIntervalMs);
    QueueOneOff();
}

void TRecurringDataRequest::QueueOneOff()
{
    if (FOutstanding)
        return;
    auto oneOff = std::make_unique<TOneOffDataRequest>(Priority, Settings(), IsGet, TransactionMode, Objects());
    oneOff->OnProgress = OnProgress;
    oneOff->Background = Background;
    // The flag is cleared before the handler runs, so a handler that calls Start can queue the
    // next one-off.
    oneOff->OnComplete = [this] {
        FOutstanding = false;
        if (OnComplete)
            OnComplete();
    };
    oneOff->OnError = [this](const QString& text) {
        FOutstanding = false;
        if (OnError)
            OnError(text);
    };
    // Flag and id are set before the request is handed over: the pointer is empty after the move,
    // and setting the flag later would undo an end event raised during the call.
    FOutstanding = true;
    FOutstandingId = oneOff->RequestId();
    FQueuer.QueueRequest(std::move(oneOff));
}

}  // namespace ovd
