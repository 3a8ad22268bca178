/*
 * Carries a Mini device from identification through polling to registration. Initialise creates
 * the polling manager and the standing elements; ApplyIdentity then loads the interface that the
 * object lookups depend on. Poll results arrive as events, which are passed on to the elements
 * before the device logs or announces values. A changed serial number makes Reinitialise drop and
 * rebuild the objects, while a changed version clears Registered.
 */
#include "devices/mini/MiniRps.h"

#include "core/Translations.h"
#include "devices/mini/MiniAlarmElement.h"
#include "devices/mini/MiniDataAgeElement.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "devices/mini/MiniPollingManager.h"
#include "devices/framework/RegisteredSerialStore.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"

#include <limits>

namespace ovd {

TMiniRps::TMiniRps() : TMiniRps(TMiniModelItems{}) {}

TMiniRps::TMiniRps(const TMiniModelItems& items, const std::optional<TPollingServices>& services)
    : Services(services ? *services : DefaultPollingServices()), FItems(items)
{
}

float LoggedRealValue(const TMibObject* obj)
{
    // NaN marks a value that was never read, so the log can tell it from a real zero.
    return obj && obj->GetValueIsSet() ? obj->GetRealValue() : std::numeric_limits<float>::quiet_NaN();
}

void TMiniRps::PrepareToFreeElements()
{
    if (PendingChangeElement)
        PendingChangeElement->DestroyMibObjects();
    PollingManager.reset();
}

void TMiniRps::FreePendingChangeElement()
{
    FreeElements(PendingChangeElement);
}

TMiniRps::~TMiniRps()
{
    // The order matters: the pending-change element lets go of its objects first but itself
    // outlives the polling manager. Each step tests its pointer, because PrepareToFreeElements and
    // FreePendingChangeElement may already have done part of the work.
    if (PendingChangeElement)
        PendingChangeElement->DestroyMibObjects();
    if (DataAgeElement) {
        // Taken out of the element list before it is freed, so the list never holds a dangling
        // pointer.
        RemoveElement(DataAgeElement.get());
        DataAgeElement.reset();
    }
    PollingManager.reset();
    if (PendingChangeElement) {
        RemoveElement(PendingChangeElement.get());
        PendingChangeElement.reset();
    }
}

void TMiniRps::Initialise()
{
    TRps::Initialise();
    PollingManager = std::make_unique<TMiniPollingManager>(*this, Services);
    // Virtual, so a derived device can supply its own kind of element; a call from the constructor
    // would not reach the override.
    CreatePendingChangeElement();
    DataAgeElement = std::make_unique<TMiniDataAgeElement>(*this, Services.Timers);
    AddElement(DataAgeElement.get());
}

void TMiniRps::CreatePendingChangeElement()
{
    PendingChangeElement = std::make_unique<TMiniPendingChangeElement>(*this);
    AddElement(PendingChangeElement.get());
}

void TMiniRps::ApplyIdentity(const TRpsIdentity& identity)
{
    TMibSpecCatalogue& catalogue = GetMibSpecCatalogue();
    const TMonitorType model = identity.MonitorType;
    const int version = identity.Version;
    TInterfaceVersions rejected;
    GetRejectedInterfaceVersions(rejected);
    // The version is range-checked before it serves as an index. A negative or too large one is
    // not refused here and goes on to the file check.
    const bool refused = version >= 0 && version < static_cast<int>(rejected.size()) && rejected.test(static_cast<size_t>(version));
    if (refused)
        throw EDontLikeThoseMibObjects(UnsupportedInterfaceText(MonitorTypeName(model), version));
    if (!catalogue.InterfaceFileExists(model, version, false))
        throw EDontLikeThoseMibObjects(MissingInterfaceFileText(model, version));
    // A device registered with version 5 that now reports 6 has to register again, as its objects
    // come from another interface.
    if (Registered && version != Identity->Version)
        Registered = false;
    try {
        MibSpec = &catalogue.LoadInterface(model, version, false);
    } catch (const EDontLikeThoseMibObjects&) {
        throw;
    } catch (const Exception& e) {
        // A damaged file refuses the device like a missing one, instead of escaping the polling.
        throw EDontLikeThoseMibObjects(e.Text());
    }
    // Set only after the interface has loaded; a failed load leaves the previous version in place.
    Identity->Version = version;
}

void TMiniRps::RpsRegistered()
{
    // Set before the base call, because TMiniRectifier::RpsRegistered stamps its log entry with
    // this time.
    RegisteredTime = NowDateTime();
    const QString serial = PollingManager->GetCpuSerialNumber();
    // The store is written only when the serial number differs from the one last registered.
    if (serial != LastRegisteredCpuSerial) {
        LastRegisteredCpuSerial = serial;
        GetRegisteredSerialStore().SetLastRegisteredSerialNumber(RpsId, serial);
    }
    TRps::RpsRegistered();
    LogRealTimeValues();
}

TRpsPendingChangeList* TMiniRps::GetPendingChangeList()
{
    return PendingChangeElement ? &PendingChangeElement->GetPendingChangeList() : nullptr;
}

void TMiniRps::SendPendingChanges()
{
    if (PendingChangeElement && PendingChangeElement->GetPendingChangeList().GetCount() > 0)
        PendingChangeElement->WritePendingChanges();
}

bool TMiniRps::IsSendingPendingChanges() const
{
    return PendingChangeElement && PendingChangeElement->IsWriting();
}

double TMiniRps::GetAlarmDataAge()
{
    // -1 means that no age is known because the element does not exist.
    return DataAgeElement ? DataAgeElement->GetAlarmAge() : -1;
}

double TMiniRps::GetRealTimeDataAge()
{
    return DataAgeElement ? DataAgeElement->GetDataAge() : -1;
}

void TMiniRps::NotifyLogsReloaded()
{
    ForEachElement([](TMiniElement& e) { e.LogDatabaseChanged(); });
    TRps::NotifyLogsReloaded();
}

void TMiniRps::ForEachElement(const std::function<void(TMiniElement&)>& call)
{
    FMiniElements.ForEach(Elements, call);
}

void TMiniRps::RealTime2Available()
{
    ForEachElement([](TMiniElement& e) { e.RealTime2Available(); });
}

void TMiniRps::Config1Changed()
{
    ForEachElement([](TMiniElement& e) { e.Config1Changed(); });
}

void TMiniRps::Config2Changed()
{
    ForEachElement([](TMiniElement& e) { e.Config2Changed(); });
}

void TMiniRps::RealTime2Changed()
{
    ForEachElement([](TMiniElement& e) { e.RealTime2Changed(); });
    LogRealTimeValues();
}

void TMiniRps::PollComplete()
{
    // Set before the elements run: TMiniRectifier::PollComplete logs with this time.
    LastPollTime = NowDateTime();
    // The loop runs over a copy, so a handler that changes Elements does not disturb the
    // iteration.
    const QList<TRpsElement*> elements = Elements;
    for (TRpsElement* element : elements)
        element->PollComplete();
    NotifyValuesChanged();
}

void TMiniRps::Config1Available()
{
    ForEachElement([](TMiniElement& e) { e.Config1Available(); });
}

void TMiniRps::Config2Available()
{
    ForEachElement([](TMiniElement& e) { e.Config2Available(); });
}

void TMiniRps::RealTime1Available()
{
    ForEachElement([](TMiniElement& e) { e.RealTime1Available(); });
}

void TMiniRps::RealTime1Changed()
{
    ForEachElement([](TMiniElement& e) { e.RealTime1Changed(); });
}

void TMiniRps::AlarmStateAvailable()
{
    ForEachElement([](TMiniElement& e) { e.AlarmStateAvailable(); });
}

TMibObject* TMiniRps::GetMibObject(const TMibObjectClass& objClass, const QString& name)
{
    // Needs a loaded interface, since MibSpec is dereferenced here.
    return MibObjects.FindOrCreate(objClass, name, *MibSpec);
}

TMibObject* TMiniRps::GetRealTimeMibObject(const TMibObjectClass& objClass, const QString& name)
{
    return GetMibObject(objClass, name);
}

TMibObject* TMiniRps::GetTableMibObject(const TMibObjectClass& objClass, const QString& name,
                                        const QList<int>& indexes, int count)
{
    // Only the first count indexes name the cell: {3, 7} with a count of 1 looks up {3}.
    return MibObjects.FindOrCreateCell(objClass, name, indexes.mid(0, count), *MibSpec);
}

TMibObject* TMiniRps::GetRealTimeTableMibObject(const TMibObjectClass& objClass, const QString& name,
                                                const QList<int>& indexes, int count)
{
    return GetTableMibObject(objClass, name, indexes, count);
}

void TMiniRps::ReleaseMibObject(TMibObject*& obj)
{
    // The writer may also refer to the object, so it is passed along when the pending-change
    // element exists.
    ReleaseDeviceObject(*this, PendingChangeElement ? &PendingChangeElement->Writer : nullptr, obj);
}

void TMiniRps::SerialNumberPolled(const QString& serialNumber)
{
    bool changed = false;
    CheckSerialNumber(serialNumber, changed);
    LastRegisteredCpuSerial = GetRegisteredSerialStore().GetLastRegisteredSerialNumber(RpsId);
    if (changed)
        Reinitialise();
}

void TMiniRps::CheckIdentity(const QString& cpuSerialNumber, int interfaceVersion)
{
    // The serial number is tested first, so it decides the error when both values differ. That
    // error leaves Registered as it was, while a changed version clears it before throwing.
    if (cpuSerialNumber != LastSerialNumber)
        throw EDontLikeThoseMibObjects(TranslateText(
            QStringLiteral("The CPU serial number of this RPS is not the same as the expected CPU serial number.")));
    if (interfaceVersion != Identity->Version) {
        Registered = false;
        throw ERPSInterfaceVersionsHaveChanged(TranslateText(QStringLiteral("The software version of this RPS has changed")));
    }
}

// Tears down from the users to the owner: pending changes are cancelled while their objects still
// exist, then the elements and the manager let go, and only then are the shared objects freed.
// Freeing them earlier would leave the elements with dangling pointers.
void TMiniRps::Reinitialise()
{
    Registered = false;
    if (PendingChangeElement)
        PendingChangeElement->CancelPendingChanges();
    const QList<TRpsElement*> elements = Elements;
    for (TRpsElement* element : elements)
        element->DestroyMibObjects();
    PollingManager->FreeMibObjects();
    MibObjects.ClearAndFreeObjects();
    // The callback holds the local list by reference, so it may only run during this call. The
    // manager's objects come first, then the elements bind theirs, and the rule objects are
    // adopted last, once the others are in place.
    BindMibObjects([this, &elements] {
        PollingManager->CreateMibObjects();
        for (TRpsElement* element : elements)
            element->MibSpecAvailable();
        if (PendingChangeElement)
            PendingChangeElement->AdoptRuleObjects();
    });
}

void TMiniRps::ConnectUsing(const TCommsSettings& settings)
{
    // There is no manager before Initialise or after PrepareToFreeElements; the request is then
    // dropped.
    if (PollingManager)
        PollingManager->ConnectUsing(settings);
}

TRpsAlarmList* TMiniRps::GetRpsAlarmList()
{
    return FAlarmElement ? FAlarmElement->OwnAlarms.get() : nullptr;
}

void TMiniRps::CommsFailed(const QString& reason)
{
    if (FAlarmElement)
        FAlarmElement->CommsFailed(reason);
}

void TMiniRps::CommsRestored()
{
    if (FAlarmElement)
        FAlarmElement->CommsRestored();
}

void TMiniRps::GetSupportedInterfaceVersions(TInterfaceVersions& versions) const
{
    // Emptied first, so nothing the caller left in the set survives; supported versions 1 and 3
    // set exactly bits 1 and 3.
    versions.reset();
    for (int version : FItems.SupportedVersions)
        versions.set(static_cast<size_t>(version));
}

std::unique_ptr<TMibObject> TMiniRps::GetConfigCrcObject()
{
    // The caller owns the result. It is not entered in MibObjects, so the clearing in Reinitialise
    // does not free it.
    return MibSpec->CreateMibObject(QStringLiteral("ccc-Configuration-CRC"));
}

std::unique_ptr<TMibObject> TMiniRps::GetSerialNumberObject()
{
    return MibSpec->CreateMibObject(QString::fromLatin1(FItems.SerialNumberItem));
}

}  // namespace ovd
