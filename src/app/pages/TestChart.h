#pragma once
// The live chart of a battery or discharge test: bus voltage on the left axis, battery current
// negated (so that discharge shows upwards) on the right axis, and battery temperature on the axis
// whose range suits the user's temperature scale, with the last sample's values beside the chart
// in their series' colours while there are samples.
//
// A model's page supplies the time axis (elapsed time or date-times) and its labels, the value axes'
// ranges and titles, each sample's x value and values in display units, how far the current axis
// grows for a charted current, and when the chart starts over.

#include <QWidget>

class QAbstractAxis;
class QCategoryAxis;
class QChartView;
class QLabel;
class QLineSeries;
class QValueAxis;

namespace ovd {

class TTestChart : public QWidget {
    Q_OBJECT
public:
    // The object names of the three value texts, as the model's page and its help know them.
    struct TValueNames {
        const char* BusVoltage;
        const char* BatteryCurrent;
        const char* BatteryTemperature;
    };
    // One sample; a value that is not finite is left out of its series.
    struct TPoint {
        double X;
        double BusVoltage;
        double BatteryCurrent;
        double BatteryTemperature;
    };

    // The chart takes timeAxis; the value axes start at 0..leftMaximum and 0..rightMaximum.
    TTestChart(QWidget* parent, QAbstractAxis* timeAxis, double leftMaximum, double rightMaximum,
               const TValueNames& names);

    // Every series emptied.
    void Clear();
    // The sample's values added to their series; returns the charted (negated) current, NaN when the
    // sample has none. Samples are counted even when x is not finite and nothing is drawn.
    double AddPoint(const TPoint& point);
    // The samples added since the last Clear.
    int ChartedCount() const { return FCharted; }
    // The value texts in their series' colours (series) or the window-text colour.
    void SetValueColours(bool series);
    // The temperature series on the right axis in Fahrenheit, else on the left; true in Fahrenheit.
    bool AttachTemperatureAxis();
    // The series' names, translated.
    void SetSeriesNames();
    // The temperature series on its axis, and the value axes titled "Volts" and "Amps (-ve)" with the
    // temperature unit on the temperature's axis (spaced apart from the other unit).
    void SetValueAxisTitles();
    // The current axis raised to the next hundred above the highest charted current once that
    // reaches it; never lowered.
    void RaiseCurrentAxis();

    // A time axis of elapsed days labelled in hours and minutes.
    static QCategoryAxis* NewElapsedAxis();
    // The elapsed axis from 0 to maximum days, labelled "h:mm" at every step (of a minute or more).
    static void SetElapsedAxis(QCategoryAxis* axis, double maximum, double step);
    // Elapsed days as "h:mm", in the whole minute they fall in.
    static QString ElapsedLabel(double days);

    QChartView* ResultsChart;
    QLineSeries* BusVoltageSeries;
    QLineSeries* BatteryCurrentSeries;
    QLineSeries* BatteryTemperatureSeries;
    QValueAxis* LeftAxis;
    QValueAxis* RightAxis;
    QAbstractAxis* TimeAxis;
    QLabel* BusVoltageText;
    QLabel* BatteryCurrentText;
    QLabel* BatteryTemperatureText;
    QLabel* BatteryTemperatureUnits;

private:
    int FCharted = 0;
};

}  // namespace ovd
