/*
 * Builds and refreshes the temperature compensation page. The constructor creates the setting
 * rows, the two read-only values and the chart, and leaves the chart empty. UpdateDisplay then
 * fills the page from the device's temperature compensation and battery objects: it works out the
 * offset at the present battery temperature and has DrawCurve plot the offsets between the two
 * cutoffs. When the device isn't registered or has no compensation element, the same method shows
 * unknown values and an empty chart instead. Both the offset and the curve come from shared Fyrna
 * functions fed with the same settings, so the two agree.
 */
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
#include <QChartView>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

// The offset axis of a page without a curve, in mV either side of 0.
constexpr double kOffsetAxisSpan = 3000;
// The curve over its guides without its points marked, no frame around the chart, and a point's
// label just right of it and above it, over the curves.
const TCompensationChartLook kChartLook{
    .CurvePoints = false,
    .CurveUnderGuides = false,
    .Framed = false,
    .OffsetAxisTitle = false,
    .Labels = {.Right = 3, .Up = 2, .AboveItsHeight = true, .Z = 10},
    // Wide enough for every bottom-axis label (up to "-888") beside the left axis's, none elided.
    .MinimumSize = [](const QFontMetrics& labels) {
        // A slot is the widest bottom label plus 8 pixels of gap, and the width holds twelve of
        // them plus the left axis's label and 24 pixels. With "-888" 28 wide and "-3000" 35 wide
        // that is 12 * 36 + 35 + 24 = 491; a small font falls back to 360.
        const int slot = labels.horizontalAdvance(QStringLiteral("-888")) + 8;
        return QSize(std::max(360, 12 * slot + labels.horizontalAdvance(QStringLiteral("-3000")) + 24), 240);
    },
};

// Gives null when the device has no compensation element. The row getters and the value reads
// below both come through here, so none of them tests the element itself.
TMibObject* CompensationObject(TFyrna& fyrna, int row)
{
    return fyrna.TemperatureCompensation ? fyrna.TemperatureCompensation->Object(row) : nullptr;
}

// The battery counterpart of CompensationObject, with the same null result when the element is
// absent.
const TMibObject* BatteryObject(const TFyrna& fyrna, TFyrnaBatteries::TObject which)
{
    return fyrna.Batteries ? fyrna.Batteries->Object(which) : nullptr;
}

}  // namespace

// The base class comes first because Chart is built on its ContentPanel. TCLabels is a reference
// into Chart, so Chart must stay declared before it in the class.
TFyrnaTempCompForm::TFyrnaTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFyrnaProcessForm(owner, node, parentControl, "TCPanel"),
      Chart(ContentPanel, kChartLook),
      TCLabels(Chart.Labels)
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

    // The cast relies on ContentPanel having a QVBoxLayout. The chart is placed after the rows
    // have been added, and its series and axis are used from here on.
    PlaceChart(Chart, ContentPanel, *static_cast<QVBoxLayout*>(ContentPanel->layout()));
    TCSeries->setName(QStringLiteral("TempComp"));
    // Gives the offset axis its default range before the first UpdateDisplay has any settings to
    // draw.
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

// Rewrites texts that are already in place, so it has to run after they have been translated. The
// offset row is left out because its caption has no degree unit.
void TFyrnaTempCompForm::FixDegreeSigns()
{
    AxisLabel->setText(FyrnaDegreeText(AxisLabel->text()));
    // The list mixes line edits and a label, so the pointers are cast to their common QWidget
    // type. A row whose caption is missing or isn't a QLabel is skipped.
    for (QWidget* control : {static_cast<QWidget*>(SlopeValue), static_cast<QWidget*>(ReferenceTempValue),
                             static_cast<QWidget*>(LowTempCutOffValue), static_cast<QWidget*>(HighTempCutOffValue),
                             static_cast<QWidget*>(BatteryTempValue)})
        if (auto* caption = qobject_cast<QLabel*>(FindRowCaption(control)))
            caption->setText(FyrnaDegreeText(caption->text()));
}

// Refreshes the page in one of two ways, depending on whether compensation data exists. Each
// branch sets the status, the settings, the values and the chart, so nothing from the other state
// stays on the page.
void TFyrnaTempCompForm::UpdateDisplay()
{
    TFyrna& fyrna = GetFyrna();
    if (fyrna.Registered && fyrna.TemperatureCompensation) {
        ShowStatus(fyrna.GetTemperatureCompensationState());
        ShowSettings();
        // The caption is built again from the source text at each update, not from the text on
        // show, so repeated updates start from the same words.
        if (auto* caption = qobject_cast<QLabel*>(FindRowCaption(SlopeValue)))
            caption->setText(DegreeCaption(TranslateText(QStringLiteral("Slope (mV/dC/Cell)")),
                                           CompensationObject(fyrna, TFyrnaTemperatureCompensation::tcSlope)));
        const TMibObject* temperature = BatteryObject(fyrna, TFyrnaBatteries::boBatteryTemperature);
        // A temperature that isn't finite marks a reading without a usable value; it selects the
        // "O/R" branch below.
        const double t = FyrnaDisplayValue(temperature);
        if (std::isfinite(t)) {
            SetStaticText(BatteryTempValue, FyrnaObjectText(temperature));
            BatteryTempValue->setToolTip(QString());
            const auto value = [&](int row) { return FyrnaDisplayValue(CompensationObject(fyrna, row)); };
            // The offset needs the temperature as well as the settings. A result that isn't finite
            // is shown as "N/A" instead of being formatted as a number.
            const double offset = FyrnaCompensationOffset(
                value(TFyrnaTemperatureCompensation::tcSlope), t,
                value(TFyrnaTemperatureCompensation::tcReferenceTemperature),
                value(TFyrnaTemperatureCompensation::tcLowCutoff), value(TFyrnaTemperatureCompensation::tcHighCutoff),
                FyrnaNumericValue(BatteryObject(fyrna, TFyrnaBatteries::boCellsPerString)));
            SetStaticText(TempCompValue, std::isfinite(offset) ? FloatToStrFixed(offset, 0)
                                                               : TranslateText(QStringLiteral("N/A")));
        } else {
            // The tooltip set here explains the short "O/R" text. The branch above clears it,
            // otherwise the hint would remain after the temperature came back into range.
            SetStaticText(BatteryTempValue, TranslateText(QStringLiteral("O/R")));
            BatteryTempValue->setToolTip(TranslateText(QStringLiteral("Out of range.")));
            SetStaticText(TempCompValue, QStringLiteral("0"));
        }
        // Drawn even when the temperature is out of range, because the curve depends on the
        // settings and the cell count alone.
        DrawCurve();
    } else {
        ShowStatus(0);
        ShowUnknownSettings();
        ShowUnknownValues();
        ClearCurve();
    }
    // Runs after both branches, once the settings on show are up to date.
    EnableEdits();
}

// Reads the settings afresh on each call, so it can be called without UpdateDisplay. Settings that
// give no valid curve empty the chart, which keeps an outdated curve from staying beside new
// settings.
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
    // The curve is passed as its two cutoff corners plus the range of the temperature axis. The
    // four labels go with the curve's four points in order: the outer two are blank, and the
    // cutoffs are marked "TMin" and "TMax".
    Chart.Draw(curve.LowCutoff, curve.LowOffset, curve.HighCutoff, curve.HighOffset, curve.AxisMinimum,
               curve.AxisMaximum,
               {QStringLiteral(" "), TranslateText(QStringLiteral("TMin")), TranslateText(QStringLiteral("TMax")),
                QStringLiteral(" ")});
}

// Resets the offset axis to -3000..3000 after emptying the chart, since a curve drawn earlier may
// have left another range.
void TFyrnaTempCompForm::ClearCurve()
{
    Chart.Clear();
    LeftAxis->setRange(-kOffsetAxisSpan, kOffsetAxisSpan);
}

}  // namespace ovd
