#pragma once
// The disconnect cycle an LVD page draws: one cycle against a time axis of 0 to 100. AC fails at
// 10, the bus falls from the float voltage to the disconnect voltage and the load is disconnected
// at 35, AC returns and the battery reconnects at 60.

#include "app/pages/PageWidgets.h"

#include <QList>
#include <QPointF>

namespace ovd {

// The times of the cycle: AC fails, the load is disconnected, AC returns and the battery
// reconnects; the end of the time axis.
constexpr double kLvdAcFailTime = 10;
constexpr double kLvdDisconnectTime = 35;
constexpr double kLvdReconnectTime = 60;
constexpr double kLvdTimeAxisEnd = 100;

struct TLvdCycle {
    // False when a voltage of the cycle is not a finite number: the chart is left empty.
    bool Valid = false;
    // Above the highest voltage the system may run at: the maximum system voltage, or the
    // highest voltage of the cycle where the device reports no maximum.
    double AxisMaximum = 0;
    QList<QPointF> Fall;
    QList<QPointF> Reconnected;
    QList<QPointF> DisconnectLine;
    QList<QPointF> ReconnectLine;
    QList<QPointF> ACFail;
};
TLvdCycle LvdCycleOf(double floatVoltage, double disconnectVoltage, double reconnectVoltage, double maxSystemVoltage);

// The lines of an LVD page's chart, one for each of the cycle's, and its voltage axis.
struct TLvdChartLines {
    QValueAxis* VoltageAxis;
    QLineSeries* Fall;
    QLineSeries* Reconnected;
    QLineSeries* DisconnectLine;
    QLineSeries* ReconnectLine;
    QLineSeries* ACFail;
};
// Draws cycle on the lines; an invalid cycle leaves them empty. The voltage axis keeps its range
// where the cycle has no height (nothing but zero volts).
void DrawLvdCycle(const TLvdCycle& cycle, const TLvdChartLines& lines);

// The controls an LVD page names: the switch, the disconnect and reconnect settings, the bus
// voltage and the LVD's state, and the chart of the cycle.
struct TLvdControls {
    TOurComboBox* LVDCombo = nullptr;
    QLineEdit* DisconnectVoltageValue = nullptr;
    QLineEdit* ReconnectVoltageValue = nullptr;
    QLineEdit* RecognitionTimeValue = nullptr;
    QLabel* BusVoltageValue = nullptr;
    QLabel* LVDStateValue = nullptr;
    QChartView* LVDChart = nullptr;
    QLineSeries* LVDSeries1 = nullptr;
    QLineSeries* LVDSeries2 = nullptr;
    QLineSeries* DisconnectVoltageSeries = nullptr;
    QLineSeries* ReconnectVoltageSeries = nullptr;
    QLineSeries* ACFailSeries = nullptr;
    QValueAxis* LeftAxis = nullptr;
    QValueAxis* BottomAxis = nullptr;

    TLvdChartLines ChartLines() const
    {
        return {LeftAxis, LVDSeries1, LVDSeries2, DisconnectVoltageSeries, ReconnectVoltageSeries, ACFailSeries};
    }
};

}  // namespace ovd
