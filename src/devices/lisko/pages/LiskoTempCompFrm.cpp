/*
 * Shows and edits a Lisko's temperature compensation and plots the offset it gives over battery
 * temperature. The constructor ties most settings to device objects found through a lookup, so the
 * base form can handle their editing. The reference temperature is the exception: ShowReference
 * fills its combo, and BeginEdit and StoreEdit route its edits before falling back to the base
 * form. ShowValues refreshes the labels and then the chart, while ShowUnknownExtras covers the
 * controls the lookups don't. Temperatures are held in Celsius and converted to the user's scale
 * for display.
 */
#include "devices/lisko/pages/LiskoTempCompFrm.h"

#include "app/controls/OurComboBox.h"
#include "app/pages/ProcessForm.h"
#include "app/pages/SchematicValues.h"
#include "app/pages/UnknownValueTexts.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/lisko/LiskoAnalogueChannels.h"
#include "devices/lisko/LiskoRps.h"
#include "devices/lisko/LiskoTemperatureCompensation.h"
#include "i18n/forms/HelpContext.h"
#include "mib/FreeRangingEditableMibObject.h"

#include <QChartView>
#include <QValueAxis>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

namespace ovd {
namespace {

// Celsius, in ascending order: LiskoReferenceIndex tests the intervals between neighbours, and its
// literal 3 is the last index here, so a change to this list needs a change there too.
constexpr double kReferences[] = {15, 20, 25, 30};
constexpr double kAxisLowCelsius = -10;
constexpr double kAxisHighCelsius = 70;
constexpr double kAxisLabelStep = 10;
// In millivolts either side of zero; keeps the axis from shrinking around a small slope.
constexpr double kMinimumOffsetSpan = 2500;
constexpr double kOffsetMargin = 1.25;

}  // namespace

QStringList LiskoReferenceItems()
{
    QStringList items;
    // Rounded because the text itself is what StoreEdit later passes on. With a Fahrenheit display
    // the items read 59, 68, 77 and 86.
    for (double celsius : kReferences)
        items << QString::number(std::lround(TemperatureToDisplay(celsius)));
    return items;
}

// Picks the item at or below the reference, not the nearest one: 20 and 24.9 both give index 1.
// NaN fails every comparison and so ends at the last item.
int LiskoReferenceIndex(double referenceCelsius)
{
    for (int i = 0; i < 3; ++i)
        if (referenceCelsius >= kReferences[i] && referenceCelsius < kReferences[i + 1])
            return i;
    // 30 or more, below 15, or no number.
    return 3;
}

// C1 is the offset at the low cutoff and C2 the one at the high cutoff, so for a negative slope C1
// is the upper end. With a deviation of ten degrees, a slope of -300 gives C1 = 3000 and C2 =
// -3000, and the margin widens the axis to -3750 and 3750; a slope of -50 gives 500 and -500, and
// the axis stays at -2500 to 2500. A slope that is not a number carries through into C1, which
// ShowValues tests before drawing.
TLiskoCompensationCurve LiskoCompensationCurve(double slope)
{
    const double c1 = slope * -TLiskoTemperatureCompensation::kMaxDeviation;
    const double c2 = slope * TLiskoTemperatureCompensation::kMaxDeviation;
    return {c1, c2, std::min(-kMinimumOffsetSpan, kOffsetMargin * c2), std::max(kMinimumOffsetSpan, kOffsetMargin * c1)};
}

TLiskoTempCompForm::TLiskoTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TLiskoProcessForm(owner, node, parentControl, "TempCompPanel"), TCChart(FPanel.ContentPanel)
{
    // Turns a member pointer into a lookup run against the device it is given, so no object
    // address is captured here and a device without compensation yields null.
    const auto tc = [](auto member) -> TObjectOf {
        return [member](TLisko& d) -> TMibObject* {
            return d.TemperatureCompensation ? ((*d.TemperatureCompensation).*member).get() : nullptr;
        };
    };
    TCCombo = AddCombo("Temperature Compensation", "TCCombo", tc(&TLiskoTemperatureCompensation::Enable));
    AlarmTrackingComboBox =
        AddCombo("Alarm Tracking", "AlarmTrackingComboBox", tc(&TLiskoTemperatureCompensation::AlarmTracking));
    SlopeValue = AddEdit("Slope (mV/dC)", "SlopeValue", tc(&TLiskoTemperatureCompensation::Slope));
    // Made by hand because its items are computed in ShowReference and not taken from a bound
    // object.
    RefTempCombo = new TOurComboBox(ContentPanel);
    RefTempCombo->setObjectName(QStringLiteral("RefTempCombo"));
    RefTempCombo->setMinimumWidth(TControlProcessPanel::kValueWidth);
    FPanel.Rows.AddRow("Reference (dC)", RefTempCombo);
    WireEditControl(RefTempCombo);
    ReferenceTempValue = new QLineEdit(ContentPanel);
    ReferenceTempValue->setObjectName(QStringLiteral("ReferenceTempValue"));
    ReferenceTempValue->setFixedWidth(TControlProcessPanel::kValueWidth);
    // For display only: it shows the stored reference itself, where the combo can only show the
    // item below it, such as 20 for a reference of 22. EnableOwnControls leaves it disabled.
    ReferenceTempValue->setEnabled(false);
    FPanel.Rows.AddRow("Reference Temperature (dC)", ReferenceTempValue);
    HighTempCutOffValue = AddValue("High Cutoff (dC)", "HighTempCutOffValue");
    LowTempCutOffValue = AddValue("Low Cutoff (dC)", "LowTempCutOffValue");
    BatteryTempValue = AddValue("Battery Temperature (dC)", "BatteryTempValue");
    TempCompValue = AddValue("Temperature Compensation (mV)", "TempCompValue");
    TCChart.SetTemperatureRange(kAxisLowCelsius, kAxisHighCelsius, kAxisLabelStep);
    TCChart.BottomAxis->setTitleText(QStringLiteral("Battery Temperature (dC)"));
    FPanel.ContentLayout()->addWidget(TCChart.View);
}

void TLiskoTempCompForm::Initialise()
{
    TLiskoProcessForm::Initialise();
    FixDegreeSigns();
}

// Puts the user's temperature unit into the captions and the axis title. TempCompValue is left out
// because its caption is in millivolts alone. The casts give the mixed label, edit and combo
// pointers one type for the list.
void TLiskoTempCompForm::FixDegreeSigns()
{
    for (QWidget* value : {static_cast<QWidget*>(LowTempCutOffValue), static_cast<QWidget*>(RefTempCombo),
                           static_cast<QWidget*>(ReferenceTempValue), static_cast<QWidget*>(HighTempCutOffValue),
                           static_cast<QWidget*>(SlopeValue), static_cast<QWidget*>(BatteryTempValue)})
        if (QLabel* caption = FPanel.Rows.FindCaption(value))
            caption->setText(WithTemperatureUnit(FixDegreeSign(caption->text())));
    TCChart.BottomAxis->setTitleText(WithTemperatureUnit(FixDegreeSign(TCChart.BottomAxis->titleText())));
}

std::uint8_t TLiskoTempCompForm::State() const
{
    return Device->GetTempCompState();
}

void TLiskoTempCompForm::ShowReference()
{
    const TLiskoTemperatureCompensation* tc = Device->TemperatureCompensation.get();
    const TMibObject* reference = tc ? tc->ReferenceTemperature.get() : nullptr;
    // The items are rebuilt on each refresh, so they follow a change of the user's scale. The
    // blocker keeps clearing and selecting from emitting signals as if the user had chosen an
    // item.
    if (CanUpdateControl(RefTempCombo)) {
        const QSignalBlocker quiet(RefTempCombo);
        RefTempCombo->clear();
        RefTempCombo->addItems(LiskoReferenceItems());
        RefTempCombo->setCurrentIndex(LiskoReferenceIndex(ProcessNumberOf(reference)));
    }
    // The cast gives null for a missing object as well as for one that can't be edited; the field
    // then keeps its text.
    if (const auto* editable = dynamic_cast<const TEditableMibObject*>(reference))
        ShowMibObjectInEdit(ReferenceTempValue, *editable);
}

void TLiskoTempCompForm::ShowValues()
{
    const TLisko& d = *Device;
    const TLiskoTemperatureCompensation* tc = d.TemperatureCompensation.get();
    ShowReference();
    SetStaticText(HighTempCutOffValue, tc ? FormatFloatOrNA(0, tc->DisplayTMax()) : TranslateText(QStringLiteral("N/A")));
    SetStaticText(LowTempCutOffValue, tc ? FormatFloatOrNA(0, tc->DisplayTMin()) : TranslateText(QStringLiteral("N/A")));
    const TMibObject* temperature =
        d.AnalogueChannels ? d.AnalogueChannels->GetChannel(TLiskoAnalogueChannels::acBatteryTemperature).ValueObject.get()
                           : nullptr;
    ShowCelsiusTemperature(BatteryTempValue, temperature);
    // The adjustment depends on the battery temperature, so without a finite reading it is shown
    // as zero.
    SetStaticText(TempCompValue, IsFiniteValue(temperature) ? FormatFloatOrNA(2, d.GetTempCompAdjustment())
                                                            : QStringLiteral("0"));
    if (!tc)
        return;
    const TLiskoCompensationCurve curve = LiskoCompensationCurve(ProcessNumberOf(tc->Slope.get()));
    const double reference = TemperatureToDisplay(ProcessNumberOf(tc->ReferenceTemperature.get()));
    // C2 is C1 with its sign turned, so testing C1 covers both ends of the curve.
    if (!std::isfinite(curve.C1) || !std::isfinite(reference)) {
        // Nothing to draw from: the axis line alone.
        TCChart.Clear();
        TCChart.LeftAxis->setRange(-kMinimumOffsetSpan, kMinimumOffsetSpan);
        return;
    }
    // TMin, the reference and TMax are all in the user's scale here, and C1 and C2 have to stay
    // paired with TMin and TMax respectively.
    TCChart.DrawWithReference(tc->DisplayTMin(), curve.C1, reference, tc->DisplayTMax(), curve.C2, curve.AxisMinimum,
                              curve.AxisMaximum, {QString(), QStringLiteral("TMin"), QStringLiteral("TRef"),
                                                  QStringLiteral("TMax"), QString()});
}

void TLiskoTempCompForm::ShowUnknownExtras()
{
    if (CanUpdateControl(RefTempCombo))
        ShowUnknownInComboBox(RefTempCombo);
    if (CanUpdateControl(ReferenceTempValue))
        ReferenceTempValue->setText(TUnknownValueTexts::Unknown());
    TCChart.Clear();
}

void TLiskoTempCompForm::EnableOwnControls()
{
    RefTempCombo->setEnabled(CanEdit());
}

void TLiskoTempCompForm::BeginEdit()
{
    // Once the device has compensation, the combo's edit ends here even if the reference can't be
    // edited, so the base form doesn't handle it.
    if (EditControl() == RefTempCombo && Device->TemperatureCompensation) {
        if (auto* reference = dynamic_cast<TEditableMibObject*>(Device->TemperatureCompensation->ReferenceTemperature.get()))
            EditMibObject(*reference);
        return;
    }
    TLiskoProcessForm::BeginEdit();
}

void TLiskoTempCompForm::StoreEdit()
{
    // The chosen item's text is the new reference.
    if (EditControl() == RefTempCombo) {
        // The text is in the user's scale, for example 77 for 25 degrees Celsius on a Fahrenheit
        // display.
        StoreEditText(RefTempCombo->currentText());
        return;
    }
    TLiskoProcessForm::StoreEdit();
}

void TLiskoTempCompForm::SetHelpContexts()
{
    SetPageHelp(3200, 3209, TCCombo);
    const std::pair<QWidget*, int> contexts[] = {
        {BatteryTempValue, 3206}, {TempCompValue, 3207},   {LowTempCutOffValue, 3202}, {HighTempCutOffValue, 3204},
        {AlarmTrackingComboBox, 3208}, {SlopeValue, 3205}, {RefTempCombo, 3203},       {TCChart.View, 3201},
    };
    for (const auto& [widget, context] : contexts)
        SetHelpContext(widget, context);
}

}  // namespace ovd
