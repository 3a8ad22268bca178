/*
 * Builds the control-process pages of a Belko and answers the two alarm questions put by the
 * process rules. The manual equalise, fast charge and temperature compensation pages hand small
 * state tests to shared form templates, while the periodic equalise page makes its own rows and
 * fills the read-only ones in ShowValues. Its next-run date goes through ShowNextActive, which
 * falls back to ShowNotAvailable when a value it needs is missing. BelkoProcessPageOf ties a
 * node's caption to its page class.
 */
#include "devices/belko/pages/BelkoProcessFrm.h"

#include "alarms/AlarmNotifier.h"
#include "app/controls/OurComboBox.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/belko/BelkoAlarmElement.h"
#include "devices/belko/BelkoAlarmStates.h"
#include "devices/belko/BelkoControlElements.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoFastChargeElement.h"
#include "devices/belko/BelkoManualEqualiseElement.h"
#include "devices/belko/BelkoPeriodicEqualiseElement.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/BelkoSystemElement.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ovd {
namespace {

// Process states as the device's state getters return them. Fast charge counts as running in both,
// but as active only in the first.
constexpr int kProcessActive = 8;
constexpr int kProcessSuspended = 4;
// The system alarm raised while every rectifier has failed.
constexpr int kAllRectifiersFailedAlarm = 9;
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

// Alarm numbers start at 1 and table entries at 0, so alarm 9 is read from entry 8 and a table of
// fewer than 9 entries answers false. A value that is not set also answers false, so a missing
// reading is not taken for an alarm.
bool SystemAlarmActive(const TBelko& belko, int alarm)
{
    if (!belko.AlarmElement || belko.AlarmElement->GetTableCount(btSystem) < alarm)
        return false;
    const TMibObject* active = belko.AlarmElement->GetTableState(btSystem, alarm - 1).Active;
    return active && active->GetValueIsSet() && active->GetBooleanValue();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

bool MainsFailOf(const TBelko& belko)
{
    // A device without an alarm element counts as having no mains failure.
    return belko.AlarmElement && belko.AlarmElement->IsMainsFail();
}

bool AllRectifiersFailedOf(const TBelko& belko)
{
    return SystemAlarmActive(belko, kAllRectifiersFailedAlarm);
}

void TBelkoProcessForm::ShowNextActive(QLabel* text, bool enabled, const TMibObject* startTime,
                                       const TMibObject* interval)
{
    // The interval has to be an editable object because its edit state colours the text; for any
    // other object, or null, the cast gives null and the label shows N/A.
    const auto* days = dynamic_cast<const TEditableMibObject*>(interval);
    const double start = ProcessNumberOf(startTime);
    const double count = ProcessNumberOf(days);
    // Both numbers must be finite before the cast to int below, since converting NaN or infinity
    // to int is undefined behaviour.
    if (enabled && days && Device->System && std::isfinite(start) && std::isfinite(count)) {
        // The run is worked out from the device's last reset time, the start value and whole days;
        // the cast drops a fraction, so 7.9 days count as 7.
        SetStaticText(text, DateTimeToStr(ProcessNextActiveOn(Device->System->LastResetTime, start,
                                                              static_cast<int>(count))));
        SetStaticTextStateColor(text, *days);
    } else {
        ShowNotAvailable(text);
    }
}

void TBelkoProcessForm::ShowNotAvailable(QLabel* text)
{
    SetStaticText(text, TranslateText(QStringLiteral("N/A")));
    // The label may still carry the interval's state colour from an earlier refresh, so the normal
    // colour has to be put back along with the text.
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, GetStateColor(TEditableItemState::pcsNormal));
    text->setPalette(palette);
}

// ---------------------------------------------------------------------------------------------------------------

TBelkoManualEqualiseForm::TBelkoManualEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TManualEqualiseFormOf(owner, node, parentControl,
                            {.Active = [](TBelko& b) { return b.GetManualEqualiseState() == kProcessActive; }})
{
}

// ---------------------------------------------------------------------------------------------------------------

TBelkoFastChargeForm::TBelkoFastChargeForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFastChargeFormOf(owner, node, parentControl,
                        {.Active = [](TBelko& b) { return b.GetFastChargeState() == kProcessActive; },
                         .Running =
                             [](TBelko& b) {
                                 // Read once, so that both comparisons judge the same state. A
                                 // suspended fast charge still counts as running although it is
                                 // not active.
                                 const int state = b.GetFastChargeState();
                                 return state == kProcessActive || state == kProcessSuspended;
                             }})
{
}

// ---------------------------------------------------------------------------------------------------------------

TBelkoPeriodicEqualiseForm::TBelkoPeriodicEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TBelkoProcessForm(owner, node, parentControl, "PEPanel")
{
    using P = TBelkoPeriodicEqualise;
    // The editable rows take a lookup from the device to the MIB object behind them; the value
    // rows further down take none and depend on ShowValues for their text.
    MECombo = AddCombo("Periodic Equalise", "MECombo",
                       [](TBelko& b) { return ProcessPartOf(b.PeriodicEqualise, &P::EnableObject); });
    VoltageValue = AddEdit("Charging Voltage (V)", "VoltageValue",
                           [](TBelko& b) { return ProcessPartOf(b.PeriodicEqualise, &P::Voltage); });
    DurationValue = AddEdit("Duration (mins)", "DurationValue",
                            [](TBelko& b) { return ProcessPartOf(b.PeriodicEqualise, &P::Duration); });
    IntervalValue = AddEdit("Interval (days)", "IntervalValue",
                            [](TBelko& b) { return ProcessPartOf(b.PeriodicEqualise, &P::Interval); });
    FloatVoltageValue = AddValue("Float Voltage (V)", "FloatVoltageValue");
    OffSetVoltageValue = AddValue("Offset Voltage (V)", "OffSetVoltageValue");
    ElapsedTimeValue = AddValue("Elapsed Time (mins)", "ElapsedTimeValue");
    NextActiveTimeValue = AddValue("Next Active on", "NextActiveTimeValue");
    // This row holds a formatted date instead of a short number, hence twice the usual width.
    NextActiveTimeValue->setMinimumWidth(2 * TControlProcessPanel::kValueWidth);
    StopButton = AddCommand("S&top", "StopButton", TProcessCommand::StopPeriodicEqualise);
}

// ShowValues goes through this override too, so the page asks the device for the process state in
// one place.
std::uint8_t TBelkoPeriodicEqualiseForm::State() const
{
    return Device->GetPeriodicEqualiseState();
}

void TBelkoPeriodicEqualiseForm::ShowValues()
{
    // Taken once per refresh, so that offset voltage and elapsed time agree on whether the process
    // is active.
    const bool active = State() == kProcessActive;
    // Null when the device has no periodic equalise element; every use below then passes null or
    // false on instead of following the pointer.
    const TBelkoPeriodicEqualise* process = Device->PeriodicEqualise.get();
    ShowValue(FloatVoltageValue, ProcessPartOf(Device->Voltages, &TMiniVoltages::FloatVoltage));
    ShowOffset(OffSetVoltageValue, active, process ? process->Voltage : nullptr);
    ShowElapsed(ElapsedTimeValue, active, process ? process->StartTime : nullptr);
    // This depends on the process being enabled, not active: an idle but enabled process still has
    // a next run to show.
    ShowNextActive(NextActiveTimeValue, process && process->IsEnabled(), process ? process->StartTime : nullptr,
                   process ? process->Interval : nullptr);
}

void TBelkoPeriodicEqualiseForm::SetHelpContexts()
{
    SetPageHelp(2220, 2221);
    SetHelpContext(ElapsedTimeValue, 2222);
    SetHelpContext(NextActiveTimeValue, 2222);
    SetHelpContext(StopButton, 2223);
    SetHelpContext(DurationValue, 2225);
    SetHelpContext(VoltageValue, 2226);
    SetHelpContext(FloatVoltageValue, 2227);
    SetHelpContext(OffSetVoltageValue, 2229);
}

// ---------------------------------------------------------------------------------------------------------------

TBelkoTempCompForm::TBelkoTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TTempCompFormOf(owner, node, parentControl,
                      {.Compensating = [](TBelko& b) { return b.GetTempCompState() == kProcessActive; }})
{
}

// ---------------------------------------------------------------------------------------------------------------

TPageFormClass BelkoProcessPageOf(const QString& caption)
{
    // Built on the first call and reused by later ones. The captions serve as lookup keys and pass
    // through no translation here.
    static const TProcessPages pages = {
        {QStringLiteral("Manual Equalise"), PageFormClassOf<TBelkoManualEqualiseForm>()},
        {QStringLiteral("Fast Charge"), PageFormClassOf<TBelkoFastChargeForm>()},
        {QStringLiteral("Periodic Equalise"), PageFormClassOf<TBelkoPeriodicEqualiseForm>()},
        {QStringLiteral("Temperature Compensation"), PageFormClassOf<TBelkoTempCompForm>()},
        {QStringLiteral("Battery Current Limit"), PageFormClassOf<TBelkoBatteryCurrentLimitForm>()},
        {QStringLiteral("Active Voltage Control"), PageFormClassOf<TBelkoActiveVoltageControlForm>()},
    };
    return ProcessPageOf(pages, caption);
}

}  // namespace ovd
