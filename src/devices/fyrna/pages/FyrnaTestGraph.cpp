/*
 * Plots a test's voltage, current and temperature against elapsed time and shows the latest values
 * as text. LoadChart rebuilds everything from the results list, while Sample adds a single point
 * when the chart is exactly one result behind. Both go through AddChartPoint, which widens the
 * current and time axes as needed. The axis limits come from the page rules, using the duration
 * that the owning page supplies through a function.
 */
#include "devices/fyrna/pages/FyrnaTestGraph.h"

#include "core/Format.h"
#include "core/Translations.h"
#include "devices/fyrna/FyrnaBatteryTest.h"
#include "devices/fyrna/pages/FyrnaTestPageRules.h"

#include <QCategoryAxis>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <cmath>

namespace ovd {
namespace {

constexpr double kLeftAxisMaximum = 70;
constexpr double kRightAxisMaximum = 200;
// Labels at every tenth of the time axis.
constexpr int kTimeTicks = 10;

}  // namespace

// The cast relies on NewElapsedAxis supplying a QCategoryAxis. The shortest time axis is used
// because the owner can't yet be asked for a duration.
TFyrnaTestGraph::TFyrnaTestGraph(QWidget* parent, std::function<double()> duration)
    : TTestChart(parent, NewElapsedAxis(), kLeftAxisMaximum, kRightAxisMaximum,
                 {"BusVoltageStaticText", "BatteryCurrentStatictext", "BatteryTempStaticText"}),
      BottomAxis(static_cast<QCategoryAxis*>(TimeAxis)),
      FDuration(std::move(duration))
{
    SetTimeAxis(kFyrnaLeastTestAxis);
    SetTitles();
}

void TFyrnaTestGraph::SetTitles()
{
    SetValueAxisTitles();
    BottomAxis->setTitleText(TranslateText(QStringLiteral("Elapsed Time  (hrs:mins)")));
    SetSeriesNames();
    FixDegreeSigns();
}

// Works on the texts already set, so SetTitles calls it last.
void TFyrnaTestGraph::FixDegreeSigns()
{
    BatteryTempUnits->setText(FyrnaDegreeText(BatteryTempUnits->text()));
    LeftAxis->setTitleText(FyrnaDegreeText(LeftAxis->titleText()));
    RightAxis->setTitleText(FyrnaDegreeText(RightAxis->titleText()));
}

// For a maximum of one day the labels are 0.1 day apart, that is 2:24.
void TFyrnaTestGraph::SetTimeAxis(double maximum)
{
    SetElapsedAxis(BottomAxis, maximum, maximum / kTimeTicks);
}

// The time axis is sized from the last result before the points go in, so it needn't grow step by
// step. An empty list also counts as loaded, which lets the first sample be added without a
// reload.
void TFyrnaTestGraph::LoadChart(const TFyrnaBatteryTest& test)
{
    SetValueColours(true);
    Clear();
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

// The point is handed to the chart first, and the current that AddPoint returns is the one
// compared with the axis. Without a finite elapsed time both axes stay as they are.
void TFyrnaTestGraph::AddChartPoint(const TFyrnaBatteryTestResult& result)
{
    const double current = AddPoint({.X = result.Elapsed,
                                     .BusVoltage = result.SystemVoltage,
                                     .BatteryCurrent = result.BatteryCurrent,
                                     .BatteryTemperature = result.BatteryTemperature});
    if (!std::isfinite(result.Elapsed))
        return;
    if (std::isfinite(current))
        RightAxis->setMax(FyrnaCurrentAxisForValue(RightAxis->max(), current));
    // The axis only grows here; a shorter one comes with the next LoadChart.
    const double maximum = FyrnaTimeAxisMaximum(result.Elapsed, FDuration());
    if (BottomAxis->max() < maximum)
        SetTimeAxis(maximum);
}

// The test's list must already contain the result. With 12 points charted and 13 results the
// sample is added; with 15 results some were missed, so the chart is reloaded.
void TFyrnaTestGraph::Sample(const TFyrnaBatteryTest& test, const TFyrnaBatteryTestResult& result)
{
    if (FChartLoaded && ChartedCount() + 1 == test.GetResultCount())
        AddChartPoint(result);
    else
        LoadChart(test);
    // Needed after either path: adding a point doesn't change the texts, and a reload shows the
    // list's last entry.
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

// Can raise the current axis but not lower it, and a limit that isn't finite changes nothing.
void TFyrnaTestGraph::FitCurrentLimit(double limit)
{
    RightAxis->setMax(FyrnaCurrentAxisForLimit(RightAxis->max(), limit));
}

}  // namespace ovd
