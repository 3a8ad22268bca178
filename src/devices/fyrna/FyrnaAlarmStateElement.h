#pragma once
// The Fyrna device's alarm state: after each alarm-state poll it decides from a few summary objects
// whether alarms must be read at all, reads within the same session which alarms are enabled and
// active (and, while the device's configuration is newer than the last configuration poll, their
// names, groups and urgencies), and reconciles the device's alarm objects with what it read inside
// one batch of the global alarm list. It owns the device's alarm list and its communications-lost
// alarm, and moves a release-4 device's alarms to and from the Pontal that groups it.
//
// Two machines do the work, one for the system alarms and one for the rectifier alarms; each has
// exactly one current state, and only the element's Poll starts a cycle.

#include "alarms/RpsAlarmList.h"
#include "devices/framework/AlarmServices.h"
#include "devices/framework/OvdCommand.h"
#include "devices/framework/RemoteCommsAlarm.h"
#include "devices/fyrna/FyrnaElement.h"
#include "mib/MibObjectList.h"

#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace ovd {

class IPontal;
class TFyrna;
class TFyrnaAlarmConfigElement;
class TFyrnaAlarmConfigProxyRectifierObjects;
class TFyrnaAlarmStateElement;
class TFyrnaRectifierAlarmState;
class TFyrnaRectifierAlarmConfig;
class TFyrnaSummaryAlarmConfig;
class TFyrnaSystemAlarmConfig;

// Which alarms HasActiveAlarms looks for.
enum class TFyrnaAlarmClass { Any, System, Rectifier };

class TAlarmPollState {
public:
    explicit TAlarmPollState(TFyrnaAlarmStateElement& element) : Element(element) {}
    virtual ~TAlarmPollState() = default;
    TAlarmPollState(const TAlarmPollState&) = delete;
    TAlarmPollState& operator=(const TAlarmPollState&) = delete;

    virtual void Enter() = 0;
    virtual void Poll() {}
    virtual void CommandSucceeded(TCommandHandle handle) { (void)handle; }
    virtual void CommandFailed(TCommandHandle handle) { (void)handle; }
    virtual void Stop() {}
    virtual const char* Name() const = 0;

    TFyrnaAlarmStateElement& Element;
};

class TSystemAlarmPollState : public TAlarmPollState {
public:
    using TAlarmPollState::TAlarmPollState;
};

class TRectifierAlarmPollState : public TAlarmPollState {
public:
    using TAlarmPollState::TAlarmPollState;
};

// One system alarm the device reports on: its number and its state cell ("rsa-State").
class TFyrnaSystemAlarmState {
public:
    TFyrnaSystemAlarmState(TFyrnaElement& element, int alarmNumber);
    ~TFyrnaSystemAlarmState();
    TFyrnaSystemAlarmState(const TFyrnaSystemAlarmState&) = delete;
    TFyrnaSystemAlarmState& operator=(const TFyrnaSystemAlarmState&) = delete;
    // 2 active.
    bool IsActive() const;

    TFyrnaElement& Element;
    const int AlarmNumber;
    TMibObject* State = nullptr;
};

// The alarm configuration as the machines see it: the configuration element's objects while they
// match the device, else snapshot copies that the machines read afresh.
class TFyrnaAlarmConfigProxyForState {
public:
    explicit TFyrnaAlarmConfigProxyForState(TFyrnaAlarmStateElement& element);
    ~TFyrnaAlarmConfigProxyForState();

    // Index 0 is alarm 1; null outside the configuration's count.
    TFyrnaSystemAlarmConfig* GetSystemAlarmConfig(int index) const;
    TFyrnaRectifierAlarmConfig* GetRectifierAlarmConfig(int index) const;
    int GetSystemAlarmCount() const;
    int GetRectifierAlarmCount() const;
    TFyrnaSummaryAlarmConfig* GetUrgentRectifierSummary() const;
    TFyrnaSummaryAlarmConfig* GetNonUrgentRectifierSummary() const;
    void Refresh();
    void ReleaseObjects();
    bool IsSnapshot() const { return FSnapshot; }
    // The packed interface's configuration bits; null otherwise or before the first refresh.
    TMibObject* ConfigurationInfo() const { return FConfigurationInfo; }

private:
    void TakeSnapshot();
    void DropSnapshot();
    void ClearSnapshotValues();
    TFyrnaAlarmConfigElement* Config() const;

    TFyrnaAlarmStateElement& FElement;
    bool FSnapshot = false;
    std::vector<std::unique_ptr<TFyrnaSystemAlarmConfig>> FSystemCopies;
    std::vector<std::unique_ptr<TFyrnaRectifierAlarmConfig>> FRectifierCopies;
    std::unique_ptr<TFyrnaSummaryAlarmConfig> FUrgentRectifierSummary;
    std::unique_ptr<TFyrnaSummaryAlarmConfig> FNonUrgentRectifierSummary;
    TMibObject* FConfigurationInfo = nullptr;
    int FLastCrc = 0;
};

// A read the element queues inside the alarm-poll session.
struct TFyrnaAlarmRead {
    TCommandHandle Handle = 0;
    bool Pending = false;
    TMibObjectList Objects;
};

// A state of either machine that waits for one read; a failed read or Stop ends the cycle in the
// machine's idle state.
template <class TMachineState, class TIdle>
class TSingleReadState : public TMachineState {
public:
    using TMachineState::TMachineState;
    void CommandSucceeded(TCommandHandle handle) override;
    void CommandFailed(TCommandHandle handle) override;
    void Stop() override;

    TFyrnaAlarmRead Read;

protected:
    // The read succeeded (or there was nothing to read).
    virtual void ReadDone() = 0;
};

// Nothing needs reading: the cycle goes straight to processing, which clears what is no longer
// reported.
template <class TMachineState, class TProcess>
class TClearAlarmsState : public TMachineState {
public:
    using TMachineState::TMachineState;
    void Enter() override { this->Element.template ChangeMachineState<TProcess>(); }
};

// Reconciles the machine's alarms with the states read, in one batch of the global alarm list, and
// ends the cycle in the machine's idle state, also when reconciling throws: the next alarm state
// would otherwise find the machine busy for ever.
template <class TMachineState, class TIdle>
class TProcessAlarmsState : public TMachineState {
public:
    using TMachineState::TMachineState;
    void Enter() override;

protected:
    virtual void Reconcile() = 0;

    // Set when an alarm became active.
    bool FRaised = false;
};

class TFyrnaAlarmStateElementInterface : public TFyrnaElement {
public:
    explicit TFyrnaAlarmStateElementInterface(IFyrnaDevice& device);
    ~TFyrnaAlarmStateElementInterface() override;

    TRpsAlarmList& GetAlarmList() { return *AlarmList; }
    void CommsFailed(const QString& reason) { CommsLostAlarm->CommsFailed(reason); }
    void CommsRestored() { CommsLostAlarm->CommsRestored(); }

    // Declared before the alarm that files its alarm there, so that it goes after it.
    std::unique_ptr<TRpsAlarmList> AlarmList;
    std::unique_ptr<TRemoteCommsAlarm> CommsLostAlarm;
};

class TFyrnaAlarmStateElement : public TFyrnaAlarmStateElementInterface {
public:
    explicit TFyrnaAlarmStateElement(IFyrnaDevice& device);
    ~TFyrnaAlarmStateElement() override;

    void MibSpecAvailable() override;
    void AlarmStateAvailable() override;
    void PollingDisabled() override;
    void DestroyMibObjects() override;
    bool HasActiveAlarms(TFyrnaAlarmClass alarmClass) const;
    void RequestAnalogRefresh();
    // Called right after the device stored its new Pontal (or none).
    void PontalChanged(IPontal* oldPontal);

    // The transitions: the new state becomes current and runs its Enter; the state it replaced is
    // freed once the outermost transition or callback has returned, so a state that passes straight
    // on never frees one still running.
    template <class TState>
    void ChangeSystemState()
    {
        ChangeState(FSystemState, std::make_unique<TState>(*this));
    }
    template <class TState>
    void ChangeRectifierState()
    {
        ChangeState(FRectifierState, std::make_unique<TState>(*this));
    }
    // The transition within the machine the state belongs to.
    template <class TState>
    void ChangeMachineState()
    {
        if constexpr (std::is_base_of_v<TSystemAlarmPollState, TState>)
            ChangeSystemState<TState>();
        else
            ChangeRectifierState<TState>();
    }
    // A read of the list inside the alarm-poll session (cache 0: none), reported to the current
    // state of that machine; the handle.
    TCommandHandle QueueRead(TMibObjectList& objects, int cacheIndex, bool systemMachine, const QString& statusText = {});
    void CancelRead(TFyrnaAlarmRead& read);

    // Null on a device of another class (tests).
    TFyrna* Fyrna() const;
    TFyrnaAlarmConfigElement* AlarmConfig() const;
    TFyrnaAlarmConfigProxyForState& ConfigView() { return *FConfigView; }
    TFyrnaAlarmConfigProxyRectifierObjects& RectifierObjects() { return *FRectifierObjects; }
    TAlarmPollState& SystemState() const { return *FSystemState; }
    TAlarmPollState& RectifierState() const { return *FRectifierState; }
    bool IsPacked() const;
    int GetConfigCrc() const;
    // The latest event of this alarm state; none without one.
    std::optional<std::uint32_t> CurrentLatestEvent() const;
    // The configuration has told which system alarms there are.
    bool SystemAlarmsKnown() const;
    // The member's Pontal as a device, or null.
    TRps* PontalRps() const;
    // The state of that alarm, made (and listed) when missing.
    TFyrnaSystemAlarmState& FindOrCreateSystemState(int alarmNumber);
    TFyrnaSystemAlarmState* FindSystemState(int alarmNumber) const;
    void AlarmStateReceived();
    // After a machine reconciled its alarms: a data poll when one was raised (if so configured), the
    // analogues refreshed and the alarm state's age restarted.
    void AlarmsProcessed(bool raised);
    // Whether the interface reports rectifier alarms at all.
    bool HasRectifierAlarms() const;
    bool IsRelease2() const;
    // The state of that alarm kind of that rectifier, made (and listed) when missing.
    TFyrnaRectifierAlarmState& FindOrCreateRectifierState(int alarmNumber, int rectifierNumber);
    TFyrnaRectifierAlarmState* FindRectifierState(int alarmNumber, int rectifierNumber) const;
    // How the rectifier is named in its alarms.
    QString PositionText(int rectifierNumber) const;

    bool Registered = false;
    bool AnalogRefreshRequested = false;
    TMibObject* SystemAlarmStates = nullptr;
    TMibObject* RectAlarmStates[3] = {};
    TMibObject* UrgentSummary = nullptr;
    TMibObject* NonUrgentSummary = nullptr;
    TMibObject* RectifierUrgent = nullptr;
    TMibObject* RectifierNonUrgent = nullptr;
    TMibObject* LatestEvent = nullptr;
    // The alarm state each machine last reconciled: its latest event and, for the system alarms,
    // the configuration CRC. None until the machine has reconciled one since the objects were bound,
    // so that it reads the next: a state taken as seen before its alarms were processed would hide
    // them until the device logs another event.
    std::optional<std::uint32_t> SystemLatestEvent;
    std::optional<int> SystemConfigCrc;
    std::optional<std::uint32_t> RectifierLatestEvent;
    // Keyed by the alarm number in decimal, in text order.
    std::map<QString, std::unique_ptr<TFyrnaSystemAlarmState>> SystemStates;
    // Keyed "a<alarm>r<rectifier>", in text order.
    std::map<QString, std::unique_ptr<TFyrnaRectifierAlarmState>> RectifierStates;
    // "rrectv-Registration-Status" of the positions that may hold a rectifier, in their order.
    std::vector<std::unique_ptr<TMibObject>> RegistrationObjects;
    TFyrnaAlarmRead ConfigurationInfoRead;
    TFyrnaAlarmRead AnalogRead;

private:
    void ChangeState(std::unique_ptr<TAlarmPollState>& current, std::unique_ptr<TAlarmPollState> next);
    // Runs a call into a state; retired states are freed after the outermost call.
    void Dispatch(TAlarmPollState& state, void (TAlarmPollState::*call)());
    void Dispatch(bool systemMachine, void (TAlarmPollState::*call)(TCommandHandle), TCommandHandle handle);
    class TDispatchScope;
    void FirstAlarmState();
    void CheckConfigurationInfo();
    void PollMachines();
    void RegisterFirstStateObjects();
    void UnregisterFirstStateObjects();
    void ForgetReconciledStates();
    void ReadDone(TFyrnaAlarmRead& read);
    void MoveAlarm(TSystemAlarm& from, std::unique_ptr<TSystemAlarm> to);

    std::unique_ptr<TAlarmPollState> FSystemState;
    std::unique_ptr<TAlarmPollState> FRectifierState;
    std::unique_ptr<TFyrnaAlarmConfigProxyForState> FConfigView;
    std::unique_ptr<TFyrnaAlarmConfigProxyRectifierObjects> FRectifierObjects;
    std::vector<std::unique_ptr<TAlarmPollState>> FRetired;
    int FDispatchDepth = 0;
    // Callbacks of reads still queued when the element goes find it gone.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

template <class TMachineState, class TIdle>
void TSingleReadState<TMachineState, TIdle>::CommandSucceeded(TCommandHandle handle)
{
    if (!Read.Pending || handle != Read.Handle)
        return;
    Read.Pending = false;
    ReadDone();
}

template <class TMachineState, class TIdle>
void TSingleReadState<TMachineState, TIdle>::CommandFailed(TCommandHandle handle)
{
    if (!Read.Pending || handle != Read.Handle)
        return;
    Read.Pending = false;
    this->Element.template ChangeMachineState<TIdle>();
}

template <class TMachineState, class TIdle>
void TSingleReadState<TMachineState, TIdle>::Stop()
{
    if (!Read.Pending)
        return;
    this->Element.CancelRead(Read);
    this->Element.template ChangeMachineState<TIdle>();
}

template <class TMachineState, class TIdle>
void TProcessAlarmsState<TMachineState, TIdle>::Enter()
{
    try {
        TAlarmUpdateBatch batch;
        Reconcile();
    } catch (...) {
        this->Element.template ChangeMachineState<TIdle>();
        throw;
    }
    this->Element.AlarmsProcessed(FRaised);
    this->Element.template ChangeMachineState<TIdle>();
}

}  // namespace ovd
