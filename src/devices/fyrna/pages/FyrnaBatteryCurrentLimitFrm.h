#pragma once
// The "Battery Current Limit" page: the limit's settings and the voltages and current by which the
// controller holds the battery current down. It commands nothing.

#include "devices/fyrna/pages/FyrnaProcessFrm.h"

namespace ovd {

class TFyrnaBatteryCurrentLimitForm : public TFyrnaProcessForm {
    Q_OBJECT
public:
    TFyrnaBatteryCurrentLimitForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TOurComboBox* BCLCombo;
    QLineEdit* ThresholdValue;
    QLabel* DeadbandValue;
    QLabel* CoarseStepValue;
    QLabel* FineStepValue;
    QLabel* SetpointVoltageValue;
    QLabel* TargetVoltageValue;
    QLabel* BatteryCurrentValue;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;
};

}  // namespace ovd
