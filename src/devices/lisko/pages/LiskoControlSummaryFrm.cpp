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

// A process button: its name, caption, the page it leads to, its panel and help, its state.
struct TLiskoProcess {
    const char* Name;
    const char* Caption;
    const char* Target;
    const char* PanelName;
    int Help;
    std::uint8_t (*State)(const TLisko&);
};

const TLiskoProcess kProcesses[] = {
    {"EButton", "Equalise", "Equalise", "EBtnPanel", 3423,
     [](const TLisko& lisko) { return lisko.GetEqualiseState(); }},
    {"CBButton", "Alarm Callback", "Active Alarm Callback", "CBBtnPanel", 3437,
     [](const TLisko& lisko) { return CallbackStateOf(lisko); }},
    {"TCButton", "Temp Comp", "Temperature Compensation", "TCBtnPanel", 3424,
     [](const TLisko& lisko) { return lisko.GetTempCompState(); }},
    {"BTButton", "Battery Test", "Battery Test", "BTBtnPanel", 3438,
     [](const TLisko& lisko) { return BatteryTestStateOf(lisko); }},
    {"LVDButton", "LVD", "LVD", "LVDBtnPanel", 3439, [](const TLisko& lisko) { return lisko.GetLvdState(); }},
};

}  // namespace

TLiskoAdjustmentTexts LiskoAdjustmentTexts(double tempCompMillivolts, double equaliseVolts)
{
    const double tempComp = tempCompMillivolts / kMillivoltsPerVolt;
    return {FormatFloatOrNA(2, tempComp), FormatFloatOrNA(2, equaliseVolts), FormatFloatOrNA(2, tempComp + equaliseVolts)};
}

TLiskoControlSummaryForm::TLiskoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TLiskoForm(owner, node, parentControl), LiskoScrollPanel(NewContentPanel(*this, "LiskoScrollPanel"))
{
    auto* content = new QHBoxLayout(LiskoScrollPanel);
    auto* valuesBox = new QGroupBox(LiskoScrollPanel);
    valuesBox->setObjectName(QStringLiteral("ValuesPanel"));
    content->addWidget(valuesBox, 0, Qt::AlignTop);
    FRows = std::make_unique<TCaptionedRows>(valuesBox, new QGridLayout(valuesBox), Qt::AlignRight | Qt::AlignVCenter);
    const auto value = [this](const char* caption, const char* name) {
        return FValues.AddRow(*FRows, caption, name, kSummaryValueWidth);
    };
    BatteryTempValue = value("Battery Temperature (dC)", "BatteryTempValue");
    TempCompAdjustmentValue = value("Temp Comp Adjustment (V)", "TempCompAdjustmentValue");
    EqualiseAdjustmentValue = value("Equalise Adjustment (V)", "EqualiseAdjustmentValue");
    // The controller applies no offset of its own beside the two adjustments: known always.
    OffsetAValue = NewValueText(valuesBox, "OffsetAValue", QStringLiteral("0.0"), kSummaryValueWidth);
    FRows->AddRow("Offset A (V)", OffsetAValue);
    OffsetBValue = value("Offset B (V)", "OffsetBValue");

    auto* buttonColumn = new QVBoxLayout;
    content->addLayout(buttonColumn);
    for (const TLiskoProcess& process : kProcesses) {
        auto* panel = new QFrame(LiskoScrollPanel);
        panel->setObjectName(QString::fromLatin1(process.PanelName));
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        TOurSpeedButton* button = NewProcessButton(*this, panel, process.Name, process.Caption, process.Target,
                                                   {180, 30}, "TLiskoControlSummaryForm.ProcessButtonClick");
        layout->addWidget(button);
        buttonColumn->addWidget(panel);
        FLamps.push_back({button, std::make_unique<TLedSpeedButtonState>(*button, LedImageList),
                          [this, state = process.State] { return state(*Device); }});
    }
    EButton = FLamps[0].Button;
    CBButton = FLamps[1].Button;
    TCButton = FLamps[2].Button;
    BTButton = FLamps[3].Button;
    LVDButton = FLamps[4].Button;
    GoToSystemSummary = NewGoToParentButton(*this, LiskoScrollPanel, "System Schematic", "GoToSystemSummary",
                                            "TLiskoControlSummaryForm.GoToSystemSummaryClick");
    buttonColumn->addSpacing(12);
    buttonColumn->addWidget(GoToSystemSummary);
    buttonColumn->addStretch(1);
    content->addStretch(1);
}

TLiskoControlSummaryForm::~TLiskoControlSummaryForm() = default;

void TLiskoControlSummaryForm::Initialise()
{
    TLiskoForm::Initialise();
    FixDegreeSigns();
}

void TLiskoControlSummaryForm::FixDegreeSigns()
{
    if (QLabel* caption = FRows->FindCaption(BatteryTempValue))
        caption->setText(WithTemperatureUnit(FixDegreeSign(caption->text())));
}

std::uint8_t TLiskoControlSummaryForm::LedState(int button) const
{
    return FLamps.at(static_cast<size_t>(button)).Led->State();
}

void TLiskoControlSummaryForm::SetHelpContexts()
{
    const std::pair<QWidget*, int> contexts[] = {
        {LiskoScrollPanel, 3420},         {OffsetAValue, 3425},           {OffsetBValue, 3432},
        {BatteryTempValue, 3434},         {EqualiseAdjustmentValue, 3219}, {TempCompAdjustmentValue, 3207},
        {GoToSystemSummary, 3131},
    };
    for (const auto& [widget, context] : contexts)
        SetHelpContext(widget, context);
    for (const TLiskoProcess& process : kProcesses)
        SetHelpContext(LiskoScrollPanel->findChild<QWidget*>(QString::fromLatin1(process.PanelName)), process.Help);
}

void TLiskoControlSummaryForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TLiskoControlSummaryForm::UpdateDisplay()
{
    if (!Device->Registered) {
        FValues.ShowUnknown(*this);
        for (TLamp& lamp : FLamps)
            lamp.Led->SetState(0);
        return;
    }
    const TLiskoAnalogueChannel* temperature =
        Device->AnalogueChannels ? &Device->AnalogueChannels->GetChannel(TLiskoAnalogueChannels::acBatteryTemperature)
                                 : nullptr;
    if (temperature && temperature->ValueObject)
        ShowCelsiusTemperature(BatteryTempValue, temperature->ValueObject.get());
    else
        SetStaticText(BatteryTempValue, TranslateText(QStringLiteral("N/A")));
    const TLiskoAdjustmentTexts adjustments =
        LiskoAdjustmentTexts(Device->GetTempCompAdjustment(), Device->GetEqualiseAdjustment());
    SetStaticText(TempCompAdjustmentValue, adjustments.TempComp);
    SetStaticText(EqualiseAdjustmentValue, adjustments.Equalise);
    SetStaticText(OffsetBValue, adjustments.Offset);
    for (TLamp& lamp : FLamps)
        lamp.Led->SetState(lamp.State());
}

}  // namespace ovd
