/*
 * Runs device reads and writes as chains of callbacks: Execute starts the first step, and the
 * completion handler of each step starts the next. A step is either the command's own Request or a
 * sub-command, which CurrentSubCommand points at so that Cancel can reach it. An error reported by
 * a request or a sub-command ends the chain in CommandFailed, except for the log-out, whose result
 * is ignored. Success ends in CommandComplete.
 */
#include "polling/OvdCommands.h"

#include "polling/OvdPollingCoordinator.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "mib/MibObject.h"

namespace ovd {

void TCRequestCommand::Cancel()
{
    Request.Cancel(*this);
}

void TCRequestCommand::SessionError(const QString& errorText)
{
    // The request ends with its session, so it is marked as no longer outstanding before the base
    // class handles the error.
    Request.Outstanding = false;
    TOvdCommand::SessionError(errorText);
}

void TCRequestCommand::ShowErrorAndFail(const QString& text)
{
    Rps->SetStatusText(text);
    CommandFailed(QString());
}

// ---- TCGetObjectList ----

void TCGetObjectList::UsePolledValueCache(std::uint8_t cacheIndex)
{
    UseCache = true;
    CacheIndex = cacheIndex;
}

void TCGetObjectList::Execute()
{
    if (!UseCache) {
        Read(*Objects);
        return;
    }
    // UncachedObjects receives what the cache could not supply. When that is nothing, the command
    // completes without sending a request.
    Rps->PollingManager->LoadPolledValues(*Objects, CacheIndex, UncachedObjects);
    if (UncachedObjects.Count() == 0) {
        ReadComplete();
        return;
    }
    Read(UncachedObjects);
}

void TCGetObjectList::Read(const TMibObjectList& list)
{
    Request.Read(*this, list,
                 {.Complete = [this] { ReadComplete(); },
                  .Error = [this](const QString& text) { ShowErrorAndFail(text); },
                  .Processing = [this] { NotifyStarted(); }});
}

void TCGetObjectList::ReadComplete()
{
    // Only values that were just read go into the cache; with UncachedObjects empty there is
    // nothing new to store.
    if (UseCache && UncachedObjects.Count() > 0)
        Rps->PollingManager->AppendPolledValues(UncachedObjects, CacheIndex);
    CommandComplete();
}

// ---- TCRpsSetClock ----

TCRpsSetClock::TCRpsSetClock(const TMibObject* timeObject, const TMibObject* dateObject)
    : TimeObject(timeObject ? TMibObject::CreateClone(*timeObject) : nullptr),
      DateObject(dateObject ? TMibObject::CreateClone(*dateObject) : nullptr)
{
}

TCRpsSetClock::~TCRpsSetClock() = default;

void TCRpsSetClock::Execute()
{
    // Built afresh on each run, so a second Execute does not list the objects twice.
    Objects.Clear();
    if (TimeObject)
        Objects.Add(TimeObject.get());
    if (DateObject)
        Objects.Add(DateObject.get());
    Request.Write(*this, Objects,
                  {.Complete = [this] { CommandComplete(); },
                   .Error = [this](const QString& text) { ShowErrorAndFail(text); },
                   .Processing = [this] { NotifyStarted(); }});
}

// ---- the writing commands ----

TCLoginWriteCommand::~TCLoginWriteCommand() = default;

void TCLoginWriteCommand::Cancel()
{
    // The sub-command is cancelled before this command's own request, and the pointer is cleared
    // so that a repeated Cancel does not reach it again.
    if (CurrentSubCommand) {
        CurrentSubCommand->Cancel();
        CurrentSubCommand = nullptr;
    }
    Request.Cancel(*this);
}

void TCLoginWriteCommand::SessionError(const QString& errorText)
{
    Request.Outstanding = false;
    // The pointer comparison limits this to a log-in or log-out in progress; a running lock or
    // update command is not told from here.
    if (LoginCommand && CurrentSubCommand == LoginCommand.get())
        LoginCommand->SessionError(errorText);
    TOvdCommand::SessionError(errorText);
}

void TCLoginWriteCommand::RunSubCommand(TOvdCommand& sub, std::function<void()> success,
                                        std::function<void(const QString&)> failure)
{
    sub.SessionKind = SessionKind;
    sub.SessionSettings = SessionSettings;
    sub.SessionHandle = SessionHandle;
    sub.Rps = Rps;
    // Filled in only when unset, so a sub-command that was given its own Comms keeps it, unlike
    // the session fields above.
    if (!sub.Comms)
        sub.Comms = Comms;
    // Both handlers are replaced on each run, so the sub-command reports to the step that started
    // it.
    sub.SetOnSuccess([success = std::move(success)](TCommandHandle) { success(); });
    sub.SetOnFailure([failure = std::move(failure)](TCommandHandle, const QString& text) { failure(text); });
    CurrentSubCommand = &sub;
    // The sub-command may finish, and this command with it, before Execute returns.
    sub.Execute();
}

void TCLoginWriteCommand::Login(std::function<void()> next)
{
    TMibObject* loginObject = nullptr;
    TMibObject* levelObject = nullptr;
    QString password;
    // Without log-in details the chain goes on at once and no LoginCommand is created, which later
    // makes Logout skip its work too.
    if (!Rps->GetLoginDetails(loginObject, levelObject, password)) {
        next();
        return;
    }
    LoginCommand = std::make_unique<TRyndoLoginCommand>(loginObject, password, levelObject);
    RunSubCommand(*LoginCommand, std::move(next), [this](const QString& text) {
        CurrentSubCommand = nullptr;
        CommandFailed(text);
    });
}

void TCLoginWriteCommand::Logout(std::function<void()> next)
{
    TMibObject* loginObject = nullptr;
    TMibObject* levelObject = nullptr;
    QString password;
    // The details are fetched again only to learn whether the device still gives them; the values
    // filled in are not used here.
    if (!LoginCommand || !Rps->GetLoginDetails(loginObject, levelObject, password)) {
        next();
        return;
    }
    // A failed log-out does not fail the command.
    LoginCommand->SetOnSuccess([next](TCommandHandle) { next(); });
    LoginCommand->SetOnFailure([next](TCommandHandle, const QString&) { next(); });
    // Copied again rather than kept from the log-in, so the log-out uses the session this command
    // holds now.
    LoginCommand->SessionSettings = SessionSettings;
    LoginCommand->SessionHandle = SessionHandle;
    CurrentSubCommand = LoginCommand.get();
    LoginCommand->Logout();
}

// ---- TCSetObject ----

TCSetObject::TCSetObject(const TMibObject& obj) : ValueObject(TMibObject::CreateClone(obj)) {}

TCSetObject::~TCSetObject() = default;

void TCSetObject::Execute()
{
    // Write runs from the log-in's success handler, or directly within this call when the device
    // gives no log-in details.
    Login([this] { Write(); });
}

void TCSetObject::Write()
{
    Objects.Clear();
    Objects.Add(ValueObject.get());
    Request.Write(*this, Objects,
                  {.Complete =
                       [this] {
                           Logout([this] {
                               // Cleared before CommandComplete, which is the last step: nothing
                               // here touches the command afterwards.
                               CurrentSubCommand = nullptr;
                               CommandComplete();
                           });
                       },
                   .Error =
                       [this](const QString& text) {
                           Rps->SetStatusText(text);
                           // Unlike ShowErrorAndFail, this passes the text on as the reason of the
                           // failure.
                           CommandFailed(text);
                       },
                   .Processing = nullptr});
}

// ---- TCSetConfigMibObject ----

TCSetConfigMibObject::TCSetConfigMibObject(TMibObject* liveObject, std::unique_ptr<TMibObject> newValueObject)
    : LiveObject(liveObject), NewValueObject(std::move(newValueObject))
{
    UsesConfigDatabase = true;
}

TCSetConfigMibObject::~TCSetConfigMibObject() = default;

void TCSetConfigMibObject::Execute()
{
    Login([this] { Lock(); });
}

void TCSetConfigMibObject::Lock()
{
    // Only a command queued through the coordinator has its database commands.
    if (!LockCommand || !UpdateCommand) {
        CommandFailed(QString());
        return;
    }
    // The lock's own error text is dropped and the command fails with an empty reason. The update
    // step does the same.
    RunSubCommand(*LockCommand, [this] { Write(); }, [this](const QString&) { CommandFailed(QString()); });
}

void TCSetConfigMibObject::Write()
{
    // The lock command is done, so from here Cancel has only the request to stop.
    CurrentSubCommand = nullptr;
    Objects.Clear();
    Objects.Add(NewValueObject.get());
    Request.Write(
        *this, Objects,
        {.Complete = [this] { Update(); },
         .Error = [this](const QString& text) { ShowErrorAndFail(text); },
         .Processing = [this] { NotifyStarted(); }},
        txmLock);
}

void TCSetConfigMibObject::Update()
{
    RunSubCommand(*UpdateCommand, [this] { ReadBack(); }, [this](const QString&) { CommandFailed(QString()); });
}

void TCSetConfigMibObject::ReadBack()
{
    // The read goes to LiveObject, not NewValueObject, so the device's own object is refreshed
    // with what the device now holds.
    CurrentSubCommand = nullptr;
    Objects.Clear();
    Objects.Add(LiveObject);
    Request.Read(*this, Objects,
                 {.Complete = [this] { ReadBackComplete(); },
                  .Error = [this](const QString& text) { ShowErrorAndFail(text); },
                  .Processing = nullptr});
}

void TCSetConfigMibObject::ReadBackComplete()
{
    // The cast is unchecked: UpdateCommand has to be a TOvdDatabaseAndCRCUpdateCommand. It is told
    // only now, because before the read-back LiveObject may still hold the old value.
    static_cast<TOvdDatabaseAndCRCUpdateCommand&>(*UpdateCommand).ConfigObjectsNowUpdated();
    Logout([this] {
        CurrentSubCommand = nullptr;
        CommandComplete();
    });
}

}  // namespace ovd
