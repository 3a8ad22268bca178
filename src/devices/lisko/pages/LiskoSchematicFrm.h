#pragma once
// The page of a Lisko device's node: the rack feeding the DC bus, with the four values the alarm
// poll keeps current (float voltage, load and battery currents, battery temperature), the urgent
// and non-urgent lamps, and the ways to the control processes and the alarms. The browser's
// status line shows how old the four values are.

#include "app/pages/AlarmLamps.h"
#include "app/pages/PageWidgets.h"
#include "app/pages/SizedPage.h"
#include "devices/lisko/pages/LiskoFrm.h"

#include <memory>

class QGroupBox;

namespace ovd {

class TLiskoSchematicForm : public TSizedPageOf<TLiskoForm> {
    Q_OBJECT
public:
    static constexpr int kLampSize = 16;

    TLiskoSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl);

    void FixDegreeSigns() override;
    void PropertiesChanged() override {}
    void UpdateAlarmIndicators() override;
    bool HasDataAge() const override { return true; }
    double GetDataAge() const override;

    void GoToControlSummaryClick();
    void GoToAlarmsClick();
    // The flash timer's and the data-age timer's ticks.
    void Timer1Timer();
    void UpdateDataAgeTimerTimer();
    const TAlarmLampPair& Lamps() const { return *FLamps; }

    QWidget* SchematicPanel = nullptr;
    QLabel* RackImage = nullptr;
    QGroupBox* DCPanel = nullptr;
    QGroupBox* BatteryPanel = nullptr;
    QLabel* FloatVoltageValue = nullptr;
    QLabel* LoadCurrentValue = nullptr;
    QLabel* BatteryCurrentValue = nullptr;
    QLabel* BatteryTemperatureValue = nullptr;
    QLabel* TemperatureLabel = nullptr;
    QGroupBox* AlarmPanel = nullptr;
    QLabel* UrgentAlarmLED = nullptr;
    QLabel* NonUrgentAlarmLED = nullptr;
    QPushButton* GoToAlarms = nullptr;
    QPushButton* GoToControlSummary = nullptr;
    // The flash timer is Lamps().FlashTimer.
    TDataAgeTimer UpdateDataAgeTimer{*this};

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    std::unique_ptr<TAlarmLampPair> FLamps;
};

}  // namespace ovd
