/*
 * Declares one class per phase of a modem call, each overriding just the events that matter in
 * that phase; the rest fall through to empty defaults. The device builds a state, makes it current
 * and then calls Enter, and events go to the current state alone. What a phase needs to remember,
 * such as its timer or a flag, lives in its state object and starts fresh with each entry.
 * Counters that must survive a change of state are kept in the device.
 */
#pragma once
// The modem device's states. The graph, event → next state:
//
//   Closed                 Open → Opening; StartListening → ListeningForCallback
//   ListeningForCallback   CallAccepted → Answering; Open → WaitingToOpen; PortClosed → PausingBefore-
//                          ListeningForCallback (5 re-arms) or Closed + OnListenFailed
//   PausingBeforeListen…   timer → ListeningForCallback; Open → Opening
//   Opening                CallConnected → ExecuteScript; PortClosed → RetryingOpen (within 5 s) or
//                          PausingToEnsureClosed + 106
//   RetryingOpen           timer → Opening
//   ExecuteScript          complete → PausingToEnsureCarrier, or ExpectingDisconnect (poll by callback)
//   ExpectingDisconnect    PortClosed → PausingToEnsureClosed + OnClosed; timer → 108
//   PausingToEnsureCarrier timer → Open + OnOpened
//   PausingAfterCallback   timer → OpenForCallback + OnCallAnswered
//   Open, OpenForCallback  Disconnect → Closing; HangUp → ClosingSilently; PortClosed → PausingToEnsureClosed
//   Closing, ClosingSilently  PortClosed → PausingToEnsureClosed
//   Answering              CallConnected → PausingAfterCallback
//   WaitingToOpen          PortClosed → PausingBeforeOpening
//   PausingToEnsureClosed  timer → Closed;   PausingBeforeOpening  timer → Opening

#include "comms/base/CommTimer.h"
#include "comms/devices/ModemScriptSink.h"

#include <QByteArray>
#include <memory>

namespace ovd {

class TTapiDevice;

// Base of the states. An event that a state does not override is ignored, and the two that return
// bool answer false, which hands the bytes or the timeout on to the base device.
class TTapiState {
public:
    explicit TTapiState(TTapiDevice& device) : FDevice(device) {}
    virtual ~TTapiState() = default;
    TTapiState(const TTapiState&) = delete;
    TTapiState& operator=(const TTapiState&) = delete;

    virtual const char* Name() const = 0;
    virtual bool IsOpen() const { return false; }
    // While true, the device accepts new settings. It does not mean that the line is closed:
    // listening and the silent close are idle too.
    virtual bool IsIdle() const { return false; }
    virtual bool IsOpenForCallback() const { return false; }
    virtual void Open() {}
    virtual void Close() {}
    virtual void Disconnect() {}
    // Abandons an open link; the states before Open are ended with Close instead.
    virtual void HangUp() {}
    virtual void StartListening() {}
    virtual void StopListening() {}
    virtual void CallConnected() {}
    // True when the state took the bytes.
    virtual bool DataAvailable(const QByteArray& bytes) { return false; }
    // True when the state took the expiry.
    virtual bool TimerExpired() { return false; }
    virtual void CallAccepted() {}
    // The far end dropped the call; the port may still be open, and its closing comes separately
    // as PortClosed.
    virtual void CallDisconnected() {}
    // Runs once the state is current, so it may change the state again or throw. The very first
    // state of a device is not entered.
    virtual void Enter() {}
    virtual void PortClosed() {}

protected:
    TTapiDevice& Device() const { return FDevice; }
    // A timer whose expiry comes back to the current state as TimerExpired.
    std::unique_ptr<ICommTimer> StateTimer();

private:
    // Not owned: the device holds the state machine and so outlives its states.
    TTapiDevice& FDevice;
};

// The class name doubles as the state's name. A state derived from another concrete state needs
// the macro again, or it would report its base's name.
#define OVD_TAPI_STATE(name) \
    const char* Name() const override { return #name; }

class TtsClosed : public TTapiState {
public:
    // A listening modem re-arms itself whenever it becomes idle, unless the listen just failed.
    explicit TtsClosed(TTapiDevice& device, bool rearm = true) : TTapiState(device), FRearm(rearm) {}
    OVD_TAPI_STATE(TtsClosed)
    bool IsIdle() const override { return true; }
    void Open() override;
    void Disconnect() override;
    void StartListening() override;
    void Enter() override;

private:
    // False after a failed listen, which keeps the modem closed until the next StartListening or a
    // later return to this state.
    bool FRearm;
};

// Waits for a ring. It counts as idle, so settings can change while the modem listens.
class TtsListeningForCallback : public TTapiState {
public:
    using TTapiState::TTapiState;
    OVD_TAPI_STATE(TtsListeningForCallback)
    bool IsIdle() const override { return true; }
    void Enter() override;
    void Open() override;
    void StopListening() override;
    void CallAccepted() override;
    void PortClosed() override;
    void Disconnect() override;
};

// The gap between two listens, after a busy modem or a closed port. PortClosed is not handled, so
// a late close does no harm to the count.
class TtsPausingBeforeListeningForCallback : public TTapiState {
public:
    using TTapiState::TTapiState;
    OVD_TAPI_STATE(TtsPausingBeforeListeningForCallback)
    static constexpr int kPauseMs = 1000;
    bool IsIdle() const override { return true; }
    void Enter() override;
    bool TimerExpired() override;
    void Open() override;
    void StopListening() override;
    void Disconnect() override;

private:
    std::unique_ptr<ICommTimer> FTimer;
};

// One dial. Each retry makes a new object, while the attempts left are counted in the device.
class TtsOpening : public TTapiState {
public:
    using TTapiState::TTapiState;
    OVD_TAPI_STATE(TtsOpening)
    // A dial that fails sooner than this is worth repeating.
    static constexpr int kQuickFailureMs = 5000;
    void Enter() override;
    void CallConnected() override;
    void PortClosed() override;
    void Close() override;

private:
    // Start of this dial alone, so the quick failure limit is measured per attempt and not from
    // the first one.
    qint64 FDialStartedMs = 0;
};

// The gap before the same number is dialed again. Attempts is not refilled, so repeated quick
// failures do run out.
class TtsRetryingOpen : public TTapiState {
public:
    explicit TtsRetryingOpen(TTapiDevice& device);
    OVD_TAPI_STATE(TtsRetryingOpen)
    bool TimerExpired() override;
    void Close() override;

private:
    std::unique_ptr<ICommTimer> FTimer;
};

// Is both the state and the sink of the running script, so the script's calls land here and must
// not come after the state is gone; the destructor sees to that.
class TtsExecuteScript : public TTapiState, public IModemScriptSink {
public:
    using TTapiState::TTapiState;
    ~TtsExecuteScript() override;
    OVD_TAPI_STATE(TtsExecuteScript)
    static constexpr int kScriptBlockBytes = 32;
    void Enter() override;
    bool DataAvailable(const QByteArray& bytes) override;
    void Close() override;
    void PortClosed() override;
    void ScriptComplete() override;
    void ScriptFailed(int code, const QString& text) override;
    void SendText(const QString& text) override;

private:
    // Stays false when there is no script, and guards each use of the device's Script apart from
    // the check in Enter.
    bool FStarted = false;
};

// Follows the script when polling by callback: here the far end has to hang up, within
// HangUpTimeoutMs.
class TtsExpectingDisconnect : public TTapiState {
public:
    explicit TtsExpectingDisconnect(TTapiDevice& device);
    OVD_TAPI_STATE(TtsExpectingDisconnect)
    void CallDisconnected() override { FDisconnected = true; }
    bool TimerExpired() override;
    void PortClosed() override;
    void Close() override;

private:
    std::unique_ptr<ICommTimer> FTimer;
    // Read when the timer expires, where it turns a timeout into a normal close. The device passes
    // this event on only while it is listening.
    bool FDisconnected = false;
};

// Lets the carrier settle for CarrierPause ms before the link is used. Losing the line or closing
// within that time means that OnOpened is never fired for the call.
class TtsPausingToEnsureCarrier : public TTapiState {
public:
    using TTapiState::TTapiState;
    OVD_TAPI_STATE(TtsPausingToEnsureCarrier)
    void Enter() override;
    bool TimerExpired() override;
    void PortClosed() override;
    void Close() override;

protected:
    // For the derived state too, whose handlers replace these but end the same pause.
    void StopTimers();

private:
    std::unique_ptr<ICommTimer> FTimer;
};

// The same pause for an incoming call, with results reported as call events instead of open and
// error events. Unlike its base it is idle, so settings are accepted.
class TTsPausingAfterCallback : public TtsPausingToEnsureCarrier {
public:
    using TtsPausingToEnsureCarrier::TtsPausingToEnsureCarrier;
    OVD_TAPI_STATE(TTsPausingAfterCallback)
    bool IsIdle() const override { return true; }
    bool TimerExpired() override;
    void PortClosed() override;
    void StopListening() override;
    void Open() override;
};

class TtsOpen : public TTapiState {
public:
    using TTapiState::TTapiState;
    OVD_TAPI_STATE(TtsOpen)
    bool IsOpen() const override { return true; }
    void Disconnect() override;
    void HangUp() override;
    void PortClosed() override;
};

// Answers true to both IsOpen and IsOpenForCallback, and closes exactly as TtsOpen does.
class TtsOpenForCallback : public TtsOpen {
public:
    using TtsOpen::TtsOpen;
    OVD_TAPI_STATE(TtsOpenForCallback)
    bool IsOpenForCallback() const override { return true; }
};

// Hangs up on entry and stays until the port reports its close, as there is no timer here.
class TtsClosing : public TTapiState {
public:
    using TTapiState::TTapiState;
    OVD_TAPI_STATE(TtsClosing)
    void Enter() override;
    void PortClosed() override;
    // The one step in which the loud and the silent close differ; PortClosed calls it after the
    // state has changed.
    virtual void ReportClosed();
};

// A hang-up nobody asked to hear about. It is idle, and an Open during it is remembered by moving
// to TtsWaitingToOpen.
class TtsClosingSilently : public TtsClosing {
public:
    using TtsClosing::TtsClosing;
    OVD_TAPI_STATE(TtsClosingSilently)
    bool IsIdle() const override { return true; }
    void ReportClosed() override;
    void Disconnect() override { FReportWanted = true; }
    void Open() override;

private:
    // Set by a Disconnect during the hang-up, which turns the silent close into a reported one.
    bool FReportWanted = false;
};

// Between accepting a ring and the connection. An Open in this phase is ignored.
class TtsAnswering : public TTapiState {
public:
    using TTapiState::TTapiState;
    OVD_TAPI_STATE(TtsAnswering)
    void CallConnected() override;
    void PortClosed() override;
    void StopListening() override;
};

// A dial is wanted but the old call is still closing. Not idle, so settings have to be in place
// before Open is called.
class TtsWaitingToOpen : public TTapiState {
public:
    using TTapiState::TTapiState;
    OVD_TAPI_STATE(TtsWaitingToOpen)
    void PortClosed() override;
    void Close() override;
};

// The port has closed and the modem gets PauseMs of rest. Idle, and Disconnect is answered at
// once.
class TtsPausingToEnsureClosed : public TTapiState {
public:
    explicit TtsPausingToEnsureClosed(TTapiDevice& device);
    OVD_TAPI_STATE(TtsPausingToEnsureClosed)
    bool IsIdle() const override { return true; }
    bool TimerExpired() override;
    void Open() override;
    void Disconnect() override;

protected:
    std::unique_ptr<ICommTimer> FTimer;
};

// The same rest with a dial at its end. It inherits being idle, so settings given during the pause
// still count: the number is read when TtsOpening is entered.
class TtsPausingBeforeOpening : public TtsPausingToEnsureClosed {
public:
    using TtsPausingToEnsureClosed::TtsPausingToEnsureClosed;
    OVD_TAPI_STATE(TtsPausingBeforeOpening)
    bool TimerExpired() override;
    void Close() override;
    // A dial is already planned. The inherited version would start the pause over with each call.
    void Open() override {}
};

#undef OVD_TAPI_STATE

}  // namespace ovd
