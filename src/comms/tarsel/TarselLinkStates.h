#pragma once
// The states of the Tarsel link layer. The graph, event by event:
//
//   Unconnected        Open -> Opening (device Open); ConnectOpenDevice -> Connecting;
//                      Disconnect -> Closing (device CloseAndReport)
//   Opening            DeviceOpened -> Connecting; ResponseTimeout -> Unconnected (201); Cancel -> Unconnected
//   Connecting         acknowledge -> Connected; bad acknowledge / timeout -> Unconnected (error);
//                      timeout with a connect retry -> Connecting; DeviceClosed -> Unconnected (111);
//                      Cancel -> WaitingToCancel
//   WaitingToCancel    acknowledge -> CancellingConnection (send disconnect); Open -> Connecting;
//                      Disconnect -> Disconnecting / HardDisconnecting
//   CancellingConnection  frame or timeout -> Unconnected; Open -> WaitingToConnect
//   WaitingToConnect   frame or timeout -> Opening (device Open); Cancel -> CancellingConnection
//   Connected          SendData -> WaitingForResponse; Disconnect -> Disconnecting / HardDisconnecting
//   WaitingForResponse accepted reply -> Connected (OnData); retries spent -> Connected (error or
//                      OnNoResponse); Disconnect -> WaitingToDisconnect / HardDisconnecting
//   WaitingToDisconnect   frame or timeout -> Disconnecting (OnNoResponse, send disconnect)
//   Disconnecting      frame or timeout -> Closing (device Disconnect)
//   HardDisconnecting  frame or timeout -> Closing (device CloseAndReport)
//   Closing            DeviceClosed, DeviceError -> Unconnected (OnClosed)
//
// Any state not listed for DeviceClosed or DeviceError goes to Unconnected and reports it.

#include "core/ByteString.h"

#include <QString>

namespace ovd {

class TDevice;
class TTarselLinkLayer;

class TTarselLinkLayerState {
public:
    explicit TTarselLinkLayerState(TTarselLinkLayer& link) : FLink(link) {}
    virtual ~TTarselLinkLayerState() = default;

    virtual void SendData(const TByteString& data) {}
    virtual void FrameReceived(const TByteString& frame);
    virtual void ResponseTimeout() {}
    virtual void DeviceOpened() {}
    virtual void DeviceClosed();
    virtual void DeviceError(int code, const QString& text);
    virtual bool IsConnected() const { return false; }
    virtual void Open() {}
    virtual void Disconnect(bool hard) {}
    virtual void Cancel() {}
    virtual void ConnectOpenDevice() {}

protected:
    template <class TNext>
    TNext& ChangeTo();

    TTarselLinkLayer& Link() const { return FLink; }
    TDevice* Device() const;
    // Each device operation is skipped when the link has no device.
    void StopTimer() const;
    void DeviceOpen() const;
    void DeviceClose() const;
    void DeviceDisconnect() const;
    void DeviceAbandon() const;
    void DeviceCloseAndReport() const;
    bool DeviceIsOpenForCallback() const;
    bool DeviceUseConnectRetry() const;
    bool DeviceHardCloseDue() const;

    // A disconnect asked while a cancelled connect is still being wound down.
    void CloseWhileCancelling(bool hard);
    void SendConnect(bool withDataByte) const;
    void SendDisconnect() const;
    void SendDataFrame(const TByteString& data) const;
    void ResendLastFrame() const;
    void FlipToggle() const;
    int ConfiguredRetries() const;
    // The data of a connect acknowledge: exactly one byte.
    void CheckConnectAcknowledge(const TByteString& frame) const;
    TByteString CheckDataReply(const TByteString& frame) const;

    void ReportConnected() const;
    void ReportClosed() const;
    void ReportError(int code, const QString& text) const;
    void ReportError(int code) const;
    void ReportData(const TByteString& data) const;
    void ReportLinkError(int code, const QString& text) const;
    void ReportNoResponse() const;

private:
    TTarselLinkLayer& FLink;
};

class TLLSUnconnected : public TTarselLinkLayerState {
public:
    using TTarselLinkLayerState::TTarselLinkLayerState;
    void DeviceClosed() override {}
    void DeviceError(int code, const QString& text) override {}
    void Open() override;
    void ConnectOpenDevice() override;
    void Disconnect(bool hard) override;
};

class TLLSOpening : public TTarselLinkLayerState {
public:
    using TTarselLinkLayerState::TTarselLinkLayerState;
    void DeviceOpened() override;
    void ResponseTimeout() override;
    void Cancel() override;
};

class TLLSConnecting : public TTarselLinkLayerState {
public:
    using TTarselLinkLayerState::TTarselLinkLayerState;
    void FrameReceived(const TByteString& frame) override;
    void ResponseTimeout() override;
    void DeviceClosed() override;
    void Cancel() override;
};

class TLLSWaitingToCancel : public TLLSConnecting {
public:
    using TLLSConnecting::TLLSConnecting;
    void FrameReceived(const TByteString& frame) override;
    void ResponseTimeout() override;
    void Open() override;
    void Disconnect(bool hard) override;
    void Cancel() override {}
};

class TLLSCancellingConnection : public TTarselLinkLayerState {
public:
    using TTarselLinkLayerState::TTarselLinkLayerState;
    void FrameReceived(const TByteString& frame) override;
    void ResponseTimeout() override;
    void Open() override;
    void Disconnect(bool hard) override;
};

class TLLSWaitingToConnect : public TLLSUnconnected {
public:
    using TLLSUnconnected::TLLSUnconnected;
    void FrameReceived(const TByteString& frame) override;
    void ResponseTimeout() override;
    void Cancel() override;
    void Open() override {}
    void Disconnect(bool hard) override {}
};

class TLLSConnected : public TTarselLinkLayerState {
public:
    using TTarselLinkLayerState::TTarselLinkLayerState;
    bool IsConnected() const override { return true; }
    void SendData(const TByteString& data) override;
    void Disconnect(bool hard) override;
};

class TLLSWaitingForResponse : public TTarselLinkLayerState {
public:
    explicit TLLSWaitingForResponse(TTarselLinkLayer& link);
    bool IsConnected() const override { return true; }
    void FrameReceived(const TByteString& frame) override;
    void ResponseTimeout() override;
    void Disconnect(bool hard) override;

private:
    int FRetriesLeft;
};

class TLLSWaitingToDisconnect : public TTarselLinkLayerState {
public:
    using TTarselLinkLayerState::TTarselLinkLayerState;
    void FrameReceived(const TByteString& frame) override;
    void ResponseTimeout() override;
};

class TLLSDisconnecting : public TTarselLinkLayerState {
public:
    using TTarselLinkLayerState::TTarselLinkLayerState;
    void FrameReceived(const TByteString& frame) override;
    void ResponseTimeout() override;
    void Disconnect(bool hard) override;
};

class TLLSHardDisconnecting : public TLLSDisconnecting {
public:
    using TLLSDisconnecting::TLLSDisconnecting;
    void ResponseTimeout() override;
};

class TLLSClosing : public TTarselLinkLayerState {
public:
    using TTarselLinkLayerState::TTarselLinkLayerState;
    void DeviceClosed() override;
    void DeviceError(int code, const QString& text) override;
};

}  // namespace ovd
