#pragma once
// The Belko: a master controller with up to three slaves, each with six rectifier positions. The
// device reports which slaves are present; the RPS list keeps a copy (the fitted flags) so that
// the slave pages exist before the first poll.

#include "db/DataLogWriterQI.h"
#include "devices/belko/BelkoControlStates.h"
#include "devices/belko/BelkoParts.h"

#include <memory>
#include <optional>

namespace ovd {

class TBelkoACMetering;
class TBelkoActiveVoltageControl;
class TBelkoAlarmElement;
class TBelkoBatteryCurrentLimit;
class TBelkoBatteryTest;
class TBelkoFastCharge;
class TBelkoManualEqualise;
class TBelkoPeriodicEqualise;
class TBelkoTemperatureCompensation;
class TBelkoBatteries;
class TBelkoChannelCollection;
class TBelkoKeypadAccess;
class TBelkoLoad;
class TBelkoMonitors;
class TBelkoSystem;
class TBelkoVoltages;

class TBelko : public TBelkoParts, public IBelkoControlStates, public TMiniNextServices<TBelko> {
public:
    // The first RPS list version that stores the fitted flags.
    static constexpr int kFirstListWithFittedFlags = 22;

    TBelko();
    ~TBelko() override;

    void ReadFromStream(TReader& reader, int listVersion) override;
    void WriteToStream(TWriter& writer) const override;
    void Initialise() override;
    bool GetDataLogKindFlag() const override { return true; }

    // Writing it clears the device's alarm-report flag.
    std::unique_ptr<TMibObject> CreateAlarmReportFlagObject() override;
    void LogRealTimeValues() override;

    void PontalChanged(IPontal* oldPontal) override;
    void DestroyElements() override;
    bool SupportsChannels() const override { return ChannelsSupported(); }
    int GetChannelCount() const override;
    IChannel* GetChannel(int index) const override;

    bool ChannelsSupported() const override;
    TMibObject* SecondsOn() const override;
    const TBelkoVoltages* VoltagesPart() const override { return Voltages.get(); }
    const TBelkoBatteries* BatteriesPart() const override { return Batteries.get(); }
    bool BatteryTestActive() const override;
    const TBelkoChannelCollection* Channels() const override { return ChannelCollection.get(); }
    // The data-log row of the current values; NaN where the device gives none.
    TDataLogValues GetDataLogValues() const;

    // The control-state codes the pages show: 1 disabled, 2 enabled, 3 pending, 4 suspended,
    // 5 starting, 6 stopping, 8 active, 10 failed. A stop on its way wins over a start.
    std::uint8_t GetManualEqualiseState() const override;
    std::uint8_t GetPeriodicEqualiseState() const override;
    std::uint8_t GetBatteryTestState() const override;
    std::uint8_t GetFastChargeState() const override;
    std::uint8_t GetTempCompState() const override;
    std::uint8_t GetBatteryCurrentLimitState() const override;
    std::uint8_t GetActiveVoltageControlState() const override;
    // Monitor 1 the master, 2 to 4 slaves 1 to 3; 1 (disabled) while the monitors are not made.
    std::uint8_t GetLvdState(int monitor) const override;
    std::uint8_t GetLvd2State() const override;

    bool Slave1Fitted = false;
    bool Slave2Fitted = false;
    bool Slave3Fitted = false;
    std::unique_ptr<TBelkoSystem> System;
    std::unique_ptr<TBelkoVoltages> Voltages;
    std::unique_ptr<TBelkoLoad> Load;
    std::unique_ptr<TBelkoBatteries> Batteries;
    std::unique_ptr<TBelkoMonitors> Monitors;
    std::unique_ptr<TBelkoActiveVoltageControl> ActiveVoltageControl;
    std::unique_ptr<TBelkoTemperatureCompensation> TemperatureCompensation;
    std::unique_ptr<TBelkoManualEqualise> ManualEqualise;
    std::unique_ptr<TBelkoPeriodicEqualise> PeriodicEqualise;
    std::unique_ptr<TBelkoBatteryTest> BatteryTest;
    std::unique_ptr<TBelkoFastCharge> FastCharge;
    std::unique_ptr<TBelkoBatteryCurrentLimit> BatteryCurrentLimit;
    std::unique_ptr<TBelkoACMetering> ACMetering;
    std::unique_ptr<TBelkoKeypadAccess> KeypadAccess;
    std::unique_ptr<TBelkoChannelCollection> ChannelCollection;
    std::unique_ptr<TBelkoAlarmElement> AlarmElement;

private:
    std::unique_ptr<TMibObject> MakeObject(const char* name) const;
};

}  // namespace ovd
