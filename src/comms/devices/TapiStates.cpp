/*
 * Carries out the transitions of the modem line. A dial runs through opening, script and carrier
 * pause to the open state; an incoming call runs through listening, answering and a similar pause
 * to the open state for callbacks. Handlers replace the current state and often go on working
 * afterwards, so they must run inside the device's Run. The device's Attempts counter serves both
 * dialing and re-arming, and is set anew wherever one of the two begins. Once a line has closed, a
 * pause precedes the closed state, from which listening resumes if a handler is assigned.
 */
#include "comms/devices/TapiStates.h"

#include "comms/devices/TapiDevice.h"
#include "core/Codepage.h"

namespace ovd {

namespace {
// Total dials for one open, the first included: TtsOpening takes one off before each dial, so the
// tenth runs with 0 left and its failure is final.
constexpr int kDialAttempts = 10;
// Re-arms after the first listen: the sixth closed port in a row of listens gives up.
constexpr int kListenRearms = 5;
}  // namespace

std::unique_ptr<ICommTimer> TTapiState::StateTimer()
{
    return Device().CreateTimer();
}

// --- TtsClosed

void TtsClosed::Open()
{
    Device().Attempts = kDialAttempts;
    Device().ChangeState<TtsOpening>();
}

// There is no call to end, so the caller gets its OnClosed at once.
void TtsClosed::Disconnect()
{
    Device().FireClosed();
}

void TtsClosed::StartListening()
{
    Device().Attempts = kListenRearms;
    Device().ChangeState<TtsListeningForCallback>();
}

void TtsClosed::Enter()
{
    // Listening resumes here after a finished call or dial, with a full set of re-arms.
    if (FRearm && Device().Listening())
        StartListening();
}

// --- TtsListeningForCallback

void TtsListeningForCallback::Enter()
{
    TTapiDevice& device = Device();
    device.Modem().AnswerOnRing = device.Config().AutoAnswerRings;
    try {
        device.Modem().AutoAnswer();
    } catch (const EModemBusy&) {
        // A busy modem costs no re-arm: Attempts stays as it is and the next try follows after the
        // pause.
        device.CancelCall();
        device.ChangeState<TtsPausingBeforeListeningForCallback>();
    } catch (const EModemNotInstalled&) {
        device.CancelCall();
        // False stops TtsClosed from arming again at once, which would fail the same way and
        // recurse without a pause. The state is settled before the throw below.
        device.ChangeState<TtsClosed>(false);
        // Only the first arming answers its caller; a re-arm runs from a timer, where the
        // failure is the listen failing.
        if (device.StartingToListen())
            throw ECommCodedException::CreateCoded(134);
        device.FireListenFailed();
    }
}

// The state changes before the call is cancelled, so the close that follows leads on to the dial
// and is not counted as a failed listen.
void TtsListeningForCallback::Open()
{
    Device().ChangeState<TtsWaitingToOpen>();
    Device().CancelCall();
}

void TtsListeningForCallback::StopListening()
{
    Device().ChangeState<TtsClosingSilently>();
    Device().CancelCall();
}

void TtsListeningForCallback::CallAccepted()
{
    Device().ChangeState<TtsAnswering>();
    Device().FireCallAccepted();
}

void TtsListeningForCallback::PortClosed()
{
    TTapiDevice& device = Device();
    // Starting from 5, five closes each lead to a pause and a new listen; the next finds 0 and
    // reports the failure. The pause ignores PortClosed, so a close caused by CancelCall costs no
    // second re-arm.
    if (device.Attempts > 0) {
        --device.Attempts;
        device.ChangeState<TtsPausingBeforeListeningForCallback>();
        device.CancelCall();
    } else {
        device.ChangeState<TtsClosed>(false);
        device.FireListenFailed();
    }
}

// Only answers the caller; the modem goes on listening.
void TtsListeningForCallback::Disconnect()
{
    Device().FireClosed();
}

// --- TtsPausingBeforeListeningForCallback

void TtsPausingBeforeListeningForCallback::Enter()
{
    FTimer = StateTimer();
    FTimer->Start(kPauseMs);
}

bool TtsPausingBeforeListeningForCallback::TimerExpired()
{
    FTimer->Stop();
    Device().ChangeState<TtsListeningForCallback>();
    return true;
}

// Dials directly, without waiting for a close, since the call was already cancelled on the way
// into this pause.
void TtsPausingBeforeListeningForCallback::Open()
{
    Device().Attempts = kDialAttempts;
    Device().ChangeState<TtsOpening>();
}

void TtsPausingBeforeListeningForCallback::StopListening()
{
    FTimer->Stop();
    // TtsClosed does not arm again here, because the handler was cleared before this call.
    Device().ChangeState<TtsClosed>();
}

void TtsPausingBeforeListeningForCallback::Disconnect()
{
    Device().FireClosed();
}

// --- TtsOpening

void TtsOpening::Enter()
{
    TTapiDevice& device = Device();
    FDialStartedMs = device.NowMs();
    // Counted before dialing, so an attempt that throws is used up too. A throw is reported at
    // once and not repeated, unlike a quick close.
    --device.Attempts;
    try {
        device.Modem().Dial(device.PhoneNumber);
    } catch (const EModemNotInstalled&) {
        device.ChangeState<TtsPausingToEnsureClosed>();
        device.FireError(134, CommsCodeText(134));
    } catch (const EModemBusy&) {
        device.ChangeState<TtsPausingToEnsureClosed>();
        device.FireError(133, CommsCodeText(133));
    } catch (const ECommException& e) {
        device.ChangeState<TtsPausingToEnsureClosed>();
        device.FireError(106, e.Text());
    }
}

void TtsOpening::CallConnected()
{
    Device().ChangeState<TtsExecuteScript>();
}

void TtsOpening::PortClosed()
{
    TTapiDevice& device = Device();
    // A dial started at 100000 ms that closes at 103000 took 3000 ms and is repeated while
    // attempts remain; one that closes at 106000 took 6000 ms and ends with code 106.
    if (device.Attempts > 0 && device.NowMs() - FDialStartedMs < kQuickFailureMs) {
        device.ChangeState<TtsRetryingOpen>();
        return;
    }
    device.CancelCall();
    device.ChangeState<TtsPausingToEnsureClosed>();
    device.FireError(106, CommsCodeText(106));
}

void TtsOpening::Close()
{
    Device().ChangeState<TtsClosingSilently>();
    Device().CancelCall();
}

// --- TtsRetryingOpen

TtsRetryingOpen::TtsRetryingOpen(TTapiDevice& device) : TTapiState(device), FTimer(StateTimer())
{
    FTimer->Start(device.Config().PauseMs);
}

bool TtsRetryingOpen::TimerExpired()
{
    Device().ChangeState<TtsOpening>();
    return true;
}

// No call is up between two dials, so there is nothing to cancel and only the closing pause is
// left.
void TtsRetryingOpen::Close()
{
    Device().ChangeState<TtsPausingToEnsureClosed>();
}

// --- TtsExecuteScript

TtsExecuteScript::~TtsExecuteScript()
{
    // The script is shared and can outlive this state, so it must let go of its sink here.
    // FStarted also implies that Script is not null.
    if (FStarted)
        Device().Script->ReleaseSink();
}

void TtsExecuteScript::Enter()
{
    TTapiDevice& device = Device();
    // Without a script the state counts as completed at once.
    if (!device.Script) {
        ScriptComplete();
        return;
    }
    // Set before Start, so that a script which ends or calls back within Start already finds it
    // true and the destructor releases the sink.
    FStarted = true;
    device.Script->Start(this);
}

// The script gets blocks of at most 32 bytes: 70 bytes arrive as 32, 32 and 6. If it ends during
// the second block, IsCurrent stops the loop and the last 6 bytes are discarded, as the result is
// still true.
bool TtsExecuteScript::DataAvailable(const QByteArray& bytes)
{
    // The link layer gets nothing while the script runs.
    for (qsizetype at = 0; at < bytes.size() && Device().IsCurrent(this); at += kScriptBlockBytes) {
        if (FStarted)
            Device().Script->DataReceived(AnsiToString(bytes.mid(at, kScriptBlockBytes)));
    }
    return true;
}

// The carriage return is added here to each text. With the port closed the text is dropped.
void TtsExecuteScript::SendText(const QString& text)
{
    if (Device().Port().IsOpen())
        Device().WritePort(StringToAnsi(text) + '\r');
}

void TtsExecuteScript::ScriptComplete()
{
    // The script may report from outside a device event, so the change is wrapped in Run.
    Device().Run([this] {
        if (Device().PollByCallback)
            Device().ChangeState<TtsExpectingDisconnect>();
        else
            Device().ChangeState<TtsPausingToEnsureCarrier>();
    });
}

void TtsExecuteScript::ScriptFailed(int code, const QString& text)
{
    TTapiDevice& device = Device();
    device.Run([&] {
        device.ChangeState<TtsClosingSilently>();
        device.CancelCall();
        // The error is the whole report: the silent close adds no OnClosed unless Disconnect is
        // called meanwhile.
        device.FireError(code, text);
    });
}

void TtsExecuteScript::Close()
{
    // Stopped while this state is still current and still the script's sink.
    if (FStarted)
        Device().Script->Stop();
    Device().ChangeState<TtsClosingSilently>();
    Device().CancelCall();
}

void TtsExecuteScript::PortClosed()
{
    if (FStarted)
        Device().Script->Stop();
    Device().ChangeState<TtsPausingToEnsureClosed>();
    Device().FireError(110, CommsCodeText(110));
}

// --- TtsExpectingDisconnect

TtsExpectingDisconnect::TtsExpectingDisconnect(TTapiDevice& device) : TTapiState(device), FTimer(StateTimer())
{
    FTimer->Start(device.Config().HangUpTimeoutMs);
}

bool TtsExpectingDisconnect::TimerExpired()
{
    // The disconnect was seen but the port never closed: cancel the call and count it as the
    // expected hang-up. With no disconnect by then the RPS failed to hang up, which is code 108.
    if (FDisconnected) {
        Device().CancelCall();
        PortClosed();
        return true;
    }
    FTimer->Stop();
    Device().ChangeState<TtsClosingSilently>();
    Device().FireError(108, CommsCodeText(108));
    return true;
}

// The hang-up is what this state waits for, so it ends in OnClosed and not in an error.
void TtsExpectingDisconnect::PortClosed()
{
    FTimer->Stop();
    Device().ChangeState<TtsPausingToEnsureClosed>();
    Device().FireClosed();
}

void TtsExpectingDisconnect::Close()
{
    FTimer->Stop();
    Device().ChangeState<TtsClosingSilently>();
    Device().CancelCall();
}

// --- TtsPausingToEnsureCarrier

void TtsPausingToEnsureCarrier::Enter()
{
    FTimer = StateTimer();
    FTimer->Start(Device().CarrierPause);
}

void TtsPausingToEnsureCarrier::StopTimers()
{
    FTimer->Stop();
    Device().StopAll();
}

bool TtsPausingToEnsureCarrier::TimerExpired()
{
    StopTimers();
    Device().ChangeState<TtsOpen>();
    Device().FireOpened();
    return true;
}

// A line lost during the pause is a failed open, code 106, with no further dial even if attempts
// remain.
void TtsPausingToEnsureCarrier::PortClosed()
{
    StopTimers();
    Device().ChangeState<TtsPausingToEnsureClosed>();
    Device().FireError(106, CommsCodeText(106));
}

void TtsPausingToEnsureCarrier::Close()
{
    StopTimers();
    Device().ChangeState<TtsClosingSilently>();
    Device().CancelCall();
}

// --- TTsPausingAfterCallback

bool TTsPausingAfterCallback::TimerExpired()
{
    StopTimers();
    Device().ChangeState<TtsOpenForCallback>();
    // The owner of the handler learns of the call only now, after the pause; OnOpened is not fired
    // for an incoming call.
    Device().FireCallAnswered();
    return true;
}

void TTsPausingAfterCallback::PortClosed()
{
    StopTimers();
    Device().ChangeState<TtsPausingToEnsureClosed>();
    Device().FireCallLost();
}

void TTsPausingAfterCallback::StopListening()
{
    StopTimers();
    Device().ChangeState<TtsClosingSilently>();
    Device().FireCallLost();
}

// A wish to dial wins over the answered call, which is dropped without OnCallLost.
void TTsPausingAfterCallback::Open()
{
    Device().ChangeState<TtsWaitingToOpen>();
    Device().CancelCall();
}

// --- TtsOpen

void TtsOpen::Disconnect()
{
    Device().StopAll();
    Device().ChangeState<TtsClosing>();
}

// Unlike Disconnect this leads to the silent close, so OnClosed does not follow by itself.
void TtsOpen::HangUp()
{
    Device().StopAll();
    Device().ChangeState<TtsClosingSilently>();
    Device().CancelCall();
}

void TtsOpen::PortClosed()
{
    Device().StopAll();
    Device().ChangeState<TtsPausingToEnsureClosed>();
    Device().FireClosed();
}

// --- TtsClosing, TtsClosingSilently

void TtsClosing::Enter()
{
    // TtsClosingSilently inherits this, so entering either state hangs up; handlers that change to
    // it without a CancelCall of their own rely on that.
    Device().CancelCall();
}

void TtsClosing::PortClosed()
{
    Device().ChangeState<TtsPausingToEnsureClosed>();
    // Runs on the replaced state: ReportClosed still reads this object's members, which holds only
    // within Run.
    ReportClosed();
}

void TtsClosing::ReportClosed()
{
    Device().FireClosed();
}

void TtsClosingSilently::ReportClosed()
{
    if (FReportWanted)
        Device().FireClosed();
}

// The hang-up is already under way, so its PortClosed is simply awaited with a dial to follow.
void TtsClosingSilently::Open()
{
    Device().ChangeState<TtsWaitingToOpen>();
}

// --- TtsAnswering

void TtsAnswering::CallConnected()
{
    Device().ChangeState<TTsPausingAfterCallback>();
}

// OnCallAccepted has already been fired for this call, so its owner is told that it was lost.
void TtsAnswering::PortClosed()
{
    Device().ChangeState<TtsPausingToEnsureClosed>();
    Device().FireCallLost();
}

void TtsAnswering::StopListening()
{
    Device().ChangeState<TtsClosingSilently>();
    Device().FireCallLost();
}

// --- TtsWaitingToOpen

void TtsWaitingToOpen::PortClosed()
{
    Device().ChangeState<TtsPausingBeforeOpening>();
}

// The same close is still awaited, but now no dial follows it.
void TtsWaitingToOpen::Close()
{
    Device().ChangeState<TtsClosingSilently>();
}

// --- TtsPausingToEnsureClosed, TtsPausingBeforeOpening

TtsPausingToEnsureClosed::TtsPausingToEnsureClosed(TTapiDevice& device)
    : TTapiState(device), FTimer(StateTimer())
{
    // Started in the constructor, so the derived TtsPausingBeforeOpening gets a full pause of its
    // own.
    FTimer->Start(device.Config().PauseMs);
}

bool TtsPausingToEnsureClosed::TimerExpired()
{
    Device().ChangeState<TtsClosed>();
    return true;
}

void TtsPausingToEnsureClosed::Open()
{
    // The pause starts over: the new state has a new timer, whatever was left of this one.
    Device().ChangeState<TtsPausingBeforeOpening>();
}

void TtsPausingToEnsureClosed::Disconnect()
{
    Device().FireClosed();
}

bool TtsPausingBeforeOpening::TimerExpired()
{
    Device().Attempts = kDialAttempts;
    Device().ChangeState<TtsOpening>();
    return true;
}

// Takes back the dial; the line still gets a closing pause before it is closed.
void TtsPausingBeforeOpening::Close()
{
    Device().ChangeState<TtsPausingToEnsureClosed>();
}

}  // namespace ovd
