/*
 * Draws the power system page: fixed panels for AC, DC, battery and alarms, with one or more rack
 * drawings between them. UpdateRacks compares the racks on show with the device's layout and the
 * show-all choice, then adds, drops or rebuilds them; whatever changes the racks' right edge must
 * also shift the controls beyond it by the same amount. UpdateDisplay refreshes racks and values
 * from the device, while PropertiesChanged redoes the racks when the layout or the choice changes.
 * Alarms reach the lamps and the racks separately, tied together by a flash phase and a flag for
 * racks whose alarms are still to be drawn.
 */
#include "devices/fyrna/pages/FyrnaSchematicFrm.h"

#include "app/controls/Meter.h"
#include "app/pages/AlarmLamps.h"
#include "app/pages/SchematicValues.h"
#include "app/pages/ValueText.h"
#include "app/users/CurrentUser.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaSystemAnalogs.h"
#include "devices/fyrna/pages/FyrnaPageRules.h"
#include "devices/fyrna/pages/FyrnaRackLayoutEditor.h"
#include "devices/fyrna/pages/FyrnaRackPictures.h"
#include "devices/fyrna/pages/FyrnaRectifierOpener.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace ovd {
namespace {

// Dynamic property that marks, with the value 1, the children of SchematicPanel that move with the
// racks' right edge.
constexpr const char* kTag = "Tag";
constexpr int kLeftStripX = 4;
constexpr int kLeftStripWidth = 92;
constexpr int kBusGap = 8;
constexpr int kControlPanelGap = 10;
constexpr int kLampSize = 14;
// Blue is the high byte in BGR order, so this is pure blue and not red.
constexpr unsigned kBusBlue = 0xFF0000;

TFyrnaRectifierOpener& RectifierOpener()
{
    // Created at the first call, so an opener can be set at any time, even during static
    // initialisation. It starts empty.
    static TFyrnaRectifierOpener opener;
    return opener;
}

QLabel* ValueText(QWidget* parent, const char* name, const char* hint = nullptr)
{
    QLabel* label = NewValueText(parent, name, QString(), 64, Qt::AlignRight | Qt::AlignVCenter);
    if (hint)
        label->setToolTip(QString::fromLatin1(hint));
    return label;
}

struct TValueRow {
    QLabel* Caption;
    QLabel* Unit;
};

// One row of a value panel: caption, value, unit.
TValueRow AddRow(QGridLayout& grid, const char* caption, QLabel* value, const char* unit)
{
    // Each call adds three items, so the item count divided by three is the next free row: after
    // two rows there are 6 items and the result is 2. The grid must be filled by this function
    // alone, or the rows would collide.
    const int row = grid.count() / 3;
    TValueRow labels{new QLabel(QString::fromLatin1(caption)), new QLabel(QString::fromLatin1(unit))};
    grid.addWidget(labels.Caption, row, 0);
    grid.addWidget(value, row, 1);
    grid.addWidget(labels.Unit, row, 2);
    return labels;
}

// False for a null object, for a value not yet received, and for NaN or infinity, so callers can
// go straight to their "N/A" text.
bool IsFinite(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() && std::isfinite(FyrnaNumericValue(obj));
}

}  // namespace

void SetFyrnaRectifierOpener(TFyrnaRectifierOpener opener)
{
    RectifierOpener() = std::move(opener);
}

// Does nothing while no opener is set, so a click on a rectifier is then without effect.
void OpenFyrnaRectifier(TFyrna& fyrna, TFyrnaRectifier& rectifier)
{
    if (RectifierOpener())
        RectifierOpener()(fyrna, rectifier);
}

TFyrnaSchematicForm::TFyrnaSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TSchematicFormOf(owner, node, parentControl)
{
    SchematicPanel = new QWidget(ScrollPanel);
    SchematicPanel->setObjectName(QStringLiteral("SchematicPanel"));
    SchematicPanel->setGeometry(QRect(QPoint(0, 0), kPanelSize));

    // Left of the racks: the AC side and the expand button.
    PanelAC = new QGroupBox(QStringLiteral("AC Distribution"), SchematicPanel);
    PanelAC->setObjectName(QStringLiteral("PanelAC"));
    auto* acGrid = new QGridLayout(PanelAC);
    MeanACVoltsIn = ValueText(PanelAC, "MeanACVoltsIn", "Mean AC Voltage");
    MeanACVoltsIn->setMinimumWidth(40);
    acGrid->addWidget(MeanACVoltsIn, 0, 0);
    acGrid->addWidget(new QLabel(QStringLiteral("V")), 0, 1);
    MeanACPowerIn = ValueText(PanelAC, "MeanACPowerIn", "Mean AC Power");
    MeanACPowerInUnit = new QLabel(QStringLiteral("kW"));
    acGrid->addWidget(MeanACPowerIn, 1, 0);
    acGrid->addWidget(MeanACPowerInUnit, 1, 1);
    MeanACPowerIn->hide();
    MeanACPowerInUnit->hide();
    PanelAC->setGeometry(kLeftStripX, 29, kLeftStripWidth, PanelAC->sizeHint().height());

    ExpandRackButtonPanel = new QWidget(SchematicPanel);
    ExpandRackButtonPanel->setObjectName(QStringLiteral("ExpandRackButtonPanel"));
    ExpandRackButtonPanel->setGeometry(kLeftStripX, PanelAC->geometry().bottom() + 8, kLeftStripWidth, 31);
    ExpandRackButton = new QToolButton(ExpandRackButtonPanel);
    ExpandRackButton->setObjectName(QStringLiteral("ExpandRackButton"));
    // Centres the 24 pixel button in the 92 pixel strip, at x = 34.
    ExpandRackButton->setGeometry((kLeftStripWidth - 24) / 2, 4, 24, 23);
    ExpandRackButton->setIconSize(QSize(13, 13));
    ExpandRackButtonPanel->hide();

    // Right of the racks: the DC bus and the column of values, lamps and buttons.
    const int busX = kFirstRackLeft + kLaidOutRackWidth + kBusGap;
    BusLine = NewWire(SchematicPanel, "BusLine", ColorFromBgr(kBusBlue));
    // This assumes a rack 110 pixels wide, since no rack exists yet. FormCreate corrects the
    // position once it knows the real width.
    BusLine->setGeometry(busX, 29, 3, 380);

    ControlPanel = new QWidget(SchematicPanel);
    ControlPanel->setObjectName(QStringLiteral("ControlPanel"));
    auto* column = new QVBoxLayout(ControlPanel);
    column->setContentsMargins(0, 0, 0, 0);

    PanelDC = new QGroupBox(QStringLiteral("DC Distribution"), ControlPanel);
    PanelDC->setObjectName(QStringLiteral("PanelDC"));
    auto* dcGrid = new QGridLayout(PanelDC);
    Voltage = ValueText(PanelDC, "Voltage", "Bus Voltage");
    RectifierCurrent = ValueText(PanelDC, "RectifierCurrent", "Rectifier Current");
    LoadCurrent = ValueText(PanelDC, "LoadCurrent", "Load Current");
    AddRow(*dcGrid, "Bus Voltage", Voltage, "V");
    AddRow(*dcGrid, "Rectifier Current", RectifierCurrent, "A");
    AddRow(*dcGrid, "Load Current", LoadCurrent, "A");
    DCMetering = ValueText(PanelDC, "DCMetering");
    const TValueRow metering = AddRow(*dcGrid, "DC Metering", DCMetering, "kWh");
    DCMeteringUnit = metering.Unit;
    // The whole row is hidden, caption included. The caption is kept in no member, so it has to be
    // hidden while the local struct is at hand.
    for (QWidget* w : {static_cast<QWidget*>(DCMetering), static_cast<QWidget*>(DCMeteringUnit),
                       static_cast<QWidget*>(metering.Caption)})
        w->hide();
    dcGrid->setColumnStretch(1, 1);
    column->addWidget(PanelDC);

    BatteryPanel = new QGroupBox(QStringLiteral("Battery String"), ControlPanel);
    BatteryPanel->setObjectName(QStringLiteral("BatteryPanel"));
    auto* batteryGrid = new QGridLayout(BatteryPanel);
    BatteryCurrent = ValueText(BatteryPanel, "BatteryCurrent");
    BatteryTemperature = ValueText(BatteryPanel, "BatteryTemperature");
    BatteryCapacity = ValueText(BatteryPanel, "BatteryCapacity");
    BatteryCapacityRemaining = ValueText(BatteryPanel, "BatteryCapacityRemaining");
    AddRow(*batteryGrid, "Battery Current", BatteryCurrent, "A");
    Label111 = AddRow(*batteryGrid, "Battery Temperature", BatteryTemperature, "dC").Unit;
    Label111->setObjectName(QStringLiteral("Label111"));
    AddRow(*batteryGrid, "Battery Capacity", BatteryCapacity, "Ah");
    AddRow(*batteryGrid, "Capacity Remaining", BatteryCapacityRemaining, "Ah");
    batteryGrid->setColumnStretch(1, 1);
    column->addWidget(BatteryPanel);

    AlarmPanel = new QGroupBox(ControlPanel);
    AlarmPanel->setObjectName(QStringLiteral("AlarmPanel"));
    auto* alarmColumn = new QVBoxLayout(AlarmPanel);
    auto* alarmRow = new QHBoxLayout;
    alarmColumn->addLayout(alarmRow);
    UrgentAlarmLED = new QLabel(AlarmPanel);
    UrgentAlarmLED->setObjectName(QStringLiteral("UrgentAlarmLED"));
    NonUrgentAlarmLED = new QLabel(AlarmPanel);
    NonUrgentAlarmLED->setObjectName(QStringLiteral("NonUrgentAlarmLED"));
    alarmRow->addWidget(UrgentAlarmLED);
    alarmRow->addWidget(new QLabel(QStringLiteral("Urgent")));
    alarmRow->addSpacing(12);
    alarmRow->addWidget(NonUrgentAlarmLED);
    alarmRow->addWidget(new QLabel(QStringLiteral("Non-Urgent")));
    alarmRow->addStretch(1);
    GoToAlarms = new QPushButton(QStringLiteral("Alarms"), AlarmPanel);
    GoToAlarms->setObjectName(QStringLiteral("GoToAlarms"));
    alarmColumn->addWidget(GoToAlarms, 0, Qt::AlignRight);
    column->addWidget(AlarmPanel);

    SummaryBtnPanel = new QWidget(ControlPanel);
    SummaryBtnPanel->setObjectName(QStringLiteral("SummaryBtnPanel"));
    auto* buttons = new QHBoxLayout(SummaryBtnPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    GoToControlSummary = new QPushButton(QStringLiteral("Control Functions"), SummaryBtnPanel);
    GoToControlSummary->setObjectName(QStringLiteral("GoToControlSummary"));
    GoToSystemSummary = new QPushButton(QStringLiteral("System Summary"), SummaryBtnPanel);
    GoToSystemSummary->setObjectName(QStringLiteral("GoToSystemSummary"));
    buttons->addWidget(GoToControlSummary);
    buttons->addWidget(GoToSystemSummary);
    column->addWidget(SummaryBtnPanel);
    column->addStretch(1);

    // Both are direct children of SchematicPanel, the only level ShiftTaggedControls searches. The
    // panels inside ControlPanel move along with it and must not be tagged themselves.
    for (QWidget* w : {BusLine, ControlPanel})
        w->setProperty(kTag, 1);

    AlarmFlashTimer.setInterval(kAlarmLampFlashMs);

    RackLayout1 = new QAction(QStringLiteral("&Rack Layout"), systemMenu);
    systemMenu->insertAction(Properties, RackLayout1);

    // Connects a signal to a handler that runs inside RunGuarded under the given name. The name
    // and the member pointer are captured by value because the connection outlives the
    // constructor, and passing this as context ends the connection with the form.
    const auto handle = [this](auto* sender, auto signal, const char* where, void (TFyrnaSchematicForm::*handler)()) {
        connect(sender, signal, this, [this, where, handler] { RunGuarded(where, [&] { (this->*handler)(); }); });
    };
    handle(ExpandRackButton, &QToolButton::clicked, "TFyrnaSchematicForm.ExpandRackButtonClick",
           &TFyrnaSchematicForm::ExpandRackButtonClick);
    handle(GoToAlarms, &QPushButton::clicked, "TFyrnaSchematicForm.GoToAlarmsClick", &TFyrnaSchematicForm::GoToAlarmsClick);
    handle(GoToControlSummary, &QPushButton::clicked, "TFyrnaSchematicForm.GoToControlSummaryClick",
           &TFyrnaSchematicForm::GoToControlSummaryClick);
    handle(GoToSystemSummary, &QPushButton::clicked, "TFyrnaSchematicForm.GoToSystemSummaryClick",
           &TFyrnaSchematicForm::GoToSystemSummaryClick);
    handle(RackLayout1, &QAction::triggered, "TFyrnaSchematicForm.RackLayout1Click", &TFyrnaSchematicForm::RackLayout1Click);
    handle(&AlarmFlashTimer, &QTimer::timeout, "TFyrnaSchematicForm.AlarmFlashTimerTimer",
           &TFyrnaSchematicForm::AlarmFlashTimerTimer);
    handle(&UpdateDataAgeTimer, &QTimer::timeout, "TFyrnaSchematicForm.UpdateDataAgeTimerTimer",
           &TFyrnaSchematicForm::UpdateDataAgeTimerTimer);
}

TFyrnaSchematicForm::~TFyrnaSchematicForm()
{
    AlarmFlashTimer.stop();
    UpdateDataAgeTimer.stop();
    // The racks were built on SchematicPanel, so they are destroyed while it still exists; QWidget
    // deletes its children later, in its own destructor.
    FRacks.clear();
}

// The steps depend on each other: the column is placed first, then the first rack is built, then
// the column is shifted to the rack's real edge. The panel height comes last, as it is taken from
// both the rack and the column.
void TFyrnaSchematicForm::FormCreate()
{
    // The column is laid out from its translated texts; the panel grows to hold it.
    const QSize columnSize = ControlPanel->sizeHint();
    const int columnX = BusLine->geometry().right() + kControlPanelGap;
    // The column fills the remaining width but never gets narrower than its contents. With columnX
    // at 150 the remaining width is 600 - 150 - 6 = 444, so a column needing 470 gets 470 and the
    // panel is widened below.
    ControlPanel->setGeometry(columnX, 8, std::max(columnSize.width(), kPanelSize.width() - columnX - 6),
                              std::max(columnSize.height(), kPanelSize.height() - 16));
    SchematicPanel->resize(std::max(kPanelSize.width(), ControlPanel->geometry().right() + 6),
                           std::max(kPanelSize.height(), ControlPanel->geometry().bottom() + 8));
    SetScrollPanel();

    const TFyrnaRackLayout* layout = FFyrna->RackLayout;
    ExpandRackButtonPanel->setVisible(layout && layout->RackCount > 1);
    // Recorded before the first UpdateRacks, which would otherwise see a change of size and
    // rebuild the rack made here.
    FLargeRacks = layout && layout->RectifierSize == TRectifierSize::rsLarge;
    FRacks.push_back(NewRack(1, kFirstRackLeft));
    // A rack 150 pixels wide moves the bus line and the column right by 40, and one 90 wide moves
    // them left by 20.
    ShiftTaggedControls(FRacks.front()->Width() - kLaidOutRackWidth);
    AdjustPanelHeight();
    FFlashPhase = true;
    // The new rack's LEDs are drawn at the first registered display update.
    FAlarmsDirty = true;
    ShowLamps();
    FixDegreeSigns();
}

void TFyrnaSchematicForm::SetHelpContexts()
{
    SetHelpContext(this, 1150);
    const std::pair<QWidget*, int> contexts[] = {
        {SchematicPanel, 1150},  {AlarmPanel, 1141},          {PanelAC, 1153},
        {PanelDC, 1156},         {MeanACVoltsIn, 1167},       {MeanACPowerIn, 1154},
        {Voltage, 1159},         {RectifierCurrent, 1160},    {LoadCurrent, 1161},
        {BatteryCurrent, 1162},  {BatteryTemperature, 1140},  {BatteryCapacity, 1165},
        {BatteryCapacityRemaining, 1166}, {SummaryBtnPanel, 1151}, {ExpandRackButtonPanel, 1169},
    };
    for (const auto& [widget, context] : contexts)
        SetHelpContext(widget, context);
}

void TFyrnaSchematicForm::FixDegreeSigns()
{
    // The unit reads as the degree sign.
    Label111->setText(FixDegreeSign(FyrnaDegreeText(QStringLiteral("dC"))));
}

// Has to follow each resize of SchematicPanel, because the scroll panel does not take over its
// size by itself here.
void TFyrnaSchematicForm::SetScrollPanel()
{
    ScrollPanel->resize(SchematicPanel->size());
}

std::unique_ptr<TFyrnaRack> TFyrnaSchematicForm::NewRack(int rackNumber, int left)
{
    // The rack keeps this callback, so it holds a guarded pointer that turns null when the form is
    // destroyed, and a late click is then ignored.
    QPointer<TFyrnaSchematicForm> self(this);
    std::unique_ptr<TFyrnaRack> rack = CreateRack(*FFyrna, rackNumber, *SchematicPanel, [self](int number) {
        if (self)
            self->ShowRectifier(number);
    });
    // The top depends on the rectifier size the rack was built with, so it can be set only after
    // the rack exists.
    rack->SetTop(RackTop(rack->RectifierSize()));
    rack->SetLeft(left);
    rack->BuildRackImage();
    return rack;
}

int TFyrnaSchematicForm::RacksRight() const
{
    // Without racks this is the edge the constructor laid the controls out for, so a difference
    // between two results remains a correct shift even then.
    return FRacks.empty() ? kFirstRackLeft + kLaidOutRackWidth : FRacks.back()->Right();
}

template <class F>
void TFyrnaSchematicForm::Locked(F body)
{
    // The switch is not counted: a nested call would turn updates on again when the inner body
    // ends, so Locked must not be used inside its own body.
    setUpdatesEnabled(false);
    const auto release = qScopeGuard([this] { setUpdatesEnabled(true); });
    body();
}

// Brings the racks on show into line with the layout. Racks are kept where possible: more racks
// are appended on the right and surplus ones removed there, and only a change that affects racks
// already drawn discards them all. Without a layout, one rack is shown and the expand button is
// hidden.
void TFyrnaSchematicForm::UpdateRacks()
{
    const TFyrnaRackLayout* layout = FFyrna->RackLayout;
    const TFyrnaRackLayoutView view = FyrnaRackLayoutOf(*FFyrna);
    int target = 1;
    if (layout && layout->RackCount > 1) {
        // With 3 racks in the layout the target is 3 when all are shown, up to kMaxRackCount, and
        // otherwise 1.
        target = FShowAllRacks ? std::min(layout->RackCount, kMaxRackCount) : 1;
        ExpandRackButton->setToolTip(
            TranslateText(FShowAllRacks ? QStringLiteral("Show only one rack.") : QStringLiteral("Show all racks.")));
        ExpandRackButton->setIcon(FyrnaRackPictures().ArrowImageList[FShowAllRacks ? 0 : 1]);
        ExpandRackButtonPanel->show();
    } else {
        ExpandRackButtonPanel->hide();
    }
    // Read before any rack is touched, because the shift at the end is the difference between the
    // new edge and this one.
    const int oldRight = RacksRight();
    bool rebuild = false;
    if (layout && !FRacks.empty()) {
        const TFyrnaRack& first = *FRacks.front();
        // The shelves a first rack would be built with now: only an upright Marsu rack's follow the
        // layout's tallest rack.
        const int magazines = RackImageSizeOf(view.Size, view.MagazineWidth, view.LargestMagazineCount()).Magazines;
        // A reversed layout numbers its racks from the right, so three places hold racks 3, 2, 1
        // while a single place holds rack 1. A change of count therefore changes what the first
        // place shows, and appending or removing at the end would give wrong numbers. The other
        // tests compare the properties the first rack was built with.
        rebuild = (view.Reversed && target != RackCount()) || view.Size != first.RectifierSize()
                  || view.MagazineWidth != first.MagazineWidth() || view.Reversed != FRacksReversed
                  || magazines != first.MagazineCount();
    }
    const bool large = layout && view.Size == TRectifierSize::rsLarge;
    // Also covers a layout that has gone away: large is then false, so racks that were large are
    // rebuilt although the comparison above was skipped.
    if (large != FLargeRacks) {
        rebuild = true;
        FLargeRacks = large;
    }
    if (rebuild) {
        // With the list empty, the loop below makes all the racks again. The flag has the next
        // UpdateDisplay give them their alarms if nothing else does so first.
        FRacks.clear();
        FAlarmsDirty = true;
    }
    while (RackCount() > target)
        FRacks.pop_back();
    // Tested after the removals, so it is true only if at least one rack is about to be made.
    const bool create = RackCount() < target;
    for (int i = RackCount() + 1; i <= target; ++i) {
        // For a target of 3 in a reversed layout, i = 1 gives rack 3 and i = 3 gives rack 1. A
        // single rack on show is rack 1 in either direction.
        const int number = target == 1 ? 1 : view.Reversed ? target - i + 1 : i;
        FRacks.push_back(NewRack(number, i == 1 ? kFirstRackLeft : FRacks.back()->GetNextLeft()));
    }
    // Removing surplus racks leaves the first one in place, and the height is taken from that one,
    // so it can change only when racks were made.
    if (create)
        AdjustPanelHeight();
    // Remembered for the next comparison. It starts false, so a reversed layout causes one rebuild
    // at the first call.
    if (layout)
        FRacksReversed = view.Reversed;
    // If the right edge goes from 120 to 360, the tagged controls and the panel's width both gain
    // 240; an unchanged edge gives 0 and no work.
    ShiftTaggedControls(RacksRight() - oldRight);
}

void TFyrnaSchematicForm::UpdateRectifiers()
{
    for (const std::unique_ptr<TFyrnaRack>& rack : FRacks)
        rack->UpdateRectifiers();
}

// Fits the panel to the tallest of its least height, the first rack and the control column, and
// can shrink it as well as grow it. A rack 500 high at top 20 asks for 500 + 20 + 5 = 525, which
// exceeds the least height of 457.
void TFyrnaSchematicForm::AdjustPanelHeight()
{
    if (FRacks.empty())
        return;
    const TFyrnaRack& first = *FRacks.front();
    const int racks = first.GetTotalHeight() + first.Top() + 5;
    const int column = ControlPanel->geometry().bottom() + 8;
    const int height = std::max({kPanelSize.height(), racks, column});
    if (height == SchematicPanel->height())
        return;
    SchematicPanel->resize(SchematicPanel->width(), height);
    SetScrollPanel();
    UpdateScrollBars();
}

// Widens or narrows the panel by delta and moves the tagged children by the same amount, so the
// space to their right stays constant. The height is left to AdjustPanelHeight.
void TFyrnaSchematicForm::ShiftTaggedControls(int delta)
{
    if (delta == 0)
        return;
    SchematicPanel->resize(SchematicPanel->width() + delta, SchematicPanel->height());
    for (QWidget* child : SchematicPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A child without the property yields 0 here, so the racks and the controls to their left
        // stay where they are.
        if (child->property(kTag).toInt() == 1)
            child->move(child->x() + delta, child->y());
    }
    SetScrollPanel();
    UpdateScrollBars();
}

void TFyrnaSchematicForm::UpdateDisplay()
{
    MeanACPowerIn->hide();
    MeanACPowerInUnit->hide();
    const TFyrnaSystemAnalogs* analogs = FFyrna->SystemAnalogs;
    // Without valid analog values nothing below runs, so the labels keep their last texts and the
    // racks are not refreshed either.
    if (!analogs || !analogs->ValuesValid()) {
        UpdateDataAgeTimer.Follow(false);
        return;
    }
    // Racks are refreshed only for a registered device, and UpdateRacks goes first so that racks
    // it has just made are filled in the same pass. The flag is tested last because UpdateRacks
    // may have set it.
    if (FFyrna->Registered) {
        UpdateRacks();
        UpdateRectifiers();
        if (FAlarmsDirty)
            UpdateAlarmIndicators();
    }
    using A = TFyrnaSystemAnalogs;
    MeanACVoltsIn->setText(FormatFloatOrNA(0, FyrnaNumericValue(analogs->Value(A::avInternalValue5))));
    Voltage->setText(FormatFloatOrNA(2, FyrnaNumericValue(analogs->Value(A::avSystemVoltage))));
    RectifierCurrent->setText(FormatFloatOrNA(0, analogs->GetRectifierCurrent()));
    LoadCurrent->setText(FyrnaObjectText(analogs->Value(A::avLoadCurrent)));
    BatteryCurrent->setText(FyrnaObjectText(analogs->Value(A::avBatteryCurrent)));
    BatteryTemperature->setText(FyrnaObjectText(analogs->Value(A::avBatteryTemperature)));
    const TMibObject* capacity = FFyrna->Batteries ? FFyrna->Batteries->Object(TFyrnaBatteries::boTotalCapacity) : nullptr;
    BatteryCapacity->setText(IsFinite(capacity) ? capacity->GetValueAsString() : TranslateText(QStringLiteral("N/A")));
    const TMibObject* remaining = analogs->Value(A::avInternalValue1);
    if (IsFinite(remaining)) {
        BatteryCapacityRemaining->setText(remaining->GetValueAsString());
        BatteryCapacityRemaining->setToolTip(TranslateFormat(QStringLiteral("Reserve Time = %s minutes."),
                                                             {FyrnaObjectText(analogs->Value(A::avInternalValue2))}));
    } else {
        BatteryCapacityRemaining->setText(TranslateText(QStringLiteral("N/A")));
        // Removes the reserve time of an earlier reading, which would otherwise still show beside
        // "N/A".
        BatteryCapacityRemaining->setToolTip(QString());
    }
    UpdateDataAgeTimer.Follow(true);
}

void TFyrnaSchematicForm::UpdateDataAgeTimerTimer()
{
    UpdateDataAgeTimer.Tick();
}

// Returns -1 when the device has no system analogs to take an age from.
double TFyrnaSchematicForm::GetDataAge() const
{
    return FFyrna->SystemAnalogs ? FFyrna->SystemAnalogs->GetAge() : -1.0;
}

// Redraws the two lamps and keeps the flash timer running exactly as long as one of them needs it.
// If no alarm states can be had, default states are used.
void TFyrnaSchematicForm::ShowLamps()
{
    const TRpsAlarmStates states = RpsAlarmStatesOf(*FFyrna).value_or(TRpsAlarmStates{});
    const TAlarmLamps lamps = AlarmLamps(states, !FFlashPhase);
    UrgentAlarmLED->setPixmap(LampPixmap(lamps.Urgent, kLampSize));
    NonUrgentAlarmLED->setPixmap(LampPixmap(lamps.NonUrgent, kLampSize));
    // Starting an active QTimer begins its interval afresh, so repeated calls would keep putting
    // off the next flash. Hence it is started only when idle.
    if (lamps.Flashing && !AlarmFlashTimer.isActive())
        AlarmFlashTimer.start();
    else if (!lamps.Flashing)
        AlarmFlashTimer.stop();
}

// The lamps are drawn in any case, but the racks only for a registered device. Until then the flag
// stays set, and the first UpdateDisplay that finds the device registered and its values valid
// calls this again.
void TFyrnaSchematicForm::UpdateAlarmIndicators()
{
    ShowLamps();
    if (!FFyrna->Registered) {
        FAlarmsDirty = true;
        return;
    }
    FAlarmsDirty = false;
    for (const std::unique_ptr<TFyrnaRack>& rack : FRacks)
        rack->UpdateAlarms(FFlashPhase);
}

void TFyrnaSchematicForm::AlarmFlashTimerTimer()
{
    // The phase changes once per tick, before both uses, so racks and lamps stay in step.
    // ShowLamps then also stops the timer if the flashing has ended.
    FFlashPhase = !FFlashPhase;
    if (FFyrna->Registered) {
        for (const std::unique_ptr<TFyrnaRack>& rack : FRacks)
            rack->Flash(FFlashPhase);
    }
    ShowLamps();
}

void TFyrnaSchematicForm::PropertiesChanged()
{
    // Updates are held so the user does not see racks removed, rebuilt and shifted one by one.
    // Alarms come last because the racks must exist before they can be given any.
    Locked([this] {
        UpdateRacks();
        if (FFyrna->Registered)
            UpdateRectifiers();
        UpdateAlarmIndicators();
    });
}

void TFyrnaSchematicForm::ExpandRackButtonClick()
{
    FShowAllRacks = !FShowAllRacks;
    PropertiesChanged();
}

// Returns the page to its starting state of one rack, show-all off and no expand button. The next
// UpdateRacks shows the button again if the layout has several racks, and rebuilds the rack if
// they are large.
void TFyrnaSchematicForm::RpsReplaced(TRps& next)
{
    TSchematicFormOf::RpsReplaced(next);
    // Taken before the old racks are cleared, since the bus line and the column still stand at
    // their edge.
    const int oldRight = RacksRight();
    ExpandRackButtonPanel->hide();
    FLargeRacks = false;
    FShowAllRacks = false;
    FRacks.clear();
    FRacks.push_back(NewRack(1, kFirstRackLeft));
    FAlarmsDirty = true;
    ShiftTaggedControls(RacksRight() - oldRight);
}

// Reached from a click in a rack's drawing. A device without rectifiers, or a number for which
// GetRectifier finds none, leaves the click without effect.
void TFyrnaSchematicForm::ShowRectifier(int rectifierNumber)
{
    if (!FFyrna->Rectifiers)
        return;
    if (TFyrnaRectifier* rectifier = FFyrna->Rectifiers->GetRectifier(rectifierNumber))
        OpenFyrnaRectifier(*FFyrna, *rectifier);
}

// The captions are passed in English, untranslated, to find the page's node below this one, so a
// change to a caption has to be made in both places.
void TFyrnaSchematicForm::GoToPage(const char* caption)
{
    GoToNodeBelow(Node(), {caption});
}

void TFyrnaSchematicForm::GoToControlSummaryClick()
{
    GoToPage("Control Processes");
}

void TFyrnaSchematicForm::GoToAlarmsClick()
{
    GoToPage("Alarm Configuration");
}

void TFyrnaSchematicForm::GoToSystemSummaryClick()
{
    GoToPage("System Summary");
}

void TFyrnaSchematicForm::systemMenuPopup()
{
    TSchematicFormOf::systemMenuPopup();
    // The main window holds who is logged on; nobody has a right without it.
    static const TUser nobody;
    // The cast gives null when there is no main window or it does not hold a user, and the static
    // empty user then stands in.
    const auto* holder = dynamic_cast<const ICurrentUserHolder*>(ApplicationMainForm());
    const TUser& user = holder ? holder->CurrentUser() : nobody;
    // Either right is enough to see the item. Whether it can be chosen is a separate question,
    // answered by the layout and by this form both allowing edits.
    RackLayout1->setVisible(user.HasRight(ar_ConfigChanges) || user.HasRight(ar_EditMapLayout));
    RackLayout1->setEnabled(FFyrna->RackLayout && FFyrna->RackLayout->CanEdit() && CanEdit());
}

void TFyrnaSchematicForm::RackLayout1Click()
{
    if (!FFyrna->RackLayout)
        return;
    // The editor may report back after this page has been closed, so the callback tests a guarded
    // pointer before it refreshes the racks.
    QPointer<TFyrnaSchematicForm> self(this);
    EditFyrnaRackLayout(Owner(), *FFyrna->RackLayout, [self] {
        if (self)
            self->PropertiesChanged();
    });
}

// Takes a show-all choice from outside the button, such as a restored view state. An unchanged
// choice returns early, which spares a needless pass over racks and alarms.
void TFyrnaSchematicForm::ApplyChoice(bool showAllRacks)
{
    if (showAllRacks == FShowAllRacks)
        return;
    FShowAllRacks = showAllRacks;
    PropertiesChanged();
}

void RegisterFyrnaSchematicForm()
{
    TFyrnaSchematicFormState::Register();
}

}  // namespace ovd
