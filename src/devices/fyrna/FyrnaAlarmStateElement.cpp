/*
 * Polls a Fyrna device's alarm state and drives two state machines with it, one for the system
 * alarms and one for the rectifier alarms. The poll list starts with two summary objects; the
 * first reading registers further objects, and later readings run the machines, on packed
 * interfaces only once the configuration info object has a value. The machines see the alarm
 * configuration through a view that switches between the live objects and snapshot copies. Their
 * reads go out through QueueRead and come back through Dispatch, guarded by a shared alive flag
 * because a command can outlast the element. When the device changes Pontal, its grouped alarms
 * are moved between the alarm lists.
 */
#include "devices/fyrna/FyrnaAlarmStateElement.h"

#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "devices/framework/AlarmServices.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/PontalChannels.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaDataAgeElement.h"
#include "devices/fyrna/FyrnaRectifierAlarmStates.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaReleases.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaSystemAlarmStates.h"
#include "devices/fyrna/FyrnaSystemAnalogs.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "polling/OvdCommands.h"

namespace ovd {
namespace {

constexpr int kActive = 2;
// GetRelease() answers 3 for a release-4 device, so this is not the release number itself.
constexpr int kRelease4 = 3;

// Goes by dynamic type, so derived alarms match as well: a TPontalAlarm is a TSystemAlarm and
// counts as System.
bool IsOfClass(const TAlarm& alarm, TFyrnaAlarmClass alarmClass)
{
    switch (alarmClass) {
    case TFyrnaAlarmClass::System:
        return dynamic_cast<const TSystemAlarm*>(&alarm) != nullptr;
    case TFyrnaAlarmClass::Rectifier:
        return dynamic_cast<const TRectifierAlarm*>(&alarm) != nullptr;
    case TFyrnaAlarmClass::Any:
        break;
    }
    return true;
}

}  // namespace

// --- System alarm state

TFyrnaSystemAlarmState::TFyrnaSystemAlarmState(TFyrnaElement& element, int alarmNumber)
    : Element(element), AlarmNumber(alarmNumber)
{
    // The object is created only where the interface has the state column; the alarm number is the
    // row index.
    const TMibSpec* spec = element.Device().GetRealTimeMibSpec();
    if (spec && spec->HasMibTableColumn(QStringLiteral("rsa-State")))
        State = element.CreateRealTimeTableObject(QStringLiteral("rsa-State"), {alarmNumber}, 1);
}

TFyrnaSystemAlarmState::~TFyrnaSystemAlarmState()
{
    // The object goes back through the element that created it, so the states have to be destroyed
    // while the element still exists.
    Element.ReleaseObject(State);
}

bool TFyrnaSystemAlarmState::IsActive() const
{
    return FyrnaHolds(State, kActive);
}

// --- Configuration view

TFyrnaAlarmConfigProxyForState::TFyrnaAlarmConfigProxyForState(TFyrnaAlarmStateElement& element) : FElement(element) {}

TFyrnaAlarmConfigProxyForState::~TFyrnaAlarmConfigProxyForState()
{
    ReleaseObjects();
}

TFyrnaAlarmConfigElement* TFyrnaAlarmConfigProxyForState::Config() const
{
    return FElement.AlarmConfig();
}

TFyrnaSystemAlarmConfig* TFyrnaAlarmConfigProxyForState::GetSystemAlarmConfig(int index) const
{
    // While a snapshot stands, an index without a copy gives null instead of falling back to the
    // live configuration, whose values may be out of date.
    if (FSnapshot)
        return index >= 0 && index < static_cast<int>(FSystemCopies.size()) ? FSystemCopies[static_cast<size_t>(index)].get() : nullptr;
    return Config() ? Config()->GetSystemAlarmConfig(index) : nullptr;
}

TFyrnaRectifierAlarmConfig* TFyrnaAlarmConfigProxyForState::GetRectifierAlarmConfig(int index) const
{
    if (FSnapshot)
        return index >= 0 && index < static_cast<int>(FRectifierCopies.size()) ? FRectifierCopies[static_cast<size_t>(index)].get()
                                                                               : nullptr;
    return Config() ? Config()->GetRectifierAlarmConfig(index) : nullptr;
}

// Counts the live configuration even while a snapshot stands. A snapshot taken before the system
// alarms were bound holds 0 copies; if 40 are bound later, this gives 40 while the getter gives
// null for each index until Refresh takes the copies again. Callers must therefore check what the
// getter returns.
int TFyrnaAlarmConfigProxyForState::GetSystemAlarmCount() const
{
    return Config() ? Config()->GetSystemAlarmCount() : 0;
}

int TFyrnaAlarmConfigProxyForState::GetRectifierAlarmCount() const
{
    return Config() ? Config()->GetRectifierAlarmCount() : 0;
}

TFyrnaSummaryAlarmConfig* TFyrnaAlarmConfigProxyForState::GetUrgentRectifierSummary() const
{
    if (FSnapshot)
        return FUrgentRectifierSummary.get();
    return Config() ? Config()->GetSummaryAlarmConfig(2) : nullptr;
}

TFyrnaSummaryAlarmConfig* TFyrnaAlarmConfigProxyForState::GetNonUrgentRectifierSummary() const
{
    if (FSnapshot)
        return FNonUrgentRectifierSummary.get();
    return Config() ? Config()->GetSummaryAlarmConfig(3) : nullptr;
}

// Chooses between live objects and copies. Say the live configuration was reset at CRC 5 and the
// device now reports 7: copies are taken. If the CRC moves on to 8, the copies are emptied to be
// read again. Once the live configuration has been reset at 8 too, the copies are dropped and the
// live objects serve again.
void TFyrnaAlarmConfigProxyForState::Refresh()
{
    const int crc = FElement.GetConfigCrc();
    const bool stale = Config() && crc != Config()->ConfigCrcAtReset;
    // Tested first: when the live configuration has caught up, the CRC may have changed since the
    // last call as well, and emptying copies that are about to go would be pointless.
    if (FSnapshot && !stale) {
        DropSnapshot();
    } else if (FSnapshot && crc != FLastCrc) {
        // The system alarms are bound once their count has been read: a snapshot taken before
        // (the alarm state is read before the configuration) holds none of them, and would drop
        // every alarm raised while the configuration keeps changing. Its copies are taken again.
        if (Config() && FSystemCopies.size() != Config()->SystemAlarms.size()) {
            DropSnapshot();
            TakeSnapshot();
        } else {
            ClearSnapshotValues();
        }
    } else if (!FSnapshot && stale) {
        // With a snapshot standing and an unchanged CRC no branch applies, so values already read
        // into the copies are kept.
        TakeSnapshot();
    }
    // The info object is created on the first call and emptied whenever the CRC changes, which
    // makes CheckConfigurationInfo read it again before the machines run.
    if (FElement.IsPacked()) {
        if (!FConfigurationInfo)
            FConfigurationInfo = FElement.CreateRealTimeObject(QStringLiteral("ra-Alarm-Configuration-Info"));
        else if (crc != FLastCrc)
            FConfigurationInfo->SetRawValue(nullptr, 0);
    }
    // Stored last, because the tests above need the CRC of the previous call.
    FLastCrc = crc;
}

// Appends to the copy lists and uses Config() unchecked: call it only with a configuration present
// and no snapshot standing, as Refresh does.
void TFyrnaAlarmConfigProxyForState::TakeSnapshot()
{
    for (TFyrnaSystemAlarmConfig* config : Config()->SystemAlarms)
        FSystemCopies.push_back(config->CreateCopy());
    for (TFyrnaRectifierAlarmConfig* config : Config()->RectifierAlarms)
        FRectifierCopies.push_back(config->CreateCopy());
    // Summaries 2 and 3 are the rectifier ones, the only summaries that can be copied. Both are
    // null until the interfaces are known.
    if (TFyrnaSummaryAlarmConfig* summary = Config()->GetSummaryAlarmConfig(2))
        FUrgentRectifierSummary = summary->CreateCopy();
    if (TFyrnaSummaryAlarmConfig* summary = Config()->GetSummaryAlarmConfig(3))
        FNonUrgentRectifierSummary = summary->CreateCopy();
    FSnapshot = true;
}

// Destroys the copies, so a pointer obtained from the getters during the snapshot must not be used
// after this.
void TFyrnaAlarmConfigProxyForState::DropSnapshot()
{
    FSystemCopies.clear();
    FRectifierCopies.clear();
    FUrgentRectifierSummary.reset();
    FNonUrgentRectifierSummary.reset();
    FSnapshot = false;
}

void TFyrnaAlarmConfigProxyForState::ClearSnapshotValues()
{
    for (const auto& copy : FSystemCopies)
        copy->ClearCopyValues();
    for (const auto& copy : FRectifierCopies)
        copy->ClearCopyValues();
    // Either summary may be missing. The list holds raw pointers because a unique_ptr cannot be
    // copied into an initializer list.
    for (const auto& summary : {FUrgentRectifierSummary.get(), FNonUrgentRectifierSummary.get()}) {
        if (summary)
            summary->ClearCopyValue();
    }
}

void TFyrnaAlarmConfigProxyForState::ReleaseObjects()
{
    DropSnapshot();
    FElement.ReleaseObject(FConfigurationInfo);
    FLastCrc = 0;
}

// --- Element

TFyrnaAlarmStateElementInterface::TFyrnaAlarmStateElementInterface(IFyrnaDevice& device)
    : TFyrnaElement(device),
      AlarmList(std::make_unique<TRpsAlarmList>()),
      CommsLostAlarm(std::make_unique<TRemoteCommsAlarm>(device.AsRps(), *AlarmList))
{
}

TFyrnaAlarmStateElementInterface::~TFyrnaAlarmStateElementInterface()
{
    // The comms alarm was built on a reference to the list, so it has to go before the list does.
    CommsLostAlarm.reset();
    AlarmList.reset();
}

// The states and the view receive a reference to an element still under construction: their
// constructors may keep it but must not use members that are set up later.
TFyrnaAlarmStateElement::TFyrnaAlarmStateElement(IFyrnaDevice& device)
    : TFyrnaAlarmStateElementInterface(device),
      FSystemState(std::make_unique<TSAIdle>(*this)),
      FRectifierState(std::make_unique<TRAIdle>(*this)),
      FConfigView(std::make_unique<TFyrnaAlarmConfigProxyForState>(*this)),
      FRectifierObjects(std::make_unique<TFyrnaAlarmConfigProxyRectifierObjects>(*this))
{
}

TFyrnaAlarmStateElement::~TFyrnaAlarmStateElement()
{
    *FAlive = false;
    // Runs with the alive flag already cleared, so a completion triggered by cancelling a read
    // returns at once. It has to happen in this body, while the machines, the view and the state
    // maps still exist.
    TFyrnaAlarmStateElement::DestroyMibObjects();
}

// Null when the device is of another type, which is why callers test the result before using it.
TFyrna* TFyrnaAlarmStateElement::Fyrna() const
{
    return dynamic_cast<TFyrna*>(&Rps());
}

TFyrnaAlarmConfigElement* TFyrnaAlarmStateElement::AlarmConfig() const
{
    return Fyrna() ? Fyrna()->AlarmConfig : nullptr;
}

bool TFyrnaAlarmStateElement::IsPacked() const
{
    // Interface version 106 is the first one treated as packed; 105 still uses the separate
    // summary and table objects.
    return Device().GetRealTimeVersion() > 105;
}

int TFyrnaAlarmStateElement::GetConfigCrc() const
{
    return FyrnaConfigCrc(Rps());
}

std::optional<std::uint32_t> TFyrnaAlarmStateElement::CurrentLatestEvent() const
{
    // An empty result means "not read yet", which keeps it apart from a latest event of 0.
    if (!LatestEvent || !LatestEvent->GetValueIsSet())
        return std::nullopt;
    return LatestEvent->GetCardinalValue();
}

bool TFyrnaAlarmStateElement::SystemAlarmsKnown() const
{
    // Without a configuration element there is no alarm count to wait for, so the answer is true.
    return !AlarmConfig() || AlarmConfig()->SystemAlarmsKnown();
}

void TFyrnaAlarmStateElement::ForgetReconciledStates()
{
    // Emptied rather than set to 0, since 0 could equal a number that a controller really reports.
    SystemLatestEvent.reset();
    SystemConfigCrc.reset();
    RectifierLatestEvent.reset();
}

TRps* TFyrnaAlarmStateElement::PontalRps() const
{
    IPontal* pontal = Device().GetPontal();
    return pontal ? pontal->GetPontalRps() : nullptr;
}

void TFyrnaAlarmStateElement::AlarmStateReceived()
{
    if (Fyrna() && Fyrna()->DataAge)
        Fyrna()->DataAge->AlarmStateReceived();
}

void TFyrnaAlarmStateElement::AlarmsProcessed(bool raised)
{
    if (raised && GetAppConfig().GetFyrnaDataPollOnNewAlarm())
        Rps().RequestDataPoll();
    // Both machines may end up here for the same reading; RequestAnalogRefresh lets just the first
    // request through.
    RequestAnalogRefresh();
    AlarmStateReceived();
}

// Older interfaces without the alarm summaries have no alarm state to read.
void TFyrnaAlarmStateElement::MibSpecAvailable()
{
    const TMibSpec* spec = Device().GetRealTimeMibSpec();
    if (!spec || !spec->HasMibComponent(QStringLiteral("rasa-Urgent-Alarm")))
        return;
    // From here on a null UrgentSummary marks an interface without alarm state, and
    // AlarmStateAvailable tests for it.
    UrgentSummary = CreateRealTimeObject(QStringLiteral("rasa-Urgent-Alarm"));
    NonUrgentSummary = CreateRealTimeObject(QStringLiteral("rasa-Non-Urgent-Alarm"));
    Rps().RegisterPolledObject(kPollAlarmState, UrgentSummary);
    Rps().RegisterPolledObject(kPollAlarmState, NonUrgentSummary);
}

void TFyrnaAlarmStateElement::AlarmStateAvailable()
{
    if (!UrgentSummary)
        return;
    // The first reading after a start or a stop only registers the further objects. The machines
    // run from the next reading on, when those objects have been polled.
    if (!Registered) {
        FirstAlarmState();
        return;
    }
    // Cleared once per reading, which allows one new analog refresh for this round.
    AnalogRefreshRequested = false;
    if (IsPacked())
        CheckConfigurationInfo();
    else
        PollMachines();
}

void TFyrnaAlarmStateElement::FirstAlarmState()
{
    Registered = true;
    // The alarm list counts too: an alarm still listed as active needs settling even when the
    // device's summaries are quiet.
    if (FyrnaHolds(UrgentSummary, kActive) || FyrnaHolds(NonUrgentSummary, kActive) || HasActiveAlarms(TFyrnaAlarmClass::Any)) {
        auto token = std::make_unique<TCTokenCommand>();
        token->SessionKind = skAlarmCommand;
        Rps().AddCommand(std::move(token));
    } else {
        // Nothing is active on the device or in the list, so the alarm state counts as received
        // without the machines having run.
        AlarmStateReceived();
    }
    RegisterFirstStateObjects();
}

// Only what the interface has: the rectifier summaries of the older interface share their item
// names with the system summaries in some interface files.
void TFyrnaAlarmStateElement::RegisterFirstStateObjects()
{
    // The spec needs no null test: this is reached only with an UrgentSummary, and
    // MibSpecAvailable creates that only when there is a spec.
    const TMibSpec& spec = *Device().GetRealTimeMibSpec();
    // Kept from an earlier registration until the objects are destroyed.
    auto create = [&](TMibObject*& obj, const char* name) {
        const QString text = QString::fromLatin1(name);
        if (!obj && spec.HasMibComponent(text))
            obj = CreateRealTimeObject(text);
    };
    auto watch = [this](TMibObject* obj) {
        if (obj)
            Rps().RegisterPolledObject(kPollAlarmState, obj);
    };
    if (IsPacked()) {
        create(SystemAlarmStates, "ra-System-Alarm-States");
        create(RectAlarmStates[0], "ra-Rect-Alarm-States1");
        create(RectAlarmStates[1], "ra-Rect-Alarm-States2");
        create(RectAlarmStates[2], "ra-Rect-Alarm-States3");
        watch(SystemAlarmStates);
        // Only the first rectifier object goes on the poll list; the second and third are created
        // but not polled from here.
        watch(RectAlarmStates[0]);
        // The packed objects take over from the two summaries, which leave the poll list until
        // UnregisterFirstStateObjects puts them back.
        Rps().UnregisterPolledObject(kPollAlarmState, UrgentSummary);
        Rps().UnregisterPolledObject(kPollAlarmState, NonUrgentSummary);
        return;
    }
    // Here the two summaries stay on the poll list and these objects join them.
    create(RectifierUrgent, "rrecta-Urgent-Alarm");
    create(RectifierNonUrgent, "rrecta-Non-Urgent-Alarm");
    create(LatestEvent, "re-Latest-Event");
    for (TMibObject* obj : {RectifierUrgent, RectifierNonUrgent, LatestEvent})
        watch(obj);
}

// Reverses RegisterFirstStateObjects and relies on IsPacked() answering as it did then; with
// another answer the wrong set would be taken off the poll list.
void TFyrnaAlarmStateElement::UnregisterFirstStateObjects()
{
    auto unwatch = [this](TMibObject* obj) {
        if (obj)
            Rps().UnregisterPolledObject(kPollAlarmState, obj);
    };
    if (IsPacked()) {
        unwatch(SystemAlarmStates);
        unwatch(RectAlarmStates[0]);
        // The summaries must be polled again, because the next start is decided by a first reading
        // of them.
        Rps().RegisterPolledObject(kPollAlarmState, UrgentSummary);
        Rps().RegisterPolledObject(kPollAlarmState, NonUrgentSummary);
        return;
    }
    for (TMibObject* obj : {RectifierUrgent, RectifierNonUrgent, LatestEvent})
        unwatch(obj);
}

void TFyrnaAlarmStateElement::CheckConfigurationInfo()
{
    // Must come first: it creates the info object, or empties it after a CRC change, and the test
    // below decides on that result.
    FConfigView->Refresh();
    TMibObject* info = FConfigView->ConfigurationInfo();
    if (info && info->GetValueIsSet()) {
        PollMachines();
        return;
    }
    // One read at a time. Readings that arrive while it is outstanding leave the machines alone.
    if (!info || ConfigurationInfoRead.Pending)
        return;
    ConfigurationInfoRead.Objects.Clear();
    ConfigurationInfoRead.Objects.Add(info);
    auto command = std::make_unique<TCGetObjectList>(ConfigurationInfoRead.Objects);
    command->SessionKind = skAlarmCommand;
    command->UsePolledValueCache(1);
    // A weak pointer covers both ends of the element's life: it has expired once the element is
    // gone, and the flag reads false while the destructor is running.
    const std::weak_ptr<bool> alive = FAlive;
    command->SetOnSuccess([this, alive](TCommandHandle) {
        if (alive.expired() || !*alive.lock())
            return;
        // The read is closed before the machines run, and they run straight away instead of
        // waiting for the next alarm state.
        ReadDone(ConfigurationInfoRead);
        PollMachines();
    });
    // Only closes the read. The info object still has no value, so the next alarm state queues
    // another attempt.
    command->SetOnFailure([this, alive](TCommandHandle, const QString&) {
        if (!alive.expired() && *alive.lock())
            ReadDone(ConfigurationInfoRead);
    });
    // Set before queueing, so that a completion arriving during AddCommand is not overwritten by a
    // late true.
    ConfigurationInfoRead.Pending = true;
    ConfigurationInfoRead.Handle = Rps().AddCommand(std::move(command));
}

void TFyrnaAlarmStateElement::ReadDone(TFyrnaAlarmRead& read)
{
    read.Pending = false;
    read.Handle = 0;
    // RequestAnalogRefresh adds to its list without clearing it first, so a finished read must
    // leave the list empty.
    read.Objects.Clear();
}

void TFyrnaAlarmStateElement::PollMachines()
{
    Dispatch(*FSystemState, &TAlarmPollState::Poll);
    Dispatch(*FRectifierState, &TAlarmPollState::Poll);
}

void TFyrnaAlarmStateElement::PollingDisabled()
{
    Dispatch(*FSystemState, &TAlarmPollState::Stop);
    Dispatch(*FRectifierState, &TAlarmPollState::Stop);
    // The objects themselves are kept. With Registered false, the next alarm state is handled as a
    // first one and registers them again.
    if (Registered) {
        Registered = false;
        UnregisterFirstStateObjects();
    }
    CancelRead(ConfigurationInfoRead);
    CancelRead(AnalogRead);
}

void TFyrnaAlarmStateElement::CancelRead(TFyrnaAlarmRead& read)
{
    if (read.Pending)
        Rps().CancelCommand(read.Handle);
    // Done even when nothing was pending, so callers can count on an empty list afterwards.
    ReadDone(read);
}

// The order matters: machines and reads are stopped before the objects they use go, and objects
// leave the poll list before they are released.
void TFyrnaAlarmStateElement::DestroyMibObjects()
{
    // The machines start again from idle, with nothing outstanding.
    Dispatch(*FSystemState, &TAlarmPollState::Stop);
    Dispatch(*FRectifierState, &TAlarmPollState::Stop);
    CancelRead(ConfigurationInfoRead);
    CancelRead(AnalogRead);
    // On packed interfaces this puts the two summaries back on the poll list, so the step that
    // takes them off has to follow it.
    if (Registered)
        UnregisterFirstStateObjects();
    if (UrgentSummary) {
        Rps().UnregisterPolledObject(kPollAlarmState, UrgentSummary);
        Rps().UnregisterPolledObject(kPollAlarmState, NonUrgentSummary);
    }
    FConfigView->ReleaseObjects();
    FRectifierObjects->Clear();
    // Each system state releases its own object through the element as it is destroyed.
    SystemStates.clear();
    RectifierStates.clear();
    RegistrationObjects.clear();
    for (TMibObject** obj : {&SystemAlarmStates, &RectAlarmStates[0], &RectAlarmStates[1], &RectAlarmStates[2], &UrgentSummary,
                             &NonUrgentSummary, &RectifierUrgent, &RectifierNonUrgent, &LatestEvent})
        ReleaseObject(*obj);
    Registered = false;
    // Objects bound anew may be another controller's: its first alarm state is read.
    ForgetReconciledStates();
}

bool TFyrnaAlarmStateElement::HasActiveAlarms(TFyrnaAlarmClass alarmClass) const
{
    for (int i = 0; i < AlarmList->GetCount(); ++i) {
        // Alarms with an id below 1 are passed over, whatever their class.
        const TAlarm& alarm = *AlarmList->GetAlarm(i);
        if (alarm.IsActive() && alarm.AlarmId() >= 1 && IsOfClass(alarm, alarmClass))
            return true;
    }
    // The grouped system alarms of a release-4 device may be listed with its Pontal, so that list
    // is searched for this device's entries. Rectifier alarms are not looked for there.
    if (alarmClass == TFyrnaAlarmClass::Rectifier || Device().GetRelease() != kRelease4)
        return false;
    TRps* pontal = PontalRps();
    return pontal && pontal->GetRpsAlarmList() && pontal->GetRpsAlarmList()->HasActiveMemberAlarm(Rps().RpsId);
}

void TFyrnaAlarmStateElement::RequestAnalogRefresh()
{
    TFyrnaSystemAnalogs* analogs = Fyrna() ? Fyrna()->SystemAnalogs : nullptr;
    if (AnalogRefreshRequested || !analogs)
        return;
    AnalogRefreshRequested = true;
    // Replaces a refresh still outstanding from an earlier reading and leaves the list empty for
    // the objects added below.
    CancelRead(AnalogRead);
    // One packed object carries the analogs where it exists; otherwise each value that has an
    // object is read singly.
    if (analogs->PackedObject()) {
        AnalogRead.Objects.Add(analogs->PackedObject());
    } else {
        for (int i = 0; i < TFyrnaSystemAnalogs::avCount; ++i) {
            if (TMibObject* value = analogs->Value(static_cast<TFyrnaSystemAnalogs::TValue>(i)))
                AnalogRead.Objects.Add(value);
        }
    }
    if (AnalogRead.Objects.Count() == 0)
        return;
    auto command = std::make_unique<TCGetObjectList>(AnalogRead.Objects);
    command->SessionKind = skAlarmCommand;
    const std::weak_ptr<bool> alive = FAlive;
    command->SetOnSuccess([this, alive](TCommandHandle) {
        if (alive.expired() || !*alive.lock())
            return;
        ReadDone(AnalogRead);
        // The analogs are looked up again, because they may have gone between queueing and
        // completion.
        if (Fyrna() && Fyrna()->SystemAnalogs)
            Fyrna()->SystemAnalogs->UpdateFromAlarmPoll();
        Rps().NotifyValuesChanged();
    });
    command->SetOnFailure([this, alive](TCommandHandle, const QString&) {
        if (!alive.expired() && *alive.lock())
            ReadDone(AnalogRead);
    });
    AnalogRead.Pending = true;
    AnalogRead.Handle = Rps().AddCommand(std::move(command));
}

// The completion goes to whichever state the machine is in when the command ends, not to the state
// that queued it. The handle is passed along so that a state can tell its own command from an
// earlier one. A cacheIndex of 0 or less leaves the polled value cache out.
TCommandHandle TFyrnaAlarmStateElement::QueueRead(TMibObjectList& objects, int cacheIndex, bool systemMachine,
                                                  const QString& statusText)
{
    auto command = std::make_unique<TCGetObjectList>(objects);
    command->SessionKind = skAlarmCommand;
    command->StatusText = statusText;
    if (cacheIndex > 0)
        command->UsePolledValueCache(static_cast<std::uint8_t>(cacheIndex));
    const std::weak_ptr<bool> alive = FAlive;
    command->SetOnSuccess([this, alive, systemMachine](TCommandHandle handle) {
        if (!alive.expired() && *alive.lock())
            Dispatch(systemMachine, &TAlarmPollState::CommandSucceeded, handle);
    });
    command->SetOnFailure([this, alive, systemMachine](TCommandHandle handle, const QString&) {
        if (!alive.expired() && *alive.lock())
            Dispatch(systemMachine, &TAlarmPollState::CommandFailed, handle);
    });
    return Rps().AddCommand(std::move(command));
}

// Retired states are freed when the outermost scope ends, an exception too.
class TFyrnaAlarmStateElement::TDispatchScope {
public:
    // Scopes nest: a poll raises the depth to 1, a state change inside it to 2. Leaving the change
    // brings it back to 1 and frees nothing; the retired state goes when the poll itself returns
    // and the depth reaches 0.
    explicit TDispatchScope(TFyrnaAlarmStateElement& element) : FElement(element) { ++FElement.FDispatchDepth; }
    ~TDispatchScope()
    {
        if (--FElement.FDispatchDepth == 0)
            FElement.FRetired.clear();
    }
    TDispatchScope(const TDispatchScope&) = delete;
    TDispatchScope& operator=(const TDispatchScope&) = delete;

private:
    TFyrnaAlarmStateElement& FElement;
};

// Usually called from a method of the very state being replaced, so the old state is parked in
// FRetired rather than destroyed under its own running code.
void TFyrnaAlarmStateElement::ChangeState(std::unique_ptr<TAlarmPollState>& current, std::unique_ptr<TAlarmPollState> next)
{
    const TDispatchScope scope(*this);
    FRetired.push_back(std::move(current));
    current = std::move(next);
    // Enter runs with the new state already installed, so it may itself change the state again.
    current->Enter();
}

void TFyrnaAlarmStateElement::Dispatch(TAlarmPollState& state, void (TAlarmPollState::*call)())
{
    // The call may replace the machine's state; this scope keeps the referenced one alive until
    // the call has returned.
    const TDispatchScope scope(*this);
    (state.*call)();
}

void TFyrnaAlarmStateElement::Dispatch(bool systemMachine, void (TAlarmPollState::*call)(TCommandHandle), TCommandHandle handle)
{
    const TDispatchScope scope(*this);
    ((systemMachine ? *FSystemState : *FRectifierState).*call)(handle);
}

TFyrnaSystemAlarmState* TFyrnaAlarmStateElement::FindSystemState(int alarmNumber) const
{
    const auto it = SystemStates.find(QString::number(alarmNumber));
    return it == SystemStates.end() ? nullptr : it->second.get();
}

TFyrnaSystemAlarmState& TFyrnaAlarmStateElement::FindOrCreateSystemState(int alarmNumber)
{
    // The lookup inserts an empty entry for a new alarm number, which is then filled. The map owns
    // the state, so the reference ends when DestroyMibObjects empties the map.
    std::unique_ptr<TFyrnaSystemAlarmState>& state = SystemStates[QString::number(alarmNumber)];
    if (!state)
        state = std::make_unique<TFyrnaSystemAlarmState>(*this, alarmNumber);
    return *state;
}

bool TFyrnaAlarmStateElement::HasRectifierAlarms() const
{
    // On packed interfaces the object appears with the first alarm state, so the answer is false
    // before that.
    if (IsPacked())
        return RectAlarmStates[0] != nullptr;
    const TMibSpec* spec = Device().GetRealTimeMibSpec();
    return spec && spec->HasMibTableColumn(QStringLiteral("rrecta-State"));
}

bool TFyrnaAlarmStateElement::IsRelease2() const
{
    return dynamic_cast<const TFyrnar2*>(&Rps()) != nullptr;
}

namespace {

QString RectifierStateKey(int alarmNumber, int rectifierNumber)
{
    // The letters keep the numbers apart: alarm 1 with rectifier 23 gives "a1r23", alarm 12 with
    // rectifier 3 gives "a12r3", where bare digits would give 123 for both.
    return QStringLiteral("a%1r%2").arg(alarmNumber).arg(rectifierNumber);
}

}  // namespace

TFyrnaRectifierAlarmState* TFyrnaAlarmStateElement::FindRectifierState(int alarmNumber, int rectifierNumber) const
{
    const auto it = RectifierStates.find(RectifierStateKey(alarmNumber, rectifierNumber));
    return it == RectifierStates.end() ? nullptr : it->second.get();
}

TFyrnaRectifierAlarmState& TFyrnaAlarmStateElement::FindOrCreateRectifierState(int alarmNumber, int rectifierNumber)
{
    std::unique_ptr<TFyrnaRectifierAlarmState>& state = RectifierStates[RectifierStateKey(alarmNumber, rectifierNumber)];
    if (!state)
        state = std::make_unique<TFyrnaRectifierAlarmState>(*this, alarmNumber, rectifierNumber, IsRelease2());
    return *state;
}

// A controller that reports less than one rectifier per unit is taken to have one, as the
// rectifiers element takes it, rather than dividing by nothing.
QString TFyrnaAlarmStateElement::PositionText(int rectifierNumber) const
{
    constexpr int kRelease2PerMagazine = 3;
    // Release 2 uses the fixed 3 and does not consult the reported value. Elsewhere a reading of 0
    // becomes 1.
    const int perUnit = IsRelease2() ? kRelease2PerMagazine : std::max(1, FyrnaRoundedValue(FRectifierObjects->PerUnit()));
    return FyrnaRectifierPositionText(rectifierNumber, perUnit);
}

// --- Pontal

void TFyrnaAlarmStateElement::PontalChanged(IPontal* oldPontal)
{
    TAlarmUpdateBatch batch;
    TRps& rps = Rps();
    // The device already answers with its new Pontal here; the previous one is known only from the
    // parameter.
    TRps* newPontal = PontalRps();
    if (newPontal) {
        // Runs backwards because a move takes the alarm off this list. The index is tested again
        // since a move may remove more than one entry: from 5 entries down to 3, index 3 no longer
        // exists and is skipped.
        for (int i = AlarmList->GetCount() - 1; i >= 0; --i) {
            if (i >= AlarmList->GetCount())
                continue;
            auto* alarm = dynamic_cast<TSystemAlarm*>(AlarmList->GetAlarm(i));
            // Alarms in group 0 stay in the device's own list.
            if (alarm && alarm->GroupId() != 0)
                MoveAlarm(*alarm, std::make_unique<TPontalAlarm>(*newPontal, alarm->AlarmId(), rps.RpsId));
        }
    }
    TRps* old = oldPontal ? oldPontal->GetPontalRps() : nullptr;
    if (!old || !old->GetRpsAlarmList())
        return;
    TRpsAlarmList& list = *old->GetRpsAlarmList();
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        if (i >= list.GetCount())
            continue;
        auto* alarm = dynamic_cast<TPontalAlarm*>(list.GetAlarm(i));
        // The old Pontal's list can hold alarms of other members, which are left where they are.
        if (!alarm || alarm->MemberRpsId() != rps.RpsId)
            continue;
        // With a new Pontal the alarm goes to its list; without one it comes back to the device as
        // a plain system alarm.
        if (newPontal)
            MoveAlarm(*alarm, std::make_unique<TPontalAlarm>(*newPontal, alarm->AlarmId(), rps.RpsId));
        else
            MoveAlarm(*alarm, std::make_unique<TSystemAlarm>(rps, alarm->AlarmId()));
    }
}

// An alarm is not transferred but recreated: the new one takes over description, group and
// urgency, while its activation time is the moment of the move. The source must not be used after
// the call.
void TFyrnaAlarmStateElement::MoveAlarm(TSystemAlarm& from, std::unique_ptr<TSystemAlarm> to)
{
    to->SetDescription(from.DeviceDescription());
    to->SetGroupId(from.GroupId());
    to->SetUrgent(from.IsUrgent());
    to->SetActivationTime(NowDateTime());
    to->Activate(true, -1, false);
    // Ownership is given up only after Activate has returned, so an exception before that still
    // frees the new alarm.
    TSystemAlarm& moved = *to.release();
    if (from.IsActive()) {
        from.SetDeactivationTime(NowDateTime());
        from.DeactivateAndRemove(true, -1);
    } else {
        // The new alarm was activated only to enter the list. As the source was already inactive,
        // it is ended at once and both agree again.
        moved.SetDeactivationTime(NowDateTime());
        moved.Deactivate(true, -1);
        from.RemoveAndFree();
    }
}

}  // namespace ovd
