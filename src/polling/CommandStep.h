#pragma once
// One step of a multi-step command: it waits for one request of its own in the command's session
// and hears of its outcome. The command holds one step at a time and replaces it through its
// ChangeState, which frees the old step only after the new one has entered; a step touches nothing
// of itself after calling ChangeState or ending the command.

#include "polling/CommandRequest.h"
#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingComms.h"
#include "polling/RyndoLoginCommand.h"
#include "polling/Trace.h"
#include "mib/MibObjectList.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace ovd {

template <class TCommand>
class TCommandStep {
public:
    explicit TCommandStep(TCommand& command) : Command(command) {}
    virtual ~TCommandStep() = default;
    TCommandStep(const TCommandStep&) = delete;
    TCommandStep& operator=(const TCommandStep&) = delete;

    virtual const char* Name() const = 0;
    virtual void Enter() = 0;
    virtual void ResponseOK() {}
    // A failed request fails the command with the request's text.
    virtual void DataError(const QString& text) { Command.CommandFailed(text); }
    void CancelRequest() { Request.Cancel(Command); }
    virtual void Cancel() { CancelRequest(); }
    // The session is gone, and the request with it.
    virtual void SessionError(const QString& text)
    {
        (void)text;
        Request.Outstanding = false;
    }

protected:
    void ReadObjects(const TMibObjectList& list)
    {
        if (TTrace::IsOn())
            Command.Trace.Write(QStringLiteral("Reading %1 Objects : %2").arg(list.Count()).arg(QLatin1String(Name())));
        Request.Read(Command, list, Events());
    }
    void WriteObjects(const TMibObjectList& list, TTransactionMode mode)
    {
        if (TTrace::IsOn())
            Command.Trace.Write(QStringLiteral("Writing %1 Objects : %2").arg(list.Count()).arg(QLatin1String(Name())));
        Request.Write(Command, list, Events(), mode);
    }

    TCommand& Command;
    TCommandRequest Request;

private:
    TCommandRequest::TEvents Events()
    {
        return {.Complete = [this] { ResponseOK(); },
                .Error = [this](const QString& text) { DataError(text); },
                .Processing = nullptr};
    }
};

// The step changes of a command. An entry may end the command, whose owner frees it at once: the
// old step then goes with the command (whose destructor calls Free while its parts are still
// there), else when the outermost change returns. Nothing of the command is touched after an
// entry that freed it.
template <class TStep>
class TStepChanges {
public:
    template <class TNext, class TCommand>
    void Change(std::unique_ptr<TStep>& current, TCommand& command, const TTrace& trace)
    {
        FRetired.push_back(std::exchange(current, std::make_unique<TNext>(command)));
        if (TTrace::IsOn())
            trace.Write(QStringLiteral("Change State %1 --> %2").arg(QLatin1String(FRetired.back()->Name()), QLatin1String(current->Name())));
        const std::weak_ptr<int> alive = FLife.Watch();
        ++FDepth;
        current->Enter();
        if (alive.expired())
            return;
        if (--FDepth == 0)
            FRetired.clear();
    }
    void Free() { FRetired.clear(); }

private:
    std::vector<std::unique_ptr<TStep>> FRetired;
    int FDepth = 0;
    TLifeToken FLife;
};

// The log-in or log-off of a writing command, where the device asks for one: a login command in
// the owner's session. Null when the device gives no log-in details.
std::unique_ptr<TRyndoLoginCommand> CreateSessionLogin(const TOvdCommand& owner);

// A step that runs a log-in or log-off sub-command; the sub-command hears of a session error and
// a cancel first.
template <class TCommand>
class TLoginCommandStep : public TCommandStep<TCommand> {
public:
    using TCommandStep<TCommand>::TCommandStep;
    void Cancel() override
    {
        if (LoginCommand)
            LoginCommand->Cancel();
    }
    void SessionError(const QString& text) override
    {
        TCommandStep<TCommand>::SessionError(text);
        if (LoginCommand)
            LoginCommand->SessionError(text);
    }

protected:
    // Logs in, then TNext; a refused log-in fails the command with its text.
    template <class TNext>
    void LoginThen()
    {
        TCommand& command = this->Command;
        if (!RunLogin(
                false, [&command] { command.template ChangeState<TNext>(); },
                [&command](const QString& reason) { command.CommandFailed(reason); }))
            command.template ChangeState<TNext>();
    }
    // Logs off, then the command's finish, whether the log-off succeeded or not: it does not undo
    // the work done.
    void LogoutThen(void (TCommand::*finish)())
    {
        TCommand& command = this->Command;
        if (!RunLogin(true, [&command, finish] { (command.*finish)(); },
                      [&command, finish](const QString&) { (command.*finish)(); }))
            (command.*finish)();
    }
    // Logs in, or (logout) off; false when the device gives no details and nothing runs. The
    // handlers run inside the login command's own event, which may free this step.
    bool RunLogin(bool logout, std::function<void()> success, std::function<void(const QString&)> failure)
    {
        LoginCommand = CreateSessionLogin(this->Command);
        if (!LoginCommand)
            return false;
        LoginCommand->SetOnSuccess([success = std::move(success)](TCommandHandle) { success(); });
        LoginCommand->SetOnFailure([failure = std::move(failure)](TCommandHandle, const QString& text) { failure(text); });
        if (logout)
            LoginCommand->Logout();
        else
            LoginCommand->Execute();
        return true;
    }

    std::unique_ptr<TRyndoLoginCommand> LoginCommand;
};

}  // namespace ovd
