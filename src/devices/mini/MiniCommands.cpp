/*
 * Writes a control object, then reads a state object until it differs from its starting value, and
 * finally reads any follow-up objects. Execute sends the write, and each reply moves Step on: 1 is
 * the write, 2 the state reads, 3 the follow-up read. One request is sent at a time, with Objects
 * refilled before each.
 */
#include "devices/mini/MiniCommands.h"

#include "mib/MibObject.h"
#include "mib/MibTypes.h"

namespace ovd {

// The control object is cloned, but the state object is kept by address and must outlive the
// command. Its value here, before the write, is the baseline for StateChanged.
TCMiniSetProcessState::TCMiniSetProcessState(const TMibObject& controlObject, const TMibObjectList* followUpObjects,
                                             TMibObject& stateObject)
    : ControlObject(TMibObject::CreateClone(controlObject)), StateObject(&stateObject)
{
    switch (stateObject.GetSpec()->GetSysType()) {
    case TSysType::stInteger:
        StartIntegerValue = stateObject.GetIntegerValue();
        break;
    case TSysType::stBoolean:
        StartBooleanValue = stateObject.GetBooleanValue();
        break;
    default:
        break;
    }
    if (followUpObjects) {
        FollowUpObjects = std::make_unique<TMibObjectList>();
        FollowUpObjects->AddList(*followUpObjects);
    }
}

TCMiniSetProcessState::~TCMiniSetProcessState() = default;

void TCMiniSetProcessState::Execute()
{
    Objects.Clear();
    Objects.Add(ControlObject.get());
    Step = 1;
    Send(false);
}

void TCMiniSetProcessState::Send(bool isGet)
{
    TCommandRequest::TEvents events;
    events.Complete = [this] { ResponseOK(); };
    events.Error = [this](const QString&) { RequestError(); };
    if (isGet)
        Request.Read(*this, Objects, std::move(events));
    else
        Request.Write(*this, Objects, std::move(events));
}

void TCMiniSetProcessState::ReadState()
{
    Objects.Clear();
    Objects.Add(StateObject);
    Step = 2;
    Send(true);
}

bool TCMiniSetProcessState::StateChanged() const
{
    // A state object of another type never confirms.
    switch (StateObject->GetSpec()->GetSysType()) {
    case TSysType::stInteger:
        return StateObject->GetIntegerValue() != StartIntegerValue;
    case TSysType::stBoolean:
        return StateObject->GetBooleanValue() != StartBooleanValue;
    default:
        return false;
    }
}

void TCMiniSetProcessState::ResponseOK()
{
    switch (Step) {
    case 1:
        ReadState();
        break;
    case 2:
        // Counted before the test, so the read numbered kMaxStateReads is the last one, and a
        // change seen on it still succeeds.
        ++ReadCount;
        if (!StateChanged()) {
            if (ReadCount < kMaxStateReads)
                ReadState();
            else
                CommandFailed(QString());
            break;
        }
        // Set before sending, so that the reply to the follow-up read reaches the default case and
        // completes the command.
        Step = 3;
        if (!FollowUpObjects) {
            CommandComplete();
            break;
        }
        Objects.Clear();
        Objects.AddList(*FollowUpObjects);
        Send(true);
        break;
    default:
        CommandComplete();
        break;
    }
}

void TCMiniSetProcessState::RequestError()
{
    // A failed write is not retried, and a failed follow-up read fails the command even though the
    // state change was confirmed.
    if (Step != 2) {
        CommandFailed(QString());
        return;
    }
    // A failed read counts toward the bound as well: a device that keeps failing it cannot hold
    // the line for ever.
    if (++ReadCount < kMaxStateReads)
        ReadState();
    else
        CommandFailed(QString());
}

}  // namespace ovd
