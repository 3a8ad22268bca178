/*
 * Draws the Caspe's system page: AC supply, rack, DC bus, load and battery as value labels,
 * pictures and coloured wires. The constructor places the parts at design positions and records
 * the tops and heights that move with the rack, then FormCreate widens and shifts them to fit the
 * translated texts. From then on UpdateDisplay writes the polled values and picks the battery's
 * tray or string layout. The embedded rack page calls RackResized after each arrangement, which
 * moves the tray parts down by the rack's extra height and updates the page again.
 */
#include "devices/caspe/pages/CaspeSystemFrm.h"

#include "app/pages/SchematicValues.h"
#include "app/pages/ValueText.h"
#include "core/Translations.h"
#include "devices/caspe/CaspeAlarmElement.h"
#include "devices/caspe/CaspeElements.h"
#include "devices/caspe/CaspeRps.h"
#include "devices/caspe/pages/CaspeRackLayoutFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>

namespace ovd {
namespace {

constexpr int kWire = 3;
constexpr int kGap = 16;
// Half of this is kept free to the left of the bus's end, since the rack is centred there.
constexpr int kMaxRackWidth = 210;
constexpr int kMargin = 8;
constexpr int kArrowSize = 22;
// The DC bus: the rack's first shelf is centred on its left end.
constexpr QPoint kDCBus{330, 70};
constexpr int kDistributionLeft = 560;
// Tops of the tray picture and of the string and room panels; the lengths of the vertical DC wire
// follow from them.
constexpr int kTrayTop = 190;
constexpr int kStringTop = 180;
constexpr int kPanelWidth = 720;
constexpr int kPanelHeight = 330;

QFrame* Wire(QWidget* parent, const char* name, const QColor& colour, const QRect& place)
{
    QFrame* wire = NewWire(parent, name, colour);
    wire->setGeometry(place);
    return wire;
}

// The label is given exactly the picture's size, so later code can read its geometry as the
// picture's edges.
QLabel* Picture(QWidget* parent, const char* name, const QPixmap& picture, QPoint at)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(picture);
    label->setGeometry(QRect(at, picture.size()));
    return label;
}

// Made without a parent: the label gets one when it is added to a grid that is installed on a
// widget. It shows a question mark until a value arrives.
QLabel* Value(const char* name)
{
    return NewValueText(nullptr, name, QStringLiteral("?"), 56, Qt::AlignRight | Qt::AlignVCenter);
}

// A caption, value and units (may be null) in the next row of grid.
void AddRow(QGridLayout& grid, const char* caption, QLabel* value, QLabel* units)
{
    // An empty QGridLayout already counts one row, so the first caption lands in row 1 and row 0
    // stays empty.
    const int row = grid.rowCount();
    auto* label = new QLabel(QString::fromLatin1(caption));
    label->setBuddy(value);
    grid.addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid.addWidget(value, row, 1);
    if (units)
        grid.addWidget(units, row, 2);
}

// Sets group and returns its grid. The grid is installed on the group box, which owns it, so
// callers keep only the reference while they add rows.
QGridLayout& NewGroup(QGroupBox*& group, QWidget* parent, const char* name, const char* title, QPoint at)
{
    group = new QGroupBox(QString::fromLatin1(title), parent);
    group->setObjectName(QString::fromLatin1(name));
    group->move(at);
    return *new QGridLayout(group);
}

// Like NewGroup but with no frame or title, and with zero margins so that the texts start exactly
// at the given point.
QGridLayout& NewHolder(QWidget*& holder, QWidget* parent, const char* name, QPoint at)
{
    holder = new QWidget(parent);
    holder->setObjectName(QString::fromLatin1(name));
    holder->move(at);
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    return *grid;
}

QPixmap TrayPicture(bool present)
{
    QPixmap picture(60, 44);
    // A new QPixmap holds undefined pixels until it is filled.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 1));
    // Three shelves 14 apart, with tops at 2, 16 and 30. An absent tray has the same outlines
    // without filling or red marks, so the two pictures can replace each other in place.
    for (int shelf = 0; shelf < 3; ++shelf) {
        painter.setBrush(present ? QColor(0x30, 0x30, 0x30) : QColor(Qt::transparent));
        painter.drawRect(2, 2 + shelf * 14, 55, 11);
        if (present) {
            painter.setBrush(QColor(0xC0, 0x00, 0x00));
            painter.drawRect(8, 4 + shelf * 14, 5, 3);
        }
    }
    return picture;
}

// The ellipse is inset by one pixel so that its smoothed outline stays inside the 14 by 14
// picture.
QPixmap LampPicture(const QColor& colour)
{
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(colour);
    painter.drawEllipse(1, 1, 12, 12);
    return picture;
}

QPixmap DistributionPicture()
{
    QPixmap picture(48, 48);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(kDCWireColour, 2));
    painter.setBrush(QColor(0xE0, 0xE0, 0xE0));
    painter.drawRect(2, 2, 43, 43);
    // Gives four lines, at 12, 22, 32 and 42, all inside the frame that ends at 45.
    for (int y = 12; y < 44; y += 10)
        painter.drawLine(10, y, 38, y);
    return picture;
}

QPixmap ThermometerPicture()
{
    QPixmap picture(16, 40);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(5, 1, 6, 30, 3, 3);
    painter.setBrush(QColor(0xC0, 0x00, 0x00));
    painter.drawEllipse(2, 26, 12, 12);
    // The column runs from 12 to 28 and the bulb begins at 26, so the two overlap and read as one.
    painter.drawRect(7, 12, 2, 16);
    return picture;
}

}  // namespace

TCaspeSystemForm::TCaspeSystemForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TSchematicFormOf(owner, node, parentControl)
{
    setObjectName(QStringLiteral("CaspeSystemForm"));
    CaspeSystemPanel = new QWidget(ScrollPanel);
    CaspeSystemPanel->setObjectName(QStringLiteral("CaspeSystemPanel"));
    CaspeSystemPanel->resize(kPanelWidth, kPanelHeight);

    // The wires first: the rack and the panels stand on them.
    // The AC wire runs under the rack to the bus, so that it meets a rack of any width.
    XWireACHorizontal = Wire(CaspeSystemPanel, "XWireACHorizontal", kACWireColour, {170, kDCBus.y(), kDCBus.x() - 170, kWire});
    // The height is 70 - 40 + 3 = 33, so the wire ends at 73, level with the lower edge of the
    // horizontal wire, and the corner is closed.
    XWireACVertical = Wire(CaspeSystemPanel, "XWireACVertical", kACWireColour, {170, 40, kWire, kDCBus.y() - 40 + kWire});
    XWireDCHorizontal = Wire(CaspeSystemPanel, "XWireDCHorizontal", kDCWireColour,
                             {kDCBus.x(), kDCBus.y(), kDistributionLeft - kDCBus.x(), kWire});
    // Starts at 94, below the bus, and is 96 high, so it ends at 190, the top of the tray picture.
    XWireDCVertical = Wire(CaspeSystemPanel, "XWireDCVertical", kDCWireColour,
                           {kDistributionLeft + 22, kDCBus.y() + 24, kWire, kTrayTop - kDCBus.y() - 24});

    QGridLayout& ac = NewGroup(PanelAC, CaspeSystemPanel, "PanelAC", "AC Distribution", {8, 8});
    ACVoltageValue = Value("ACVoltageValue");
    ACCurrentValue = Value("ACCurrentValue");
    XUnitACV = NewUnitLabel("XUnitACV", QStringLiteral("V"));
    XUnitACA = NewUnitLabel("XUnitACA", QStringLiteral("A"));
    AddRow(ac, "Voltage", ACVoltageValue, XUnitACV);
    AddRow(ac, "Current", ACCurrentValue, XUnitACA);

    QGridLayout& bus = NewHolder(BusPanel, CaspeSystemPanel, "BusPanel", {kDCBus.x() + 110, 8});
    BusVoltageValue = Value("BusVoltageValue");
    TotalRectifierCurrentValue = Value("TotalRectifierCurrentValue");
    AddRow(bus, "Bus Voltage", BusVoltageValue, NewUnitLabel("XUnitBusV", QStringLiteral("V")));
    AddRow(bus, "Rectifier Current", TotalRectifierCurrentValue, NewUnitLabel("XUnitRectA", QStringLiteral("A")));

    DistributionImage = Picture(CaspeSystemPanel, "DistributionImage", DistributionPicture(),
                                {kDistributionLeft, kDCBus.y() - 22});
    // This box has no rows, so the returned grid is not kept. It takes the place of
    // DistributionImage in the string layout and is hidden until then.
    NewGroup(PanelDC, CaspeSystemPanel, "PanelDC", "DC Distribution", {kDistributionLeft - 10, kDCBus.y() - 24});
    PanelDC->setMinimumSize(76, 48);
    PanelDC->hide();
    QGridLayout& load = NewHolder(LoadPanel, CaspeSystemPanel, "LoadPanel", {kDistributionLeft + 80, kDCBus.y() - 12});
    LoadCurrentValue = Value("LoadCurrentValue");
    load.addWidget(LoadCurrentValue, 0, 0);
    load.addWidget(NewUnitLabel("XUnitLoadA", QStringLiteral("A")), 0, 1);

    QGridLayout& battery =
        NewHolder(BatteryCurrentPanel, CaspeSystemPanel, "BatteryCurrentPanel", {kDistributionLeft + 32, kDCBus.y() + 50});
    BatteryCurrentValue = Value("BatteryCurrentValue");
    // Indexed by apDischarge and apCharge; the discharge picture is the one for a negative battery
    // current. Both are drawn once and swapped later.
    ArrowImages[apDischarge] = BatteryArrowPicture(true, kArrowSize);
    ArrowImages[apCharge] = BatteryArrowPicture(false, kArrowSize);
    BatteryCurrentArrowImage = new QLabel;
    BatteryCurrentArrowImage->setObjectName(QStringLiteral("BatteryCurrentArrowImage"));
    BatteryCurrentArrowImage->setFixedSize(kArrowSize, kArrowSize);
    // The design-time picture, until the first negative current.
    BatteryCurrentArrowImage->setPixmap(ArrowImages[apCharge]);
    battery.addWidget(BatteryCurrentArrowImage, 0, 0);
    battery.addWidget(BatteryCurrentValue, 0, 1);
    battery.addWidget(NewUnitLabel("XUnitBatteryA", QStringLiteral("A")), 0, 2);

    // The filled and the blank tray lie on the same spot, and ShowBatteryLayout shows one of them
    // at most.
    TrayImage = Picture(CaspeSystemPanel, "TrayImage", TrayPicture(true), {kDistributionLeft - 6, kTrayTop});
    BlankTray = Picture(CaspeSystemPanel, "BlankTray", TrayPicture(false), {kDistributionLeft - 6, kTrayTop});
    BlankTray->hide();
    TrayUrgent = Picture(CaspeSystemPanel, "TrayUrgent", LampPicture(Qt::red), {kDistributionLeft + 60, kTrayTop + 6});
    TrayNonUrgent =
        Picture(CaspeSystemPanel, "TrayNonUrgent", LampPicture(Qt::yellow), {kDistributionLeft + 60, kTrayTop + 24});
    TrayUrgent->setToolTip(TranslateText(QStringLiteral("Urgent")));
    TrayNonUrgent->setToolTip(TranslateText(QStringLiteral("Non-Urgent")));

    QGridLayout& trays = NewGroup(TrayPanel, CaspeSystemPanel, "TrayPanel", "Battery Trays", {200, kTrayTop - 20});
    NumberOfTraysValue = Value("NumberOfTraysValue");
    TrayTemperatureValue = Value("TrayTemperatureValue");
    dCLabel1 = NewUnitLabel("dCLabel1", QStringLiteral("dC"));
    BatteryCapacityValue = Value("BatteryCapacityValue");
    StateOfChargeValue = Value("StateOfChargeValue");
    ReserveTimeValue = Value("ReserveTimeValue");
    StateOfHealthValue = Value("StateOfHealthValue");
    AddRow(trays, "Number Of Trays", NumberOfTraysValue, nullptr);
    AddRow(trays, "Battery Temperature", TrayTemperatureValue, dCLabel1);
    AddRow(trays, "Battery Capacity", BatteryCapacityValue, NewUnitLabel("AHLabel1", QStringLiteral("Ah")));
    AddRow(trays, "State Of Charge", StateOfChargeValue, NewUnitLabel("PercentLabel", QStringLiteral("%")));
    AddRow(trays, "Reserve Time", ReserveTimeValue, NewUnitLabel("MinLabel", QStringLiteral("min")));
    AddRow(trays, "State Of Health", StateOfHealthValue, nullptr);
    // Left and width are 0 here, because they depend on the panel widths, which are known only in
    // FormCreate.
    XWireTrayLower = Wire(CaspeSystemPanel, "XWireTrayLower", kDCWireColour, {0, kTrayTop + 20, 0, kWire});
    XWireTrayUpper = Wire(CaspeSystemPanel, "XWireTrayUpper", kDCWireColour, {0, kDCBus.y(), 0, kWire});

    QGridLayout& string = NewGroup(StringPanel, CaspeSystemPanel, "StringPanel", "Battery String", {370, kStringTop});
    StringTemperatureValue = Value("StringTemperatureValue");
    BatteryPaneldCLabel = NewUnitLabel("BatteryPaneldCLabel", QStringLiteral("dC"));
    BatteryCellsPerStringValue = Value("BatteryCellsPerStringValue");
    C10CapacityValue = Value("C10CapacityValue");
    BatteryDischargeConditionValue = Value("BatteryDischargeConditionValue");
    AddRow(string, "Temperature", StringTemperatureValue, BatteryPaneldCLabel);
    AddRow(string, "Cells/String", BatteryCellsPerStringValue, nullptr);
    AddRow(string, "10Hr Capacity", C10CapacityValue, NewUnitLabel("BatteryPanelAhLabel1", QStringLiteral("Ah")));
    AddRow(string, "Discharge Condition", BatteryDischargeConditionValue,
           NewUnitLabel("BatteryPanelAhLabel2", QStringLiteral("Ah")));
    // The page starts in the tray layout; the string and room panels wait until the device is
    // known to have a battery string.
    StringPanel->hide();

    QGridLayout& room = NewGroup(RoomPanel, CaspeSystemPanel, "RoomPanel", "Room", {8, kStringTop});
    ImageAuxTemperature = new QLabel;
    ImageAuxTemperature->setObjectName(QStringLiteral("ImageAuxTemperature"));
    ImageAuxTemperature->setPixmap(ThermometerPicture());
    RoomTempValue = Value("RoomTempValue");
    XUnitAuxTemp = NewUnitLabel("XUnitAuxTemp", QStringLiteral("dC"));
    room.addWidget(ImageAuxTemperature, 0, 0, 2, 1);
    room.addWidget(RoomTempValue, 0, 1);
    room.addWidget(XUnitAuxTemp, 0, 2);
    RoomPanel->hide();

    // The rack is anchored at the left end of the DC wire. Its constructor already arranges the
    // images, before this page can be told of the height.
    FRackLayout = new TCaspeRackLayoutForm(owner, node, CaspeSystemPanel, XWireDCHorizontal->x(), XWireDCHorizontal->y());
    FRackLayout->CreateStep();
    FRackLayout->hide();
    // The rack hides the wires it stands on.
    XWireACHorizontal->stackUnder(FRackLayout->XBlockRack);
    XWireDCHorizontal->stackUnder(FRackLayout->XBlockRack);

    // With the design positions the string wire is 180 - 94 = 86 high and the tray wire 96. Only
    // the tray wire grows with the rack.
    FStringWireHeight = kStringTop - XWireDCVertical->y();
    FTrayWireBaseHeight = XWireDCVertical->height();
    FTrayWireHeight = FTrayWireBaseHeight;
    // Base positions for a rack of one shelf. RackResized adds the extra height to these and not
    // to the current positions, so repeated calls do not add up.
    FTrayImageTop = TrayImage->y();
    FBlankTrayTop = BlankTray->y();
    FTrayPanelTop = TrayPanel->y();
    FTrayLowerWireTop = XWireTrayLower->y();
    FTrayLampsTop = TrayUrgent->y();
    FPanelHeight = CaspeSystemPanel->height();
    // Connected last, since the callback reads the base values above and updates widgets that must
    // exist by then.
    FRackLayout->RackResized = [this] { RackResized(); };
}

// Runs the layout in dependent steps: panel sizes first, then the shift of the bus, then the wires
// and panels measured from it, and last the size of the content panel. Moving a step forward would
// measure geometry that still changes.
void TCaspeSystemForm::FormCreate()
{
    // Laid out from the translated texts: each panel as wide as its rows need.
    for (QWidget* panel : std::initializer_list<QWidget*>{PanelAC, BusPanel, PanelDC, LoadPanel, BatteryCurrentPanel,
                                                          TrayPanel, StringPanel, RoomPanel})
        panel->adjustSize();
    // The bus moves right as far as the AC panel's texts need: the widest rack keeps clear of it.
    const int shift = std::max(0, PanelAC->geometry().right() + kGap + kMaxRackWidth / 2 - XWireDCHorizontal->x());
    // If the AC panel's right edge is at 230, the shift is 230 + 16 + 105 - 330 = 21; at 150 the
    // sum is negative and nothing moves.
    if (shift > 0) {
        // The AC and room panels stay at the left edge. The rack block and plinth are left out
        // because MoveAnchor places them, and moving them here as well would be undone by it.
        for (QWidget* w : CaspeSystemPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != FRackLayout && w != PanelAC && w != RoomPanel && w != FRackLayout->XBlockRack && w != FRackLayout->XRecBase)
                w->move(w->x() + shift, w->y());
        // This arranges the rack again and so calls RackResized, while the wires and the panel
        // size below are not yet final.
        FRackLayout->MoveAnchor(XWireDCHorizontal->pos());
    }
    const int acLeft = PanelAC->geometry().right() + kGap / 2;
    // Runs from the middle of the AC panel's height down to the lower edge of the bus wire, next
    // to the panel's right side.
    XWireACVertical->setGeometry(acLeft, PanelAC->geometry().center().y(), kWire,
                                 XWireDCHorizontal->y() - PanelAC->geometry().center().y() + kWire);
    XWireACHorizontal->setGeometry(acLeft, XWireDCHorizontal->y(), XWireDCHorizontal->x() - acLeft, kWire);
    // A group box without rows asks for no room for its title.
    PanelDC->resize(std::max(PanelDC->width(), PanelDC->fontMetrics().horizontalAdvance(PanelDC->title()) + kGap),
                    PanelDC->height());
    // The DC distribution stands on the vertical wire; the load beside it, joined by the upper wire.
    const int wireMiddle = XWireDCVertical->x() + kWire / 2;
    // Centred on the wire whatever width the translated title has given the box.
    PanelDC->move(wireMiddle - PanelDC->width() / 2, PanelDC->y());
    // Both parts are measured although one of them is hidden, so the load panel stays in place
    // when the battery layout changes.
    const int distributionRight = std::max(DistributionImage->geometry().right(), PanelDC->geometry().right());
    LoadPanel->move(distributionRight + kGap, LoadPanel->y());
    // QRect::right is the last pixel inside the rectangle, so one is added to start the wire just
    // beyond the picture.
    const int imageRight = DistributionImage->geometry().right() + 1;
    XWireTrayUpper->setGeometry(imageRight, kDCBus.y(), LoadPanel->x() - imageRight, kWire);
    // The tray panel keeps clear of the trays, its lower wire reaching from its right edge to them.
    TrayPanel->move(std::max(kMargin, std::min(TrayPanel->x(), TrayImage->x() - kGap - TrayPanel->width())), TrayPanel->y());
    const int right = TrayPanel->x() + TrayPanel->width();
    XWireTrayLower->setGeometry(right, XWireTrayLower->y(), TrayImage->x() - right, kWire);
    // The content panel holds every part at its widest.
    QRect used;
    for (QWidget* w : CaspeSystemPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != FRackLayout)
            used |= w->geometry();
    // Hidden parts count as well, so the panel need not grow when the other battery layout
    // appears.
    CaspeSystemPanel->resize(used.right() + kMargin, used.bottom() + kMargin);
    FPanelHeight = CaspeSystemPanel->height();
    // isHidden tells whether the label itself was hidden. isVisible would also be false while a
    // parent is not yet on the screen.
    FACShown = !ACVoltageValue->isHidden();
    FArrowNegative = false;
    // The rack arranged before the page heard of it: the trays follow it now.
    RackResized();
}

// The embedded rack is a page of its own and has to be told of the mode separately.
void TCaspeSystemForm::SetEditMode(bool value)
{
    FRackLayout->SetEditMode(value);
    TSchematicFormOf::SetEditMode(value);
}

// The scroll panel takes the content panel's size, so this must run after each change of that
// size, as in RackResized.
void TCaspeSystemForm::SetScrollPanel()
{
    ScrollPanel->resize(CaspeSystemPanel->size());
    ScrollPanel->show();
}

// Moves what hangs below the rack. With 56 extra the tray picture goes from 190 to 246 and the
// tray panel from 170 to 226. The string and room panels and the string wire keep their places.
void TCaspeSystemForm::RackResized()
{
    const int extra = FRackLayout->ExtraHeight();
    TrayImage->move(TrayImage->x(), FTrayImageTop + extra);
    BlankTray->move(BlankTray->x(), FBlankTrayTop + extra);
    TrayUrgent->move(TrayUrgent->x(), FTrayLampsTop + extra);
    // The second lamp keeps its design distance of 18 below the first, so one recorded top serves
    // both.
    TrayNonUrgent->move(TrayNonUrgent->x(), FTrayLampsTop + 18 + extra);
    TrayPanel->move(TrayPanel->x(), FTrayPanelTop + extra);
    XWireTrayLower->move(XWireTrayLower->x(), FTrayLowerWireTop + extra);
    FTrayWireHeight = FTrayWireBaseHeight + extra;
    CaspeSystemPanel->resize(CaspeSystemPanel->width(), FPanelHeight + extra);
    // Must follow the new FTrayWireHeight, which ShowBatteryLayout applies to the vertical wire.
    // UpdateDisplay does not touch the rack, so it does not start another arrangement.
    UpdateDisplay();
    SetScrollPanel();
    UpdateScrollBars();
}

// Hides or shows the AC values and their units but not the captions. FACShown holds the last
// state, so an unchanged one costs nothing at each update.
void TCaspeSystemForm::ShowACValues(bool shown)
{
    if (shown == FACShown)
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{ACVoltageValue, ACCurrentValue, XUnitACV, XUnitACA})
        w->setVisible(shown);
    FACShown = shown;
}

void TCaspeSystemForm::UpdateACValues()
{
    const TCaspeACMetering* metering = Device->ACMetering.get();
    const bool fitted = metering && metering->IsFitted();
    ShowACValues(fitted);
    // Without fitted metering the labels are hidden and their texts left alone; they are written
    // again once metering is reported.
    if (!fitted)
        return;
    ACCurrentValue->setText(ValueTextOf(metering->ACCurrent));
    ACVoltageValue->setText(ValueTextOf(metering->ACVoltage));
}

// Chooses between two sets of widgets. A device without its system element gets the tray layout.
void TCaspeSystemForm::ShowBatteryLayout()
{
    const bool string = Device->System && Device->System->IsBatteryString();
    for (QWidget* w : std::initializer_list<QWidget*>{TrayPanel, XWireTrayLower, XWireTrayUpper, DistributionImage})
        w->setVisible(!string);
    for (QWidget* w : std::initializer_list<QWidget*>{StringPanel, RoomPanel, PanelDC})
        w->setVisible(string);
    // The string panel stays put, so its wire has a fixed height, while the tray wire includes the
    // rack's extra height.
    XWireDCVertical->resize(kWire, string ? FStringWireHeight : FTrayWireHeight);
    if (string) {
        // These four depend on alarms and tray count in the tray layout, so they are not in the
        // list above and must be hidden before returning.
        for (QWidget* w : std::initializer_list<QWidget*>{TrayImage, BlankTray, TrayUrgent, TrayNonUrgent})
            w->hide();
        return;
    }
    const TMibObject* trays = Device->Batteries ? Device->Batteries->NumberOfTrays : nullptr;
    // A count that is missing, not set or 0 shows the blank tray; 1 or more shows the filled one.
    const bool present = trays && trays->GetValueIsSet() && trays->GetIntegerValue() >= 1;
    TrayImage->setVisible(present);
    BlankTray->setVisible(!present);
    const TCaspeAlarmElement* alarms = Device->AlarmElement.get();
    // Without an alarm element both lamps stay dark.
    TrayUrgent->setVisible(alarms && alarms->IsTrayUrgentAlarmActive());
    TrayNonUrgent->setVisible(alarms && alarms->IsTrayNonUrgentAlarmActive());
}

void TCaspeSystemForm::ShowBatteryArrow()
{
    const TMibObject* battery = Device->Batteries ? Device->Batteries->BatteryCurrent : nullptr;
    // Three outcomes: true for a negative current, false for one that is not, and empty when no
    // direction can be given, which hides the arrow.
    const std::optional<bool> negative =
        BatteryCurrentDirection(Device->Load ? Device->Load->LoadCurrent : nullptr, battery);
    BatteryCurrentArrowImage->setVisible(negative.has_value());
    // The picture is replaced only when the sign changes. While the direction is unknown
    // FArrowNegative keeps its value, which still matches the hidden picture.
    if (negative && *negative != FArrowNegative) {
        BatteryCurrentArrowImage->setPixmap(ArrowImages[*negative ? apDischarge : apCharge]);
        FArrowNegative = *negative;
    }
}

// Only texts and the arrow change here; the battery layout remains as it was last shown.
void TCaspeSystemForm::ShowUnregistered()
{
    for (QLabel* text : {BusVoltageValue, LoadCurrentValue, BatteryCurrentValue, TotalRectifierCurrentValue,
                         TrayTemperatureValue, StringTemperatureValue, RoomTempValue, BatteryDischargeConditionValue,
                         BatteryCellsPerStringValue, C10CapacityValue, ACVoltageValue, ACCurrentValue})
        text->setText(QStringLiteral("?"));
    BatteryCurrentArrowImage->hide();
}

// Called for new values and by RackResized. The element pointers are tested at each use, since an
// element may be missing, and a null object is handed on to the text functions.
void TCaspeSystemForm::UpdateDisplay()
{
    if (!Device->Registered) {
        ShowUnregistered();
    } else {
        UpdateACValues();
        ShowBatteryLayout();
        const TMibObject* load = Device->Load ? Device->Load->LoadCurrent : nullptr;
        const TCaspeBatteries* batteries = Device->Batteries.get();
        const TMibObject* battery = batteries ? batteries->BatteryCurrent : nullptr;
        // Worked out from the load and battery currents, not read from the rectifiers.
        TotalRectifierCurrentValue->setText(TotalRectifierCurrentText(load, battery));
        BusVoltageValue->setText(ValueTextOf(Device->Voltages ? Device->Voltages->BusVoltage : nullptr));
        LoadCurrentValue->setText(ValueTextOf(load));
        BatteryCurrentValue->setText(ValueTextOf(battery));
        const TMibObject* trays = batteries ? batteries->NumberOfTrays : nullptr;
        NumberOfTraysValue->setText(ValueTextOf(trays));
        // A count that is not set becomes 0, so the capacity reads 0 and not a question mark;
        // otherwise it is the count times the capacity of one tray.
        const int trayCount = trays && trays->GetValueIsSet() ? trays->GetIntegerValue() : 0;
        BatteryCapacityValue->setText(QString::number(trayCount * kTrayCapacity));
        StateOfChargeValue->setText(ValueTextOf(batteries ? batteries->StateOfCharge : nullptr));
        ReserveTimeValue->setText(ValueTextOf(batteries ? batteries->ReserveTime : nullptr));
        StateOfHealthValue->setText(ValueTextOf(batteries ? batteries->StateOfHealth : nullptr));
        BatteryDischargeConditionValue->setText(ValueTextOf(batteries ? batteries->DischargeCondition : nullptr));
        ShowBatteryArrow();
        ShowTemperature(RoomTempValue, Device->System ? Device->System->AuxTemperature : nullptr);
        // Both layouts show the same battery temperature, and writing both labels keeps the hidden
        // one current for a change of layout.
        for (QLabel* text : {TrayTemperatureValue, StringTemperatureValue})
            ShowTemperature(text, batteries ? batteries->BatteryTemperature : nullptr);
        BatteryCellsPerStringValue->setText(ValueTextOf(batteries ? batteries->CellsPerString : nullptr));
        C10CapacityValue->setText(ValueTextOf(batteries ? batteries->C10Capacity : nullptr));
    }
    // Follows the layout chosen above. isHidden reports the panel's own state, so the right help
    // page is set even before the page is on the screen.
    SetHelpContext(CaspeSystemPanel, TrayPanel->isHidden() ? kStringHelp : kTrayHelp);
}

}  // namespace ovd
