/*
 * Gives elements the device's shared objects and moves them in and out of its poll lists. Both
 * kinds of call end in Rps, so the element itself keeps no record of what it obtained or
 * registered. The configuration factories register what they create, while the real-time ones
 * leave that to the caller. Releasing does not unregister, so an element first takes an object out
 * of its list and then releases it.
 */
#include "devices/mini/MiniElement.h"

#include "devices/mini/MiniPendingChangeElement.h"
#include "devices/mini/MiniRps.h"
#include "devices/framework/PollingManager.h"
#include "mib/EditableMibObject.h"
#include "mib/MibSpec.h"

namespace ovd {

TMibObject* TMiniElement::CreateConfigObject(const QString& name)
{
    TMibObject* obj = GetMibObject(MibObjectClassOf<TMibObject>(), name);
    RegisterConfig2Object(obj);
    return obj;
}

TMibObject* TMiniElement::CreateConfigTableObject(const QString& name, const QList<int>& indexes, int count)
{
    TMibObject* obj = GetTableMibObject(MibObjectClassOf<TMibObject>(), name, indexes, count);
    RegisterConfig2Object(obj);
    return obj;
}

TMibObject* TMiniElement::CreateEditableObject(const QString& name)
{
    return AttachEditable(GetMibObject(SpecMibObjectClassOf<TEditableMibObject>(), name));
}

TMibObject* TMiniElement::CreateEditableTableObject(const QString& name, const QList<int>& indexes, int count)
{
    return AttachEditable(GetTableMibObject(SpecMibObjectClassOf<TEditableMibObject>(), name, indexes, count));
}

TMibObject* TMiniElement::AttachEditable(TMibObject* obj)
{
    // Registered before the cast, so an object that turns out to be plain is still polled; it just
    // takes no part in pending changes.
    RegisterConfig2Object(obj);
    // Another element may have made the shared object as a plain one first.
    if (auto* editable = dynamic_cast<TEditableMibObject*>(obj)) {
        // A device may have no pending-change element; the object is bound to its owner all the
        // same.
        if (Rps.PendingChangeElement)
            Rps.PendingChangeElement->AddEditableObject(*editable);
        // Virtual, so a derived element can bind the object to an owner other than the device.
        BindEditableObject(*editable);
    }
    return obj;
}

void TMiniElement::BindEditableObject(TEditableMibObject& obj)
{
    obj.SetRps(&Rps);
}

TMibObject* TMiniElement::CreateRealTimeObject(const QString& name)
{
    return GetRealTimeMibObject(MibObjectClassOf<TMibObject>(), name);
}

TMibObject* TMiniElement::CreateRealTimeTableObject(const QString& name, const QList<int>& indexes, int count)
{
    return GetRealTimeTableMibObject(MibObjectClassOf<TMibObject>(), name, indexes, count);
}

void TMiniElement::RegisterConfig1Object(TMibObject* obj)
{
    Rps.RegisterPolledObject(kPollConfig1, obj);
}

void TMiniElement::RegisterConfig2Object(TMibObject* obj)
{
    Rps.RegisterPolledObject(kPollConfig2, obj);
}

void TMiniElement::RegisterRealTime1Object(TMibObject* obj)
{
    Rps.RegisterPolledObject(kPollRealTime1, obj);
}

void TMiniElement::RegisterRealTime2Object(TMibObject* obj)
{
    Rps.RegisterPolledObject(kPollRealTime2, obj);
}

void TMiniElement::UnregisterConfig2Object(TMibObject* obj)
{
    // The caller must still hold the pointer: ReleaseMibObject nulls it, so this call has to come
    // first.
    Rps.UnregisterPolledObject(kPollConfig2, obj);
}

void TMiniElement::UnregisterRealTime1Object(TMibObject* obj)
{
    Rps.UnregisterPolledObject(kPollRealTime1, obj);
}

void TMiniElement::UnregisterRealTime2Object(TMibObject* obj)
{
    Rps.UnregisterPolledObject(kPollRealTime2, obj);
}

void TMiniElement::ReleaseMibObject(TMibObject*& obj)
{
    // Since a release leaves null behind, a second clean-up, such as the one from a destructor
    // after DestroyMibObjects has already run, does nothing here.
    if (obj)
        Rps.ReleaseMibObject(obj);
}

void TMiniElement::ReleaseMibObject(TPackedObjectRef& obj)
{
    // The packed reference cannot bind to a plain pointer reference, so the release works on a
    // local copy and the null it leaves is written back.
    TMibObject* held = obj;
    ReleaseMibObject(held);
    obj = held;
}

TMibObject* TMiniElement::GetMibObject(const TMibObjectClass& objClass, const QString& name)
{
    return Rps.GetMibObject(objClass, name);
}

TMibObject* TMiniElement::GetTableMibObject(const TMibObjectClass& objClass, const QString& name,
                                            const QList<int>& indexes, int count)
{
    return Rps.GetTableMibObject(objClass, name, indexes, count);
}

TMibObject* TMiniElement::GetRealTimeMibObject(const TMibObjectClass& objClass, const QString& name)
{
    return Rps.GetRealTimeMibObject(objClass, name);
}

TMibObject* TMiniElement::GetRealTimeTableMibObject(const TMibObjectClass& objClass, const QString& name,
                                                    const QList<int>& indexes, int count)
{
    return Rps.GetRealTimeTableMibObject(objClass, name, indexes, count);
}

bool TMiniElement::HasMibObject(const QString& name) const
{
    // Also false while the device has no interface specification yet.
    return Rps.MibSpec && Rps.MibSpec->HasMibComponent(name);
}

std::int32_t TMiniElement::GetSpecIntegerValue(const QString& name) const
{
    // Reads the value from an object made from the specification for this call, so nothing is
    // polled. MibSpec must be set beforehand; HasMibObject tells whether it is and whether it
    // knows the name.
    return Rps.MibSpec->CreateMibObject(name)->GetIntegerValue();
}

}  // namespace ovd
