/*
 * Builds and fills the page of one low-voltage disconnect, with its settings, an optional extras
 * panel, live values and a chart of the disconnect cycle. The TRyndoLvdPageKind given to the
 * constructor decides which LVD is read and which rows exist. UpdateDisplay either shows the
 * values and draws the cycle or shows unknowns and clears the chart. The chart's captions are
 * separate text items, so PlaceChartTexts has to run again whenever the plot area or the curve
 * changes.
 */
#include "devices/ryndo/pages/RyndoLvdFrm.h"

#include "app/pages/LvdCycle.h"
#include "core/Translations.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "devices/ryndo/common/RyndoMeasurements.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/jarol/JarolMeasurements.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

// This comes to 192 - 8 = 184. The constant is the same in each instantiation; TGelvoForm only
// serves to name one.
constexpr int kExtrasWidth = TRyndoLvdFormOf<TGelvoForm>::kCommonLeftWithExtras - 8;

double RealOf(const TMibObject* obj)
{
    return RyndoRealValue(obj);
}

}  // namespace

template <class TBase>
TRyndoLvdFormOf<TBase>::TRyndoLvdFormOf(QWidget* owner, TNode& node, QWidget* parentControl,
                                        const TRyndoLvdPageKind& kind)
    : TRyndoProcessFormOf<TBase>(owner, node, parentControl, "LVDPanel"), FKind(kind)
{
    const int number = kind.Number;
    // The casts bring LVD1 and LVD2 to their common base, so that both branches have one type
    // whatever the model declares. The number is captured by value, so the accessors made from
    // this do not depend on the constructor's locals.
    const auto lvd = [number](auto& device) -> TRyndoLvd* {
        return number == 1 ? static_cast<TRyndoLvd*>(device.LVD1) : static_cast<TRyndoLvd*>(device.LVD2);
    };
    using TField = TMibObject* TRyndoLvd::*;
    // Turns a member of TRyndoLvd into an accessor on the device. On an LVD2 page
    // item(&TRyndoLvd::RecognitionPeriod) yields device.LVD2->RecognitionPeriod, or null if the
    // device has no LVD2.
    const auto item = [lvd](TField field) {
        return [lvd, field](auto& d) { return lvd(d) ? lvd(d)->*field : nullptr; };
    };
    LVDCombo = this->AddCombo("Low Volts Disconnect", "LVDCombo", item(&TRyndoLvd::EnableObject));
    this->FPanel.AddStatus();
    DisconnectVoltageValue =
        this->AddEdit("Disconnect Voltage (V)", "DisconnectVoltageValue", item(&TRyndoLvd::DisconnectVoltage));
    ReconnectVoltageValue =
        this->AddEdit("Reconnect Voltage (V)", "ReconnectVoltageValue", item(&TRyndoLvd::ReconnectVoltage));
    RecognitionTimeValue =
        this->AddEdit("Recognition Time (secs)", "RecognitionTimeValue", item(&TRyndoLvd::RecognitionPeriod));

    // The extras panel and the common panel side by side below the settings.
    auto* row = new QWidget(this->ContentPanel());
    FPanelsRow = new QHBoxLayout(row);
    FPanelsRow->setContentsMargins(0, 0, 0, 0);
    // The gap is 192 - 184 = 8, so the common panel starts at kCommonLeftWithExtras while the
    // extras panel has its minimum width.
    FPanelsRow->setSpacing(kCommonLeftWithExtras - kExtrasWidth);
    ExtrasPanel = new QWidget(row);
    ExtrasPanel->setObjectName(QStringLiteral("ExtrasPanel"));
    auto* extrasGrid = new QGridLayout(ExtrasPanel);
    extrasGrid->setContentsMargins(0, 0, 0, 0);
    CommonPanel = new QWidget(row);
    CommonPanel->setObjectName(QStringLiteral("CommonPanel"));
    auto* commonGrid = new QGridLayout(CommonPanel);
    commonGrid->setContentsMargins(0, 0, 0, 0);
    FPanelsRow->addWidget(ExtrasPanel, 0, Qt::AlignTop);
    FPanelsRow->addWidget(CommonPanel, 0, Qt::AlignTop);
    FPanelsRow->addStretch();
    this->FPanel.ContentLayout()->addWidget(row);

    // Rows added from here on go into the extras grid, until the next BeginRows turns to the
    // common grid. The order of these blocks therefore decides which panel a row lands in.
    this->FPanel.Rows.BeginRows(extrasGrid);
    constexpr int kExtrasValueWidth = 60;
    if (kind.HasTimer) {
        TimerEnabledValue = this->FPanel.Values.AddRow(this->FPanel.Rows, kind.TimerCaption, "TimerEnabledValue",
                                                      kExtrasValueWidth);
        DisconnectDelayValue =
            this->AddEdit("Disconnect Delay (min)", "DisconnectDelayValue", item(&TRyndoLvd::TimerDelay));
        DisconnectDelayValue->setFixedWidth(kExtrasValueWidth);
    }
    if (kind.HasSlaveMode)
        SlaveModeValue =
            this->FPanel.Values.AddRow(this->FPanel.Rows, "Slave Mode", "SlaveModeValue", kExtrasValueWidth);
    this->FPanel.Rows.BeginRows(commonGrid);
    BusVoltageValue = this->AddValue("Bus Voltage (V)", "BusVoltageValue");
    LVDStateValue = this->AddValue("LVD State", "LVDStateValue");
    this->FPanel.Rows.EndGroup();
    // At least its design width; longer texts widen it.
    ExtrasPanel->setMinimumWidth(kExtrasWidth);

    QChart* chart = NewRyndoChart();
    const auto series = [chart](const char* name, const QPen& pen) { return AddRyndoSeries(*chart, name, pen); };
    const QPen cycle(QColor(0, 0, 160), 3);
    DisconnectVoltageSeries = series("DisconnectVoltageSeries", QPen(Qt::red, 1, Qt::DotLine));
    ReconnectVoltageSeries = series("ReconnectVoltageSeries", QPen(QColor(0, 255, 0), 1, Qt::DotLine));
    ACFailSeries = series("ACFailSeries", QPen(Qt::black, 1, Qt::DotLine));
    // The cycle is spread over two series with the same pen, so they look like one curve.
    // PlaceChartTexts takes points in the first as the sign that a cycle is drawn.
    LVDSeries1 = series("LVDSeries1", cycle);
    LVDSeries2 = series("LVDSeries2", cycle);
    LeftAxis = new QValueAxis;
    LeftAxis->setTitleText(QStringLiteral("Bus Voltage (V)"));
    LeftAxis->setLabelFormat(QStringLiteral("%.4g"));
    LeftAxis->setGridLineVisible(false);
    LeftAxis->setMinorGridLineVisible(false);
    // Dynamic ticks sit at the anchor plus multiples of the interval, whatever maximum
    // DrawLvdChart sets: a range of 0 to 56 has ticks at 0, 10, 20, 30, 40 and 50.
    LeftAxis->setTickType(QValueAxis::TicksDynamic);
    LeftAxis->setTickAnchor(0);
    LeftAxis->setTickInterval(10);
    LeftAxis->setMinorTickCount(4);
    BottomAxis = new QValueAxis;
    BottomAxis->setRange(0, kLvdTimeAxisEnd);
    // The time axis has no scale to read; it only orders the events of the cycle.
    BottomAxis->setLabelsVisible(false);
    BottomAxis->setGridLineVisible(false);
    BottomAxis->setMinorGridLineVisible(false);
    chart->addAxis(LeftAxis, Qt::AlignLeft);
    chart->addAxis(BottomAxis, Qt::AlignBottom);
    // A series can attach only to an axis its chart already has, so this follows the addAxis
    // calls.
    for (QLineSeries* s : {DisconnectVoltageSeries, ReconnectVoltageSeries, ACFailSeries, LVDSeries1, LVDSeries2}) {
        s->attachAxis(LeftAxis);
        s->attachAxis(BottomAxis);
    }
    // The view takes ownership of the chart, and with it of the series, axes and caption items.
    LVDChart = new QChartView(chart, this->ContentPanel());
    LVDChart->setObjectName(QStringLiteral("LVDChart"));
    LVDChart->setRenderHint(QPainter::Antialiasing);
    LVDChart->setFrameShape(QFrame::NoFrame);
    LVDChart->setMinimumSize(420, 240);
    this->FPanel.ContentLayout()->addWidget(LVDChart, 1);
    // PlaceChartTexts finds these by index: the first three match its times in this order and the
    // fourth is the axis caption.
    for (const char* text : {"AC Fail", "Disconnect", "AC Restore / Reconnect", "Time"}) {
        FChartTexts.push_back(new QGraphicsSimpleTextItem(QString::fromLatin1(text), chart));
        FChartTexts.back()->setZValue(10);
    }
    // The captions have fixed positions in the chart, so a resize or wider axis labels would leave
    // them behind. Connected last, when the view and all four items that the slot uses exist.
    QObject::connect(chart, &QChart::plotAreaChanged, this, [this] { PlaceChartTexts(); });
}

template <class TBase>
void TRyndoLvdFormOf<TBase>::Initialise()
{
    TRyndoProcessFormOf<TBase>::Initialise();
    // Each caption is replaced by the translation of its own current text, so this is meant to run
    // once per page.
    for (QGraphicsSimpleTextItem* text : FChartTexts)
        text->setText(TranslateText(text->text()));
    ClearLvdChart();
    // The width measured here is the least that UpdateDisplay later gives the panel.
    FDesignWidth = this->ContentPanel()->sizeHint().width();
}

// Returns null where the device has no such LVD, and callers must test for it. Any Number other
// than 1 means LVD2.
template <class TBase>
TRyndoLvd* TRyndoLvdFormOf<TBase>::GetLvdElement() const
{
    auto& device = this->Device();
    return FKind.Number == 1 ? static_cast<TRyndoLvd*>(device.LVD1) : static_cast<TRyndoLvd*>(device.LVD2);
}

template <class TBase>
void TRyndoLvdFormOf<TBase>::SetHelpContexts()
{
    SetHelpContext(this, FKind.HelpContext);
    SetHelpContext(this->ContentPanel(), FKind.HelpContext);
}

// A hidden panel takes no room in the row, so a left margin of 136 then puts the common panel at
// kCommonLeftAlone.
template <class TBase>
void TRyndoLvdFormOf<TBase>::ShowExtras(bool shown)
{
    ExtrasPanel->setVisible(shown);
    FPanelsRow->setContentsMargins(shown ? 0 : kCommonLeftAlone, 0, 0, 0);
}

template <class TBase>
void TRyndoLvdFormOf<TBase>::UpdateDisplay()
{
    auto& device = this->Device();
    TRyndoLvd* lvd = GetLvdElement();
    // A registered device without this LVD is shown like an unregistered one.
    const bool registered = device.Registered && lvd;
    if (registered) {
        this->FPanel.ShowStatus(lvd->GetProcessState());
        this->FPanel.ShowSettings();
        this->ShowValue(BusVoltageValue, device.Voltages ? device.Voltages->BusVoltage : nullptr);
        if (TimerEnabledValue)
            this->ShowValue(TimerEnabledValue, lvd->TimerEnable);
        if (SlaveModeValue)
            this->ShowValue(SlaveModeValue, lvd->SlaveModeEnable);
        // A disabled LVD shows "N/A" whatever its state object holds.
        const QString state =
            lvd->IsEnabled() ? RyndoValueText(lvd->StateObject) : TranslateText(QStringLiteral("N/A"));
        // With PadStateBothSides the text becomes " N/A ", otherwise "N/A " with the trailing
        // space alone.
        this->SetStaticText(LVDStateValue, (FKind.PadStateBothSides ? QStringLiteral(" ") : QString()) + state
                                               + QStringLiteral(" "));
        DrawLvdChart();
    } else {
        this->FPanel.ShowUnknown();
        this->SetStaticText(LVDStateValue, QStringLiteral("?     "));
        ClearLvdChart();
    }
    bool extras = true;
    // The call is compiled only for device types that have the method. For the others the extras
    // stay shown and ExtrasNeedExtendedSettings has no effect.
    if constexpr (requires { device.HasExtendedControlSettings(); })
        extras = !FKind.ExtrasNeedExtendedSettings || device.HasExtendedControlSettings();
    ShowExtras(extras);
    this->FPanel.Edits.EnableByRight();

    // A long state text widens the page; the scroll bars follow.
    QWidget* panel = this->ContentPanel();
    // The new texts and the shown or hidden extras take effect in the layout only when it is
    // activated; without this the position read below could be the old one.
    if (QLayout* layout = panel->layout())
        layout->activate();
    // The size hint is the width the text wants, while the label's present width may still be too
    // small. A state label at x = 300 wanting 200 asks for 300 + 200 + 9 = 509, which wins over a
    // smaller FDesignWidth.
    const int stateRight = LVDStateValue->mapTo(panel, QPoint(0, 0)).x() + LVDStateValue->sizeHint().width();
    panel->setMinimumWidth(std::max(FDesignWidth, stateRight + 9));
    this->ScrollPanel->adjustSize();
    this->UpdateScrollBars();
}

template <class TBase>
void TRyndoLvdFormOf<TBase>::DrawLvdChart()
{
    auto& device = this->Device();
    const TRyndoVoltages* voltages = device.Voltages;
    TRyndoLvd* lvd = GetLvdElement();
    // Missing voltages or a missing LVD go in as null objects, and the result's Valid flag decides
    // whether there is a cycle to draw.
    const TLvdCycle c = LvdCycleOf(
        RealOf(voltages ? voltages->FloatVoltage : nullptr), RealOf(lvd ? lvd->DisconnectVoltage : nullptr),
        RealOf(lvd ? lvd->ReconnectVoltage : nullptr), RealOf(voltages ? voltages->MaxSystemVoltage : nullptr));
    if (!c.Valid) {
        ClearLvdChart();
        return;
    }
    // The axis follows the cycle even where it has no height.
    LeftAxis->setRange(0, c.AxisMaximum);
    DrawLvdCycle(c, ChartLines());
    // Placed after the drawing because the captions show only once LVDSeries1 has points.
    PlaceChartTexts();
}

// Empties the threshold lines along with the cycle; the axis keeps its last range.
template <class TBase>
void TRyndoLvdFormOf<TBase>::ClearLvdChart()
{
    for (QLineSeries* s : {DisconnectVoltageSeries, ReconnectVoltageSeries, ACFailSeries, LVDSeries1, LVDSeries2})
        s->clear();
    PlaceChartTexts();
}

template <class TBase>
void TRyndoLvdFormOf<TBase>::PlaceChartTexts()
{
    QChart* chart = LVDChart->chart();
    const QRectF plot = chart->plotArea();
    // "AC Fail" and "Disconnect" centred above the plot at their times, "AC Restore / Reconnect"
    // starting at its time so that it cannot run into "Disconnect".
    const double times[] = {kLvdAcFailTime, kLvdDisconnectTime, kLvdReconnectTime};
    for (size_t i = 0; i < 3; ++i) {
        // Maps a time to a pixel in proportion to the axis. With the plot starting at 50 and 400
        // wide, a time halfway along gives x = 250, and a centred caption 60 wide starts at 220.
        const double x = plot.left() + plot.width() * times[i] / kLvdTimeAxisEnd;
        const double width = FChartTexts[i]->boundingRect().width();
        FChartTexts[i]->setPos(i == 2 ? x + 3 : x - width / 2, plot.top() - 2);
        // An empty chart hides the three event captions, while "Time" below stays visible.
        FChartTexts[i]->setVisible(!LVDSeries1->points().isEmpty());
    }
    QGraphicsSimpleTextItem* time = FChartTexts[3];
    time->setPos(plot.right() - time->boundingRect().width(), plot.bottom() + 2);
}

// Each base form used by the header's pages needs a line here, and its device must offer both LVD1
// and LVD2.
template class TRyndoLvdFormOf<TGelvoForm>;
template class TRyndoLvdFormOf<THestaForm>;
template class TRyndoLvdFormOf<TJarolForm>;

}  // namespace ovd
