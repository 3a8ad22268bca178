#pragma once
// The link layer base: owns the connection to a device over a physical device and reports
// connected, closed and failed to the port. All events arrive on the main thread.

#include "comms/base/ConnectionSettings.h"

#include <QString>
#include <functional>
#include <memory>

namespace ovd {

class TDevice;
class TTapiDevice;

// Creates the device for a line's settings (by link type); empty when the link type has none.
using TDeviceFactory = std::function<std::shared_ptr<TDevice>(const TConnectionSettings&)>;

class TConnection {
public:
    explicit TConnection(QString portKey) : FPortKey(std::move(portKey)) {}
    virtual ~TConnection() = default;
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    const QString& PortKey() const { return FPortKey; }
    int RpsId() const { return FRpsId; }
    void SetRpsId(int rpsId) { FRpsId = rpsId; }
    // The remote end the link was last opened for.
    const TRemoteEnd& RemoteEnd() const { return FRemoteEnd; }
    void SetOpenedFor(const TConnectionSettings& settings)
    {
        FRpsId = settings.RpsId;
        FRemoteEnd = RemoteEndOf(settings);
    }

    virtual TDevice* GetDevice() const { return nullptr; }
    // The device with shared ownership, for carrying it over to another connection.
    virtual std::shared_ptr<TDevice> SharedDevice() const { return {}; }
    // Takes over an existing device: keeps a reference and wires its events.
    virtual void SetDevice(std::shared_ptr<TDevice> device) {}
    virtual bool IsConnected() const = 0;
    // Both ask the device; a connection without one answers false.
    virtual bool AutoDisconnects() const;
    // Creates the device when there is none, configures, opens and connects it; ends in
    // OnConnected, OnError or OnClosed.
    virtual void Open(const TConnectionSettings& settings) { SetOpenedFor(settings); }
    // Orderly disconnect; ends in OnClosed.
    virtual void Disconnect() = 0;
    // Abandons a connect in progress; no event follows.
    virtual void Cancel() = 0;
    // Connects over a device that is already open (an answered call).
    virtual void ConnectOpenDevice(const TConnectionSettings& settings) {}
    // Disconnects without waiting for the device; ends in OnClosed.
    virtual void HardDisconnect();
    // Back to the state of a new link, its device's line closed at once with no report, so that
    // the next Open connects afresh: the next session of a shared line goes to another host.
    // False when this kind of link cannot do that and must be built anew.
    virtual bool Reset() { return false; }
    virtual bool IsOpenForCallback() const;
    virtual TTapiDevice* GetTapiDevice() { return nullptr; }

    std::function<void()> OnConnected;
    std::function<void()> OnClosed;
    std::function<void(int code, const QString& text)> OnError;

protected:
    void DoConnected();
    void DoClosed();
    void DoError(int code, const QString& text);

private:
    QString FPortKey;
    int FRpsId = 0;
    TRemoteEnd FRemoteEnd;
};

}  // namespace ovd
