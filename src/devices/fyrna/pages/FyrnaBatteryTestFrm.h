#pragma once
// The "Battery Test" page: the test's settings, its state and lock-out, Start and Stop with the
// reason each is refused, the running test charted live, and the last test's result with the
// clearing of its failed alarm.

#include "devices/fyrna/pages/FyrnaTestFrm.h"

namespace ovd {

class TFyrnaBatteryTestForm : public TFyrnaTestForm {
    Q_OBJECT
public:
    TFyrnaBatteryTestForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TFyrnaCommandCheck CanStart() const;
    TFyrnaCommandCheck CanStop() const;
    bool CanClearAlarm() const;
    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    void ApplyFormState(const TRpsFormState& state) override;

    TOurComboBox* EnabledComboBox;
    QLineEdit* TerminationVoltageEdit;
    QLineEdit* DurationEdit;
    QLineEdit* IntervalEdit;
    QLineEdit* LockoutDurationEdit;
    TOurDateTimePicker* FirstDatePicker;
    TOurDateTimePicker* TimeOfDayPicker;
    QLabel* UnknownStaticText1;
    QLabel* UnknownStaticText2;
    QLabel* FloatVoltageStaticText;
    QWidget* LastTestSheet;
    QLabel* LastResultStaticText;
    QLabel* EndVoltageStaticText;
    QLabel* TestDurationStaticText;
    QLabel* TestCompletiontimeStaticText;
    QPushButton* ClearAlarmBtn;

protected:
    TFyrnaBatteryTest* Test() const override;
    double DurationDays() const override;
    unsigned SampleMessage() const override;
    void StartButtonClick() override;
    void StopButtonClick() override;
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    void ShowLastTest();
    void ClearAlarmBtnClick();
};

}  // namespace ovd
