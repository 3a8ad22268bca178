/*
 * Adapts the shared process pages to the Abrin by giving them small functions that read its
 * elements, and builds the low volts disconnect page's fields and chart. AbrinProcessPageOf turns
 * a caption into the matching form class. On the disconnect page the constructor creates the
 * widgets, after which ShowValues or ShowUnknownExtras fills in the state text and redraws the
 * cycle. Elements are looked up at each call and may be null, which reads as inactive, disabled or
 * without a value.
 */
#include "devices/abrin/pages/AbrinProcessFrm.h"

#include "app/controls/OurComboBox.h"
#include "app/pages/LvdCycle.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/abrin/AbrinAlarmElement.h"
#include "devices/abrin/AbrinControlElements.h"
#include "devices/abrin/AbrinElements.h"
#include "devices/abrin/AbrinRps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace ovd {
namespace {

// The alarm slot raised while every rectifier is in Rectifier Fail.
constexpr int kAllRectifiersFailedSlot = 15;

// A process whose element does not exist counts as not active, so the pages need no null check of
// their own.
template <class TProcess>
bool ProcessActive(const std::unique_ptr<TProcess>& process)
{
    return process && process->IsActive();
}

template <class TProcess>
bool ProcessEnabled(const std::unique_ptr<TProcess>& process)
{
    return process && process->IsEnabled();
}

// The chart's axes must be added before this is called, since the series is attached to those the
// chart has at that moment. A null legend makes a curve without a legend entry.
QLineSeries* NewLvdSeries(QChart* chart, const char* name, const QPen& pen, const char* legend)
{
    auto* series = new QLineSeries;
    series->setObjectName(QString::fromLatin1(name));
    series->setPen(pen);
    series->setName(legend ? TranslateText(QString::fromLatin1(legend)) : QString());
    // The series has to belong to the chart before it can be attached to an axis; the chart also
    // takes ownership of it.
    chart->addSeries(series);
    for (QAbstractAxis* axis : chart->axes())
        series->attachAxis(axis);
    // An empty name alone would still leave a coloured marker in the legend, so the marker is
    // hidden. It exists only once the series is in the chart.
    if (!legend)
        for (QLegendMarker* marker : chart->legend()->markers(series))
            marker->setVisible(false);
    return series;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

bool MainsFailOf(const TAbrin& abrin)
{
    // Without an alarm element no mains failure can be known, and the answer is false.
    return abrin.AlarmElement && abrin.AlarmElement->IsMainsFailActive();
}

bool AllRectifiersFailedOf(const TAbrin& abrin)
{
    // One slot stands for all the rectifiers together, so they are not examined one by one.
    return abrin.AlarmElement && abrin.AlarmElement->IsSlotActive(kAllRectifiersFailedSlot);
}

// ---------------------------------------------------------------------------------------------------------------

// The Abrin's equalise counts while its element reports itself active; its rows put the duration
// first and the elapsed time before the offset.
TAbrinManualEqualiseForm::TAbrinManualEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TManualEqualiseFormOf(owner, node, parentControl,
                            {.Active = [](TAbrin& a) { return ProcessActive(a.ManualEqualise); },
                             .DurationFirst = true,
                             .ElapsedBeforeOffset = true,
                             .ElapsedCaption = "Elapsed time (mins)"})
{
}

// ---------------------------------------------------------------------------------------------------------------

TAbrinFastChargeForm::TAbrinFastChargeForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TFastChargeFormOf(owner, node, parentControl,
                        {.Active = [](TAbrin& a) { return ProcessActive(a.FastCharge); },
                         .Running =
                             [](TAbrin& a) {
                                 const int state = a.GetFastChargeState();
                                 // A suspended charge (4) still counts as running, a pending one
                                 // (3) does not. While a stop is pending the state is 6, so
                                 // Running is false even if Active is still true.
                                 return state == apsActive || state == apsSuspended;
                             },
                         .CapacityCaption = "10Hr Battery Capacity (Ah)",
                         .DischargeCaption = "Battery Discharge Condition (Ah)",
                         .ElapsedCaption = "Elapsed time (mins)",
                         .ElapsedBeforeOffset = true})
{
}

// ---------------------------------------------------------------------------------------------------------------

TAbrinTempCompForm::TAbrinTempCompForm(QWidget* owner, TNode& node, QWidget* parentControl)
    // The Abrin compensates whenever the process is enabled, not only while it reports itself active,
    // and its chart marks the reference point.
    : TTempCompFormOf(owner, node, parentControl,
                      {.Compensating = [](TAbrin& a) { return ProcessEnabled(a.TemperatureCompensation); },
                       .MarksReference = true})
{
}

// ---------------------------------------------------------------------------------------------------------------

TAbrinLowVoltsDisconnectForm::TAbrinLowVoltsDisconnectForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TMiniLvdFormOf(owner, node, parentControl)
{
    using P = TAbrinLowVoltsDisconnect;
    // The fields get functions instead of objects, so the setting is fetched from the device on
    // each call and may be null while the element is missing.
    LVDCombo =
        AddCombo("LVD", "LVDCombo", [](TAbrin& a) { return ProcessPartOf(a.LowVoltsDisconnect, &P::EnableObject); });
    DisconnectVoltageValue = AddEdit("Disconnect Voltage (V)", "DisconnectVoltageValue",
                                     [](TAbrin& a) { return ProcessPartOf(a.LowVoltsDisconnect, &P::DisconnectVoltage); });
    ReconnectVoltageValue = AddEdit("Reconnect Voltage (V)", "ReconnectVoltageValue",
                                    [](TAbrin& a) { return ProcessPartOf(a.LowVoltsDisconnect, &P::ReconnectVoltage); });
    RecognitionTimeValue = AddEdit("Recognition Time (secs)", "RecognitionTimeValue",
                                   [](TAbrin& a) { return ProcessPartOf(a.LowVoltsDisconnect, &P::RecognitionTime); });
    // The bus voltage and state are added without such a function; ShowValues and
    // ShowUnknownExtras write the texts that are specific to this page.
    BusVoltageValue = AddValue("Bus Voltage (V)", "BusVoltageValue");
    LVDStateValue = AddValue("LVD State", "LVDStateValue");

    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    // The view takes ownership of the chart, and the chart in turn owns the axes and series added
    // to it.
    LVDChart = new QChartView(chart, ContentPanel);
    LVDChart->setObjectName(QStringLiteral("LVDChart"));
    LVDChart->setFrameShape(QFrame::NoFrame);
    LVDChart->setRenderHint(QPainter::Antialiasing);
    LVDChart->setMinimumSize(420, 260);
    TimeAxis = new QValueAxis;
    TimeAxis->setObjectName(QStringLiteral("BottomAxis"));
    // The time range is fixed and its labels are hidden, because the chart sketches a disconnect
    // cycle from the settings and does not plot recorded values.
    TimeAxis->setRange(0, kLvdTimeAxisEnd);
    TimeAxis->setLabelsVisible(false);
    chart->addAxis(TimeAxis, Qt::AlignBottom);
    VoltageAxis = new QValueAxis;
    VoltageAxis->setObjectName(QStringLiteral("LeftAxis"));
    VoltageAxis->setLabelFormat(QStringLiteral("%.0f"));
    // Both axes have to be in place before the first series below, which attaches itself to the
    // axes it finds.
    chart->addAxis(VoltageAxis, Qt::AlignLeft);
    // The two voltage curves share one pen and have no legend entry, so they look like parts of a
    // single line; the dotted series carry the legend.
    LVDSeries1 = NewLvdSeries(chart, "LVDSeries1", QPen(Qt::darkBlue, 2), nullptr);
    LVDSeries2 = NewLvdSeries(chart, "LVDSeries2", QPen(Qt::darkBlue, 2), nullptr);
    ACFailSeries = NewLvdSeries(chart, "ACFailSeries", QPen(Qt::black, 1, Qt::DotLine), "AC Fail");
    DisconnectVoltageSeries =
        NewLvdSeries(chart, "DisconnectVoltageSeries", QPen(Qt::red, 1, Qt::DotLine), "Disconnect");
    ReconnectVoltageSeries =
        NewLvdSeries(chart, "ReconnectVoltageSeries", QPen(QColor(0, 255, 0), 1, Qt::DotLine), "AC Restore / Reconnect");
    chart->legend()->setAlignment(Qt::AlignBottom);
    FPanel.ContentLayout()->addWidget(LVDChart);
}

std::uint8_t TAbrinLowVoltsDisconnectForm::State() const
{
    // The narrowing loses nothing, as the process state codes run from 1 to 10.
    return static_cast<std::uint8_t>(Device->GetLowVoltsDisconnectState());
}

void TAbrinLowVoltsDisconnectForm::ShowValues()
{
    ShowValue(BusVoltageValue, ProcessPartOf(Device->Voltages, &TMiniVoltages::BusVoltage));
    const TAbrinLowVoltsDisconnect* lvd = Device->LowVoltsDisconnect.get();
    // The device's own state text is shown while the process is enabled; a disabled or missing
    // process, or one without a state object, reads as idle.
    if (lvd && lvd->IsEnabled() && lvd->StateObject)
        SetStaticText(LVDStateValue, lvd->StateObject->GetValueAsString() + QLatin1Char(' '));
    else
        SetStaticText(LVDStateValue, TranslateText(QStringLiteral("Idle State")) + QLatin1Char(' '));
    // Redrawn with the values, so a changed voltage setting moves the curves at the next display
    // update.
    DrawChart();
}

void TAbrinLowVoltsDisconnectForm::ShowUnknownExtras()
{
    SetStaticText(LVDStateValue, TUnknownValueTexts::Unknown() + QStringLiteral("     "));
    // An empty cycle replaces the last one, so no old curve stays beside the unknown values.
    DrawLvdCycle({}, ChartLines(VoltageAxis));
}

void TAbrinLowVoltsDisconnectForm::DrawChart()
{
    const TAbrinLowVoltsDisconnect* lvd = Device->LowVoltsDisconnect.get();
    // The cycle is derived from four numbers: the float and maximum system voltages from the
    // Voltages element, the disconnect and reconnect voltages from the process. When an element is
    // missing, ProcessNumberOf is handed null for its numbers, so the call is made in every case.
    DrawLvdCycle(LvdCycleOf(ProcessNumberOf(ProcessPartOf(Device->Voltages, &TMiniVoltages::FloatVoltage)),
                            ProcessNumberOf(lvd ? lvd->DisconnectVoltage : nullptr),
                            ProcessNumberOf(lvd ? lvd->ReconnectVoltage : nullptr),
                            ProcessNumberOf(ProcessPartOf(Device->Voltages, &TMiniVoltages::MaxSystemVoltage))),
                 ChartLines(VoltageAxis));
}

// ---------------------------------------------------------------------------------------------------------------

TPageFormClass AbrinProcessPageOf(const QString& caption)
{
    // Built at the first call and kept for later ones. The keys are the untranslated captions that
    // the tree nodes use, so "LVD" finds the disconnect page while its full name would not match
    // an entry.
    static const TProcessPages pages = {
        {QStringLiteral("Manual Equalise"), PageFormClassOf<TAbrinManualEqualiseForm>()},
        {QStringLiteral("Fast Charge"), PageFormClassOf<TAbrinFastChargeForm>()},
        {QStringLiteral("Temperature Compensation"), PageFormClassOf<TAbrinTempCompForm>()},
        {QStringLiteral("Battery Current Limit"), PageFormClassOf<TAbrinBatteryCurrentLimitForm>()},
        {QStringLiteral("Active Voltage Control"), PageFormClassOf<TAbrinActiveVoltageControlForm>()},
        {QStringLiteral("LVD"), PageFormClassOf<TAbrinLowVoltsDisconnectForm>()},
    };
    return ProcessPageOf(pages, caption);
}

}  // namespace ovd
