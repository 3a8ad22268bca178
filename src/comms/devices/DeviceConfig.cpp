/*
 * Copies the comms and modem settings out of TGlobalConfig into plain structs, so a device works
 * with the values as they were when its struct was filled.
 */
#include "comms/devices/DeviceConfig.h"

#include "core/GlobalConfig.h"

namespace ovd {

// Both FromConfig methods set every field, so the defaults in the header count only for a struct
// built by hand.
TDeviceConfig TDeviceConfig::FromConfig(const TGlobalConfig& config)
{
    return {.OverridingTimeoutMs = config.GetCommsOverridingTimeout(),
            .TarselPConnectRetries = config.GetTarselPConnectRetries(),
            .WinsockHardCloseMs = config.GetWinsockHardCloseOnTarselPTimeout()};
}

TModemConfig TModemConfig::FromConfig(const TGlobalConfig& config)
{
    return {.ConnectRetries = config.GetModemConnectRetries(),
            .MaxDialAttempts = config.GetModemMaxDialAttempts(),
            .RetryWaitSec = config.GetModemRetryWait(),
            .CarrierPauseMs = config.GetModemCarrierPause(),
            .PauseMs = config.GetModemPause(),
            .HangUpTimeoutMs = config.GetModemHangUpTimeout(),
            .AutoAnswerRings = config.GetModemAutoAnswerRings()};
}

}  // namespace ovd
