#pragma once
// The device class of the Gelvo controller, and the base of the Dumar and Eskel_00c: which
// interface versions it accepts, the objects the polling engine reads and writes, how it logs in,
// its stored password and logs in the RPS list file, and its features by interface version.

#include "devices/ryndo/common/RyndoPontal.h"

namespace ovd {

class TMiniChannelCollection;
class TGelvoACMetering;
class TGelvoAlarmElement;
class TGelvoBatteries;
class TGelvoDatalog;
class TGelvoEventlog;
class TGelvoLoad;
class TGelvoRectifiers;
class TGelvoSystem;
class TGelvoVoltages;
class TGelvoLVD1;
class TGelvoLVD2;
class TGelvoTC;
class TGelvoBCL;
class TGelvoEqualise;
class TGelvoFastCharge;
class TGelvoBatteryTest;
class TGelvoAVC;

class TGelvo : public TRyndoPontal {
public:
    TGelvo();
    ~TGelvo() override;

    void ReadFromStream(TReader& reader, int listVersion) override;
    void Initialise() override;
    bool GetDataLogKindFlag() const override { return false; }
    bool GetLoginDetails(TMibObject*& loginObject, TMibObject*& levelObject, QString& password) override;
    bool SupportsPasswordSecurity() const override;
    // The base settings, then a changed password.
    void SetProperties(const TRpsProperties& props) override;
    void WriteToStream(TWriter& writer) const override;
    void ClearExpectedSerialNumber() override;
    // The battery-test collector looks for a running test.
    void EnablingComplete() override;
    // The rectifier-comms-lost reset, then the battery-test fail reset, each unless it runs.
    void ClearLatchedAlarms() override;

    void GetRejectedInterfaceVersions(TInterfaceVersions& versions) const override;
    void GetSupportedInterfaceVersions(TInterfaceVersions& versions) const override;
    std::unique_ptr<TMibObject> GetConfigCrcObject() override;
    std::unique_ptr<TMibObject> GetSerialNumberObject() override;
    std::unique_ptr<TMibObject> CreateAlarmReportFlagObject() override;
    std::unique_ptr<TMibObject> GetCommsEnableObject() override;
    bool IsGelvoClass() const override { return true; }
    bool SupportsChannels() const override;
    // The model's channel collection, made once by Initialise.
    virtual std::unique_ptr<TMiniChannelCollection> CreateChannelCollection();

    bool ReportsElapsedProcessTimes() const;
    bool SupportsEventLog() const;
    // A Dumar or Eskel_00c from interface version 15.
    bool HasAuxTemperature() const;
    bool HasExtendedControlSettings() const;
    bool HasACMetering() const;
    TGelvoSystem* System = nullptr;
    TGelvoAlarmElement* AlarmElement = nullptr;
    TGelvoEventlog* Eventlog = nullptr;
    TGelvoDatalog* Datalog = nullptr;
    TGelvoVoltages* Voltages = nullptr;
    TGelvoBatteries* Batteries = nullptr;
    TGelvoLoad* Load = nullptr;
    TGelvoRectifiers* Rectifiers = nullptr;
    TGelvoACMetering* ACMetering = nullptr;
    TGelvoLVD1* LVD1 = nullptr;
    TGelvoLVD2* LVD2 = nullptr;
    TGelvoTC* TC = nullptr;
    TGelvoBCL* BCL = nullptr;
    TGelvoEqualise* Equalise = nullptr;
    TGelvoFastCharge* FastCharge = nullptr;
    TGelvoBatteryTest* BatteryTest = nullptr;
    TGelvoAVC* AVC = nullptr;

protected:
    void ForgetElements() override;
};

}  // namespace ovd
