/*
 * Turns the compensation settings of a device into the page's fields and a chart of offset against
 * temperature, and supplies number, text and chart helpers for the process pages. A refresh enters
 * at UpdateDisplay: a registered device with a TC element has its values shown and its curve
 * drawn, anything else shows as unknown with the chart cleared. DrawCurve reads the settings in
 * the user's units and leaves the arithmetic to RyndoCompensationCurveOf. A missing slope or
 * reference travels along this path as NaN, and the curve's Valid flag stops it before the chart.
 */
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
// Held in Celsius and converted where used, so on a Fahrenheit display the bends fall at 32 and
// 122.
constexpr double kTMinCelsius = 0;
constexpr double kTMaxCelsius = 50;
// Millivolts on either side of zero: the least range of the offset axis, and the range of an empty
// chart.
constexpr float kOffsetAxisSpan = 3000;
constexpr float kOffsetAxisMargin = 1.25F;
// A navy curve over red dotted guides, without its points marked; no frame around the chart and
// no grid; a point's label just right of it and above it, over the curves.
const TCompensationChartLook kChartLook{
    .Curve = QPen(QColor(0, 0, 128), 2),
    .Guides = QPen(Qt::red, 1, Qt::DotLine),
    .CurvePoints = false,
    .CurveUnderGuides = false,
    .Framed = false,
    .GridLines = false,
    .Labels = {.Right = 3, .Up = 2, .AboveItsHeight = true, .Z = 10},
    .MinimumSize = [](const QFontMetrics&) { return QSize(420, 260); },
};

// Narrows to float for the curve arithmetic; NaN survives the cast, so a missing setting still
// shows up as one.
float DisplayReal(const TMibObject* obj)
{
    return static_cast<float>(RyndoDisplayRealValue(obj));
}

}  // namespace

// Only a null object gives "?"; an object without a value yet supplies its own text.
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
    // The value is fetched by the object's kind: reals and scaled integers through the real
    // getter, everything else as an integer widened to double.
    if (spec.GetSysType() == TSysType::stReal || spec.IsScaledInteger())
        return obj->GetRealValue();
    return obj->GetIntegerValue();
}

double RyndoDisplayRealValue(const TMibObject* obj)
{
    const double value = RyndoRealValue(obj);
    // The finite test also guards the dereference: a null object or one without a spec has already
    // come back as NaN, so obj and its spec exist whenever the conversion runs.
    return std::isfinite(value) ? ToUsersScale(*obj->GetSpec(), value) : value;
}

// The chart is created without a parent, so the caller owns it until a view or scene takes it.
QChart* NewRyndoChart()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->setBackgroundPen(Qt::NoPen);
    return chart;
}

// The chart owns the series once it is added; the returned pointer is for filling it and must not
// be deleted while the chart holds it. No axes are attached here.
QLineSeries* AddRyndoSeries(QChart& chart, const char* name, const QPen& pen)
{
    auto* s = new QLineSeries;
    s->setObjectName(QString::fromLatin1(name));
    s->setPen(pen);
    chart.addSeries(s);
    return s;
}

// The offset at each bend is its distance from the reference times slope times cells. With
// reference 20, slope -5, 24 cells and bends at 0 and 50, OffMin is 2400 and OffMax is -3600. The
// axis then runs from -4500 (1.25 times -3600) to 3000, since 1.25 times 2400 does not exceed the
// default span.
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
    // Zero's height above the bottom edge: for an axis of -4500 to 3000 it is 4500 * 100 / 7500 =
    // 60 percent. The divisor cannot be zero, as the axis spans at least 6000.
    c.AxisPositionPercent = (0.0 - c.AxisMinimum) * 100.0 / (double(c.AxisMaximum) - c.AxisMinimum);
    // The offsets are tested as well as the axis, because comparisons with NaN are false and max
    // and min can return the finite default span in spite of it.
    c.Valid = std::isfinite(c.OffMin) && std::isfinite(c.OffMax) && std::isfinite(c.AxisMinimum)
              && std::isfinite(c.AxisMaximum) && std::isfinite(c.AxisPositionPercent);
    return c;
}

template <class TBase>
TRyndoTempCompFormOf<TBase>::TRyndoTempCompFormOf(QWidget* owner, TNode& node, QWidget* parentControl,
                                                  int helpContext)
    : TRyndoProcessFormOf<TBase>(owner, node, parentControl, "TCPanel"),
      Chart(this->ContentPanel(), kChartLook),
      TCLabels(Chart.Labels),
      FHelpContext(helpContext)
{
    // The getters below run against whichever device they are handed and yield null when it has no
    // TC element, so no setting object is held by the page itself.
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

    PlaceChart(Chart, this->ContentPanel(), *this->FPanel.ContentLayout(), 1);
    BottomAxis->setMinorTickCount(4);
}

template <class TBase>
void TRyndoTempCompFormOf<TBase>::Initialise()
{
    TRyndoProcessFormOf<TBase>::Initialise();
    // The chart's temperature range in the user's scale, and no curve until a device's settings.
    BottomAxis->setRange(TemperatureToDisplay(kAxisLowCelsius), TemperatureToDisplay(kAxisHighCelsius));
    // Dynamic ticks anchored at 0 fall on multiples of 20 whatever the ends of the range: -20, 0,
    // 20 up to 80 on the Celsius axis of -25 to 85.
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

// Works on the texts the labels hold now, putting in the user's temperature unit and the degree
// sign. A control without a caption is passed over.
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
    // Both conditions are needed: tc is dereferenced throughout this branch, and an unregistered
    // device must show as unknown even if its element exists.
    if (device.Registered && tc) {
        this->FPanel.ShowStatus(tc->GetProcessState());
        this->FPanel.ShowSettings();
        // The slope caption is built afresh from its source text on each refresh, with the slope
        // object passed along, rather than by editing what the label already shows.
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
    // Runs after either branch, so the edits' enabled state is settled last whether the settings
    // are shown or unknown.
    this->FPanel.Edits.EnableByRight();
}

template <class TBase>
void TRyndoTempCompFormOf<TBase>::DrawCurve()
{
    auto& device = this->Device();
    const TRyndoBatteries* batteries = device.Batteries;
    const TMibObject* cellsObject = batteries ? batteries->CellsPerString : nullptr;
    // An absent or unset cell count becomes 0, which with finite settings gives a valid flat line
    // at zero offset. An absent slope or reference gives NaN instead, and the chart is cleared.
    // Curve is overwritten before the check, so after a failure its Valid is false.
    Curve = RyndoCompensationCurveOf(DisplayReal(device.TC ? device.TC->ReferenceTemperature : nullptr),
                                     DisplayReal(device.TC ? device.TC->Slope : nullptr),
                                     cellsObject && cellsObject->GetValueIsSet() ? cellsObject->GetIntegerValue() : 0,
                                     TemperatureToDisplay(kTMinCelsius), TemperatureToDisplay(kTMaxCelsius));
    if (!Curve.Valid) {
        ClearCurve();
        return;
    }
    // The blank labels belong to the outer ends of the flat parts, so only the two bends are
    // named.
    Chart.Draw(Curve.TMin, Curve.OffMin, Curve.TMax, Curve.OffMax, Curve.AxisMinimum, Curve.AxisMaximum,
               {QStringLiteral(" "), IvTranslate(QStringLiteral("TMin")), IvTranslate(QStringLiteral("TMax")),
                QStringLiteral(" ")});
}

template <class TBase>
void TRyndoTempCompFormOf<TBase>::ClearCurve()
{
    // The axis is put back to its default span because the last curve may have widened it. Curve
    // is not reset here.
    Chart.Clear();
    LeftAxis->setRange(-kOffsetAxisSpan, kOffsetAxisSpan);
}

// The member definitions live in this source file, so each model's base form has to be
// instantiated here; a page on another base would fail to link without its own line.
template class TRyndoTempCompFormOf<TGelvoForm>;
template class TRyndoTempCompFormOf<THestaForm>;
template class TRyndoTempCompFormOf<TKembaForm>;
template class TRyndoTempCompFormOf<TJarolForm>;

}  // namespace ovd
