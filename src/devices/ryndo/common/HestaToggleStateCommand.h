#pragma once
// Starts a device action inside a log-on and confirms it by the device's state: log in (skipped at
// the read/write access level), write the toggle object, log out (a failed log-out does not undo
// the write), then read the state object one poll delay apart until the device shows it has
// acted. A state that never changes ends after the 21st read as a success: the pages show what the
// device reports. The Hesta and the Kemba share it; without a state object the command ends after
// the log-out.

#include "comms/base/CommTimer.h"
#include "polling/CommandStep.h"
#include "devices/framework/OvdCommand.h"
#include "polling/Trace.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"

#include <QString>
#include <memory>

namespace ovd {

class TMibObject;
class THestaToggleStateCommand;

using THestaToggleStateStep = TCommandStep<THestaToggleStateCommand>;

// When the state shows that the device has acted: it equals the expected state, it differs from
// the change-from state, or, with neither set, it differs from the state when the action was asked.
class TToggleStateTarget {
public:
    void SetExpectedState(int value)
    {
        ExpectedState = value;
        HasExpectedState = true;
    }
    void SetChangeFromState(int value)
    {
        ChangeFromState = value;
        HasChangeFromState = true;
    }
    bool Reached(int state, int oldState) const;

    int ExpectedState = 0;
    bool HasExpectedState = false;
    int ChangeFromState = 0;
    bool HasChangeFromState = false;
};

class THestaToggleStateCommand : public TOvdCommand, public TToggleStateTarget {
public:
    // The command gives up at the first unchanged read past this many.
    static constexpr int kMaxStateChecks = 20;

    // The objects are the device's; the state object may be null. Takes the state value held now
    // as the one the device must leave when neither an expected nor a change-from state is set.
    // Timers come from the factory (the program's timers when none).
    THestaToggleStateCommand(TMibObject* controlObject, TMibObject* stateObject, TCommTimerFactory timers = nullptr);
    ~THestaToggleStateCommand() override;

    // The state object's value; -1 without one, or before the state has been read.
    virtual int GetStateValue() const;
    // By the state just read: the device has acted.
    bool StateReached() const;

    void Execute() override;
    // Stops a waiting state check as well: no read may follow into a session that has ended.
    void Cancel() override;
    void SessionError(const QString& errorText) override;

    // The steps' outcomes.
    void LogoutComplete();
    // A refused write or state read: the device shows why, the failure carries no text of its own.
    void DataError(const QString& errorText);
    std::unique_ptr<ICommTimer> NewTimer() const { return Timers(); }

    // Makes the new step current and runs its entry; the old one goes afterwards.
    template <class TNext>
    void ChangeState()
    {
        FSteps.Change<TNext>(State, *this, Trace);
    }

    TMibObject* const ControlObject;
    TMibObject* const StateObject;
    const int OldStateValue;
    int CheckCount = 0;
    const TCommTimerFactory Timers;
    const TTrace Trace{QStringLiteral("HestaToggleStateCommand")};
    std::unique_ptr<THestaToggleStateStep> State;

private:
    TStepChanges<THestaToggleStateStep> FSteps;
};

using TKembaToggleStateCommand = THestaToggleStateCommand;

// Logs in, then writes.
class TToggleLogin : public TLoginCommandStep<THestaToggleStateCommand> {
public:
    using TLoginCommandStep::TLoginCommandStep;
    const char* Name() const override { return "TToggleLogin"; }
    void Enter() override;
};

class TToggleWrite : public THestaToggleStateStep {
public:
    using THestaToggleStateStep::THestaToggleStateStep;
    const char* Name() const override { return "TToggleWrite"; }
    void Enter() override;
    void ResponseOK() override;
    void DataError(const QString& text) override { Command.DataError(text); }

private:
    std::unique_ptr<TMibObject> Value;
    TMibObjectList Objects;
};

class TToggleLogout : public TLoginCommandStep<THestaToggleStateCommand> {
public:
    using TLoginCommandStep::TLoginCommandStep;
    const char* Name() const override { return "TToggleLogout"; }
    void Enter() override;
};

// Waits one poll delay, reads the state, and again until the device has acted.
class TToggleStatusCheck : public THestaToggleStateStep {
public:
    explicit TToggleStatusCheck(THestaToggleStateCommand& command);
    ~TToggleStatusCheck() override;
    const char* Name() const override { return "TToggleStatusCheck"; }
    void Enter() override;
    void ResponseOK() override;
    void DataError(const QString& text) override { Command.DataError(text); }
    void Cancel() override;
    void SessionError(const QString& text) override;

private:
    void TimerFired();

    std::unique_ptr<ICommTimer> Timer;
    TMibObjectList Objects;
};

}  // namespace ovd
