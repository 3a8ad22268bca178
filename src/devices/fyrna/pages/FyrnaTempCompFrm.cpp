#include "devices/fyrna/pages/FyrnaTempCompFrm.h"

#include "app/controls/OurComboBox.h"
#include "app/pages/CompensationChart.h"
#include "app/pages/ValueText.h"
#include "core/Format.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaFunction.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QPushButton>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

// The temperature axis spans the batteries' working range, in the user's scale.
constexpr double kAxisLowCelsius = -25;
constexpr double kAxisHighCelsius = 85;
// A point's label stands just right of it and above it, over the curves.
constexpr TCurveLabelPlacement kCurveLabels{.Right = 3, .Up = 2, .AboveItsHeight = true, .Z = 10};

TMibObject* CompensationObject(TFyrna& fyrna, int row)
{
    return fyrna.TemperatureCompensation ? fyrna.TemperatureCompensation->Object(row) : nullptr;
}

const TMibObject* BatteryObject(const TFyrna& fyrna, TFyrnaBatteries::TObject which)
{
    return fyrna.Batteries ? fyrna.Batteries->Object(which) : nullptr;
}

double ToDisplayTemperature(double celsius)
{
    const TTemperatureScaleConverter* convert = GetTemperatureScale().ToDisplay();
    return convert ? convert->ConvertTemperature(celsius) : celsius;
}

}  // namespace

TFyrnaTempCompForm::TFyrnaTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaProcessForm(owner, node, parentControl, "TCPanel")
{
    AddStatus();
    TCCombo = AddCombo("Temperature Compensation", "TCCombo",
                       [](TFyrna& f) { return CompensationObject(f, TFyrnaTemperatureCompensation::tcEnable); });
    SlopeValue = AddEdit("Slope (mV/dC/Cell)", "SlopeValue",
                         [](TFyrna& f) { return CompensationObject(f, TFyrnaTemperatureCompensation::tcSlope); });
    ReferenceTempValue =
        AddEdit("Reference (dC)", "ReferenceTempValue",
                [](TFyrna& f) { return CompensationObject(f, TFyrnaTemperatureCompensation::tcReferenceTemperature); });
    LowTempCutOffValue =
        AddEdit("Low Cutoff (dC)", "LowTempCutOffValue",
                [](TFyrna& f) { return CompensationObject(f, TFyrnaTemperatureCompensation::tcLowCutoff); });
    HighTempCutOffValue =
        AddEdit("High Cutoff (dC)", "HighTempCutOffValue",
                [](TFyrna& f) { return CompensationObject(f, TFyrnaTemperatureCompensation::tcHighCutoff); });
    BatteryTempValue = AddValue("Battery Temperature (dC)", "BatteryTempValue");
    TempCompValue = AddValue("Offset Voltage (V)", "TempCompValue");

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    // No frame around the chart.
    chart->setBackgroundRoundness(0);
    chart->setBackgroundPen(Qt::NoPen);
    const auto series = [chart](const char* name, const QColor& color, int width) {
        auto* s = new QLineSeries;
        s->setObjectName(QString::fromLatin1(name));
        s->setPen(QPen(color, width, name == QLatin1String("TCSeries") ? Qt::SolidLine : Qt::DashLine));
        chart->addSeries(s);
        return s;
    };
    ZeroSeries = series("ZeroSeries", Qt::black, 1);
    ZeroSeries->setPen(QPen(Qt::black, 1));
    TMinSeries = series("TMinSeries", Qt::gray, 1);
    TMaxSeries = series("TMaxSeries", Qt::gray, 1);
    MinOffsetSeries = series("MinOffsetSeries", Qt::gray, 1);
    TCSeries = series("TCSeries", Qt::red, 2);
    TCSeries->setName(QStringLiteral("TempComp"));
    LeftAxis = new QValueAxis;
    LeftAxis->setLabelFormat(QStringLiteral("%.0f"));
    BottomAxis = new QValueAxis;
    BottomAxis->setLabelFormat(QStringLiteral("%.0f"));
    // A tick every tenth of the range.
    BottomAxis->setTickCount(12);
    chart->addAxis(LeftAxis, Qt::AlignLeft);
    chart->addAxis(BottomAxis, Qt::AlignBottom);
    for (QLineSeries* s : {ZeroSeries, TMinSeries, TMaxSeries, MinOffsetSeries, TCSeries}) {
        s->attachAxis(LeftAxis);
        s->attachAxis(BottomAxis);
    }
    TCChart = new QChartView(chart, ContentPanel);
    TCChart->setObjectName(QStringLiteral("TCChart"));
    TCChart->setRenderHint(QPainter::Antialiasing);
    TCChart->setFrameShape(QFrame::NoFrame);
    // Wide enough for every bottom-axis label (up to "-888") beside the left axis's, none elided.
    const QFontMetrics labels(BottomAxis->labelsFont());
    const int slot = labels.horizontalAdvance(QStringLiteral("-888")) + 8;
    TCChart->setMinimumSize(std::max(360, 12 * slot + labels.horizontalAdvance(QStringLiteral("-3000")) + 24), 240);
    AxisLabel = new QLabel(QStringLiteral("Battery Temperature (dC)"), ContentPanel);
    AxisLabel->setObjectName(QStringLiteral("AxisLabel"));
    AxisLabel->setAlignment(Qt::AlignCenter);
    auto* content = static_cast<QVBoxLayout*>(ContentPanel->layout());
    content->addWidget(TCChart);
    content->addWidget(AxisLabel);

    BottomAxis->setRange(ToDisplayTemperature(kAxisLowCelsius), ToDisplayTemperature(kAxisHighCelsius));
    connect(chart, &QChart::plotAreaChanged, this, [this] { PlaceCurveLabels(); });
    ClearCurve();
}

void TFyrnaTempCompForm::Initialise()
{
    TFyrnaProcessForm::Initialise();
    // The translated captions get their degree sign.
    FixDegreeSigns();
}

void TFyrnaTempCompForm::SetHelpContexts()
{
    SetHelpContext(this, 1200);
    SetHelpContext(ContentPanel, 1200);
    SetHelpContext(TCChart, 1201);
    SetHelpContext(LowTempCutOffValue, 1202);
    SetHelpContext(ReferenceTempValue, 1203);
    SetHelpContext(HighTempCutOffValue, 1204);
    SetHelpContext(SlopeValue, 1205);
    SetHelpContext(BatteryTempValue, 1206);
    SetHelpContext(TempCompValue, 1207);
    SetHelpContext(TCCombo, 1180);
    SetHelpContext(ControlFunctionsButton, 1142);
}

void TFyrnaTempCompForm::FixDegreeSigns()
{
    AxisLabel->setText(FyrnaDegreeText(AxisLabel->text()));
    for (QWidget* control : {static_cast<QWidget*>(SlopeValue), static_cast<QWidget*>(ReferenceTempValue),
                             static_cast<QWidget*>(LowTempCutOffValue), static_cast<QWidget*>(HighTempCutOffValue),
                             static_cast<QWidget*>(BatteryTempValue)})
        if (auto* caption = qobject_cast<QLabel*>(FindRowCaption(control)))
            caption->setText(FyrnaDegreeText(caption->text()));
}

void TFyrnaTempCompForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    if (fyrna.Registered && fyrna.TemperatureCompensation) {
        ShowStatus(fyrna.GetTemperatureCompensationState());
        ShowSettings();
        if (auto* caption = qobject_cast<QLabel*>(FindRowCaption(SlopeValue)))
            caption->setText(DegreeCaption(TranslateText(QStringLiteral("Slope (mV/dC/Cell)")),
                                           CompensationObject(fyrna, TFyrnaTemperatureCompensation::tcSlope)));
        const TMibObject* temperature = BatteryObject(fyrna, TFyrnaBatteries::boBatteryTemperature);
        const double t = FyrnaDisplayValue(temperature);
        if (std::isfinite(t)) {
            SetStaticText(BatteryTempValue, FyrnaObjectText(temperature));
            BatteryTempValue->setToolTip(QString());
            const auto value = [&](int row) { return FyrnaDisplayValue(CompensationObject(fyrna, row)); };
            const double offset = FyrnaCompensationOffset(
                value(TFyrnaTemperatureCompensation::tcSlope), t,
                value(TFyrnaTemperatureCompensation::tcReferenceTemperature),
                value(TFyrnaTemperatureCompensation::tcLowCutoff), value(TFyrnaTemperatureCompensation::tcHighCutoff),
                FyrnaNumericValue(BatteryObject(fyrna, TFyrnaBatteries::boCellsPerString)));
            SetStaticText(TempCompValue, std::isfinite(offset) ? FloatToStrFixed(offset, 0)
                                                               : TranslateText(QStringLiteral("N/A")));
        } else {
            SetStaticText(BatteryTempValue, TranslateText(QStringLiteral("O/R")));
            BatteryTempValue->setToolTip(TranslateText(QStringLiteral("Out of range.")));
            SetStaticText(TempCompValue, QStringLiteral("0"));
        }
        DrawCurve();
    } else {
        ShowStatus(0);
        ShowUnknownSettings();
        ShowUnknownValues();
        ClearCurve();
    }
    EnableEdits();
}

void TFyrnaTempCompForm::DrawCurve()
{
    TFyrna& fyrna = GetFyrna();
    const auto value = [&](int row) { return FyrnaDisplayValue(CompensationObject(fyrna, row)); };
    const TFyrnaCompensationCurve curve = FyrnaCompensationCurveOf(
        value(TFyrnaTemperatureCompensation::tcSlope), value(TFyrnaTemperatureCompensation::tcReferenceTemperature),
        value(TFyrnaTemperatureCompensation::tcLowCutoff), value(TFyrnaTemperatureCompensation::tcHighCutoff),
        FyrnaNumericValue(BatteryObject(fyrna, TFyrnaBatteries::boCellsPerString)));
    if (!curve.Valid) {
        ClearCurve();
        return;
    }
    LeftAxis->setRange(curve.AxisMinimum, curve.AxisMaximum);
    const double left = BottomAxis->min();
    const double right = BottomAxis->max();
    ZeroSeries->replace({QPointF(left, 0), QPointF(right, 0)});
    TCSeries->replace({QPointF(left, curve.LowOffset), QPointF(curve.LowCutoff, curve.LowOffset),
                       QPointF(curve.HighCutoff, curve.HighOffset), QPointF(right, curve.HighOffset)});
    TCLabels = {QStringLiteral(" "), TranslateText(QStringLiteral("TMin")), TranslateText(QStringLiteral("TMax")),
                QStringLiteral(" ")};
    TMinSeries->replace({QPointF(curve.LowCutoff, 0), QPointF(curve.LowCutoff, curve.LowOffset)});
    TMaxSeries->replace({QPointF(curve.HighCutoff, 0), QPointF(curve.HighCutoff, curve.HighOffset)});
    MinOffsetSeries->replace({QPointF(left, curve.HighOffset), QPointF(curve.HighCutoff, curve.HighOffset)});
    PlaceCurveLabels();
}

void TFyrnaTempCompForm::PlaceCurveLabels()
{
    ovd::PlaceCurveLabels(*TCChart->chart(), *TCSeries, TCLabels, FLabelItems, kCurveLabels);
}

void TFyrnaTempCompForm::ClearCurve()
{
    for (QLineSeries* s : {ZeroSeries, TMinSeries, TMaxSeries, MinOffsetSeries, TCSeries})
        s->clear();
    TCLabels.clear();
    PlaceCurveLabels();
    LeftAxis->setRange(-3000, 3000);
}

}  // namespace ovd
