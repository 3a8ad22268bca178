#pragma once
// The link layer of the TarselP protocol (and, as TRCLinkLayer, of its RCP variant): opens the
// device, connects to the slave, carries one request frame at a time with its reply, retries on
// time-outs and bad replies, and disconnects. One class per state (TarselLinkStates.h).

#include "comms/devices/Connection.h"
#include "comms/base/StateMachine.h"
#include "comms/tarsel/TarselFrame.h"
#include "comms/tarsel/TarselReceiver.h"

#include <QString>
#include <functional>
#include <memory>

namespace ovd {

class TDevice;
class TGlobalConfig;
class TTarselLinkLayerState;

// Configuration the link reads when it is created.
struct TTarselLinkSettings {
    static constexpr int kDefaultRetries = 1;
    static constexpr int kDefaultResponseTimeoutMs = 3000;

    int Retries = kDefaultRetries;
    bool EscapeControlChars = false;
    int ResponseTimeoutMs = kDefaultResponseTimeoutMs;
    bool SingleByteAddress = false;

    static TTarselLinkSettings FromConfig(const TGlobalConfig& config);
};

class TTarselLinkLayer : public TConnection {
public:
    static constexpr int kErrorInvalidAddress = 200;
    static constexpr int kErrorTimeout = 201;
    static constexpr int kErrorNoLinkData = 203;
    static constexpr int kErrorTooMuchLinkData = 204;
    static constexpr int kErrorUnexpectedCode = 213;
    static constexpr int kErrorConnectionDropped = 111;

    TTarselLinkLayer(QString portKey, TTarselLinkSettings settings, TDeviceFactory deviceFactory = {});
    ~TTarselLinkLayer() override;

    TDevice* GetDevice() const override { return FDevice.get(); }
    std::shared_ptr<TDevice> SharedDevice() const override { return FDevice; }
    TTapiDevice* GetTapiDevice() override;
    void SetDevice(std::shared_ptr<TDevice> device) override;
    bool IsConnected() const override;
    void Open(const TConnectionSettings& settings) override;
    void Disconnect() override;
    void Cancel() override;
    void ConnectOpenDevice(const TConnectionSettings& settings) override;
    void HardDisconnect() override;
    bool Reset() override;
    // "a:b" selects address a and pass-through subaddress b; "a" clears the subaddress.
    virtual void SetAddress(const QString& text);

    // Sends one request; the reply arrives through OnData, OnLinkError or OnNoResponse.
    virtual void SendData(const QString& addressText, const TByteString& data);

    bool IsRcp() const { return FFormat.Rcp; }
    int AddressWidth() const { return FFormat.AddressWidth; }
    std::uint16_t Address() const { return FHeader.Address; }
    std::uint16_t Subaddress() const { return FHeader.Subaddress; }
    int Toggle() const { return FHeader.Toggle; }
    bool EscapesControlChars() const { return FEscapeControlChars; }
    const TTarselLinkSettings& Settings() const { return FSettings; }

    std::function<void(const TByteString& data)> OnData;
    std::function<void(int code, const QString& text)> OnLinkError;
    std::function<void()> OnNoResponse;

protected:
    TTarselLinkLayer(QString portKey, TTarselLinkSettings settings, TDeviceFactory deviceFactory, bool rcp);

private:
    friend class TTarselLinkLayerState;

    void PrepareForConnect(const TConnectionSettings& settings);
    void SendFrame(int code, const TByteString& data, bool escapeControls);
    void ResendLastFrame();
    void ReleaseDevice();
    qsizetype BytesReceived(QByteArrayView bytes);
    void TimedOut();
    // Runs a device event; a send that fails inside it drops the link with the failure's code.
    template <class F>
    void DeviceEvent(F&& event);
    // Open and ConnectOpenDevice report their failures through OnError.
    template <class F>
    void ReportingOpenFailures(F&& body);

    TTarselLinkSettings FSettings;
    TDeviceFactory FDeviceFactory;
    std::shared_ptr<TDevice> FDevice;
    TTarselFrameFormat FFormat;
    TTarselFrameHeader FHeader;
    bool FEscapeControlChars = false;
    // The frame sent last, as sent, for a resend; the next frame is written over it.
    QByteArray FLastFrame;
    TTarselReceiver FReceiver;
    TStateMachine<TTarselLinkLayerState> FMachine;
};

// The RCP variant: one-byte address (255 accepts any), no flag, no stuffing, ninth-bit addressing.
class TRCLinkLayer : public TTarselLinkLayer {
public:
    TRCLinkLayer(QString portKey, TTarselLinkSettings settings, TDeviceFactory deviceFactory = {})
        : TTarselLinkLayer(std::move(portKey), settings, std::move(deviceFactory), true)
    {
    }
};

}  // namespace ovd
