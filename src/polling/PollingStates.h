#pragma once
// The polling machine's states for one session the connectors opened, state by event (others
// ignored; every DisableComms that leads to the close makes the machine stopping):
//   TPSCheckIdentity          read -> TPSGetCRC; changed interface version: the device's polling
//                             restarts
//   TPSGetCRC                 read -> TPSGetAlarmState (skipped for a Lisko)
//   TPSGetAlarmState          read -> TPSClearAlarmReportFlag when alarm commands wait or in a
//                             data poll, else TPSAlarmPollComplete
//   TPSClearAlarmReportFlag   written (or nothing to write) -> TPSProcessAlarmCommands
//   TPSProcessAlarmCommands   the alarm commands one by one -> TPSAlarmPollComplete
//   TPSAlarmPollComplete      data poll -> TPSGetConfig1, else TPSProcessCommands
//   TPSGetConfig1, 2          only when the CRC changed, through the polled-value cache; once
//                             more when the second group's events bound further objects
//   TPSGetRealTime1, 2        -> TPSProcessCommands
//   TPSProcessCommands        the commands one by one -> TPSHoldConnection while held, a second
//                             alarm poll when a command asked for one, else TPSCloseSession
//   TPSHoldConnection         a command queued or 5000 ms -> TPSProcessCommands
//   TPSCloseSession           closed, data error, session error -> TPSSessionClosed
//   TPSSessionClosed          -> TESDisabled, TESConnecting (re-enabling) or TPSIdle
// The reads: data error or refusal -> TPSCloseSession; session error -> TPSSessionClosed.

#include "polling/OvdPollingMachine.h"

#include <memory>
#include <vector>

namespace ovd {

class TMibObject;
class TPSCloseSession;
class TPSSessionClosed;

// The base of the reads and the report-flag write; never entered itself.
class TPSGetMibObjects : public TOvdReadingState<TPSCloseSession, TPSSessionClosed> {
public:
    using TOvdReadingState::TOvdReadingState;
};

class TPSCheckIdentity : public TPSGetMibObjects {
public:
    using TPSGetMibObjects::TPSGetMibObjects;
    const char* Name() const override { return "TPSCheckIdentity"; }
    void Initiate() override;
    void ResponseOK() override;
    void DataError(int code, const QString& text) override;
};

class TPSGetCRC : public TPSGetMibObjects {
public:
    explicit TPSGetCRC(TOvdPollingMachine& machine);
    ~TPSGetCRC() override;
    const char* Name() const override { return "TPSGetCRC"; }
    void Initiate() override;
    void ResponseOK() override;

private:
    std::unique_ptr<TMibObjectList> FList;
};

class TPSGetAlarmState : public TPSGetMibObjects {
public:
    using TPSGetMibObjects::TPSGetMibObjects;
    const char* Name() const override { return "TPSGetAlarmState"; }
    void Initiate() override;
    void ResponseOK() override;
};

class TPSClearAlarmReportFlag : public TPSGetMibObjects {
public:
    explicit TPSClearAlarmReportFlag(TOvdPollingMachine& machine);
    ~TPSClearAlarmReportFlag() override;
    const char* Name() const override { return "TPSClearAlarmReportFlag"; }
    void Initiate() override;
    void ResponseOK() override;

private:
    std::unique_ptr<TMibObjectList> FList;
    std::unique_ptr<TMibObject> FFlag;
    std::uint64_t FStamp = 0;
};

// A configuration group: only what the polled-value cache cannot supply is read. Objects bound
// once the second group has been read (rows of a table whose count came with it) are read by one
// more pass over both groups in the same session, which again runs the groups' events.
class TPSGetConfig : public TPSGetMibObjects {
public:
    TPSGetConfig(TOvdPollingMachine& machine, int group, bool again);
    ~TPSGetConfig() override;

protected:
    void Load();

    const int FGroup;
    // The pass that reads what the first one bound.
    const bool FAgain;
    std::unique_ptr<TMibObjectList> FList;
};

class TPSGetConfig1 : public TPSGetConfig {
public:
    explicit TPSGetConfig1(TOvdPollingMachine& machine, bool again = false) : TPSGetConfig(machine, 1, again) {}
    const char* Name() const override { return "TPSGetConfig1"; }
    void Initiate() override;
    void ResponseOK() override;
};

class TPSGetConfig2 : public TPSGetConfig {
public:
    explicit TPSGetConfig2(TOvdPollingMachine& machine, bool again = false) : TPSGetConfig(machine, 2, again) {}
    const char* Name() const override { return "TPSGetConfig2"; }
    void Initiate() override;
    void ResponseOK() override;
};

class TPSGetRealTime1 : public TPSGetMibObjects {
public:
    using TPSGetMibObjects::TPSGetMibObjects;
    const char* Name() const override { return "TPSGetRealTime1"; }
    void Initiate() override;
    void ResponseOK() override;
};

class TPSGetRealTime2 : public TPSGetMibObjects {
public:
    using TPSGetMibObjects::TPSGetMibObjects;
    const char* Name() const override { return "TPSGetRealTime2"; }
    void Initiate() override;
    void ResponseOK() override;
};

// The base of the two states that run commands, one at a time as the machine's active command.
class TPSCommandState : public TOvdPollingState {
public:
    using TOvdPollingState::TOvdPollingState;
    void CommandFinished(TCommandHandle handle) override;
    void CancelCommand(TCommandHandle handle) override;
    void DisableComms() override;
    void SessionError(const QString& text) override;

protected:
    // Gives the command the session and the device and executes it.
    void Start(std::unique_ptr<TOvdCommand> command);
    // Frees the active command; one that finished inside its own Execute goes once that returns.
    void FreeActive();
    virtual void RunNext() = 0;
    // What a finished command leaves behind before it is freed.
    virtual void Finished(TOvdCommand& command) { (void)command; }

private:
    int FExecuting = 0;
    std::vector<std::unique_ptr<TOvdCommand>> FDone;
};

class TPSProcessAlarmCommands : public TPSCommandState {
public:
    using TPSCommandState::TPSCommandState;
    const char* Name() const override { return "TPSProcessAlarmCommands"; }
    void Initiate() override;

protected:
    void RunNext() override;
};

class TPSAlarmPollComplete : public TOvdPollingState {
public:
    using TOvdPollingState::TOvdPollingState;
    const char* Name() const override { return "TPSAlarmPollComplete"; }
    void Initiate() override;
};

class TPSProcessCommands : public TPSCommandState {
public:
    using TPSCommandState::TPSCommandState;
    const char* Name() const override { return "TPSProcessCommands"; }
    void Initiate() override;
    void SessionHandleChanged(std::uint32_t handle) override;

protected:
    void RunNext() override;
    void Finished(TOvdCommand& command) override;

private:
    std::unique_ptr<TOvdCommand> TakeNext();
};

class TPSHoldConnection : public TGuardedState<TOvdPollingState, TOvdPollingMachine> {
public:
    using TGuardedState::TGuardedState;
    static constexpr int kHoldMs = 5000;
    const char* Name() const override { return "TPSHoldConnection"; }
    void Initiate() override;
    void CommandQueued() override;
    void DisableComms() override;
    void SessionError(const QString& text) override;
};

class TPSCloseSession : public TOvdClosingState<TPSSessionClosed> {
public:
    using TOvdClosingState::TOvdClosingState;
    const char* Name() const override { return "TPSCloseSession"; }
    void Initiate() override;
    void CommandQueued() override;
    void DataError(int code, const QString& text) override;
    void SessionError(const QString& text) override;

private:
    // The session's own failure, which an error of the close request leaves standing.
    bool FDataErrorBefore = false;
    bool FSessionErrorBefore = false;
};

class TPSSessionClosed : public TOvdPollingState {
public:
    using TOvdPollingState::TOvdPollingState;
    const char* Name() const override { return "TPSSessionClosed"; }
    void Initiate() override;
};

}  // namespace ovd
