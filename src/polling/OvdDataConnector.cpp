/*
 * Decides when the next data session of a device is opened and requests it from the comm layer, as
 * a state machine. The public methods pass each event to the current state, whose handler updates
 * the connector's shared fields (Priority, PollType, CurrentSettings, Incoming) and, where it
 * changes state, does so as its last step. Entering TDCTimerTicking or TDCDisabled puts those
 * fields back to their resting values, while TDCConnecting and TDCCommsLost work with what they
 * find. Whatever a session needs must therefore be handed over before the connector goes back to
 * ticking.
 */
#include "polling/OvdDataConnector.h"

#include "core/Translations.h"
#include "polling/GuardedState.h"
#include "devices/framework/Rps.h"

#include <algorithm>
#include <cmath>

// State by event (others ignored):
//   Disabled      Enable -> TimerTicking or, data due, Connecting; incoming -> closed at once
//   TimerTicking  ConnectNow, incoming, timer -> Connecting; SessionFailed -> CommsLost;
//                 SessionClosed -> restart; Disable -> Disabled
//   Connecting    raised ConnectNow, incoming -> new request; opened -> TimerTicking; failed ->
//                 CommsLost (incoming: TimerTicking); SessionFailed -> CommsLost; SessionClosed ->
//                 TimerTicking; Disable -> Disabled
//   CommsLost     ConnectNow, incoming, timer -> Connecting; SessionClosed -> TimerTicking;
//                 Disable -> Disabled

namespace ovd {
namespace {

constexpr int kMsPerSecond = 1000;
constexpr double kSecondsPerDay = 86400;
constexpr double kMsPerDay = 86400000;
// The soonest a due data poll is started.
constexpr int kSoonestPollMs = 10;

using TDataGuardedState = TGuardedState<TOvdDataConnectorState, TOvdDataConnector>;

// Derives from the plain state, not the guarded one, as it starts no timer and waits for no
// callback.
class TDCDisabled : public TOvdDataConnectorState {
public:
    using TOvdDataConnectorState::TOvdDataConnectorState;
    const char* Name() const override { return "TDCDisabled"; }
    void Initiate() override;
    void Enable() override;
    void UseIncomingConnection(TCommsSettings& settings) override;
};

class TDCTimerTicking : public TDataGuardedState {
public:
    using TDataGuardedState::TGuardedState;
    const char* Name() const override { return "TDCTimerTicking"; }
    void Initiate() override;
    void ConnectNow(std::uint8_t priority, TOvdMetaState pollType) override;
    void UseIncomingConnection(TCommsSettings& settings) override;
    void SessionFailed(std::uint8_t priority, TOvdMetaState pollType) override;
    void SessionClosed() override { Initiate(); }
    void Disable() override;
};

// Holds one request at a time: each way out of this state first cancels the request or marks it as
// answered.
class TDCConnecting : public TDataGuardedState {
public:
    using TDataGuardedState::TGuardedState;
    const char* Name() const override { return "TDCConnecting"; }
    void Initiate() override;
    void ConnectNow(std::uint8_t priority, TOvdMetaState pollType) override;
    void UseIncomingConnection(TCommsSettings& settings) override;
    void SessionFailed(std::uint8_t priority, TOvdMetaState pollType) override;
    void SessionClosed() override;
    void Disable() override;

private:
    void Progress(TRequestState state);
    void SessionOpened();
    void ConnectFailed(int code, const QString& message);
    void Cancel() { FRequest.Cancel(Connector.Services, *Connector.CurrentSettings); }

    TConnectorRequest FRequest;
};

class TDCCommsLost : public TDataGuardedState {
public:
    using TDataGuardedState::TGuardedState;
    const char* Name() const override { return "TDCCommsLost"; }
    void Initiate() override;
    void ConnectNow(std::uint8_t priority, TOvdMetaState pollType) override;
    void UseIncomingConnection(TCommsSettings& settings) override;
    void SessionClosed() override;
    void Disable() override;
};

// The incoming connection is used by the next session, asked with a device's priority.
void TakeIncoming(TOvdDataConnector& connector, TCommsSettings& settings)
{
    connector.Incoming = true;
    // Set outright, not raised: whatever poll type was asked for earlier gives way to a data poll.
    connector.PollType = msDataPoll;
    // Only the address is kept, so the settings must stay alive until the entry of TDCTimerTicking
    // or TDCDisabled points back to the device's own.
    connector.CurrentSettings = &settings;
    connector.Priority = kPriorityDevice;
}

void TDCDisabled::Initiate()
{
    Connector.Priority = Connector.BasePriority;
    Connector.CurrentSettings = Connector.OwnSettings;
    Connector.PollType = msIdle;
    Connector.Incoming = false;
    Connector.SetStatus(csNone);
}

void TDCDisabled::Enable()
{
    const int interval = Connector.DataPollInterval();
    // The test for 0 is needed because IsDataPollDue would call an interval of 0 due for any age
    // from 0 up, and a device without data polls would connect on every Enable.
    if (interval != 0 && IsDataPollDue(interval, Connector.Rps->Registered, Connector.Rps->GetRealTimeDataAge())) {
        Connector.PollType = msDataPoll;
        Connector.ChangeState<TDCConnecting>();
    } else {
        Connector.ChangeState<TDCTimerTicking>();
    }
}

void TDCDisabled::UseIncomingConnection(TCommsSettings& settings)
{
    // Comms are off, so the connection is not kept for later. The handler below is told as soon as
    // the close is queued, not when it is done.
    Connector.Services.Comms->QueueRequest(settings, std::make_unique<TCloseConnectionRequest>(kPriorityEnabling, settings));
    if (Connector.OnIncomingClosed)
        Connector.OnIncomingClosed();
}

void TDCTimerTicking::Initiate()
{
    // SessionClosed calls this again without leaving the state, so an earlier timer may still be
    // running.
    StopTimer();
    Connector.SetStatus(csNone);
    Connector.Priority = Connector.BasePriority;
    Connector.CurrentSettings = Connector.OwnSettings;
    Connector.PollType = msIdle;
    Connector.Incoming = false;
    const int intervalMs =
        DataPollTimerMs(Connector.DataPollInterval(), Connector.Rps->Registered, Connector.Rps->GetRealTimeDataAge());
    // An interval of 0 gives 0 ms, which stands for no timer; the state then waits for an event.
    StartPollTimer(intervalMs, [this] {
        Connector.PollType = msDataPoll;
        Connector.ChangeState<TDCConnecting>();
    });
}

void TDCTimerTicking::ConnectNow(std::uint8_t priority, TOvdMetaState pollType)
{
    // The larger number wins. Priority rests at BasePriority in this state, so a request below
    // that is lifted to it.
    Connector.Priority = std::max(Connector.Priority, priority);
    Connector.PollType = RaisePollType(Connector.PollType, pollType);
    Connector.ChangeState<TDCConnecting>();
}

void TDCTimerTicking::UseIncomingConnection(TCommsSettings& settings)
{
    TakeIncoming(Connector, settings);
    Connector.ChangeState<TDCConnecting>();
}

void TDCTimerTicking::SessionFailed(std::uint8_t priority, TOvdMetaState pollType)
{
    // Plain assignment, since the values held here are only the resting ones. TDCCommsLost then
    // retries with the priority and poll type of the failed session.
    Connector.Priority = priority;
    Connector.PollType = pollType;
    Connector.ChangeState<TDCCommsLost>();
}

void TDCTimerTicking::Disable()
{
    StopTimer();
    Connector.ChangeState<TDCDisabled>();
}

void TDCConnecting::Initiate()
{
    // A raised request shows that it waits at once; a background one waits unseen for its turn
    // among the background requests, and the comm layer says when it is admitted.
    const bool background = Connector.BasePriority >= Connector.Priority;
    // Equal priorities count as background, so a ConnectNow at BasePriority shows nothing until
    // Progress reports rqsQueued.
    if (!background)
        Connector.SetStatus(csWaiting, TranslateText(QStringLiteral("Waiting for data poll...")));
    // The session closes after this state has been left, so its SessionClosed handler cannot
    // depend on the state being current. It watches the connector's life token instead and reaches
    // the connector only while that exists.
    std::weak_ptr<int> connector = Connector.Life();
    TOvdDataConnector* owner = &Connector;
    FRequest.Queue(Connector.Services, *Connector.Rps, *Connector.CurrentSettings, Connector.Priority, background,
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

void TDCConnecting::ConnectNow(std::uint8_t priority, TOvdMetaState pollType)
{
    // Raised even when the waiting request is kept, because the poll type is not read until the
    // session opens.
    Connector.PollType = RaisePollType(Connector.PollType, pollType);
    // A request is replaced only for a higher priority, and only before connecting was reported.
    // With priority 3 held, asking with 2 or 3 leaves it alone, while 4 cancels it and queues a
    // new one.
    if (Connector.Priority >= priority || FRequest.ConnectingShown)
        return;
    Cancel();
    Connector.Priority = priority;
    Initiate();
}

void TDCConnecting::UseIncomingConnection(TCommsSettings& settings)
{
    // Has to come first: Cancel works with CurrentSettings, which TakeIncoming replaces.
    Cancel();
    TakeIncoming(Connector, settings);
    Initiate();
}

void TDCConnecting::SessionFailed(std::uint8_t priority, TOvdMetaState pollType)
{
    Cancel();
    // The pending request may already carry raised values, so the stronger of each pair is kept
    // for the retry.
    Connector.Priority = std::max(Connector.Priority, priority);
    Connector.PollType = RaisePollType(Connector.PollType, pollType);
    Connector.ChangeState<TDCCommsLost>();
}

void TDCConnecting::SessionClosed()
{
    // Another session has just read the data, so the pending request is dropped and the interval
    // starts again.
    Cancel();
    Connector.ChangeState<TDCTimerTicking>();
}

void TDCConnecting::Disable()
{
    Cancel();
    Connector.ChangeState<TDCDisabled>();
}

void TDCConnecting::Progress(TRequestState state)
{
    if (state == rqsQueued) {
        Connector.SetStatus(csWaiting, TranslateText(QStringLiteral("Waiting for data poll...")));
    } else if (state == rqsConnecting) {
        // From here on ConnectNow leaves the request alone, so a connection being set up is not
        // broken off for a higher priority.
        FRequest.ConnectingShown = true;
        Connector.SetStatus(csConnecting, TranslateText(QStringLiteral("Connecting for data poll...")));
    }
}

void TDCConnecting::SessionOpened()
{
    // Marked before any handler runs, so the answered request no longer counts as pending.
    FRequest.Outstanding = false;
    Connector.SetStatus(csNone);
    // A command poll becomes a full data poll when the data is due anyway.
    const int interval = Connector.DataPollInterval();
    // The comparison is strict: with an interval of 21600 s (0.25 days), an age of 0.3 turns the
    // command poll into a data poll, while exactly 0.25 leaves it as it is. An interval of 0
    // leaves it too, even for an unregistered device.
    if (Connector.PollType == msCommandPoll && interval > 0
        && (!Connector.Rps->Registered || Connector.Rps->GetRealTimeDataAge() > interval / kSecondsPerDay))
        Connector.PollType = msDataPoll;
    // Must precede the change of state, whose entry resets the settings, priority and poll type
    // passed here.
    if (Connector.OnSessionOpened)
        Connector.OnSessionOpened(FRequest.RequestId, *Connector.CurrentSettings, Connector.Priority, Connector.PollType);
    Connector.ChangeState<TDCTimerTicking>();
}

void TDCConnecting::ConnectFailed(int code, const QString& message)
{
    FRequest.Outstanding = false;
    // The error stays on view in TDCCommsLost, which sets no status on entry; the entry of
    // TDCTimerTicking clears it.
    Connector.SetStatus(csError, message);
    // A connection the device made is not retried: the device calls again.
    if (Connector.Incoming) {
        // Called before the entry of TDCTimerTicking clears Incoming and drops the pointer to the
        // incoming settings.
        if (Connector.OnIncomingClosed)
            Connector.OnIncomingClosed();
        Connector.ChangeState<TDCTimerTicking>();
        return;
    }
    ReportCommsFailure(*Connector.Rps, code, message);
    Connector.ChangeState<TDCCommsLost>();
}

void TDCCommsLost::Initiate()
{
    // The retry uses Priority, PollType and CurrentSettings as the failure left them, so one with
    // a priority above BasePriority is again queued as a raised request.
    StartTimer(RegistrationRetryIntervalMs(), [this] {
        StopTimer();
        Connector.ChangeState<TDCConnecting>();
    });
}

void TDCCommsLost::ConnectNow(std::uint8_t priority, TOvdMetaState pollType)
{
    StopTimer();
    // The failed attempt still counts, so asking with a lower priority or poll type does not
    // weaken the next one.
    Connector.Priority = std::max(Connector.Priority, priority);
    Connector.PollType = RaisePollType(Connector.PollType, pollType);
    Connector.ChangeState<TDCConnecting>();
}

void TDCCommsLost::UseIncomingConnection(TCommsSettings& settings)
{
    StopTimer();
    TakeIncoming(Connector, settings);
    Connector.ChangeState<TDCConnecting>();
}

void TDCCommsLost::SessionClosed()
{
    StopTimer();
    Connector.ChangeState<TDCTimerTicking>();
}

void TDCCommsLost::Disable()
{
    StopTimer();
    Connector.ChangeState<TDCDisabled>();
}

}  // namespace

bool IsDataPollDue(int intervalSeconds, bool registered, double ageDays)
{
    // An age equal to the interval is already due: 21600 s is 0.25 days, so an age of 0.25 is due
    // and 0.2 is not.
    return !registered || !(intervalSeconds / kSecondsPerDay > ageDays);
}

int DataPollTimerMs(int intervalSeconds, bool registered, double ageDays)
{
    if (intervalSeconds <= 0)
        return 0;
    // Computed in double, so the product cannot overflow an int. The results below fit an int for
    // intervals up to 2147483 s, just under 25 days.
    const double intervalMs = static_cast<double>(intervalSeconds) * kMsPerSecond;
    // Without registration the age is ignored and a full interval is waited.
    if (!registered)
        return static_cast<int>(intervalMs);
    // (interval - age) in milliseconds, written so that a whole number of milliseconds stays exact;
    // halves round to even (the default rounding mode).
    const double r = std::nearbyint(intervalMs - ageDays * kMsPerDay);
    // With 21600 s and an age of 0.2 days, r is 21600000 - 17280000 = 4320000 ms. An age of 0.3
    // gives -4320000 and so 10 ms; a negative age also takes the 10 ms.
    if (r < kSoonestPollMs || ageDays < 0)
        return kSoonestPollMs;
    return static_cast<int>(std::min(r, intervalMs));
}

TOvdDataConnector::TOvdDataConnector(TRps& rps, std::uint8_t basePriority, TPollingServices services)
    : Rps(&rps),
      Priority(basePriority),
      CurrentSettings(rps.CommsSettings.get()),
      BasePriority(basePriority),
      OwnSettings(rps.CommsSettings.get()),
      Services(std::move(services))
{
    // Initiate is not called here, so the initialisers above have to give the same resting values
    // that it would set.
    FStates.ChangeTo<TDCDisabled>(*this);
}

TOvdDataConnector::~TOvdDataConnector() = default;

void TOvdDataConnector::SetRps(TRps& rps)
{
    // Compared before OwnSettings is overwritten: the settings of an incoming connection stay in
    // use, and only the old device's own are swapped for the new device's.
    if (CurrentSettings == OwnSettings)
        CurrentSettings = rps.CommsSettings.get();
    Rps = &rps;
    OwnSettings = rps.CommsSettings.get();
}

int TOvdDataConnector::DataPollInterval() const
{
    return Rps->PollingRates.GetDataPollInterval();
}

void TOvdDataConnector::Enable()
{
    Dispatch([](TOvdDataConnectorState& s) { s.Enable(); });
}

void TOvdDataConnector::ConnectNow(std::uint8_t priority, TOvdMetaState pollType)
{
    Dispatch([=](TOvdDataConnectorState& s) { s.ConnectNow(priority, pollType); });
}

void TOvdDataConnector::UseIncomingConnection(TCommsSettings& settings)
{
    Dispatch([&settings](TOvdDataConnectorState& s) { s.UseIncomingConnection(settings); });
}

void TOvdDataConnector::SessionFailed(std::uint8_t priority, TOvdMetaState pollType)
{
    Dispatch([=](TOvdDataConnectorState& s) { s.SessionFailed(priority, pollType); });
}

void TOvdDataConnector::SessionClosed()
{
    Dispatch([](TOvdDataConnectorState& s) { s.SessionClosed(); });
}

void TOvdDataConnector::Disable()
{
    // The state being left stops its timer or cancels its request before TDCDisabled resets the
    // fields. When already disabled, the event is ignored.
    Dispatch([](TOvdDataConnectorState& s) { s.Disable(); });
}

void TOvdDataConnector::SetStatus(TConnectorStatus state, const QString& text)
{
    // The handler is optional; without one the status is dropped and the states run just the same.
    if (OnStatus)
        OnStatus(state, text);
}

}  // namespace ovd
