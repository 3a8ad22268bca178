#pragma once
// The connection for a device reached in the Lisko protocol: opens the device, logs on, carries
// one request at a time for the application layer, logs on again once when the device denies
// access, and logs off before the device closes. States in LiskoConnectionStates.h.

#include "comms/devices/Connection.h"
#include "comms/lisko/LiskoLinkLayer.h"
#include "comms/base/StateMachine.h"
#include "core/ByteString.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace ovd {

class TDevice;
class TGlobalConfig;
class TLiskoConnectionState;
class TLiskoSecurity;

struct TLiskoConnectionSettings {
    static constexpr std::uint16_t kDefaultCustomerCode = 27953;

    TLiskoLinkSettings Link;
    std::uint16_t CustomerCode = kDefaultCustomerCode;

    static TLiskoConnectionSettings FromConfig(const TGlobalConfig& config);
};

class TLiskoConnection : public TConnection {
public:
    static constexpr int kFirstAddress = 1;
    static constexpr int kLastAddress = 253;

    TLiskoConnection(QString portKey, TLiskoConnectionSettings settings = {}, TDeviceFactory deviceFactory = {});
    ~TLiskoConnection() override;

    TDevice* GetDevice() const override { return FDevice.get(); }
    std::shared_ptr<TDevice> SharedDevice() const override { return FDevice; }
    TTapiDevice* GetTapiDevice() override;
    void SetDevice(std::shared_ptr<TDevice> device) override;
    bool IsConnected() const override;
    void Open(const TConnectionSettings& settings) override;
    void Disconnect() override;
    void Cancel() override;
    // Over a device that is already open; an address outside 1..253 raises EConvertError.
    void ConnectOpenDevice(const TConnectionSettings& settings) override;

    // One request; it ends in OnData, OnLinkError or OnNoResponse.
    void Send(std::uint16_t command, const TByteString& data, bool slowSend);

    int Address() const { return FAddress; }
    const TLiskoConnectionSettings& Settings() const { return FSettings; }
    TLiskoLinkLayer* LinkLayer() const { return FLinkLayer.get(); }
    TLiskoSecurity* Security() const { return FSecurity.get(); }

    // A connection dropped while logged on, from inside the event loop, logs off on the line's own
    // events after it has gone: the log-offs still under way.
    static int PendingLogOffCount();
    // Drops them unanswered (the comm manager's end), so that none outlives what its line uses.
    static void EndPendingLogOffs();

    std::function<void(const TByteString& data)> OnData;
    std::function<void(int code, const QString& text)> OnLinkError;
    std::function<void()> OnNoResponse;

private:
    friend class TLiskoConnectionState;

    void ReleaseDevice();
    void Event(const std::function<void(TLiskoConnectionState&)>& event);

    TLiskoConnectionSettings FSettings;
    TDeviceFactory FDeviceFactory;
    std::shared_ptr<TDevice> FDevice;
    std::unique_ptr<TLiskoLinkLayer> FLinkLayer;
    std::unique_ptr<TLiskoSecurity> FSecurity;
    int FAddress = 0;
    TStateMachine<TLiskoConnectionState> FMachine;
};

}  // namespace ovd
