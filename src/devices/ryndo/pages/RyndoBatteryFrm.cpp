/*
 * Builds the battery pages of four models from rows that pair a caption with a function giving the
 * current text. Each constructor collects its rows, hands them to AddRows and adds the button to
 * the schematic; a refresh then goes through ShowRows. The row functions refer to the device and
 * read it when called, so they follow its elements as these come and go. The Hesta and Kemba pages
 * also estimate the remaining time, and the Kemba page adds a command that resets the battery
 * state.
 */
#include "devices/ryndo/pages/RyndoBatteryFrm.h"

#include "core/AppConfig.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "core/Exception.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/jarol/JarolMeasurements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "devices/ryndo/pages/RyndoPageParts.h"
#include "i18n/Dictionaries.h"
#include "mib/MibObject.h"
#include "platform/Guarded.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ovd {
namespace {

constexpr QSize kBatteryPanel{281, 257};
constexpr QSize kKembaBatteryPanel{281, 297};
constexpr int kGelvoBatteryHelp = 8010;
constexpr int kBatteryHelp = 10008010;
constexpr int kBatteryValueWidth = 95;
// The Kemba's battery state while it estimates its time remaining.
constexpr std::int32_t kKembaDischarging = 101;

// Used both to name the row and to find its label again with Value, so the two cannot drift apart.
const char* const kTimeRemainingName = "TimeRemaining";

using TBatteryField = TMibObject* TRyndoBatteries::*;

// The rows every model shows, under its own captions for the current and the discharge.
// The device's ampere-hours discharged: its batteries element's, except on the Gelvo.
template <class TDevice>
const TMibObject* AhDischargedOf(const TDevice& device)
{
    return device.Batteries ? device.Batteries->AhDischarged : nullptr;
}

// The Gelvo counts its discharge in its fast charge element.
template <>
const TMibObject* AhDischargedOf(const TGelvo& device)
{
    // This specialization has to be declared before BatteryRows is instantiated for the Gelvo, or
    // the general version would be chosen there.
    return device.FastCharge ? device.FastCharge->AhDischarged : nullptr;
}

// The rows hold a reference to the device, not a copy, so the device must outlive them.
template <class TDevice>
std::vector<TValueRow> BatteryRows(const TDevice& device, const char* currentCaption,
                                        const char* dischargeCaption)
{
    const auto text = [&device](TBatteryField field) {
        // The member pointer is copied into the returned function, while Batteries is looked up at
        // each call. Without the element, a null object goes to RyndoObjectText.
        return [&device, field] { return RyndoObjectText(device.Batteries ? device.Batteries->*field : nullptr); };
    };
    return {
        {currentCaption, "BatteryCurrent", text(&TRyndoBatteries::BatteryCurrent)},
        {"Battery Temperature (dC)", "BatteryTemperature", text(&TRyndoBatteries::BatteryTemperature)},
        {"Cells Per String", "CellsPerString", text(&TRyndoBatteries::CellsPerString)},
        {"Battery Capacity (Ah)", "BatteryCapacity", text(&TRyndoBatteries::BatteryCapacity)},
        {dischargeCaption, "AhDischarged", [&device] { return RyndoObjectText(AhDischargedOf(device)); }},
    };
}

TValueRow TimeRemainingRow(std::function<QString()> text)
{
    return {"Time Remaining (hr:min)", kTimeRemainingName, std::move(text)};
}

bool HestaCondition(const THesta& hesta)
{
    // The reading is tested before it is used, since reading an object without one raises. The
    // shunt rating goes along with the current into the decision whether the battery is
    // discharging.
    const THestaBatteries* batteries = hesta.Batteries;
    return batteries && HasReading(batteries->BatteryCurrent)
        && HestaBatteryDischarging(RyndoNumericValue(*batteries->BatteryCurrent), batteries->ShuntRating);
}

bool KembaCondition(const TKemba& kemba)
{
    const TKembaBatteries* batteries = kemba.Batteries;
    // The && order matters: the state is read only once the element and its reading are known to
    // exist.
    return batteries && HasReading(batteries->BatteryState) && batteries->BatteryState->GetIntegerValue() == kKembaDischarging;
}

}  // namespace

// Gives an estimate only while the model's own condition says the battery is discharging. A
// missing element, a missing reading, a calculation without a result and an exception all end in
// the same "not available" text, so callers need no error handling.
QString RyndoTimeRemainingText(const TRyndoBatteries* batteries, const std::function<bool()>& condition)
{
    // An object without a reading raises when read: no estimate then, as for any other failure.
    try {
        // The condition is called only with batteries present, and inside the try, so an exception
        // raised by it is caught as well.
        if (!batteries || !condition())
            return NotAvailableText();
        const TMibObject* capacity = batteries->BatteryCapacity;
        const TMibObject* discharged = batteries->AhDischarged;
        const TMibObject* current = batteries->BatteryCurrent;
        if (!HasReading(capacity) || !HasReading(discharged) || !HasReading(current))
            return NotAvailableText();
        // The configured correction goes into the calculation on each call, so a changed setting
        // takes effect at the next refresh. An empty result becomes the "not available" text.
        return BatteryTimeRemaining(capacity->GetIntegerValue(), RyndoNumericValue(*discharged),
                                    RyndoNumericValue(*current), GetAppConfig().GetTimeRemainingCorrection())
            .value_or(NotAvailableText());
    } catch (const Exception&) {
        return NotAvailableText();
    }
}

template <class TBase>
void TRyndoBatteryPageOf<TBase>::UpdateDisplay()
{
    // The estimate shows by the configuration, registered or not.
    if (TimeRemaining) {
        // Hidden equal to shown means the label is in the wrong state: hidden though wanted, or
        // not hidden though unwanted. isHidden is used because Qt's isVisible is also false while
        // a parent is not shown, which would make the label look wrong on a page in the
        // background.
        const bool shown = GetAppConfig().GetDisplayTimeRemainingEstimate();
        if (TimeRemaining->isHidden() == shown) {
            TimeRemaining->setVisible(shown);
            // The caption follows its value, so that no caption is left without a text beside it.
            if (QLabel* caption = this->FPanel.CaptionOf(TimeRemaining))
                caption->setVisible(shown);
        }
    }
    this->ShowRows(this->GetRps().Registered);
}

// UpdateDisplay is defined in this file only, so each model's base is instantiated here.
template class TRyndoBatteryPageOf<TGelvoForm>;
template class TRyndoBatteryPageOf<THestaForm>;
template class TRyndoBatteryPageOf<TKembaForm>;
template class TRyndoBatteryPageOf<TJarolForm>;

TGelvoBatteryForm::TGelvoBatteryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoBatteryPageOf(owner, node, parentControl, "GelvoBatteryPanel", kBatteryPanel, kGelvoBatteryHelp, kBatteryValueWidth)
{
    // The Gelvo uses captions of its own and gets no time estimate; its discharge comes from the
    // fast charge element through AhDischargedOf.
    AddRows(BatteryRows(Device(), "Battery Current", "Discharge Condition (Ah)"));
    AddGoToSystemSummary();
}

THestaBatteryForm::THestaBatteryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoBatteryPageOf(owner, node, parentControl, "HestaBatteryPanel", kBatteryPanel, kBatteryHelp, kBatteryValueWidth)
{
    std::vector<TValueRow> rows = BatteryRows(Device(), "Battery Current (A)", "Ah Discharged (Ah)");
    // A local reference, but the lambdas that capture it refer to the device itself and so stay
    // valid after the constructor has ended.
    const THesta& hesta = Device();
    rows.push_back(TimeRemainingRow(
        [&hesta] { return RyndoTimeRemainingText(hesta.Batteries, [&hesta] { return HestaCondition(hesta); }); }));
    AddRows(rows);
    // Must follow AddRows, which makes the label that is looked up here. UpdateDisplay uses the
    // pointer to show or hide the row.
    TimeRemaining = Value(QLatin1String(kTimeRemainingName));
    AddGoToSystemSummary();
}

TJarolBatteryForm::TJarolBatteryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoBatteryPageOf(owner, node, parentControl, "JarolBatteryPanel", kBatteryPanel, kBatteryHelp,
                          kBatteryValueWidth)
{
    // Same captions as the Hesta but no time row, so TimeRemaining is not set and UpdateDisplay
    // skips the estimate.
    AddRows(BatteryRows(Device(), "Battery Current (A)", "Ah Discharged (Ah)"));
    AddGoToSystemSummary();
}

TKembaBatteryForm::TKembaBatteryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoBatteryPageOf(owner, node, parentControl, "KembaBatteryPanel", kKembaBatteryPanel, kBatteryHelp, kBatteryValueWidth)
{
    const TKemba& kemba = Device();
    // The list starts with the charge state, which puts it above the rows shared with the other
    // models.
    std::vector<TValueRow> rows{
        {"Battery Charge State", "BatteryChargeState",
         [&kemba] { return RyndoObjectText(kemba.Batteries ? kemba.Batteries->BatteryState : nullptr); }}};
    // The rows are moved out of a temporary list that lives until the loop ends.
    for (TValueRow& row : BatteryRows(kemba, "Battery Current (A)", "Ah Discharged (Ah)"))
        rows.push_back(std::move(row));
    rows.push_back(TimeRemainingRow(
        [&kemba] { return RyndoTimeRemainingText(kemba.Batteries, [&kemba] { return KembaCondition(kemba); }); }));
    AddRows(rows);
    TimeRemaining = Value(QLatin1String(kTimeRemainingName));

    auto* panel = new QWidget(ContentPanel);
    panel->setObjectName(QStringLiteral("ResetBatteryStatePanel"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    ResetBatteryStateButton = new QPushButton(QStringLiteral("Reset Battery State"), panel);
    ResetBatteryStateButton->setObjectName(QStringLiteral("ResetBatteryStateButton"));
    layout->addWidget(ResetBatteryStateButton);
    // Added after the rows and before the schematic button, which places the reset between them.
    FPanel.Content()->addWidget(panel, 0, Qt::AlignRight);
    connect(ResetBatteryStateButton, &QPushButton::clicked, this, [this] {
        RunGuarded("TKembaBatteryForm.ResetBatteryStateButtonClick", [this] { ResetBatteryStateButtonClick(); });
    });
    AddGoToSystemSummary();
}

TCommandCheck TKembaBatteryForm::ResetBatteryStateCheck() const
{
    // The version is tested first, so an unsupported device gives that reason even when the user
    // could not run the action anyway.
    if (!Device().HasThreePhaseObjects())
        return {.Allowed = false, .Hint = IvTranslate(QStringLiteral("This version of Kemba does not support reseting "
                                                                     "battery state."))};
    QString reason;
    // On refusal CanRunAction leaves its explanation in reason, which becomes the button's hint.
    // When allowed, the hint describes what the command does.
    if (!CanRunAction(IvTranslate(QStringLiteral("reset battery state")), reason))
        return {.Allowed = false, .Hint = reason};
    return {.Allowed = true,
            .Hint = IvTranslate(QStringLiteral("Reset Amp hours discharged and revert all control process states to "
                                               "inactive."))};
}

void TKembaBatteryForm::UpdateDisplay()
{
    // The base refreshes the estimate's visibility and the rows; the button's state is then worked
    // out again, since version and rights can change between refreshes.
    TRyndoBatteryPageOf::UpdateDisplay();
    ShowCommandCheck(ResetBatteryStateButton, ResetBatteryStateCheck());
}

void TKembaBatteryForm::ResetBatteryStateButtonClick()
{
    // The device may have changed while the question was open: the check runs again after it.
    if (ConfirmControlAction(
            IvTranslate(QStringLiteral("Reset Amp hours discharged and revert all control process states to inactive")))
        && ResetBatteryStateCheck().Allowed && Device().Batteries)
        Device().Batteries->ResetBatteryState();
    // Runs after a declined question too, so the rows and the button match the device as it is
    // now.
    UpdateDisplay();
}

}  // namespace ovd
