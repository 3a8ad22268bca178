#pragma once
// The states of the Lisko connection. The graph, event by event:
//
//   Unconnected         Open -> Opening (device Open); ConnectOpenDevice -> LoggingOn
//   Opening             DeviceOpened -> LoggingOn; DeviceClosed -> Unconnected (524); Cancel -> Unconnected
//   LoggingOn           LoggedOn -> Connected; LogOnFailed -> Unconnected (error);
//                       DeviceClosed -> Unconnected (524); Cancel -> CancellingLogOn
//   CancellingLogOn     LoggedOff -> Unconnected (device Abandon); Open -> LoggingOn
//   Connected           Send -> WaitingForResponse; Disconnect -> LoggingOff
//   WaitingForResponse  data -> Connected (OnData); 501 -> ReLoggingOn, once per request;
//                       other error -> Connected (OnLinkError); time-out -> Connected (OnNoResponse);
//                       Disconnect -> WaitingToLogOff
//   ReLoggingOn         LoggedOn -> WaitingForResponse (the request again); LogOnFailed -> Unconnected;
//                       Disconnect -> LoggingOff (OnNoResponse)
//   WaitingToLogOff     data, error, time-out -> LoggingOff (OnNoResponse)
//   LoggingOff          LoggedOff, LogOnFailed -> Closing (device Disconnect)
//   Closing             DeviceClosed, DeviceError -> Unconnected (OnClosed)
//
// Everywhere else a closed or failed device goes to Unconnected, forgetting the log-on.
// The link's events reach the log-on object in the states that wait for a log-on or log-off.

#include "core/ByteString.h"

#include <QString>
#include <cstdint>

namespace ovd {

class TLiskoConnection;
class TDevice;

struct TLiskoRequest {
    std::uint16_t Command = 0;
    TByteString Data;
    bool SlowSend = false;
};

class TLiskoConnectionState {
public:
    explicit TLiskoConnectionState(TLiskoConnection& connection) : FConnection(connection) {}
    virtual ~TLiskoConnectionState() = default;

    virtual bool IsConnected() const { return false; }
    virtual void DeviceOpened() {}
    virtual void DeviceClosed();
    virtual void DeviceError(int code, const QString& text);
    virtual void LoggedOn() {}
    virtual void LoggedOff() {}
    virtual void LogOnFailed(int code, const QString& text) {}
    virtual void DataReceived(const TByteString& payload) {}
    virtual void LinkError(int code, const QString& text) {}
    virtual void LinkTimeout() {}
    virtual void Open() {}
    virtual void Disconnect() {}
    virtual void Cancel() {}
    virtual void ConnectOpenDevice() {}
    virtual void Send(const TLiskoRequest& request) {}

protected:
    template <class TNext, class... Args>
    TNext& ChangeTo(Args&&... args);
    TLiskoConnection& Connection() const { return FConnection; }
    TDevice* Device() const;
    void DeviceOpen() const;
    void DeviceClose() const;
    void DeviceDisconnect() const;
    void DeviceAbandon() const;
    bool DeviceIsOpenForCallback() const;
    void LogOn() const;
    void LogOff() const;
    void ResetLogOn() const;
    void SendRequest(const TLiskoRequest& request) const;
    // To Unconnected with the link idle and the log-on forgotten.
    void Drop();
    // The link's events handed to the log-on object.
    void ForwardData(const TByteString& payload) const;
    void ForwardError(int code, const QString& text) const;
    void ForwardTimeout() const;

    void ReportConnected() const;
    void ReportClosed() const;
    void ReportError(int code, const QString& text) const;
    void ReportError(int code) const;
    void ReportData(const TByteString& data) const;
    void ReportLinkError(int code, const QString& text) const;
    void ReportNoResponse() const;

private:
    TLiskoConnection& FConnection;
};

// The states that wait for the log-on object pass it the link's events.
class TLiskoLogOnWaitState : public TLiskoConnectionState {
public:
    using TLiskoConnectionState::TLiskoConnectionState;
    void DataReceived(const TByteString& payload) override { ForwardData(payload); }
    void LinkError(int code, const QString& text) override { ForwardError(code, text); }
    void LinkTimeout() override { ForwardTimeout(); }
};

class TCSUnconnected : public TLiskoConnectionState {
public:
    using TLiskoConnectionState::TLiskoConnectionState;
    void DeviceClosed() override {}
    void Open() override;
    void ConnectOpenDevice() override;
};

class TCSOpening : public TLiskoConnectionState {
public:
    using TLiskoConnectionState::TLiskoConnectionState;
    void DeviceOpened() override;
    void DeviceClosed() override;
    void Cancel() override;
};

class TCSLoggingOn : public TLiskoLogOnWaitState {
public:
    using TLiskoLogOnWaitState::TLiskoLogOnWaitState;
    void LoggedOn() override;
    void LogOnFailed(int code, const QString& text) override;
    void DeviceClosed() override;
    void Cancel() override;
};

class TCSCancellingLogOn : public TLiskoLogOnWaitState {
public:
    using TLiskoLogOnWaitState::TLiskoLogOnWaitState;
    void LoggedOff() override;
    void Open() override;
};

class TCSConnected : public TLiskoConnectionState {
public:
    using TLiskoConnectionState::TLiskoConnectionState;
    bool IsConnected() const override { return true; }
    void Send(const TLiskoRequest& request) override;
    void Disconnect() override;
};

class TCSWaitingForResponse : public TLiskoConnectionState {
public:
    // ReLoggedOn: the request has already cost one log-on; another denial is reported.
    TCSWaitingForResponse(TLiskoConnection& connection, TLiskoRequest request, bool reLoggedOn = false)
        : TLiskoConnectionState(connection), FRequest(std::move(request)), FReLoggedOn(reLoggedOn)
    {
    }
    bool IsConnected() const override { return true; }
    void DataReceived(const TByteString& payload) override;
    void LinkError(int code, const QString& text) override;
    void LinkTimeout() override;
    void Disconnect() override;

protected:
    TLiskoRequest FRequest;
    bool FReLoggedOn;
};

class TCSReLoggingOn : public TCSWaitingForResponse {
public:
    using TCSWaitingForResponse::TCSWaitingForResponse;
    void LoggedOn() override;
    void LogOnFailed(int code, const QString& text) override;
    void Disconnect() override;
    void DataReceived(const TByteString& payload) override { ForwardData(payload); }
    void LinkError(int code, const QString& text) override { ForwardError(code, text); }
    void LinkTimeout() override { ForwardTimeout(); }
};

class TCSWaitingToLogOff : public TLiskoConnectionState {
public:
    using TLiskoConnectionState::TLiskoConnectionState;
    void DataReceived(const TByteString&) override { StartLoggingOff(); }
    void LinkError(int, const QString&) override { StartLoggingOff(); }
    void LinkTimeout() override { StartLoggingOff(); }

private:
    void StartLoggingOff();
};

class TCSLoggingOff : public TLiskoLogOnWaitState {
public:
    using TLiskoLogOnWaitState::TLiskoLogOnWaitState;
    void LoggedOff() override { Close(); }
    void LogOnFailed(int, const QString&) override { Close(); }

private:
    void Close();
};

class TCSClosing : public TLiskoConnectionState {
public:
    using TLiskoConnectionState::TLiskoConnectionState;
    void DeviceClosed() override;
    void DeviceError(int, const QString&) override { DeviceClosed(); }
};

}  // namespace ovd
