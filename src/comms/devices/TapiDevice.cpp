/*
 * Joins a serial port, the modem on it and a state machine into one device. Callbacks from the
 * port, the modem and the timers, and the caller's own requests, reach the current state through
 * Run; the states act on the modem and report back through the Fire methods. Received bytes pass
 * the modem first, then the state, and the link layer gets what neither takes. A closed port takes
 * a detour through a window message, so the state hears of it after the call that caused it has
 * returned.
 */
#include "comms/devices/TapiDevice.h"

#include <QDateTime>

namespace ovd {

// The initializers lean on order: the base calls timers() before the factory is moved into
// FTimers, and FModem takes references to FPort and FTimers, which are declared ahead of it.
TTapiDevice::TTapiDevice(QString name, const TModemConfig& config, TCommTimerFactory timers, TClock now)
    : TDevice(std::move(name), timers()),
      FConfig(config),
      FTimers(std::move(timers)),
      FNow(std::move(now)),
      FPort(std::make_unique<TNbsComPort>()),
      FModem(*FPort, FTimers),
      FWindow(std::make_unique<TDeviceWindow>())
{
    if (!FNow)
        FNow = [] { return QDateTime::currentMSecsSinceEpoch(); };
    FWindow->OnMessage = [this](TMessage& message) { HandleMessage(message); };
    FPort->OnDataAvailable = [this] { PortData(); };
    FPort->OnOutputEmpty = [this] { OutputSent(); };
    // The error text is dropped; the modem decides what a lost line means and tells the device
    // through its own callbacks.
    FPort->OnLineError = [this](const QString&) { FModem.LineLost(); };
    FModem.OnConnect = [this] { Run([this] { FMachine.Current().CallConnected(); }); };
    FModem.OnPortClose = [this] { PostPortClosed(); };
    FModem.OnFail = [this] { PostPortClosed(); };
    FModem.OnStatus = [this](int message, int param1, int param2) { TapiStatus(message, param1, param2); };
    // The first state is not entered: a new modem neither dials nor listens.
    FMachine.ChangeTo<TtsClosed>(*this);
}

// The handlers capture this, and FMachine is destroyed before FModem and FPort. Clearing them
// first keeps a callback fired during teardown from reaching a state machine that is gone.
TTapiDevice::~TTapiDevice()
{
    FModem.OnConnect = nullptr;
    FModem.OnPortClose = nullptr;
    FModem.OnFail = nullptr;
    FModem.OnStatus = nullptr;
    FPort->OnDataAvailable = nullptr;
    FPort->OnOutputEmpty = nullptr;
    FPort->OnLineError = nullptr;
}

const TTapiState& TTapiDevice::State() const
{
    return FMachine.Current();
}

const char* TTapiDevice::StateName() const
{
    return FMachine.Current().Name();
}

// The expiry goes to whichever state is current when it fires, not to the state that made the
// timer. The caller owns the timer.
std::unique_ptr<ICommTimer> TTapiDevice::CreateTimer()
{
    auto timer = FTimers();
    timer->OnTimer = [this] { Run([this] { FMachine.Current().TimerExpired(); }); };
    return timer;
}

bool TTapiDevice::IsOpen() const
{
    return FMachine.Current().IsOpen();
}

bool TTapiDevice::IsOpenForCallback() const
{
    return FMachine.Current().IsOpenForCallback();
}

void TTapiDevice::Configure(const TConnectionSettings& settings)
{
    // Settings that arrive in a state that is not idle are dropped without notice, so a running
    // dial or script keeps its number and script to the end.
    if (!FMachine.Current().IsIdle())
        return;
    TDevice::Configure(settings);
    FModem.SelectedDevice = settings.ModemName;
    // A baud rate of zero or less leaves the modem at the rate it already has.
    FModem.Baud = Baud() > 0 ? Baud() : FModem.Baud;
    FModem.MaxDialAttempts = FConfig.MaxDialAttempts;
    FModem.RetryWaitSec = FConfig.RetryWaitSec;
    PhoneNumber = settings.PhoneNumber;
    CarrierPause = FConfig.CarrierPauseMs;
    Script = settings.Script;
    PollByCallback = settings.PollByCallback;
}

void TTapiDevice::Open()
{
    // Refilled by each Open. This budget is separate from Attempts, which the states count down
    // per dial.
    FConnectRetriesLeft = FConfig.ConnectRetries;
    Run([this] { FMachine.Current().Open(); });
}

// Ends an attempt that is still under way. The open states do not react to it; they are left by
// Disconnect or Abandon.
void TTapiDevice::Close()
{
    Run([this] { FMachine.Current().Close(); });
}

void TTapiDevice::Disconnect()
{
    Run([this] { FMachine.Current().Disconnect(); });
}

void TTapiDevice::Abandon()
{
    Run([this] { FMachine.Current().HangUp(); });
}

// With ConnectRetries at 2 the calls after an Open answer true, true, then false.
bool TTapiDevice::UseConnectRetry()
{
    if (FConnectRetriesLeft <= 0)
        return false;
    --FConnectRetriesLeft;
    return true;
}

void TTapiDevice::SetOnCallAnswered(std::function<void()> handler)
{
    const bool wasListening = Listening();
    // Stored before the states run: leaving the listening pause enters TtsClosed, which checks
    // Listening() and would arm again if the old handler were still there. Swapping one handler
    // for another touches no state.
    FOnCallAnswered = std::move(handler);
    if (Listening() && !wasListening) {
        FStartingToListen = true;
        // Clears the flag even when StartListening throws code 134. Left set, it would make a
        // later failed re-arm throw out of a timer event instead of calling OnListenFailed.
        struct TReset {
            bool& Flag;
            ~TReset() { Flag = false; }
        } reset{FStartingToListen};
        Run([this] { FMachine.Current().StartListening(); });
    } else if (!Listening() && wasListening) {
        Run([this] { FMachine.Current().StopListening(); });
    }
}

void TTapiDevice::WritePort(const QByteArray& bytes)
{
    FPort->Write(bytes);
}

bool TTapiDevice::WaitForInput(int ms)
{
    return FPort->IsOpen() && FPort->WaitForReadyRead(ms);
}

void TTapiDevice::WriteFrame(const QByteArray& data, bool nineBit)
{
    FPort->WriteFrame(data, nineBit, SendSlowly(), CharDelay());
}

void TTapiDevice::PortData()
{
    const QByteArray bytes = FModem.Received(FPort->ReadAll());
    if (bytes.isEmpty())
        return;
    bool consumed = false;
    // If the state changes itself here, consumed still holds the answer of the state that was
    // given the bytes.
    Run([&] { consumed = FMachine.Current().DataAvailable(bytes); });
    if (!consumed)
        DataAvailable(bytes);
}

// The current state is asked first, and the base class handles the timeout only if the state did
// not take it.
void TTapiDevice::ResponseTimedOut()
{
    bool consumed = false;
    Run([&] { consumed = FMachine.Current().TimerExpired(); });
    if (!consumed)
        TDevice::ResponseTimedOut();
}

void TTapiDevice::PostPortClosed()
{
    PostMessage(FWindow.get(), WM_DEVICE_EVENT);
}

void TTapiDevice::HandleMessage(TMessage& message)
{
    if (message.Msg == WM_DEVICE_EVENT)
        Run([this] { FMachine.Current().PortClosed(); });
}

void TTapiDevice::TapiStatus(int message, int param1, int param2)
{
    // Call states matter only while listening. For a plain dial the states learn of the call from
    // OnConnect and the posted close alone.
    if (!Listening() || message != TAtModem::kCallStateMessage)
        return;
    Run([&] {
        switch (param1) {
        // An idle call counts as a closed port and is passed on at once, not through the window
        // message.
        case TAtModem::kCallIdle:
            FMachine.Current().PortClosed();
            break;
        case TAtModem::kCallAccepted:
            FMachine.Current().CallAccepted();
            break;
        case TAtModem::kCallDisconnected:
            FMachine.Current().CallDisconnected();
            break;
        default:
            break;
        }
    });
}

// An unassigned handler is skipped, here and in the other Fire methods. Where a state change goes
// with a report the states make the change first, so a handler that calls back into the device
// meets the new state.
void TTapiDevice::FireOpened()
{
    if (OnOpened)
        OnOpened();
}

void TTapiDevice::FireClosed()
{
    if (OnClosed)
        OnClosed();
}

void TTapiDevice::FireError(int code, const QString& text)
{
    if (OnError)
        OnError(code, text);
}

void TTapiDevice::FireCallAnswered()
{
    if (FOnCallAnswered)
        FOnCallAnswered();
}

void TTapiDevice::FireCallAccepted()
{
    if (OnCallAccepted)
        OnCallAccepted();
}

void TTapiDevice::FireCallLost()
{
    if (OnCallLost)
        OnCallLost();
}

void TTapiDevice::FireListenFailed()
{
    if (OnListenFailed)
        OnListenFailed();
}

}  // namespace ovd
