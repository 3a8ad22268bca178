#pragma once
// The Abrin's control processes. Each has the same three-valued state (disabled, enabled and idle,
// active), logs its changes as "Control Function" events (some never do), and polls its
// real-time objects only while it is enabled. Fast charge can be stopped and manual equalise
// started and stopped.

#include "devices/framework/OvdCommand.h"
#include "devices/mini/MiniControlElement.h"

namespace ovd {

class TAbrin;

class TAbrinControlElement : public TMiniControlElement {
public:
    explicit TAbrinControlElement(TAbrin& rps);

    // 1 disabled, 3 active, 4 enabled and not active.
    virtual std::uint8_t GetState() const;
    virtual void LogState(bool force);
    // The enable object polled as 20; 21 and every other value mean disabled.
    virtual bool IsEnabled() const;
    virtual bool IsActive() const = 0;
    virtual QString GetName() const = 0;

    void RpsRegistered() override;
    void PollComplete() override { LogState(false); }
    void DestroyMibObjects() override;

    TAbrin& Abrin;
    std::uint8_t LastLoggedState = 0;
    TMibObject* EnableObject = nullptr;

protected:
    // The editable and configuration objects, for their release.
    QList<TMibObject**> FConfigObjects;
};

// Processes whose state changes are never logged.
class TAbrinSilentControlElement : public TAbrinControlElement {
public:
    using TAbrinControlElement::TAbrinControlElement;
    void LogState(bool force) override { (void)force; }
};

class TAbrinACMetering : public TAbrinControlElement {
public:
    using TAbrinControlElement::TAbrinControlElement;
    ~TAbrinACMetering() override { TAbrinACMetering::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config2Available() override { UpdatePolling(); }
    void Config2Changed() override { UpdatePolling(); }
    void RealTime2Changed() override
    {
        if (!IsEnabled())
            SetPolling(false);
    }
    bool IsActive() const override { return IsEnabled(); }
    QString GetName() const override;

    // NaN until the AC voltage has been polled.
    float GetACVoltage() const;

    TMibObject* ACVoltage = nullptr;
    TMibObject* ACCurrent = nullptr;
    bool VoltageRegistered = false;
    bool CurrentRegistered = false;

private:
    void SetPolling(bool polled);
    void UpdatePolling() { SetPolling(IsEnabled()); }
};

class TAbrinActiveVoltageControl : public TAbrinSilentControlElement {
public:
    using TAbrinSilentControlElement::TAbrinSilentControlElement;
    ~TAbrinActiveVoltageControl() override { TAbrinActiveVoltageControl::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    bool IsActive() const override;
    QString GetName() const override;

    TMibObject* Gain = nullptr;
    TMibObject* ControlOffsetLimit = nullptr;
};

class TAbrinTemperatureCompensation : public TAbrinSilentControlElement {
public:
    using TAbrinSilentControlElement::TAbrinSilentControlElement;
    ~TAbrinTemperatureCompensation() override { TAbrinTemperatureCompensation::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    bool IsActive() const override;
    QString GetName() const override;

    TMibObject* Slope = nullptr;
    TMibObject* ReferenceTemperature = nullptr;
    TMibObject* LowTemperatureCutoff = nullptr;
    TMibObject* HighTemperatureCutoff = nullptr;
};

// A process whose state object is polled in real-time group 1: always after the first
// configuration read, afterwards while the process is enabled.
class TAbrinPolledStateElement : public TAbrinControlElement {
public:
    using TAbrinControlElement::TAbrinControlElement;
    void RpsRegistered() override;
    void Config2Available() override;
    void Config2Changed() override { UpdateStatePolling(); }
    void RealTime1Changed() override;
    void DestroyMibObjects() override;

    TMibObject* StateObject = nullptr;
    bool StateRegistered = false;

protected:
    void UpdateStatePolling();
    // Fast charge and manual equalise also look again at every real-time group 1 read.
    bool FReevaluateAtRealTime1 = false;
};

class TAbrinLowVoltsDisconnect : public TAbrinPolledStateElement {
public:
    using TAbrinPolledStateElement::TAbrinPolledStateElement;
    ~TAbrinLowVoltsDisconnect() override { TAbrinLowVoltsDisconnect::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    bool IsActive() const override;
    QString GetName() const override;

    TMibObject* DisconnectVoltage = nullptr;
    TMibObject* ReconnectVoltage = nullptr;
    TMibObject* RecognitionTime = nullptr;
};

class TAbrinBatteryCurrentLimit : public TAbrinPolledStateElement {
public:
    using TAbrinPolledStateElement::TAbrinPolledStateElement;
    ~TAbrinBatteryCurrentLimit() override { TAbrinBatteryCurrentLimit::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    void LogState(bool force) override { (void)force; }
    bool IsActive() const override;
    QString GetName() const override;

    TMibObject* CurrentLimit = nullptr;
    TMibObject* Deadband = nullptr;
    TMibObject* TotalBatteryCapacity = nullptr;
    TMibObject* VoltageStep = nullptr;
};

// Fast charge and manual equalise: a state object, a start time polled while the process runs, a
// control object and a set-and-wait command.
class TAbrinCommandedProcess : public TAbrinPolledStateElement {
public:
    explicit TAbrinCommandedProcess(TAbrin& rps) : TAbrinPolledStateElement(rps) { FReevaluateAtRealTime1 = true; }
    void RealTime1Available() override;
    void RealTime1Changed() override;
    void RealTime2Changed() override;
    void PollingDisabled() override;
    void DestroyMibObjects() override;
    bool IsActive() const override;

    TMibObject* StartTime = nullptr;
    TMibObject* Control = nullptr;
    bool StartTimeRegistered = false;
    TCommandHandle CommandHandle = 0;
    bool StartPending = false;
    bool StopPending = false;

protected:
    // Whether the start time is polled now.
    virtual bool WantsStartTime() const = 0;
    void UpdateStartTimePolling();
    // Writes Control (already set) and waits for the state object to change.
    void Queue(bool withFollowUps, bool start);
    int StateValue() const;

private:
    void Succeeded(bool start);
    void Failed();
};

class TAbrinFastCharge : public TAbrinCommandedProcess {
public:
    using TAbrinCommandedProcess::TAbrinCommandedProcess;
    ~TAbrinFastCharge() override { TAbrinFastCharge::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    QString GetName() const override;

    // Enabled and running (32): charging or waiting to charge.
    bool IsRunning() const;
    // Writes the stop control with the value its specification gives it.
    void Stop();

    TMibObject* Voltage = nullptr;
    TMibObject* MaxDuration = nullptr;
    TMibObject* AmpHrThreshold = nullptr;
    TMibObject* VoltsThreshold = nullptr;
    TMibObject* RechargePercentage = nullptr;

protected:
    bool WantsStartTime() const override;
};

class TAbrinManualEqualise : public TAbrinCommandedProcess {
public:
    using TAbrinCommandedProcess::TAbrinCommandedProcess;
    ~TAbrinManualEqualise() override { TAbrinManualEqualise::DestroyMibObjects(); }
    void MibSpecAvailable() override;
    QString GetName() const override;

    void Start();
    void Stop();

    TMibObject* Voltage = nullptr;
    TMibObject* Duration = nullptr;

protected:
    bool WantsStartTime() const override { return IsEnabled() && IsActive(); }
};

}  // namespace ovd
