/*
 * Decides, state by state, how the link answers the caller and the device. A normal session runs
 * from TLLSUnconnected through TLLSOpening and TLLSConnecting to TLLSConnected, goes to
 * TLLSWaitingForResponse and back for each request, and leaves through TLLSDisconnecting and
 * TLLSClosing. A cancelled connect takes a side path, so that a slave which has accepted it is
 * still sent a disconnect. The frame header, settings and last frame live in the link and are
 * reached through FLink. Where a handler changes state and then sends a frame or opens the device,
 * the change comes first, so an event raised during that call meets the new state.
 */
#include "comms/tarsel/TarselLinkStates.h"

#include "comms/devices/Device.h"
#include "comms/base/TarselException.h"
#include "comms/tarsel/TarselLinkLayer.h"

namespace ovd {

// ---- base -------------------------------------------------------------------------------------

template <class TNext>
TNext& TTarselLinkLayerState::ChangeTo()
{
    // Handlers go on using their own state after this call, through Link(), Device() and the
    // report methods, so the machine must keep the replaced state alive until the handler returns.
    return FLink.FMachine.ChangeTo<TNext>(FLink);
}

// The default drops the frame and only stops the timer; states that wait for an answer override
// it.
void TTarselLinkLayerState::FrameReceived(const TByteString& frame)
{
    StopTimer();
}

void TTarselLinkLayerState::DeviceClosed()
{
    ChangeTo<TLLSUnconnected>();
    ReportClosed();
}

void TTarselLinkLayerState::DeviceError(int code, const QString& text)
{
    ChangeTo<TLLSUnconnected>();
    ReportError(code, text);
}

// May be null. The device helpers below then do nothing and the queries return false, so handlers
// can call them without a check.
TDevice* TTarselLinkLayerState::Device() const
{
    return FLink.FDevice.get();
}

// clang-format off
void TTarselLinkLayerState::StopTimer() const { if (TDevice* d = Device()) d->StopAll(); }
void TTarselLinkLayerState::DeviceOpen() const { if (TDevice* d = Device()) d->Open(); }
void TTarselLinkLayerState::DeviceClose() const { if (TDevice* d = Device()) d->Close(); }
void TTarselLinkLayerState::DeviceDisconnect() const { if (TDevice* d = Device()) d->Disconnect(); }
void TTarselLinkLayerState::DeviceAbandon() const { if (TDevice* d = Device()) d->Abandon(); }
void TTarselLinkLayerState::DeviceCloseAndReport() const { if (TDevice* d = Device()) d->CloseAndReport(); }
bool TTarselLinkLayerState::DeviceIsOpenForCallback() const { return Device() && Device()->IsOpenForCallback(); }
bool TTarselLinkLayerState::DeviceUseConnectRetry() const { return Device() && Device()->UseConnectRetry(); }
bool TTarselLinkLayerState::DeviceHardCloseDue() const { return Device() && Device()->HardCloseDue(); }
// clang-format on

void TTarselLinkLayerState::CloseWhileCancelling(bool hard)
{
    if (hard)
        ChangeTo<TLLSHardDisconnecting>();
    else
        ChangeTo<TLLSDisconnecting>();
    // The wait for the slave's answer is given up: the device is closed with no disconnect frame
    // sent from here.
    StopTimer();
    DeviceCloseAndReport();
}

void TTarselLinkLayerState::SendConnect(bool withDataByte) const
{
    constexpr std::uint8_t kEscapingOn = 0xFF;
    constexpr std::uint8_t kEscapingOff = 0x00;
    TByteString data;
    // The data byte passes on the link's escape setting, 0xFF for on and 0x00 for off.
    if (withDataByte)
        data.AppendByte(FLink.FEscapeControlChars ? kEscapingOn : kEscapingOff);
    // A connect always escapes control characters: the slave does not yet know the setting.
    FLink.SendFrame(TTarselFrame::kConnect, data, true);
}

void TTarselLinkLayerState::SendDisconnect() const
{
    FLink.SendFrame(TTarselFrame::kDisconnect, TByteString(), FLink.FEscapeControlChars);
}

void TTarselLinkLayerState::SendDataFrame(const TByteString& data) const
{
    FLink.SendFrame(TTarselFrame::kData, data, FLink.FEscapeControlChars);
}

void TTarselLinkLayerState::ResendLastFrame() const
{
    FLink.ResendLastFrame();
}

void TTarselLinkLayerState::FlipToggle() const
{
    // 0 becomes 1 and 1 becomes 0. This runs only after an accepted reply, so a repeated request
    // keeps its toggle and the next new one carries the other.
    FLink.FHeader.Toggle ^= 1;
}

int TTarselLinkLayerState::ConfiguredRetries() const
{
    return FLink.FSettings.Retries;
}

// An acknowledge must hold exactly one data byte: none raises 203, two or more raise 204. The
// value of the byte is not examined.
void TTarselLinkLayerState::CheckConnectAcknowledge(const TByteString& frame) const
{
    const TByteString data = TTarselFrame::Check(FLink.FFormat, FLink.FHeader, frame, TTarselFrame::kConnectAck);
    if (data.GetLength() == 0)
        throw ETarselException::CreateCoded(TTarselLinkLayer::kErrorNoLinkData);
    if (data.GetLength() > 1)
        throw ETarselException::CreateCoded(TTarselLinkLayer::kErrorTooMuchLinkData);
}

TByteString TTarselLinkLayerState::CheckDataReply(const TByteString& frame) const
{
    return TTarselFrame::Check(FLink.FFormat, FLink.FHeader, frame, TTarselFrame::kData);
}

void TTarselLinkLayerState::ReportConnected() const
{
    FLink.DoConnected();
}

void TTarselLinkLayerState::ReportClosed() const
{
    FLink.DoClosed();
}

void TTarselLinkLayerState::ReportError(int code, const QString& text) const
{
    FLink.DoError(code, text);
}

void TTarselLinkLayerState::ReportError(int code) const
{
    FLink.DoError(code, ETarselException::StateErrorText(code));
}

void TTarselLinkLayerState::ReportData(const TByteString& data) const
{
    if (FLink.OnData)
        FLink.OnData(data);
}

void TTarselLinkLayerState::ReportLinkError(int code, const QString& text) const
{
    if (FLink.OnLinkError)
        FLink.OnLinkError(code, text);
}

void TTarselLinkLayerState::ReportNoResponse() const
{
    if (FLink.OnNoResponse)
        FLink.OnNoResponse();
}

// ---- unconnected and opening -------------------------------------------------------------------

void TLLSUnconnected::Open()
{
    // DeviceOpened sends the connect from TLLSOpening, so that state must be set before a device
    // that opens at once can report it.
    ChangeTo<TLLSOpening>();
    DeviceOpen();
}

void TLLSUnconnected::ConnectOpenDevice()
{
    // The device is open already, so TLLSOpening is skipped. This connect carries the data byte
    // for RCP too.
    ChangeTo<TLLSConnecting>();
    SendConnect(true);
}

void TLLSUnconnected::Disconnect(bool hard)
{
    if (!Link().GetDevice()) {
        // Nothing to close: the port still gets its closed report.
        ReportClosed();
        return;
    }
    ChangeTo<TLLSClosing>();
    DeviceCloseAndReport();
}

void TLLSOpening::DeviceOpened()
{
    // RCP's first connect carries no data byte; a TarselP connect always does.
    ChangeTo<TLLSConnecting>();
    SendConnect(!Link().IsRcp());
}

void TLLSOpening::ResponseTimeout()
{
    ChangeTo<TLLSUnconnected>();
    DeviceClose();
    ReportError(TTarselLinkLayer::kErrorTimeout);
}

// No connect frame has gone out yet, so there is no slave to tell and the device can simply be
// closed.
void TLLSOpening::Cancel()
{
    ChangeTo<TLLSUnconnected>();
    DeviceClose();
}

// ---- connecting --------------------------------------------------------------------------------

void TLLSConnecting::FrameReceived(const TByteString& frame)
{
    StopTimer();
    try {
        // A bad acknowledge ends the attempt at once; unlike a bad data reply, it is not retried.
        // A device open for a callback is left alone, any other is abandoned.
        CheckConnectAcknowledge(frame);
    } catch (const ETarselException& e) {
        ChangeTo<TLLSUnconnected>();
        if (!DeviceIsOpenForCallback())
            DeviceAbandon();
        ReportError(e.ErrorCode(), e.Text());
        return;
    }
    // The state comes before the report because a handler may send its first request from inside
    // it, and TLLSConnected is the state that sends one.
    ChangeTo<TLLSConnected>();
    ReportConnected();
}

void TLLSConnecting::ResponseTimeout()
{
    // No retry count is kept here: the connect is repeated for as long as the device says so. The
    // repeat carries the data byte even on RCP, whose first connect has none.
    if (DeviceUseConnectRetry()) {
        ChangeTo<TLLSConnecting>();
    SendConnect(true);
        return;
    }
    ChangeTo<TLLSUnconnected>();
    if (!DeviceIsOpenForCallback()) {
        if (DeviceHardCloseDue())
            DeviceCloseAndReport();
        else
            DeviceAbandon();
    }
    ReportError(TTarselLinkLayer::kErrorTimeout);
}

// A close during the connect is a failed attempt, so the caller gets error 111 instead of the
// closed report.
void TLLSConnecting::DeviceClosed()
{
    ChangeTo<TLLSUnconnected>();
    ReportError(TTarselLinkLayer::kErrorConnectionDropped);
}

void TLLSConnecting::Cancel()
{
    // The connect frame is already out and the slave may accept it, so the answer is awaited
    // before the device is let go.
    ChangeTo<TLLSWaitingToCancel>();
}

void TLLSWaitingToCancel::FrameReceived(const TByteString& frame)
{
    StopTimer();
    try {
        // Without a valid acknowledge there is no connection to undo. The device is abandoned with
        // no error report, since the caller has already cancelled.
        CheckConnectAcknowledge(frame);
    } catch (const ETarselException&) {
        ChangeTo<TLLSUnconnected>();
    DeviceAbandon();
        return;
    }
    // The slave thinks it is connected: tell it otherwise before the device is let go.
    ChangeTo<TLLSCancellingConnection>();
    SendDisconnect();
}

void TLLSWaitingToCancel::ResponseTimeout()
{
    DeviceAbandon();
    ChangeTo<TLLSUnconnected>();
}

void TLLSWaitingToCancel::Open()
{
    // Nothing is sent: the earlier connect still awaits its answer, and TLLSConnecting will take
    // it.
    ChangeTo<TLLSConnecting>();
}

void TLLSWaitingToCancel::Disconnect(bool hard)
{
    CloseWhileCancelling(hard);
}

// Any frame counts as the answer to the disconnect; its content is not checked.
void TLLSCancellingConnection::FrameReceived(const TByteString& frame)
{
    StopTimer();
    ChangeTo<TLLSUnconnected>();
    DeviceAbandon();
}

void TLLSCancellingConnection::ResponseTimeout()
{
    ChangeTo<TLLSUnconnected>();
    DeviceAbandon();
}

void TLLSCancellingConnection::Open()
{
    // The disconnect is already out, so the new connect waits until it is answered or times out,
    // then starts from TLLSOpening.
    ChangeTo<TLLSWaitingToConnect>();
}

void TLLSCancellingConnection::Disconnect(bool hard)
{
    CloseWhileCancelling(hard);
}

void TLLSWaitingToConnect::FrameReceived(const TByteString& frame)
{
    StopTimer();
    ChangeTo<TLLSOpening>();
    DeviceOpen();
}

void TLLSWaitingToConnect::ResponseTimeout()
{
    ChangeTo<TLLSOpening>();
    DeviceOpen();
}

void TLLSWaitingToConnect::Cancel()
{
    // The disconnect is still unanswered, so this only drops the wish to connect again.
    ChangeTo<TLLSCancellingConnection>();
}

// ---- connected ---------------------------------------------------------------------------------

void TLLSConnected::SendData(const TByteString& data)
{
    ChangeTo<TLLSWaitingForResponse>();
    try {
        SendDataFrame(data);
    } catch (const ETarselException&) {
        // Nothing went out, so no reply is due: the next request must not be ignored.
        ChangeTo<TLLSConnected>();
        throw;
    }
}

void TLLSConnected::Disconnect(bool hard)
{
    // Both forms send the disconnect frame. They differ after the wait: the soft one calls
    // DeviceDisconnect, the hard one DeviceCloseAndReport.
    if (hard)
        ChangeTo<TLLSHardDisconnecting>();
    else
        ChangeTo<TLLSDisconnecting>();
    SendDisconnect();
}

// Retries are counted per request. With the setting at 1, a request goes out at most twice.
TLLSWaitingForResponse::TLLSWaitingForResponse(TTarselLinkLayer& link)
    : TTarselLinkLayerState(link), FRetriesLeft(ConfiguredRetries())
{
}

void TLLSWaitingForResponse::FrameReceived(const TByteString& frame)
{
    TByteString data;
    try {
        // On an unexpected code the timer is left running, so the wait for the real reply still
        // ends.
        data = CheckDataReply(frame);
    } catch (const ETarselException& e) {
        // A stray frame with an unexpected code is not an answer: keep waiting for the real one.
        if (e.ErrorCode() == TTarselLinkLayer::kErrorUnexpectedCode)
            return;
        StopTimer();
        // Bad replies and time-outs use up the same count. With one retry, a bad reply and then a
        // time-out end in OnNoResponse, while two bad replies end in OnLinkError with the second
        // one's code. The link stays connected either way.
        if (FRetriesLeft > 0) {
            --FRetriesLeft;
            ResendLastFrame();
            return;
        }
        ChangeTo<TLLSConnected>();
    ReportLinkError(e.ErrorCode(), e.Text());
        return;
    }
    // All of this precedes ReportData because its handler may send the next request at once, which
    // needs TLLSConnected and the flipped toggle.
    ChangeTo<TLLSConnected>();
    StopTimer();
    FlipToggle();
    ReportData(data);
}

void TLLSWaitingForResponse::ResponseTimeout()
{
    if (FRetriesLeft > 0) {
        --FRetriesLeft;
        ResendLastFrame();
        return;
    }
    // The link stays up, and the toggle is not flipped because no reply was accepted.
    ChangeTo<TLLSConnected>();
    ReportNoResponse();
}

void TLLSWaitingForResponse::Disconnect(bool hard)
{
    if (!hard) {
        // The reply (or its time-out) is awaited before the disconnect frame goes out.
        ChangeTo<TLLSWaitingToDisconnect>();
        return;
    }
    ChangeTo<TLLSHardDisconnecting>();
    StopTimer();
    // The pending request still gets its outcome before the device closes. No disconnect frame is
    // sent on this path.
    ReportNoResponse();
    DeviceCloseAndReport();
}

// ---- disconnecting -----------------------------------------------------------------------------

void TLLSWaitingToDisconnect::FrameReceived(const TByteString& frame)
{
    StopTimer();
    // The late reply is dropped unread, and the caller is told there was no response, just as on a
    // time-out.
    ResponseTimeout();
}

void TLLSWaitingToDisconnect::ResponseTimeout()
{
    ReportNoResponse();
    ChangeTo<TLLSDisconnecting>();
    SendDisconnect();
}

void TLLSDisconnecting::FrameReceived(const TByteString& frame)
{
    StopTimer();
    // Any frame ends the wait, unchecked. A slave that stays silent leads to the same step, so the
    // disconnect is never repeated.
    ResponseTimeout();
}

void TLLSDisconnecting::ResponseTimeout()
{
    ChangeTo<TLLSClosing>();
    DeviceDisconnect();
}

void TLLSDisconnecting::Disconnect(bool hard)
{
    // A second request to disconnect stops waiting for the slave; only the way the device is
    // closed depends on hard.
    StopTimer();
    ChangeTo<TLLSClosing>();
    if (hard)
        DeviceCloseAndReport();
    else
        DeviceDisconnect();
}

void TLLSHardDisconnecting::ResponseTimeout()
{
    ChangeTo<TLLSClosing>();
    DeviceCloseAndReport();
}

void TLLSClosing::DeviceClosed()
{
    ChangeTo<TLLSUnconnected>();
    ReportClosed();
}

// The caller wanted the link closed, so an error on the way counts as closed and its code and text
// are dropped.
void TLLSClosing::DeviceError(int code, const QString& text)
{
    ChangeTo<TLLSUnconnected>();
    ReportClosed();
}

}  // namespace ovd
