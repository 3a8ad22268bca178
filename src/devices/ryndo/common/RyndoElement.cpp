/*
 * Creates an element's objects by name, registers them for polling where needed, and records each
 * as a binding of field, poll group and editability. DestroyMibObjects later undoes exactly what
 * the bindings say, so the remembered kind has to match the actual registration. Objects created
 * without going through these methods are not released by that loop.
 */
#include "devices/ryndo/common/RyndoElement.h"

#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "devices/mini/MiniRps.h"

namespace ovd {

TMibObject* TRyndoElement::Remember(TMibObject*& field, TMibObject* obj, int pollKind, bool editable)
{
    // The binding refers to the caller's field, not to a copy of the pointer, so that releasing
    // can set it to null. The field must therefore stay in place until the bindings are cleared.
    field = obj;
    // Bound once for each interface load and kept as bound: no room is kept for more.
    FBindings.reserve(FBindings.size() + 1);
    FBindings.emplace_back(field, pollKind, editable);
    return obj;
}

TMibObject* TRyndoElement::BindConfig(TMibObject*& field, const QString& name)
{
    // CreateConfigObject registers it in configuration group 2 already.
    return Remember(field, CreateConfigObject(name), kPollConfig2);
}

TMibObject* TRyndoElement::BindRealTime1(TMibObject*& field, const QString& name)
{
    TMibObject* obj = CreateRealTimeObject(name);
    RegisterRealTime1Object(obj);
    return Remember(field, obj, kPollRealTime1);
}

TMibObject* TRyndoElement::BindRealTime2(TMibObject*& field, const QString& name)
{
    TMibObject* obj = CreateRealTimeObject(name);
    RegisterRealTime2Object(obj);
    return Remember(field, obj, kPollRealTime2);
}

TMibObject* TRyndoElement::BindRealTime(TMibObject*& field, const QString& name)
{
    // Without a poll group there is nothing to unregister later; the object is only released.
    return Remember(field, CreateRealTimeObject(name), kNotPolled);
}

TMibObject* TRyndoElement::BindEditable(TMibObject*& field, const QString& name)
{
    return Remember(field, CreateEditableObject(name), kPollConfig2, true);
}

TMibObject* TRyndoElement::BindConfigCell(TMibObject*& field, const QString& name, int index)
{
    return Remember(field, CreateConfigTableObject(name, {index}, 1), kPollConfig2);
}

TMibObject* TRyndoElement::BindRealTimeCell(TMibObject*& field, const QString& name, int index, int pollKind)
{
    TMibObject* obj = CreateRealTimeTableObject(name, {index}, 1);
    // A kind other than these two registers nothing here, so it should be kNotPolled: the release
    // loop unregisters from whatever kind was remembered.
    if (pollKind == kPollRealTime1)
        RegisterRealTime1Object(obj);
    else if (pollKind == kPollRealTime2)
        RegisterRealTime2Object(obj);
    return Remember(field, obj, pollKind);
}

TMibObject* TRyndoElement::BindEditableCell(TMibObject*& field, const QString& name, int index)
{
    return Remember(field, CreateEditableTableObject(name, {index}, 1), kPollConfig2, true);
}

QString TRyndoElement::EitherName(const QString& first, const QString& second) const
{
    // Only the first name is looked up; the second is returned even when the interface lacks it
    // too.
    return HasMibObject(first) ? first : second;
}

void TRyndoElement::ForwardPollingDisabled(std::initializer_list<TRpsElement*> owned)
{
    for (TRpsElement* element : owned)
        if (element)
            element->PollingDisabled();
}

void TRyndoElement::DestroyMibObjects()
{
    // Last bound, first released.
    for (auto it = FBindings.rbegin(); it != FBindings.rend(); ++it) {
        TMibObject*& field = it->Field();
        // The poll list and the pending changes refer to the object, so it leaves both before it
        // is released.
        if (field && it->PollKind() != kNotPolled)
            Rps.UnregisterPolledObject(static_cast<std::uint8_t>(it->PollKind()), field);
        if (field && it->Editable() && Rps.PendingChangeElement)
            Rps.PendingChangeElement->RemoveEditableObject(*field);
        ReleaseMibObject(field);
    }
    // Emptied so that the destructor's call, after an earlier release, finds nothing left to undo.
    FBindings.clear();
}

}  // namespace ovd
