// The shared test chart: which sample values reach which series, the temperature's axis by the
// user's scale, the value texts' colours, the current axis raised in hundreds and the elapsed axis's
// labels.

#include "app/pages/TestChart.h"
#include "core/TemperatureScale.h"

#include <QCategoryAxis>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Feeds samples to the chart and reads back the series, axes and labels that result. A sample is
// counted first and then split: each finite value goes to its own series at the sample's X, the
// current with its sign turned, and NaN marks a value that is absent. The right axis scales the
// current and, in Fahrenheit, the temperature too. The temperature scale is shared by the whole
// program, so a test that sets it affects whatever runs later.
TEST(TestChart, EachFiniteValueReachesItsSeriesAndTheCurrentIsNegated)
{
    TTestChart chart(nullptr, new QValueAxis, 70, 200, {"Bus", "Current", "Temperature"});
    EXPECT_EQ(chart.findChild<QLabel*>(QStringLiteral("Current")), chart.BatteryCurrentText);
    const double nan = std::nan("");
    struct Case {
        TTestChart::TPoint Point;
        int Bus, Current, Temperature;
        double Charted;
    };
    // In the last case X itself is NaN, so none of its finite values has a place on the chart.
    const Case cases[] = {
        {{1, 52.5, 30, 21}, 1, 1, 1, -30},
        {{2, 52.4, nan, 22}, 1, 0, 1, nan},
        {{3, nan, -40, nan}, 0, 1, 0, 40},
        {{nan, 52.0, 10, 20}, 0, 0, 0, nan},
    };
    for (const Case& c : cases) {
        chart.Clear();
        const double charted = chart.AddPoint(c.Point);
        SCOPED_TRACE(c.Point.X);
        EXPECT_EQ(chart.BusVoltageSeries->count(), c.Bus);
        EXPECT_EQ(chart.BatteryCurrentSeries->count(), c.Current);
        EXPECT_EQ(chart.BatteryTemperatureSeries->count(), c.Temperature);
        EXPECT_EQ(chart.ChartedCount(), 1) << "every sample counts, drawn or not";
        // NaN is unequal even to itself, so it needs a check of its own.
        if (std::isnan(c.Charted))
            EXPECT_TRUE(std::isnan(charted));
        else
            EXPECT_EQ(charted, c.Charted);
    }
    // There is no Clear before this sample, so the count rises to 2. The last case drew nothing,
    // which makes this current the first point of its series.
    chart.AddPoint({4, 52, 10, 20});
    EXPECT_EQ(chart.ChartedCount(), 2);
    EXPECT_EQ(chart.BatteryCurrentSeries->at(0), QPointF(4, -10));
}

TEST(TestChart, TheTemperatureMovesToTheAxisOfItsScaleAndIsAttachedOnce)
{
    TTestChart chart(nullptr, new QValueAxis, 70, 200, {"Bus", "Current", "Temperature"});
    const auto axes = [&] { return chart.BatteryTemperatureSeries->attachedAxes(); };
    // The second pass shows that the axis can change back to Fahrenheit after Celsius, not just
    // once.
    for (int pass = 0; pass < 2; ++pass) {
        GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
        EXPECT_TRUE(chart.AttachTemperatureAxis());
        EXPECT_TRUE(axes().contains(chart.RightAxis));
        EXPECT_FALSE(axes().contains(chart.LeftAxis));
        GetTemperatureScale().SetScale(TTemperatureScale::kCelsius);
        EXPECT_FALSE(chart.AttachTemperatureAxis());
        // The repeated call changes nothing about the scale and must not attach the axis a second
        // time; the size of 2 below would show it.
        EXPECT_FALSE(chart.AttachTemperatureAxis());
        EXPECT_TRUE(axes().contains(chart.LeftAxis));
        EXPECT_FALSE(axes().contains(chart.RightAxis));
        EXPECT_EQ(axes().size(), 2) << "the time axis and one value axis";
    }
}

TEST(TestChart, ValueTextsTakeTheirSeriesColoursOnlyWhileThereAreSamples)
{
    TTestChart chart(nullptr, new QValueAxis, 70, 200, {"Bus", "Current", "Temperature"});
    const auto colour = [](const QLabel* text) { return text->palette().color(QPalette::WindowText); };
    // The chart's own text colour is what the labels must return to once there are no samples.
    const QColor plain = chart.palette().color(QPalette::WindowText);
    chart.SetValueColours(true);
    EXPECT_EQ(colour(chart.BusVoltageText), chart.BusVoltageSeries->pen().color());
    EXPECT_EQ(colour(chart.BatteryCurrentText), chart.BatteryCurrentSeries->pen().color());
    EXPECT_EQ(colour(chart.BatteryTemperatureText), chart.BatteryTemperatureSeries->pen().color());
    chart.SetValueColours(false);
    for (const QLabel* text : {chart.BusVoltageText, chart.BatteryCurrentText, chart.BatteryTemperatureText})
        EXPECT_EQ(colour(text), plain);
}

TEST(TestChart, TheCurrentAxisRisesToTheHundredAboveTheHighestCurrentAndTheElapsedAxisIsLabelled)
{
    QCategoryAxis* elapsed = TTestChart::NewElapsedAxis();
    TTestChart chart(nullptr, elapsed, 70, 500, {"Bus", "Current", "Temperature"});
    const double nan = std::nan("");
    // The limits show that the axis lies strictly above the highest current: 499 fits under 500,
    // but exactly 500 needs 600. The small 100 that follows 520 does not lower it again.
    for (const auto& [current, maximum] : {std::pair{-499.0, 500.0}, std::pair{-500.0, 600.0}, std::pair{-520.0, 600.0},
                                           std::pair{-100.0, 600.0}, std::pair{-601.0, 700.0}}) {
        // The other values are NaN, so the current alone reaches the chart.
        chart.AddPoint({1, nan, current, nan});
        chart.RaiseCurrentAxis();
        EXPECT_EQ(chart.RightAxis->max(), maximum) << current;
    }
    // Elapsed time is measured in days, so one minute is 1/1440.
    const double minute = 1.0 / 1440;
    TTestChart::SetElapsedAxis(elapsed, 120 * minute, 60 * minute);
    EXPECT_EQ(elapsed->categoriesLabels(), (QStringList{"0:00", "1:00", "2:00"}));
    EXPECT_DOUBLE_EQ(elapsed->max(), 120 * minute);
    // Setting the axis again has to remove the old labels first; a leftover "1:00" or "2:00" would
    // show up in this list.
    TTestChart::SetElapsedAxis(elapsed, 30 * minute, 10 * minute);
    EXPECT_EQ(elapsed->categoriesLabels(), (QStringList{"0:00", "0:10", "0:20", "0:30"}));
    EXPECT_EQ(TTestChart::ElapsedLabel(90 * minute), "1:30");
}

}  // namespace
}  // namespace ovd::test
