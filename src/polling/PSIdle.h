#pragma once
// Where the polling machine waits between sessions once the device is enabled.

#include "polling/OvdPollingMachine.h"

namespace ovd {

class TPSIdle : public TOvdPollingState {
public:
    using TOvdPollingState::TOvdPollingState;
    const char* Name() const override { return "TPSIdle"; }
    void Initiate() override;
    void AlarmSessionConnected(std::uint32_t handle, TCommsSettings& settings) override;
    void DataSessionConnected(std::uint32_t handle, TCommsSettings& settings, TOvdMetaState pollType) override;
    void DisableComms() override;
};

}  // namespace ovd
