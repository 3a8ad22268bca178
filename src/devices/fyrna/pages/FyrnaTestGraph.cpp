#include "devices/fyrna/pages/FyrnaTestGraph.h"

#include "app/pages/ValueText.h"
#include "core/Format.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/fyrna/FyrnaBatteryTest.h"
#include "devices/fyrna/pages/FyrnaTestPageRules.h"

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

const QColor kBusVoltageColour(Qt::red);
const QColor kBatteryCurrentColour(Qt::yellow);
const QColor kTemperatureColour(Qt::blue);

constexpr double kLeftAxisMaximum = 70;
constexpr double kRightAxisMaximum = 200;
// Labels at every tenth of the time axis.
constexpr int kTimeTicks = 10;

QLabel* ValueText(QWidget* parent, const char* name)
{
    QLabel* text = NewValueText(parent, name, TranslateText(QStringLiteral("N/A")), 60, Qt::AlignCenter);
    text->setAutoFillBackground(true);
    return text;
}

}  // namespace

TFyrnaTestGraph::TFyrnaTestGraph(QWidget* parent, std::function<double()> duration)
    : QWidget(parent), FDuration(std::move(duration))
{
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    const auto series = [chart](const char* name, const QColor& colour) {
        auto* s = new QLineSeries;
        s->setObjectName(QString::fromLatin1(name));
        s->setPen(QPen(colour, 2));
        chart->addSeries(s);
        return s;
    };
    BusVoltageSeries = series("BusVoltageSeries", kBusVoltageColour);
    BatteryCurrentSeries = series("BatteryCurrentSeries", kBatteryCurrentColour.darker(120));
    BatteryTemperatureSeries = series("BatteryTemperatureSeries", kTemperatureColour);
    LeftAxis = new QValueAxis;
    LeftAxis->setRange(0, kLeftAxisMaximum);
    LeftAxis->setLabelFormat(QStringLiteral("%.0f"));
    RightAxis = new QValueAxis;
    RightAxis->setRange(0, kRightAxisMaximum);
    RightAxis->setLabelFormat(QStringLiteral("%.0f"));
    BottomAxis = new QCategoryAxis;
    BottomAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(LeftAxis, Qt::AlignLeft);
    chart->addAxis(RightAxis, Qt::AlignRight);
    chart->addAxis(BottomAxis, Qt::AlignBottom);
    for (QLineSeries* s : {BusVoltageSeries, BatteryCurrentSeries, BatteryTemperatureSeries})
        s->attachAxis(BottomAxis);
    BusVoltageSeries->attachAxis(LeftAxis);
    BatteryCurrentSeries->attachAxis(RightAxis);
    ResultsChart = new QChartView(chart, this);
    ResultsChart->setObjectName(QStringLiteral("ResultsChart"));
    ResultsChart->setRenderHint(QPainter::Antialiasing);
    ResultsChart->setMinimumSize(480, 300);

    BusVoltageStaticText = ValueText(this, "BusVoltageStaticText");
    BatteryCurrentStatictext = ValueText(this, "BatteryCurrentStatictext");
    BatteryTempStaticText = ValueText(this, "BatteryTempStaticText");
    BatteryTempUnits = new QLabel(QStringLiteral("(dC)"), this);
    auto* values = new QHBoxLayout;
    values->addWidget(BusVoltageStaticText);
    values->addWidget(new QLabel(QStringLiteral("(V)"), this));
    values->addSpacing(12);
    values->addWidget(BatteryCurrentStatictext);
    values->addWidget(new QLabel(QStringLiteral("(A)"), this));
    values->addSpacing(12);
    values->addWidget(BatteryTempStaticText);
    values->addWidget(BatteryTempUnits);
    values->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(values);
    layout->addWidget(ResultsChart, 1);
    SetTimeAxis(kFyrnaLeastTestAxis);
    SetTitles();
}

void TFyrnaTestGraph::SetTitles()
{
    const bool fahrenheit = GetTemperatureScale().GetScale() == TTemperatureScale::kFahrenheit;
    // The temperature shares the axis whose range suits it: volts for Celsius, amps for Fahrenheit.
    QValueAxis* temperatureAxis = fahrenheit ? RightAxis : LeftAxis;
    QValueAxis* otherAxis = fahrenheit ? LeftAxis : RightAxis;
    const QList<QAbstractAxis*> attached = BatteryTemperatureSeries->attachedAxes();
    if (attached.contains(otherAxis))
        BatteryTemperatureSeries->detachAxis(otherAxis);
    if (!attached.contains(temperatureAxis))
        BatteryTemperatureSeries->attachAxis(temperatureAxis);
    if (fahrenheit) {
        LeftAxis->setTitleText(TranslateText(QStringLiteral("Volts")));
        RightAxis->setTitleText(TranslateText(QStringLiteral("Amps (-ve)")) + QStringLiteral("     ")
                                + TranslateText(QStringLiteral("dC")));
    } else {
        LeftAxis->setTitleText(TranslateText(QStringLiteral("Volts")) + QStringLiteral("         ")
                               + TranslateText(QStringLiteral("dC")));
        RightAxis->setTitleText(TranslateText(QStringLiteral("Amps (-ve)")));
    }
    BottomAxis->setTitleText(TranslateText(QStringLiteral("Elapsed Time  (hrs:mins)")));
    BusVoltageSeries->setName(TranslateText(QStringLiteral("Bus Voltage")));
    BatteryCurrentSeries->setName(TranslateText(QStringLiteral("Battery Current")));
    BatteryTemperatureSeries->setName(TranslateText(QStringLiteral("Battery Temperature")));
    FixDegreeSigns();
}

void TFyrnaTestGraph::FixDegreeSigns()
{
    BatteryTempUnits->setText(FyrnaDegreeText(BatteryTempUnits->text()));
    LeftAxis->setTitleText(FyrnaDegreeText(LeftAxis->titleText()));
    RightAxis->setTitleText(FyrnaDegreeText(RightAxis->titleText()));
}

void TFyrnaTestGraph::SetTimeAxis(double maximum)
{
    for (const QString& label : BottomAxis->categoriesLabels())
        BottomAxis->remove(label);
    BottomAxis->setStartValue(0);
    for (int i = 0; i <= kTimeTicks; ++i) {
        const double at = maximum * i / kTimeTicks;
        BottomAxis->append(FyrnaElapsedLabel(at), at);
    }
    BottomAxis->setRange(0, maximum);
}

void TFyrnaTestGraph::SetValueColours(bool series)
{
    const auto colour = [this, series](QLabel* text, const QColor& seriesColour) {
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, series ? seriesColour : this->palette().color(QPalette::WindowText));
        text->setPalette(palette);
    };
    colour(BusVoltageStaticText, kBusVoltageColour);
    colour(BatteryCurrentStatictext, kBatteryCurrentColour.darker(120));
    colour(BatteryTempStaticText, kTemperatureColour);
}

void TFyrnaTestGraph::LoadChart(const TFyrnaBatteryTest& test)
{
    SetValueColours(true);
    for (QLineSeries* s : {BusVoltageSeries, BatteryCurrentSeries, BatteryTemperatureSeries})
        s->clear();
    FCharted = 0;
    const int count = test.GetResultCount();
    double elapsed = 0;
    if (count > 0) {
        ShowValues(test.GetResult(count - 1));
        elapsed = test.GetResult(count - 1).Elapsed;
    }
    SetTimeAxis(count > 0 ? FyrnaTimeAxisMaximum(elapsed, FDuration()) : kFyrnaLeastTestAxis);
    for (int i = 0; i < count; ++i)
        AddChartPoint(test.GetResult(i));
    FChartLoaded = true;
}

void TFyrnaTestGraph::AddChartPoint(const TFyrnaBatteryTestResult& result)
{
    ++FCharted;
    const double x = result.Elapsed;
    if (!std::isfinite(x))
        return;
    if (std::isfinite(result.SystemVoltage))
        BusVoltageSeries->append(x, result.SystemVoltage);
    if (std::isfinite(result.BatteryCurrent)) {
        // Discharge is negative: shown upwards.
        const double current = -static_cast<double>(result.BatteryCurrent);
        BatteryCurrentSeries->append(x, current);
        RightAxis->setMax(FyrnaCurrentAxisForValue(RightAxis->max(), current));
    }
    if (std::isfinite(result.BatteryTemperature))
        BatteryTemperatureSeries->append(x, result.BatteryTemperature);
    const double maximum = FyrnaTimeAxisMaximum(x, FDuration());
    if (BottomAxis->max() < maximum)
        SetTimeAxis(maximum);
}

void TFyrnaTestGraph::Sample(const TFyrnaBatteryTest& test, const TFyrnaBatteryTestResult& result)
{
    if (FChartLoaded && FCharted + 1 == test.GetResultCount())
        AddChartPoint(result);
    else
        LoadChart(test);
    ShowValues(result);
}

void TFyrnaTestGraph::ShowValues(const TFyrnaBatteryTestResult& result)
{
    const auto show = [](QLabel* text, double value, int decimals) {
        text->setText(std::isfinite(value) ? FloatToStrFixed(value, decimals) : TranslateText(QStringLiteral("N/A")));
    };
    // The temperature comes in the user's scale.
    show(BusVoltageStaticText, result.SystemVoltage, 2);
    show(BatteryCurrentStatictext, result.BatteryCurrent, 0);
    show(BatteryTempStaticText, result.BatteryTemperature, 0);
}

void TFyrnaTestGraph::ShowNoValues()
{
    SetValueColours(false);
    for (QLabel* text : {BusVoltageStaticText, BatteryCurrentStatictext, BatteryTempStaticText})
        text->setText(TranslateText(QStringLiteral("N/A")));
}

void TFyrnaTestGraph::FitCurrentLimit(double limit)
{
    RightAxis->setMax(FyrnaCurrentAxisForLimit(RightAxis->max(), limit));
}

}  // namespace ovd
