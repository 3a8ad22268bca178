/*
 * The three classes follow one pattern: a public Facts that the button checks read, public click
 * handlers that confirm and then command the device, and protected overrides that supply the
 * page's state, values and help. The widgets are public raw pointers set once in the constructors.
 */
#pragma once
// The Lisko's equalise pages: "Equalise" (its settings, manual start, a stop for whichever
// equalise runs, and lamps leading to the two pages below it), "Periodic Equalise" and "Fast
// Charge", each with its settings, the time remaining and the voltage offset applied now.

#include "app/pages/PageWidgets.h"
#include "devices/lisko/pages/LiskoProcessFrm.h"
#include "devices/lisko/pages/LiskoProcessRules.h"

#include <memory>

namespace ovd {

class TOurDateTimePicker;

class TLiskoEqualiseForm : public TLiskoProcessForm {
    Q_OBJECT
public:
    TLiskoEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl);
    ~TLiskoEqualiseForm() override;

    // Returns a copy, so a check works on one consistent set of values; call it again after a
    // dialog instead of keeping the result.
    TLiskoEqualiseFacts Facts() const;
    void StartButtonClick();
    void StopButtonClick();
    std::uint8_t LedState(int button) const;

    // The widget pointers do not own: Qt deletes the widgets through their parents, so they must
    // not be deleted here.
    TOurComboBox* ECombo;
    QLineEdit* DurationValue;
    QLineEdit* VoltageIncrementValue;
    QLabel* TimeRemainingValue;
    QLabel* OffSetVoltageValue;
    QPushButton* StartButton;
    QPushButton* StopButton;
    TOurSpeedButton* PEButton;
    TOurSpeedButton* FCButton;

protected:
    std::uint8_t State() const override;
    void ShowValues() override;
    void EnableOwnControls() override;
    void SetHelpContexts() override;

private:
    // Owned by the page and destroyed before the base class part of it.
    std::unique_ptr<TLedSpeedButtonState> FPELed;
    std::unique_ptr<TLedSpeedButtonState> FFCLed;
};

class TLiskoPeriodicEqualiseForm : public TLiskoProcessForm {
    Q_OBJECT
public:
    TLiskoPeriodicEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl);

    // The same struct serves the fast charge page, since both are scheduled processes with an
    // enabled, an active and an edited state.
    TLiskoScheduledFacts Facts() const;
    void StopButtonClick();

    TOurComboBox* PECombo;
    QLineEdit* IntervalValue;
    TOurDateTimePicker* TimeOfDayValue;
    // Lies over TimeOfDayValue while the device's values are unknown.
    QLabel* UnknownStaticText2;
    // Labels, not edits: these two are settings of the general equalise.
    QLabel* DurationValue;
    QLabel* VoltageIncrementValue;
    QLabel* NextCycleValue;
    QLabel* TimeRemainingValue;
    QLabel* OffSetVoltageValue;
    QPushButton* StopButton;

protected:
    std::uint8_t State() const override;
    void ShowValues() override;
    // Overridden only on this page of the three, because only this one has a picker to cover.
    void ShowUnknownExtras() override;
    void SetHelpContexts() override;
};

class TLiskoFastChargeForm : public TLiskoProcessForm {
    Q_OBJECT
public:
    TLiskoFastChargeForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TLiskoScheduledFacts Facts() const;
    void StopButtonClick();

    TOurComboBox* FCCombo;
    QLineEdit* VoltsThresholdValue;
    QLineEdit* StartCurrentValue;
    QLineEdit* FailTimeValue;
    QLineEdit* RechargeValue;
    // The bus voltage and battery current are read from the analogue channels, the next two from
    // the fast charge element.
    QLabel* BusVoltageValue;
    QLabel* BatteryCurrentValue;
    QLabel* MainsFailTimeValue;
    QLabel* TotalDischargeValue;
    QLabel* TimeRemainingValue;
    QLabel* OffsetVoltageValue;
    QPushButton* StopButton;

protected:
    std::uint8_t State() const override;
    void ShowValues() override;
    void SetHelpContexts() override;
};

}  // namespace ovd
