#include "devices/abrin/pages/AbrinSystemFrm.h"

#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurSpeedButton.h"
#include "app/controls/RackFrame.h"
#include "app/model/NodeList.h"
#include "app/pages/SchematicValues.h"
#include "app/pages/ValueText.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/abrin/AbrinControlElements.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"
#include "devices/abrin/pages/AbrinNode.h"
#include "devices/abrin/pages/AbrinRackLayoutFrm.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace ovd {
namespace {

// The device's code for a process or a metering that is switched on.
constexpr int kEnabled = 20;
constexpr int kMargin = 8;
constexpr int kGap = 16;
constexpr int kWireWidth = 3;
// The DC bus wire: the rack panel is centred on its left end.
constexpr QPoint kDCWire{219, 108};
// The rack with its plinth ends above this line; the bus runs down at kBusX at the least.
constexpr int kRackBottom = 146;
constexpr int kBusX = 330;
// Where the AC feed leaves the rack.
constexpr int kACFeedX = 180;
constexpr int kMinACPanelWidth = 120;
constexpr int kButtonHeight = 25;
constexpr int kLedRoom = 32;

struct TButtonDef {
    const char* Name;
    const char* Caption;
    // The caption of the process's node below "Control Processes".
    const char* Page;
};
constexpr TButtonDef kButtons[TAbrinSystemForm::cbCount] = {
    {"ControlSummaryButton", "Control Functions", nullptr},
    {"MEButton", "Manual Equalise", "Manual Equalise"},
    {"FCButton", "Fast Charge", "Fast Charge"},
    {"TCButton", "Temperature Compensation", "Temperature Compensation"},
    {"BCLButton", "Battery Current Limit", "Battery Current Limit"},
    {"AVCButton", "Active Voltage Control", "Active Voltage Control"},
    {"LVDButton", "Low Volts Disconnect", "LVD"},
};

QString Unknown()
{
    return QStringLiteral("?");
}

}  // namespace

TAbrinSystemForm::TAbrinSystemForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TAbrinForm(owner, node, parentControl)
{
    setObjectName(QStringLiteral("AbrinSystemForm"));
    AbrinSystemPanel = new QWidget(ScrollPanel);
    AbrinSystemPanel->setObjectName(QStringLiteral("AbrinSystemPanel"));

    BuildSchematicControls(AbrinSystemPanel, {"Cells/String", "10Hr Capacity", "Discharge Condition"});
    XWireDCHorizontal->move(kDCWire);
    ArrowImages[kArrowNegative] = BatteryArrowPicture(true, kArrowSize);
    ArrowImages[kArrowPositive] = BatteryArrowPicture(false, kArrowSize);
    // The design-time picture: a current of 0 or more.
    BatteryCurrentArrowImage->setPixmap(ArrowImages[kArrowPositive]);

    ControlPanel = new QWidget(AbrinSystemPanel);
    ControlPanel->setObjectName(QStringLiteral("ControlPanel"));
    for (int i = 0; i < cbCount; ++i) {
        auto* button = new TOurSpeedButton(ControlPanel);
        button->setObjectName(QString::fromLatin1(kButtons[i].Name));
        button->setText(QString::fromLatin1(kButtons[i].Caption));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->SetMargin(4);
        FButtons[static_cast<std::size_t>(i)] = button;
        const auto which = static_cast<TControlButton>(i);
        connect(button, &QToolButton::clicked, this, [this, which] {
            RunGuarded("TAbrinSystemForm.ControlButtonClick", [&] { ControlButtonClick(which); });
        });
        if (which != cbControlSummary)
            FLeds[static_cast<std::size_t>(i)] = std::make_unique<TLedSpeedButtonState>(*button, LedImageList);
    }

    FRackLayout = new TAbrinRackLayoutForm(owner, node, AbrinSystemPanel, XWireDCHorizontal->x(), XWireDCHorizontal->y());
    FRackLayout->CreateStep();
    // The rack stands over the bus wire.
    XWireDCHorizontal->stackUnder(FRackLayout->XBlockRack);

    WireEditControl(BatteryCapacityValue);
}

TAbrinSystemForm::~TAbrinSystemForm() = default;

void TAbrinSystemForm::Initialise()
{
    TAbrinForm::Initialise();
    FormCreate();
}

void TAbrinSystemForm::FormCreate()
{
    // Laid out from the translated texts around the fixed bus and rack.
    FACShown = !ACVoltageValue->isHidden();
    for (QGroupBox* panel : {ACPanel, RoomPanel, DCPanel, BatteryPanel})
        panel->adjustSize();
    const int acTop = kRackBottom + kGap + kGap;
    const int leftWidth = std::max({kMinACPanelWidth, ACPanel->width(), RoomPanel->width()});
    ACPanel->setGeometry(kDCWire.x() - 90, acTop, leftWidth, ACPanel->height());
    RoomPanel->setGeometry(ACPanel->x(), ACPanel->geometry().bottom() + kGap, leftWidth, RoomPanel->height());
    XWireAC->setGeometry(kACFeedX, kRackBottom, kWireWidth, acTop - kRackBottom);

    // The bus runs down right of the rack, or right of the AC side when its texts are longer.
    const int busX = std::max(kBusX, ACPanel->x() + leftWidth + kGap);
    XWireDCHorizontal->setGeometry(kDCWire.x(), kDCWire.y(), busX + kWireWidth - kDCWire.x(), kWireWidth);
    const int rightX = busX + kGap;
    const int rightWidth = std::max(DCPanel->width(), BatteryPanel->width());
    DCPanel->setGeometry(rightX, kMargin, rightWidth, DCPanel->height());
    BatteryPanel->setGeometry(rightX, std::max(DCPanel->geometry().bottom() + kGap, kDCWire.y() + kGap), rightWidth,
                              BatteryPanel->height());
    const int loadY = DCPanel->geometry().center().y();
    const int top = std::min(loadY, kDCWire.y());
    XWireDCVertical->setGeometry(busX, top, kWireWidth, BatteryPanel->geometry().center().y() - top);
    XWireBattery->setGeometry(busX, BatteryPanel->geometry().center().y(), kGap, kWireWidth);
    XWireLoad->setGeometry(busX, loadY, kGap, kWireWidth);

    int buttonWidth = 0;
    for (TOurSpeedButton* button : FButtons)
        buttonWidth = std::max({buttonWidth, button->sizeHint().width(),
                                button->fontMetrics().horizontalAdvance(button->text()) + kLedRoom});
    for (int i = 0; i < cbCount; ++i)
        FButtons[static_cast<std::size_t>(i)]->setGeometry(0, i * kButtonHeight, buttonWidth, kButtonHeight);
    ControlPanel->setGeometry(rightX + rightWidth + kGap, kMargin, buttonWidth, cbCount * kButtonHeight);

    const int right = ControlPanel->geometry().right() + kMargin;
    const int bottom = std::max({RoomPanel->geometry().bottom(), BatteryPanel->geometry().bottom(),
                                 ControlPanel->geometry().bottom()}) + kMargin;
    AbrinSystemPanel->resize(right, bottom);
    SetScrollPanel();
    FixDegreeSigns();
}

void TAbrinSystemForm::SetScrollPanel()
{
    ScrollPanel->resize(AbrinSystemPanel->size());
    ScrollPanel->show();
}

void TAbrinSystemForm::SetHelpContexts()
{
    SetSchematicHelpContexts();
}

void TAbrinSystemForm::FixDegreeSigns()
{
    // The stored unit "dC" reads as the user's temperature unit.
    for (QLabel* units : {XUnitAuxTemp, XBatteryPanelUnitsTemp})
        units->setText(FixDegreeSign(WithTemperatureUnit(units->text())));
}

std::unique_ptr<TRpsFormState> TAbrinSystemForm::CreateFormState() const
{
    return std::make_unique<TAbrinSystemFormState>(FRackLayout->GetShowLoad());
}

void TAbrinSystemForm::ApplyFormState(const TRpsFormState& state)
{
    if (const auto* own = dynamic_cast<const TAbrinSystemFormState*>(&state))
        FRackLayout->SetShowLoad(own->ShowLoad);
}

QStringList TAbrinSystemForm::TargetOf(TControlButton button)
{
    QStringList path{TAbrinNode::kControlProcesses};
    if (const char* page = kButtons[button].Page)
        path << QString::fromLatin1(page);
    return path;
}

void TAbrinSystemForm::ControlButtonClick(TControlButton button)
{
    TNodeList* list = FindNodeList();
    if (!Browser() || !list)
        return;
    QString path = Node().GetPath();
    for (const QString& caption : TargetOf(button))
        path += QLatin1Char('\\') + caption;
    if (TNode* target = list->FindNodeByPath(path))
        Browser()->GoToNode(*target);
}

std::uint8_t TAbrinSystemForm::LedState(TControlButton button) const
{
    const auto& led = FLeds[static_cast<std::size_t>(button)];
    return led ? led->State() : 0;
}

void TAbrinSystemForm::ShowLeds()
{
    const TAbrin* abrin = Device->Registered ? Device : nullptr;
    const auto state = [abrin](TControlButton button) -> int {
        if (!abrin)
            return 0;
        switch (button) {
        case cbME: return abrin->GetManualEqualiseState();
        case cbFC: return abrin->GetFastChargeState();
        case cbTC: return abrin->GetTempCompState();
        case cbBCL: return abrin->GetBatteryCurrentLimitState();
        case cbAVC: return abrin->GetActiveVoltageControlState();
        case cbLVD: return abrin->GetLowVoltsDisconnectState();
        default: return 0;
        }
    };
    for (int i = cbME; i < cbCount; ++i)
        FLeds[static_cast<std::size_t>(i)]->SetState(static_cast<std::uint8_t>(state(static_cast<TControlButton>(i))));
}

void TAbrinSystemForm::ShowACValues()
{
    const TAbrinACMetering* metering = Device->ACMetering.get();
    const bool shown = metering && CurrentIntegerOf(metering->EnableObject) == kEnabled;
    // Shown or hidden only on a change: the flag follows what the controls show.
    if (shown != FACShown) {
        FACShown = shown;
        for (QWidget* w : {static_cast<QWidget*>(ACVoltageValue), static_cast<QWidget*>(ACCurrentValue),
                           static_cast<QWidget*>(XUnitACV), static_cast<QWidget*>(XUnitACA)})
            w->setVisible(shown);
    }
    if (!shown)
        return;
    ACVoltageValue->setText(ValueTextOf(metering->ACVoltage));
    ACCurrentValue->setText(ValueTextOf(metering->ACCurrent));
}

void TAbrinSystemForm::UpdateDisplay()
{
    BatteryCapacityValue->setEnabled(CanEdit());
    ShowLeds();
    if (!Device->Registered) {
        ShowSchematicUnknown();
        for (QLabel* text : {ACVoltageValue, ACCurrentValue})
            text->setText(Unknown());
        if (CanUpdateControl(BatteryCapacityValue))
            BatteryCapacityValue->setText(Unknown());
        return;
    }
    ShowACValues();

    const TAbrinBatteries* batteries = Device->Batteries.get();
    const TAbrinFastCharge* fastCharge = Device->FastCharge.get();
    ShowSchematicValues(
        {
            .BusVoltage = Device->Voltages ? Device->Voltages->BusVoltage : nullptr,
            .LoadCurrent = Device->Load ? Device->Load->LoadCurrent : nullptr,
            .BatteryCurrent = batteries ? batteries->BatteryCurrent : nullptr,
            .BatteryTemperature = batteries ? batteries->BatteryTemperature : nullptr,
            .RoomTemp = Device->System ? Device->System->RoomTemp : nullptr,
            .CellsPerString = batteries ? batteries->CellsPerString : nullptr,
            .DischargeCondition = batteries ? batteries->DischargeCondition : nullptr,
            .FastChargeEnabled = batteries && fastCharge && CurrentIntegerOf(fastCharge->EnableObject) == kEnabled,
        },
        ArrowImages[kArrowNegative], ArrowImages[kArrowPositive]);
    if (const auto* capacity = batteries ? dynamic_cast<const TEditableMibObject*>(batteries->TotalBatteryCapacity) : nullptr)
        ShowMibObjectInEdit(BatteryCapacityValue, *capacity);
}

void TAbrinSystemForm::BeginEdit()
{
    if (EditControl() != BatteryCapacityValue || !Device->Batteries)
        return;
    if (auto* capacity = dynamic_cast<TEditableMibObject*>(Device->Batteries->TotalBatteryCapacity))
        EditMibObject(*capacity);
}

void TAbrinSystemForm::StoreEdit()
{
    if (EditControl() == BatteryCapacityValue)
        StoreEditText1();
    TAbrinForm::StoreEdit();
}

void RegisterAbrinSystemForm()
{
    RegisterRpsFormState(TAbrinSystemFormState::kClassName, &TAbrinSystemFormState::CreateFromStream);
}

}  // namespace ovd
