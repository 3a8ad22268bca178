#pragma once
// The "System Summary" page of a Fyrna device: six needle gauges (bus voltage, load or rectifier
// current, percent or total power, mean rectifier current, battery current, battery or rectifier
// temperature), the state of every control process with an LED on the button that leads to its
// page, and the urgent and non-urgent alarm lamps. Which quantity four of the gauges show is the
// user's choice, kept in the page's view state.

#include "app/pages/PageWidgets.h"
#include "app/pages/RpsFormState.h"
#include "app/pages/SizedPage.h"
#include "devices/fyrna/pages/FyrnaFrm.h"

#include <memory>
#include <vector>

namespace ovd {

// The gauge choices, in the order they are stored.
class TFyrnaSummaryGaugeFormState : public TRpsFormStateOf<TFyrnaSummaryGaugeFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TFyrnaSummaryGaugeFormState");
    static std::unique_ptr<TRpsFormState> CreateFromStream(TReader& reader);
    QString ClassName() const override { return kClassName; }

    bool PercentPower = true;
    bool LoadCurrent = true;
    bool BatteryTemperature = true;
    bool DC = true;

protected:
    void WriteFields(TWriter& writer) const override;
};

// One control process as the summary pages show it: its page node's caption and its state code.
struct TFyrnaProcessButtonDef {
    const char* Caption;
    const char* ButtonName;
    const char* StatusName;
    int (TFyrna::*State)() const;
};

class TFyrnaSummaryGaugeForm : public TSizedPageOf<TFyrnaForm> {
    Q_OBJECT
public:
    TFyrnaSummaryGaugeForm(QWidget* owner, TNode& node, QWidget* parentControl);
    ~TFyrnaSummaryGaugeForm() override;

    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    void ApplyFormState(const TRpsFormState& state) override;
    void FixDegreeSigns() override;
    void UpdateAlarmIndicators() override;

    double CurrentScale() const { return FCurrentScale; }
    const TLedSpeedButtonState& ProcessLed(int index) const { return *FLeds[static_cast<size_t>(index)]; }
    QColor UrgentColor() const { return FUrgentColor; }
    QColor NonUrgentColor() const { return FNonUrgentColor; }

    QWidget* GaugePanel;
    TMeter* VoltageGauge;
    TMeter* CurrentGauge;
    TMeter* PowerGauge;
    TMeter* MeanRectifierCurrentGauge;
    TMeter* BatteryCurrentGauge;
    TMeter* TemperatureGauge;
    QLabel* Voltage;
    QLabel* Current;
    QLabel* Power;
    QLabel* MeanRectifierCurrent;
    QLabel* BatteryCurrent;
    QLabel* Temperature;
    QLabel* CurrentLabel;
    QLabel* PowerLabel;
    QLabel* TemperatureLabel;
    QRadioButton* LoadCurrentRadBtn;
    QRadioButton* RectifierCurrentRadBtn;
    QRadioButton* PercentPowerRadBtn;
    QRadioButton* TotalPowerRadBtn;
    QRadioButton* ACrbn;
    QRadioButton* DCrbn;
    QRadioButton* RectifierTempRadBtn;
    QRadioButton* BatteryTempRadBtn;
    // In the order of the process table: temperature compensation .. discharge test.
    std::vector<TOurSpeedButton*> ProcessButtons;
    std::vector<QLabel*> ProcessStatus;
    QPushButton* GoToControlSummary;
    QPushButton* GoToAlarms;
    QPushButton* GoToSystemSummary;
    QLabel* UrgentLamp;
    QLabel* NonUrgentLamp;
    QTimer* AlarmFlashTimer;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    void UpdateTemperature();
    void UpdatePower();
    void UpdateCurrents();
    void UpdateProcessLeds();
    static void SetGaugeValue(TMeter* gauge, double x);
    void ShowLamps();
    void AlarmFlashTimerTimer();
    void CurrentChoiceClick();
    void PowerChoiceClick();
    void TemperatureChoiceClick();

    bool FRectifierTemperature = false;
    bool FRectifierCurrent = false;
    bool FMeanCurrentAC = false;
    bool FTotalPower = false;
    double FCurrentScale = 200;
    std::vector<std::unique_ptr<TLedSpeedButtonState>> FLeds;
    bool FFlashDark = false;
    QColor FUrgentColor;
    QColor FNonUrgentColor;
};

// The control processes with a button on the summary pages, in the summary's order.
const std::vector<TFyrnaProcessButtonDef>& FyrnaProcessButtons();

}  // namespace ovd
