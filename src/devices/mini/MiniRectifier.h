#pragma once
// A rectifier position of a Mini-family device: its presence and fault flags, its output current
// (polled only while the rectifier is present) and the logging of its shutdown and restart.

#include "core/DateTime.h"
#include "devices/framework/OvdCommand.h"
#include "devices/mini/MiniElement.h"

namespace ovd {

struct TMiniRectifierState {
    bool ShutDown = false;
    bool operator==(const TMiniRectifierState&) const = default;
};

// The command the rack layout's menu sent a rectifier and the device has not answered yet: one
// at a time.
enum class TMiniRectifierCommand : std::uint8_t { None, Shutdown, Restart };

class TMiniRectifier : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TMiniRectifier() override { TMiniRectifier::DestroyMibObjects(); }

    void DestroyMibObjects() override;
    void RealTime1Available() override { UpdateOutputCurrentPolling(); }
    void RealTime1Changed() override { UpdateOutputCurrentPolling(); }
    void RealTime2Changed() override;
    void RpsRegistered() override;
    void PollComplete() override;
    // A command waiting for its answer is forgotten.
    void PollingDisabled() override;

    // Queue the command that shuts the rectifier down or restarts it; False (nothing queued) while
    // its shutdown flag has never been read.
    bool Shutdown() { return Queue(TMiniRectifierCommand::Shutdown); }
    bool Restart() { return Queue(TMiniRectifierCommand::Restart); }

    TMiniRectifierState CurrentState;
    TMiniRectifierState LoggedState;
    // A word each: a device has dozens of rectifiers.
    TPackedObjectRef Present;
    TPackedObjectRef Failed;
    // Null on devices that do not report a phase failure.
    TPackedObjectRef PhaseFailed;
    TPackedObjectRef ShutdownObject;
    TPackedObjectRef OutputCurrent;
    bool OutputCurrentPolled = false;
    TMiniRectifierCommand Command = TMiniRectifierCommand::None;
    TCommandHandle CommandHandle = 0;

protected:
    // False while the object has not been read.
    static bool Flag(const TMibObject* obj);
    // The cells of rectifier Number in the value and control tables (the names' middle part, such
    // as "rectt" and "rectct"); presence, faults and shutdown join real-time group 1.
    void BindCells(const QString& valueTable, const QString& controlTable, int number, bool phaseFailed);
    void UpdateOutputCurrentPolling();
    void PollOutputCurrent();
    void StopPollingOutputCurrent();
    // The rectifier's number in the event texts.
    virtual int EventNumber() const = 0;

private:
    void LogShutdownChange(TDateTime time);
    bool Queue(TMiniRectifierCommand command);
    void CommandSucceeded(TMiniRectifierCommand command);
    void CommandFailed();
};

}  // namespace ovd
