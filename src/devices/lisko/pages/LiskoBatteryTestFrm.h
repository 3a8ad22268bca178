#pragma once
// The Lisko's "Battery Test" page: the test's settings, its state and elapsed time, the buttons that
// start and stop it and clear its results, and a live chart of the samples of the running or last
// test (bus voltage, battery current, battery temperature against the elapsed time), whose value
// texts show the channels' readings in the series' colours while there are samples.

#include "devices/lisko/pages/LiskoProcessFrm.h"
#include "devices/lisko/pages/LiskoProcessRules.h"

class QCategoryAxis;

namespace ovd {

class TTestChart;

class TLiskoBatteryTestForm : public TLiskoProcessForm {
    Q_OBJECT
public:
    // The value axes' ranges as the page is made; the current axis grows with the charted current.
    static constexpr double kVoltageAxisMaximum = 70;
    static constexpr double kCurrentAxisMaximum = 500;

    TLiskoBatteryTestForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TLiskoBatteryTestFacts Facts() const;
    void StartButtonClick();
    void StopButtonClick();
    void ClearButtonClick();
    void RpsMessage(TMessage& message) override;
    void FixDegreeSigns() override;

    TOurComboBox* BTCombo;
    QLineEdit* TerminationVoltageValue;
    QLineEdit* DurationValue;
    QLabel* ElapsedTimeValue;
    QLabel* BusVoltageValue;
    QLabel* BatteryCurrentValue;
    QLabel* BatteryTempValue;
    TTestChart* ResultsChart;
    QCategoryAxis* BottomAxis;
    QPushButton* StartButton;
    QPushButton* StopButton;
    QPushButton* ClearButton;

protected:
    // The axis titles take the user's temperature scale.
    void Initialise() override;
    std::uint8_t State() const override;
    void ShowValues() override;
    void SetHelpContexts() override;

private:
    // Plots the results not plotted yet; starts again when there are fewer than plotted.
    void UpdateChart();
    // The time axis to the step above the latest charted sample.
    void FitTimeAxis();
};

}  // namespace ovd
