/*
 * Binds each control process to its device objects, turns the reported state into a shared
 * process-state code, and starts or stops processes through toggles. MibSpecAvailable takes the
 * item names from the model's GetItems; the state value then goes through the model's table, and a
 * busy toggle overrides the result with Starting or Stopping. Battery test, fast charge and
 * equalise switch Logging on while binding, so that registration and each completed poll pass
 * their state to the logger. Commands need the binding first, because the toggles are made there,
 * and the toggles are dropped before the base class releases the objects.
 */
#include "devices/ryndo/common/RyndoControlElement.h"

#include "core/AppConfig.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "devices/mini/MiniRps.h"
#include "devices/ryndo/common/GelvoToggleStateCommand.h"
#include "devices/ryndo/common/HestaToggleStateElement.h"
#include "devices/ryndo/common/RyndoAlarmElement.h"
#include "devices/ryndo/common/RyndoBatteryTestCollector.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// The Hesta and Kemba fail reset is done once the state leaves Failed.
constexpr int kHestaBatteryTestFailed = 98;

// Splits the models into two families. IsEnabled uses it to choose how the enable value is read,
// and MakeToggle to choose the toggle class, so a new model must fit one family in both respects.
bool UsesHestaToggles(TRyndoModel model)
{
    return model == TRyndoModel::Hesta || model == TRyndoModel::Kemba;
}

// Stopping while the stop runs, else Starting while the start runs, else the device's state.
std::uint8_t CommandedState(const std::unique_ptr<TToggleElement>& start, const std::unique_ptr<TToggleElement>& stop,
                            std::uint8_t deviceState)
{
    // Either toggle may be null: the fast charge has no start toggle, and none exist before
    // binding or after DestroyMibObjects. The stop is tested first, so it wins if both are busy.
    if (stop && stop->IsBusy())
        return ProcessState::Stopping;
    if (start && start->IsBusy())
        return ProcessState::Starting;
    return deviceState;
}

}  // namespace

// The first matching row wins. A state that has not been read arrives here as -1 from StateValue
// and gives Unknown unless the table lists -1.
std::uint8_t LookUpProcessState(TRyndoStateTable table, int value)
{
    for (const TRyndoStateCode& code : table)
        if (code.Value == value)
            return code.State;
    return ProcessState::Unknown;
}

int IntegerValueOr(const TMibObject* obj, int fallback)
{
    if (!obj)
        return fallback;
    // Only the missing value is turned into the fallback; any other exception goes on to the
    // caller.
    try {
        return obj->GetIntegerValue();
    } catch (const EValueIsNotSetError&) {
        return fallback;
    }
}

QString FormatLocalDateTime(TDateTime value)
{
    const TFormatSettings& settings = GetFormatSettings();
    return DateTimeToQDateTime(value).toString(settings.ShortDateFormat + QLatin1Char(' ') + settings.LongTimeFormat);
}

bool HasReading(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() && !obj->IsNotAvailable();
}

QString NotAvailableText()
{
    return TranslateText(QStringLiteral("N/A"));
}

QString TRyndoTimeText::Text() const
{
    switch (FKind) {
    case TKind::Empty:
        return {};
    case TKind::NotAvailable:
        return NotAvailableText();
    case TKind::Duration:
        // The seconds were stored as a double, which holds every 32-bit integer exactly, so the
        // cast back loses nothing.
        return FormatDuration(static_cast<std::uint32_t>(FValue));
    case TKind::LocalDateTime:
        return FormatLocalDateTime(FValue);
    }
    return {};
}

TRyndoTimeText CountDownText(TDateTime powerOnTime, const TMibObject* secondsOn, const TMibObject* countDown)
{
    // The two counts are in seconds but a TDateTime counts days. With a power-on time of 45000.0,
    // 43200 seconds on and a count-down of 21600, the result is 45000 + 0.5 + 0.25 = 45000.75. The
    // constant is a double so that the divisions keep their fractions.
    constexpr double kSecondsPerDay = 86400;
    if (!HasReading(secondsOn) || !HasReading(countDown))
        return TRyndoTimeText::NotAvailable();
    return TRyndoTimeText::LocalDateTime(powerOnTime + secondsOn->GetCardinalValue() / kSecondsPerDay
                                         + countDown->GetCardinalValue() / kSecondsPerDay);
}

TRyndoControlElement::TRyndoControlElement(TMiniRps& rps, TRyndoModel model, TRyndoStateTable states)
    : TRyndoElement(rps), Model(model), States(states)
{
}

TRyndoControlElement::~TRyndoControlElement() = default;

bool TRyndoControlElement::IsEnabled() const
{
    if (!EnableObject)
        return false;
    // The fallback 0 equals kHestaDisabled, so an enable value that has not been read counts as
    // not enabled.
    if (UsesHestaToggles(Model))
        return IntegerValueOr(EnableObject, 0) == kHestaEnabled;
    // An editable object may hold an edit the device has not received yet, so its polled value is
    // compared. An object of any other type is read directly.
    const auto* editable = dynamic_cast<const TEditableMibObject*>(EnableObject);
    if (editable)
        return editable->GetValueIsSet() && editable->GetPolledIntegerValue() == kGelvoEnabled;
    return EnableObject->GetValueIsSet() && EnableObject->GetIntegerValue() == kGelvoEnabled;
}

// Looks the device's value up directly instead of calling the virtual GetProcessState, so a
// running command does not change the answer. While a stop runs on an active battery test,
// GetProcessState gives Stopping but this stays true.
bool TRyndoControlElement::IsActive() const
{
    return LookUpProcessState(States, StateValue()) == ProcessState::Active;
}

std::uint8_t TRyndoControlElement::GetProcessState() const
{
    return LookUpProcessState(States, StateValue());
}

// The logger cannot be made in the constructor, because it needs GetCaption, which is still pure
// virtual there. The Jarol has its own logger class; the other three models share the Gelvo's.
TGelvoControlLogger& TRyndoControlElement::GetLogger()
{
    if (!FLogger) {
        if (Model == TRyndoModel::Jarol)
            FLogger = std::make_unique<TJarolControlLogger>(Rps.RpsId, GetCaption());
        else
            FLogger = std::make_unique<TGelvoControlLogger>(Rps.RpsId, GetCaption());
    }
    return *FLogger;
}

void TRyndoControlElement::RpsRegistered()
{
    if (!Logging)
        return;
    // Either way the logger receives a first state, against which later polls can be compared.
    if (GetAppConfig().GetLogControlProcessesOnRegistration())
        GetLogger().UpdateState(GetProcessState());
    else
        GetLogger().SetState(GetProcessState());
}

// Runs after each poll through PollComplete. GetProcessState is virtual, so a battery test being
// started is passed on as Starting, not as the state the device still reports.
void TRyndoControlElement::LogState()
{
    if (Logging)
        GetLogger().UpdateState(GetProcessState());
}

int TRyndoControlElement::StateValue() const
{
    return StateObject && StateObject->GetValueIsSet() ? StateObject->GetIntegerValue() : -1;
}

std::unique_ptr<TToggleElement> TRyndoControlElement::MakeToggle(TMibObject* toggleObject, const char* actionText,
                                                                 const char* progressText)
{
    const QString action = TranslateText(QString::fromLatin1(actionText));
    if (!UsesHestaToggles(Model))
        return std::make_unique<TGelvoToggleStateCommand>(Rps, action, toggleObject);
    // This toggle takes the StateObject pointer as it is now, so the state item must be bound
    // before the toggle is made. The MibSpecAvailable methods keep that order. The Gelvo's command
    // above takes neither the state nor the progress text.
    auto toggle = std::make_unique<THestaToggleStateElement>(Rps, StateObject, toggleObject);
    toggle->ActionText = action;
    toggle->ProgressText = TranslateText(QString::fromLatin1(progressText));
    return toggle;
}

void TRyndoControlElement::Execute(const std::unique_ptr<TToggleElement>& toggle)
{
    // A second command would take the handle of the first, which then ends the wait for both.
    if (IsBusy(toggle))
        return;
    // A null toggle fails both casts, so a command given before binding or after DestroyMibObjects
    // does nothing.
    if (auto* gelvo = dynamic_cast<TGelvoToggleStateCommand*>(toggle.get()))
        gelvo->Execute();
    else if (auto* hesta = dynamic_cast<THestaToggleStateElement*>(toggle.get()))
        hesta->Execute();
}

void TRyndoControlElement::Editable(TMibObject*& field, const QString& name)
{
    if (!name.isEmpty())
        BindEditable(field, name);
}

void TRyndoControlElement::Config(TMibObject*& field, const QString& name)
{
    if (!name.isEmpty())
        BindConfig(field, name);
}

void TRyndoControlElement::RealTime2(TMibObject*& field, const QString& name)
{
    if (!name.isEmpty())
        BindRealTime2(field, name);
}

// Battery test.

TRyndoBatteryTest::~TRyndoBatteryTest() = default;

void TRyndoBatteryTest::MibSpecAvailable()
{
    // Set here and not in the constructor: until the items are bound, RpsRegistered and LogState
    // return without making a logger.
    Logging = true;
    const TRyndoBatteryTestItems items = GetItems();
    Editable(EnableObject, items.Enable);
    Editable(Duration, items.Duration);
    Editable(TerminationVoltage, items.TerminationVoltage);
    Editable(Interval, items.Interval);
    Config(FirstDateTime, items.FirstDateTime);
    Config(ExternalInputEnable, items.ExternalInputEnable);
    RealTime2(StateObject, items.State);
    RealTime2(StartAllowed, items.StartAllowed);
    RealTime2(LockoutRemaining, items.LockoutRemaining);
    RealTime2(OffsetVoltage, items.OffsetVoltage);
    RealTime2(RemainingTime, items.RemainingTime);
    RealTime2(NextStartTime, items.NextStartTime);
    RealTime2(StartTime, items.StartTime);
    RealTime2(ElapsedTime, items.ElapsedTime);
    RealTime2(CountDown, items.CountDown);
    StartToggle = MakeToggle(BindRealTime(StartObject, items.StartToggle), "start battery test", "Starting battery test");
    StopToggle = MakeToggle(BindRealTime(StopObject, items.StopToggle), "stop battery test", "Stopping battery test");
    ResetFailToggle = MakeToggle(BindRealTime(ResetFailObject, items.ResetFailToggle), "clear battery test fail alarm",
                                 "Clearing battery test fail alarm");
    // The cast succeeds only for the Hesta and Kemba; the Gelvo's and Jarol's toggle is of the
    // other class and needs no such state.
    if (auto* hesta = dynamic_cast<THestaToggleStateElement*>(ResetFailToggle.get()))
        hesta->SetChangeFromState(kHestaBatteryTestFailed);
    // The switch covers all four models and has no default. A new model needs its own case, or
    // Collector would still be null when it is used below.
    switch (Model) {
    case TRyndoModel::Gelvo:
        Collector = std::make_unique<TGelvoBatteryTestResultsCollector>(Rps);
        break;
    case TRyndoModel::Hesta:
        Collector = std::make_unique<THestaBatteryTestResultsCollector>(Rps);
        break;
    case TRyndoModel::Kemba:
        Collector = std::make_unique<TKembaBatteryTestResultsCollector>(Rps);
        break;
    case TRyndoModel::Jarol:
        Collector = std::make_unique<TJarolBatteryTestResultsCollector>(Rps);
        break;
    }
    Collector->MibSpecAvailable();
}

void TRyndoBatteryTest::DestroyMibObjects()
{
    // The toggles and the collector hold objects released below.
    StartToggle.reset();
    StopToggle.reset();
    ResetFailToggle.reset();
    Collector.reset();
    TRyndoControlElement::DestroyMibObjects();
}

void TRyndoBatteryTest::PollingDisabled()
{
    ForwardPollingDisabled({Collector.get(), StartToggle.get(), StopToggle.get(), ResetFailToggle.get()});
}

void TRyndoBatteryTest::RealTime2Available()
{
    // The collector exists only between MibSpecAvailable and DestroyMibObjects. It handles the new
    // values before the time texts are worked out.
    if (Collector)
        Collector->RealTime2Available();
    UpdateTexts();
}

void TRyndoBatteryTest::RealTime2Changed()
{
    if (Collector)
        Collector->RealTime2Changed();
    UpdateTexts();
}

QString TRyndoBatteryTest::GetCaption() const
{
    return TranslateText(QStringLiteral("Battery Test"));
}

std::uint8_t TRyndoBatteryTest::GetProcessState() const
{
    // The base version is named explicitly because an unqualified call would come back to this
    // override without end. If the device reports Active while the stop toggle is busy, the result
    // is Stopping.
    return CommandedState(StartToggle, StopToggle, TRyndoControlElement::GetProcessState());
}

void TRyndoBatteryTest::ResetFailAlarm()
{
    if (!IsResetBusy())
        Execute(ResetFailToggle);
}

void TRyndoBatteryTest::CheckResultsCollector()
{
    if (Collector)
        Collector->CheckNow();
}

void ClearRyndoLatchedAlarms(TRyndoAlarmElement* alarms, TRyndoBatteryTest* batteryTest, bool batteryTestFirst)
{
    // This test and the last one are opposites, so the battery test is reset at most once per
    // call, either before or after the alarm reset.
    if (batteryTest && batteryTestFirst)
        batteryTest->ResetFailAlarm();
    if (alarms)
        alarms->ClearRectifierCommsLost();
    if (batteryTest && !batteryTestFirst)
        batteryTest->ResetFailAlarm();
}

// Fast charge.

TRyndoFastCharge::~TRyndoFastCharge() = default;

void TRyndoFastCharge::MibSpecAvailable()
{
    Logging = true;
    const TRyndoFastChargeItems items = GetItems();
    Editable(EnableObject, items.Enable);
    Editable(Voltage, items.Voltage);
    Editable(MaxDuration, items.MaxDuration);
    Editable(AhThreshold, items.AhThreshold);
    Editable(VoltsThreshold, items.VoltsThreshold);
    Editable(RechargePercentage, items.RechargePercentage);
    RealTime2(StateObject, items.State);
    RealTime2(OffsetVoltage, items.OffsetVoltage);
    RealTime2(AhDischarged, items.AhDischarged);
    RealTime2(StartTime, items.StartTime);
    RealTime2(ElapsedTime, items.ElapsedTime);
    RealTime2(MaxTimeRemaining, items.MaxTimeRemaining);
    StopToggle = MakeToggle(BindRealTime(StopObject, items.StopToggle), "stop fast charge", "Stopping fast charge");
}

void TRyndoFastCharge::DestroyMibObjects()
{
    // The toggle was made over StopObject, so it must go before the base class releases the bound
    // objects.
    StopToggle.reset();
    TRyndoControlElement::DestroyMibObjects();
}

QString TRyndoFastCharge::GetCaption() const
{
    return TranslateText(QStringLiteral("Fast Charge"));
}

std::uint8_t TRyndoFastCharge::GetProcessState() const
{
    // The null pointer becomes an empty toggle, which leaves two outcomes: Stopping while the stop
    // is busy, otherwise the device's state.
    return CommandedState(nullptr, StopToggle, TRyndoControlElement::GetProcessState());
}

// Equalise.

TRyndoEqualise::~TRyndoEqualise() = default;

void TRyndoEqualise::MibSpecAvailable()
{
    Logging = true;
    const TRyndoEqualiseItems items = GetItems();
    Editable(EnableObject, items.Enable);
    Editable(Voltage, items.Voltage);
    Editable(Duration, items.Duration);
    Editable(Interval, items.Interval);
    // Editable here, whereas the battery test binds its first date and time as configuration only.
    Editable(FirstDateTime, items.FirstDateTime);
    Config(ExternalInput, items.ExternalInput);
    RealTime2(StateObject, items.State);
    RealTime2(StartAllowed, items.StartAllowed);
    RealTime2(OffsetVoltage, items.OffsetVoltage);
    RealTime2(RemainingTime, items.RemainingTime);
    RealTime2(NextStartTime, items.NextStartTime);
    RealTime2(StartTime, items.StartTime);
    RealTime2(ElapsedTime, items.ElapsedTime);
    RealTime2(CountDown, items.CountDown);
    StartToggle = MakeToggle(BindRealTime(StartObject, items.StartToggle), "start equalise", "Starting equalise");
    StopToggle = MakeToggle(BindRealTime(StopObject, items.StopToggle), "stop equalise", "Stopping equalise");
}

void TRyndoEqualise::DestroyMibObjects()
{
    // Same order as for the battery test: toggles first, then the objects they use.
    StartToggle.reset();
    StopToggle.reset();
    TRyndoControlElement::DestroyMibObjects();
}

QString TRyndoEqualise::GetCaption() const
{
    return TranslateText(QStringLiteral("Equalise"));
}

std::uint8_t TRyndoEqualise::GetProcessState() const
{
    // Without the qualified base call this would recurse. A busy start over an inactive device
    // state gives Starting until the toggle is no longer busy.
    return CommandedState(StartToggle, StopToggle, TRyndoControlElement::GetProcessState());
}

// LVD.

TRyndoLvd::TRyndoLvd(TMiniRps& rps, TRyndoModel model, TRyndoStateTable states, int number)
    : TRyndoControlElement(rps, model, states), Number(number)
{
}

// Logging stays false for an LVD, so registration and polls write nothing for it. It has no
// toggles either, and the inherited DestroyMibObjects is enough.
void TRyndoLvd::MibSpecAvailable()
{
    const TRyndoLvdItems items = GetItems();
    Editable(EnableObject, items.Enable);
    Editable(DisconnectVoltage, items.DisconnectVoltage);
    Editable(ReconnectVoltage, items.ReconnectVoltage);
    Editable(RecognitionPeriod, items.RecognitionPeriod);
    // The model's items decide how this one object is bound; both ways fill the same field, so
    // readers of TimerEnable need not know which was used.
    if (items.TimerEnableEditable)
        Editable(TimerEnable, items.TimerEnable);
    else
        Config(TimerEnable, items.TimerEnable);
    Editable(TimerDelay, items.TimerDelay);
    Config(SlaveModeEnable, items.SlaveModeEnable);
    RealTime2(StateObject, items.State);
    RealTime2(Inhibited, items.Inhibited);
}

QString TRyndoLvd::GetCaption() const
{
    // Any number other than 1 is shown as LVD2.
    return Number == 1 ? TranslateText(QStringLiteral("LVD1")) : TranslateText(QStringLiteral("LVD2"));
}

std::uint8_t TRyndoLvd::GetProcessState() const
{
    // Tested before the device's value, so a switched-off LVD whose state maps to Connected still
    // gives Disabled. An enable object that is null or has no value gives Disabled too.
    if (!IsEnabled())
        return ProcessState::Disabled;
    return TRyndoControlElement::GetProcessState();
}

bool TRyndoLvd::IsActive() const
{
    const std::uint8_t state = TRyndoControlElement::GetProcessState();
    return state == ProcessState::Connected || state == ProcessState::Disconnected;
}

// Temperature compensation, battery current limit, active voltage control.

void TRyndoTC::MibSpecAvailable()
{
    // Neither this process nor the two below log or take commands, so their state is simply the
    // table's code for StateObject, through the base GetProcessState.
    const TRyndoTCItems items = GetItems();
    Editable(EnableObject, items.Enable);
    Editable(Slope, items.Slope);
    Editable(ReferenceTemperature, items.ReferenceTemperature);
    RealTime2(StateObject, items.State);
    RealTime2(OffsetVoltage, items.OffsetVoltage);
}

QString TRyndoTC::GetCaption() const
{
    return TranslateText(QStringLiteral("Temperature Compensation"));
}

void TRyndoBCL::MibSpecAvailable()
{
    const TRyndoBCLItems items = GetItems();
    Editable(EnableObject, items.Enable);
    Editable(CurrentLimit, items.CurrentLimit);
    Editable(EngineRunEnable, items.EngineRunEnable);
    Editable(EngineRunLimit, items.EngineRunLimit);
    RealTime2(StateObject, items.State);
    // A second state beside StateObject. The process state does not take it into account; it is
    // only kept for those who read the field.
    RealTime2(EngineRunState, items.EngineRunState);
    RealTime2(OffsetVoltage, items.OffsetVoltage);
}

QString TRyndoBCL::GetCaption() const
{
    return TranslateText(QStringLiteral("Battery Current Limit"));
}

void TRyndoAVC::MibSpecAvailable()
{
    const TRyndoAVCItems items = GetItems();
    // Only the enable switch can be edited here; the state and the offset voltage are refreshed
    // with real-time group 2.
    Editable(EnableObject, items.Enable);
    RealTime2(StateObject, items.State);
    RealTime2(OffsetVoltage, items.OffsetVoltage);
}

QString TRyndoAVC::GetCaption() const
{
    return TranslateText(QStringLiteral("Active Voltage Control"));
}

}  // namespace ovd
