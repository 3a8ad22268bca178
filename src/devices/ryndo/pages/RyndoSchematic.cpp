/*
 * Draws a power system's one-line diagram: AC and DC distribution, rectifier and battery joined by
 * coloured bars, with value boxes, alarm lamps and links laid over them. The constructor builds
 * the widgets a TRyndoSchematicLayout asks for, and FormCreate then sizes and places what depends
 * on text widths, so it has to run after construction. UpdateDisplay writes the measured values
 * and turns the battery arrow, while PropertiesChanged refreshes the web link and the alarm lamps.
 * The lamp states stored by UpdateAlarmIndicators are what the flash timer reads on each tick.
 * Clicks on the rectifier picture and the button end in GoToPage, which finds the target node by
 * its caption.
 */
#include "devices/ryndo/pages/RyndoSchematic.h"

#include "alarms/RpsAlarmList.h"
#include "app/controls/Meter.h"
#include "app/pages/SchematicValues.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/PrecisionModifiers.h"
#include "platform/Guarded.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopeGuard>
#include <cmath>

namespace ovd {
namespace {

// These colours carry blue in the high byte and red in the low one, the reverse of Qt's own order,
// so 0x0000FF is red. They have to pass through ColorFromBgr before they reach a pen or palette.
constexpr unsigned kSchematicAcRed = 0x0000FF;
constexpr unsigned kSchematicDcBlue = 0xFF0000;
constexpr unsigned kSchematicNavy = 0x800000;
constexpr int kSchematicImageSize = 48;
constexpr int kSchematicGap = 4;
// Where the battery's branch leaves the DC bus, and where the DC distribution's picture stands.
constexpr int kBatteryBranchLeft = 270;
// The wire values' unit labels stretch up to these two x positions, so moving the branch or the
// picture here also moves where those labels end.
constexpr int kDcDistributionLeft = 348;

// The geometry is in the parent's coordinates. Bars created first lie beneath widgets created
// later, which is why the value boxes come after them in the constructor.
QFrame* SchematicBar(QWidget* parent, const QRect& geometry, unsigned bgr)
{
    QFrame* bar = NewWire(parent, "", ColorFromBgr(bgr));
    bar->setGeometry(geometry);
    return bar;
}

// The diagram's pictures, drawn here rather than loaded.
enum class TSchematicPicture { AcDistribution, Rectifier, DcDistribution, Thermometer, Alarm };

QPixmap SchematicPicture(TSchematicPicture kind)
{
    const QSize size = kind == TSchematicPicture::Thermometer ? QSize(16, 32)
                       : kind == TSchematicPicture::Alarm   ? QSize(16, 16)
                                                            : QSize(kSchematicImageSize, kSchematicImageSize);
    // A new pixmap holds undefined pixels, so it is cleared before painting. The transparent fill
    // lets the panel show around the thermometer and the alarm triangle.
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the outline inside the pixmap: on a 48-pixel picture the box runs from 1.5
    // to 46.5, and a pen 2 wide reaches 0.5 and 47.5.
    const QRectF box(1.5, 1.5, size.width() - 3, size.height() - 3);
    // One wave made of two curves that meet at the centre, the left half above it and the right
    // half below. A control point at twice the height pulls the curve to about 8/9 of the height,
    // so a height of 5 peaks near 4.4 pixels.
    const auto sine = [&p](const QPointF& centre, double halfWidth, double height) {
        QPainterPath path(centre - QPointF(halfWidth, 0));
        path.cubicTo(centre + QPointF(-halfWidth / 2, -height * 2), centre + QPointF(0, 0), centre);
        path.cubicTo(centre, centre + QPointF(halfWidth / 2, height * 2), centre + QPointF(halfWidth, 0));
        p.drawPath(path);
    };
    switch (kind) {
    case TSchematicPicture::AcDistribution:
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(QColor(0xF0, 0xF0, 0xF0));
        p.drawRect(box);
        p.setPen(QPen(ColorFromBgr(kSchematicAcRed), 3));
        // drawPath fills with the current brush, and without this the open wave would be filled as
        // well as stroked.
        p.setBrush(Qt::NoBrush);
        sine(box.center(), 14, 5);
        break;
    case TSchematicPicture::Rectifier:
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(QColor(0xF0, 0xF0, 0xF0));
        p.drawRect(box);
        p.drawLine(box.bottomLeft(), box.topRight());
        p.setPen(QPen(ColorFromBgr(kSchematicAcRed), 2));
        // The brush is still the box's grey here, so the wave's filled halves do not show against
        // it.
        sine(QPointF(14, 14), 8, 3);
        p.setPen(QPen(ColorFromBgr(kSchematicDcBlue), 2));
        p.drawLine(QPointF(26, 32), QPointF(42, 32));
        p.drawLine(QPointF(26, 37), QPointF(42, 37));
        break;
    case TSchematicPicture::DcDistribution:
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(QColor(0xF0, 0xF0, 0xF0));
        p.drawRect(box);
        p.setPen(QPen(ColorFromBgr(kSchematicDcBlue), 3));
        p.drawLine(QPointF(12, 20), QPointF(36, 20));
        p.setPen(QPen(ColorFromBgr(kSchematicDcBlue), 3, Qt::DashLine));
        p.drawLine(QPointF(12, 28), QPointF(36, 28));
        break;
    case TSchematicPicture::Thermometer:
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(5.5, 1.5, 5, 22), 2.5, 2.5);
        p.setBrush(Qt::red);
        p.drawEllipse(QRectF(3, 20, 10, 10));
        // Without a pen the red column runs into the bulb with no black edge between them; it
        // covers y 9 to 22 and the bulb starts at 20.
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(7, 9, 2, 13));
        break;
    case TSchematicPicture::Alarm: {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(0xFF, 0xD0, 0x00));
        const QPointF triangle[] = {{8, 1}, {15, 14.5}, {1, 14.5}};
        p.drawPolygon(triangle, 3);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(8, 5), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.5));
        break;
    }
    }
    return pixmap;
}

// The label takes its size from the picture, so callers give a position alone.
QLabel* SchematicImage(QWidget* parent, const char* name, TSchematicPicture kind, QPoint at)
{
    auto* image = new QLabel(parent);
    image->setObjectName(QLatin1String(name));
    const QPixmap picture = SchematicPicture(kind);
    image->setPixmap(picture);
    image->setGeometry(QRect(at, picture.size()));
    return image;
}

// The decimals the object is shown with; none for the general form.
int DisplayDecimals(const TMibObject& obj)
{
    const TMibObjectSpec* spec = obj.GetSpec();
    if (!spec || !spec->Precision)
        return 0;
    // The modifier found for the component's name shifts the spec's decimals, and the sum is held
    // at zero or above: 1 decimal with a modifier of -2 gives 0, not -1.
    return std::max(0, spec->Precision->Decimals + FindPrecisionModifier(spec->ComponentName).value_or(0));
}

}  // namespace

// Returns 1 for a positive current, -1 for a negative one and nothing when no arrow should show.
// The limit is half of the last shown decimal: with one decimal it is 0.05, so 0.04 has no
// direction and 0.06 gives 1; with none it is 0.5, so an integer of -1 still gives -1.
std::optional<int> BatteryCurrentDirection(const TMibObject* batteryCurrent, bool registered)
{
    if (!registered || !batteryCurrent || !batteryCurrent->GetValueIsSet())
        return std::nullopt;
    try {
        // An integer item without decimals holds no real.
        const TMibObjectSpec* spec = batteryCurrent->GetSpec();
        // A scaled integer is stored as an integer but stands for a real, so it takes the
        // GetRealValue path with the non-integer types.
        const bool integer = spec && spec->GetSysType() == TSysType::stInteger && !spec->IsScaledInteger();
        const double value = integer ? batteryCurrent->GetIntegerValue() : batteryCurrent->GetRealValue();
        // A current that shows as zero at the object's decimals has no direction.
        if (!std::isfinite(value) || std::fabs(value) <= 0.5 * std::pow(10.0, -DisplayDecimals(*batteryCurrent)))
            return std::nullopt;
        // Values that show as zero have already returned above, so this decides the sign alone.
        return value >= 0 ? 1 : -1;
    } catch (const std::exception&) {
        // A value that cannot be read counts as having no direction, so the arrow is hidden and
        // the rest of the display update still runs.
        return std::nullopt;
    }
}

// Gives the arrow as horizontal rows whose right end is exclusive. A positive direction starts
// wide and narrows downwards, any other value points up. For 15 by 14 and direction 1, row 1 runs
// from 0 to 15 and row 13 from 6 to 9, as 13 * 15 / 14 is 13 and half of that is 6. Row 0 is left
// out, so a height of 1 gives no rows.
std::vector<QLine> BatteryTriangleRows(int width, int height, int direction)
{
    std::vector<QLine> rows;
    if (width <= 0 || height <= 0)
        return rows;
    for (int y = 1; y < height; ++y) {
        // The multiplication comes before the integer division; dividing y by the height first
        // would give 0 for each row when pointing down.
        const int a = (direction > 0 ? y * width / height : (height - y) * width / height) / 2;
        rows.emplace_back(a, y, width - a, y);
    }
    return rows;
}

void TRyndoClickLabel::mousePressEvent(QMouseEvent* e)
{
    // The base class sees each press first; the handler then runs for the left button, and a label
    // without a handler just stays a plain label.
    QLabel::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && OnClick)
        RunGuarded("TRyndoClickLabel.Click", [this] { OnClick(); });
}

void TRyndoTriangleBox::SetDirection(int direction)
{
    // UpdateDisplay calls this on every refresh that has a direction, so an unchanged one returns
    // before asking for a repaint.
    if (direction == FDirection)
        return;
    FDirection = direction;
    update();
}

void TRyndoTriangleBox::paintEvent(QPaintEvent* /*e*/)
{
    QPainter painter(this);
    painter.setPen(ColorFromBgr(kSchematicDcBlue));
    // A one-pixel row ends on its last pixel, as the rows are counted.
    for (const QLine& row : BatteryTriangleRows(width(), height(), FDirection))
        painter.drawLine(row.p1(), row.p2() - QPoint(1, 0));
}

// Builds the widgets at fixed pixel positions but leaves the lamps unplaced and the text labels
// unfitted, which FormCreate does. The widgets are owned by their Qt parents, starting from the
// page's scroll panel.
TRyndoSchematic::TRyndoSchematic(TRyndoForm& page, const TRyndoSchematicLayout& layout) : FPage(page), FLayout(layout)
{
    SchematicPanel = new QWidget(page.ScrollPanel);
    SchematicPanel->setObjectName(QStringLiteral("SchematicPanel"));
    SchematicPanel->setGeometry(0, 0, 409, layout.PanelHeight);

    // The diagram, left to right and down to the battery; the values are laid over it.
    ACDistributionImage = SchematicImage(SchematicPanel, "ACDistributionImage", TSchematicPicture::AcDistribution, {25, 78});
    // The pieces join by position: the 48-pixel picture at 25 ends at 73, this bar runs from 74 to
    // 149, the rectifier from 150 to 198 and the next bar from 199 to 347. At y 100 a 4-pixel bar
    // is centred on pictures whose middle is 78 + 24 = 102. Moving one piece means moving its
    // neighbours.
    SchematicBar(SchematicPanel, {74, 100, 75, 4}, kSchematicAcRed);
    RectImage = new TRyndoClickLabel(SchematicPanel);
    RectImage->setObjectName(QStringLiteral("RectImage"));
    RectImage->setPixmap(SchematicPicture(TSchematicPicture::Rectifier));
    RectImage->setGeometry(150, 78, kSchematicImageSize, kSchematicImageSize);
    RectImage->setCursor(Qt::PointingHandCursor);
    RectImage->OnClick = [this] { RectImageClick(); };
    SchematicBar(SchematicPanel, {199, 100, 148, 4}, kSchematicDcBlue);
    DCDistributionImage =
        SchematicImage(SchematicPanel, "DCDistributionImage", TSchematicPicture::DcDistribution, {kDcDistributionLeft, 78});
    // The branch drops from the bus to y 192, just above the battery's first plate at 193.
    SchematicBar(SchematicPanel, {kBatteryBranchLeft, 100, 4, 92}, kSchematicDcBlue);
    // The battery's plates alternate between 44 and 22 pixels wide and share the centre line at x
    // 273: 251 + 22 and 262 + 11.
    for (const QRect& bar : {QRect(251, 193, 44, 4), QRect(262, 201, 22, 4), QRect(251, 209, 44, 4), QRect(262, 217, 22, 4)})
        SchematicBar(SchematicPanel, bar, 0);
    SchematicBar(SchematicPanel, {271, 222, 4, 8}, kSchematicDcBlue);

    BattCurPaintBox = new TRyndoTriangleBox(SchematicPanel);
    BattCurPaintBox->setObjectName(QStringLiteral("BattCurPaintBox"));
    BattCurPaintBox->setGeometry(265, 119, 15, 14);
    // Stays hidden until UpdateDisplay finds a battery current with a direction.
    BattCurPaintBox->hide();

    ACVoltsIn = NewValue("ACVoltsIn", 89, 51, 38, "Mean AC Voltage", "V");
    BusVoltage = NewValue("BusVoltage", 253, 51, 38, "Bus Voltage", "V");
    RectifierCurrent = NewWireValue("RectifierCurrent", 213, 93, 38, "Rectifier Current", "A", kBatteryBranchLeft);
    LoadCurrent = NewWireValue("LoadCurrent", 294, 93, 38, "Load Current", "A", kDcDistributionLeft);
    SystemPower = NewValue("SystemPower", 155, 151, 38, "System Power (% of maximum)", "%");
    BatteryCurrent = NewValue("BatteryCurrent", 253, 151, 38, "Battery Current", "A");
    BatteryTemperature = NewValue("BatteryTemperature", 305, layout.BatteryTemperatureTop, 38, "Battery Temperature",
                                  "dC", &BatteryTemperatureUnit);
    // Optional boxes are created just for the layouts that have them; the writer in UpdateDisplay
    // skips a field that is null.
    if (layout.HasAhDischarged)
        AhDischarged = NewValue("AhDischarged", 305, 208, 38, "Ampere-hours discharged", "Ah");
    if (layout.HasAuxTemperature) {
        AuxTempImage = SchematicImage(SchematicPanel, "AuxTempImage", TSchematicPicture::Thermometer, {24, 198});
        AuxTempValue = NewValue("AuxTempValue", 56, 206, 35, "Auxilary Temperature", "dC", &AuxTempUnit);
    }

    ButtonPanel = new QWidget(SchematicPanel);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    ButtonPanel->setGeometry(54, 284, 311, 30);
    GoToControlSummary = new QPushButton(QStringLiteral("Control Functions"), ButtonPanel);
    GoToControlSummary->setObjectName(QStringLiteral("GoToControlSummary"));
    QObject::connect(GoToControlSummary, &QPushButton::clicked, &page, [this] {
        RunGuarded("TRyndoSchematic.GoToControlSummaryClick", [this] { GoToControlSummaryClick(); });
    });

    AlarmPanel = new QFrame(SchematicPanel);
    AlarmPanel->setObjectName(QStringLiteral("AlarmPanel"));
    static_cast<QFrame*>(AlarmPanel)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    AlarmPanel->setGeometry(54, 318, 311, 63);
    SchematicImage(AlarmPanel, "AlarmImage", TSchematicPicture::Alarm, {8, 5});
    AlarmsCaption = new QLabel(QStringLiteral("Alarms"), AlarmPanel);
    AlarmsCaption->setObjectName(QStringLiteral("AlarmsCaption"));
    AlarmsCaption->move(30, 5);
    AlarmBevel = new QFrame(AlarmPanel);
    AlarmBevel->setObjectName(QStringLiteral("AlarmBevel"));
    AlarmBevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    AlarmBevel->setGeometry(4, 25, 303, 2);
    // The last argument is the lamp's unacknowledged alarm state. The flash timer takes 3 from it
    // to get the acknowledged one, so 6, 5 and 4 pair with 3, 2 and 1.
    if (layout.HasCriticalLamp)
        NewLamp(CriticalLamp, "CriticalAlarmLED", "Critical", kRyndoCriticalColour, 6);
    NewLamp(UrgentLamp, "UrgentAlarmLED", layout.SeverityCaptions ? "Major" : "Urgent", kRyndoUrgentColour, 5);
    NewLamp(NonUrgentLamp, "NonUrgentAlarmLED", layout.SeverityCaptions ? "Minor" : "Non-Urgent",
            kRyndoNonUrgentColour, 4);
    FSeverityCaptions = layout.SeverityCaptions;

    if (layout.HasWebView) {
        OpenWebViewLabel = new TRyndoClickLabel(QStringLiteral("Open Web View"), SchematicPanel);
        OpenWebViewLabel->setObjectName(QStringLiteral("OpenWebViewLabel"));
        OpenWebViewLabel->move(269, 386);
        OpenWebViewLabel->setCursor(Qt::PointingHandCursor);
        QFont font = OpenWebViewLabel->font();
        font.setUnderline(true);
        OpenWebViewLabel->setFont(font);
        QPalette palette = OpenWebViewLabel->palette();
        palette.setColor(QPalette::WindowText, ColorFromBgr(kSchematicDcBlue));
        OpenWebViewLabel->setPalette(palette);
        OpenWebViewLabel->OnClick = [this] { OpenWebViewLabelClick(); };
    }

    // The timer is set up here but not started; UpdateAlarmIndicators starts and stops it. With
    // the page as context, the connection ends when the page is destroyed.
    AlarmFlashTimer.setInterval(kRyndoLampFlashMs);
    QObject::connect(&AlarmFlashTimer, &QTimer::timeout, &page, [this] {
        RunGuarded("TRyndoSchematic.AlarmFlashTimerTimer", [this] { AlarmFlashTimerTimer(); });
    });
}

TRyndoSchematic::~TRyndoSchematic()
{
    AlarmFlashTimer.stop();
}

// A value box that sits on a wire. Its unit label starts right at the box's edge and reaches to
// wireEnd: the rectifier current's starts at 213 + 38 = 251 and ends at 270, so it is 19 pixels
// wide unless its text needs more.
QLabel* TRyndoSchematic::NewWireValue(const char* name, int left, int top, int width, const char* hint, const char* unit,
                                      int wireEnd)
{
    QLabel* units = nullptr;
    QLabel* value = NewValue(name, left, top, width, hint, unit, &units);
    // Its background hides the wire on either side of the letters, which would otherwise read as
    // part of the box or of the unit.
    units->setAlignment(Qt::AlignCenter);
    units->move(left + width, top + 1);
    // The label is remembered with its wire's end because FormCreate shrinks it to its text and
    // then has to stretch it again.
    FWireUnits.emplace_back(units, wireEnd);
    SpanWireUnits();
    return value;
}

void TRyndoSchematic::SpanWireUnits()
{
    for (const auto& [units, wireEnd] : FWireUnits) {
        const QSize text = units->sizeHint();
        // The text's own width is the lower bound, so a unit too long for its stretch of wire runs
        // over rather than being cut.
        units->resize(std::max(wireEnd - units->x(), text.width()), text.height());
    }
}

// Creates a sunken box reading "?" and a unit label 2 pixels to its right. Callers that later
// change the unit's text or geometry pass unitLabel to receive it.
QLabel* TRyndoSchematic::NewValue(const char* name, int left, int top, int width, const char* hint, const char* unit,
                                  QLabel** unitLabel)
{
    auto* value = new QLabel(QStringLiteral("?"), SchematicPanel);
    value->setObjectName(QLatin1String(name));
    value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    value->setAlignment(Qt::AlignCenter);
    value->setAutoFillBackground(true);
    value->setGeometry(left, top, width, 17);
    value->setToolTip(QLatin1String(hint));
    QPalette palette = value->palette();
    palette.setColor(QPalette::WindowText, ColorFromBgr(kSchematicNavy));
    value->setPalette(palette);
    auto* units = new QLabel(QLatin1String(unit), SchematicPanel);
    units->setObjectName(QLatin1String(name) + QStringLiteral("Unit"));
    units->move(left + width + 2, top + 1);
    // A unit on a wire hides the wire behind it.
    units->setAutoFillBackground(true);
    if (unitLabel)
        *unitLabel = units;
    return value;
}

// Fills in the lamp's widgets and constants and paints it dark. AlarmPanel must exist by now, and
// the positions come later from LayOutLamps.
void TRyndoSchematic::NewLamp(TRyndoLamp& lamp, const char* name, const char* caption, unsigned colour,
                              std::uint8_t unacknowledged)
{
    lamp.Label = new QLabel(QLatin1String(caption), AlarmPanel);
    lamp.Label->setObjectName(QLatin1String(name) + QStringLiteral("Label"));
    lamp.Lamp = new QLabel(AlarmPanel);
    lamp.Lamp->setObjectName(QLatin1String(name));
    lamp.Lamp->setFrameStyle(QFrame::Box | QFrame::Plain);
    lamp.Lamp->setAutoFillBackground(true);
    lamp.Lamp->resize(20, 9);
    lamp.Colour = colour;
    lamp.Unacknowledged = unacknowledged;
    PaintLamp(lamp, false);
}

void TRyndoSchematic::FormCreate()
{
    // Fits plain text labels to their text. Pictures and framed labels, meaning the value boxes
    // and the lamps, are passed over because their fixed sizes must stay.
    for (QLabel* label : SchematicPanel->findChildren<QLabel*>())
        if (label->pixmap().isNull() && label->frameShape() == QFrame::NoFrame)
            label->adjustSize();
    // The loop above has just shrunk the wire units, which would let the wire show beside their
    // letters.
    SpanWireUnits();
    GoToControlSummary->resize(std::max(140, GoToControlSummary->sizeHint().width()), 25);
    // Centres the button: at 140 pixels in the 311-pixel panel it starts at 85. A button wider
    // than the panel starts at 0 and the panel grows to fit it.
    GoToControlSummary->move(std::max(0, (ButtonPanel->width() - GoToControlSummary->width()) / 2), 2);
    if (GoToControlSummary->width() > ButtonPanel->width()) {
        ButtonPanel->resize(GoToControlSummary->width(), ButtonPanel->height());
        GoToControlSummary->move(0, 2);
    }
    if (OpenWebViewLabel)
        OpenWebViewLabel->setVisible(WebViewAvailable());
    LayOutLamps(FLayout.HasCriticalLamp && FLayout.CriticalLampShown);
    // The auxiliary temperature stays hidden until UpdateDisplay is told that it is visible.
    ShowAuxTemperature(false);
    FixDegreeSigns();
    // LayOutLamps has already sized the panel once, but FixDegreeSigns may since have changed the
    // width of the unit labels.
    SetScrollPanel();
}

void TRyndoSchematic::SetHelpContexts()
{
    SetHelpContext(&FPage, FLayout.HelpContext);
    SetHelpContext(SchematicPanel, FLayout.HelpContext);
}

void TRyndoSchematic::FixDegreeSigns()
{
    // Replaces the "dC" given by the constructor. The labels are resized afterwards because the
    // new text can have another width.
    const QString unit = TMultilingualForm::FixDegreeSign(WithTemperatureUnit(QStringLiteral("dC")));
    BatteryTemperatureUnit->setText(unit);
    BatteryTemperatureUnit->adjustSize();
    // Every temperature unit reads as the degree sign, the Jarol's auxiliary one too.
    if (AuxTempUnit) {
        AuxTempUnit->setText(unit);
        AuxTempUnit->adjustSize();
    }
}

void TRyndoSchematic::SetScrollPanel()
{
    // The panel has to be fitted first, since the scroll panel copies its size.
    FitPanelWidth();
    FPage.ScrollPanel->resize(SchematicPanel->size());
    FPage.ScrollPanel->show();
}

void TRyndoSchematic::FitPanelWidth()
{
    // 409 is the smallest width, and a panel widened earlier shrinks back towards it. Hidden
    // children count too, so showing one later needs no new fit. The 1 is added because
    // QRect::right() is the last pixel inside, not the edge after it.
    int right = 409;
    for (const QWidget* child : SchematicPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        right = std::max(right, child->geometry().right() + 1 + kSchematicGap);
    if (right != SchematicPanel->width())
        SchematicPanel->resize(right, SchematicPanel->height());
}

void TRyndoSchematic::LayOutLamps(bool critical)
{
    // Kept so that SetSeverityCaptions can lay the lamps out again without changing whether the
    // critical one shows.
    FCriticalShown = critical;
    if (CriticalLamp.Lamp) {
        CriticalLamp.Label->setVisible(critical);
        CriticalLamp.Lamp->setVisible(critical);
        CriticalLamp.LabelLeft = 18;
        CriticalLamp.LampLeft = 55;
    }
    // The models captioned "Major" and "Minor" from the start place those labels further right.
    UrgentLamp.LabelLeft = critical ? (FLayout.SeverityCaptions ? 128 : 122) : 59;
    UrgentLamp.LampLeft = critical ? 161 : 98;
    NonUrgentLamp.LabelLeft = critical ? (FLayout.SeverityCaptions ? 238 : 209) : 198;
    NonUrgentLamp.LampLeft = critical ? 270 : 259;
    // A caption wider than its place ends at its lamp; a still longer one (a translation) pushes
    // its lamp and what follows to the right rather than run under them.
    int right = kSchematicGap;
    // Goes from left to right, with right as the first x free for the next label. A hidden
    // critical lamp is skipped and takes no room.
    for (TRyndoLamp* lamp : {&CriticalLamp, &UrgentLamp, &NonUrgentLamp}) {
        if (!lamp->Lamp || (lamp == &CriticalLamp && !critical))
            continue;
        lamp->Label->adjustSize();
        // For the critical lamp at 55, a caption 40 wide gives 55 - 4 - 40 = 11, so the label
        // moves from 18 to 11 and the lamp stays. One 60 wide gives -9, so the label is held at 4,
        // the lamp moves to 68 and the next label may start at 96.
        const int fitted = lamp->LampLeft - kSchematicGap - lamp->Label->width();
        const int labelLeft = std::max(std::min(lamp->LabelLeft, fitted), right);
        lamp->Label->move(labelLeft, 40);
        const int lampLeft = std::max(lamp->LampLeft, labelLeft + lamp->Label->width() + kSchematicGap);
        lamp->Lamp->move(lampLeft, 43);
        right = lampLeft + lamp->Lamp->width() + 2 * kSchematicGap;
    }
    // The panel keeps at least its design width and grows when long captions have pushed the last
    // lamp right. The bevel and the scroll area then have to follow it.
    AlarmPanel->resize(std::max(311, right + kSchematicGap), AlarmPanel->height());
    AlarmBevel->resize(AlarmPanel->width() - 2 * kSchematicGap, AlarmBevel->height());
    SetScrollPanel();
    FPage.UpdateScrollBars();
}

// Changes the captions at run time, so it translates them itself and lays the lamps out again for
// their new widths.
void TRyndoSchematic::SetSeverityCaptions(bool severities)
{
    FSeverityCaptions = severities;
    UrgentLamp.Label->setText(TranslateText(severities ? QStringLiteral("Major") : QStringLiteral("Urgent")));
    NonUrgentLamp.Label->setText(TranslateText(severities ? QStringLiteral("Minor") : QStringLiteral("Non-Urgent")));
    LayOutLamps(FCriticalShown);
}

void TRyndoSchematic::ShowAuxTemperature(bool visible)
{
    for (QWidget* w : {static_cast<QWidget*>(AuxTempImage), static_cast<QWidget*>(AuxTempValue),
                       static_cast<QWidget*>(AuxTempUnit)})
        if (w)
            w->setVisible(visible);
}

void TRyndoSchematic::UpdateDisplay(const TRyndoSchematicObjects& objects)
{
    // Both the layout and the device's present state must allow the auxiliary temperature.
    const bool auxVisible = FLayout.HasAuxTemperature && objects.AuxTemperatureVisible;
    ShowAuxTemperature(auxVisible);
    const bool registered = FPage.GetRps().Registered;
    const auto show = [registered](QLabel* field, const TMibObject* obj) {
        // An unregistered device shows "?" even when an object still holds a value, so old
        // readings do not pass for current ones.
        if (field)
            field->setText(registered && obj ? obj->GetValueAsString() : QStringLiteral("?"));
    };
    show(ACVoltsIn, objects.ACVoltsIn);
    show(BusVoltage, objects.BusVoltage);
    show(RectifierCurrent, objects.RectifierCurrent);
    show(LoadCurrent, objects.LoadCurrent);
    show(SystemPower, objects.SystemPower);
    show(BatteryCurrent, objects.BatteryCurrent);
    show(BatteryTemperature, objects.BatteryTemperature);
    show(AhDischarged, objects.AhDischarged);
    // Layouts with AuxTemperatureSetWhileHidden also keep the hidden box's text up to date.
    if (auxVisible || FLayout.AuxTemperatureSetWhileHidden)
        show(AuxTempValue, objects.AuxTemperature);

    const std::optional<int> direction = BatteryCurrentDirection(objects.BatteryCurrent, registered);
    // The direction is set before the arrow is shown. With no direction the arrow keeps its last
    // one and is hidden.
    if (direction)
        BattCurPaintBox->SetDirection(*direction);
    BattCurPaintBox->setVisible(direction.has_value());
}

QColor TRyndoSchematic::LampColour(const TRyndoLamp& lamp) const
{
    // Gives an invalid colour for a lamp this layout does not have.
    return lamp.Lamp ? lamp.Lamp->palette().color(QPalette::Window) : QColor();
}

// The lamp's widget must exist, so callers check for the optional critical lamp first. The colour
// shows because NewLamp turned on the automatic background fill.
void TRyndoSchematic::PaintLamp(const TRyndoLamp& lamp, bool lit)
{
    QPalette palette = lamp.Lamp->palette();
    palette.setColor(QPalette::Window, ColorFromBgr(lit ? lamp.Colour : kRyndoLampOffColour));
    lamp.Lamp->setPalette(palette);
}

void TRyndoSchematic::UpdateAlarmIndicators()
{
    const TRpsAlarmList* alarms = FPage.GetRps().GetRpsAlarmList();
    // Without an alarm list the states become 0, which turns the lamps dark and stops the flashing
    // below.
    CriticalLamp.State = alarms ? alarms->GetCriticalAlarmState() : 0;
    UrgentLamp.State = alarms ? alarms->GetMajorAlarmState() : 0;
    NonUrgentLamp.State = alarms ? alarms->GetMinorAlarmState() : 0;
    for (const TRyndoLamp* lamp : {&CriticalLamp, &UrgentLamp, &NonUrgentLamp})
        if (lamp->Lamp)
            PaintLamp(*lamp, lamp->State != 0);
    // States above 3 are the unacknowledged ones.
    if (alarms && alarms->GetAlarmState() > 3) {
        if (!AlarmFlashTimer.isActive()) {
            // The lamps have just been painted lit, so the phase starts as lit and the first tick
            // turns the unacknowledged ones dark. A timer already running is left alone, since
            // restarting it on each update would delay its next tick.
            FFlashLit = true;
            AlarmFlashTimer.start();
        }
    } else {
        // The lamps were repainted above, so stopping in a dark phase leaves no active alarm
        // unlit.
        AlarmFlashTimer.stop();
    }
}

void TRyndoSchematic::AlarmFlashTimerTimer()
{
    FFlashLit = !FFlashLit;
    for (const TRyndoLamp* lamp : {&CriticalLamp, &UrgentLamp, &NonUrgentLamp}) {
        if (!lamp->Lamp)
            continue;
        const bool unacknowledged = lamp->State == lamp->Unacknowledged;
        // For the urgent lamp, state 5 flashes and state 2 stays lit; a state matching neither,
        // such as 0, is painted dark.
        const bool acknowledged = lamp->State == lamp->Unacknowledged - 3;
        PaintLamp(*lamp, acknowledged || (unacknowledged && FFlashLit));
    }
}

bool TRyndoSchematic::WebViewAvailable() const
{
    const TRps& rps = FPage.GetRps();
    // Blanks alone are no address: the link would open a page without a host.
    return rps.CommsSettings && rps.CommsSettings->LinkType == ltEthernet
           && !rps.CommsSettings->IpHost.trimmed().isEmpty();
}

void TRyndoSchematic::PropertiesChanged()
{
    // Painting is held back so that the link and lamps change together. The guard turns it on
    // again on every way out, including an exception.
    FPage.setUpdatesEnabled(false);
    const auto release = qScopeGuard([this] { FPage.setUpdatesEnabled(true); });
    if (OpenWebViewLabel)
        OpenWebViewLabel->setVisible(WebViewAvailable());
    UpdateAlarmIndicators();
}

// Goes to the page with this caption. Without a browser, or when no node matches, the click does
// nothing.
void TRyndoSchematic::GoToPage(const char* caption)
{
    if (!FPage.Browser())
        return;
    // Some models store a page's caption translated: the root node finds it as stored.
    TNode* target = nullptr;
    if (auto* root = dynamic_cast<TRyndoRootNode*>(&FPage.Node()))
        target = root->FindPageNode({caption});
    else
        target = FPage.Node().FindChild(QLatin1String(caption));
    if (target)
        FPage.Browser()->GoToNode(*target);
}

void TRyndoSchematic::GoToControlSummaryClick()
{
    GoToPage("Control Processes");
}

void TRyndoSchematic::RectImageClick()
{
    GoToPage("Rectifiers");
}

void TRyndoSchematic::OpenWebViewLabelClick()
{
    // Checked again at the click, because the connection settings may have changed since the link
    // was last shown or hidden.
    if (WebViewAvailable())
        OpenWebViewOf(FPage.GetRps().CommsSettings->IpHost);
}

}  // namespace ovd
