#pragma once
// Four key values of the Lisko (the float voltage, the system bus current, the battery temperature
// and the boost bus current) kept current between the slow data polls: the alarm poll starts a
// read of them in the alarm session when it finds something to do, and a data poll refreshes them
// when no alarm poll did since the last alarm state. A failed read keeps the values and their age.
//
//   Idle                -- start --> GetFittedAnalogues
//   GetFittedAnalogues  -- the four known, read done --> GetAnalogues; read failed, cancel --> Idle
//   GetAnalogues        -- read done, read failed, cancel --> Idle

#include "comms/base/StateMachine.h"
#include "core/DateTime.h"
#include "devices/framework/OvdCommand.h"
#include "devices/framework/PollingComms.h"
#include "devices/lisko/LiskoElement.h"
#include "mib/MibObjectList.h"

#include <memory>
#include <vector>

namespace ovd {

class TLiskoAnalogueChannels;
class TLiskoSystem;

class TLiskoAlarmPolledAnalogues : public TLiskoElement {
public:
    class TState {
    public:
        explicit TState(TLiskoAlarmPolledAnalogues& element) : Element(element) {}
        virtual ~TState();
        TState(const TState&) = delete;
        TState& operator=(const TState&) = delete;
        virtual const char* Name() const = 0;
        virtual void Enter() {}
        void CommandSucceeded(TCommandHandle handle);
        void CommandFailed(TCommandHandle handle);
        void Cancel();

        TLiskoAlarmPolledAnalogues& Element;
        TMibObjectList Objects;
        TCommandHandle Handle = 0;
        bool CommandActive = false;

    protected:
        void Read();
        virtual void ReadDone() {}
    };
    class TIdle : public TState {
    public:
        using TState::TState;
        const char* Name() const override { return "TIdle"; }
    };
    class TGetFittedAnalogues : public TState {
    public:
        using TState::TState;
        const char* Name() const override { return "TGetFittedAnalogues"; }
        void Enter() override;
        // 'rae-Analogue-Channel' [1] to [7].
        std::vector<std::unique_ptr<TMibObject>> Cells;

    protected:
        void ReadDone() override;
    };
    class TGetAnalogues : public TState {
    public:
        using TState::TState;
        const char* Name() const override { return "TGetAnalogues"; }
        void Enter() override;

    protected:
        void ReadDone() override;
    };

    TLiskoAlarmPolledAnalogues(ILiskoDevice& device, TLiskoSystem& system, TLiskoAnalogueChannels& channels);
    ~TLiskoAlarmPolledAnalogues() override;

    // A read in this alarm session; one still outstanding is dropped first.
    void StartRead();
    // Days since the last refresh, -1 when there was none.
    double GetAge() const;
    bool HasObjects() const { return FloatVoltage && BusCurrent && BatteryTemperature && BoostCurrent; }

    void AlarmStateAvailable() override { Fresh = false; }
    void RealTime2Available() override { RefreshFromDataPoll(); }
    void RealTime2Changed() override { RefreshFromDataPoll(); }
    void PollingDisabled() override;
    void DestroyMibObjects() override;

    template <class TNext>
    void ChangeState()
    {
        Machine.Dispatch([this](TState&) { Machine.template ChangeTo<TNext>(*this).Enter(); });
    }
    const TState& CurrentState() const { return Machine.Current(); }

    TLiskoSystem& System;
    TLiskoAnalogueChannels& Channels;
    TDateTime TimeStamp = -1.0;
    bool ValuesAvailable = false;
    // Refreshed since the last alarm-state reading.
    bool Fresh = false;
    bool Destroying = false;
    std::unique_ptr<TMibObject> FloatVoltage;
    std::unique_ptr<TMibObject> BusCurrent;
    std::unique_ptr<TMibObject> BatteryTemperature;
    std::unique_ptr<TMibObject> BoostCurrent;

private:
    void RefreshFromDataPoll();
    void CreateMissingObjects();
    std::unique_ptr<TMibObject> NewChannelValue(int code);
    TCommandHandle QueueRead(TMibObjectList& objects);

    TStateMachine<TState> Machine;
    TLifeToken FLife;
};

}  // namespace ovd
