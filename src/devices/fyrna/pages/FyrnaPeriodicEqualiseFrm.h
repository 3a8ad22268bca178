#pragma once
// The "Periodic Equalise" page: the schedule of the controller's own equalise runs, the next start,
// the state, elapsed time and offset of a run, and a Stop command. Before the device is registered
// the date and time pickers are covered by a grey "?", since they would show a made-up date.

#include "devices/fyrna/pages/FyrnaProcessFrm.h"

namespace ovd {

class TFyrnaPeriodicEqualiseForm : public TFyrnaProcessForm {
    Q_OBJECT
public:
    TFyrnaPeriodicEqualiseForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TFyrnaCommandCheck CanStop() const;

    TOurComboBox* MECombo;
    QLineEdit* VoltageValue;
    QLineEdit* DurationValue;
    QLineEdit* IntervalValue;
    TOurDateTimePicker* FirstDatePicker;
    TOurDateTimePicker* TimeOfDayPicker;
    QLabel* UnknownStaticText1;
    QLabel* UnknownStaticText2;
    QLabel* FloatVoltageValue;
    QLabel* NextActiveTimeValue;
    QLabel* OffSetVoltageValue;
    QLabel* ElapsedTimeValue;
    QPushButton* StopButton;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    void ShowCovers(bool shown);
    void StopButtonClick();
};

}  // namespace ovd
