#pragma once
// The states of the Fyrna system-alarm machine, one class per state. A cycle starts at Poll in
// TSAIdle and always ends there again: after processing, on a failed read, or on Stop.

#include "devices/fyrna/FyrnaAlarmStateElement.h"

namespace ovd {

class TSAIdle : public TSystemAlarmPollState {
public:
    using TSystemAlarmPollState::TSystemAlarmPollState;
    // Every state cell unset, so that nothing stale is taken for active.
    void Enter() override;
    void Poll() override;
    const char* Name() const override { return "TSAIdle"; }
};

// Whether anything needs reading this time.
class TSACheckSummary : public TSystemAlarmPollState {
public:
    using TSystemAlarmPollState::TSystemAlarmPollState;
    void Enter() override;
    const char* Name() const override { return "TSACheckSummary"; }
};

class TSACheckConfigCRC : public TSystemAlarmPollState {
public:
    using TSystemAlarmPollState::TSystemAlarmPollState;
    void Enter() override;
    const char* Name() const override { return "TSACheckConfigCRC"; }
};

class TSASingleReadState : public TSingleReadState<TSystemAlarmPollState, TSAIdle> {
public:
    using TSingleReadState::TSingleReadState;
};

// Which alarms are enabled and how urgent, while the configuration is newer than its last poll.
class TSAUploadEnabled : public TSASingleReadState {
public:
    using TSASingleReadState::TSASingleReadState;
    void Enter() override;
    const char* Name() const override { return "TSAUploadEnabled"; }

protected:
    void ReadDone() override;
};

// Which alarms are active.
class TSAUploadActive : public TSASingleReadState {
public:
    using TSASingleReadState::TSASingleReadState;
    void Enter() override;
    const char* Name() const override { return "TSAUploadActive"; }

protected:
    void ReadDone() override;
};

// The groups (cache 1) and the names and urgencies (cache 2) of the active alarms' copies.
class TSAUploadDetails : public TSystemAlarmPollState {
public:
    using TSystemAlarmPollState::TSystemAlarmPollState;
    void Enter() override;
    void CommandSucceeded(TCommandHandle handle) override;
    void CommandFailed(TCommandHandle handle) override;
    void Stop() override;
    const char* Name() const override { return "TSAUploadDetails"; }

    TFyrnaAlarmRead Groups;
    TFyrnaAlarmRead Labels;
};

// Reconciles the device's alarms, and those it files with its Pontal, with the states read.
class TSAProcessAlarms : public TProcessAlarmsState<TSystemAlarmPollState, TSAIdle> {
public:
    using TProcessAlarmsState::TProcessAlarmsState;
    const char* Name() const override { return "TSAProcessAlarms"; }

protected:
    void Reconcile() override;

private:
    void ReconcileAlarm(TSystemAlarm& alarm);
    void RaiseNewAlarms();
};

class TSAClearAlarms : public TClearAlarmsState<TSystemAlarmPollState, TSAProcessAlarms> {
public:
    using TClearAlarmsState::TClearAlarmsState;
    const char* Name() const override { return "TSAClearAlarms"; }
};

}  // namespace ovd
