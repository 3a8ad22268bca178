/*
 * Links one Fyrna device with its polling coordinator in both directions: requests are passed
 * down, and finished poll steps come back as calls on the device. Enabling depends on order,
 * because the polled interface versions choose the identity, the identity gives the configuration
 * interface, and only that can supply the serial-number object. The device may be replaced on the
 * way, so it is reached through the Rps pointer at each use. The lists hold plain pointers to
 * objects owned here, so a list has to let go of an object before the object is destroyed.
 */
#include "devices/fyrna/FyrnaPollingManager.h"

#include "core/Translations.h"
#include "devices/fyrna/FyrnaRps.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"

#include <optional>

namespace ovd {
namespace {

const QString kCommsEnableName = QStringLiteral("cid-Comms-Enable");
// The value written to the dial-out report item that clears the report.
constexpr int kClearDialOutReport = 2;

// A value not read yet counts as none: the engine reads an object before it asks for it, and a
// failed read is the session's error, not this object's.
std::optional<std::int32_t> IntegerOf(const TMibObject* obj)
{
    if (!obj || !obj->GetValueIsSet())
        return std::nullopt;
    return obj->GetIntegerValue();
}

// Turns a missing interface into an exception, so callers that cannot work without one may use the
// result directly. The version getters below return 0 instead.
const TMibSpec& SpecOf(const TMibSpec* spec)
{
    if (!spec)
        throw EDontLikeThoseMibObjects(QStringLiteral("The device has no interface loaded."));
    return *spec;
}

}  // namespace

TFyrnaPollingManager::TFyrnaPollingManager(TFyrna& rps, const TPollingServices& services)
    : Rps(&rps),
      Coordinator(std::make_unique<TOvdPollingCoordinator>(rps, services)),
      ConfigVersionObject(GetMibSpecCatalogue().CreateConfigCurrentVersionObject()),
      RealTimeVersionObject(GetMibSpecCatalogue().CreateRtdbCurrentVersionObject())
{
    // These two come from the catalogue, not from the device's interface, because they are read
    // before that interface is known. They live as long as the manager, and FreeMibObjects leaves
    // them alone.
    InterfaceVersionsList->Add(ConfigVersionObject.get());
    InterfaceVersionsList->Add(RealTimeVersionObject.get());
}

TFyrnaPollingManager::~TFyrnaPollingManager()
{
    // The coordinator's machine may still hold the lists' objects in a request.
    Coordinator.reset();
    // Named with its class because a virtual call in a destructor would not go further down
    // anyway. The two lists below are emptied while the objects they point to still exist.
    TFyrnaPollingManager::FreeMibObjects();
    SerialNumberList->Clear();
    InterfaceVersionsList->Clear();
}

// The wrapper refers to the handler by reference, so it must not be kept beyond this call. The
// cast relies on the manager being used with Fyrna devices only.
void TFyrnaPollingManager::Raise(const char* name, const std::function<void(TFyrna&)>& handler)
{
    CallRpsHandler(QString::fromLatin1(name), [&handler](TRps& rps) { handler(static_cast<TFyrna&>(rps)); }, *Rps);
}

void TFyrnaPollingManager::RaiseByRegistration(const char* changed, const std::function<void(TFyrna&)>& onChanged,
                                               const char* available, const std::function<void(TFyrna&)>& onAvailable)
{
    // Until the device is registered its data is new and raises the "available" event; afterwards
    // the same poll step raises the "changed" one.
    if (Rps->Registered)
        Raise(changed, onChanged);
    else
        Raise(available, onAvailable);
}

// Gives 0 until the object exists and has been read, so a 0 alone does not show that a CRC was
// received.
int TFyrnaPollingManager::GetConfigCrc() const
{
    return IntegerOf(ConfigCrcObject).value_or(0);
}

QString TFyrnaPollingManager::GetCpuSerialNumber() const
{
    return SerialNumberObject && SerialNumberObject->GetValueIsSet() ? SerialNumberObject->GetStringValue() : QString();
}

TMonitorType TFyrnaPollingManager::GetMonitorType() const
{
    return Rps->Identity->MonitorType;
}

int TFyrnaPollingManager::GetInterfaceMajorVersion() const
{
    return Rps->ConfigSpec ? Rps->ConfigSpec->MajorVersion : 0;
}

int TFyrnaPollingManager::GetInterfaceMinorVersion() const
{
    return Rps->ConfigSpec ? Rps->ConfigSpec->MinorVersion : 0;
}

void TFyrnaPollingManager::StartPolling()
{
    Coordinator->EnableComms();
}

void TFyrnaPollingManager::StopPolling()
{
    Coordinator->DisableComms();
}

void TFyrnaPollingManager::CreateMibObjects()
{
    // Throws when no configuration interface is loaded, so the identity must have been applied
    // before.
    const TMibSpec& config = SpecOf(Rps->ConfigSpec);
    FConfigCrcObject = config.CreateMibObject(QStringLiteral("ccc-Configuration-CRC"));
    ConfigCrcObject = FConfigCrcObject.get();
    // Not every interface has this item. Without it CommsEnableObject stays null, which
    // CheckCommsEnabled accepts.
    if (config.HasMibComponent(kCommsEnableName)) {
        CommsEnableObject = config.CreateMibObject(kCommsEnableName);
        CommsEnableList->Add(CommsEnableObject.get());
    }
}

void TFyrnaPollingManager::SetRps(TRps& rps)
{
    Rps = &static_cast<TFyrna&>(rps);
    // The coordinator keeps its own link to the device and has to follow, or it would go on
    // working for the replaced one.
    Coordinator->SetRps(rps);
}

void TFyrnaPollingManager::FreeMibObjects()
{
    TPollingManager::FreeMibObjects();
    FCrcStored = false;
    FStoredCrc = 0;
    // The base's pointer does not own the object, so it is cleared before the owner below destroys
    // it.
    ConfigCrcObject = nullptr;
    FConfigCrcObject.reset();
    CommsEnableObject.reset();
}

void TFyrnaPollingManager::PollAlarmsNow()
{
    Coordinator->RequestAlarmPoll();
}

void TFyrnaPollingManager::PollDataNow()
{
    Coordinator->RequestDataPoll();
}

void TFyrnaPollingManager::RequestDataPoll()
{
    Coordinator->RequestBackgroundDataPoll();
}

TCommandHandle TFyrnaPollingManager::AddCommand(std::unique_ptr<TOvdCommand> command)
{
    return Coordinator->AddCommand(std::move(command));
}

void TFyrnaPollingManager::CancelCommand(TCommandHandle handle)
{
    Coordinator->CancelCommand(handle);
}

void TFyrnaPollingManager::ConnectUsing(const TCommsSettings& settings)
{
    std::unique_ptr<TMibObject> report = SpecOf(Rps->RealTimeSpec).CreateMibObject(QStringLiteral("rac-Report-Dial-Out"));
    report->SetIntegerValue(kClearDialOutReport);
    // Handed over before the connection is announced, so that the session it starts finds the
    // clearing value in place.
    SetAlarmReportFlagObject(std::move(report));
    // The coordinator queues requests on the settings of the connection the device made; the
    // comm layer owns them and they outlive the connection's sessions.
    Coordinator->IncomingConnection(const_cast<TCommsSettings&>(settings));
}

void TFyrnaPollingManager::EnablingComplete()
{
    Rps->EnablingComplete();
    // Not added earlier because MibVersionsPolled clears this list, and during enabling the
    // versions must be read before a serial-number object can exist.
    SerialNumberList->AddList(*InterfaceVersionsList);
}

void TFyrnaPollingManager::PollingStopped()
{
    Raise("FFyrna.PollingStopped", [](TFyrna& rps) { rps.PollingStopped(); });
}

void TFyrnaPollingManager::MibVersionsPolled()
{
    TFyrnaIdentity identity;
    // A version that was not read becomes -1, which keeps it apart from a reported version 0.
    identity.RealTimeVersion = IntegerOf(RealTimeVersionObject.get()).value_or(-1);
    identity.SetConfigVersion(IntegerOf(ConfigVersionObject.get()).value_or(-1));
    // The list lets go of the old object before it is destroyed. Both happen before the identity
    // is applied, since the object belongs to the previous interface.
    SerialNumberList->Clear();
    SerialNumberObject.reset();
    // May replace the device: SetRps has then pointed this manager at the new object.
    Rps->ApplyIdentity(identity);
    // Rps is read again here, so after a replacement the interface is that of the new device.
    // Without one this throws.
    SerialNumberObject = SpecOf(Rps->ConfigSpec).CreateMibObject(QStringLiteral("cid-CPU-Serial-Number"));
    SerialNumberList->Add(SerialNumberObject.get());
}

void TFyrnaPollingManager::SerialNumberPolled()
{
    Rps->SerialNumberReceived(GetCpuSerialNumber());
}

void TFyrnaPollingManager::CheckCommsEnabled()
{
    // The controller reports the option as a number; 0 is "not enabled".
    if (IntegerOf(CommsEnableObject.get()) == 0)
        throw EDontLikeThoseMibObjects(
            TranslateText(QStringLiteral("The remote communications option has not been enabled on this RPS.")));
}

void TFyrnaPollingManager::CheckIdentity()
{
    Rps->VerifyIdentity(GetCpuSerialNumber(), IntegerOf(ConfigVersionObject.get()).value_or(-1),
                        IntegerOf(RealTimeVersionObject.get()).value_or(-1));
}

void TFyrnaPollingManager::AlarmStatePolled()
{
    Raise("FFyrna.AlarmStateAvailable", [](TFyrna& rps) { rps.AlarmStateAvailable(); });
}

void TFyrnaPollingManager::ConfigCrcPolled()
{
    // Nothing is requested before a CRC has been stored. With 5000 stored, a polled 5001 asks for
    // a data poll and another 5000 does not.
    if (FCrcStored && GetConfigCrc() != FStoredCrc)
        Coordinator->RequestBackgroundDataPoll();
}

void TFyrnaPollingManager::Config1Polled()
{
    RaiseByRegistration("FFyrna.Config1Changed", [](TFyrna& rps) { rps.Config1Changed(); },
                        "FFyrna.Config1Available", [](TFyrna& rps) { rps.Config1Available(); });
}

void TFyrnaPollingManager::Config2Polled()
{
    RaiseByRegistration("FFyrna.Config2Changed", [](TFyrna& rps) { rps.Config2Changed(); },
                        "FFyrna.Config2Available", [](TFyrna& rps) { rps.Config2Available(); });
}

void TFyrnaPollingManager::RealTime1Polled()
{
    RaiseByRegistration("FFyrna.RealTime1Changed", [](TFyrna& rps) { rps.RealTime1Changed(); },
                        "FFyrna.RealTime1Available", [](TFyrna& rps) { rps.RealTime1Available(); });
}

void TFyrnaPollingManager::RealTime2Polled()
{
    RaiseByRegistration("FFyrna.RealTime2Changed", [](TFyrna& rps) { rps.RealTime2Changed(); },
                        "FFyrna.RealTime2Available", [](TFyrna& rps) { rps.RealTime2Available(); });
}

void TFyrnaPollingManager::PollComplete()
{
    // The first complete poll calls MarkRegistered instead of PollComplete, so the device's
    // PollComplete handler runs only from the next one on.
    RaiseByRegistration("FFyrna.PollComplete", [](TFyrna& rps) { rps.PollComplete(); },
                        "FFyrna.rpsRegistered", [](TFyrna& rps) { rps.MarkRegistered(); });
}

bool TFyrnaPollingManager::hasConfigCrcChanged()
{
    // With nothing stored the answer is "changed", the opposite of ConfigCrcPolled, so that the
    // first data poll reads the configuration.
    return !FCrcStored || GetConfigCrc() != FStoredCrc;
}

void TFyrnaPollingManager::resetConfigCrcValue()
{
    // Value and flag are set before the event, so a handler that asks for the stored CRC already
    // gets the new one.
    FStoredCrc = GetConfigCrc();
    FCrcStored = true;
    Raise("FFyrna.resetConfigCrcValue", [](TFyrna& rps) { rps.ConfigCrcReset(); });
}

}  // namespace ovd
