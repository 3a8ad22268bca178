#pragma once
// Opens the sessions in which a device's configuration and real-time data are read: one data poll
// interval after the data was last read, at once when asked or when queued background commands
// need a session, and again after the retry interval when a connection failed. It also takes over
// connections that the device itself made (dial-in and call-back).

#include "comms/base/StateMachine.h"
#include "polling/OvdMetaState.h"
#include "devices/framework/PollingComms.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace ovd {

class TCommsSettings;
class TOvdDataConnector;
class TRps;

// Every event is ignored unless a state handles it.
class TOvdDataConnectorState {
public:
    explicit TOvdDataConnectorState(TOvdDataConnector& connector) : Connector(connector) {}
    virtual ~TOvdDataConnectorState() = default;
    virtual const char* Name() const = 0;

    virtual void Initiate() {}
    virtual void Enable() {}
    virtual void ConnectNow(std::uint8_t priority, TOvdMetaState pollType) { (void)priority, (void)pollType; }
    virtual void UseIncomingConnection(TCommsSettings& settings) { (void)settings; }
    virtual void SessionFailed(std::uint8_t priority, TOvdMetaState pollType) { (void)priority, (void)pollType; }
    virtual void SessionClosed() {}
    virtual void Disable() {}

protected:
    TOvdDataConnector& Connector;
};

// When the next data poll falls due, in milliseconds (0: no timer): one interval after the data
// was last read, never sooner than 10 ms, never later than one interval from now. The interval in
// seconds, the age of the real-time data in days (negative when never read).
int DataPollTimerMs(int intervalSeconds, bool registered, double ageDays);
// The data is at least one interval old (or was never read), or the device was never registered.
bool IsDataPollDue(int intervalSeconds, bool registered, double ageDays);

class TOvdDataConnector {
public:
    using TSessionOpenedEvent = std::function<void(std::uint32_t handle, TCommsSettings& settings,
                                                   std::uint8_t priority, TOvdMetaState pollType)>;
    using TTextEvent = std::function<void(const QString& text)>;
    using TStatusEvent = std::function<void(TConnectorStatus state, const QString& text)>;

    // Disabled; the disabled state's entry does not run.
    TOvdDataConnector(TRps& rps, std::uint8_t basePriority, TPollingServices services = DefaultPollingServices());
    ~TOvdDataConnector();
    TOvdDataConnector(const TOvdDataConnector&) = delete;
    TOvdDataConnector& operator=(const TOvdDataConnector&) = delete;

    void SetRps(TRps& rps);
    void Enable();
    void ConnectNow(std::uint8_t priority, TOvdMetaState pollType);
    // The device made a connection; the next session uses it.
    void UseIncomingConnection(TCommsSettings& settings);
    void SessionFailed(std::uint8_t priority, TOvdMetaState pollType);
    // A session has read real-time group 2: the timer restarts.
    void SessionClosed();
    void Disable();

    const char* StateName() const { return FStates.Current().Name(); }

    // For the states.
    template <class TNext>
    void ChangeState()
    {
        FStates.Dispatch([this](TOvdDataConnectorState&) { FStates.ChangeTo<TNext>(*this).Initiate(); });
    }
    template <class F>
    void Dispatch(F&& event)
    {
        FStates.Dispatch(std::forward<F>(event));
    }
    bool IsCurrent(const TOvdDataConnectorState& state) const { return &FStates.Current() == &state; }
    void SetStatus(TConnectorStatus state, const QString& text = {});
    std::weak_ptr<int> Life() const { return FLife.Watch(); }
    int DataPollInterval() const;

    TRps* Rps;
    std::uint8_t Priority;
    // The device's own settings, or those of a connection it made.
    TCommsSettings* CurrentSettings;
    const std::uint8_t BasePriority;
    TCommsSettings* OwnSettings;
    TOvdMetaState PollType = msIdle;
    // The next session uses a connection that the device made.
    bool Incoming = false;
    const TPollingServices Services;
    TSessionOpenedEvent OnSessionOpened;
    TTextEvent OnSessionClosed;
    TStatusEvent OnStatus;
    // The remembered incoming connection is no longer used.
    std::function<void()> OnIncomingClosed;

private:
    TStateMachine<TOvdDataConnectorState> FStates;
    TLifeToken FLife;
};

}  // namespace ovd
