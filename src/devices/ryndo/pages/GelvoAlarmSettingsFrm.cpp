/*
 * Builds a settings page for four voltage thresholds, with no process status of its own. Each edit
 * gets a function that finds its threshold in the device, so the page holds no pointer to the
 * alarm element. UpdateDisplay then fills the edits or marks them unknown, depending on whether
 * the device is registered.
 */
#include "devices/ryndo/pages/GelvoAlarmSettingsFrm.h"

#include "devices/ryndo/gelvo/GelvoAlarmElement.h"
#include "i18n/forms/HelpContext.h"

#include <QPushButton>

namespace ovd {
namespace {

constexpr int kGelvoAlarmSettingsHelp = 8100;

using TAlarmThresholdOf = TMibObject* TGelvoAlarmElement::*;

// The threshold of the device's alarm element; none before the element is built.
auto AlarmThreshold(TAlarmThresholdOf field)
{
    // Captures which field to read, not the object itself. The element is looked up at each call,
    // so one that is built or replaced later is found.
    return [field](TGelvo& d) { return d.AlarmElement ? d.AlarmElement->*field : nullptr; };
}

}  // namespace

TGelvoAlarmConfigurationForm::TGelvoAlarmConfigurationForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TRyndoProcessFormOf(owner, node, parentControl, "AlarmPanel")
{
    LowFloatThresholdValue = AddEdit("Low Float Alarm (V)", "LowFloatThresholdValue",
                                     AlarmThreshold(&TGelvoAlarmElement::LowFloatThreshold));
    LowLoadThresholdValue = AddEdit("Low Load Alarm (V)", "LowLoadThresholdValue",
                                    AlarmThreshold(&TGelvoAlarmElement::LowLoadThreshold));
    HighFloatThresholdValue = AddEdit("High Float Alarm (V)", "HighFloatThresholdValue",
                                      AlarmThreshold(&TGelvoAlarmElement::HighFloatThreshold));
    HighLoadThresholdValue = AddEdit("High Load Alarm (V)", "HighLoadThresholdValue",
                                     AlarmThreshold(&TGelvoAlarmElement::HighLoadThreshold));
    // No process here: no status row.
    StatusText()->hide();
    // The page hangs below the schematic, not below the control summary.
    FPanel.ControlFunctionsButton->setText(QStringLiteral("System Schematic"));
    FPanel.ControlFunctionsButton->setObjectName(QStringLiteral("GoToSystemSummary"));
}

void TGelvoAlarmConfigurationForm::SetHelpContexts()
{
    // The form and its content panel get the same topic.
    SetHelpContext(this, kGelvoAlarmSettingsHelp);
    SetHelpContext(ContentPanel(), kGelvoAlarmSettingsHelp);
}

void TGelvoAlarmConfigurationForm::UpdateDisplay()
{
    if (Device().Registered)
        FPanel.ShowSettings();
    else
        FPanel.Edits.ShowUnknown();
    // Runs after both branches, so the user's right governs the edits whether their values are
    // known or not.
    FPanel.Edits.EnableByRight();
}

}  // namespace ovd
