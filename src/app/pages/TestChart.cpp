/*
 * Plots bus voltage, battery current and battery temperature against a time axis supplied by the
 * caller, below a row of value texts. Volts use the left axis and amps the right; the temperature
 * series gets its value axis only through AttachTemperatureAxis, which SetValueAxisTitles calls,
 * so that has to run after construction and after a change of temperature scale. AddPoint feeds
 * the series, and RaiseCurrentAxis then makes room for high currents.
 */
#include "app/pages/TestChart.h"

#include "app/pages/ValueText.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

namespace ovd {
namespace {

// These colours are used for both the lines and the value texts, so a reader can match a number to
// its curve.
const QColor kChartBusVoltageColour(Qt::red);
// Plain yellow is unreadable on the light background.
const QColor kChartBatteryCurrentColour = QColor(Qt::yellow).darker(120);
const QColor kChartTemperatureColour(Qt::blue);
constexpr double kMinutesInDay = 1440;
constexpr double kCurrentAxisStep = 100;

QLabel* NewSampleText(QWidget* parent, const char* name)
{
    QLabel* text = NewValueText(parent, name, TranslateText(QStringLiteral("N/A")), 60, Qt::AlignCenter);
    text->setAutoFillBackground(true);
    return text;
}

}  // namespace

TTestChart::TTestChart(QWidget* parent, QAbstractAxis* timeAxis, double leftMaximum, double rightMaximum,
                       const TValueNames& names)
    : QWidget(parent), TimeAxis(timeAxis)
{
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    const auto series = [chart](const char* name, const QColor& colour) {
        auto* s = new QLineSeries;
        s->setObjectName(QString::fromLatin1(name));
        s->setPen(QPen(colour, 2));
        // A series has to be in the chart before an axis can be attached to it. The chart takes
        // ownership.
        chart->addSeries(s);
        return s;
    };
    BusVoltageSeries = series("BusVoltageSeries", kChartBusVoltageColour);
    BatteryCurrentSeries = series("BatteryCurrentSeries", kChartBatteryCurrentColour);
    BatteryTemperatureSeries = series("BatteryTemperatureSeries", kChartTemperatureColour);
    LeftAxis = new QValueAxis;
    LeftAxis->setRange(0, leftMaximum);
    LeftAxis->setLabelFormat(QStringLiteral("%.0f"));
    RightAxis = new QValueAxis;
    RightAxis->setRange(0, rightMaximum);
    RightAxis->setLabelFormat(QStringLiteral("%.0f"));
    // The axes join the chart before the series are attached to them, as Qt Charts requires both
    // to be in the same chart. The chart then owns them, including the time axis that was passed
    // in.
    chart->addAxis(LeftAxis, Qt::AlignLeft);
    chart->addAxis(RightAxis, Qt::AlignRight);
    chart->addAxis(TimeAxis, Qt::AlignBottom);
    for (QLineSeries* s : {BusVoltageSeries, BatteryCurrentSeries, BatteryTemperatureSeries})
        s->attachAxis(TimeAxis);
    // Only voltage and current get a fixed value axis here; the temperature's depends on the
    // user's scale.
    BusVoltageSeries->attachAxis(LeftAxis);
    BatteryCurrentSeries->attachAxis(RightAxis);
    ResultsChart = new QChartView(chart, this);
    ResultsChart->setObjectName(QStringLiteral("ResultsChart"));
    ResultsChart->setRenderHint(QPainter::Antialiasing);
    ResultsChart->setMinimumSize(480, 300);

    BusVoltageText = NewSampleText(this, names.BusVoltage);
    BatteryCurrentText = NewSampleText(this, names.BatteryCurrent);
    BatteryTemperatureText = NewSampleText(this, names.BatteryTemperature);
    BatteryTemperatureUnits = new QLabel(QStringLiteral("(dC)"), this);
    auto* values = new QHBoxLayout;
    values->addWidget(BusVoltageText);
    values->addWidget(new QLabel(QStringLiteral("(V)"), this));
    values->addSpacing(12);
    values->addWidget(BatteryCurrentText);
    values->addWidget(new QLabel(QStringLiteral("(A)"), this));
    values->addSpacing(12);
    values->addWidget(BatteryTemperatureText);
    values->addWidget(BatteryTemperatureUnits);
    values->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(values);
    // The stretch factor gives the chart the extra height, while the row of values keeps its own.
    layout->addWidget(ResultsChart, 1);
}

void TTestChart::Clear()
{
    // Removes the points only: axis ranges, titles and value texts stay as they are, so a raised
    // current axis remains raised.
    for (QLineSeries* s : {BusVoltageSeries, BatteryCurrentSeries, BatteryTemperatureSeries})
        s->clear();
    FCharted = 0;
}

double TTestChart::AddPoint(const TPoint& point)
{
    // Counts each sample handed in, even one that has no usable time or values and so adds no
    // point.
    ++FCharted;
    const double x = point.X;
    // Without a finite time nothing can be placed, so the whole sample is skipped. After that each
    // value is judged alone: a missing temperature leaves out just that point, and the line joins
    // its neighbours.
    if (!std::isfinite(x))
        return NAN;
    if (std::isfinite(point.BusVoltage))
        BusVoltageSeries->append(x, point.BusVoltage);
    if (std::isfinite(point.BatteryTemperature))
        BatteryTemperatureSeries->append(x, point.BatteryTemperature);
    if (!std::isfinite(point.BatteryCurrent))
        return NAN;
    // Discharge is negative: shown upwards.
    const double current = -point.BatteryCurrent;
    // A battery current of -25 is plotted at 25, and the same 25 is returned. NAN tells the caller
    // that no current point was added.
    BatteryCurrentSeries->append(x, current);
    return current;
}

void TTestChart::SetValueColours(bool series)
{
    const auto colour = [this, series](QLabel* text, const QColor& seriesColour) {
        QPalette palette = text->palette();
        // With series false the text returns to this widget's own colour. The explicit this-> is
        // needed because the local palette hides the method of that name.
        palette.setColor(QPalette::WindowText, series ? seriesColour : this->palette().color(QPalette::WindowText));
        text->setPalette(palette);
    };
    colour(BusVoltageText, kChartBusVoltageColour);
    colour(BatteryCurrentText, kChartBatteryCurrentColour);
    colour(BatteryTemperatureText, kChartTemperatureColour);
}

bool TTestChart::AttachTemperatureAxis()
{
    const bool fahrenheit = GetTemperatureScale().GetScale() == TTemperatureScale::kFahrenheit;
    // Volts suit Celsius temperatures, amps Fahrenheit ones.
    QValueAxis* temperatureAxis = fahrenheit ? RightAxis : LeftAxis;
    QValueAxis* otherAxis = fahrenheit ? LeftAxis : RightAxis;
    // The list is read once before any change, so a repeated call with the same scale does
    // nothing. The old axis is detached before the new one is attached, so that the series is
    // never tied to two value axes.
    const QList<QAbstractAxis*> attached = BatteryTemperatureSeries->attachedAxes();
    if (attached.contains(otherAxis))
        BatteryTemperatureSeries->detachAxis(otherAxis);
    if (!attached.contains(temperatureAxis))
        BatteryTemperatureSeries->attachAxis(temperatureAxis);
    return fahrenheit;
}

void TTestChart::SetSeriesNames()
{
    BusVoltageSeries->setName(TranslateText(QStringLiteral("Bus Voltage")));
    BatteryCurrentSeries->setName(TranslateText(QStringLiteral("Battery Current")));
    BatteryTemperatureSeries->setName(TranslateText(QStringLiteral("Battery Temperature")));
}

void TTestChart::SetValueAxisTitles()
{
    // Attaching comes first, because its result decides which title also has to name the
    // temperature unit: the right one for Fahrenheit, the left one otherwise.
    if (AttachTemperatureAxis()) {
        LeftAxis->setTitleText(TranslateText(QStringLiteral("Volts")));
        RightAxis->setTitleText(TranslateText(QStringLiteral("Amps (-ve)")) + QStringLiteral("     ")
                                + TranslateText(QStringLiteral("dC")));
    } else {
        LeftAxis->setTitleText(TranslateText(QStringLiteral("Volts")) + QStringLiteral("         ")
                               + TranslateText(QStringLiteral("dC")));
        RightAxis->setTitleText(TranslateText(QStringLiteral("Amps (-ve)")));
    }
}

void TTestChart::RaiseCurrentAxis()
{
    // NAN stands for "no point yet", so the first point sets the value even when it is negative.
    // An empty series leaves the axis alone.
    double highest = NAN;
    for (const QPointF& point : BatteryCurrentSeries->points())
        highest = std::isfinite(highest) ? std::max(highest, point.y()) : point.y();
    // The maximum moves to the next multiple of 100 strictly above the highest current: 250 gives
    // 300, and 100 on an axis ending at 100 gives 200, so the peak stays clear of the edge. The
    // axis is never lowered here.
    if (std::isfinite(highest) && highest >= RightAxis->max())
        RightAxis->setMax((std::trunc(highest / kCurrentAxisStep) + 1) * kCurrentAxisStep);
}

QCategoryAxis* TTestChart::NewElapsedAxis()
{
    auto* axis = new QCategoryAxis;
    // Puts each label at its category's end value instead of in the middle of the category, so
    // that it marks an exact time. The axis has no owner until it is added to a chart.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    return axis;
}

void TTestChart::SetElapsedAxis(QCategoryAxis* axis, double maximum, double step)
{
    // Old labels go first, because the axis refuses a label it already has and an end value not
    // above the last one. The loop runs over a returned list, so removing entries doesn't disturb
    // it.
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    axis->setStartValue(0);
    // The small tolerance saves the last label from rounding: with step 0.1 and maximum 0.3, 3 *
    // 0.1 comes out slightly above 0.3 and still gets its label. A step of zero or less adds no
    // labels, where the loop would otherwise not end.
    for (int i = 0; step > 0 && i * step <= maximum * (1 + 1e-9); ++i)
        axis->append(ElapsedLabel(i * step), i * step);
    axis->setRange(0, maximum);
}

QString TTestChart::ElapsedLabel(double days)
{
    // A label falls between whole minutes: the minute it is in, allowing for rounding.
    const auto minutes = static_cast<long long>(std::floor(days * kMinutesInDay + 1e-6));
    // Hours run on past a day and minutes are padded to two digits: 0.3 days are 432 minutes and
    // read "7:12", 1.5 days read "36:00".
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace ovd
