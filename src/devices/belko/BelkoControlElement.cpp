#include "devices/belko/BelkoControlElement.h"

#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "devices/belko/BelkoRps.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniCommands.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"
#include "mib/MibObjectSpec.h"

#include <variant>

namespace ovd {
namespace {

constexpr int kEnabledValue = 20;
constexpr std::uint8_t kStateDisabled = 1;
constexpr std::uint8_t kStateActive = 3;
constexpr std::uint8_t kStateIdle = 4;

// The event-log state of a control state: 5 disabled, 4 enabled, 1 active, 2 inactive; 0 none.
std::uint8_t EventState(std::uint8_t state)
{
    switch (state) {
    case 1:
        return 5;
    case 2:
        return 4;
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return 0;
    }
}

}  // namespace

TBelkoControlElement::TBelkoControlElement(TBelko& rps) : TMiniElement(rps), Belko(rps) {}

bool TBelkoControlElement::IsEnabled() const
{
    if (const auto* editable = dynamic_cast<const TEditableMibObject*>(EnableObject))
        return editable->GetValueIsSet() && editable->GetPolledIntegerValue() == kEnabledValue;
    return ValueOf(EnableObject) == kEnabledValue;
}

std::uint8_t TBelkoControlElement::GetControlState() const
{
    if (!IsEnabled())
        return kStateDisabled;
    return IsActive() ? kStateActive : kStateIdle;
}

void TBelkoControlElement::LogControlState(bool force)
{
    const std::uint8_t state = GetControlState();
    if (state == LoggedState && !force)
        return;
    const std::uint8_t eventState = EventState(state);
    if (eventState == 0)
        return;
    QString name;
    GetControlName(name);
    GetDeviceEventLog().LogControlFunction(Rps.RpsId, eventState, true, -1, name, 0, NowDateTime());
    LoggedState = state;
}

void TBelkoControlElement::RpsRegistered()
{
    if (GetAppConfig().GetLogControlProcessesOnRegistration())
        LogControlState(true);
    else
        LoggedState = GetControlState();
}

void TBelkoControlElement::DestroyMibObjects()
{
    LoggedState = 0;
    for (TMibObject** obj : ConfigObjects) {
        if (*obj)
            UnregisterConfig2Object(*obj);
        ReleaseMibObject(*obj);
    }
    ConfigObjects.clear();
}

void TBelkoControlElement::SetPolled(TMibObject* obj, std::uint8_t pollKind, bool& registered, bool polled)
{
    if (!obj || registered == polled)
        return;
    if (polled)
        Rps.RegisterPolledObject(pollKind, obj);
    else
        Rps.UnregisterPolledObject(pollKind, obj);
    registered = polled;
}

void TBelkoControlElement::Release(TMibObject*& obj, std::uint8_t pollKind, bool& registered)
{
    SetPolled(obj, pollKind, registered, false);
    ReleaseMibObject(obj);
}

int TBelkoControlElement::ValueOf(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? obj->GetIntegerValue() : 0;
}

bool TBelkoControlElement::CanCommand(const TMibObject* control, const TMibObject* state)
{
    return control && state && state->GetValueIsSet();
}

void TBelkoControlElement::TakeInterfaceDefault(TMibObject& obj)
{
    const TMibObjectSpec* spec = obj.GetSpec();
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
