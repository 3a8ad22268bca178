#pragma once
// The base of the Belko's control processes. The device runs them itself; each one here condenses
// its polled objects into a three-valued state (disabled, active, enabled and idle), logs that
// state's changes as control-function events, and polls its real-time objects only while the
// process needs them.

#include "devices/framework/OvdCommand.h"
#include "devices/mini/MiniControlElement.h"

#include <QList>
#include <cstdint>
#include <functional>

namespace ovd {

class TBelkoParts;
class TMibObjectList;

class TBelkoControlElement : public TMiniControlElement {
public:
    // What the device reports of a process that runs.
    static constexpr int kRunningValue = 30;

    explicit TBelkoControlElement(TBelkoParts& rps);

    // 1 disabled, 3 active, 4 enabled and idle; never 0.
    virtual std::uint8_t GetControlState() const;
    // Logs the state when it changed since the last logged one, or when forced.
    virtual void LogControlState(bool force);
    // The enable object's polled value is 20.
    virtual bool IsEnabled() const;
    // Enabled and running.
    virtual bool IsActive() const = 0;
    virtual void GetControlName(QString& name) const = 0;

    // Logged at registration only when so configured; otherwise the state is only remembered.
    void RpsRegistered() override;
    void PollComplete() override { LogControlState(false); }
    void DestroyMibObjects() override;

    TBelkoParts& Belko;
    std::uint8_t LoggedState = 0;
    TMibObject* EnableObject = nullptr;

protected:
    // A command needs its state object's value to see it change.
    static bool CanCommand(const TMibObject* control, const TMibObject* state);
    // A command object that is never polled holds the value its interface gives it, if any.
    static void TakeInterfaceDefault(TMibObject& obj);
    // Queues one set-and-wait command of the control-connect session: writes a copy of control,
    // re-reads state until it changes, then reads the follow-ups (none when null).
    TCommandHandle QueueProcessCommand(const TMibObject& control, TMibObject& state, const QList<TMibObject*>& followUps,
                                       std::function<void()> succeeded, std::function<void()> failed);

    // The fields of the editable and configuration objects, released with the element's objects:
    // the same fields on every device, so they are named when asked rather than kept.
    virtual QList<TMibObject**> ConfigObjects() { return {}; }
};

// A process whose enable object alone says everything, and which never logs.
class TBelkoSilentControlElement : public TBelkoControlElement {
public:
    using TBelkoControlElement::TBelkoControlElement;
    void LogControlState(bool force) override { (void)force; }
};

// A process with a state object polled in real-time group 1: once after the first configuration
// read, then while the process is enabled. The device reports 30 while the process runs.
class TBelkoPolledStateElement : public TBelkoControlElement {
public:
    using TBelkoControlElement::TBelkoControlElement;
    void Config2Available() override;
    void RpsRegistered() override;
    void Config2Changed() override { UpdatePolling(); }
    void RealTime1Changed() override;
    void DestroyMibObjects() override;
    bool IsActive() const override { return IsEnabled() && StateValue() == kRunningValue; }

    int StateValue() const { return ValueOf(StateObject); }

    TMibObject* StateObject = nullptr;
    bool StateRegistered = false;

protected:
    // Polls the state object, or no longer; a process may poll more objects with it.
    virtual void SetPolling(bool polled);
    void UpdatePolling() { SetPolling(IsEnabled()); }
    // At a real-time group 1 read: only dropped when disabled, unless the process looks again.
    bool ReevaluateAtRealTime1 = false;
};

// A process that the device starts and the operator may stop: its start time, and a stop control
// written with the value the interface gives it (the control is never polled).
class TBelkoStoppableProcess : public TBelkoPolledStateElement {
public:
    explicit TBelkoStoppableProcess(TBelkoParts& rps) : TBelkoPolledStateElement(rps) { ReevaluateAtRealTime1 = true; }
    void DestroyMibObjects() override;

    TMibObject* StartTime = nullptr;
    TMibObject* StopObject = nullptr;
    bool StartTimeRegistered = false;
    TCommandHandle CommandHandle = 0;
    bool StopSent = false;

protected:
    // The poll list the start time is polled in.
    std::uint8_t StartTimeList = 0;
    // StopSent until the command ends; succeeded runs first on success.
    void QueueStop(const QList<TMibObject*>& followUps, std::function<void()> succeeded);
};

}  // namespace ovd
