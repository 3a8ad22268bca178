#pragma once
// Writes a device's pending configuration changes: log-in where the device asks for it, the
// objects read once more (any that changed on the device since its edit began, or that break a
// rule, stops the download before anything is written), the configuration database locked, the
// new values written inside it, the database updated (which reads the configuration CRC back),
// log-out. A Lisko device ends after the write. The pending-change element creates it over its
// write list; the coordinator attaches the lock and update commands.

#include "polling/CommandStep.h"
#include "devices/framework/OvdCommand.h"
#include "polling/Trace.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ovd {

class TMibObject;
class TMibObjectList;
class TRpsPendingChangeCommand;

using TRpsPendingChangeCommandState = TCommandStep<TRpsPendingChangeCommand>;

// The values that went to the device, by object, as the write took them.
using TWrittenValues = std::vector<std::pair<const TMibObject*, std::optional<QByteArray>>>;

class TRpsPendingChangeCommand : public TOvdCommand {
public:
    // The objects are the creator's write list and must outlive the command.
    explicit TRpsPendingChangeCommand(TMibObjectList& objects);
    ~TRpsPendingChangeCommand() override;

    void Execute() override;
    void Cancel() override;
    void SessionError(const QString& errorText) override;
    // After the log-in a failure first logs the device out, so that a refused download does not
    // leave it at the raised access level; then (or at once) OnFailure and OnFinished.
    void CommandFailed(const QString& errorText) override;
    // The failure kept while the log-out ran.
    void FailAfterLogout();
    // The old values begin to be read.
    void CommandStarted();
    // The successful end: OnSuccess, the CRC read back taken as the known one (not on a Lisko),
    // a data poll, OnFinished.
    void CommandFinished();
    bool IsLisko() const;

    // Makes the new step current and runs its entry; the old one goes afterwards.
    template <class TNext>
    void ChangeState()
    {
        FSteps.Change<TNext>(State, *this, Trace);
    }

    const TTrace Trace{QStringLiteral("Rps Pending Change Command")};
    std::unique_ptr<TRpsPendingChangeCommandState> State;
    TMibObjectList* const Objects;
    // Filled as the write is queued; shared so that the creator may keep it beyond the command.
    const std::shared_ptr<TWrittenValues> Written = std::make_shared<TWrittenValues>();
    // Past the log-in (or a device without one); the session is gone; the log-out after a failure
    // runs, with the failure's text.
    bool LoggedIn = false;
    bool SessionLost = false;
    bool LoggingOut = false;
    QString FailureText;
    // From the lock's answer until the update ended it. Before the answer a lock the device
    // reports may be another's, such as the front panel's.
    bool InsideLock = false;
    // The session was lost inside the lock: the device may still hold this system's lock, which
    // no one else can end. Shared so that the creator may read it after the command has gone.
    const std::shared_ptr<bool> LeftLocked = std::make_shared<bool>(false);
    // The device answered the lock, before anything is written into it.
    std::function<void()> OnLockTaken;
    // The device answered the writes; the update that commits them is asked for next.
    std::function<void()> OnUpdateAsked;

private:
    TStepChanges<TRpsPendingChangeCommandState> FSteps;
};

class TRpsPCSLogin : public TLoginCommandStep<TRpsPendingChangeCommand> {
public:
    using TLoginCommandStep::TLoginCommandStep;
    const char* Name() const override { return "TRpsPCSLogin"; }
    void Enter() override;
};

class TRpsPCSGetOldValues : public TRpsPendingChangeCommandState {
public:
    using TRpsPendingChangeCommandState::TCommandStep;
    const char* Name() const override { return "TRpsPCSGetOldValues"; }
    void Enter() override;
    void ResponseOK() override;
};

// Runs one of the attached database commands. Its failure ends nothing here: it fails the session,
// and the session error reaches the command.
class TRpsPCSFiddleSession : public TRpsPendingChangeCommandState {
public:
    using TRpsPendingChangeCommandState::TCommandStep;
    // The database command outlives the step: it forgets the step's handlers.
    ~TRpsPCSFiddleSession() override;
    void Enter() override;
    void Cancel() override;
    virtual void Next() = 0;

    TOvdCommand* DatabaseCommand = nullptr;
    std::uint32_t SessionHandle = 0;
    bool Running = false;

protected:
    virtual TOvdCommand* GetDatabaseCommand() const = 0;
};

class TRpsPCSLockDatabase : public TRpsPCSFiddleSession {
public:
    using TRpsPCSFiddleSession::TRpsPCSFiddleSession;
    const char* Name() const override { return "TRpsPCSLockDatabase"; }
    void Next() override;

protected:
    TOvdCommand* GetDatabaseCommand() const override { return Command.LockCommand.get(); }
};

class TRpsPCSMakeChanges : public TRpsPendingChangeCommandState {
public:
    explicit TRpsPCSMakeChanges(TRpsPendingChangeCommand& command);
    ~TRpsPCSMakeChanges() override;
    const char* Name() const override { return "TRpsPCSMakeChanges"; }
    void Enter() override;
    void ResponseOK() override;

    // Copies of the values to write, owned.
    std::vector<std::unique_ptr<TMibObject>> OwnedClones;
    std::unique_ptr<TMibObjectList> Clones;
};

class TRpsPCSUpdateDatabase : public TRpsPCSFiddleSession {
public:
    using TRpsPCSFiddleSession::TRpsPCSFiddleSession;
    const char* Name() const override { return "TRpsPCSUpdateDatabase"; }
    void Next() override;

protected:
    TOvdCommand* GetDatabaseCommand() const override { return Command.UpdateCommand.get(); }
};

class TRpsPCSLogout : public TLoginCommandStep<TRpsPendingChangeCommand> {
public:
    using TLoginCommandStep::TLoginCommandStep;
    const char* Name() const override { return "TRpsPCSLogout"; }
    void Enter() override;
};

class TRpsPCSLogoutAfterFailure : public TLoginCommandStep<TRpsPendingChangeCommand> {
public:
    using TLoginCommandStep::TLoginCommandStep;
    const char* Name() const override { return "TRpsPCSLogoutAfterFailure"; }
    void Enter() override;
};

}  // namespace ovd
