/*
 * Connects the polling coordinator to the Lisko device: requests from the device go down to the
 * coordinator, and the results of polls come back as calls of the device's handlers. A session
 * first reads the interface version, which selects the specification the identity objects are
 * created from, and then the identity itself. The same poll result calls an "available" handler
 * before the device is registered and a "changed" handler afterwards; PollComplete makes the step
 * between the two.
 */
#include "devices/lisko/LiskoPollingManager.h"

#include "devices/lisko/LiskoRps.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"

#include <optional>

namespace ovd {
namespace {

// The order must match the ii indexes: MibVersionsPolled creates object i from name i, and
// IdentityText reads it by the same index.
const QString kLiskoIdentityNames[] = {
    QStringLiteral("cp-Serial-Number"), QStringLiteral("cp-Manufacturer"), QStringLiteral("cp-Model"),
    QStringLiteral("cp-Site-Id"),       QStringLiteral("cp-Extra-Byte"),
};

// A value not read yet counts as none: the engine reads an object before it asks for it.
std::optional<std::int32_t> LiskoIntegerOf(const TMibObject* obj)
{
    if (!obj || !obj->GetValueIsSet())
        return std::nullopt;
    return obj->GetIntegerValue();
}

}  // namespace

TLiskoPollingManager::TLiskoPollingManager(TLisko& rps, const TPollingServices& services)
    : Rps(&rps),
      Coordinator(std::make_unique<TOvdPollingCoordinator>(rps, services)),
      VersionObject(GetMibSpecCatalogue().CreateLiskoCurrentVersionObject())
{
    InterfaceVersionsList->Add(VersionObject.get());
}

TLiskoPollingManager::~TLiskoPollingManager()
{
    // The coordinator's machine may still hold the lists' objects in a request.
    Coordinator.reset();
    // The remaining objects go only after the coordinator. The versions list is cleared in this
    // body because VersionObject, which it points to, is freed with the members afterwards.
    FreeMibObjects();
    FreeIdentityObjects();
    InterfaceVersionsList->Clear();
}

void TLiskoPollingManager::Raise(const char* name, const std::function<void(TLisko&)>& handler)
{
    // The cast back to TLisko holds because the object passed in is this manager's own Rps.
    CallRpsHandler(QString::fromLatin1(name), [&handler](TRps& rps) { handler(static_cast<TLisko&>(rps)); }, *Rps);
}

// Looks at Registered at the moment of the call, so a poll begun before registration but finished
// after it counts as a change.
void TLiskoPollingManager::RaiseByRegistration(const char* changed, const std::function<void(TLisko&)>& onChanged,
                                               const char* available, const std::function<void(TLisko&)>& onAvailable)
{
    if (Rps->Registered)
        Raise(changed, onChanged);
    else
        Raise(available, onAvailable);
}

QString TLiskoPollingManager::IdentityText(int index) const
{
    // An index out of range throws from at(); an object that is missing or unread gives an empty
    // text.
    const TMibObject* obj = IdentityObjects.at(static_cast<size_t>(index)).get();
    return obj && obj->GetValueIsSet() ? obj->GetValueAsString() : QString();
}

QString TLiskoPollingManager::GetCpuSerialNumber() const
{
    QString serial;
    Rps->GetSerialNumber(serial);
    return serial;
}

TMonitorType TLiskoPollingManager::GetMonitorType() const
{
    return Rps->Identity->MonitorType;
}

int TLiskoPollingManager::GetInterfaceMajorVersion() const
{
    // Reports 0 while the device has no interface specification yet.
    return Rps->InterfaceSpec ? Rps->InterfaceSpec->MajorVersion : 0;
}

int TLiskoPollingManager::GetInterfaceMinorVersion() const
{
    return Rps->InterfaceSpec ? Rps->InterfaceSpec->MinorVersion : 0;
}

void TLiskoPollingManager::StartPolling()
{
    Coordinator->EnableComms();
}

void TLiskoPollingManager::StopPolling()
{
    Coordinator->DisableComms();
}

void TLiskoPollingManager::PollAlarmsNow()
{
    Coordinator->RequestAlarmPoll();
}

void TLiskoPollingManager::PollDataNow()
{
    Coordinator->RequestDataPoll();
}

void TLiskoPollingManager::RequestDataPoll()
{
    // Unlike PollDataNow, this goes to the coordinator as a background request.
    Coordinator->RequestBackgroundDataPoll();
}

TCommandHandle TLiskoPollingManager::AddCommand(std::unique_ptr<TOvdCommand> command)
{
    return Coordinator->AddCommand(std::move(command));
}

void TLiskoPollingManager::CancelCommand(TCommandHandle handle)
{
    Coordinator->CancelCommand(handle);
}

void TLiskoPollingManager::ConnectUsing(const TCommsSettings& settings)
{
    // The flag object can be created only from a known specification, so a connection made before
    // the version is known goes ahead without setting one.
    if (Rps->InterfaceSpec)
        SetAlarmReportFlagObject(Rps->InterfaceSpec->CreateMibObject(QStringLiteral("ramc-Acknowledge-Active-Alarm")));
    // The coordinator queues requests on the settings of the connection the device made; the
    // comm layer owns them and they outlive the connection's sessions.
    Coordinator->IncomingConnection(const_cast<TCommsSettings&>(settings));
}

void TLiskoPollingManager::EnablingComplete()
{
    Rps->EnablingComplete();
}

void TLiskoPollingManager::PollingStopped()
{
    Raise("FLisko.PollingStopped", [](TLisko& rps) { rps.PollingStopped(); });
}

void TLiskoPollingManager::FreeIdentityObjects()
{
    // The list points to the objects without owning them, so it is emptied before they are freed.
    SerialNumberList->Clear();
    for (std::unique_ptr<TMibObject>& obj : IdentityObjects)
        obj.reset();
}

void TLiskoPollingManager::MibVersionsPolled()
{
    // An unread version is passed on as -1.
    const TRpsIdentity identity(TMonitorType::Lisko, LiskoIntegerOf(VersionObject.get()).value_or(-1));
    // The old objects go before the new identity is applied, and the new ones are created after
    // it, because the loop needs the InterfaceSpec that must be in place by then.
    FreeIdentityObjects();
    Rps->ApplyIdentity(identity);
    for (int i = 0; i < iiCount; ++i) {
        IdentityObjects[static_cast<size_t>(i)] = Rps->InterfaceSpec->CreateMibObject(kLiskoIdentityNames[i]);
        SerialNumberList->Add(IdentityObjects[static_cast<size_t>(i)].get());
    }
}

void TLiskoPollingManager::SerialNumberPolled()
{
    Rps->AcceptIdentity(IdentityText(iiModel), IdentityText(iiSiteId), IdentityText(iiSerialNumber));
}

void TLiskoPollingManager::CheckIdentity()
{
    Rps->CheckIdentity(IdentityText(iiModel), IdentityText(iiSiteId), IdentityText(iiSerialNumber));
}

// Uses one handler both before and after registration, unlike the polls below.
void TLiskoPollingManager::AlarmStatePolled()
{
    Raise("FLisko.AlarmStateAvailable", [](TLisko& rps) { rps.AlarmStateAvailable(); });
}

void TLiskoPollingManager::Config1Polled()
{
    RaiseByRegistration("FLisko.Config1Changed", [](TLisko& rps) { rps.Config1Changed(); },
                        "FLisko.Config1Available", [](TLisko& rps) { rps.Config1Available(); });
}

// The names differ from the other pairs: before registration this second configuration poll
// completes the configuration, so ConfigAvailable follows Config1Available; afterwards it reports
// only the conditional settings.
void TLiskoPollingManager::Config2Polled()
{
    RaiseByRegistration("FLisko.ConditionalConfigChanged", [](TLisko& rps) { rps.ConditionalConfigChanged(); },
                        "FLisko.ConfigAvailable", [](TLisko& rps) { rps.ConfigAvailable(); });
}

void TLiskoPollingManager::RealTime1Polled()
{
    RaiseByRegistration("FLisko.RealTime1Changed", [](TLisko& rps) { rps.RealTime1Changed(); },
                        "FLisko.RealTime1Available", [](TLisko& rps) { rps.RealTime1Available(); });
}

void TLiskoPollingManager::RealTime2Polled()
{
    RaiseByRegistration("FLisko.RealTime2Changed", [](TLisko& rps) { rps.RealTime2Changed(); },
                        "FLisko.RealTime2Available", [](TLisko& rps) { rps.RealTime2Available(); });
}

// Until the device is registered, a complete poll calls MarkRegistered instead of PollComplete, so
// the handlers that set ranges can count on the configuration having been read.
void TLiskoPollingManager::PollComplete()
{
    RaiseByRegistration("FLisko.PollComplete", [](TLisko& rps) { rps.PollComplete(); },
                        "FLisko.rpsRegistered", [](TLisko& rps) { rps.MarkRegistered(); });
}

void TLiskoPollingManager::LoadPolledValues(TMibObjectList& objects, int, TMibObjectList& toFetch)
{
    // Supplies no value itself: the whole list is passed on to be fetched, whichever list it is.
    toFetch.AddList(objects);
}

}  // namespace ovd
