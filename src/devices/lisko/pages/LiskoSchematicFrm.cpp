/*
 * Lays out a device's schematic page and keeps its values and lamps up to date. The constructor
 * places the painted rack, the two value panels and the alarm controls side by side in a content
 * widget, which draws the bus lines from the positions the layout gave them. UpdateDisplay then
 * copies the polled analogues into the labels, has the data-age timer follow whether they are
 * known, and refreshes the lamps. Timer ticks and button clicks reach their handlers through
 * RunGuarded.
 */
#include "devices/lisko/pages/LiskoSchematicFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/SchematicValues.h"
#include "app/pages/UnknownValueTexts.h"
#include "app/pages/ValueText.h"
#include "core/TemperatureScale.h"
#include "devices/lisko/LiskoAlarmPolledAnalogues.h"
#include "devices/lisko/LiskoRps.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovd {
namespace {

constexpr int kSchematicValueWidth = 64;
// Used both as the spacing of the columns and to place the vertical bus line, so the line stays in
// the middle of the gap between rack and panels.
constexpr int kBusGap = 40;

// The controller's rack: a cabinet with the controller on top and three rectifiers below it.
QPixmap RackPicture()
{
    constexpr int kWidth = 96;
    constexpr int kHeight = 168;
    QPixmap picture(kWidth, kHeight);
    // A new pixmap's content is undefined, so it is cleared first; the area outside the rounded
    // corners stays transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    painter.setBrush(QColor(0x70, 0x70, 0x78));
    painter.drawRoundedRect(QRectF(1, 1, kWidth - 2, kHeight - 2), 4, 4);
    // The controller: a display and its two lamps.
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    painter.setBrush(QColor(0xD8, 0xD8, 0xD0));
    painter.drawRect(QRectF(8, 8, kWidth - 16, 34));
    painter.setBrush(QColor(0x30, 0x60, 0x40));
    // The display ends at x = 14 + 54 = 68, which leaves the lamps, starting at 96 - 22 = 74,
    // clear of it.
    painter.drawRect(QRectF(14, 14, kWidth - 42, 22));
    painter.setBrush(QColor(0x00, 0xC0, 0x00));
    painter.drawEllipse(QRectF(kWidth - 22, 16, 7, 7));
    painter.setBrush(QColor(0xE0, 0xA0, 0x00));
    painter.drawEllipse(QRectF(kWidth - 22, 27, 7, 7));
    for (int i = 0; i < 3; ++i) {
        // The rectifiers start at 50, 88 and 126. The last ends at 158, inside the cabinet's
        // height of 168.
        const qreal top = 50 + i * 38;
        painter.setBrush(QColor(0xC8, 0xC8, 0xC0));
        painter.drawRect(QRectF(8, top, kWidth - 16, 32));
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        // The four lines lie 7 to 25 below the rectifier's top, within its height of 32, and end
        // at x = 62, short of the lamp at 72.
        for (int slot = 0; slot < 4; ++slot)
            painter.drawLine(QPointF(16, top + 7 + slot * 6), QPointF(kWidth - 34, top + 7 + slot * 6));
        painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
        painter.setBrush(QColor(0x00, 0xC0, 0x00));
        painter.drawEllipse(QRectF(kWidth - 24, top + 12, 8, 8));
    }
    return picture;
}

// The content of the page, which draws the DC bus from the rack to the panels it feeds.
class TSchematicContent : public QWidget {
public:
    using QWidget::QWidget;
    // Rack and the panels in Fed must be direct children of this widget, because paintEvent uses
    // their geometry() as its own coordinates. The pointers are borrowed; the widgets belong to
    // their Qt parent.
    QWidget* Rack = nullptr;
    std::vector<QWidget*> Fed;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QWidget::paintEvent(e);
        // Until the constructor of the page has set both members there is nothing to join, and
        // Rack would be dereferenced as null.
        if (!Rack || Fed.empty())
            return;
        QPainter painter(this);
        painter.setPen(QPen(kDCWireColour, 3));
        const QRect rack = Rack->geometry();
        // Half of the 40-pixel gap puts the bus 20 pixels to the right of the rack's edge.
        const int busX = rack.right() + kBusGap / 2;
        // The span starts at the rack's own height, so the vertical line meets the rack's feed
        // even when the panels lie all above or all below it. With the rack's centre at 200 and
        // panels at 90 and 260, the line runs from 90 to 260.
        int top = rack.center().y();
        int bottom = top;
        painter.drawLine(rack.right(), rack.center().y(), busX, rack.center().y());
        for (const QWidget* panel : Fed) {
            const int y = panel->geometry().center().y();
            painter.drawLine(busX, y, panel->geometry().left(), y);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        // Drawn after the loop, since top and bottom are final only once every fed panel has been
        // visited.
        painter.drawLine(busX, top, busX, bottom);
    }
};

// Appends a caption and its value as a new row and returns the value label. The caption label is
// handed back through captionLabel when the caller needs to change its text later, as with the
// temperature unit.
QLabel* Value(QGridLayout& grid, const char* caption, const char* name, QLabel** captionLabel = nullptr)
{
    // Both labels start without a parent; adding them to a grid that is installed on a panel gives
    // them that panel as parent, which then owns them.
    QLabel* value = NewValueText(nullptr, name, TUnknownValueTexts::Unknown(), kSchematicValueWidth,
                                 Qt::AlignRight | Qt::AlignVCenter);
    auto* label = new QLabel(QString::fromLatin1(caption));
    label->setBuddy(value);
    if (captionLabel)
        *captionLabel = label;
    // An empty QGridLayout already reports one row, so the first pair goes to row 1 and row 0
    // stays empty.
    const int row = grid.rowCount();
    grid.addWidget(label, row, 0);
    grid.addWidget(value, row, 1);
    return value;
}

// Hands the new panel's layout back through grid. The caller reuses one pointer, so a panel's
// values must be added before the next call replaces it.
QGroupBox* Panel(QWidget* parent, const char* name, const char* title, QGridLayout*& grid)
{
    auto* panel = new QGroupBox(QString::fromLatin1(title), parent);
    panel->setObjectName(QString::fromLatin1(name));
    grid = new QGridLayout(panel);
    return panel;
}

QLabel* Lamp(QWidget* parent, const char* name)
{
    auto* lamp = new QLabel(parent);
    lamp->setObjectName(QString::fromLatin1(name));
    return lamp;
}

}  // namespace

// Builds the columns from left to right: rack, value panels, then alarms and navigation. The
// stretches at the ends take up spare room, so the parts keep together at the top left.
TLiskoSchematicForm::TLiskoSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TSizedPageOf(owner, node, parentControl)
{
    setObjectName(QStringLiteral("LiskoSchematicForm"));
    auto* scrollLayout = new QVBoxLayout(ScrollPanel);
    scrollLayout->setContentsMargins(0, 0, 0, 0);
    auto* content = new TSchematicContent(ScrollPanel);
    content->setObjectName(QStringLiteral("LiskoScrollPanel"));
    scrollLayout->addWidget(content);
    SchematicPanel = content;

    auto* columns = new QHBoxLayout(content);
    columns->setSpacing(kBusGap);
    RackImage = new QLabel(content);
    RackImage->setObjectName(QStringLiteral("RackImage"));
    RackImage->setPixmap(RackPicture());
    columns->addWidget(RackImage, 0, Qt::AlignVCenter);

    auto* panels = new QVBoxLayout;
    QGridLayout* grid = nullptr;
    DCPanel = Panel(content, "DCPanel", "DC Distribution", grid);
    FloatVoltageValue = Value(*grid, "Float Voltage (V)", "FloatVoltageValue");
    LoadCurrentValue = Value(*grid, "Load Current (A)", "LoadCurrentValue");
    panels->addWidget(DCPanel);
    panels->addSpacing(24);
    BatteryPanel = Panel(content, "BatteryPanel", "Battery String", grid);
    BatteryCurrentValue = Value(*grid, "Battery Current (A)", "BatteryCurrentValue");
    BatteryTemperatureValue = Value(*grid, "Temperature (dC)", "BatteryTemperatureValue", &TemperatureLabel);
    panels->addWidget(BatteryPanel);
    panels->addStretch(1);
    columns->addLayout(panels);
    // Set after both panels exist. A further panel on the DC bus has to be added to Fed, or it
    // gets no line.
    content->Rack = RackImage;
    content->Fed = {DCPanel, BatteryPanel};

    auto* controls = new QVBoxLayout;
    AlarmPanel = new QGroupBox(QStringLiteral("Alarms"), content);
    AlarmPanel->setObjectName(QStringLiteral("AlarmPanel"));
    auto* alarmColumn = new QVBoxLayout(AlarmPanel);
    auto* alarmRow = new QHBoxLayout;
    UrgentAlarmLED = Lamp(AlarmPanel, "UrgentAlarmLED");
    NonUrgentAlarmLED = Lamp(AlarmPanel, "NonUrgentAlarmLED");
    alarmRow->addWidget(UrgentAlarmLED);
    alarmRow->addWidget(new QLabel(QStringLiteral("Urgent"), AlarmPanel));
    alarmRow->addSpacing(12);
    alarmRow->addWidget(NonUrgentAlarmLED);
    alarmRow->addWidget(new QLabel(QStringLiteral("Non-Urgent"), AlarmPanel));
    alarmRow->addStretch(1);
    alarmColumn->addLayout(alarmRow);
    GoToAlarms = new QPushButton(QStringLiteral("Alarms"), AlarmPanel);
    GoToAlarms->setObjectName(QStringLiteral("GoToAlarms"));
    alarmColumn->addWidget(GoToAlarms, 0, Qt::AlignRight);
    controls->addWidget(AlarmPanel);
    GoToControlSummary = new QPushButton(QStringLiteral("Control Functions"), content);
    GoToControlSummary->setObjectName(QStringLiteral("GoToControlSummary"));
    controls->addWidget(GoToControlSummary);
    controls->addStretch(1);
    columns->addLayout(controls);
    columns->addStretch(1);

    // The lamp pair owns the flash timer, so it must exist before the timer is connected below.
    FLamps = std::make_unique<TAlarmLampPair>(UrgentAlarmLED, NonUrgentAlarmLED, kLampSize);
    // Wires a signal to a member function through RunGuarded, with the given name identifying the
    // handler. The connected lambda copies where and handler, because it outlives this
    // constructor; where must therefore point to a string that lasts, such as a literal.
    const auto handle = [this](auto* sender, auto signal, const char* where, void (TLiskoSchematicForm::*handler)()) {
        connect(sender, signal, this, [this, where, handler] { RunGuarded(where, [&] { (this->*handler)(); }); });
    };
    handle(GoToControlSummary, &QPushButton::clicked, "TLiskoSchematicForm.GoToControlSummaryClick",
           &TLiskoSchematicForm::GoToControlSummaryClick);
    handle(GoToAlarms, &QPushButton::clicked, "TLiskoSchematicForm.GoToAlarmsClick",
           &TLiskoSchematicForm::GoToAlarmsClick);
    handle(&FLamps->FlashTimer, &QTimer::timeout, "TLiskoSchematicForm.Timer1Timer", &TLiskoSchematicForm::Timer1Timer);
    handle(&UpdateDataAgeTimer, &QTimer::timeout, "TLiskoSchematicForm.UpdateDataAgeTimerTimer",
           &TLiskoSchematicForm::UpdateDataAgeTimerTimer);
}

// Works on the label's current text, so the result of one call is the input of the next. The
// degree sign is dealt with before the temperature unit.
void TLiskoSchematicForm::FixDegreeSigns()
{
    TemperatureLabel->setText(WithTemperatureUnit(FixDegreeSign(TemperatureLabel->text())));
}

void TLiskoSchematicForm::SetHelpContexts()
{
    // BatteryPanel is not in this table, so it gets no topic of its own here.
    const std::pair<QWidget*, int> contexts[] = {
        {this, 3150},           {SchematicPanel, 3150},      {BatteryTemperatureValue, 3140},
        {AlarmPanel, 3141},     {DCPanel, 3156},             {FloatVoltageValue, 3159},
        {LoadCurrentValue, 3161}, {BatteryCurrentValue, 3162},
    };
    for (const auto& [widget, context] : contexts)
        SetHelpContext(widget, context);
}

// There are three cases. Known values are shown; an unregistered device shows the unknown text; a
// registered device whose values are not available at the moment keeps the texts it had.
void TLiskoSchematicForm::UpdateDisplay()
{
    const TLiskoAlarmPolledAnalogues* analogues = Device->AlarmPolledAnalogues.get();
    // The pointer is tested before its members are read, as the analogues element may not exist.
    const bool known = Device->Registered && analogues && analogues->ValuesAvailable && analogues->HasObjects();
    if (known) {
        SetStaticText(FloatVoltageValue, ValueTextOf(analogues->FloatVoltage.get()));
        // A channel value, which says nothing of its kind: the temperature is converted here.
        ShowCelsiusTemperature(BatteryTemperatureValue, analogues->BatteryTemperature.get());
        SetStaticText(BatteryCurrentValue, ValueTextOf(analogues->BoostCurrent.get()));
        SetStaticText(LoadCurrentValue, ValueTextOf(analogues->BusCurrent.get()));
    } else if (!Device->Registered) {
        for (QLabel* text : {FloatVoltageValue, BatteryTemperatureValue, BatteryCurrentValue, LoadCurrentValue})
            SetStaticText(text, TUnknownValueTexts::Unknown());
        // The temperature's tooltip goes with its value, so none is left beside the unknown text.
        BatteryTemperatureValue->setToolTip(QString());
    }
    UpdateDataAgeTimer.Follow(known);
    UpdateAlarmIndicators();
}

void TLiskoSchematicForm::UpdateAlarmIndicators()
{
    // While the device is unregistered the lamps are left as they were.
    if (Device->Registered)
        FLamps->Show(*Device);
}

void TLiskoSchematicForm::Timer1Timer()
{
    FLamps->Flash(*Device);
}

void TLiskoSchematicForm::UpdateDataAgeTimerTimer()
{
    UpdateDataAgeTimer.Tick();
}

double TLiskoSchematicForm::GetDataAge() const
{
    // Without the analogues element there is no age to give, and -1.0 stands for that.
    return Device->AlarmPolledAnalogues ? Device->AlarmPolledAnalogues->GetAge() : -1.0;
}

void TLiskoSchematicForm::GoToControlSummaryClick()
{
    // The target is found by its name below this page's node, so the text here has to agree with
    // that node's name, whatever the button's caption says.
    GoToNodeBelow(*this, Node(), {QStringLiteral("Control Processes")});
}

void TLiskoSchematicForm::GoToAlarmsClick()
{
    GoToNodeBelow(*this, Node(), {QStringLiteral("Alarm Configuration")});
}

}  // namespace ovd
