/*
 * Builds objects from the specification the device has at the moment of the call and passes them
 * to the device's poll lists. The factories give null while no specification is loaded, and the
 * registration helpers ignore null, so callers can chain the two without a check. Editable objects
 * are additionally tied to their device, and ranged ones get a range of their own.
 */
#include "devices/lisko/LiskoElement.h"

#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "mib/EditableMibObject.h"
#include "mib/FreeRangingEditableMibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpec.h"

namespace ovd {

// AsRps is called during construction, so the device must already be able to answer it.
TLiskoElement::TLiskoElement(ILiskoDevice& device) : Device(device), Rps(device.AsRps()) {}

TMibObject* TLiskoElement::CreateConfigObject(const QString& name)
{
    const TMibSpec* spec = Device.GetInterfaceSpec();
    return spec ? spec->CreateMibObject(name).release() : nullptr;
}

TMibObject* TLiskoElement::CreateConfigTableObject(const QString& name, const QList<int>& indexes, int count)
{
    const TMibSpec* spec = Device.GetInterfaceSpec();
    // Only the first count indexes are used: {4, 7, 9} with a count of 2 addresses the cell {4,
    // 7}. A count beyond the list's length takes the whole list.
    return spec ? spec->CreateTableCell(name, indexes.mid(0, count)).release() : nullptr;
}

TMibObject* TLiskoElement::CreateEditableObject(const QString& name)
{
    // The release hands ownership to the caller, who must delete the object or wrap it at once.
    return NewEditableObject(name).release();
}

namespace {

template <class T>
std::unique_ptr<T> NewOwnedEditable(const TMibSpec* spec, const QString& name, TRps& rps)
{
    if (!spec)
        return nullptr;
    auto obj = std::make_unique<T>(spec->GetItemSpec(name));
    // The object learns both its device and that device's id here; the plain configuration objects
    // above get neither.
    obj->SetRps(&rps);
    obj->SetRpsId(rps.RpsId);
    return obj;
}

}  // namespace

std::unique_ptr<TEditableMibObject> TLiskoElement::NewEditableObject(const QString& name)
{
    return NewOwnedEditable<TEditableMibObject>(Device.GetInterfaceSpec(), name, Rps);
}

std::unique_ptr<TFreeRangingEditableMibObject> TLiskoElement::NewRangedObject(const QString& name)
{
    auto obj = NewOwnedEditable<TFreeRangingEditableMibObject>(Device.GetInterfaceSpec(), name, Rps);
    // The range is copied by value, so a later SetRange on this object leaves the specification's
    // range as it was. An item without a range skips the copy.
    if (obj && obj->GetSpec()->Range)
        obj->GetOwnRange() = *obj->GetSpec()->Range;
    return obj;
}

namespace {

// The item's default, which a plain object of an item of known access does not take of its own.
class TLiskoDefaultObject : public TMibObject {
public:
    explicit TLiskoDefaultObject(TMibObjectSpec& spec) : TMibObject(spec) { SetDefaultValue(); }
};

}  // namespace

std::unique_ptr<TMibObject> TLiskoElement::NewDefaultObject(const QString& name)
{
    const TMibSpec* spec = Device.GetInterfaceSpec();
    if (!spec)
        return nullptr;
    return std::make_unique<TLiskoDefaultObject>(spec->GetItemSpec(name));
}

TMibObject* TLiskoElement::CreateEditableTableObject(const QString&, const QList<int>&, int)
{
    return nullptr;
}

TMibObject* TLiskoElement::CreateRealTimeObject(const QString& name)
{
    // Real-time and configuration objects are built alike; what sets them apart is the poll list
    // they are registered in.
    return CreateConfigObject(name);
}

TMibObject* TLiskoElement::CreateRealTimeTableObject(const QString& name, const QList<int>& indexes, int count)
{
    return CreateConfigTableObject(name, indexes, count);
}

void TLiskoElement::RegisterPolledObject(std::uint8_t pollKind, TMibObject* obj)
{
    if (obj)
        Rps.RegisterPolledObject(pollKind, obj);
}

void TLiskoElement::UnregisterPolledObject(std::uint8_t pollKind, TMibObject* obj)
{
    // A request for the alarm-state list is dropped silently, so the object is still registered
    // there when this returns.
    if (obj && pollKind != kPollAlarmState)
        Rps.UnregisterPolledObject(pollKind, obj);
}

}  // namespace ovd
