/*
 * Shows and edits the manual equalise process of one device and starts or stops it. The
 * constructor ties the setting rows to functions that look up their objects in the device, while
 * the plain values are filled by UpdateDisplay. Each refresh also asks CanStart and CanStop for
 * the state of the buttons, and the click handlers ask them again before a command is sent.
 */
#include "devices/fyrna/pages/FyrnaManualEqualiseFrm.h"

#include "app/controls/OurComboBox.h"
#include "core/Translations.h"
#include "devices/fyrna/FyrnaControlFunctions.h"
#include "devices/fyrna/FyrnaRps.h"
#include "i18n/forms/HelpContext.h"

#include <QLineEdit>
#include <QLabel>
#include <QPushButton>

namespace ovd {
namespace {

// Null for a device without the process, so the rows' functions need no test of their own.
TMibObject* ManualEqualiseObject(TFyrna& fyrna, int row)
{
    return fyrna.ManualEqualise ? fyrna.ManualEqualise->Object(row) : nullptr;
}

}  // namespace

TFyrnaManualEqualiseForm::TFyrnaManualEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaProcessForm(owner, node, parentControl, "MEPanel")
{
    AddStatus();
    MECombo = AddCombo("Manual Equalise", "MECombo",
                       [](TFyrna& f) { return ManualEqualiseObject(f, TFyrnaControlFunction::cfEnable); });
    VoltageValue = AddEdit("Charging Voltage (V)", "VoltageValue",
                           [](TFyrna& f) { return ManualEqualiseObject(f, TFyrnaManualEqualise::meVoltage); });
    DurationValue = AddEdit("Duration (mins)", "DurationValue",
                            [](TFyrna& f) { return ManualEqualiseObject(f, TFyrnaManualEqualise::meDuration); });
    FloatVoltageValue = AddValue("Float Voltage (V)", "FloatVoltageValue");
    OffSetVoltageValue = AddValue("Offset Voltage (V)", "OffSetVoltageValue");
    ElapsedTimeValue = AddValue("Elapsed time (mins)", "ElapsedTimeValue");
    StartButton = AddButton("&Start", "StartButton", [this] { StartButtonClick(); });
    StopButton = AddButton("S&top", "StopButton", [this] { StopButtonClick(); });
}

void TFyrnaManualEqualiseForm::SetHelpContexts()
{
    SetHelpContext(this, 1210);
    SetHelpContext(ContentPanel, 1210);
    SetHelpContext(StatusText, 1211);
    SetHelpContext(StartButton, 1212);
    SetHelpContext(StopButton, 1213);
    SetHelpContext(ElapsedTimeValue, 1214);
    SetHelpContext(DurationValue, 1215);
    SetHelpContext(VoltageValue, 1216);
    SetHelpContext(FloatVoltageValue, 1217);
    SetHelpContext(MECombo, 1180);
    SetHelpContext(ControlFunctionsButton, 1142);
}

// A missing process counts as control not allowed. Unsaved edits are passed to the rule as well,
// so the answer can change without any news from the device.
TFyrnaCommandCheck TFyrnaManualEqualiseForm::CanStart() const
{
    const TFyrna& fyrna = GetFyrna();
    const bool allowed = fyrna.ManualEqualise && fyrna.ManualEqualise->IsControlAllowed();
    return ManualEqualiseCanStart(fyrna.IsOnline(), fyrna.GetManualEqualiseState(), allowed, ConfigurationEdited());
}

// Unlike CanStart, this does not look at IsControlAllowed: stopping depends on the connection, the
// state and the edits.
TFyrnaCommandCheck TFyrnaManualEqualiseForm::CanStop() const
{
    const TFyrna& fyrna = GetFyrna();
    return ManualEqualiseCanStop(fyrna.IsOnline(), fyrna.GetManualEqualiseState(), ConfigurationEdited());
}

void TFyrnaManualEqualiseForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    if (fyrna.Registered && fyrna.ManualEqualise) {
        ShowStatus(fyrna.GetManualEqualiseState());
        ShowSettings();
        ShowValue(FloatVoltageValue, FloatVoltage());
        const TFyrnaManualEqualise& process = *fyrna.ManualEqualise;
        const QString elapsed = ElapsedOf(&process);
        // An empty elapsed time is shown as "0". The active flag and the process's own voltage go
        // along, as the same call fills the offset value.
        ShowElapsedAndOffset(ElapsedTimeValue, OffSetVoltageValue, process.IsActive(),
                             elapsed.isEmpty() ? QStringLiteral("0") : elapsed,
                             process.Object(TFyrnaManualEqualise::meVoltage));
    } else {
        ShowStatus(0);
        ShowUnknownSettings();
        ShowUnknownValues();
    }
    // Outside the branches, so that the buttons are also brought up to date when the device is
    // unregistered or has no process.
    ShowCheck(StartButton, CanStart());
    ShowCheck(StopButton, CanStop());
    EnableEdits();
}

// The edit control is left before CanStart looks at whether the configuration is edited. The check
// follows the confirmation because the state may change while the question is open; a refused
// confirmation skips it.
void TFyrnaManualEqualiseForm::StartButtonClick()
{
    LeaveEditControl();
    if (ConfirmControlAction(TranslateText(QStringLiteral("Start manual equalise"))) && CanStart().Allowed)
        GetFyrna().ManualEqualise->Start();
}

// Keeps the same order as StartButtonClick, with CanStop as the final check.
void TFyrnaManualEqualiseForm::StopButtonClick()
{
    LeaveEditControl();
    if (ConfirmControlAction(TranslateText(QStringLiteral("Stop manual equalise"))) && CanStop().Allowed)
        GetFyrna().ManualEqualise->Stop();
}

}  // namespace ovd
