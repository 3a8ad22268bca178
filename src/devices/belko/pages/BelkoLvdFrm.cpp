/*
 * Shows one low volts disconnect: its settings, its state, its bus voltage and a chart of a cycle
 * computed from configured voltages, not from measured samples. The source given at construction
 * picks the controller and the LVD, and the getters turn it into device objects anew on each call,
 * since those objects may be missing. The constructor lays out the fields and the chart's series;
 * ShowValues and ShowUnknownExtras then set the state text and redraw the cycle. Slave pages also
 * override the way back to the control summary.
 */
#include "devices/belko/pages/BelkoLvdFrm.h"

#include "app/pages/LvdCycle.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/UnknownValueTexts.h"
#include "core/Translations.h"
#include "devices/belko/BelkoControlElements.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoMonitorElements.h"
#include "devices/belko/BelkoRps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"
#include "platform/Guarded.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ovd {

TBelkoLowVoltsDisconnectForm::TBelkoLowVoltsDisconnectForm(QWidget* owner, TNode& node, QWidget* parentControl,
                                                           TBelkoLvdSource source)
    : TMiniLvdFormOf(owner, node, parentControl), FSource(source)
{
    using L = TBelkoLowVoltsDisconnect;
    // The edits receive a getter instead of an object: LvdMember looks the LVD up on each call and
    // gives null while there is none. The device argument goes unused because the page already
    // holds its device.
    const auto of = [this](TMibObject* L::*member) { return [this, member](TBelko&) { return LvdMember(member); }; };
    LVDCombo = AddCombo("Low Volts Disconnect", "LVDCombo", of(&L::EnableObject));
    DisconnectVoltageValue = AddEdit("Disconnect Voltage (V)", "DisconnectVoltageValue", of(&L::DisconnectVoltage));
    ReconnectVoltageValue = AddEdit("Reconnect Voltage (V)", "ReconnectVoltageValue", of(&L::ReconnectVoltage));
    RecognitionTimeValue = AddEdit("Recognition Time (secs)", "RecognitionTimeValue", of(&L::RecognitionTime));
    LVDStateValue = AddValue("LVD State", "LVDStateValue");
    BusVoltageValue = AddValue("Bus Voltage (V)", "BusVoltageValue");

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    LeftAxis = new QValueAxis;
    LeftAxis->setObjectName(QStringLiteral("LeftAxis"));
    LeftAxis->setTitleText(QStringLiteral("Bus Voltage (V)"));
    LeftAxis->setLabelFormat(QStringLiteral("%.0f"));
    LeftAxis->setRange(0, 70);
    BottomAxis = new QValueAxis;
    BottomAxis->setObjectName(QStringLiteral("BottomAxis"));
    BottomAxis->setTitleText(QStringLiteral("Time"));
    BottomAxis->setRange(0, kLvdTimeAxisEnd);
    BottomAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(LeftAxis, Qt::AlignLeft);
    chart->addAxis(BottomAxis, Qt::AlignBottom);
    // Both axes must be on the chart before this runs, and the series must be added before it is
    // attached, because Qt attaches a series only to axes of the chart it belongs to.
    const auto series = [chart, this](const char* name, const QColor& colour, Qt::PenStyle style) {
        auto* s = new QLineSeries;
        s->setObjectName(QString::fromLatin1(name));
        s->setPen(QPen(colour, 2, style));
        chart->addSeries(s);
        s->attachAxis(BottomAxis);
        s->attachAxis(LeftAxis);
        return s;
    };
    LVDSeries1 = series("LVDSeries1", Qt::red, Qt::SolidLine);
    LVDSeries2 = series("LVDSeries2", Qt::red, Qt::SolidLine);
    DisconnectVoltageSeries = series("DisconnectVoltageSeries", Qt::darkBlue, Qt::DashLine);
    ReconnectVoltageSeries = series("ReconnectVoltageSeries", Qt::darkGreen, Qt::DashLine);
    ACFailSeries = series("ACFailSeries", Qt::gray, Qt::DotLine);
    // The view takes ownership of the chart, which already owns its axes and series, so the
    // pointers kept in the page must not be deleted separately.
    LVDChart = new QChartView(chart, ContentPanel);
    LVDChart->setObjectName(QStringLiteral("LVDChart"));
    LVDChart->setRenderHint(QPainter::Antialiasing);
    LVDChart->setMinimumSize(420, 240);
    FPanel.ContentLayout()->addWidget(LVDChart);
    auto* captions = new QHBoxLayout;
    // Equal stretch gives each caption a third of the row below the chart.
    for (const char* caption : {"AC Fail", "Disconnect", "AC Restore / Reconnect"}) {
        auto* label = new QLabel(QString::fromLatin1(caption), ContentPanel);
        label->setAlignment(Qt::AlignCenter);
        captions->addWidget(label, 1);
    }
    FPanel.ContentLayout()->addLayout(captions);

    // The panel's button goes to the page's parent; the slave pages go further up.
    QObject::disconnect(GoToControlSummary, &QPushButton::clicked, nullptr, nullptr);
    // The handler is virtual and is looked up at the click, so this one connection also reaches
    // the override of the slave pages.
    connect(GoToControlSummary, &QPushButton::clicked, this,
            [this] { RunGuarded("TBelkoLowVoltsDisconnectForm.GoToControlSummaryClick", [this] { GoToControlSummaryClick(); }); });
}

void TBelkoLowVoltsDisconnectForm::GoToControlSummaryClick()
{
    GoToNodeBelow(*this, ParentNodeOf(*this), {});
}

void TBelkoSlaveLVDForm::GoToControlSummaryClick()
{
    TNode& parent = ParentNodeOf(*this);
    // From "Slave 1 LVD" the parent is "Master LVD" and the parent above it is "Control
    // Processes". Without a node above the parent, the parent itself is the target.
    GoToNodeBelow(*this, parent.GetParent() ? *parent.GetParent() : parent, {});
}

TBelkoLowVoltsDisconnect* TBelkoLowVoltsDisconnectForm::GetLvdElement() const
{
    if (!Device->Monitors)
        return nullptr;
    // Monitors are counted from 1 with the master first: source 0 reads monitor 1 and slave 3
    // reads monitor 4. The returned pointer stays the monitor's property.
    TBelkoMonitor& monitor = Device->Monitors->GetMonitor(FSource.Slave + 1);
    return (FSource.Second ? monitor.Lvd2 : monitor.Lvd).get();
}

std::uint8_t TBelkoLowVoltsDisconnectForm::GetLvdStatus() const
{
    // The second LVD is used with the master only, so its state needs no controller number.
    return FSource.Second ? Device->GetLvd2State() : Device->GetLvdState(FSource.Slave + 1);
}

TMibObject* TBelkoLowVoltsDisconnectForm::GetBusVoltage() const
{
    // The master's bus voltage comes from the device's voltages element and not from monitor 1; a
    // slave's comes from its own monitor. Either is null while its element is missing.
    if (FSource.Slave == 0)
        return Device->Voltages ? Device->Voltages->BusVoltage : nullptr;
    return Device->Monitors ? Device->Monitors->GetMonitor(FSource.Slave + 1).BusVoltage : nullptr;
}

TMibObject* TBelkoLowVoltsDisconnectForm::LvdMember(TMibObject* TBelkoLowVoltsDisconnect::*member) const
{
    TBelkoLowVoltsDisconnect* lvd = GetLvdElement();
    return lvd ? lvd->*member : nullptr;
}

void TBelkoLowVoltsDisconnectForm::ShowValues()
{
    ShowValue(BusVoltageValue, GetBusVoltage());
    const TBelkoLowVoltsDisconnect* lvd = GetLvdElement();
    // A missing or disabled LVD reads as idle whatever its state object holds. An enabled one
    // shows the reported text, or the unknown text if it has no state object.
    if (lvd && lvd->IsEnabled())
        ShowLvdState((lvd->StateObject ? lvd->StateObject->GetValueAsString() : TUnknownValueTexts::Unknown())
                     + QLatin1Char(' '));
    else
        ShowLvdState(TranslateText(QStringLiteral("Idle State")) + QLatin1Char(' '));
    DrawCycle();
}

void TBelkoLowVoltsDisconnectForm::ShowUnknownExtras()
{
    ShowLvdState(TUnknownValueTexts::Unknown() + QStringLiteral("     "));
    DrawCycle();
}

void TBelkoLowVoltsDisconnectForm::ShowLvdState(const QString& text)
{
    SetStaticText(LVDStateValue, text);
    // The creation width is a floor, so a short text after a long one cannot leave the panel
    // narrower than it was made. The layout is activated before adjustSize so that the new text is
    // measured, and the scroll bars come last because they depend on the final size.
    ContentPanel->setMinimumWidth(FCreationWidth);
    if (QLayout* layout = ScrollPanel->layout())
        layout->activate();
    ScrollPanel->adjustSize();
    UpdateScrollBars();
}

void TBelkoLowVoltsDisconnectForm::DrawCycle()
{
    // Stays at its defaults until the device is registered and has its voltages; the drawing call
    // runs either way.
    TLvdCycle cycle;
    if (Device->Registered && Device->Voltages) {
        using L = TBelkoLowVoltsDisconnect;
        cycle = LvdCycleOf(NumberOf(Device->Voltages->FloatVoltage), NumberOf(LvdMember(&L::DisconnectVoltage)),
                                NumberOf(LvdMember(&L::ReconnectVoltage)), NumberOf(Device->Voltages->MaxSystemVoltage));
    }
    DrawLvdCycle(cycle, TLvdControls::ChartLines());
}

void TBelkoLowVoltsDisconnectForm::SetScrollPanel()
{
    TBelkoProcessForm::SetScrollPanel();
    // Measured once the base class has set up the panel. Until then the width is 0, which sets no
    // floor in ShowLvdState.
    FCreationWidth = ContentPanel->sizeHint().width();
}


TPageFormClass BelkoSlaveLvdPageOf(int slave)
{
    // PageFormClassOf takes just a type, so the slave number has to be fixed by a class for each
    // slave. Any number outside 1 to 3 gives an empty page class.
    switch (slave) {
    case 1:
        return PageFormClassOf<TBelkoSlave1LVDForm>();
    case 2:
        return PageFormClassOf<TBelkoSlave2LVDForm>();
    case 3:
        return PageFormClassOf<TBelkoSlave3LVDForm>();
    default:
        return {};
    }
}

}  // namespace ovd
