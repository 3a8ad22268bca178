#pragma once
// The control-process states a Belko's pages show, each a code of the shared state table (1
// Disabled, 2 Enabled, 3 Pending, 4 Suspended, 5 Starting, 6 Stopping, 8 Active, 10 Failed). The
// device answers them from its control-process elements; a device that does not offer them shows
// every process in state 0.

#include <cstdint>

namespace ovd {

class IBelkoControlStates {
public:
    virtual ~IBelkoControlStates() = default;
    virtual std::uint8_t GetManualEqualiseState() const = 0;
    virtual std::uint8_t GetPeriodicEqualiseState() const = 0;
    virtual std::uint8_t GetBatteryTestState() const = 0;
    virtual std::uint8_t GetFastChargeState() const = 0;
    virtual std::uint8_t GetTempCompState() const = 0;
    virtual std::uint8_t GetBatteryCurrentLimitState() const = 0;
    virtual std::uint8_t GetActiveVoltageControlState() const = 0;
    // Monitor 1 is the master, 2 to 4 slaves 1 to 3: 10 failed, 8 active, 2 enabled, else 1.
    virtual std::uint8_t GetLvdState(int monitor) const = 0;
    // The master's second disconnect, by the same rule.
    virtual std::uint8_t GetLvd2State() const = 0;
};

}  // namespace ovd
