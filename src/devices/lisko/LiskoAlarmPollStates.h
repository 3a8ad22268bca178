#pragma once
// The Lisko's alarm-poll machine, one class per state. From idle, each later alarm-state reading
// checks the status summary and goes on to read the fitted-alarm table (once per binding), then
// the active flags of the fitted alarms, or clears the listed alarms without a read, and ends in
// reconciling the device's alarm list; a failed or cancelled read goes back to idle.
//
//   Idle             -- alarm state read --> CheckSummary
//   CheckSummary     -- enter --> GetFittedAlarms, ClearLocalAlarms or Idle
//   GetFittedAlarms  -- fitted known, read done --> GetAlarmStates; read failed, cancel --> Idle
//   GetAlarmStates   -- read done --> ProcessAlarms; read failed, cancel --> Idle
//   ClearLocalAlarms -- enter --> ProcessAlarms
//   ProcessAlarms    -- enter --> Idle

#include "devices/framework/OvdCommand.h"
#include "mib/MibObjectList.h"

#include <memory>
#include <vector>

namespace ovd {

class TLiskoAlarms;
class TMibObject;

class TLiskoAlarmPollState {
public:
    explicit TLiskoAlarmPollState(TLiskoAlarms& alarms) : Alarms(alarms) {}
    virtual ~TLiskoAlarmPollState() = default;
    TLiskoAlarmPollState(const TLiskoAlarmPollState&) = delete;
    TLiskoAlarmPollState& operator=(const TLiskoAlarmPollState&) = delete;

    virtual const char* Name() const = 0;
    virtual void Enter() {}
    virtual void AlarmStateAvailable() {}
    virtual void CommandSucceeded(TCommandHandle) {}
    virtual void CommandFailed(TCommandHandle) {}
    virtual void Cancel() {}

    TLiskoAlarms& Alarms;
};

class TLiskoAPSIdle : public TLiskoAlarmPollState {
public:
    using TLiskoAlarmPollState::TLiskoAlarmPollState;
    const char* Name() const override { return "TLiskoAPSIdle"; }
    void AlarmStateAvailable() override;
};

class TLiskoAPSCheckSummary : public TLiskoAlarmPollState {
public:
    using TLiskoAlarmPollState::TLiskoAlarmPollState;
    const char* Name() const override { return "TLiskoAPSCheckSummary"; }
    void Enter() override;
};

// A state that reads a list of objects in the alarm session.
class TLiskoAlarmReadState : public TLiskoAlarmPollState {
public:
    using TLiskoAlarmPollState::TLiskoAlarmPollState;
    // A read still queued goes with the state: its objects do.
    ~TLiskoAlarmReadState() override;
    void CommandSucceeded(TCommandHandle handle) override;
    void CommandFailed(TCommandHandle handle) override;
    void Cancel() override;

    TMibObjectList Objects;
    TCommandHandle Handle = 0;
    bool CommandActive = false;

protected:
    void Read();
    virtual void ReadDone() = 0;
};

class TLiskoAPSGetFittedAlarms : public TLiskoAlarmReadState {
public:
    using TLiskoAlarmReadState::TLiskoAlarmReadState;
    const char* Name() const override { return "TLiskoAPSGetFittedAlarms"; }
    void Enter() override;

    // 'rae-Alarm' [1] to [24].
    std::vector<std::unique_ptr<TMibObject>> Cells;

protected:
    void ReadDone() override;
};

class TLiskoAPSGetAlarmStates : public TLiskoAlarmReadState {
public:
    using TLiskoAlarmReadState::TLiskoAlarmReadState;
    const char* Name() const override { return "TLiskoAPSGetAlarmStates"; }
    void Enter() override;

protected:
    void ReadDone() override;
};

class TLiskoAPSClearLocalAlarms : public TLiskoAlarmPollState {
public:
    using TLiskoAlarmPollState::TLiskoAlarmPollState;
    const char* Name() const override { return "TLiskoAPSClearLocalAlarms"; }
    void Enter() override;
};

class TLiskoAPSProcessAlarms : public TLiskoAlarmPollState {
public:
    using TLiskoAlarmPollState::TLiskoAlarmPollState;
    const char* Name() const override { return "TLiskoAPSProcessAlarms"; }
    void Enter() override;
};

}  // namespace ovd
