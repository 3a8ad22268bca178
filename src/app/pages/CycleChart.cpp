/*
 * Builds a line chart on two axes whose ranges are fixed when it is constructed, and hands out
 * empty series drawn against them. The constructor gives the chart both axes first; AddSeries then
 * puts each new series on that chart and ties it to both. The caller fills in the points, and a
 * point outside the given ranges does not widen them.
 */
#include "app/pages/CycleChart.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

namespace ovd {
namespace {

QValueAxis* NewAxis(const char* name, const TCycleChart::TAxis& axis)
{
    auto* valueAxis = new QValueAxis;
    valueAxis->setObjectName(QString::fromLatin1(name));
    valueAxis->setTitleText(QString::fromLatin1(axis.Title));
    valueAxis->setLabelFormat(QStringLiteral("%.0f"));
    valueAxis->setLabelsVisible(axis.Labelled);
    valueAxis->setRange(axis.Minimum, axis.Maximum);
    return valueAxis;
}

}  // namespace

TCycleChart::TCycleChart(QWidget* parent, const char* name, const TAxis& left, const TAxis& bottom)
    : View(new QChartView(new QChart, parent)), LeftAxis(NewAxis("LeftAxis", left)), BottomAxis(NewAxis("BottomAxis", bottom))
{
    QChart* chart = View->chart();
    chart->legend()->hide();
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    // The chart takes ownership of the axis here.
    chart->addAxis(LeftAxis, Qt::AlignLeft);
    chart->addAxis(BottomAxis, Qt::AlignBottom);
    View->setObjectName(QString::fromLatin1(name));
    View->setRenderHint(QPainter::Antialiasing);
    View->setMinimumSize(420, 240);
}

QLineSeries* TCycleChart::AddSeries(const char* name, const QColor& colour, Qt::PenStyle style)
{
    auto* series = new QLineSeries;
    series->setObjectName(QString::fromLatin1(name));
    series->setPen(QPen(colour, 2, style));
    // The series has to be in the chart before attachAxis, which fails for a series that has no
    // chart.
    View->chart()->addSeries(series);
    series->attachAxis(BottomAxis);
    series->attachAxis(LeftAxis);
    return series;
}

}  // namespace ovd
