/*
 * Shows and controls the low volts disconnect, and draws its settings as a curve. ShowValues reads
 * threshold and hysteresis, adds them to get the reconnect voltage, and passes the numbers to two
 * free functions: one picks the state text, the other computes the chart points. An unknown number
 * travels as NaN, which empties the chart and fails every comparison. The reconnect command goes
 * through Facts, the reconnect check and a confirmation.
 */
#include "devices/lisko/pages/LiskoLvdFrm.h"

#include "app/controls/OurComboBox.h"
#include "app/pages/ProcessForm.h"
#include "core/Translations.h"
#include "devices/lisko/LiskoAnalogueChannels.h"
#include "devices/lisko/LiskoLowVoltsDisconnect.h"
#include "devices/lisko/LiskoRps.h"
#include "i18n/forms/HelpContext.h"
#include "mib/FreeRangingEditableMibObject.h"

#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <cmath>

namespace ovd {
namespace {

// Nominal bus levels for the drawn curve only; the state text and the reconnect check do not use
// them.
constexpr double kNominal48V = 55;
constexpr double kNominal24V = 45;

// True when a setting has left pcsNormal; settings that are null are passed over.
bool LvdEdited(const TLiskoLowVoltsDisconnect& lvd)
{
    const std::initializer_list<const TEditableMibObject*> settings{lvd.Enable.get(), lvd.ThresholdVoltage.get(),
                                                                      lvd.Hysteresis.get()};
    for (const TEditableMibObject* obj : settings)
        if (obj && obj->GetState() != TEditableItemState::pcsNormal)
            return true;
    return false;
}

}  // namespace

TLiskoLvdCycle LiskoLvdCycle(TSystemVoltage systemVoltage, double threshold, double reconnect)
{
    // One unknown setting is enough to empty the whole cycle, which keeps NaN points out of the
    // chart. An unknown hysteresis arrives here as a NaN reconnect voltage.
    if (!std::isfinite(threshold) || !std::isfinite(reconnect))
        return {};
    const double n = systemVoltage == sv48VSystem ? kNominal48V : kNominal24V;
    // Two points at the same time make a vertical edge. With a 48 V system, threshold 43 and
    // reconnect 48, the bus stays at 55 until 10, slopes to 43 at 35, drops to 0, jumps to 48 at
    // 60 and is back at 55 by 75. The AC fail marker starts at 80, above the axis end of 60, so it
    // spans the full height.
    return {
        .Bus = {{0, n}, {10, n}, {10, n}, {35, threshold}, {35, 0}, {60, 0}, {60, 0}, {60, reconnect}, {75, n}, {90, n}},
        .Disconnect = {{0, threshold}, {35, threshold}},
        .Reconnect = {{0, reconnect}, {60, reconnect}},
        .ACFail = {{10, 80}, {10, 0}},
    };
}

const char* LiskoLvdStateText(bool registered, bool active, double busVoltage, double threshold, double reconnect)
{
    if (!registered)
        return "?";
    if (!active)
        return "Idle State";
    // Both bounds are exclusive. With threshold 43 and reconnect 48, a bus at 45 is waiting, while
    // 43 and 48 themselves give "Disconnected". A NaN makes the comparison false and ends there
    // too.
    if (busVoltage > threshold && busVoltage < reconnect)
        return "Waiting To Connect";
    return "Disconnected";
}

// Chart is a member built on FPanel.ContentPanel, so it relies on the base class having made the
// panel first.
TLiskoLowVoltsDisconnectForm::TLiskoLowVoltsDisconnectForm(QWidget* owner, TNode& node, QWidget* parentControl)
    : TLiskoProcessForm(owner, node, parentControl, "LVDPanel"),
      Chart(FPanel.ContentPanel, "LVDChart", {"Voltage (V)", 0, 60}, {"", 0, 100, false})
{
    LVDCombo = AddCombo("Low Volts Disconnect", "LVDCombo",
                        [](TLisko& d) { return d.LowVoltsDisconnect ? d.LowVoltsDisconnect->Enable.get() : nullptr; });
    DisconnectVoltageValue = AddEdit("Disconnect Voltage (V)", "DisconnectVoltageValue", [](TLisko& d) -> TMibObject* {
        return d.LowVoltsDisconnect ? d.LowVoltsDisconnect->ThresholdVoltage.get() : nullptr;
    });
    HysteresisValue = AddEdit("Hysteresis (V)", "HysteresisValue", [](TLisko& d) -> TMibObject* {
        return d.LowVoltsDisconnect ? d.LowVoltsDisconnect->Hysteresis.get() : nullptr;
    });
    ReconnectVoltageValue = AddValue("Reconnect Voltage (V)", "ReconnectVoltageValue");
    BusVoltageValue = AddValue("Bus Voltage (V)", "BusVoltageValue");
    LVDStateValue = AddValue("LVD State", "LVDStateValue");
    ReconnectButton = AddCommand(
        "&Reconnect", "ReconnectButton", [this] { return LiskoReconnectCheck(Facts()); },
        [this] { ReconnectButtonClick(); });
    BusSeries = Chart.AddSeries("BusSeries", Qt::darkBlue);
    DisconnectSeries = Chart.AddSeries("DisconnectSeries", Qt::red);
    ReconnectSeries = Chart.AddSeries("ReconnectSeries", Qt::darkGreen, Qt::DashLine);
    ACFailSeries = Chart.AddSeries("ACFailSeries", Qt::gray, Qt::DotLine);
    FPanel.ContentLayout()->addWidget(Chart.View);
}

double TLiskoLowVoltsDisconnectForm::BusVoltage() const
{
    // A channel without its value reads as no number.
    return Device->AnalogueChannels
               ? Device->AnalogueChannels->GetChannel(TLiskoAnalogueChannels::acSystemBusVoltage).Value()
               : NAN;
}

// Without the element only Online is filled in. Threshold and BusVoltage may be NaN, so the check
// has to cope with unknown numbers.
TLiskoReconnectFacts TLiskoLowVoltsDisconnectForm::Facts() const
{
    const TLisko& d = *Device;
    TLiskoReconnectFacts f;
    f.Online = d.IsOnline();
    if (!d.LowVoltsDisconnect)
        return f;
    const TLiskoLowVoltsDisconnect& lvd = *d.LowVoltsDisconnect;
    f.LvdActive = lvd.IsActive();
    f.ReconnectPending = lvd.IsCommandPending();
    f.Threshold = ProcessNumberOf(lvd.ThresholdVoltage.get());
    f.BusVoltage = BusVoltage();
    f.SettingsEdited = LvdEdited(lvd);
    return f;
}

void TLiskoLowVoltsDisconnectForm::ReconnectButtonClick()
{
    if (!ConfirmControlAction(TranslateText(QStringLiteral("Reconnect battery"))))
        return;
    // Facts is read again after the question, since the bus voltage or a pending command may have
    // changed meanwhile.
    if (LiskoReconnectCheck(Facts()).Allowed && Device->LowVoltsDisconnect)
        Device->LowVoltsDisconnect->Reconnect();
}

std::uint8_t TLiskoLowVoltsDisconnectForm::State() const
{
    return Device->GetLvdState();
}

void TLiskoLowVoltsDisconnectForm::ShowState(const char* text)
{
    // The page widens for a longer text once the display is updated, never narrower than designed.
    SetStaticText(LVDStateValue, TranslateText(QString::fromLatin1(text)));
}

// Replaces the points of all four series together, so an empty cycle clears the chart.
void TLiskoLowVoltsDisconnectForm::ShowCycle(const TLiskoLvdCycle& cycle)
{
    BusSeries->replace(cycle.Bus);
    DisconnectSeries->replace(cycle.Disconnect);
    ReconnectSeries->replace(cycle.Reconnect);
    ACFailSeries->replace(cycle.ACFail);
}

void TLiskoLowVoltsDisconnectForm::ShowValues()
{
    const TLisko& d = *Device;
    const TLiskoLowVoltsDisconnect* lvd = d.LowVoltsDisconnect.get();
    const double threshold = lvd ? ProcessNumberOf(lvd->ThresholdVoltage.get()) : NAN;
    // The reconnect voltage is not read from the device but is threshold plus hysteresis: 43 and 5
    // give 48. If either is unknown the sum is NaN.
    const double reconnect = threshold + (lvd ? ProcessNumberOf(lvd->Hysteresis.get()) : NAN);
    const double bus = BusVoltage();
    ShowState(LiskoLvdStateText(true, lvd && lvd->IsActive(), bus, threshold, reconnect));
    SetStaticText(ReconnectVoltageValue, FormatFloatOrNA(1, reconnect));
    const TMibObject* busObject =
        d.AnalogueChannels ? d.AnalogueChannels->GetChannel(TLiskoAnalogueChannels::acSystemBusVoltage).ValueObject.get()
                           : nullptr;
    ShowValueOrNA(BusVoltageValue, busObject);
    ShowCycle(LiskoLvdCycle(d.GetSystemVoltage(), threshold, reconnect));
}

void TLiskoLowVoltsDisconnectForm::ShowUnknownExtras()
{
    ShowState("?");
    // A default cycle has no points, so no curve from earlier values stays behind.
    ShowCycle({});
}

void TLiskoLowVoltsDisconnectForm::SetHelpContexts()
{
    SetPageHelp(3260, 3261, LVDCombo);
    const std::pair<QWidget*, int> contexts[] = {
        {BusVoltageValue, 3242},         {LVDStateValue, 3268},         {Chart.View, 3267},
        {DisconnectVoltageValue, 3265},  {ReconnectVoltageValue, 3266}, {HysteresisValue, 3269},
        {ReconnectButton, 3262},
    };
    for (const auto& [widget, context] : contexts)
        SetHelpContext(widget, context);
}

}  // namespace ovd
