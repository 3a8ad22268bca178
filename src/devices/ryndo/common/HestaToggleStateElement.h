#pragma once
// An action of a Hesta or Kemba control, battery, rectifier or alarm element (start equalise, clear
// a failed battery test): it owns the action's parameters and queues, on request, the command that
// writes the toggle object inside a log-on and waits for the state object to show the device acted.

#include "devices/ryndo/common/HestaToggleStateCommand.h"
#include "devices/ryndo/common/ToggleElement.h"
#include "polling/Trace.h"

#include <QString>

namespace ovd {

class TMibObject;

class THestaToggleStateElement : public TToggleElement, public TToggleStateTarget {
public:
    // The objects are the device's; the state object may be null (the action is then done once
    // it is written). No expected or change-from state.
    THestaToggleStateElement(TMiniRps& rps, TMibObject* stateObject, TMibObject* controlObject);

    // Queues the command; the device is not told here, its next notification shows the element busy.
    virtual void Execute();
    void CommandDone(TCommandHandle handle);
    // With an action text, the user sees the non-modal failure message.
    void CommandFailed(TCommandHandle handle, const QString& errorText);

    TMibObject* const ControlObject;
    TMibObject* const StateObject;
    // Set by the owner, translated: the verb phrase of the failure message ("start equalise"; none
    // when empty) and the device's status text while the command runs ("Starting equalise").
    QString ActionText;
    QString ProgressText;

private:
    const TTrace Trace{QStringLiteral("HestaToggleStateElement")};
};

using TKembaToggleStateElement = THestaToggleStateElement;

}  // namespace ovd
