#pragma once
// The live chart of a Fyrna battery or discharge test over the elapsed time, labelled in hours and
// minutes at each tenth of the test's duration. It follows the test element's results list: a
// sample that is the next one is added, anything else reloads the whole chart.

#include "app/pages/TestChart.h"

#include <functional>

class QCategoryAxis;

namespace ovd {

class TFyrnaBatteryTest;
struct TFyrnaBatteryTestResult;

class TFyrnaTestGraph : public TTestChart {
    Q_OBJECT
public:
    // duration: the test duration in days (0 while unknown).
    TFyrnaTestGraph(QWidget* parent, std::function<double()> duration);

    // The series and axis titles (translated), and the temperature's axis by the user's temperature scale.
    void SetTitles();
    void FixDegreeSigns();
    void LoadChart(const TFyrnaBatteryTest& test);
    void AddChartPoint(const TFyrnaBatteryTestResult& result);
    // A sample message: added when it is the next result, else the chart reloaded; its values shown.
    void Sample(const TFyrnaBatteryTest& test, const TFyrnaBatteryTestResult& result);
    void ShowValues(const TFyrnaBatteryTestResult& result);
    // The value texts "N/A" in the window-text colour.
    void ShowNoValues();
    // The current axis grows to the total current limit.
    void FitCurrentLimit(double limit);
    bool IsLoaded() const { return FChartLoaded; }

    QCategoryAxis* const BottomAxis;
    QLabel* const BusVoltageStaticText = BusVoltageText;
    QLabel* const BatteryCurrentStatictext = BatteryCurrentText;
    QLabel* const BatteryTempStaticText = BatteryTemperatureText;
    QLabel* const BatteryTempUnits = BatteryTemperatureUnits;

private:
    // The time axis to maximum days, labelled at each tenth.
    void SetTimeAxis(double maximum);

    std::function<double()> FDuration;
    bool FChartLoaded = false;
};

}  // namespace ovd
