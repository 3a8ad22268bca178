#pragma once
// The rows every model's fast-charge page shows, in one order and under one set of control names:
// the process's switch and charging voltage, the conditions that start and stop a charge, the bus
// and battery values the controller decides by, and a charge's offset voltage and elapsed time.
// A page builds them on its control-process panel, then adds its status row and Stop button where
// its design has them and shows its device's values itself.

#include "app/pages/EditCells.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ovd {

class TControlProcessPanel;
class TOurComboBox;

class TFastChargeRows {
public:
    // How to find each setting's object on the device the page shows now.
    struct TSettings {
        TEditCells::TObjectOf Enable;
        TEditCells::TObjectOf Voltage;
        TEditCells::TObjectOf VoltsThreshold;
        TEditCells::TObjectOf AmpHrThreshold;
        TEditCells::TObjectOf MaxDuration;
        TEditCells::TObjectOf RechargePercentage;
    };
    // What models word or order differently.
    struct TCaptions {
        const char* Capacity;
        const char* Discharge;
        const char* Elapsed;
        bool ElapsedBeforeOffset;
    };

    TOurComboBox* FCCombo = nullptr;
    QLineEdit* VoltageValue = nullptr;
    QLineEdit* VoltsThresholdValue = nullptr;
    QLineEdit* DischargeThresholdValue = nullptr;
    QLineEdit* MaxDurationValue = nullptr;
    QLineEdit* RechargeValue = nullptr;
    QLabel* BusVoltageValue = nullptr;
    QLabel* BatteryCapacityValue = nullptr;
    QLabel* BatteryDischargeConditionValue = nullptr;
    QLabel* OffsetVoltageValue = nullptr;
    QLabel* ElapsedTimeValue = nullptr;
    // Added by the page, below its status row where its design has it there.
    QPushButton* StopButton = nullptr;

protected:
    void AddFastChargeRows(TControlProcessPanel& panel, TSettings settings, const TCaptions& captions);
};

}  // namespace ovd
