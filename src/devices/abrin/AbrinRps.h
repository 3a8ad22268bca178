#pragma once
// The Abrin: a single DC power-system controller with up to five rectifiers, seven relays, seven
// digital inputs, a battery string and seven control processes of its own.

#include "db/DataLogWriterQI.h"
#include "devices/mini/MiniRps.h"

#include <memory>
#include <optional>

namespace ovd {

class TAbrinACMetering;
class TAbrinActiveVoltageControl;
class TAbrinAlarmElement;
class TAbrinBatteries;
class TAbrinBatteryCurrentLimit;
class TAbrinDigitalInputs;
class TAbrinFastCharge;
class TAbrinKeypadAccess;
class TAbrinLoad;
class TAbrinLowVoltsDisconnect;
class TAbrinManualEqualise;
class TAbrinRectifiers;
class TAbrinRelays;
class TAbrinSystem;
class TAbrinTemperatureCompensation;
class TAbrinVoltages;

// The codes of the process pages' state table.
enum TAbrinProcessState : int {
    apsDisabled = 1,
    apsEnabled = 2,
    apsPending = 3,
    apsSuspended = 4,
    apsStarting = 5,
    apsStopping = 6,
    apsActive = 8,
    apsFailed = 10,
};

class TAbrin : public TMiniRps, public TMiniNextServices<TAbrin> {
public:
    TAbrin();
    ~TAbrin() override;

    void Initialise() override;
    bool GetDataLogKindFlag() const override { return true; }

    // The Abrin has no alarm-report flag and no comms-enable item.
    std::unique_ptr<TMibObject> CreateAlarmReportFlagObject() override { return nullptr; }
    void LogRealTimeValues() override;

    // The data-log row of the current values; NaN where the device gives none.
    TDataLogValues GetDataLogValues() const;

    // The state codes of the control processes, for the pages.
    int GetManualEqualiseState() const;
    int GetFastChargeState() const;
    int GetTempCompState() const;
    int GetBatteryCurrentLimitState() const;
    int GetActiveVoltageControlState() const;
    int GetLowVoltsDisconnectState() const;

    std::unique_ptr<TAbrinSystem> System;
    std::unique_ptr<TAbrinVoltages> Voltages;
    std::unique_ptr<TAbrinLoad> Load;
    std::unique_ptr<TAbrinActiveVoltageControl> ActiveVoltageControl;
    std::unique_ptr<TAbrinTemperatureCompensation> TemperatureCompensation;
    std::unique_ptr<TAbrinManualEqualise> ManualEqualise;
    std::unique_ptr<TAbrinFastCharge> FastCharge;
    std::unique_ptr<TAbrinLowVoltsDisconnect> LowVoltsDisconnect;
    std::unique_ptr<TAbrinBatteryCurrentLimit> BatteryCurrentLimit;
    std::unique_ptr<TAbrinBatteries> Batteries;
    std::unique_ptr<TAbrinRectifiers> Rectifiers;
    std::unique_ptr<TAbrinRelays> Relays;
    std::unique_ptr<TAbrinKeypadAccess> KeypadAccess;
    std::unique_ptr<TAbrinACMetering> ACMetering;
    std::unique_ptr<TAbrinDigitalInputs> DigitalInputs;
    std::unique_ptr<TAbrinAlarmElement> AlarmElement;

private:
    // The pending-change element, then the model's elements in the order of their members.
    void DestroyElements();
};

}  // namespace ovd
