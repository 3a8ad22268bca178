#pragma once
// A control process of the Fyrna controller, which the program starts and stops by a handshake:
// 1 is written into the process's start (stop) object, that object and the process state are read
// every half second until the state has changed as asked (or the state-change time-out passed),
// then 2 is written into the command object to release it and the state is read back once. Timed
// processes also know when they started, against the controller's seconds-on counter.

#include "comms/base/CommTimer.h"
#include "devices/fyrna/FyrnaFunction.h"
#include "mib/MibObjectList.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace ovd {

// The state object's value while the process runs.
constexpr int kFyrnaProcessActive = 432;

class TFyrnaControlFunction : public TFyrnaFunction {
public:
    // Rows of the table of every control function; a function's own rows follow.
    enum TControlObject { cfEnable, cfState, cfStart, cfStop, cfFirstOwn };
    enum TAction : std::uint8_t { raNone, raStart, raStop };

    // The name is translated when asked for.
    TFyrnaControlFunction(IFyrnaDevice& device, std::span<const TFyrnaObjectRow> rows, const char* name);
    ~TFyrnaControlFunction() override;

    // The state reads 432.
    virtual bool IsActive() const;
    virtual QString GetName() const;
    virtual void StartFastPoll();
    virtual void FastPollReceived();
    // Every outstanding request of the function withdrawn.
    virtual void CancelRequests();
    // Both ignored while a start or stop runs.
    virtual void Start();
    virtual void Stop();

    bool IsStarting() const { return RequestedAction == raStart; }
    bool IsStopping() const { return RequestedAction == raStop; }
    std::uint8_t GetRequestedAction() const { return RequestedAction; }
    TMibObject* StateObject() const { return Object(cfState); }

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void RealTime2Available() override;
    void RealTime2Changed() override;
    void PollingDisabled() override;
    void ResetCommandState() override;

protected:
    // A one-off request at the user's priority on the device's settings, outside any transaction.
    // Its events reach the function only while it lives; answers the request id. The request
    // copies the list, so a list made for the call will do.
    std::uint32_t QueueOneOff(bool isGet, const TMibObjectList& objects, std::function<void()> complete,
                              std::function<void(const QString& text)> error);
    void CancelOneOff(bool& pending, std::uint32_t requestId);
    // Tells the device's observers of a change.
    void SetRequestedAction(std::uint8_t action);
    // What the fast poll reads beyond the command and state objects.
    virtual void AddFastPollObjects(TMibObjectList& objects) { (void)objects; }
    // The fast poll saw the process start or stop.
    virtual void ActiveChanged(bool active) { (void)active; }
    // What a release cancels before its write: by default every request.
    virtual void CancelForRelease() { CancelRequests(); }
    void StopStateChangeTimer();
    void ShowError(const QString& text);

    bool LastActive = false;
    TMibObject* CommandObject = nullptr;

private:
    void SendCommand();
    void Release();
    void StateChangeTimedOut();
    // Writes the released command object alone; next runs when the write ends, either way.
    void WriteRelease(std::function<void()> next);
    void StopFastPoll();

    const char* FName;
    std::uint8_t RequestedAction = raNone;
    std::unique_ptr<ICommTimer> StateChangeTimer;
    TRecurringPoll FastPoll;
    std::uint32_t CommandWriteId = 0;
    bool CommandWritePending = false;
    std::uint32_t ReleaseWriteId = 0;
    bool ReleaseWritePending = false;
    TLifeToken FLife;
};

// A control process whose start time the controller keeps.
class TFyrnaTimedFunction : public TFyrnaControlFunction {
public:
    enum TTimedObject { tfStartTime = cfFirstOwn, tfSecondsOn, tfFirstOwn };

    using TFyrnaControlFunction::TFyrnaControlFunction;
    ~TFyrnaTimedFunction() override;

    virtual void ProcessStarted() {}
    virtual void ProcessStopped() {}
    // A poll of the state (real-time group 2 or the fast poll) read the process's end.
    virtual void ProcessEnded() { ProcessStopped(); }
    // The start time on the seconds-on counter; 0 while unknown.
    std::uint32_t GetStartTime() const;
    bool IsStartTimeValid() const { return StartTimeValid; }
    // Out of the real-time group 2 poll list when it is there.
    void ReleaseStartTime();

    void CancelRequests() override;
    void Config2Available() override;
    void RealTime2Available() override;
    void RealTime2Changed() override;
    void MonitorReset(TDateTime timeStamp) override;
    void ResetCommandState() override;

protected:
    void AddFastPollObjects(TMibObjectList& objects) override;
    void ActiveChanged(bool active) override;
    // Reads the start time with the seconds-on counter.
    void ReadStartTime();
    TMibObject* StartTimeObject() const { return Object(tfStartTime); }
    TMibObject* SecondsOnObject() const { return Object(tfSecondsOn); }

    bool StartTimeValid = false;

private:
    bool StartTimeRegistered = false;
    std::uint32_t StartTimeReadId = 0;
    bool StartTimeReadPending = false;
};

}  // namespace ovd
