#pragma once
// The Fyrna device's link to the polling engine. It owns the device's polling coordinator and
// forwards the engine's requests to it, keeps the objects of the enabling steps (the two built-in
// interface versions, the CPU serial number, the comms-enable flag, the configuration CRC), builds
// the device's identity from the polled versions, and raises the Fyrna poll events on the device
// through CallRpsHandler. The configuration CRC it stores decides whether a data poll reads the
// configuration groups again.

#include "devices/framework/PollingComms.h"
#include "devices/framework/PollingManager.h"
#include "polling/OvdPollingCoordinator.h"

#include <functional>
#include <memory>

namespace ovd {

class TFyrna;

class TFyrnaPollingManager : public TPollingManager {
public:
    TFyrnaPollingManager(TFyrna& rps, const TPollingServices& services);
    ~TFyrnaPollingManager() override;

    int GetConfigCrc() const override;
    QString GetCpuSerialNumber() const override;
    TMonitorType GetMonitorType() const override;
    int GetInterfaceMajorVersion() const override;
    int GetInterfaceMinorVersion() const override;
    void StartPolling() override;
    void StopPolling() override;
    // The configuration CRC and, when the interface has it, the comms-enable flag.
    void CreateMibObjects() override;
    void SetRps(TRps& rps) override;
    // Also forgets the stored CRC, so the first data poll after a reload reads the configuration.
    void FreeMibObjects() override;
    void PollAlarmsNow() override;
    void PollDataNow() override;
    void RequestDataPoll() override;
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) override;
    void CancelCommand(TCommandHandle handle) override;
    // The device called in: the next alarm poll clears its dial-out report.
    void ConnectUsing(const TCommsSettings& settings) override;
    // From now on every session reads the versions with the serial number.
    void EnablingComplete() override;
    void PollingStopped() override;
    // Applies the identity of the polled versions (which may replace the device) and makes the
    // serial-number object from the device's configuration interface.
    void MibVersionsPolled() override;
    void SerialNumberPolled() override;
    void CheckCommsEnabled() override;
    void CheckIdentity() override;
    void AlarmStatePolled() override;
    // A CRC other than the stored one asks for a background data poll.
    void ConfigCrcPolled() override;
    void Config1Polled() override;
    void Config2Polled() override;
    void RealTime1Polled() override;
    void RealTime2Polled() override;
    // The first complete poll registers the device.
    void PollComplete() override;
    bool hasConfigCrcChanged() override;
    void resetConfigCrcValue() override;

    bool HasStoredCrc() const { return FCrcStored; }
    int GetStoredCrc() const { return FStoredCrc; }

    TFyrna* Rps;
    std::unique_ptr<TOvdPollingCoordinator> Coordinator;
    // Built-in items, in InterfaceVersionsList.
    const std::unique_ptr<TMibObject> ConfigVersionObject;
    const std::unique_ptr<TMibObject> RealTimeVersionObject;
    // From the device's configuration interface once it is loaded, in SerialNumberList.
    std::unique_ptr<TMibObject> SerialNumberObject;
    // Null when the interface has none; in CommsEnableList.
    std::unique_ptr<TMibObject> CommsEnableObject;

private:
    // Runs the handler on the device through CallRpsHandler.
    void Raise(const char* name, const std::function<void(TFyrna&)>& handler);
    void RaiseByRegistration(const char* changed, const std::function<void(TFyrna&)>& onChanged,
                             const char* available, const std::function<void(TFyrna&)>& onAvailable);

    // Behind the base's ConfigCrcObject.
    std::unique_ptr<TMibObject> FConfigCrcObject;
    // A device may report any 32-bit CRC, -1 included: whether one is stored is a flag of its own.
    bool FCrcStored = false;
    int FStoredCrc = 0;
};

}  // namespace ovd
