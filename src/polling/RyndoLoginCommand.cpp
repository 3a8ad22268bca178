/*
 * Runs the log-in as a chain of steps, each waiting for one MIB request whose reply picks the next
 * step. Execute starts by reading the access level and is done at once if that is already
 * read/write. Otherwise the password is written and the level read again, and that second reading
 * decides between success and failure. Logout swaps the unused first step for the log-off step.
 * Errors go straight from the request to the command.
 */
#include "polling/RyndoLoginCommand.h"

#include "core/MonitorType.h"
#include "core/Translations.h"
#include "devices/framework/Rps.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// The model's enumeration value name, as the log-in messages name it.
QString ModelName(const TRps& rps)
{
    return TranslateText(MonitorTypeEnumName(rps.Identity->MonitorType));
}

}  // namespace

void TLoginState::CancelRequest()
{
    Request.Cancel(Command);
}

void TLoginState::Queue(TMibObject* obj, bool isGet)
{
    Objects.Add(obj);
    TCommandRequest::TEvents events{
        .Complete = [this] { ResponseOK(); },
        // Nothing of this state is touched after the failure: its handlers may free the command.
        .Error = [command = &Command](const QString& text) { command->CommandFailed(text); },
        .Processing = nullptr,
    };
    if (isGet)
        Request.Read(Command, Objects, std::move(events));
    else
        Request.Write(Command, Objects, std::move(events));
}

void TLoginState::ReadObject(TMibObject* obj)
{
    Queue(obj, true);
}

void TLoginState::WriteObject(TMibObject* obj)
{
    Queue(obj, false);
}

bool TLoginState::AccessIsReadWrite() const
{
    // Looks at the value the last read left in the object, so it counts only in the reply to such
    // a read.
    return Command.AccessLevelObject->GetIntegerValue() == TRyndoLoginCommand::kAccessReadWrite;
}

void TLoginState::Trace(const QString& line) const
{
    Command.Trace.Write(line);
}

TRyndoLoginCommand::TRyndoLoginCommand(TMibObject* loginObject, const QString& password,
                                       TMibObject* accessLevelObject)
    : LoginObject(loginObject), AccessLevelObject(accessLevelObject), Password(password),
      State(std::make_unique<TCheckSerialAccess>(*this))
{
}

TRyndoLoginCommand::~TRyndoLoginCommand()
{
    // Frees the step while every other member still lives; by member order Trace, which the steps
    // write to, would go first.
    State.reset();
}

void TRyndoLoginCommand::Execute()
{
    State->Enter();
}

void TRyndoLoginCommand::Cancel()
{
    State->CancelRequest();
}

void TRyndoLoginCommand::SessionError(const QString&)
{
    State->ForgetRequest();
}

void TRyndoLoginCommand::Logout()
{
    // The step the constructor made has sent nothing yet when this runs in place of Execute, so it
    // can be dropped without a cancel.
    ChangeState<TLogOut>();
}

void TCheckSerialAccess::Enter()
{
    ReadObject(Command.AccessLevelObject);
}

void TCheckSerialAccess::ResponseOK()
{
    if (AccessIsReadWrite()) {
        Trace(QStringLiteral("Serial access = r/w, Login not required"));
        // The owner may free the command, and this step with it, from its success handler, so
        // nothing may follow but the return.
        Command.CommandComplete();
        return;
    }
    Trace(QStringLiteral("Serial access <> r/w, Login required"));
    Command.ChangeState<TLogin>();
}

void TLogin::Enter()
{
    if (!Command.Rps->SupportsPasswordSecurity()) {
        // With no password to send, the level is read once more and that step words the failure as
        // read-only access.
        Command.ChangeState<TCheckLoginSuccess>();
        return;
    }
    Command.LoginObject->SetStringValue(Command.Password);
    WriteObject(Command.LoginObject);
}

void TLogin::ResponseOK()
{
    Command.ChangeState<TCheckLoginSuccess>();
}

void TCheckLoginSuccess::Enter()
{
    ReadObject(Command.AccessLevelObject);
}

void TCheckLoginSuccess::ResponseOK()
{
    if (AccessIsReadWrite()) {
        Trace(QStringLiteral("Serial access = r/w, Login successfull"));
        Command.CommandComplete();
        return;
    }
    Trace(QStringLiteral("Serial access <> r/w, Login failed"));
    const TRps& rps = *Command.Rps;
    Command.CommandFailed(rps.SupportsPasswordSecurity()
                              ? TranslateFormat(QStringLiteral("The %s password is incorrect."), {ModelName(rps)})
                              : TranslateFormat(QStringLiteral("Remote access to this %s is read-only."),
                                                {ModelName(rps)}));
}

void TLogOut::Enter()
{
    Trace(QStringLiteral("logout"));
    if (!Command.Rps->SupportsPasswordSecurity()) {
        Command.CommandComplete();
        return;
    }
    Command.LoginObject->SetStringValue(QString());
    WriteObject(Command.LoginObject);
}

void TLogOut::ResponseOK()
{
    Command.CommandComplete();
}

}  // namespace ovd
