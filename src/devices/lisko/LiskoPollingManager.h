#pragma once
// The Lisko device's link to the polling engine. It owns the device's polling coordinator and
// forwards the engine's requests to it; it reads the interface version from the device's built-in
// version item and the identity (serial number, manufacturer, model, site id, extra byte) from
// the version's interface, and raises the Lisko poll events on the device through CallRpsHandler.
// The model has no configuration CRC, no comms-enable flag and no polled-value cache: every data
// poll reads both configuration lists.

#include "devices/framework/PollingComms.h"
#include "devices/framework/PollingManager.h"
#include "polling/OvdPollingCoordinator.h"

#include <array>
#include <functional>
#include <memory>

namespace ovd {

class TLisko;

class TLiskoPollingManager : public TPollingManager {
public:
    TLiskoPollingManager(TLisko& rps, const TPollingServices& services);
    ~TLiskoPollingManager() override;

    int GetConfigCrc() const override { return 0; }
    QString GetCpuSerialNumber() const override;
    TMonitorType GetMonitorType() const override;
    int GetInterfaceMajorVersion() const override;
    int GetInterfaceMinorVersion() const override;
    void StartPolling() override;
    void StopPolling() override;
    void CreateMibObjects() override {}
    void PollAlarmsNow() override;
    void PollDataNow() override;
    void RequestDataPoll() override;
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) override;
    void CancelCommand(TCommandHandle handle) override;
    // The device called in: the next alarm poll acknowledges its active alarm report.
    void ConnectUsing(const TCommsSettings& settings) override;
    void EnablingComplete() override;
    void PollingStopped() override;
    // Loads the interface of the polled version and makes the identity objects from it.
    void MibVersionsPolled() override;
    void SerialNumberPolled() override;
    void CheckCommsEnabled() override {}
    void CheckIdentity() override;
    void AlarmStatePolled() override;
    void ConfigCrcPolled() override {}
    void Config1Polled() override;
    void Config2Polled() override;
    void RealTime1Polled() override;
    void RealTime2Polled() override;
    void PollComplete() override;
    bool hasConfigCrcChanged() override { return true; }
    void resetConfigCrcValue() override {}
    void SavePolledValues(const TMibObjectList&, int) override {}
    void AppendPolledValues(const TMibObjectList&, int) override {}
    // Nothing is cached: every object is fetched.
    void LoadPolledValues(TMibObjectList& objects, int cacheIndex, TMibObjectList& toFetch) override;

    // The identity objects' display texts; empty while not read.
    QString IdentityText(int index) const;

    TLisko* Rps;
    std::unique_ptr<TOvdPollingCoordinator> Coordinator;
    // The built-in version item, in InterfaceVersionsList.
    const std::unique_ptr<TMibObject> VersionObject;
    // In SerialNumberList, in this order.
    enum TIdentityItem { iiSerialNumber, iiManufacturer, iiModel, iiSiteId, iiExtraByte, iiCount };
    std::array<std::unique_ptr<TMibObject>, iiCount> IdentityObjects;

private:
    void Raise(const char* name, const std::function<void(TLisko&)>& handler);
    void RaiseByRegistration(const char* changed, const std::function<void(TLisko&)>& onChanged,
                             const char* available, const std::function<void(TLisko&)>& onAvailable);
    void FreeIdentityObjects();
};

}  // namespace ovd
