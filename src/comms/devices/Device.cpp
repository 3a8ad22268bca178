/*
 * Times the exchange of one frame and its reply. Send writes through WriteFrame and enters
 * Sending, OutputSent moves on to WaitingForReply, and received bytes go up to the link layer
 * until StopAll brings the state back to Idle. The reply timer and the back-stop share that state,
 * so whichever fires first stops the other and at most one OnTimeout follows.
 */
#include "comms/devices/Device.h"

#include "comms/base/CommException.h"

#include "core/Exception.h"

#include <algorithm>

namespace ovd {

TDevice::TDevice(QString name, std::unique_ptr<ICommTimer> responseTimer)
    : FName(std::move(name)), FResponseTimer(std::move(responseTimer))
{
    FResponseTimer->OnTimer = [this] { ResponseTimedOut(); };
}

TDevice::~TDevice()
{
    FResponseTimer->OnTimer = nullptr;
    if (FOverridingTimer)
        FOverridingTimer->OnTimer = nullptr;
}

QString CommsCodeText(int code)
{
    QString s;
    ECommCodedException::GetErrorText(code, QStringLiteral("Unknown Error"), s);
    return s;
}

// The count starts at 0 and TDeviceRef adds the first reference. The device must live on the heap,
// and nobody may touch it after the last Release.
void TDevice::Release()
{
    if (--FRefCount <= 0)
        delete this;
}

void TDevice::SetOverridingTimeout(std::unique_ptr<ICommTimer> timer, int overridingMs)
{
    FOverridingTimer = std::move(timer);
    FOverridingMs = overridingMs;
    FOverridingTimer->OnTimer = [this] { OverridingTimedOut(); };
}

void TDevice::OverridingTimedOut()
{
    const TSendingState was = FSendingState;
    StopAll();
    if (IsOpen())
        FlushLine();
    if (was != TSendingState::Idle && OnTimeout)
        OnTimeout();
}

void TDevice::Send(const QByteArray& data, bool nineBit)
{
    try {
        WriteFrame(data, nineBit);
    } catch (const Exception& e) {
        PortFailed(e.Text());
        return;
    }
    // Reached only when the write succeeded; a failed one goes to PortFailed and starts no reply
    // timing.
    FSendingState = TSendingState::Sending;
    StartResponseTimer();
}

void TDevice::StopAll()
{
    FResponseTimer->Stop();
    if (FOverridingTimer)
        FOverridingTimer->Stop();
    FSendingState = TSendingState::Idle;
}

void TDevice::SendDrained(const QByteArray& data)
{
    const bool replyDue = FSendingState != TSendingState::Idle;
    StopAll();
    if (replyDue && WaitForInput(FResponseTimeoutMs))
        DiscardUntilQuiet(QuietTimeMs());
    try {
        if (IsOpen())
            FlushLine();
        // WriteFrame is called directly, not through Send, so the state stays Idle: no timer
        // starts and DataAvailable drops the answer awaited below.
        WriteFrame(data, false);
    } catch (const Exception&) {
        return;
    }
    WaitForInput(FResponseTimeoutMs);
}

void TDevice::DiscardUntilQuiet(int quietMs)
{
    while (WaitForInput(quietMs)) {
    }
}

int TDevice::QuietTimeMs() const
{
    // Eight data bits, one stop bit and the start bit; an unknown rate counts as 9600 baud.
    constexpr int kBitsPerChar = 10;
    constexpr int kFallbackBaud = 9600;
    constexpr int kChars = 3;
    const int baud = FBaud > 0 ? FBaud : kFallbackBaud;
    // Rounded up to whole milliseconds: at 9600 baud (30000 + 9599) / 9600 gives 4 for an exact
    // 3.125.
    return std::max(1, (kChars * kBitsPerChar * 1000 + baud - 1) / baud);
}

void TDevice::StartResponseTimer()
{
    FResponseTimer->Start(FResponseTimeoutMs);
    if (FOverridingTimer)
        FOverridingTimer->Start(FOverridingMs + FResponseTimeoutMs);
}

void TDevice::OutputSent()
{
    if (FSendingState != TSendingState::Sending)
        return;
    FSendingState = TSendingState::WaitingForReply;
    // The reply time-out counts from the end of transmission, not from the start of the write.
    if (IsOpen())
        StartResponseTimer();
}

void TDevice::DataAvailable(QByteArrayView bytes)
{
    // Bytes that arrive while no frame is outstanding are dropped; a handler may end the wait
    // for a reply at any byte, so the state is asked again after every hand-off.
    while (!bytes.isEmpty() && FSendingState != TSendingState::Idle) {
        if (OnBytes) {
            bytes = bytes.sliced(OnBytes(bytes));
            continue;
        }
        if (!OnByte)
            return;
        OnByte(static_cast<std::uint8_t>(bytes.front()));
        bytes = bytes.sliced(1);
    }
}

void TDevice::ResponseTimedOut()
{
    // Kept before StopAll resets it. The handler then runs with the device already idle, so it may
    // send the next frame itself.
    const TSendingState was = FSendingState;
    StopAll();
    if (was != TSendingState::Idle && OnTimeout)
        OnTimeout();
}

void TDevice::ReportClosed()
{
    if (OnClosed)
        OnClosed();
}

}  // namespace ovd
