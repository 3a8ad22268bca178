/*
 * Overrides the polling manager's methods with bodies that do nothing or return zero, empty or
 * false, so that a derived class writes only the calls its test watches. The overrides keep no
 * state and none of them calls another.
 */
#pragma once
// A polling manager whose every slot answers trivially: the base of the managers of the tests and
// the fuzz targets, which override what they look at.

#include "devices/framework/PollingManager.h"

namespace ovd::test {

class TStubPollingManager : public TPollingManager {
public:
    int GetConfigCrc() const override { return 0; }
    QString GetCpuSerialNumber() const override { return {}; }
    // A fixed type, whatever device the manager is given to; a test that depends on the type
    // overrides this.
    TMonitorType GetMonitorType() const override { return TMonitorType::Abrin; }
    int GetInterfaceMajorVersion() const override { return 0; }
    int GetInterfaceMinorVersion() const override { return 0; }
    void StartPolling() override {}
    void StopPolling() override {}
    void CreateMibObjects() override {}
    void PollAlarmsNow() override {}
    void PollDataNow() override {}
    void RequestDataPoll() override {}
    // The command is taken over and destroyed without being run, and every caller gets the same
    // handle, 0.
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand>) override { return 0; }
    void CancelCommand(TCommandHandle) override {}
    void ConnectUsing(const TCommsSettings&) override {}
    void EnablingComplete() override {}
    void PollingStopped() override {}
    void MibVersionsPolled() override {}
    void SerialNumberPolled() override {}
    void CheckCommsEnabled() override {}
    void CheckIdentity() override {}
    void AlarmStatePolled() override {}
    void ConfigCrcPolled() override {}
    void Config1Polled() override {}
    void Config2Polled() override {}
    void RealTime1Polled() override {}
    void RealTime2Polled() override {}
    void PollComplete() override {}
    // Polling code that asks is told the configuration is unchanged.
    bool hasConfigCrcChanged() override { return false; }
    void resetConfigCrcValue() override {}
};

}  // namespace ovd::test
