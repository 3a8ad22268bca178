#pragma once
// What the Ryndo models' action elements share: one command queued at a time on request, the
// element busy until it ends, and the command's outcome heard only while the element lives (it
// goes with its owner's objects, and a command still queued then is cancelled).

#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingComms.h"
#include "devices/mini/MiniElement.h"

#include <QString>
#include <memory>

namespace ovd {

class TMibObject;

// The value a toggle write carries: the object's own, or while it has none (nothing polls a toggle
// object, and an interface may give it no default) the zeros it was created with.
std::unique_ptr<TMibObject> CreateToggleValue(const TMibObject& toggleObject);

// The non-modal "Failed to <action>." box, titled "Information", with the reason on its second line.
void ShowActionFailedMessage(const QString& actionText, const QString& errorText);

class TToggleElement : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    ~TToggleElement() override;

    bool IsBusy() const { return CommandHandle != 0; }
    // The polling machine fails or keeps the queued command itself.
    void PollingDisabled() override { CommandHandle = 0; }

    TCommandHandle CommandHandle = 0;

protected:
    // Hands the command to the device; its outcome reaches the handlers while this element lives.
    void Queue(std::unique_ptr<TOvdCommand> command, std::function<void(TCommandHandle)> success,
               std::function<void(TCommandHandle, const QString&)> failure);

private:
    TLifeToken FLife;
};

}  // namespace ovd
