#include "polling/ReleaseOwnLockCommand.h"

namespace ovd {

TReleaseOwnLockCommand::TReleaseOwnLockCommand()
{
    UsesConfigDatabase = true;
    ReleasesOwnLock = true;
    // Whatever session comes first, and past the end of a session that could not run it.
    SessionKind = skAnySession;
    KeepQueued = true;
}

TReleaseOwnLockCommand::~TReleaseOwnLockCommand()
{
    // The database commands go with this command; they must not call back into it meanwhile.
    for (TOvdCommand* command : {LockCommand.get(), UpdateCommand.get()}) {
        if (command) {
            command->SetOnSuccess(nullptr);
            command->SetOnFailure(nullptr);
        }
    }
}

void TReleaseOwnLockCommand::Execute()
{
    // Only a command queued through the coordinator has its database commands.
    if (!LockCommand || !UpdateCommand) {
        CommandFailed(QString());
        return;
    }
    Run(*LockCommand, &TReleaseOwnLockCommand::Unlock);
}

void TReleaseOwnLockCommand::Cancel()
{
    if (FRunning)
        FRunning->Cancel();
    FRunning = nullptr;
}

void TReleaseOwnLockCommand::Run(TOvdCommand& databaseCommand, void (TReleaseOwnLockCommand::*next)())
{
    databaseCommand.SessionSettings = SessionSettings;
    databaseCommand.SessionHandle = SessionHandle;
    databaseCommand.Rps = Rps;
    databaseCommand.SessionKind = SessionKind;
    if (!databaseCommand.Comms)
        databaseCommand.Comms = Comms;
    databaseCommand.SetOnSuccess([this, next](TCommandHandle) {
        FRunning = nullptr;
        (this->*next)();
    });
    // A failure reaches this command as the session's error.
    databaseCommand.SetOnFailure([this](TCommandHandle, const QString&) { FRunning = nullptr; });
    FRunning = &databaseCommand;
    databaseCommand.Execute();
}

void TReleaseOwnLockCommand::Unlock()
{
    Run(*UpdateCommand, &TReleaseOwnLockCommand::Released);
}

void TReleaseOwnLockCommand::Released()
{
    CommandComplete();
}

}  // namespace ovd
