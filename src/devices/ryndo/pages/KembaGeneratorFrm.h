#pragma once
// The Kemba's "Generator" page: the generator's state, the battery's capacity and discharge, the
// fuel figures and the manual run, with the commands that clear the fuel consumption history and
// start or cancel a manual run. Fuel and run figures need an interface with the generator.

#include "devices/ryndo/pages/KembaCommandChecks.h"
#include "devices/ryndo/pages/RyndoSettingsFrm.h"

class QPushButton;

namespace ovd {

class TKembaGeneratorForm : public TRyndoProcessFormOf<TKembaForm> {
    Q_OBJECT
public:
    TKembaGeneratorForm(QWidget* owner, TNode& node, QWidget* parentControl);

    // The button's rule on the device as it stands.
    TCommandCheck Check(TKembaCommand command) const;

    QLabel* EngineRunStatusValue;
    QLabel* BatteryCapacityValue;
    QLabel* AhDischargedValue;
    QLabel* FuelLevelValue;
    QLabel* BackupTimeValue;
    QLabel* TankEmptyEstimateValue;
    QLabel* FuelTankVolumeValue;
    QLabel* LastRefuelDateValue;
    QLabel* LastRefuelVolumeValue;
    QLabel* RunTimeValue;
    QLabel* RunTimeRemainingValue;
    QPushButton* ClearFuelConsumptionButton;
    QPushButton* StartManualRunButton;
    QPushButton* CancelManualRunButton;

protected:
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    // Confirmed, checked again, then the command's toggle runs.
    void Run(TKembaCommand command);
};

// The generator state's display state: 7 at 85, 8 at 86, otherwise 1.
std::uint8_t KembaGeneratorDisplayState(int state);
// A duration object's text: "N/A" for its not-available code, else its seconds as a duration; "?"
// without a value.
QString KembaDurationText(const TMibObject* obj);
// The refuel date: "N/A" for its not-available code, else the short date and hours and minutes;
// "?" without a value.
QString KembaRefuelDateText(const TMibObject* obj);

}  // namespace ovd
