#pragma once
// The device class of the Hesta controller, and of the Eskel, which speaks the Hesta's interfaces:
// accepted interface versions, the objects the polling engine reads and writes, how it logs in,
// its stored password and logs in the RPS list file, and its features by interface version.

#include "devices/ryndo/common/RyndoPontal.h"

namespace ovd {

class TMiniChannelCollection;
class THestaACMetering;
class THestaClockElement;
class THestaAlarmElement;
class THestaBatteries;
class THestaDatalog;
class THestaEventlog;
class THestaLoad;
class THestaRectifiers;
class THestaSystem;
class THestaVoltages;
class THestaLVD1;
class THestaLVD2;
class THestaTC;
class THestaBCL;
class THestaAVC;
class THestaEqualise;
class THestaFastCharge;
class THestaBatteryTest;

class THesta : public TRyndoPontal {
public:
    THesta();
    ~THesta() override;

    void ReadFromStream(TReader& reader, int listVersion) override;
    void Initialise() override;
    bool HasWebInterface() const override { return true; }
    bool GetDataLogKindFlag() const override { return false; }
    bool GetLoginDetails(TMibObject*& loginObject, TMibObject*& levelObject, QString& password) override;
    void WriteToStream(TWriter& writer) const override;
    // The rectifier-comms-lost reset, then the battery-test fail reset, each unless it runs.
    void ClearLatchedAlarms() override;

    void GetRejectedInterfaceVersions(TInterfaceVersions& versions) const override;
    void GetSupportedInterfaceVersions(TInterfaceVersions& versions) const override;
    std::unique_ptr<TMibObject> GetConfigCrcObject() override;
    std::unique_ptr<TMibObject> GetSerialNumberObject() override;
    std::unique_ptr<TMibObject> CreateAlarmReportFlagObject() override;
    bool SupportsChannels() const override;
    // The model's channel collection, made once by Initialise.
    virtual std::unique_ptr<TMiniChannelCollection> CreateChannelCollection();

    bool SupportsLogs() const;
    bool HasCriticalSummaryAlarm() const;
    bool ReportsFastChargeTimeRemaining() const;
    bool UsesSeverities() const;
    THestaSystem* System = nullptr;
    THestaAlarmElement* AlarmElement = nullptr;
    THestaDatalog* Datalog = nullptr;
    THestaEventlog* Eventlog = nullptr;
    THestaVoltages* Voltages = nullptr;
    THestaBatteries* Batteries = nullptr;
    THestaLoad* Load = nullptr;
    THestaRectifiers* Rectifiers = nullptr;
    THestaACMetering* ACMetering = nullptr;
    THestaClockElement* ClockElement = nullptr;
    THestaLVD1* LVD1 = nullptr;
    THestaLVD2* LVD2 = nullptr;
    THestaTC* TC = nullptr;
    THestaBCL* BCL = nullptr;
    THestaAVC* AVC = nullptr;
    THestaEqualise* Equalise = nullptr;
    THestaFastCharge* FastCharge = nullptr;
    THestaBatteryTest* BatteryTest = nullptr;

protected:
    void ForgetElements() override;
};

// An Eskel: a Hesta with the other kind of data log.
class TEskel : public THesta {
public:
    bool GetDataLogKindFlag() const override { return true; }
};

}  // namespace ovd
