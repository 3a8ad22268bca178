/*
 * Shows and edits the low-voltage-disconnect settings of one device and draws a schematic of its
 * cycle. The constructor creates the rows, with functions that look up their objects in the
 * device, and a chart with empty series. UpdateDisplay then refreshes the page: a registered
 * device with an Lvd gets its values and the drawing, otherwise unknowns are shown and the chart
 * is cleared. Drawing and clearing both end in PlaceLabels, which also runs when the plot area
 * changes, because the captions sit at pixel positions.
 */
#include "devices/fyrna/pages/FyrnaLvdFrm.h"

#include "app/controls/OurComboBox.h"
#include "core/Translations.h"
#include "devices/fyrna/FyrnaControlFunctions.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "devices/fyrna/pages/FyrnaTestPageRules.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

// Enough decimals that neighbouring tick labels differ, whatever the range.
void SetTickLabelFormat(QValueAxis& axis)
{
    // For an axis of 48 to 50 with 5 ticks the step is 2 / 4 = 0.5; -log10 gives 0.30, rounded up
    // to one decimal, "%.1f". A step of 0.05 gives 1.30 and so two decimals. Steps of 1 or more
    // need none, and the max keeps a single tick from dividing by zero.
    const double step = (axis.max() - axis.min()) / std::max(1, axis.tickCount() - 1);
    const int decimals = step > 0 && step < 1 ? static_cast<int>(std::ceil(-std::log10(step))) : 0;
    axis.setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}

// Null for a device without an Lvd, so the rows' functions need no test of their own.
TMibObject* LvdObject(TFyrna& fyrna, int row)
{
    return fyrna.Lvd ? fyrna.Lvd->Object(row) : nullptr;
}

}  // namespace

TFyrnaLVDForm::TFyrnaLVDForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaProcessForm(owner, node, parentControl, "LVDPanel")
{
    AddStatus();
    LVDCombo = AddCombo("Low Volts Disconnect", "LVDCombo",
                        [](TFyrna& f) { return LvdObject(f, TFyrnaControlFunction::cfEnable); });
    DisconnectVoltageValue = AddEdit("Disconnect Voltage (V)", "DisconnectVoltageValue",
                                     [](TFyrna& f) { return LvdObject(f, TFyrnaLVD::lvdDisconnectVoltage); });
    ReconnectVoltageValue = AddEdit("Reconnect Voltage (V)", "ReconnectVoltageValue",
                                    [](TFyrna& f) { return LvdObject(f, TFyrnaLVD::lvdReconnectVoltage); });
    RecognitionTimeValue = AddEdit("Recognition Time (s)", "RecognitionTimeValue",
                                   [](TFyrna& f) { return LvdObject(f, TFyrnaLVD::lvdRecognitionTime); });
    InhibitPeriodValue = AddEdit("Inhibit Period (s)", "InhibitPeriodValue",
                                 [](TFyrna& f) { return LvdObject(f, TFyrnaLVD::lvdInhibitPeriod); });
    BusVoltageValue = AddValue("Bus Voltage (V)", "BusVoltageValue");
    LVDStateValue = AddValue("LVD State", "LVDStateValue");
    LVDStateValue->setText(QStringLiteral("  ?  "));
    ReconnectButton = AddButton("&Reconnect", "ReconnectButton", [this] { ReconnectButtonClick(); });

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    const auto series = [chart](const char* name, const QColor& colour, Qt::PenStyle style) {
        auto* s = new QLineSeries;
        s->setObjectName(QString::fromLatin1(name));
        s->setName(QString::fromLatin1(name));
        s->setPen(QPen(colour, style == Qt::SolidLine ? 2 : 1, style));
        chart->addSeries(s);
        return s;
    };
    DisconnectVoltageSeries = series("DisconnectVoltage", Qt::red, Qt::DashLine);
    ReconnectVoltageSeries = series("ReconnectVoltage", Qt::darkGreen, Qt::DashLine);
    ACFailSeries = series("ACFailSeries", Qt::gray, Qt::DotLine);
    LVDSeries1 = series("LVDSeries1", Qt::blue, Qt::SolidLine);
    LVDSeries2 = series("LVDSeries2", Qt::blue, Qt::SolidLine);
    LeftAxis = new QValueAxis;
    BottomAxis = new QValueAxis;
    BottomAxis->setRange(0, kLvdTimeAxisEnd);
    // A schematic: the time axis has no scale, only its title.
    BottomAxis->setLabelsColor(Qt::transparent);
    BottomAxis->setTitleText(TranslateText(QStringLiteral("Time")));
    chart->addAxis(LeftAxis, Qt::AlignLeft);
    chart->addAxis(BottomAxis, Qt::AlignBottom);
    // Qt attaches an axis only to a series of the same chart, so the series and both axes have to
    // be added before this loop.
    for (QLineSeries* s : {DisconnectVoltageSeries, ReconnectVoltageSeries, ACFailSeries, LVDSeries1, LVDSeries2}) {
        s->attachAxis(LeftAxis);
        s->attachAxis(BottomAxis);
    }
    // PlaceLabels pairs captions and points by index, so this order and the number of captions
    // must match its table. As child items of the chart the captions share its coordinates and are
    // freed with it.
    for (const char* caption : {"AC Fail", "Disconnect", "AC Restore / Reconnect"}) {
        FLabels.push_back(new QGraphicsSimpleTextItem(TranslateText(QString::fromLatin1(caption)), chart));
        FLabels.back()->setZValue(10);
    }
    LVDChart = new QChartView(chart, ContentPanel);
    LVDChart->setObjectName(QStringLiteral("LVDChart"));
    LVDChart->setRenderHint(QPainter::Antialiasing);
    LVDChart->setMinimumSize(420, 240);
    static_cast<QVBoxLayout*>(ContentPanel->layout())->addWidget(LVDChart, 1);
    connect(chart, &QChart::plotAreaChanged, this, [this] { PlaceLabels(); });
    // Sets the first tick format and hides the captions. It uses the series, the left axis, the
    // captions and LVDChart, so it comes after all of them.
    ClearLvdChart();
}

void TFyrnaLVDForm::Initialise()
{
    TFyrnaProcessForm::Initialise();
    // Measured once the base class has initialised the page; UpdateDisplay uses it as the least
    // width of the panel.
    FDesignWidth = ContentPanel->sizeHint().width();
}

void TFyrnaLVDForm::SetHelpContexts()
{
    for (QWidget* w : std::initializer_list<QWidget*>{this, ContentPanel})
        SetHelpContext(w, 1260);
    SetHelpContext(StatusText, 1261);
    SetHelpContext(ReconnectButton, 1262);
    SetHelpContext(InhibitPeriodValue, 1263);
    SetHelpContext(RecognitionTimeValue, 1264);
    SetHelpContext(DisconnectVoltageValue, 1265);
    SetHelpContext(ReconnectVoltageValue, 1266);
    SetHelpContext(LVDChart, 1267);
    SetHelpContext(LVDCombo, 1180);
    SetHelpContext(BusVoltageValue, 1159);
    SetHelpContext(ControlFunctionsButton, 1142);
}

// Asked on each refresh for the button and again after the user confirms. A missing Lvd counts as
// a connect that is not allowed.
TFyrnaCommandCheck TFyrnaLVDForm::CanReconnect() const
{
    const TFyrna& fyrna = GetFyrna();
    return LvdCanReconnect(fyrna.IsOnline(), fyrna.GetLvdState(), fyrna.Lvd && fyrna.Lvd->IsConnectAllowed(),
                           ConfigurationEdited());
}

// Needs a device with an Lvd, which UpdateDisplay tests before the call. Disabled comes first and
// hides the other two flags. The text is English; the caller translates it.
QString TFyrnaLVDForm::StateText() const
{
    const TFyrnaLVD& lvd = *GetFyrna().Lvd;
    if (!lvd.IsEnabled())
        return QStringLiteral("Disabled");
    if (lvd.IsActive())
        return lvd.IsInhibited() ? QStringLiteral("Disconnected (Inhibited)") : QStringLiteral("Disconnected");
    return lvd.IsInhibited() ? QStringLiteral("Connected (Inhibited)") : QStringLiteral("Connected");
}

void TFyrnaLVDForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    if (fyrna.Registered && fyrna.Lvd) {
        ShowStatus(fyrna.GetLvdState());
        ShowSettings();
        ShowValue(BusVoltageValue, fyrna.Voltages ? fyrna.Voltages->Object(TFyrnaVoltages::voSystemVoltage) : nullptr);
        SetStaticText(LVDStateValue, TranslateText(StateText()));
        DrawLvdChart();
    } else {
        ShowStatus(0);
        ShowUnknownSettings();
        SetStaticText(BusVoltageValue, QStringLiteral("?"));
        SetStaticText(LVDStateValue, QStringLiteral("  ?  "));
        ClearLvdChart();
    }
    ShowCheck(ReconnectButton, CanReconnect());
    EnableEdits();
    // A long translated state widens the page rather than being cut.
    const int stateRight = LVDStateValue->mapTo(ContentPanel, QPoint(0, 0)).x() + LVDStateValue->sizeHint().width();
    // With a design width of 460 and a state that starts at 300 and needs 210, the minimum becomes
    // 510; a shorter state later brings it back to 460.
    ContentPanel->setMinimumWidth(std::max(FDesignWidth, stateRight));
    ScrollPanel->adjustSize();
}

void TFyrnaLVDForm::DrawLvdChart()
{
    TFyrna& fyrna = GetFyrna();
    const auto value = [](const TMibObject* obj) { return FyrnaDisplayValue(obj); };
    const double f = value(FloatVoltage());
    const double d = value(LvdObject(fyrna, TFyrnaLVD::lvdDisconnectVoltage));
    const double r = value(LvdObject(fyrna, TFyrnaLVD::lvdReconnectVoltage));
    const double max = value(fyrna.Voltages ? fyrna.Voltages->Object(TFyrnaVoltages::voMaxVoltage) : nullptr);
    const TLvdCycle cycle = LvdCycleOf(f, d, r, max);
    // A value that is not a number draws nothing; nor does a device that reports no maximum.
    if (!cycle.Valid || !std::isfinite(max) || !(max > 0)) {
        ClearLvdChart();
        return;
    }
    // The tick format is worked out from the range of the left axis and the captions from the
    // points of the series, so both steps follow the drawing.
    DrawLvdCycle(cycle, ChartLines());
    SetTickLabelFormat(*LeftAxis);
    PlaceLabels();
}

// Removes the points but not the axis ranges. With the series empty, PlaceLabels hides the
// captions.
void TFyrnaLVDForm::ClearLvdChart()
{
    for (QLineSeries* s : {DisconnectVoltageSeries, ReconnectVoltageSeries, ACFailSeries, LVDSeries1, LVDSeries2})
        s->clear();
    SetTickLabelFormat(*LeftAxis);
    PlaceLabels();
}

void TFyrnaLVDForm::PlaceLabels()
{
    QChart* chart = LVDChart->chart();
    // Each caption beside the point of its event: AC failing, the disconnect, the reconnect.
    const std::pair<QLineSeries*, int> points[] = {{ACFailSeries, 0}, {LVDSeries1, 2}, {LVDSeries2, 1}};
    for (size_t i = 0; i < FLabels.size(); ++i) {
        const auto& [series, index] = points[i];
        // A cleared or short series has no such point: "Disconnect" appears only when LVDSeries1
        // holds at least three.
        const bool shown = series->count() > index;
        FLabels[i]->setVisible(shown);
        // The caption goes 4 pixels right of the point and ends 2 above it: for a point at (100,
        // 80) and a text 14 high, its top left corner is (104, 64).
        if (shown)
            FLabels[i]->setPos(chart->mapToPosition(series->at(index), series)
                               + QPointF(4, -FLabels[i]->boundingRect().height() - 2));
    }
}

// The edit control is left first, before CanReconnect looks at whether the configuration is
// edited. CanReconnect is asked after the confirmation, not before, because the device's state may
// change while the question is open.
void TFyrnaLVDForm::ReconnectButtonClick()
{
    LeaveEditControl();
    if (ConfirmControlAction(TranslateText(QStringLiteral("Reconnect LVD"))) && CanReconnect().Allowed)
        GetFyrna().Lvd->Reconnect();
}

}  // namespace ovd
