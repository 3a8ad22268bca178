#pragma once
// The per-device state machine that runs every conversation with the device once a session is
// open: first the enabling sequence (connect, check the device's type, interface versions, serial
// number and comms permission, read the alarm state, close), then a polling sequence for every
// session its connectors open. It owns the device's command queue and runs one command at a time;
// its coordinator drives it and hears of its results through seven events.

#include "comms/base/StateMachine.h"
#include "polling/GuardedState.h"
#include "devices/framework/OvdCommand.h"
#include "polling/OvdCommandQueue.h"
#include "polling/OvdMetaState.h"
#include "devices/framework/PollingComms.h"
#include "polling/Trace.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ovd {

class TCommsSettings;
class TMibObjectList;
class TOvdPollingMachine;
class TPollingManager;
class TRps;

// Every event is ignored unless a state handles it.
class TOvdPollingState {
public:
    explicit TOvdPollingState(TOvdPollingMachine& machine) : Machine(machine) {}
    virtual ~TOvdPollingState() = default;
    TOvdPollingState(const TOvdPollingState&) = delete;
    TOvdPollingState& operator=(const TOvdPollingState&) = delete;
    virtual const char* Name() const = 0;

    virtual void Initiate() {}
    virtual void EnableComms(TCommsSettings& settings) { (void)settings; }
    virtual void DisableComms() {}
    virtual void AlarmSessionConnected(std::uint32_t handle, TCommsSettings& settings) { (void)handle, (void)settings; }
    virtual void DataSessionConnected(std::uint32_t handle, TCommsSettings& settings, TOvdMetaState pollType)
    {
        (void)handle, (void)settings, (void)pollType;
    }
    // A database command opened a new session.
    virtual void SessionHandleChanged(std::uint32_t handle) { (void)handle; }
    virtual void CommandQueued() {}
    // Only for the active command.
    virtual void CancelCommand(TCommandHandle handle) { (void)handle; }
    virtual void CommandFinished(TCommandHandle handle) { (void)handle; }
    // The state's own request completed.
    virtual void ResponseOK() {}
    virtual void Progress(TRequestState state) { (void)state; }
    virtual void SessionError(const QString& text) { (void)text; }
    virtual void DataError(int code, const QString& text) { (void)code, (void)text; }

protected:
    TOvdPollingMachine& Machine;
};

// A state that waits for one request of its own: its completion reaches ResponseOK, its data error
// the machine's DataError, and the end of the session it opens or closes the machine's
// SessionError.
class TOvdRequestingState : public TGuardedState<TOvdPollingState, TOvdPollingMachine> {
public:
    using TGuardedState::TGuardedState;

protected:
    // A read of the list in the machine's session.
    void ReadList(const TMibObjectList& list);
    // A write of the list's values in the machine's session.
    void WriteList(const TMibObjectList& list);
    // Opens a session on the machine's settings (its id becomes the session handle).
    void OpenSession(std::uint8_t priority);
    // Ends the machine's session.
    void CloseSession(std::uint8_t priority, TLockAction lockAction);
    // Withdraws the request when it is still outstanding.
    void CancelRequest();
    // Runs a polling-manager operation: a refusal of the device becomes the machine's data error
    // with code 0; false then.
    bool CallManager(const std::function<void(TPollingManager&)>& operation);

    std::uint32_t RequestId = 0;
    bool Outstanding = false;

private:
    void QueueData(const TMibObjectList& list, bool isGet);
    void Wire(TRequest& request);
    void WireSessionEnd(TSessionCommandRequest& request, std::uint32_t session);
};

class TOvdPollingMachine {
public:
    using TSessionEvent = std::function<void(std::uint32_t handle, TCommsSettings* settings)>;

    // Disabled; the disabled state's entry does not run.
    explicit TOvdPollingMachine(TRps& rps, TPollingServices services = DefaultPollingServices());
    ~TOvdPollingMachine();
    TOvdPollingMachine(const TOvdPollingMachine&) = delete;
    TOvdPollingMachine& operator=(const TOvdPollingMachine&) = delete;

    void SetRps(TRps& rps) { Rps = &rps; }
    void EnableComms(TCommsSettings& settings);
    void DisableComms();
    void AlarmSessionConnected(std::uint32_t handle, TCommsSettings& settings);
    void DataSessionConnected(std::uint32_t handle, TCommsSettings& settings, TOvdMetaState pollType);
    void SessionHandleChanged(std::uint32_t handle);
    // Queues the command and answers its handle; the command may have run and gone on return.
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command);
    // False when the handle is neither running nor queued.
    bool CancelCommand(TCommandHandle handle);
    // The text is turned into the user's words for a failed connection first.
    void DataError(int code, const QString& text);
    void SessionError(const QString& text);
    // Installed as OnFinished of every command the machine runs.
    void CommandFinished(TCommandHandle handle);

    // Makes a new state current, runs its entry, then frees the old state (after the event that
    // caused the change has returned). A state calls it as the last thing it does.
    template <class TNext, class... Args>
    void ChangeState(Args&&... args)
    {
        FStates.Dispatch([&](TOvdPollingState& old) {
            const char* oldName = old.Name();
            TOvdPollingState& next = FStates.ChangeTo<TNext>(*this, std::forward<Args>(args)...);
            TraceChange(oldName, next.Name());
            next.Initiate();
        });
    }
    template <class F>
    void Dispatch(F&& event)
    {
        FStates.Dispatch(std::forward<F>(event));
    }
    bool IsCurrent(const TOvdPollingState& state) const { return &FStates.Current() == &state; }
    const char* StateName() const { return FStates.Current().Name(); }
    std::weak_ptr<int> Life() const { return FLife.Watch(); }
    TPollingManager& Manager() const;
    // A diagnostic line naming the device.
    void TraceLine(const QString& line) const;

    TRps* Rps;
    TTrace Trace{QStringLiteral("PollingMachine")};
    TOvdMetaState MetaState = msDisabled;
    // Not owned: the device's settings, or those of a connection the device made.
    TCommsSettings* SessionSettings = nullptr;
    TCommsSettings* PendingSettings = nullptr;
    std::uint32_t SessionHandle = 0;
    bool DataErrorFlag = false;
    bool SessionErrorFlag = false;
    QString LastErrorText;
    int LastErrorCode = 0;
    std::unique_ptr<TOvdCommand> FActiveCommand;
    TOvdCommandQueue Queue;
    std::vector<TCommandHandle> HoldList;
    // Commands that arrived after the session began to close: they wait for the next session.
    std::vector<TCommandHandle> QueuedWhileClosing;
    int BackgroundCount = 0;
    bool RepeatAlarmPoll = false;
    // The open session has begun to read the alarm state.
    bool AlarmStateRead = false;
    // Every read of the alarm state begun, in any session: a poll whose read began after a moment
    // is known by it.
    std::uint64_t AlarmStateReads = 0;
    const TPollingServices Services;

    std::function<void()> OnEnabled;
    std::function<void()> OnIdle;
    std::function<void()> OnAlarmPollFinished;
    std::function<void()> OnDataPollFinished;
    TSessionEvent OnSessionClosed;
    TSessionEvent OnSessionFailed;
    std::function<void()> OnCloseConnection;

private:
    void TraceChange(const char* oldName, const char* newName) const;

    TStateMachine<TOvdPollingState> FStates;
    TLifeToken FLife;
};

// A read (or write) inside a session: disabling withdraws it and closes the session, a data error
// or a refusal of the device closes it, a session error goes straight to its end. TClose and
// TClosed are the sequence's closing states.
template <class TClose, class TClosed>
class TOvdReadingState : public TOvdRequestingState {
public:
    using TOvdRequestingState::TOvdRequestingState;
    void DisableComms() override
    {
        CancelRequest();
        Machine.MetaState = msStopping;
        Machine.ChangeState<TClose>();
    }
    void DataError(int code, const QString& text) override
    {
        (void)code, (void)text;
        Outstanding = false;
        Machine.ChangeState<TClose>();
    }
    void SessionError(const QString& text) override
    {
        (void)text;
        Outstanding = false;
        Machine.ChangeState<TClosed>();
    }

protected:
    // Runs the manager's operations on the read values, then goes on unless they refused the
    // device.
    template <class TNext>
    void Polled(const std::function<void(TPollingManager&)>& operations)
    {
        if (CallManager(operations))
            Machine.ChangeState<TNext>();
    }
};

// Ends the session; disabling lets the close finish, enabling meanwhile is remembered.
template <class TClosed>
class TOvdClosingState : public TOvdRequestingState {
public:
    using TOvdRequestingState::TOvdRequestingState;
    void Initiate() override { CloseSession(kPriorityUser, claEndWithoutUpdate); }
    void ResponseOK() override { Machine.ChangeState<TClosed>(); }
    void DisableComms() override { Machine.MetaState = msStopping; }
    void EnableComms(TCommsSettings& settings) override
    {
        Machine.PendingSettings = &settings;
        Machine.MetaState = msReenabling;
    }
};

}  // namespace ovd
