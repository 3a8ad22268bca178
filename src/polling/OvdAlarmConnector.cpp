/*
 * Runs the cycle of alarm poll sessions: wait out the interval, request a session, hand it to
 * OnSessionOpened and wait again, with a separate wait before a retry after a failure. The public
 * events are dispatched to the current state object, which moves on through ChangeState; that
 * replaces the state and runs the new one's Initiate. Priority is kept in the connector rather
 * than in a state, so it lasts through Connecting and CommsLost until TimerTicking or Disabled
 * puts it back to BasePriority.
 */
#include "polling/OvdAlarmConnector.h"

#include "core/Translations.h"
#include "polling/GuardedState.h"
#include "devices/framework/Rps.h"

// State by event (others ignored):
//   Disabled      Enable -> TimerTicking
//   TimerTicking  ConnectNow -> Connecting; SessionFailed -> CommsLost; SessionClosed -> restart;
//                 timer -> Connecting; Disable -> Disabled
//   Connecting    raised ConnectNow -> new request; opened -> TimerTicking; failed, SessionFailed
//                 -> CommsLost; SessionClosed -> TimerTicking; Disable -> Disabled
//   CommsLost     ConnectNow, timer -> Connecting; SessionClosed -> TimerTicking; Disable -> Disabled

namespace ovd {
namespace {

constexpr int kMsPerSecond = 1000;

using TAlarmGuardedState = TGuardedState<TOvdAlarmConnectorState, TOvdAlarmConnector>;

// Has neither a request nor a timer, so it derives from the plain state and not from the guarded
// one.
class TACDisabled : public TOvdAlarmConnectorState {
public:
    using TOvdAlarmConnectorState::TOvdAlarmConnectorState;
    const char* Name() const override { return "TACDisabled"; }
    void Initiate() override;
    void Enable() override;
};

class TACTimerTicking : public TAlarmGuardedState {
public:
    using TAlarmGuardedState::TGuardedState;
    const char* Name() const override { return "TACTimerTicking"; }
    void Initiate() override;
    void ConnectNow(std::uint8_t priority) override;
    void SessionFailed(std::uint8_t priority) override;
    void SessionClosed() override { Initiate(); }
    void Disable() override;
};

// The request belongs to this state object, so each event that leaves the state settles it first:
// by Cancel when the request is still open, or by clearing Outstanding when it has been answered.
class TACConnecting : public TAlarmGuardedState {
public:
    using TAlarmGuardedState::TGuardedState;
    const char* Name() const override { return "TACConnecting"; }
    void Initiate() override;
    void ConnectNow(std::uint8_t priority) override;
    void SessionFailed(std::uint8_t priority) override;
    void SessionClosed() override;
    void Disable() override;

private:
    void Progress(TRequestState state);
    void SessionOpened();
    void ConnectFailed(int code, const QString& message);
    void Cancel() { FRequest.Cancel(Connector.Services, Connector.Settings()); }

    TConnectorRequest FRequest;
};

// Waits for the retry interval after a failure. It sets no status on entry, so an error shown by
// TACConnecting::ConnectFailed stays visible until another state replaces it.
class TACCommsLost : public TAlarmGuardedState {
public:
    using TAlarmGuardedState::TGuardedState;
    const char* Name() const override { return "TACCommsLost"; }
    void Initiate() override;
    void ConnectNow(std::uint8_t priority) override;
    void SessionClosed() override;
    void Disable() override;
};

void TACDisabled::Initiate()
{
    Connector.Priority = Connector.BasePriority;
    Connector.SetStatus(csNone);
}

void TACDisabled::Enable()
{
    Connector.ChangeState<TACTimerTicking>();
}

// Also called by SessionClosed to start the interval over, so an alarm state read just now puts
// the next poll off by a whole interval. An interval of 30 seconds becomes 30000 ms; the 0 of a
// dial-up line leaves the timer stopped, and the state then waits for an event.
void TACTimerTicking::Initiate()
{
    // A dial-up line is called only when someone asks: never on a timer.
    const int intervalMs =
        Connector.Settings().IsDialUp() ? 0 : Connector.Rps->PollingRates.GetAlarmPollInterval() * kMsPerSecond;
    StopTimer();
    Connector.SetStatus(csNone);
    Connector.Priority = Connector.BasePriority;
    StartPollTimer(intervalMs, [this] { Connector.ChangeState<TACConnecting>(); });
}

void TACTimerTicking::ConnectNow(std::uint8_t priority)
{
    Connector.Priority = priority;
    Connector.ChangeState<TACConnecting>();
}

// Keeps the failed session's priority, which the retry from CommsLost will use.
void TACTimerTicking::SessionFailed(std::uint8_t priority)
{
    Connector.Priority = priority;
    Connector.ChangeState<TACCommsLost>();
}

void TACTimerTicking::Disable()
{
    StopTimer();
    Connector.ChangeState<TACDisabled>();
}

// Queues the request at the connector's current Priority. ConnectNow calls this again without a
// change of state, after cancelling the request before it.
void TACConnecting::Initiate()
{
    Connector.SetStatus(csWaiting, TranslateText(QStringLiteral("Waiting for alarm poll...")));
    std::weak_ptr<int> connector = Connector.Life();
    TOvdAlarmConnector* owner = &Connector;
    FRequest.Queue(Connector.Services, *Connector.Rps, Connector.Settings(), Connector.Priority, false,
                   {.Opened = Guarded([this] { SessionOpened(); }),
                    .Progress = Guarded([this](TRequestState state) { Progress(state); }),
                    .Failed = Guarded([this](int code, const QString& text) {
                        ConnectFailed(code, FormatConnectionError(*Connector.Rps, code, text));
                    }),
                    .SessionClosed = [connector, owner](const QString& text) {
                        if (!connector.expired() && owner->OnSessionClosed)
                            owner->OnSessionClosed(text);
                    }});
}

void TACConnecting::ConnectNow(std::uint8_t priority)
{
    // Only a higher priority is worth queueing again, and only before connecting has begun. With
    // Priority 2, a call with 2 changes nothing, while a call with 3 cancels the request and
    // queues a new one at 3.
    if (FRequest.ConnectingShown || Connector.Priority >= priority)
        return;
    Cancel();
    Connector.Priority = priority;
    Initiate();
}

// The request still waiting here is dropped, so that the next attempt comes from the CommsLost
// timer or a ConnectNow.
void TACConnecting::SessionFailed(std::uint8_t priority)
{
    Cancel();
    Connector.Priority = priority;
    Connector.ChangeState<TACCommsLost>();
}

// The alarm state has been read by a session, so the request is no longer needed and the interval
// starts afresh.
void TACConnecting::SessionClosed()
{
    Cancel();
    Connector.ChangeState<TACTimerTicking>();
}

void TACConnecting::Disable()
{
    Cancel();
    Connector.ChangeState<TACDisabled>();
}

void TACConnecting::Progress(TRequestState state)
{
    // Acts once per request, on the first report of rqsConnecting. The flag also makes ConnectNow
    // leave the request alone from then on.
    if (FRequest.ConnectingShown || state != rqsConnecting)
        return;
    FRequest.ConnectingShown = true;
    Connector.SetStatus(csConnecting, TranslateText(QStringLiteral("Connecting for alarm poll...")));
}

void TACConnecting::SessionOpened()
{
    FRequest.Outstanding = false;
    Connector.SetStatus(csNone);
    // Called before the change of state, because entering TimerTicking resets Priority to
    // BasePriority and the handler must get the priority the session was requested with.
    if (Connector.OnSessionOpened)
        Connector.OnSessionOpened(FRequest.RequestId, Connector.Settings(), Connector.Priority, msAlarmPoll);
    Connector.ChangeState<TACTimerTicking>();
}

void TACConnecting::ConnectFailed(int code, const QString& message)
{
    FRequest.Outstanding = false;
    Connector.SetStatus(csError, message);
    ReportCommsFailure(*Connector.Rps, code, message);
    Connector.ChangeState<TACCommsLost>();
}

void TACCommsLost::Initiate()
{
    StartTimer(RegistrationRetryIntervalMs(), [this] {
        StopTimer();
        Connector.ChangeState<TACConnecting>();
    });
}

void TACCommsLost::ConnectNow(std::uint8_t priority)
{
    StopTimer();
    // Unlike in TimerTicking, a lower priority does not replace the one kept from the failure:
    // with 3 kept, a call with 1 connects at 3.
    Connector.Priority = std::max(Connector.Priority, priority);
    Connector.ChangeState<TACConnecting>();
}

void TACCommsLost::SessionClosed()
{
    StopTimer();
    Connector.ChangeState<TACTimerTicking>();
}

void TACCommsLost::Disable()
{
    StopTimer();
    Connector.ChangeState<TACDisabled>();
}

}  // namespace

TOvdAlarmConnector::TOvdAlarmConnector(TRps& rps, std::uint8_t basePriority, TPollingServices services)
    : Rps(&rps), Priority(basePriority), BasePriority(basePriority), Services(std::move(services))
{
    // Priority is already set by the initializer list, and OnStatus has no handler yet, so leaving
    // out Initiate loses nothing.
    FStates.ChangeTo<TACDisabled>(*this);
}

TOvdAlarmConnector::~TOvdAlarmConnector() = default;

// Looked up through Rps at each call, so after SetRps the states work with the new device's
// settings.
TCommsSettings& TOvdAlarmConnector::Settings() const
{
    return *Rps->CommsSettings;
}

void TOvdAlarmConnector::Enable()
{
    Dispatch([](TOvdAlarmConnectorState& s) { s.Enable(); });
}

void TOvdAlarmConnector::ConnectNow(std::uint8_t priority)
{
    Dispatch([priority](TOvdAlarmConnectorState& s) { s.ConnectNow(priority); });
}

void TOvdAlarmConnector::SessionFailed(std::uint8_t priority)
{
    Dispatch([priority](TOvdAlarmConnectorState& s) { s.SessionFailed(priority); });
}

void TOvdAlarmConnector::SessionClosed()
{
    Dispatch([](TOvdAlarmConnectorState& s) { s.SessionClosed(); });
}

void TOvdAlarmConnector::Disable()
{
    Dispatch([](TOvdAlarmConnectorState& s) { s.Disable(); });
}

void TOvdAlarmConnector::SetStatus(TConnectorStatus state, const QString& text)
{
    if (OnStatus)
        OnStatus(state, text);
}

}  // namespace ovd
