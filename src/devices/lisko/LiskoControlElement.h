#pragma once
// The base of the Lisko's control processes (equalise in its three forms, low-volts disconnect,
// temperature compensation and the others). The controller runs them itself; each element here
// polls its enable item at every data poll and its settings only when needed (the first poll after
// binding, and again when the enable item changed or a full poll was asked for, which keeps the
// second configuration list small), condenses its objects into a control state, logs that
// state's changes as control-function events and starts or stops the process by a write.

#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingComms.h"
#include "devices/lisko/LiskoElement.h"
#include "mib/MibObjectList.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace ovd {

class TFreeRangingEditableMibObject;

class TLiskoControlElement : public TLiskoElement {
public:
    // What an enable item holds while the process is enabled.
    static constexpr int kEnabledValue = 255;
    // The control states.
    static constexpr std::uint8_t csNone = 0;
    static constexpr std::uint8_t csDisabled = 1;
    static constexpr std::uint8_t csActive = 3;
    static constexpr std::uint8_t csEnabled = 4;
    static constexpr std::uint8_t csStarting = 5;
    static constexpr std::uint8_t csStopping = 6;

    using TLiskoElement::TLiskoElement;

    // The enable object's polled value is 255.
    virtual bool IsEnabled() const;
    virtual bool IsActive() const = 0;
    // The enable object in configuration list 1.
    virtual void RegisterEnableObject();
    virtual void UnregisterEnableObject();
    // The settings in configuration list 2, each way once.
    virtual void UnregisterConditionalObjects();
    virtual void RegisterConditionalObjects();
    // The name in the event log.
    virtual QString GetProcessName() const = 0;
    // While a command is pending: starting, stopping (else none); then disabled, active or enabled.
    virtual std::uint8_t GetControlState() const;
    // When the state changed since the last logged one, or when forced; starting and stopping
    // are never logged.
    virtual void LogStateChange(bool force);
    // The bookkeeping of a start or stop whose command the subclass queued.
    virtual void Start();
    virtual void Stop();
    virtual void CommandSucceeded();
    virtual void CommandFailed();

    // Subclasses create their objects first, then call these.
    void MibSpecAvailable() override;
    void ConfigAvailable() override;
    void Config1Changed() override;
    void ConditionalConfigChanged() override;
    void RealTime2Changed() override { LogStateChange(false); }
    void RpsRegistered() override;
    void PollingDisabled() override;
    // Subclasses free their own objects after it.
    void DestroyMibObjects() override;

    bool IsCommandPending() const { return CommandPending; }
    bool IsStarting() const { return Starting; }
    bool IsStopping() const { return Stopping; }

    bool Destroying = false;
    bool CommandPending = false;
    TCommandHandle CommandHandle = 0;
    // The settings read only when needed; owned by the subclass's fields.
    TMibObjectList ConditionalObjects;
    std::uint8_t LoggedState = csNone;
    bool LastEnabled = false;
    bool Starting = false;
    bool Stopping = false;
    TEditableMibObject* EnableObject = nullptr;

protected:
    // Queued in the control session, its ends reaching CommandSucceeded and CommandFailed.
    void QueueCommand(std::unique_ptr<TOvdCommand> command);
    static void SetRange(TFreeRangingEditableMibObject* obj, double minimum, double maximum);
    // The integer value of a polled object, or -1 while it holds none.
    static int PolledValue(const TMibObject* obj);

private:
    void CommandEnded();

    TLifeToken FLife;
};

}  // namespace ovd
