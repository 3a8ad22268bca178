/*
 * Turns a process's enable and activity readings into one state byte, and keeps its objects'
 * places in the poll lists in step with a flag the caller holds. The last logged state is the
 * caller's as well, so the class has no fields of its own. Release goes through SetPolled so that
 * an object leaves its list before it is given back.
 */
#include "devices/mini/MiniControlElement.h"

#include "devices/framework/ControlProcessLog.h"
#include "devices/mini/MiniRps.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

constexpr int kEnabledValue = 20;

}  // namespace

bool TMiniControlElement::IsEnabledBy(const TMibObject* enable)
{
    if (const auto* editable = dynamic_cast<const TEditableMibObject*>(enable))
        return editable->GetValueIsSet() && editable->GetPolledIntegerValue() == kEnabledValue;
    // Null or no value gives 0 here, which is not 20, so both count as disabled.
    return ValueOf(enable) == kEnabledValue;
}

std::uint8_t TMiniControlElement::ProcessState(bool enabled, bool active)
{
    // Disabled wins over activity: enabled false with active true gives 1, not 3.
    if (!enabled)
        return kStateDisabled;
    return active ? kStateActive : kStateIdle;
}

void TMiniControlElement::LogProcessState(std::uint8_t state, std::uint8_t& logged, bool force, const QString& name)
{
    LogControlProcessState(Rps.RpsId, state, logged, force, name);
}

void TMiniControlElement::RegisterProcessState(std::uint8_t state, std::uint8_t& logged,
                                               const std::function<void()>& log)
{
    RegisterControlProcessState(state, logged, log);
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
        // The list holds the addresses of the owner's pointers, so the release below nulls the
        // fields themselves.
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
