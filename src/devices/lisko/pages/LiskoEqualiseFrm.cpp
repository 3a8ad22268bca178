/*
 * Builds and runs three process pages over one TLisko: the general equalise, the periodic schedule
 * and the fast charge. The constructors tie the edit controls to device objects through lambdas
 * that yield null when an element is absent. Facts copies the device state into a plain struct, a
 * check function judges that struct for the command buttons, and the click handlers ask for
 * confirmation before they command an element. ShowValues refreshes the read-only labels. The
 * pages share the Equalise element: its voltage increment and enabled state also feed the other
 * two.
 */
#include "devices/lisko/pages/LiskoEqualiseFrm.h"

#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurComboBox.h"
#include "app/controls/OurDateTimePicker.h"
#include "app/controls/OurSpeedButton.h"
#include "app/pages/ControlSummaryPanel.h"
#include "app/pages/SchematicValues.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "devices/lisko/LiskoAlarmState.h"
#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/LiskoAnalogueChannels.h"
#include "devices/lisko/LiskoEqualise.h"
#include "devices/lisko/LiskoRps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "mib/FreeRangingEditableMibObject.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace ovd {
namespace {

// Alarm code that Facts looks up to learn whether the mains has failed.
constexpr int kMainsFailAlarm = 15;

// True once one of the objects has left pcsNormal. Null entries and objects that are not editable
// fail the dynamic_cast and are passed over, so callers may list settings without testing them
// first.
bool Edited(std::initializer_list<const TMibObject*> objects)
{
    for (const TMibObject* obj : objects)
        if (const auto* editable = dynamic_cast<const TEditableMibObject*>(obj);
            editable && editable->GetState() != TEditableItemState::pcsNormal)
            return true;
    return false;
}

// An element counts as running only when it is present, enabled and active; an active but disabled
// one does not.
bool Running(const TLiskoControlElement* element)
{
    return element && element->IsEnabled() && element->IsActive();
}

}  // namespace

// Equalise ---------------------------------------------------------------------------------

TLiskoEqualiseForm::TLiskoEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TLiskoProcessForm(owner, node, parentControl, "EqualisePanel")
{
    // The lambda looks the object up through the device when called instead of keeping a pointer,
    // so a device without an Equalise element simply gives null.
    ECombo = AddCombo("Equalise", "ECombo", [](TLisko& d) { return d.Equalise ? d.Equalise->Enable.get() : nullptr; });
    // The controller keeps the equalise duration in whole hours.
    DurationValue =
        AddEdit("Duration (hrs)", "DurationValue", [](TLisko& d) { return d.Equalise ? d.Equalise->Duration.get() : nullptr; });
    VoltageIncrementValue = AddEdit("Voltage Increment (V)", "VoltageIncrementValue", [](TLisko& d) -> TMibObject* {
        return d.Equalise ? d.Equalise->VoltageIncrement.get() : nullptr;
    });
    TimeRemainingValue = AddValue("Time Remaining (mins)", "TimeRemainingValue");
    OffSetVoltageValue = AddValue("Offset Voltage (V)", "OffSetVoltageValue");
    // The check given to the button is the one StartButtonClick applies again after the
    // confirmation, so both refuse for the same reasons.
    StartButton = AddCommand(
        "&Start", "StartButton", [this] { return LiskoEqualiseStartCheck(Facts()); }, [this] { StartButtonClick(); });
    StopButton = AddCommand(
        "S&top", "StopButton", [this] { return LiskoEqualiseStopCheck(Facts()); }, [this] { StopButtonClick(); });

    // The two lamp buttons sit side by side in a panel of their own, added below the fields; the
    // stretch keeps them at the leading edge.
    auto* lamps = new QWidget(ContentPanel);
    lamps->setObjectName(QStringLiteral("LampPanel"));
    auto* row = new QHBoxLayout(lamps);
    row->setContentsMargins(0, 0, 0, 0);
    PEButton = NewProcessButton(*this, lamps, "PEButton", "Periodic Equalise", "Periodic Equalise", {160, 30},
                                "TLiskoEqualiseForm.PEButtonClick");
    FCButton = NewProcessButton(*this, lamps, "FCButton", "Fast Charge", "Fast Charge", {160, 30},
                                "TLiskoEqualiseForm.FCButtonClick");
    row->addWidget(PEButton);
    row->addWidget(FCButton);
    row->addStretch(1);
    FPanel.ContentLayout()->addWidget(lamps);
    // The lamp states drive the buttons, so they can be made only after both buttons exist.
    FPELed = std::make_unique<TLedSpeedButtonState>(*PEButton, LedImageList);
    FFCLed = std::make_unique<TLedSpeedButtonState>(*FCButton, LedImageList);
}

// Defined here, where LedSpeedButtonState.h is included, because unique_ptr must see the complete
// type to delete it.
TLiskoEqualiseForm::~TLiskoEqualiseForm() = default;

// Takes a snapshot for the start and stop checks. Without an Equalise element only Online is
// filled in and the other fields keep their defaults; a missing manual, periodic or fast charge
// element reads as not running and not stopping.
TLiskoEqualiseFacts TLiskoEqualiseForm::Facts() const
{
    const TLisko& d = *Device;
    TLiskoEqualiseFacts f;
    f.Online = d.IsOnline();
    if (!d.Equalise)
        return f;
    const TLiskoAlarmState* mainsFail = d.Alarms ? d.Alarms->FindAlarmStateByCode(kMainsFailAlarm) : nullptr;
    f.EqualiseEnabled = d.Equalise->IsEnabled();
    // An alarm that is unknown to the device or not fitted counts as no mains failure, whatever
    // its active flag says.
    f.MainsFail = mainsFail && mainsFail->IsFitted() && mainsFail->IsActive();
    f.EqualiseActive = d.Equalise->IsActive();
    f.ManualStarting = d.ManualEqualise && d.ManualEqualise->IsStarting();
    f.ManualStopping = d.ManualEqualise && d.ManualEqualise->IsStopping();
    f.PeriodicStopping = d.PeriodicEqualise && d.PeriodicEqualise->IsStopping();
    f.FastChargeStopping = d.FastCharge && d.FastCharge->IsStopping();
    // Only the three settings edited on this page count here; edits of the periodic or fast charge
    // settings do not.
    f.SettingsEdited =
        Edited({d.Equalise->Enable.get(), d.Equalise->Duration.get(), d.Equalise->VoltageIncrement.get()});
    // These three tell which process is behind an active equalise; EqualiseActive above speaks for
    // the Equalise element itself.
    f.ManualRunning = Running(d.ManualEqualise.get());
    f.PeriodicRunning = Running(d.PeriodicEqualise.get());
    f.FastChargeRunning = Running(d.FastCharge.get());
    return f;
}

void TLiskoEqualiseForm::StartButtonClick()
{
    if (!ConfirmControlAction(TranslateText(QStringLiteral("Start manual equalise"))))
        return;
    // Facts is read afresh after the confirmation, so a change that came in while the question was
    // open, such as a mains failure, is judged too.
    if (LiskoEqualiseStartCheck(Facts()).Allowed && Device->ManualEqualise)
        Device->ManualEqualise->Start();
}

void TLiskoEqualiseForm::StopButtonClick()
{
    // Whichever equalise is active.
    TLisko& d = *Device;
    TLiskoControlElement* process = nullptr;
    const char* action = nullptr;
    // The first active process in the order manual, periodic, fast charge is taken, and the
    // question names that one. If manual and periodic both read active, manual is stopped and
    // periodic is left alone by this click.
    if (d.ManualEqualise && d.ManualEqualise->IsActive()) {
        process = d.ManualEqualise.get();
        action = "Stop manual equalise";
    } else if (d.PeriodicEqualise && d.PeriodicEqualise->IsActive()) {
        process = d.PeriodicEqualise.get();
        action = "Stop periodic equalise";
    } else if (d.FastCharge && d.FastCharge->IsActive()) {
        process = d.FastCharge.get();
        action = "Stop fast charge";
    }
    // With nothing active no question is asked; the null test must come first, as action is null
    // as well in that case.
    if (!process || !ConfirmControlAction(TranslateText(QString::fromLatin1(action))))
        return;
    // The choice made before the question stands, but the stop rules are applied again to fresh
    // facts before the command goes out.
    if (LiskoEqualiseStopCheck(Facts()).Allowed)
        process->Stop();
}

// The state of the equalise as a whole; the periodic and fast charge states go to the lamps in
// ShowValues.
std::uint8_t TLiskoEqualiseForm::State() const
{
    return Device->GetEqualiseState();
}

// Button 0 is the periodic lamp; every other number gives the fast charge lamp.
std::uint8_t TLiskoEqualiseForm::LedState(int button) const
{
    return (button == 0 ? FPELed : FFCLed)->State();
}

void TLiskoEqualiseForm::ShowValues()
{
    const TLisko& d = *Device;
    // Both conditions are needed: an Equalise element that reads active while disabled is shown as
    // not running.
    const bool running = d.Equalise && d.Equalise->IsEnabled() && d.Equalise->IsActive();
    // The offset comes from the voltage increment setting, not from a measurement; running tells
    // whether it applies at present.
    ShowTimeAndOffset(TimeRemainingValue, OffSetVoltageValue, running,
                      d.Equalise ? d.Equalise->VoltageIncrement.get() : nullptr);
    FPELed->SetState(d.GetPeriodicEqualiseState());
    FFCLed->SetState(d.GetFastChargeState());
}

void TLiskoEqualiseForm::EnableOwnControls()
{
    // Variants 2 and 3 hold the increment fixed.
    const int variant = Device->GetControllerVariant();
    // This only switches the edit off, never on: for other variants it keeps the enabled state it
    // already has.
    if (variant == 2 || variant == 3)
        VoltageIncrementValue->setEnabled(false);
}

void TLiskoEqualiseForm::SetHelpContexts()
{
    SetPageHelp(3210, 3211, ECombo);
    const std::pair<QWidget*, int> contexts[] = {
        {TimeRemainingValue, 3214}, {OffSetVoltageValue, 3219}, {DurationValue, 3215}, {VoltageIncrementValue, 3216},
        {StartButton, 3212},        {StopButton, 3213},         {PEButton, 3217},      {FCButton, 3218},
    };
    for (const auto& [widget, context] : contexts)
        SetHelpContext(widget, context);
}

// Periodic Equalise ------------------------------------------------------------------------

TLiskoPeriodicEqualiseForm::TLiskoPeriodicEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TLiskoProcessForm(owner, node, parentControl, "PeriodicEqualisePanel", 2)
{
    // Combo, interval and time of day belong to the PeriodicEqualise element and can be edited
    // here. Duration and voltage increment belong to Equalise, so this page shows them as plain
    // labels.
    PECombo = AddCombo("Periodic Equalise", "PECombo",
                       [](TLisko& d) { return d.PeriodicEqualise ? d.PeriodicEqualise->Enable.get() : nullptr; });
    IntervalValue = AddEdit("Interval (days)", "IntervalValue",
                            [](TLisko& d) { return d.PeriodicEqualise ? d.PeriodicEqualise->Interval.get() : nullptr; });
    // The call also sets UnknownStaticText2, the label that covers the picker, which ShowValues
    // and ShowUnknownExtras rely on.
    TimeOfDayValue = FPanel.AddPicker(
        "Time Of Day", "TimeOfDayValue",
        [this] { return Device->PeriodicEqualise ? Device->PeriodicEqualise->TimeOfDay.get() : nullptr; }, false,
        UnknownStaticText2, "UnknownStaticText2");
    DurationValue = AddValue("Duration (hrs)", "DurationValue");
    VoltageIncrementValue = AddValue("Voltage Increment (V)", "VoltageIncrementValue");
    NextCycleValue = AddValue("Next Cycle", "NextCycleValue");
    TimeRemainingValue = AddValue("Time Remaining (mins)", "TimeRemainingValue");
    OffSetVoltageValue = AddValue("Offset Voltage (V)", "OffSetVoltageValue");
    StopButton = AddCommand(
        "S&top", "StopButton", [this] { return LiskoPeriodicEqualiseStopCheck(Facts()); },
        [this] { StopButtonClick(); });
}

// Needs both elements: if either is missing, only Online is filled in. EqualiseEnabled comes from
// the general Equalise element and Enabled from the schedule, so the stop check can tell the two
// apart.
TLiskoScheduledFacts TLiskoPeriodicEqualiseForm::Facts() const
{
    const TLisko& d = *Device;
    TLiskoScheduledFacts f;
    f.Online = d.IsOnline();
    if (!d.Equalise || !d.PeriodicEqualise)
        return f;
    const TLiskoPeriodicEqualise& pe = *d.PeriodicEqualise;
    f.EqualiseEnabled = d.Equalise->IsEnabled();
    f.Enabled = pe.IsEnabled();
    f.Active = pe.IsActive();
    // Duration and voltage increment are left out, as they are not edited on this page.
    f.SettingsEdited = Edited({pe.Enable.get(), pe.Interval.get(), pe.TimeOfDay.get()});
    return f;
}

void TLiskoPeriodicEqualiseForm::StopButtonClick()
{
    // The device's own schedule: stopped as confirmed, without a second look.
    if (ConfirmControlAction(TranslateText(QStringLiteral("Stop periodic equalise"))) && Device->PeriodicEqualise)
        Device->PeriodicEqualise->Stop();
}

std::uint8_t TLiskoPeriodicEqualiseForm::State() const
{
    return Device->GetPeriodicEqualiseState();
}

void TLiskoPeriodicEqualiseForm::ShowValues()
{
    const TLisko& d = *Device;
    // Values are known now, so the cover that ShowUnknownExtras put over the picker comes off
    // again.
    TControlProcessPanel::ShowCovers({UnknownStaticText2}, false);
    ShowValueOrNA(DurationValue, d.Equalise ? d.Equalise->Duration.get() : nullptr);
    ShowValueOrNA(VoltageIncrementValue, d.Equalise ? d.Equalise->VoltageIncrement.get() : nullptr);
    if (d.PeriodicEqualise) {
        // Floor drops the fraction of the day, so a cycle time of 45000.75 becomes 45000 and only
        // the date is shown.
        const QDateTime next = DateTimeToQDateTime(std::floor(d.PeriodicEqualise->NextCycleTime()));
        SetStaticText(NextCycleValue, next.toString(GetFormatSettings().ShortDateFormat) + QLatin1Char(' '));
    }
    // The schedule may be running while equalise in general is disabled; the time and offset count
    // as running only when both agree.
    const bool running = Running(d.PeriodicEqualise.get()) && d.Equalise && d.Equalise->IsEnabled();
    ShowTimeAndOffset(TimeRemainingValue, OffSetVoltageValue, running,
                      d.Equalise ? d.Equalise->VoltageIncrement.get() : nullptr);
}

void TLiskoPeriodicEqualiseForm::ShowUnknownExtras()
{
    // The picker cannot read "?": the cover lies over it until the device is registered.
    TControlProcessPanel::ShowCovers({UnknownStaticText2}, true);
}

void TLiskoPeriodicEqualiseForm::SetHelpContexts()
{
    SetPageHelp(3220, 3221, PECombo);
    // The picker and its cover share context 3228, so help is the same whichever of them is on
    // top.
    const std::pair<QWidget*, int> contexts[] = {
        {TimeRemainingValue, 3224}, {NextCycleValue, 3222}, {TimeOfDayValue, 3228},     {UnknownStaticText2, 3228},
        {OffSetVoltageValue, 3229}, {DurationValue, 3225},  {VoltageIncrementValue, 3226}, {IntervalValue, 3227},
        {StopButton, 3223},
    };
    for (const auto& [widget, context] : contexts)
        SetHelpContext(widget, context);
}

// Fast Charge ------------------------------------------------------------------------------

TLiskoFastChargeForm::TLiskoFastChargeForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TLiskoProcessForm(owner, node, parentControl, "FastChargePanel", 2)
{
    // Turns a pointer to a TLiskoFastCharge member into the lookup that AddCombo and AddEdit
    // expect: part(&TLiskoFastCharge::StartCurrent) gives a function returning that object, or
    // null without a FastCharge element. The member pointer is captured by value because the
    // returned function outlives this local.
    const auto part = [](std::unique_ptr<TEditableMibObject> TLiskoFastCharge::*member) -> TObjectOf {
        return [member](TLisko& d) -> TMibObject* { return d.FastCharge ? ((*d.FastCharge).*member).get() : nullptr; };
    };
    FCCombo = AddCombo("Fast Charge", "FCCombo", part(&TLiskoFastCharge::Enable));
    VoltsThresholdValue = AddEdit("Start Voltage (V)", "VoltsThresholdValue", part(&TLiskoFastCharge::StartVoltage));
    StartCurrentValue = AddEdit("Start Current (A)", "StartCurrentValue", part(&TLiskoFastCharge::StartCurrent));
    FailTimeValue =
        AddEdit("Minimum Mains Fail Time (mins)", "FailTimeValue", part(&TLiskoFastCharge::MinimumMainsFailTime));
    RechargeValue = AddEdit("Recharge Ratio (%)", "RechargeValue", part(&TLiskoFastCharge::ChargeRatio));
    BusVoltageValue = AddValue("Bus Voltage (V)", "BusVoltageValue");
    BatteryCurrentValue = AddValue("Battery Current (A)", "BatteryCurrentValue");
    MainsFailTimeValue = AddValue("Mains Fail Time (mins)", "MainsFailTimeValue");
    TotalDischargeValue = AddValue("Total Discharge (Ah)", "TotalDischargeValue");
    TimeRemainingValue = AddValue("Time Remaining (mins)", "TimeRemainingValue");
    OffsetVoltageValue = AddValue("Offset Voltage (V)", "OffsetVoltageValue");
    StopButton = AddCommand(
        "S&top", "StopButton", [this] { return LiskoFastChargeStopCheck(Facts()); }, [this] { StopButtonClick(); });
}

// Follows the pattern of the periodic page: without Equalise or FastCharge only Online is filled
// in.
TLiskoScheduledFacts TLiskoFastChargeForm::Facts() const
{
    const TLisko& d = *Device;
    TLiskoScheduledFacts f;
    f.Online = d.IsOnline();
    if (!d.Equalise || !d.FastCharge)
        return f;
    const TLiskoFastCharge& fc = *d.FastCharge;
    f.EqualiseEnabled = d.Equalise->IsEnabled();
    f.Enabled = fc.IsEnabled();
    f.Active = fc.IsActive();
    // Lists the five settings edited on this page; a setting added to the constructor has to be
    // added here too, or its pending edit goes unnoticed by the stop check.
    f.SettingsEdited = Edited({fc.Enable.get(), fc.StartVoltage.get(), fc.StartCurrent.get(),
                               fc.MinimumMainsFailTime.get(), fc.ChargeRatio.get()});
    return f;
}

void TLiskoFastChargeForm::StopButtonClick()
{
    // The stop follows directly on the confirmation; only the presence of the element is tested
    // afterwards.
    if (ConfirmControlAction(TranslateText(QStringLiteral("Stop fast charge"))) && Device->FastCharge)
        Device->FastCharge->Stop();
}

std::uint8_t TLiskoFastChargeForm::State() const
{
    return Device->GetFastChargeState();
}

void TLiskoFastChargeForm::ShowValues()
{
    const TLisko& d = *Device;
    // Gives the value object of an analogue channel, or null when the device has no channels,
    // which ShowValueOrNA accepts.
    const auto channel = [&d](int position) -> const TMibObject* {
        return d.AnalogueChannels ? d.AnalogueChannels->GetChannel(position).ValueObject.get() : nullptr;
    };
    ShowValueOrNA(BusVoltageValue, channel(TLiskoAnalogueChannels::acSystemBusVoltage));
    ShowValueOrNA(BatteryCurrentValue, channel(TLiskoAnalogueChannels::acBoostBusCurrent));
    // The position in TriggerValues decides the meaning: 0 is the mains fail time and 1 the total
    // discharge.
    ShowValueOrNA(MainsFailTimeValue, d.FastCharge ? d.FastCharge->TriggerValues[0].get() : nullptr);
    ShowValueOrNA(TotalDischargeValue, d.FastCharge ? d.FastCharge->TriggerValues[1].get() : nullptr);
    ShowTimeAndOffset(TimeRemainingValue, OffsetVoltageValue,
                      Running(d.FastCharge.get()) && d.Equalise && d.Equalise->IsEnabled(),
                      d.Equalise ? d.Equalise->VoltageIncrement.get() : nullptr);
}

void TLiskoFastChargeForm::SetHelpContexts()
{
    SetPageHelp(3240, 3241, FCCombo);
    const std::pair<QWidget*, int> contexts[] = {
        {TimeRemainingValue, 3244},  {MainsFailTimeValue, 3245}, {TotalDischargeValue, 3250},
        {StartCurrentValue, 3246},   {VoltsThresholdValue, 3248}, {RechargeValue, 3247},
        {FailTimeValue, 3251},       {BusVoltageValue, 3242},    {OffsetVoltageValue, 3252},
        {BatteryCurrentValue, 3162}, {StopButton, 3243},
    };
    for (const auto& [widget, context] : contexts)
        SetHelpContext(widget, context);
}

}  // namespace ovd
