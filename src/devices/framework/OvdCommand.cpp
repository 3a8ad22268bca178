/*
 * Runs the callbacks that end a command and looks after its two sub-commands. Each ending copies
 * the handlers and the handle it needs before the first call, because a handler may destroy the
 * command while it runs. A session error differs from the other endings in that OnFinished stays
 * silent.
 */
#include "devices/framework/OvdCommand.h"

#include "devices/framework/PollingComms.h"

namespace ovd {

TOvdCommand::~TOvdCommand()
{
    // The lock goes before the update it guards.
    if (LockCommand) {
        LockCommand->Cancel();
        LockCommand.reset();
    }
    if (UpdateCommand) {
        UpdateCommand->Cancel();
        UpdateCommand.reset();
    }
}

void TOvdCommand::CommandComplete()
{
    // Copies: the handlers may free this command's creator, and OnFinished frees the command.
    const THandleEvent finished = OnFinished;
    const THandleEvent success = OnSuccess;
    const TCommandHandle handle = Handle;
    if (success)
        success(handle);
    if (finished)
        finished(handle);
}

void TOvdCommand::CommandFailed(const QString& errorText)
{
    const THandleEvent finished = OnFinished;
    const TFailureEvent failure = OnFailure;
    const TCommandHandle handle = Handle;
    if (failure)
        failure(handle, errorText);
    if (finished)
        finished(handle);
}

void TOvdCommand::SessionError(const QString& errorText)
{
    // The copy keeps the function object alive through its own call, even if the handler frees the
    // command.
    const TFailureEvent failure = OnFailure;
    if (failure)
        failure(Handle, errorText);
}

IPollingComms& TOvdCommand::RequestComms() const
{
    return Comms ? *Comms : *DefaultPollingServices().Comms;
}

void TOvdCommand::NotifyStarted()
{
    if (Started)
        return;
    // Set before the handler runs, so a call made from inside it returns at once.
    Started = true;
    const THandleEvent started = OnStarted;
    if (started)
        started(Handle);
}

}  // namespace ovd
