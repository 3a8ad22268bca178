#pragma once
// The Lisko's "LVD" page: the low-volts disconnect's settings, the reconnect voltage they give,
// the bus voltage and what the disconnect is doing, the button that reconnects the battery, and a
// chart of one disconnect and reconnect cycle drawn from the settings.

#include "app/pages/CycleChart.h"
#include "devices/lisko/LiskoTypeDefs.h"
#include "devices/lisko/pages/LiskoProcessFrm.h"
#include "devices/lisko/pages/LiskoProcessRules.h"

#include <QList>
#include <QPointF>

class QLineSeries;

namespace ovd {

// One cycle against a time axis of 0 to 100: AC fails at 10, the bus falls from its nominal level
// to the threshold at 35 and the battery is off until 60, when it reconnects and the bus recovers.
// Empty unless every value is a finite number.
struct TLiskoLvdCycle {
    QList<QPointF> Bus;
    QList<QPointF> Disconnect;
    QList<QPointF> Reconnect;
    QList<QPointF> ACFail;
};
TLiskoLvdCycle LiskoLvdCycle(TSystemVoltage systemVoltage, double threshold, double reconnect);

// What the disconnect is doing: "?" unregistered, "Idle State" while the battery is connected,
// else "Waiting To Connect" while the bus is above the threshold and below the reconnect voltage,
// "Disconnected" otherwise (a bus voltage not known included). Untranslated.
const char* LiskoLvdStateText(bool registered, bool active, double busVoltage, double threshold, double reconnect);

class TLiskoLowVoltsDisconnectForm : public TLiskoProcessForm {
    Q_OBJECT
public:
    TLiskoLowVoltsDisconnectForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TLiskoReconnectFacts Facts() const;
    void ReconnectButtonClick();

    TOurComboBox* LVDCombo;
    QLineEdit* DisconnectVoltageValue;
    QLineEdit* HysteresisValue;
    QLabel* ReconnectVoltageValue;
    QLabel* BusVoltageValue;
    QLabel* LVDStateValue;
    QPushButton* ReconnectButton;
    TCycleChart Chart;
    QLineSeries* BusSeries;
    QLineSeries* DisconnectSeries;
    QLineSeries* ReconnectSeries;
    QLineSeries* ACFailSeries;

protected:
    std::uint8_t State() const override;
    void ShowValues() override;
    void ShowUnknownExtras() override;
    void SetHelpContexts() override;

private:
    double BusVoltage() const;
    void ShowState(const char* text);
    void ShowCycle(const TLiskoLvdCycle& cycle);
};

}  // namespace ovd
