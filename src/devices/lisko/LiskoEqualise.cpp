/*
 * Runs the battery equalise functions of the Lisko controller: one shared element and three
 * processes, manual, periodic and fast charge, that hold a reference to it. MibSpecAvailable
 * creates the objects, the configuration and real-time polls then decide which of them stay
 * polled, and DestroyMibObjects frees them again. A start or stop writes the shared
 * EqualiseControl item and reads the state, duration and remaining times back. The processes judge
 * from the shared state whether they run, so the shared element must exist as long as they are
 * used.
 */
#include "devices/lisko/LiskoEqualise.h"

#include "core/Translations.h"
#include "devices/framework/PollingManager.h"
#include "devices/lisko/LiskoCommands.h"
#include "mib/FreeRangingEditableMibObject.h"

namespace ovd {
namespace {

constexpr int kStopEqualiseValue = 0;
// The increment's maximum by system voltage, where it can be set.
constexpr double kMaxIncrement24V = 1.92;
constexpr double kMaxIncrement48V = 3.84;

// Variants 2 and 3 equalise by a fixed increment.
bool HasFixedIncrement(int variant)
{
    return variant == 2 || variant == 3;
}

}  // namespace

// The objects are destroyed here because a virtual call from a base destructor would no longer
// reach this class, and its members would already be gone.
TLiskoEqualise::~TLiskoEqualise()
{
    DestroyMibObjects();
}

bool TLiskoEqualise::IsActive() const
{
    // A state not read yet is -1, which matches none of the three and so counts as inactive.
    const int state = GetEqualiseState();
    return state == esFastChargeActive || state == esPeriodicEqualiseActive || state == esManualEqualiseActive;
}

void TLiskoEqualise::RegisterEnableObject()
{
    TLiskoControlElement::RegisterEnableObject();
    // The flag makes a repeated call harmless: the two objects enter list 1 once and leave it
    // once.
    if (RealTimeRegistered)
        return;
    RegisterPolledObject(kPollRealTime1, MinutesRemaining.get());
    RegisterPolledObject(kPollRealTime1, DaysUntilNextCycle.get());
    RealTimeRegistered = true;
}

void TLiskoEqualise::UnregisterEnableObject()
{
    TLiskoControlElement::UnregisterEnableObject();
    if (!RealTimeRegistered)
        return;
    UnregisterPolledObject(kPollRealTime1, MinutesRemaining.get());
    UnregisterPolledObject(kPollRealTime1, DaysUntilNextCycle.get());
    RealTimeRegistered = false;
}

QString TLiskoEqualise::GetProcessName() const
{
    return QStringLiteral("Equalise");
}

// Leaves the increment out of ConditionalObjects, since the controller variant decides whether it
// is read; Config1Available adds it where it can be set. The base version runs last, when
// EnableObject and ConditionalObjects are filled.
void TLiskoEqualise::MibSpecAvailable()
{
    Enable = NewEditableObject(QStringLiteral("ce-Equalise"));
    EnableObject = Enable.get();
    VoltageIncrement = NewRangedObject(QStringLiteral("ce-Voltage-Increment"));
    Duration = NewEditableObject(QStringLiteral("ce-Duration"));
    EqualiseControl = NewRealTimeObject(QStringLiteral("re-Equalise-Control"));
    EqualiseStateObject = NewRealTimeObject(QStringLiteral("re-Equalise-State"));
    MinutesRemaining = NewRealTimeObject(QStringLiteral("re-Minutes-Remaining"));
    DaysUntilNextCycle = NewRealTimeObject(QStringLiteral("rpe-Days-Until-Next-Cycle"));
    ConditionalObjects.Add(Duration.get());
    ObjectsCreated = true;
    TLiskoControlElement::MibSpecAvailable();
}

void TLiskoEqualise::Config1Available()
{
    // IncrementConditional keeps a second call from adding the increment to the list twice.
    if (!VoltageIncrement || IncrementConditional)
        return;
    if (HasFixedIncrement(Device.GetControllerVariant())) {
        // Variants 2 and 3 get 2.0 here and return before the increment joins the conditional
        // objects, so this element never registers it for polling.
        VoltageIncrement->SetRealValue(kFixedVoltageIncrement);
        return;
    }
    // Read with the other settings, in this same poll.
    ConditionalObjects.Add(VoltageIncrement.get());
    IncrementConditional = true;
    // If the conditional settings are already registered, adding to their list alone would not
    // bring the increment into this poll, so it is registered directly.
    if (ConditionalRegistered)
        RegisterPolledObject(kPollConfig2, VoltageIncrement.get());
}

void TLiskoEqualise::ConfigAvailable()
{
    TLiskoControlElement::ConfigAvailable();
    // The state is polled at first whatever the switch says; a later Config1Changed drops it if
    // equalise is disabled.
    SetStatePolled(true);
}

void TLiskoEqualise::Config1Changed()
{
    TLiskoControlElement::Config1Changed();
    SetStatePolled(IsEnabled());
}

// Does nothing when the object does not exist or is already as asked, so callers may repeat a
// request. StateRegistered changes together with the registration and must stay in step with it.
void TLiskoEqualise::SetStatePolled(bool polled)
{
    if (!EqualiseStateObject || StateRegistered == polled)
        return;
    if (polled)
        RegisterPolledObject(kPollRealTime1, EqualiseStateObject.get());
    else
        UnregisterPolledObject(kPollRealTime1, EqualiseStateObject.get());
    StateRegistered = polled;
}

// Does not call the base version. It takes the present switch as LastEnabled, and where the
// increment can be set limits it to 0 to 3.84 on a 48 V system, or 0 to 1.92 on any other.
void TLiskoEqualise::RpsRegistered()
{
    LastEnabled = IsEnabled();
    if (!HasFixedIncrement(Device.GetControllerVariant()))
        SetRange(VoltageIncrement.get(), 0.0,
                 Device.GetSystemVoltage() == sv48VSystem ? kMaxIncrement48V : kMaxIncrement24V);
}

void TLiskoEqualise::DestroyMibObjects()
{
    TLiskoControlElement::DestroyMibObjects();
    // Must come before the state object is freed: SetStatePolled returns early without it, which
    // would leave StateRegistered true and keep the next state object from being polled.
    SetStatePolled(false);
    IncrementConditional = false;
    // EnableObject only points at what Enable owns, so it is cleared before the owner frees it.
    EnableObject = nullptr;
    for (auto* obj : {&EqualiseControl, &EqualiseStateObject, &MinutesRemaining, &DaysUntilNextCycle})
        obj->reset();
    Enable.reset();
    VoltageIncrement.reset();
    Duration.reset();
    ObjectsCreated = false;
}

// Sets the value on the shared object itself, so start and stop use the same item and the value
// last set stands.
TMibObject& TLiskoEqualise::StartValue()
{
    EqualiseControl->SetIntegerValue(kEnabledValue);
    return *EqualiseControl;
}

TMibObject& TLiskoEqualise::StopValue()
{
    EqualiseControl->SetIntegerValue(kStopEqualiseValue);
    return *EqualiseControl;
}

void TLiskoEqualise::AddReadBack(TMibObjectList& list) const
{
    // The cast gives the list a single element type; Duration is an editable object, the others
    // are plain ones.
    for (TMibObject* obj : {EqualiseStateObject.get(), static_cast<TMibObject*>(Duration.get()), MinutesRemaining.get(),
                            DaysUntilNextCycle.get()})
        list.Add(obj);
}

void TLiskoEqualiseProcess::Stop()
{
    // The control item exists only between MibSpecAvailable and DestroyMibObjects; outside that
    // time a stop does nothing.
    if (!Equalise.EqualiseControl)
        return;
    TMibObjectList readBack;
    Equalise.AddReadBack(readBack);
    QueueCommand(std::make_unique<TCLiskoNoErrorSetCommand>(Equalise.StopValue(), &readBack));
    TLiskoControlElement::Stop();
}

// Stricter than the equalise element's own IsActive: with state 5 reported but the switch off, the
// element is active while periodic equalise is not running.
bool TLiskoEqualiseProcess::IsRunning(int equaliseState) const
{
    return Equalise.IsEnabled() && Equalise.GetEqualiseState() == equaliseState;
}

std::uint8_t TLiskoEqualiseProcess::ScheduledProcessState() const
{
    // A pending command outranks the switches, so the process shows as stopping even if its switch
    // has just been turned off.
    if (CommandPending)
        return csStopping;
    if (IsEnabled() && Equalise.IsEnabled())
        return IsActive() ? csActive : csEnabled;
    return csDisabled;
}

// Gives -1 when the object is missing or unread, which can't equal the enabled value, so manual
// equalise then counts as disabled.
int TLiskoManualEqualise::CurrentSwitch() const
{
    const TEditableMibObject* obj = Equalise.Enable.get();
    return obj && obj->GetValueIsSet() ? obj->GetIntegerValue() : -1;
}

bool TLiskoManualEqualise::IsEnabled() const
{
    return CurrentSwitch() == kEnabledValue;
}

bool TLiskoManualEqualise::IsActive() const
{
    return IsEnabled() && Equalise.GetEqualiseState() == TLiskoEqualise::esManualEqualiseActive;
}

QString TLiskoManualEqualise::GetProcessName() const
{
    return QStringLiteral("Manual Equalise");
}

void TLiskoManualEqualise::Start()
{
    if (!Equalise.EqualiseControl)
        return;
    TMibObjectList readBack;
    Equalise.AddReadBack(readBack);
    // A start uses the plain set command, whereas Stop uses the one that accepts the device's
    // error answer.
    QueueCommand(std::make_unique<TCLiskoSetCommand>(Equalise.StartValue(), &readBack));
    TLiskoControlElement::Start();
}

TLiskoPeriodicEqualise::~TLiskoPeriodicEqualise()
{
    DestroyMibObjects();
}

QString TLiskoPeriodicEqualise::GetProcessName() const
{
    return QStringLiteral("Periodic Equalise");
}

void TLiskoPeriodicEqualise::MibSpecAvailable()
{
    Enable = NewEditableObject(QStringLiteral("cpe-Periodic-Equalise"));
    EnableObject = Enable.get();
    TimeOfDay = NewEditableObject(QStringLiteral("cpe-Time-Of-Day"));
    Interval = NewEditableObject(QStringLiteral("cpe-Interval"));
    ConditionalObjects.Add(TimeOfDay.get());
    ConditionalObjects.Add(Interval.get());
    TLiskoControlElement::MibSpecAvailable();
}

void TLiskoPeriodicEqualise::DestroyMibObjects()
{
    TLiskoControlElement::DestroyMibObjects();
    EnableObject = nullptr;
    for (auto* obj : {&Enable, &TimeOfDay, &Interval})
        obj->reset();
}

// The count is added in days, so 2.0 gives the same time two days from now. A missing or unread
// count adds 0.0 and gives the present time.
TDateTime TLiskoPeriodicEqualise::NextCycleTime() const
{
    const TMibObject* days = Equalise.DaysUntilNextCycle.get();
    return NowDateTime() + (days && days->GetValueIsSet() ? days->GetRealValue() : 0.0);
}

TLiskoFastCharge::~TLiskoFastCharge()
{
    DestroyMibObjects();
}

QString TLiskoFastCharge::GetProcessName() const
{
    return TranslateText(QStringLiteral("Fast Charge"));
}

void TLiskoFastCharge::MibSpecAvailable()
{
    Enable = NewEditableObject(QStringLiteral("cae-Auto-Equalise"));
    EnableObject = Enable.get();
    StartVoltage = NewEditableObject(QStringLiteral("cae-Start-Voltage"));
    StartCurrent = NewEditableObject(QStringLiteral("cae-Start-Current"));
    MinimumMainsFailTime = NewEditableObject(QStringLiteral("cae-Minimum-Mains-Fail-Time"));
    ChargeRatio = NewEditableObject(QStringLiteral("cae-Charge-Ratio"));
    // Table rows count from 1 and the array from 0, so row 1 goes to TriggerValues[0] and row 2 to
    // TriggerValues[1]. They stay out of ConditionalObjects because SetValuesPolled alone
    // registers them.
    for (int row = 1; row <= 2; ++row)
        TriggerValues[row - 1] = NewRealTimeTableObject(QStringLiteral("rertp-Value"), {row});
    for (TEditableMibObject* obj : {StartVoltage.get(), StartCurrent.get(), MinimumMainsFailTime.get(), ChargeRatio.get()})
        ConditionalObjects.Add(obj);
    TLiskoControlElement::MibSpecAvailable();
}

void TLiskoFastCharge::DestroyMibObjects()
{
    TLiskoControlElement::DestroyMibObjects();
    // Unregisters the trigger values while they still exist; after the reset below,
    // SetValuesPolled would return early and leave its flag set.
    SetValuesPolled(false);
    EnableObject = nullptr;
    for (auto* obj : {&Enable, &StartVoltage, &StartCurrent, &MinimumMainsFailTime, &ChargeRatio})
        obj->reset();
    for (std::unique_ptr<TMibObject>& value : TriggerValues)
        value.reset();
}

bool TLiskoFastCharge::Matters() const
{
    if (!Equalise.IsEnabled() || !IsEnabled())
        return false;
    // States 1, 2, 3 and 4 pass. Inactive (0), periodic (5), manual (6) and an unread state (-1)
    // do not, even with both switches on.
    const int state = Equalise.GetEqualiseState();
    return state == TLiskoEqualise::esFastChargeNotTriggered || state == TLiskoEqualise::esFastChargeTriggered
        || state == TLiskoEqualise::esFloatCharge || IsActive();
}

void TLiskoFastCharge::SetValuesPolled(bool polled)
{
    // Testing the first value is enough, since both are created and freed together.
    if (RealTime2Registered == polled || !TriggerValues[0])
        return;
    for (std::unique_ptr<TMibObject>& value : TriggerValues) {
        if (polled)
            RegisterPolledObject(kPollRealTime2, value.get());
        else
            UnregisterPolledObject(kPollRealTime2, value.get());
    }
    RealTime2Registered = polled;
}

void TLiskoFastCharge::RealTime1Available()
{
    // The first poll reads the trigger values whatever the state, so they have a value once even
    // if fast charge is off.
    SetValuesPolled(true);
}

void TLiskoFastCharge::RealTime1Changed()
{
    // A full poll fetches the values even when they do not matter; RealTime2Changed then takes
    // them out again.
    SetValuesPolled(Device.IsFullPoll() || Matters());
}

void TLiskoFastCharge::RealTime2Changed()
{
    TLiskoEqualiseProcess::RealTime2Changed();
    SetValuesPolled(Matters());
}

}  // namespace ovd
