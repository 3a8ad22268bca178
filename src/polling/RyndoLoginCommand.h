#pragma once
// Logs on to a device that accepts configuration writes only at the read/write access level, inside
// a session its owner has open, and logs off again afterwards. Never queued: a writing command
// creates one, gives it its session and runs it as a sub-step, listening to its OnSuccess and
// OnFailure, inside which it may free it.

#include "polling/CommandRequest.h"
#include "devices/framework/OvdCommand.h"
#include "polling/Trace.h"
#include "mib/MibObjectList.h"

#include <QString>
#include <memory>

namespace ovd {

class TMibObject;
class TRyndoLoginCommand;

// One step of the log-in or log-off, with the one request it waits for.
class TLoginState {
public:
    explicit TLoginState(TRyndoLoginCommand& command) : Command(command) {}
    virtual ~TLoginState() = default;
    TLoginState(const TLoginState&) = delete;
    TLoginState& operator=(const TLoginState&) = delete;

    virtual void Enter() = 0;
    virtual void ResponseOK() = 0;
    void CancelRequest();
    // The session is gone, and the request with it.
    void ForgetRequest() { Request.Outstanding = false; }

protected:
    void ReadObject(TMibObject* obj);
    void WriteObject(TMibObject* obj);
    bool AccessIsReadWrite() const;
    void Trace(const QString& line) const;

    TRyndoLoginCommand& Command;
    TCommandRequest Request;
    // Carries the one object of the step's request.
    TMibObjectList Objects;

private:
    void Queue(TMibObject* obj, bool isGet);
};

class TRyndoLoginCommand : public TOvdCommand {
public:
    // The read/write serial access level.
    static constexpr int kAccessReadWrite = 81;

    // The objects are the device's; the command checks the access level first.
    TRyndoLoginCommand(TMibObject* loginObject, const QString& password, TMibObject* accessLevelObject);
    ~TRyndoLoginCommand() override;

    void Execute() override;
    void Cancel() override;
    // Forgets the request; no event: the owning command reports the session error itself.
    void SessionError(const QString& errorText) override;
    // Used instead of Execute to log off.
    void Logout();

    // Makes the new state current, runs its entry, then frees the old one.
    template <class TNext>
    void ChangeState()
    {
        const std::unique_ptr<TLoginState> old = std::exchange(State, std::make_unique<TNext>(*this));
        State->Enter();
    }

    TMibObject* const LoginObject;
    TMibObject* const AccessLevelObject;
    const QString Password;
    std::unique_ptr<TLoginState> State;
    const TTrace Trace{QStringLiteral("RyndoLoginCommand")};
};

class TCheckSerialAccess : public TLoginState {
public:
    using TLoginState::TLoginState;
    void Enter() override;
    void ResponseOK() override;
};

class TLogin : public TLoginState {
public:
    using TLoginState::TLoginState;
    void Enter() override;
    void ResponseOK() override;
};

class TCheckLoginSuccess : public TLoginState {
public:
    using TLoginState::TLoginState;
    void Enter() override;
    void ResponseOK() override;
};

class TLogOut : public TLoginState {
public:
    using TLoginState::TLoginState;
    void Enter() override;
    void ResponseOK() override;
};

}  // namespace ovd
