/*
 * Shows the adjustments a Lisko applies and a lamp button for each control process. FPanel builds
 * the page inside the constructor's initialiser list, taking the button descriptions from
 * LiskoProcessButtons and the value rows from AddRows. UpdateDisplay then fills the value labels
 * from Device and has the panel show its lamps, which read their states through the functions
 * given with the buttons. The order in which members are declared matters, because the rows are
 * filled before the constructor's body runs.
 */
#include "devices/lisko/pages/LiskoControlSummaryFrm.h"

#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurSpeedButton.h"
#include "app/pages/ContentPanel.h"
#include "app/pages/ControlSummaryPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/SchematicValues.h"
#include "app/pages/ValueText.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/lisko/LiskoAnalogueChannels.h"
#include "devices/lisko/LiskoRps.h"
#include "i18n/forms/HelpContext.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

constexpr int kSummaryValueWidth = 80;
constexpr int kMillivoltsPerVolt = 1000;

// The states of the callback and the battery test, whose elements the device may not have yet:
// their lamps stay unknown without them.
template <class TDevice>
std::uint8_t CallbackStateOf(const TDevice& lisko)
{
    if constexpr (requires { lisko.GetCallbackState(); })
        return lisko.GetCallbackState();
    return 0;
}

template <class TDevice>
std::uint8_t BatteryTestStateOf(const TDevice& lisko)
{
    if constexpr (requires { lisko.GetBatteryTestState(); })
        return lisko.GetBatteryTestState();
    return 0;
}

// The order of the entries is the index used elsewhere: the constructor takes ProcessButtons[0] to
// [4] in this order, and LedState counts the same way.
std::vector<TControlSummaryPanel::TProcessButton> LiskoProcessButtons(const TLiskoForm& form)
{
    // The states of every LED, read from the device the page shows now.
    const auto state = [&form](std::uint8_t (*of)(const TLisko&)) {
        // Keeps a reference to the form and follows Device at each call, so a lamp never holds on
        // to an earlier device. The functions must therefore not outlive the form.
        return [&form, of] { return int{of(*form.Device)}; };
    };
    return {
        {"EButton", "Equalise", "Equalise", "EBtnPanel", 3423,
         state([](const TLisko& lisko) { return lisko.GetEqualiseState(); })},
        {"CBButton", "Alarm Callback", "Active Alarm Callback", "CBBtnPanel", 3437,
         state([](const TLisko& lisko) { return CallbackStateOf(lisko); })},
        {"TCButton", "Temp Comp", "Temperature Compensation", "TCBtnPanel", 3424,
         state([](const TLisko& lisko) { return lisko.GetTempCompState(); })},
        {"BTButton", "Battery Test", "Battery Test", "BTBtnPanel", 3438,
         state([](const TLisko& lisko) { return BatteryTestStateOf(lisko); })},
        {"LVDButton", "LVD", "LVD", "LVDBtnPanel", 3439,
         state([](const TLisko& lisko) { return lisko.GetLvdState(); })},
    };
}

}  // namespace

TLiskoAdjustmentTexts LiskoAdjustmentTexts(double tempCompMillivolts, double equaliseVolts)
{
    // The sum below uses the unrounded volts, not the two texts. For 250 mV and 1.5 V the texts
    // are 0.25, 1.50 and 1.75; for 4 mV and 0.004 V they are 0.00, 0.00 and 0.01.
    const double tempComp = tempCompMillivolts / kMillivoltsPerVolt;
    return {FormatFloatOrNA(2, tempComp), FormatFloatOrNA(2, equaliseVolts), FormatFloatOrNA(2, tempComp + equaliseVolts)};
}

// AddRows runs while FPanel is being made, so FValues and the label pointers must be declared
// before it; otherwise their own initialisers would reset them to null afterwards. The button
// pointers come from the finished panel and must be declared after it.
TLiskoControlSummaryForm::TLiskoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TSizedPageOf(owner, node, parentControl),
      FPanel(*this,
             {.PanelName = "LiskoScrollPanel", .ValuesName = "ValuesPanel",
              .ButtonClick = "TLiskoControlSummaryForm.ProcessButtonClick",
              .GoToClick = "TLiskoControlSummaryForm.GoToSystemSummaryClick"},
             LiskoProcessButtons(*this), [this](TCaptionedRows& rows) { AddRows(rows); }),
      LiskoScrollPanel(FPanel.Panel),
      EButton(FPanel.ProcessButtons[0]),
      CBButton(FPanel.ProcessButtons[1]),
      TCButton(FPanel.ProcessButtons[2]),
      BTButton(FPanel.ProcessButtons[3]),
      LVDButton(FPanel.ProcessButtons[4]),
      GoToSystemSummary(FPanel.GoToSystemSummary)
{
}

// Works through the rows it is given and not through FPanel, which is still under construction
// here.
void TLiskoControlSummaryForm::AddRows(TCaptionedRows& rows)
{
    const auto value = [&](const char* caption, const char* name) {
        return FValues.AddRow(rows, caption, name, kSummaryValueWidth);
    };
    BatteryTempValue = value("Battery Temperature (dC)", "BatteryTempValue");
    TempCompAdjustmentValue = value("Temp Comp Adjustment (V)", "TempCompAdjustmentValue");
    EqualiseAdjustmentValue = value("Equalise Adjustment (V)", "EqualiseAdjustmentValue");
    // The controller applies no offset of its own beside the two adjustments: known always.
    OffsetAValue = NewValueText(rows.Panel(), "OffsetAValue", QStringLiteral("0.0"), kSummaryValueWidth);
    rows.AddRow("Offset A (V)", OffsetAValue);
    OffsetBValue = value("Offset B (V)", "OffsetBValue");
}

TLiskoControlSummaryForm::~TLiskoControlSummaryForm() = default;

void TLiskoControlSummaryForm::FixDegreeSigns()
{
    // The caption is found by the value label beside it; without one nothing changes. The degree
    // sign is put right before the unit is applied to the text.
    if (QLabel* caption = FPanel.Rows().FindCaption(BatteryTempValue))
        caption->setText(WithTemperatureUnit(FixDegreeSign(caption->text())));
}

// The index is the position in LiskoProcessButtons, from 0 for "Equalise" to 4 for "LVD".
std::uint8_t TLiskoControlSummaryForm::LedState(int button) const
{
    return FPanel.Led(button).State();
}

void TLiskoControlSummaryForm::SetHelpContexts()
{
    const std::pair<QWidget*, int> contexts[] = {
        {LiskoScrollPanel, 3420},         {OffsetAValue, 3425},           {OffsetBValue, 3432},
        {BatteryTempValue, 3434},         {EqualiseAdjustmentValue, 3219}, {TempCompAdjustmentValue, 3207},
    };
    for (const auto& [widget, context] : contexts)
        SetHelpContext(widget, context);
    FPanel.SetButtonHelp(3131);
}

void TLiskoControlSummaryForm::UpdateDisplay()
{
    // Returns early, so no channel or adjustment is read from a device that is not registered.
    if (!Device->Registered) {
        FValues.ShowUnknown(*this);
        FPanel.ShowStates(false);
        return;
    }
    const TLiskoAnalogueChannel* temperature =
        Device->AnalogueChannels ? &Device->AnalogueChannels->GetChannel(TLiskoAnalogueChannels::acBatteryTemperature)
                                 : nullptr;
    // Either the channels or the channel's value object may be absent; both cases show "N/A" while
    // the other values are still filled in.
    if (temperature && temperature->ValueObject)
        ShowCelsiusTemperature(BatteryTempValue, temperature->ValueObject.get());
    else
        SetStaticText(BatteryTempValue, TranslateText(QStringLiteral("N/A")));
    const TLiskoAdjustmentTexts adjustments =
        LiskoAdjustmentTexts(Device->GetTempCompAdjustment(), Device->GetEqualiseAdjustment());
    SetStaticText(TempCompAdjustmentValue, adjustments.TempComp);
    SetStaticText(EqualiseAdjustmentValue, adjustments.Equalise);
    // Offset B is the sum of the two adjustments above.
    SetStaticText(OffsetBValue, adjustments.Offset);
    FPanel.ShowStates(true);
}

}  // namespace ovd
