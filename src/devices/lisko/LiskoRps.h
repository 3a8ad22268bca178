#pragma once
// The Lisko: a DC power-system controller reached in the Lisko protocol. One interface file per
// interface version, read from the device's built-in version item; no configuration CRC (every
// data poll reads both configuration lists, the elements keeping the second small), no comms-enable
// flag and no polled-value cache; its identity is the serial number, model and site id.

#include "db/DataLogWriterQI.h"
#include "devices/framework/PollingComms.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsElementsOf.h"
#include "devices/lisko/LiskoElement.h"
#include "devices/lisko/LiskoTypeDefs.h"

#include <functional>
#include <memory>
#include <optional>

namespace ovd {

class TLiskoAlarmPolledAnalogues;
class TLiskoAlarmResetElement;
class TLiskoAnalogueChannels;
class TLiskoAlarms;
class TLiskoBatteryTest;
class TLiskoCallBack;
class TLiskoClock;
class TLiskoDataAgeElement;
class TLiskoEqualise;
class TLiskoFastCharge;
class TLiskoLowVoltsDisconnect;
class TLiskoManualEqualise;
class TLiskoPeriodicEqualise;
class TLiskoTemperatureCompensation;
class TLiskoPendingChangeElement;
class TLiskoSystem;
class TMibSpec;

class TLisko : public TRps, public ILiskoDevice {
public:
    TLisko();
    ~TLisko() override;

    // Services for the devices made from now on (the RPS list's class table makes them); tests
    // set their own timers, null goes back to the program's.
    static void SetNextServices(std::optional<TPollingServices> services);

    TRpsAlarmList* GetRpsAlarmList() override;
    TRpsPendingChangeList* GetPendingChangeList() override;
    // The polling manager, then the elements in the order every poll event reaches them.
    void Initialise() override;
    double GetAlarmDataAge() override;
    double GetRealTimeDataAge() override;
    // Then one data-log record.
    void RpsRegistered() override;
    // Loads the interface of the identity's version; raises EDontLikeThoseMibObjects when none is
    // installed or it cannot be read.
    void ApplyIdentity(const TRpsIdentity& identity) override;
    bool GetDataLogKindFlag() const override { return false; }
    void CommsFailed(const QString& reason) override;
    void CommsRestored() override;
    void ConnectUsing(const TCommsSettings& settings) override;
    void SendPendingChanges() override;
    bool IsSendingPendingChanges() const override;
    // A user's (or a write's) data poll reads everything again.
    void PollDataNow() override;

    TRps& AsRps() override { return *this; }
    TMibSpec* GetInterfaceSpec() const override { return InterfaceSpec; }
    bool IsFullPoll() const override { return FullPoll; }
    TMibObject* GetBatteryTestObject() override;
    TMibObject* GetBatteryTestFlagsObject() override;
    TMibObject* GetBatteryTestStateObject() override;
    bool IsCallbackTableItem(const TMibObject& obj) const override;
    std::unique_ptr<TOvdCommand> CreateSetAlarmTableCommand() override;

    // One local data-log record of the current values.
    void LogRealTimeValues() override;
    TDataLogValues GetDataLogValues() const;
    // As the low-volts disconnect learnt it from its threshold; 24 V until then.
    TSystemVoltage GetSystemVoltage() const override;
    // Display states of the shared state table: not enabled 1, starting 5, stopping 6, active 8,
    // failed 10, else 7.
    std::uint8_t GetBatteryTestState() const;
    // Variant 1 (no callback) 12, defaults being set 17, enabled 2, else 1.
    std::uint8_t GetCallbackState() const;
    // 0 to 3 by the model text ("Lisko 27" 0, "Lisko 29" 1, "Lisko 25" 2, "Lisko 31" 3); 1 for
    // any other and while the model is not read.
    int GetControllerVariant() const override;

    // The control processes' states as the pages show them, codes of the shared state table (1
    // Disabled, 4 Suspended, 5 Starting, 6 Stopping, 7 Inactive, 8 Active, 9 Locked, 14
    // Triggered, 15 Not Triggered, 16 Float Charge).
    std::uint8_t GetTempCompState() const;
    std::uint8_t GetLvdState() const;
    std::uint8_t GetEqualiseState() const;
    std::uint8_t GetPeriodicEqualiseState() const;
    std::uint8_t GetFastChargeState() const;
    // Millivolts, for the battery temperature; 0 unless compensation is active. The battery
    // temperature is read in the device's unit.
    float GetTempCompAdjustment() const;
    // Volts: the voltage increment while an equalise is active, else 0.
    float GetEqualiseAdjustment() const;

    // The polling manager's identity steps. AcceptIdentity raises for an empty, unexpected or
    // duplicate serial number and rebinds every element when the serial number counts as
    // changed; CheckIdentity raises when any of the three differs from the accepted ones.
    void AcceptIdentity(const QString& model, const QString& siteId, const QString& serialNumber);
    void CheckIdentity(const QString& model, const QString& siteId, const QString& serialNumber) const;
    void ReloadMibObjects();

    // The poll events, each passed to every element in list order.
    void AlarmStateAvailable();
    void Config1Available();
    void ConfigAvailable();
    void RealTime1Available();
    void RealTime2Available();
    void Config1Changed();
    void ConditionalConfigChanged();
    // Then LogRealTimeValues.
    void RealTime1Changed();
    void RealTime2Changed();
    void PollComplete();

    TPollingServices Services;
    // Loaded by the catalogue, which keeps it.
    TMibSpec* InterfaceSpec = nullptr;
    QString ModelText;
    QString SiteIdText;
    bool FullPoll = false;
    std::unique_ptr<TLiskoSystem> System;
    std::unique_ptr<TLiskoClock> Clock;
    std::unique_ptr<TLiskoTemperatureCompensation> TemperatureCompensation;
    std::unique_ptr<TLiskoEqualise> Equalise;
    std::unique_ptr<TLiskoPeriodicEqualise> PeriodicEqualise;
    std::unique_ptr<TLiskoManualEqualise> ManualEqualise;
    std::unique_ptr<TLiskoFastCharge> FastCharge;
    std::unique_ptr<TLiskoCallBack> CallBack;
    std::unique_ptr<TLiskoAnalogueChannels> AnalogueChannels;
    std::unique_ptr<TLiskoAlarmPolledAnalogues> AlarmPolledAnalogues;
    std::unique_ptr<TLiskoAlarmResetElement> AlarmReset;
    std::unique_ptr<TLiskoAlarms> Alarms;
    std::unique_ptr<TLiskoLowVoltsDisconnect> LowVoltsDisconnect;
    std::unique_ptr<TLiskoBatteryTest> BatteryTest;
    std::unique_ptr<TLiskoPendingChangeElement> PendingChanges;
    std::unique_ptr<TLiskoDataAgeElement> DataAge;

private:
    void ForEachElement(const std::function<void(TLiskoElement&)>& call);
    template <class T>
    T& Add(std::unique_ptr<T>& field, std::unique_ptr<T> element);

    TRpsElementsOf<TLiskoElement> FLiskoElements;
};

}  // namespace ovd
