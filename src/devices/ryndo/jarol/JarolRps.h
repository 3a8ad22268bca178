#pragma once
// The device class of the Jarol controller: accepted interface versions, the objects the polling
// engine reads, how it logs in, and its stored password and logs in the RPS list file.

#include "devices/ryndo/common/RyndoPontal.h"

namespace ovd {

class TMiniChannelCollection;
class TJarolACMetering;
class TJarolAlarmElement;
class TJarolBatteries;
class TJarolDatalog;
class TJarolEventlog;
class TJarolLoad;
class TJarolRectifiers;
class TJarolSystem;
class TJarolVoltages;
class TJarolLVD1;
class TJarolLVD2;
class TJarolAuxTempDisconnect;
class TJarolTC;
class TJarolBCL;
class TJarolEqualise;
class TJarolFastCharge;
class TJarolBatteryTest;
class TJarolAVC;

class TJarol : public TRyndoPontal {
public:
    TJarol();
    ~TJarol() override;

    void ReadFromStream(TReader& reader, int listVersion) override;
    void Initialise() override;
    bool GetDataLogKindFlag() const override { return true; }
    bool GetLoginDetails(TMibObject*& loginObject, TMibObject*& levelObject, QString& password) override;
    // The base settings, then a changed password.
    void SetProperties(const TRpsProperties& props) override { SetBaseThenChangedPassword(props); }
    void WriteToStream(TWriter& writer) const override;
    // The battery-test collector looks for a running test.
    void EnablingComplete() override;
    // The rectifier-comms-lost reset, then the battery-test fail reset, each unless it runs.
    void ClearLatchedAlarms() override;

    void GetRejectedInterfaceVersions(TInterfaceVersions& versions) const override;
    void GetSupportedInterfaceVersions(TInterfaceVersions& versions) const override;
    std::unique_ptr<TMibObject> GetConfigCrcObject() override;
    std::unique_ptr<TMibObject> GetSerialNumberObject() override;
    std::unique_ptr<TMibObject> CreateAlarmReportFlagObject() override { return nullptr; }
    bool SupportsChannels() const override { return true; }
    // The model's channel collection, made once by Initialise.
    virtual std::unique_ptr<TMiniChannelCollection> CreateChannelCollection();

    TJarolSystem* System = nullptr;
    TJarolAlarmElement* AlarmElement = nullptr;
    TJarolEventlog* Eventlog = nullptr;
    TJarolDatalog* Datalog = nullptr;
    TJarolVoltages* Voltages = nullptr;
    TJarolBatteries* Batteries = nullptr;
    TJarolLoad* Load = nullptr;
    TJarolRectifiers* Rectifiers = nullptr;
    TJarolACMetering* ACMetering = nullptr;
    TJarolLVD1* LVD1 = nullptr;
    TJarolLVD2* LVD2 = nullptr;
    TJarolAuxTempDisconnect* AuxTempDisconnect = nullptr;
    TJarolTC* TC = nullptr;
    TJarolBCL* BCL = nullptr;
    TJarolEqualise* Equalise = nullptr;
    TJarolFastCharge* FastCharge = nullptr;
    TJarolBatteryTest* BatteryTest = nullptr;
    TJarolAVC* AVC = nullptr;

protected:
    void ForgetElements() override;
};

}  // namespace ovd
