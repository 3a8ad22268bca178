#pragma once
// The Lisko's equalise family. The equalise element holds what the three equalise processes
// share: the switch 'ce-Equalise', the voltage increment and duration, the equalise state the
// controller reports and the control item that starts and stops it; it never logs. Manual
// equalise is started and stopped by the operator; periodic equalise (on the controller's
// schedule) and fast charge (on a mains failure's discharge) only stopped.

#include "core/DateTime.h"
#include "devices/lisko/LiskoControlElement.h"

#include <memory>

namespace ovd {

class TLiskoEqualise : public TLiskoControlElement {
public:
    // What 're-Equalise-State' reports.
    enum TEqualiseState : int {
        esInactive = 0,
        esFastChargeNotTriggered = 1,
        esFastChargeTriggered = 2,
        esFloatCharge = 3,
        esFastChargeActive = 4,
        esPeriodicEqualiseActive = 5,
        esManualEqualiseActive = 6,
    };
    // The voltage increment of the controllers that do not let it be set.
    static constexpr float kFixedVoltageIncrement = 2.0f;

    using TLiskoControlElement::TLiskoControlElement;
    ~TLiskoEqualise() override;

    // By the reported state alone: fast charge, periodic or manual equalise runs.
    bool IsActive() const override;
    // With the minutes remaining and the days to the next cycle in real-time list 1.
    void RegisterEnableObject() override;
    void UnregisterEnableObject() override;
    QString GetProcessName() const override;
    // Its processes log, it does not.
    std::uint8_t GetControlState() const override { return csNone; }
    void LogStateChange(bool) override {}

    void MibSpecAvailable() override;
    // The increment is read only where it can be set.
    void Config1Available() override;
    // Then the state is polled, while equalise is enabled.
    void ConfigAvailable() override;
    void Config1Changed() override;
    // The increment's range by the system voltage; nothing is logged.
    void RpsRegistered() override;
    void DestroyMibObjects() override;

    // The control item set to start (255) or stop (0) an equalise, for a write.
    TMibObject& StartValue();
    TMibObject& StopValue();
    // The state as last read; -1 while it was not.
    int GetEqualiseState() const { return PolledValue(EqualiseStateObject.get()); }
    // What a start or stop reads back: the state, the duration, the minutes remaining and the days
    // to the next cycle.
    void AddReadBack(TMibObjectList& list) const;

    std::unique_ptr<TEditableMibObject> Enable;
    std::unique_ptr<TFreeRangingEditableMibObject> VoltageIncrement;
    std::unique_ptr<TEditableMibObject> Duration;
    std::unique_ptr<TMibObject> EqualiseControl;
    std::unique_ptr<TMibObject> EqualiseStateObject;
    std::unique_ptr<TMibObject> MinutesRemaining;
    std::unique_ptr<TMibObject> DaysUntilNextCycle;
    bool StateRegistered = false;
    bool IncrementConditional = false;

private:
    void SetStatePolled(bool polled);
};

// What the three equalise processes share: the equalise element, and a stop written through the
// command that takes the device's error answer as done.
class TLiskoEqualiseProcess : public TLiskoControlElement {
public:
    TLiskoEqualiseProcess(ILiskoDevice& device, TLiskoEqualise& equalise)
        : TLiskoControlElement(device), Equalise(equalise)
    {
    }

    void Stop() override;

    TLiskoEqualise& Equalise;

protected:
    // 'ce-Equalise' as polled is 255 and the equalise state is that one.
    bool IsRunning(int equaliseState) const;
    // Stopping while a command is pending; else by its own switch and equalise's.
    std::uint8_t ScheduledProcessState() const;
};

class TLiskoManualEqualise : public TLiskoEqualiseProcess {
public:
    using TLiskoEqualiseProcess::TLiskoEqualiseProcess;

    // By the current value of 'ce-Equalise': its pending new value while an edit is pending.
    bool IsEnabled() const override;
    bool IsActive() const override;
    QString GetProcessName() const override;
    void Start() override;

    // The equalise element polls everything it needs.
    void RegisterEnableObject() override {}
    void UnregisterEnableObject() override {}
    void MibSpecAvailable() override {}
    void ConfigAvailable() override {}
    void Config1Changed() override {}
    void ConditionalConfigChanged() override {}

private:
    int CurrentSwitch() const;
};

class TLiskoPeriodicEqualise : public TLiskoEqualiseProcess {
public:
    using TLiskoEqualiseProcess::TLiskoEqualiseProcess;
    ~TLiskoPeriodicEqualise() override;

    bool IsActive() const override { return IsRunning(TLiskoEqualise::esPeriodicEqualiseActive); }
    std::uint8_t GetControlState() const override { return ScheduledProcessState(); }
    QString GetProcessName() const override;
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    // Now plus the days to the next cycle.
    TDateTime NextCycleTime() const;

    std::unique_ptr<TEditableMibObject> Enable;
    std::unique_ptr<TEditableMibObject> TimeOfDay;
    std::unique_ptr<TEditableMibObject> Interval;
};

class TLiskoFastCharge : public TLiskoEqualiseProcess {
public:
    using TLiskoEqualiseProcess::TLiskoEqualiseProcess;
    ~TLiskoFastCharge() override;

    bool IsActive() const override { return IsRunning(TLiskoEqualise::esFastChargeActive); }
    std::uint8_t GetControlState() const override { return ScheduledProcessState(); }
    QString GetProcessName() const override;
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    // The trigger values are in real-time list 2 only while fast charge matters.
    void RealTime1Available() override;
    void RealTime1Changed() override;
    void RealTime2Changed() override;
    // Equalise and fast charge enabled, and the state one of fast charge's or fast charge active.
    bool Matters() const;

    std::unique_ptr<TEditableMibObject> Enable;
    std::unique_ptr<TEditableMibObject> StartVoltage;
    std::unique_ptr<TEditableMibObject> StartCurrent;
    std::unique_ptr<TEditableMibObject> MinimumMainsFailTime;
    std::unique_ptr<TEditableMibObject> ChargeRatio;
    // 'rertp-Value' [1] and [2].
    std::unique_ptr<TMibObject> TriggerValues[2];

private:
    void SetValuesPolled(bool polled);
};

}  // namespace ovd
