#pragma once
// The polling machine's enabling sequence, state by event (others ignored):
//   TESDisabled           EnableComms -> TESConnecting
//   TESConnecting         opened -> TESCheckSlaveType; data error -> TESCommsLost;
//                         DisableComms -> TESDisabled
//   TESCheckSlaveType, TESGetMibVersions, TESGetSerialNumber, TESCheckCommsEnabled,
//   TESGetAlarmState      read -> the next in that order (the last -> TESCloseSession); data error
//                         or refusal -> TESCloseSession; session error -> TESSessionClosed;
//                         DisableComms -> TESCloseSession (stopping)
//   TESCloseSession       closed, data error, session error -> TESSessionClosed; DisableComms:
//                         stopping; EnableComms: re-enabling
//   TESSessionClosed      stopping -> TESDisabled; re-enabling -> TESConnecting; an error ->
//                         TESCommsLost; else TESEnabled
//   TESCommsLost          retry timer -> TESConnecting; DisableComms -> TESDisabled
//   TESEnabled            -> TPSIdle

#include "polling/OvdPollingMachine.h"

#include <memory>

namespace ovd {

class TMibObject;
class TESCloseSession;
class TESSessionClosed;

// After a session's end: a stopping machine is disabled, a re-enabling one connects again with
// the remembered settings; false when the machine is neither.
bool LeaveClosedSession(TOvdPollingMachine& machine);

class TESDisabled : public TOvdPollingState {
public:
    using TOvdPollingState::TOvdPollingState;
    const char* Name() const override { return "TESDisabled"; }
    void Initiate() override;
    void EnableComms(TCommsSettings& settings) override;
};

class TESConnecting : public TOvdRequestingState {
public:
    using TOvdRequestingState::TOvdRequestingState;
    const char* Name() const override { return "TESConnecting"; }
    void Initiate() override;
    void Progress(TRequestState state) override;
    void ResponseOK() override;
    void DataError(int code, const QString& text) override;
    void DisableComms() override;

private:
    bool FConnectingShown = false;
};

// Waits the retry interval.
class TESCommsLost : public TGuardedState<TOvdPollingState, TOvdPollingMachine> {
public:
    using TGuardedState::TGuardedState;
    const char* Name() const override { return "TESCommsLost"; }
    void Initiate() override;
    void DisableComms() override;
};

// The base of the enabling reads; never entered itself.
class TESGetMibObjects : public TOvdReadingState<TESCloseSession, TESSessionClosed> {
public:
    using TOvdReadingState::TOvdReadingState;

protected:
    // Reads the list, or goes on at once when it is empty and may be.
    template <class TNext>
    void ReadOrSkip(const TMibObjectList& list, bool skipWhenEmpty);
    // Runs the manager's operation on the read values, then goes on unless it refused the device.
    template <class TNext>
    void Polled(void (TPollingManager::*operation)());
};

class TESCheckSlaveType : public TESGetMibObjects {
public:
    explicit TESCheckSlaveType(TOvdPollingMachine& machine);
    ~TESCheckSlaveType() override;
    const char* Name() const override { return "TESCheckSlaveType"; }
    void Initiate() override;
    void ResponseOK() override;

private:
    std::unique_ptr<TMibObject> FSlaveType;
    std::unique_ptr<TMibObjectList> FList;
};

class TESGetMibVersions : public TESGetMibObjects {
public:
    using TESGetMibObjects::TESGetMibObjects;
    const char* Name() const override { return "TESGetMibVersions"; }
    void Initiate() override;
    void ResponseOK() override;
};

class TESGetSerialNumber : public TESGetMibObjects {
public:
    using TESGetMibObjects::TESGetMibObjects;
    const char* Name() const override { return "TESGetSerialNumber"; }
    void Initiate() override;
    void ResponseOK() override;
};

class TESCheckCommsEnabled : public TESGetMibObjects {
public:
    using TESGetMibObjects::TESGetMibObjects;
    const char* Name() const override { return "TESCheckCommsEnabled"; }
    void Initiate() override;
    void ResponseOK() override;
};

class TESGetAlarmState : public TESGetMibObjects {
public:
    using TESGetMibObjects::TESGetMibObjects;
    const char* Name() const override { return "TESGetAlarmState"; }
    void Initiate() override;
    void ResponseOK() override;
};

class TESCloseSession : public TOvdClosingState<TESSessionClosed> {
public:
    using TOvdClosingState::TOvdClosingState;
    const char* Name() const override { return "TESCloseSession"; }
    void DataError(int code, const QString& text) override;
    void SessionError(const QString& text) override;
};

class TESSessionClosed : public TOvdPollingState {
public:
    using TOvdPollingState::TOvdPollingState;
    const char* Name() const override { return "TESSessionClosed"; }
    void Initiate() override;
};

class TESEnabled : public TOvdPollingState {
public:
    using TOvdPollingState::TOvdPollingState;
    const char* Name() const override { return "TESEnabled"; }
    void Initiate() override;
};

}  // namespace ovd
