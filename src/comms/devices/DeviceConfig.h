#pragma once
// The configuration values the devices read, with the program's defaults. The comm manager fills
// them from the application configuration when it creates a device; tests fill them by hand.

namespace ovd {

class TGlobalConfig;

struct TDeviceConfig {
    // "Comms Overriding Timeout(msec)": the back-stop after the reply time-out.
    int OverridingTimeoutMs = 10000;
    // "TarselP Connect Retries"
    int TarselPConnectRetries = 0;
    // "Winsock Hard Close on TarselP Timeout(msec)"; negative: never.
    int WinsockHardCloseMs = -1;

    static TDeviceConfig FromConfig(const TGlobalConfig& config);
};

struct TModemConfig {
    // "Modem Connect Retries"
    int ConnectRetries = 5;
    // "Modem Max Dial Attempts"
    int MaxDialAttempts = 1;
    // "Modem Retry Wait(sec)"
    int RetryWaitSec = 60;
    // "Modem Carrier Pause(msec)"
    int CarrierPauseMs = 100;
    // "Modem Pause(msec)"
    int PauseMs = 2000;
    // "Modem Hang Up Timeout(msec)"
    int HangUpTimeoutMs = 20000;
    // "Modem Auto Answer Rings"
    int AutoAnswerRings = 2;

    static TModemConfig FromConfig(const TGlobalConfig& config);
};

}  // namespace ovd
