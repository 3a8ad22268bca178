/*
 * Sends a toggle of one MIB object to the device as a queued set command and reports the outcome.
 * Execute starts it, then one of the two callbacks clears the handle and brings the pages up to
 * date.
 */
#include "devices/ryndo/common/GelvoToggleStateCommand.h"

#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"
#include "polling/OvdCommands.h"

namespace ovd {

TGelvoToggleStateCommand::TGelvoToggleStateCommand(TMiniRps& rps, const QString& actionCaption,
                                                   TMibObject* toggleObject)
    : TToggleElement(rps), ActionCaption(actionCaption), ToggleObject(toggleObject)
{
}

void TGelvoToggleStateCommand::Execute()
{
    Trace.Write(QStringLiteral("execute: ") + ActionCaption);
    auto command = std::make_unique<TCSetObject>(*CreateToggleValue(*ToggleObject));
    command->SessionKind = skConnectNow;
    Queue(
        std::move(command), [this](TCommandHandle handle) { CommandSucceeded(handle); },
        [this](TCommandHandle handle, const QString& text) { CommandFailed(handle, text); });
    // Told right after queueing, so that the pages can show the action as under way.
    Rps.NotifyControlStateChanged();
}

void TGelvoToggleStateCommand::CommandSucceeded(TCommandHandle)
{
    CommandHandle = 0;
    // A data poll shows the device's new state; without comms the pages only learn the action ended.
    if (Rps.IsCommsActive())
        Rps.PollDataNow();
    else
        Rps.NotifyControlStateChanged();
}

void TGelvoToggleStateCommand::CommandFailed(TCommandHandle, const QString& errorText)
{
    Trace.Write(QStringLiteral("CommandFailed : %1, errorDesc: %2").arg(ActionCaption, errorText));
    // Cleared before the message and the notification, so that whoever looks at the element then
    // finds no command pending.
    CommandHandle = 0;
    ShowActionFailedMessage(ActionCaption, errorText);
    Rps.NotifyControlStateChanged();
}

}  // namespace ovd
