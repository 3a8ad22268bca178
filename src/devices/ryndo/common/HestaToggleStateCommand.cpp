/*
 * Drives a toggle action through step objects that replace one another. The command keeps the
 * current step in State and passes Execute, Cancel and session errors on to it; the steps answer
 * through ChangeState, LogoutComplete, CommandComplete or CommandFailed. Whether the polling may
 * stop is decided by Reached, with OldStateValue taken at construction as the fallback. A step may
 * be replaced while its own code still runs, so the login callbacks work on the command.
 */
#include "devices/ryndo/common/HestaToggleStateCommand.h"

#include "core/AppConfig.h"
#include "devices/framework/Rps.h"
#include "devices/ryndo/common/ToggleElement.h"
#include "mib/MibObject.h"

namespace ovd {

// With both an expected and a change-from state set, both tests must pass. An expected 0 accepts a
// read of 0 even when the old state was 0; with neither set and an old state of 2, a read of 2 is
// refused and a 3 accepted.
bool TToggleStateTarget::Reached(int state, int oldState) const
{
    if (HasExpectedState && state != ExpectedState)
        return false;
    if (HasChangeFromState && state == ChangeFromState)
        return false;
    return HasExpectedState || HasChangeFromState || state != oldState;
}

// StateObject is declared before OldStateValue, so it is set by the time GetStateValue runs here.
// Called from a constructor, that is this class's version, not an override in a derived class.
THestaToggleStateCommand::THestaToggleStateCommand(TMibObject* controlObject, TMibObject* stateObject,
                                                   TCommTimerFactory timers)
    : ControlObject(controlObject), StateObject(stateObject), OldStateValue(GetStateValue()),
      Timers(timers ? std::move(timers) : CreateQtCommTimer), State(std::make_unique<TToggleLogin>(*this))
{
    SessionKind = skConnectNow;
    RequestsAlarmPoll = true;
    Trace.Write(QStringLiteral("create, OldStateValue: %1 ").arg(OldStateValue));
}

THestaToggleStateCommand::~THestaToggleStateCommand()
{
    // Left to themselves the members would go in reverse order of declaration, FSteps ahead of the
    // current step.
    State.reset();
    FSteps.Free();
}

int THestaToggleStateCommand::GetStateValue() const
{
    // Not read yet: an action may be asked for before the first poll has shown the state.
    return StateObject && StateObject->GetValueIsSet() ? StateObject->GetIntegerValue() : -1;
}

bool THestaToggleStateCommand::StateReached() const
{
    return Reached(GetStateValue(), OldStateValue);
}

void THestaToggleStateCommand::Execute()
{
    State->Enter();
}

void THestaToggleStateCommand::Cancel()
{
    Trace.Write(QStringLiteral("Cancel"));
    State->Cancel();
}

void THestaToggleStateCommand::SessionError(const QString& errorText)
{
    Trace.Write(QStringLiteral("SessionError: %1").arg(errorText));
    // The step comes first, so that a status check has stopped its timer before the base class
    // handles the error.
    State->SessionError(errorText);
    TOvdCommand::SessionError(errorText);
}

void THestaToggleStateCommand::LogoutComplete()
{
    Trace.Write(QStringLiteral("logOutComplete, startStatusCheck"));
    if (!StateObject) {
        CommandComplete();
        return;
    }
    CheckCount = 0;
    ChangeState<TToggleStatusCheck>();
}

void THestaToggleStateCommand::DataError(const QString& errorText)
{
    Trace.Write(QStringLiteral("DataError %1").arg(errorText));
    Rps->SetStatusText(errorText);
    CommandFailed(QString());
}

// ---- the steps ----

void TToggleLogin::Enter()
{
    Command.Trace.Write(QStringLiteral("execute, Login"));
    // The callbacks capture the command, not this step: ChangeState puts another step in its
    // place, and the command outlives both.
    THestaToggleStateCommand& command = Command;
    const bool started = RunLogin(
        false, [&command] { command.ChangeState<TToggleWrite>(); },
        [&command](const QString& text) {
            command.Trace.Write(QStringLiteral("LoginFailed: %1").arg(text));
            command.CommandFailed(text);
        });
    if (!started)
        command.ChangeState<TToggleWrite>();
}

void TToggleWrite::Enter()
{
    Command.Trace.Write(QStringLiteral("LoginOk, SetControlObject"));
    Value = CreateToggleValue(*Command.ControlObject);
    Objects.Add(Value.get());
    WriteObjects(Objects, txmNone);
}

void TToggleWrite::ResponseOK()
{
    Command.ChangeState<TToggleLogout>();
}

void TToggleLogout::Enter()
{
    Command.Trace.Write(QStringLiteral("SetControlResponseOk, Logout"));
    THestaToggleStateCommand& command = Command;
    const bool started = RunLogin(
        true, [&command] { command.LogoutComplete(); },
        [&command](const QString& text) {
            // The write is done: the state tells whether the device acted.
            command.Trace.Write(QStringLiteral("logOutFailed: %1").arg(text));
            command.LogoutComplete();
        });
    if (!started)
        command.LogoutComplete();
}

TToggleStatusCheck::TToggleStatusCheck(THestaToggleStateCommand& command)
    : THestaToggleStateStep(command), Timer(command.NewTimer())
{
    Timer->OnTimer = [this] { TimerFired(); };
}

TToggleStatusCheck::~TToggleStatusCheck()
{
    // The timer's callback captures this step and must not fire once the step is gone.
    Timer->Stop();
}

void TToggleStatusCheck::Enter()
{
    // The first read one delay after the log-out.
    Timer->Start(GetAppConfig().GetFyrnaDatabaseStatePollDelay());
}

void TToggleStatusCheck::TimerFired()
{
    // Makes the timer one-shot: the next wait starts in ResponseOK, so a slow answer does not lead
    // to overlapping reads.
    Timer->Stop();
    Command.Trace.Write(QStringLiteral("StatusCheckTimerFired"));
    Objects.Clear();
    Objects.Add(Command.StateObject);
    ++Command.CheckCount;
    ReadObjects(Objects);
}

void TToggleStatusCheck::ResponseOK()
{
    if (Command.StateReached()) {
        Command.CommandComplete();
        return;
    }
    // CheckCount was raised before the read: at 20 the test 20 > 20 fails and one more wait
    // starts, at 21 the command ends.
    if (Command.CheckCount > THestaToggleStateCommand::kMaxStateChecks) {
        Command.Trace.Write(QStringLiteral("Giving up on state change after %1 checks.").arg(Command.CheckCount));
        Command.CommandComplete();
        return;
    }
    Timer->Start(GetAppConfig().GetFyrnaDatabaseStatePollDelay());
}

void TToggleStatusCheck::Cancel()
{
    Timer->Stop();
    CancelRequest();
}

void TToggleStatusCheck::SessionError(const QString& text)
{
    Timer->Stop();
    THestaToggleStateStep::SessionError(text);
}

}  // namespace ovd
