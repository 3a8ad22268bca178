/*
 * Decides what a connection does with each event according to the state it is in: opening the
 * device, logging on, waiting for a reply, logging on again, logging off and closing. A handler as
 * a rule changes state first and only then acts on the device, log-on object or link, or reports
 * to the connection's owner. Those calls may lead straight back into the connection, and the event
 * they raise must meet the new state. The request under way travels inside the states, so it can
 * be sent again after a second log-on.
 */
#include "comms/lisko/LiskoConnectionStates.h"

#include "comms/devices/Device.h"
#include "comms/lisko/LiskoConnection.h"
#include "comms/lisko/LiskoException.h"
#include "comms/lisko/LiskoSecurity.h"

namespace ovd {

// ---- base -------------------------------------------------------------------------------------

template <class TNext, class... Args>
TNext& TLiskoConnectionState::ChangeTo(Args&&... args)
{
    return FConnection.FMachine.ChangeTo<TNext>(FConnection, std::forward<Args>(args)...);
}

void TLiskoConnectionState::DeviceClosed()
{
    // Everything is reset before the report, so a listener that opens the connection again from
    // its callback starts from a clean state.
    Drop();
    ReportClosed();
}

void TLiskoConnectionState::DeviceError(int code, const QString& text)
{
    Drop();
    ReportError(code, text);
}

void TLiskoConnectionState::Drop()
{
    // The state changes first, so anything the abort or the reset sets off meets the unconnected
    // state and not one that still waits for a reply.
    ChangeTo<TCSUnconnected>();
    if (FConnection.FLinkLayer)
        FConnection.FLinkLayer->Abort();
    ResetLogOn();
}

TDevice* TLiskoConnectionState::Device() const
{
    return FConnection.FDevice.get();
}

// clang-format off
void TLiskoConnectionState::DeviceOpen() const { if (TDevice* d = Device()) d->Open(); }
void TLiskoConnectionState::DeviceClose() const { if (TDevice* d = Device()) d->Close(); }
void TLiskoConnectionState::DeviceDisconnect() const { if (TDevice* d = Device()) d->Disconnect(); }
void TLiskoConnectionState::DeviceAbandon() const { if (TDevice* d = Device()) d->Abandon(); }
// False when there is no device; LogOnFailed then calls DeviceAbandon, which does nothing in that
// case.
bool TLiskoConnectionState::DeviceIsOpenForCallback() const { return Device() && Device()->IsOpenForCallback(); }
void TLiskoConnectionState::ResetLogOn() const { if (FConnection.FSecurity) FConnection.FSecurity->Reset(); }
void TLiskoConnectionState::LogOff() const { if (FConnection.FSecurity) FConnection.FSecurity->LogOff(); }
void TLiskoConnectionState::ForwardData(const TByteString& p) const { if (FConnection.FSecurity) FConnection.FSecurity->DataReceived(p); }
void TLiskoConnectionState::ForwardError(int c, const QString& t) const { if (FConnection.FSecurity) FConnection.FSecurity->Error(c, t); }
void TLiskoConnectionState::ForwardTimeout() const { if (FConnection.FSecurity) FConnection.FSecurity->Timeout(); }
// clang-format on

void TLiskoConnectionState::LogOn() const
{
    // The cast loses nothing: Open accepts only 0..255 and ConnectOpenDevice only 1..253 before
    // they store the address.
    if (FConnection.FSecurity)
        FConnection.FSecurity->LogOn(static_cast<std::uint8_t>(FConnection.FAddress & 0xFF));
}

void TLiskoConnectionState::SendRequest(const TLiskoRequest& request) const
{
    if (FConnection.FLinkLayer)
        FConnection.FLinkLayer->Send(static_cast<std::uint8_t>(FConnection.FAddress & 0xFF), request.Command,
                                     request.SlowSend, request.Data);
}

void TLiskoConnectionState::ReportConnected() const
{
    FConnection.DoConnected();
}

void TLiskoConnectionState::ReportClosed() const
{
    FConnection.DoClosed();
}

void TLiskoConnectionState::ReportError(int code, const QString& text) const
{
    FConnection.DoError(code, text);
}

void TLiskoConnectionState::ReportError(int code) const
{
    FConnection.DoError(code, ELiskoException::TextOf(code));
}

void TLiskoConnectionState::ReportData(const TByteString& data) const
{
    // The application layer clears its callbacks when it is destroyed, so a reply that comes later
    // is dropped here.
    if (FConnection.OnData)
        FConnection.OnData(data);
}

void TLiskoConnectionState::ReportLinkError(int code, const QString& text) const
{
    if (FConnection.OnLinkError)
        FConnection.OnLinkError(code, text);
}

void TLiskoConnectionState::ReportNoResponse() const
{
    if (FConnection.OnNoResponse)
        FConnection.OnNoResponse();
}

// ---- opening and logging on --------------------------------------------------------------------

void TCSUnconnected::Open()
{
    ChangeTo<TCSOpening>();
    DeviceOpen();
}

void TCSUnconnected::ConnectOpenDevice()
{
    // The device is open already, so the opening state is skipped and the log-on starts at once.
    ChangeTo<TCSLoggingOn>();
    LogOn();
}

void TCSOpening::DeviceOpened()
{
    ChangeTo<TCSLoggingOn>();
    LogOn();
}

void TCSOpening::DeviceClosed()
{
    // The line never came up, so this is reported as a failure to connect and not as a closed
    // connection.
    ChangeTo<TCSUnconnected>();
    ReportError(ELiskoException::kFailedToConnect);
}

void TCSOpening::Cancel()
{
    // The state changes before the close; otherwise the closing event would reach
    // TCSOpening::DeviceClosed and report a cancelled opening as a failure.
    ChangeTo<TCSUnconnected>();
    DeviceClose();
}

void TCSLoggingOn::LoggedOn()
{
    ChangeTo<TCSConnected>();
    ReportConnected();
}

void TCSLoggingOn::LogOnFailed(int code, const QString& text)
{
    ChangeTo<TCSUnconnected>();
    // A device kept open for a callback is left as it is; any other is given up before the error
    // is reported.
    if (!DeviceIsOpenForCallback())
        DeviceAbandon();
    ReportError(code, text);
}

void TCSLoggingOn::DeviceClosed()
{
    // Unlike in TCSOpening, a log-on exchange may be on the line here, so the link is aborted and
    // the log-on reset as well.
    Drop();
    ReportError(ELiskoException::kFailedToConnect);
}

void TCSLoggingOn::Cancel()
{
    // The device is not given up until the log-off has ended, which TCSCancellingLogOn::LoggedOff
    // handles.
    ChangeTo<TCSCancellingLogOn>();
    LogOff();
}

void TCSCancellingLogOn::LoggedOff()
{
    ChangeTo<TCSUnconnected>();
    DeviceAbandon();
}

void TCSCancellingLogOn::Open()
{
    // The device has not been abandoned yet, so a new Open only needs to log on again.
    ChangeTo<TCSLoggingOn>();
    LogOn();
}

// ---- requests ----------------------------------------------------------------------------------

void TCSConnected::Send(const TLiskoRequest& request)
{
    // The state keeps the request, which is needed again if the device denies access.
    ChangeTo<TCSWaitingForResponse>(request);
    SendRequest(request);
}

void TCSConnected::Disconnect()
{
    ChangeTo<TCSLoggingOff>();
    LogOff();
}

void TCSWaitingForResponse::DataReceived(const TByteString& payload)
{
    // Back to TCSConnected before the report, since that is the state that accepts the next Send,
    // and the receiver may send from within its callback.
    ChangeTo<TCSConnected>();
    ReportData(payload);
}

void TCSWaitingForResponse::LinkError(int code, const QString& text)
{
    if (code == ELiskoException::kAccessDenied && !FReLoggedOn) {
        // The device forgot the log-on (a restart, a session time-out): log on again, then ask
        // once more. A device that still denies access really means it.
        const TLiskoRequest request = FRequest;
        // The request is copied out first, so that it does not depend on this state once the
        // change is made.
        ChangeTo<TCSReLoggingOn>(request, true);
        // The old log-on has to be forgotten before a new one starts, as the device no longer
        // honours it.
        ResetLogOn();
        LogOn();
        return;
    }
    ChangeTo<TCSConnected>();
    ReportLinkError(code, text);
}

void TCSWaitingForResponse::LinkTimeout()
{
    // A missing reply ends only the request; the connection stays logged on and can take another.
    ChangeTo<TCSConnected>();
    ReportNoResponse();
}

void TCSWaitingForResponse::Disconnect()
{
    // Nothing is sent yet: the log-off has to wait until the request on the line has ended.
    ChangeTo<TCSWaitingToLogOff>();
}

void TCSReLoggingOn::LoggedOn()
{
    const TLiskoRequest request = FRequest;
    // The true marks the request as already repeated, so a second denial goes to OnLinkError and
    // does not start another log-on.
    ChangeTo<TCSWaitingForResponse>(request, true);
    SendRequest(request);
}

void TCSReLoggingOn::LogOnFailed(int code, const QString& text)
{
    // A failed second log-on is treated as the loss of the line: the device is given up and the
    // closing is handled here directly, without passing on the code and text.
    DeviceAbandon();
    DeviceClosed();
}

void TCSReLoggingOn::Disconnect()
{
    // The request waits for nothing any more.
    ChangeTo<TCSLoggingOff>();
    ReportNoResponse();
    LogOff();
}

// ---- logging off and closing -------------------------------------------------------------------

void TCSWaitingToLogOff::StartLoggingOff()
{
    // The requester is told that no reply will come before the log-off begins, so its request does
    // not stay open.
    ReportNoResponse();
    ChangeTo<TCSLoggingOff>();
    LogOff();
}

void TCSLoggingOff::Close()
{
    // TCSClosing must be in place before the device disconnects, so that the closing event that
    // follows is taken as the expected end.
    ChangeTo<TCSClosing>();
    DeviceDisconnect();
}

void TCSClosing::DeviceClosed()
{
    // The last step of an orderly end, reached through TCSLoggingOff and TCSClosing; it is
    // reported as closed, not as an error.
    ChangeTo<TCSUnconnected>();
    ReportClosed();
}

}  // namespace ovd
