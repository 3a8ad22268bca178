/*
 * Stands between a device and its polling coordinator: requests go down to the coordinator, and
 * polling results are raised as handler calls on the device. The protocol version is read first,
 * then the identity is applied from it, and only then is the serial-number object fetched. Until
 * the device is registered its results arrive as "Available" calls, afterwards as "Changed" calls.
 * The configuration CRC is compared with a stored one, which stays as it is until
 * resetConfigCrcValue takes over the current reading.
 */
#include "devices/mini/MiniPollingManager.h"

#include "core/Translations.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"

#include <optional>

namespace ovd {
namespace {

std::unique_ptr<IMiniCoordinator> CreateOvdCoordinator(TRps& rps, const TPollingServices& services)
{
    return std::make_unique<TOvdMiniCoordinator>(rps, services);
}

TMiniCoordinatorFactory& Factory()
{
    // A function-local static is built on first use, so the factory is ready whatever the order in
    // which the program's other statics are initialised.
    static TMiniCoordinatorFactory factory = CreateOvdCoordinator;
    return factory;
}

// A value not read yet counts as none: the enabling and polling steps read an object before they
// ask for it, and a failed read is the session's error, not this object's.
std::optional<std::int32_t> IntegerOf(const TMibObject* obj)
{
    if (!obj || !obj->GetValueIsSet())
        return std::nullopt;
    return obj->GetIntegerValue();
}

}  // namespace

void TOvdMiniCoordinator::IncomingConnection(const TCommsSettings& settings)
{
    // The coordinator queues requests on the settings of the connection the device made; the
    // comm layer owns them and they outlive the connection's sessions.
    Coordinator.IncomingConnection(const_cast<TCommsSettings&>(settings));
}

TMiniCoordinatorFactory SetMiniCoordinatorFactory(TMiniCoordinatorFactory factory)
{
    // Returns the previous factory so that the caller can put it back; an empty one restores the
    // default. Managers that already exist keep their coordinator, since the factory is called
    // only in the constructor.
    return std::exchange(Factory(), factory ? std::move(factory) : CreateOvdCoordinator);
}

TMiniPollingManager::TMiniPollingManager(TMiniRps& rps, const TPollingServices& services)
    : Rps(&rps),
      Coordinator(Factory()(rps, services)),
      ProtocolVersionObject(GetMibSpecCatalogue().CreateProtocolVersionObject())
{
    InterfaceVersionsList->Add(ProtocolVersionObject.get());
}

TMiniPollingManager::~TMiniPollingManager()
{
    // The coordinator's machine may still hold the lists' objects in a request.
    Coordinator.reset();
    TMiniPollingManager::FreeMibObjects();
    // The lists were given plain pointers to the serial-number and protocol-version objects, so
    // they are emptied before those members are destroyed.
    SerialNumberList->Clear();
    InterfaceVersionsList->Clear();
}

void TMiniPollingManager::Raise(const char* name, const std::function<void(TMiniRps&)>& handler)
{
    // The handler is captured by reference and must therefore run before this call returns. The
    // cast relies on the callback receiving the device passed as the last argument, which is a
    // TMiniRps.
    CallRpsHandler(QString::fromLatin1(name), [&handler](TRps& rps) { handler(static_cast<TMiniRps&>(rps)); }, *Rps);
}

void TMiniPollingManager::RaiseByRegistration(const char* changed, const std::function<void(TMiniRps&)>& onChanged,
                                              const char* available, const std::function<void(TMiniRps&)>& onAvailable)
{
    if (Rps->Registered)
        Raise(changed, onChanged);
    else
        Raise(available, onAvailable);
}

int TMiniPollingManager::GetConfigCrc() const
{
    // Gives 0 when there is no reading, whereas StoredConfigCrc uses -1 for that;
    // hasConfigCrcChanged therefore works on the optional value and not on this result.
    return IntegerOf(ConfigCrcObject).value_or(0);
}

QString TMiniPollingManager::GetCpuSerialNumber() const
{
    // Empty while the object is missing or unread, and passed on like that by SerialNumberPolled
    // and CheckIdentity.
    return SerialNumberObject && SerialNumberObject->GetValueIsSet() ? SerialNumberObject->GetStringValue() : QString();
}

TMonitorType TMiniPollingManager::GetMonitorType() const
{
    return Rps->Identity->MonitorType;
}

int TMiniPollingManager::GetInterfaceMajorVersion() const
{
    // 0 while no specification is known, so a test for a particular version, such as 6 for the
    // keypad names, fails until then.
    return Rps->MibSpec ? Rps->MibSpec->MajorVersion : 0;
}

int TMiniPollingManager::GetInterfaceMinorVersion() const
{
    return Rps->MibSpec ? Rps->MibSpec->MinorVersion : 0;
}

void TMiniPollingManager::StartPolling()
{
    Coordinator->EnableComms();
}

void TMiniPollingManager::StopPolling()
{
    Coordinator->DisableComms();
}

void TMiniPollingManager::CreateMibObjects()
{
    FConfigCrcObject = Rps->GetConfigCrcObject();
    // The plain pointer only mirrors the holder above; FreeMibObjects clears both together so that
    // it cannot dangle.
    ConfigCrcObject = FConfigCrcObject.get();
    CommsEnableObject = Rps->GetCommsEnableObject();
    // The device may have no such object, and null must not get into the list.
    if (CommsEnableObject)
        CommsEnableList->Add(CommsEnableObject.get());
}

void TMiniPollingManager::FreeMibObjects()
{
    // The base class cleans up while the objects still exist; they are let go only afterwards.
    TPollingManager::FreeMibObjects();
    StoredConfigCrc = -1;
    ConfigCrcObject = nullptr;
    FConfigCrcObject.reset();
    CommsEnableObject.reset();
}

void TMiniPollingManager::PollAlarmsNow()
{
    Coordinator->RequestAlarmPoll();
}

void TMiniPollingManager::PollDataNow()
{
    Coordinator->RequestDataPoll();
}

void TMiniPollingManager::RequestDataPoll()
{
    Coordinator->RequestBackgroundDataPoll();
}

TCommandHandle TMiniPollingManager::AddCommand(std::unique_ptr<TOvdCommand> command)
{
    // Ownership moves to the coordinator; the returned handle is what the caller keeps for
    // CancelCommand.
    return Coordinator->AddCommand(std::move(command));
}

void TMiniPollingManager::CancelCommand(TCommandHandle handle)
{
    Coordinator->CancelCommand(handle);
}

void TMiniPollingManager::ConnectUsing(const TCommsSettings& settings)
{
    // The report flag object has to be in place before the coordinator receives the connection.
    SetAlarmReportFlagObject(Rps->CreateAlarmReportFlagObject());
    Coordinator->IncomingConnection(settings);
}

void TMiniPollingManager::EnablingComplete()
{
    Rps->EnablingComplete();
    // From now on the serial-number list carries the protocol version too, giving CheckIdentity
    // both of the values it passes on.
    SerialNumberList->AddList(*InterfaceVersionsList);
}

void TMiniPollingManager::PollingStopped()
{
    Raise("FMini.PollingStopped", [](TMiniRps& rps) { rps.PollingStopped(); });
}

void TMiniPollingManager::MibVersionsPolled()
{
    std::unique_ptr<TRpsIdentity> identity = CreateRpsIdentity(Rps->Identity->MonitorType);
    identity->Version = IntegerOf(ProtocolVersionObject.get()).value_or(-1);
    // Emptied before the object it points to is dropped; this also takes out the versions that
    // EnablingComplete added for an earlier connection.
    SerialNumberList->Clear();
    SerialNumberObject.reset();
    Rps->ApplyIdentity(*identity);
    // Fetched after ApplyIdentity, so the device hands out the object with its new identity in
    // place.
    SerialNumberObject = Rps->GetSerialNumberObject();
    SerialNumberList->Add(SerialNumberObject.get());
}

void TMiniPollingManager::SerialNumberPolled()
{
    Rps->SerialNumberPolled(GetCpuSerialNumber());
}

void TMiniPollingManager::CheckCommsEnabled()
{
    // An unread object yields an empty optional, which equals no integer, so only a value really
    // read as read-only raises the exception.
    if (Rps->IsGelvoClass() && IntegerOf(CommsEnableObject.get()) == kSerialAccessReadOnly)
        throw EDontLikeThoseMibObjects(TranslateText(
            QStringLiteral("OvidaneII doesn't support a Gelvo version 1 with serial access set to read-only.")));
}

void TMiniPollingManager::CheckIdentity()
{
    // Uses the same -1 for an unread version as MibVersionsPolled, so both describe that case
    // alike.
    Rps->CheckIdentity(GetCpuSerialNumber(), IntegerOf(ProtocolVersionObject.get()).value_or(-1));
}

void TMiniPollingManager::AlarmStatePolled()
{
    // Raised the same way before and after registration; the elements have no "Changed" hook for
    // the alarm state.
    Raise("FMini.AlarmStateAvailable", [](TMiniRps& rps) { rps.AlarmStateAvailable(); });
}

void TMiniPollingManager::Config1Polled()
{
    RaiseByRegistration("FMini.Config1Changed", [](TMiniRps& rps) { rps.Config1Changed(); },
                        "FMini.Config1Available", [](TMiniRps& rps) { rps.Config1Available(); });
}

void TMiniPollingManager::Config2Polled()
{
    RaiseByRegistration("FMini.Config2Changed", [](TMiniRps& rps) { rps.Config2Changed(); },
                        "FMini.Config2Available", [](TMiniRps& rps) { rps.Config2Available(); });
}

void TMiniPollingManager::RealTime1Polled()
{
    RaiseByRegistration("FMini.RealTime1Changed", [](TMiniRps& rps) { rps.RealTime1Changed(); },
                        "FMini.RealTime1Available", [](TMiniRps& rps) { rps.RealTime1Available(); });
}

void TMiniPollingManager::RealTime2Polled()
{
    RaiseByRegistration("FMini.RealTime2Changed", [](TMiniRps& rps) { rps.RealTime2Changed(); },
                        "FMini.RealTime2Available", [](TMiniRps& rps) { rps.RealTime2Available(); });
}

void TMiniPollingManager::PollComplete()
{
    // The poll that completes before registration calls MarkRegistered in place of PollComplete,
    // so the group results of that poll still arrived as "Available".
    RaiseByRegistration("FMini.PollComplete", [](TMiniRps& rps) { rps.PollComplete(); },
                        "FMini.rpsRegistered", [](TMiniRps& rps) { rps.MarkRegistered(); });
    // Objects that joined the polls with the poll's reads (present rectifiers, alarm entries of
    // present slaves) keep the lists apart from other devices' until they are squeezed again; a
    // list unchanged since its last squeeze costs nothing here.
    Rps->MibObjects.Squeeze();
    SqueezeLists();
}

bool TMiniPollingManager::hasConfigCrcChanged()
{
    const std::optional<std::int32_t> crc = IntegerOf(ConfigCrcObject);
    // No reading counts as a change. After FreeMibObjects the stored value is -1, so a first
    // reading of 7 counts as changed, and goes on doing so until resetConfigCrcValue stores the 7.
    return !crc || *crc != StoredConfigCrc;
}

void TMiniPollingManager::resetConfigCrcValue()
{
    // Stored before the device is told, so its handler already finds the new value in place.
    // Without a reading this falls back to -1.
    StoredConfigCrc = IntegerOf(ConfigCrcObject).value_or(-1);
    Raise("FMini.resetConfigCrcValue", [](TMiniRps& rps) { rps.ConfigCrcReset(); });
}

}  // namespace ovd
