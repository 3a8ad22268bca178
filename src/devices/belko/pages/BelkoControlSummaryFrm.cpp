#include "devices/belko/pages/BelkoControlSummaryFrm.h"

#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurSpeedButton.h"
#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/SchematicValues.h"
#include "core/TemperatureScale.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoRps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

struct TBelkoProcessButton {
    const char* Name;
    const char* Caption;
    // The caption of the page node it leads to.
    const char* Target;
    const char* PanelName;
    int Help;
    std::uint8_t (IBelkoControlStates::*State)() const;
};

const TBelkoProcessButton kProcessButtons[] = {
    {"MEButton", "Manual Equalise", "Manual Equalise", "MEBtnPanel", 2423, &IBelkoControlStates::GetManualEqualiseState},
    {"PEButton", "Periodic Equalise", "Periodic Equalise", "PEBtnPanel", 2437,
     &IBelkoControlStates::GetPeriodicEqualiseState},
    {"BTButton", "Battery Test", "Battery Test", "BTBtnPanel", 2438, &IBelkoControlStates::GetBatteryTestState},
    {"FCButton", "Fast Charge", "Fast Charge", "FCBtnPanel", 2431, &IBelkoControlStates::GetFastChargeState},
    {"TCButton", "Temp Comp", "Temperature Compensation", "TCBtnPanel", 2424, &IBelkoControlStates::GetTempCompState},
    {"BCLButton", "Battery Current Limit", "Battery Current Limit", "BCLBtnPanel", 2429,
     &IBelkoControlStates::GetBatteryCurrentLimitState},
    {"AVCButton", "Active Voltage Control", "Active Voltage Control", "AVCBtnPanel", 2426,
     &IBelkoControlStates::GetActiveVoltageControlState},
};

constexpr int kValueWidth = 80;
constexpr const char* kBatteryTempCaption = "Battery Temp (dC)";

template <class TElement, class TOwner>
TMibObject* MemberOf(const std::unique_ptr<TElement>& element, TMibObject* TOwner::*member)
{
    return element ? element.get()->*member : nullptr;
}

TEditableMibObject* FloatVoltageOf(const TBelko& belko)
{
    return dynamic_cast<TEditableMibObject*>(belko.Voltages ? belko.Voltages->FloatVoltage : nullptr);
}

}  // namespace

TBelkoControlSummaryForm::TBelkoControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TBelkoForm(owner, node, parentControl)
{
    BelkoCSPanel = NewContentPanel(*this, "BelkoCSPanel");
    auto* content = new QHBoxLayout(BelkoCSPanel);
    auto* valuesBox = new QGroupBox(BelkoCSPanel);
    auto* grid = new QGridLayout(valuesBox);
    content->addWidget(valuesBox, 0, Qt::AlignTop);
    FRows = std::make_unique<TCaptionedRows>(valuesBox, grid, Qt::AlignRight | Qt::AlignVCenter);
    FloatVoltageValue = new QLineEdit(valuesBox);
    FloatVoltageValue->setObjectName(QStringLiteral("FloatVoltageValue"));
    FloatVoltageValue->setFixedWidth(kValueWidth);
    FRows->AddRow("Float Voltage (V)", FloatVoltageValue);
    const auto value = [&](const char* caption, const char* name) {
        return FValues.AddRow(*FRows, caption, name, kValueWidth);
    };
    MaxVoltageValue = value("Max Voltage (V)", "MaxVoltageValue");
    MinVoltageValue = value("Min Voltage (V)", "MinVoltageValue");
    BatteryTempValue = value(kBatteryTempCaption, "BatteryTempValue");
    BatteryCurrentValue = value("Battery Current (A)", "BatteryCurrentValue");
    BusVoltageValue = value("Bus Voltage (V)", "BusVoltageValue");
    ControlVoltageValue = value("Control Voltage (V)", "ControlVoltageValue");
    TargetVoltageValue = value("Target Voltage (V)", "TargetVoltageValue");
    OperatingVoltageValue = value("Operating Voltage (V)", "OperatingVoltageValue");

    auto* buttons = new QVBoxLayout;
    content->addLayout(buttons);
    for (const TBelkoProcessButton& def : kProcessButtons) {
        auto* panel = new QFrame(BelkoCSPanel);
        panel->setObjectName(QString::fromLatin1(def.PanelName));
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* button = new TOurSpeedButton(panel);
        button->setObjectName(QString::fromLatin1(def.Name));
        button->setText(QString::fromLatin1(def.Caption));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setMinimumSize(180, 30);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(button);
        buttons->addWidget(panel);
        ProcessButtons.push_back(button);
        const char* target = def.Target;
        connect(button, &QToolButton::clicked, this, [this, target] {
            RunGuarded("TBelkoControlSummaryForm.ProcessButtonClick", [&] {
                GoToNodeBelow(*this, Node(), {QString::fromLatin1(target)});
            });
        });
        FLeds.push_back(std::make_unique<TLedSpeedButtonState>(*button, LedImageList));
    }
    GoToSystemSummary = NewGoToParentButton(*this, BelkoCSPanel, "System Schematic", "GoToSystemSummary",
                                            "TBelkoControlSummaryForm.GoToSystemSummaryClick");
    buttons->addSpacing(12);
    buttons->addWidget(GoToSystemSummary);
    buttons->addStretch(1);
    content->addStretch(1);
    WireEditControl(FloatVoltageValue);
}

TBelkoControlSummaryForm::~TBelkoControlSummaryForm() = default;

void TBelkoControlSummaryForm::Initialise()
{
    TBelkoForm::Initialise();
    FixDegreeSigns();
}

void TBelkoControlSummaryForm::FixDegreeSigns()
{
    if (QLabel* caption = FRows->FindCaption(BatteryTempValue))
        caption->setText(WithTemperatureUnit(FixDegreeSign(caption->text())));
}

void TBelkoControlSummaryForm::SetHelpContexts()
{
    SetHelpContext(this, 2420);
    SetHelpContext(BelkoCSPanel, 2420);
    SetHelpContext(FloatVoltageValue, 2425);
    SetHelpContext(MaxVoltageValue, 2435);
    SetHelpContext(MinVoltageValue, 2436);
    SetHelpContext(BatteryTempValue, 2434);
    SetHelpContext(BatteryCurrentValue, 2428);
    SetHelpContext(BusVoltageValue, 2159);
    SetHelpContext(ControlVoltageValue, 2432);
    SetHelpContext(TargetVoltageValue, 2430);
    SetHelpContext(OperatingVoltageValue, 2427);
    for (const TBelkoProcessButton& def : kProcessButtons)
        if (auto* panel = BelkoCSPanel->findChild<QWidget*>(QString::fromLatin1(def.PanelName)))
            SetHelpContext(panel, def.Help);
    SetHelpContext(GoToSystemSummary, 2131);
}

void TBelkoControlSummaryForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TBelkoControlSummaryForm::UpdateDisplay()
{
    const TBelko& belko = *Device;
    if (belko.Registered) {
        if (TEditableMibObject* floatVoltage = FloatVoltageOf(belko))
            ShowMibObjectInEdit(FloatVoltageValue, *floatVoltage);
        SetStaticText(MaxVoltageValue, ValueTextOf(MemberOf(belko.Voltages, &TMiniVoltages::MaxSystemVoltage)));
        SetStaticText(MinVoltageValue, ValueTextOf(MemberOf(belko.Voltages, &TMiniVoltages::MinSystemVoltage)));
        SetStaticText(BatteryTempValue, ValueTextOf(MemberOf(belko.Batteries, &TBelkoBatteries::BatteryTemperature)));
        SetStaticText(BatteryCurrentValue, ValueTextOf(MemberOf(belko.Batteries, &TBelkoBatteries::BatteryCurrent)));
        SetStaticText(BusVoltageValue, ValueTextOf(MemberOf(belko.Voltages, &TMiniVoltages::BusVoltage)));
        SetStaticText(ControlVoltageValue, ValueTextOf(MemberOf(belko.Voltages, &TMiniVoltages::ControlVoltage)));
        SetStaticText(TargetVoltageValue, ValueTextOf(MemberOf(belko.Voltages, &TMiniVoltages::TargetVoltage)));
        SetStaticText(OperatingVoltageValue, ValueTextOf(MemberOf(belko.Voltages, &TMiniVoltages::OperatingVoltage)));
        const IBelkoControlStates& states = belko;
        for (size_t i = 0; i < std::size(kProcessButtons); ++i)
            FLeds[i]->SetState((states.*kProcessButtons[i].State)());
    } else {
        FValues.ShowUnknown(*this);
        if (CanUpdateControl(FloatVoltageValue))
            FloatVoltageValue->setText(TUnknownValueTexts::Unknown());
        for (const auto& led : FLeds)
            led->SetState(0);
    }
    FloatVoltageValue->setEnabled(CanEdit());
}

void TBelkoControlSummaryForm::BeginEdit()
{
    if (EditControl() != FloatVoltageValue)
        return;
    if (TEditableMibObject* floatVoltage = FloatVoltageOf(*Device))
        EditMibObject(*floatVoltage);
}

void TBelkoControlSummaryForm::StoreEdit()
{
    if (EditControl() == FloatVoltageValue)
        StoreEditText(FloatVoltageValue->text());
    TBelkoForm::StoreEdit();
}

}  // namespace ovd
