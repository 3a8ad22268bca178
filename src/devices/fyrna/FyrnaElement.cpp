/*
 * Links a device element to the MIB objects it uses: fetches them from the device by name, puts
 * them on the poll list that refreshes them and ties editable ones to the pending changes.
 * BindObjects drives this from a table of rows and fills an array in which an object keeps its
 * row's index. Objects may be shared between elements, so nothing here deletes them; leaving a
 * poll list and releasing the object are separate steps. The device's default getters throw, as
 * they stand for a device with no interface loaded.
 */
#include "devices/fyrna/FyrnaElement.h"

#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "devices/fyrna/FyrnaPendingChangeElement.h"
#include "mib/EditableMibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibTableType.h"
#include "mib/PrecisionMibObject.h"

#include <algorithm>

namespace ovd {
namespace {

// Marked as not returning so that the getters can end in it without a return value.
[[noreturn]] void RaiseNoInterface()
{
    throw EDontLikeThoseMibObjects(QStringLiteral("The device has no interface loaded."));
}

const TMibObjectClass& PlainClass()
{
    return MibObjectClassOf<TMibObject>();
}

}  // namespace

int FyrnaCountedRows(const TMibObject* count, const TIMibSpec* spec, const QString& columnName)
{
    if (!count || !count->GetValueIsSet())
        return 0;
    const TMibTableColumnSpec* column = spec ? spec->FindMibTableColumn(columnName) : nullptr;
    const int allowed = column && column->TableType ? column->TableType->RowCount : 0;
    // A count of 20 against 16 allowed rows gives 16, and -1 gives 0. Without the spec or the
    // column no row is allowed, so the result is 0 whatever was read.
    return std::clamp(count->GetIntegerValue(), 0, allowed);
}

TMibObject* IFyrnaDevice::GetConfigObject(const TMibObjectClass&, const QString&)
{
    RaiseNoInterface();
}

TMibObject* IFyrnaDevice::GetConfigTableObject(const TMibObjectClass&, const QString&, const QList<int>&)
{
    RaiseNoInterface();
}

TMibObject* IFyrnaDevice::GetRealTimeObject(const TMibObjectClass&, const QString&)
{
    RaiseNoInterface();
}

TMibObject* IFyrnaDevice::GetRealTimeTableObject(const TMibObjectClass&, const QString&, const QList<int>&)
{
    RaiseNoInterface();
}

void IFyrnaDevice::ReleaseMibObject(TMibObject*& obj)
{
    // Only the caller's pointer is cleared here; the object itself is left alone.
    obj = nullptr;
}

TFyrnaElement::TFyrnaElement(IFyrnaDevice& device) : FDevice(&device), FRps(&device.AsRps()) {}

// Both pointers change together, since objects come through one and poll lists through the other.
// Registrations already made are not moved.
void TFyrnaElement::SetRps(IFyrnaDevice& device)
{
    FDevice = &device;
    FRps = &device.AsRps();
}

TMibObject* TFyrnaElement::CreateConfigObject(const QString& name)
{
    TMibObject* obj = FDevice->GetConfigObject(PlainClass(), name);
    FRps->RegisterPolledObject(kPollConfig2, obj);
    return obj;
}

TMibObject* TFyrnaElement::CreateConfigTableObject(const QString& name, const QList<int>& indexes, int count)
{
    // Only the first count indexes are used: {3, 7} with a count of 1 fetches row 3.
    TMibObject* obj = FDevice->GetConfigTableObject(PlainClass(), name, indexes.mid(0, count));
    FRps->RegisterPolledObject(kPollConfig2, obj);
    return obj;
}

TMibObject* TFyrnaElement::CreateEditableObject(const QString& name)
{
    return Editable(FDevice->GetConfigObject(SpecMibObjectClassOf<TEditableMibObject>(), name), kPollConfig2);
}

TMibObject* TFyrnaElement::CreateEditableTableObject(const QString& name, const QList<int>& indexes, int count)
{
    return Editable(FDevice->GetConfigTableObject(SpecMibObjectClassOf<TEditableMibObject>(), name, indexes.mid(0, count)), kPollConfig2);
}

// Leaves polling to the caller: RegisterRealTime1 or RegisterRealTime2 must follow if the value is
// to be refreshed with a group.
TMibObject* TFyrnaElement::CreateRealTimeObject(const QString& name)
{
    return FDevice->GetRealTimeObject(PlainClass(), name);
}

TMibObject* TFyrnaElement::CreateRealTimeTableObject(const QString& name, const QList<int>& indexes, int count)
{
    return FDevice->GetRealTimeTableObject(PlainClass(), name, indexes.mid(0, count));
}

TMibObject* TFyrnaElement::GetConfig1Object(const QString& name)
{
    TMibObject* obj = FDevice->GetConfigObject(PlainClass(), name);
    FRps->RegisterPolledObject(kPollConfig1, obj);
    return obj;
}

TMibObject* TFyrnaElement::GetConfig1TableObject(const QString& name, const QList<int>& indices)
{
    TMibObject* obj = FDevice->GetConfigTableObject(PlainClass(), name, indices);
    FRps->RegisterPolledObject(kPollConfig1, obj);
    return obj;
}

TMibObject* TFyrnaElement::GetEditableConfig1TableObject(const QString& name, const QList<int>& indices)
{
    return Editable(FDevice->GetConfigTableObject(SpecMibObjectClassOf<TEditableMibObject>(), name, indices), kPollConfig1);
}

// For configuration items that belong on another list. BindObjects uses it for those read with
// real-time group 1, which CreateConfigTableObject would also put into configuration group 2.
TMibObject* TFyrnaElement::GetUnpolledTableObject(const QString& name, const QList<int>& indices)
{
    return FDevice->GetConfigTableObject(PlainClass(), name, indices);
}

TMibObject* TFyrnaElement::GetUnpolledObject(const QString& name)
{
    return FDevice->GetConfigObject(PlainClass(), name);
}

TMibObject* TFyrnaElement::Editable(TMibObject* obj, int pollList)
{
    FRps->RegisterPolledObject(static_cast<std::uint8_t>(pollList), obj);
    AttachEditableObject(obj);
    return obj;
}

void TFyrnaElement::AttachEditableObject(TMibObject* obj)
{
    // Another element may have made the shared object as a plain one first.
    auto* editable = dynamic_cast<TEditableMibObject*>(obj);
    // A plain object stays polled but takes no part in pending changes. The cast also gives null
    // for a null pointer.
    if (!editable)
        return;
    if (TFyrnaPendingChangeElement* pending = FDevice->GetPendingChangeElement())
        pending->AddEditableObject(*editable);
    editable->SetRps(FRps);
}

// Undoes only the link to the pending changes; the poll entry and the object itself are given up
// by other calls.
void TFyrnaElement::DetachEditableObject(TMibObject* obj)
{
    if (!dynamic_cast<TEditableMibObject*>(obj))
        return;
    if (TFyrnaPendingChangeElement* pending = FDevice->GetPendingChangeElement())
        pending->RemoveEditableObject(*obj);
}

void TFyrnaElement::ReleaseConfig1Object(TMibObject* obj)
{
    FRps->UnregisterPolledObject(kPollConfig1, obj);
}

void TFyrnaElement::ReleaseConfig2Object(TMibObject* obj)
{
    FRps->UnregisterPolledObject(kPollConfig2, obj);
}

TMibObject* TFyrnaElement::CreateRealTimePrecisionTableObject(const QString& name, const QList<int>& indices)
{
    return FDevice->GetRealTimeTableObject(SpecMibObjectClassOf<TPrecisionMibObject>(), name, indices);
}

void TFyrnaElement::ReleaseObject(TMibObject*& obj)
{
    FDevice->ReleaseMibObject(obj);
}

void TFyrnaElement::RegisterRealTime1(TMibObject* obj)
{
    FRps->RegisterPolledObject(kPollRealTime1, obj);
}

void TFyrnaElement::RegisterRealTime2(TMibObject* obj)
{
    FRps->RegisterPolledObject(kPollRealTime2, obj);
}

void TFyrnaElement::UnregisterRealTime1(TMibObject* obj)
{
    FRps->UnregisterPolledObject(kPollRealTime1, obj);
}

void TFyrnaElement::UnregisterRealTime2(TMibObject* obj)
{
    FRps->UnregisterPolledObject(kPollRealTime2, obj);
}

// The objects span must be at least as long as the rows, since it is indexed by row without a
// check.
void TFyrnaElement::BindObjects(std::span<const TFyrnaObjectRow> rows, std::span<TMibObject*> objects)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const TFyrnaObjectRow& row = rows[i];
        // Cleared first so that a skipped row reads as null and does not keep an object of the
        // previous interface.
        objects[i] = nullptr;
        if (!row.Name)
            continue;
        const QString name = QString::fromLatin1(row.Name);
        const bool realTime = row.Kind == TFyrnaObjectKind::RealTime2 || row.Kind == TFyrnaObjectKind::RealTime;
        const TIMibSpec* spec = realTime ? FDevice->GetRealTimeMibSpec() : FDevice->GetConfigMibSpec();
        if (FDevice->GetRelease() < row.FromRelease)
            continue;
        // A name can be a scalar or a table column, so both are looked up. With no spec loaded an
        // optional row stays null, while a row without the flag still goes to the device's getter.
        if (row.OnlyWhenPresent && !(spec && (spec->HasMibComponent(name) || spec->HasMibTableColumn(name))))
            continue;
        // Cell 0 means a scalar; "riv-Value" with cell 6 becomes a table object with index 6.
        const QList<int> cell{row.Cell};
        switch (row.Kind) {
        case TFyrnaObjectKind::Config:
            objects[i] = row.Cell ? CreateConfigTableObject(name, cell, 1) : CreateConfigObject(name);
            break;
        case TFyrnaObjectKind::Editable:
            objects[i] = row.Cell ? CreateEditableTableObject(name, cell, 1) : CreateEditableObject(name);
            break;
        case TFyrnaObjectKind::ConfigInRealTime1:
            objects[i] = row.Cell ? GetUnpolledTableObject(name, cell) : GetUnpolledObject(name);
            RegisterRealTime1(objects[i]);
            break;
        case TFyrnaObjectKind::RealTime2:
            objects[i] = row.Cell ? CreateRealTimeTableObject(name, cell, 1) : CreateRealTimeObject(name);
            RegisterRealTime2(objects[i]);
            break;
        // Bound but put on no poll list, which suits objects such as start, stop and start time
        // that are read or written on request.
        case TFyrnaObjectKind::RealTime:
            objects[i] = row.Cell ? CreateRealTimeTableObject(name, cell, 1) : CreateRealTimeObject(name);
            break;
        }
    }
}

}  // namespace ovd
