/*
 * Describes the Abrin's schematic as data for the shared system form and fixes where its parts
 * stand. AbrinDesign supplies the button names, page paths and value queries, which the base
 * receives at construction. The constructor then centres the rack panel on the left end of the bus
 * wire, and PlaceSchematic lays the AC side, the bus and the DC column around that fixed rack.
 */
#include "devices/abrin/pages/AbrinSystemFrm.h"

#include "app/controls/RackFrame.h"
#include "devices/abrin/pages/AbrinNode.h"

#include <QGroupBox>

namespace ovd {
namespace {

// The DC bus wire: the rack panel is centred on its left end.
constexpr QPoint kDCWire{219, 108};
// The rack with its plinth ends above this line; the bus runs down at kBusX at the least.
constexpr int kRackBottom = 146;
// Applies while the AC side is narrow; PlaceSchematic moves the bus further right when needed.
constexpr int kBusX = 330;
// Where the AC feed leaves the rack.
constexpr int kACFeedX = 180;
constexpr int kMinACPanelWidth = 120;

using S = TAbrinSystemForm;

S::TDesign AbrinDesign()
{
    const QString processes = TAbrinNode::kControlProcesses;
    // The path leads from the control processes node to the page's caption, which may differ from
    // the button's: "Low Volts Disconnect" opens "LVD".
    const auto process = [&processes](const char* name, const char* caption, const char* page,
                                      int (TAbrin::*get)() const) {
        return S::TButton{name, caption, {processes, QString::fromLatin1(page)}, StateQuery<TAbrin>(get)};
    };
    // Binds a member pointer, not an object, so the metering part is looked up on the device
    // whenever the query is called.
    const auto metering = [](auto member) {
        return [member](const TAbrin& a) { return ProcessPartOf(a.ACMetering, member); };
    };
    // The buttons stand in the order of TControlButton, summary first and LVD last; keep the two
    // in step. The summary has no state query.
    return {
        .FormName = "AbrinSystemForm",
        .PanelName = "AbrinSystemPanel",
        .Captions = {"Cells/String", "10Hr Capacity", "Discharge Condition"},
        .Buttons =
            {
                {"ControlSummaryButton", "Control Functions", {processes}, {}},
                process("MEButton", "Manual Equalise", "Manual Equalise", &TAbrin::GetManualEqualiseState),
                process("FCButton", "Fast Charge", "Fast Charge", &TAbrin::GetFastChargeState),
                process("TCButton", "Temperature Compensation", "Temperature Compensation",
                        &TAbrin::GetTempCompState),
                process("BCLButton", "Battery Current Limit", "Battery Current Limit",
                        &TAbrin::GetBatteryCurrentLimitState),
                process("AVCButton", "Active Voltage Control", "Active Voltage Control",
                        &TAbrin::GetActiveVoltageControlState),
                process("LVDButton", "Low Volts Disconnect", "LVD", &TAbrin::GetLowVoltsDisconnectState),
            },
        .ClickWhere = "TAbrinSystemForm.ControlButtonClick",
        .HidesACUnregistered = false,
        .RoomTemperature = [](const TAbrin& a) { return ProcessPartOf(a.System, &TAbrinSystem::RoomTemp); },
        .ACMeteringSwitch = metering(&TAbrinACMetering::EnableObject),
        .ACVoltage = metering(&TAbrinACMetering::ACVoltage),
        .ACCurrent = metering(&TAbrinACMetering::ACCurrent),
        .FastChargeSwitch =
            [](const TAbrin& a) { return ProcessPartOf(a.FastCharge, &TAbrinFastCharge::EnableObject); },
    };
}

}  // namespace

TAbrinSystemForm::TAbrinSystemForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TSchematicSystemFormOf(owner, node, parentControl, AbrinDesign()), AbrinSystemPanel(SchematicPanel)
{
    // Must come before the rack panel is built, since the wire's position is passed on as the
    // rack's centre.
    XWireDCHorizontal->move(kDCWire);
    FRackLayout =
        new TAbrinRackLayoutForm(owner, node, AbrinSystemPanel, XWireDCHorizontal->x(), XWireDCHorizontal->y());
    FRackLayout->CreateStep();
    // The rack stands over the bus wire.
    XWireDCHorizontal->stackUnder(FRackLayout->XBlockRack);
}

S::TPlacement TAbrinSystemForm::PlaceSchematic()
{
    // Laid out around the fixed bus and rack.
    const int acTop = kRackBottom + kSchematicGap + kSchematicGap;
    // Both left panels take the widest need, so their edges line up.
    const int leftWidth = std::max({kMinACPanelWidth, ACPanel->width(), RoomPanel->width()});
    ACPanel->setGeometry(kDCWire.x() - 90, acTop, leftWidth, ACPanel->height());
    RoomPanel->setGeometry(ACPanel->x(), ACPanel->geometry().bottom() + kSchematicGap, leftWidth, RoomPanel->height());
    // Fills exactly the two gaps between the rack's bottom and the AC panel.
    XWireAC->setGeometry(kACFeedX, kRackBottom, kSchematicWireWidth, acTop - kRackBottom);

    // The bus runs down right of the rack, or right of the AC side when its texts are longer.
    const int busX = std::max(kBusX, ACPanel->x() + leftWidth + kSchematicGap);
    // Reaches to the outer edge of the vertical bus, so the corner is closed: with the bus at 330
    // the length is 111 plus the wire's thickness.
    XWireDCHorizontal->setGeometry(kDCWire.x(), kDCWire.y(), busX + kSchematicWireWidth - kDCWire.x(),
                                   kSchematicWireWidth);
    const int right = PlaceDCColumn(busX, kDCWire.y());
    // The taller of the two sides sets the page's height.
    return {right + kSchematicGap, std::max(RoomPanel->geometry().bottom(), BatteryPanel->geometry().bottom())};
}

void RegisterAbrinSystemForm()
{
    RegisterRpsFormState(TAbrinSystemFormState::kClassName, &TAbrinSystemFormState::CreateFromStream);
}

}  // namespace ovd
