/*
 * Assembles one Lisko device from a polling manager and sixteen elements, passes poll events on to
 * those elements, and derives display states, adjustments and data-log records from what they
 * currently hold. Initialise must run before polling; it hands some elements references to others,
 * which fixes the order in which they can be made and freed. ApplyIdentity loads the interface,
 * AcceptIdentity stores the identity and may rebind the objects, and the Available and Changed
 * methods then fan each event out to the elements. FullPoll is shared state, raised by PollDataNow
 * and lowered by PollComplete. Many getters test their element for null, so they also answer
 * before Initialise has made it.
 */
#include "devices/lisko/LiskoRps.h"

#include "core/Translations.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/PollingManager.h"
#include "devices/lisko/LiskoAlarmPolledAnalogues.h"
#include "devices/lisko/LiskoAlarmResetElement.h"
#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/LiskoAnalogueChannels.h"
#include "devices/lisko/LiskoBatteryTest.h"
#include "devices/lisko/LiskoCallBack.h"
#include "devices/lisko/LiskoClock.h"
#include "devices/lisko/LiskoDataAgeElement.h"
#include "devices/lisko/LiskoEqualise.h"
#include "devices/lisko/LiskoLowVoltsDisconnect.h"
#include "devices/lisko/LiskoPendingChangeElement.h"
#include "devices/lisko/LiskoPollingManager.h"
#include "devices/lisko/LiskoSystem.h"
#include "devices/lisko/LiskoTemperatureCompensation.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"

#include <bit>
#include <cstdint>

namespace ovd {
namespace {

struct TLiskoVariant {
    const char* Model;
    int Variant;
};

// The texts are matched whole and case-sensitively by GetControllerVariant, so a new model needs
// its exact reported text here.
constexpr TLiskoVariant kLiskoVariants[] = {
    {.Model = "Lisko 27", .Variant = 0},
    {.Model = "Lisko 29", .Variant = 1},
    {.Model = "Lisko 25", .Variant = 2},
    {.Model = "Lisko 31", .Variant = 3},
};
// Equal to kNoCallbackVariant, so a device whose model is unread or unknown counts as having no
// active alarm callback.
constexpr int kLiskoDefaultVariant = 1;
// The variant without an active alarm callback.
constexpr int kNoCallbackVariant = 1;
// Display states of the shared state table.
constexpr std::uint8_t kDisplayDisabled = 1;
constexpr std::uint8_t kDisplayEnabled = 2;
constexpr std::uint8_t kDisplayStarting = 5;
constexpr std::uint8_t kDisplayStopping = 6;
constexpr std::uint8_t kDisplayInactive = 7;
constexpr std::uint8_t kDisplayActive = 8;
constexpr std::uint8_t kDisplayFailed = 10;
constexpr std::uint8_t kDisplayNotAvailable = 12;
constexpr std::uint8_t kDisplayDefaulting = 17;

// The codes of the shared state table that the control processes show.
constexpr std::uint8_t kStateDisabled = 1;
constexpr std::uint8_t kStateSuspended = 4;
constexpr std::uint8_t kStateStarting = 5;
constexpr std::uint8_t kStateStopping = 6;
constexpr std::uint8_t kStateInactive = 7;
constexpr std::uint8_t kStateActive = 8;
constexpr std::uint8_t kStateLocked = 9;
constexpr std::uint8_t kStateTriggered = 14;
constexpr std::uint8_t kStateNotTriggered = 15;
constexpr std::uint8_t kStateFloatCharge = 16;

// The static lives inside the function, so it is constructed on first use whatever the start-up
// order of other globals. It is returned by reference, so what SetNextServices assigns is what the
// next constructor reads.
std::optional<TPollingServices>& NextLiskoServices()
{
    static std::optional<TPollingServices> services;
    return services;
}

// Takes the element off the device's list before deleting it, so the list does not keep a pointer
// to a freed object. The field ends up null, which is what the null tests in the getters rely on.
// A field that was never filled is skipped, so a device that was not initialised can be destroyed
// too.
template <class T>
void FreeLiskoElement(TRps& rps, std::unique_ptr<T>& element)
{
    if (element) {
        rps.RemoveElement(element.get());
        element.reset();
    }
}

}  // namespace

// The device keeps its own copy of the services, so a later SetNextServices affects only devices
// constructed after it. The stored value is not used up: it serves each new device until it is
// replaced or set to null.
TLisko::TLisko() : Services(NextLiskoServices() ? *NextLiskoServices() : DefaultPollingServices()) {}

void TLisko::SetNextServices(std::optional<TPollingServices> services)
{
    NextLiskoServices() = std::move(services);
}

TLisko::~TLisko()
{
    // The rules over the objects go before the elements release them.
    if (PendingChanges)
        PendingChanges->DestroyMibObjects();
    // The coordinator's machine may still hold requests over the elements' objects.
    if (PollingManager) {
        // The cast holds because Initialise makes the manager as a TLiskoPollingManager; another
        // manager type there would have to be matched here.
        auto& manager = static_cast<TLiskoPollingManager&>(*PollingManager);
        manager.Coordinator.reset();
        // The elements free the objects they own as they go, some of them (a battery test's
        // conditional settings) still in a poll list; nothing polls any more, so the lists let
        // go of every object first, and no later release walks past a freed one.
        for (const TMibObjectListRef& list : {manager.InterfaceVersionsList, manager.SerialNumberList,
                                              manager.CommsEnableList, manager.AlarmStateList, manager.Config1List,
                                              manager.Config2List, manager.RealTime1List, manager.RealTime2List})
            list->Clear();
    }
    // Elements go before the ones they were given references to: the battery test before the
    // analogue channels and System, the low-volts disconnect and the alarm reset before Alarms,
    // and the three charge modes before Equalise. The polling manager goes last, so its emptied
    // lists still exist while the elements release their objects. A new element that borrows
    // another must be freed above it.
    FreeLiskoElement(*this, DataAge);
    FreeLiskoElement(*this, BatteryTest);
    FreeLiskoElement(*this, LowVoltsDisconnect);
    FreeLiskoElement(*this, AlarmReset);
    FreeLiskoElement(*this, AlarmPolledAnalogues);
    FreeLiskoElement(*this, AnalogueChannels);
    FreeLiskoElement(*this, Alarms);
    FreeLiskoElement(*this, CallBack);
    FreeLiskoElement(*this, FastCharge);
    FreeLiskoElement(*this, ManualEqualise);
    FreeLiskoElement(*this, PeriodicEqualise);
    FreeLiskoElement(*this, Equalise);
    FreeLiskoElement(*this, TemperatureCompensation);
    FreeLiskoElement(*this, Clock);
    FreeLiskoElement(*this, System);
    FreeLiskoElement(*this, PendingChanges);
    PollingManager.reset();
}

// The field owns the element and the base list gets only a raw pointer, so each element added here
// also needs its FreeLiskoElement call in the destructor.
template <class T>
T& TLisko::Add(std::unique_ptr<T>& field, std::unique_ptr<T> element)
{
    field = std::move(element);
    AddElement(field.get());
    return *field;
}

// The order of the Add calls is the order in which poll events reach the elements, and an element
// must exist before it is passed to another by reference. Moving a line therefore changes both,
// and the destructor's order has to be checked with it.
void TLisko::Initialise()
{
    TRps::Initialise();
    PollingManager = std::make_unique<TLiskoPollingManager>(*this, Services);
    Add(PendingChanges, std::make_unique<TLiskoPendingChangeElement>(*this));
    Add(System, std::make_unique<TLiskoSystem>(*this));
    Add(Clock, std::make_unique<TLiskoClock>(*this));
    Add(TemperatureCompensation, std::make_unique<TLiskoTemperatureCompensation>(*this));
    Add(Equalise, std::make_unique<TLiskoEqualise>(*this));
    Add(PeriodicEqualise, std::make_unique<TLiskoPeriodicEqualise>(*this, *Equalise));
    Add(ManualEqualise, std::make_unique<TLiskoManualEqualise>(*this, *Equalise));
    Add(FastCharge, std::make_unique<TLiskoFastCharge>(*this, *Equalise));
    Add(CallBack, std::make_unique<TLiskoCallBack>(*this));
    Add(AnalogueChannels, std::make_unique<TLiskoAnalogueChannels>(*this));
    Add(AlarmPolledAnalogues, std::make_unique<TLiskoAlarmPolledAnalogues>(*this, *System, *AnalogueChannels));
    // The alarm element exists before the reset element, which reads its states, but hears after it.
    auto alarms = std::make_unique<TLiskoAlarms>(*this);
    // The reference to the alarm element stays good after the move below, because moving a
    // unique_ptr hands over ownership without relocating the object.
    Add(AlarmReset, std::make_unique<TLiskoAlarmResetElement>(*this, *alarms));
    Add(Alarms, std::move(alarms));
    Add(LowVoltsDisconnect, std::make_unique<TLiskoLowVoltsDisconnect>(*this, *Alarms));
    Add(BatteryTest, std::make_unique<TLiskoBatteryTest>(*this, *AnalogueChannels, *System, Services.Timers));
    Add(DataAge, std::make_unique<TLiskoDataAgeElement>(*this, Services.Timers));
    // Wired last, when both targets exist. The callbacks capture the device and look the element
    // up through its field at each call.
    Alarms->OnAlarmStateReceived = [this] { DataAge->AlarmStateReceived(); };
    Alarms->OnAlarmPollWork = [this] { AlarmPolledAnalogues->StartRead(); };
}

TRpsAlarmList* TLisko::GetRpsAlarmList()
{
    return Alarms ? Alarms->AlarmList.get() : nullptr;
}

TRpsPendingChangeList* TLisko::GetPendingChangeList()
{
    return PendingChanges ? &PendingChanges->GetPendingChangeList() : nullptr;
}

// -1 stands for no age while the data-age element does not exist.
double TLisko::GetAlarmDataAge()
{
    return DataAge ? DataAge->GetAlarmAge() : -1;
}

double TLisko::GetRealTimeDataAge()
{
    return DataAge ? DataAge->GetDataAge() : -1;
}

void TLisko::RpsRegistered()
{
    TRps::RpsRegistered();
    LogRealTimeValues();
}

void TLisko::ApplyIdentity(const TRpsIdentity& identity)
{
    TMibSpecCatalogue& catalogue = GetMibSpecCatalogue();
    if (!catalogue.InterfaceFileExists(TMonitorType::Lisko, identity.Version, false))
        throw EDontLikeThoseMibObjects(MissingInterfaceFileText(TMonitorType::Lisko, identity.Version));
    // InterfaceSpec is assigned only if the load returns, and the version is stored after that. A
    // refused identity therefore leaves both as they were. The first handler passes the refusal on
    // unchanged, and the second turns other failures into that same type, keeping their text.
    try {
        InterfaceSpec = &catalogue.LoadInterface(TMonitorType::Lisko, identity.Version, false);
    } catch (const EDontLikeThoseMibObjects&) {
        throw;
    } catch (const Exception& e) {
        // A damaged file refuses the device like a missing one, instead of escaping the polling.
        throw EDontLikeThoseMibObjects(e.Text());
    }
    Identity->Version = identity.Version;
}

void TLisko::CommsFailed(const QString& reason)
{
    if (Alarms)
        Alarms->CommsFailed(reason);
}

void TLisko::CommsRestored()
{
    if (Alarms)
        Alarms->CommsRestored();
}

void TLisko::ConnectUsing(const TCommsSettings& settings)
{
    if (PollingManager)
        PollingManager->ConnectUsing(settings);
}

void TLisko::SendPendingChanges()
{
    // An empty pending-change list starts no write.
    if (PendingChanges && PendingChanges->GetPendingChangeList().GetCount() > 0)
        PendingChanges->WritePendingChanges();
}

bool TLisko::IsSendingPendingChanges() const
{
    return PendingChanges && PendingChanges->IsWriting();
}

// The flag is set before the base call, so whatever that call starts already sees IsFullPoll as
// true. It stays set until PollComplete clears it.
void TLisko::PollDataNow()
{
    FullPoll = true;
    TRps::PollDataNow();
}

TDataLogValues TLisko::GetDataLogValues() const
{
    // The load current of the record comes from the System element's float current, not from an
    // analogue channel. When it is unread it is logged as kLiskoNoValue, so that a missing reading
    // is not mistaken for 0 A.
    const TMibObject* floatCurrent = System ? System->FloatCurrent.get() : nullptr;
    const float loadCurrent = floatCurrent && floatCurrent->GetValueIsSet() ? floatCurrent->GetRealValue() : kLiskoNoValue;
    const auto channel = [this](int position) {
        return AnalogueChannels ? AnalogueChannels->GetChannel(position).Value() : kLiskoNoValue;
    };
    // The values go by position. The first place and the last three are not supplied by this
    // device and carry kLiskoNoValue to keep the others in their places.
    return {kLiskoNoValue,
            channel(TLiskoAnalogueChannels::acSystemBusVoltage),
            loadCurrent,
            channel(TLiskoAnalogueChannels::acBoostBusCurrent),
            channel(TLiskoAnalogueChannels::acBatteryTemperature),
            kLiskoNoValue,
            kLiskoNoValue,
            kLiskoNoValue};
}

void TLisko::LogRealTimeValues()
{
    GetDBQueuer().AddLocalDataLogRecordIfEnabled(RpsId, GetDataLogValues(), NowDateTime());
}

TMibObject* TLisko::GetBatteryTestObject()
{
    return BatteryTest ? BatteryTest->EnableObject : nullptr;
}

TMibObject* TLisko::GetBatteryTestFlagsObject()
{
    return BatteryTest ? BatteryTest->Flags.get() : nullptr;
}

TMibObject* TLisko::GetBatteryTestStateObject()
{
    return BatteryTest ? BatteryTest->State.get() : nullptr;
}

bool TLisko::IsCallbackTableItem(const TMibObject& obj) const
{
    // The pointer form of dynamic_cast gives null for another kind of object instead of throwing,
    // so any object may be asked about.
    return dynamic_cast<const TLiskoPoxyCallbackTableItemMibObject*>(&obj) != nullptr;
}

std::unique_ptr<TOvdCommand> TLisko::CreateSetAlarmTableCommand()
{
    return CallBack ? CallBack->CreateSetAlarmTableCommand() : nullptr;
}

// The first match wins: a test that is both starting and active shows 5, not 8, and a failure
// shows only when the test is neither starting, stopping nor active.
std::uint8_t TLisko::GetBatteryTestState() const
{
    const TLiskoBatteryTest* test = BatteryTest.get();
    if (!test || !test->IsEnabled())
        return kDisplayDisabled;
    if (test->IsStarting())
        return kDisplayStarting;
    if (test->IsStopping())
        return kDisplayStopping;
    if (test->IsActive())
        return kDisplayActive;
    return test->IsFailed() ? kDisplayFailed : kDisplayInactive;
}

// The variant is tested before the callback element, so variant 1 gives 12 whatever that element
// holds. An unread model counts as variant 1 and gives 12 as well; once "Lisko 27" is read, the
// variant is 0 and an enabled callback gives 2.
std::uint8_t TLisko::GetCallbackState() const
{
    if (GetControllerVariant() == kNoCallbackVariant)
        return kDisplayNotAvailable;
    if (CallBack && CallBack->IsSettingDefaults())
        return kDisplayDefaulting;
    return CallBack && CallBack->IsEnabled() ? kDisplayEnabled : kDisplayDisabled;
}

int TLisko::GetControllerVariant() const
{
    const TMibObject* model = System ? System->Model.get() : nullptr;
    if (!model || !model->GetValueIsSet())
        return kLiskoDefaultVariant;
    // Only surrounding blanks are forgiven: " Lisko 31 " gives 3, while "lisko 31" matches nothing
    // and falls back to 1.
    const QString text = model->GetValueAsString().trimmed();
    for (const TLiskoVariant& variant : kLiskoVariants) {
        if (text == QLatin1String(variant.Model))
            return variant.Variant;
    }
    return kLiskoDefaultVariant;
}

TSystemVoltage TLisko::GetSystemVoltage() const
{
    return LowVoltsDisconnect ? LowVoltsDisconnect->GetSystemVoltage() : sv24VSystem;
}

std::uint8_t TLisko::GetTempCompState() const
{
    if (!TemperatureCompensation || !TemperatureCompensation->IsEnabled())
        return kStateDisabled;
    // An active equalise suspends compensation, giving 4 instead of 8, and GetTempCompAdjustment
    // then returns 0.
    if (Equalise->IsEnabled() && Equalise->IsActive())
        return kStateSuspended;
    return kStateActive;
}

std::uint8_t TLisko::GetLvdState() const
{
    if (!LowVoltsDisconnect || !LowVoltsDisconnect->IsEnabled())
        return kStateDisabled;
    return LowVoltsDisconnect->IsActive() ? kStateActive : kStateInactive;
}

// Covers the three charge modes together. Starting is asked of the manual equalise only, stopping
// of each mode, and both take precedence over active: an active equalise whose fast charge is
// stopping shows 6.
std::uint8_t TLisko::GetEqualiseState() const
{
    if (!Equalise || !Equalise->IsEnabled())
        return kStateDisabled;
    if (ManualEqualise->IsStarting())
        return kStateStarting;
    if (ManualEqualise->IsStopping() || FastCharge->IsStopping() || PeriodicEqualise->IsStopping())
        return kStateStopping;
    return Equalise->IsActive() ? kStateActive : kStateInactive;
}

std::uint8_t TLisko::GetPeriodicEqualiseState() const
{
    if (!Equalise || !Equalise->IsEnabled() || !PeriodicEqualise->IsEnabled())
        return kStateDisabled;
    // Another mode that is both enabled and active locks the periodic equalise. With a fast charge
    // running, an enabled periodic equalise shows 9 even if it reports itself active.
    if ((ManualEqualise->IsEnabled() && ManualEqualise->IsActive()) || (FastCharge->IsEnabled() && FastCharge->IsActive()))
        return kStateLocked;
    return PeriodicEqualise->IsActive() ? kStateActive : kStateInactive;
}

std::uint8_t TLisko::GetFastChargeState() const
{
    if (!Equalise || !Equalise->IsEnabled() || !FastCharge->IsEnabled())
        return kStateDisabled;
    // Unlike the periodic state, this one is translated from the single state the Equalise element
    // keeps. A periodic or manual equalise in progress shows as locked, and a state without a case
    // here shows as disabled.
    switch (Equalise->GetEqualiseState()) {
    case TLiskoEqualise::esInactive:
        return kStateInactive;
    case TLiskoEqualise::esFastChargeNotTriggered:
        return kStateNotTriggered;
    case TLiskoEqualise::esFastChargeTriggered:
        return kStateTriggered;
    case TLiskoEqualise::esFloatCharge:
        return kStateFloatCharge;
    case TLiskoEqualise::esFastChargeActive:
        return kStateActive;
    case TLiskoEqualise::esPeriodicEqualiseActive:
    case TLiskoEqualise::esManualEqualiseActive:
        return kStateLocked;
    default:
        return kStateDisabled;
    }
}

float TLisko::GetTempCompAdjustment() const
{
    if (GetTempCompState() != kStateActive)
        return 0.0f;
    const float temperature = AnalogueChannels->GetChannel(TLiskoAnalogueChannels::acBatteryTemperature).Value();
    return TemperatureCompensation->CompensationVoltage(temperature);
}

// The increment counts only in state 8, so it is 0 while an equalise is starting or stopping, and
// also while the increment has not been read.
float TLisko::GetEqualiseAdjustment() const
{
    if (GetEqualiseState() != kStateActive)
        return 0.0f;
    const TMibObject* increment = Equalise->VoltageIncrement.get();
    return increment && increment->GetValueIsSet() ? increment->GetRealValue() : 0.0f;
}

// The serial number is checked first. If that raises, the model and site id accepted earlier stay
// in place. The new texts are stored before the reload, so elements being rebound already see
// them.
void TLisko::AcceptIdentity(const QString& model, const QString& siteId, const QString& serialNumber)
{
    bool changed = false;
    CheckSerialNumber(serialNumber, changed);
    ModelText = model;
    SiteIdText = siteId;
    if (changed)
        ReloadMibObjects();
}

// A difference in the model or site id raises the same serial-number message, so the text alone
// does not tell which of the three differed.
void TLisko::CheckIdentity(const QString& model, const QString& siteId, const QString& serialNumber) const
{
    if (serialNumber != LastSerialNumber || model != ModelText || siteId != SiteIdText)
        throw EDontLikeThoseMibObjects(TranslateText(
            QStringLiteral("The CPU serial number of this RPS is not the same as the expected CPU serial number.")));
}

void TLisko::ReloadMibObjects()
{
    // Objects bound afresh are registered afresh: the first poll after it takes the hooks of a
    // first reading and ends in the registration.
    Registered = false;
    // Works on a copy, so a change to the device's list during the calls does not disturb the
    // loops. The elements let go of their objects before the manager frees and remakes its own,
    // and only then are they bound again. The lambda borrows this local copy, so it must run
    // before the method returns.
    const QList<TRpsElement*> elements = Elements;
    for (TRpsElement* element : elements)
        element->DestroyMibObjects();
    PollingManager->FreeMibObjects();
    PollingManager->CreateMibObjects();
    BindMibObjects([&elements] {
        for (TRpsElement* element : elements)
            element->MibSpecAvailable();
    });
}

void TLisko::ForEachElement(const std::function<void(TLiskoElement&)>& call)
{
    FLiskoElements.ForEach(Elements, call);
}

void TLisko::AlarmStateAvailable()
{
    ForEachElement([](TLiskoElement& e) { e.AlarmStateAvailable(); });
}

// Two full passes: AfterConfig1Available starts only when each element has handled
// Config1Available. An element early in the list can thus use, in the second pass, what a later
// one worked out in the first.
void TLisko::Config1Available()
{
    ForEachElement([](TLiskoElement& e) { e.Config1Available(); });
    ForEachElement([](TLiskoElement& e) { e.AfterConfig1Available(); });
}

void TLisko::ConfigAvailable()
{
    ForEachElement([](TLiskoElement& e) { e.ConfigAvailable(); });
}

void TLisko::RealTime1Available()
{
    ForEachElement([](TLiskoElement& e) { e.RealTime1Available(); });
}

void TLisko::RealTime2Available()
{
    ForEachElement([](TLiskoElement& e) { e.RealTime2Available(); });
}

void TLisko::Config1Changed()
{
    ForEachElement([](TLiskoElement& e) { e.Config1Changed(); });
}

void TLisko::ConditionalConfigChanged()
{
    ForEachElement([](TLiskoElement& e) { e.ConditionalConfigChanged(); });
}

// The record is logged after the elements have handled the change, so it holds the values as they
// stand after that.
void TLisko::RealTime1Changed()
{
    ForEachElement([](TLiskoElement& e) { e.RealTime1Changed(); });
    LogRealTimeValues();
}

void TLisko::RealTime2Changed()
{
    ForEachElement([](TLiskoElement& e) { e.RealTime2Changed(); });
}

void TLisko::PollComplete()
{
    // Cleared before the elements are told, so if one of them asks for a new full poll from its
    // PollComplete, that request's flag is not wiped out. Listeners are notified last, when the
    // elements have finished with the poll.
    FullPoll = false;
    const QList<TRpsElement*> elements = Elements;
    for (TRpsElement* element : elements)
        element->PollComplete();
    NotifyValuesChanged();
}

}  // namespace ovd
