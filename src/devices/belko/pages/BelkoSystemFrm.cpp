#include "devices/belko/pages/BelkoSystemFrm.h"

#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurSpeedButton.h"
#include "app/controls/RackFrame.h"
#include "app/model/NodeList.h"
#include "app/pages/SchematicValues.h"
#include "core/Format.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/belko/BelkoControlStates.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/BelkoSystemElement.h"
#include "devices/belko/pages/BelkoRackLayoutFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObjectSpec.h"
#include "mib/PrecisionModifiers.h"
#include "platform/Guarded.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <cmath>

namespace ovd {
namespace {

// The device's code for a process or a metering that is switched on.
constexpr int kEnabled = 20;
constexpr int kMargin = 8;
constexpr int kGap = 16;
constexpr int kBusY = 60;
constexpr int kWireWidth = 3;
constexpr int kButtonHeight = 25;
constexpr int kLedRoom = 32;
// The rack panel's room on the DC bus: the widest and tallest arrangement the presets and the
// edit mode give, with the first row's middle kRackTop below the holder's top.
constexpr QSize kRackRoom{250, 240};
constexpr int kRackTop = 30;
// The narrowest racks' left edge inside the holder.
constexpr int kRackInset = 20;

struct TButtonDef {
    const char* Name;
    const char* Caption;
};
constexpr TButtonDef kButtons[TBelkoSystemForm::cbCount] = {
    {"ControlSummaryButton", "Control Functions"},
    {"AVCButton", "Active Voltage Control"},
    {"FCButton", "Fast Charge"},
    {"TCButton", "Temperature Compensation"},
    {"BCLButton", "Battery Current Limit"},
    {"MEButton", "Manual Equalise"},
    {"BTButton", "Battery Test"},
    {"PEButton", "Periodic Equalise"},
    {"LVDButton", "Low Volts Disconnect"},
    {"LVD2Button", "Low Volts Disconnect 2"},
    {"LVDS1Button", "Low Volts Disconnect, Slave 1"},
    {"LVDS2Button", "Low Volts Disconnect, Slave 2"},
    {"LVDS3Button", "Low Volts Disconnect, Slave 3"},
};

QString Unknown()
{
    return QStringLiteral("?");
}

}  // namespace

TBelkoSystemForm::TBelkoSystemForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TBelkoForm(owner, node, parentControl)
{
    setObjectName(QStringLiteral("BelkoSystemForm"));
    BelkoSystemPanel = new QWidget(ScrollPanel);
    BelkoSystemPanel->setObjectName(QStringLiteral("BelkoSystemPanel"));

    // The wires first: the racks and the panels stand on them.
    BuildSchematicControls(BelkoSystemPanel, {"Cells per String", "Capacity", "Discharged"});
    ArrowImages = {BatteryArrowPicture(true, kArrowSize), BatteryArrowPicture(false, kArrowSize)};
    // The design-time picture: charging.
    BatteryCurrentArrowImage->setPixmap(ArrowImages[apCharge]);

    ControlPanel = new QWidget(BelkoSystemPanel);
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
            RunGuarded("TBelkoSystemForm.ControlButtonClick", [&] { ControlButtonClick(which); });
        });
        if (which != cbControlSummary)
            FLeds.push_back(std::make_unique<TLedSpeedButtonState>(*button, LedImageList));
    }
    // The slave buttons show only for fitted slaves.
    for (TControlButton slave : {cbLVDS1, cbLVDS2, cbLVDS3})
        FButtons[slave]->hide();

    RackHolder = new QWidget(BelkoSystemPanel);
    RackHolder->setObjectName(QStringLiteral("RackHolder"));
    RackHolder->resize(kRackRoom);
    FRackLayout = new TBelkoRackLayoutForm(owner, node, RackHolder, kRackRoom.width() / 2, kRackTop + kWireWidth / 2);
    FRackLayout->CreateStep();
    // The panels stand over the racks' room; the racks over the wires.
    RackHolder->stackUnder(ACPanel);
    for (QFrame* wire : {XWireAC, XWireDCHorizontal})
        wire->stackUnder(RackHolder);

    WireEditControl(BatteryCapacityValue);
}

TBelkoSystemForm::~TBelkoSystemForm() = default;

void TBelkoSystemForm::Initialise()
{
    TBelkoForm::Initialise();
    FormCreate();
}

void TBelkoSystemForm::FormCreate()
{
    // Laid out from the translated texts: the columns are as wide as their panels need.
    FACValuesShown = !ACVoltageValue->isHidden();
    for (QGroupBox* panel : {ACPanel, RoomPanel, DCPanel, BatteryPanel})
        panel->adjustSize();
    const int leftWidth = std::max(ACPanel->width(), RoomPanel->width());
    ACPanel->setGeometry(kMargin, kMargin, leftWidth, ACPanel->height());
    RoomPanel->setGeometry(kMargin, ACPanel->geometry().bottom() + kGap, leftWidth, RoomPanel->height());

    const int rackLeft = kMargin + leftWidth + kGap;
    const int busX = rackLeft + kRackRoom.width();
    // The AC feed runs from the AC panel into the racks' left side.
    const int acRight = kMargin + leftWidth;
    XWireAC->setGeometry(acRight, ACPanel->geometry().center().y(), rackLeft + kRackInset - acRight, kWireWidth);
    XWireDCHorizontal->setGeometry(rackLeft, kBusY, kRackRoom.width() + kWireWidth, kWireWidth);
    RackHolder->move(rackLeft, kBusY - kRackTop);

    const int rightX = busX + kGap;
    const int rightWidth = std::max(DCPanel->width(), BatteryPanel->width());
    DCPanel->setGeometry(rightX, kMargin, rightWidth, DCPanel->height());
    BatteryPanel->setGeometry(rightX, DCPanel->geometry().bottom() + kGap, rightWidth, BatteryPanel->height());
    XWireDCVertical->setGeometry(busX, kBusY, kWireWidth, BatteryPanel->geometry().center().y() - kBusY);
    XWireBattery->setGeometry(busX, BatteryPanel->geometry().center().y(), kGap, kWireWidth);
    XWireLoad->setGeometry(busX, DCPanel->geometry().center().y(), kGap, kWireWidth);

    int buttonWidth = 0;
    for (TOurSpeedButton* button : FButtons)
        buttonWidth = std::max({buttonWidth, button->sizeHint().width(),
                                button->fontMetrics().horizontalAdvance(button->text()) + kLedRoom});
    for (int i = 0; i < cbCount; ++i) {
        const int row = std::min(i, static_cast<int>(cbLVDS1));
        FButtons[static_cast<std::size_t>(i)]->setGeometry(0, row * kButtonHeight, buttonWidth, kButtonHeight);
    }
    const int controlX = rightX + rightWidth + kGap;
    ControlPanel->setGeometry(controlX, kMargin, buttonWidth, (cbLVDS3 + 1) * kButtonHeight);

    const int right = ControlPanel->geometry().right() + kMargin;
    const int bottom = std::max({RoomPanel->geometry().bottom(), BatteryPanel->geometry().bottom(),
                                 RackHolder->geometry().bottom(), ControlPanel->geometry().bottom()}) + kMargin;
    BelkoSystemPanel->resize(right, bottom);
    SetScrollPanel();
    FixDegreeSigns();
}

void TBelkoSystemForm::SetScrollPanel()
{
    ScrollPanel->resize(BelkoSystemPanel->size());
}

void TBelkoSystemForm::SetHelpContexts()
{
    SetSchematicHelpContexts();
}

void TBelkoSystemForm::FixDegreeSigns()
{
    // The stored unit "dC" reads as the user's temperature unit.
    for (QLabel* units : {XUnitAuxTemp, XBatteryPanelUnitsTemp})
        units->setText(FixDegreeSign(WithTemperatureUnit(units->text())));
}

void TBelkoSystemForm::SetEditMode(bool value)
{
    // The racks follow the map edit mode before the page repaints.
    FRackLayout->SetEditMode(value);
    TBelkoForm::SetEditMode(value);
}

std::unique_ptr<TRpsFormState> TBelkoSystemForm::CreateFormState() const
{
    return std::make_unique<TBelkoSystemFormState>(FRackLayout->GetShowLoad());
}

void TBelkoSystemForm::ApplyFormState(const TRpsFormState& state)
{
    if (const auto* own = dynamic_cast<const TBelkoSystemFormState*>(&state))
        FRackLayout->SetShowLoad(own->ShowLoad);
}

QStringList TBelkoSystemForm::TargetOf(TControlButton button)
{
    const QString processes = QStringLiteral("Control Processes");
    switch (button) {
    case cbControlSummary:
        return {processes};
    case cbLVD:
        return {processes, QStringLiteral("Master LVD")};
    case cbLVD2:
        return {processes, QStringLiteral("Master LVD 2")};
    case cbLVDS1:
    case cbLVDS2:
    case cbLVDS3:
        return {processes, QStringLiteral("Master LVD"), QStringLiteral("Slave %1 LVD").arg(button - cbLVDS1 + 1)};
    default:
        return {processes, QString::fromLatin1(kButtons[button].Caption)};
    }
}

void TBelkoSystemForm::ControlButtonClick(TControlButton button)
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

std::uint8_t TBelkoSystemForm::LedState(TControlButton button) const
{
    return button == cbControlSummary ? 0 : FLeds[static_cast<std::size_t>(button) - 1]->State();
}

void TBelkoSystemForm::ShowLeds()
{
    const auto* states = Device->Registered ? dynamic_cast<const IBelkoControlStates*>(Device) : nullptr;
    const auto state = [states](TControlButton button) -> std::uint8_t {
        if (!states)
            return 0;
        switch (button) {
        case cbAVC: return states->GetActiveVoltageControlState();
        case cbFC: return states->GetFastChargeState();
        case cbTC: return states->GetTempCompState();
        case cbBCL: return states->GetBatteryCurrentLimitState();
        case cbME: return states->GetManualEqualiseState();
        case cbBT: return states->GetBatteryTestState();
        case cbPE: return states->GetPeriodicEqualiseState();
        case cbLVD: return states->GetLvdState(1);
        case cbLVD2: return states->GetLvd2State();
        case cbLVDS1: return states->GetLvdState(2);
        case cbLVDS2: return states->GetLvdState(3);
        case cbLVDS3: return states->GetLvdState(4);
        default: return 0;
        }
    };
    for (int i = cbAVC; i < cbCount; ++i)
        FLeds[static_cast<std::size_t>(i) - 1]->SetState(state(static_cast<TControlButton>(i)));
}

void TBelkoSystemForm::ShowACValues(bool shown)
{
    FACValuesShown = shown;
    for (QWidget* w : {static_cast<QWidget*>(ACVoltageValue), static_cast<QWidget*>(ACCurrentValue),
                       static_cast<QWidget*>(XUnitACV), static_cast<QWidget*>(XUnitACA)})
        w->setVisible(shown);
    if (!shown)
        return;
    ACVoltageValue->setText(ValueTextOf(HeldObject(*Device, "rana-AC-Voltage")));
    ACCurrentValue->setText(ValueTextOf(HeldObject(*Device, "rana-AC-Current")));
}

void TBelkoSystemForm::StackSlaveButtons()
{
    const bool fitted[] = {Device->Slave1Fitted, Device->Slave2Fitted, Device->Slave3Fitted};
    int top = FButtons[cbLVDS1]->y();
    for (int slave = 0; slave < 3; ++slave) {
        TOurSpeedButton* button = FButtons[static_cast<std::size_t>(cbLVDS1 + slave)];
        button->setVisible(fitted[slave]);
        if (!fitted[slave])
            continue;
        button->move(button->x(), top);
        top += button->height();
    }
}

void TBelkoSystemForm::UpdateDisplay()
{
    BatteryCapacityValue->setEnabled(CanEdit());
    ShowLeds();
    const bool registered = Device->Registered;
    ShowACValues(registered && CurrentIntegerOf(HeldObject(*Device, "cacm-AC-Metering")) == kEnabled);
    if (!registered) {
        ShowSchematicUnknown();
        if (CanUpdateControl(BatteryCapacityValue))
            BatteryCapacityValue->setText(Unknown());
        return;
    }
    StackSlaveButtons();

    const TBelkoBatteries* batteries = Device->Batteries.get();
    ShowSchematicValues(
        {
            .BusVoltage = Device->Voltages ? Device->Voltages->BusVoltage : nullptr,
            .LoadCurrent = Device->Load ? Device->Load->LoadCurrent : nullptr,
            .BatteryCurrent = batteries ? batteries->BatteryCurrent : nullptr,
            .BatteryTemperature = batteries ? batteries->BatteryTemperature : nullptr,
            .RoomTemp = Device->System ? Device->System->AuxTemperature : nullptr,
            .CellsPerString = batteries ? batteries->CellsPerString : nullptr,
            .DischargeCondition = batteries ? batteries->DischargeCondition : nullptr,
            .FastChargeEnabled = batteries && CurrentIntegerOf(HeldObject(*Device, "cfc-Fast-Charge")) == kEnabled,
        },
        ArrowImages[apDischarge], ArrowImages[apCharge]);
    if (const auto* capacity = batteries ? dynamic_cast<const TEditableMibObject*>(batteries->TotalBatteryCapacity) : nullptr)
        ShowMibObjectInEdit(BatteryCapacityValue, *capacity);
}

void TBelkoSystemForm::BeginEdit()
{
    if (EditControl() != BatteryCapacityValue || !Device->Batteries)
        return;
    if (auto* capacity = dynamic_cast<TEditableMibObject*>(Device->Batteries->TotalBatteryCapacity))
        EditMibObject(*capacity);
}

void TBelkoSystemForm::StoreEdit()
{
    if (EditControl() == BatteryCapacityValue)
        StoreEditText1();
    TBelkoForm::StoreEdit();
}

void RegisterBelkoSystemForm()
{
    RegisterRpsFormState(TBelkoSystemFormState::kClassName, &TBelkoSystemFormState::CreateFromStream);
}

}  // namespace ovd
