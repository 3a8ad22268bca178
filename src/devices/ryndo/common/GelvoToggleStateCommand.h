#pragma once
// Starts a device action (the clearing of a latched alarm, a battery test, an equalise) by writing
// one toggle object in a plain write of its own, logged in and out where the device asks for it,
// and tells the user of a failure. The Gelvo family's elements and the Jarol's use it alike.

#include "devices/ryndo/common/ToggleElement.h"
#include "polling/Trace.h"

#include <QString>

namespace ovd {

class TMibObject;

class TGelvoToggleStateCommand : public TToggleElement {
public:
    // The toggle object is the device's; the caption arrives translated ("reset alarms").
    TGelvoToggleStateCommand(TMiniRps& rps, const QString& actionCaption, TMibObject* toggleObject);

    // Queues the write; the device is told at once, so that its pages grey the action out.
    virtual void Execute();
    void CommandSucceeded(TCommandHandle handle);
    // Shown whatever the caption holds.
    void CommandFailed(TCommandHandle handle, const QString& errorText);

    const QString ActionCaption;
    TMibObject* const ToggleObject;

private:
    const TTrace Trace{QStringLiteral("GelvoToggleStateCommand")};
};

// The Jarol's toggle element is the same write.
using TJarolToggleStateElement = TGelvoToggleStateCommand;

}  // namespace ovd
