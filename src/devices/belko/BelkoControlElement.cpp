/*
 * Reduces a process's enable object and activity to one state number, logs its changes and keeps
 * real-time polling in step with whether the process is enabled. Config2Available and
 * RpsRegistered set the polling up, later read events adjust it, and DestroyMibObjects undoes it
 * from the derived class down to the base. A stop command is queued with callbacks that clear the
 * pending flag and notify Rps.
 */
#include "devices/belko/BelkoControlElement.h"

#include "devices/belko/BelkoParts.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniCommands.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"
#include "mib/MibObjectSpec.h"

#include <variant>

namespace ovd {

TBelkoControlElement::TBelkoControlElement(TBelkoParts& rps) : TMiniControlElement(rps), Belko(rps) {}

bool TBelkoControlElement::IsEnabled() const
{
    return IsEnabledBy(EnableObject);
}

std::uint8_t TBelkoControlElement::GetControlState() const
{
    return ProcessState(IsEnabled(), IsActive());
}

void TBelkoControlElement::LogControlState(bool force)
{
    QString name;
    GetControlName(name);
    LogProcessState(GetControlState(), LoggedState, force, name);
}

void TBelkoControlElement::RpsRegistered()
{
    // The callback goes through the virtual LogControlState, so a class that overrides it to do
    // nothing stays silent at registration too.
    RegisterProcessState(GetControlState(), LoggedState, [this] { LogControlState(true); });
}

void TBelkoControlElement::DestroyMibObjects()
{
    LoggedState = 0;
    // ConfigObjects is virtual, so this must run while the derived part still exists. That is why
    // the concrete classes call DestroyMibObjects from their own destructors: in a base destructor
    // their override would no longer be reached.
    QList<TMibObject**> objects = ConfigObjects();
    ReleaseConfigObjects(objects);
}

bool TBelkoControlElement::CanCommand(const TMibObject* control, const TMibObject* state)
{
    return control && state && state->GetValueIsSet();
}

void TBelkoControlElement::TakeInterfaceDefault(TMibObject& obj)
{
    const TMibObjectSpec* spec = obj.GetSpec();
    // A value already set wins over the default. Only a 32-bit integer default is taken; with one
    // of another type the object stays unset.
    if (obj.GetValueIsSet() || !spec || !spec->DefaultValue)
        return;
    if (const auto* value = std::get_if<std::int32_t>(&*spec->DefaultValue))
        obj.SetIntegerValue(*value);
}

TCommandHandle TBelkoControlElement::QueueProcessCommand(const TMibObject& control, TMibObject& state,
                                                         const QList<TMibObject*>& followUps,
                                                         std::function<void()> succeeded, std::function<void()> failed)
{
    TMibObjectList list;
    for (TMibObject* obj : followUps) {
        if (obj)
            list.Add(obj);
    }
    auto command = std::make_unique<TCMiniSetProcessState>(control, followUps.isEmpty() ? nullptr : &list, state);
    command->SessionKind = skConnectNow;
    command->SetOnSuccess([succeeded = std::move(succeeded)](TCommandHandle) { succeeded(); });
    command->SetOnFailure([failed = std::move(failed)](TCommandHandle, const QString&) { failed(); });
    return Rps.AddCommand(std::move(command));
}

void TBelkoPolledStateElement::Config2Available()
{
    // The first configuration read polls the state once, so that it is known.
    SetPolled(StateObject, kPollRealTime1, StateRegistered, true);
}

void TBelkoPolledStateElement::RpsRegistered()
{
    UpdatePolling();
    TBelkoControlElement::RpsRegistered();
}

void TBelkoPolledStateElement::RealTime1Changed()
{
    // With the flag set, this read can start polling as well as stop it. Without it, a disabled
    // process is dropped here and polling resumes only through Config2Changed.
    if (ReevaluateAtRealTime1)
        UpdatePolling();
    else if (!IsEnabled())
        SetPolling(false);
}

void TBelkoPolledStateElement::SetPolling(bool polled)
{
    SetPolled(StateObject, kPollRealTime1, StateRegistered, polled);
}

void TBelkoPolledStateElement::DestroyMibObjects()
{
    Release(StateObject, kPollRealTime1, StateRegistered);
    TBelkoControlElement::DestroyMibObjects();
}

void TBelkoStoppableProcess::DestroyMibObjects()
{
    Release(StartTime, StartTimeList, StartTimeRegistered);
    ReleaseMibObject(StopObject);
    StopSent = false;
    TBelkoPolledStateElement::DestroyMibObjects();
}

void TBelkoStoppableProcess::QueueStop(const QList<TMibObject*>& followUps, std::function<void()> succeeded)
{
    if (!CanCommand(StopObject, StateObject))
        return;
    TakeInterfaceDefault(*StopObject);
    StopSent = true;
    CommandHandle = QueueProcessCommand(
        *StopObject, *StateObject, followUps,
        [this, succeeded = std::move(succeeded)] {
            // The caller's step runs while StopSent is still true. The flag is cleared before the
            // notification, so listeners that look then see the command as ended.
            succeeded();
            StopSent = false;
            LogControlState(false);
            Rps.NotifyControlStateChanged();
        },
        [this] {
            StopSent = false;
            Rps.NotifyControlStateChanged();
        });
    Rps.NotifyControlStateChanged();
}

}  // namespace ovd
