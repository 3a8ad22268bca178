#pragma once
// The live chart of a Fyrna battery or discharge test: bus voltage, battery current (negated, so
// that charge shows upwards, on the right axis) and battery temperature over the elapsed time, with
// the last sample's values beside it. It follows the test element's results list: a sample that
// is the next one is added, anything else reloads the whole chart.

#include <QWidget>
#include <functional>

class QCategoryAxis;
class QChartView;
class QLabel;
class QLineSeries;
class QValueAxis;

namespace ovd {

class TFyrnaBatteryTest;
struct TFyrnaBatteryTestResult;

class TFyrnaTestGraph : public QWidget {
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
    // The results charted (a point may lack a value that was not finite).
    int ChartedCount() const { return FCharted; }

    QChartView* ResultsChart;
    QLineSeries* BusVoltageSeries;
    QLineSeries* BatteryCurrentSeries;
    QLineSeries* BatteryTemperatureSeries;
    QValueAxis* LeftAxis;
    QValueAxis* RightAxis;
    QCategoryAxis* BottomAxis;
    QLabel* BusVoltageStaticText;
    QLabel* BatteryCurrentStatictext;
    QLabel* BatteryTempStaticText;
    QLabel* BatteryTempUnits;

private:
    // The time axis to maximum days, labelled at each tenth.
    void SetTimeAxis(double maximum);
    void SetValueColours(bool series);

    std::function<double()> FDuration;
    bool FChartLoaded = false;
    int FCharted = 0;
};

}  // namespace ovd
