#pragma once
// The temperature compensation curve of a device page: the voltage offset (mV) over the battery
// temperature, flat below the low cutoff and above the high cutoff and straight between them, with
// dashed guides from the cutoffs to the temperature axis and from the high end back to the offset
// axis, a line at 0 mV where the temperature axis crosses, and labels beside the curve's points. A
// model's page supplies the cutoffs and offsets in the user's temperature scale and the offset
// axis's range, and how its model draws the chart; the temperature axis runs from -25 to 85 °C in
// the user's scale.

#include "app/pages/PageWidgets.h"

#include <QPen>
#include <QPointF>
#include <QSize>
#include <QStringList>
#include <vector>

class QFontMetrics;

namespace ovd {

// Where a point's label stands: moved right by Right from the point, and up by Up, or by its own
// height and Up where AboveItsHeight; drawn at Z among the chart's items.
struct TCurveLabelPlacement {
    double Right = 4;
    double Up = 18;
    bool AboveItsHeight = false;
    double Z = 0;
};

// Labels beside the points of series, in order; items, made as needed, past the labels or the
// points hidden. Again whenever the plot area moves.
void PlaceCurveLabels(QChart& chart, QLineSeries& series, const QStringList& labels,
                      std::vector<QGraphicsSimpleTextItem*>& items, const TCurveLabelPlacement& placement);

// How a model draws the chart; the defaults are the Mini models' chart.
struct TCompensationChartLook {
    QPen Curve{Qt::red, 2};
    QPen Guides{Qt::gray, 1, Qt::DashLine};
    // The curve's points marked, and the curve drawn under the guides and the zero line.
    bool CurvePoints = true;
    bool CurveUnderGuides = true;
    // The chart keeps its margins and background frame.
    bool Framed = true;
    bool OffsetAxisTitle = true;
    bool GridLines = true;
    TCurveLabelPlacement Labels{};
    // The view's least size, for the labels of the temperature axis in its font.
    QSize (*MinimumSize)(const QFontMetrics& labels) = nullptr;
};

class TCompensationChart {
public:
    // The view, named TCChart, under parent; every series empty.
    explicit TCompensationChart(QWidget* parent, const TCompensationChartLook& look = {});

    // The curve through (axis start, lowOffset), (lowCutoff, lowOffset), (highCutoff, highOffset),
    // (axis end, highOffset), its points labelled by labels in that order.
    void Draw(double lowCutoff, double lowOffset, double highCutoff, double highOffset, double axisMinimum,
              double axisMaximum, const QStringList& labels);
    // The same with a point at (reference, 0) between the cutoffs' points; labels then hold five.
    void DrawWithReference(double lowCutoff, double lowOffset, double reference, double highCutoff,
                           double highOffset, double axisMinimum, double axisMaximum, const QStringList& labels);
    // Every series and label emptied.
    void Clear();
    // The temperature axis from lowCelsius to highCelsius in the user's scale, a labelled mark
    // every labelStep degrees Celsius with an unlabelled one between each two.
    void SetTemperatureRange(double lowCelsius, double highCelsius, double labelStep);

    QChartView* const View;
    QValueAxis* const LeftAxis;
    QValueAxis* const BottomAxis;
    QLineSeries* const TCSeries;
    QLineSeries* const TMinSeries;
    QLineSeries* const TMaxSeries;
    QLineSeries* const MinOffsetSeries;
    // Where the temperature axis crosses the offset axis.
    QLineSeries* const ZeroSeries;
    QStringList Labels;

private:
    // The labels beside their points; again whenever the plot area moves.
    void PlaceLabels();

    const TCurveLabelPlacement FLabelPlacement;
    std::vector<QGraphicsSimpleTextItem*> FLabelItems;
};

// The controls a temperature-compensation page names: the switch, the slope and reference, the
// battery temperature and the compensation applied at it, and its curve's parts with the caption of
// the temperature axis under the chart.
struct TTempCompControls {
    TOurComboBox* TCCombo = nullptr;
    QLineEdit* SlopeValue = nullptr;
    QLineEdit* ReferenceTempValue = nullptr;
    QLabel* BatteryTempValue = nullptr;
    QLabel* TempCompValue = nullptr;
    QChartView* TCChart = nullptr;
    QValueAxis* LeftAxis = nullptr;
    QValueAxis* BottomAxis = nullptr;
    QLineSeries* TCSeries = nullptr;
    QLineSeries* TMinSeries = nullptr;
    QLineSeries* TMaxSeries = nullptr;
    QLineSeries* MinOffsetSeries = nullptr;
    QLineSeries* ZeroSeries = nullptr;
    QLabel* AxisLabel = nullptr;

    // Names chart's parts, and lays the chart (stretched by chartStretch) and the axis caption out
    // at the end of layout, in panel.
    void PlaceChart(const TCompensationChart& chart, QWidget* panel, QBoxLayout& layout, int chartStretch = 0);
};

}  // namespace ovd
