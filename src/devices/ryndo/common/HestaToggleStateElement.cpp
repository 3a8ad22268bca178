/*
 * Turns the element's settings into a queued command and, when either outcome comes back, drops
 * the command handle and tells the device.
 */
#include "devices/ryndo/common/HestaToggleStateElement.h"

#include "devices/mini/MiniRps.h"

namespace ovd {

THestaToggleStateElement::THestaToggleStateElement(TMiniRps& rps, TMibObject* stateObject, TMibObject* controlObject)
    : TToggleElement(rps), ControlObject(controlObject), StateObject(stateObject)
{
}

void THestaToggleStateElement::Execute()
{
    Trace.Write(QStringLiteral("execute: ") + ActionText);
    auto command = std::make_unique<THestaToggleStateCommand>(ControlObject, StateObject, Rps.Services.Timers);
    command->StatusText = ProgressText;
    // The cast selects the target part of the command, so both settings and their flags are
    // copied; a later change to the element does not reach a command already queued.
    static_cast<TToggleStateTarget&>(*command) = *this;
    Queue(
        std::move(command), [this](TCommandHandle handle) { CommandDone(handle); },
        [this](TCommandHandle handle, const QString& text) { CommandFailed(handle, text); });
}

void THestaToggleStateElement::CommandDone(TCommandHandle)
{
    Trace.Write(QStringLiteral("CommandDone : %1").arg(ActionText));
    CommandHandle = 0;
    Rps.NotifyControlStateChanged();
}

void THestaToggleStateElement::CommandFailed(TCommandHandle, const QString& errorText)
{
    Trace.Write(QStringLiteral("CommandFailed : %1, errorDesc: %2").arg(ActionText, errorText));
    // Cleared before the notification below, so that code run by it finds no handle left.
    CommandHandle = 0;
    if (!ActionText.isEmpty())
        ShowActionFailedMessage(ActionText, errorText);
    Rps.NotifyControlStateChanged();
}

}  // namespace ovd
