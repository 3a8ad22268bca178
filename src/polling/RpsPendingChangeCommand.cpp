/*
 * Each step sends its request on entry and picks its successor when the answer arrives, so control
 * moves on through ChangeState. The steps share the command's flags: LoggedIn, SessionLost and
 * LoggingOut decide whether a failure logs out first, and InsideLock decides whether a lost
 * session is recorded in LeftLocked. Lock and update are commands of their own, which a step runs
 * in this command's session and hears back from through handlers.
 */
#include "polling/RpsPendingChangeCommand.h"

#include "polling/OvdPollingCoordinator.h"
#include "devices/framework/Rps.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"

namespace ovd {

// Members are set in the order of their declaration, so the log-in step is built before Objects is
// set; its constructor must not use the list.
TRpsPendingChangeCommand::TRpsPendingChangeCommand(TMibObjectList& objects)
    : State(std::make_unique<TRpsPCSLogin>(*this)), Objects(&objects)
{
    UsesConfigDatabase = true;
    SessionKind = skConnectNow;
}

TRpsPendingChangeCommand::~TRpsPendingChangeCommand()
{
    // The steps go while the database commands they point at are still there.
    State.reset();
    FSteps.Free();
}

bool TRpsPendingChangeCommand::IsLisko() const
{
    return Rps->Identity->MonitorType == TMonitorType::Lisko;
}

void TRpsPendingChangeCommand::Execute()
{
    State->Enter();
}

void TRpsPendingChangeCommand::Cancel()
{
    Trace.Write(QStringLiteral("Cancel : %1").arg(QLatin1String(State->Name())));
    State->Cancel();
}

void TRpsPendingChangeCommand::SessionError(const QString& errorText)
{
    // Set before the error is passed on, so that a CommandFailed that follows does not try to log
    // out over a session that is gone.
    SessionLost = true;
    if (InsideLock)
        *LeftLocked = true;
    Trace.Write(QStringLiteral("SessionError : %1").arg(errorText));
    State->SessionError(errorText);
    TOvdCommand::SessionError(errorText);
}

void TRpsPendingChangeCommand::CommandStarted()
{
    Trace.Write(QStringLiteral("CommandStarted : %1").arg(QLatin1String(State->Name())));
    NotifyStarted();
}

void TRpsPendingChangeCommand::CommandFinished()
{
    // OnFinished frees the command: everything it needs is read first.
    const THandleEvent success = OnSuccess;
    const THandleEvent finished = OnFinished;
    const TCommandHandle handle = Handle;
    Trace.Write(QStringLiteral("CommandSuccess : %1").arg(QLatin1String(State->Name())));
    if (success)
        success(handle);
    // The cast is unchecked: for a device other than a Lisko, the attached UpdateCommand must be a
    // TOvdDatabaseAndCRCUpdateCommand.
    if (!IsLisko() && UpdateCommand)
        static_cast<TOvdDatabaseAndCRCUpdateCommand&>(*UpdateCommand).ConfigObjectsNowUpdated();
    Trace.Write(QStringLiteral("CommandFinished : %1").arg(QLatin1String(State->Name())));
    Rps->PollDataNow();
    if (finished)
        finished(handle);
}

void TRpsPendingChangeCommand::CommandFailed(const QString& errorText)
{
    // LoggingOut lets this branch run once. A failure during that log-out falls through and ends
    // the command at once, with its own text instead of the one kept.
    if (LoggedIn && !SessionLost && !LoggingOut) {
        LoggingOut = true;
        FailureText = errorText;
        ChangeState<TRpsPCSLogoutAfterFailure>();
        return;
    }
    TOvdCommand::CommandFailed(errorText);
}

void TRpsPendingChangeCommand::FailAfterLogout()
{
    TOvdCommand::CommandFailed(FailureText);
}

// ---- the steps ----

void TRpsPCSLogin::Enter()
{
    LoginThen<TRpsPCSGetOldValues>();
}

void TRpsPCSGetOldValues::Enter()
{
    // Entering this step means the log-in is behind, so from here on CommandFailed goes through a
    // log-out.
    Command.LoggedIn = true;
    Command.CommandStarted();
    ReadObjects(*Command.Objects);
}

void TRpsPCSGetOldValues::ResponseOK()
{
    // Reading moved every object whose device value changed since its edit began into conflict.
    for (int i = 0; i < Command.Objects->Count(); ++i) {
        const auto* editable = dynamic_cast<const TEditableMibObject*>(Command.Objects->GetMibObject(i));
        if (editable && !editable->CanDownload()) {
            // One such object stops the whole download. CommandFailed has already moved on to the
            // log-out step, so the loop must not continue. Objects that are not editable pass
            // unchecked.
            Command.CommandFailed(QString());
            return;
        }
    }
    Command.ChangeState<TRpsPCSLockDatabase>();
}

TRpsPCSFiddleSession::~TRpsPCSFiddleSession()
{
    // Its event copied the handler before calling it, so this may run inside that handler.
    if (DatabaseCommand) {
        DatabaseCommand->SetOnSuccess(nullptr);
        DatabaseCommand->SetOnFailure(nullptr);
    }
}

void TRpsPCSFiddleSession::Enter()
{
    // Fetched here and not in a constructor, where the derived class's override could not be
    // called yet.
    DatabaseCommand = GetDatabaseCommand();
    // Only a command queued through the coordinator has its database commands.
    if (!DatabaseCommand) {
        Command.CommandFailed(QString());
        return;
    }
    // The database command works in the session this command holds, so the session data is copied
    // at each entry; a Comms it already has is kept.
    SessionHandle = Command.SessionHandle;
    DatabaseCommand->SessionSettings = Command.SessionSettings;
    DatabaseCommand->SessionHandle = Command.SessionHandle;
    DatabaseCommand->Rps = Command.Rps;
    DatabaseCommand->SessionKind = Command.SessionKind;
    if (!DatabaseCommand->Comms)
        DatabaseCommand->Comms = Command.Comms;
    DatabaseCommand->SetOnSuccess([this](TCommandHandle) {
        // Cleared before Next, which makes another step current; this step may be gone when Next
        // returns.
        Running = false;
        Next();
    });
    DatabaseCommand->SetOnFailure([this](TCommandHandle, const QString&) { Running = false; });
    Running = true;
    DatabaseCommand->Execute();
}

void TRpsPCSFiddleSession::Cancel()
{
    if (DatabaseCommand)
        DatabaseCommand->Cancel();
    Running = false;
}

// From here until the update answers, a lost session marks LeftLocked. A Lisko runs the lock
// command too, but InsideLock stays false, so neither that mark nor OnLockTaken applies to it.
void TRpsPCSLockDatabase::Next()
{
    // A Lisko keeps no database lock.
    Command.InsideLock = !Command.IsLisko();
    if (Command.InsideLock && Command.OnLockTaken)
        Command.OnLockTaken();
    Command.ChangeState<TRpsPCSMakeChanges>();
}

TRpsPCSMakeChanges::TRpsPCSMakeChanges(TRpsPendingChangeCommand& command)
    : TRpsPendingChangeCommandState(command), Clones(std::make_unique<TMibObjectList>())
{
}

TRpsPCSMakeChanges::~TRpsPCSMakeChanges()
{
    // The list goes before the objects it names.
    Clones.reset();
}

void TRpsPCSMakeChanges::Enter()
{
    Command.Written->clear();
    for (int i = 0; i < Command.Objects->Count(); ++i) {
        const TMibObject* object = Command.Objects->GetMibObject(i);
        const auto* editable = dynamic_cast<const TEditableMibObject*>(object);
        std::unique_ptr<TMibObject> clone =
            TMibObject::CreateClone(editable ? editable->GetNewValueObject() : *object);
        // The value is noted under the original object, not the clone, because the clones go with
        // this step while Written may be kept by the creator.
        Command.Written->emplace_back(object, clone->GetRawValue());
        Clones->Add(clone.get(), true);
        // Moving the pointer leaves the clone at its address, so the entry in Clones stays valid,
        // also when the vector grows.
        OwnedClones.push_back(std::move(clone));
    }
    WriteObjects(*Clones, txmLock);
}

void TRpsPCSMakeChanges::ResponseOK()
{
    if (Command.IsLisko()) {
        Command.CommandFinished();
        return;
    }
    if (Command.OnUpdateAsked)
        Command.OnUpdateAsked();
    Command.ChangeState<TRpsPCSUpdateDatabase>();
}

void TRpsPCSUpdateDatabase::Next()
{
    // Cleared before the log-out begins, so a session lost while logging out is not taken for a
    // lock left on the device.
    Command.InsideLock = false;
    Command.ChangeState<TRpsPCSLogout>();
}

void TRpsPCSLogout::Enter()
{
    LogoutThen(&TRpsPendingChangeCommand::CommandFinished);
}

void TRpsPCSLogoutAfterFailure::Enter()
{
    // The creator gets the text of the failure that started the log-out, kept in FailureText.
    LogoutThen(&TRpsPendingChangeCommand::FailAfterLogout);
}

}  // namespace ovd
