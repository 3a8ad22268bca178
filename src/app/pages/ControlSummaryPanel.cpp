#include "app/pages/ControlSummaryPanel.h"

#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurSpeedButton.h"
#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/RPSFrm.h"
#include "app/pages/SchematicValues.h"
#include "core/TemperatureScale.h"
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

constexpr int kValueWidth = 80;

}  // namespace

TOurSpeedButton* NewProcessButton(TRPSForm& form, QWidget* parent, const char* name, const char* caption,
                                  const char* target, const TProcessButtonLook& look, const char* click)
{
    auto* button = new TOurSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(caption));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (look.WordWrap)
        button->SetWordWrap(true);
    button->setMinimumSize(look.MinimumWidth, look.MinimumHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QObject::connect(button, &QToolButton::clicked, &form, [&form, target, click] {
        RunGuarded(click, [&] { GoToNodeBelow(form, form.Node(), {QString::fromLatin1(target)}); });
    });
    return button;
}

TControlSummaryPanel::TControlSummaryPanel(TRPSForm& form, const char* panelName, std::vector<TProcessButton> buttons,
                                           std::function<TObjects()> objects)
    : Panel(NewContentPanel(form, panelName)), FForm(form), FButtons(std::move(buttons)), FObjects(std::move(objects))
{
    auto* content = new QHBoxLayout(Panel);
    auto* valuesBox = new QGroupBox(Panel);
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
    BatteryTempValue = value("Battery Temp (dC)", "BatteryTempValue");
    BatteryCurrentValue = value("Battery Current (A)", "BatteryCurrentValue");
    BusVoltageValue = value("Bus Voltage (V)", "BusVoltageValue");
    ControlVoltageValue = value("Control Voltage (V)", "ControlVoltageValue");
    TargetVoltageValue = value("Target Voltage (V)", "TargetVoltageValue");
    OperatingVoltageValue = value("Operating Voltage (V)", "OperatingVoltageValue");

    auto* buttonColumn = new QVBoxLayout;
    content->addLayout(buttonColumn);
    for (const TProcessButton& def : FButtons) {
        auto* panel = new QFrame(Panel);
        panel->setObjectName(QString::fromLatin1(def.PanelName));
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* button = NewProcessButton(form, panel, def.Name, def.Caption, def.Target, {180, 30},
                                        "TControlSummaryForm.ProcessButtonClick");
        layout->addWidget(button);
        buttonColumn->addWidget(panel);
        ProcessButtons.push_back(button);
        FLeds.push_back(std::make_unique<TLedSpeedButtonState>(*button, form.LedImageList));
    }
    GoToSystemSummary = NewGoToParentButton(form, Panel, "System Schematic", "GoToSystemSummary",
                                            "TControlSummaryForm.GoToSystemSummaryClick");
    buttonColumn->addSpacing(12);
    buttonColumn->addWidget(GoToSystemSummary);
    buttonColumn->addStretch(1);
    content->addStretch(1);
    form.WireEditControl(FloatVoltageValue);
}

TControlSummaryPanel::~TControlSummaryPanel() = default;

void TControlSummaryPanel::FixDegreeSigns()
{
    if (QLabel* caption = FRows->FindCaption(BatteryTempValue))
        caption->setText(WithTemperatureUnit(TRPSForm::FixDegreeSign(caption->text())));
}

void TControlSummaryPanel::SetHelpContexts()
{
    SetHelpContext(&FForm, 2420);
    SetHelpContext(Panel, 2420);
    SetHelpContext(FloatVoltageValue, 2425);
    SetHelpContext(MaxVoltageValue, 2435);
    SetHelpContext(MinVoltageValue, 2436);
    SetHelpContext(BatteryTempValue, 2434);
    SetHelpContext(BatteryCurrentValue, 2428);
    SetHelpContext(BusVoltageValue, 2159);
    SetHelpContext(ControlVoltageValue, 2432);
    SetHelpContext(TargetVoltageValue, 2430);
    SetHelpContext(OperatingVoltageValue, 2427);
    for (const TProcessButton& def : FButtons)
        if (auto* panel = Panel->findChild<QWidget*>(QString::fromLatin1(def.PanelName)))
            SetHelpContext(panel, def.Help);
    SetHelpContext(GoToSystemSummary, 2131);
}

void TControlSummaryPanel::UpdateDisplay(bool registered)
{
    if (registered) {
        const TObjects objects = FObjects();
        if (auto* floatVoltage = dynamic_cast<TEditableMibObject*>(objects.FloatVoltage))
            FForm.ShowMibObjectInEdit(FloatVoltageValue, *floatVoltage);
        FForm.SetStaticText(MaxVoltageValue, ValueTextOf(objects.MaxVoltage));
        FForm.SetStaticText(MinVoltageValue, ValueTextOf(objects.MinVoltage));
        FForm.SetStaticText(BatteryTempValue, ValueTextOf(objects.BatteryTemperature));
        FForm.SetStaticText(BatteryCurrentValue, ValueTextOf(objects.BatteryCurrent));
        FForm.SetStaticText(BusVoltageValue, ValueTextOf(objects.BusVoltage));
        FForm.SetStaticText(ControlVoltageValue, ValueTextOf(objects.ControlVoltage));
        FForm.SetStaticText(TargetVoltageValue, ValueTextOf(objects.TargetVoltage));
        FForm.SetStaticText(OperatingVoltageValue, ValueTextOf(objects.OperatingVoltage));
        for (size_t i = 0; i < FButtons.size(); ++i)
            FLeds[i]->SetState(static_cast<std::uint8_t>(FButtons[i].State()));
    } else {
        FValues.ShowUnknown(FForm);
        if (FForm.CanUpdateControl(FloatVoltageValue))
            FloatVoltageValue->setText(TUnknownValueTexts::Unknown());
        for (const auto& led : FLeds)
            led->SetState(0);
    }
    FloatVoltageValue->setEnabled(FForm.CanEdit());
}

TEditableMibObject* TControlSummaryPanel::EditedObject() const
{
    if (FForm.EditControl() != FloatVoltageValue)
        return nullptr;
    return dynamic_cast<TEditableMibObject*>(FObjects().FloatVoltage);
}

}  // namespace ovd
