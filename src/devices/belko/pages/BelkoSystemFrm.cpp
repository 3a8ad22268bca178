/*
 * Builds the schematic page from a design table, which gives the buttons, their state queries and
 * the device objects to read, and adds a rack layout in a holder of its own. PlaceSchematic works
 * from left to right: the left column, the racks on the DC bus, then the DC column. On a display
 * update the base class runs first, and for a registered device the slave LVD buttons are then
 * shown or hidden and closed up.
 */
#include "devices/belko/pages/BelkoSystemFrm.h"

#include "app/controls/OurSpeedButton.h"
#include "devices/belko/BelkoControlStates.h"

#include <QGroupBox>

namespace ovd {
namespace {

// The top edge of the horizontal DC wire. The holder stands at kBusY - kRackTop, that is 60 - 30 =
// 30, so a point kRackTop below its top lies on the bus again.
constexpr int kBusY = 60;
// The rack panel's room on the DC bus: the widest and tallest arrangement the presets and the
// edit mode give, with the first row's middle kRackTop below the holder's top.
constexpr QSize kRackRoom{250, 240};
constexpr int kRackTop = 30;
// The narrowest racks' left edge inside the holder.
constexpr int kRackInset = 20;

using S = TBelkoSystemForm;

S::TDesign BelkoDesign()
{
    const QString processes = QStringLiteral("Control Processes");
    const QString masterLvd = QStringLiteral("Master LVD");
    using TStates = IBelkoControlStates;
    // The caption is both the button's text and the last name under Control Processes, so
    // rewording one rewords the other.
    const auto process = [&processes](const char* name, const char* caption, std::uint8_t (TStates::*get)() const) {
        return S::TButton{name, caption, {processes, QString::fromLatin1(caption)}, StateQuery<TBelko>(get)};
    };
    // The device's object of that name, which an element holds or none.
    const auto held = [](const char* name) { return [name](const TBelko& b) { return HeldObject(b, name); }; };
    // Monitor 1 is the master and 2 to 4 are slaves 1 to 3, so slave 2 is asked for as lvd(3). The
    // number is captured by value because the query outlives this function.
    const auto lvd = [](int monitor) {
        return [monitor](const TBelko& belko) { return static_cast<const TStates&>(belko).GetLvdState(monitor); };
    };
    // The buttons stand in the order of TControlButton, because the page picks them by that enum:
    // entry 10, counted from 0, is LVDS1Button, and cbLVDS1 is 10. An entry added or moved here
    // needs the same change there.
    return {
        .FormName = "BelkoSystemForm",
        .PanelName = "BelkoSystemPanel",
        .Captions = {"Cells per String", "Capacity", "Discharged"},
        .Buttons =
            {
                {"ControlSummaryButton", "Control Functions", {processes}, {}},
                process("AVCButton", "Active Voltage Control", &TStates::GetActiveVoltageControlState),
                process("FCButton", "Fast Charge", &TStates::GetFastChargeState),
                process("TCButton", "Temperature Compensation", &TStates::GetTempCompState),
                process("BCLButton", "Battery Current Limit", &TStates::GetBatteryCurrentLimitState),
                process("MEButton", "Manual Equalise", &TStates::GetManualEqualiseState),
                process("BTButton", "Battery Test", &TStates::GetBatteryTestState),
                process("PEButton", "Periodic Equalise", &TStates::GetPeriodicEqualiseState),
                {"LVDButton", "Low Volts Disconnect", {processes, masterLvd}, lvd(1)},
                {"LVD2Button", "Low Volts Disconnect 2", {processes, QStringLiteral("Master LVD 2")},
                 StateQuery<TBelko>(&TStates::GetLvd2State)},
                {"LVDS1Button", "Low Volts Disconnect, Slave 1",
                 {processes, masterLvd, QStringLiteral("Slave 1 LVD")}, lvd(2)},
                {"LVDS2Button", "Low Volts Disconnect, Slave 2",
                 {processes, masterLvd, QStringLiteral("Slave 2 LVD")}, lvd(3)},
                {"LVDS3Button", "Low Volts Disconnect, Slave 3",
                 {processes, masterLvd, QStringLiteral("Slave 3 LVD")}, lvd(4)},
            },
        .ClickWhere = "TBelkoSystemForm.ControlButtonClick",
        .HidesACUnregistered = true,
        .RoomTemperature = [](const TBelko& b) { return ProcessPartOf(b.System, &TBelkoSystem::AuxTemperature); },
        .ACMeteringSwitch = held("cacm-AC-Metering"),
        .ACVoltage = held("rana-AC-Voltage"),
        .ACCurrent = held("rana-AC-Current"),
        .FastChargeSwitch = held("cfc-Fast-Charge"),
    };
}

}  // namespace

TBelkoSystemForm::TBelkoSystemForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TSchematicSystemFormOf(owner, node, parentControl, BelkoDesign()), BelkoSystemPanel(SchematicPanel)
{
    // The slave buttons show only for fitted slaves.
    for (TControlButton slave : {cbLVDS1, cbLVDS2, cbLVDS3})
        Button(slave)->hide();

    RackHolder = new QWidget(BelkoSystemPanel);
    RackHolder->setObjectName(QStringLiteral("RackHolder"));
    RackHolder->resize(kRackRoom);
    // The layout gets the holder's middle, 250 / 2 = 125. Half a wire width is added downwards
    // because the wire's geometry starts at its top edge, while the racks line up with its middle.
    FRackLayout = new TBelkoRackLayoutForm(owner, node, RackHolder, kRackRoom.width() / 2,
                                           kRackTop + kSchematicWireWidth / 2);
    FRackLayout->CreateStep();
    // The panels stand over the racks' room; the racks over the wires.
    RackHolder->stackUnder(ACPanel);
    for (QFrame* wire : {XWireAC, XWireDCHorizontal})
        wire->stackUnder(RackHolder);
}

S::TPlacement TBelkoSystemForm::PlaceSchematic()
{
    // The columns are as wide as their panels need.
    const int leftWidth = std::max(ACPanel->width(), RoomPanel->width());
    // The AC panel goes first: the room panel's top and the AC wire's height are taken from its
    // new geometry.
    ACPanel->setGeometry(kSchematicMargin, kSchematicMargin, leftWidth, ACPanel->height());
    RoomPanel->setGeometry(kSchematicMargin, ACPanel->geometry().bottom() + kSchematicGap, leftWidth,
                           RoomPanel->height());

    const int rackLeft = kSchematicMargin + leftWidth + kSchematicGap;
    // The AC feed runs from the AC panel into the racks' left side.
    const int acRight = kSchematicMargin + leftWidth;
    // From the AC panel's right edge the wire crosses the gap and runs kRackInset, 20, into the
    // holder; stopping at rackLeft would leave a break before the narrowest racks.
    XWireAC->setGeometry(acRight, ACPanel->geometry().center().y(), rackLeft + kRackInset - acRight,
                         kSchematicWireWidth);
    XWireDCHorizontal->setGeometry(rackLeft, kBusY, kRackRoom.width() + kSchematicWireWidth, kSchematicWireWidth);
    RackHolder->move(rackLeft, kBusY - kRackTop);

    const int right = PlaceDCColumn(rackLeft + kRackRoom.width(), kBusY);
    return {right + kSchematicGap, std::max({RoomPanel->geometry().bottom(), BatteryPanel->geometry().bottom(),
                                             RackHolder->geometry().bottom()})};
}

void TBelkoSystemForm::SetEditMode(bool value)
{
    // The racks follow the map edit mode before the page repaints.
    FRackLayout->SetEditMode(value);
    TSchematicSystemFormOf::SetEditMode(value);
}

void TBelkoSystemForm::UpdateDisplay()
{
    TSchematicSystemFormOf::UpdateDisplay();
    if (Device->Registered)
        StackSlaveButtons();
}

void TBelkoSystemForm::StackSlaveButtons()
{
    const bool fitted[] = {Device->Slave1Fitted, Device->Slave2Fitted, Device->Slave3Fitted};
    // Slave 1's button marks the start of the stack even while hidden. The loop can only move it
    // to its own y, so the start does not creep from one update to the next.
    int top = Button(cbLVDS1)->y();
    for (int slave = 0; slave < 3; ++slave) {
        TOurSpeedButton* button = Button(cbLVDS1 + slave);
        button->setVisible(fitted[slave]);
        if (!fitted[slave])
            continue;
        // With slaves 1 and 3 fitted, slave 3 lands one button height below slave 1; with slave 3
        // alone it takes slave 1's place.
        button->move(button->x(), top);
        top += button->height();
    }
}

void RegisterBelkoSystemForm()
{
    RegisterRpsFormState(TBelkoSystemFormState::kClassName, &TBelkoSystemFormState::CreateFromStream);
}

}  // namespace ovd
