#pragma once
// The Belko's "Battery Test" page below "Control Processes": the test's settings, when it runs next
// and how long its lockout still runs, the buttons that start, stop and reset it, and a chart of the
// samples the device takes while a test runs (bus voltage, battery current, battery temperature
// against the time of day).

#include "devices/belko/pages/BelkoBatteryTestRules.h"
#include "devices/belko/pages/BelkoProcessFrm.h"

class QDateTimeAxis;

namespace ovd {

class TTestChart;

class TBelkoBatteryTestForm : public TBelkoProcessForm {
    Q_OBJECT
public:
    // The value axes' ranges as the page is made; the current axis grows with the charted current.
    static constexpr double kVoltageAxisMaximum = 70;
    static constexpr double kCurrentAxisMaximum = 500;

    TBelkoBatteryTestForm(QWidget* owner, TNode& node, QWidget* parentControl);

    // The rule of that button on the device as it is now.
    TCommandCheck BatteryTestCheck(TBelkoBatteryTestCommand command) const;
    void RpsMessage(TMessage& message) override;
    void FixDegreeSigns() override;

    TOurComboBox* BTCombo;
    QLineEdit* TerminationVoltageValue;
    QLineEdit* DurationValue;
    QLineEdit* IntervalValue;
    QLineEdit* LockoutValue;
    QLabel* NextActiveTimeValue;
    QLabel* LockoutRemaining;
    QLabel* BusVoltageValue;
    QLabel* BatteryCurrentValue;
    QLabel* BatteryTempValue;
    QLabel* BatteryTempCaption;
    TTestChart* Chart;
    QDateTimeAxis* BottomAxis;
    QPushButton* StartButton;
    QPushButton* StopButton;
    QPushButton* ResetButton;

protected:
    // The axis titles take the user's temperature scale.
    void Initialise() override;
    std::uint8_t State() const override;
    void ShowValues() override;
    void ShowOwnCommands() override;
    void SetHelpContexts() override;

private:
    QPushButton* AddTestCommand(const char* caption, const char* name, TBelkoBatteryTestCommand command);
    void Issue(TBelkoBatteryTestCommand command);
    // Plots the samples not plotted yet; starts again when the device began a new test.
    void UpdateChart();

    bool FHadSamples = false;
};

}  // namespace ovd
