#pragma once
// Opens the sessions in which a device's alarm state is read: every alarm poll interval, at once
// when asked, and again after the retry interval when a connection failed. A small state machine
// (disabled, timer ticking, connecting, comms lost) that its polling coordinator drives.

#include "comms/base/StateMachine.h"
#include "polling/OvdMetaState.h"
#include "devices/framework/PollingComms.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace ovd {

class TCommsSettings;
class TOvdAlarmConnector;
class TRps;

// Every event is ignored unless a state handles it.
class TOvdAlarmConnectorState {
public:
    explicit TOvdAlarmConnectorState(TOvdAlarmConnector& connector) : Connector(connector) {}
    virtual ~TOvdAlarmConnectorState() = default;
    virtual const char* Name() const = 0;

    virtual void Initiate() {}
    virtual void Enable() {}
    virtual void ConnectNow(std::uint8_t priority) { (void)priority; }
    virtual void SessionFailed(std::uint8_t priority) { (void)priority; }
    virtual void SessionClosed() {}
    virtual void Disable() {}

protected:
    TOvdAlarmConnector& Connector;
};

class TOvdAlarmConnector {
public:
    using TSessionOpenedEvent = std::function<void(std::uint32_t handle, TCommsSettings& settings,
                                                   std::uint8_t priority, TOvdMetaState pollType)>;
    using TTextEvent = std::function<void(const QString& text)>;
    using TStatusEvent = std::function<void(TConnectorStatus state, const QString& text)>;

    // Disabled; the disabled state's entry does not run.
    TOvdAlarmConnector(TRps& rps, std::uint8_t basePriority, TPollingServices services = DefaultPollingServices());
    ~TOvdAlarmConnector();
    TOvdAlarmConnector(const TOvdAlarmConnector&) = delete;
    TOvdAlarmConnector& operator=(const TOvdAlarmConnector&) = delete;

    void SetRps(TRps& rps) { Rps = &rps; }
    void Enable();
    void ConnectNow(std::uint8_t priority);
    // The session this connector opened failed after it was open.
    void SessionFailed(std::uint8_t priority);
    // A session has read the alarm state: the timer restarts.
    void SessionClosed();
    void Disable();

    const char* StateName() const { return FStates.Current().Name(); }
    TCommsSettings& Settings() const;

    // For the states.
    template <class TNext>
    void ChangeState()
    {
        FStates.Dispatch([this](TOvdAlarmConnectorState&) { FStates.ChangeTo<TNext>(*this).Initiate(); });
    }
    template <class F>
    void Dispatch(F&& event)
    {
        FStates.Dispatch(std::forward<F>(event));
    }
    bool IsCurrent(const TOvdAlarmConnectorState& state) const { return &FStates.Current() == &state; }
    void SetStatus(TConnectorStatus state, const QString& text = {});
    std::weak_ptr<int> Life() const { return FLife.Watch(); }

    TRps* Rps;
    std::uint8_t Priority;
    const std::uint8_t BasePriority;
    const TPollingServices Services;
    TSessionOpenedEvent OnSessionOpened;
    TTextEvent OnSessionClosed;
    TStatusEvent OnStatus;

private:
    TStateMachine<TOvdAlarmConnectorState> FStates;
    TLifeToken FLife;
};

}  // namespace ovd
