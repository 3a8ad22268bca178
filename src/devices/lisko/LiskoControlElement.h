#pragma once
// The base of the Lisko's control processes. The controller runs them itself; the program reads
// each one's enable item at every data poll and its other settings only when needed (after a
// binding, when the enable item changed or a full poll was asked), condenses its state for the
// pages, logs the state's changes as control-function events, and starts or stops it by writing
// one real-time item.

#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingComms.h"
#include "devices/lisko/LiskoElement.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectList.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace ovd {

class TLiskoControlElement : public TLiskoElement {
public:
    // The control states.
    enum : std::uint8_t { csNone = 0, csDisabled = 1, csActive = 3, csEnabled = 4, csStarting = 5, csStopping = 6 };
    static constexpr int kEnabledValue = 255;

    explicit TLiskoControlElement(ILiskoDevice& device);
    ~TLiskoControlElement() override;

    // The enable object's polled value is 255.
    virtual bool IsEnabled() const;
    virtual bool IsActive() const = 0;
    // The enable object in configuration list 1.
    virtual void RegisterEnableObject();
    virtual void UnregisterEnableObject();
    // Every conditional object in configuration list 2; nothing when already so.
    virtual void UnregisterConditionalObjects();
    virtual void RegisterConditionalObjects();
    // The name in the event log.
    virtual QString GetProcessName() const = 0;
    // While a command is pending: starting 5, stopping 6, else 0; otherwise disabled 1, active 3,
    // enabled 4.
    virtual std::uint8_t GetControlState() const;
    // Logs the state when it changed since the last logged one, or when forced; 0, 5 and 6 are
    // never logged.
    virtual void LogStateChange(bool force);
    // The bookkeeping of a start or stop; subclasses queue their command first.
    virtual void Start();
    virtual void Stop();
    // The ends of the start and stop commands.
    virtual void CommandSucceeded();
    virtual void CommandFailed();

    // Registers the enable object, then the conditional objects: the first data poll reads them all.
    void MibSpecAvailable() override;
    void ConfigAvailable() override;
    void Config1Changed() override;
    void ConditionalConfigChanged() override;
    // Logged at registration only when so configured; otherwise the state is only remembered.
    void RpsRegistered() override;
    void RealTime2Changed() override;
    void PollingDisabled() override;
    void DestroyMibObjects() override;

    bool IsStarting() const { return CommandPending && Starting; }
    bool IsStopping() const { return CommandPending && Stopping; }

    bool Destroying = false;
    bool CommandPending = false;
    TCommandHandle CommandHandle = 0;
    // The element's settings read only when needed; the element owns them through its fields.
    TMibObjectList ConditionalObjects;
    std::uint8_t LoggedState = csNone;
    bool LastEnabled = false;
    bool Starting = false;
    bool Stopping = false;
    // Owned by the subclass.
    TEditableMibObject* EnableObject = nullptr;

protected:
    // Queues a start or stop command (session kind 3), its ends to CommandSucceeded and
    // CommandFailed; the handle is kept.
    void QueueCommand(std::unique_ptr<TOvdCommand> command);
    TLifeToken FLife;
};

}  // namespace ovd
