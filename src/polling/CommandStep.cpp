/*
 * Builds the log-in sub-command that a writing step runs inside its owner's session.
 */
#include "polling/CommandStep.h"

#include "devices/framework/Rps.h"

namespace ovd {

std::unique_ptr<TRyndoLoginCommand> CreateSessionLogin(const TOvdCommand& owner)
{
    TMibObject* loginObject = nullptr;
    TMibObject* levelObject = nullptr;
    QString password;
    if (!owner.Rps->GetLoginDetails(loginObject, levelObject, password))
        return nullptr;
    auto login = std::make_unique<TRyndoLoginCommand>(loginObject, password, levelObject);
    // RunLogin executes this command directly, so the session it works in has to be copied from
    // the owner here.
    login->SessionHandle = owner.SessionHandle;
    login->Rps = owner.Rps;
    login->SessionSettings = owner.SessionSettings;
    login->SessionKind = owner.SessionKind;
    login->Comms = owner.Comms;
    return login;
}

}  // namespace ovd
