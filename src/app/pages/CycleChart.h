#pragma once
// A process page's explanatory line chart (a disconnect cycle, a curve over temperature): fixed
// axes, no legend, named series a page fills with the points its settings give.

#include <QColor>
#include <QPointF>
#include <QString>
#include <Qt>

class QChartView;
class QLineSeries;
class QValueAxis;
class QWidget;

namespace ovd {

class TCycleChart {
public:
    struct TAxis {
        const char* Title;
        double Minimum;
        double Maximum;
        // Without labels the axis shows only its ticks.
        bool Labelled = true;
    };

    // The view, named name, under parent.
    TCycleChart(QWidget* parent, const char* name, const TAxis& left, const TAxis& bottom);

    QLineSeries* AddSeries(const char* name, const QColor& colour, Qt::PenStyle style = Qt::SolidLine);

    QChartView* const View;
    QValueAxis* const LeftAxis;
    QValueAxis* const BottomAxis;
};

}  // namespace ovd
