#pragma once
// The device class of the Kemba controller: accepted interface versions, the objects the polling
// engine reads and writes, how it logs in, its stored password and logs in the RPS list file, and
// its features by interface version.

#include "devices/ryndo/common/RyndoPontal.h"

namespace ovd {

class TKembaACMetering;
class TKembaClockElement;
class TKembaAlarmElement;
class TKembaBatteries;
class TKembaDatalog;
class TKembaEventlog;
class TKembaGenerator;
class TKembaLoad;
class TKembaRectifiers;
class TKembaSystem;
class TKembaVoltages;
class TKembaLVDs;
class TKembaTC;
class TKembaBCL;
class TKembaAVC;
class TKembaEqualise;
class TKembaFastCharge;
class TKembaBatteryTest;

class TKemba : public TRyndoPontal {
public:
    TKemba();
    ~TKemba() override;

    void ReadFromStream(TReader& reader, int listVersion) override;
    void Initialise() override;
    bool HasWebInterface() const override { return true; }
    bool GetDataLogKindFlag() const override { return false; }
    bool GetLoginDetails(TMibObject*& loginObject, TMibObject*& levelObject, QString& password) override;
    void WriteToStream(TWriter& writer) const override;
    // The battery-test fail reset, then the rectifier-comms-lost reset, each unless it runs.
    void ClearLatchedAlarms() override;

    void GetRejectedInterfaceVersions(TInterfaceVersions& versions) const override;
    void GetSupportedInterfaceVersions(TInterfaceVersions& versions) const override;
    std::unique_ptr<TMibObject> GetConfigCrcObject() override;
    std::unique_ptr<TMibObject> GetSerialNumberObject() override;
    // From an interface version no Kemba has: none.
    std::unique_ptr<TMibObject> CreateAlarmReportFlagObject() override;
    bool SupportsChannels() const override { return true; }

    bool HasThreePhaseObjects() const;
    bool HasLvdTable() const;
    bool HasGenerator() const;

    TKembaSystem* System = nullptr;
    TKembaAlarmElement* AlarmElement = nullptr;
    TKembaDatalog* Datalog = nullptr;
    TKembaEventlog* Eventlog = nullptr;
    TKembaVoltages* Voltages = nullptr;
    TKembaBatteries* Batteries = nullptr;
    TKembaGenerator* Generator = nullptr;
    TKembaLoad* Load = nullptr;
    TKembaRectifiers* Rectifiers = nullptr;
    TKembaACMetering* ACMetering = nullptr;
    TKembaClockElement* ClockElement = nullptr;
    TKembaLVDs* LVDs = nullptr;
    TKembaTC* TC = nullptr;
    TKembaBCL* BCL = nullptr;
    TKembaAVC* AVC = nullptr;
    TKembaEqualise* Equalise = nullptr;
    TKembaFastCharge* FastCharge = nullptr;
    TKembaBatteryTest* BatteryTest = nullptr;

protected:
    void ForgetElements() override;
};

}  // namespace ovd
