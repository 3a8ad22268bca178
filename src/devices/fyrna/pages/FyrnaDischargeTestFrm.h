#pragma once
// The "Discharge Test" page: the test's settings, state and lock-out, Start and Stop, the running
// test charted live, and the configured and measured discharge tables side by side with the
// acceptance of a measured table and the clearing of the test-finished alarm.

#include "devices/fyrna/pages/FyrnaTestFrm.h"

class QTableWidget;

namespace ovd {

class TFyrnaDischargeTestForm : public TFyrnaTestForm {
    Q_OBJECT
public:
    TFyrnaDischargeTestForm(QWidget* owner, TNode& node, QWidget* parentControl);

    bool CanEdit() const override;
    TFyrnaCommandCheck CanStart() const;
    TFyrnaCommandCheck CanStop() const;
    TFyrnaCommandCheck CanAccept() const;
    TFyrnaCommandCheck CanClearAlarm() const;
    // Every measured capacity, at the configured capacity's precision, reads as configured.
    bool TablesEqual() const;
    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    void ApplyFormState(const TRpsFormState& state) override;

    TOurComboBox* EnabledComboBox;
    QLineEdit* LockoutDurationEdit;
    QLabel* StartVoltageStaticText;
    QLabel* EndVoltageStaticText;
    QLabel* MaxDurationStaticText;
    QWidget* DischargeTableSheet;
    // One row per point of the device's table.
    QTableWidget* TestTable;
    QLabel* DeviationStaticText;
    QLabel* LastResultStaticText;
    QPushButton* AcceptTestBtn;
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
    bool Supported() const;
    void FillTestTable();
    void SetTableHeaders();
    void AcceptTestbtnClick();
    void ClearAlarmBtnClick();
};

}  // namespace ovd
