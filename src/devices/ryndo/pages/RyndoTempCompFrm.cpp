#include "devices/ryndo/pages/RyndoTempCompFrm.h"

#include "app/controls/OurComboBox.h"
#include "app/pages/CompensationChart.h"
#include "app/pages/ValueText.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/ryndo/common/RyndoControlElement.h"
#include "devices/ryndo/common/RyndoMeasurements.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/jarol/JarolMeasurements.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "i18n/Dictionaries.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/UsersScale.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLineEdit>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

// The temperature axis spans the batteries' working range; the curve bends at 0 and 50.
constexpr double kAxisLowCelsius = -25;
constexpr double kAxisHighCelsius = 85;
constexpr double kTMinCelsius = 0;
constexpr double kTMaxCelsius = 50;
constexpr float kOffsetAxisSpan = 3000;
constexpr float kOffsetAxisMargin = 1.25F;
// A point's label stands just right of it and above it, over the curves.
constexpr TCurveLabelPlacement kCurveLabels{.Right = 3, .Up = 2, .AboveItsHeight = true, .Z = 10};

float DisplayReal(const TMibObject* obj)
{
    return static_cast<float>(RyndoDisplayRealValue(obj));
}

}  // namespace

QString RyndoValueText(const TMibObject* obj)
{
    return obj ? obj->GetValueAsString() : QStringLiteral("?");
}

double RyndoRealValue(const TMibObject* obj)
{
    if (!obj || !obj->GetValueIsSet() || !obj->GetSpec())
        return std::nan("");
    // A plain integer holds no real value of its own.
    const TMibObjectSpec& spec = *obj->GetSpec();
    if (spec.GetSysType() == TSysType::stReal || spec.IsScaledInteger())
        return obj->GetRealValue();
    return obj->GetIntegerValue();
}

double RyndoDisplayRealValue(const TMibObject* obj)
{
    const double value = RyndoRealValue(obj);
    return std::isfinite(value) ? ToUsersScale(*obj->GetSpec(), value) : value;
}

QChart* NewRyndoChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->setBackgroundPen(Qt::NoPen);
    return chart;
}

QLineSeries* AddRyndoSeries(QChart& chart, const char* name, const QPen& pen)
{
    auto* s = new QLineSeries;
    s->setObjectName(QString::fromLatin1(name));
    s->setPen(pen);
    chart.addSeries(s);
    return s;
}

TRyndoCompensationCurve RyndoCompensationCurveOf(float reference, float slope, int cells, double tMin, double tMax)
{
    TRyndoCompensationCurve c;
    c.TMin = static_cast<float>(tMin);
    c.TMax = static_cast<float>(tMax);
    c.OffMin = (c.TMin - reference) * slope * static_cast<float>(cells);
    c.OffMax = (c.TMax - reference) * slope * static_cast<float>(cells);
    // The axis takes in both ends of the curve, whichever way the slope runs.
    c.AxisMaximum = std::max({kOffsetAxisSpan, kOffsetAxisMargin * c.OffMin, kOffsetAxisMargin * c.OffMax});
    c.AxisMinimum = std::min({-kOffsetAxisSpan, kOffsetAxisMargin * c.OffMin, kOffsetAxisMargin * c.OffMax});
    c.AxisPositionPercent = (0.0 - c.AxisMinimum) * 100.0 / (double(c.AxisMaximum) - c.AxisMinimum);
    c.Valid = std::isfinite(c.OffMin) && std::isfinite(c.OffMax) && std::isfinite(c.AxisMinimum)
              && std::isfinite(c.AxisMaximum) && std::isfinite(c.AxisPositionPercent);
    return c;
}

template <class TBase>
TRyndoTempCompFormOf<TBase>::TRyndoTempCompFormOf(QWidget* owner, TNode& node, QWidget* parentControl,
                                                  int helpContext)
    : TRyndoProcessFormOf<TBase>(owner, node, parentControl, "TCPanel"), FHelpContext(helpContext)
{
    const auto tc = [](auto& device) -> TRyndoTC* { return device.TC; };
    TCCombo = this->AddCombo("Temperature Compensation", "TCCombo", [tc](auto& d) {
        return tc(d) ? tc(d)->EnableObject : nullptr;
    });
    SlopeValue = this->AddEdit("Slope (mV/dC/Cell)", "SlopeValue",
                               [tc](auto& d) { return tc(d) ? tc(d)->Slope : nullptr; });
    ReferenceTempValue = this->AddEdit("Reference (dC)", "ReferenceTempValue",
                                       [tc](auto& d) { return tc(d) ? tc(d)->ReferenceTemperature : nullptr; });
    this->FPanel.AddStatus();
    TempCompValue = this->AddValue("Offset Voltage (V)", "TempCompValue");
    BatteryTempValue = this->AddValue("Battery Temperature (dC)", "BatteryTempValue");

    QChart* chart = NewRyndoChart();
    const auto series = [chart](const char* name, const QPen& pen) { return AddRyndoSeries(*chart, name, pen); };
    ZeroSeries = series("ZeroSeries", QPen(Qt::black, 1));
    TMinSeries = series("TMinSeries", QPen(Qt::red, 1, Qt::DotLine));
    TMaxSeries = series("TMaxSeries", QPen(Qt::red, 1, Qt::DotLine));
    MinOffsetSeries = series("MinOffsetSeries", QPen(Qt::red, 1, Qt::DotLine));
    TCSeries = series("TCSeries", QPen(QColor(0, 0, 128), 2));
    LeftAxis = new QValueAxis;
    LeftAxis->setLabelFormat(QStringLiteral("%.0f"));
    LeftAxis->setTitleText(QStringLiteral("Voltage Offset (mV)"));
    LeftAxis->setGridLineVisible(false);
    LeftAxis->setMinorGridLineVisible(false);
    BottomAxis = new QValueAxis;
    BottomAxis->setLabelFormat(QStringLiteral("%.0f"));
    BottomAxis->setGridLineVisible(false);
    BottomAxis->setMinorGridLineVisible(false);
    BottomAxis->setMinorTickCount(4);
    chart->addAxis(LeftAxis, Qt::AlignLeft);
    chart->addAxis(BottomAxis, Qt::AlignBottom);
    for (QLineSeries* s : {ZeroSeries, TMinSeries, TMaxSeries, MinOffsetSeries, TCSeries}) {
        s->attachAxis(LeftAxis);
        s->attachAxis(BottomAxis);
    }
    TCChart = new QChartView(chart, this->ContentPanel());
    TCChart->setObjectName(QStringLiteral("TCChart"));
    TCChart->setRenderHint(QPainter::Antialiasing);
    TCChart->setFrameShape(QFrame::NoFrame);
    TCChart->setMinimumSize(420, 260);
    AxisLabel = new QLabel(QStringLiteral("Battery Temperature (dC)"), this->ContentPanel());
    AxisLabel->setObjectName(QStringLiteral("AxisLabel"));
    AxisLabel->setAlignment(Qt::AlignCenter);
    this->FPanel.ContentLayout()->addWidget(TCChart, 1);
    this->FPanel.ContentLayout()->addWidget(AxisLabel);
    QObject::connect(chart, &QChart::plotAreaChanged, this, [this] { PlaceCurveLabels(); });
}

template <class TBase>
void TRyndoTempCompFormOf<TBase>::Initialise()
{
    TRyndoProcessFormOf<TBase>::Initialise();
    // The chart's temperature range in the user's scale, and no curve until a device's settings.
    BottomAxis->setRange(TemperatureToDisplay(kAxisLowCelsius), TemperatureToDisplay(kAxisHighCelsius));
    BottomAxis->setTickInterval(20);
    BottomAxis->setTickAnchor(0);
    BottomAxis->setTickType(QValueAxis::TicksDynamic);
    ClearCurve();
    FixDegreeSigns();
}

template <class TBase>
void TRyndoTempCompFormOf<TBase>::SetHelpContexts()
{
    SetHelpContext(this, FHelpContext);
    SetHelpContext(this->ContentPanel(), FHelpContext);
}

template <class TBase>
void TRyndoTempCompFormOf<TBase>::FixDegreeSigns()
{
    const auto fix = [](const QString& s) { return TMultilingualForm::FixDegreeSign(WithTemperatureUnit(s)); };
    AxisLabel->setText(fix(AxisLabel->text()));
    for (const QWidget* control : {static_cast<QWidget*>(SlopeValue), static_cast<QWidget*>(ReferenceTempValue),
                                   static_cast<QWidget*>(BatteryTempValue)})
        if (QLabel* caption = this->CaptionOf(control))
            caption->setText(fix(caption->text()));
}

template <class TBase>
void TRyndoTempCompFormOf<TBase>::UpdateDisplay()
{
    auto& device = this->Device();
    TRyndoTC* tc = device.TC;
    const TRyndoBatteries* batteries = device.Batteries;
    if (device.Registered && tc) {
        this->FPanel.ShowStatus(tc->GetProcessState());
        this->FPanel.ShowSettings();
        if (QLabel* caption = this->CaptionOf(SlopeValue))
            caption->setText(DegreeCaption(TranslateText(QStringLiteral("Slope (mV/dC/Cell)")), tc->Slope));
        this->ShowValue(TempCompValue, tc->OffsetVoltage);
        this->ShowValue(BatteryTempValue, batteries ? batteries->BatteryTemperature : nullptr);
        DrawCurve();
    } else {
        this->FPanel.ShowUnknown();
        BatteryTempValue->setToolTip(QString());
        ClearCurve();
    }
    this->FPanel.Edits.EnableByRight();
}

template <class TBase>
void TRyndoTempCompFormOf<TBase>::DrawCurve()
{
    auto& device = this->Device();
    const TRyndoBatteries* batteries = device.Batteries;
    const TMibObject* cellsObject = batteries ? batteries->CellsPerString : nullptr;
    Curve = RyndoCompensationCurveOf(DisplayReal(device.TC ? device.TC->ReferenceTemperature : nullptr),
                                     DisplayReal(device.TC ? device.TC->Slope : nullptr),
                                     cellsObject && cellsObject->GetValueIsSet() ? cellsObject->GetIntegerValue() : 0,
                                     TemperatureToDisplay(kTMinCelsius), TemperatureToDisplay(kTMaxCelsius));
    if (!Curve.Valid) {
        ClearCurve();
        return;
    }
    LeftAxis->setRange(Curve.AxisMinimum, Curve.AxisMaximum);
    const double left = BottomAxis->min();
    const double right = BottomAxis->max();
    // Qt's temperature axis stays at the plot's edge: the zero line shows where it crosses.
    ZeroSeries->replace({QPointF(left, 0), QPointF(right, 0)});
    TCSeries->replace({QPointF(left, Curve.OffMin), QPointF(Curve.TMin, Curve.OffMin),
                       QPointF(Curve.TMax, Curve.OffMax), QPointF(right, Curve.OffMax)});
    TCLabels = {QStringLiteral(" "), IvTranslate(QStringLiteral("TMin")), IvTranslate(QStringLiteral("TMax")),
                QStringLiteral(" ")};
    TMinSeries->replace({QPointF(Curve.TMin, 0), QPointF(Curve.TMin, Curve.OffMin)});
    TMaxSeries->replace({QPointF(Curve.TMax, 0), QPointF(Curve.TMax, Curve.OffMax)});
    MinOffsetSeries->replace({QPointF(left, Curve.OffMax), QPointF(Curve.TMax, Curve.OffMax)});
    PlaceCurveLabels();
}

template <class TBase>
void TRyndoTempCompFormOf<TBase>::ClearCurve()
{
    for (QLineSeries* s : {ZeroSeries, TMinSeries, TMaxSeries, MinOffsetSeries, TCSeries})
        s->clear();
    TCLabels.clear();
    LeftAxis->setRange(-kOffsetAxisSpan, kOffsetAxisSpan);
    PlaceCurveLabels();
}

template <class TBase>
void TRyndoTempCompFormOf<TBase>::PlaceCurveLabels()
{
    ovd::PlaceCurveLabels(*TCChart->chart(), *TCSeries, TCLabels, FLabelItems, kCurveLabels);
}

template class TRyndoTempCompFormOf<TGelvoForm>;
template class TRyndoTempCompFormOf<THestaForm>;
template class TRyndoTempCompFormOf<TKembaForm>;
template class TRyndoTempCompFormOf<TJarolForm>;

}  // namespace ovd
