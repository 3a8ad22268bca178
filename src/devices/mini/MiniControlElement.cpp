#include "devices/mini/MiniControlElement.h"

#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/mini/MiniRps.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

constexpr int kEnabledValue = 20;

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

bool TMiniControlElement::IsEnabledBy(const TMibObject* enable)
{
    if (const auto* editable = dynamic_cast<const TEditableMibObject*>(enable))
        return editable->GetValueIsSet() && editable->GetPolledIntegerValue() == kEnabledValue;
    return ValueOf(enable) == kEnabledValue;
}

std::uint8_t TMiniControlElement::ProcessState(bool enabled, bool active)
{
    if (!enabled)
        return kStateDisabled;
    return active ? kStateActive : kStateIdle;
}

void TMiniControlElement::LogProcessState(std::uint8_t state, std::uint8_t& logged, bool force, const QString& name)
{
    if (state == logged && !force)
        return;
    const std::uint8_t eventState = EventState(state);
    if (eventState == 0)
        return;
    GetDeviceEventLog().LogControlFunction(Rps.RpsId, eventState, true, -1, name, 0, NowDateTime());
    logged = state;
}

void TMiniControlElement::RegisterProcessState(std::uint8_t state, std::uint8_t& logged,
                                               const std::function<void()>& log)
{
    if (GetAppConfig().GetLogControlProcessesOnRegistration())
        log();
    else
        logged = state;
}

void TMiniControlElement::SetPolled(TMibObject* obj, std::uint8_t pollKind, bool& registered, bool polled)
{
    if (!obj || registered == polled)
        return;
    if (polled)
        Rps.RegisterPolledObject(pollKind, obj);
    else
        Rps.UnregisterPolledObject(pollKind, obj);
    registered = polled;
}

void TMiniControlElement::Release(TMibObject*& obj, std::uint8_t pollKind, bool& registered)
{
    SetPolled(obj, pollKind, registered, false);
    ReleaseMibObject(obj);
}

void TMiniControlElement::ReleaseConfigObjects(QList<TMibObject**>& objects)
{
    for (TMibObject** obj : objects) {
        if (*obj)
            UnregisterConfig2Object(*obj);
        ReleaseMibObject(*obj);
    }
    objects.clear();
}

int TMiniControlElement::ValueOf(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? obj->GetIntegerValue() : 0;
}

}  // namespace ovd
