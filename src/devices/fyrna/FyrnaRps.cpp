/*
 * Carries a Fyrna controller's device from its identity through polling to teardown. Applying an
 * identity loads the two interface specs for the reported versions, or hands over to an object of
 * another release. A changed serial number then rebuilds the MIB objects, which the elements and
 * the polling manager draw from one shared set. Poll events are passed on to the elements, which
 * do the actual work, while this object keeps their order and lifetime. Initialise has to come
 * before the serial number and registration steps, because those use the polling manager.
 */
#include "devices/fyrna/FyrnaRps.h"

#include "core/Format.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "core/VexUtils.h"
#include "core/Writer.h"
#include "devices/framework/RegisteredSerialStore.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaAlarmStateElement.h"
#include "devices/fyrna/FyrnaAnalogStateTable.h"
#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaClockElement.h"
#include "devices/fyrna/FyrnaControlFunctions.h"
#include "devices/fyrna/FyrnaDataAgeElement.h"
#include "devices/fyrna/FyrnaLoad.h"
#include "devices/fyrna/FyrnaLogElements.h"
#include "devices/fyrna/FyrnaPendingChangeElement.h"
#include "devices/fyrna/FyrnaPollingManager.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRelays.h"
#include "devices/fyrna/FyrnaSimpleBatteryTestElement.h"
#include "devices/fyrna/FyrnaSystem.h"
#include "devices/fyrna/FyrnaSystemAnalogs.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "mib/MibSpecCatalogue.h"

#include <QDir>

namespace ovd {
namespace {

// The list version from which a Fyrna entry carries its two log elements.
constexpr int kFirstListWithLogElements = 21;

// Raises the refusal that names the interface files not installed; nothing when both are.
void CheckInterfaceFiles(int configVersion, int realTimeVersion)
{
    // Both files are looked up before anything is raised, so that a refusal can name the two
    // together instead of sending the user back for the second one later.
    const TMibSpecCatalogue& catalogue = GetMibSpecCatalogue();
    const bool config = catalogue.InterfaceFileExists(TMonitorType::Fyrna, configVersion, false);
    const bool realTime = catalogue.InterfaceFileExists(TMonitorType::Fyrna, realTimeVersion, true);
    if (config && realTime)
        return;
    const QString configFile = TMibSpecCatalogue::GetInterfaceFileName(TMonitorType::Fyrna, configVersion, false);
    const QString realTimeFile = TMibSpecCatalogue::GetInterfaceFileName(TMonitorType::Fyrna, realTimeVersion, true);
    const QString folder = QDir::toNativeSeparators(catalogue.Directory);
    if (!config && !realTime)
        throw EDontLikeThoseMibObjects(TranslateFormat(
            QStringLiteral("The interface files %s and %s for the Fyrna's configuration and real-time interface "
                           "versions %d and %d are not installed in %s."),
            {configFile, realTimeFile, configVersion, realTimeVersion, folder}));
    // Exactly one file is missing here. With the configuration file absent and the real-time file
    // present, !config is true and the message names the configuration file and its version.
    throw EDontLikeThoseMibObjects(
        !config ? TranslateFormat(QStringLiteral("The interface file %s for the Fyrna's configuration interface version %d "
                                                 "is not installed in %s."),
                                  {configFile, configVersion, folder})
                : TranslateFormat(QStringLiteral("The interface file %s for the Fyrna's real-time interface version %d is "
                                                 "not installed in %s."),
                                  {realTimeFile, realTimeVersion, folder}));
}

// A function-local static, built on first use, so a device made during program start-up cannot
// meet it before it is constructed.
std::optional<TPollingServices>& NextServices()
{
    static std::optional<TPollingServices> services;
    return services;
}

}  // namespace

// The override is copied, not used up: each later device gets the same services until
// SetNextServices is called with an empty optional.
TFyrna::TFyrna() : Services(NextServices() ? *NextServices() : DefaultPollingServices()) {}

// Affects only devices constructed afterwards; those already made hold their own copy in Services.
void TFyrna::SetNextServices(std::optional<TPollingServices> services)
{
    NextServices() = std::move(services);
}

TFyrna::~TFyrna()
{
    // Every element lets go of its MIB objects while all elements are still alive. Releasing an
    // object goes through ReleaseMibObject, which may need the pending-change element's writer, so
    // this has to come before the first element is freed.
    for (const std::unique_ptr<TFyrnaElement>& element : FOwnedElements)
        element->DestroyMibObjects();
    // The manager's coordinator may still hold poll requests over the elements' objects.
    PollingManager.reset();
    // The release classes freed their own elements first; the rest go in this order.
    const std::vector<TFyrnaElement*> ordered{SystemAnalogs, AnalogStateTable, Voltages, Load, Batteries,
                                              RackLayout, DataAge, PendingChange, DataLog, EventLog};
    // These are the elements with a fixed order of destruction. A null field means the release
    // never made that element or has already freed it.
    for (TFyrnaElement* element : ordered) {
        if (element)
            FreeOwnedElement(element);
    }
    // The elements still to go must not reach the freed pending-change element.
    PendingChange = nullptr;
    // The element list holds plain pointers and belongs to the base class, whose destructor runs
    // after this one. Taking the remaining elements out first leaves no pointer to freed memory in
    // it.
    for (const std::unique_ptr<TFyrnaElement>& element : FOwnedElements)
        RemoveElement(element.get());
    FOwnedElements.clear();
}

// The element leaves the list before erase_if destroys it; the other way round the list would
// briefly hold a dangling pointer. The caller's own field is not cleared here, which is what
// FreeElement adds.
void TFyrna::FreeOwnedElement(TFyrnaElement* element)
{
    RemoveElement(element);
    std::erase_if(FOwnedElements, [element](const std::unique_ptr<TFyrnaElement>& owned) { return owned.get() == element; });
}

// The layout must exist by now, either read from the list file or made by CreateElements; there is
// no null check.
void TFyrna::WriteRackLayout(TWriter& writer) const
{
    RackLayout->WriteToStream(writer);
}

// Kept apart from the constructor because CreateElements is virtual: called during construction it
// would run this class's version and not the release's. It also leaves time to change Services,
// which the manager receives here.
void TFyrna::Initialise()
{
    PollingManager = std::make_unique<TFyrnaPollingManager>(*this, Services);
    CreateElements();
    TRps::Initialise();
}

void TFyrna::CreateElements()
{
    CreateBaseElements();
}

void TFyrna::CreateBaseElements()
{
    // The voltages and the analogues read the load's and the batteries' objects, so those are
    // made first; the element list keeps the order of the notifications.
    auto load = std::make_unique<TFyrnaLoad>(*this);
    // Load and batteries are held in local pointers until their turn in the list. Moving a
    // unique_ptr does not move the object it owns, so the references given to the voltages and
    // analogues stay valid after Adopt takes over.
    auto batteries = std::make_unique<TFyrnaBatteries>(*this);
    auto voltages = std::make_unique<TFyrnaVoltages>(*this, *load, *batteries);
    SystemAnalogs = Adopt(std::make_unique<TFyrnaSystemAnalogs>(*this, *voltages, *load, *batteries));
    AnalogStateTable = Adopt(std::make_unique<TFyrnaAnalogStateTable>(*this));
    Voltages = Adopt(std::move(voltages));
    Load = Adopt(std::move(load));
    Batteries = Adopt(std::move(batteries));
    // With true, the alarm elements land between the periodic equalise and the battery test.
    // Changing the order of these calls changes the order in which elements receive each event.
    AdoptControlElements(true);
    Relays = Adopt(std::make_unique<TFyrnaRelays>(*this));
    PendingChange = Adopt(std::make_unique<TFyrnaPendingChangeElement>(*this));
    AdoptLogElements();
    Clock = Adopt(std::make_unique<TFyrnaClockElement>(*this));
    // The releases make a layout of their own class.
    if (GetRelease() == 0)
        RackLayout = Adopt(std::make_unique<TFyrnaRackLayout>(*this));
    // The timers are taken from Services at this moment, so Services must hold its final value
    // before the elements are made.
    DataAge = Adopt(std::make_unique<TFyrnaDataAgeElement>(*this, Services.Timers));
}

// Without the flag AlarmConfig and AlarmState stay null until AdoptAlarmElements is called
// separately. A release that passes false can so place the alarm elements elsewhere in its list.
void TFyrna::AdoptControlElements(bool withAlarmElements)
{
    VoltageControl = Adopt(std::make_unique<TFyrnaVoltageControl>(*this));
    TemperatureCompensation = Adopt(std::make_unique<TFyrnaTemperatureCompensation>(*this));
    CurrentShare = Adopt(std::make_unique<TFyrnaCurrentShare>(*this));
    BatteryCurrentLimit = Adopt(std::make_unique<TFyrnaBatteryCurrentLimit>(*this));
    Lvd = Adopt(std::make_unique<TFyrnaLVD>(*this));
    FastCharge = Adopt(std::make_unique<TFyrnaFastCharge>(*this));
    ManualEqualise = Adopt(std::make_unique<TFyrnaManualEqualise>(*this));
    PeriodicEqualise = Adopt(std::make_unique<TFyrnaPeriodicEqualise>(*this));
    if (withAlarmElements)
        AdoptAlarmElements();
    BatteryTest = Adopt(std::make_unique<TFyrnaSimpleBatteryTestElement>(*this));
}

void TFyrna::AdoptAlarmElements()
{
    AlarmConfig = Adopt(std::make_unique<TFyrnaAlarmConfigElement>(*this));
    AlarmState = Adopt(std::make_unique<TFyrnaAlarmStateElement>(*this));
}

// The list remains owned by the alarm-state element, so the pointer is good only as long as that
// element is.
TRpsAlarmList* TFyrna::GetRpsAlarmList()
{
    return AlarmState ? AlarmState->AlarmList.get() : nullptr;
}

// Before the alarm-state element exists the failure is dropped, not kept for later.
void TFyrna::CommsFailed(const QString& reason)
{
    if (AlarmState)
        AlarmState->CommsFailed(reason);
}

void TFyrna::CommsRestored()
{
    if (AlarmState)
        AlarmState->CommsRestored();
}

// The null checks prevent a second pair when ReadFromStream has already adopted one. A pair that
// was read also entered the element list earlier than the elements made by CreateElements.
void TFyrna::AdoptLogElements()
{
    // Read with the device from the list file, or made here.
    if (!DataLog)
        DataLog = Adopt(std::make_unique<TFyrnaDataLogElement>(*this));
    if (!EventLog)
        EventLog = Adopt(std::make_unique<TFyrnaEventLogElement>(*this));
}

TRpsPendingChangeList* TFyrna::GetPendingChangeList()
{
    return PendingChange ? &PendingChange->GetPendingChangeList() : nullptr;
}

void TFyrna::ReadFromStream(TReader& reader, int listVersion)
{
    TRps::ReadFromStream(reader, listVersion);
    // Dial-up networking links are no longer offered: the settings came back as the model's
    // defaults (keeping the expected serial number), and the device stays disabled until set up.
    if (CommsSettings->RasLinkReplaced)
        CommsEnabled = false;
    // A list of version 20 ends here with both log fields null, and AdoptLogElements fills them
    // later. From version 21 the stored states must be consumed even if unwanted, or whatever
    // follows in the stream would be read from the wrong place.
    if (listVersion >= kFirstListWithLogElements) {
        // The identifier in front of the element is consumed and its value ignored, since the
        // order alone decides which class is made: data log first, then event log.
        reader.ReadIdent();
        DataLog = Adopt(std::make_unique<TFyrnaDataLogElement>(*this));
        DataLog->ReadFromStream(reader, listVersion);
        reader.ReadIdent();
        EventLog = Adopt(std::make_unique<TFyrnaEventLogElement>(*this));
        EventLog->ReadFromStream(reader, listVersion);
    }
}

// The order must match ReadFromStream. Both log elements are used without a check, so the device
// needs its elements before it can be stored.
void TFyrna::WriteToStream(TWriter& writer) const
{
    TRps::WriteToStream(writer);
    DataLog->WriteToStream(writer);
    EventLog->WriteToStream(writer);
}

// The new object must be a Fyrna, as the cast is unchecked. Services are copied before
// CreateElements because the data-age element takes its timers from them while being made.
void TFyrna::NotifyReplaced(TRps& newRps)
{
    auto& next = static_cast<TFyrna&>(newRps);
    next.Services = Services;
    next.CreateElements();
    // Both switches of both logs, as the list file keeps them.
    for (auto [from, to] : {std::pair<TFyrnaLogElement*, TFyrnaLogElement*>{DataLog, next.DataLog},
                            std::pair<TFyrnaLogElement*, TFyrnaLogElement*>{EventLog, next.EventLog}}) {
        // Each switch is set or cleared explicitly, so the result does not depend on the state a
        // new log element starts with.
        if (from->LocalLogging)
            to->SetLocalLogging();
        else
            to->ClearLocalLogging();
        if (from->IsAutomatic())
            to->EnableAutomatic();
        else
            to->DisableAutomatic();
    }
    TRps::NotifyReplaced(newRps);
}

TRps* TFyrna::CreateReplacement(std::unique_ptr<TRps>& replaced)
{
    DropMibObjects();
    return TRps::CreateReplacement(replaced);
}

// Works from the users of the objects towards the set itself: pending changes are cancelled, the
// elements and the polling manager give up theirs, and only then is the shared set freed. Freeing
// the set first would leave all of them with dangling pointers.
void TFyrna::DropMibObjects()
{
    if (PendingChange)
        PendingChange->CancelPendingChanges();
    // The loop runs over a copy of the list, so an element that alters the list during the call
    // cannot upset the iteration.
    const QList<TRpsElement*> elements = Elements;
    for (TRpsElement* element : elements)
        element->DestroyMibObjects();
    if (PollingManager)
        PollingManager->FreeMibObjects();
    MibObjects.ClearAndFreeObjects();
}

// Returns -1 when there is no data-age element, which keeps "no age" distinct from an age of 0.
double TFyrna::GetAlarmDataAge()
{
    return DataAge ? DataAge->GetAlarmAge() : -1;
}

double TFyrna::GetRealTimeDataAge()
{
    return DataAge ? DataAge->GetDataAge() : -1;
}

// Compares with the values SerialNumberReceived loaded from the store, so reconnecting to an
// unchanged controller writes nothing. The two values are handled separately: after a software
// update alone, only the version is written.
void TFyrna::RpsRegistered()
{
    IRegisteredSerialStore& store = GetRegisteredSerialStore();
    const QString serial = PollingManager->GetCpuSerialNumber();
    if (serial != LastRegisteredCpuSerial) {
        LastRegisteredCpuSerial = serial;
        store.SetLastRegisteredSerialNumber(RpsId, serial);
    }
    const QString version = GetSoftwareVersion();
    if (version != LastRegisteredSoftwareVersion) {
        LastRegisteredSoftwareVersion = version;
        store.SetLastRegisteredAppVersion(RpsId, version);
    }
    TRps::RpsRegistered();
}

// The identity must be a TFyrnaIdentity; the reference form of dynamic_cast throws for another
// type.
void TFyrna::ApplyIdentity(const TRpsIdentity& identity)
{
    const auto& next = dynamic_cast<const TFyrnaIdentity&>(identity);
    // A device of variant 1 that receives variant 2 takes this path. The new identity is stored
    // before the replacement is requested, the created object applies the same identity itself,
    // and nothing may touch this device's specs afterwards, hence the return.
    if (next.Variant() != GetRelease()) {
        Identity = next.Clone();
        std::unique_ptr<TRps> replaced;
        TRps* created = CreateReplacement(replaced);
        // This object is still on the stack of its polling: it goes once control is back in the
        // event loop.
        TRps::FreeLater(std::move(replaced));
        created->ApplyIdentity(identity);
        return;
    }
    auto& stored = static_cast<TFyrnaIdentity&>(*Identity);
    // A change within the same release, say configuration interface 190 to 191, keeps the object
    // but clears Registered. It is compared before the new versions are stored, since afterwards
    // no difference would be left to see.
    if (Registered && (next.ConfigVersion != stored.ConfigVersion || next.RealTimeVersion != stored.RealTimeVersion))
        Registered = false;
    stored.RealTimeVersion = next.RealTimeVersion;
    stored.SetConfigVersion(next.ConfigVersion);
    // Runs ahead of the loading so that missing files are reported with their names and folder.
    CheckInterfaceFiles(stored.ConfigVersion, stored.RealTimeVersion);
    TMibSpecCatalogue& catalogue = GetMibSpecCatalogue();
    try {
        // Both specs are loaded into local references before either field is set. If the second
        // load fails, RealTimeSpec and ConfigSpec still hold the earlier pair and never a mix of
        // old and new.
        TMibSpec& realTime = catalogue.LoadInterface(TMonitorType::Fyrna, stored.RealTimeVersion, true);
        TMibSpec& config = catalogue.LoadInterface(TMonitorType::Fyrna, stored.ConfigVersion, false);
        RealTimeSpec = &realTime;
        ConfigSpec = &config;
    } catch (const EDontLikeThoseMibObjects&) {
        // A refusal goes on with its own text, not shortened like the other errors.
        throw;
    } catch (const Exception& e) {
        // A damaged file refuses the device like a missing one, instead of escaping the polling.
        throw EDontLikeThoseMibObjects(TruncateExceptionMessage(e.Text()));
    }
}

// CheckSerialNumber comes first: a refused number raises there, so the remembered values and the
// objects stay as they were. The stored values are then reloaded for RpsRegistered to compare
// with.
void TFyrna::SerialNumberReceived(const QString& serialNumber)
{
    bool changed = false;
    CheckSerialNumber(serialNumber, changed);
    IRegisteredSerialStore& store = GetRegisteredSerialStore();
    LastRegisteredCpuSerial = store.GetLastRegisteredSerialNumber(RpsId);
    LastRegisteredSoftwareVersion = store.GetLastRegisteredAppVersion(RpsId);
    if (changed)
        RebuildMibObjects();
}

// Needs both specs and the polling manager. The manager creates its objects first, then the
// elements bind theirs, and the pending-change element takes up its rule objects last, once the
// others exist.
void TFyrna::RebuildMibObjects()
{
    Registered = false;
    DropMibObjects();
    BindMibObjects([this] {
        try {
            PollingManager->CreateMibObjects();
            const QList<TRpsElement*> elements = Elements;
            for (TRpsElement* element : elements)
                element->MibSpecAvailable();
            if (PendingChange)
                PendingChange->AdoptRuleObjects();
        } catch (...) {
            // Nothing half bound stays for the pages or a later poll to meet.
            DropMibObjects();
            // The caller still sees the original error; the device is left unregistered and
            // without objects.
            throw;
        }
    });
}

// The serial number is compared first, so a different controller is reported as such even if its
// versions differ too. That case leaves Registered alone, while a version change clears it, and
// the two exception types let the caller tell them apart.
void TFyrna::VerifyIdentity(const QString& serialNumber, int configVersion, int realTimeVersion)
{
    if (serialNumber != LastSerialNumber)
        throw EDontLikeThoseMibObjects(TranslateText(
            QStringLiteral("The CPU serial number of this RPS is not the same as the expected CPU serial number.")));
    if (configVersion != GetConfigVersion() || realTimeVersion != GetRealTimeVersion()) {
        Registered = false;
        throw ERPSInterfaceVersionsHaveChanged(TranslateText(QStringLiteral("The software version of this RPS has changed")));
    }
}

void TFyrna::ConnectUsing(const TCommsSettings& settings)
{
    if (PollingManager)
        PollingManager->ConnectUsing(settings);
}

void TFyrna::NotifyLogsReloaded()
{
    ForEachElement([](TFyrnaElement& e) { e.LogsReloaded(); });
    TRps::NotifyLogsReloaded();
}

// The exception never leaves the method: it is turned into a message box and a false result, and
// the base class's checks are then skipped. With communications disabled a duplicate serial number
// is accepted.
bool TFyrna::ValidateProperties(TRpsProperties& props)
{
    try {
        if (props.CommsEnabled && !IsSerialNumberUnique(props.CommsSettings.SerialNumber))
            throw EFyrnaPropertiesError(
                QStringLiteral("The CPU serial number must be unique among RPSs with communications enabled."));
    } catch (const EFyrnaPropertiesError& e) {
        ShowInformationBox(TranslateText(e.Text()));
        return false;
    }
    return TRps::ValidateProperties(props);
}

// An empty list starts no write.
void TFyrna::SendPendingChanges()
{
    if (PendingChange && PendingChange->GetPendingChangeList().GetCount() > 0)
        PendingChange->WritePendingChanges();
}

bool TFyrna::IsSendingPendingChanges() const
{
    return PendingChange && PendingChange->IsWriting();
}

void TFyrna::ForEachElement(const std::function<void(TFyrnaElement&)>& call)
{
    FFyrnaElements.ForEach(Elements, call);
}

void TFyrna::RealTime2Available()
{
    ForEachElement([](TFyrnaElement& e) { e.RealTime2Available(); });
    SqueezeLists();
}

// Only spare capacity is given up. Shrinking the vector may move the unique_ptrs but not the
// elements, so the plain pointers in the fields and in the element list stay valid.
void TFyrna::SqueezeLists()
{
    // The elements are all made once the identity is known; the room kept for more goes.
    FOwnedElements.shrink_to_fit();
    MibObjects.Squeeze();
    if (PollingManager)
        PollingManager->SqueezeLists();
}

void TFyrna::Config2Changed()
{
    ForEachElement([](TFyrnaElement& e) { e.Config2Changed(); });
}

void TFyrna::RealTime2Changed()
{
    ForEachElement([](TFyrnaElement& e) { e.RealTime2Changed(); });
}

// The elements finish their work before NotifyValuesChanged, so whoever reacts to that sees the
// results of the whole poll.
void TFyrna::PollComplete()
{
    const QList<TRpsElement*> elements = Elements;
    for (TRpsElement* element : elements)
        element->PollComplete();
    NotifyValuesChanged();
}

void TFyrna::AlarmStateAvailable()
{
    ForEachElement([](TFyrnaElement& e) { e.AlarmStateAvailable(); });
    SqueezeLists();
}

void TFyrna::Config1Available()
{
    ForEachElement([](TFyrnaElement& e) { e.Config1Available(); });
}

void TFyrna::Config2Available()
{
    ForEachElement([](TFyrnaElement& e) { e.Config2Available(); });
    SqueezeLists();
}

void TFyrna::RealTime1Available()
{
    ForEachElement([](TFyrnaElement& e) { e.RealTime1Available(); });
}

void TFyrna::Config1Changed()
{
    ForEachElement([](TFyrnaElement& e) { e.Config1Changed(); });
}

void TFyrna::RealTime1Changed()
{
    ForEachElement([](TFyrnaElement& e) { e.RealTime1Changed(); });
}

void TFyrna::NotifyMonitorReset(TDateTime timeStamp)
{
    ForEachElement([timeStamp](TFyrnaElement& e) { e.MonitorReset(timeStamp); });
}

void TFyrna::NotifyLogUploadStateChanged()
{
    TMessage message;
    message.Msg = WM_FYRNA_LOG_UPLOAD_STATE_CHANGED;
    NotifyObservers(message);
}

void TFyrna::NotifyLogUploadKind(std::uint8_t kind)
{
    TMessage message;
    message.Msg = WM_FYRNA_LOG_UPLOAD_KIND;
    message.LParam_ = kind;
    NotifyObservers(message);
}

// The cast is unchecked: Identity must be set and be a TFyrnaIdentity. The release and both
// version getters depend on this.
const TFyrnaIdentity& TFyrna::FyrnaIdentity() const
{
    return static_cast<const TFyrnaIdentity&>(*Identity);
}

int TFyrna::GetRelease() const
{
    return FyrnaIdentity().Variant();
}

int TFyrna::GetConfigVersion() const
{
    return FyrnaIdentity().ConfigVersion;
}

int TFyrna::GetRealTimeVersion() const
{
    return FyrnaIdentity().RealTimeVersion;
}

QString TFyrna::GetSoftwareVersion() const
{
    return System ? System->GetSoftwareVersion() : InterfaceVersionText(*this);
}

float TFyrna::GetTotalPowerLimit() const
{
    return Rectifiers ? Rectifiers->TotalValue(TFyrnaRectifier::rvPowerLimit) : 0;
}

float TFyrna::GetAverageHeatsinkTemperature() const
{
    return Rectifiers ? Rectifiers->AverageValue(TFyrnaRectifier::rvHeatsinkTemperature) : 0;
}

float TFyrna::GetAverageRectifierCurrent() const
{
    return Rectifiers ? Rectifiers->AverageValue(TFyrnaRectifier::rvOutputCurrent) : 0;
}

float TFyrna::GetTotalCurrentLimit() const
{
    return Rectifiers ? Rectifiers->TotalCurrentLimit() : 0;
}

// The limit itself is excluded: 38 gives false, 39 gives true. The other two version tests work
// the same way.
bool TFyrna::RtdbVersionAbove38() const
{
    return GetRealTimeVersion() > 38;
}

bool TFyrna::ConfigVersionAbove190() const
{
    return GetConfigVersion() > 190;
}

bool TFyrna::RtdbVersionAbove105() const
{
    return GetRealTimeVersion() > 105;
}

// ConfigSpec is null until an identity has been applied, and the request then goes to the
// interface's own version. Afterwards a name already in the set yields the existing object, so
// elements asking for the same name share one object.
TMibObject* TFyrna::GetConfigObject(const TMibObjectClass& objClass, const QString& name)
{
    if (!ConfigSpec)
        return IFyrnaDevice::GetConfigObject(objClass, name);
    return MibObjects.FindOrCreate(objClass, name, *ConfigSpec);
}

// A cell is identified by its column together with its indices, so the same column with other
// indices is a different object.
TMibObject* TFyrna::GetConfigTableObject(const TMibObjectClass& objClass, const QString& column,
                                         const QList<int>& indices)
{
    if (!ConfigSpec)
        return IFyrnaDevice::GetConfigTableObject(objClass, column, indices);
    return MibObjects.FindOrCreateCell(objClass, column, indices, *ConfigSpec);
}

TMibObject* TFyrna::GetRealTimeObject(const TMibObjectClass& objClass, const QString& name)
{
    if (!RealTimeSpec)
        return IFyrnaDevice::GetRealTimeObject(objClass, name);
    return MibObjects.FindOrCreate(objClass, name, *RealTimeSpec);
}

TMibObject* TFyrna::GetRealTimeTableObject(const TMibObjectClass& objClass, const QString& column,
                                           const QList<int>& indices)
{
    if (!RealTimeSpec)
        return IFyrnaDevice::GetRealTimeTableObject(objClass, column, indices);
    return MibObjects.FindOrCreateCell(objClass, column, indices, *RealTimeSpec);
}

// The writer is passed along only while the pending-change element exists. The destructor sets
// PendingChange to null after freeing it, so late releases arrive here with a null writer and not
// a dangling one.
void TFyrna::ReleaseMibObject(TMibObject*& obj)
{
    ReleaseDeviceObject(*this, PendingChange ? &PendingChange->Writer : nullptr, obj);
}

}  // namespace ovd
