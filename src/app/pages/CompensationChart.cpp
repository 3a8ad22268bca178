#include "app/pages/CompensationChart.h"

#include "core/TemperatureScale.h"
#include "core/Translations.h"

#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

constexpr double kLowCelsius = -25;
constexpr double kHighCelsius = 85;
constexpr int kTemperatureTicks = 12;

QValueAxis* NewAxis(QChart* chart, const char* name, Qt::Alignment alignment)
{
    auto* axis = new QValueAxis;
    axis->setObjectName(QString::fromLatin1(name));
    axis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axis, alignment);
    return axis;
}

QLineSeries* NewSeries(QChart* chart, const char* name, const QPen& pen)
{
    auto* series = new QLineSeries;
    series->setObjectName(QString::fromLatin1(name));
    series->setPen(pen);
    chart->addSeries(series);
    for (QAbstractAxis* axis : chart->axes())
        series->attachAxis(axis);
    return series;
}

QChartView* NewView(QWidget* parent)
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QStringLiteral("TCChart"));
    view->setFrameShape(QFrame::NoFrame);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

}  // namespace

TCompensationChart::TCompensationChart(QWidget* parent)
    : View(NewView(parent)),
      LeftAxis(NewAxis(View->chart(), "LeftAxis", Qt::AlignLeft)),
      BottomAxis(NewAxis(View->chart(), "BottomAxis", Qt::AlignBottom)),
      TCSeries(NewSeries(View->chart(), "TCSeries", QPen(Qt::red, 2))),
      TMinSeries(NewSeries(View->chart(), "TMinSeries", QPen(Qt::gray, 1, Qt::DashLine))),
      TMaxSeries(NewSeries(View->chart(), "TMaxSeries", QPen(Qt::gray, 1, Qt::DashLine))),
      MinOffsetSeries(NewSeries(View->chart(), "MinOffsetSeries", QPen(Qt::gray, 1, Qt::DashLine))),
      ZeroSeries(NewSeries(View->chart(), "ZeroSeries", QPen(Qt::black, 1)))
{
    LeftAxis->setTitleText(TranslateText(QStringLiteral("Voltage Offset (mV)")));
    BottomAxis->setTickCount(kTemperatureTicks);
    BottomAxis->setRange(TemperatureToDisplay(kLowCelsius), TemperatureToDisplay(kHighCelsius));
    TCSeries->setPointsVisible(true);
    // Room for every temperature label, three digits and a sign in either scale.
    const int labelSlot = QFontMetrics(BottomAxis->labelsFont()).horizontalAdvance(QStringLiteral("-888")) + 12;
    View->setMinimumSize(std::max(420, kTemperatureTicks * labelSlot + 90), 260);
    QObject::connect(View->chart(), &QChart::plotAreaChanged, View, [this] { PlaceLabels(); });
}

void TCompensationChart::Draw(double lowCutoff, double lowOffset, double highCutoff, double highOffset,
                              double axisMinimum, double axisMaximum, const QStringList& labels)
{
    LeftAxis->setRange(axisMinimum, axisMaximum);
    const double left = BottomAxis->min();
    const double right = BottomAxis->max();
    ZeroSeries->replace({QPointF(left, 0), QPointF(right, 0)});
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
    TCSeries->insert(2, QPointF(reference, 0));
    PlaceLabels();
}

void TCompensationChart::Clear()
{
    for (QLineSeries* series : {TCSeries, TMinSeries, TMaxSeries, MinOffsetSeries, ZeroSeries})
        series->clear();
    Labels.clear();
    PlaceLabels();
}

void TCompensationChart::SetTemperatureRange(double lowCelsius, double highCelsius, double labelStep)
{
    BottomAxis->setRange(TemperatureToDisplay(lowCelsius), TemperatureToDisplay(highCelsius));
    BottomAxis->setTickCount(static_cast<int>(std::lround((highCelsius - lowCelsius) / labelStep)) + 1);
    BottomAxis->setMinorTickCount(1);
}

void TCompensationChart::PlaceLabels()
{
    PlaceCurveLabels(*View->chart(), *TCSeries, Labels, FLabelItems, {});
}

void PlaceCurveLabels(QChart& chart, QLineSeries& series, const QStringList& labels,
                      std::vector<QGraphicsSimpleTextItem*>& items, const TCurveLabelPlacement& placement)
{
    while (items.size() < static_cast<std::size_t>(labels.size())) {
        items.push_back(new QGraphicsSimpleTextItem(&chart));
        if (placement.Z != 0)
            items.back()->setZValue(placement.Z);
    }
    const QList<QPointF> points = series.points();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto index = static_cast<qsizetype>(i);
        const bool shown = index < labels.size() && index < points.size();
        items[i]->setVisible(shown);
        if (!shown)
            continue;
        items[i]->setText(labels[index]);
        const double up = placement.Up + (placement.AboveItsHeight ? items[i]->boundingRect().height() : 0);
        items[i]->setPos(chart.mapToPosition(points[index], &series)
                         + QPointF(placement.Right, -up));
    }
}

}  // namespace ovd
