/*
 * Drives a serial line through the states Closed, Opening, Open and Closing. Open leads to
 * TryOpen, which either reports OnOpened, reports an error, or, for a port in use, leaves the
 * retry timer to call it again. The state is kept apart from the port itself: after Disconnect the
 * state is Closed while the port stays open, so the event handlers check the state before passing
 * anything to TDevice. Closed reports go through the hidden window and arrive later from the event
 * loop.
 */
#include "comms/devices/DirectDevice.h"

#include "core/Translations.h"
#include "core/VexUtils.h"


namespace ovd {

TDirectDevice::TDirectDevice(QString name, const TDeviceConfig& config, TCommTimerFactory timers)
    : TDevice(std::move(name), timers()),
      FConfig(config),
      FTimers(std::move(timers)),
      FWindow(std::make_unique<TDeviceWindow>())
{
    FWindow->OnMessage = [this](TMessage& message) { HandleMessage(message); };
    SetOverridingTimeout(FTimers(), config.OverridingTimeoutMs);
}

// The port's callbacks capture this object, so they are cut before the members are destroyed.
TDirectDevice::~TDirectDevice()
{
    if (!FPort)
        return;
    FPort->OnDataAvailable = nullptr;
    FPort->OnOutputEmpty = nullptr;
    FPort->OnLineError = nullptr;
}

// Made when a serial line is first used: the TCP device, which never opens one, goes without.
TNbsComPort& TDirectDevice::Port()
{
    if (!FPort) {
        FPort = std::make_unique<TNbsComPort>();
        FPort->OnDataAvailable = [this] { DataAvailable(FPort->ReadAll()); };
        FPort->OnOutputEmpty = [this] { OutputSent(); };
        FPort->OnLineError = [this](const QString& text) {
            // The line is closed before the failure is reported, so a handler that reopens the
            // device starts from a closed port.
            CloseLine();
            PortFailed(text);
        };
    }
    return *FPort;
}

bool TDirectDevice::LineIsOpen() const
{
    return FPort && FPort->IsOpen();
}

void TDirectDevice::CloseLine()
{
    if (FPort)
        FPort->Close();
}

void TDirectDevice::Configure(const TConnectionSettings& settings)
{
    TDevice::Configure(settings);
    FComPortName = settings.Port;
}

void TDirectDevice::Open()
{
    // Each Open refills the count that UseConnectRetry takes from; the repeated tries of TryOpen
    // leave it alone.
    FConnectRetriesLeft = FConfig.TarselPConnectRetries;
    TryOpen();
}

void TDirectDevice::TryOpen()
{
    try {
        TNbsComPort& port = Port();
        port.SetPortName(FComPortName);
        port.SetBaud(Baud());
        // A port still open from an earlier connection is reused, and whatever was left in its
        // buffers must not be taken for part of the new exchange.
        if (port.IsOpen())
            port.FlushBuffers();
        if (FOpenState == TOpenState::Closed || FOpenState == TOpenState::Opening) {
            if (!port.IsOpen())
                port.InitPort();
        }
        if (!port.IsOpen())
            throw EComPortInUse(CommsCodeText(104));
        // Set before OnOpened, because the handler may send at once and the reply would be dropped
        // in any other state.
        FOpenState = TOpenState::Open;
        if (OnOpened)
            OnOpened();
    } catch (const EComPortInUse&) {
        OpenFailedInUse();
    } catch (const EComPortMissing&) {
        FOpenState = TOpenState::Closed;
        ReportError(105, CommsCodeText(105));
    } catch (const EComPortIO& e) {
        ResetOpenRetries();
        FOpenState = TOpenState::Closed;
        FPort->Close();
        ReportError(114, TranslateFormat(QStringLiteral("Could not open port %s (%s)"),
                                         {FComPortName, TruncateExceptionMessage(e.Message())}));
    } catch (const ECommException& e) {
        FOpenState = TOpenState::Closed;
        ReportError(114, TranslateFormat(QStringLiteral("Could not open %s (%s)"),
                                         {FComPortName, TruncateExceptionMessage(e.Message())}));
    }
}

void TDirectDevice::OpenFailedInUse()
{
    if (!FRetryTimer) {
        FRetryTimer = FTimers();
        FRetryTimer->OnTimer = [this] {
            if (FOpenState == TOpenState::Opening)
                TryOpen();
        };
        FOpenRetriesLeft = kOpenRetries;
    }
    // The count includes the first try: from 5 it goes to 4, 3, 2 and 1 with a 50 ms wait after
    // each, and the fifth failure reaches 0 and reports the error.
    if (--FOpenRetriesLeft > 0) {
        FOpenState = TOpenState::Opening;
        FRetryTimer->Start(kOpenRetryMs);
        return;
    }
    FOpenState = TOpenState::Closed;
    ResetOpenRetries();
    ReportError(104, CommsCodeText(104));
}

void TDirectDevice::Close()
{
    ResetOpenRetries();
    SetClosed(true);
}

void TDirectDevice::Disconnect()
{
    // The port stays open for the next connection; only the state changes, which is enough to drop
    // late bytes and time-outs.
    SetClosed(false);
    PostDeviceMessage(WM_DEVICE_EVENT);
}

void TDirectDevice::Abandon()
{
    SetClosed(false);
}

void TDirectDevice::CloseAndReport()
{
    SetClosed(true);
    // SetClosed has just set Closed; Closing replaces it until the timer fires a second later,
    // when the state returns to Closed and the report is posted.
    FOpenState = TOpenState::Closing;
    if (!FCloseTimer) {
        FCloseTimer = FTimers();
        FCloseTimer->OnTimer = [this] {
            FCloseTimer->Stop();
            FOpenState = TOpenState::Closed;
            PostDeviceMessage(WM_DEVICE_EVENT);
        };
    }
    FCloseTimer->Start(kCloseReportMs);
}

// With 2 configured retries this answers true, true, then false until the next Open.
bool TDirectDevice::UseConnectRetry()
{
    if (FConnectRetriesLeft <= 0)
        return false;
    --FConnectRetriesLeft;
    return true;
}

void TDirectDevice::SetClosed(bool closePort)
{
    if (closePort)
        CloseLine();
    ResetOpenRetries();
    if (FRetryTimer)
        FRetryTimer->Stop();
    FOpenState = TOpenState::Closed;
}

// Called for failed writes and for line errors. It does not close the port, since both callers'
// paths have dealt with the line before coming here.
void TDirectDevice::PortFailed(const QString& text)
{
    FOpenState = TOpenState::Closed;
    ResetOpenRetries();
    ReportError(114, TranslateFormat(QStringLiteral("Port closed %s (%s)"), {FComPortName, text}));
}

void TDirectDevice::WriteFrame(const QByteArray& data, bool nineBit)
{
    Port().WriteFrame(data, nineBit, SendSlowly(), CharDelay());
}

void TDirectDevice::DataAvailable(QByteArrayView bytes)
{
    // The bytes have already been read from the port at this point, so those arriving after a
    // Disconnect are used up and do not wait for the next connection.
    if (FOpenState == TOpenState::Open)
        TDevice::DataAvailable(bytes);
}

void TDirectDevice::OutputSent()
{
    if (FOpenState == TOpenState::Open)
        TDevice::OutputSent();
}

void TDirectDevice::ResponseTimedOut()
{
    if (FOpenState == TOpenState::Open)
        TDevice::ResponseTimedOut();
}

bool TDirectDevice::WaitForInput(int ms)
{
    // A closed line answers false at once, so SendDrained does not sit out its time-outs on it.
    return LineIsOpen() && FPort->WaitForReadyRead(ms);
}

void TDirectDevice::FlushLine()
{
    // FlushBuffers throws on a closed port, hence the check.
    if (FPort && FPort->IsOpen())
        FPort->FlushBuffers();
}

void TDirectDevice::PostDeviceMessage(unsigned msg)
{
    PostMessage(FWindow.get(), msg);
}

void TDirectDevice::HandleMessage(TMessage& message)
{
    // A close is reported from the event loop, for the connection it ended. A device opened again
    // before the report came (the line's next turn, another device's) is not closed: reported, the
    // link would take its new connection for lost and never hear that it opened.
    if (message.Msg == WM_DEVICE_EVENT && FOpenState != TOpenState::Opening && FOpenState != TOpenState::Open)
        ReportClosed();
}

void TDirectDevice::ReportError(int code, const QString& text)
{
    if (OnError)
        OnError(code, text);
}

}  // namespace ovd
