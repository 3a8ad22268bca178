/*
 * Draws a piecewise-linear curve with guide lines in a Qt chart and keeps text items beside the
 * curve's points. The constructor attaches the series and axes to the chart; Draw then replaces
 * the points of each series and places the labels. Label positions are chart pixels, so the same
 * placement runs again when the plot area changes. Draw takes temperatures already in the display
 * scale, while SetTemperatureRange takes Celsius and converts. Draw reads the curve's ends from
 * the temperature axis, so the range has to be set before drawing.
 */
#include "app/pages/CompensationChart.h"

#include "core/TemperatureScale.h"
#include "core/Translations.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>

namespace ovd {
namespace {

constexpr double kLowCelsius = -25;
constexpr double kHighCelsius = 85;
// Both ends count as ticks: 110 degrees over 12 - 1 intervals puts a mark every 10 °C.
constexpr int kTemperatureTicks = 12;

QValueAxis* NewAxis(QChart* chart, const char* name, Qt::Alignment alignment)
{
    auto* axis = new QValueAxis;
    axis->setObjectName(QString::fromLatin1(name));
    axis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axis, alignment);
    return axis;
}

QLineSeries* NewSeries(const char* name, const QPen& pen)
{
    auto* series = new QLineSeries;
    series->setObjectName(QString::fromLatin1(name));
    series->setPen(pen);
    return series;
}

// The view takes ownership of the chart, and the chart in turn owns the axes and series added to
// it.
QChartView* NewView(QWidget* parent, const TCompensationChartLook& look)
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    if (!look.Framed) {
        chart->layout()->setContentsMargins(0, 0, 0, 0);
        chart->setBackgroundPen(Qt::NoPen);
    }
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QStringLiteral("TCChart"));
    view->setFrameShape(QFrame::NoFrame);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

}  // namespace

// Members are initialised in the order the class declares them; View comes first because both axes
// are added to its chart.
TCompensationChart::TCompensationChart(QWidget* parent, const TCompensationChartLook& look)
    : View(NewView(parent, look)),
      LeftAxis(NewAxis(View->chart(), "LeftAxis", Qt::AlignLeft)),
      BottomAxis(NewAxis(View->chart(), "BottomAxis", Qt::AlignBottom)),
      TCSeries(NewSeries("TCSeries", look.Curve)),
      TMinSeries(NewSeries("TMinSeries", look.Guides)),
      TMaxSeries(NewSeries("TMaxSeries", look.Guides)),
      MinOffsetSeries(NewSeries("MinOffsetSeries", look.Guides)),
      ZeroSeries(NewSeries("ZeroSeries", QPen(Qt::black, 1))),
      FLabelPlacement(look.Labels)
{
    // The series added last is drawn over the others.
    std::array<QLineSeries*, 5> order{TCSeries, TMinSeries, TMaxSeries, MinOffsetSeries, ZeroSeries};
    // The swap brings the curve to the end, on top of everything, and the zero line to the start,
    // beneath everything.
    if (!look.CurveUnderGuides)
        std::swap(order.front(), order.back());
    for (QLineSeries* series : order) {
        // A series can be attached only to axes of its own chart, so it joins the chart before
        // attachAxis.
        View->chart()->addSeries(series);
        series->attachAxis(LeftAxis);
        series->attachAxis(BottomAxis);
    }
    if (look.OffsetAxisTitle)
        LeftAxis->setTitleText(TranslateText(QStringLiteral("Voltage Offset (mV)")));
    if (!look.GridLines) {
        for (QValueAxis* axis : {LeftAxis, BottomAxis}) {
            axis->setGridLineVisible(false);
            axis->setMinorGridLineVisible(false);
        }
    }
    BottomAxis->setTickCount(kTemperatureTicks);
    BottomAxis->setRange(TemperatureToDisplay(kLowCelsius), TemperatureToDisplay(kHighCelsius));
    TCSeries->setPointsVisible(look.CurvePoints);
    const QFontMetrics labels(BottomAxis->labelsFont());
    if (look.MinimumSize) {
        View->setMinimumSize(look.MinimumSize(labels));
    } else {
        // Room for every temperature label, three digits and a sign in either scale.
        const int labelSlot = labels.horizontalAdvance(QStringLiteral("-888")) + 12;
        // With a 30-pixel "-888" the slot is 42 and the width 12 * 42 + 90 = 594; with 15 pixels
        // the sum is 414 and the floor of 420 applies.
        View->setMinimumSize(std::max(420, kTemperatureTicks * labelSlot + 90), 260);
    }
    // View as the context ends the connection with the view; the lambda holds this, so the object
    // must stay in place while the view lives.
    QObject::connect(View->chart(), &QChart::plotAreaChanged, View, [this] { PlaceLabels(); });
}

void TCompensationChart::Draw(double lowCutoff, double lowOffset, double highCutoff, double highOffset,
                              double axisMinimum, double axisMaximum, const QStringList& labels)
{
    LeftAxis->setRange(axisMinimum, axisMaximum);
    // The ends are copied into the points, so a later change of the axis range moves them only at
    // the next Draw.
    const double left = BottomAxis->min();
    const double right = BottomAxis->max();
    ZeroSeries->replace({QPointF(left, 0), QPointF(right, 0)});
    // On an axis from -25 to 85, cutoffs 10 and 40 with offsets 300 and -200 give (-25, 300), (10,
    // 300), (40, -200), (85, -200).
    TCSeries->replace({QPointF(left, lowOffset), QPointF(lowCutoff, lowOffset), QPointF(highCutoff, highOffset),
                       QPointF(right, highOffset)});
    TMinSeries->replace({QPointF(lowCutoff, 0), QPointF(lowCutoff, lowOffset)});
    TMaxSeries->replace({QPointF(highCutoff, 0), QPointF(highCutoff, highOffset)});
    MinOffsetSeries->replace({QPointF(left, highOffset), QPointF(highCutoff, highOffset)});
    Labels = labels;
    PlaceLabels();
}

void TCompensationChart::DrawWithReference(double lowCutoff, double lowOffset, double reference, double highCutoff,
                                           double highOffset, double axisMinimum, double axisMaximum,
                                           const QStringList& labels)
{
    Draw(lowCutoff, lowOffset, highCutoff, highOffset, axisMinimum, axisMaximum, labels);
    // Draw left the low cutoff at index 1 and the high cutoff at 2; inserting at 2 puts the
    // reference between them.
    TCSeries->insert(2, QPointF(reference, 0));
    // Draw placed the labels against four points; without a second pass the third and fourth would
    // stand at the wrong points and the fifth stay hidden.
    PlaceLabels();
}

void TCompensationChart::Clear()
{
    for (QLineSeries* series : {TCSeries, TMinSeries, TMaxSeries, MinOffsetSeries, ZeroSeries})
        series->clear();
    Labels.clear();
    // With no labels left this hides the text items, which stay in FLabelItems for the next Draw.
    PlaceLabels();
}

void TCompensationChart::SetTemperatureRange(double lowCelsius, double highCelsius, double labelStep)
{
    BottomAxis->setRange(TemperatureToDisplay(lowCelsius), TemperatureToDisplay(highCelsius));
    // The extra one counts the starting mark: (85 - -25) / 10 = 11 intervals need 12 ticks.
    // Rounding keeps a quotient just below a whole number from losing a tick. labelStep must not
    // be zero, and marks fall exactly that far apart only if it divides the span.
    BottomAxis->setTickCount(static_cast<int>(std::lround((highCelsius - lowCelsius) / labelStep)) + 1);
    BottomAxis->setMinorTickCount(1);
}

void TCompensationChart::PlaceLabels()
{
    PlaceCurveLabels(*View->chart(), *TCSeries, Labels, FLabelItems, FLabelPlacement);
}

void PlaceCurveLabels(QChart& chart, QLineSeries& series, const QStringList& labels,
                      std::vector<QGraphicsSimpleTextItem*>& items, const TCurveLabelPlacement& placement)
{
    // The list only grows; items are children of the chart, which deletes them.
    while (items.size() < static_cast<std::size_t>(labels.size())) {
        items.push_back(new QGraphicsSimpleTextItem(&chart));
        if (placement.Z != 0)
            items.back()->setZValue(placement.Z);
    }
    const QList<QPointF> points = series.points();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto index = static_cast<qsizetype>(i);
        // A label needs both a text and a point: five labels on four points show four.
        const bool shown = index < labels.size() && index < points.size();
        items[i]->setVisible(shown);
        if (!shown)
            continue;
        // The text goes in before boundingRect is asked for its height.
        items[i]->setText(labels[index]);
        // Pixel y grows downwards, so up is subtracted: with Right 4 and Up 18 a point at (100,
        // 50) gets its label at (104, 32).
        const double up = placement.Up + (placement.AboveItsHeight ? items[i]->boundingRect().height() : 0);
        items[i]->setPos(chart.mapToPosition(points[index], &series)
                         + QPointF(placement.Right, -up));
    }
}

// Only pointers are copied, so these controls and the chart object refer to the same parts.
void TTempCompControls::PlaceChart(const TCompensationChart& chart, QWidget* panel, QBoxLayout& layout,
                                   int chartStretch)
{
    TCChart = chart.View;
    LeftAxis = chart.LeftAxis;
    BottomAxis = chart.BottomAxis;
    TCSeries = chart.TCSeries;
    TMinSeries = chart.TMinSeries;
    TMaxSeries = chart.TMaxSeries;
    MinOffsetSeries = chart.MinOffsetSeries;
    ZeroSeries = chart.ZeroSeries;
    AxisLabel = new QLabel(QStringLiteral("Battery Temperature (dC)"), panel);
    AxisLabel->setObjectName(QStringLiteral("AxisLabel"));
    AxisLabel->setAlignment(Qt::AlignCenter);
    layout.addWidget(TCChart, chartStretch);
    layout.addWidget(AxisLabel);
}

}  // namespace ovd
