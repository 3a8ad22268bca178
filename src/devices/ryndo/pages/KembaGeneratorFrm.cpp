/*
 * Shows a Kemba's generator, battery, fuel and manual run figures and runs three commands on the
 * generator. UpdateDisplay copies the device's objects into the labels and then sets the three
 * buttons by Check, which gathers the device's state and leaves the verdict to KembaCommandCheck.
 * A click goes to Run, which asks the user, calls Check again, executes the generator's toggle and
 * refreshes the page. The text helpers tell a value not yet polled, shown as "?", from one
 * reported as not available.
 */
#include "devices/ryndo/pages/KembaGeneratorFrm.h"

#include "app/pages/ValueText.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "devices/ryndo/common/RyndoMeasurements.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "platform/Guarded.h"

#include <QPushButton>

namespace ovd {
namespace {

constexpr int kKembaGeneratorHelp = 10008010;
constexpr int kKembaDateTimeWidth = 160;

// Null without a BCL; the object may also be there without a value yet, so callers test both
// before reading it.
const TMibObject* GeneratorStateOf(const TKemba& kemba)
{
    return kemba.BCL ? kemba.BCL->EngineRunState : nullptr;
}

}  // namespace

// Codes 87 and 88, at which a manual run cannot start, and the -1 of a missing value all end in 1.
std::uint8_t KembaGeneratorDisplayState(int state)
{
    if (state == 85)
        return 7;
    if (state == 86)
        return 8;
    return 1;
}

QString KembaDurationText(const TMibObject* obj)
{
    // Nothing polled yet: unknown rather than a made-up duration.
    if (!obj || !obj->GetValueIsSet())
        return QStringLiteral("?");
    // Tested before the conversion, or the not-available code would be formatted as if it were a
    // number of seconds.
    if (obj->IsNotAvailable())
        return NotAvailableText();
    return FormatDuration(static_cast<std::uint32_t>(obj->GetIntegerValue()));
}

QString KembaRefuelDateText(const TMibObject* obj)
{
    if (!obj || !obj->GetValueIsSet())
        return QStringLiteral("?");
    if (obj->IsNotAvailable())
        return NotAvailableText();
    // The date part follows the format settings while the time is fixed: a short date format of
    // "dd.MM.yyyy" gives "dd.MM.yyyy hh:mm".
    return DateTimeToQDateTime(obj->GetDateTimeValue())
        .toString(GetFormatSettings().ShortDateFormat + QStringLiteral(" hh:mm"));
}

TKembaGeneratorForm::TKembaGeneratorForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoProcessFormOf(owner, node, parentControl, "GeneratorPanel")
{
    // The state keeps its last text while the device is not registered: not one of the unknowns.
    EngineRunStatusValue = NewValueText(ContentPanel(), "EngineRunStatusValue", QStringLiteral("?"),
                                        TControlProcessPanel::kValueWidth, Qt::AlignCenter);
    FPanel.Rows.AddRow("Generator State", EngineRunStatusValue);
    // The generator state has its own row above, which takes the place of the base page's status
    // text.
    StatusText()->hide();
    FPanel.Rows.BeginGroup("Battery");
    BatteryCapacityValue = AddValue("Battery Capacity (Ah)", "BatteryCapacityValue");
    AhDischargedValue = AddValue("Ah Discharged (Ah)", "AhDischargedValue");
    FPanel.Rows.EndGroup();
    FPanel.Rows.BeginGroup("Fuel");
    FuelLevelValue = AddValue("Fuel Level (L)", "FuelLevelValue");
    BackupTimeValue = AddValue("Backup Time", "BackupTimeValue");
    TankEmptyEstimateValue = AddValue("Tank Empty Estimate", "TankEmptyEstimateValue");
    FuelTankVolumeValue = AddValue("Fuel Tank Volume (L)", "FuelTankVolumeValue");
    LastRefuelDateValue = AddValue("Last Refuel Date", "LastRefuelDateValue");
    LastRefuelVolumeValue = AddValue("Last Refuel Volume (L)", "LastRefuelVolumeValue");
    // Room for a date and time.
    for (QLabel* dated : {TankEmptyEstimateValue, LastRefuelDateValue})
        dated->setMinimumWidth(kKembaDateTimeWidth);
    ClearFuelConsumptionButton = new QPushButton(QStringLiteral("Clear"), ContentPanel());
    ClearFuelConsumptionButton->setObjectName(QStringLiteral("ClearFuelConsumptionButton"));
    FPanel.Rows.AddRow("Fuel Consumption History", ClearFuelConsumptionButton);
    FPanel.Rows.EndGroup();
    FPanel.Rows.BeginGroup("Manual Run");
    RunTimeValue = AddValue("Run Time (min)", "RunTimeValue");
    RunTimeRemainingValue = AddValue("Run Time Remaining", "RunTimeRemainingValue");
    FPanel.Rows.EndGroup();
    StartManualRunButton = FPanel.AddButton("Start", "StartManualRunButton", [this] { Run(TKembaCommand::StartManualRun); });
    CancelManualRunButton =
        FPanel.AddButton("Cancel", "CancelManualRunButton", [this] { Run(TKembaCommand::CancelManualRun); });
    // This button sits in a row of the fuel group instead of being made by AddButton, so its click
    // is connected here, inside its own RunGuarded.
    QObject::connect(ClearFuelConsumptionButton, &QPushButton::clicked, this,
                     [this] { RunGuarded("ClearFuelHistoryButtonClick", [this] { Run(TKembaCommand::ClearFuelHistory); }); });
}

void TKembaGeneratorForm::SetHelpContexts()
{
    SetHelpContext(this, kKembaGeneratorHelp);
    SetHelpContext(ContentPanel(), kKembaGeneratorHelp);
}

// Reads the device afresh at each call and keeps nothing, so UpdateDisplay can use it for the
// buttons and Run can use it again after the confirmation.
TCommandCheck TKembaGeneratorForm::Check(TKembaCommand command) const
{
    const TKemba& kemba = Device();
    const TKembaGenerator* generator = kemba.Generator;
    TKembaCommandInput in;
    in.Available = kemba.HasGenerator() && generator;
    // The call returns the verdict and also receives BaseRefusal to fill, which KembaCommandCheck
    // hands on as the hint.
    in.BaseAllowed = CanRunAction(TranslateText(QString::fromLatin1(KembaCommandAction(command))), in.BaseRefusal);
    in.Registered = kemba.Registered;
    const TMibObject* state = GeneratorStateOf(kemba);
    // The -1 is neither 87 nor 88, so a state that has not been read does not by itself block a
    // manual run.
    in.GeneratorState = state && state->GetValueIsSet() ? state->GetIntegerValue() : -1;
    if (generator) {
        // A missing remaining-time object counts as false here, so it does not lead to "Manual run
        // not active".
        in.RunTimeNotAvailable = generator->RunTimeRemaining && generator->RunTimeRemaining->IsNotAvailable();
        const QString& description = command == TKembaCommand::StartManualRun    ? generator->StartCaption
                                     : command == TKembaCommand::CancelManualRun ? generator->StopCaption
                                                                                 : generator->ClearFuelHistoryCaption;
        in.Description = TranslateText(description);
    }
    return KembaCommandCheck(command, in);
}

void TKembaGeneratorForm::Run(TKembaCommand command)
{
    if (!ConfirmControlAction(TranslateText(QString::fromLatin1(KembaCommandQuestion(command)))))
        return;
    // The device may have changed while the user was asked.
    if (!Check(command).Allowed)
        return;
    // Fetched after the confirmation, so no pointer into the device is held while the user is
    // being asked.
    TKembaGenerator* generator = Device().Generator;
    if (!generator)
        return;
    // Bound by reference: the generator keeps ownership of the toggle, which may be empty and is
    // tested before use.
    const std::unique_ptr<TKembaToggleStateElement>& toggle = command == TKembaCommand::StartManualRun ? generator->StartToggle
                                                             : command == TKembaCommand::CancelManualRun
                                                                 ? generator->StopToggle
                                                                 : generator->ClearFuelHistoryToggle;
    if (toggle)
        toggle->Execute();
    // Refreshes the values and the buttons' hints at once, even when there was no toggle to
    // execute.
    UpdateDisplay();
}

void TKembaGeneratorForm::UpdateDisplay()
{
    TKemba& kemba = Device();
    // Null also when the interface lacks the generator although a generator object exists, so both
    // cases lead to the not-available texts below.
    const TKembaGenerator* generator = kemba.HasGenerator() ? kemba.Generator : nullptr;
    // The labels that need a generator. One added to the branch that shows the generator's objects
    // belongs here too, or it would keep its old text on an interface without one.
    QLabel* const fuelAndRun[] = {FuelLevelValue,       BackupTimeValue,       TankEmptyEstimateValue,
                                  FuelTankVolumeValue,  LastRefuelDateValue,   LastRefuelVolumeValue,
                                  RunTimeValue,         RunTimeRemainingValue};
    if (kemba.Registered) {
        const TMibObject* state = GeneratorStateOf(kemba);
        // The state's text is set after the display state, so the device's own wording is what
        // stays in the label.
        DisplayState(EngineRunStatusValue,
                     KembaGeneratorDisplayState(state && state->GetValueIsSet() ? state->GetIntegerValue() : -1));
        SetStaticText(EngineRunStatusValue, RyndoValueText(state));
        ShowValue(BatteryCapacityValue, kemba.Batteries ? kemba.Batteries->BatteryCapacity : nullptr);
        ShowValue(AhDischargedValue, kemba.Batteries ? kemba.Batteries->AhDischarged : nullptr);
        if (generator) {
            ShowValue(FuelLevelValue, generator->FuelLevel);
            ShowValue(TankEmptyEstimateValue, generator->TankEmptyTime);
            ShowValue(FuelTankVolumeValue, generator->FuelTankVolume);
            ShowValue(LastRefuelVolumeValue, generator->RefuelVolume);
            ShowValue(RunTimeValue, generator->ManualRunTime);
            SetStaticText(BackupTimeValue, KembaDurationText(generator->BackupTime));
            SetStaticText(RunTimeRemainingValue, KembaDurationText(generator->RunTimeRemaining));
            SetStaticText(LastRefuelDateValue, KembaRefuelDateText(generator->RefuelDate));
        } else {
            for (QLabel* value : fuelAndRun)
                SetStaticText(value, NotAvailableText());
        }
    } else {
        FPanel.Values.ShowUnknown(*this);
    }
    // Done on each path, so the buttons and their hints follow the device when it is unregistered
    // or has no generator as well.
    ShowCommandCheck(ClearFuelConsumptionButton, Check(TKembaCommand::ClearFuelHistory));
    ShowCommandCheck(StartManualRunButton, Check(TKembaCommand::StartManualRun));
    ShowCommandCheck(CancelManualRunButton, Check(TKembaCommand::CancelManualRun));
}

}  // namespace ovd
