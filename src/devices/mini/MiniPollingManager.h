#pragma once
// The polling manager of every Mini device. It owns the device's polling coordinator and forwards
// the engine's requests to it, keeps the objects of the enabling steps (protocol version, serial
// number, comms-enable flag, configuration CRC), checks the device's identity, and raises the
// Mini events on the device and its elements through CallRpsHandler.

#include "polling/OvdPollingCoordinator.h"
#include "devices/framework/PollingComms.h"
#include "devices/framework/PollingManager.h"

#include <functional>
#include <memory>

namespace ovd {

class TMiniRps;

// What the manager asks of the device's polling coordinator.
class IMiniCoordinator {
public:
    virtual ~IMiniCoordinator() = default;
    virtual void SetRps(TRps& rps) = 0;
    virtual void EnableComms() = 0;
    virtual void DisableComms() = 0;
    virtual void RequestAlarmPoll() = 0;
    virtual void RequestDataPoll() = 0;
    virtual void RequestBackgroundDataPoll() = 0;
    // The device made a connection over these settings.
    virtual void IncomingConnection(const TCommsSettings& settings) = 0;
    virtual TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) = 0;
    virtual void CancelCommand(TCommandHandle handle) = 0;
};

// The program's coordinator: the polling machine and both connectors.
class TOvdMiniCoordinator : public IMiniCoordinator {
public:
    TOvdMiniCoordinator(TRps& rps, const TPollingServices& services) : Coordinator(rps, services) {}
    void SetRps(TRps& rps) override { Coordinator.SetRps(rps); }
    void EnableComms() override { Coordinator.EnableComms(); }
    void DisableComms() override { Coordinator.DisableComms(); }
    void RequestAlarmPoll() override { Coordinator.RequestAlarmPoll(); }
    void RequestDataPoll() override { Coordinator.RequestDataPoll(); }
    void RequestBackgroundDataPoll() override { Coordinator.RequestBackgroundDataPoll(); }
    void IncomingConnection(const TCommsSettings& settings) override;
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) override
    {
        return Coordinator.AddCommand(std::move(command));
    }
    void CancelCommand(TCommandHandle handle) override { Coordinator.CancelCommand(handle); }

    TOvdPollingCoordinator Coordinator;
};

using TMiniCoordinatorFactory =
    std::function<std::unique_ptr<IMiniCoordinator>(TRps& rps, const TPollingServices& services)>;

// Tests put a coordinator of their own in place of the polling coordinator; null restores it.
// Returns the previous factory.
TMiniCoordinatorFactory SetMiniCoordinatorFactory(TMiniCoordinatorFactory factory);

// The comms-enable value of a Gelvo whose serial access is read-only.
constexpr int kSerialAccessReadOnly = 80;

class TMiniPollingManager : public TPollingManager {
public:
    TMiniPollingManager(TMiniRps& rps, const TPollingServices& services);
    ~TMiniPollingManager() override;

    int GetConfigCrc() const override;
    QString GetCpuSerialNumber() const override;
    TMonitorType GetMonitorType() const override;
    int GetInterfaceMajorVersion() const override;
    int GetInterfaceMinorVersion() const override;
    void StartPolling() override;
    void StopPolling() override;
    void CreateMibObjects() override;
    void FreeMibObjects() override;
    void PollAlarmsNow() override;
    void PollDataNow() override;
    void RequestDataPoll() override;
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) override;
    void CancelCommand(TCommandHandle handle) override;
    void ConnectUsing(const TCommsSettings& settings) override;
    // From now on every session reads the serial number and the protocol version together.
    void EnablingComplete() override;
    void PollingStopped() override;
    // Loads the interface of the version the device reported and makes its serial-number object.
    void MibVersionsPolled() override;
    void SerialNumberPolled() override;
    // Refuses a Gelvo-class device whose serial access is read-only.
    void CheckCommsEnabled() override;
    void CheckIdentity() override;
    void AlarmStatePolled() override;
    void ConfigCrcPolled() override {}
    void Config1Polled() override;
    void Config2Polled() override;
    void RealTime1Polled() override;
    void RealTime2Polled() override;
    // The first complete poll registers the device.
    void PollComplete() override;
    bool hasConfigCrcChanged() override;
    void resetConfigCrcValue() override;

    TMiniRps* Rps;
    std::unique_ptr<IMiniCoordinator> Coordinator;
    // The built-in protocol-version item, in InterfaceVersionsList.
    std::unique_ptr<TMibObject> ProtocolVersionObject;
    // From the device's interface once it is loaded, in SerialNumberList.
    std::unique_ptr<TMibObject> SerialNumberObject;
    // May be null; in CommsEnableList.
    std::unique_ptr<TMibObject> CommsEnableObject;
    // -1 while no CRC is known.
    int StoredConfigCrc = -1;

private:
    // Runs the handler on the device through CallRpsHandler.
    void Raise(const char* name, const std::function<void(TMiniRps&)>& handler);
    // The "Changed" event for a registered device, the "Available" one before registration.
    void RaiseByRegistration(const char* changed, const std::function<void(TMiniRps&)>& onChanged,
                             const char* available, const std::function<void(TMiniRps&)>& onAvailable);

    // Behind the base's ConfigCrcObject.
    std::unique_ptr<TMibObject> FConfigCrcObject;
};

}  // namespace ovd
