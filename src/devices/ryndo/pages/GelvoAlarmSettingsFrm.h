#pragma once
// The Gelvo's "Alarm Settings" page: the four battery-voltage alarm thresholds of its alarm
// element, edited in place, and a "System Schematic" button back to the schematic.

#include "devices/ryndo/pages/RyndoSettingsFrm.h"

namespace ovd {

class TGelvoAlarmConfigurationForm : public TRyndoProcessFormOf<TGelvoForm> {
    Q_OBJECT
public:
    TGelvoAlarmConfigurationForm(QWidget* owner, TNode& node, QWidget* parentControl);

    QLineEdit* LowFloatThresholdValue;
    QLineEdit* LowLoadThresholdValue;
    QLineEdit* HighFloatThresholdValue;
    QLineEdit* HighLoadThresholdValue;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;
};

}  // namespace ovd
