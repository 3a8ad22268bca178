#pragma once
// What the callback servers of the comms library find in the device framework: the comms settings
// of a callback modem and the registered RPSs by model and serial number.

#include "comms/CallBackServer.h"

#include <map>

namespace ovd {

class TCallbackRegistry : public ICallbackRegistry {
public:
    std::shared_ptr<ICommsSettings> CreateCallbackSettings(const QString& modemName, int rpsId) override;
    std::optional<TCallbackRps> FindRegisteredRps(TMonitorType monitorType, const QString& serialNumber) override;

private:
    // The settings each RPS was last told to poll over, by RPS id: an RPS keeps using them after
    // the server that answered the call has gone.
    std::map<int, std::shared_ptr<ICommsSettings>> FHanded;
};

// Registers the single registry with the callback servers.
void UseRpsListForCallbacks();

}  // namespace ovd
