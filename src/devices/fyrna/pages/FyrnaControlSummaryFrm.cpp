#include "devices/fyrna/pages/FyrnaControlSummaryFrm.h"

#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurSpeedButton.h"
#include "app/pages/ContentPanel.h"
#include "app/pages/ControlSummaryPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/ValueText.h"
#include "devices/framework/StateAppearance.h"
#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaFunction.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "devices/fyrna/pages/FyrnaPageRules.h"
#include "i18n/forms/HelpContext.h"
#include "mib/EditableMibObject.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

const QString kUnknown = QStringLiteral("?");

struct TProcessButtonDef {
    const char* Name;
    const char* Caption;
    // The page node it leads to.
    const char* Target;
    const char* PanelName;
    int (TFyrna::*State)() const;
};

const TProcessButtonDef kProcessButtons[] = {
    {.Name = "MEButton", .Caption = "Manual Equalise", .Target = "Manual Equalise", .PanelName = "MEBtnPanel",
     .State = &TFyrna::GetManualEqualiseState},
    {.Name = "PEButton", .Caption = "Periodic Equalise", .Target = "Periodic Equalise", .PanelName = "PEBtnPanel",
     .State = &TFyrna::GetPeriodicEqualiseState},
    {.Name = "BTButton", .Caption = "Battery Test", .Target = "Battery Test", .PanelName = "BTBtnPanel",
     .State = &TFyrna::GetBatteryTestState},
    {.Name = "DTButton", .Caption = "Discharge Test", .Target = "Discharge Test", .PanelName = "DTBtnPanel",
     .State = &TFyrna::GetDischargeTestState},
    {.Name = "FCButton", .Caption = "Fast Charge", .Target = "Fast Charge", .PanelName = "FCBtnPanel",
     .State = &TFyrna::GetFastChargeState},
    {.Name = "TCButton", .Caption = "Temp Comp", .Target = "Temperature Compensation", .PanelName = "TCBtnPanel",
     .State = &TFyrna::GetTemperatureCompensationState},
    {.Name = "BCLButton", .Caption = "Battery Current Limit", .Target = "Battery Current Limit",
     .PanelName = "BCLBtnPanel", .State = &TFyrna::GetBatteryCurrentLimitState},
};

constexpr int kValueWidth = 80;

QLabel* Arrow(const QString& glyph, QWidget* parent)
{
    auto* arrow = new QLabel(glyph, parent);
    arrow->setAlignment(Qt::AlignCenter);
    return arrow;
}

}  // namespace

TFyrnaControlSummaryForm::TFyrnaControlSummaryForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaForm(owner, node, parentControl)
{
    FyrnaCSPanel = NewContentPanel(*this, "FyrnaCSPanel");
    auto* grid = new QGridLayout(FyrnaCSPanel);

    // A block of the diagram: its caption over its value.
    const auto block = [&](QWidget* value, const char* caption, int row, int column) {
        auto* frame = new QFrame(FyrnaCSPanel);
        frame->setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(frame);
        auto* label = new QLabel(QString::fromLatin1(caption), frame);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        value->setParent(frame);
        layout->addWidget(label);
        layout->addWidget(value, 0, Qt::AlignHCenter);
        grid->addWidget(frame, row, column);
        return label;
    };
    const auto text = [&](const char* name) {
        return NewValueText(nullptr, name, kUnknown, kValueWidth, Qt::AlignCenter);
    };
    const auto processButton = [&](const TProcessButtonDef& def, int row, int column) {
        auto* panel = new QFrame(FyrnaCSPanel);
        panel->setObjectName(QString::fromLatin1(def.PanelName));
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* button = NewProcessButton(*this, panel, def.Name, def.Caption, def.Target, {120, 40, true},
                                        "TFyrnaControlSummaryForm.ProcessButtonClick");
        layout->addWidget(button);
        grid->addWidget(panel, row, column);
        ProcessButtons.push_back(button);
    };

    // Inputs on the left feed the processes in the middle, which set the target the loop follows.
    FloatVoltageValue = new QLineEdit;
    FloatVoltageValue->setObjectName(QStringLiteral("FloatVoltageValue"));
    FloatVoltageValue->setFixedWidth(kValueWidth);
    block(FloatVoltageValue, "Float Voltage (V)", 0, 0);
    BatteryTempValue = text("BatteryTempValue");
    BatteryTempLabel = block(BatteryTempValue, "Battery Temp (dC)", 1, 0);
    BatteryCurrentValue = text("BatteryCurrentValue");
    block(BatteryCurrentValue, "Battery Current (A)", 2, 0);
    MaxVoltageValue = text("MaxVoltageValue");
    block(MaxVoltageValue, "Max Voltage (V)", 3, 0);
    MinVoltageValue = text("MinVoltageValue");
    block(MinVoltageValue, "Min Voltage (V)", 4, 0);
    for (int row = 0; row < 5; ++row)
        grid->addWidget(Arrow(QStringLiteral("\u2192"), FyrnaCSPanel), row, 1);
    const int column = 2;
    processButton(kProcessButtons[0], 0, column);
    processButton(kProcessButtons[1], 1, column);
    processButton(kProcessButtons[4], 2, column);
    processButton(kProcessButtons[5], 3, column);
    processButton(kProcessButtons[6], 4, column);
    processButton(kProcessButtons[2], 5, column);
    processButton(kProcessButtons[3], 6, column);
    // The buttons are kept in the order of the table.
    std::vector<TOurSpeedButton*> ordered(std::size(kProcessButtons));
    for (TOurSpeedButton* button : ProcessButtons)
        for (size_t i = 0; i < std::size(kProcessButtons); ++i)
            if (button->objectName() == QLatin1String(kProcessButtons[i].Name))
                ordered[i] = button;
    ProcessButtons = ordered;
    for (int row = 0; row < 5; ++row)
        grid->addWidget(Arrow(QStringLiteral("\u2192"), FyrnaCSPanel), row, 3);
    TargetVoltageValue = text("TargetVoltageValue");
    block(TargetVoltageValue, "Target Voltage (V)", 0, 4);
    grid->addWidget(Arrow(QStringLiteral("\u2193"), FyrnaCSPanel), 1, 4);
    OperatingVoltageValue = text("OperatingVoltageValue");
    block(OperatingVoltageValue, "Setpoint Voltage (V)", 2, 4);
    grid->addWidget(Arrow(QStringLiteral("\u2193"), FyrnaCSPanel), 3, 4);
    ControlVoltageValue = text("ControlVoltageValue");
    block(ControlVoltageValue, "Rectifier Base Voltage (V)", 4, 4);
    grid->addWidget(Arrow(QStringLiteral("\u2193"), FyrnaCSPanel), 5, 4);
    BusVoltageValue = text("BusVoltageValue");
    block(BusVoltageValue, "Bus Voltage (V)", 6, 4);

    auto* avcPanel = new QFrame(FyrnaCSPanel);
    avcPanel->setObjectName(QStringLiteral("AVCBtnPanel"));
    avcPanel->setFrameShape(QFrame::Box);
    auto* avc = new QHBoxLayout(avcPanel);
    AVCStateImage = new QLabel(avcPanel);
    AVCStateImage->setObjectName(QStringLiteral("AVCStateImage"));
    avc->addWidget(AVCStateImage);
    avc->addWidget(new QLabel(QStringLiteral("Active Voltage Control"), avcPanel));
    grid->addWidget(avcPanel, 2, 5);

    auto* schematic = new QFrame(FyrnaCSPanel);
    schematic->setObjectName(QStringLiteral("SysSchButtonPanel"));
    auto* schematicLayout = new QVBoxLayout(schematic);
    schematicLayout->setContentsMargins(0, 0, 0, 0);
    GoToSystemSummary = NewGoToParentButton(*this, schematic, "System Schematic", "GoToSystemSummary",
                                            "TFyrnaControlSummaryForm.GoToSystemSummaryClick");
    schematicLayout->addWidget(GoToSystemSummary);
    grid->addWidget(schematic, 7, 0);

    WireEditControl(FloatVoltageValue);
    for (TOurSpeedButton* button : ProcessButtons)
        FLeds.push_back(std::make_unique<TLedSpeedButtonState>(*button, LedImageList));
    DrawAvcState();
}

TFyrnaControlSummaryForm::~TFyrnaControlSummaryForm() = default;

void TFyrnaControlSummaryForm::Initialise()
{
    TFyrnaForm::Initialise();
    // The translated captions get their degree sign.
    FixDegreeSigns();
}

void TFyrnaControlSummaryForm::SetHelpContexts()
{
    SetHelpContext(this, 1420);
    SetHelpContext(FyrnaCSPanel, 1420);
    SetHelpContext(FloatVoltageValue, 1425);
    SetHelpContext(OperatingVoltageValue, 1427);
    SetHelpContext(BatteryCurrentValue, 1428);
    SetHelpContext(TargetVoltageValue, 1430);
    SetHelpContext(ControlVoltageValue, 1432);
    SetHelpContext(BatteryTempValue, 1434);
    SetHelpContext(MaxVoltageValue, 1435);
    SetHelpContext(MinVoltageValue, 1436);
    const auto panel = [this](const char* name, int context) {
        if (auto* w = FyrnaCSPanel->findChild<QWidget*>(QString::fromLatin1(name)))
            SetHelpContext(w, context);
    };
    // The battery current limit's panel is its own page's topic.
    panel("BCLBtnPanel", 1177);
    panel("BTBtnPanel", 1271);
    panel("DTBtnPanel", 1178);
    panel("MEBtnPanel", 1211);
    panel("PEBtnPanel", 1221);
    panel("FCBtnPanel", 1241);
    panel("TCBtnPanel", 1170);
    panel("AVCBtnPanel", 1176);
    panel("SysSchButtonPanel", 1131);
}

void TFyrnaControlSummaryForm::FixDegreeSigns()
{
    BatteryTempLabel->setText(FyrnaDegreeText(BatteryTempLabel->text()));
}

void TFyrnaControlSummaryForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

void TFyrnaControlSummaryForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    if (fyrna.Registered) {
        TMibObject* floatVoltage = fyrna.Voltages ? fyrna.Voltages->Object(TFyrnaVoltages::voFloatVoltage) : nullptr;
        if (auto* editable = dynamic_cast<TEditableMibObject*>(floatVoltage))
            ShowMibObjectInEdit(FloatVoltageValue, *editable);
        const auto voltage = [&](TFyrnaVoltages::TObject which) {
            return fyrna.Voltages ? fyrna.Voltages->Object(which) : nullptr;
        };
        const auto battery = [&](TFyrnaBatteries::TObject which) {
            return fyrna.Batteries ? fyrna.Batteries->Object(which) : nullptr;
        };
        const auto control = [&](int which) {
            return fyrna.VoltageControl ? fyrna.VoltageControl->Object(which) : nullptr;
        };
        SetStaticText(MaxVoltageValue, FyrnaObjectText(voltage(TFyrnaVoltages::voMaxVoltage)));
        SetStaticText(MinVoltageValue, FyrnaObjectText(voltage(TFyrnaVoltages::voMinVoltage)));
        SetStaticText(BatteryTempValue, FyrnaObjectText(battery(TFyrnaBatteries::boBatteryTemperature)));
        SetStaticText(BatteryCurrentValue, FyrnaObjectText(battery(TFyrnaBatteries::boBatteryCurrent)));
        SetStaticText(BusVoltageValue, FyrnaObjectText(voltage(TFyrnaVoltages::voSystemVoltage)));
        SetStaticText(OperatingVoltageValue, FyrnaObjectText(control(TFyrnaVoltageControl::vcSetpointVoltage)));
        SetStaticText(TargetVoltageValue, FyrnaObjectText(control(TFyrnaVoltageControl::vcTargetVoltage)));
        SetStaticText(ControlVoltageValue, FyrnaObjectText(control(TFyrnaVoltageControl::vcRectifierBaseVoltage)));
        for (size_t i = 0; i < std::size(kProcessButtons); ++i)
            FLeds[i]->SetState(static_cast<std::uint8_t>((fyrna.*kProcessButtons[i].State)()));
        const auto avc = static_cast<std::uint8_t>(fyrna.GetVoltageControlState());
        if (avc == FAvcState) {
            EnableEdits();
            return;
        }
        FAvcState = avc;
    } else {
        for (QLabel* value : {MaxVoltageValue, MinVoltageValue, BatteryTempValue, BatteryCurrentValue, BusVoltageValue,
                              OperatingVoltageValue, TargetVoltageValue, ControlVoltageValue})
            SetStaticText(value, kUnknown);
        if (CanUpdateControl(FloatVoltageValue))
            FloatVoltageValue->setText(kUnknown);
        for (const auto& led : FLeds)
            led->SetState(0);
        if (FAvcState == 0) {
            EnableEdits();
            return;
        }
        FAvcState = 0;
    }
    DrawAvcState();
}

void TFyrnaControlSummaryForm::DrawAvcState()
{
    AVCStateImage->clear();
    const auto led = static_cast<size_t>(GetStateAppearance(FAvcState).LedImage);
    if (led < LedImageList.size())
        AVCStateImage->setPixmap(LedImageList[led]);
    EnableEdits();
}

void TFyrnaControlSummaryForm::EnableEdits()
{
    FloatVoltageValue->setEnabled(CanEdit());
}

void TFyrnaControlSummaryForm::BeginEdit()
{
    if (EditControl() != FloatVoltageValue || !GetFyrna().Voltages)
        return;
    if (auto* obj = dynamic_cast<TEditableMibObject*>(GetFyrna().Voltages->Object(TFyrnaVoltages::voFloatVoltage)))
        EditMibObject(*obj);
}

void TFyrnaControlSummaryForm::StoreEdit()
{
    if (EditControl() == FloatVoltageValue)
        StoreEditText3();
    TFyrnaForm::StoreEdit();
}

}  // namespace ovd
